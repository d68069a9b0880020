#include "tests/chain/running_programs.hpp"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <vector>

#include "tests/support/desktop/child_process.hpp"
#include "tests/support/patience.hpp"

namespace test {
namespace {

struct TProcess {
    pid_t Id = 0;
    std::string Name;
};

/// Our children that are programs of the suite, with those that have ended and have not been waited for.
std::vector<TProcess> Programs() {
    std::vector<TProcess> programs;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        TProcess process;
        char state = 0;
        pid_t parent = 0;
        std::ifstream(entry.path() / "stat") >> process.Id >> process.Name >> state >> parent;
        for (const std::string name : {"Zorvan", "Upload", "Generator", "Restore"}) {
            if (parent == getpid() && process.Name == "(" + name + ")") programs.push_back({process.Id, name});
        }
    }
    return programs;
}

}  // namespace

TRunningPrograms::TRunningPrograms() {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}

TRunningPrograms::~TRunningPrograms() {
    while (AnyIsLeft()) {
        const pid_t id = Programs().front().Id;
        kill(id, SIGKILL);
        waitpid(id, nullptr, 0);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

void TRunningPrograms::Start(const std::filesystem::path& executable) {
    RunCommand({"sh", "-c", "\"$0\" >&2 &", executable});
}

testing::AssertionResult TRunningPrograms::Ends(const std::string& name) {
    int status = 0;
    const auto hasEnded = [&] {
        for (const TProcess& program : Programs()) {
            if (program.Name == name && waitpid(program.Id, &status, WNOHANG) == program.Id) return true;
        }
        return false;
    };
    if (!Eventually(hasEnded)) return testing::AssertionFailure() << name << " has not ended";
    if (status != 0) return testing::AssertionFailure() << name << " has ended with the wait status " << status;
    return testing::AssertionSuccess();
}

bool TRunningPrograms::AnyIsLeft() const {
    return !Programs().empty();
}

}  // namespace test
