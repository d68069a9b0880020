#pragma once

#include <string>

#include "engine/foundation/cursor.hpp"
#include "engine/storage/local/blob_fields.hpp"
#include "engine/storage/local/edit_locks.hpp"
#include "engine/storage/table/table_data.hpp"
#include "engine/storage/table/table_navigator.hpp"

namespace kes {

/// Edits, posts and deletes the records of one cursor, as TKESCursor describes it. It takes the database's lock itself.
///
/// Before a record is changed it is read again and held against what the user saw, which is how changes by others come
/// to light in every kind of database. The user's buffer is written only once the change has succeeded.
class TKESRecordEditor {
public:
    TKESRecordEditor(TKESTableData& table, TKESCursor& cursor, TKESTableNavigator& navigator, TKESBLOBFields& blobs);

    TKESRecordError Edit();
    TKESRecordError Post(bool toInsert);
    void Cancel();
    TKESRecordError Delete();
    platform::TBytes EditRecordBuffer() const { return FEditRecord; }
    /// Whether other sessions may change the table.
    bool IsShared() const { return FLocks.IsShared(); }
    /// The cause of the last ConstraintViolated or InsertFailed.
    const std::string& ErrorMessage() const { return FErrorMessage; }

    void BeginBatchUpdate();
    void EndBatchUpdate();
    void CancelBatchUpdate();

private:
    enum class TStoredState : std::uint8_t { Unchanged, Modified, Deleted };

    bool IsDeferred() const { return FBatchUpdate || LCursor.Session().InTransaction(); }
    TStoredState Reread(TKESPageItemID recordID, platform::TBytes seenRecord);
    TKESRecordError CheckNotChanged(TKESPageItemID recordID, platform::TBytes seenRecord);
    TKESRecordError Store(bool toInsert);
    bool Prepare(platform::TMutableBytes record, bool toInsert);
    TKESRecordError InsertRecord(platform::TMutableBytes record);
    TKESRecordError UpdateRecord(platform::TMutableBytes record);
    TKESRecordError DeleteRecord(TKESPageItemID recordID, platform::TBytes record);
    /// Storing BLOB values writes their new locations into the record, and only such a record needs this copy, which
    /// the user's buffer takes once the change has succeeded.
    platform::TMutableBytes StagedCopy(platform::TBytes record);
    void TakeStagedCopy(platform::TMutableBytes record);

    TKESTableData& LTable;
    TKESCursor& LCursor;
    TKESTableNavigator& LNavigator;
    TKESBLOBFields& LBLOBs;
    TSessionID FSessionID;
    TKESEditLocks FLocks;
    bool FBatchUpdate = false;
    std::string FErrorMessage;

    platform::TByteVector FEditRecord;
    /// What Reread found.
    platform::TByteVector FStoredRecord;
    /// The record being posted, with the new locations of its BLOB values.
    platform::TByteVector FStagedRecord;
};

}  // namespace kes
