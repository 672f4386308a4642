// The environment records of the math area: each mapping function's fields, the
// percent scaling, the spread of element-0 settings over all nine measurement
// records, the clear tags, and what reaches the block's environments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "math_map_fixture.h"

using namespace mathtest;
using namespace mathmap;

namespace {

bool sent(const std::vector<int32_t>& ids, int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

class MathEnvironmentMapTest : public MathMapFixture {
protected:
    static MathMeas_RTL_MeasSpecificEnvironment& meas(int32_t k)
    {
        return item<MathMeas_RTL_MeasSpecificEnvironment>(MATHMEAS_MEAS_SPECIFIC_ITEM + k);
    }
    static MathMeas_RTL_MathSpecificEnvironment& math(int32_t m)
    {
        return item<MathMeas_RTL_MathSpecificEnvironment>(MATHMEAS_MATH_SPECIFIC_ITEM + m);
    }
    std::vector<int32_t> measItems()
    {
        std::vector<int32_t> ids;
        for (int32_t k = 0; k < 9; ++k)
            ids.push_back(MATHMEAS_MEAS_SPECIFIC_ITEM + k);
        return ids;
    }
};

}  // namespace

TEST_F(MathEnvironmentMapTest, APerElementSettingWritesItsFieldOfItsSlotOnly)
{
    struct Row {
        uint32_t param;
        double value;
        size_t offset;   // a float field of the measurement record
        float stored;
    };
    constexpr size_t s1 = offsetof(MathMeas_RTL_MeasSpecificEnvironment, source1);
    constexpr size_t s2 = offsetof(MathMeas_RTL_MeasSpecificEnvironment, source2);
    const Row rows[] = {
        {measMgr_highRefPercent, 80.0, offsetof(MathMeas_RTL_MeasSpecificEnvironment, highRefRelative), 0.8f},
        {measMgr_lowRefPercent, 12.5, offsetof(MathMeas_RTL_MeasSpecificEnvironment, lowRefRelative), 0.125f},
        {measMgr_highRefAbsolute, 1.5, offsetof(MathMeas_RTL_MeasSpecificEnvironment, highRefAbsolute), 1.5f},
        {measMgr_lowRefAbsolute, -0.25, offsetof(MathMeas_RTL_MeasSpecificEnvironment, lowRefAbsolute), -0.25f},
        {measMgr_midRefPercent, 40.0, s1 + offsetof(MathMeas_RTL_ParamsPerSource, midRefRelative), 0.4f},
        {measMgr_mid2RefPercent, 60.0, s2 + offsetof(MathMeas_RTL_ParamsPerSource, midRefRelative), 0.6f},
        {measMgr_midRefAbsolute, 0.75, s1 + offsetof(MathMeas_RTL_ParamsPerSource, midRefAbsolute), 0.75f},
        {measMgr_mid2RefAbsolute, -2.0, s2 + offsetof(MathMeas_RTL_ParamsPerSource, midRefAbsolute), -2.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << "parameter 0x" << row.param);
        set(row.param, 3, row.value);
        EXPECT_EQ(deliver(), std::vector<int32_t>{1003});
        float field = 0;
        std::memcpy(&field, reinterpret_cast<const uint8_t*>(&meas(3)) + row.offset, sizeof field);
        EXPECT_EQ(field, row.stored);
        std::memcpy(&field, reinterpret_cast<const uint8_t*>(&meas(4)) + row.offset, sizeof field);
        EXPECT_NE(field, row.stored) << "slot 4 untouched";
    }
    EXPECT_EQ(measEnv(3).getHRel(), 0.8f) << "the environment manager took the record";
}

TEST_F(MathEnvironmentMapTest, ElementZeroSettingsReachBothSourcesOfAllNineRecords)
{
    set(measMgr_startGate, 0, 25.0);
    EXPECT_EQ(deliver(), measItems());
    for (int32_t k = 0; k < 9; ++k) {
        EXPECT_EQ(meas(k).source1.startGate, 0.25);
        EXPECT_EQ(meas(k).source2.startGate, 0.25);
    }
    // Another element fires the same function, which reads element 0 again.
    put(measMgr_startGate, 0, 50.0);
    set(measMgr_startGate, 6, 80.0);
    EXPECT_EQ(deliver(), measItems());
    EXPECT_EQ(meas(2).source2.startGate, 0.5);

    set(measMgr_endGate, 4, 10.0);   // element 0 is the factory 100 %
    EXPECT_EQ(meas(8).source1.endGate, 1.0);
    set(measMgr_measUserHigh, 0, 3.5);
    set(measMgr_measUserLow, 0, -3.5);
    set(measMgr_measTracking, 0, enumIdOf("MEAStrackHigh"));
    set(measMgr_gating, 0, ZOOM3);
    for (int32_t k = 0; k < 9; ++k) {
        EXPECT_EQ(meas(k).source2.userHigh, 3.5f);
        EXPECT_EQ(meas(k).source1.userLow, -3.5f);
        EXPECT_EQ(meas(k).source2.tracking, enumIdOf("MEAStrackHigh"));
        EXPECT_EQ(meas(k).gating, ON);
    }
    set(measMgr_gating, 0, MEASgatingOff);
    EXPECT_EQ(meas(5).gating, OFF);
}

TEST_F(MathEnvironmentMapTest, EnumeratedSettingsAreTranslated)
{
    struct Row {
        uint32_t param;
        uint32_t value;
        int32_t slot;
        size_t offset;
        int32_t code;
    };
    constexpr size_t s1 = offsetof(MathMeas_RTL_MeasSpecificEnvironment, source1);
    constexpr size_t s2 = offsetof(MathMeas_RTL_MeasSpecificEnvironment, source2);
    const Row rows[] = {
        {measMgr_refLevelMethod, MEASrefHighDelta, 1, s1, static_cast<int32_t>(MEASrefHighDelta)},
        {measMgr_refLevelMethod, MEASrefHighDelta, 1, s2, static_cast<int32_t>(MEASrefHighDelta)},
        {measMgr_refLevelMethod, MEASrefAbsolute, 7, s2, 1},
        {measMgr_highLowMethod, MEASminMax, 2, s2 + offsetof(MathMeas_RTL_ParamsPerSource, highLowMethod), 3},
        {measMgr_highLowMethod, MEAShistogram, 2, s1 + offsetof(MathMeas_RTL_ParamsPerSource, highLowMethod), 1},
        {measMgr_delayEdge1, MEASfall, 4, s1 + offsetof(MathMeas_RTL_ParamsPerSource, polarity), '-'},
        {measMgr_delayEdge2, MEASeither, 4, s2 + offsetof(MathMeas_RTL_ParamsPerSource, polarity), '?'},
        {zizIR_signalType, ZIZirPulse, 5, s1 + offsetof(MathMeas_RTL_ParamsPerSource, signalType), 0},
        {zizIR_signalTypeSource2, ZIZirEye, 5, s2 + offsetof(MathMeas_RTL_ParamsPerSource, signalType), 1},
        {measMgr_noiseLocation, MEASnoiseLow, 6, offsetof(MathMeas_RTL_MeasSpecificEnvironment, noiseLocation), 1},
        {measMgr_delayDirection, MEASbackwards, 2, s2 + offsetof(MathMeas_RTL_ParamsPerSource, direction), -1},
        {measMgr_delayDirection, MEASbackwards, 2, s1 + offsetof(MathMeas_RTL_ParamsPerSource, direction), 1},
    };
    meas(2).source1.direction = 7;   // a value the direction function must rewrite
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << "parameter 0x" << row.param << " slot " << row.slot);
        set(row.param, row.slot, row.value);
        int32_t field = 0;
        std::memcpy(&field, reinterpret_cast<const uint8_t*>(&meas(row.slot)) + row.offset, sizeof field);
        EXPECT_EQ(field, row.code);
    }
}

TEST_F(MathEnvironmentMapTest, SlotZeroKeepsItsIntervalAtZero)
{
    set(measMgr_timeBetweenMeas, 0, 2.5);
    EXPECT_EQ(meas(0).executionInterval, 0.0);
    set(measMgr_timeBetweenMeas, 8, 2.5);
    EXPECT_EQ(meas(8).executionInterval, 2.5);
}

TEST_F(MathEnvironmentMapTest, ClearRequestsStampOnlyTheirTagWithTheRunsTransaction)
{
    auto& histo = item<MathMeas_RTL_HistogramEnvironment>(MATHMEAS_HISTO_ENVIRONMENT_ITEM);
    set(histogram_boxY1Pcnt, -1, 30.0);
    EXPECT_EQ(histo.boxTop, 0.3);
    EXPECT_EQ(histo.boxLeft, 0.3) << "the factory 30 %";
    histo.boxBottom = 42.0;   // a box field the reset must not rewrite
    set(histogram_countReset, -1, ON);
    EXPECT_EQ(histo.clearTag, TheMathMeasRtlDataList.getTransactionId());
    EXPECT_EQ(histo.boxBottom, 42.0);
    deliver();
    EXPECT_EQ(histoEnv().getClearTransactionTag(), TheMathMeasRtlDataList.getTransactionId())
        << "the tag names the delivered transaction";
    EXPECT_TRUE(histoEnv().getStatusChangeInfo() & 0x80000);

    const uint64_t before = meas(6).clearTag;
    set(measMgr_clearStatistic, 6, ON);
    EXPECT_NE(meas(6).clearTag, before);
    EXPECT_EQ(meas(6).clearTag, TheMathMeasRtlDataList.getTransactionId());
    EXPECT_NE(meas(5).clearTag, meas(6).clearTag);
}

TEST_F(MathEnvironmentMapTest, TheGlobalRecordStampsOnlyAStartingSingleSequenceOrAMaskCountReset)
{
    auto& global = item<MathMeas_RTL_Environment>(MATHMEAS_ENVIRONMENT_ITEM);
    global.clearTag = 0;
    put(acqMgr_rollAllowsMathMeasToRun, -1, DBMStrue);
    put(acqMgr_stopAfter, -1, ACQbuttonStop);
    commit({{acqMgr_runAgg, -1}});
    EXPECT_EQ(global.mathMayRun, 1);
    EXPECT_EQ(global.clearTag, 0u) << "not a single sequence";

    set(mask_proxyCountReset, -1, DONE);
    EXPECT_EQ(global.clearTag, 0u);
    set(mask_proxyCountReset, -1, START);
    EXPECT_EQ(global.clearTag, TheMathMeasRtlDataList.getTransactionId());

    global.clearTag = 0;
    put(acqMgr_stopAfter, -1, ACQsingleSeq);
    put(acqMgr_runStop, -1, ACQrun);
    put(acqMgr_lockAcquisitions, -1, DBMSfalse);
    put(acqMgr_rollAllowsMathMeasToRun, -1, DBMSfalse);
    commit({{acqMgr_runAgg, -1}});
    EXPECT_EQ(global.clearTag, TheMathMeasRtlDataList.getTransactionId());
    EXPECT_EQ(global.mathMayRun, 0);
    deliver();
    EXPECT_EQ(mathEnv(0).getProduceNullWaveforms(), 1);
}

TEST_F(MathEnvironmentMapTest, ThePowerUpRunStampsEveryMeasurementAndTheHistogram)
{
    for (int32_t id : measItems())
        EXPECT_TRUE(sent(powerUpIds, id)) << id;
    for (int32_t k = 0; k < 9; ++k) {
        EXPECT_NE(meas(k).clearTag, 0u);
        EXPECT_EQ(measEnv(k).getClearTransactionTag(), meas(k).clearTag) << k;
    }
    EXPECT_EQ(histoEnv().getClearTransactionTag(),
              item<MathMeas_RTL_HistogramEnvironment>(MATHMEAS_HISTO_ENVIRONMENT_ITEM).clearTag);
    // Factory values reach the records; the initial eye fields stay.
    EXPECT_EQ(meas(1).highRefRelative, 0.9f);
    EXPECT_EQ(meas(1).eyeWindow, 0.2f);
    EXPECT_EQ(meas(1).eyeOffset, 0.5f);
    EXPECT_EQ(meas(1).source2.direction, 1);
    EXPECT_EQ(item<MathMeas_RTL_MeasEnvironment>(MATHMEAS_MEAS_ENVIRONMENT_ITEM).statisticMode,
              enumIdOf("OFF"));
}

TEST_F(MathEnvironmentMapTest, PerMathSettingsAndUserConstantsLandInTheirFields)
{
    set(mathMgr_vertScale, 2, 0.125);
    set(spectral_fftLength, 2, static_cast<int32_t>(4096));
    set(spectral_windowType, 2, enumIdOf("SPECTRALmvlExponential"));
    set(mathMgr_calculateVertScaleOffset, 2, DBMStrue);
    set(mathMgr_baseType, 2, BASEspectralPhase);
    set(horzCmdr_mainTDiv, -1, 2e-3);
    EXPECT_EQ(math(2).vertScale, 0.125);
    EXPECT_EQ(math(2).spectral.fftLength, 4096);
    EXPECT_EQ(math(2).spectral.windowType, enumIdOf("SPECTRALmvlExponential"));
    EXPECT_EQ(math(2).calculateVertScaleOffset, 1);
    EXPECT_EQ(math(2).spectral.spectralSkip, 1);
    EXPECT_EQ(math(1).spectral.spectralSkip, 0);
    for (int32_t m = 0; m < 4; ++m)
        EXPECT_EQ(math(m).horizScale, 2e-3);
    set(mathMgr_baseType, 2, BASEtime);
    EXPECT_EQ(math(2).spectral.spectralSkip, 0);

    set(mathMgr_userConst, 6, 1.25);
    EXPECT_EQ(item<MathMeas_RTL_MathEnvironment>(MATHMEAS_MATH_ENVIRONMENT_ITEM).userConst[6], 1.25);
    deliver();
    EXPECT_EQ(mathEnv(1).getUserConstant(6), 1.25);
    EXPECT_EQ(mathEnv(2).getMathScale(), 0.125);
}
