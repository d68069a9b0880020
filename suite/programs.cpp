#include "suite/programs.hpp"

#include <array>
#include <vector>

#include "platform/base/format.hpp"
#include "platform/system/folders.hpp"
#include "platform/system/os_error.hpp"
#include "platform/system/process.hpp"

namespace zorvan {

std::filesystem::path ProgramFolder() {
    return platform::ProgramPath().parent_path();
}

namespace {

std::string& Publication() {
    static std::string publication;
    return publication;
}

}  // namespace

const std::string& PassedOnPublication() {
    return Publication();
}

void PassOnPublication(std::string publication) {
    Publication() = std::move(publication);
}

void StartProgram(TProgram program) {
    constexpr std::array Names = {"Zorvan", "Upload", "Generator", "Restore"};
    const std::filesystem::path path = ProgramFolder() / Names.at(static_cast<std::size_t>(program));
    std::vector<std::string> arguments;
    const bool isOfPublication = program == TProgram::Upload || program == TProgram::Generator;
    if (isOfPublication && !Publication().empty()) arguments.push_back(Publication());
    try {
        platform::StartDetached(path, std::move(arguments));
    } catch (const platform::EOSError& error) {
        throw platform::EException(platform::Format("Nelze spustit program \"%s\": %s", path, error.ErrorText()));
    }
}

}  // namespace zorvan
