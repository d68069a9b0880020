#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/codecs/streams/blob_descriptor.hpp"
#include "platform/base/bytes.hpp"
#include "platform/base/stream.hpp"

namespace kes {

/// The stored form of a compressed BLOB: blocks, one behind the other, each compressed on its own behind this header.
///
///     offset  size
///          0     4  CompressedSize      the length of the data that follows
///          4     4  UncompressedSize    BlockSize, or for the last block 1 to BlockSize
///          8     4  Crc32               of the uncompressed bytes
///         12     8  OffsetToNextHeader  from this header: CompressedSize + 20
///
/// Bytes that belong to no block may follow the last one.
class TKESBlockChain {
public:
    /// An empty chain at the descriptor's StartPosition. Its BlockSize must be positive.
    TKESBlockChain(platform::TStream& stream, const TKESBLOBDescriptor& descriptor)
        : LStream(stream), FDescriptor(descriptor) {}

    /// Reads the headers of the descriptor's NumBlocks blocks. Raises 10082 when the stream ends too early and 10083
    /// for a header that does not lead to the next; with `repair` the chain ends there instead.
    void LoadHeaders(bool repair);

    std::int64_t BlockCount() const { return std::ssize(FHeaders); }
    std::int64_t UncompressedSize() const;
    /// Without the headers.
    std::int64_t CompressedSize() const;

    /// Valid until the next call. Damage raises 10086 to 10089 and does not affect the other blocks.
    platform::TBytes ReadBlock(std::int64_t blockNo);
    /// The last block must be full. Raises 10085 or 10099 to 10101, and the chain is then as before.
    void AppendBlock(platform::TBytes plain);
    /// Drops the blocks from `blockCount` on. Their bytes stay in the stream.
    void KeepBlocks(std::int64_t blockCount);
    /// Where the next block belongs in the stream.
    std::int64_t EndPosition() const;

private:
    struct THeader {
        std::int64_t Position;
        std::int32_t CompressedSize;
        std::int32_t UncompressedSize;
        std::uint32_t Crc32;
    };

    THeader ReadHeader(std::int64_t position);
    platform::TByteVector Compress(platform::TBytes plain) const;

    platform::TStream& LStream;
    const TKESBLOBDescriptor FDescriptor;
    std::vector<THeader> FHeaders;
    /// The block that was read last.
    std::optional<std::int64_t> FCachedBlockNo;
    platform::TByteVector FCachedBlock;
};

/// Raises `errorCode` when a stream of `size` bytes is too small.
void CheckStreamSize(std::int64_t size, std::int64_t neededSize, int errorCode);

}  // namespace kes
