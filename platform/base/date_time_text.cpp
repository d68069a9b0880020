#include "platform/base/date_time_text.hpp"

#include <algorithm>
#include <optional>

#include "platform/base/exception.hpp"
#include "platform/base/format.hpp"
#include "platform/base/format_settings.hpp"
#include "platform/base/number_text.hpp"

namespace platform {
namespace {

/// Reads the numbers and separators of a date or a time, and skips the blanks around them.
class TScanner {
public:
    explicit TScanner(std::string_view text) : FRest(Trim(text)) {}

    bool AtEnd() const { return FRest.empty(); }

    /// One to four digits, or the empty text.
    std::string_view TakeDigits() {
        const auto digits = FRest.substr(0, FRest.find_first_not_of("0123456789"));
        if (digits.size() > 4) return {};
        FRest = Trim(FRest.substr(digits.size()));
        return digits;
    }

    bool Take(char separator) {
        if (!FRest.starts_with(separator)) return false;
        FRest = Trim(FRest.substr(1));
        return true;
    }

private:
    std::string_view FRest;
};

/// The letters d, M and y in the order in which the short date format has them.
std::string DateOrder() {
    std::string order = "dMy";
    std::ranges::sort(order, {}, [](char letter) { return FormatSettings().ShortDateFormat.find(letter); });
    return order;
}

std::optional<TDateTime> ScanDate(TScanner& scanner) {
    TDateParts date;
    const std::string order = DateOrder();
    for (const char letter : order) {
        if (letter != order.front() && !scanner.Take(FormatSettings().DateSeparator)) return std::nullopt;
        const std::string_view digits = scanner.TakeDigits();
        if (digits.empty()) return std::nullopt;
        const int number = StrToInt(digits);
        switch (letter) {
            case 'd': date.Day = number; break;
            case 'M': date.Month = number; break;
            default: date.Year = digits.size() > 2 ? number : number + (number < 50 ? 2000 : 1900);
        }
    }
    return IsValidDate(date) ? std::optional(EncodeDate(date)) : std::nullopt;
}

std::optional<TDateTime> ScanTime(TScanner& scanner) {
    const auto takeNumber = [&scanner] { return TryStrToInt(scanner.TakeDigits()).value_or(-1); };
    const TFormatSettings& settings = FormatSettings();

    TTimeParts time{.Hour = takeNumber()};
    if (scanner.Take(settings.TimeSeparator)) time.Minute = takeNumber();
    if (scanner.Take(settings.TimeSeparator)) {
        time.Second = takeNumber();
        if (scanner.Take(settings.DecimalSeparator)) time.Millisecond = takeNumber();
    }
    return IsValidTime(time) ? std::optional(EncodeTime(time)) : std::nullopt;
}

std::optional<TDateTime> ScanDateTime(TScanner& scanner) {
    const TScanner start = scanner;
    const auto date = ScanDate(scanner);
    if (!date) {
        scanner = start;
        return ScanTime(scanner);
    }
    if (scanner.AtEnd()) return date;
    const auto time = ScanTime(scanner);
    return time ? std::optional(CombineDateAndTime(*date, *time)) : std::nullopt;
}

TDateTime Parse(std::string_view text, std::optional<TDateTime> (&scan)(TScanner&), std::string_view kind) {
    TScanner scanner(text);
    const auto moment = scan(scanner);
    if (!moment || !scanner.AtEnd()) throw EConvertError(Format("'%s' is not a valid %s", text, kind));
    return *moment;
}

}  // namespace

std::string FormatDateTime(std::string_view pattern, TDateTime moment) {
    const TDateParts date = DecodeDate(moment);
    const TTimeParts time = DecodeTime(moment);

    std::string text;
    while (!pattern.empty()) {
        const std::string_view run = pattern.substr(0, pattern.find_first_not_of(pattern.front()));
        pattern.remove_prefix(run.size());
        const auto append = [&](int number) {
            const std::string digits = std::to_string(number);
            text.append(run.size() - std::min(run.size(), digits.size()), '0').append(digits);
        };
        switch (run.front()) {
            case 'y': append(run.size() > 2 ? date.Year : date.Year % 100); break;
            case 'M': append(date.Month); break;
            case 'd': append(date.Day); break;
            case 'H': append(time.Hour); break;
            case 'm': append(time.Minute); break;
            case 's': append(time.Second); break;
            case 'z': append(time.Millisecond); break;
            default: text += run;
        }
    }
    return text;
}

std::string DateToStr(TDateTime moment) {
    return FormatDateTime(FormatSettings().ShortDateFormat, moment);
}

std::string TimeToStr(TDateTime moment) {
    return FormatDateTime(FormatSettings().LongTimeFormat, moment);
}

std::string DateTimeToStr(TDateTime moment) {
    return DateTimeToTimeStamp(moment).Time == 0 ? DateToStr(moment) : DateToStr(moment) + ' ' + TimeToStr(moment);
}

TDateTime StrToDate(std::string_view text) {
    return Parse(text, ScanDate, "date");
}

TDateTime StrToTime(std::string_view text) {
    return Parse(text, ScanTime, "time");
}

TDateTime StrToDateTime(std::string_view text) {
    return Parse(text, ScanDateTime, "date and time");
}

}  // namespace platform
