#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/cursor.hpp"
#include "engine/storage/local/local_blob_stream.hpp"
#include "engine/storage/table/table_data.hpp"

namespace kes {

/// The BLOB values of one cursor's records: the streams that are open on them, and the values that have been written
/// into a record buffer but not posted yet. A BLOB field of a memory record is
///
///     offset  size
///     0       6     where the stored value lies
///     6       4     the handle of a value that waits here to take its place; 0, or one that is unknown, for none
///
/// so the stored value stays untouched until the post, and a copy of the buffer reads the same value as the buffer.
class TKESBLOBFields {
public:
    TKESBLOBFields(TKESTableData& table, const TKESCursor& cursor) : LTable(table), LCursor(cursor) {}

    /// A private copy of the field's value, whose Data is never null. Raises 20214 when the table stays locked. During
    /// a repair it raises 20162, or what the decompression finds, for a value that is not NULL and cannot be read
    /// whole.
    TKESStoredBLOB GetDirectBlobData(const TKESFieldDef& field, platform::TBytes record);
    /// The empty value makes the field NULL.
    void SetDirectBlobData(const TKESFieldDef& field, platform::TMutableBytes record, TKESStoredBLOB value);

    /// The size of the plain content, which is not read for it.
    std::int64_t SizeOf(const TKESFieldDef& field, platform::TBytes record);
    /// The plain content itself.
    void ReadValue(const TKESFieldDef& field, platform::TBytes record, TKESVariant& value);
    void WriteValue(const TKESFieldDef& field, platform::TMutableBytes record, platform::TBytes content);

    bool HasOpenStreams() const { return !FBLOBStreams.empty(); }
    /// Raises 10115 for a second stream that writes the field.
    std::weak_ptr<TKESStream> OpenStream(const TKESFieldDef& field, platform::TBytes record, TKESBLOBOpenMode openMode);
    /// These two put what the streams have changed into `record`.
    void CloseStreams(const TKESFieldDef& field, platform::TMutableBytes record);
    void CloseWriteStreams(platform::TMutableBytes record);
    /// Forgets the streams that write and the values that wait.
    void DropChanges();

    // The table's side of a post and of a delete. The first two enter the new locations in `record`, which should be a
    // copy: the values go on waiting, so that a post that fails can be repeated.

    void WriteBlobsOfNewRecord(platform::TMutableBytes record);
    void WriteChangedBlobs(platform::TMutableBytes record);
    void DeleteBlobs(platform::TBytes record);

private:
    struct TWaitingValue {
        std::uint32_t Handle = 0;
        TKESStoredBLOB Value;
    };

    TSessionID SessionID() const { return LCursor.Session().SessionID(); }
    TKESStoredBLOB EmptyValue() const;
    /// Raises unless the stored value reads back whole.
    void CheckIsWhole(const TKESFieldDef& field, const TKESStoredBLOB& stored) const;
    TWaitingValue* FindWaiting(const TKESFieldDef& field, platform::TBytes record);
    template <class TTest>
    void CloseStreamsIf(platform::TMutableBytes record, TTest test);

    TKESTableData& LTable;
    const TKESCursor& LCursor;
    std::vector<std::shared_ptr<TKESLocalBLOBStream>> FBLOBStreams;
    std::vector<TWaitingValue> FWaitingValues;
    std::uint32_t FLastHandle = 0;
};

}  // namespace kes
