#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/foundation/schema/field_defs.hpp"
#include "engine/foundation/schema/index_defs.hpp"
#include "engine/foundation/values/comparison.hpp"
#include "engine/storage/btree/key_ref.hpp"
#include "engine/storage/btree/record_source.hpp"

namespace kes {

/// One column of an index key. In a short key it takes:
///
///   size  content
///      1  1 for NULL, else 0
///      n  the value as it lies in a record, or zeros for NULL; of a cut column only the first MaxIndexedSize bytes
///      2  zeros, in a cut column only
struct TKESKeyPart {
    int FieldNo = 0;
    int OffsetInRecordBuffer = 0;
    int OffsetInShortKeyBuffer = 0;
    /// The bytes of the value in a record, and in a short key.
    int FullSize = 0;
    int ShortSize = 0;
    TKESBaseFieldType DataType = bftUnknown;
    bool Descending = false;
    TKESComparator Compare = nullptr;

    bool IsCut() const { return ShortSize < FullSize; }
};

/// The keys of a table's index, which are made from its records and refer to them by id. The order is exactly that of
/// CompareValues, column by column, with NULL lowest. Where two cut texts cannot tell, the records are read.
class TKESRecordKeyRef final : public TKESBTreeKeyRef {
public:
    /// Raises 20043 for a column that names no field, 20295 for a BLOB, 30047 for another type without an order, and
    /// 20020 for a MaxIndexedSize below 1 or one that would cut anything but a text.
    TKESRecordKeyRef(const TKESIndexDef& indexDef, const TKESFieldDefs& fieldDefs, TKESRecordSource& records);

    int PartCount() const override { return static_cast<int>(FParts.size()); }
    int RecordSize() const { return static_cast<int>(FRecord.size()); }

    TKESKeyOrder CompareShortKeys(const std::byte* key1, const std::byte* key2, int fieldCount) const override;
    TKESEntryRange NarrowDown(const TKESSearchKey& key, const TKESEntryRange& entries) const override;
    int CompareFullKeys(TSessionID sessionID, const TKESSearchKey& key, const std::byte* reference) const override;
    int CompareReferences(const std::byte* reference1, const std::byte* reference2) const override;

    /// -1, 0 or 1, by the first `fieldCount` columns.
    int CompareRecords(platform::TBytes record1, platform::TBytes record2, int fieldCount) const;
    /// The same for two leaf entries, by all columns and without regard to their references.
    int CompareEntryKeys(TSessionID sessionID, const std::byte* entry1, const std::byte* entry2) const;

    void MakeShortKeyFromRecordBuffer(platform::TBytes record, platform::TMutableBytes key) const;
    bool IsAllNull(const std::byte* key) const;

    /// The beginning of a record's key as a number: records whose numbers differ are ordered as those are.
    std::uint64_t MakeSortPrefix(platform::TBytes record) const;

private:
    void AddPart(const TKESIndexColumn& column, const TKESFieldDefs& fieldDefs);
    platform::TBytes ReadRecord(TSessionID sessionID, const std::byte* reference, platform::TMutableBytes buffer) const;

    std::vector<TKESKeyPart> FParts;
    TKESRecordSource& LRecords;
    /// Room for the records that settle a comparison.
    mutable platform::TByteVector FRecord;
    mutable platform::TByteVector FOtherRecord;
};

/// The record that the reference of an index entry names.
inline TKESPageItemID RecordIDAt(const std::byte* reference) {
    return TKESPageItemID::Load({reference, TKESPageItemID::StoredSize});
}

/// Raises 20170: an index needs a record that cannot be read.
[[noreturn]] void RaiseRecordMissing();

}  // namespace kes
