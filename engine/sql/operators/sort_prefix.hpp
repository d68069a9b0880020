#pragma once

#include <cstdint>
#include <span>
#include <vector>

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

/// Sorts entries by their prefixes while they are made: learns the prefixes first, in the order of the offsets, and
/// then puts each entry in its place in the order of its prefix at once, where that saves a pass. Equal prefixes keep
/// the order of the offsets.
class TKESPrefixSorter {
public:
    TKESPrefixSorter();

    /// Forgets the prefixes learnt.
    void Clear();
    /// The prefix of the next entry to come.
    void Learn(std::uint64_t prefix);

    /// Makes `entries`, which must be empty, ready for an entry with each prefix learnt.
    void Begin(TKESSortEntries& entries);
    /// Takes the entries in the order in which their prefixes were learnt.
    void Place(const TKESSortEntry& entry);
    /// Sorts what Place has left to sort.
    void End();

private:
    std::size_t FCount = 0;
    std::uint64_t FFirstPrefix = 0;
    /// The bits in which some prefix differs from the first.
    std::uint64_t FDifferences = 0;
    /// How many prefixes have each value of the lowest digit, and then where the next entry with that digit goes.
    std::vector<std::size_t> FPlaces;
    bool FIsPlacing = false;
    TKESSortEntries* LEntries = nullptr;
};

}  // namespace kes
