#include "engine/sql/expression/nodes/text_reader.hpp"

#include <algorithm>

namespace kes {

const TKESVariant& TKESTextReader::Text(const TKESVariant& value) {
    if (value.IsStringDataType()) return value;
    FConverted.Link(value);
    FConverted.Cast(bftVarchar);
    return FConverted;
}

std::u16string_view TKESTextReader::Wide(const TKESVariant& value) {
    if (value.IsWideStringDataType()) {
        const platform::TBytes units = value.Content();
        FWide.resize(units.size() / sizeof(char16_t));
        platform::CopyBytes(units, std::as_writable_bytes(std::span(FWide)));
    } else {
        const platform::TAnsiView text = Ansi(value);
        FWide.resize(text.size());
        std::ranges::transform(text, FWide.begin(), platform::AnsiCharToWide);
    }
    return FWide;
}

void AssignSubstring(TKESVariant& result, const TKESVariant& text, int first, int count) {
    const TKESBaseFieldType type = text.DataType();
    count = std::min<std::int64_t>(count, std::int64_t{text.StrLen()} - first);
    if (count <= 0) return result.Clear(type);
    result.SetData(text.Data().subspan(first * CharacterSize(type), count * CharacterSize(type)), type);
}

}  // namespace kes
