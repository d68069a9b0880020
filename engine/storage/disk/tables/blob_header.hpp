#pragma once

#include <cstdint>

#include "engine/foundation/exception.hpp"
#include "platform/base/bytes.hpp"

namespace kes {

/// What stands before the stored bytes of a BLOB value, on a shared page or on the first page of its own.
///
///   offset  size  field
///        0     2  ItemNo            unique on a shared page; 0 for a large value
///        2     4  NumBlocks
///        6     8  DataSize          of the stored bytes
///       14     8  UncompressedSize
struct TKESDiskBLOBHeader {
    static constexpr int Size = 22;

    static TKESDiskBLOBHeader Load(platform::TBytes bytes) {
        return {platform::Load<std::uint16_t>(bytes, 0), platform::Load<std::int32_t>(bytes, 2),
                platform::Load<std::int64_t>(bytes, 6), platform::Load<std::int64_t>(bytes, 14)};
    }

    void Store(platform::TMutableBytes bytes) const {
        platform::Store<std::uint16_t>(bytes, 0, ItemNo);
        platform::Store<std::int32_t>(bytes, 2, NumBlocks);
        platform::Store<std::int64_t>(bytes, 6, DataSize);
        platform::Store<std::int64_t>(bytes, 14, UncompressedSize);
    }

    std::uint16_t ItemNo = 0;
    std::int32_t NumBlocks = 0;
    std::int64_t DataSize = 0;
    std::int64_t UncompressedSize = 0;
};

/// The item number in the location of a value that has pages of its own.
inline constexpr std::uint16_t LargeBLOBItemNo = 0xFFFF;

/// For a location that leads to something other than a sound BLOB: it is out of date, or the file is damaged.
[[noreturn]] inline void RaiseInvalidBLOB() {
    throw EKESException(20248, "Invalid blob field size");
}

}  // namespace kes
