#include "engine/codecs/crypto/string_format.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include "engine/codecs/crypto/coding_routines.hpp"
#include "platform/base/format.hpp"

namespace kes {

using platform::TBytes;
using platform::TByteVector;

namespace {

constexpr std::size_t DigitCount = 64;
constexpr std::size_t MaxLineBytes = 45;

constexpr std::string_view HexCharTable = "0123456789ABCDEFabcdefXx$hH ()[]{},;:-_/\\*+\"'\t\n\r";
constexpr std::string_view MimeCharTable =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/= $()[]{},;:-_\\*\"'\t\n\r";

bool UsesOnly(std::string_view text, std::string_view charTable) {
    return text.find_first_not_of(charTable) == std::string_view::npos;
}

/// Finds the value of a character among the 64 digits that a table begins with.
class TDigitValues {
public:
    constexpr explicit TDigitValues(std::string_view charTable) {
        for (std::size_t i = 0; i < DigitCount; ++i) FValues[static_cast<std::uint8_t>(charTable[i])] = i;
    }

    std::optional<std::uint8_t> operator[](char c) const { return FValues[static_cast<std::uint8_t>(c)]; }

private:
    std::array<std::optional<std::uint8_t>, 256> FValues;
};

/// Four digits for every three bytes; a last group is completed with zero bytes.
void AppendGroups(std::string& text, TBytes bytes, std::string_view digits) {
    for (std::size_t start = 0; start < bytes.size(); start += 3) {
        std::uint32_t group = 0;
        for (std::size_t i = start; i < start + 3; ++i) {
            group = group << 8 | (i < bytes.size() ? std::to_integer<std::uint32_t>(bytes[i]) : 0);
        }
        for (int shift = 18; shift >= 0; shift -= 6) text += digits[(group >> shift) % DigitCount];
    }
}

/// Gathers digits and gives three bytes for every four.
class TGroupDecoder {
public:
    void Add(std::uint8_t digit) {
        FGroup = FGroup << 6 | digit;
        if (++FDigitCount % 4 != 0) return;
        for (int byteNo = 2; byteNo >= 0; --byteNo) Bytes.push_back(std::byte{ByteOf(FGroup, byteNo)});
    }
    bool IsInsideGroup() const { return FDigitCount % 4 != 0; }

    TByteVector Bytes;

private:
    std::uint32_t FGroup = 0;
    std::size_t FDigitCount = 0;
};

[[noreturn]] void RaiseInvalidText(const TStringFormat& coding) {
    throw EStringFormat(platform::Format("Input is not an valid %s Format.", coding.Name()));
}

using TRegistry = std::map<int, std::unique_ptr<const TStringFormat>>;

template <class... TCodings>
TRegistry RegistryOf() {
    TRegistry registry;
    (registry.emplace(TCodings::Id, std::make_unique<TCodings>()), ...);
    return registry;
}

TRegistry& Registry() {
    static TRegistry registry = RegistryOf<TStringFormat, TStringFormat_HEX, TStringFormat_HEXL, TStringFormat_MIME64,
                                           TStringFormat_UU, TStringFormat_XX>();
    return registry;
}

const TStringFormat& RequireStringFormat(int format) {
    const TStringFormat* coding = FindStringFormat(format);
    if (coding == nullptr) throw EStringFormat(platform::Format("String Format \"%d\" not exists.", format));
    return *coding;
}

}  // namespace

std::string TStringFormat::StrTo(TBytes bytes) const {
    return std::string(platform::CharsOf(bytes));
}

TByteVector TStringFormat::ToStr(std::string_view text) const {
    const TBytes bytes = platform::BytesOf(text);
    return {bytes.begin(), bytes.end()};
}

std::string TStringFormat_HEX::StrTo(TBytes bytes) const {
    const std::string_view digits = Digits();
    std::string text;
    for (const std::byte b : bytes) {
        text += digits[std::to_integer<std::size_t>(b) / 16];
        text += digits[std::to_integer<std::size_t>(b) % 16];
    }
    return text;
}

TByteVector TStringFormat_HEX::ToStr(std::string_view text) const {
    if (const auto prefix = text.find_first_of("Xx$"); prefix != std::string_view::npos) text.remove_prefix(prefix + 1);
    constexpr std::string_view digits = HexCharTable.substr(0, 22);  // the letters come twice
    TByteVector bytes;
    std::size_t digitCount = 0;
    std::size_t value = 0;
    for (const char c : text) {
        const std::size_t place = digits.find(c);
        if (place == std::string_view::npos) continue;
        value = value << 4 | (place < 16 ? place : place - 6);
        if (++digitCount % 2 == 0) bytes.push_back(std::byte{ByteOf(value, 0)});
    }
    return bytes;
}

bool TStringFormat_HEX::IsValid(std::string_view text) const {
    return UsesOnly(text, HexCharTable);
}

std::string TStringFormat_MIME64::StrTo(TBytes bytes) const {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    AppendGroups(text, bytes, MimeCharTable);
    const std::size_t padding = (3 - bytes.size() % 3) % 3;
    return std::move(text.replace(text.size() - padding, padding, padding, '='));
}

TByteVector TStringFormat_MIME64::ToStr(std::string_view text) const {
    static const TDigitValues values(MimeCharTable);
    TGroupDecoder decoder;
    decoder.Bytes.reserve(text.size() / 4 * 3 + 3);
    std::size_t padding = 0;
    for (const char c : text) {
        if (c == '=') ++padding;
        if (c == '=' || values[c]) decoder.Add(values[c].value_or(0));
    }
    for (; decoder.IsInsideGroup(); ++padding) decoder.Add(0);
    decoder.Bytes.resize(decoder.Bytes.size() - std::min(padding, decoder.Bytes.size()));
    return std::move(decoder.Bytes);
}

bool TStringFormat_MIME64::IsValid(std::string_view text) const {
    return UsesOnly(text, MimeCharTable);
}

std::string TStringFormat_UU::StrTo(TBytes bytes) const {
    const std::string_view digits = CharTable();
    std::string text;
    while (!bytes.empty()) {
        const std::size_t count = std::min(bytes.size(), MaxLineBytes);
        text += digits[count];
        AppendGroups(text, bytes.first(count), digits);
        bytes = bytes.subspan(count);
    }
    return text;
}

TByteVector TStringFormat_UU::ToStr(std::string_view text) const {
    const TDigitValues values(CharTable());
    TGroupDecoder decoder;
    for (auto next = text.begin(); next != text.end();) {
        const auto count = values[*next++];
        if (!count || *count > MaxLineBytes) RaiseInvalidText(*this);
        const std::size_t lineEnd = decoder.Bytes.size() + *count;
        std::size_t digitCount = 0;
        for (; decoder.Bytes.size() < lineEnd && next != text.end(); ++next) {
            if (!values[*next]) continue;
            decoder.Add(*values[*next]);
            ++digitCount;
        }
        if (digitCount * 3 / 4 < *count) RaiseInvalidText(*this);
        while (decoder.IsInsideGroup()) decoder.Add(0);
        decoder.Bytes.resize(lineEnd);
    }
    return std::move(decoder.Bytes);
}

bool TStringFormat_UU::IsValid(std::string_view text) const {
    const TDigitValues values(CharTable());
    std::size_t digitsDue = 0;
    for (const char c : text) {
        const auto digit = values[c];
        if (!digit) continue;
        if (digitsDue == 0 && *digit > MaxLineBytes) return false;
        digitsDue = digitsDue == 0 ? (*digit * 4 + 2) / 3 : digitsDue - 1;
    }
    return digitsDue == 0 && UsesOnly(text, CharTable());
}

std::string_view TStringFormat_UU::CharTable() const {
    return "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_ \t\n\r";
}

std::string_view TStringFormat_XX::CharTable() const {
    return "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz \"()[]'\t\n\r";
}

void RegisterStringFormat(std::unique_ptr<const TStringFormat> coding) {
    const int format = coding->Format();
    if (format != UseDefaultStringFormat) Registry()[format] = std::move(coding);
}

const TStringFormat* FindStringFormat(int format) {
    const auto found = Registry().find(format == UseDefaultStringFormat ? DefaultStringFormat : format);
    return found == Registry().end() ? nullptr : found->second.get();
}

std::string EncodeToFormat(TBytes bytes, int format) {
    if (bytes.empty() || format == NoStringFormat) return {};
    return RequireStringFormat(format).StrTo(bytes);
}

TByteVector DecodeFromFormat(std::string_view text, int format) {
    if (text.empty() || format == NoStringFormat) return {};
    const TStringFormat& coding = RequireStringFormat(format);
    if (!coding.IsValid(text)) RaiseInvalidText(coding);
    return coding.ToStr(text);
}

}  // namespace kes
