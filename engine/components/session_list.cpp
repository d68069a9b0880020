#include "engine/components/session_list.hpp"

#include <algorithm>

#include "engine/components/session.hpp"
#include "engine/foundation/exception.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/scope.hpp"

namespace kes {
namespace {

constinit TKESSessionList* Running = nullptr;

}  // namespace

TKESSessionList::TKESSessionList() {
    if (Running) throw platform::EException("Database Engine is already initialized");
    Running = this;
    FOwnSessions.push_back(std::make_unique<TKESSession>());
    Default().SetSessionName("Default");
}

TKESSessionList::~TKESSessionList() {
    // The program's own sessions may outlive the list. The default session is the first, so it goes last.
    while (!LSessions.empty()) LSessions.back()->Withdraw();
    Running = nullptr;
}

std::vector<std::string> TKESSessionList::GetSessionNames() const {
    const auto lock = SessionLock();
    std::vector<std::string> names;
    for (const TKESSession* session : LSessions) names.push_back(session->SessionName());
    return names;
}

TKESSession* TKESSessionList::FindSession(std::string_view sessionName) const {
    if (sessionName.empty()) return &Default();
    const auto lock = SessionLock();
    const auto session = std::find_if(LSessions.begin(), LSessions.end(), [&](const TKESSession* each) {
        return platform::SameText(each->SessionName(), sessionName);
    });
    return session == LSessions.end() ? nullptr : *session;
}

TKESSession& TKESSessionList::GetSession(std::string_view sessionName) const {
    TKESSession* session = FindSession(sessionName);
    if (!session) throw EKESException(20002, "Invalid session name '%s'", sessionName);
    return *session;
}

TKESSession& TKESSessionList::OpenSession(const std::string& sessionName) {
    const auto lock = SessionLock();
    TKESSession* session = FindSession(sessionName);
    if (!session) {
        session = FOwnSessions.emplace_back(std::make_unique<TKESSession>()).get();
        session->SetSessionName(sessionName);
    }
    session->Open();
    return *session;
}

TKESSessionList& Sessions() {
    if (!Running) throw EKESException(20007, "Database Engine is not initialized");
    return *Running;
}

TKESSession& DefaultSession() {
    return Sessions().Default();
}

TKESSessionLock SessionLock() {
    static std::recursive_mutex mutex;
    return TKESSessionLock(mutex);
}

}  // namespace kes
