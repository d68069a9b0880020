#include "engine/foundation/values/date_formater.hpp"

#include <gtest/gtest.h>

#include "engine/foundation/values/date_time.hpp"
#include "platform/base/date_time_text.hpp"
#include "tests/support/errors.hpp"

namespace kes {
namespace {

TEST(DateFormater, TakesTheLongestKeywordAndLeavesQuotedTextAlone) {
    EXPECT_EQ(TDateFormater("'Day' dd\"it's\"monthT'open").DebugGetTotenList(),
              "0 <dfText> = 'Day'\r\n1 <dfText> = ' '\r\n2 <dfDD> = 'dd'\r\n3 <dfText> = 'it's'\r\n"
              "4 <dfMONTH> = 'month'\r\n5 <dfText> = 'T'\r\n6 <dfText> = 'open'\r\n");
}

TEST(DateFormater, WritesEveryKeywordWithinTheSizeThatItPromises) {
    const platform::TDateTime moment = *SQLStrToDateTime("2011-09-05 13:04:07");
    const struct {
        const char* mask;
        const char* text;
        int maxSize;
        TKESAdvancedFieldType type;
    } cases[] = {{"YYYY YY YEAR Q", "2011 11 2011 3", 14, aftDate},
                 {"MONTH MON MM M RM", "září zář 09 9 IX", 24, aftDate},
                 {"DDD DD DAY DY DW D", "po 05 pondělí 248 1 5", 29, aftDate},
                 {"HH12 HH24 HH H12 H24 H", "01 13 01 1 13 1", 17, aftTime},
                 {"NN N SS S AMPM", "04 4 07 7 PM", 14, aftTime},
                 {"d.m. 'v čase' h24", "5.9. v čase 13", 16, aftDateTime},
                 {"-", "-", 1, aftDateTime}};
    for (const auto& c : cases) {
        const TDateFormater formater(c.mask);
        EXPECT_EQ(formater.ToString(moment), c.text);
        EXPECT_EQ(formater.GetStringMaxSize(), c.maxSize) << c.mask;
        EXPECT_EQ(formater.GetDataType(), c.type) << c.mask;
    }
}

TEST(DateFormater, ReadsByTheMask) {
    const struct {
        const char* mask;
        const char* text;
        const char* moment;
    } cases[] = {{"DD.MM.YY", "23.09.29", "2029-09-23 00:00"},
                 {"DD.MM.YY", "23/09/30", "1930-09-23 00:00"},
                 {"D.M.YYYY", "3.9.2011", "2011-09-03 00:00"},
                 {"D.M.YYYY", "03.09.2011", "2011-09-03 00:00"},
                 {"YYYY-Q-DD", "2011-3-15", "2011-07-15 00:00"},
                 {"YYYY-Q", "2011-3", "1899-12-30 00:00"},
                 {"MON DD.MM.YYYY HH24", "zář 01.01.1850 06", "1850-01-01 06:00"},
                 {"H:NN AMPM", "2:30 pm", "1899-12-30 14:30"},
                 {"HH:NN AMPM", "12:30 PM", "1899-12-30 12:30"},
                 {"HH:NN AMPM", "00:30 PM", "1899-12-30 12:30"},
                 {"H12:NN AMPM", "12:30 AM", "1899-12-30 00:30"}};
    for (const auto& c : cases) {
        EXPECT_EQ(platform::FormatDateTime("yyyy-MM-dd HH:mm", TDateFormater(c.mask).ToDate(c.text)), c.moment)
            << c.text;
    }
    EXPECT_KES_ERROR(30129, TDateFormater("HH:NN AMPM").ToDate("02:30 XM"));
    for (const char* bad : {"31.04.2011", "1x.04.2011", "30.04"}) {
        EXPECT_THROW(TDateFormater("DD.MM.YYYY").ToDate(bad), platform::EConvertError) << bad;
    }
}

}  // namespace
}  // namespace kes
