#include "engine/components/data_set.hpp"

#include <algorithm>

#include "engine/components/cursor_scopes.hpp"
#include "engine/components/database.hpp"
#include "engine/components/def_conversions.hpp"
#include "engine/components/session.hpp"
#include "engine/foundation/exception.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/scope.hpp"

// How a dataset gets at its database and its cursor, and moves over the records.

namespace kes {

using platform::EDatabaseError;
using platform::TBookmark;
using platform::TBookmarkData;

TKESDataSet::TKESDataSet(TComponent* owner) : TDataSet(owner) {
    if (const TKESSession* session = TKESSession::AutoNamedSessionOf(owner)) FSessionName = session->SessionName();
}

void TKESDataSet::SetDatabaseName(std::string name) {
    if (name == FDatabaseName) return;
    CheckInactive();
    if (Database()) throw EDatabaseError("Cannot perform this operation on an open database", *this);
    StoreDatabaseName(name);
    DataEvent(platform::dePropertyChange);
}

void TKESDataSet::StoreDatabaseName(std::string_view name) {
    FDatabaseName = name;
    FInMemory = platform::SameText(name, MemoryDatabaseName);
}

void TKESDataSet::SetSessionName(std::string name) {
    CheckInactive();
    FSessionName = std::move(name);
    DataEvent(platform::dePropertyChange);
}

void TKESDataSet::SetInMemory(bool inMemory) {
    CheckInactive();
    FInMemory = inMemory;
    if (inMemory) FDatabaseName = MemoryDatabaseName;
}

TKESDatabase* TKESDataSet::Database() const {
    const auto use = FDatabaseUse.lock();
    return use && !use->IsVoid() ? &use->Database() : nullptr;
}

TKESSession& TKESDataSet::DBSession() const {
    if (const TKESDatabase* database = Database()) return database->Session();
    TKESSession* session = Sessions().FindSession(FSessionName);
    return session ? *session : DefaultSession();
}

std::vector<std::string> TKESDataSet::GetDatabaseNameList() const {
    std::vector<std::string> names;
    for (const TKESDatabase* database : DBSession().Databases()) names.push_back(database->DatabaseName());
    return names;
}

// A database that was given the name of a session before that session existed still waits in the default one.
void TKESDataSet::CheckDBSessionName() const {
    TKESSession* session = Sessions().FindSession(FSessionName);
    if (!session || session == &DefaultSession() || session->FindDatabase(FDatabaseName)) return;
    if (TKESDatabase* database = DefaultSession().FindDatabase(FDatabaseName)) database->CheckNames();
}

std::shared_ptr<TKESDatabaseUse> TKESDataSet::AttachDatabase() {
    if (Database()) return FDatabaseUse.lock();
    if (FDatabaseName.empty()) throw EDatabaseError("DatabaseName property is blank", *this);
    CheckDBSessionName();
    auto use = std::make_shared<TKESDatabaseUse>(Sessions().GetSession(FSessionName), FDatabaseName, this);
    FDatabaseUse = use;
    return use;
}

void TKESDataSet::Disconnect() {
    const platform::TScopeExit letGo([this] {
        CloseQuietly();
        FProviderTransaction.reset();
    });
    Close();
}

TKESCursor& TKESDataSet::CheckedHandle(int errorCode) const {
    if (!LHandle) throw EKESException(errorCode, "Nil pointer occured");
    return *LHandle;
}

void TKESDataSet::ReadFieldDefs(const TKESCursor& cursor) {
    const TKESFieldDefs& visible = cursor.VisibleFieldDefs();
    FieldDefs() = ConvertKESFieldDefsToFieldDefs(visible, cursor.ConstraintDefs());
    FAdvFieldDefs = ConvertKESFieldDefsToAdvFieldDefs(visible, cursor.FieldDefs(), cursor.ConstraintDefs());
}

void TKESDataSet::RaiseOutOfMemory() const {
    kes::RaiseOutOfMemory();
}

std::size_t TKESDataSet::OpenCursor() {
    LHandle = &CreateHandle();
    ReadFieldDefs(*LHandle);
    return static_cast<std::size_t>(LHandle->RecordSize());
}

void TKESDataSet::InternalOpen() {
    if (FFiltered) ActivateFilters(FFilter, FFilterOptions);
    UpdateFilterRecord();
}

void TKESDataSet::CloseCursor() {
    const platform::TScopeExit release([this] {
        LHandle = nullptr;
        DestroyHandle();
    });
    if (!LHandle) return;
    FAdvFieldDefs.Clear();
    FAdvIndexDefs.Clear();

    // The cursor of a prepared query lives on, and must keep nothing that leads back here.
    LHandle->SetFilterRecord({});
    LHandle->DeactivateFilters();
    CloseBLOBReaders();
}

void TKESDataSet::ApplyProjection(const std::vector<TKESProjectedField>& fields) {
    TKESCursor& cursor = CheckedHandle(10320);
    CheckBrowseMode();
    CloseBLOBReaders();
    cursor.ApplyProjection(fields);
    const platform::TScopeFail openWithAllFields([this] { Open(); });
    ReadFieldDefs(cursor);
    RebindFields();
}

TBookmarkData TKESDataSet::BookmarkOf(TKESPageItemID recordID) {
    TBookmarkData bookmark{};
    recordID.Store(bookmark);
    return bookmark;
}

void TKESDataSet::InternalGotoBookmark(const TBookmarkData& bookmark) {
    LHandle->GotoRecord(TKESPageItemID::Load(bookmark));
}

bool TKESDataSet::GetRecord(platform::TRecordBuffer& record, platform::TGetMode mode) {
    const auto engineMode = mode == platform::gmNext ? grmNext : mode == platform::gmPrior ? grmPrior : grmCurrent;
    const TKESCurrentRecordScope current(*LHandle, record.Bytes);
    const TKESGetRecordResult result = LHandle->GetRecordBuffer(engineMode);
    // For the current record an error means that it is gone. Were the table locked, the move that follows would say so.
    if (result == grrError && engineMode != grmCurrent) throw EKESException(10026, "Cannot retrieve record");
    if (result != grrOK) return false;
    LHandle->CurrentRecordID.Store(record.Bookmark);
    CalculateFields(record.Bytes);
    return true;
}

void TKESDataSet::FetchTogether(const std::function<void()>& fetches) {
    const TKESTableLockScope lock(*LHandle);
    fetches();
}

std::int64_t TKESDataSet::RecordCount() {
    return Guarded([&] { return Active() ? LHandle->RecordCount() : 0; });
}

std::int64_t TKESDataSet::RecNo() {
    return Guarded([&]() -> std::int64_t {
        TKESCursor& cursor = CheckedHandle(10043);
        if (State() == platform::dsInsert || (State() == platform::dsSetKey && IsEmpty())) return -1;
        const platform::TBytes record =
            State() == platform::dsSetKey ? Window().Active().Bytes : GetActiveRecordBuffer();
        if (record.empty() || cursor.GetBookmark(record).PageNo == InvalidPageNo) return -1;
        const TKESPositionScope position(cursor, cursor.GetBookmark(record));
        return cursor.GetRecNo();
    });
}

void TKESDataSet::SetRecNo(std::int64_t value) {
    Guarded([&] {
        TKESCursor& cursor = CheckedHandle(10042);
        CheckBrowseMode();
        FireAndGoOn(BeforeScroll);
        Window().CursorPosChanged();
        cursor.SetRecNo(value);
        Resync({platform::rmCenter});
        Fire(AfterScroll);
    });
}

std::optional<platform::TByteVector> TKESDataSet::ReadRecordAt(const TBookmarkData& bookmark) {
    platform::TByteVector record = LHandle->AllocateRecordBuffer();
    const TKESCurrentRecordScope current(*LHandle, record);
    const TKESPositionScope position(*LHandle, TKESPageItemID::Load(bookmark));
    if (LHandle->GetRecordBuffer(grmCurrent) != grrOK) return std::nullopt;
    return record;
}

std::optional<platform::TByteVector> TKESDataSet::GetCurrentRecord() {
    if (IsEmpty() || State() == platform::dsInsert) return std::nullopt;
    return ReadRecordAt(Window().Active().Bookmark);
}

bool TKESDataSet::BookmarkValid(const TBookmark& bookmark) {
    return Guarded([&] { return LHandle && bookmark && ReadRecordAt(*bookmark); });
}

int TKESDataSet::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) {
    return Guarded([&] {
        if (!bookmark1 || !bookmark2) return int{bookmark2.has_value()} - int{bookmark1.has_value()};
        return CheckedHandle(10063).CompareRecordsOrder(TKESPageItemID::Load(*bookmark1),
                                                        TKESPageItemID::Load(*bookmark2));
    });
}

}  // namespace kes
