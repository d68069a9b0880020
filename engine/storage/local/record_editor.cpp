#include "engine/storage/local/record_editor.hpp"

#include <algorithm>
#include <utility>

#include "engine/storage/table/table_access.hpp"
#include "platform/base/exception.hpp"

namespace kes {

using platform::TBytes;
using platform::TMutableBytes;

namespace {

/// What BeforeChange hears of a record that is yet to be added. A constant: an empty optional built for each call is
/// written byte by byte and read back whole, and that stalls every insert.
constexpr std::optional<TKESPageItemID> NewRecord;

/// The record manager would not make a change. It unwinds like any failure, but reaches the user as a result.
class ERecordRefused : public platform::EException {
public:
    using EException::EException;
};

TKESPageItemID AddRecord(TKESBaseRecordManager& records, TSessionID sessionID, TBytes record) {
    try {
        return RaisingOutOfMemory([&] { return records.AddRecord(sessionID, record); });
    } catch (const std::exception& cause) {
        throw ERecordRefused(cause.what());
    }
}

void CheckRecordFound(bool found) {
    if (!found) throw ERecordRefused("Record not found");
}

/// The change is made, so a filter that raises on the new values must not make it look failed. The bitmap stays
/// outdated then, and the next move meets the error.
template <class TRepair>
void TryToRepairBitmap(TRepair repair) {
    try {
        repair();
    } catch (const platform::EException&) {
    }
}

}  // namespace

TKESRecordEditor::TKESRecordEditor(TKESTableData& table, TKESCursor& cursor, TKESTableNavigator& navigator,
                                   TKESBLOBFields& blobs)
    : LTable(table),
      LCursor(cursor),
      LNavigator(navigator),
      LBLOBs(blobs),
      FSessionID(cursor.Session().SessionID()),
      FLocks(table, cursor.Session()),
      FEditRecord(cursor.AllocateRecordBuffer()),
      FStoredRecord(cursor.BookmarkOffset()) {}

TKESRecordError TKESRecordEditor::Edit() {
    if (LTable.Kind() == TKESDatabaseKind::Temporary) return TKESRecordError::UpdateOnTemporaryTable;
    const auto lock = LTable.DatabaseData().Lock();
    const TBytes record = LCursor.CurrentRecordBuffer();
    std::copy_n(record.begin(), FEditRecord.size(), FEditRecord.begin());
    if (!FLocks.IsShared()) return TKESRecordError::None;

    FLocks.ReleaseRecord();
    TKESRecordError result = FLocks.LockForEdit(LCursor.CurrentRecordID);
    if (result != TKESRecordError::None) return result;
    {
        const platform::TScopeFail onFailure([this] { FLocks.AbandonEdit(); });
        const TKESReadScope reading(LTable, FSessionID);
        result = reading.IsGranted() ? CheckNotChanged(LCursor.CurrentRecordID, record) : TKESRecordError::TableLocked;
    }
    if (result != TKESRecordError::None) FLocks.AbandonEdit();
    return result;
}

TKESRecordError TKESRecordEditor::Post(bool toInsert) {
    auto lock = LTable.DatabaseData().Lock();
    FErrorMessage.clear();
    // Without other sessions there is no lock to take, and none to give back.
    if (!FLocks.IsShared()) return Store(toInsert);
    TKESRecordError result = FLocks.LockForPost(lock);
    if (result != TKESRecordError::None) return result;

    // A record that breaks a constraint stays locked, to be corrected and posted again.
    const auto endEdit = [&] {
        if (!toInsert && result != TKESRecordError::ConstraintViolated) FLocks.ReleaseRecord();
    };
    RunAndRelease([&] { result = Store(toInsert); },
                  [&] { RunAndRelease(endEdit, [this] { FLocks.ReleaseTable(); }); });
    return result;
}

void TKESRecordEditor::Cancel() {
    const auto lock = LTable.DatabaseData().Lock();
    LBLOBs.DropChanges();
    FLocks.ReleaseRecord();
}

TKESRecordError TKESRecordEditor::Delete() {
    if (LTable.Kind() == TKESDatabaseKind::Temporary) return TKESRecordError::DeleteOnTemporaryTable;
    auto lock = LTable.DatabaseData().Lock();
    FErrorMessage.clear();
    const TBytes record = LCursor.CurrentRecordBuffer();
    const TKESPageItemID recordID = LCursor.GetBookmark(record);
    FLocks.ReleaseRecord();
    TKESRecordError result = FLocks.LockForDelete(lock, recordID);
    if (result != TKESRecordError::None) return result;

    const auto release = [this] {
        RunAndRelease([this] { FLocks.ReleaseRecord(); }, [this] { FLocks.ReleaseTable(); });
    };
    RunAndRelease([&] { result = DeleteRecord(recordID, record); }, release);
    return result;
}

void TKESRecordEditor::BeginBatchUpdate() {
    if (!LCursor.Session().InTransaction()) FBatchUpdate = true;
}

void TKESRecordEditor::EndBatchUpdate() {
    const auto lock = LTable.DatabaseData().Lock();
    // A transaction that began during the batch has taken its changes over.
    if (FBatchUpdate && !LCursor.Session().InTransaction()) LTable.ApplyChanges(FSessionID);
    FBatchUpdate = false;
}

void TKESRecordEditor::CancelBatchUpdate() {
    const auto lock = LTable.DatabaseData().Lock();
    if (std::exchange(FBatchUpdate, false) && !LCursor.Session().InTransaction()) LTable.CancelChanges(FSessionID);
}

TKESRecordEditor::TStoredState TKESRecordEditor::Reread(TKESPageItemID recordID, TBytes seenRecord) {
    if (!LTable.RecordManager().ReadRecord(FSessionID, recordID, FStoredRecord)) return TStoredState::Deleted;
    const bool isSame = LTable.FieldManager().CompareRecordBuffers(seenRecord, FStoredRecord);
    return isSame ? TStoredState::Unchanged : TStoredState::Modified;
}

TKESRecordError TKESRecordEditor::CheckNotChanged(TKESPageItemID recordID, TBytes seenRecord) {
    const TStoredState state = Reread(recordID, seenRecord);
    if (state == TStoredState::Unchanged) return TKESRecordError::None;
    return state == TStoredState::Deleted ? TKESRecordError::UpdateRecordDeleted
                                          : TKESRecordError::UpdateRecordModified;
}

TKESRecordError TKESRecordEditor::Store(bool toInsert) {
    const TKESChangeScope changing(LTable, FSessionID);
    const TMutableBytes record = LCursor.CurrentRecordBuffer();
    if (LTable.FieldManager().BlobFieldsPresent()) LBLOBs.CloseWriteStreams(record);
    if (!Prepare(record, toInsert)) {
        // The counters of a file are those that were last saved with a record.
        if (toInsert && LTable.Kind() == TKESDatabaseKind::Disk) LTable.FieldManager().TakeBackAutoincs();
        return TKESRecordError::ConstraintViolated;
    }
    try {
        return toInsert ? InsertRecord(record) : UpdateRecord(record);
    } catch (const ERecordRefused& refusal) {
        FErrorMessage = refusal.Message();
        return toInsert ? TKESRecordError::InsertFailed : TKESRecordError::UpdateFailed;
    }
}

bool TKESRecordEditor::Prepare(TMutableBytes record, bool toInsert) {
    try {
        if (toInsert) LTable.FieldManager().ApplyAutoincsToRecordBuffer(LCursor.Session(), record);
    } catch (const platform::EException& failure) {
        FErrorMessage = failure.Message();
        return false;
    }
    if (LTable.Kind() == TKESDatabaseKind::Temporary) return true;
    // An index that cannot be read raises: as a refusal it would make a copy pass over a sound record.
    const auto violation =
        LTable.ConstraintManager().CheckConstraints(FSessionID, record, toInsert ? TBytes() : FEditRecord);
    if (violation) FErrorMessage = violation->Message();
    return !violation;
}

TKESRecordError TKESRecordEditor::InsertRecord(TMutableBytes record) {
    const auto bitmapEntry = LNavigator.BeforeChange(NewRecord);
    const bool hasBLOBs = LTable.FieldManager().BlobFieldsPresent();
    const TMutableBytes staged = hasBLOBs ? StagedCopy(record) : record;
    TKESPageItemID recordID;
    TKESBaseIndexManager& indexes = LTable.IndexManager();
    PerformChange(LTable, FSessionID, IsDeferred(), [&] {
        if (hasBLOBs) LBLOBs.WriteBlobsOfNewRecord(staged);
        recordID = AddRecord(LTable.RecordManager(), FSessionID, staged);
        if (!indexes.IndexDefs().IsEmpty()) indexes.InsertRecord(FSessionID, recordID, staged);
        LTable.SaveMostUpdated(FSessionID);
    });
    if (hasBLOBs) TakeStagedCopy(record);
    LCursor.GotoRecord(recordID);
    LCursor.SetBookmark(record, recordID, BookmarkInserted);
    TryToRepairBitmap([&] { LNavigator.RecordInserted(bitmapEntry, recordID); });
    return TKESRecordError::None;
}

TKESRecordError TKESRecordEditor::UpdateRecord(TMutableBytes record) {
    if (LTable.Kind() == TKESDatabaseKind::Temporary) return TKESRecordError::UpdateFailed;
    const TKESPageItemID recordID = LCursor.GetBookmark(record);
    if (const auto conflict = CheckNotChanged(recordID, FEditRecord); conflict != TKESRecordError::None)
        return conflict;

    const auto bitmapEntry = LNavigator.BeforeChange(recordID);
    const bool hasBLOBs = LTable.FieldManager().BlobFieldsPresent();
    const TMutableBytes staged = hasBLOBs ? StagedCopy(record) : record;
    PerformChange(LTable, FSessionID, IsDeferred(), [&] {
        if (hasBLOBs) LBLOBs.WriteChangedBlobs(staged);
        CheckRecordFound(LTable.RecordManager().UpdateRecord(FSessionID, staged, recordID));
        LTable.IndexManager().UpdateRecord(FSessionID, recordID, FStoredRecord, staged);
        LTable.SaveMostUpdated(FSessionID);
    });
    if (hasBLOBs) TakeStagedCopy(record);
    LCursor.GotoRecord(recordID);
    TryToRepairBitmap([&] { LNavigator.RecordUpdated(bitmapEntry, recordID, FStoredRecord); });
    return TKESRecordError::None;
}

TKESRecordError TKESRecordEditor::DeleteRecord(TKESPageItemID recordID, TBytes record) {
    const TKESChangeScope changing(LTable, FSessionID);
    const TStoredState state = Reread(recordID, record);
    if (state == TStoredState::Deleted) return TKESRecordError::DeleteRecordDeleted;
    if (state == TStoredState::Modified) return TKESRecordError::DeleteRecordModified;

    LCursor.GotoRecord(recordID);
    const TKESCursorPosition neighbour = LNavigator.PositionAfterDelete();
    const auto bitmapEntry = LNavigator.BeforeChange(recordID);
    try {
        PerformChange(LTable, FSessionID, IsDeferred(), [&] {
            LBLOBs.DeleteBlobs(FStoredRecord);
            CheckRecordFound(LTable.RecordManager().DeleteRecord(FSessionID, recordID));
            LTable.IndexManager().DeleteRecord(FSessionID, recordID, FStoredRecord);
            LTable.SaveMostUpdated(FSessionID);
        });
    } catch (const ERecordRefused& refusal) {
        FErrorMessage = refusal.Message();
        return TKESRecordError::DeleteFailed;
    }
    LBLOBs.DropChanges();
    LNavigator.RecordDeleted(bitmapEntry);
    LCursor.RestorePosition(neighbour);
    return TKESRecordError::None;
}

TMutableBytes TKESRecordEditor::StagedCopy(TBytes record) {
    FStagedRecord.assign(record.begin(), record.begin() + LCursor.BookmarkOffset());
    return FStagedRecord;
}

void TKESRecordEditor::TakeStagedCopy(TMutableBytes record) {
    std::copy(FStagedRecord.begin(), FStagedRecord.end(), record.begin());
    LBLOBs.DropChanges();
}

}  // namespace kes
