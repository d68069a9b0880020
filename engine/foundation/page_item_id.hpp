#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>

#include "platform/base/bytes.hpp"

namespace kes {

using TPageNo = std::int32_t;
inline constexpr TPageNo InvalidPageNo = -1;

/// Where a record or a BLOB value lies. Ids order by page, then by item, which is the storage order of every table.
///
///     offset  size
///     0       4     PageNo, signed
///     4       2     PageItemNo
struct TKESPageItemID {
    static constexpr std::size_t StoredSize = 6;

    static TKESPageItemID Load(platform::TBytes bytes, std::size_t offset = 0) {
        return {platform::Load<TPageNo>(bytes, offset), platform::Load<std::uint16_t>(bytes, offset + 4)};
    }

    void Store(platform::TMutableBytes bytes, std::size_t offset = 0) const {
        platform::Store<TPageNo>(bytes, offset, PageNo);
        platform::Store<std::uint16_t>(bytes, offset + 4, PageItemNo);
    }

    auto operator<=>(const TKESPageItemID&) const = default;

    TPageNo PageNo = InvalidPageNo;
    std::uint16_t PageItemNo = 0;
};

}  // namespace kes
