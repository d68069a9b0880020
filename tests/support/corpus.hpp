#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace test {

/// A file of the outside test data in $KES_CORPUS. Without that variable there is none, and the test skips itself.
inline std::optional<std::filesystem::path> CorpusFile(const std::filesystem::path& name) {
    const char* folder = std::getenv("KES_CORPUS");
    return folder && *folder ? std::optional(folder / name) : std::nullopt;
}

}  // namespace test
