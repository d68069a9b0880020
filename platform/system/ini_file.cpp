#include "platform/system/ini_file.hpp"

#include "platform/base/format.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/text.hpp"
#include "platform/system/file_replacement.hpp"
#include "platform/system/file_stream.hpp"
#include "platform/system/folders.hpp"

namespace platform {

TIniFile::TIniFile(std::filesystem::path path) : FPath(std::move(path)) {
    if (!FileExists(FPath)) return;
    const TByteVector content = ReadFile(FPath);
    std::string_view text = CharsOf(content);
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
    FLines = Split(ReplaceAll(text, "\r\n", "\n"), '\n');
    if (text.ends_with('\n')) FLines.pop_back();
}

std::optional<std::string> TIniFile::Find(std::string_view section, std::string_view key) const {
    const TPlace place = Locate(section, key);
    if (!place.KeyLine) return std::nullopt;
    const std::string_view line = FLines[*place.KeyLine];
    const std::size_t equals = line.find('=');
    const std::string_view value = line.substr(equals + 1);
    return std::string(line.substr(0, equals).ends_with(' ') ? Trim(value) : value);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key) const {
    return Find(section, key).value_or("");
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::string line = Format("%s=%s", key, value.substr(0, value.find_first_of("\r\n")));
    const TPlace place = Locate(section, key);
    if (place.KeyLine) {
        FLines[*place.KeyLine] = std::move(line);
    } else if (place.SectionEnd) {
        FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(*place.SectionEnd), std::move(line));
    } else {
        FLines.push_back(Format("[%s]", section));
        FLines.push_back(std::move(line));
    }
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    while (const auto line = Locate(section, key).KeyLine)
        FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(*line));
}

void TIniFile::Save() const {
    CreateFolders(FPath.parent_path());
    WriteFile(FPath, BytesOf(Join(FLines, "\n") + '\n'));
}

TIniFile::TPlace TIniFile::Locate(std::string_view section, std::string_view key) const {
    TPlace place;
    bool inSection = false;
    for (std::size_t i = 0; i < FLines.size() && !place.KeyLine; ++i) {
        const std::string_view line = Trim(FLines[i]);
        if (line.starts_with('[') && line.ends_with(']')) {
            inSection = SameText(Trim(line.substr(1, line.size() - 2)), section);
        }
        if (!inSection || line.empty()) continue;
        place.SectionEnd = i + 1;
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos && SameText(Trim(line.substr(0, equals)), key)) place.KeyLine = i;
    }
    return place;
}

}  // namespace platform
