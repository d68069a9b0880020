#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/base_expression.hpp"
#include "engine/foundation/cursor_types.hpp"
#include "engine/foundation/lock_type.hpp"
#include "engine/foundation/navigation.hpp"
#include "engine/foundation/schema/table_defs.hpp"
#include "engine/foundation/session.hpp"
#include "engine/foundation/stream.hpp"
#include "platform/base/bytes.hpp"

namespace kes {

/// One user's view of one table: the contract between the datasets and the SQL processor above and the storage below.
///
/// Records are read into, and posted from, the current record buffer:
///
///     offset  size
///     0       R     the record: null bitmap and fields, see TKESFieldDefs
///     R       6     bookmark: the record's TKESPageItemID
///     R + 6   1     bookmark flag: BookmarkCurrent after a fetch, BookmarkInserted after an insert
///
/// A buffer may be longer; the cursor never touches the rest. A key is a record whose indexed fields are filled in.
///
/// Field numbers count the visible fields from 0, unless TKESFieldAccess::Direct asks for the table's own numbers.
class TKESCursor {
public:
    TKESCursor(TKESBaseSession& session, std::string tableName, TKESCursorOptions options);
    TKESCursor(const TKESCursor&) = delete;
    TKESCursor& operator=(const TKESCursor&) = delete;
    virtual ~TKESCursor();

    TKESBaseSession& Session() const { return LSession; }
    const std::string& TableName() const { return FTableName; }
    const TKESCursorOptions& Options() const { return FOptions; }

    // The table as a whole. The first four close the cursor if it is open.

    /// Replaces a table of the same name, but only once the fields and constraints have been found sound.
    virtual void CreateTable(const TKESTableDefs& defs) = 0;
    virtual void DeleteTable() = 0;
    virtual void EmptyTable() = 0;
    virtual void RenameTable(const std::string& newTableName) = 0;
    /// Copies the definitions and stands before the first record. A cursor opens only once; later calls do nothing.
    virtual void OpenTable() = 0;
    /// Drops an edit in progress, with its locks and BLOB streams.
    virtual void CloseTable() = 0;
    virtual bool IsOpen() const = 0;

    // Everything below needs an open table.

    /// True at once unless the table is in a multi-user file. Locks are counted, and reads under a lock that is
    /// already held are much cheaper.
    virtual bool LockTable(TKESLockType lockType, TKESLockWait wait) = 0;
    virtual bool UnlockTable(TKESLockType lockType, bool ignoreIfNoLock = false) = 0;

    // Definitions.

    const TKESFieldDefs& FieldDefs() const { return FFieldDefs; }
    const TKESFieldDefs& VisibleFieldDefs() const { return FVisibleFieldDefs; }
    /// The table's own lists, which change with its indexes.
    virtual const TKESIndexDefs& IndexDefs() const = 0;
    virtual const TKESConstraintDefs& ConstraintDefs() const = 0;
    /// Raises 30343 for an unknown field and 30344 when the new name is taken, if only in another letter case.
    virtual void RenameField(std::string_view fieldName, std::string_view newFieldName) = 0;
    /// Makes these fields of the table the visible ones. An alias that is taken gets "_1", "_2" and so on. Raises 10322
    /// for an empty list and 10323 for an unknown field; nothing changes then.
    void ApplyProjection(const std::vector<TKESProjectedField>& fields);

    // Indexes.

    /// Builds the index, and adds its constraint when it is primary or unique and neither it nor the cursor is
    /// temporary. Raises 20022 when the name is taken, and the constraint's error when the records break it.
    virtual void AddIndex(const TKESIndexDef& indexDef) = 0;
    /// Raises 20021 for an unknown name. A cursor that was ordered by the index falls back to storage order.
    virtual void DeleteIndex(std::string_view name) = 0;
    virtual void DeleteAllIndexes() = 0;
    /// An index that gives `order`, which may name fields by their aliases; a temporary one is built when there is
    /// none.
    virtual TKESFoundIndex FindOrCreateIndex(const TKESOrder& order) = 0;
    virtual bool IndexExists(const TKESOrder& order) = 0;

    const std::string& IndexName() const { return FIndexName; }
    TObjectID IndexID() const { return FIndexID; }
    /// Orders the cursor by that index; an empty or unknown name means storage order. Drops the range and the distinct
    /// setting when the index changes, since they speak of its columns.
    void SetIndexName(std::string name);

    // Record buffers and their fields.

    /// R + 7.
    int RecordSize() const { return FBookmarkOffset + BookmarkSize; }
    /// R.
    int BookmarkOffset() const { return FBookmarkOffset; }
    /// A buffer of RecordSize bytes in which every field is NULL. It serves for a key too.
    platform::TByteVector AllocateRecordBuffer() const;
    /// A buffer of the cursor's own, until the user gives it another.
    platform::TMutableBytes CurrentRecordBuffer() const { return LCurrentRecordBuffer; }
    /// `buffer` is not owned. An empty one brings the cursor's own back.
    void SetCurrentRecordBuffer(platform::TMutableBytes buffer) {
        LCurrentRecordBuffer = buffer.empty() ? FOwnRecordBuffer : buffer;
    }

    TKESPageItemID GetBookmark(platform::TBytes record) const { return TKESPageItemID::Load(record, FBookmarkOffset); }
    void SetBookmark(platform::TMutableBytes record, TKESPageItemID recordID, std::uint8_t flag) const {
        recordID.Store(record, FBookmarkOffset);
        platform::Store<std::uint8_t>(record, FBookmarkOffset + TKESPageItemID::StoredSize, flag);
    }

    /// Makes every field NULL and, for an insert into a table that is not temporary, fills in the defaults.
    virtual void InternalInitRecord(platform::TMutableBytes record, bool insertMode) = 0;

    /// GetRecordFieldData and SetRecordFieldData by number; a bad one raises 10005 or 10006.
    std::optional<platform::TBytes> GetFieldData(int fieldNo, platform::TMutableBytes data,
                                                 platform::TBytes record) const;
    void SetFieldData(int fieldNo, platform::TBytes data, platform::TMutableBytes record) const;

    /// GetRecordFieldValue by number, from `record` or else the current record buffer. A BLOB field gives its content,
    /// or a NULL of its type. A bad number raises 10317, or 20191 with direct access.
    void GetFieldValue(TKESVariant& value, int fieldNo, TKESFieldAccess access = TKESFieldAccess::Visible,
                       platform::TBytes record = {});
    /// SetRecordFieldValue by number, into `record` or else the current record buffer. A memo takes any value but a
    /// binary BLOB as its text, without a terminator; otherwise a BLOB field takes the value's bytes as they are.
    /// A bad number raises 20193, or 20192 with direct access.
    void SetFieldValue(const TKESVariant& value, int fieldNo, TKESFieldAccess access = TKESFieldAccess::Visible,
                       platform::TMutableBytes record = {});
    /// Copies a field of the current record into a visible field of the current record of `destCursor`: byte for byte
    /// between fields of one type and size, a BLOB without unpacking it when both columns pack alike, and else by
    /// conversion. Bad numbers raise 10501 and 10502.
    virtual void CopyFieldValue(int srcFieldNo, TKESFieldAccess access, int destFieldNo, TKESCursor& destCursor) = 0;

    // Moving and searching, among the records that the restrictions below leave visible.

    TKESCursorPosition SavePosition() const { return {FirstPosition, LastPosition, CurrentRecordID}; }
    /// Reads nothing.
    void RestorePosition(TKESCursorPosition position) {
        FirstPosition = position.FirstPosition;
        LastPosition = position.LastPosition;
        CurrentRecordID = position.CurrentRecordID;
    }
    void GotoRecord(TKESPageItemID recordID) { RestorePosition({.CurrentRecordID = recordID}); }
    void InternalFirst() { RestorePosition({.FirstPosition = true, .CurrentRecordID = CurrentRecordID}); }
    void InternalLast() { RestorePosition({.LastPosition = true, .CurrentRecordID = CurrentRecordID}); }

    /// Moves, and reads the record with its bookmark into the current record buffer, which any other result leaves as
    /// it was. An empty table gives grrEOF in every mode; grrError means that the current record is gone or not
    /// visible, or that the table stayed locked. A move in index order from a record that is gone starts from the key
    /// in the current record buffer.
    virtual TKESGetRecordResult GetRecordBuffer(TKESGetRecordMode mode) = 0;
    /// Reads on as up to `count` calls of GetRecordBuffer(grmNext) would, in one read of the table, and gives the
    /// records, without bookmarks, where that read left them: they hold until the next call on the cursor. The cursor
    /// stands on the last of them, in its current record buffer. grrEOF may come with records before it. grrError, or a
    /// failure, that comes after a record is left for the next call. A cursor whose view is restricted reads one
    /// record, so that no condition is tested before it is needed.
    virtual TKESGetRecordResult GetNextRecords(std::size_t count, TKESRecordsView& records) = 0;
    virtual std::int64_t RecordCount() = 0;
    /// Counts from 1; -1 when the cursor stands on no record.
    virtual std::int64_t GetRecNo() = 0;
    /// Moves without reading. Numbers outside the records mean the first or the last.
    virtual void SetRecNo(std::int64_t recNo) = 0;
    /// -1, 0 or 1 in the cursor's order. With an index, a record that is gone comes first.
    virtual int CompareRecordsOrder(TKESPageItemID recordID1, TKESPageItemID recordID2) = 0;

    /// Moves to the first record whose fields, separated by ";", have these values, and reads it. Without one the
    /// position and the buffer stay.
    virtual bool Locate(std::string_view keyFields, const platform::TVariant& keyValues, TKESMatchOptions options) = 0;
    /// The same for one comparison, with the field on the left.
    virtual bool IsAnyRecordMatchCondition(std::string_view fieldName, TKESDataOperator comparison,
                                           const TKESVariant& value) = 0;
    /// Whether any record is visible, found by the shortest way in any order. The position and the buffer stay.
    virtual bool HasVisibleRecord() = 0;
    /// Moves to the first record whose leading `keyFieldCount` index columns compare with `key` as `condition` says,
    /// without reading it. Without one the position stays. Raises 20258 in storage order.
    virtual bool FindKey(TKESSearchCondition condition, platform::TBytes key, int keyFieldCount) = 0;

    // Restrictions. A record is visible when it passes the range, the filter, the SQL filter and the callback.

    /// A bound that is left out is open.
    void ApplyRange(std::optional<TKESRangeBound> start, std::optional<TKESRangeBound> end);
    void ResetRange() { ApplyRange(std::nullopt, std::nullopt); }
    /// When the text does not parse, the old filter stays.
    void ActivateFilters(std::string_view filterText, TKESMatchOptions options);
    void DeactivateFilters();
    /// `filter` is bound to this cursor already and is not owned; null removes it.
    void SetSQLFilter(TKESBaseExpression* filter);
    void SetFilterRecord(TKESFilterRecord filterRecord);
    /// Orders the cursor by an index for `order` and shows only the first visible record of each of its values.
    void ApplyDistinct(const TKESOrder& order);
    const TKESRestrictions& Restrictions() const { return FRestrictions; }
    /// Forgets which records were found visible. Call it when the answers of a filter may have changed for another
    /// reason than a change of the table, such as a new row of an outer query.
    virtual void DisableRecordBitmap() = 0;

    // Editing. A refusal is no exception: these return it, and ErrorCode repeats the last result.

    /// Begins to edit the record in the current record buffer, on which the cursor must stand. In a multi-user file it
    /// locks the record until the post or the cancel.
    virtual TKESRecordError InternalEdit() = 0;
    /// The record as it was when the edit began.
    virtual platform::TBytes EditRecordBuffer() const = 0;
    /// Inserts the current record buffer, or updates the record of its bookmark. The cursor then stands on the record
    /// and the buffer holds it as stored. After a refusal the buffer can be corrected and posted again.
    virtual TKESRecordError InternalPost(bool toInsert) = 0;
    /// Drops the BLOB values written since the last post, and the locks of an edit.
    virtual void InternalCancel() = 0;
    /// Deletes the record of the current record buffer's bookmark, and moves, without reading, to the next visible
    /// record, else to the one before, else before the first.
    virtual TKESRecordError InternalDelete() = 0;
    TKESRecordError ErrorCode() const { return FErrorCode; }
    /// The cause of ConstraintViolated or InsertFailed.
    const std::string& ErrorMessage() const { return FErrorMessage; }

    /// Whether the current record buffer could be posted.
    virtual bool CheckConstraints(bool toInsert) = 0;
    /// The last value that this session gave the auto-increment field of that physical number.
    virtual std::int64_t LastAutoincValue(int fieldNo) = 0;

    /// Between these, changes of a disk table are written together or not at all. In a transaction they do nothing.
    virtual void BeginBatchUpdate() = 0;
    virtual void EndBatchUpdate() = 0;
    virtual void CancelBatchUpdate() = 0;
    /// Whether a rollback or a cancelled batch undoes changes of this table, which only a disk table does.
    virtual bool CanUndoChanges() const = 0;

    // BLOB streams.

    /// Opens a private copy of a BLOB field of the current record buffer. The cursor owns the stream, so the result
    /// expires when the field is closed, at a post or cancel for a stream that writes, and when the table is closed.
    /// The stream keeps its own Modified flag; bomWrite starts empty and modified.
    ///
    /// With `refreshRecord`, in a multi-user file, the record at CurrentRecordID is read again first, unless another
    /// stream is open, and the result is empty when it is gone. Raises 10110 for a bad number, 10115 when the field is
    /// open for writing twice, and 20214 when the table stayed locked.
    virtual std::weak_ptr<TKESStream> InternalCreateBlobStream(int fieldNo, TKESBLOBOpenMode openMode,
                                                               bool refreshRecord = false) = 0;
    /// Closes every stream of the field. Changed content becomes the field's value in the current record buffer, and
    /// reaches the table with the next post. Raises 10118 for a bad number.
    virtual void InternalCloseBLOB(int fieldNo) = 0;
    /// The size that a stream on the field of `record` would have, from the value's header. Raises 10110 and 20214 too.
    virtual std::int64_t GetBLOBSize(int fieldNo, platform::TBytes record) = 0;

    /// The cursor stands before the first record, after the last, or else on CurrentRecordID.
    bool FirstPosition = true;
    bool LastPosition = false;
    TKESPageItemID CurrentRecordID;

protected:
    /// Takes a copy of the table's fields, all of them visible, and lays out the record buffer.
    void InternalInitFieldDefs(const TKESFieldDefs& fieldDefs);
    /// Raises `errorCode` for a bad number.
    const TKESFieldDef& CheckedField(int fieldNo, TKESFieldAccess access, int errorCode) const;

    virtual void ReadBLOBValue(const TKESFieldDef& field, platform::TBytes record, TKESVariant& value) = 0;
    /// Empty content makes the field NULL.
    virtual void WriteBLOBValue(const TKESFieldDef& field, platform::TMutableBytes record,
                                platform::TBytes content) = 0;

    std::string FTableName;
    TKESCursorOptions FOptions;
    TKESFieldDefs FFieldDefs;
    TKESFieldDefs FVisibleFieldDefs;
    TKESRestrictions FRestrictions;
    TKESRecordError FErrorCode = TKESRecordError::None;
    std::string FErrorMessage;

private:
    void SetValueInRecord(const TKESVariant& value, int fieldNo, TKESFieldAccess access,
                          platform::TMutableBytes record);
    TKESBaseSession& LSession;
    std::string FIndexName;
    TObjectID FIndexID = InvalidObjectID;
    int FBookmarkOffset = 0;
    platform::TByteVector FOwnRecordBuffer;
    platform::TMutableBytes LCurrentRecordBuffer;
};

}  // namespace kes
