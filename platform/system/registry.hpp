#pragma once

#include <string>
#include <string_view>

#include "platform/system/ini_file.hpp"

namespace platform {

/// One key of the current user's registry, which is the file Zorvan/registry.ini in the folder of the user's settings.
class TRegistryKey {
public:
    /// The key need not exist yet.
    explicit TRegistryKey(std::string key);

    /// Empty when the value is missing.
    std::string ReadString(std::string_view name) const { return FFile.ReadString(FKey, name); }
    /// Nothing is stored before Save.
    void WriteString(std::string_view name, std::string_view value) { FFile.WriteString(FKey, name, value); }
    /// Stores all the values written, or raises EOSError and stores none.
    void Save() const { FFile.Save(); }

private:
    std::string FKey;
    TIniFile FFile;
};

}  // namespace platform
