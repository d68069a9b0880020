#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// A UTF-8 file of "[section]" lines, each followed by its "key=value" lines. Names are compared without regard to
/// case. A value is all that follows the "=", blanks included, but in the hand-written form "key = value". Lines that
/// the object is not asked to change, comments among them, stay as they are.
class TIniFile {
public:
    /// Reads the file; one that does not exist is empty. Raises EOSError when it cannot be read.
    explicit TIniFile(std::filesystem::path path);

    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    /// Empty when the key is missing.
    std::string ReadString(std::string_view section, std::string_view key) const;
    /// Takes only the first line of `value`. Nothing reaches the disk before Save.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    /// Removes every line of the key. Nothing reaches the disk before Save.
    void DeleteKey(std::string_view section, std::string_view key);

    /// Replaces the file in one step, creating its folder if need be. A new file is owner-only. Raises EOSError and
    /// leaves the file as it was.
    void Save() const;

private:
    /// Where a key is, or is to go.
    struct TPlace {
        std::optional<std::size_t> KeyLine;
        /// The line after the section's last one that is not blank.
        std::optional<std::size_t> SectionEnd;
    };

    TPlace Locate(std::string_view section, std::string_view key) const;

    std::filesystem::path FPath;
    std::vector<std::string> FLines;
};

}  // namespace platform
