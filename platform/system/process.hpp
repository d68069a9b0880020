#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

/// Starts a program that goes on when this one ends. It inherits the environment and the standard streams, and no other
/// open file. A name without a folder is looked up in $PATH. Raises EOSError when the program cannot be started.
void StartDetached(const std::filesystem::path& program, std::vector<std::string> arguments = {});

/// Shows a file in the program that the desktop has for it. Raises EOSError when the file or the opener is missing.
void OpenDocument(const std::filesystem::path& document);

}  // namespace platform
