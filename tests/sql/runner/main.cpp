// kes-slt: runs SQL scripts with expected results, each on a new, empty database. See script.hpp and script_run.hpp
// for their format.

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tests/sql/runner/script_run.hpp"
#include "tests/support/test_limits.hpp"

namespace {

struct TOptions {
    std::string Password;
    bool MultiUser = false;
    bool InMemory = false;
    std::vector<std::string> FileNames;
};

struct TTally {
    int Passed = 0;
    int Failed = 0;
};

std::optional<TOptions> ParseArguments(std::span<char*> arguments) {
    TOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string argument = arguments[i];
        if (argument == "--password" && i + 1 < arguments.size()) {
            options.Password = arguments[++i];
        } else if (argument == "--multi-user") {
            options.MultiUser = true;
        } else if (argument == "--memory") {
            options.InMemory = true;
        } else if (argument.starts_with("--")) {
            return std::nullopt;
        } else {
            options.FileNames.push_back(argument);
        }
    }
    return options.FileNames.empty() ? std::nullopt : std::optional(options);
}

void RunScript(const std::string& fileName, const TOptions& options, TTally& tally) {
    const std::vector<test::TScriptRecord> records = test::ReadScript(fileName);
    test::TScriptRun run(records,
                         {.Password = options.Password, .MultiUser = options.MultiUser, .InMemory = options.InMemory});
    for (const test::TScriptRecord& record : records) {
        const std::optional<std::string> failure = run.Run(record);
        ++(failure ? tally.Failed : tally.Passed);
        if (failure)
            std::printf("%s:%d: %s\n%s\n\n", fileName.c_str(), record.LineNo, failure->c_str(), record.SQL.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<TOptions> options = ParseArguments({argv + 1, argv + argc});
    if (!options) {
        std::fputs("usage: kes-slt [--password TEXT] [--multi-user] [--memory] FILE...\n", stderr);
        return 2;
    }
    test::LimitFileSize();
    TTally tally;
    for (const std::string& fileName : options->FileNames) {
        try {
            RunScript(fileName, *options, tally);
        } catch (const std::exception& error) {
            std::printf("%s: %s\n", fileName.c_str(), error.what());
            ++tally.Failed;
        }
    }
    std::printf("%d passed, %d failed\n", tally.Passed, tally.Failed);
    return tally.Failed == 0 ? 0 : 1;
}
