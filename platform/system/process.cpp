#include "platform/system/process.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/base/scope.hpp"
#include "platform/system/file.hpp"

namespace platform {

void StartDetached(const std::filesystem::path& program, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    const TScopeExit release([&] {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&files);
    });
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    pid_t child = 0;
    if (const int error = posix_spawnp(&child, argv[0], &files, &attributes, argv.data(), environ)) {
        throw EOSError(error, "start", program);
    }
    // Nobody wants its status, but it would stay a zombie for as long as we run.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
}

void OpenDocument(const std::filesystem::path& document) {
    if (!FileExists(document)) throw EOSError(ENOENT, "open", document);
    StartDetached("xdg-open", {std::filesystem::absolute(document)});
}

}  // namespace platform
