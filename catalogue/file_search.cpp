#include "catalogue/file_search.hpp"

namespace zorvan {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Subfolders(const fs::path& folder) {
    std::vector<fs::path> subfolders;
    std::error_code unreadable;
    for (fs::directory_iterator entry(folder, unreadable), end; entry != end; entry.increment(unreadable)) {
        if (!entry->is_symlink(unreadable) && entry->is_directory(unreadable)) subfolders.push_back(entry->path());
    }
    return subfolders;
}

}  // namespace

std::optional<fs::path> SearchFile(const std::vector<fs::path>& roots, const fs::path& fileName,
                                   const std::function<bool(const fs::path&)>& onFolder) {
    // A stack: the folder to be searched next is the last.
    std::vector<fs::path> pending(roots.rbegin(), roots.rend());
    while (!pending.empty()) {
        const fs::path folder = std::move(pending.back());
        pending.pop_back();
        if (!onFolder(folder)) break;

        std::error_code missing;
        if (fs::is_regular_file(fs::symlink_status(folder / fileName, missing))) return folder / fileName;
        const std::vector<fs::path> subfolders = Subfolders(folder);
        pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
    }
    return std::nullopt;
}

}  // namespace zorvan
