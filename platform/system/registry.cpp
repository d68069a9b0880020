#include "platform/system/registry.hpp"

#include "platform/system/folders.hpp"

namespace platform {

TRegistryKey::TRegistryKey(std::string key) : FKey(std::move(key)), FFile(ConfigFolder() / "Zorvan/registry.ini") {}

}  // namespace platform
