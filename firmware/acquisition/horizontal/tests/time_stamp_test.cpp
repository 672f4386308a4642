// Frame time stamps: the counter referred to the synchronisation point, differences,
// and the absolute and difference texts.
#include "acquisition/time_stamp.h"
#include "platform/time_tag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

#include "acquisition/acq_trig_pos.h"
#include "platform/make_nan.h"
#include "acquisition/start_sample.h"
#include "digitizer/trevanish_records.h"
#include "platform/hw/rax_init.h"
#include "waveform/wfm_facade.h"

namespace {

// The counter is held in three 16-bit words, so it runs modulo 2^48. Differences across the wrap
// have to be taken modulo this value.
constexpr int64_t kWrap = int64_t{1} << 48;
// 1 s / 64 ns is exactly 15625000, so the half-second and tenth-second multiples in the table
// below are whole counts and lose nothing to integer division.
constexpr int64_t kCountsPerSecond = 15625000;   // 64 ns each

// Stores the low word first and drops whatever lies above bit 47. A negative argument therefore
// becomes its value modulo 2^48, as a counter that had not yet wrapped would read: 10000000 -
// 39062500 is stored as 2^48 - 29062500.
AcqTrigPosRecord recordAt(int64_t counter)
{
    AcqTrigPosRecord r{};
    r.timeStamp[0] = static_cast<uint16_t>(counter);
    r.timeStamp[1] = static_cast<uint16_t>(counter >> 16);
    r.timeStamp[2] = static_cast<uint16_t>(counter >> 32);
    return r;
}

// Puts back the global synchronisation record, the renewal age and the TZ variable after each
// test, because the tests overwrite them and they belong to the whole process.
class TimeStamps : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = trevanishAcqData;
        savedAge_ = acqSyncRequestSec;
        const char* tz = std::getenv("TZ");
        hadTz_ = tz != nullptr;
        // The text is copied because the pointer from getenv may no longer hold the old value once
        // setenv has replaced the variable. hadTz_ keeps an unset variable apart from an empty
        // one.
        if (hadTz_)
            tz_ = tz;
        // The absolute texts depend on the local zone, so it is fixed to UTC to make the expected
        // strings hold on every machine. The C library takes up the new value at tzset.
        setenv("TZ", "UTC0", 1);
        tzset();
    }
    void TearDown() override
    {
        trevanishAcqData = saved_;
        acqSyncRequestSec = savedAge_;
        if (hadTz_)
            setenv("TZ", tz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // Sets the synchronisation point as if it had just been made, with the request cleared. The
    // clock offset field is left as it was.
    static void syncAt(int32_t gmtSec, int64_t counter)
    {
        trevanishAcqData.syncGmtSec = gmtSec;
        trevanishAcqData.syncCounter = static_cast<uint64_t>(counter);
        trevanishAcqData.syncRequest = 0;
    }

private:
    TrevanishAcqData saved_{};
    int32_t savedAge_ = 0;
    bool hadTz_ = false;
    std::string tz_;
};

// The buffer is filled with '#' so that the length check depends on a terminator written by the
// conversion itself. The returned length must be strictly below TIME_STAMP_TEXT_SIZE, which leaves
// room for that terminator.
std::string absText(int32_t sec, double frac, unsigned digits)
{
    char buf[TIME_STAMP_TEXT_SIZE + 8];
    std::memset(buf, '#', sizeof buf);
    const TimeStamp ts{sec, frac};
    const int n = convertTimeStampAbsToASCII(buf, &ts, digits);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
    EXPECT_LT(n, TIME_STAMP_TEXT_SIZE);
    return buf;
}

std::string deltaText(int32_t sec, double frac, short style, unsigned digits)
{
    char buf[TIME_STAMP_TEXT_SIZE + 8];
    std::memset(buf, '#', sizeof buf);
    const TimeStamp ts{sec, frac};
    const int n = convertTimeStampDeltaToASCII(buf, &ts, style, digits);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
    EXPECT_LT(n, TIME_STAMP_TEXT_SIZE);
    return buf;
}

}  // namespace

// A stamp is the synchronisation second plus the count difference times 64 ns, minus the offset.
// With 0.9 s of counts and an offset of -0.3 the sum is 1.2 s, giving second 1001 and fraction
// 0.2.
TEST_F(TimeStamps, FrameCounterAgainstTheSynchronisationPoint)
{
    const int64_t sync = 10000000;
    const struct {
        int64_t syncCounter, frameCounter;
        double offset;
        int32_t gmtSec;
        double fracSec;
    } cases[] = {
        {sync, sync, 0.0, 1000, 0.0},
        {sync, sync - 1000, 0.0, 999, 1.0 - 64e-6},   // 1000 counts before: 64 us earlier
        {sync, sync + kCountsPerSecond, 0.25, 1000, 0.75},
        {sync, sync + 3 * kCountsPerSecond / 2, 0.0, 1001, 0.5},
        {sync, sync, 1.5, 998, 0.5},
        {sync, sync - 5 * kCountsPerSecond / 2, 0.0, 997, 0.5},
        // The counter wrapped between the synchronisation and the frame, either way.
        {kWrap - 100, 100, 0.0, 1000, 200 * 6.4e-8},
        {100, kWrap - 900, 0.0, 999, 1.0 - 1000 * 6.4e-8},
        // A negative trigger-point time carries the fraction past 1.
        {sync, sync + 9 * kCountsPerSecond / 10, -0.3, 1001, 0.2},
    };
    for (const auto& c : cases) {
        syncAt(1000, c.syncCounter);
        const AcqTrigPosRecord r = recordAt(c.frameCounter);
        TimeStamp ts{};
        calcTimeStamp(&r, &ts, c.offset);
        EXPECT_EQ(ts.gmtSec, c.gmtSec) << c.frameCounter << " offset " << c.offset;
        EXPECT_NEAR(ts.fracSec, c.fracSec, 1e-9) << c.frameCounter << " offset " << c.offset;
        // The fraction stays in [0, 1) even for a frame before the synchronisation: 64 us earlier
        // is second 999 with 0.999936, not second 1000 with a negative fraction.
        EXPECT_GE(ts.fracSec, 0.0);
        EXPECT_LT(ts.fracSec, 1.0);
    }
}

TEST_F(TimeStamps, SynchronisesOnlyWhenRequested)
{
    raxInit();
    AcqTrigPosRecord latched{};
    // Reads the trigger record beforehand, so that the counter stored by the synchronisation below
    // can be compared with it.
    trigHwRead(0, &latched);

    // With no request pending, the recognisable values 5 and 77 must survive the call.
    trevanishAcqData = TrevanishAcqData{3600, 5, 77, 0};
    acqSyncTimeStamp(0);
    EXPECT_EQ(trevanishAcqData.syncGmtSec, 5);
    EXPECT_EQ(trevanishAcqData.syncCounter, 77u);

    trevanishAcqData.syncRequest = 1;
    // The instrument's clock, not time(), which may still read the previous second.
    const int64_t before = realTimeSeconds();
    acqSyncTimeStamp(0);
    const int64_t after = realTimeSeconds();
    EXPECT_EQ(trevanishAcqData.syncRequest, 0);
    // The clock may tick during the call, so the stored second is only bracketed by the two
    // readings. It includes the offset of 3600 s held in the record.
    EXPECT_GE(trevanishAcqData.syncGmtSec, before + 3600);
    EXPECT_LE(trevanishAcqData.syncGmtSec, after + 3600);
    EXPECT_EQ(trevanishAcqData.syncCounter, timeStampCounter(&latched));
}

TEST_F(TimeStamps, RenewalRequestedOnceTheSynchronisationIsOld)
{
    acqSyncRequestSec = 600;
    // The stored second already contains the offset, so the present time needs it too before an
    // age can be set up. The ages of 60 s and 3600 s lie far from the limit of 600 s, so a tick in
    // between does not matter.
    const int32_t now = static_cast<int32_t>(std::time(nullptr)) - 120;   // the offset is -120
    trevanishAcqData = TrevanishAcqData{-120, now - 60, 0, 0};
    acqSyncTimeStampEval(0);
    EXPECT_EQ(trevanishAcqData.syncRequest, 0) << "a minute old";
    trevanishAcqData.syncGmtSec = now - 3600;
    acqSyncTimeStampEval(0);
    EXPECT_EQ(trevanishAcqData.syncRequest, 1) << "an hour old";
}

TEST_F(TimeStamps, DifferencesTakeTheSignOfTheSeconds)
{
    const struct {
        TimeStamp a, b, d;
    } cases[] = {
        {{10, 0.25}, {9, 0.75}, {0, 0.5}},
        {{9, 0.75}, {10, 0.25}, {0, -0.5}},
        {{12, 0.75}, {10, 0.25}, {2, 0.5}},
        {{10, 0.25}, {12, 0.75}, {-2, -0.5}},
        {{9, 0.75}, {12, 0.25}, {-2, -0.5}},
        {{12, 0.25}, {9, 0.75}, {2, 0.5}},
    };
    for (const auto& c : cases) {
        TimeStamp d{};
        calcTimeStampDelta(&c.a, &c.b, &d);
        EXPECT_EQ(d.gmtSec, c.d.gmtSec) << c.a.gmtSec << " - " << c.b.gmtSec;
        EXPECT_DOUBLE_EQ(d.fracSec, c.d.fracSec) << c.a.gmtSec << " - " << c.b.gmtSec;
    }

    TimeStamp t{1047000000, 0.125};
    // Source and destination are the same object, so the conversions must work in place. Going to
    // GMT subtracts the offset, hence -7200 adds two hours.
    calcTtimeStampGmtToLocal(&t, &t, 3600);
    EXPECT_EQ(t.gmtSec, 1047003600);
    EXPECT_EQ(t.fracSec, 0.125);
    calcTtimeStampLocalToGmt(&t, &t, -7200);
    EXPECT_EQ(t.gmtSec, 1047010800);
}

TEST_F(TimeStamps, StoredPerFrameOnTheWaveform)
{
    WfmFacade wfm(4u);   // a segmented set of four frames
    const TimeStamp in{1047000000, 0.375};
    wfmSetTimeStamp(&wfm, &in, 3);
    TimeStamp out{};
    wfmGetTimeStamp(&wfm, &out, 3);
    EXPECT_EQ(out.gmtSec, in.gmtSec);
    EXPECT_EQ(out.fracSec, in.fracSec);
    // Frame 2 was not written. Because `out` still holds the valid stamp of frame 3, the NaN can
    // only come from this read.
    wfmGetTimeStamp(&wfm, &out, 2);
    EXPECT_TRUE(std::isnan(out.fracSec));
    char buf[TIME_STAMP_TEXT_SIZE];
    convertTimeStampAbsToASCII(buf, &out, 3);
    EXPECT_STREQ(buf, "timestamp not available");
}

// The digit count is raised to a group of three, and 0 or more than 12 gives 12. Rounding happens
// at the twelfth digit and the text is then cut: 0.123456789012 shows 456, not 457, at six digits,
// while 0.9999999999996 carries into the seconds even at three. The carry from 2147483647 needs
// more than 32 bits.
TEST_F(TimeStamps, AbsoluteText)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        int32_t sec;
        double frac;
        unsigned digits;
        const char* text;
    } cases[] = {
        {1047000000, 0.123456789012, 1, "07 Mar 2003 01:20:00.123"},
        {1047000000, 0.123456789012, 3, "07 Mar 2003 01:20:00.123"},
        {1047000000, 0.123456789012, 4, "07 Mar 2003 01:20:00.123 456"},
        {1047000000, 0.123456789012, 9, "07 Mar 2003 01:20:00.123 456 789"},
        {1047000000, 0.123456789012, 12, "07 Mar 2003 01:20:00.123 456 789 012"},
        {1047000000, 0.123456789012, 0, "07 Mar 2003 01:20:00.123 456 789 012"},
        {1047000000, 0.123456789012, 40, "07 Mar 2003 01:20:00.123 456 789 012"},
        // Rounds up to a whole second: the seconds carry.
        {1047000059, 0.9999999999996, 3, "07 Mar 2003 01:21:00.000"},
        {1047000059, 0.9999999999996, 6, "07 Mar 2003 01:21:00.000 000"},
        {2147483647, 0.9999999999996, 3, "19 Jan 2038 03:14:08.000"},
        {-2147483647 - 1, 0.5, 3, "13 Dec 1901 20:45:52.500"},
        {1047000000, nan, 3, "timestamp not available"},
        {1047000000, makeDoubleNAN(), 12, "timestamp not available"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(absText(c.sec, c.frac, c.digits), c.text) << c.sec << " " << c.frac << " " << c.digits;
}

TEST_F(TimeStamps, AbsoluteTextInLocalTime)
{
    setenv("TZ", "EST5", 1);
    tzset();
    EXPECT_EQ(absText(1047000000, 0.5, 3), "06 Mar 2003 20:20:00.500");
    TimeStamp local{};
    const TimeStamp gmt{1047000000, 0.5};
    // The offset is added to the seconds before the text conversion applies the zone, so the two
    // shifts add up: five hours back and one forward.
    calcTtimeStampGmtToLocal(&gmt, &local, 3600);
    EXPECT_EQ(absText(local.gmtSec, local.fracSec, 3), "06 Mar 2003 21:20:00.500");
}

// The long form counts years of 365 days, then days: 2147483648 s is 24855 days and 03:14:08, and
// 24855 = 68 x 365 + 35. That magnitude does not fit in an int32_t. When the seconds are 0, the
// minus sign comes from the fraction alone.
TEST_F(TimeStamps, DifferenceText)
{
    const struct {
        int32_t sec;
        double frac;
        short style;
        unsigned digits;
        const char* text;
    } cases[] = {
        {0, -0.5, 0, 3, "-00:00:00.500"},
        {0, 0.5, 0, 3, "00:00:00.500"},
        {-3661, -0.25, 0, 6, "-01:01:01.250 000"},
        {359999, 0.25, 0, 3, "99:59:59.250"},
        {360000, 0.0, 0, 3, "000:004 04:00:00.000"},   // 100 hours: the long form
        {359999, 0.9999999999996, 0, 3, "000:004 04:00:00.000"},   // carried into it
        {61, 0.0, 1, 3, "000:000 00:01:01.000"},
        {2 * 31536000 + 3 * 86400 + 4 * 3600 + 5 * 60 + 6, 0.5, 2, 1, "002:003 04:05:06.500"},
        {-2147483647 - 1, -0.123456789012, 0, 12, "-068:035 03:14:08.123 456 789 012"},
        {5, std::numeric_limits<double>::quiet_NaN(), 0, 3, "timestamp not available"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deltaText(c.sec, c.frac, c.style, c.digits), c.text)
            << c.sec << " " << c.frac << " style " << c.style << " digits " << c.digits;
}
