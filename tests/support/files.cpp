#include "tests/support/files.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/bytes.hpp"

namespace test {

std::string FileContent(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("There is no file " + path.string());
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void PutFile(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> FilesBelow(const std::filesystem::path& folder) {
    std::vector<std::string> paths;
    std::error_code missing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, missing)) {
        if (!entry.is_directory()) paths.push_back(entry.path().lexically_relative(folder));
    }
    std::ranges::sort(paths);
    return paths;
}

std::string Noise(std::size_t size, std::uint32_t seed) {
    return std::string(platform::CharsOf(SeededBytes(size, seed)));
}

}  // namespace test
