#pragma once

#include <cstdint>

#include "engine/foundation/compression_algorithm.hpp"

namespace kes {

/// Says where a BLOB value lies in a stream and how it is compressed. The value's owner keeps it.
struct TKESBLOBDescriptor {
    /// The uncompressed bytes of a full block. For a new compressed value, 0 chooses by the mode.
    std::int32_t BlockSize = 0;
    std::int64_t NumBlocks = 0;
    std::int64_t UncompressedSize = 0;
    std::int64_t StartPosition = 0;
    TKESCompressionAlgorithm CompressionAlgorithm = acaNone;
    std::uint8_t CompressionMode = 0;
};

}  // namespace kes
