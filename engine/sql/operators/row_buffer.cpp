#include "engine/sql/operators/row_buffer.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/base/collation.hpp"

namespace kes {
namespace {

using platform::Load;
using platform::TBytes;

constexpr std::uint64_t SignBit = std::uint64_t{1} << 63;

int CompareBytes(TBytes value1, TBytes value2) {
    return platform::CharsOf(value1).compare(platform::CharsOf(value2));
}

std::uint64_t PrefixOfInteger(std::int64_t value) {
    return static_cast<std::uint64_t>(value) ^ SignBit;
}

std::uint64_t PrefixOfFloat(double value) {
    if (std::isnan(value)) return std::numeric_limits<std::uint64_t>::max();
    const auto bits = std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value);
    return (bits & SignBit) != 0 ? ~bits : bits | SignBit;
}

/// Values whose prefixes differ are ordered as their prefixes are.
std::uint64_t PrefixOf(TKESBaseFieldType type, TBytes value) {
    switch (type) {
        case bftChar:
        case bftVarchar: return platform::CollationPrefix(platform::TerminatedAnsiOf(value));
        case bftSignedInt16: return PrefixOfInteger(Load<std::int16_t>(value));
        case bftSignedInt32:
        case bftDate:
        case bftTime:
        case bftDateTime: return PrefixOfInteger(Load<std::int32_t>(value));
        case bftSignedInt64: return PrefixOfInteger(Load<std::int64_t>(value));
        case bftDouble:
        case bftCurrency: return PrefixOfFloat(Load<double>(value));
        default: return 0;
    }
}

}  // namespace

TKESRowBuffer::TKESRowBuffer(TKESFieldLinks fields, TKESSortKeys keys)
    : FFields(std::move(fields)), FSortKeys(std::move(keys)) {
    for (const TKESSortKey& key : FSortKeys) key.Field->MarkUsed();
}

void TKESRowBuffer::ChooseColumns() {
    const auto columnNoOf = [this](TKESFieldLink* field) -> std::size_t {
        const std::size_t columnNo = std::ranges::find(FColumns, field, &TColumn::Field) - FColumns.begin();
        const TKESFieldDef* stored = field->TableField();
        if (columnNo == FColumns.size())
            FColumns.push_back({field, stored ? stored->BaseFieldType : field->ValueType()});
        return columnNo;
    };
    for (const TKESSortKey& key : FSortKeys) {
        const TKESBaseFieldType type = key.Field->ValueType();
        const bool isBinary = type == bftBlob || type == bftVarBytes;
        FKeys.push_back({columnNoOf(key.Field), isBinary ? CompareBytes : GetComparator(type), key.Descending});
    }
    for (TKESFieldLink* field : UsedFields(FFields)) columnNoOf(field);
}

void TKESRowBuffer::Clear() {
    if (FColumns.empty()) ChooseColumns();
    FCells.clear();
    FLongValues.clear();
    FOrder.clear();
}

void TKESRowBuffer::Append() {
    if (FOrder.size() == std::numeric_limits<TRowNo>::max()) throw std::bad_alloc();
    for (const TColumn& column : FColumns) {
        const TKESVariant& value = column.Field->Slot();
        const TBytes data = value.Data();
        TCell& cell = FCells.emplace_back(TCell{{}, static_cast<std::uint32_t>(data.size()), value.IsNull()});
        if (data.size() <= cell.Data.size()) {
            platform::CopyBytes(data, cell.Data);
        } else {
            platform::Store<std::uint64_t>(cell.Data, 0, FLongValues.size());
            FLongValues.insert(FLongValues.end(), data.begin(), data.end());
        }
    }
    FOrder.push_back(static_cast<TRowNo>(FOrder.size()));
}

void TKESRowBuffer::Fill(TKESAO& input) {
    Clear();
    for (input.Execute(); input.Next();) Append();
}

TBytes TKESRowBuffer::BytesOf(const TCell& cell) const {
    if (cell.Size <= cell.Data.size()) return {cell.Data.data(), cell.Size};
    return TBytes(FLongValues).subspan(Load<std::uint64_t>(cell.Data), cell.Size);
}

void TKESRowBuffer::Restore(std::size_t position) const {
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
        const TCell& cell = Cell(FOrder[position], i);
        if (cell.IsNull) {
            FColumns[i].Field->SlotForWriting().Clear(FColumns[i].Field->ValueType());
        } else {
            FColumns[i].Field->SlotForWriting().LinkData(BytesOf(cell), FColumns[i].SlotType);
        }
    }
}

void TKESRowBuffer::RestoreNulls() const {
    for (const TColumn& column : FColumns) column.Field->SlotForWriting().Clear(column.Field->ValueType());
}

int TKESRowBuffer::CompareRows(TRowNo row, const TKESRowBuffer& other, TRowNo otherRow) const {
    for (std::size_t i = 0; i < FKeys.size(); ++i) {
        const TCell& a = Cell(row, FKeys[i].ColumnNo);
        const TCell& b = other.Cell(otherRow, other.FKeys[i].ColumnNo);
        const int order = a.IsNull || b.IsNull ? b.IsNull - a.IsNull : FKeys[i].Compare(BytesOf(a), other.BytesOf(b));
        if (order != 0) return (order < 0) != FKeys[i].Descending ? -1 : 1;
    }
    return 0;
}

std::size_t TKESRowBuffer::EndOfRun(std::size_t position) const {
    std::size_t end = position + 1;
    while (end < Count() && CompareKeys(position, *this, end) == 0) ++end;
    return end;
}

bool TKESRowBuffer::HasNullKey(std::size_t position) const {
    return std::ranges::any_of(FKeys, [&](const TKey& key) { return Cell(FOrder[position], key.ColumnNo).IsNull; });
}

std::uint64_t TKESRowBuffer::SortPrefix(TRowNo row) const {
    const TKey& key = FKeys.front();
    const TCell& cell = Cell(row, key.ColumnNo);
    const std::uint64_t prefix = cell.IsNull ? 0 : PrefixOf(FColumns[key.ColumnNo].SlotType, BytesOf(cell));
    return key.Descending ? ~prefix : prefix;
}

// Sorts by a number made from the first key, which settles most comparisons without a look at the rows, and then each
// run of equal numbers by the keys themselves.
void TKESRowBuffer::Sort() {
    if (FKeys.empty()) return;
    std::vector<std::pair<std::uint64_t, TRowNo>> entries;
    entries.reserve(Count());
    for (const TRowNo row : FOrder) entries.emplace_back(SortPrefix(row), row);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    const auto precedes = [this](TRowNo a, TRowNo b) { return CompareRows(a, *this, b) < 0; };
    auto runBegin = FOrder.begin();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        FOrder[i] = entries[i].second;
        if (i + 1 < entries.size() && entries[i + 1].first == entries[i].first) continue;
        const auto runEnd = FOrder.begin() + static_cast<std::ptrdiff_t>(i + 1);
        if (!std::is_sorted(runBegin, runEnd, precedes)) std::stable_sort(runBegin, runEnd, precedes);
        runBegin = runEnd;
    }
}

}  // namespace kes
