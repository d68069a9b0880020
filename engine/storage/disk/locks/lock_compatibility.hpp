#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "engine/foundation/lock_type.hpp"

namespace kes {

class TKESLockTypeSet {
public:
    constexpr TKESLockTypeSet(std::initializer_list<TKESLockType> types = {}) {
        for (const TKESLockType type : types) Include(type);
    }

    constexpr void Include(TKESLockType type) { FBits |= 1U << type; }
    constexpr void Exclude(TKESLockType type) { FBits &= ~(1U << type); }
    constexpr bool Contains(TKESLockType type) const { return (FBits & 1U << type) != 0; }
    constexpr bool ContainsAll(TKESLockTypeSet other) const { return (other.FBits & ~FBits) == 0; }

private:
    unsigned FBits = 0;
};

/// For each lock type, those that no other session may hold at the same time. The relation is symmetric.
inline constexpr std::array<TKESLockTypeSet, 7> ConflictingLockTypes = {{
    /* ltIS   */ {ltX},
    /* ltS    */ {ltRW, ltX},
    /* ltSIRW */ {ltXIRW, ltX},
    /* ltXIRW */ {ltSIRW, ltXIRW, ltRW, ltX},
    /* ltRW   */ {ltS, ltXIRW, ltRW, ltX},
    /* ltU    */ {ltX},
    /* ltX    */ {ltIS, ltS, ltSIRW, ltXIRW, ltRW, ltU, ltX},
}};

/// Whether a lock of type `stronger` keeps out everybody whom one of type `weaker` would.
constexpr bool Covers(TKESLockType stronger, TKESLockType weaker) {
    return ConflictingLockTypes[stronger].ContainsAll(ConflictingLockTypes[weaker]);
}

}  // namespace kes
