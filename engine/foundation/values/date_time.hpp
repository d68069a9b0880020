#pragma once

#include <compare>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/base/bytes.hpp"
#include "platform/base/date_time.hpp"

// The engine keeps moments in whole numbers: a date is a day number with 0001-01-01 as day 1, a time is the
// milliseconds since midnight.

namespace kes {

/// The day number that stands for an absent date, as in a time that was converted to a date-time.
inline constexpr std::int32_t NoDate = std::numeric_limits<std::int32_t>::min();

/// A value of type bftDateTime. Before 1899-12-30 the time of day is stored negated.
///
///     offset  size
///     0       4     Date
///     4       4     Time
struct TKESDateTime {
    static constexpr std::size_t StoredSize = 8;

    static TKESDateTime Load(platform::TBytes bytes) {
        return {platform::Load<std::int32_t>(bytes, 0), platform::Load<std::int32_t>(bytes, 4)};
    }
    void Store(platform::TMutableBytes bytes) const {
        platform::Store<std::int32_t>(bytes, 0, Date);
        platform::Store<std::int32_t>(bytes, 4, Time);
    }

    auto operator<=>(const TKESDateTime&) const = default;

    std::int32_t Date = 0;
    std::int32_t Time = 0;
};

/// Raises EIntOverflow for NoDate and the day numbers next to it.
platform::TDateTime KESDateToDateTime(std::int32_t date);
/// Whole days in `time` are dropped.
platform::TDateTime KESTimeToDateTime(std::int32_t time);
/// The time alone when the date is NoDate.
platform::TDateTime KESDateTimeToDateTime(TKESDateTime dateTime);

std::int32_t DateTimeToKESDate(platform::TDateTime moment);
/// Rounds to the millisecond; the last half millisecond of a day gives 0.
std::int32_t DateTimeToKESTime(platform::TDateTime moment);
/// Rounds to the millisecond; the last half millisecond of a day gives the next midnight.
TKESDateTime DateTimeToKESDateTime(platform::TDateTime moment);

/// These read YYYY-MM-DD, HH:MM:SS and YYYY-MM-DD HH:MM:SS. Any one character separates, and one may follow. A text of
/// another shape gives nothing; a date or time that does not exist raises EConvertError.
std::optional<platform::TDateTime> SQLStrToDate(std::string_view text);
std::optional<platform::TDateTime> SQLStrToTime(std::string_view text);
std::optional<platform::TDateTime> SQLStrToDateTime(std::string_view text);

/// 1 for 1 January.
int DayOfTheYear(platform::TDateTime moment);

}  // namespace kes
