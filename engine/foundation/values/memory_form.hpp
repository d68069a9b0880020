#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/foundation/values/field_types.hpp"
#include "platform/base/bytes.hpp"

// How a value lies in a record buffer, in an index key and in a TKESVariant. It may lie at any alignment, and no
// reader passes the end of the bytes that it is given, whether or not a text has its terminator.

namespace kes {

/// How a true value of type bftLogical is written. Anything but 0 reads as true.
inline constexpr std::uint16_t LogicalTrue = 0xFFFF;

/// The bytes of one character of a text or a text large object, and so of a terminator; 0 for other types.
constexpr std::size_t CharacterSize(TKESBaseFieldType type) {
    if (IsAnsiStringFieldType(type) || type == bftClob) return 1;
    return IsWideStringFieldType(type) || type == bftWideClob ? 2 : 0;
}

/// The characters of a text or a text large object up to its terminator, or all of them when it has none.
platform::TBytes TextBytes(TKESBaseFieldType type, platform::TBytes bytes);

/// Reads a value of an integer type, a date or a time.
inline std::int64_t LoadInteger(TKESBaseFieldType type, platform::TBytes bytes) {
    switch (type) {
        case bftSignedInt8: return platform::Load<std::int8_t>(bytes);
        case bftSignedInt16: return platform::Load<std::int16_t>(bytes);
        case bftSignedInt64: return platform::Load<std::int64_t>(bytes);
        case bftUnsignedInt8: return platform::Load<std::uint8_t>(bytes);
        case bftUnsignedInt16: return platform::Load<std::uint16_t>(bytes);
        case bftUnsignedInt32: return platform::Load<std::uint32_t>(bytes);
        default: return platform::Load<std::int32_t>(bytes);
    }
}

/// Writes a value of an integer type, a date or a time, cut to the width of the type.
void StoreInteger(TKESBaseFieldType type, platform::TMutableBytes bytes, std::int64_t value);

/// Reads a value of a float type or currency.
long double LoadFloat(TKESBaseFieldType type, platform::TBytes bytes);

/// Writes a value of a float type or currency. Raises EFloatOverflow, with nothing written, when a finite value is too
/// large for the type.
void StoreFloat(TKESBaseFieldType type, platform::TMutableBytes bytes, long double value);

}  // namespace kes
