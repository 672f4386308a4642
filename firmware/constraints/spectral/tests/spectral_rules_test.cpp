#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "constraints/spectral/spectral_constraints.h"
#include "constraints/spectral/spectral_support.h"
#include "mathmeas/compiler/mathmeas_constraint_utils.h"

namespace {

using namespace spectral;

constexpr uint32_t kRectangular = 0x009EC004u, kHanning = 0x009DC004u, kFlattop = 0x009D0004u;

TEST(SpectralWindow, EveryListedWindowHasAFactorAndAnythingElseNone)
{
    const struct {
        uint32_t window;
        double factor;
    } cases[] = {
        {kRectangular, 0.89}, {0x009D8004u /*hamming*/, 1.3},        {kHanning, 1.44},
        {0x00AE4004u /*Kaiser-Bessel*/, 1.67}, {0x009C4004u /*Blackman-Harris*/, 1.8},
        {0x009D4004u /*Gaussian*/, 2.0}, {0x00AE8004u /*exponential*/, 2.4}, {kFlattop, 3.75},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(windowBinWidth(c.window), c.factor) << std::hex << c.window;
    for (uint32_t other : {0u, kOn, kScaleDb})
        EXPECT_EQ(windowBinWidth(other), 0.0) << std::hex << other;
}

TEST(SpectralFftTable, LengthsAscendAndEndAtTheLargest)
{
    EXPECT_EQ(kFftLengthTable[0], 2000);
    EXPECT_EQ(kFftLengthTable[kFftLengths - 1], kFftLengthMax);
    for (int i = 1; i < kFftLengths; ++i)
        EXPECT_LT(kFftLengthTable[i - 1], kFftLengthTable[i]);
    EXPECT_TRUE(isFftLength(625000));
    EXPECT_FALSE(isFftLength(2048000));
}

// At 1 GS/s a width of n ns is n samples.
constexpr double kRate = 1e9;
constexpr double kNyquist = kRate / 2;
constexpr double kBin = 1.0;   // window factor: resolution bandwidth = 1 / width

struct GateCase {
    const char* what;
    int32_t samples;       // requested width
    int32_t oldSamples;    // check-point width
    int32_t fft;
    double centre;
    int32_t expectFft;
    uint32_t expectError;
};

void checkGate(const GateCase& c, double maxGate = 1.0)
{
    SCOPED_TRACE(c.what);
    GateResult r{};
    ASSERT_TRUE(gateFromWidth(c.samples / kRate, c.oldSamples / kRate, c.fft, c.centre, maxGate, kRate, kBin, &r));
    EXPECT_EQ(r.fftLength, c.expectFft);
    EXPECT_EQ(r.error, c.expectError);
    const double samples = std::floor(r.width * kRate + 0.5);
    EXPECT_DOUBLE_EQ(r.resBW, kBin / r.width);
    EXPECT_DOUBLE_EQ(r.ratio, r.fftLength / samples);
}

TEST(SpectralGateWidth, OneSampleAboveEightyPercentDoublesWhenTheDoubleIsALength)
{
    const GateCase cases[] = {
        {"2000 -> 4000", 1601, 1600, 2000, 1e8, 4000, 0},
        {"5000 -> 10000", 4001, 4000, 5000, 1e8, 10000, 0},
        {"125000 -> 250000", 100001, 100000, 125000, 1e8, 250000, 0},
        {"1000000 -> 2000000", 800001, 800000, 1000000, 1e8, 2000000, 0},
        {"2048000 is no length", 819201, 819200, 1024000, 1e8, 1024000, 0},
        {"2500000 is no length", 1000001, 1000000, 1250000, 1e8, 1250000, 0},
        {"beyond 2000000", 1280001, 1280000, 1600000, 1e8, 1600000, 0},
        {"at 80 % exactly, unchanged width", 1600, 1600, 2000, 1e8, 4000, 0},
        {"below 80 %, unchanged width", 1599, 1599, 2000, 1e8, 2000, 0},
        {"far beyond: first length holding it", 30000, 1000, 2000, 1e8, 40000, 0},
    };
    for (const GateCase& c : cases)
        checkGate(c);
}

TEST(SpectralGateWidth, NarrowingHalvesNearNyquistElsewhereDropsOnlyAtFifteenPercent)
{
    const double bin = kRate / 64000;   // one bin of a 64000-point FFT
    const GateCase cases[] = {
        {"near Nyquist, 31 %: halves", 20000, 40000, 64000, kNyquist - 1000, 32000, 0},
        {"near Nyquist, 15 %: only halves", 9600, 40000, 64000, kNyquist - 1000, 32000, 0},
        {"near Nyquist, edge of the band", 9600, 40000, 64000, kNyquist - 1333, 32000, 0},
        {"just outside the band", 9600, 40000, 64000, kNyquist - 1400, 16000, 0},
        {"elsewhere, 31 %: kept", 20000, 40000, 64000, 4 * bin, 64000, 0},
        {"elsewhere, 18.75 %: kept", 12000, 40000, 64000, 4 * bin, 64000, 0},
        {"elsewhere, 15 %: smallest holding it", 9600, 40000, 64000, 4 * bin, 16000, 0},
        // The centre's bin does not choose the rule: an odd bin away from
        // Nyquist takes the smallest sufficient length as an even one does.
        {"odd bin, 18.75 %: kept", 12000, 40000, 64000, 3 * bin, 64000, 0},
        {"odd bin, 15 %: smallest holding it", 9600, 40000, 64000, 3 * bin, 16000, 0},
    };
    for (const GateCase& c : cases)
        checkGate(c);
}

TEST(SpectralGateWidth, WidthIsClampedToWhatTheRecordAndTheLongestFftHold)
{
    const GateCase cases[] = {
        {"below 49 samples", 10, 1000, 2000, 1e8, 2000, errGateShort},
        {"above the record", 9000, 1000, 2000, 1e8, 8000, errGateLong},
    };
    checkGate(cases[0]);
    checkGate(cases[1], 5000 / kRate);   // a 5000-sample record

    GateResult r{};
    ASSERT_TRUE(gateFromWidth(10 / kRate, 1000 / kRate, 2000, 1e8, 1.0, kRate, kBin, &r));
    EXPECT_DOUBLE_EQ(r.width, 49 / kRate);
    ASSERT_TRUE(gateFromWidth(9000 / kRate, 1000 / kRate, 2000, 1e8, 5000 / kRate, kRate, kBin, &r));
    EXPECT_DOUBLE_EQ(r.width, 5000 / kRate);
    // The longest FFT holds 1.6 M samples.
    ASSERT_TRUE(gateFromWidth(3e6 / kRate, 1000 / kRate, 2000, 1e8, 1.0, kRate, kBin, &r));
    EXPECT_DOUBLE_EQ(r.width, 1.6e6 / kRate);
    EXPECT_EQ(r.fftLength, 2000000);
    // A width between samples lands on the nearer one.
    ASSERT_TRUE(gateFromWidth(1000.4 / kRate, 1000 / kRate, 2000, 1e8, 1.0, kRate, kBin, &r));
    EXPECT_DOUBLE_EQ(r.width, 1000 / kRate);
    // A record shorter than 49 samples holds no gate: nothing changes.
    EXPECT_FALSE(gateFromWidth(1000 / kRate, 1000 / kRate, 2000, 1e8, 40 / kRate, kRate, kBin, &r));
}

// Calls spectralGatePosition as the constraint manager would.
struct GatePositionCall {
    std::vector<dbmsParameterChangeNoticeType> notices;
    double position[4] = {};
    double second[4] = {};
    uint32_t lock[4] = {kOff, kOff, kOff, kOff};
    double duration = 10e-6;
    double width[4] = {2e-6, 2e-6, 2e-6, 2e-6};
    double rate = kRate;
    double start = 0.0;

    int32_t run()
    {
        int32_t count = static_cast<int32_t>(notices.size());
        void* args[] = {&count, notices.data(), position, second, lock, &duration, width, &rate, &start};
        return spectralGatePosition(9, args);
    }
};

constexpr uint32_t kGatePosition = 0x01094060u;

TEST(SpectralGatePosition, RoundsToTheGridAndKeepsTheGateInTheRecord)
{
    // Record 0-10 us, gate 2 us: the centre lies within [1 us, 9 us].
    struct Case {
        const char* what;
        double position;
        double expect;
    };
    const Case cases[] = {
        {"before the record", -3e-6, 1e-6},
        {"at the low end", 1e-6, 1e-6},
        {"half a gate from the start", 0.5e-6, 1e-6},
        {"beyond the record", 9.5e-6, 9e-6},
        {"between samples, nearer below", 5.0004e-6, 5000 / kRate},
        {"between samples, nearer above", 5.0006e-6, 5001 / kRate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GatePositionCall call;
        call.notices = {{kGatePosition, 1}};
        call.position[1] = c.position;
        call.position[2] = 42.0;   // not notified: untouched
        ASSERT_EQ(call.run(), 0);
        EXPECT_NEAR(call.position[1], c.expect, 1e-18);
        EXPECT_EQ(call.position[2], 42.0);
    }
}

TEST(SpectralGatePosition, GateLongerThanTheRecordLeavesThePositionAlone)
{
    GatePositionCall call;
    call.notices = {{kSampleRate, -1}};
    call.width[0] = 12e-6;             // lo = 6 us > hi = 4 us
    call.position[0] = 3.3e-6;
    call.position[3] = 20e-6;          // marked by the sample rate: clamped
    ASSERT_EQ(call.run(), 0);
    EXPECT_EQ(call.position[0], 3.3e-6);
    EXPECT_NEAR(call.position[3], 9e-6, 1e-18);
}

TEST(SpectralGatePosition, LockedMathsTakePositionAndWidth)
{
    GatePositionCall call;
    call.notices = {{kGatePosition, 1}};
    call.lock[0] = kOn;   // math 2 follows math 1
    call.lock[1] = kOn;   // math 3 follows math 2
    call.position[1] = 4e-6;
    call.second[1] = 2e-6;
    ASSERT_EQ(call.run(), 0);
    for (int m : {0, 1, 2}) {
        EXPECT_NEAR(call.position[m], 4e-6, 1e-18) << m;
        EXPECT_EQ(call.second[m], 2e-6) << m;
    }
    EXPECT_EQ(call.position[3], 0.0);
}

}  // namespace
