#include "engine/foundation/stream.hpp"

#include <algorithm>
#include <memory>

#include "engine/foundation/exception.hpp"
#include "engine/foundation/file_stream.hpp"

namespace kes {

using platform::TBytes;
using platform::TMutableBytes;
using platform::TStream;

namespace {

struct TCopyErrors {
    int Read;
    int Write;
};

void CheckBlockSize(int blockSize, int errorCode) {
    if (blockSize <= 0) throw EKESException(errorCode, "Stream block size = 0 is not allowed");
}

template <class TBlockDone>
void CopyBlocks(TStream& source, TStream& target, std::int64_t count, int blockSize, TCopyErrors errors,
                TBlockDone blockDone) {
    const std::int64_t bufferSize = std::clamp<std::int64_t>(count, 0, blockSize);
    const auto buffer = std::make_unique_for_overwrite<std::byte[]>(bufferSize);
    for (std::int64_t left = count; left > 0; left -= bufferSize) {
        const TMutableBytes block(buffer.get(), std::min(left, bufferSize));
        ReadBufferFromStream(block, source, errors.Read);
        WriteBufferToStream(block, target, errors.Write);
        blockDone();
    }
}

}  // namespace

void TKESStream::SaveToStream(TStream& stream) {
    CheckBlockSize(FBlockSize, 10418);
    const std::int64_t ownPosition = Position();
    const std::int64_t targetPosition = stream.Position();
    SetPosition(0);
    ReportProgress(0);
    CopyBlocks(*this, stream, Size(), FBlockSize, {10146, 10147}, [&] { ReportProgressThrough(*this); });
    SetPosition(ownPosition);
    stream.SetPosition(targetPosition);
    ReportProgress(100);
}

void TKESStream::LoadFromStreamWithPosition(TStream& stream, std::int64_t fromPosition, std::int64_t streamSize) {
    CheckBlockSize(FBlockSize, 10419);
    const std::int64_t ownPosition = Position();
    const std::int64_t sourcePosition = stream.Position();
    stream.SetPosition(fromPosition);
    SetSize(0);
    SetPosition(0);
    ReportProgress(0);
    CopyBlocks(stream, *this, streamSize, FBlockSize, {10148, 10149}, [&] { ReportProgressThrough(stream); });
    SetPosition(ownPosition);
    stream.SetPosition(sourcePosition);
    ReportProgress(100);
}

void TKESStream::LoadFromStream(TStream& stream) {
    LoadFromStreamWithPosition(stream, 0, stream.Size());
}

void TKESStream::LoadFromFile(const std::filesystem::path& fileName) {
    TKESFileStream source(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(source);
}

void TKESStream::SaveToFile(const std::filesystem::path& fileName) {
    TKESFileStream target(fileName, fmCreate);
    SaveToStream(target);
}

void TKESStream::ReportProgress(double percentDone) {
    if (OnProgress) OnProgress(*this, percentDone);
}

void TKESStream::ReportProgressThrough(TStream& source) {
    if (OnProgress) {
        OnProgress(*this, 100.0 * static_cast<double>(source.Position()) / static_cast<double>(source.Size()));
    }
}

void WriteBufferToStream(TBytes buffer, TStream& stream, int errorCode) {
    const auto written = static_cast<std::int64_t>(stream.Write(buffer));
    if (written == std::ssize(buffer)) return;
    throw EKESException(errorCode,
                        "Cannot write to stream. Position = %d, Stream size = %d, Block size = %d, Bytes Write = %d",
                        stream.Position() - written, stream.Size(), buffer.size(), written);
}

void ReadBufferFromStream(TMutableBytes buffer, TStream& stream, int errorCode) {
    const auto read = static_cast<std::int64_t>(stream.Read(buffer));
    if (read != std::ssize(buffer)) {
        RaiseReadError(stream, errorCode, stream.Position() - read, std::ssize(buffer), read);
    }
}

void SetStreamPositionChecked(TStream& stream, int errorCode, std::int64_t newPosition) {
    const std::int64_t oldPosition = stream.Position();
    if (stream.Seek(newPosition, platform::soBeginning) == newPosition) return;
    throw EKESException(errorCode, "Cannot set stream position to %d. Position = %d, Size = %d", newPosition,
                        oldPosition, stream.Size());
}

void RaiseReadError(TStream& stream, int errorCode, std::int64_t position, std::int64_t count, std::int64_t bytesRead) {
    throw EKESException(errorCode,
                        "Cannot read from stream. Position = %d, Stream size = %d, Block size = %d, Bytes Read = %d",
                        position, stream.Size(), count, bytesRead);
}

void CheckStreamHolds(TStream& stream, std::int64_t count, int errorCode) {
    const std::int64_t position = stream.Position();
    const std::int64_t left = std::max<std::int64_t>(stream.Size() - position, 0);
    if (count < 0 || count > left) RaiseReadError(stream, errorCode, position, count, count < 0 ? 0 : left);
}

}  // namespace kes
