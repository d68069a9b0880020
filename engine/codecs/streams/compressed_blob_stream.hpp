#pragma once

#include <cstdint>
#include <optional>

#include "engine/codecs/streams/blob_descriptor.hpp"
#include "engine/codecs/streams/block_chain.hpp"
#include "engine/foundation/stream.hpp"

namespace kes {

enum class TKESBLOBStart : std::uint8_t {
    /// A new, empty value.
    Create,
    /// The value that the descriptor describes.
    Open,
    /// As much of that value as the stream holds.
    Repair,
};

/// A BLOB value as a stream of its uncompressed bytes, kept in another stream: as a TKESBlockChain, or with acaNone as
/// it is.
///
/// A compressed value can only be appended to: a write inside it moves nothing and returns 0. Its last, partly filled
/// block waits in memory, so take the stored form through CompressedStream and BLOBDescriptor, which bring it up to
/// date and may raise as a write does. The destructor stores nothing.
class TKESCompressedBLOBStream final : public TKESStream {
public:
    /// `stream` must outlive this object; its position is of no account. Opening a value that it does not hold whole
    /// raises 10081 to 10083, and a compressed value without a positive block size raises 10419.
    TKESCompressedBLOBStream(platform::TStream& stream, const TKESBLOBDescriptor& descriptor, TKESBLOBStart start);

    TKESCompressionAlgorithm CompressionAlgorithm() const { return FDescriptor.CompressionAlgorithm; }
    std::uint8_t CompressionMode() const { return FDescriptor.CompressionMode; }

    /// The underlying stream, at any position.
    platform::TStream& CompressedStream();
    /// The size of the whole underlying stream.
    std::int64_t CompressedSize() { return CompressedStream().Size(); }
    const TKESBLOBDescriptor& BLOBDescriptor();
    /// The share of the bytes that compression saves, in percent.
    double CompressionRate();

    /// A damaged block raises 10086 to 10089.
    std::size_t Read(platform::TMutableBytes buffer) override;
    /// A write beyond the end fills the gap with zero bytes.
    std::size_t Write(platform::TBytes buffer) override;
    std::int64_t Seek(std::int64_t offset, platform::TSeekOrigin origin) override;
    std::int64_t Size() override;
    /// Growing adds zero bytes. A position beyond the new size moves to the end.
    void SetSize(std::int64_t size) override;

private:
    /// The underlying stream of an uncompressed value, at the place of the position.
    platform::TStream& RawStream();

    std::size_t ReadBlocks(platform::TMutableBytes buffer);
    void Append(platform::TBytes bytes);
    void Extend(std::int64_t size);
    void Cut(std::int64_t size);
    /// Takes a stored block back as the tail, and drops those behind it.
    void ReopenBlock(std::int64_t blockNo);
    void StoreTail();

    platform::TStream& LStream;
    TKESBLOBDescriptor FDescriptor;
    std::int64_t FPosition = 0;
    /// None for an uncompressed value.
    std::optional<TKESBlockChain> FChain;
    /// The bytes behind the chain. While there are any, all blocks of the chain are full.
    platform::TByteVector FTail;
};

}  // namespace kes
