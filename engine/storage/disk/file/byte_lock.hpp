#pragma once

#include <cstdint>
#include <utility>

#include "engine/storage/disk/file/database_file.hpp"
#include "engine/storage/disk/file/lock_waiting.hpp"

namespace kes {

/// A lock on one byte of the database file, for the length of a scope. It may be empty.
class [[nodiscard]] TKESByteLock {
public:
    TKESByteLock() = default;
    /// Empty when the byte could not be had in time.
    TKESByteLock(TKESDatabaseFile& file, std::int64_t offset, TKESPatience patience) : FOffset(offset) {
        if (TryLockWithRetries(patience, [&] { return file.LockByte({offset}); })) LFile = &file;
    }
    TKESByteLock(TKESByteLock&& other) noexcept : LFile(std::exchange(other.LFile, nullptr)), FOffset(other.FOffset) {}
    ~TKESByteLock() {
        if (LFile) LFile->UnlockByte({FOffset});
    }

    explicit operator bool() const { return LFile != nullptr; }
    /// The byte stays locked beyond the scope; the caller sees to its release.
    void Keep() { LFile = nullptr; }

private:
    TKESDatabaseFile* LFile = nullptr;
    std::int64_t FOffset = 0;
};

}  // namespace kes
