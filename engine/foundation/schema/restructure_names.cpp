#include "engine/foundation/schema/restructure_names.hpp"

#include <cctype>

#include "engine/foundation/schema/meta_object_defs.hpp"
#include "engine/foundation/unique_name.hpp"
#include "platform/base/format.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/text.hpp"
#include "platform/dataset/definitions.hpp"

namespace kes {
namespace {

constexpr std::string_view OldTablePrefix = "OLD_";
constexpr std::size_t OldTableNameRoom = MaxOldTableNameLength - (OldTablePrefix.size() + 1) - platform::GuidTextSize;

bool IsGuidText(std::string_view text) {
    if (text.size() != platform::GuidTextSize || text.front() != '{' || text.back() != '}') return false;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        const bool isDash = i == 9 || i == 14 || i == 19 || i == 24;
        if (isDash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

platform::TAnsiString CutName(std::string_view tableName) {
    return StoredName(tableName).substr(0, OldTableNameRoom);
}

}  // namespace

std::string NameForOldTable(const std::string& tableName) {
    return MakeUniqueName(platform::Format("%s%s_", OldTablePrefix, CutName(tableName)));
}

std::optional<std::string> NameBeforeRestructure(std::string_view tableName) {
    const std::size_t suffix = 1 + platform::GuidTextSize;
    if (tableName.size() <= OldTablePrefix.size() + suffix || !tableName.starts_with(OldTablePrefix) ||
        tableName[tableName.size() - suffix] != '_' || !IsGuidText(tableName.substr(tableName.size() - suffix + 1))) {
        return std::nullopt;
    }
    return std::string(tableName.substr(OldTablePrefix.size(), tableName.size() - suffix - OldTablePrefix.size()));
}

bool MayHaveBeenCut(std::string_view nameBeforeRestructure) {
    return StoredName(nameBeforeRestructure).size() >= OldTableNameRoom;
}

bool IsNameForOldTable(std::string_view name, std::string_view tableName) {
    const std::optional<std::string> before = NameBeforeRestructure(name);
    return before && platform::SameAsciiText(*before, platform::ToUtf8(CutName(tableName)));
}

}  // namespace kes
