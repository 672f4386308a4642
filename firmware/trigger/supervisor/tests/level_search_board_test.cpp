// The level searches and the comparator calibration against the simulated board's
// trigger model: the comparators see each channel's sine, so the bisections find
// its extremes, and the board's hysteresis back door narrows what they find.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "acq_trigger_sim.h"
#include "diagnostics/cal_const_store.h"
#include "front_end_sim.h"
#include "trig_test_board.h"
#include "trigger/comp_calibrator.h"
#include "trigger/cvx_comparator.h"
#include "trigger/level_search.h"
#include "trigger/trig_counters.h"
#include "trigger/trig_source.h"
#include "trigger/trig_status.h"
#include "trigger/trig_supervisor.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_factory.h"
#include "trigger_comparator_sim.h"
#include "trigger_sim.h"
#include "trigger_status_sim.h"

using namespace trigtest;

const auto* environment = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

namespace {

constexpr double kLsb = 1.0 / 4096.0;
constexpr double kTop = 0.5 + 2047.0 / 4096.0;   // 0.999755859375
constexpr double kBottom = 1.0 / 4096.0;         // 0.000244140625
// The board compares at whole A/D codes (25 a division, ten divisions over the DAC).
constexpr double kAdCode = 0.1 / 25.0;

// Channel k's extremes as fractions of the level DAC.
double extremeFraction(int channel, double sine) { return frontEndSimDivisions(channel, sine) / 10.0 + 0.5; }

class LevelSearchBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        acqTriggerSimInstall();
        triggerSimReset();
        triggerStatusSimReset();
        setupTrigSupervisor();
        ASSERT_EQ(triggerSimActive(), 1);
        // Chips at a tenth of the level DAC a division, so fractions read as divisions.
        for (int chip = 0; chip < 4; ++chip)
            for (int input = 0; input < 2; ++input)
                ASSERT_EQ(trigCompSimSetGain(chip, input, 0.1), 0);
        triggerIPCmaskRequest = levelcode::OFF;
        triggerIPCchangeLevels = levelcode::OFF;
        commTriggerSettleTime = levelcode::OFF;
    }
    void TearDown() override
    {
        triggerStatusSimReset();
        triggerSimSetHysteresis(0.0, 0.0);
        trigCompSimReset();
        triggerIPCmaskRequest = levelcode::OFF;
    }
    static int mainLevelCode(int element) { return dac(DAC_TrigLevel, element); }
};

TEST_F(LevelSearchBoard, SearchesEndAtTheExtremesOfWhatTriggers)
{
    // The line input fires at its zero crossings whatever the level: triggers always.
    EXPECT_DOUBLE_EQ(searchForLevel(trigcode::TRIGslopePositive, trigcode::LINEtrigSrc, 45), kTop);
    EXPECT_DOUBLE_EQ(findMinMaxPeak(1, trigcode::LINEtrigSrc, 45), kTop);
    // A silenced channel never triggers.
    ASSERT_EQ(triggerStatusSimSilence(0, 1), 0);
    selectSourceForTrigger(trigcode::WFMch1, 45, 47);
    EXPECT_DOUBLE_EQ(searchForLevel(trigcode::TRIGslopePositive, trigcode::WFMch1, 45), kBottom);
    EXPECT_DOUBLE_EQ(searchForLevel(trigcode::TRIGslopeNegative, trigcode::WFMch1, 45), kTop);
}

TEST_F(LevelSearchBoard, SearchesFindTheChannelsExtremesOnEitherEvent)
{
    struct Case {
        int channel;
        int32_t source;
        int32_t event;
    };
    const Case cases[] = {
        {0, trigcode::WFMch1, 45},
        {0, trigcode::WFMch1, 46},
        {2, trigcode::WFMch3, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        SCOPED_TRACE(c.event);
        const double top = extremeFraction(c.channel, 1.0);
        const double bottom = extremeFraction(c.channel, -1.0);
        ASSERT_GT(top - bottom, 0.3);   // a signal worth searching
        selectSourceForTrigger(c.source, c.event, 47);
        if (c.event == 46) {
            // The delayed event comes after a main one: main on the same channel's middle.
            selectSourceForTrigger(c.source, 45, 47);
            selectSlopeForTrigger(45, trigcode::TRIGslopePositive, c.source);
            setLevelForSource(c.source, 45, 0.5);
            selectDelayTrigTypeUsage(trigcode::TRIGdelayByTime, trigcode::USAGE_CALIBRATION);
        }
        EXPECT_NEAR(searchForLevel(trigcode::TRIGslopePositive, c.source, c.event), top, kAdCode);
        EXPECT_NEAR(searchForLevel(trigcode::TRIGslopeNegative, c.source, c.event), bottom, kAdCode);
        EXPECT_NEAR(findMinMaxPeak(1, c.source, c.event), top, kAdCode);
        EXPECT_NEAR(findMinMaxPeak(0, c.source, c.event), bottom, kAdCode);
    }
}

TEST_F(LevelSearchBoard, FiftyPercentLandsMidwayAndIsWrittenToTheDac)
{
    const double mid = (extremeFraction(0, 1.0) + extremeFraction(0, -1.0)) / 2.0;
    const double result = setLevelTo50Percent(trigcode::WFMch1, 45);
    EXPECT_NEAR(result, mid, kAdCode);
    EXPECT_DOUBLE_EQ(result, (triggerIPCrangeMax + triggerIPCrangeMin) / 2.0);
    EXPECT_GT(triggerIPCrangeMax, triggerIPCrangeMin);
    EXPECT_EQ(mainLevelCode(0), static_cast<int>(std::trunc(result * 4095.0)));
}

TEST_F(LevelSearchBoard, PercentLevelsSpanTheRangeAndTheDacSaturates)
{
    const double mid = setLevelTo50Percent(trigcode::WFMch1, 45);
    const double lo = triggerIPCrangeMin;
    const double hi = triggerIPCrangeMax;
    struct Case {
        int32_t percent;
        double expected;
    };
    const Case cases[] = {{0, lo}, {100, hi}, {50, mid}, {150, lo + 1.5 * (hi - lo)}, {-20, lo - 0.2 * (hi - lo)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        const double result = setLevelToPercent(trigcode::WFMch1, 45, c.percent);
        EXPECT_DOUBLE_EQ(result, c.expected);
        const double written = std::min(1.0, std::max(0.0, result));
        EXPECT_EQ(mainLevelCode(0), static_cast<int>(std::trunc(written * 4095.0)));
    }
    // 150 % of this signal's range lies above full scale: the DAC takes 1.0.
    ASSERT_GT(lo + 1.5 * (hi - lo), 1.0);
}

TEST_F(LevelSearchBoard, MaskRequestWithoutChangeLevelsKeepsTheSearchsLastLevel)
{
    triggerIPCmaskRequest = levelcode::ON;
    triggerIPCchangeLevels = levelcode::OFF;
    const double result = setLevelTo50Percent(trigcode::WFMch1, 45);
    // The last write of the negative search: its final test level, a step from the
    // lower result, not the midpoint.
    const int code = mainLevelCode(0);
    EXPECT_NE(code, static_cast<int>(std::trunc(result * 4095.0)));
    EXPECT_NEAR(code / 4095.0, triggerIPCrangeMin, 2.0 * kLsb);
    // Allowed to change the levels, the midpoint is written.
    triggerIPCchangeLevels = levelcode::ON;
    const double again = setLevelTo50Percent(trigcode::WFMch1, 45);
    EXPECT_EQ(mainLevelCode(0), static_cast<int>(std::trunc(again * 4095.0)));
}

TEST_F(LevelSearchBoard, HysteresisNarrowsTheFoundWindowByItsWidth)
{
    const double plainTop = findMinMaxPeak(1, trigcode::WFMch1, 45);
    const double plainBottom = findMinMaxPeak(0, trigcode::WFMch1, 45);
    triggerSimSetHysteresis(0.0, 0.8);   // 0.8 divisions: 0.08 of full scale
    EXPECT_NEAR(findMinMaxPeak(1, trigcode::WFMch1, 45), plainTop - 0.04, kAdCode);
    EXPECT_NEAR(findMinMaxPeak(0, trigcode::WFMch1, 45), plainBottom + 0.04, kAdCode);
    // The delayed comparator has its own DAC: untouched codes, same window.
    triggerSimSetHysteresis(0.001, 0.0);
    setHysteresis(0, 3000);   // main 1/2 only: 3 divisions
    setHysteresis(1, 0);
    EXPECT_NEAR(findMinMaxPeak(1, trigcode::WFMch1, 45), plainTop - 0.15, kAdCode);
    EXPECT_NEAR(findMinMaxPeak(1, trigcode::WFMch1, 46), plainTop, kAdCode);
}

// ---- the comparator's level searches

namespace {

constexpr uint32_t VERTbwFull = 0x00424004u;

// A lessee with a fixed setting and type.
class FixedLevel : public ITriggerLevel {
public:
    void hookup() override {}
    void activate() override {}
    void deactivate() override {}
    float getLevel() override { return 0.0f; }
    uint32_t getSource() override { return source; }
    uint32_t getCoupling() override { return trigenum::TRIGdc; }
    uint32_t getSlope() override { return trigenum::TRIGslopePositive; }
    int32_t getSequenceId() override { return TRIG_SEQ_MAIN; }
    int32_t getTypeId() override { return typeId; }
    int32_t getAllocationRule() override { return TRIG_ALLOC_MAIN; }
    void lostLease() override {}

    uint32_t source = trigenum::WFMch1;
    int32_t typeId = TRIG_TYPE_EDGE;
};

// The comparators' calibration constants made plain and matching the chips: a gain
// of 0.05 of the level DAC a division (within the constants' limits) and no offsets
// or hysteresis, so a DAC fraction f reads as (f - 0.5) x 20 divisions.
class ComparatorSearchBoard : public LevelSearchBoard {
protected:
    void SetUp() override
    {
        LevelSearchBoard::SetUp();
        for (int chip = 0; chip < 4; ++chip)
            for (int input = 0; input < 2; ++input)
                ASSERT_EQ(trigCompSimSetGain(chip, input, kGain), 0);
        for (int32_t id = 107; id <= 178; ++id) {
            if (id == 117 || id == 118)
                continue;
            const bool gain = id <= 115;
            ASSERT_TRUE(cc_setFloatById(id, gain ? kGain : 0.0f)) << id;
        }
        ASSERT_TRUE(cc_setFloatById(1060, kGain));
        ASSERT_TRUE(cc_setFloatById(1061, 0.0f));
        channels[0] = ChannelTriggerInfo{0, kVoltsPerDiv, 0, VERTbwFull, 1, 1};
        trigSetChannelInfo(channels);
        hardwareWas = trigHardwareReady;
        trigHardwareReady = true;
    }
    void TearDown() override
    {
        trigHardwareReady = hardwareWas;
        cc_toFactory();
        LevelSearchBoard::TearDown();
    }
    static constexpr float kVoltsPerDiv = 0.2f;
    static constexpr float kGain = 0.05f;
    ChannelTriggerInfo channels[4] = {};
    bool hardwareWas = false;
};

// Comparators are never destroyed: they stay reachable here.
CvxComparator& newComparator()
{
    static auto* made = new std::vector<CvxComparator*>();
    made->push_back(new CvxComparator());
    return *made->back();
}

}  // namespace

TEST_F(ComparatorSearchBoard, LineSearchesGiveZeroVoltsAndLeaveAutoTriggerAndHoldoffAlone)
{
    CvxComparator& line = newComparator();
    line.asLine();
    FixedLevel holder;
    holder.source = trigenum::LINEtrigSrc;
    line.setLessee(&holder);

    setGtl(GTL_AUTOTRIGEN, 1);
    for (int k = 0; k < 8; ++k)
        setBtl(BTL_HOBT, 5 + k, k);   // a holdoff no search would restore
    EXPECT_EQ(line.doInit50(TRIG_SEQ_MAIN, trigenum::LINEtrigSrc), 0.0);
    EXPECT_EQ(line.setLevel(TRIG_SEQ_MAIN, trigenum::LINEtrigSrc, 30), 0.0f);
    EXPECT_EQ(gtl(GTL_AUTOTRIGEN), 1);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(btl(BTL_HOBT, k), 5 + k) << "holdoff member " << k;
    line.setLessee(nullptr);
}

TEST_F(ComparatorSearchBoard, VideoInit50TakesThreeQuartersOfTheLowerPeakAndAnEdgeTheMidpoint)
{
    CvxComparator& alpha = newComparator();
    alpha.asAlpha();
    const double top = frontEndSimDivisions(0, 1.0) * kVoltsPerDiv;
    const double bottom = frontEndSimDivisions(0, -1.0) * kVoltsPerDiv;
    ASSERT_GT(top - bottom, 3.0 * kVoltsPerDiv);   // a signal worth searching
    const double tolerance = 1.5 * kAdCode * 10.0 * kVoltsPerDiv;

    FixedLevel edge;
    alpha.setLessee(&edge);
    EXPECT_NEAR(alpha.doInit50(TRIG_SEQ_MAIN, trigenum::WFMch1), (top + bottom) / 2.0, tolerance);

    FixedLevel video;
    video.typeId = static_cast<int32_t>(trigenum::TRIGvideoType);
    alpha.setLessee(&video);
    const double level = alpha.doInit50(TRIG_SEQ_MAIN, trigenum::WFMch1);
    EXPECT_NEAR(level, 0.75 * bottom, tolerance);
    // Far enough from the lower peak and the midpoint to tell them apart.
    ASSERT_GT(std::fabs(0.25 * bottom), 4.0 * tolerance);
    ASSERT_GT(std::fabs(0.75 * bottom - (top + bottom) / 2.0), 4.0 * tolerance);
    alpha.setLessee(nullptr);
}

// ---- the calibrator base

// Peaks served from a script instead of the hardware.
class ScriptedCalibrator : public AbstractCompCalibrator {
public:
    void calibrate() override {}
    double findPeak(int32_t flag) override
    {
        calls.push_back(flag);
        const double v = peaks[next % peaks.size()];
        ++next;
        return v;
    }
    std::vector<double> peaks;
    std::vector<int32_t> calls;
    size_t next = 0;
};

TEST(CompCalibrator, AverageOfFourPeaksFailsFromSixteenCountsOfSpread)
{
    struct Case {
        int32_t spreadCounts;
        bool passes;
    };
    for (const Case& c : {Case{0, true}, Case{15, true}, Case{16, false}}) {
        SCOPED_TRACE(c.spreadCounts);
        ScriptedCalibrator cal;
        const double base = 2000.0 / 4096.0;
        cal.peaks = {base, base + c.spreadCounts / 4096.0, base, base};
        const double mean = cal.findAveragePeak(1);
        EXPECT_EQ(cal.isPassing(), c.passes);
        EXPECT_NEAR(mean, 2000.0 + c.spreadCounts / 4.0, 1e-9);   // returned after a failure too
        EXPECT_EQ(cal.calls, (std::vector<int32_t>{1, 1, 1, 1}));
    }
}

TEST(CompCalibrator, GetMeasDerivesTheWindowsChangePerCode)
{
    // Window (min - max) of -1000 counts at 2400 and -700 at 3000: 300 counts for
    // 600 codes, the maximum falling 100 and the minimum rising 200.
    ScriptedCalibrator cal;
    const auto f = [](double counts) { return counts / 4096.0; };
    cal.peaks = {f(1000), f(1000), f(1000), f(1000), f(2000), f(2000), f(2000), f(2000),
                 f(1200), f(1200), f(1200), f(1200), f(1900), f(1900), f(1900), f(1900)};
    hystCharStruct record{};
    ASSERT_EQ(cal.getMeas(&record, 0), 1);
    EXPECT_NEAR(record.gain, 2.0, 1e-9);
    EXPECT_NEAR(record.offset, 2400.0 + 2.0 * 1000.0, 1e-6);
    EXPECT_NEAR(record.levGain, ((1900.0 - 2000.0) - (1200.0 - 1000.0)) / 2.0 / 600.0, 1e-12);

    // The same window at both codes: no division, the record untouched.
    ScriptedCalibrator still;
    still.peaks = {f(1000), f(1000), f(1000), f(1000), f(2000), f(2000), f(2000), f(2000)};
    hystCharStruct untouched{7.0, 8.0, 9.0, 10.0};
    EXPECT_EQ(still.getMeas(&untouched, 0), 0);
    EXPECT_EQ(untouched.gain, 7.0);
    EXPECT_EQ(untouched.offset, 8.0);
    EXPECT_EQ(untouched.levGain, 9.0);

    // An erratic peak anywhere fails the measurement, after all four searches.
    ScriptedCalibrator erratic;
    erratic.peaks = {f(1000), f(1030), f(1000), f(1000), f(2000), f(2000), f(2000), f(2000),
                     f(1200), f(1200), f(1200), f(1200), f(1900), f(1900), f(1900), f(1900)};
    EXPECT_EQ(erratic.getMeas(&record, 0), 0);
    EXPECT_EQ(erratic.calls.size(), 16u);
    EXPECT_FALSE(erratic.isPassing());
}

}  // namespace
