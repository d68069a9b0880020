#include "engine/storage/disk/tables/disk_table_data.hpp"

#include <algorithm>
#include <utility>

#include "engine/codecs/streams/memory_stream.hpp"
#include "engine/foundation/exception.hpp"
#include "engine/storage/table/table_access.hpp"
#include "engine/storage/temporary/temporary_page_manager.hpp"
#include "platform/base/scope.hpp"

namespace kes {
namespace {

using platform::TScopeExit;
using platform::TScopeFail;

constexpr TKESLockWait OpenWait{.TryCount = 50, .Delay = 100};
constexpr TKESLockWait ReadWait{.TryCount = 2250, .Delay = 40};

constexpr std::uint8_t MetadataCompressionMode = 1;
/// TableState and RecordCount.
constexpr std::size_t CountersSize = 8;

TKESLockType LockTypeOf(const TKESCursor& cursor) {
    return cursor.Options().Exclusive ? ltX : ltIS;
}

bool CarriesStamp(const TKESPageHandle& page, std::uint64_t stamp) {
    return stamp != TKESDiskTablePagesCacheManager::NoStamp && page.Page().Stamp() == stamp;
}

[[noreturn]] void RaiseOpenByAnotherUser(std::string_view tableName) {
    throw EKESException(20208, "Cannot access table '%s' in exclusive mode. Table is open by another user", tableName);
}

}  // namespace

std::unique_ptr<TKESPageManager> TKESDiskTableData::CreateTemporaryPageManager() {
    return std::make_unique<TKESTemporaryPageManager>(FDisableTempFiles);
}

void TKESDiskTableData::CreateRecordManager() {
    FRecordManager = std::make_unique<TKESDiskRecordManager>(LDatabase, FieldManager(), FFiles->Item().TableID);
    if (FieldManager().BlobFieldsPresent()) FBLOBManager = std::make_unique<TKESDiskBlobManager>(PageManager(), *this);
}

void TKESDiskTableData::CreateTable(const TKESCursor& cursor, TKESTableDefs defs) {
    // The object id is written before anything else.
    CheckCanChange(cursor.Session().SessionID());
    const TObjectID tableID = LDatabase.GetNewObjectId();
    const TKESByteLock listLock = LDatabase.LockTables();
    // Before anything is unloaded: if the name is taken, this object may be serving that table's cursors.
    LDatabase.TableListFile().CheckNewName(FTableName);
    Unload();
    const TScopeExit unload([&] { Unload(); });
    const TScopeFail cancel([&] { CancelChanges(SystemSessionID); });

    FFiles.emplace(PageManager(), TKESTableFiles::CreateTableFiles(PageManager(), FTableName, tableID,
                                                                   LDatabase.Settings().MaxSessionCount));
    CreateManagers(std::move(defs));
    SaveMostUpdated(SystemSessionID);
    DiskRecordManager().RecordPageIndex().CreateIndex(SystemSessionID);
    if (FBLOBManager) DiskBlobManager().BlobPageIndex().CreateIndex(SystemSessionID);
    IndexManager().CreateIndexesByIndexDefs(SystemSessionID);
    SaveMetadata(SystemSessionID);
    const bool replacesPutAside =
        LDatabase.TableListFile().AddTable(FFiles->Item(), cursor.Options().FillsForRestructure);
    ApplyChanges(SystemSessionID);
    // A restructure holds its new table from here, under the lock of the table list, until it has finished with the
    // old one: whoever else can take the table in the meantime knows that the restructure died.
    if (replacesPutAside && !LockTable(cursor.Session().SessionID(), ltX, {})) {
        RaiseOpenByAnotherUser(FTableName);
    }
}

void TKESDiskTableData::OpenTable(TKESCursor& cursor) {
    const TSessionID sessionID = cursor.Session().SessionID();
    PageManager().CheckSound(sessionID);
    const TKESByteLock listLock = LDatabase.LockTables();
    Attach(cursor, LockTypeOf(cursor));
    const TScopeFail unlock([&] { UnlockTable(sessionID, LockTypeOf(cursor), false); });
    PageManager().CheckOthersCommits();
    if (CursorList().empty()) {
        const TScopeFail unload([&] { FreeManagers(); });
        LoadMetadata(sessionID);
        if (cursor.Options().IsRepairing) OpenForRepair(sessionID);
    }
    TKESTableData::OpenTable(cursor);
}

void TKESDiskTableData::CloseTable(TKESCursor& cursor) {
    TKESTableData::CloseTable(cursor);
    if (CursorList().empty() && std::ranges::any_of(IndexManager().IndexDefs(), &TKESIndexDef::Temporary)) {
        FreeManagers();
    }
    UnlockTable(cursor.Session().SessionID(), LockTypeOf(cursor), true);
}

void TKESDiskTableData::DeleteTable(const TKESCursor& cursor) {
    CheckCanDelete();
    // Before the damage that a file in need of repair may show is taken for this table's.
    CheckCanChange(cursor.Session().SessionID());
    const TKESByteLock listLock = LDatabase.LockTables();
    Attach(cursor, ltX);
    const TScopeExit detach([&] {
        UnlockQuietly(cursor.Session().SessionID(), ltX);
        Unload();
    });
    CheckPutAsideMayGo(cursor);
    // No lock keeps out a transaction under the same session id, and its commit would write to the freed pages.
    if (PageManager().FindChangedPage(cursor.Session().SessionID(), FFiles->Item().MostUpdatedFilePageNo)) {
        RaiseOpenByAnotherUser(FTableName);
    }
    const TScopeFail cancel([&] { CancelChanges(SystemSessionID); });

    std::exception_ptr damage;
    try {
        RemoveStorage();
    } catch (const platform::EException& error) {
        // Memory that runs out is no damage, and the table stays as it was.
        if (IsOutOfMemory(error)) throw;
        // What a damaged table names may be another's, so all its pages are left to the next rebuild.
        damage = std::current_exception();
        CancelChanges(SystemSessionID);
    }
    const std::optional<TKESTableListItem> newTable = NewTableOfPutAside();
    LDatabase.TableListFile().RemoveTable(FTableName);
    ApplyChanges(SystemSessionID);
    // Whatever the session held of the table, such as a restructure's hold on the new table that it gives up, is gone
    // with it. A restructure that drops the old table has finished with the new one.
    const TSessionID sessionID = cursor.Session().SessionID();
    LDatabase.TableLockManager().ForgetTable(sessionID, FFiles->Item().LocksFilePageNo);
    if (newTable) UnlockQuietly(sessionID, newTable->LocksFilePageNo);
    if (damage) std::rethrow_exception(damage);
}

/// Under the lock of the table list: for a table that a restructure put aside, the new table while it is listed.
std::optional<TKESTableListItem> TKESDiskTableData::NewTableOfPutAside() const {
    const TKESTableListItem& item = FFiles->Item();
    if (item.SetAside != TKESSetAside::Unfinished || item.NewTableID == InvalidObjectID) return std::nullopt;
    std::vector<TKESTableListItem> tables = LDatabase.TableListFile().Load();
    const auto newTable = std::ranges::find(tables, item.NewTableID, &TKESTableListItem::TableID);
    if (newTable == tables.end()) return std::nullopt;
    return std::move(*newTable);
}

/// Under the lock of the table list, with the table held: a table that a restructure put aside holds the rows that the
/// repair puts back, so only that restructure drops, renames or empties it. Where this session can take the new table,
/// the restructure died, and the file is marked as on meeting the new table. Where there is no new table to tell by, as
/// between the rename and the create, the restructure may live, and the change is refused as by its lock.
void TKESDiskTableData::CheckPutAsideMayGo(const TKESCursor& cursor, bool putsAside) {
    const TKESTableListItem& item = FFiles->Item();
    const bool isOwnRestructure = cursor.Options().PutsAsideForRestructure && !putsAside;
    if (item.SetAside != TKESSetAside::Unfinished || isOwnRestructure || !NeedsLocks()) return;
    const std::optional<TKESTableListItem> newTable = NewTableOfPutAside();
    if (!newTable) RaiseOpenByAnotherUser(FTableName);
    // The session that holds the new table is the restructure's own, as in a handler of its progress.
    const TSessionID sessionID = cursor.Session().SessionID();
    TKESTableFiles newFiles(PageManager(), *newTable);
    TKESDatabaseTableLockManager& locks = LDatabase.TableLockManager();
    if (locks.KeepsWritersOut(sessionID, newFiles.Locks()) || !locks.LockTable(sessionID, ltX, newFiles.Locks(), {})) {
        RaiseOpenByAnotherUser(FTableName);
    }
    UnlockQuietly(sessionID, newTable->LocksFilePageNo);
    RefuseAfterDeadRestructure(sessionID);
}

void TKESDiskTableData::RemoveStorage() {
    LoadMetadata(SystemSessionID);
    const TKESChangeScope changing(*this, SystemSessionID);
    IndexManager().DropAllIndexes(SystemSessionID);
    if (FBLOBManager) {
        FBLOBManager->Empty(SystemSessionID);
        DiskBlobManager().BlobPageIndex().DropIndex(SystemSessionID);
    }
    FRecordManager->Empty(SystemSessionID);
    DiskRecordManager().RecordPageIndex().DropIndex(SystemSessionID);
    for (const TPageNo pageNo : FFiles->Pages(SystemSessionID)) PageManager().RemovePage(SystemSessionID, pageNo);
}

void TKESDiskTableData::EmptyTable(const TKESCursor& cursor) {
    const TSessionID sessionID = cursor.Session().SessionID();
    const bool inTransaction = cursor.Session().InTransaction();
    CheckCanChange(sessionID);
    {
        const TKESByteLock listLock = LDatabase.LockTables();
        Attach(cursor, ltX);
        const TScopeFail refused([&] { UnlockQuietly(sessionID, ltX); });
        CheckPutAsideMayGo(cursor);
    }
    const TScopeExit detach([&] { UnlockQuietly(sessionID, ltX); });
    if (CursorList().empty()) LoadMetadata(sessionID);
    // Until the commit, others must not write to pages that it will free. Under ltX the lock cannot be refused.
    if (inTransaction) LockTable(sessionID, ltXIRW, {});

    const TKESChangeScope changing(*this, sessionID);
    PerformChange(*this, sessionID, inTransaction, [&] {
        EmptyManagers(sessionID);
        SaveMostUpdated(sessionID);
    });
}

void TKESDiskTableData::RenameTable(const std::string& newTableName, const TKESCursor& cursor) {
    CheckCanChange(cursor.Session().SessionID());
    const TKESByteLock listLock = LDatabase.LockTables();
    Attach(cursor, ltX);
    const TScopeExit detach([&] {
        UnlockQuietly(cursor.Session().SessionID(), ltX);
        if (CursorList().empty()) Unload();
    });
    // The restructure's cursor either puts the table aside or, once it has, gives it its name back.
    const bool putsAside =
        cursor.Options().PutsAsideForRestructure && IsNameForOldTable(newTableName, FFiles->Item().TableName);
    CheckPutAsideMayGo(cursor, putsAside);
    TKESTableData::RenameTable(newTableName, cursor);
    const TScopeFail cancel([&] { CancelChanges(SystemSessionID); });
    LDatabase.TableListFile().RenameTable(FFiles->Item().TableName, newTableName, putsAside);
    ApplyChanges(SystemSessionID);
}

/// Under the lock of the table list: finds the table's files, and takes the lock of a cursor.
void TKESDiskTableData::Attach(const TKESCursor& cursor, TKESLockType lockType) {
    const TSessionID sessionID = cursor.Session().SessionID();
    bool leftByRestructure = false;
    if (CursorList().empty()) {
        TKESTableListItem item = LDatabase.TableListFile().OpenTable(FTableName);
        if (!FFiles || FFiles->Item() != item || FDisableTempFiles != cursor.Options().DisableTempFiles) {
            Unload();
            FFiles.emplace(PageManager(), std::move(item));
        }
        FDisableTempFiles = cursor.Options().DisableTempFiles;
        FExclusive = lockType == ltX;
        // The restructure that fills the table holds it throughout, and nobody else can take it while it lives.
        leftByRestructure = FFiles->Item().BeingFilled && NeedsLocks() && !cursor.Options().FillsForRestructure;
    } else if (lockType == ltX && !FExclusive) {
        throw EKESException(20242, "Cannot access table '%s' in exclusive mode. Table is open by another cursors",
                            FTableName);
    }

    if (LockTable(sessionID, lockType, OpenWait)) {
        if (leftByRestructure) RefuseLeftByRestructure(sessionID, lockType);
        return;
    }
    if (lockType != ltX) throw EKESException(20209, "Cannot open table '%s'. Table is locked", FTableName);
    RaiseOpenByAnotherUser(FTableName);
}

/// What is written into a table half filled by a restructure that died is lost when the repair puts the old table
/// back, so the file is marked as a dead writer's commit leaves it, and from now on every read and change is refused.
void TKESDiskTableData::RefuseLeftByRestructure(TSessionID sessionID, TKESLockType lockType) {
    UnlockQuietly(sessionID, lockType);
    RefuseAfterDeadRestructure(sessionID);
}

void TKESDiskTableData::RefuseAfterDeadRestructure(TSessionID sessionID) {
    PageManager().MarkRepairNeeded(SystemSessionID);
    PageManager().CheckSound(sessionID);
}

void TKESDiskTableData::Unload() noexcept {
    FreeManagers();
    FFiles.reset();
}

bool TKESDiskTableData::LockTable(TSessionID sessionID, TKESLockType lockType, TKESLockWait wait) {
    if (!NeedsLocks()) return true;
    if (FCurrentSessionID == sessionID && !KeepsWritersOut(sessionID)) ForgetMostUpdated();
    return LDatabase.TableLockManager().LockTable(sessionID, lockType, FFiles->Locks(), wait);
}

bool TKESDiskTableData::UnlockTable(TSessionID sessionID, TKESLockType lockType, bool ignoreIfNoLock) {
    return !NeedsLocks() ||
           LDatabase.TableLockManager().UnlockTable(sessionID, lockType, FFiles->Locks(), ignoreIfNoLock);
}

// A record is locked to be changed, and the lock writes to the file.
bool TKESDiskTableData::LockRecord(TSessionID sessionID, TKESPageItemID recordID, TKESLockWait wait) {
    PageManager().CheckChanges(sessionID);
    return !NeedsLocks() || LDatabase.TableLockManager().LockRecord(sessionID, FFiles->Locks(), recordID, wait);
}

bool TKESDiskTableData::UnlockRecord(TSessionID sessionID, TKESPageItemID /*recordID*/) {
    return !NeedsLocks() || LDatabase.TableLockManager().UnlockRecord(sessionID, FFiles->Locks());
}

bool TKESDiskTableData::KeepsWritersOut(TSessionID sessionID) {
    return !NeedsLocks() || LDatabase.TableLockManager().KeepsWritersOut(sessionID, FFiles->Locks());
}

// A lock that cannot be released stays on the session's list, and goes when the session disconnects.
void TKESDiskTableData::UnlockQuietly(TSessionID sessionID, TKESLockType lockType) noexcept {
    platform::Quietly([&] { UnlockTable(sessionID, lockType, true); });
}

void TKESDiskTableData::UnlockQuietly(TSessionID sessionID, TPageNo locksFilePageNo) noexcept {
    platform::Quietly([&] { LDatabase.TableLockManager().UnlockTable(sessionID, ltX, locksFilePageNo); });
}

/// Before a change of the table as a whole.
void TKESDiskTableData::CheckCanChange(TSessionID sessionID) {
    PageManager().CheckChanges(sessionID);
    PageManager().CheckOthersCommits();
}

bool TKESDiskTableData::BeginRead(TSessionID sessionID) {
    PageManager().CheckSound(sessionID);
    if (!LockTable(sessionID, ltS, ReadWait)) return false;
    TScopeExit unlock([&] { UnlockQuietly(sessionID, ltS); });
    BeginWork(sessionID);
    unlock.Dismiss();
    return true;
}

void TKESDiskTableData::EndRead(TSessionID sessionID) noexcept {
    EndChange(sessionID);
    UnlockQuietly(sessionID, ltS);
}

void TKESDiskTableData::BeginChange(TSessionID sessionID) {
    PageManager().CheckChanges(sessionID);
    if (KeepsWritersOut(sessionID)) return BeginWork(sessionID);
    // The system session works under the lock of another, of which nothing is known here.
    LoadMostUpdated(sessionID);
    PageManager().TablePagesCacheManager().BeginWorkWithTable(TKESDiskTablePagesCacheManager::NoStamp);
}

void TKESDiskTableData::EndChange(TSessionID /*sessionID*/) noexcept {
    PageManager().TablePagesCacheManager().EndWorkWithTable();
}

/// The session keeps writers out.
void TKESDiskTableData::BeginWork(TSessionID sessionID) {
    if (FCurrentSessionID != sessionID) {
        LoadMostUpdated(sessionID);
        FCurrentSessionID = sessionID;
    }
    PageManager().TablePagesCacheManager().BeginWorkWithTable(FStamp);
}

void TKESDiskTableData::AbandonChange(TSessionID sessionID, bool deferred, const std::exception_ptr& failure) {
    Outdate();
    if (deferred) {
        PageManager().FailChanges(sessionID, failure);
    } else {
        CancelChanges(sessionID);
    }
}

void TKESDiskTableData::LoadMetadata(TSessionID sessionID) {
    const TKESPageHandle firstPage = FFiles->Metadata().FirstPage(sessionID);
    if (IsLoaded() && CarriesStamp(firstPage, FMetadataStamp)) return;

    ForgetMostUpdated();
    FMetadataStamp = FStamp = TKESDiskTablePagesCacheManager::NoStamp;
    FStampIsValidUntil.reset();
    TKESMemoryStream stream;
    stream.WriteBuffer(FFiles->Metadata().ReadFile(sessionID));
    stream.SetPosition(0);
    FreeManagers();
    LoadManagers(stream);
    DiskRecordManager().RecordPageIndex().OpenIndex(ReadValueFromStream<TPageNo>(stream, 30388));
    const auto blobIndexRoot = ReadValueFromStream<TPageNo>(stream, 30388);
    if (FBLOBManager) DiskBlobManager().BlobPageIndex().OpenIndex(blobIndexRoot);
    FMetadataStamp = PageManager().TablePagesCacheManager().NewStamp();
    firstPage.Page().SetStamp(FMetadataStamp);
}

void TKESDiskTableData::SaveMetadata(TSessionID sessionID) {
    TKESMemoryStream stream;
    SaveDefs(stream);
    WriteValueToStream<TPageNo>(DiskRecordManager().RecordPageIndex().RootPageNo(), stream, 20187);
    WriteValueToStream<TPageNo>(FBLOBManager ? DiskBlobManager().BlobPageIndex().RootPageNo() : InvalidPageNo, stream,
                                20187);
    FFiles->Metadata().Clear(sessionID);
    FFiles->Metadata().WriteFile(sessionID, stream.Buffer(), acaZLIB, MetadataCompressionMode);
}

// While nobody else has committed since the table's stamp was last found valid, it still is, and the counters' page
// that carries it is taken on trust. The look at the file's header that tells this also finds a writer who has died.
// The stamp is the one rule by which the table learns that the records may differ from those in hand. Every change of
// the records writes the counters' page, and so does every change of another process, after which that page is read
// anew without the stamp; a session of this process that changes the page takes it out of the cache, and its cancel
// drops it. A change that breaks off before it writes the counters has outdated the table itself. So a comparison of
// the counters would tell nothing more, and would miss a table that another process has emptied and filled again up to
// the same counters.
void TKESDiskTableData::LoadMostUpdated(TSessionID sessionID) {
    ForgetMostUpdated();
    TKESDiskTablePagesCacheManager& cache = PageManager().TablePagesCacheManager();
    const std::uint64_t othersCommits = PageManager().CheckOthersCommits();
    const TKESPageHandle firstPage = [&] {
        if (FStampIsValidUntil != othersCommits) return FFiles->MostUpdated().FirstPage(sessionID);
        cache.BeginWorkWithTable(FStamp);
        const TScopeExit endWork([&] { cache.EndWorkWithTable(); });
        return FFiles->MostUpdated().FirstPage(sessionID);
    }();
    if (!CarriesStamp(firstPage, FStamp)) {
        FStamp = cache.NewStamp();
        firstPage.Page().SetStamp(FStamp);
        Outdate();
    }
    FStampIsValidUntil = othersCommits;

    const platform::TByteVector values = FFiles->MostUpdated().ReadFile(sessionID);
    const std::size_t offset = FieldManager().MostUpdatedSize();
    if (values.size() < offset + CountersSize || platform::Load<std::int32_t>(values, offset + 4) < 0) {
        throw EKESException(20164, "Invalid table header data");
    }
    FieldManager().LoadMostUpdated(values);
    FRecordManager->LoadCounters(platform::Load<std::int32_t>(values, offset),
                                 platform::Load<std::int32_t>(values, offset + 4));
}

void TKESDiskTableData::SaveMostUpdated(TSessionID sessionID) {
    const std::size_t offset = FieldManager().MostUpdatedSize();
    FMostUpdatedBuffer.resize(offset + CountersSize);
    const platform::TMutableBytes values = FMostUpdatedBuffer;
    FieldManager().SaveMostUpdated(values);
    platform::Store<std::int32_t>(values, offset, FRecordManager->TableState());
    platform::Store<std::int32_t>(values, offset + 4, static_cast<std::int32_t>(FRecordManager->RecordCount()));
    FFiles->MostUpdated().WriteFile(sessionID, values);
}

// The counters are rebuilt from the pages, so a counters page that does not read, as a write that was cut short leaves
// it, costs nothing: the copy that follows a repair takes the auto-increment values from the records. Raises 20305,
// with all of this done, when records of the table are on pages that do not read.
void TKESDiskTableData::OpenForRepair(TSessionID sessionID) {
    try {
        LoadMostUpdated(sessionID);
        DiskRecordManager().ValidateRecordPageIndex(sessionID);
        return;
    } catch (const EKESException& error) {
        if (IsOutOfMemory(error)) throw;
    }
    std::vector<TPageNo> unreadable;
    {
        const TScopeFail cancel([&] { CancelChanges(sessionID); });
        unreadable = DiskRecordManager().RebuildRecordPageIndex(sessionID);
        SaveMetadata(sessionID);
        RenewMostUpdated(sessionID);
        SaveMostUpdated(sessionID);
        ApplyChanges(sessionID);
    }
    if (unreadable.size() == 1) {
        throw EKESException(20305, "Page %d of table '%s' does not read, and its records are lost", unreadable.front(),
                            FTableName);
    }
    if (unreadable.size() > 1) {
        throw EKESException(20305, "%d pages of table '%s', the first page %d, do not read, and their records are lost",
                            std::ssize(unreadable), FTableName, unreadable.front());
    }
}

/// Starts the counters' file anew. Its first page is taken as it is when it reads, and written blank when it does not.
void TKESDiskTableData::RenewMostUpdated(TSessionID sessionID) {
    try {
        FFiles->MostUpdated().InitFileHeader(sessionID);
    } catch (const EKESException& error) {
        // Where the table list puts the page outside the file, the table's entry is damaged, not its counters.
        if (IsOutOfMemory(error) || !PageManager().IsPageOfFile(FFiles->Item().MostUpdatedFilePageNo)) throw;
        PageManager().RenewPage(sessionID, FFiles->Item().MostUpdatedFilePageNo, TKESPageType::TableMostUpdated);
        FFiles->MostUpdated().InitFileHeader(sessionID);
    }
}

}  // namespace kes
