/*
 * Checks time zone data, conversions between time formats and the 32-bit tick counter. Zones are
 * given as POSIX rules in TZ and dates are set through SetSystemTime, so the results depend
 * neither on the host's zone nor on today's date. The fixture class saves TZ before a test and
 * puts it back afterwards, as the environment belongs to the whole process.
 */
#include "kernel/time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "base/last_error.h"
#include "kernel/wait.h"
#include "runtime_fixture.h"

namespace {

class Win32Time : public Win32Runtime {
protected:
    void SetUp() override
    {
        Win32Runtime::SetUp();
        const char* tz = std::getenv("TZ");
        savedTz_ = tz ? tz : "";
        // Kept apart from the saved text, because an unset TZ and an empty one differ and must be
        // restored differently.
        hadTz_ = tz != nullptr;
    }
    void TearDown() override
    {
        if (hadTz_)
            ::setenv("TZ", savedTz_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        Win32Runtime::TearDown();
    }
    // The C library keeps the zone it has read, so tzset has to follow each change of TZ.
    void zone(const char* tz)
    {
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    void setDate(WORD year, WORD month, WORD day, WORD hour = 12)
    {
        // The third field is the day of the week, which setting the time ignores. The time is UTC.
        SYSTEMTIME st{year, month, 0, day, hour, 0, 0, 0};
        ASSERT_TRUE(SetSystemTime(&st));
    }
    std::string savedTz_;
    bool hadTz_ = false;
};

}  // namespace

TEST_F(Win32Time, CentralEuropeanZoneInSummerAndWinter)
{
    // The rule of the central European zone, without the host's zone files.
    zone("CET-1CEST,M3.5.0,M10.5.0/3");
    setDate(2026, 7, 1);
    TIME_ZONE_INFORMATION tzi{};
    EXPECT_EQ(GetTimeZoneInformation(&tzi), static_cast<DWORD>(TIME_ZONE_ID_DAYLIGHT));
    // Biases are minutes to add to local time to get UTC, so zones east of it are negative. In
    // summer both add up: -60 - 60 = -120, two hours ahead.
    EXPECT_EQ(tzi.Bias, -60);
    EXPECT_EQ(tzi.StandardBias, 0);
    EXPECT_EQ(tzi.DaylightBias, -60);
    // Summer time from the last Sunday of March, 2:00, to the last of October, 3:00.
    EXPECT_EQ(tzi.DaylightDate.wMonth, 3);
    EXPECT_EQ(tzi.DaylightDate.wDayOfWeek, 0);
    // In these rules wDay counts the weekday's occurrence in the month, and 5 means the last one.
    EXPECT_EQ(tzi.DaylightDate.wDay, 5);
    EXPECT_EQ(tzi.DaylightDate.wHour, 2);
    EXPECT_EQ(tzi.StandardDate.wMonth, 10);
    EXPECT_EQ(tzi.StandardDate.wDay, 5);
    EXPECT_EQ(tzi.StandardDate.wHour, 3);
    EXPECT_EQ(std::u16string(tzi.DaylightName), u"CEST");

    SYSTEMTIME utc{}, local{};
    GetSystemTime(&utc);
    GetLocalTime(&local);
    // Adding 24 keeps the difference positive when local time has passed midnight. Here (14 + 24 -
    // 12) % 24 = 2.
    EXPECT_EQ((local.wHour + 24 - utc.wHour) % 24, 2);

    setDate(2026, 1, 15);
    EXPECT_EQ(GetTimeZoneInformation(&tzi), static_cast<DWORD>(TIME_ZONE_ID_STANDARD));
    // The bias is the same as in summer. Only the return value tells which part of the year
    // applies.
    EXPECT_EQ(tzi.Bias, -60);
    GetSystemTime(&utc);
    GetLocalTime(&local);
    EXPECT_EQ((local.wHour + 24 - utc.wHour) % 24, 1);
}

TEST_F(Win32Time, ZonesWithoutDaylightTimeOrWestOfUtc)
{
    zone("JST-9");
    setDate(2026, 7, 1);
    TIME_ZONE_INFORMATION tzi{};
    EXPECT_EQ(GetTimeZoneInformation(&tzi), static_cast<DWORD>(TIME_ZONE_ID_UNKNOWN));
    // POSIX counts hours west of UTC as positive, so JST-9 lies nine hours east: -9 * 60.
    EXPECT_EQ(tzi.Bias, -540);
    EXPECT_EQ(tzi.DaylightBias, 0);

    // Eastern North America: daylight from the second Sunday of March.
    zone("EST5EDT,M3.2.0,M11.1.0");
    // The date is still the first of July, since zone() changes only TZ.
    EXPECT_EQ(GetTimeZoneInformation(&tzi), static_cast<DWORD>(TIME_ZONE_ID_DAYLIGHT));
    EXPECT_EQ(tzi.Bias, 300);
    EXPECT_EQ(tzi.DaylightBias, -60);
    EXPECT_EQ(tzi.DaylightDate.wMonth, 3);
    EXPECT_EQ(tzi.DaylightDate.wDay, 2);
    EXPECT_EQ(tzi.StandardDate.wMonth, 11);
    EXPECT_EQ(tzi.StandardDate.wDay, 1);
}

TEST_F(Win32Time, FileTimesAndSystemTimesConvert)
{
    SYSTEMTIME epoch{1970, 1, 0, 1, 0, 0, 0, 0};
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&epoch, &ft));
    // File times count 100 ns steps from 1601, and 1970 began 11644473600 seconds later.
    EXPECT_EQ((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime,
              116444736000000000ULL);
    SYSTEMTIME leap{2024, 2, 0, 29, 23, 59, 58, 999};
    ASSERT_TRUE(SystemTimeToFileTime(&leap, &ft));
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, 2024);
    EXPECT_EQ(back.wMonth, 2);
    EXPECT_EQ(back.wDay, 29);
    EXPECT_EQ(back.wDayOfWeek, 4);  // a Thursday
    EXPECT_EQ(back.wSecond, 58);
    EXPECT_EQ(back.wMilliseconds, 999);
    EXPECT_EQ(win32::unixSecondsFromFileTime(win32::fileTimeFromUnix(1700000000, 5)), 1700000000);
    // No 29 February in 2023, no month 13, and 1600 lies before the first file time.
    for (SYSTEMTIME bad : {SYSTEMTIME{2023, 2, 0, 29, 0, 0, 0, 0}, SYSTEMTIME{2024, 13, 0, 1, 0, 0, 0, 0},
                           SYSTEMTIME{1600, 1, 0, 1, 0, 0, 0, 0}}) {
        EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));
    }
}

TEST_F(Win32Time, TickCountWrapsIn32Bits)
{
    // Moved to a second before the wrap; a DWORD difference stays right across it.
    win32::setTickCountOffset(0u - GetTickCount() - 1000u);
    DWORD start = GetTickCount();
    ULONGLONG start64 = GetTickCount64();
    EXPECT_GT(start, 0xFFFF0000u);
    DWORD end = start;
    ULONGLONG end64 = start64;
    // Runs until the counter has wrapped and reads lower than at the start.
    while (end >= start) {
        Sleep(100);
        end64 = GetTickCount64();  // read before end: the span it gives is never longer
        end = GetTickCount();
    }
    win32::setTickCountOffset(0);
    EXPECT_LT(end, 0x10000000u);  // wrapped
    // Unsigned subtraction carries across the wrap: from 0xFFFFFC18, which is 1000 before it, to
    // 100 gives 1100.
    EXPECT_GE(static_cast<ULONGLONG>(end - start), end64 - start64);
    EXPECT_LT(end - start, 60000u);
}
