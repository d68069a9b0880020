#include "engine/foundation/values/date_time.hpp"

#include <array>
#include <cmath>

#include "platform/base/exception.hpp"
#include "platform/base/rounding.hpp"
#include "platform/base/text.hpp"

namespace kes {

using platform::DateDelta;
using platform::MSecsPerDay;
using platform::TDateTime;

namespace {

/// The time of day with the sign of the moment; a whole day when it rounds up to midnight.
std::int32_t RoundedMilliseconds(TDateTime moment) {
    const long double fraction = moment.Days - std::trunc(moment.Days);
    return static_cast<std::int32_t>(platform::Round(fraction * MSecsPerDay));
}

/// The numbers in a text that consists of digit groups of exactly these widths, each ended by one other character.
template <std::size_t Count>
std::optional<std::array<int, Count>> ReadDigitGroups(std::string_view utf8, const int (&widths)[Count]) {
    const std::u16string text = platform::ToWide(utf8);
    std::array<int, Count> numbers{};
    std::size_t position = 0;
    for (std::size_t group = 0; group < Count; ++group) {
        int digits = 0;
        for (; position < text.size() && platform::IsAsciiDigit(text[position]); ++position) {
            if (++digits > widths[group]) return std::nullopt;
            numbers[group] = numbers[group] * 10 + (text[position] - u'0');
        }
        if (digits != widths[group]) return std::nullopt;
        ++position;
    }
    if (position < text.size()) return std::nullopt;
    return numbers;
}

}  // namespace

TDateTime KESDateToDateTime(std::int32_t date) {
    if (date < NoDate + DateDelta) throw platform::EIntOverflow();
    return {static_cast<double>(date - DateDelta)};
}

TDateTime KESTimeToDateTime(std::int32_t time) {
    return {static_cast<double>(time % MSecsPerDay) / MSecsPerDay};
}

TDateTime KESDateTimeToDateTime(TKESDateTime dateTime) {
    const TDateTime time = KESTimeToDateTime(dateTime.Time);
    return dateTime.Date == NoDate ? time : TDateTime{KESDateToDateTime(dateTime.Date).Days + time.Days};
}

std::int32_t DateTimeToKESDate(TDateTime moment) {
    return static_cast<std::int32_t>(static_cast<std::uint64_t>(platform::Trunc(moment.Days)) + DateDelta);
}

std::int32_t DateTimeToKESTime(TDateTime moment) {
    return RoundedMilliseconds(moment) % MSecsPerDay;
}

TKESDateTime DateTimeToKESDateTime(TDateTime moment) {
    const std::int32_t time = RoundedMilliseconds(moment);
    if (std::abs(time) == MSecsPerDay) return {DateTimeToKESDate({std::trunc(moment.Days) + 1}), 0};
    return {DateTimeToKESDate(moment), time};
}

std::optional<TDateTime> SQLStrToDate(std::string_view text) {
    const auto groups = ReadDigitGroups(text, {4, 2, 2});
    if (!groups) return std::nullopt;
    const auto [year, month, day] = *groups;
    return platform::EncodeDate({year, month, day});
}

std::optional<TDateTime> SQLStrToTime(std::string_view text) {
    const auto groups = ReadDigitGroups(text, {2, 2, 2});
    if (!groups) return std::nullopt;
    const auto [hour, minute, second] = *groups;
    return platform::EncodeTime({hour, minute, second});
}

std::optional<TDateTime> SQLStrToDateTime(std::string_view text) {
    const auto groups = ReadDigitGroups(text, {4, 2, 2, 2, 2, 2});
    if (!groups) return std::nullopt;
    const auto [year, month, day, hour, minute, second] = *groups;
    return platform::CombineDateAndTime(platform::EncodeDate({year, month, day}),
                                        platform::EncodeTime({hour, minute, second}));
}

int DayOfTheYear(TDateTime moment) {
    const TDateTime startOfTheYear = platform::EncodeDate({platform::DecodeDate(moment).Year, 1, 1});
    return platform::DateTimeToTimeStamp(moment).Date - DateTimeToKESDate(startOfTheYear) + 1;
}

}  // namespace kes
