#pragma once

#include <string>
#include <string_view>

#include "platform/base/date_time.hpp"

// Dates and times as text, in the formats of FormatSettings. The parsers raise EConvertError.

namespace platform {

/// Writes `moment` by a pattern in which yyyy and yy stand for the year, M for the month, d the day, H the hour (0 to
/// 23), m the minute, s the second and zzz the millisecond. A doubled letter pads to two digits. Case matters, and
/// every other character stands for itself.
std::string FormatDateTime(std::string_view pattern, TDateTime moment);

std::string DateToStr(TDateTime moment);
std::string TimeToStr(TDateTime moment);
/// The date, and the time unless it is midnight.
std::string DateTimeToStr(TDateTime moment);

/// Day, month and year, with blanks allowed around each. A year of one or two digits lies in 1950 to 2049.
TDateTime StrToDate(std::string_view text);
/// The hour, and then minute, second and (after the decimal separator) millisecond as far as they are given.
TDateTime StrToTime(std::string_view text);
/// A date, a date and a time, or a time alone.
TDateTime StrToDateTime(std::string_view text);

}  // namespace platform
