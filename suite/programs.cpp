#include "suite/programs.hpp"

#include <array>

#include "platform/base/format.hpp"
#include "platform/system/folders.hpp"
#include "platform/system/os_error.hpp"
#include "platform/system/process.hpp"

namespace zorvan {

std::filesystem::path ProgramFolder() {
    return platform::ProgramPath().parent_path();
}

void StartProgram(TProgram program) {
    constexpr std::array Names = {"Zorvan", "Upload", "Generator", "Restore"};
    const std::filesystem::path path = ProgramFolder() / Names.at(static_cast<std::size_t>(program));
    try {
        platform::StartDetached(path);
    } catch (const platform::EOSError& error) {
        throw platform::EException(platform::Format("Nelze spustit program \"%s\": %s", path, error.ErrorText()));
    }
}

}  // namespace zorvan
