#include "engine/components/maintenance/private_connection.hpp"

#include "engine/foundation/exception.hpp"
#include "engine/foundation/unique_name.hpp"
#include "engine/storage/local/local_session.hpp"
#include "platform/system/file.hpp"

namespace kes {
namespace {

bool CanOpenAlone(const std::filesystem::path& fileName) {
    try {
        platform::FileSystem().Open(fileName, platform::TFileAccess::ReadWrite, platform::TFileShare::Exclusive);
        return true;
    } catch (const platform::EOSError&) {
        return false;
    }
}

}  // namespace

TKESPrivateConnection::TKESPrivateConnection(const std::filesystem::path& fileName)
    : TKESDatabase(MakeUniqueName("TempDatabase"), fileName) {
    FSession.SetSessionName(DatabaseName());
    SetSessionName(DatabaseName());
    // Only multi-user connections are told apart by their sessions. Being exclusive, it takes no locks all the same.
    MultiUser = true;
    SilentMode = true;
    Exclusive = true;
    // A BLOB that found no room in a temporary file would pass for an unreadable one, and a repair would drop it.
    DisableTempFiles = true;
}

void TKESPrivateConnection::OpenAs(TKESDatabase& database) {
    ReadOnly = database.ReadOnly;
    Password = database.Password;
    OnPassword = [&database](TKESDatabase& self) {
        const bool again = database.OnPassword && database.OnPassword(database);
        self.Password = database.Password;
        return again;
    };
    Open();
}

void TKESPrivateConnection::OpenForWritingAs(TKESDatabase& database) {
    if (!Exists() || CanOpenAlone(DatabaseFileName())) OpenAs(database);
    if (!Connected() || ReadOnly) throw EKESException(20230, "Database is locked");
}

void TKESPrivateConnection::Truncate() {
    dynamic_cast<TKESLocalSession&>(*Handle()).TruncateDatabase();
}

void TKESPrivateConnection::RebuildSpaceMaps() {
    dynamic_cast<TKESLocalSession&>(*Handle()).RebuildSpaceMaps();
}

std::string TKESPrivateConnection::RebuildTableList() {
    return dynamic_cast<TKESLocalSession&>(*Handle()).RebuildTableList();
}

}  // namespace kes
