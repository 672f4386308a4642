#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "diagnostics/mask_autoset.h"
#include "diagnostics/mask_autoset_params.h"
#include "diagnostics/statware.h"
#include "hit_array_fixture.h"
#include "masks/standard_masks.h"

namespace {

constexpr uint32_t OFF = 0x00264004;
constexpr int32_t kOc1 = 1, kE1 = 6, kDs1 = 18, kDs3 = 22;

template <typename T>
T field(int32_t mask, int32_t f)
{
    T v{};
    rd_stan_mask_field(mask, f, &v);
    return v;
}

// The screen row (50 a division, 256 at the centre) of a voltage at scale V and
// centre voltage E.
double rowOf(double volts, double V, double E) { return 256.0 + (volts - E) / V * 50.0; }
// The mask's row for a level in mask units: its vertical extent spans 6 divisions.
double maskRow(int32_t mask, float level)
{
    const float bottom = field<float>(mask, stanFieldYMin), top = field<float>(mask, stanFieldYMax);
    return ((level - top) * 6.0 / (top - bottom) + 3.0) * 50.0 + 256.0;
}
// The record point where the mask wants its reference (field 10), at scale D with
// the data at H.
double maskPoint(int32_t mask, double H, double D)
{
    const double q = field<double>(mask, stanFieldTimePerDiv) / D;
    const float ref = field<float>(mask, stanFieldHorzRef);
    const float left = field<float>(mask, stanFieldXMin), right = field<float>(mask, stanFieldXMax);
    const double divisions = (ref - (left + right) / 2.0) / ((right - left) / (q * 10.0));
    return (divisions * 50.0 + 250.0) / (H / D);
}

int16_t code(double volts, double V, double E) { return static_cast<int16_t>(std::lround((volts - E) / V * 6400.0)); }

// A pulse from base to top volts: a linear rise over points rise..rise+5, the top
// until fall, a linear fall over 5 points.
std::vector<int16_t> pulse(double base, double top, int32_t rise, int32_t fall, double V, double E)
{
    std::vector<int16_t> r(AUTOSET_RECLEN);
    for (int32_t i = 0; i < AUTOSET_RECLEN; ++i) {
        double v = base;
        if (i >= rise && i < rise + 5)
            v = base + (top - base) * (i - rise) / 5.0;
        else if (i >= rise + 5 && i < fall)
            v = top;
        else if (i >= fall && i < fall + 5)
            v = top - (top - base) * (i - fall) / 5.0;
        r[i] = code(v, V, E);
    }
    return r;
}

class MaskAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        invertY = OFF;
        doingMaskOffsetAdjust = 0;
        maskTopLevel = maskBaseLevel = 0.0f;
    }
    void TearDown() override { doingMaskOffsetAdjust = 0; }
};

TEST(MaskAutosetRecordTest, LongRecordsAreReducedToFiveHundredPoints)
{
    std::vector<int16_t> r(1000);
    for (int32_t i = 0; i < 1000; ++i)
        r[i] = static_cast<int16_t>(i * 3 - 1500);
    ASSERT_EQ(compressRecord(r.data(), 1000), 0);
    for (int32_t i = 0; i < AUTOSET_RECLEN; ++i)
        ASSERT_EQ(r[i], (2 * i) * 3 - 1500) << i;

    std::vector<int16_t> s(2500);
    for (int32_t i = 0; i < 2500; ++i)
        s[i] = static_cast<int16_t>((i % 7) * 1000 - 2000 + (i / 5) % 3);
    std::vector<int16_t> expected(AUTOSET_RECLEN);
    for (int32_t i = 0; i < AUTOSET_RECLEN; ++i) {
        int32_t sum = 0;
        for (int32_t j = 0; j < 5; ++j)
            sum += s[5 * i + j];
        expected[i] = static_cast<int16_t>((sum + 2) / 5);
    }
    ASSERT_EQ(compressRecord(s.data(), 2500), 0);
    for (int32_t i = 0; i < AUTOSET_RECLEN; ++i)
        ASSERT_EQ(s[i], expected[i]) << i;

    std::vector<int16_t> t(750, 5);
    EXPECT_EQ(compressRecord(t.data(), 750), 1);
    EXPECT_EQ(compressRecord(t.data(), 499), 1);
    EXPECT_EQ(t[0], 5);
}

TEST(MaskAutosetRecordTest, HorizontalReferenceWrapsByThePatternPeriod)
{
    struct Case {
        double now, correction, period, expected;
    } cases[] = {
        {50.0, 8e-6, 2e-6, 10.0},      // -30 % with a 20 % step
        {50.0, -8e-6, 2e-6, 90.0},     // 130 %
        {50.0, 1e-6, 2e-6, 40.0},      // inside: unchanged
        {10.0, 2e-6, 4e-6, 30.0},      // -10 % with a 40 % step
    };
    for (const Case& c : cases)
        EXPECT_NEAR(maskAutosetWrapReference(c.now, c.correction, c.period, 1e-6), c.expected, 1e-9) << c.correction;
}

TEST_F(MaskAnalysisTest, PresetPulseMaskPlacesTheFirstRisingEdgeAndFollowsTheBaseLine)
{
    const float V = field<float>(kE1, stanFieldVertScale), F = field<float>(kE1, stanFieldVertOffset);
    const double H = field<double>(kE1, stanFieldTimePerDiv);
    // The preset: scale field 5, position -(field 6 / field 5), offset 0.
    const double E = 0.0 + (F / V) * V;
    struct Case {
        double base;
        uint8_t adjust;
        double expectedOffset;
    } cases[] = {{0.0, 0, F}, {0.0, 1, F}, {0.2, 1, F + 0.2}, {0.2, 0, F}};
    for (const Case& c : cases) {
        doingMaskOffsetAdjust = c.adjust;
        std::vector<int16_t> r = pulse(c.base, c.base + 3.0, 130, 330, V, E);
        ASSERT_EQ(stanMaskAutoset(MASK_AUTOSET_FRESH, kE1, r.data(), H, V, E, H), MASK_AUTOSET_DONE) << c.base;
        EXPECT_DOUBLE_EQ(stanMaskAutosetResults(0), V);
        EXPECT_NEAR(stanMaskAutosetResults(1), c.expectedOffset, 0.001) << c.base;
        // The crossing level (field 9) at the applied offset, on the linear edge.
        const double level = field<float>(kE1, stanFieldRefLevel) - F + stanMaskAutosetResults(1);
        const double crossing = 130.0 + 5.0 * (level - c.base) / 3.0;
        EXPECT_NEAR(stanMaskAutosetResults(2), (crossing - maskPoint(kE1, H, H)) * H / 50.0, 0.02 * H / 50.0);
        EXPECT_DOUBLE_EQ(stanMaskAutosetResults(4), 1.0 / field<double>(kE1, stanFieldBitRate));
    }
    // The board's sine never reaches the crossing level: no usable signal.
    std::vector<int16_t> sine(AUTOSET_RECLEN);
    for (int32_t i = 0; i < AUTOSET_RECLEN; ++i)
        sine[i] = code(0.6 * std::sin(2.0 * M_PI * i / 75.0), V, E);
    EXPECT_EQ(stanMaskAutoset(MASK_AUTOSET_FRESH, kE1, sine.data(), H, V, E, H), MASK_AUTOSET_NO_SIGNAL);
}

// The iterative fit: the first pass gives the scale and the base row, the second
// (after the scale was applied) the offset and the placement. The signal's top and
// base then sit on the mask's top and base rows.
TEST_F(MaskAnalysisTest, DroopingPulseMaskFitsItsTopAndBaseToTheMaskRows)
{
    const double H = field<double>(kDs1, stanFieldTimePerDiv);
    const double V = 0.5, E = 1.5, base = 0.0, top = 3.0;
    std::vector<int16_t> r = pulse(base, top, 150, 280, V, E);
    ASSERT_EQ(stanMaskAutoset(MASK_AUTOSET_FRESH, kDs1, r.data(), H, V, E, H), -2);
    const double scale = stanMaskAutosetResults(0);
    const float maskTop = field<float>(kDs1, stanFieldVertBasis), maskBase = field<float>(kDs1, stanFieldVertOffsetBasis);
    EXPECT_NEAR((top - base) / scale * 50.0, maskRow(kDs1, maskTop) - maskRow(kDs1, maskBase), 0.5);

    for (double applied : {scale, scale * 1.1}) {   // the channel may round the scale
        maskBaseLevel = 0.0f;
        autosetResults[0] = scale;
        autosetResults[1] = maskRow(kDs1, maskBase);
        std::vector<int16_t> again = r;
        ASSERT_EQ(stanMaskAutoset(-2, kDs1, again.data(), H, applied, E, H), MASK_AUTOSET_DONE);
        const double offset = stanMaskAutosetResults(1);
        EXPECT_NEAR(rowOf(base, applied, offset), 256.0 + (maskRow(kDs1, maskBase) - 256.0) * scale / applied, 0.01);
        EXPECT_NEAR(stanMaskAutosetResults(0), applied, 1e-6);
        EXPECT_DOUBLE_EQ(stanMaskAutosetResults(4), 16.0 / field<double>(kDs1, stanFieldBitRate));
    }
    // Without the offset adjustment the base is taken as 0 V: a signal wholly below
    // it has its top not above its base, nothing to fit.
    std::vector<int16_t> level(AUTOSET_RECLEN, code(-1.0, V, 0.0));
    EXPECT_EQ(stanMaskAutoset(MASK_AUTOSET_FRESH, kDs1, level.data(), H, V, 0.0, H), MASK_AUTOSET_NO_SIGNAL);
}

// Peak-aligned pulse masks place the middle of the smoothed peak; one found within
// four points of either end is no usable signal.
TEST_F(MaskAnalysisTest, PeakAlignedMaskPlacesThePeakAndRefusesOneAtTheRecordEnds)
{
    const float V = field<float>(kDs3, stanFieldVertScale), F = field<float>(kDs3, stanFieldVertOffset);
    const double H = field<double>(kDs3, stanFieldTimePerDiv);
    const double E = F;
    struct Case {
        int32_t spike;
        int16_t result;
        int32_t peak;
    } cases[] = {{250, MASK_AUTOSET_DONE, 250}, {10, MASK_AUTOSET_DONE, 10}, {492, MASK_AUTOSET_DONE, 495},
                 {493, MASK_AUTOSET_NO_SIGNAL, 496}, {499, MASK_AUTOSET_NO_SIGNAL, 499}};
    for (const Case& c : cases) {
        std::vector<int16_t> r(AUTOSET_RECLEN, code(0.0, V, E));
        r[c.spike] = code(3.0, V, E);
        EXPECT_EQ(find_max_wfm_location(r.data()), c.peak) << c.spike;
        EXPECT_EQ(stanMaskAutoset(MASK_AUTOSET_FRESH, kDs3, r.data(), H, V, E, H), c.result) << c.spike;
        if (c.result == MASK_AUTOSET_DONE) {
            EXPECT_NEAR(stanMaskAutosetResults(2), (c.peak - maskPoint(kDs3, H, H)) * H / 50.0, 1e-3 * H / 50.0);
            EXPECT_DOUBLE_EQ(stanMaskAutosetResults(4), 6.0 / field<double>(kDs3, stanFieldBitRate));
        }
    }
}

// An NRZ eye in the hit array: top and base inside the eye opening, then the scale
// and offset that put them on the mask's top and base rows.
TEST_F(MaskAnalysisTest, EyeMaskFitsTheEyeOpeningToTheMask)
{
    const double UI = 1.0 / field<double>(kOc1, stanFieldBitRate);
    const double H = UI / 4.0;   // 200 columns a unit interval
    const double D = getStanMaskTimePerDiv(kOc1);
    const double V = 0.1, E = 0.02;
    HitArray hits;
    hits.add(0, 499, 60, 20);
    hits.add(0, 499, 140, 20);
    hits.add(0, 499, 135, 2);    // moves the mean of the top, not its mode
    for (int32_t l = 61; l < 140; ++l) {
        hits.add(145, 155, l, 3);
        hits.add(345, 355, l, 3);
    }
    ASSERT_EQ(stanMaskAutoset(MASK_AUTOSET_FRESH, kOc1, nullptr, H, V, E, D), -1);
    const double topMean = (140.0 * 20 + 135.0 * 2) / 22.0;
    const double topVolts = (topMean - 100.0) / 25.0 * V + E, baseVolts = (60.0 - 100.0) / 25.0 * V + E;
    EXPECT_NEAR(maskTopLevel, topVolts, 0.01 * V);
    EXPECT_NEAR(maskBaseLevel, baseVolts, 0.01 * V);
    const double scale = stanMaskAutosetResults(0);
    const float maskTop = field<float>(kOc1, stanFieldVertBasis), maskBase = field<float>(kOc1, stanFieldVertOffsetBasis);
    EXPECT_NEAR((maskTopLevel - maskBaseLevel) / scale * 50.0, maskRow(kOc1, maskTop) - maskRow(kOc1, maskBase), 0.01);
    EXPECT_NEAR(stanMaskAutosetResults(2), (150.0 - maskPoint(kOc1, H, D)) * H / 50.0, 1e-3 * H);

    ASSERT_EQ(stanMaskAutoset(-1, kOc1, nullptr, H, scale, E, D), MASK_AUTOSET_DONE);
    const double offset = stanMaskAutosetResults(1);
    EXPECT_NEAR(rowOf(maskBaseLevel, scale, offset), maskRow(kOc1, maskBase), 0.01);
    EXPECT_NEAR(rowOf(maskTopLevel, scale, offset), maskRow(kOc1, maskTop), 0.01);

    // No hits at all: no eye.
    HitArray empty;
    EXPECT_EQ(stanMaskAutoset(MASK_AUTOSET_FRESH, kOc1, nullptr, H, V, E, D), MASK_AUTOSET_NO_SIGNAL);
}

}  // namespace

namespace {

using namespace maskAutosetIds;

// The preset's trigger from the E1 row (extent -0.6 to 3.6, nominal 3 V); a line
// code the preset has no level for is no usable signal, not a fault.
TEST(MaskAutosetTriggerTest, PresetTriggerFollowsTheTypeAndLineCode)
{
    constexpr uint32_t kOtherForm = 0;
    struct Case {
        uint32_t type, code, form;
        bool ok, level, thresholds;
        float value;
    } cases[] = {
        {TRIGedge, MASKcodeManch, kOtherForm, true, true, false, 1.5f},
        {TRIGlogic, MASKcodeHDB3, kOtherForm, true, false, false, 0.0f},
        {TRIGpulse, MASKcodeHDB3, kOtherForm, true, false, false, 0.0f},
        {TRIGvideoType, MASKcodeHDB3, kOtherForm, true, false, false, 0.0f},
        {TRIGcomm, MASKcodeHDB3, TRIGeyeDiagram, true, true, false, 1.5f},
        {TRIGcomm, MASKcodeB8ZS, kOtherForm, true, false, true, 1.5f},
        {TRIGserial, MASKcodeAMI, kOtherForm, true, false, true, 1.5f},
        {TRIGserial, MASKcodeNRZ, kOtherForm, true, true, false, 1.5f},
        {TRIGcomm, MASKcodeMLT3, kOtherForm, true, true, false, -0.6f + 0.75f * 4.2f},
        {TRIGcomm, MASKcodeManch, TRIGeyeDiagram, false, false, false, 0.0f},
        {TRIGserial, MASKcodeManch, kOtherForm, false, false, false, 0.0f},
    };
    for (const Case& c : cases) {
        PresetTrigger t{};
        EXPECT_EQ(maskPresetTrigger(kE1, c.type, c.code, c.form, &t), c.ok) << c.type << " " << c.code;
        EXPECT_EQ(t.setsLevel, c.level) << c.type << " " << c.code;
        EXPECT_EQ(t.setsThresholds, c.thresholds) << c.type << " " << c.code;
        if (c.level) {
            EXPECT_NEAR(t.level, c.value, 1e-5);
        }
        if (c.thresholds) {
            EXPECT_NEAR(t.high, c.value, 1e-5);
            EXPECT_NEAR(t.low, -c.value, 1e-5);
        }
    }
}

}  // namespace
