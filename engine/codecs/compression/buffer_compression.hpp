#pragma once

#include <cstdint>
#include <optional>

#include "engine/foundation/compression_algorithm.hpp"
#include "platform/base/bytes.hpp"

// Whole buffers through zlib, bzip2 or PPMd. Both functions give nothing for acaNone, for an empty input, and for
// data that they cannot code; when memory runs out they raise std::bad_alloc, which says nothing about the data.

namespace kes {

/// The mode is zlib's level (0 to 9), bzip2's block size in 100,000 bytes (1 to 9), or the strength of PPMd (1 to 9).
std::optional<platform::TByteVector> CompressBuffer(TKESCompressionAlgorithm algorithm, std::uint8_t mode,
                                                    platform::TBytes input);

/// Data that would give more than `expectedSize` bytes fails. It may give fewer, so compare the sizes. Memory is taken
/// as the output grows, and never for more than sound data of the input's size can give, which makes it safe to pass
/// a size that came from a damaged file.
std::optional<platform::TByteVector> DecompressBuffer(TKESCompressionAlgorithm algorithm, platform::TBytes input,
                                                      std::int64_t expectedSize);

/// Whether `inputSize` coded bytes of sound data can give `size` bytes; when they cannot, the sizes are damaged.
bool CanDecompressTo(TKESCompressionAlgorithm algorithm, std::int64_t inputSize, std::int64_t size);

}  // namespace kes
