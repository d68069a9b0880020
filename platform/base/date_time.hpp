#pragma once

#include <compare>
#include <cstdint>

namespace platform {

inline constexpr std::int32_t MSecsPerDay = 86'400'000;
/// The day number of 1899-12-30, when 0001-01-01 is day 1.
inline constexpr std::int32_t DateDelta = 693'594;

/// A moment of the years 1 to 9999, in no time zone. The whole part of Days counts from 1899-12-30. The fraction is the
/// time of day and counts forward also below zero: -1.25 is 1899-12-29 6:00. So join a date and a time with
/// CombineDateAndTime, not by adding.
struct TDateTime {
    auto operator<=>(const TDateTime&) const = default;

    double Days = 0;
};

/// A moment in whole numbers.
struct TTimeStamp {
    auto operator<=>(const TTimeStamp&) const = default;

    /// 0001-01-01 is day 1.
    std::int32_t Date = 0;
    /// Milliseconds since midnight.
    std::int32_t Time = 0;
};

struct TDateParts {
    bool operator==(const TDateParts&) const = default;

    int Year = 0;
    int Month = 0;
    int Day = 0;
};

struct TTimeParts {
    bool operator==(const TTimeParts&) const = default;

    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};

bool IsValidDate(TDateParts date);
bool IsValidTime(TTimeParts time);

/// These raise EConvertError for a date or time that does not exist.
TDateTime EncodeDate(TDateParts date);
TDateTime EncodeTime(TTimeParts time);
TDateTime TimeStampToDateTime(TTimeStamp stamp);

/// The day of `date` at the time of day of `time`.
TDateTime CombineDateAndTime(TDateTime date, TDateTime time);

/// These round to the millisecond first, and raise EConvertError outside the years 1 to 9999.
TTimeStamp DateTimeToTimeStamp(TDateTime moment);
TDateParts DecodeDate(TDateTime moment);
TTimeParts DecodeTime(TDateTime moment);
/// 1 for Monday to 7 for Sunday.
int DayOfTheWeek(TDateTime moment);

}  // namespace platform
