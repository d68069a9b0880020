#pragma once

#include <cassert>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/sql/operators/operator.hpp"
#include "engine/sql/operators/sort_prefix.hpp"
#include "platform/system/huge_pages.hpp"

namespace kes {

/// Rows kept in memory, to be sorted and replayed through the field links that they came from. Only what is used is
/// kept: a text without the rest of its column, a large object of a base table as its reference.
///
/// A row's position is its place in the present order, from 0.
class TKESRowBuffer {
public:
    /// Marks the keys as used.
    TKESRowBuffer(TKESFieldLinks fields, TKESSortKeys keys);

    /// Drops all rows. Comes before the first Append, when it is known which fields are used.
    void Clear();
    /// Appends the current row of the field links.
    void Append();
    /// Comes after the last Append and before everything below, and leaves the rows in the order of their arrival.
    void Finish();
    /// Replaces the rows by all those of `input`, sorted.
    void Fill(TKESAO& input);

    /// Orders the rows by the keys, NULL being the lowest value. Rows with equal keys stay in the order of their
    /// arrival.
    void Sort();
    /// Keeps only the rows at these positions, in this order.
    void Keep(const std::vector<std::size_t>& positions);

    std::size_t Count() const { return FRows.size(); }
    /// A number that is greater for each row that was appended later, provided that a row has any field.
    std::uint64_t ArrivalOf(std::size_t position) const {
        assert(FStage == TStage::Finished);
        return FRows[position].Offset;
    }
    /// Makes a row the current row of the field links.
    void Restore(std::size_t position) const;
    /// Makes every field NULL.
    void RestoreNulls() const;

    /// Below, at or above zero. `other` has keys of the same types; NULL equals NULL.
    int CompareKeys(std::size_t position, const TKESRowBuffer& other, std::size_t otherPosition) const;
    /// The position after the run of equal keys that begins at `position`.
    std::size_t EndOfRun(std::size_t position) const;
    bool HasNullKey(std::size_t position) const;

private:
    struct TColumn {
        TKESFieldLink* Field;
        TKESBaseFieldType SlotType;
    };

    /// Where the buffer stands among the calls above, for the asserts: Clear leads to filling and Finish to reading.
    enum class TStage { New, Filling, Finished };

    struct TKey {
        TKESBaseFieldType Type;
        TKESComparator Compare;
        bool Descending;
    };

    using TBlock = platform::TVectorToFill<std::byte>;

    void ChooseColumns();
    platform::TMutableBytes AddRow(std::size_t size);
    /// The row at `offset`, and what follows it in its block.
    platform::TBytes RowAt(std::uint64_t offset) const;
    /// The same for a row of a pass over `rows`.
    platform::TBytes RowInPass(std::span<const TKESSortEntry> rows, std::size_t position) const;
    std::uint64_t PrefixOf(platform::TBytes row, std::size_t keyNo) const;
    /// The same for the value of that key, nothing for NULL.
    std::uint64_t PrefixOf(std::optional<platform::TBytes> value, std::size_t keyNo) const;
    int CompareValues(std::uint64_t offset, const TKESRowBuffer& other, std::uint64_t otherOffset) const;
    void SortFromKey(std::span<TKESSortEntry> rows, std::size_t keyNo);
    /// Sorts the runs of rows with equal prefixes of the key `keyNo`, by the rest of that key and the later ones.
    void SortRuns(std::span<TKESSortEntry> rows, std::size_t keyNo);
    void SortRun(std::span<TKESSortEntry> run, std::size_t keyNo);

    TKESFieldLinks FFields;
    TKESSortKeys FSortKeys;
    /// The keys come first.
    std::vector<TColumn> FColumns;
    std::vector<TKey> FKeys;
    bool FPrefixTellsAll = true;

    /// Row after row, and in a row for each column a 32-bit size and that many bytes. A block never moves, and a row's
    /// offset is the number of its block in the upper half and the place there in the lower.
    std::vector<TBlock> FBlocks;
    std::size_t FAppendedCount = 0;
    /// Each with the prefix of its first key, so that most comparisons need not go to the values.
    TKESSortEntries FRows;
    TStage FStage = TStage::New;
};

}  // namespace kes
