#include "uploader/game_files.hpp"

#include <algorithm>
#include <cmath>

#include <QImageReader>

#include "platform/base/letter_case.hpp"
#include "platform/system/os_error.hpp"
#include "platform/ui/qt_text.hpp"

namespace zorvan {
namespace {

struct TPicture {
    std::string Name;
    QSize Size;
};

std::string NearestPicture(const std::vector<TPicture>& pictures, int width, int height) {
    const auto nearest = std::ranges::min_element(pictures, {}, [&](const TPicture& picture) {
        return std::hypot(picture.Size.width() - width, picture.Size.height() - height);
    });
    return nearest == pictures.end() ? "" : nearest->Name;
}

}  // namespace

std::vector<std::string> ListFiles(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (is_regular_file(entry.symlink_status())) names.push_back(entry.path().filename());
    }
    if (error) throw platform::EOSError(error.value(), "read", folder);
    std::ranges::sort(names);
    return names;
}

TUploadedFiles IdentifyFiles(const std::filesystem::path& folder, const std::vector<std::string>& names) {
    TUploadedFiles files;
    std::vector<TPicture> pictures;
    for (const std::string& name : names) {
        if (platform::AsciiLowerCase(name).ends_with(".swf")) {
            if (files.Game.empty()) files.Game = name;
        } else if (const QSize size = QImageReader(platform::ToQString((folder / name).native())).size();
                   size.isValid()) {
            pictures.push_back({name, size});
        }
    }
    files.LargePicture = NearestPicture(pictures, 300, 300);
    files.MediumPicture = NearestPicture(pictures, 160, 120);
    files.SmallPicture = NearestPicture(pictures, 100, 100);
    return files;
}

}  // namespace zorvan
