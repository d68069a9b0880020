#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/sql/operators/operator.hpp"

namespace kes {

/// Rows kept in memory, to be sorted and replayed through the field links that they came from. Only what is used is
/// kept: a text without the rest of its column, a large object of a base table as its reference.
///
/// A row's number tells in which turn it was appended; its position, where it stands in the present order.
class TKESRowBuffer {
public:
    using TRowNo = std::uint32_t;

    /// Marks the keys as used.
    TKESRowBuffer(TKESFieldLinks fields, TKESSortKeys keys);

    /// Drops all rows. Comes before the first Append, when it is known which fields are used.
    void Clear();
    /// Appends the current row of the field links.
    void Append();
    /// Replaces the rows by all those of `input`.
    void Fill(TKESAO& input);

    /// Orders the rows by the keys, NULL being the lowest value. Rows with equal keys stay in their order.
    void Sort();
    /// Keeps only these rows, in this order.
    void SetOrder(std::vector<TRowNo> rows) { FOrder = std::move(rows); }

    std::size_t Count() const { return FOrder.size(); }
    TRowNo RowNo(std::size_t position) const { return FOrder[position]; }
    /// Makes a row the current row of the field links.
    void Restore(std::size_t position) const;
    /// Makes every field NULL.
    void RestoreNulls() const;

    /// Below, at or above zero. `other` has keys of the same types; NULL equals NULL.
    int CompareKeys(std::size_t position, const TKESRowBuffer& other, std::size_t otherPosition) const {
        return CompareRows(FOrder[position], other, other.FOrder[otherPosition]);
    }
    /// The position after the run of equal keys that begins at `position`.
    std::size_t EndOfRun(std::size_t position) const;
    bool HasNullKey(std::size_t position) const;

private:
    /// One value. Its bytes lie in Data when they fit, and else in FLongValues, at the offset that Data then holds.
    struct TCell {
        std::array<std::byte, 8> Data;
        std::uint32_t Size = 0;
        bool IsNull = false;
    };

    struct TKey {
        std::size_t ColumnNo;
        TKESComparator Compare;
        bool Descending;
    };

    struct TColumn {
        TKESFieldLink* Field;
        TKESBaseFieldType SlotType;
    };

    void ChooseColumns();
    const TCell& Cell(TRowNo row, std::size_t columnNo) const { return FCells[row * FColumns.size() + columnNo]; }
    platform::TBytes BytesOf(const TCell& cell) const;
    int CompareRows(TRowNo row, const TKESRowBuffer& other, TRowNo otherRow) const;
    std::uint64_t SortPrefix(TRowNo row) const;

    TKESFieldLinks FFields;
    TKESSortKeys FSortKeys;
    std::vector<TColumn> FColumns;
    std::vector<TKey> FKeys;

    std::vector<TCell> FCells;
    platform::TByteVector FLongValues;
    std::vector<TRowNo> FOrder;
};

}  // namespace kes
