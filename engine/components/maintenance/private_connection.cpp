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

TKESPrivateConnection::TKESPrivateConnection(const TKESDatabase& database, const std::filesystem::path& fileName)
    : TKESDatabase(MakeUniqueName("TempDatabase"), fileName) {
    SetSessionName(database.SessionName());
    SilentMode = true;
    Exclusive = true;
    DisableTempFiles = database.DisableTempFiles;
}

void TKESPrivateConnection::OpenAs(TKESDatabase& database) {
    ReadOnly = database.ReadOnly;
    MultiUser = database.MultiUser;
    Password = database.Password;
    OnPassword = [&database](TKESDatabase& self) {
        const bool again = database.OnPassword && database.OnPassword(database);
        self.Password = database.Password;
        return again;
    };
    Open();
}

void TKESPrivateConnection::OpenAloneAs(TKESDatabase& database) {
    // An exclusive open alone would join a connection of this process, or fall back to reading beside another's.
    if (!Exists() || CanOpenAlone(DatabaseFileName())) OpenAs(database);
    if (!Connected() || ReadOnly) throw EKESException(20230, "Database is locked");
}

void TKESPrivateConnection::Truncate() {
    dynamic_cast<TKESLocalSession&>(*Handle()).TruncateDatabase();
}

}  // namespace kes
