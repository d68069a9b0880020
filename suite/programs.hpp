#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace zorvan {

enum class TProgram : std::uint8_t { Catalogue, Upload, Generator, Restore };

/// The folder of the running executable, in which the other programs lie too.
std::filesystem::path ProgramFolder();

/// Starts a program of the suite, which goes on when this one ends. Raises when it cannot be started; the caller then
/// stays open.
void StartProgram(TProgram program);

/// How a form starts the next program: StartProgram, or a test's stand-in.
using TProgramStarter = std::function<void(TProgram)>;

}  // namespace zorvan
