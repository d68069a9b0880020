#include "engine/foundation/values/date_time.hpp"

#include <gtest/gtest.h>

#include "platform/base/date_time_text.hpp"
#include "platform/base/exception.hpp"

namespace kes {
namespace {

TEST(EngineDateTime, SplitsAMomentIntoWholeNumbersAndJoinsThemAgain) {
    const struct {
        double days;
        TKESDateTime parts;
    } cases[] = {{0, {693594, 0}}, {1.75, {693595, 64800000}}, {-1.25, {693593, -21600000}}, {-693593, {1, 0}}};
    for (const auto& c : cases) {
        EXPECT_EQ(DateTimeToKESDateTime({c.days}), c.parts) << c.days;
        EXPECT_EQ(KESDateTimeToDateTime(c.parts).Days, c.days);
    }
    for (std::int32_t time = 0; time < platform::MSecsPerDay; time += 7001) {
        const TKESDateTime moment{734403, time};
        ASSERT_EQ(DateTimeToKESDateTime(KESDateTimeToDateTime(moment)), moment);
    }
}

TEST(EngineDateTime, TheLastHalfMillisecondBelongsToTheNextDay) {
    EXPECT_EQ(DateTimeToKESDateTime({2 - 1e-10}), (TKESDateTime{693596, 0}));
    EXPECT_EQ(DateTimeToKESTime({2 - 1e-10}), 0);
}

TEST(EngineDateTime, AnAbsentDateIsNoDay) {
    EXPECT_THROW(KESDateToDateTime(NoDate), platform::EIntOverflow);
    EXPECT_EQ(KESDateTimeToDateTime({NoDate, 43200000}).Days, 0.5);
}

TEST(EngineDateTime, ReadsTheFixedTextForms) {
    const struct {
        decltype(&SQLStrToDate) parse;
        const char* text;
        const char* moment;
    } cases[] = {{SQLStrToDate, "2011-09-23", "2011-09-23 00:00:00"},
                 {SQLStrToDate, "2011/09/23Ž", "2011-09-23 00:00:00"},
                 {SQLStrToDate, "2011-9-23", ""},
                 {SQLStrToDate, "20110923", ""},
                 {SQLStrToDate, "2011-09-23XY", ""},
                 {SQLStrToDate, "2011-09-231", ""},
                 {SQLStrToTime, "09:05:00", "1899-12-30 09:05:00"},
                 {SQLStrToTime, "9:05:00", ""},
                 {SQLStrToDateTime, "2011-09-23T10:20:30", "2011-09-23 10:20:30"},
                 {SQLStrToDateTime, "1850-01-01 06:00:00", "1850-01-01 06:00:00"},
                 {SQLStrToDateTime, "2011-09-23", ""}};
    for (const auto& c : cases) {
        const auto moment = c.parse(c.text);
        EXPECT_EQ(moment ? platform::FormatDateTime("yyyy-MM-dd HH:mm:ss", *moment) : "", c.moment) << c.text;
    }
    EXPECT_THROW(SQLStrToDate("2011-04-31"), platform::EConvertError);
    EXPECT_THROW(SQLStrToTime("24:00:00"), platform::EConvertError);
}

}  // namespace
}  // namespace kes
