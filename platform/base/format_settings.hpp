#pragma once

#include <array>
#include <string>

namespace platform {

/// How numbers, dates and times are written and read as text. The defaults are Czech; all texts are UTF-8.
struct TFormatSettings {
    char DecimalSeparator = ',';
    std::string ThousandSeparator = "\u00A0";
    /// Patterns of FormatDateTime. The parsers take the order of day, month and year from ShortDateFormat.
    std::string ShortDateFormat = "d.M.yyyy";
    std::string LongTimeFormat = "H:mm:ss";
    char DateSeparator = '.';
    char TimeSeparator = ':';

    /// January first.
    std::array<std::string, 12> LongMonthNames = {"leden",    "únor",  "březen", "duben", "květen",   "červen",
                                                  "červenec", "srpen", "září",   "říjen", "listopad", "prosinec"};
    std::array<std::string, 12> ShortMonthNames = {"led", "úno", "bře", "dub", "kvě", "čvn",
                                                   "čvc", "srp", "zář", "říj", "lis", "pro"};
    /// Monday first.
    std::array<std::string, 7> LongDayNames = {"pondělí", "úterý", "středa", "čtvrtek", "pátek", "sobota", "neděle"};
    std::array<std::string, 7> ShortDayNames = {"po", "út", "st", "čt", "pá", "so", "ne"};
};

/// The settings of the process; the environment has no say in them. Change them only before other threads start.
TFormatSettings& FormatSettings();

}  // namespace platform
