#include "engine/codecs/streams/block_chain.hpp"

#include <algorithm>
#include <array>

#include "engine/codecs/compression/buffer_compression.hpp"
#include "engine/codecs/compression/crc32.hpp"
#include "engine/foundation/exception.hpp"
#include "engine/foundation/stream.hpp"

namespace kes {

using platform::Load;
using platform::Store;
using platform::TBytes;
using platform::TByteVector;

namespace {

constexpr std::int64_t HeaderSize = 20;

[[noreturn]] void RaiseWrongSize(std::int64_t size, std::int64_t headerSize) {
    throw EKESException(10088, "Decompress buffer failed. UncompSize = %d, Header.UncompSize = %d", size, headerSize);
}

}  // namespace

void TKESBlockChain::LoadHeaders(bool repair) {
    try {
        // A damaged, negative count is never reached, and fails where the stream ends.
        while (BlockCount() != FDescriptor.NumBlocks) FHeaders.push_back(ReadHeader(EndPosition()));
    } catch (const EKESException&) {
        if (!repair) throw;
    }
}

std::int64_t TKESBlockChain::UncompressedSize() const {
    if (FHeaders.empty()) return 0;
    // Not the sum of the headers: this way a wrong size shows when its block is read, and moves no other block.
    return (BlockCount() - 1) * FDescriptor.BlockSize +
           std::clamp(FHeaders.back().UncompressedSize, 1, FDescriptor.BlockSize);
}

std::int64_t TKESBlockChain::CompressedSize() const {
    return EndPosition() - FDescriptor.StartPosition - BlockCount() * HeaderSize;
}

TBytes TKESBlockChain::ReadBlock(std::int64_t blockNo) {
    if (FCachedBlockNo == blockNo) return FCachedBlock;
    const THeader& header = FHeaders[blockNo];
    const std::int64_t size =
        std::min<std::int64_t>(FDescriptor.BlockSize, UncompressedSize() - blockNo * FDescriptor.BlockSize);
    if (header.UncompressedSize != size) RaiseWrongSize(size, header.UncompressedSize);

    TByteVector compressed(header.CompressedSize);
    LStream.SetPosition(header.Position + HeaderSize);
    ReadBufferFromStream(compressed, LStream, 10086);
    // The size that the header states bounds the work: a last block that holds more is damaged like any other, and
    // decoding it further could cost the column's whole block size.
    std::optional<TByteVector> plain = DecompressBuffer(FDescriptor.CompressionAlgorithm, compressed, size);
    if (!plain) {
        throw EKESException(10087, "Decompress buffer failed. CompAlg = %d, InSize = %d, OutSize = %d",
                            FDescriptor.CompressionAlgorithm, header.CompressedSize, 0);
    }
    if (std::ssize(*plain) != size) RaiseWrongSize(std::ssize(*plain), size);
    if (const std::uint32_t crc = CalculateCRC32(0, *plain); crc != header.Crc32) {
        throw EKESException(10089, "Decompress buffer failed. CheckSum = %d, Header.Crc32 = %d",
                            static_cast<std::int32_t>(crc), static_cast<std::int32_t>(header.Crc32));
    }
    FCachedBlock = std::move(*plain);
    FCachedBlockNo = blockNo;
    return FCachedBlock;
}

void TKESBlockChain::AppendBlock(TBytes plain) {
    const TByteVector compressed = Compress(plain);
    const THeader header = {EndPosition(), static_cast<std::int32_t>(compressed.size()),
                            static_cast<std::int32_t>(plain.size()), CalculateCRC32(0, plain)};
    std::array<std::byte, HeaderSize> bytes;
    Store<std::int32_t>(bytes, 0, header.CompressedSize);
    Store<std::int32_t>(bytes, 4, header.UncompressedSize);
    Store<std::uint32_t>(bytes, 8, header.Crc32);
    Store<std::int64_t>(bytes, 12, header.CompressedSize + HeaderSize);

    SetStreamPositionChecked(LStream, 10099, header.Position);
    WriteBufferToStream(bytes, LStream, 10100);
    WriteBufferToStream(compressed, LStream, 10101);
    FHeaders.push_back(header);
}

void TKESBlockChain::KeepBlocks(std::int64_t blockCount) {
    FHeaders.resize(blockCount);
    FCachedBlockNo.reset();
}

TKESBlockChain::THeader TKESBlockChain::ReadHeader(std::int64_t position) {
    const std::int64_t streamSize = LStream.Size();
    CheckStreamSize(streamSize, position + HeaderSize, 10082);
    std::array<std::byte, HeaderSize> bytes;
    LStream.SetPosition(position);
    LStream.ReadBuffer(bytes);

    const THeader header = {position, Load<std::int32_t>(bytes, 0), Load<std::int32_t>(bytes, 4),
                            Load<std::uint32_t>(bytes, 8)};
    const std::int64_t next = position + HeaderSize + header.CompressedSize;
    if (header.CompressedSize <= 0 || Load<std::int64_t>(bytes, 12) != next - position) {
        throw EKESException(10083, "Cannot set stream position to %d. Position = %d, Size = %d", next,
                            LStream.Position(), streamSize);
    }
    CheckStreamSize(streamSize, next, 10082);
    return header;
}

TByteVector TKESBlockChain::Compress(TBytes plain) const {
    auto compressed = CompressBuffer(FDescriptor.CompressionAlgorithm, FDescriptor.CompressionMode, plain);
    if (!compressed) {
        throw EKESException(10085, "Compress buffer failed. CompAlg = %d, CompMode = %d, InSize = %d, OutSize = %d",
                            FDescriptor.CompressionAlgorithm, FDescriptor.CompressionMode, plain.size(), 0);
    }
    return std::move(*compressed);
}

std::int64_t TKESBlockChain::EndPosition() const {
    if (FHeaders.empty()) return FDescriptor.StartPosition;
    return FHeaders.back().Position + HeaderSize + FHeaders.back().CompressedSize;
}

void CheckStreamSize(std::int64_t size, std::int64_t neededSize, int errorCode) {
    if (size < neededSize) {
        throw EKESException(errorCode, "Stream size = %d too small. Should be at least = %d", size, neededSize);
    }
}

}  // namespace kes
