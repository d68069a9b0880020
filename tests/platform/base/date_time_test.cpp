#include "platform/base/date_time.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/date_time_text.hpp"
#include "platform/base/exception.hpp"

namespace platform {
namespace {

TEST(DateTime, CountsDaysFromTheEndOf1899WithTheTimeAlwaysForward) {
    EXPECT_EQ(EncodeDate({1, 1, 1}).Days, -693593);
    EXPECT_EQ(EncodeDate({2011, 9, 26}).Days, 40812);
    EXPECT_EQ(DayOfTheWeek({40812.5}), 1);
    EXPECT_EQ(CombineDateAndTime(EncodeDate({1899, 12, 29}), EncodeTime({6})).Days, -1.25);
    EXPECT_EQ(DateTimeToStr({-1.25}), "29.12.1899 6:00:00");
    EXPECT_EQ(DateTimeToStr({40812.999999999}), "27.9.2011");

    EXPECT_THROW(EncodeDate({1900, 2, 29}), EConvertError);
    EXPECT_THROW(EncodeDate({2000, 257, 1}), EConvertError);
    EXPECT_THROW(EncodeTime({24}), EConvertError);
    EXPECT_THROW(DecodeDate({3e6}), EConvertError);
    EXPECT_THROW(DecodeDate({NAN}), EConvertError);
}

TEST(DateTime, LosesNoMillisecond) {
    for (const std::int32_t date : {1, 734403, 3652059}) {
        for (std::int32_t time = 0; time < MSecsPerDay; time += 1001) {
            ASSERT_EQ(DateTimeToTimeStamp(TimeStampToDateTime({date, time})), (TTimeStamp{date, time}));
        }
    }
}

TEST(DateTime, ReadsCzechText) {
    const struct {
        const char* text;
        const char* moment;
    } cases[] = {{"5.3.2011", "2011-03-05 00:00:00.000"},
                 {" 5. 3. 11  7:08 ", "2011-03-05 07:08:00.000"},
                 {"31.12.99 23:59:59,250", "1999-12-31 23:59:59.250"},
                 {"1.1.1850 6:00", "1850-01-01 06:00:00.000"},
                 {"14:30", "1899-12-30 14:30:00.000"}};
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime("yyyy-MM-dd HH:mm:ss.zzz", StrToDateTime(c.text)), c.moment);
    for (const char* text : {"", "31.4.2011", "2011-03-05", "5.3.2011 x", "5.3.20111", "25:00", "7:"}) {
        EXPECT_THROW(StrToDateTime(text), EConvertError) << text;
    }
    EXPECT_THROW(StrToDate("5.3.2011 7:08"), EConvertError);
}

}  // namespace
}  // namespace platform
