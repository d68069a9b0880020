#pragma once

#include <cstdint>
#include <span>

#include "engine/foundation/values/field_types.hpp"
#include "platform/base/bytes.hpp"
#include "platform/system/huge_pages.hpp"

namespace kes {

/// A number for a value, such that values whose numbers differ are ordered as their numbers are. NULL is to get 0.
std::uint64_t SortPrefix(TKESBaseFieldType type, platform::TBytes value);
/// Whether equal numbers mean equal values, and only NULL gets 0.
bool IsSortPrefixExact(TKESBaseFieldType type);

/// Stands for a row while it is sorted. Made without values, it holds none.
struct TKESSortEntry {
    auto operator<=>(const TKESSortEntry&) const = default;

    std::uint64_t Prefix;
    /// Where the row lies.
    std::uint64_t Offset;
};

using TKESSortEntries = platform::TVectorToFill<TKESSortEntry>;

/// Sorts entries that are in the order of their offsets by their prefixes, and keeps that order among equal ones.
void SortByPrefix(std::span<TKESSortEntry> entries);

}  // namespace kes
