#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kes {

class TKESSession;

/// All the sessions of the process. There is one list while the engine runs; destroying it closes every database.
class TKESSessionList {
public:
    /// Makes the default session. Raises EException when there is a list already.
    TKESSessionList();
    TKESSessionList(const TKESSessionList&) = delete;
    TKESSessionList& operator=(const TKESSessionList&) = delete;
    ~TKESSessionList();

    int Count() const { return static_cast<int>(LSessions.size()); }
    std::vector<std::string> GetSessionNames() const;
    /// The session named "Default", which lives as long as the list.
    TKESSession& Default() const { return *FOwnSessions.front(); }
    /// The active session that was used last, or null.
    TKESSession* CurrentSession() const { return LCurrent; }

    /// The session of that name in any letter case, or the default one for the empty name. When there is none,
    /// FindSession gives null and GetSession raises 20002.
    TKESSession* FindSession(std::string_view sessionName) const;
    TKESSession& GetSession(std::string_view sessionName) const;
    /// Starts that session. One that has to be made first belongs to the list.
    TKESSession& OpenSession(const std::string& sessionName);

private:
    friend class TKESSession;

    std::vector<TKESSession*> LSessions;
    std::vector<std::unique_ptr<TKESSession>> FOwnSessions;
    TKESSession* LCurrent = nullptr;
    /// The numbers that sessions with AutoSessionName have taken.
    std::vector<bool> FSessionNumbers;
};

/// Both raise 20007 while the engine is not running.
TKESSessionList& Sessions();
TKESSession& DefaultSession();

/// The one lock of the components: held while a session starts or stops and while a database is looked up, opened or
/// created. Take it before any lock of the storage layer.
using TKESSessionLock = std::unique_lock<std::recursive_mutex>;
[[nodiscard]] TKESSessionLock SessionLock();

}  // namespace kes
