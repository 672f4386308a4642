// Calibration-constant descriptors: nominal values, calibrated values and the
// fall-back from an uncalibrated (NaN) value to the nominal.
#include "vertical/cal_const_desc.h"

#include <gtest/gtest.h>

#include <cmath>

#include "diagnostics/vert_cal_tables.h"

namespace {

TEST(CalConstDesc, UncalibratedValuesReadTheNominal)
{
    vertCalTablesReset();
    struct Case {
        const CCTAG* tag;
        int row, column;
        float nominal;
    } cases[] = {
        {&StepImbal, 1, 3, 0.0f},          // no nominals, not a gain
        {&TerminationGain, 0, 1, 1.0f},    // no nominals, a gain
        {&AttenGain, 2, 0, 0.01f},
        {&AttenGain, 3, 2, 1.0f},
        {&Stepgain, 3, 5, 0.05f},
        {&VarigainTable, 0, 7, 1.07f},
        {&VarigainSlope, 1, 0, 1.2f},
        {&VarigainIntercept, 2, 0, -0.67f},
        {&BandwidthGain, 1, 1, 1.0f},
        {&BandwidthImbal, 0, 2, 0.0f},
        {&VarigainImbalTable, 3, 4, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag->name);
        EXPECT_FLOAT_EQ(c.nominal, getNominal(c.tag, c.row, c.column));
        EXPECT_TRUE(std::isnan(diagGetActual(c.tag, c.row, c.column)));
        EXPECT_FLOAT_EQ(c.nominal, getActual(c.tag, c.row, c.column));
        EXPECT_EQ(1, calConstantIsInvalid(c.tag, c.row));

        c.tag->actual[c.row][c.column] = 0.75f;
        EXPECT_FLOAT_EQ(0.75f, getActual(c.tag, c.row, c.column));
        EXPECT_FLOAT_EQ(c.nominal, getNominal(c.tag, c.row, c.column));
        // Another channel's row stays uncalibrated (the termination's row is shared).
        int other = (c.row + 1) % 4;
        if (c.tag->actual[other] != c.tag->actual[c.row]) {
            EXPECT_FLOAT_EQ(c.nominal, getActual(c.tag, other, c.column));
        }
    }
    EXPECT_FLOAT_EQ(-1.0f, getActual(&InvertGain, 2, 1));
    EXPECT_TRUE(std::isnan(getNominal(nullptr, 0, 0)));
    EXPECT_TRUE(std::isnan(getActual(nullptr, 0, 0)));
    EXPECT_TRUE(std::isnan(diagGetActual(nullptr, 0, 0)));
    vertCalTablesReset();
}

// A descriptor whose actual rows carry nominal overrides in their second half.
TEST(CalConstDesc, OverridesReplaceTheNominalAndResetCoversBothHalves)
{
    float nominalRow[2] = {0.5f, 0.25f};
    float actualRow[4] = {NAN, 3.0f, NAN, 0.3f};
    float* nominal[4] = {nominalRow, nominalRow, nominalRow, nominalRow};
    float* actual[4] = {actualRow, actualRow, actualRow, actualRow};
    const CCTAG tag = {"Test", nominal, actual, 1.0f, 2, CCTAG_GAIN | CCTAG_OVERRIDES};

    EXPECT_FLOAT_EQ(0.5f, getNominal(&tag, 0, 0));    // override NaN: the nominal row
    EXPECT_FLOAT_EQ(0.3f, getNominal(&tag, 0, 1));    // the override
    EXPECT_FLOAT_EQ(0.5f, getActual(&tag, 0, 0));
    EXPECT_FLOAT_EQ(3.0f, getActual(&tag, 0, 1));
    EXPECT_EQ(1, calConstantIsInvalid(&tag, 0));

    actualRow[0] = 2.0f;
    actualRow[3] = NAN;
    EXPECT_EQ(0, calConstantIsInvalid(&tag, 0));   // only the first count values count

    resetCalconstant(&tag, 0);
    for (float v : actualRow)
        EXPECT_TRUE(std::isnan(v));
    EXPECT_FLOAT_EQ(0.25f, getActual(&tag, 0, 1));
}

}  // namespace
