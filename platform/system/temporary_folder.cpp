#include "platform/system/temporary_folder.hpp"

#include <cerrno>
#include <cstdlib>

#include "platform/system/os_error.hpp"

namespace platform {

std::filesystem::path SystemTemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

TTemporaryFolder::TTemporaryFolder(std::string_view prefix) {
    std::string name = SystemTemporaryFolder() / (std::string(prefix) + "-XXXXXX");
    if (!mkdtemp(name.data())) throw EOSError(errno, "create", name);
    FPath = name;
}

TTemporaryFolder::~TTemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}

}  // namespace platform
