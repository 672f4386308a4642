// The comparator hysteresis calibration on the simulated board: with a hysteresis
// window injected through the board's back door (divisions per DAC code and an
// offset), the constants the calibration stores reproduce that window's slope and
// the code at which it closes.
#include <gtest/gtest.h>

#include "kept_for_good.h"
#include "acq_trigger_sim.h"
#include "acqproc_sim.h"
#include "diagnostics/cal_const_store.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "serial_trace.h"
#include "trigger_devices.h"
#include "trigger/cvx_comp_calibrator.h"
#include "trigger/level_search.h"
#include "trigger/trig_source.h"
#include "trigger/trig_supervisor.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_level.h"
#include "trigger_comparator_sim.h"
#include "trigger_sim.h"
#include "trigger_status_sim.h"

namespace {

constexpr double kCountsPerDivision = 409.6;   // the chips set to a tenth of the DAC a division

class CompCalibratorBoard : public ::testing::Test {
protected:
    CompCalibratorBoard()
    {
        trigtest::prepareTriggerDevices();
        acqTriggerSimInstall();
        triggerSimReset();
        triggerStatusSimReset();
        setupTrigSupervisor();
        cc_toFactory();
        for (int chip = 0; chip < 4; ++chip)
            for (int input = 0; input < 2; ++input)
                trigCompSimSetGain(chip, input, kCountsPerDivision / 4096.0);
    }
    ~CompCalibratorBoard() override
    {
        trigCompSimReset();
        triggerSimSetHysteresis(0.0, 0.0);
        cc_toFactory();
    }
    static float constant(const char* name)
    {
        float v = -1.0f;
        EXPECT_EQ(cc_getFloat(name, &v), 1) << name;
        return v;
    }
    ChannelTriggerInfo channels[4]{};
};

TEST_F(CompCalibratorBoard, StoredConstantsReproduceTheInjectedHysteresis)
{
    CvxComparator& comparator = *fwtest::keptForGood(new CvxComparator());   // never destroyed
    comparator.asAlpha();
    const uint32_t sources[] = {trigenum::WFMch1, 0xFFFFFFFFu};
    CvxCompCalibrator cal(&comparator, sources);
    cal.setup();
    // The window without hysteresis, in counts.
    const double p2p = (findMinMaxPeak(1, trigcode::WFMch1, 45) - findMinMaxPeak(0, trigcode::WFMch1, 45)) * 4096.0;
    ASSERT_GT(p2p, 2000.0);
    // 0.002 divisions a code from -3.6 divisions: 1.2 divisions at 2400, 2.4 at 3000.
    const double perCode = 0.002, offset = -3.6;
    triggerSimSetHysteresis(perCode, offset);
    cal.calibrateHysteresis();
    EXPECT_TRUE(cal.isPassing());
    const double gain = 1.0 / (perCode * kCountsPerDivision);   // codes per count of window
    const double closes = (p2p / kCountsPerDivision - offset) / perCode;   // code at which w is 0
    EXPECT_NEAR(constant("CC_TRIGhystAlphaGain"), gain, gain * 0.02);
    EXPECT_NEAR(constant("CC_TRIGhystAlphaOffset") * 4096.0, closes, closes * 0.02);
    const double wanted = gain * comparator.getGainAt(trigenum::WFMch1) * 0.2 + closes;
    EXPECT_NEAR(constant("CC_TRIGhystAlphaRefDac"), wanted, wanted * 0.02);
    // Symmetric on the board: the extremes move apart by the same amount.
    EXPECT_NEAR(constant("CC_TRIGhystAlphaLevGain"), -perCode * kCountsPerDivision / 2.0, 0.05);
    // The delayed comparator's constants are untouched.
    EXPECT_EQ(constant("CC_TRIGhystBetaGain"), 0.0f);
}

TEST_F(CompCalibratorBoard, ChannelsTwoAndFourHaveNoHysteresisDacOfTheirOwn)
{
    CvxComparator& comparator = *fwtest::keptForGood(new CvxComparator());   // never destroyed
    comparator.asAlpha();
    for (uint32_t channel : {trigenum::WFMch2, trigenum::WFMch4}) {
        SCOPED_TRACE(channel);
        const uint32_t sources[] = {channel, 0xFFFFFFFFu};
        CvxCompCalibrator cal(&comparator, sources);
        cal.setup();
        raxWrite(dacRegister(DAC_MainTrigHysteresis), 0, 0, 1234, nullptr);
        EXPECT_EQ(cal.trigHystCal(), 0);
        EXPECT_EQ(raxRead(dacRegister(DAC_MainTrigHysteresis), 0, 0), 1234);
        EXPECT_EQ(constant("CC_TRIGhystAlphaGain"), 0.0f);
        EXPECT_EQ(constant("CC_TRIGhystGammaGain"), 0.0f);
    }
    // The gain constants by source and comparator.
    EXPECT_FLOAT_EQ(comparator.getGainAt(trigenum::WFMch2), 0.036f);
    ASSERT_EQ(cc_setFloat("CC_TRIGbeta2dcGain", 0.05f), 1);
    CvxComparator& delayed = *fwtest::keptForGood(new CvxComparator());   // never destroyed
    delayed.asBeta();
    EXPECT_FLOAT_EQ(delayed.getGainAt(trigenum::WFMch2), 0.05f);
}

}  // namespace
