#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/base/bytes.hpp"
#include "platform/base/stream.hpp"

namespace kes {

inline constexpr int DefaultStreamBlockSize = 102400;

/// The base of the engine's streams. Adds copying in blocks with progress reports, and a flag for changed content.
class TKESStream : public platform::TStream {
public:
    /// The size of the pieces in which the copies below move their bytes.
    int BlockSize() const { return FBlockSize; }
    void SetBlockSize(int size) { FBlockSize = size; }

    /// Set by whoever changes the content and wants that known; a stream does not set it by itself.
    bool Modified() const { return FModified; }
    void SetModified(bool modified) { FModified = modified; }

    /// Writes the whole content into `stream` at its position, and leaves both positions where they were.
    /// Raises 10418 for a block size of 0, 10146 for a short read and 10147 for a short write.
    void SaveToStream(platform::TStream& stream);
    /// Replaces the content by `streamSize` bytes of `stream` from `fromPosition` on, and leaves both positions where
    /// they were. Raises 10419 for a block size of 0, 10148 for a short read and 10149 for a short write.
    void LoadFromStreamWithPosition(platform::TStream& stream, std::int64_t fromPosition, std::int64_t streamSize);
    void LoadFromStream(platform::TStream& stream);

    /// Raises 10105 when the file cannot be opened.
    void LoadFromFile(const std::filesystem::path& fileName);
    /// Replaces a file of that name. Raises 10104 when it cannot be created.
    void SaveToFile(const std::filesystem::path& fileName);

    /// Called during a copy with 0, then after each block, and with 100 at the end.
    std::function<void(TKESStream& sender, double percentDone)> OnProgress;

private:
    void ReportProgress(double percentDone);
    void ReportProgressThrough(platform::TStream& source);

    int FBlockSize = DefaultStreamBlockSize;
    bool FModified = false;
};

// Every stream form goes through the helpers below. They raise `errorCode`, the caller's own, when the stream moves
// fewer bytes than were asked for or misses the position.

void WriteBufferToStream(platform::TBytes buffer, platform::TStream& stream, int errorCode);
void ReadBufferFromStream(platform::TMutableBytes buffer, platform::TStream& stream, int errorCode);
void SetStreamPositionChecked(platform::TStream& stream, int errorCode, std::int64_t newPosition);

/// Raises what a read of `count` bytes raises when it got only `bytesRead`; `position` is where it began. Also the
/// way to refuse a stored length, count or enumeration byte that cannot be right.
[[noreturn]] void RaiseReadError(platform::TStream& stream, int errorCode, std::int64_t position, std::int64_t count,
                                 std::int64_t bytesRead);
/// Raises like a short read unless `count` is not negative and the stream holds that many more bytes. Call it before
/// allocating for a size that came from the stream.
void CheckStreamHolds(platform::TStream& stream, std::int64_t count, int errorCode);

template <platform::TStorable T>
void WriteValueToStream(std::type_identity_t<T> value, platform::TStream& stream, int errorCode) {
    std::array<std::byte, platform::StoredSize<T>> bytes;
    platform::Store<T>(bytes.data(), value);
    WriteBufferToStream(bytes, stream, errorCode);
}

template <platform::TStorable T>
T ReadValueFromStream(platform::TStream& stream, int errorCode) {
    std::array<std::byte, platform::StoredSize<T>> bytes;
    ReadBufferFromStream(bytes, stream, errorCode);
    return platform::Load<T>(bytes.data());
}

/// Reads a value that must lie from `lowest` to `highest`; any other raises like a short read.
template <platform::TStorable T>
T ReadValueInRange(platform::TStream& stream, int errorCode, std::type_identity_t<T> lowest,
                   std::type_identity_t<T> highest) {
    constexpr std::int64_t size = platform::StoredSize<T>;
    const T value = ReadValueFromStream<T>(stream, errorCode);
    if (value < lowest || value > highest) RaiseReadError(stream, errorCode, stream.Position() - size, size, 0);
    return value;
}

}  // namespace kes
