#include "tests/sql/runner/script_run.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>

#include "platform/base/text.hpp"
#include "tests/sql/runner/record_check.hpp"

namespace test {
namespace {

constexpr std::int32_t CloseConnection = -1;
constexpr std::int32_t EndProcess = -2;
constexpr std::uint32_t NoFailure = 0xFFFFFFFF;
/// Where the file header keeps WriteChangesState: 1 while a commit is being written.
constexpr std::streamoff CommitStateOffset = 42;

bool IsKilledStatement(const TScriptRecord& record) {
    return record.Header.size() == 2 && record.Header[0] == "statement" && record.Header[1] == "killed";
}

bool IsCommitMarked(const std::filesystem::path& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    char state = 0;
    file.seekg(CommitStateOffset).read(&state, 1);
    return file && state == 1;
}

bool ReadAll(int line, void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t count = read(line, bytes, size);
        if (count <= 0) return false;
        bytes += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

void WriteAll(int line, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t count = write(line, bytes, size);
        if (count <= 0) return;
        bytes += count;
        size -= static_cast<std::size_t>(count);
    }
}

}  // namespace

/// A session of its own on the script's database, with a query that stays attached to it.
class TScriptRun::TConnection {
public:
    TConnection(const std::string& name, const std::filesystem::path& fileName, const TRunSettings& settings) {
        const std::string sessionName = name == "main" ? "" : name;
        if (!sessionName.empty()) {
            FSession = std::make_unique<kes::TKESSession>();
            FSession->SetSessionName(sessionName);
        }
        FDatabase.SetSessionName(sessionName);
        FDatabase.SetDatabaseName("script");
        FDatabase.SetDatabaseFileName(fileName);
        FDatabase.Password = settings.Password;
        FDatabase.MultiUser = settings.MultiUser;
        FDatabase.SilentMode = true;
        FQuery.SetSessionName(sessionName);
        FQuery.SetDatabaseName("script");
        if (settings.InMemory) FQuery.SetInMemory(true);
        // A transaction spans records, so the connection must.
        FUse = FQuery.AttachDatabase();
    }

    kes::TKESQuery& Query() { return FQuery; }

private:
    std::unique_ptr<kes::TKESSession> FSession;
    kes::TKESDatabase FDatabase;
    kes::TKESQuery FQuery;
    std::shared_ptr<kes::TKESDatabaseUse> FUse;
};

/// A process that runs the records it is sent on a connection of its own, and answers what went wrong.
class TScriptRun::TProcess {
public:
    TProcess(const std::string& name, const std::vector<TScriptRecord>& records, const std::filesystem::path& fileName,
             const TRunSettings& settings) {
        int toChild[2];
        int toParent[2];
        if (pipe(toChild) != 0 || pipe(toParent) != 0) throw std::runtime_error("no pipe for process " + name);
        std::fflush(nullptr);
        FChild = fork();
        if (FChild < 0) throw std::runtime_error("no process " + name);
        if (FChild == 0) {
            close(toChild[1]);
            close(toParent[0]);
            Serve(name, records, fileName, settings, toChild[0], toParent[1]);
            // Not through main: the parent's folder and files are not the child's to clean up.
            _exit(0);
        }
        close(toChild[0]);
        close(toParent[1]);
        FToChild = toChild[1];
        FFromChild = toParent[0];
    }

    ~TProcess() {
        if (FChild <= 0) return;
        const std::int32_t end = EndProcess;
        WriteAll(FToChild, &end, sizeof end);
        close(FToChild);
        close(FFromChild);
        int status = 0;
        waitpid(FChild, &status, 0);
    }

    TProcess(const TProcess&) = delete;
    TProcess& operator=(const TProcess&) = delete;

    bool IsGone() const { return FChild <= 0; }

    std::optional<std::string> Run(std::int32_t recordNo, bool isToBeKilled) {
        WriteAll(FToChild, &recordNo, sizeof recordNo);
        std::uint32_t size = 0;
        if (!ReadAll(FFromChild, &size, sizeof size)) {
            int status = 0;
            waitpid(FChild, &status, 0);
            FChild = 0;
            close(FToChild);
            close(FFromChild);
            if (isToBeKilled && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return std::nullopt;
            return "the process has ended with status " + std::to_string(status);
        }
        if (size == NoFailure) return std::nullopt;
        std::string failure(size, '\0');
        ReadAll(FFromChild, failure.data(), size);
        return failure;
    }

private:
    static void Serve(const std::string& name, const std::vector<TScriptRecord>& records,
                      const std::filesystem::path& fileName, const TRunSettings& settings, int fromParent,
                      int toParent) {
        // Before anything opens a file, so that the kill can watch every write.
        TFaultyFileSystem files;
        const kes::TKESEngine engine;
        std::unique_ptr<TConnection> connection;
        const auto answer = [&](const std::optional<std::string>& failure) {
            const std::uint32_t size = failure ? static_cast<std::uint32_t>(failure->size()) : NoFailure;
            WriteAll(toParent, &size, sizeof size);
            if (failure) WriteAll(toParent, failure->data(), failure->size());
        };
        std::int32_t recordNo = 0;
        while (ReadAll(fromParent, &recordNo, sizeof recordNo) && recordNo != EndProcess) {
            if (recordNo == CloseConnection) {
                connection.reset();
                answer(std::nullopt);
                continue;
            }
            try {
                if (!connection) connection = std::make_unique<TConnection>(name, fileName, settings);
            } catch (const std::exception& error) {
                answer(error.what());
                continue;
            }
            TScriptRecord record = records.at(recordNo);
            if (!IsKilledStatement(record)) {
                answer(CheckRecord(record, connection->Query()));
                continue;
            }
            files.BeforeOperation = [&](TFileOperation operation, const std::filesystem::path& path) {
                const bool changes = operation == TFileOperation::Write || operation == TFileOperation::Grow ||
                                     operation == TFileOperation::Shrink;
                if (changes && path == fileName && IsCommitMarked(fileName)) raise(SIGKILL);
            };
            record.Header[1] = "ok";
            const std::optional<std::string> failure = CheckRecord(record, connection->Query());
            files.Heal();
            answer(failure ? *failure : "the statement has ended without a commit to kill");
        }
    }

    pid_t FChild = 0;
    int FToChild = -1;
    int FFromChild = -1;
};

TScriptRun::TScriptRun(const std::vector<TScriptRecord>& records, const TRunSettings& settings)
    : LRecords(records), FSettings(settings) {
    for (const TScriptRecord& record : records) {
        const std::string& command = record.Header.front();
        if (command == "connection" || command == "process") FSettings.MultiUser = true;
    }
    for (const TScriptRecord& record : records) {
        if (record.Header.size() == 2 && record.Header[0] == "process" && !FProcesses.contains(record.Header[1])) {
            FProcesses.emplace(record.Header[1],
                               std::make_unique<TProcess>(record.Header[1], records, FFileName, FSettings));
        }
    }
    FEngine = std::make_unique<kes::TKESEngine>();
    if (!FSettings.InMemory) {
        kes::TKESDatabase database("script", FFileName);
        database.Password = FSettings.Password;
        database.MultiUser = FSettings.MultiUser;
        database.CreateDatabase();
    }
}

TScriptRun::~TScriptRun() {
    FConnections.clear();
    FProcesses.clear();
}

std::optional<std::string> TScriptRun::Run(const TScriptRecord& record) {
    const std::vector<std::string>& header = record.Header;
    const std::string& command = header.front();
    if ((command == "connection" || command == "process") && header.size() != 2) return "which " + command + "?";
    if (command == "connection") {
        FCurrent = header[1];
        FIsInProcess = true;
        return std::nullopt;
    }
    if (command == "process") {
        FCurrent = header[1];
        FIsInProcess = false;
        return std::nullopt;
    }
    if (command == "restart") {
        CloseAll();
        return std::nullopt;
    }
    if (command == "repair") {
        CloseAll();
        kes::TKESDatabase database("repair", FFileName);
        database.Password = FSettings.Password;
        database.MultiUser = FSettings.MultiUser;
        database.SilentMode = true;
        std::vector<std::string> log = platform::Split(database.RepairDatabase(), '\n');
        // The log ends its lines with CR LF.
        for (std::string& line : log) {
            if (line.ends_with('\r')) line.pop_back();
        }
        std::erase(log, "");
        if (log == record.Expected) return std::nullopt;
        return "expected the log [" + platform::Join(record.Expected, ", ") + "], got [" + platform::Join(log, ", ") +
               "]";
    }

    if (!FIsInProcess) {
        TProcess& process = *FProcesses.at(FCurrent);
        if (process.IsGone()) return "process " + FCurrent + " is gone";
        return process.Run(static_cast<std::int32_t>(&record - LRecords.data()), IsKilledStatement(record));
    }
    if (IsKilledStatement(record)) return "only a process can be killed";
    try {
        return CheckRecord(record, Connection(FCurrent).Query());
    } catch (const std::exception& error) {
        return error.what();
    }
}

TScriptRun::TConnection& TScriptRun::Connection(const std::string& name) {
    std::unique_ptr<TConnection>& connection = FConnections[name];
    if (!connection) connection = std::make_unique<TConnection>(name, FFileName, FSettings);
    return *connection;
}

void TScriptRun::CloseAll() {
    FConnections.clear();
    for (auto& [name, process] : FProcesses) {
        if (!process->IsGone()) process->Run(CloseConnection, false);
    }
}

}  // namespace test
