// Calendar conversions against dates worked out by hand, whatever the host's zone.
#include "constraints/powerup_lists/calendar_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Compares field by field, so padding bytes cannot matter.
bool operator==(const DbTimeFields& a, const DbTimeFields& b)
{
    return a.second == b.second && a.minute == b.minute && a.hour == b.hour && a.day == b.day &&
           a.month == b.month && a.year == b.year;
}

}  // namespace

TEST(CalendarTime, FieldsAndSecondsMatchKnownDatesInAnyHostZone)
{
    // A zone hours away from GMT: a conversion that went through local time would come out five
    // hours off for the November case.
    setenv("TZ", "America/New_York", 1);
    tzset();
    // The fields run from second to year, with months from 0 and years from 1900: {20, 13, 22, 14,
    // 10, 123} is 14 November 2023.
    const struct {
        int32_t seconds;
        DbTimeFields fields;
    } cases[] = {
        {0, {0, 0, 0, 1, 0, 70}},
        {951782400, {0, 0, 0, 29, 1, 100}},          // 2000-02-29
        {1700000000, {20, 13, 22, 14, 10, 123}},     // 2023-11-14 22:13:20
        {2145916799, {59, 59, 23, 31, 11, 137}},     // 2037-12-31 23:59:59
        {315532800, {0, 0, 0, 1, 0, 80}},            // 1980-01-01
        {-86400, {0, 0, 0, 31, 11, 69}},             // 1969-12-31
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(calendarFields(c.seconds) == c.fields) << c.seconds;
        EXPECT_EQ(calendarSeconds(c.fields), c.seconds) << c.seconds;
    }
    unsetenv("TZ");
    tzset();
}

TEST(CalendarTime, FieldsOutOfRangeCarryOver)
{
    // February 2023 has 28 days, so day 31 lies three days past its end, on 3 March.
    EXPECT_EQ(calendarSeconds({0, 0, 0, 31, 1, 123}), calendarSeconds({0, 0, 0, 3, 2, 123})) << "31 February";
    EXPECT_EQ(calendarSeconds({0, 0, 24, 31, 11, 99}), 946684800) << "midnight after 1999-12-31 is 2000";
    EXPECT_EQ(calendarSeconds({0, 0, 0, 1, 12, 99}), 946684800) << "month 12 is January of the next year";
}
