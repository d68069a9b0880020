#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/base/exception.hpp"

// Archives are read and written by the 7-Zip library, which is loaded when it is first needed. When it cannot be, every
// function here raises "Error loading library 7z.so". A file that cannot be read or written raises EOSError.

namespace platform {

/// The archive is damaged, of another format, under another password or unsafe to extract; or the library failed.
class EArchiveError : public EException {
public:
    using EException::EException;
};

enum class TArchiveFormat : std::uint8_t { Zip = 0x01, SevenZip = 0x07 };

struct TArchiveOptions {
    /// Empty for none.
    std::string Password;
    /// Called on the caller's thread many times a second, however slowly the work goes, and once at the end: the place
    /// to let windows paint. An exception from it stops the work and passes on.
    std::function<void(std::int64_t done, std::int64_t total)> OnProgress;
};

/// Extracts every entry below `folder`, which is created if need be. An archive with a link, an absolute path, a ".."
/// step or a control character in a name, or with two entries of one name but for two folders, is refused before
/// anything is written. After another failure some of the files may be there.
void ExtractArchive(TArchiveFormat format, const std::filesystem::path& archive, const std::filesystem::path& folder,
                    const TArchiveOptions& options = {});

/// Extracts the one entry of that name into the new file `target`, which may be incomplete after a failure. The same
/// archives are refused as by ExtractArchive, and one without the entry.
void ExtractArchiveEntry(TArchiveFormat format, const std::filesystem::path& archive, const std::string& entryName,
                         const std::filesystem::path& target, const TArchiveOptions& options = {});

/// Writes a 7z archive whose one entry is the file `source`, compressed at `level` (0 to 9). An older file named
/// `archive` is replaced once the new one is complete, and is as it was after a failure.
void SaveSevenZipArchive(const std::filesystem::path& archive, const std::string& entryName,
                         const std::filesystem::path& source, int level, const TArchiveOptions& options = {});

}  // namespace platform
