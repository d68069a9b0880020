#include "engine/foundation/values/date_formater.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "engine/foundation/exception.hpp"
#include "engine/foundation/values/date_time.hpp"
#include "platform/base/format_settings.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/number_text.hpp"

namespace kes {

using platform::Format;
using platform::TDateTime;
using platform::ToUtf8;

namespace {

constexpr std::array<std::string_view, dfText> DateFormatKeywords = {
    "YYYY", "YY", "YEAR", "Q",    "MONTH", "MON", "MM",  "M", "RM", "DDD", "DD", "DAY", "DY",
    "DW",   "D",  "HH12", "HH24", "HH",    "H12", "H24", "H", "NN", "N",   "SS", "S",   "AMPM"};

constexpr std::array<std::string_view, 12> RomanMonths = {"I",   "II",   "III", "IV", "V",  "VI",
                                                          "VII", "VIII", "IX",  "X",  "XI", "XII"};

/// The longest keyword that `mask` starts with, or dfText.
TDateFormatType KeywordAtStart(std::u16string_view mask) {
    TDateFormatType found = dfText;
    for (std::size_t i = 0; i < DateFormatKeywords.size(); ++i) {
        const std::string_view keyword = DateFormatKeywords[i];
        if (keyword.size() > mask.size() || (found != dfText && keyword.size() <= DateFormatKeywords[found].size())) {
            continue;
        }
        const auto sameLetter = [](char letter, char16_t c) { return letter == platform::AsciiUpperChar(c); };
        if (std::equal(keyword.begin(), keyword.end(), mask.begin(), sameLetter)) {
            found = static_cast<TDateFormatType>(i);
        }
    }
    return found;
}

std::string TokenToString(const TDateFormatToken& token, TDateTime moment) {
    const platform::TFormatSettings& settings = platform::FormatSettings();
    const platform::TDateParts date = platform::DecodeDate(moment);
    const platform::TTimeParts time = platform::DecodeTime(moment);
    switch (token.TokenType) {
        case dfYYYY:
        case dfYEAR: return Format("%.4d", date.Year);
        case dfYY: return Format("%.2d", date.Year % 100);
        case dfQ: return std::to_string((date.Month - 1) / 3 + 1);
        case dfMONTH: return settings.LongMonthNames[date.Month - 1];
        case dfMON: return settings.ShortMonthNames[date.Month - 1];
        case dfMM: return Format("%.2d", date.Month);
        case dfM: return std::to_string(date.Month);
        case dfRM: return std::string(RomanMonths[date.Month - 1]);
        case dfDDD: return settings.ShortDayNames[platform::DayOfTheWeek(moment) - 1];
        case dfDD: return Format("%.2d", date.Day);
        case dfDAY: return settings.LongDayNames[platform::DayOfTheWeek(moment) - 1];
        case dfDY: return std::to_string(DayOfTheYear(moment));
        case dfDW: return std::to_string(platform::DayOfTheWeek(moment));
        case dfD: return std::to_string(date.Day);
        case dfHH12:
        case dfHH: return Format("%.2d", time.Hour % 12);
        case dfHH24: return Format("%.2d", time.Hour);
        case dfH12:
        case dfH: return std::to_string(time.Hour % 12);
        case dfH24: return std::to_string(time.Hour);
        case dfNN: return Format("%.2d", time.Minute);
        case dfN: return std::to_string(time.Minute);
        case dfSS: return Format("%.2d", time.Second);
        case dfS: return std::to_string(time.Second);
        case dfAMPM: return time.Hour >= 12 ? "PM" : "AM";
        case dfText: break;
    }
    return ToUtf8(token.Text);
}

std::size_t LongestName(std::span<const std::string> names, std::size_t atLeast) {
    for (const std::string& name : names) atLeast = std::max(atLeast, platform::ToWide(name).size());
    return atLeast;
}

std::size_t TokenMaxSize(const TDateFormatToken& token) {
    const platform::TFormatSettings& settings = platform::FormatSettings();
    switch (token.TokenType) {
        case dfYYYY:
        case dfYEAR:
        case dfRM: return 4;
        case dfQ: return 1;
        case dfMONTH: return LongestName(settings.LongMonthNames, 9);
        case dfMON: return LongestName(settings.ShortMonthNames, 3);
        case dfDDD: return LongestName(settings.ShortDayNames, 3);
        case dfDAY: return LongestName(settings.LongDayNames, 12);
        case dfDY: return 3;
        case dfText: return token.Text.size();
        default: return 2;
    }
}

/// Takes a text apart token by token.
class TMomentReader {
public:
    explicit TMomentReader(std::u16string_view text) : FRest(text) {}

    void Read(const TDateFormatToken& token) {
        switch (token.TokenType) {
            case dfYYYY:
            case dfYEAR: FDate.Year = Number(4); break;
            case dfYY: FDate.Year = FullYear(Number(2)); break;
            case dfQ: FDate.Month = (Number(1) - 1) * 3 + 1; break;
            case dfMM: FDate.Month = Number(2); break;
            case dfM: FDate.Month = ShortNumber(); break;
            case dfDD: FDate.Day = Number(2); break;
            case dfD: FDate.Day = ShortNumber(); break;
            case dfHH24: FTime.Hour = Number(2); break;
            case dfHH12:
            case dfHH:
            case dfH12:
            case dfH24:
            case dfH: FTime.Hour = ShortNumber(); break;
            case dfNN: FTime.Minute = Number(2); break;
            case dfN: FTime.Minute = ShortNumber(); break;
            case dfSS: FTime.Second = Number(2); break;
            case dfS: FTime.Second = ShortNumber(); break;
            case dfAMPM: ReadHalfOfDay(); break;
            default: Take(token.Text.size());
        }
    }

    TDateTime Moment() const {
        const bool hasDate = FDate.Year != 0 && FDate.Month != 0 && FDate.Day != 0;
        return platform::CombineDateAndTime(hasDate ? platform::EncodeDate(FDate) : TDateTime{},
                                            platform::EncodeTime(FTime));
    }

private:
    static int FullYear(int twoDigits) { return twoDigits < 30 ? 2000 + twoDigits : 1900 + twoDigits; }

    std::string Take(std::size_t count) {
        const std::u16string_view piece = FRest.substr(0, count);
        FRest.remove_prefix(piece.size());
        return ToUtf8(piece);
    }

    int Number(std::size_t width) { return platform::StrToInt(Take(width)); }
    int ShortNumber() { return Number(FRest.size() > 1 && platform::IsAsciiDigit(FRest[1]) ? 2 : 1); }

    void ReadHalfOfDay() {
        const std::string word = platform::AsciiUpperCase(Take(2));
        if (word != "AM" && word != "PM") throw EKESException(30129, "AM/PM word expected, but '%s' found", word);
        if (FTime.Hour == 12) FTime.Hour = 0;
        if (word == "PM") FTime.Hour += 12;
    }

    std::u16string_view FRest;
    platform::TDateParts FDate;
    platform::TTimeParts FTime;
};

}  // namespace

TDateFormater::TDateFormater(std::string_view dateFormat) {
    const std::u16string mask = platform::ToWide(dateFormat);
    std::u16string literal;
    const auto endLiteral = [&] {
        if (!literal.empty()) FDateFormat.push_back({dfText, std::exchange(literal, {})});
    };
    for (std::size_t at = 0; at < mask.size();) {
        if (mask[at] == '\'' || mask[at] == '"') {
            endLiteral();
            const std::size_t end = std::min(mask.find(mask[at], at + 1), mask.size());
            FDateFormat.push_back({dfText, mask.substr(at + 1, end - at - 1)});
            at = end + 1;
        } else if (const TDateFormatType keyword = KeywordAtStart(std::u16string_view(mask).substr(at));
                   keyword != dfText) {
            endLiteral();
            FDateFormat.push_back({keyword, mask.substr(at, DateFormatKeywords[keyword].size())});
            at += DateFormatKeywords[keyword].size();
        } else {
            literal += mask[at++];
        }
    }
    endLiteral();
}

std::string TDateFormater::ToString(TDateTime moment) const {
    std::string text;
    for (const TDateFormatToken& token : FDateFormat) text += TokenToString(token, moment);
    return text;
}

TDateTime TDateFormater::ToDate(std::string_view text) const {
    const std::u16string characters = platform::ToWide(text);
    TMomentReader reader(characters);
    for (const TDateFormatToken& token : FDateFormat) reader.Read(token);
    return reader.Moment();
}

int TDateFormater::GetStringMaxSize() const {
    std::size_t size = 0;
    for (const TDateFormatToken& token : FDateFormat) size += TokenMaxSize(token);
    return static_cast<int>(size);
}

TKESAdvancedFieldType TDateFormater::GetDataType() const {
    const auto has = [this](TDateFormatType first, TDateFormatType last) {
        return std::ranges::any_of(FDateFormat, [=](const TDateFormatToken& token) {
            return token.TokenType >= first && token.TokenType <= last;
        });
    };
    const bool hasDate = has(dfYYYY, dfD);
    if (hasDate == has(dfHH12, dfAMPM)) return aftDateTime;
    return hasDate ? aftDate : aftTime;
}

std::string TDateFormater::DebugGetTotenList() const {
    std::string list;
    for (std::size_t i = 0; i < FDateFormat.size(); ++i) {
        const TDateFormatToken& token = FDateFormat[i];
        const std::string_view kind = token.TokenType == dfText ? "Text" : DateFormatKeywords[token.TokenType];
        list += Format("%d <df%s> = '%s'\r\n", i, kind, token.Text);
    }
    return list;
}

}  // namespace kes
