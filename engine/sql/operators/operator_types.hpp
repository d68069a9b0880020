#pragma once

#include <cstdint>

namespace kes {

enum TKESJoinType : std::uint8_t { ajtCross, ajtInner, ajtLeftOuter, ajtRightOuter, ajtFullOuter };

/// Whether a row of that side comes out even without a partner, with NULL in the other side's columns.
constexpr bool KeepsLeftRows(TKESJoinType type) {
    return type == ajtLeftOuter || type == ajtFullOuter;
}
constexpr bool KeepsRightRows(TKESJoinType type) {
    return type == ajtRightOuter || type == ajtFullOuter;
}
constexpr bool IsOuterJoin(TKESJoinType type) {
    return KeepsLeftRows(type) || KeepsRightRows(type);
}

enum TKESUnionType : std::uint8_t { autUnion, autIntersect, autExcept };

}  // namespace kes
