// The A/D bias calibration of one digitizer against a model of its converter: the
// reference DAC sets the converter's gain, the offset DAC its offset.
#include "vertical/a2d_biaser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../dac/tests/vertical_board_env.h"
#include "acquisition/cal_acquire.h"
#include "diagnostics/vert_cal_tables.h"
#include "platform/hw/dac_normalize.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_deferral.h"
#include "vertical/cal_dac.h"
#include "vertical/spc_state.h"
#include "vertical/vert_cal_debug.h"
#include "vertical/vert_gain.h"
#include "vertical/vert_install.h"
#include "vertical/vert_signal_path.h"

namespace {

const auto* environment = ::testing::AddGlobalTestEnvironment(new vtest::BoardEnvironment);

// A biaser whose hardware requests are answered by the converter model instead of
// the thread server.
class ModelBiaser : public A2DBiaser {
public:
    ModelBiaser(uint32_t digitizer, float voltsPerDiv) : A2DBiaser(digitizer), v_(voltsPerDiv) {}
    void setPlumbing(uint32_t rank) override
    {
        channelBit_ = 1u << calGetChanforAtoD(static_cast<int32_t>(digitizer()));
        ranks.push_back(static_cast<int>(rank));
        firstCode.push_back(-1);
        gainMeasurements.push_back(0);
    }
    // One positive request per gain measurement, that is per pass that did not settle.
    float applyCVRVoltage(float volts) override
    {
        if (volts > 0.0f)
            ++gainMeasurements.back();
        cvr_ = volts;
        return volts;
    }
    float measureDivs() override
    {
        flushRegisters();
        const int32_t d = static_cast<int32_t>(index());
        const float g = raxGetDac(A2DGain.reg, d);
        if (firstCode.back() < 0)
            firstCode.back() = raxRead(A2DGain.reg, 0, d);
        float gain = 2.5f / (g + 2.0f) * (1.0f + gainError);
        if (wobble != 0.0f)
            gain *= 1.0f + ((gainMeasurements.back() & 1) ? wobble : -wobble);
        const float offset = (raxGetDac(A2DOffset.reg, d) - 0.1f) * 0.9f;
        setFloat(cvr_ / v_ * gain + offset);
        return getFloat();
    }
    void calBreak() override {}
    void dbgMeasure() override {}

    float gainError = 0.0f;
    float wobble = 0.0f;   // a gain that changes between measurements: no convergence
    std::vector<int> ranks, firstCode, gainMeasurements;

private:
    float v_;
    float cvr_ = 0.0f;
};

class A2DBiaserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool installed = (vertInstall(), true);
        (void)installed;
        vertCalTablesReset();
        vertSPCchannelErrorMask = 0;
        vertSPCactivePhase = SPC_PHASE_IDLE;
        for (VertSPCswitch& sw : vertSPCswitches)
            sw = {0, 0};
    }
    void TearDown() override
    {
        raxConsumeDeferredList(&VertCalTask::deferList);
        vertSPCchannelErrorMask = 0;
        for (int ch = 0; ch < 4; ++ch)
            loadOperatingState(ch);
    }
    // The internal volts per division the biaser works with for digitizer d.
    static float voltsPerDivFor(int d)
    {
        const int ch = calGetChanforAtoD(1 << d);
        RaxDeferredList list = nullptr;
        const float v = initPathForSPC(ch, &list) / driveVarigainToLimit(ch, 1, &list);
        raxConsumeDeferredList(&list);
        return v;
    }
};

TEST_F(A2DBiaserTest, EveryRankStartsAtTheNominalCodeAndConvergesWithinSevenPasses)
{
    const int d = 5;
    ModelBiaser biaser(d, voltsPerDivFor(d));
    biaser.gainError = 0.04f;
    biaser.calibrate();

    // setPlumbing(0) first, then ranks 24 down to 0.
    ASSERT_EQ(26u, biaser.ranks.size());
    for (int r = 24; r >= 0; --r) {
        const size_t k = static_cast<size_t>(25 - r);
        SCOPED_TRACE(r);
        EXPECT_EQ(r, biaser.ranks[k]);
        EXPECT_EQ(A2D_BIAS_START_CODE, biaser.firstCode[k]);
        // A settled pass measures no gain; a second code is needed to settle.
        EXPECT_LT(biaser.gainMeasurements[k], A2D_BIAS_MAX_PASSES);
        EXPECT_GE(biaser.gainMeasurements[k], 1);
    }
    // The converged gain code gives 2.5 / (g + 2) x 1.04 = 1: g = 0.6.
    const int32_t expectedGain = raxQuantizeDacValue(A2DGain.reg, 0.6f);
    const int32_t expectedOffset = raxQuantizeDacValue(A2DOffset.reg, 0.1f);
    for (int r = 0; r < A2D_BIAS_RANKS; ++r) {
        EXPECT_NEAR(expectedGain, a2dGains[r][d], A2D_BIAS_CONVERGED_CODES) << "rank " << r;
        // The first rank brings the offset from mid-scale; the later ones refine it.
        EXPECT_NEAR(expectedOffset, a2dBalances[r][d], r == 24 ? 16 : 3) << "rank " << r;
        EXPECT_EQ(3072, a2dGains[r][d == 0 ? 1 : 0]) << "another digitizer's entry";
    }
    EXPECT_EQ(0u, biaser.channelFailures());
    EXPECT_EQ(0, biaser.contextDepth());
}

TEST_F(A2DBiaserTest, ARankThatNeverSettlesIsReportedAndKeepsItsConstants)
{
    const int d = 2;
    ModelBiaser biaser(d, voltsPerDivFor(d));
    biaser.wobble = 0.05f;   // the gain code swings by about 500 codes each pass
    biaser.calibrate();
    for (int r = 0; r < A2D_BIAS_RANKS; ++r) {
        EXPECT_EQ(3072, a2dGains[r][d]) << "rank " << r;
        EXPECT_EQ(2048, a2dBalances[r][d]) << "rank " << r;
    }
    for (size_t k = 1; k < biaser.gainMeasurements.size(); ++k)
        EXPECT_EQ(A2D_BIAS_MAX_PASSES, biaser.gainMeasurements[k]) << "seven passes, none settled";
    const uint32_t channelBit = 1u << calGetChanforAtoD(1 << d);
    EXPECT_EQ(channelBit, biaser.channelFailures());
    EXPECT_EQ(channelBit, vertSPCchannelErrorMask);
}

}  // namespace
