#include "tests/support/desktop/child_process.hpp"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <utility>

#include "platform/base/text.hpp"

namespace test {

TChildProcess::TChildProcess(std::vector<std::string> command, const std::filesystem::path& folder) {
    std::vector<char*> argv;
    for (std::string& argument : command) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0 || (FId = fork()) < 0) throw std::runtime_error("Cannot start " + command[0]);
    if (FId == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(ends[1], STDOUT_FILENO);
        if (chdir(folder.c_str()) == 0) execvp(argv[0], argv.data());
        _exit(127);
    }
    close(ends[1]);
    FOutput = fdopen(ends[0], "r");
}

TChildProcess::~TChildProcess() {
    if (FId != 0) {
        kill(FId, SIGTERM);
        Wait();
    }
    std::fclose(FOutput);
}

std::string TChildProcess::ReadLine() {
    std::string line;
    for (int c; (c = std::fgetc(FOutput)) != EOF && c != '\n';) line += static_cast<char>(c);
    return line;
}

std::string TChildProcess::ReadAll() {
    std::string output;
    for (int c; (c = std::fgetc(FOutput)) != EOF;) output += static_cast<char>(c);
    return output;
}

bool TChildProcess::Wait() {
    int status = -1;
    waitpid(std::exchange(FId, 0), &status, 0);
    return status == 0;
}

std::string RunCommand(const std::vector<std::string>& command, const std::filesystem::path& folder) {
    TChildProcess process(command, folder);
    const std::string output = process.ReadAll();
    if (!process.Wait()) throw std::runtime_error("Failed: " + platform::Join(command, " ") + "\n" + output);
    return output;
}

}  // namespace test
