#include "engine/storage/btree/record_key_ref.hpp"

#include <algorithm>
#include <limits>

#include "engine/foundation/bits_array.hpp"
#include "engine/foundation/exception.hpp"
#include "engine/foundation/values/memory_form.hpp"
#include "platform/base/collation.hpp"

namespace kes {

using platform::AnsiOf;
using platform::TBytes;
using platform::TMutableBytes;

namespace {

constexpr int NullFlagSize = 1;
constexpr int CutTerminatorSize = 2;

bool CollatesAsAnsi(TKESBaseFieldType type) {
    return IsAnsiStringFieldType(type) || type == bftBytes;
}

bool IsNullInKey(const TKESKeyPart& part, const std::byte* key) {
    return key[part.OffsetInShortKeyBuffer] == std::byte{1};
}

TBytes ValueInKey(const TKESKeyPart& part, const std::byte* key) {
    return {key + part.OffsetInShortKeyBuffer + NullFlagSize, static_cast<std::size_t>(part.ShortSize)};
}

TBytes ValueInRecord(const TKESKeyPart& part, TBytes record) {
    return record.subspan(part.OffsetInRecordBuffer, part.FullSize);
}

/// A text without a terminator may go on, so the weight of its last byte is not known, nor do its accents count yet.
TKESKeyOrder CompareCutAnsiTexts(const TKESKeyPart& part, TBytes value1, TBytes value2) {
    const int order = platform::ComparePrimaryWeights(AnsiOf(value1), AnsiOf(value2), value1.size() - 1);
    if (order != 0) return KeyOrderOf(order, 0);
    const bool goesOn1 = platform::TerminatedAnsiOf(value1).size() == value1.size();
    const bool goesOn2 = platform::TerminatedAnsiOf(value2).size() == value2.size();
    if (!goesOn1 && !goesOn2) return KeyOrderOf(part.Compare(value1, value2), 0);
    return goesOn1 && goesOn2 ? TKESKeyOrder::Undecided : KeyOrderOf(goesOn1, goesOn2);
}

/// Half a code unit at the cut takes no part.
TKESKeyOrder CompareCutWideTexts(const TKESKeyPart& part, TBytes value1, TBytes value2) {
    if (const int order = part.Compare(value1, value2)) return KeyOrderOf(order, 0);
    const bool goesOn = TextBytes(part.DataType, value1).size() + sizeof(char16_t) > value1.size();
    return goesOn ? TKESKeyOrder::Undecided : TKESKeyOrder::Equal;
}

TKESKeyOrder ComparePart(const TKESKeyPart& part, const std::byte* key1, const std::byte* key2) {
    const bool isNull1 = IsNullInKey(part, key1);
    const bool isNull2 = IsNullInKey(part, key2);
    if (isNull1 || isNull2) return KeyOrderOf(isNull2, isNull1);
    const TBytes value1 = ValueInKey(part, key1);
    const TBytes value2 = ValueInKey(part, key2);
    if (!part.IsCut()) return KeyOrderOf(part.Compare(value1, value2), 0);
    return CollatesAsAnsi(part.DataType) ? CompareCutAnsiTexts(part, value1, value2)
                                         : CompareCutWideTexts(part, value1, value2);
}

/// The leading bits of a value that is not NULL, as a number that orders as the values do.
struct TLeadingBits {
    /// From the top bit down.
    std::uint64_t Bits = 0;
    /// How many bits tell all values apart; more than there are when no number of them does.
    int Width = 65;
};

TLeadingBits LeadingBitsOf(const TKESKeyPart& part, TBytes value) {
    if (CollatesAsAnsi(part.DataType)) return {platform::CollationPrefix(platform::TerminatedAnsiOf(value))};
    if (!IsIntegerFieldType(part.DataType) && part.DataType != bftDate && part.DataType != bftTime) return {};
    const int width = 8 * part.FullSize;
    const bool isUnsigned = part.DataType >= bftUnsignedInt8 && part.DataType <= bftUnsignedInt32;
    const std::uint64_t bits = static_cast<std::uint64_t>(LoadInteger(part.DataType, value)) << (64 - width);
    return {isUnsigned ? bits : bits ^ std::uint64_t{1} << 63, width};
}

}  // namespace

TKESRecordKeyRef::TKESRecordKeyRef(const TKESIndexDef& indexDef, const TKESFieldDefs& fieldDefs,
                                   TKESRecordSource& records)
    : TKESBTreeKeyRef(0, TKESPageItemID::StoredSize),
      LRecords(records),
      FRecord(fieldDefs.GetMemoryRecordBufferSize()),
      FOtherRecord(FRecord.size()) {
    for (const TKESIndexColumn& column : indexDef.Columns) AddPart(column, fieldDefs);
}

void TKESRecordKeyRef::AddPart(const TKESIndexColumn& column, const TKESFieldDefs& fieldDefs) {
    const TKESFieldDef* field = fieldDefs.GetDefByName(column.FieldName);
    if (!field) throw EKESException(20043, "Cannot find index field '%s'", column.FieldName);
    if (field->IsBLOB()) RaiseBLOBNotIndexable(column.FieldName);
    const TKESKeyPart part{.FieldNo = field->FieldNoReference,
                           .OffsetInRecordBuffer = field->MemoryOffset,
                           .OffsetInShortKeyBuffer = FShortKeySize,
                           .FullSize = field->MemoryDataSize,
                           .ShortSize = std::min(field->MemoryDataSize, column.MaxIndexedSize),
                           .DataType = field->BaseFieldType,
                           .Descending = column.Descending,
                           .Compare = GetComparator(field->BaseFieldType, column.CaseInsensitive)};
    const bool isText = CollatesAsAnsi(part.DataType) || IsWideStringFieldType(part.DataType);
    if (column.MaxIndexedSize < 1 || (part.IsCut() && !isText)) {
        throw EKESException(20020, "Invalid indexed size %d for field '%s'", column.MaxIndexedSize, column.FieldName);
    }
    FParts.push_back(part);
    FShortKeySize += NullFlagSize + part.ShortSize + (part.IsCut() ? CutTerminatorSize : 0);
}

TKESKeyOrder TKESRecordKeyRef::CompareShortKeys(const std::byte* key1, const std::byte* key2, int fieldCount) const {
    for (int i = 0; i < fieldCount; ++i) {
        const TKESKeyOrder order = ComparePart(FParts[i], key1, key2);
        if (order == TKESKeyOrder::Equal) continue;
        if (order == TKESKeyOrder::Undecided || !FParts[i].Descending) return order;
        return order == TKESKeyOrder::Lower ? TKESKeyOrder::Greater : TKESKeyOrder::Lower;
    }
    return TKESKeyOrder::Equal;
}

TKESEntryRange TKESRecordKeyRef::NarrowDown(const TKESSearchKey& key, const TKESEntryRange& entries) const {
    const TKESKeyPart& part = FParts[0];
    if (key.FieldCount < 1 || part.Descending) return entries;
    if (part.DataType == bftSignedInt32) {
        return NarrowDownByNumber(key, entries, [](const std::byte* shortKey) {
            const std::int64_t number = platform::Load<std::int32_t>(shortKey + NullFlagSize);
            return shortKey[0] == std::byte{1} ? std::numeric_limits<std::int64_t>::min() : number;
        });
    }
    if (!CollatesAsAnsi(part.DataType)) return entries;
    // The primary weights come first in the order of texts, and a cut text knows one fewer than it has bytes.
    const std::size_t knownWeights = part.ShortSize - (part.IsCut() ? 1 : 0);
    const bool isNull = IsNullInKey(part, key.ShortKey.data());
    const platform::TAnsiView text = AnsiOf(ValueInKey(part, key.ShortKey.data()));
    return NarrowDownByOrder(entries, [&](const std::byte* shortKey) {
        if (IsNullInKey(part, shortKey) || isNull) return static_cast<int>(isNull) - IsNullInKey(part, shortKey);
        return platform::ComparePrimaryWeights(AnsiOf(ValueInKey(part, shortKey)), text, knownWeights);
    });
}

int TKESRecordKeyRef::CompareFullKeys(TSessionID sessionID, const TKESSearchKey& key,
                                      const std::byte* reference) const {
    // An entry is equal to itself, whether or not its record is stored at the moment.
    if (!key.Reference.empty() && CompareReferences(key.Reference.data(), reference) == 0) return 0;
    return CompareRecords(key.Record, ReadRecord(sessionID, reference, FRecord), key.FieldCount);
}

int TKESRecordKeyRef::CompareReferences(const std::byte* reference1, const std::byte* reference2) const {
    return static_cast<int>(KeyOrderOf(RecordIDAt(reference1), RecordIDAt(reference2)));
}

int TKESRecordKeyRef::CompareRecords(TBytes record1, TBytes record2, int fieldCount) const {
    for (int i = 0; i < std::min(fieldCount, PartCount()); ++i) {
        const TKESKeyPart& part = FParts[i];
        const bool isNull1 = GetBufferBit(part.FieldNo, record1);
        const bool isNull2 = GetBufferBit(part.FieldNo, record2);
        const int order = isNull1 || isNull2 ? isNull2 - isNull1
                                             : part.Compare(ValueInRecord(part, record1), ValueInRecord(part, record2));
        if (order != 0) return (order < 0) != part.Descending ? -1 : 1;
    }
    return 0;
}

int TKESRecordKeyRef::CompareEntryKeys(TSessionID sessionID, const std::byte* entry1, const std::byte* entry2) const {
    const TKESKeyOrder order = CompareShortKeys(entry1, entry2, PartCount());
    if (order != TKESKeyOrder::Undecided) return static_cast<int>(order);
    return CompareRecords(ReadRecord(sessionID, entry1 + FShortKeySize, FRecord),
                          ReadRecord(sessionID, entry2 + FShortKeySize, FOtherRecord), PartCount());
}

void TKESRecordKeyRef::MakeShortKeyFromRecordBuffer(TBytes record, TMutableBytes key) const {
    std::ranges::fill(key.first(FShortKeySize), std::byte{0});
    for (const TKESKeyPart& part : FParts) {
        const TMutableBytes keyPart = key.subspan(part.OffsetInShortKeyBuffer);
        if (GetBufferBit(part.FieldNo, record)) {
            keyPart[0] = std::byte{1};
        } else {
            platform::CopyBytes(ValueInRecord(part, record).first(part.ShortSize), keyPart.subspan(NullFlagSize));
        }
    }
}

bool TKESRecordKeyRef::IsAllNull(const std::byte* key) const {
    return std::ranges::all_of(FParts, [key](const TKESKeyPart& part) { return IsNullInKey(part, key); });
}

std::uint64_t TKESRecordKeyRef::MakeSortPrefix(TBytes record) const {
    std::uint64_t prefix = 0;
    int used = 0;
    for (const TKESKeyPart& part : FParts) {
        // Each column gives a bit for "not NULL" and then its own bits, for as long as there is room.
        const TLeadingBits value = LeadingBitsOf(part, ValueInRecord(part, record));
        std::uint64_t bits = GetBufferBit(part.FieldNo, record) ? 0 : std::uint64_t{1} << 63 | value.Bits >> 1;
        const int width = std::min(1 + value.Width, 64);
        if (part.Descending) bits ^= ~std::uint64_t{0} << (64 - width);
        prefix |= bits >> used;
        used += width;
        if (used >= 64) break;
    }
    return prefix;
}

TBytes TKESRecordKeyRef::ReadRecord(TSessionID sessionID, const std::byte* reference, TMutableBytes buffer) const {
    if (!LRecords.ReadRecord(sessionID, RecordIDAt(reference), buffer)) RaiseRecordMissing();
    return buffer;
}

void RaiseRecordMissing() {
    throw EKESException(20170, "Cannot retrieve record for index");
}

}  // namespace kes
