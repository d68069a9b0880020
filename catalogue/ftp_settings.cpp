#include "catalogue/ftp_settings.hpp"

#include "platform/system/registry.hpp"

namespace zorvan {
namespace {

constexpr const char* RegistryKey = R"(Software\Zorvan\Setup\FTP)";
constexpr const char* GameDirValue = "Game Dir";
constexpr const char* PassiveValue = "Pasive";
constexpr const char* AsciiValue = "ASCI";

}  // namespace

TFtpSettings LoadFtpSettings() {
    const platform::TRegistryKey key(RegistryKey);
    return {.GameDir = key.ReadString(GameDirValue),
            .PassiveMode = key.ReadString(PassiveValue) == "1",
            .AsciiMode = key.ReadString(AsciiValue) == "1"};
}

void SaveFtpSettings(const TFtpSettings& settings) {
    platform::TRegistryKey key(RegistryKey);
    key.WriteString(GameDirValue, settings.GameDir);
    key.WriteString(PassiveValue, settings.PassiveMode ? "1" : "0");
    key.WriteString(AsciiValue, settings.AsciiMode ? "1" : "0");
    key.Save();
}

std::string ExtractLastDirName(std::string_view directory) {
    if (directory.ends_with('/')) directory.remove_suffix(1);
    const std::size_t slash = directory.rfind('/');
    return std::string(slash == std::string_view::npos ? "" : directory.substr(slash + 1));
}

}  // namespace zorvan
