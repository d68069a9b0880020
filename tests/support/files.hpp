#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test {

/// The bytes of a file; raises when there is none.
std::string FileContent(const std::filesystem::path& path);
/// Writes a file, and the folders that lead to it.
void PutFile(const std::filesystem::path& path, std::string_view content);
/// The paths of the files in and below a folder, relative to it and sorted; none when there is no such folder.
std::vector<std::string> FilesBelow(const std::filesystem::path& folder);

/// File content that does not compress; the same for the same seed.
std::string Noise(std::size_t size, std::uint32_t seed = 1);

}  // namespace test
