#include "engine/components/session.hpp"

#include <algorithm>

#include "engine/components/data_set.hpp"
#include "engine/components/database.hpp"
#include "engine/components/database_use.hpp"
#include "platform/base/format.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/scope.hpp"
#include "platform/dataset/database_error.hpp"
#include "platform/dataset/listeners.hpp"

namespace kes {

using platform::EDatabaseError;
using platform::Format;
using platform::Quietly;
using platform::SameText;

TKESSession::TKESSession(TComponent* owner) : TComponent(owner), LList(&Sessions()) {
    if (const TKESSession* other = AutoNamedSessionOf(owner)) {
        throw EDatabaseError(
            Format("Cannot add a session to the form or data-module while session '%s' has AutoSessionName enabled",
                   other->Name()));
    }
    const auto lock = SessionLock();
    LList->LSessions.push_back(this);
}

TKESSession::~TKESSession() {
    Withdraw();
}

void TKESSession::Withdraw() noexcept {
    if (!LList) return;
    const auto lock = SessionLock();
    Quietly([this] { Close(); });
    while (!FTemporaryDatabases.empty()) DestroyTemporaryDatabase(*FTemporaryDatabases.back());
    TKESSession* heir = this == &LList->Default() ? nullptr : &LList->Default();
    while (!LDatabases.empty()) Quietly([&] { LDatabases.back()->LeaveSessionFor(heir); });
    if (LList->LCurrent == this) LList->LCurrent = nullptr;
    std::erase(LList->LSessions, this);
    LList = nullptr;
}

void TKESSession::CheckInactive() const {
    if (FActive) throw EDatabaseError("Cannot perform this operation on an active session", *this);
}

void TKESSession::SetSessionName(std::string name) {
    if (AutoSessionName()) throw EDatabaseError("Cannot modify SessionName while AutoSessionName is enabled", *this);
    StoreSessionName(std::move(name));
}

void TKESSession::StoreSessionName(std::string name) {
    CheckInactive();
    const TKESSession* namesake = name.empty() ? nullptr : Sessions().FindSession(name);
    if (namesake && namesake != this) throw EDatabaseError(Format("Duplicate session name '%s'", name), *this);
    FSessionName = std::move(name);
}

void TKESSession::SetName(std::string name) {
    TComponent::SetName(std::move(name));
    if (AutoSessionName()) UpdateAutoSessionName();
}

TKESSession* TKESSession::AutoNamedSessionOf(const TComponent* owner) {
    if (!owner) return nullptr;
    for (TComponent* component : owner->Components()) {
        auto* session = dynamic_cast<TKESSession*>(component);
        if (session && session->AutoSessionName()) return session;
    }
    return nullptr;
}

void TKESSession::SetAutoSessionName(bool automatic) {
    if (automatic == AutoSessionName()) return;
    const auto lock = SessionLock();
    std::vector<bool>& taken = Sessions().FSessionNumbers;
    if (!automatic) {
        taken[static_cast<std::size_t>(std::exchange(FSessionNumber, -1))] = false;
        return;
    }

    CheckInactive();
    const auto isOtherSession = [this](TComponent* each) { return each != this && dynamic_cast<TKESSession*>(each); };
    if (Owner() && std::ranges::any_of(Owner()->Components(), isOtherSession)) {
        throw EDatabaseError(
            "Cannot enable AutoSessionName property with more than one session on a form or data-module", *this);
    }
    const auto number = static_cast<std::size_t>(std::find(taken.begin(), taken.end(), false) - taken.begin());
    taken.resize(std::max(taken.size(), number + 1));
    taken[number] = true;
    FSessionNumber = static_cast<int>(number);
    UpdateAutoSessionName();
}

void TKESSession::UpdateAutoSessionName() {
    StoreSessionName(Format("%s_%d", Name(), FSessionNumber + 1));
    if (!Owner()) return;
    const auto rename = [this](auto* component) {
        if (component && !SameText(component->SessionName(), FSessionName)) component->SetSessionName(FSessionName);
    };
    for (TComponent* component : Owner()->Components()) {
        rename(dynamic_cast<TKESDataSet*>(component));
        rename(dynamic_cast<TKESDatabase*>(component));
    }
}

void TKESSession::Open() {
    if (FActive) return;
    const auto lock = SessionLock();
    if (OnStartup) OnStartup(*this);
    if (FSessionName.empty()) throw EDatabaseError("Session name missing", *this);
    if (this != &DefaultSession()) DefaultSession().Open();
    FActive = true;
    Sessions().LCurrent = this;
}

void TKESSession::Close() {
    if (!FActive) return;
    const auto lock = SessionLock();
    // A query may hold its result in another database than its own.
    platform::ForEachListener(LDatabases, [](TKESDatabase& database) { database.CloseQueries(); });
    platform::ForEachListener(LDatabases, [](TKESDatabase& database) { database.Close(); });
    DropConnections();
    FActive = false;
    LList->LCurrent = LList->Default().Active() ? &LList->Default() : nullptr;
}

void TKESSession::MakeCurrent() {
    Open();
    Sessions().LCurrent = this;
}

TKESSessionLock TKESSession::LockSession() {
    auto lock = SessionLock();
    MakeCurrent();
    return lock;
}

void TKESSession::DBNotify(TKESDatabaseEvent event, TKESDatabase& database) const {
    if (OnDBNotify) OnDBNotify(event, database);
}

void TKESSession::AddDatabase(TKESDatabase& database) {
    {
        const auto lock = SessionLock();
        LDatabases.push_back(&database);
    }
    DBNotify(dbAdd, database);
}

void TKESSession::RemoveDatabase(TKESDatabase& database) {
    {
        const auto lock = SessionLock();
        std::erase(LDatabases, &database);
    }
    DBNotify(dbRemove, database);
}

std::vector<std::string> TKESSession::GetDatabaseNames() const {
    std::vector<std::string> names;
    for (const TKESDatabase* database : LDatabases) names.push_back(database->DatabaseName());
    std::ranges::sort(names, {}, [](const std::string& name) { return platform::UpperCase(name); });
    return names;
}

std::vector<std::string> TKESSession::GetTableNames(const std::string& databaseName) {
    if (databaseName.empty()) return {};
    const TKESDatabaseUse use(*this, databaseName);
    return use.EngineSession().GetTablesList();
}

TKESDatabase* TKESSession::FindDatabase(std::string_view databaseName, const TComponent* owner) {
    const auto lock = LockSession();
    return FindNamed(databaseName, owner);
}

TKESDatabase* TKESSession::FindNamed(std::string_view databaseName, const TComponent* owner) const {
    TKESDatabase* first = nullptr;
    for (TKESDatabase* database : LDatabases) {
        if (database->DatabaseName().empty() || !SameText(database->DatabaseName(), databaseName)) continue;
        if (owner && database->Owner() == owner && database->HandleShared) return database;
        if (!first) first = database;
    }
    return first;
}

TKESBaseSession* TKESSession::FindSharedHandle(std::string_view databaseName) const {
    const auto lender = std::ranges::find_if(LDatabases, [&](const TKESDatabase* each) {
        return each->Connected() && each->HandleShared && SameText(each->DatabaseName(), databaseName);
    });
    return lender == LDatabases.end() ? nullptr : (*lender)->Handle();
}

TKESDatabase& TKESSession::CreateTemporaryDatabase(const std::string& databaseName) {
    TKESDatabase& database = *FTemporaryDatabases.emplace_back(std::make_unique<TKESDatabase>(this));
    database.FTemporary = true;
    database.FDatabaseName = SameText(databaseName, MemoryDatabaseName) ? MemoryDatabaseName : databaseName;
    if (database.FDatabaseName != MemoryDatabaseName && database.FDatabaseName != TemporaryDatabaseName) {
        database.FDatabaseFileName = databaseName;
    }
    database.FKeepConnection = KeepConnections;
    database.SilentMode = true;
    return database;
}

void TKESSession::DestroyTemporaryDatabase(const TKESDatabase& database) {
    const auto owned = std::ranges::find(FTemporaryDatabases, &database, &std::unique_ptr<TKESDatabase>::get);
    // Its destructor calls back here, so the list must be in order by then.
    const std::unique_ptr<TKESDatabase> doomed = std::move(*owned);
    FTemporaryDatabases.erase(owned);
}

TKESDatabase& TKESSession::OpenDatabase(const std::string& databaseName, const TComponent* owner) {
    const auto lock = LockSession();
    TKESDatabase* found = FindDatabase(databaseName, owner);
    if (found && found->FClosing) throw EDatabaseError("Cannot perform this operation on a closed database", *found);
    TKESDatabase& database = found ? *found : CreateTemporaryDatabase(databaseName);
    const platform::TScopeFail destroy([&] {
        if (!found) DestroyTemporaryDatabase(database);
    });
    database.AddReference();
    return database;
}

void TKESSession::CloseDatabase(TKESDatabase& database) {
    const auto lock = SessionLock();
    if (database.FRefCount > 0) --database.FRefCount;
    if (database.FRefCount > 0 || database.KeepConnection() || database.FClosing) return;
    if (database.Temporary()) return DestroyTemporaryDatabase(database);
    database.Close();
}

void TKESSession::DropConnections() {
    const auto lock = SessionLock();
    platform::ForEachListener(LDatabases, [this](const TKESDatabase& database) {
        if (database.Temporary() && database.RefCount() == 0) DestroyTemporaryDatabase(database);
    });
}

}  // namespace kes
