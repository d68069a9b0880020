#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/components/session_list.hpp"
#include "platform/dataset/component.hpp"

namespace kes {

class TKESBaseSession;
class TKESDatabase;

enum TKESDatabaseEvent : std::uint8_t { dbOpen, dbClose, dbAdd, dbRemove };
using TKESDatabaseNotifyEvent = std::function<void(TKESDatabaseEvent, TKESDatabase&)>;

/// A named group of database components, among which a dataset finds its database by name. Multi-user components of
/// different sessions share a file as different processes do. Most programs need only the default session.
/// Misuse raises EDatabaseError.
class TKESSession : public platform::TComponent {
public:
    explicit TKESSession(TComponent* owner = nullptr);
    /// Closes the session's databases and hands them to the default session.
    ~TKESSession() override;

    const std::string& SessionName() const { return FSessionName; }
    /// Needs an inactive session, and a name that no other has.
    void SetSessionName(std::string name);
    /// With it, the session is named after the component and a number that makes the name unique, and gives that name
    /// to every database and dataset of its owner, which can have no other session.
    bool AutoSessionName() const { return FSessionNumber >= 0; }
    void SetAutoSessionName(bool automatic);
    void SetName(std::string name) override;
    /// The session among the components of `owner` that has AutoSessionName, or null.
    static TKESSession* AutoNamedSessionOf(const TComponent* owner);

    /// A session starts by itself when it is first needed; any session starts the default one first.
    bool Active() const { return FActive; }
    void Open();
    /// Closes the databases, and destroys those that were made on demand.
    void Close();
    /// Starts the session and makes it the list's current one.
    void MakeCurrent();
    /// SessionLock, then MakeCurrent.
    [[nodiscard]] TKESSessionLock LockSession();

    const std::vector<TKESDatabase*>& Databases() const { return LDatabases; }
    int DatabaseCount() const { return static_cast<int>(LDatabases.size()); }
    /// Sorted.
    std::vector<std::string> GetDatabaseNames() const;
    std::vector<std::string> GetTableNames(const std::string& databaseName);

    /// The database of that name in any letter case, or null. Among several that share a handle, the one that belongs
    /// to `owner` comes first.
    TKESDatabase* FindDatabase(std::string_view databaseName, const TComponent* owner = nullptr);
    /// Opens that database and counts one more reference to it, for CloseDatabase to give back; TKESDatabaseUse does
    /// both. When there is none, a silent, temporary component is made for "MEMORY", "TEMP" or the file of that name.
    TKESDatabase& OpenDatabase(const std::string& databaseName, const TComponent* owner = nullptr);
    /// Unless it has KeepConnection, a database is closed with its last reference, and a temporary one destroyed.
    void CloseDatabase(TKESDatabase& database);
    /// Destroys the temporary databases that have no references.
    void DropConnections();

    /// The KeepConnection of the temporary databases.
    bool KeepConnections = true;
    std::function<void(TKESSession&)> OnStartup;
    TKESDatabaseNotifyEvent OnDBNotify;

private:
    friend class TKESDatabase;
    friend class TKESSessionList;

    void CheckInactive() const;
    void StoreSessionName(std::string name);
    void UpdateAutoSessionName();
    void AddDatabase(TKESDatabase& database);
    void RemoveDatabase(TKESDatabase& database);
    void DBNotify(TKESDatabaseEvent event, TKESDatabase& database) const;
    /// FindDatabase that does not start the session.
    TKESDatabase* FindNamed(std::string_view databaseName, const TComponent* owner) const;
    /// The connection of an open database of that name that has HandleShared, or null.
    TKESBaseSession* FindSharedHandle(std::string_view databaseName) const;
    TKESDatabase& CreateTemporaryDatabase(const std::string& databaseName);
    void DestroyTemporaryDatabase(const TKESDatabase& database);
    /// Stops the session for good and takes it off the list.
    void Withdraw() noexcept;

    /// Null once the engine has stopped.
    TKESSessionList* LList;
    std::string FSessionName;
    int FSessionNumber = -1;
    bool FActive = false;
    std::vector<TKESDatabase*> LDatabases;
    std::vector<std::unique_ptr<TKESDatabase>> FTemporaryDatabases;
};

}  // namespace kes
