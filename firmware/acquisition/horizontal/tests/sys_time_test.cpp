// GMT from the processor's clock and the host's offset and time zone as the
// acquisition block receives them; counter readings converted against the
// synchronisation, across the counter's wrap; the synchronisation on the simulated
// board's strobe and the shell's counter print and date line.
#include "acquisition/sys_time.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "acquisition/time_sync_records.h"
#include "demux_acq_sim.h"
#include "demux_clock_sim.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/cpp_net_mgr.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/time_tag.h"
#include "run_in_task.h"

using fwtest::LogCapture;

namespace {

// Brackets around a reading of the instrument's clock (realTimeSeconds) read that
// clock: time() may read a coarser one that is still in the previous second.

constexpr uint64_t R = DEMUX_CLOCK_TICKS_PER_SECOND;
// The largest counter reading. Tests may write a time as X plus any number of ticks, since the
// reading is reduced by this mask and wraps as the counter does.
constexpr uint64_t kMask = DEMUX_CLOCK_MASK;

struct Words {
    uint32_t most, middle, least;
};
// Splits a counter into 16-bit words the way the board delivers them: 0x123456789ABC gives 0x1234,
// 0x5678 and 0x9ABC. Bits above the 48th are dropped.
Words wordsOf(uint64_t counter)
{
    return {static_cast<uint32_t>(counter >> 32 & 0xFFFF), static_cast<uint32_t>(counter >> 16 & 0xFFFF),
            static_cast<uint32_t>(counter & 0xFFFF)};
}

// Synchronises without a board by declaring that the counter had this value at the given system
// second. The second is the one before the host's offset is added.
void syncAt(uint64_t counter, uint32_t systemSecond)
{
    const Words w = wordsOf(counter & kMask);
    setDemuxOffset2(w.most, w.middle, w.least, systemSecond);
}

struct Converted {
    uint32_t result, seconds, ticks;
};
Converted convert(uint64_t counter)
{
    const Words w = wordsOf(counter & kMask);
    // The outputs start with a pattern that no case expects, so a conversion that leaves one
    // unwritten is noticed.
    Converted c{0, 0xDEADBEEF, 0xDEADBEEF};
    c.result = dmuxTimeToGMTtime(w.most, w.middle, w.least, &c.seconds, &c.ticks);
    return c;
}

class SysTimeTest : public ::testing::Test {
protected:
    // The record is a global, so the offset, the zone and the rollover count would otherwise carry
    // over into the next test.
    void SetUp() override { sysTime = SysTime{}; }
};

TEST(SysTimeWords, ThreeWordsMakeOneCounterFromTheirLow16BitsEach)
{
    // The second row has bits set above the low 16 of each word: 0x11234 has to count as 0x1234
    // and must not spill into its neighbour. The last two rows fix the shifts at 32 and 16 bits.
    const struct {
        uint32_t most, middle, least;
        uint64_t expected;
    } cases[] = {
        {0x1234, 0x5678, 0x9ABC, 0x123456789ABCull},
        {0x11234, 0xF5678, 0xFFFF9ABC, 0x123456789ABCull},
        {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFFFFFFFFull},
        {1, 0, 0, 0x100000000ull},
        {0, 1, 0, 0x10000ull},
    };
    for (const auto& c : cases)
        EXPECT_EQ(conv3ShortsToUlonglong(c.most, c.middle, c.least), c.expected)
            << std::hex << c.most << " " << c.middle << " " << c.least;
}

TEST_F(SysTimeTest, GmtIsTheClockPlusTheOffsetAndTheZoneIsKeptInHoursAndSeconds)
{
    // The second may change between two readings, so the result is bracketed by one before and one
    // after. Casting a negative offset to unsigned still subtracts, because the sum wraps modulo
    // 2^32.
    auto within = [](int32_t offset) {
        const uint32_t before = realTimeSeconds();
        const uint32_t gmt = getCurrentGMTtime();
        const uint32_t after = realTimeSeconds();
        return gmt >= before + static_cast<uint32_t>(offset) && gmt <= after + static_cast<uint32_t>(offset);
    };
    EXPECT_TRUE(within(0));
    setWinOffset(3600);
    EXPECT_EQ(getWinOffset(), 3600);
    EXPECT_TRUE(within(3600));
    setWinOffset(-7200);
    // A fixed input needs no bracket: 100000 - 7200 = 92800.
    EXPECT_EQ(getGMTtime(100000), 92800u);

    setTimeZone(5);
    EXPECT_EQ(sysTime.timeZone, 5);
    EXPECT_EQ(sysTime.timeZoneSeconds, 18000);
    setTimeZone(-3);
    EXPECT_EQ(sysTime.timeZone, -3);
    EXPECT_EQ(sysTime.timeZoneSeconds, -10800);
}

TEST_F(SysTimeTest, ReadingsConvertToGmtSecondsAndTicksSinceTheSynchronisation)
{
    constexpr uint64_t X = 0x123456789ABCull;
    setWinOffset(7);
    syncAt(X, 100000);
    // The record keeps the counter value that belongs to system second 0. The subtraction is
    // modulo 2^64, and the host's 7 s are not part of it; they are added on conversion.
    EXPECT_EQ(sysTime.demuxOffset, X - 100000 * R);
    const struct {
        uint64_t after;
        uint32_t seconds, ticks;
    } cases[] = {
        {0, 100007, 0},
        {R, 100008, 0},
        {R + 1, 100008, 1},
        {10 * R - 1, 100016, static_cast<uint32_t>(R - 1)},
        {10 * R, 100017, 0},
    };
    for (const auto& c : cases) {
        const Converted got = convert(X + c.after);
        EXPECT_EQ(got.seconds, c.seconds) << c.after;
        EXPECT_EQ(got.result, c.seconds) << c.after;
        EXPECT_EQ(got.ticks, c.ticks) << c.after;
    }
    EXPECT_EQ(sysTime.rolloverCount, 0);
}

TEST_F(SysTimeTest, EachRolloverCountsTheCountersRangeLessOne)
{
    demuxClockRollover();
    EXPECT_EQ(sysTime.rolloverCount, 1);
    EXPECT_EQ(sysTime.rolloverTicks, 0xFFFFFFFFFFFFull);
    demuxClockRollover();
    EXPECT_EQ(sysTime.rolloverTicks, 2 * 0xFFFFFFFFFFFFull);
}

// Synchronised 3 s before the wrap; a wrap counts 2^48 - 1 ticks, so a reading past it
// converts one tick short.
TEST_F(SysTimeTest, AReadingFarBelowTheNewestCountsOneWrapAndLateReadingsNone)
{
    // Puts the synchronisation 3 s before the wrap, so `after` = 10 R + 5 is read as 7 R + 5. With
    // 2^48 - 1 added for the wrap that makes 10 R + 4 since the synchronisation, hence second
    // 100010 and 4 ticks.
    constexpr uint64_t X = kMask + 1 - 3 * R;
    syncAt(X, 100000);
    // The steps build on each other, as the newest reading and the wrap count carry over, so their
    // order matters. The fourth reading is only R + 5 ticks below the third, too little to be
    // taken for a wrap; the fifth lies before the wrap and comes out exact.
    const struct {
        const char* what;
        uint64_t after;
        uint32_t seconds, ticks;
        uint16_t wraps;
    } steps[] = {
        {"before the wrap", 2 * R + 5, 100002, 5, 0},
        {"past the wrap", 10 * R + 5, 100010, 4, 1},
        {"later still", 11 * R + 5, 100011, 4, 1},
        {"an older one converted late", 10 * R, 100009, static_cast<uint32_t>(R - 1), 1},
        {"one from before the wrap converted late", 2 * R + 5, 100002, 5, 1},
        {"newer again", 12 * R + 5, 100012, 4, 1},
    };
    for (const auto& s : steps) {
        const Converted got = convert(X + s.after);
        EXPECT_EQ(got.seconds, s.seconds) << s.what;
        EXPECT_EQ(got.ticks, s.ticks) << s.what;
        EXPECT_EQ(sysTime.rolloverCount, s.wraps) << s.what;
    }
    // A new synchronisation after the wrap takes the wrap along.
    syncAt(X + 20 * R, 100020);
    EXPECT_EQ(sysTime.rolloverCount, 1);
    EXPECT_EQ(convert(X + 21 * R).seconds, 100021u);
    // Exactly 0 and not one tick short: the synchronisation and the reading both lie past the
    // wrap, so the missing tick cancels out.
    EXPECT_EQ(convert(X + 21 * R).ticks, 0u);
}

// The host's items reach the record in the executor's pass: the offset in seconds,
// the zone in minutes to add to local time for GMT (whole hours in the record, the
// exact seconds beside them).
TEST_F(SysTimeTest, TheHostsOffsetAndZoneArriveThroughTheirItems)
{
    // The order matters: the manager first, then the hookup that adds the items, then the
    // dispatcher over the finished set.
    acqCppNetMgrInit(nullptr);
    rtlTimeSyncHookup();
    TheAcqConsFuncDataDispatcher.optimize();

    // Close to the lower end of a signed 32-bit value, so an offset that was narrowed on its way
    // would not come back unchanged.
    int32_t offset = -2000000000;
    TheAcqCppNetMgr.handleDataElementSent(TIME_SYNC_OFFSET_ITEM, sizeof offset, &offset);
    EXPECT_EQ(getWinOffset(), 0) << "taken only in the executor's pass";
    acqProcessChanges();
    EXPECT_EQ(getWinOffset(), -2000000000);
    EXPECT_EQ(sysTime.timeZoneSeconds, 0);

    // Hours are cut towards zero: -330 minutes are -5.5 hours and are stored as -5, while the
    // seconds keep the exact -19800. The closing 0 has to clear both fields again.
    const struct {
        int16_t minutes;
        int16_t hours;
        int32_t seconds;
    } zones[] = {{300, 5, 18000}, {-60, -1, -3600}, {-330, -5, -19800}, {0, 0, 0}};
    for (const auto& z : zones) {
        int16_t minutes = z.minutes;
        TheAcqCppNetMgr.handleDataElementSent(TIME_SYNC_ZONE_ITEM, sizeof minutes, &minutes);
        acqProcessChanges();
        EXPECT_EQ(sysTime.timeZone, z.hours) << z.minutes;
        EXPECT_EQ(sysTime.timeZoneSeconds, z.seconds) << z.minutes;
        EXPECT_EQ(getWinOffset(), -2000000000) << "the offset is not touched by the zone";
    }
}

// Joins the three latched words of one demultiplexer, counted from 1, beginning with word 2 as the
// most significant. The cast to 16 bits keeps a sign or stray upper bits out of the words already
// shifted in.
uint64_t latched(int demux)
{
    uint64_t v = 0;
    for (int m = 2; m >= 0; --m)
        v = v << 16 | static_cast<uint16_t>(raxRead(demuxRegister(DEMUX_TIMESTAMP), demux, m));
    return v;
}

class SysTimeBoard : public SysTimeTest {
protected:
    static void SetUpTestSuite() { raxInit(); }
    void SetUp() override
    {
        // The override replaces the base version, so the record has to be reset by an explicit
        // call. The simulation is reset for each test, the board access set up once for the suite.
        SysTimeTest::SetUp();
        demuxAcqSimReset();
    }
};

// The strobe latches the board's counters; the counter of that strobe belongs to the
// system second read just after it.
TEST_F(SysTimeBoard, SynchronisingStrobesTheCountersAndKeepsTheirValueAtSecondZero)
{
    constexpr int64_t kPlaced = 0x0000ABCD00000000ll;
    demuxClockSimSetCounter(kPlaced);
    const uint32_t before = realTimeSeconds();
    dmuxTimeSync();
    const uint32_t after = realTimeSeconds();
    // The upper bound: the strobe must have latched a value between the one placed above and this
    // one.
    const uint64_t counterAfter = static_cast<uint64_t>(demuxClockSimCounter());

    EXPECT_EQ(demuxClockSimStrobes(), 1);
    const uint64_t x = latched(1);
    EXPECT_GE(x, static_cast<uint64_t>(kPlaced));
    EXPECT_LE(x, counterAfter);
    for (int d = 2; d <= 4; ++d)
        EXPECT_EQ(latched(d), x) << "one strobe latches all four";
    // Which second the synchronisation read is not known from outside, so each second of the
    // bracket is tried; one of them must explain the stored offset.
    bool matches = false;
    for (uint32_t now = before; now <= after; ++now)
        matches |= sysTime.demuxOffset == x - now * R;
    EXPECT_TRUE(matches) << sysTime.demuxOffset;
    // Neither register may be left set once the synchronisation is through.
    EXPECT_EQ(raxRead(demuxRegister(DEMUX_RUNIGN), 1, 0), 0);
    EXPECT_EQ(raxRead(demuxRegister(DEMUX_FGO), 1, 0), 0);
}

TEST_F(SysTimeBoard, TheCounterPrintShowsEachDemultiplexerAndItsDistanceFromTheMean)
{
    demuxClockSimSetCounter(1000000);
    // The mean of 0, 2, 4 and 10 is 4, which gives the distances -4, -2, 0 and 6 in the expected
    // print.
    const int64_t spread[4] = {0, 2, 4, 10};
    for (int d = 0; d < 4; ++d)
        demuxClockSimSetSpread(d, spread[d]);
    dmuxTimeSync();
    // The first demultiplexer has no spread, so the other values follow from this one. It is read
    // before the print, which therefore has to show the counters already latched.
    const uint64_t a = latched(1);
    testing::internal::CaptureStdout();
    readTimestamp();
    const std::string out = testing::internal::GetCapturedStdout();
    char expected[256];
    std::snprintf(expected, sizeof expected,
                  "DEMUX A TS=[%llu] Delta=(-4)\nDEMUX B TS=[%llu] Delta=(-2)\n"
                  "DEMUX C TS=[%llu] Delta=(0)\nDEMUX D TS=[%llu] Delta=(6)\n",
                  static_cast<unsigned long long>(a), static_cast<unsigned long long>(a + 2),
                  static_cast<unsigned long long>(a + 4), static_cast<unsigned long long>(a + 10));
    EXPECT_EQ(out, expected);
}

// A zone name longer than the 18 bytes the date line once had still prints whole.
TEST_F(SysTimeTest, TheDateLineIsLocalTimeWithTheWholeZoneName)
{
    const char* old = std::getenv("TZ");
    // Copied because setenv may invalidate the text that getenv returned. After that `old` only
    // tells whether the variable was set at all.
    const std::string saved = old ? old : "";
    // In this notation -5 means five hours east of GMT, and the angle brackets enclose the name.
    setenv("TZ", "<AVeryLongZoneNameIndeed>-5", 1);
    tzset();
    // A whole day back, so a line printed without the offset would show the wrong date.
    setWinOffset(-86400);
    // Formats the expected line through the C library in the zone that is set at the time of the
    // call.
    auto line = [](time_t gmt) {
        struct tm local{};
        localtime_r(&gmt, &local);
        char text[64];
        std::strftime(text, sizeof text, "%d%b%y %X", &local);
        return std::string(text) + " AVeryLongZoneNameIndeed  \n";
    };
    std::vector<std::string> lines;
    const time_t before = static_cast<time_t>(realTimeSeconds()) - 86400;
    {
        LogCapture log;
        printCurrentDateTime();
        lines = log.lines();
    }
    const time_t after = static_cast<time_t>(realTimeSeconds()) - 86400;
    // A loaded host may let more than one second pass around the print.
    std::vector<std::string> expected;
    // Must run before the zone is put back, since line() depends on it.
    for (time_t t = before; t <= after; ++t)
        expected.push_back(line(t));
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // The zone is restored before the assertion below, which would leave the test at once on
    // failure and pass the altered zone on to later tests.
    tzset();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(std::find(expected.begin(), expected.end(), lines[0]), expected.end())
        << lines[0] << " vs " << expected.front();
}

}  // namespace
