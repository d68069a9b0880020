#pragma once

#include <cstdint>
#include <limits>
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
/// then puts each entry in its place in the order of its lowest digit at once, which saves a pass and a second array.
/// Equal prefixes keep the order of the offsets.
class TKESPrefixSorter {
public:
    TKESPrefixSorter();

    /// Forgets what was learnt.
    void Clear();
    /// The prefix of the next entry to come, and the room that its row takes.
    void Learn(std::uint64_t prefix, std::size_t rowSize);

    /// Makes `entries`, which must be empty, ready for an entry with each prefix learnt. Answers false, and does
    /// nothing, where the lowest digit tells too little for that; the entries are then for SortByPrefix.
    bool Begin(TKESSortEntries& entries);
    /// Whether the entries are in their order once they are placed, so that rows placed with them lie in it too.
    bool IsOrderFinal() const;
    /// The room of the rows learnt.
    std::uint64_t RowsSize() const { return FRowsSize; }

    /// Takes the entries in the order in which their prefixes were learnt.
    void Place(const TKESSortEntry& entry);
    /// The same for an entry whose row moves: answers where the row goes among the rows in the order of the entries,
    /// and that is the entry's offset.
    std::uint64_t PlaceRow(std::uint64_t prefix, std::size_t rowSize);
    /// Sorts by the digits that the places have left.
    void End();

private:
    std::size_t FCount = 0;
    std::uint64_t FRowsSize = 0;
    std::uint64_t FFirstPrefix = 0;
    std::uint64_t FLowestPrefix = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t FHighestPrefix = 0;
    /// The bits in which some prefix differs from the first.
    std::uint64_t FDifferences = 0;
    /// For each value of the lowest digit, how many prefixes have it and how much room their rows take, and then where
    /// the next entry and row with that digit go.
    std::vector<std::size_t> FPlaces;
    std::vector<std::uint64_t> FRowPlaces;
    TKESSortEntries* LEntries = nullptr;
};

}  // namespace kes
