#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/foundation/cursor.hpp"
#include "engine/storage/local/local_session.hpp"

namespace kes {

class TKESTableData;

/// A cursor on a table of a database that a local session reaches. Without an open table, the operations that need one
/// raise 10260.
class TKESLocalCursor final : public TKESCursor {
public:
    /// `session` is a connected TKESLocalSession.
    TKESLocalCursor(TKESBaseSession& session, std::string tableName, TKESCursorOptions options = {});
    /// Closes the table.
    ~TKESLocalCursor() override;

    /// The object that all cursors on the table share.
    TKESTableData& TableData() const;

    void CreateTable(const TKESTableDefs& defs) override;
    /// These raise 20132, 20133 and 20134 when there is no such table.
    void DeleteTable() override;
    void EmptyTable() override;
    /// Raises 30451 when the name is another table's and 30452 when it is exactly this one's.
    void RenameTable(const std::string& newTableName) override;
    void OpenTable() override;
    /// Also takes back a batch that was not ended.
    void CloseTable() override;
    bool IsOpen() const override { return FOpenTable != nullptr; }

    bool LockTable(TKESLockType lockType, TKESLockWait wait) override;
    bool UnlockTable(TKESLockType lockType, bool ignoreIfNoLock = false) override;

    const TKESIndexDefs& IndexDefs() const override;
    const TKESConstraintDefs& ConstraintDefs() const override;
    void RenameField(std::string_view fieldName, std::string_view newFieldName) override;
    void AddIndex(const TKESIndexDef& indexDef) override;
    void DeleteIndex(std::string_view name) override;
    void DeleteAllIndexes() override;
    TKESFoundIndex FindOrCreateIndex(const TKESOrder& order) override;
    bool IndexExists(const TKESOrder& order) override;

    void InternalInitRecord(platform::TMutableBytes record, bool insertMode) override;
    /// `destCursor` is a local cursor too.
    void CopyFieldValue(int srcFieldNo, TKESFieldAccess access, int destFieldNo, TKESCursor& destCursor) override;

    TKESGetRecordResult GetRecordBuffer(TKESGetRecordMode mode) override;
    TKESGetRecordResult GetNextRecords(std::size_t count, TKESRecordsView& records) override;
    std::int64_t RecordCount() override;
    std::int64_t GetRecNo() override;
    void SetRecNo(std::int64_t recNo) override;
    int CompareRecordsOrder(TKESPageItemID recordID1, TKESPageItemID recordID2) override;
    bool Locate(std::string_view keyFields, const platform::TVariant& keyValues, TKESMatchOptions options) override;
    bool IsAnyRecordMatchCondition(std::string_view fieldName, TKESDataOperator comparison,
                                   const TKESVariant& value) override;
    bool HasVisibleRecord() override;
    bool FindKey(TKESSearchCondition condition, platform::TBytes key, int keyFieldCount) override;
    void DisableRecordBitmap() override;

    TKESRecordError InternalEdit() override;
    platform::TBytes EditRecordBuffer() const override;
    TKESRecordError InternalPost(bool toInsert) override;
    void InternalCancel() override;
    TKESRecordError InternalDelete() override;
    bool CheckConstraints(bool toInsert) override;
    std::int64_t LastAutoincValue(int fieldNo) override;
    void BeginBatchUpdate() override;
    void EndBatchUpdate() override;
    void CancelBatchUpdate() override;
    bool CanUndoChanges() const override;

    std::weak_ptr<TKESStream> InternalCreateBlobStream(int fieldNo, TKESBLOBOpenMode openMode,
                                                       bool refreshRecord = false) override;
    void InternalCloseBLOB(int fieldNo) override;
    std::int64_t GetBLOBSize(int fieldNo, platform::TBytes record) override;

private:
    struct TOpenTable;

    void ReadBLOBValue(const TKESFieldDef& field, platform::TBytes record, TKESVariant& value) override;
    void WriteBLOBValue(const TKESFieldDef& field, platform::TMutableBytes record, platform::TBytes content) override;

    TOpenTable& Open() const;
    TSessionID SessionID() const { return LSession.SessionID(); }
    template <class TWork>
    void WithTableData(TWork work);
    void CheckTableExists(int errorCode) const;
    const TKESFieldDef& CheckedBLOBField(int fieldNo, int errorCode) const;
    TKESOrder WithPhysicalNames(TKESOrder order) const;
    bool Search(TKESBaseExpression& expression);
    TKESRecordError Report(TKESRecordError result);

    TKESLocalSession& LSession;
    /// Null while the table is closed.
    std::unique_ptr<TOpenTable> FOpenTable;
    bool FWasOpened = false;
};

}  // namespace kes
