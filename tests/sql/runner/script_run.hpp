#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "platform/system/temporary_folder.hpp"
#include "tests/sql/runner/script.hpp"
#include "tests/support/faulty_file_system.hpp"

namespace test {

struct TRunSettings {
    std::string Password;
    bool MultiUser = false;
    bool InMemory = false;
};

/// One run of a script on a new, empty database, with its connections. Besides the records of script.hpp it knows
/// these, each a record of its own:
///
///     connection NAME     the records that follow run in this process on the session NAME, until the next switch;
///                         "main" is the first
///     process NAME        the same, in a process of its own, which the run starts before it opens the file
///     restart             closes every connection, and those that follow open the file again
///     repair              closes every connection and repairs the file; the lines after "----" are the log
///     statement killed    the process runs the statement and is killed at the first write after its commit has
///                         marked the file, as a kill leaves it; the process is gone after it
///
/// A script with connections or processes opens the file for many users.
class TScriptRun {
public:
    TScriptRun(const std::vector<TScriptRecord>& records, const TRunSettings& settings);
    ~TScriptRun();
    TScriptRun(const TScriptRun&) = delete;
    TScriptRun& operator=(const TScriptRun&) = delete;

    /// Says what went wrong, or nothing when the record passes.
    std::optional<std::string> Run(const TScriptRecord& record);

private:
    class TConnection;
    class TProcess;

    TConnection& Connection(const std::string& name);
    void CloseAll();

    const std::vector<TScriptRecord>& LRecords;
    TRunSettings FSettings;
    platform::TTemporaryFolder FFolder{"kes-slt"};
    std::filesystem::path FFileName = FFolder / "script.ner";
    /// The processes come first, so that they start before this process opens the file.
    std::map<std::string, std::unique_ptr<TProcess>> FProcesses;
    std::unique_ptr<kes::TKESEngine> FEngine;
    std::map<std::string, std::unique_ptr<TConnection>> FConnections;
    std::string FCurrent = "main";
    bool FIsInProcess = true;
};

}  // namespace test
