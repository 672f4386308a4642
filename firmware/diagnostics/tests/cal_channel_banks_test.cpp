// The channel banks: a compensation's start puts its channel's rows back to their
// factory values and keeps a copy that a restore brings back.
#include "diagnostics/cal_channel_banks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <vector>

#include "diagnostics/vert_cal_tables.h"
#include "cal_store_test_root.h"

namespace {

// Channel `ch`'s rows as a finished compensation leaves them.
void calibrate(int ch, float base)
{
    vertAttenGains[ch][0] = 0.01f + base * 1e-5f;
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
    EXPECT_EQ(0.01f + base * 1e-5f, vertAttenGains[ch][0]) << "channel " << ch;
    EXPECT_EQ(base + 1.0f, vertAttenImbals[ch][2]) << "channel " << ch;
    EXPECT_EQ(base + 2.0f, vertStepGains[ch][3]) << "channel " << ch;
    EXPECT_EQ(base + 3.0f, vgTableGains[ch][7]) << "channel " << ch;
    EXPECT_EQ(base + 4.0f, varigainControlIntercept[ch][0]) << "channel " << ch;
    EXPECT_EQ(base + 5.0f, dacBalScaling[ch][0]) << "channel " << ch;
    EXPECT_EQ(base + 6.0f, vertBandwidthGain[ch][1]) << "channel " << ch;
    EXPECT_EQ(0x123, vertHFCalTable[ch][0]) << "channel " << ch;
    EXPECT_EQ(0x456, vertNormInvertBal[ch]) << "channel " << ch;
}

class CalChannelBanks : public ::testing::Test {
protected:
    void SetUp() override
    {
        vertCalTablesReset();
        root = useFreshCalStoreRoot("ccchan");
    }
    void TearDown() override
    {
        vertCalTablesReset();
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

// A compensation starts channel 2 (bank id 2) from the factory values and leaves
// the other channels alone; a failed compensation's restore brings back what the
// bank's file holds.
TEST_F(CalChannelBanks, ACompensationStartsFromFactoryValuesAndARestoreBringsBackTheSavedBank)
{
    for (int ch = 0; ch < 4; ++ch)
        calibrate(ch, 10.0f * (ch + 1));
    ASSERT_EQ(0, ccSaveChannelBank(2));

    EXPECT_EQ(0, cc_initBankForSPC(2));
    EXPECT_EQ(0.01f, vertAttenGains[1][0]);   // the 100X attenuator's factory gain
    EXPECT_TRUE(std::isnan(vertAttenImbals[1][2]));
    EXPECT_TRUE(std::isnan(vertStepGains[1][3]));
    EXPECT_TRUE(std::isnan(vgTableGains[1][7]));
    EXPECT_TRUE(std::isnan(varigainControlIntercept[1][0]));
    EXPECT_TRUE(std::isnan(dacBalScaling[1][0]));
    EXPECT_TRUE(std::isnan(vertBandwidthGain[1][1]));
    EXPECT_EQ(0x800, vertNormInvertBal[1]);
    EXPECT_EQ(0x123, vertHFCalTable[1][0]) << "the HF table is the service bank's";
    for (int ch : {0, 2, 3})
        expectCalibrated(ch, 10.0f * (ch + 1));

    ccRestoreChannelBank(2);
    expectCalibrated(1, 20.0f);
}

// A data root from before the bank files: "ccbank0.dat" (channel 1's rows, HF
// table and inversion balance, big-endian) is taken over when bank 10's own file
// is missing, and the bank file is written from it.
TEST_F(CalChannelBanks, AnOldChannelFileIsTakenOverOnce)
{
    std::vector<uint8_t> old;
    auto put = [&](uint32_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            old.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const size_t floats = 3 + 3 + 6 + 6 + 8 + 8 + 1 + 1 + 1 + 1 + 1 + 3 + 3;
    for (size_t k = 0; k < floats; ++k) {
        const float f = 1.0f + static_cast<float>(k);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        put(bits, 4);
    }
    for (int k = 0; k < VERT_HF_CAL_COUNT; ++k)
        put(0x100 + k, 2);
    put(0x456, 2);
    vxfsMkdir("C:/vxBoot");
    FILE* f = vxfsFopen("C:/vxBoot/ccbank0.dat", "wb");
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(old.size(), std::fwrite(old.data(), 1, old.size(), f));
    std::fclose(f);
    EXPECT_EQ(0, cc_restoreBank(10));
    EXPECT_EQ(1.0f, vertAttenGains[0][0]);
    EXPECT_EQ(3.0f, vertAttenGains[0][2]);
    EXPECT_EQ(4.0f, vertAttenImbals[0][0]);
    EXPECT_EQ(static_cast<float>(floats), vertBandwidthImbal[0][2]);
    EXPECT_EQ(0x100, vertHFCalTable[0][0]);
    EXPECT_EQ(0x456, vertNormInvertBal[0]);
    EXPECT_TRUE(vxfsExists("C:/vxBoot/calCons/10"));

    // From now on the bank file holds the calibration.
    vertAttenGains[0][0] = 7.0f;
    ASSERT_EQ(0, cc_saveBank(10));
    vertAttenGains[0][0] = 0.0f;
    EXPECT_EQ(0, cc_restoreBank(10));
    EXPECT_EQ(7.0f, vertAttenGains[0][0]);
}

}  // namespace
