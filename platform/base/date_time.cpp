#include "platform/base/date_time.hpp"

#include <chrono>
#include <cmath>

#include "platform/base/exception.hpp"

namespace platform {
namespace {

/// The day numbers of 1970-01-01, where the standard calendar counts from, and of 9999-12-31.
constexpr std::int32_t EpochDay = 719'163;
constexpr std::int32_t LastDay = 3'652'059;

std::chrono::year_month_day ToCalendar(TDateParts date) {
    return std::chrono::year(date.Year) / date.Month / date.Day;
}

double FractionOf(TDateTime moment) {
    return std::abs(moment.Days - std::trunc(moment.Days));
}

TDateTime Combine(double wholeDays, double fraction) {
    return {wholeDays < 0 ? wholeDays - fraction : wholeDays + fraction};
}

[[noreturn]] void RaiseOutOfRange() {
    throw EConvertError("The date or time is out of range");
}

}  // namespace

bool IsValidDate(TDateParts date) {
    return date.Year >= 1 && date.Year <= 9999 && date.Month >= 1 && date.Month <= 12 && date.Day >= 1 &&
           date.Day <= 31 && ToCalendar(date).ok();
}

bool IsValidTime(TTimeParts time) {
    const auto isBelow = [](int value, int limit) { return value >= 0 && value < limit; };
    return isBelow(time.Hour, 24) && isBelow(time.Minute, 60) && isBelow(time.Second, 60) &&
           isBelow(time.Millisecond, 1000);
}

TDateTime EncodeDate(TDateParts date) {
    if (!IsValidDate(date)) throw EConvertError("There is no such date");
    const auto sinceEpoch = std::chrono::sys_days(ToCalendar(date)).time_since_epoch();
    return {static_cast<double>(sinceEpoch.count() + EpochDay - DateDelta)};
}

TDateTime EncodeTime(TTimeParts time) {
    if (!IsValidTime(time)) throw EConvertError("There is no such time");
    return TimeStampToDateTime(
        {DateDelta, ((time.Hour * 60 + time.Minute) * 60 + time.Second) * 1000 + time.Millisecond});
}

TDateTime TimeStampToDateTime(TTimeStamp stamp) {
    if (stamp.Date < 1 || stamp.Date > LastDay || stamp.Time < 0 || stamp.Time >= MSecsPerDay) RaiseOutOfRange();
    return Combine(stamp.Date - DateDelta, static_cast<double>(stamp.Time) / MSecsPerDay);
}

TDateTime CombineDateAndTime(TDateTime date, TDateTime time) {
    return Combine(std::trunc(date.Days), FractionOf(time));
}

TTimeStamp DateTimeToTimeStamp(TDateTime moment) {
    double date = std::trunc(moment.Days) + DateDelta;
    double time = std::rint(FractionOf(moment) * MSecsPerDay);
    if (time == MSecsPerDay) {
        date += 1;
        time = 0;
    }
    // Written so that a NaN fails the test.
    if (!(date >= 1 && date <= LastDay)) RaiseOutOfRange();
    return {static_cast<std::int32_t>(date), static_cast<std::int32_t>(time)};
}

TDateParts DecodeDate(TDateTime moment) {
    const std::chrono::days sinceEpoch(DateTimeToTimeStamp(moment).Date - EpochDay);
    const std::chrono::year_month_day date{std::chrono::sys_days(sinceEpoch)};
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
}

TTimeParts DecodeTime(TDateTime moment) {
    const std::int32_t time = DateTimeToTimeStamp(moment).Time;
    return {time / 3'600'000, time / 60'000 % 60, time / 1000 % 60, time % 1000};
}

int DayOfTheWeek(TDateTime moment) {
    return (DateTimeToTimeStamp(moment).Date - 1) % 7 + 1;
}

}  // namespace platform
