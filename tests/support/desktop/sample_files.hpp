#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Files made by other software than ours.

namespace test {

struct TArchivedFile {
    /// Stored as it stands, however unsafe it is.
    std::string Name;
    std::string Content;
};

void MakeZipArchive(const std::filesystem::path& archive, const std::vector<TArchivedFile>& files);
/// Without a password when it is empty.
void MakeSevenZipArchive(const std::filesystem::path& archive, const std::vector<TArchivedFile>& files,
                         const std::string& password);

/// What the 7z command extracts from an archive, all files in a row. Raises when it fails.
std::string ExtractWithSevenZip(const std::filesystem::path& archive, const std::string& password);

/// The content of a picture file of that size; `format` is "PNG", "JPG" or "BMP".
std::string PictureFile(int width, int height, const char* format = "PNG");

}  // namespace test
