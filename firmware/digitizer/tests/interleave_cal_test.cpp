// The interleave calibration's tables and its two constant adjustments: which
// channels and pipes each mode calibrates, the channel deskew (skews clipped to
// 150 ps, constants to 4095) and the pipe corrections with their tolerance and
// their clip to the DAC's range.
#include "digitizer/dig_self_cal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/cal_phase_consts.h"
#include "diagnostics/vert_cal_tables.h"
#include "platform/tests/run_in_task.h"

namespace {

class InterleaveCal : public ::testing::Test {
protected:
    void SetUp() override
    {
        vertCalTablesReset();
        for (float& s : chanSkew4ChanModeCons)
            s = 0.0f;
        for (auto& row : chanSkew2ChanModeCons)
            row[0] = row[1] = 0.0f;
        phaseTol = 10;
    }
    void TearDown() override { vertCalTablesReset(); }
};

TEST_F(InterleaveCal, ModesTheirClassesChannelsAndPipes)
{
    struct Case {
        int32_t mode, cls;
        std::vector<int32_t> channels;
    };
    const Case cases[] = {
        {0, 0, {0, 1, 2, 3}}, {1, 1, {0, 1}}, {6, 1, {1, 3}}, {7, 2, {0}},  {10, 2, {3}}, {11, 3, {0, 1}},
        {16, 3, {1, 3}},      {17, 5, {0}},   {20, 5, {3}},   {21, 4, {0}}, {23, 4, {2}}, {24, 4, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        EXPECT_EQ(c.cls, ilvClassOf(c.mode));
        const int32_t count = numChanPerMode[c.cls];
        ASSERT_EQ(static_cast<int32_t>(c.channels.size()), count);
        EXPECT_EQ(8, count * dacsPerChan[c.cls]) << "every mode uses all eight pipes";
        for (int32_t i = 0; i < count; ++i)
            EXPECT_EQ(c.channels[i], getChanNum(c.mode, i)) << "channel index " << i;
    }
    // No i-th channel in the mask: 1.
    EXPECT_EQ(1, getChanNum(7, 1));
    // Mode 23: -3.5 counts per ps and corrections of 50 and -50 ps.
    EXPECT_EQ(-3.5f, translationFactor[ilvClassOf(23)]);
    EXPECT_EQ(50, decimateCorrection[ilvClassOf(23)][0]);
    EXPECT_EQ(-50, decimateCorrection[ilvClassOf(23)][1]);
}

TEST_F(InterleaveCal, PipeCorrectionsAgainstTheTolerance)
{
    // +3 ps in class 0: -13.5 counts, truncated to -13, above the tolerance.
    const float threePs[2] = {3.0f, 0.0f};
    EXPECT_EQ(1, adjustConstants(0, 0, 0, threePs));
    EXPECT_EQ(2048 - 13, cc_acqIlvCons[0][dacOrderPerMode[0][0]]);
    EXPECT_EQ(2048, cc_acqIlvCons[0][dacOrderPerMode[0][1]]);
    // Within 11 / 4.5 ps in size, the attempt passes (but the constant still moves).
    const float small[2] = {2.4f, -2.4f};
    EXPECT_EQ(0, adjustConstants(0, 0, 1, small));
    EXPECT_EQ(2048 - 10, cc_acqIlvCons[0][dacOrderPerMode[0][2]]);
    EXPECT_EQ(2048 + 10, cc_acqIlvCons[0][dacOrderPerMode[0][3]]);
    // Class 3 adds its +-100 ps: no error at all is a correction of -500 / +500 counts,
    // channel 1 of mode 12 taking slots 5, 7, 4, 6.
    const float none[4] = {0, 0, 0, 0};
    EXPECT_EQ(1, adjustConstants(12, 3, 1, none));
    EXPECT_EQ(2048 - 500, cc_acqIlvCons[12][5]);
    EXPECT_EQ(2048 + 500, cc_acqIlvCons[12][7]);
    EXPECT_EQ(2048 - 500, cc_acqIlvCons[12][4]);
    EXPECT_EQ(2048 + 500, cc_acqIlvCons[12][6]);
}

TEST_F(InterleaveCal, PipeCorrectionsStopAtTheEndsOfTheDacRange)
{
    struct Case {
        uint16_t constant;
        float errorPs;   // class 0, -4.5 counts per ps
        uint16_t stored;
    };
    // 4090 - 4.5 x (-2.3) = 4100 (truncated correction +10): 4095, not 4.
    for (const Case c : {Case{4090, -2.3f, 4095}, Case{5, 3.0f, 0}, Case{4000, -2.3f, 4010}}) {
        SCOPED_TRACE(testing::Message() << c.constant << " with " << c.errorPs << " ps");
        cc_acqIlvCons[0][1] = c.constant;
        const float errors[2] = {c.errorPs, 0.0f};
        fwtest::LogCapture log;
        adjustConstants(0, 0, 0, errors);
        EXPECT_EQ(c.stored, cc_acqIlvCons[0][1]);
        const bool clipped = c.stored == 0 || c.stored == 4095;
        EXPECT_EQ(clipped ? 1 : 0, log.count("clipped"));
    }
}

TEST_F(InterleaveCal, ChannelDeskew)
{
    // 2 counts is 3.34e-13 s, 10 counts 1.67e-12 s (x 6e12, truncated).
    struct Case {
        float skew;
        uint16_t constant, stored;
        int32_t clipped;
    };
    for (const Case c : {Case{3.34e-13f, 4090, 4092, 0}, Case{1.67e-12f, 4090, 4095, 1}, Case{2e-10f, 2048, 2948, 1},
                         Case{-2e-10f, 2048, 1148, 1}, Case{-1.67e-12f, 5, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << "skew " << c.skew << " on " << c.constant);
        chanSkew4ChanModeCons[2] = c.skew;
        for (int slot = 0; slot < 8; ++slot)
            cc_acqIlvCons[0][slot] = c.constant;
        // Mode 0, channel index 2 is channel 3: its pipes are slots 3 and 2.
        EXPECT_EQ(c.clipped, adjustDeSkew(0, 0, 2));
        EXPECT_EQ(c.stored, cc_acqIlvCons[0][3]);
        EXPECT_EQ(c.stored, cc_acqIlvCons[0][2]);
        EXPECT_EQ(c.constant, cc_acqIlvCons[0][1]) << "another channel's pipe moved";
        EXPECT_EQ(c.skew, chanSkew4ChanModeSpc[2]) << "the working copy";
    }
}

TEST_F(InterleaveCal, PairModesShareTheirSkewRows)
{
    // Modes 1 and 11 both read row 0; mode 16 row 5; the four-way modes none.
    chanSkew2ChanModeCons[0][1] = 1e-12f;   // 6 counts
    chanSkew2ChanModeCons[5][0] = -1e-12f;
    for (int32_t mode : {1, 11}) {
        EXPECT_EQ(0, adjustDeSkew(mode, ilvClassOf(mode), 1));
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(2048 + 6, cc_acqIlvCons[mode][dacOrderPerMode[1][4 + j]]) << "mode " << mode;
        EXPECT_EQ(2048, cc_acqIlvCons[mode][dacOrderPerMode[1][0]]) << "mode " << mode;
    }
    EXPECT_EQ(1e-12f, chanSkew2ChanModeSpc[0][1]);
    adjustDeSkew(16, 3, 0);
    EXPECT_EQ(2048 - 6, cc_acqIlvCons[16][dacOrderPerMode[3][0]]);
    chanSkew4ChanModeCons[0] = 1e-10f;
    adjustDeSkew(7, 2, 0);
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(2048, cc_acqIlvCons[7][slot]);
}

}  // namespace
