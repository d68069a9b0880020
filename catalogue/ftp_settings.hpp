#pragma once

#include <string>
#include <string_view>

namespace zorvan {

/// The columns of the table "ftp".
namespace ftp_column {
inline constexpr const char* Server = "server";
inline constexpr const char* User = "user";
inline constexpr const char* Password = "password";
/// The start directory, a full path on the server.
inline constexpr const char* Directory = "dir";
}  // namespace ftp_column

/// The FTP settings that are kept in the user's registry and not in that table.
struct TFtpSettings {
    /// The last folder of the start directory, which is the games' folder on the web site. While it is empty, nothing
    /// can be published.
    std::string GameDir;
    bool PassiveMode = false;
    bool AsciiMode = false;
};

TFtpSettings LoadFtpSettings();
void SaveFtpSettings(const TFtpSettings& settings);

/// "hry" for "/public/hry" and "/public/hry/"; empty for "/" and for a name without a slash.
std::string ExtractLastDirName(std::string_view directory);

}  // namespace zorvan
