// The channel banks: a compensation's start puts its channel's rows back to their
// factory values and keeps a copy that a restore brings back.
#include "diagnostics/cal_channel_banks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "diagnostics/vert_cal_tables.h"

namespace {

// Channel `ch`'s rows as a finished compensation leaves them.
void calibrate(int ch, float base)
{
    vertAttenGains[ch][0] = base;
    vertAttenImbals[ch][2] = base + 1.0f;
    vertStepGains[ch][3] = base + 2.0f;
    vgTableGains[ch][7] = base + 3.0f;
    varigainControlIntercept[ch][0] = base + 4.0f;
    dacBalScaling[ch][0] = base + 5.0f;
    vertBandwidthGain[ch][1] = base + 6.0f;
    vertHFCalTable[ch][0] = 0x123;
    vertNormInvertBal[ch] = 0x456;
}

void expectCalibrated(int ch, float base)
{
    EXPECT_EQ(base, vertAttenGains[ch][0]) << "channel " << ch;
    EXPECT_EQ(base + 1.0f, vertAttenImbals[ch][2]) << "channel " << ch;
    EXPECT_EQ(base + 2.0f, vertStepGains[ch][3]) << "channel " << ch;
    EXPECT_EQ(base + 3.0f, vgTableGains[ch][7]) << "channel " << ch;
    EXPECT_EQ(base + 4.0f, varigainControlIntercept[ch][0]) << "channel " << ch;
    EXPECT_EQ(base + 5.0f, dacBalScaling[ch][0]) << "channel " << ch;
    EXPECT_EQ(base + 6.0f, vertBandwidthGain[ch][1]) << "channel " << ch;
    EXPECT_EQ(0x123, vertHFCalTable[ch][0]) << "channel " << ch;
    EXPECT_EQ(0x456, vertNormInvertBal[ch]) << "channel " << ch;
}

TEST(CalChannelBanks, ACompensationStartsFromFactoryValuesAndARestoreBringsBackTheCopy)
{
    vertCalTablesReset();
    for (int ch = 0; ch < 4; ++ch)
        calibrate(ch, 10.0f * (ch + 1));

    // Bank 2 is channel 2 (index 1).
    EXPECT_EQ(0, cc_initBankForSPC(2));
    EXPECT_TRUE(std::isnan(vertAttenGains[1][0]));
    EXPECT_TRUE(std::isnan(vertAttenImbals[1][2]));
    EXPECT_TRUE(std::isnan(vertStepGains[1][3]));
    EXPECT_TRUE(std::isnan(vgTableGains[1][7]));
    EXPECT_TRUE(std::isnan(varigainControlIntercept[1][0]));
    EXPECT_TRUE(std::isnan(dacBalScaling[1][0]));
    EXPECT_TRUE(std::isnan(vertBandwidthGain[1][1]));
    EXPECT_EQ(0xCE4, vertHFCalTable[1][0]);
    EXPECT_EQ(0x800, vertNormInvertBal[1]);
    for (int ch : {0, 2, 3})
        expectCalibrated(ch, 10.0f * (ch + 1));

    ccRestoreChannelBank(2);
    expectCalibrated(1, 20.0f);
    vertCalTablesReset();
}

}  // namespace
