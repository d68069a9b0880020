#include "engine/components/maintenance/sql_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/codecs/crypto/string_format.hpp"
#include "engine/foundation/reserved_words.hpp"
#include "platform/base/date_time_text.hpp"
#include "platform/base/format.hpp"

namespace kes {
namespace {

using platform::Format;
using platform::FormatDateTime;
using platform::Quoted;

bool IsWordCharacter(char c) {
    const bool beyondAscii = static_cast<unsigned char>(c) > 0x7F;
    return beyondAscii || platform::IsAsciiLetter(c) || platform::IsAsciiDigit(c) ||
           std::string_view("_$#@").find(c) != std::string_view::npos;
}

/// The shortest digits that read back as the same number.
template <class T>
std::string FloatText(T value) {
    if (!std::isfinite(value)) throw platform::EConvertError("A number that is not finite cannot be written as SQL");
    // Without an exponent a large number would be read as an integer, which it need not fit.
    const bool large = std::abs(value) >= static_cast<T>(1e15);
    std::array<char, 64> text;
    const auto result = large ? std::to_chars(text.begin(), text.end(), value, std::chars_format::scientific)
                              : std::to_chars(text.begin(), text.end(), value);
    return {text.begin(), result.ptr};
}

// A numeric literal is a double or a positive integer of 64 bits. What is beyond them goes as text.

std::string ExtendedText(long double value) {
    const bool fitsDouble =
        std::abs(value) <= std::numeric_limits<double>::max() && static_cast<double>(value) == value;
    return fitsDouble ? FloatText(static_cast<double>(value)) : Quoted(FloatText(value));
}

std::string IntegerText(std::int64_t value) {
    const std::string text = std::to_string(value);
    return value == std::numeric_limits<std::int64_t>::min() ? Quoted(text) : text;
}

std::string BytesText(const TKESVariant& value) {
    return "MimeToBin('" + TStringFormat_MIME64().StrTo(value.Content()) + "')";
}

/// A value that is not NULL, by its own type.
std::string ConstantText(const TKESVariant& value) {
    switch (value.DataType()) {
        case bftSingle: return FloatText(value.AsSingle());
        case bftDouble:
        case bftCurrency: return FloatText(value.AsDouble());
        case bftExtended: return ExtendedText(value.AsExtended());
        case bftLogical: return value.AsBoolean() ? "True" : "False";
        case bftDate: return Quoted(FormatDateTime("yyyy-MM-dd", value.AsTDate()));
        case bftTime: return Quoted(FormatDateTime("HH:mm:ss", value.AsTTime()));
        case bftDateTime: return Quoted(FormatDateTime("yyyy-MM-dd HH:mm:ss", value.AsTDateTime()));
        case bftClob: return Quoted(platform::ToUtf8(platform::AnsiOf(value.Content())));
        default: break;
    }
    if (value.IsNumericDataType()) return IntegerText(value.AsInt64());
    return value.IsStringDataType() ? Quoted(value.AsString()) : BytesText(value);
}

/// The defaults that are evaluated for each new record.
bool IsCurrentMoment(std::string_view text) {
    constexpr std::array words = {rwNOW, rwCURRENT_TIMESTAMP, rwCURRENT_TIME, rwCURRENT_DATE, rwSYSDATE};
    return std::ranges::find(words, FindReservedWord(text)) != words.end();
}

std::string DefaultText(const TKESVariant& value) {
    if (!value.IsStringDataType()) return ConstantText(value);
    const std::string text = value.AsString();
    if (IsCurrentMoment(text)) return text;
    // A statement stores a quoted default with double quotes around it.
    if (text.size() < 2 || !text.starts_with('"') || !text.ends_with('"')) return Quoted(text);
    const std::string constant = platform::ReplaceAll(text.substr(1, text.size() - 2), "\"\"", "\"");
    // Quotes alone would not keep such a word from meaning the moment.
    return IsCurrentMoment(constant) ? Format("(%s)", Quoted(constant)) : Quoted(constant);
}

}  // namespace

std::string QuoteSqlName(std::string_view name) {
    const bool plain = !name.empty() && !platform::IsAsciiDigit(name.front()) &&
                       std::ranges::all_of(name, IsWordCharacter) && FindReservedWord(name) == rwNone;
    return plain ? std::string(name) : Quoted(name);
}

std::string SqlValueText(const TKESVariant& value, TKESAdvancedFieldType type) {
    if (value.IsNull()) return "NULL";
    // A quoted text would end at a zero.
    const auto holdsZero = [&] { return std::ranges::count(value.Content(), std::byte{0}) > 0; };
    if (type == aftFormattedMemo || (type == aftMemo && holdsZero())) return BytesText(value);
    std::string text = ConstantText(value);
    if (type == aftTime) return Format("ToDate(%s,'HH24:NN:SS')", text);
    // An INSERT would read a bare text as a double, and by the format settings.
    if (type == aftExtended && text.starts_with('\'')) return Format("CAST(%s AS EXTENDED)", text);
    return text;
}

std::string SqlColumnText(const TKESAdvFieldDef& column, const TKESExportToSqlOptions& options) {
    std::string text = Format("%s %s", QuoteSqlName(column.Name),
                              column.DataType == aftString ? "VARCHAR" : AdvancedFieldTypeToSQLName(column.DataType));
    if (IsSizedAdvancedFieldType(column.DataType)) text += Format("(%d)", column.Size);
    if (options.BlobSettings && IsBLOBAdvancedFieldType(column.DataType)) {
        text += Format(" BLOBBlockSize %d BLOBCompressionAlgorithm %s BLOBCompressionMode %d", column.BLOBBlockSize,
                       CompressionAlgorithmName(column.BLOBCompressionAlgorithm), column.BLOBCompressionMode);
    }
    if (!column.DefaultValue.IsNull()) text += " DEFAULT " + DefaultText(column.DefaultValue);
    if (column.Required) text += " NOT NULL";
    if (!column.MinValue.IsNull()) text += " MINVALUE " + ConstantText(column.MinValue);
    if (!column.MaxValue.IsNull()) text += " MAXVALUE " + ConstantText(column.MaxValue);
    return text;
}

std::string SqlIndexText(const TKESIndexDef& index) {
    std::vector<std::string> columns;
    for (const TKESIndexColumn& column : index.Columns) {
        columns.push_back(QuoteSqlName(column.FieldName) + (column.Descending ? " DESC" : "") +
                          (column.CaseInsensitive ? " NOCASE" : ""));
    }
    const char* kind = index.Primary ? "PRIMARY KEY" : index.Unique ? "UNIQUE INDEX" : "INDEX";
    return Format("%s%s (%s)", kind, index.Name.empty() ? "" : " " + QuoteSqlName(index.Name),
                  platform::Join(columns, ", "));
}

}  // namespace kes
