#pragma once

#include <cstdint>

#include "engine/foundation/compression_algorithm.hpp"
#include "platform/base/bytes.hpp"

namespace kes {

/// The start of the data of an internal file's first page. The file's bytes follow it, and go on through the whole data
/// of the pages that NextPageNo leads to.
///
///   offset  size  field
///        0     1  10, where the file's bytes begin
///        1     4  StoredSize
///        5     4  DecompressedSize      0 in a direct file
///        9     1  CompressionAlgorithm  0 in a direct file
struct TKESInternalFileHeader {
    static constexpr int Size = 10;

    static TKESInternalFileHeader Load(platform::TBytes data) {
        return {platform::Load<std::int32_t>(data, 1), platform::Load<std::int32_t>(data, 5),
                platform::Load<TKESCompressionAlgorithm>(data, 9)};
    }

    void Store(platform::TMutableBytes data) const {
        platform::Store<std::uint8_t>(data, 0, Size);
        platform::Store<std::int32_t>(data, 1, StoredSize);
        platform::Store<std::int32_t>(data, 5, DecompressedSize);
        platform::Store<TKESCompressionAlgorithm>(data, 9, CompressionAlgorithm);
    }

    /// The length of the chain, for a StoredSize that is not negative.
    int PageCount(int pageDataSize) const {
        return static_cast<int>((std::int64_t{StoredSize} + Size + pageDataSize - 1) / pageDataSize);
    }

    std::int32_t StoredSize = 0;
    std::int32_t DecompressedSize = 0;
    TKESCompressionAlgorithm CompressionAlgorithm = acaNone;
};

}  // namespace kes
