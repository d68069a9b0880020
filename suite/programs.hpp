#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace zorvan {

enum class TProgram : std::uint8_t { Catalogue, Upload, Generator, Restore };

/// The folder of the running executable, in which the other programs lie too.
std::filesystem::path ProgramFolder();

/// Starts a program of the suite, which goes on when this one ends. Upload and Generator get the publication that this
/// process passes on as their argument. Raises when it cannot be started; the caller then stays open.
void StartProgram(TProgram program);

/// The publication (see THandOff) that this process takes part in, and passes on to the programs that it starts; empty
/// outside one. Upload and Generator take it from their argument.
const std::string& PassedOnPublication();
void PassOnPublication(std::string publication);

/// How a form starts the next program: StartProgram, or a test's stand-in.
using TProgramStarter = std::function<void(TProgram)>;

}  // namespace zorvan
