#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/system/temporary_folder.hpp"

namespace test {

/// Gives an environment variable a value, or removes it, while the object lives.
class TScopedVariable {
public:
    TScopedVariable(const char* name, const std::optional<std::string>& value);
    TScopedVariable(const TScopedVariable&) = delete;
    TScopedVariable& operator=(const TScopedVariable&) = delete;
    ~TScopedVariable();

private:
    const char* FName;
    std::optional<std::string> FOldValue;
};

/// While it lives, this process and its children belong to a new user: the home folder is an empty temporary one, and
/// the data and the settings lie in their usual places in it.
class TNewUser {
public:
    const std::filesystem::path& Home() const { return FHome.Path(); }

private:
    platform::TTemporaryFolder FHome;
    TScopedVariable FHomeVariable{"HOME", FHome.Path()};
    TScopedVariable FCommonData{"ZORVAN_COMMON_DATA", std::nullopt};
    TScopedVariable FData{"XDG_DATA_HOME", std::nullopt};
    TScopedVariable FConfig{"XDG_CONFIG_HOME", std::nullopt};
};

}  // namespace test
