#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "platform/base/exception.hpp"

// Archives are read and written by the 7-Zip library, which is loaded when it is first needed. When it cannot be, every
// function here raises "Error loading library 7z.so". A file that cannot be read or written raises EOSError.

namespace platform {

/// What is wrong with an archive, for a program that says so in words of its own.
enum class TArchiveFault : std::uint8_t {
    Other,
    /// It does not open: it is damaged, or of another format.
    NotOpened,
    /// An entry does not come out whole: the archive is damaged, or the password is wrong; the library cannot tell.
    DamagedOrWrongPassword,
    /// A name is a link, leads out of its folder or has a control character.
    UnsafeName,
    MissingEntry,
    /// A password is given, and the entry is not enciphered.
    NotEncrypted,
    /// The entry is larger than TArchiveOptions::MaxEntrySize.
    TooLarge,
};

/// The archive is damaged, of another format, under another password or unsafe to extract; or the library failed.
class EArchiveError : public EException {
public:
    explicit EArchiveError(const std::string& message, TArchiveFault fault = TArchiveFault::Other)
        : EException(message), FFault(fault) {}

    TArchiveFault Fault() const { return FFault; }

private:
    TArchiveFault FFault;
};

enum class TArchiveFormat : std::uint8_t { Zip = 0x01, SevenZip = 0x07 };

struct TArchiveOptions {
    /// Empty for none.
    std::string Password;
    /// Called on the caller's thread many times a second, however slowly the work goes, and once at the end: the place
    /// to let windows paint. An exception from it stops the work and passes on.
    std::function<void(std::int64_t done, std::int64_t total)> OnProgress;
    /// For ExtractArchiveEntry: an entry larger than this is refused before anything is written, and the writing stops
    /// here, whatever size the archive gives.
    std::int64_t MaxEntrySize = std::numeric_limits<std::int64_t>::max();
};

/// Extracts every entry below `folder`, which is created if need be. An archive with a link, an absolute path, a ".."
/// step or a control character in a name, or with two entries of one name but for two folders, is refused before
/// anything is written. After another failure some of the files may be there.
void ExtractArchive(TArchiveFormat format, const std::filesystem::path& archive, const std::filesystem::path& folder,
                    const TArchiveOptions& options = {});

/// Extracts the one entry of that name into the new file `target`, which may be incomplete after a failure. The same
/// archives are refused as by ExtractArchive, and one without the entry; with a password, an entry that is not
/// enciphered. A 7z archive is decoded on one thread, in memory that does not grow with the number of cores.
void ExtractArchiveEntry(TArchiveFormat format, const std::filesystem::path& archive, const std::string& entryName,
                         const std::filesystem::path& target, const TArchiveOptions& options = {});

/// Writes a 7z archive whose one entry is the file `source`, compressed at `level` (0 to 9), into a new owner-only
/// file. It takes the name `archive` once it is complete; until then, and after a failure, what had the name is as it
/// was. A link of that name is replaced, not followed, and lends the archive no mode.
void SaveSevenZipArchive(const std::filesystem::path& archive, const std::string& entryName,
                         const std::filesystem::path& source, int level, const TArchiveOptions& options = {});

}  // namespace platform
