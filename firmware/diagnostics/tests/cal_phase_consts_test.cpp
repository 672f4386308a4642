// The demux phase-calibration constants and channel skews: their defaults, writes and
// queries by id (through cc_atIdPut and cc_query) clipped to their limits, the
// scalars by name through the store, the banks' save and restore, and the
// statistics flags of every bank constant the calibrations mark.
#include "diagnostics/cal_phase_consts.h"

#include <gtest/gtest.h>

#include "diagnostics/cal_const_store.h"
#include "diagnostics/cal_statuses.h"
#include "diagnostics/cal_ti_consts.h"
#include "diagnostics/vert_cal_tables.h"
#include "cal_store_test_root.h"
#include "run_in_task.h"

namespace {

class CalPhaseConsts : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = useFreshCalStoreRoot("ccphase");
        ccPhaseBanksToFactory();
    }
    void TearDown() override
    {
        ccPhaseBanksToFactory();
        useFreshCalStoreRoot("ccphase");
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

TEST_F(CalPhaseConsts, DefaultsAreThoseTheCalibrationReliesOn)
{
    EXPECT_EQ(0, phaseCalCenteringSkew);
    EXPECT_EQ(0x7FFFFFFF, phaseCalFractionPELM);
    EXPECT_EQ(0.0f, phaseCalSkewAdj);
    EXPECT_EQ(200.0f, phaseCalInitFiftyPELM);
    EXPECT_EQ(200.0f, phaseCalInitFiftyPU);
    for (float s : chanSkew4ChanModeCons)
        EXPECT_EQ(0.0f, s);
    int32_t pelm = 0;
    float init50 = 0.0f;
    EXPECT_EQ(0, cc_query(&pelm, CC_ACQ_PHSOFFS_FRAC_PELM));
    EXPECT_EQ(0, cc_query(&init50, CC_ACQ_PHS_INIT50_PELM));
    EXPECT_EQ(0x7FFFFFFF, pelm);
    EXPECT_EQ(200.0f, init50);
    EXPECT_EQ(-1, cc_query(&pelm, 999999));
}

TEST_F(CalPhaseConsts, WritesByIdClipToTheLimitsAndLogTheClip)
{
    fwtest::LogCapture log;
    struct Case {
        int32_t id;
        float value;     // floats
        int32_t lvalue;  // longs
        bool isFloat;
        int32_t answer;
        double stored;
    };
    const Case cases[] = {
        {CC_ACQ_PHS_SKEW_ADJ, 0.8e-9f, 0, true, 1, 0.8e-9f},
        {CC_ACQ_PHS_SKEW_ADJ, 2.0f, 0, true, 0, 1.0},
        {CC_ACQ_PHS_INIT50_PU, -250.0f, 0, true, 0, -200.0},
        {CC_ACQ_PHSOFFS_FRAC_PU, 0, -150, false, 1, -150},
        {CC_PhsCalCenterSkew, 0, 5000, false, 0, 800},
    };
    for (const Case& c : cases) {
        const void* value = c.isFloat ? static_cast<const void*>(&c.value) : static_cast<const void*>(&c.lvalue);
        EXPECT_EQ(c.answer, cc_atIdPut(c.id, value)) << c.id;
        if (c.isFloat) {
            float back = 0;
            cc_query(&back, c.id);
            EXPECT_FLOAT_EQ(static_cast<float>(c.stored), back) << c.id;
        } else {
            int32_t back = 0;
            cc_query(&back, c.id);
            EXPECT_EQ(static_cast<int32_t>(c.stored), back) << c.id;
        }
    }
    EXPECT_EQ(1, log.count("cc_loadV: CC_ACQ_PHS_SKEW_ADJ was 2; clipped"));
    EXPECT_EQ(1, log.count("cc_loadV: CC_ACQ_PHS_INIT50_PU was -250; clipped"));
    EXPECT_EQ(0, cc_atIdPut(999999, &cases[0].value));
}

TEST_F(CalPhaseConsts, ScalarsAreReachedByNameArraysWholeById)
{
    EXPECT_EQ(1, cc_setFloat("CC_ACQ_PHS_INIT50_PU", 0.53f));
    EXPECT_FLOAT_EQ(0.53f, phaseCalInitFiftyPU);
    float v = 0;
    EXPECT_EQ(1, cc_getFloat("CC_ACQ_PHS_INIT50_PU", &v));
    EXPECT_FLOAT_EQ(0.53f, v);
    EXPECT_EQ(4, cc_getSizeByString("CC_ACQ_PHSOFFS_FRAC_PELM"));
    EXPECT_EQ(CC_TYPE_LONG, cc_typeByString("CC_ACQ_PHSOFFS_FRAC_PELM"));

    // The four-channel skews by id: all four at once, each clipped on its own.
    const float skews[4] = {1e-10f, -3e-9f, 0.0f, 2.5e-9f};
    EXPECT_EQ(0, cc_atIdPut(1077, skews));
    float back[4] = {};
    EXPECT_EQ(0, cc_query(back, 1077));
    EXPECT_FLOAT_EQ(1e-10f, back[0]);
    EXPECT_FLOAT_EQ(-2e-9f, back[1]);
    EXPECT_FLOAT_EQ(2e-9f, back[3]);
}

// The demux bank (bank id 6) holds the phase constants of the power-up calibration;
// the channel banks the compensated pair skews.
TEST_F(CalPhaseConsts, BanksSaveAndRestoreTheirOwnConstants)
{
    chanSkew2ChanModeSpc[3][1] = 1e-10f;   // CC_ACQSKEW_CH23_CH3_SPC, channel 3's bank (id 1)
    phaseCalSkewAdj = 0.25f;
    phaseCalCenteringSkew = 120;
    ASSERT_EQ(0, cc_saveIDBank(CC_DEMUX_BANK));
    ASSERT_EQ(0, cc_saveIDBank(1));
    chanSkew2ChanModeSpc[3][1] = 0.0f;
    phaseCalSkewAdj = 0.0f;
    phaseCalCenteringSkew = 0;
    ASSERT_EQ(0, cc_restoreIDBank(CC_DEMUX_BANK));
    EXPECT_EQ(0.25f, phaseCalSkewAdj);
    EXPECT_EQ(120, phaseCalCenteringSkew);
    EXPECT_EQ(0.0f, chanSkew2ChanModeSpc[3][1]) << "channel 3's bank not restored yet";
    ASSERT_EQ(0, cc_restoreIDBank(1));
    EXPECT_FLOAT_EQ(1e-10f, chanSkew2ChanModeSpc[3][1]);
}

// A save folds the marked constants into their statistics and clears the marks;
// an address no constant lives at is refused.
TEST_F(CalPhaseConsts, StatisticsFlagsAreKeptForBankConstantsOnly)
{
    int32_t notAConstant = 0;
    const void* constants[] = {&cc_acqIlvCons[24][7], &a2dGains[0][0], &chanSkew4ChanModeSpc[2],
                               &chanSkew2ChanModeSpc[5][1], &phaseCalSkewAdj, &spcCalDate};
    ASSERT_EQ(0, cc_saveCons());
    for (const void* c : constants) {
        EXPECT_FALSE(cc_isMarkedChanged(c));
        EXPECT_EQ(0, cc_statFlagUpdate(c));
        EXPECT_TRUE(cc_isMarkedChanged(c));
    }
    EXPECT_EQ(1, cc_statFlagUpdate(&notAConstant));
    EXPECT_FALSE(cc_isMarkedChanged(&notAConstant));
}

}  // namespace
