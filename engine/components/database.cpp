#include "engine/components/database.hpp"

#include <utility>

#include "engine/components/session.hpp"
#include "engine/storage/local/local_session.hpp"
#include "platform/base/format.hpp"
#include "platform/base/scope.hpp"
#include "platform/dataset/database_error.hpp"
#include "platform/system/file.hpp"

// The names of a database component, its session, and what it does with its file. Connecting is in
// database_connection.cpp.

namespace kes {

using platform::EDatabaseError;
using platform::Quietly;

TKESDatabase::TKESDatabase(TComponent* owner) : TComponent(owner) {
    TKESSession* session = dynamic_cast<TKESSession*>(owner);
    if (!session) session = TKESSession::AutoNamedSessionOf(owner);
    if (!session) session = &DefaultSession();
    FSessionName = session->SessionName();
    JoinSession(*session);
}

TKESDatabase::TKESDatabase(std::string databaseName, std::filesystem::path databaseFileName) : TKESDatabase() {
    SetDatabaseName(std::move(databaseName));
    FDatabaseFileName = std::move(databaseFileName);
}

TKESDatabase::~TKESDatabase() {
    Quietly([this] { LeaveSessionFor(nullptr); });
}

TKESSession& TKESDatabase::Session() const {
    return LSession ? *LSession : DefaultSession();
}

void TKESDatabase::JoinSession(TKESSession& session) {
    if (&session == LSession) return;
    if (TKESSession* old = std::exchange(LSession, nullptr)) old->RemoveDatabase(*this);
    // The name is checked while the component is still outside, and given up when the session has it already.
    std::string name = std::exchange(FDatabaseName, {});
    LSession = &session;
    {
        const platform::TScopeFail joinWithoutName([&] { session.AddDatabase(*this); });
        ValidateName(name);
    }
    FDatabaseName = std::move(name);
    session.AddDatabase(*this);
}

void TKESDatabase::LeaveSessionFor(TKESSession* heir) {
    Quietly([this] { Close(); });
    if (TKESSession* old = std::exchange(LSession, nullptr)) old->RemoveDatabase(*this);
    FSessionName.clear();
    if (heir) JoinSession(*heir);
}

void TKESDatabase::ValidateName(const std::string& name) {
    if (name.empty() || !LSession) return;
    const auto lock = SessionLock();
    const TKESDatabase* other = LSession->FindNamed(name, nullptr);
    if (!other || other == this || (HandleShared && other->HandleShared)) return;
    if (!other->Temporary() || other->RefCount() > 0) {
        throw EDatabaseError(platform::Format("Duplicate database name '%s'", name), *this);
    }
    LSession->DestroyTemporaryDatabase(*other);
}

void TKESDatabase::SetDatabaseName(std::string name) {
    if (name == FDatabaseName) return;
    CheckNotConnected();
    ValidateName(name);
    FDatabaseName = std::move(name);
}

void TKESDatabase::SetDatabaseFileName(std::filesystem::path fileName) {
    if (fileName == FDatabaseFileName) return;
    Close();
    FDatabaseFileName = std::move(fileName);
}

void TKESDatabase::SetSessionName(std::string name) {
    CheckNotConnected();
    FSessionName = std::move(name);
    if (TKESSession* session = Sessions().FindSession(FSessionName)) JoinSession(*session);
}

void TKESDatabase::SetKeepConnection(bool keep) {
    if (std::exchange(FKeepConnection, keep) && !keep && FRefCount == 0) Close();
}

void TKESDatabase::CheckNames() {
    if (FDatabaseName.empty()) throw EDatabaseError("Database name missing", *this);
    JoinSession(Sessions().GetSession(FSessionName));
    LSession->Open();
}

void TKESDatabase::CheckNotConnected() const {
    if (Connected()) throw EDatabaseError("Cannot perform this operation on an open database", *this);
}

void TKESDatabase::CheckReadyForFileOperation() {
    CheckNames();
    CheckNotConnected();
}

TKESBaseSession& TKESDatabase::ConnectedHandle() const {
    if (!Connected()) throw EDatabaseError("Cannot perform this operation on a closed database", *this);
    return *LHandle;
}

bool TKESDatabase::Exists() const {
    return platform::FileExists(FDatabaseFileName);
}

void TKESDatabase::CreateDatabase() {
    RaisingOutOfMemory([&] {
        CheckReadyForFileOperation();
        const auto lock = LSession->LockSession();
        TKESLocalSession(SessionSettings()).CreateDatabase();
    });
}

void TKESDatabase::DeleteDatabase() {
    CheckReadyForFileOperation();
    Quietly([this] { platform::FileSystem().Delete(FDatabaseFileName); });
}

void TKESDatabase::RenameDatabase(const std::filesystem::path& newDatabaseFileName) {
    CheckReadyForFileOperation();
    Quietly([&] {
        platform::FileSystem().Rename(FDatabaseFileName, newDatabaseFileName);
        FDatabaseFileName = newDatabaseFileName;
    });
}

std::vector<std::string> TKESDatabase::GetTablesList() {
    return RaisingOutOfMemory([&] {
        const bool wasConnected = Connected();
        try {
            Open();
        } catch (const std::exception&) {
            return std::vector<std::string>();
        }
        const platform::TScopeExit close([&] {
            if (!wasConnected) Quietly([this] { Close(); });
        });
        return LHandle->GetTablesList();
    });
}

bool TKESDatabase::TableExists(std::string_view tableName) {
    return RaisingOutOfMemory([&] {
        Open();
        return LHandle->TableExists(tableName);
    });
}

void TKESDatabase::StartTransaction() {
    RaisingOutOfMemory([&] {
        if (InTransaction()) throw EDatabaseError("Database is already within a transaction");
        ConnectedHandle().StartTransaction();
    });
}

void TKESDatabase::Commit(bool doFlushBuffers) {
    RaisingOutOfMemory([&] { ConnectedHandle().Commit(doFlushBuffers); });
}

void TKESDatabase::Rollback() {
    RaisingOutOfMemory([&] { ConnectedHandle().Rollback(); });
}

void TKESDatabase::FlushBuffers() {
    RaisingOutOfMemory([&] {
        CheckNames();
        ConnectedHandle().FlushBuffers();
    });
}

int TKESDatabase::GetDBFileConnectionsCount() {
    return RaisingOutOfMemory([&] {
        CheckNames();
        return dynamic_cast<TKESLocalSession&>(ConnectedHandle()).GetDBFileConnectionsCount();
    });
}

}  // namespace kes
