// The measurement slot's waveform header: value, validity and the running
// statistics by the environment's status word (the statistics of a series
// against numpy), and the annotations the display reads in fMeasIndVals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "display/meas_indicators/meas_indicators.h"
#include "mathmeas/compiler/mathmeas_environment.h"
#include "measurements/meas_library.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr uint32_t kMeasSlot1 = 13;   // measurement slot number 0

class WfmHeader : public ::testing::Test {
protected:
    WfmHeader() : slot(WFMDATA_SCALAR_MEAS, 1), lib(nullptr, &env, nullptr, nullptr, 1)
    {
        slot.setWfmSetSlotID(kMeasSlot1);
        env.setStatistics(mathenv::ON);
        env.setStatisticsWeight(0);
        status(0);
        for (float& v : fMeasIndVals)
            v = NAN;
        fMeasIndVals[20] = 0.0f;
    }
    void status(uint32_t bits) { env.setStatusChangeInfo(bits, 0xFFFFFFFFu); }
    // One pass: the result of name, then the header written.
    void write(MathMeas_MeasName name, double value, Qual q)
    {
        env.qmlSrcGet(0).init();
        lib.setMeasurement(name, value, q);
        lib.setTargetMeasLabel(name);
        lib.setWfmHeaderMeasurement(&slot);
    }
    void result(MathMeas_MeasName name, double value, int source = 0)
    {
        env.qmlSrcGet(static_cast<uint16_t>(source)).set(name, QUAL_GOOD, value);
    }
    void annotate(MathMeas_MeasName label)
    {
        lib.setTargetMeasLabel(label);
        lib.setWfmHeaderAnnotations(&slot);
    }
    MathMeas_Environment env;
    WfmFacade slot;
    Measurements lib;
};

// Only "no new data" of the hold bits: the waveform takes the stamp and nothing
// else, and the status word keeps only 0x3000; with 0x20000 too it is a full write.
TEST_F(WfmHeader, HoldAloneChangesOnlyTheStamp)
{
    write(MEAS_FREQUENCY, 5.0, QUAL_GOOD);
    const uint64_t counter = slot.getAcquisitionCounter();
    env.setTransactionStamp(77);
    status(0x2000 | 0x1000 | 0x400 | 0x1);
    write(MEAS_FREQUENCY, 9.0, QUAL_GOOD);
    EXPECT_EQ(slot.getTransactionStamp(), 77u);
    EXPECT_EQ(slot.getMeasurementValue(), 5.0);
    EXPECT_EQ(slot.getMeasurementStatsCount(), 1u);
    EXPECT_EQ(slot.getAcquisitionCounter(), counter);
    EXPECT_EQ(env.getStatusChangeInfo(), 0x3000u);

    status(0x2000 | 0x20000);
    write(MEAS_FREQUENCY, 9.0, QUAL_GOOD);
    EXPECT_EQ(slot.getMeasurementValue(), 9.0);
    EXPECT_NE(slot.getAcquisitionCounter(), counter);
}

// Each restart condition gives a count of 1 with the value as mean, minimum and
// maximum; 0x1000 restarts only a count of 1 and otherwise holds the statistics.
TEST_F(WfmHeader, RestartsStartTheStatisticsAtTheValue)
{
    for (uint32_t bits : {0x1u, 0x2u, 0x4u, 0x8u, 0x400u, 0x20000u}) {
        status(0);
        write(MEAS_PERIOD, 1.0, QUAL_GOOD);
        write(MEAS_PERIOD, 3.0, QUAL_GOOD);
        ASSERT_GE(slot.getMeasurementStatsCount(), 2u);
        status(bits);
        write(MEAS_PERIOD, 7.5, QUAL_GOOD);
        EXPECT_EQ(slot.getMeasurementStatsCount(), 1u) << bits;
        EXPECT_EQ(slot.getMeasurementStatsMean(), 7.5);
        EXPECT_EQ(slot.getMeasurementStatsMinimum(), 7.5);
        EXPECT_EQ(slot.getMeasurementStatsMaximum(), 7.5);
        EXPECT_EQ(slot.getMeasurementStatsStandardDeviation(), 0.0);
    }
    status(0x1000);
    write(MEAS_PERIOD, 2.0, QUAL_GOOD);
    EXPECT_EQ(slot.getMeasurementStatsCount(), 1u);
    EXPECT_EQ(slot.getMeasurementStatsMean(), 2.0);
    status(0);
    write(MEAS_PERIOD, 4.0, QUAL_GOOD);
    status(0x1000);
    write(MEAS_PERIOD, 100.0, QUAL_GOOD);
    EXPECT_EQ(slot.getMeasurementStatsCount(), 2u);
    EXPECT_EQ(slot.getMeasurementStatsMean(), 3.0);
    EXPECT_EQ(slot.getMeasurementValue(), 100.0);
}

// Error results and warnings without a number are shown but not counted; a
// restart on an error keeps its NaN until the next value starts the count.
TEST_F(WfmHeader, ResultsWithoutANumberStayOutOfTheStatistics)
{
    status(0x1);
    write(MEAS_MEAN, 2.0, QUAL_GOOD);
    status(0);
    write(MEAS_MEAN, 4.0, QUAL_GOOD);
    const double sd = slot.getMeasurementStatsStandardDeviation();
    struct Case {
        MathMeas_MeasName name;
        Qual q;
    } cases[] = {{MEAS_MEAN, QUAL_NO_PERIOD}, {MEAS_MEANDBM, QUAL_LOW_RESOLUTION}};
    for (const Case& c : cases) {
        write(c.name, std::nan(""), c.q);
        EXPECT_TRUE(std::isnan(slot.getMeasurementValue()));
        EXPECT_EQ(slot.getMeasurementValidity(), c.q);
        EXPECT_EQ(slot.getMeasurementStatsCount(), 2u);
        EXPECT_EQ(slot.getMeasurementStatsMean(), 3.0);
        EXPECT_EQ(slot.getMeasurementStatsStandardDeviation(), sd);
        EXPECT_EQ(slot.getMeasurementStatsMaximum(), 4.0);
        EXPECT_EQ(slot.getMeasurementStatsMinimum(), 2.0);
    }
    status(0x1);
    write(MEAS_MEAN, std::nan(""), QUAL_NO_WAVEFORM);
    EXPECT_EQ(slot.getMeasurementStatsCount(), 0u);
    EXPECT_TRUE(std::isnan(slot.getMeasurementStatsMean()));
    EXPECT_TRUE(std::isnan(slot.getMeasurementStatsMinimum()));
    status(0);
    write(MEAS_MEAN, 6.0, QUAL_GOOD);
    EXPECT_EQ(slot.getMeasurementStatsCount(), 1u);
    EXPECT_EQ(slot.getMeasurementStatsMean(), 6.0);
    EXPECT_EQ(slot.getMeasurementStatsMinimum(), 6.0);
    EXPECT_EQ(slot.getMeasurementStatsMaximum(), 6.0);
}

// Statistics off: mode 0, the count as it was; on: the environment's mode and
// weight, and the per-name entry of the result.
TEST_F(WfmHeader, StatisticsOffLeavesTheCount)
{
    status(0x1);
    write(MEAS_RMS, 1.5, QUAL_GOOD);
    EXPECT_EQ(slot.getMeasurementStatisticsMode(), mathenv::ON);
    EXPECT_EQ(slot.getNthMeasurement(MEAS_RMS, 0, 0), 1.5);
    env.setStatistics(mathenv::OFF);
    status(0x1);
    write(MEAS_RMS, 2.5, QUAL_GOOD);
    EXPECT_EQ(slot.getMeasurementStatisticsMode(), 0u);
    EXPECT_EQ(slot.getMeasurementStatsCount(), 1u);
    EXPECT_EQ(slot.getMeasurementStatsMean(), 1.5);
    EXPECT_EQ(slot.getMeasurementValue(), 2.5);
}

// A series of values: count, mean and sample standard deviation as numpy has
// them, with the extremes.
TEST_F(WfmHeader, StatisticsOfASeriesEqualNumpy)
{
    const std::vector<double> values = {1.02e6, 0.998e6, 1.0013e6, 0.9991e6, 1.0004e6, 1.0121e6, 0.987e6, 1.0e6};
    status(0x1);
    for (double v : values) {
        write(MEAS_FREQUENCY, v, QUAL_GOOD);
        status(0);
    }
    std::ostringstream cmd;
    cmd.precision(17);
    cmd << "/usr/bin/python3 -c 'import sys, numpy as n; x = n.array([float(a) for a in sys.argv[1:]]); "
           "print(repr(x.mean()), repr(x.std(ddof=1)), repr(x.min()), repr(x.max()))'";
    for (double v : values)
        cmd << " " << v;
    FILE* pipe = popen(cmd.str().c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    double mean = 0, sd = 0, min = 0, max = 0;
    const int got = std::fscanf(pipe, "%lf %lf %lf %lf", &mean, &sd, &min, &max);
    ASSERT_EQ(pclose(pipe), 0);
    ASSERT_EQ(got, 4);
    EXPECT_EQ(slot.getMeasurementStatsCount(), values.size());
    EXPECT_NEAR(slot.getMeasurementStatsMean(), mean, 1e-12 * mean);
    EXPECT_NEAR(slot.getMeasurementStatsStandardDeviation(), sd, 1e-9 * sd);
    EXPECT_EQ(slot.getMeasurementStatsMinimum(), min);
    EXPECT_EQ(slot.getMeasurementStatsMaximum(), max);
}

// Another slot than the indicated one leaves the table; the indicated one gets
// the label, the method, the levels and the written mark.
TEST_F(WfmHeader, OnlyTheIndicatedSlotAnnotates)
{
    result(MEAS_HIGH, 0.5);
    fMeasIndVals[20] = 1.0f;
    annotate(MEAS_HIGH);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(std::isnan(fMeasIndVals[i])) << i;
    fMeasIndVals[20] = 0.0f;
    annotate(MEAS_HIGH);
    EXPECT_EQ(fMeasIndVals[0], 0.5f);
    EXPECT_EQ(fMeasIndVals[16], static_cast<float>(MEAS_HIGH));
    EXPECT_EQ(fMeasIndVals[17], 0.0f);
    EXPECT_FLOAT_EQ(fMeasIndVals[12], 90.0f);
    EXPECT_FLOAT_EQ(fMeasIndVals[13], 50.0f);
    EXPECT_FLOAT_EQ(fMeasIndVals[14], 10.0f);
    EXPECT_EQ(fMeasIndVals[22], 1.0f);
    EXPECT_TRUE(std::isnan(fMeasIndVals[6]));   // the eye window was not computed
}

// A new label empties what the last one showed: no rise positions under PERIOD.
TEST_F(WfmHeader, ChangingTheLabelEmptiesItsEntries)
{
    auto& list = env.qmlSrcGet(0);
    list.dHorzScale = 1e-3;
    for (MathMeas_MeasName n : {MEAS_HREF, MEAS_LREF, MEAS_HIGH, MEAS_LOW, MEAS_RISE_LOW_INDEX, MEAS_RISE_HIGH_INDEX})
        result(n, 10.0 + static_cast<int>(n));
    annotate(MEAS_RISE);
    EXPECT_FLOAT_EQ(fMeasIndVals[3], 10.0f + static_cast<int>(MEAS_LOW));
    EXPECT_FLOAT_EQ(fMeasIndVals[6], (10.0f + static_cast<int>(MEAS_RISE_LOW_INDEX)) * 1e-3f);
    list.init();
    result(MEAS_HIGH, 2.0);
    annotate(MEAS_PERIOD);
    EXPECT_EQ(fMeasIndVals[0], 2.0f);
    EXPECT_EQ(fMeasIndVals[16], static_cast<float>(MEAS_PERIOD));
    for (int i = 1; i <= 11; ++i)
        EXPECT_TRUE(std::isnan(fMeasIndVals[i])) << i;
}

// The duty cycle shows the fall (132) at 7 when its first crossing falls for
// PDUTY or rises for NDUTY, else 133; entry 21 the polarity.
TEST_F(WfmHeader, DutyCycleShowsTheEdgeOfItsFirstCrossing)
{
    struct Case {
        MathMeas_MeasName label;
        int32_t polarity;
        double at7;
    } cases[] = {{MEAS_PDUTY, '-', 0.010}, {MEAS_PDUTY, '+', 0.020}, {MEAS_NDUTY, '+', 0.010},
                 {MEAS_NDUTY, '-', 0.020}};
    for (const Case& c : cases) {
        auto& list = env.qmlSrcGet(0);
        list.init();
        list.dHorzScale = 1e-3;
        list.lCross1Polarity = c.polarity;
        result(MEAS_DUTY_START_INDEX, 10.0);
        result(MEAS_DUTY_END_INDEX, 20.0);
        result(MEAS_MCROSS1, 5.0);
        annotate(c.label);
        EXPECT_FLOAT_EQ(fMeasIndVals[7], static_cast<float>(c.at7)) << c.label << " " << char(c.polarity);
        EXPECT_EQ(fMeasIndVals[21], static_cast<float>(c.polarity));
        EXPECT_FLOAT_EQ(fMeasIndVals[6], 5e-3f);
    }
}

// Absolute reference levels come from both lists; a delay's second crossing
// not computed shows as 9.9e37.
TEST_F(WfmHeader, AbsoluteLevelsAndTheSecondSource)
{
    env.setReferenceMethod(HL_REF_ABSOLUTE);
    result(MEAS_HREF, 0.9);
    result(MEAS_MREF, 0.5);
    result(MEAS_LREF, 0.1);
    result(MEAS_MREF, -0.25, 1);
    result(MEAS_HIGH, 1.0, 1);
    annotate(MEAS_DELAY);
    EXPECT_EQ(fMeasIndVals[17], 1.0f);
    EXPECT_FLOAT_EQ(fMeasIndVals[12], 0.9f);
    EXPECT_FLOAT_EQ(fMeasIndVals[13], 0.5f);
    EXPECT_FLOAT_EQ(fMeasIndVals[14], 0.1f);
    EXPECT_FLOAT_EQ(fMeasIndVals[15], -0.25f);
    EXPECT_FLOAT_EQ(fMeasIndVals[1], 0.5f);
    EXPECT_FLOAT_EQ(fMeasIndVals[3], 1.0f);
    EXPECT_FLOAT_EQ(fMeasIndVals[4], -0.25f);
    EXPECT_EQ(fMeasIndVals[7], 9.9e37f);
}

// A horizontal histogram's annotations move to the horizontal entries (6 on),
// emptying what sat at 0; nothing after them (no levels, no mark).
TEST_F(WfmHeader, HistogramAnnotationsTakeTheHorizontalEntries)
{
    fMeasIndVals[18] = 22.0f;
    result(MEAS_MAX, 4.0);
    result(MEAS_MIN, -2.0);
    annotate(MEAS_PEAKTOPEAK);
    EXPECT_EQ(fMeasIndVals[0], 4.0f);
    EXPECT_EQ(fMeasIndVals[1], -2.0f);
    EXPECT_TRUE(std::isnan(fMeasIndVals[22]));
    EXPECT_TRUE(std::isnan(fMeasIndVals[12]));
    env.getPersistentContext()->vertStorageType = 3;
    annotate(MEAS_PEAKTOPEAK);
    EXPECT_TRUE(std::isnan(fMeasIndVals[0]));
    EXPECT_EQ(fMeasIndVals[6], 4.0f);
    EXPECT_EQ(fMeasIndVals[7], -2.0f);
    result(MEAS_MEAN, 1.0);
    result(MEAS_STDDEV, 0.5);
    annotate(MEAS_SIGMA2);
    EXPECT_EQ(fMeasIndVals[6], 1.0f);
    EXPECT_EQ(fMeasIndVals[7], 0.5f);
}

}  // namespace
