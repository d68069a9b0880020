#include "suite/product_folder.hpp"

#include <vector>

#include "platform/base/exception.hpp"
#include "platform/base/format.hpp"
#include "platform/base/text.hpp"
#include "platform/system/folders.hpp"

namespace zorvan {

namespace fs = std::filesystem;

fs::path ProductFolder() {
    return platform::CommonDataFolder() / "Zorvan";
}

fs::path DatabaseFolder() {
    return ProductFolder() / "database";
}

fs::path UploadFolder() {
    return ProductFolder() / "upload";
}

TGameFolder::TGameFolder(std::string name) : FName(std::move(name)) {
    if (FName.empty() || FName == "." || FName == ".." || FName == HandOffFileName ||
        FName.find_first_of("/\\") != std::string::npos || platform::HasControlCharacter(FName)) {
        throw platform::EException(platform::Format("Neplatný název složky hry: \"%s\"", FName));
    }
}

fs::path TGameFolder::DownloadFolder() const {
    return ProductFolder() / "download" / FName;
}

fs::path TGameFolder::DownloadedArchive() const {
    return DownloadFolder() / (FName + ".zip");
}

fs::path TGameFolder::ArchiveCopy() const {
    // A backslash, which no folder name has, keeps it apart from the folder of a game named "x.zip".
    return UploadFolder() / (FName + "\\.zip");
}

fs::path TGameFolder::UnpackedFolder() const {
    return UploadFolder() / FName;
}

fs::path TGameFolder::HtmlFolder() const {
    return ProductFolder() / "HTML" / FName;
}

void DeleteDirectory(const fs::path& folder, const std::function<void(std::string_view)>& showMessage) {
    std::error_code error;
    const bool isRealFolder = fs::is_directory(fs::symlink_status(folder, error));
    if (isRealFolder) {
        // It is the folder's permissions, not the files', that would stand in the way.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
        const std::vector<fs::path> entries(fs::directory_iterator(folder, error), {});
        for (const fs::path& entry : entries) DeleteDirectory(entry, showMessage);
    }
    fs::remove(folder, error);
    if (error && !isRealFolder) showMessage("Nelze smazat složku " + folder.string());
}

}  // namespace zorvan
