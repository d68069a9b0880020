#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/values/field_types.hpp"
#include "platform/base/date_time.hpp"

namespace kes {

/// What a piece of a mask stands for: the keywords of a date, those of a time, and literal text.
enum TDateFormatType : std::uint8_t {
    dfYYYY,
    dfYY,
    dfYEAR,
    dfQ,      ///< quarter
    dfMONTH,  ///< long name
    dfMON,    ///< short name
    dfMM,
    dfM,
    dfRM,   ///< month in Roman numerals
    dfDDD,  ///< short name of the day
    dfDD,
    dfDAY,  ///< long name of the day
    dfDY,   ///< day of the year
    dfDW,   ///< day of the week, 1 for Monday
    dfD,
    dfHH12,
    dfHH24,
    dfHH,  ///< as HH12
    dfH12,
    dfH24,
    dfH,   ///< as H12
    dfNN,  ///< minute
    dfN,
    dfSS,
    dfS,
    dfAMPM,
    dfText,
};

struct TDateFormatToken {
    TDateFormatType TokenType = dfText;
    /// The characters of the mask that make up the token.
    std::u16string Text;
};

/// Writes and reads moments by a mask such as DD.MM.YYYY HH24:NN, for the SQL functions TOSTRING and TODATE. Keywords
/// count in any letter case; whatever else the mask holds, and whatever stands in quotes, is literal.
class TDateFormater {
public:
    explicit TDateFormater(std::string_view dateFormat);

    std::string ToString(platform::TDateTime moment) const;
    /// Literal text and names are skipped unread, by their length in the mask. Without a year, a month and a day the
    /// date is 1899-12-30. Raises EConvertError for a bad number, date or time, and 30129 where AM or PM is missing.
    platform::TDateTime ToDate(std::string_view text) const;

    /// The characters of the longest text that ToString can give.
    int GetStringMaxSize() const;
    /// aftDate or aftTime when the mask has keywords of that kind only, else aftDateTime.
    TKESAdvancedFieldType GetDataType() const;
    /// The tokens of the mask, one to a line.
    std::string DebugGetTotenList() const;

private:
    std::vector<TDateFormatToken> FDateFormat;
};

}  // namespace kes
