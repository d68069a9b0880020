#include "engine/codecs/streams/compressed_blob_stream.hpp"

#include <algorithm>

#include "engine/foundation/exception.hpp"

namespace kes {

using platform::TBytes;

namespace {

std::int32_t DefaultBlockSize(std::uint8_t mode) {
    constexpr std::int32_t step = 512 * 1024;
    return mode == 0 ? DefaultStreamBlockSize : step * std::min((mode + 2) / 3, 3);
}

}  // namespace

TKESCompressedBLOBStream::TKESCompressedBLOBStream(platform::TStream& stream, const TKESBLOBDescriptor& descriptor,
                                                   TKESBLOBStart start)
    : LStream(stream), FDescriptor(descriptor) {
    SetStreamPositionChecked(stream, 10103, descriptor.StartPosition);
    if (start == TKESBLOBStart::Create) {
        FDescriptor.NumBlocks = 0;
        FDescriptor.UncompressedSize = 0;
    }
    if (CompressionAlgorithm() != acaNone) {
        if (start == TKESBLOBStart::Create && descriptor.BlockSize == 0) {
            FDescriptor.BlockSize = DefaultBlockSize(CompressionMode());
        }
        if (FDescriptor.BlockSize <= 0) throw EKESException(10419, "Stream block size = 0 is not allowed");
        FChain.emplace(stream, FDescriptor).LoadHeaders(start == TKESBLOBStart::Repair);
    } else if (start == TKESBLOBStart::Open) {
        CheckStreamSize(stream.Size(),
                        SeekTarget(descriptor.UncompressedSize, platform::soCurrent, descriptor.StartPosition, 0),
                        10081);
    }
    FDescriptor.UncompressedSize = std::max<std::int64_t>(FDescriptor.UncompressedSize, 0);
    SetBlockSize(FDescriptor.BlockSize);
}

platform::TStream& TKESCompressedBLOBStream::CompressedStream() {
    StoreTail();
    return LStream;
}

const TKESBLOBDescriptor& TKESCompressedBLOBStream::BLOBDescriptor() {
    if (FChain) {
        StoreTail();
        FDescriptor.NumBlocks = FChain->BlockCount();
        FDescriptor.UncompressedSize = FChain->UncompressedSize();
    }
    return FDescriptor;
}

double TKESCompressedBLOBStream::CompressionRate() {
    if (!FChain || Size() == 0) return 0;
    StoreTail();
    return (1 - static_cast<double>(FChain->CompressedSize()) / static_cast<double>(Size())) * 100;
}

std::size_t TKESCompressedBLOBStream::Read(platform::TMutableBytes buffer) {
    if (FChain) return ReadBlocks(buffer);
    const std::size_t count = RawStream().Read(buffer);
    FPosition += static_cast<std::int64_t>(count);
    return count;
}

std::size_t TKESCompressedBLOBStream::Write(TBytes buffer) {
    if (buffer.empty()) return 0;
    if (!FChain) {
        const std::size_t count = RawStream().Write(buffer);
        FPosition += static_cast<std::int64_t>(count);
        FDescriptor.UncompressedSize = LStream.Size() - FDescriptor.StartPosition;
        return count;
    }
    if (FPosition < Size()) return 0;
    Extend(FPosition);
    Append(buffer);
    FPosition = Size();
    return buffer.size();
}

std::int64_t TKESCompressedBLOBStream::Seek(std::int64_t offset, platform::TSeekOrigin origin) {
    return FPosition = SeekTarget(offset, origin, FPosition, Size());
}

std::int64_t TKESCompressedBLOBStream::Size() {
    return FChain ? FChain->UncompressedSize() + std::ssize(FTail) : FDescriptor.UncompressedSize;
}

void TKESCompressedBLOBStream::SetSize(std::int64_t size) {
    size = std::max<std::int64_t>(size, 0);
    if (!FChain) {
        LStream.SetSize(FDescriptor.StartPosition + size);
        FDescriptor.UncompressedSize = size;
    } else if (size < Size()) {
        Cut(size);
    } else if (size > Size()) {
        Extend(size);
        FPosition = size;
    }
    FPosition = std::min(FPosition, size);
}

platform::TStream& TKESCompressedBLOBStream::RawStream() {
    LStream.SetPosition(FDescriptor.StartPosition);
    LStream.Seek(FPosition, platform::soCurrent);
    return LStream;
}

std::size_t TKESCompressedBLOBStream::ReadBlocks(platform::TMutableBytes buffer) {
    std::size_t done = 0;
    while (done < buffer.size() && FPosition < Size()) {
        const std::int64_t blockNo = FPosition / FDescriptor.BlockSize;
        const TBytes block = blockNo < FChain->BlockCount() ? FChain->ReadBlock(blockNo) : FTail;
        const TBytes rest = block.subspan(FPosition % FDescriptor.BlockSize);
        const TBytes piece = rest.first(std::min(rest.size(), buffer.size() - done));
        platform::CopyBytes(piece, buffer.subspan(done));
        done += piece.size();
        FPosition += std::ssize(piece);
    }
    return done;
}

void TKESCompressedBLOBStream::Append(TBytes bytes) {
    const std::size_t blockSize = FDescriptor.BlockSize;
    if (FChain->UncompressedSize() % FDescriptor.BlockSize != 0) ReopenBlock(FChain->BlockCount() - 1);
    while (!bytes.empty()) {
        const TBytes piece = bytes.first(std::min(bytes.size(), blockSize - FTail.size()));
        FTail.insert(FTail.end(), piece.begin(), piece.end());
        bytes = bytes.subspan(piece.size());
        if (FTail.size() == blockSize) StoreTail();
    }
}

void TKESCompressedBLOBStream::Extend(std::int64_t size) {
    const platform::TByteVector zeros(std::min<std::int64_t>(size - Size(), FDescriptor.BlockSize));
    while (Size() < size) Append(TBytes(zeros).first(std::min(size - Size(), std::ssize(zeros))));
}

void TKESCompressedBLOBStream::Cut(std::int64_t size) {
    const std::int64_t fullBlocks = size / FDescriptor.BlockSize;
    const std::int64_t rest = size % FDescriptor.BlockSize;
    if (rest > 0 && fullBlocks < FChain->BlockCount()) ReopenBlock(fullBlocks);
    FChain->KeepBlocks(fullBlocks);
    FTail.resize(rest);
    LStream.SetSize(FChain->EndPosition());
}

void TKESCompressedBLOBStream::ReopenBlock(std::int64_t blockNo) {
    const TBytes block = FChain->ReadBlock(blockNo);
    FTail.assign(block.begin(), block.end());
    FChain->KeepBlocks(blockNo);
}

void TKESCompressedBLOBStream::StoreTail() {
    if (FTail.empty()) return;
    FChain->AppendBlock(FTail);
    FTail.clear();
}

}  // namespace kes
