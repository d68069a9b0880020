#include <algorithm>

#include "engine/components/database.hpp"
#include "engine/components/database_use.hpp"
#include "engine/components/query.hpp"
#include "engine/components/session.hpp"
#include "engine/components/user_interface.hpp"
#include "engine/foundation/exception.hpp"
#include "engine/storage/disk/file/file_format.hpp"
#include "engine/storage/local/local_session.hpp"
#include "platform/base/format.hpp"
#include "platform/base/scope.hpp"
#include "platform/dataset/database_error.hpp"
#include "platform/dataset/listeners.hpp"

// How a database component opens, with its questions to the user, and how it closes, with all that depends on it.

namespace kes {
namespace {

using platform::EDatabaseError;

constexpr int IncorrectPassword = 30445;

/// A handler that fails cannot keep its dataset open on a database that is going away.
void DisconnectAndReport(TKESDataSet& dataSet) {
    try {
        dataSet.Disconnect();
    } catch (const std::exception& error) {
        UserInterface().ReportException(error);
    }
}

/// The user is told, but has no choice.
bool RequestConversion() {
    UserInterface().Notify(TKESMessageKind::Information,
                           "Database file you are opening is of old format. It will be converted to the current "
                           "Kestrion Database format now. It is recommended to make a backup of the database "
                           "before continuing.");
    return true;
}

}  // namespace

TKESSessionSettings TKESDatabase::SessionSettings() const {
    // Such characters would all become "?", and any other password of that shape would open the file.
    if (!platform::FitsAnsi(Password)) {
        throw EKESException(IncorrectPassword, "The password has a character that is not in Windows-1250");
    }
    return {.DatabaseName = FDatabaseName,
            .DatabaseFileName = FDatabaseFileName,
            .SessionName = MultiUser ? Session().SessionName() : std::string(),
            .ReadOnly = ReadOnly,
            .Exclusive = Exclusive,
            .MultiUser = MultiUser,
            .Password = {platform::ToAnsi(Password), CryptoAlgorithm},
            .PageSize = PageSize,
            .PageCountInExtent = PageCountInExtent,
            .MaxSessionCount = MaxConnections};
}

void TKESDatabase::Open() {
    RaisingOutOfMemory([&] {
        if (Connected()) return;
        CheckNames();
        if (HandleShared) LHandle = LSession->FindSharedHandle(FDatabaseName);
        if (Connected()) return;

        const auto lock = LSession->LockSession();
        if (!FTemporary && !Exists()) {
            throw EDatabaseError(platform::Format("Database file '%s' does not exist", FDatabaseFileName), *this);
        }
        while (!Connected()) {
            try {
                ConnectAndRepair();
            } catch (const EKESException& error) {
                if (error.NativeError() != IncorrectPassword || !RequestPassword()) throw;
            }
        }

        const TKESSessionSettings& settings = LHandle->Settings();
        ReadOnly = settings.ReadOnly;
        CryptoAlgorithm = settings.Password.CryptoAlgorithm;
        PageSize = settings.PageSize;
        PageCountInExtent = settings.PageCountInExtent;
        MaxConnections = settings.MaxSessionCount;
        LSession->DBNotify(dbOpen, *this);
    });
}

void TKESDatabase::AddReference() {
    Open();
    ++FRefCount;
}

void TKESDatabase::SetHandle(TKESBaseSession* handle) {
    if (handle == LHandle) return;
    Close();
    if (!handle) return;
    CheckNames();
    if (std::ranges::find(LSession->Databases(), handle, &TKESDatabase::Handle) == LSession->Databases().end()) {
        throw EDatabaseError("Database handle owned by a different session", *this);
    }
    LHandle = handle;
    LSession->DBNotify(dbOpen, *this);
}

void TKESDatabase::CreateEngineSession() {
    auto handle = std::make_unique<TKESLocalSession>(SessionSettings());
    handle->SetConnected(true);
    FOwnHandle = std::move(handle);
    LHandle = FOwnHandle.get();
}

void TKESDatabase::FreeEngineSession() {
    LHandle = nullptr;
    if (const auto handle = std::move(FOwnHandle)) handle->SetConnected(false);
}

void TKESDatabase::ConnectAndRepair() {
    CreateEngineSession();
    const platform::TScopeFail disconnect([this] { FreeEngineSession(); });
    if (!LHandle->RepairNeeded() || SilentMode || FNoRequestAutoRepair) return;
    const bool isOfOldFormat = FOwnHandle->FormatVersion() < OldestUsableFormatVersion;
    if (!(isOfOldFormat ? RequestConversion() : RequestRepair())) return;

    FreeEngineSession();
    std::string log;
    try {
        const platform::TScopedValue repairing(FNoRequestAutoRepair, true);
        log = RepairDatabase();
    } catch (const platform::EException& error) {
        // The file still needs the repair, and what stopped it, such as a full disk, is for the user to know.
        throw EKESException(20238, "Cannot convert database to the new format. %s", error.what());
    }
    if (!log.empty()) UserInterface().Notify(TKESMessageKind::Warning, log);
    CreateEngineSession();
}

bool TKESDatabase::RequestRepair() {
    if (OnNeedRepair) return OnNeedRepair(*this);
    return UserInterface().Confirm("Database file was not correctly closed last time. Do you want to repair it?");
}

bool TKESDatabase::RequestPassword() {
    if (OnPassword) return OnPassword(*this);
    if (SilentMode) return false;
    const auto password = UserInterface().AskPassword({});
    if (password) Password = *password;
    return password.has_value();
}

void TKESDatabase::Close() {
    RaisingOutOfMemory([&] {
        if (!Connected() || FClosing) return;
        const platform::TScopedValue closing(FClosing, true);
        LSession->DBNotify(dbClose, *this);
        CloseDataSets();
        if (FOwnHandle) CloseBorrowers();
        for (TKESDatabaseUse* use : std::exchange(LUses, {})) use->LDatabase = nullptr;
        FRefCount = 0;
        FreeEngineSession();
    });
}

void TKESDatabase::CloseBorrowers() {
    platform::ForEachListener(LSession->Databases(), [this](TKESDatabase& other) {
        if (other.LHandle == LHandle) other.Close();
    });
}

int TKESDatabase::DataSetCount() const {
    return static_cast<int>(std::ranges::count_if(LUses, [](const TKESDatabaseUse* use) { return use->LDataSet; }));
}

void TKESDatabase::CloseQueries() {
    if (!Connected()) return;
    const TKESDatabaseUse stayOpen(*this);
    platform::ForEachListener(LUses, [](const TKESDatabaseUse& use) {
        if (dynamic_cast<TKESQuery*>(use.LDataSet)) DisconnectAndReport(*use.LDataSet);
    });
}

void TKESDatabase::CloseDataSets() {
    if (!Connected()) return;
    // Queries go first: their statements own tables of their own.
    const TKESDatabaseUse stayOpen(*this);
    CloseQueries();
    platform::ForEachListener(LUses, [](const TKESDatabaseUse& use) {
        if (use.LDataSet) DisconnectAndReport(*use.LDataSet);
    });
}

}  // namespace kes
