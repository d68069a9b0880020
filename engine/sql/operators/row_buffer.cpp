#include "engine/sql/operators/row_buffer.hpp"

#include <algorithm>
#include <cassert>
#include <limits>
#include <optional>
#include <unordered_set>
#include <utility>

namespace kes {
namespace {

using platform::TBytes;

using TValueSize = std::uint32_t;
constexpr TValueSize NullSize = std::numeric_limits<TValueSize>::max();

/// Each block is twice the size of the one before, within these bounds, unless one row needs more, and takes all of its
/// room.
constexpr std::size_t MinBlockSize = 4 * 1024;
constexpr std::size_t MaxBlockSize = 16 * 1024 * 1024;
/// Sorted rows lie all over the buffer, so a pass over them asks the memory for a row this many rows ahead.
constexpr std::size_t PrefetchDistance = 16;
/// The later keys seldom have much left to decide, and each key is a level of recursion.
constexpr std::size_t KeysSortedByPrefix = 4;

/// Reads the values of a row from left to right.
class TRowReader {
public:
    explicit TRowReader(TBytes row) : FRest(row) {}

    std::size_t BytesLeft() const { return FRest.size(); }

    /// Nothing for NULL.
    std::optional<TBytes> Next() {
        const auto size = platform::Load<TValueSize>(FRest);
        FRest = FRest.subspan(sizeof(TValueSize));
        if (size == NullSize) return std::nullopt;
        return std::exchange(FRest, FRest.subspan(size)).first(size);
    }

private:
    TBytes FRest;
};

int CompareBytes(TBytes value1, TBytes value2) {
    return platform::CharsOf(value1).compare(platform::CharsOf(value2));
}

}  // namespace

TKESRowBuffer::TKESRowBuffer(TKESFieldLinks fields, TKESSortKeys keys)
    : FFields(std::move(fields)), FSortKeys(std::move(keys)) {
    for (const TKESSortKey& key : FSortKeys) key.Field->MarkUsed();
}

void TKESRowBuffer::ChooseColumns() {
    std::unordered_set<const TKESFieldLink*> chosen;
    const auto choose = [&](TKESFieldLink* field) {
        FColumns.push_back({field, field->TableField() ? field->TableField()->BaseFieldType : field->ValueType()});
        chosen.insert(field);
    };
    for (const TKESSortKey& key : FSortKeys) {
        const TKESBaseFieldType type = key.Field->ValueType();
        const bool isBinary = type == bftBlob || type == bftVarBytes;
        FKeys.push_back({type, isBinary ? CompareBytes : GetComparator(type), key.Descending});
        choose(key.Field);
    }
    for (TKESFieldLink* field : UsedFields(FFields)) {
        if (!chosen.contains(field)) choose(field);
    }
    FPrefixTellsAll = FKeys.empty() || (FKeys.size() == 1 && IsSortPrefixExact(FKeys.front().Type));
}

void TKESRowBuffer::Clear() {
    if (FColumns.empty()) ChooseColumns();
    FBlocks.clear();
    FAppendedCount = 0;
    FRows.clear();
    FStage = TStage::Filling;
}

void TKESRowBuffer::Append() {
    assert(FStage == TStage::Filling);
    std::size_t rowSize = 0;
    for (const TColumn& column : FColumns) rowSize += sizeof(TValueSize) + column.Field->Slot().Data().size();
    platform::TMutableBytes rest = AddRow(rowSize);
    for (const TColumn& column : FColumns) {
        const TKESVariant& value = column.Field->Slot();
        const TBytes data = value.Data();
        platform::Store<TValueSize>(rest, 0, value.IsNull() ? NullSize : static_cast<TValueSize>(data.size()));
        platform::CopyBytes(data, rest.subspan(sizeof(TValueSize)));
        rest = rest.subspan(sizeof(TValueSize) + data.size());
    }
}

platform::TMutableBytes TKESRowBuffer::AddRow(std::size_t size) {
    if (FBlocks.empty() || FBlocks.back().size() + size > FBlocks.back().capacity()) {
        const std::size_t blockSize =
            FBlocks.empty() ? MinBlockSize : std::min(2 * FBlocks.back().capacity(), MaxBlockSize);
        FBlocks.emplace_back().reserve(platform::RoomSizeFor(std::max(blockSize, size)));
    }
    auto& block = FBlocks.back();
    block.resize(block.size() + size);
    ++FAppendedCount;
    return std::span(block).last(size);
}

// The list of rows is made only now, when its length is known.
void TKESRowBuffer::Finish() {
    assert(FStage == TStage::Filling);
    FRows.reserve(FAppendedCount);
    for (std::uint64_t blockNo = 0; blockNo < FBlocks.size(); ++blockNo) {
        const TBytes block = FBlocks[blockNo];
        for (TRowReader reader(block); reader.BytesLeft() > 0;) {
            const std::uint64_t offset = blockNo << 32 | (block.size() - reader.BytesLeft());
            // The first key is the first column.
            const std::optional<TBytes> first = reader.Next();
            FRows.push_back({FKeys.empty() ? 0 : PrefixOf(first, 0), offset});
            for (std::size_t i = 1; i < FColumns.size(); ++i) reader.Next();
        }
    }
    // Rows without a column have left no trace in the blocks.
    FRows.resize(FAppendedCount, {});
    FStage = TStage::Finished;
}

TBytes TKESRowBuffer::RowAt(std::uint64_t offset) const {
    return TBytes(FBlocks[offset >> 32]).subspan(static_cast<std::uint32_t>(offset));
}

// The compiler drops the call of a function that does nothing but prefetch, so this one delivers the row too.
TBytes TKESRowBuffer::RowInPass(std::span<const TKESSortEntry> rows, std::size_t position) const {
    if (position + PrefetchDistance < rows.size()) {
        const TBytes ahead = RowAt(rows[position + PrefetchDistance].Offset);
        __builtin_prefetch(ahead.data());
        // A row may reach into the next cache line.
        __builtin_prefetch(ahead.data() + std::min<std::size_t>(ahead.size(), 32));
    }
    return RowAt(rows[position].Offset);
}

void TKESRowBuffer::Fill(TKESAO& input) {
    Clear();
    for (input.Execute(); input.Next();) Append();
    Finish();
    Sort();
}

void TKESRowBuffer::Keep(const std::vector<std::size_t>& positions) {
    assert(FStage == TStage::Finished);
    TKESSortEntries kept;
    kept.reserve(positions.size());
    for (const std::size_t position : positions) kept.push_back(FRows[position]);
    FRows = std::move(kept);
}

void TKESRowBuffer::Restore(std::size_t position) const {
    assert(FStage == TStage::Finished);
    TRowReader row(RowInPass(FRows, position));
    for (const TColumn& column : FColumns) {
        if (const std::optional<TBytes> value = row.Next()) {
            column.Field->SlotForWriting().LinkValueData(*value, column.SlotType);
        } else {
            column.Field->SlotForWriting().Clear(column.Field->ValueType());
        }
    }
}

void TKESRowBuffer::RestoreNulls() const {
    assert(FStage != TStage::New);
    for (const TColumn& column : FColumns) column.Field->SlotForWriting().Clear(column.Field->ValueType());
}

std::uint64_t TKESRowBuffer::PrefixOf(TBytes row, std::size_t keyNo) const {
    TRowReader reader(row);
    for (std::size_t i = 0; i < keyNo; ++i) reader.Next();
    return PrefixOf(reader.Next(), keyNo);
}

std::uint64_t TKESRowBuffer::PrefixOf(std::optional<TBytes> value, std::size_t keyNo) const {
    const std::uint64_t prefix = value ? SortPrefix(FKeys[keyNo].Type, *value) : 0;
    return FKeys[keyNo].Descending ? ~prefix : prefix;
}

int TKESRowBuffer::CompareValues(std::uint64_t offset, const TKESRowBuffer& other, std::uint64_t otherOffset) const {
    TRowReader row(RowAt(offset));
    TRowReader otherRow(other.RowAt(otherOffset));
    for (const TKey& key : FKeys) {
        const std::optional<TBytes> a = row.Next();
        const std::optional<TBytes> b = otherRow.Next();
        const int order = a && b ? key.Compare(*a, *b) : a.has_value() - b.has_value();
        if (order != 0) return (order < 0) != key.Descending ? -1 : 1;
    }
    return 0;
}

int TKESRowBuffer::CompareKeys(std::size_t position, const TKESRowBuffer& other, std::size_t otherPosition) const {
    assert(FStage == TStage::Finished && other.FStage == TStage::Finished);
    const TKESSortEntry& a = FRows[position];
    const TKESSortEntry& b = other.FRows[otherPosition];
    if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix ? -1 : 1;
    return FPrefixTellsAll ? 0 : CompareValues(a.Offset, other, b.Offset);
}

std::size_t TKESRowBuffer::EndOfRun(std::size_t position) const {
    std::size_t end = position + 1;
    while (end < Count() && CompareKeys(position, *this, end) == 0) ++end;
    return end;
}

bool TKESRowBuffer::HasNullKey(std::size_t position) const {
    assert(FStage == TStage::Finished);
    TRowReader row(RowAt(FRows[position].Offset));
    return std::ranges::any_of(FKeys, [&](const TKey&) { return !row.Next(); });
}

void TKESRowBuffer::Sort() {
    assert(FStage == TStage::Finished);
    if (!FKeys.empty()) SortFromKey(FRows, 0);
}

/// The rows are equal in the keys before `keyNo`, and carry the prefixes of that one.
void TKESRowBuffer::SortFromKey(std::span<TKESSortEntry> rows, std::size_t keyNo) {
    SortByPrefix(rows);
    SortRuns(rows, keyNo);
}

void TKESRowBuffer::SortRuns(std::span<TKESSortEntry> rows, std::size_t keyNo) {
    if (keyNo + 1 == FKeys.size() && IsSortPrefixExact(FKeys[keyNo].Type)) return;
    for (std::size_t begin = 0, end = 0; begin < rows.size(); begin = end) {
        while (end < rows.size() && rows[end].Prefix == rows[begin].Prefix) ++end;
        if (end - begin > 1) SortRun(rows.subspan(begin, end - begin), keyNo);
    }
}

/// Sorts rows whose prefixes of the key `keyNo` are equal, and leaves those as they are.
void TKESRowBuffer::SortRun(std::span<TKESSortEntry> run, std::size_t keyNo) {
    if (!IsSortPrefixExact(FKeys[keyNo].Type) || keyNo + 1 == KeysSortedByPrefix) {
        const auto precedes = [this](const TKESSortEntry& a, const TKESSortEntry& b) {
            return CompareValues(a.Offset, *this, b.Offset) < 0;
        };
        if (!std::is_sorted(run.begin(), run.end(), precedes)) std::stable_sort(run.begin(), run.end(), precedes);
        return;
    }
    const std::uint64_t prefix = run.front().Prefix;
    for (std::size_t i = 0; i < run.size(); ++i) run[i].Prefix = PrefixOf(RowInPass(run, i), keyNo + 1);
    SortFromKey(run, keyNo + 1);
    for (TKESSortEntry& row : run) row.Prefix = prefix;
}

}  // namespace kes
