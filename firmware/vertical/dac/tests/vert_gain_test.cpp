// The gain trimmer: the trim gain the fixed stages leave missing, mapped through the
// calibrated breakpoints onto the varigain DAC.
#include "vertical/vert_gain.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/hw/dac_normalize.h"
#include "platform/hw/rax_access.h"
#include "serial_ports.h"
#include "vertical/cal_dac.h"
#include "vertical/probe_desc.h"
#include "vertical/vert_install.h"
#include "vertical/vert_signal_path.h"
#include "vertical/vert_stage.h"
#include "vertical_board_env.h"

namespace {

// The initialiser registers the environment before main runs the tests; googletest takes ownership
// of it.
const auto* environment = ::testing::AddGlobalTestEnvironment(new vtest::BoardEnvironment);

int32_t varigainCode(int ch) { return raxRead(regOfDac(&VarigainDac), 0, ch); }
// Expected codes go through the same quantiser as the written ones, so the tests compare whole
// register codes and need no rounding tolerance.
int32_t codeFor(float fraction) { return raxQuantizeDacValue(regOfDac(&VarigainDac), fraction); }

class Trimmer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The static's initialiser runs vertInstall once per process, however many tests use the
        // fixture, while the calibration tables are reset for each test.
        static bool installed = (vertInstall(), true);
        (void)installed;
        vertCalTablesReset();
        installProbeDescription(nullptr, channel);
    }
    static constexpr int channel = 2;
};

TEST_F(Trimmer, TrimGainsMapThroughTheCalibratedBreakpoints)
{
    // These lie 0.02 or 0.03 above the nominal breakpoints, so a control value taken from the
    // calibrated row by mistake gives another code.
    const float gains[8] = {0.40f, 0.46f, 0.52f, 0.60f, 0.76f, 0.90f, 1.02f, 1.10f};
    for (int k = 0; k < 8; ++k) {
        vgTableGains[channel][k] = gains[k];
        vgTableImbals[channel][k] = 0.01f * static_cast<float>(k);
    }
    // The tap changes form where x squared passes 0.40 x 1.10 = 0.44, at about 0.663: below that
    // it is -0.40 / x, above it x / 1.10. It uses x before clamping, so 0.30 gives -1.333 although
    // the recorded gain is 0.40.
    struct Case {
        float x, gain, control, imbalance, tap;
    } cases[] = {
        {0.30f, 0.40f, 0.37f, 0.0f, -0.40f / 0.30f},   // below breakpoint 0
        {1.50f, 1.10f, 1.07f, 0.07f, 1.50f / 1.10f},   // above the last
        {0.52f, 0.52f, 0.50f, 0.02f, -0.40f / 0.52f},  // on breakpoint 2: f = 0
        {0.56f, 0.56f, 0.54f, 0.025f, -0.40f / 0.56f}, // half way to breakpoint 3
        {1.06f, 1.06f, 1.035f, 0.065f, 1.06f / 1.10f},
    };
    for (const Case& c : cases) {
        implementVarigain(channel, &Varigain, nullptr, c.x);
        EXPECT_FLOAT_EQ(c.gain, varigainRecords[channel].gain) << c.x;
        EXPECT_NEAR(c.imbalance, varigainRecords[channel].imbalance, 1e-6) << c.x;
        EXPECT_EQ(1.0f, varigainRecords[channel].nominal);
        EXPECT_NEAR(c.tap, vertSPCsanityGainTap, 1e-5) << c.x;
        // Nominal slope 1.2 and intercept -0.67 turn the control value into a fraction.
        EXPECT_EQ(codeFor(c.control * 1.2f - 0.67f), varigainCode(channel)) << c.x;
    }
    // A calibrated slope and intercept replace the nominal pair: 0.75 x 1.0 - 0.5 = 0.25.
    varigainControlSlope[channel][0] = 1.0f;
    varigainControlIntercept[channel][0] = -0.5f;
    setVarigain(channel, &Varigain, nullptr, 0.75f);
    EXPECT_EQ(codeFor(0.25f), varigainCode(channel));
}

TEST_F(Trimmer, TheTrimGainMakesUpTheRequestedVoltsPerDivision)
{
    // A 10X probe; 1 MOhm, DC, 10X attenuation, 20 mV step, full bandwidth, not inverted.
    ProbeConfigBehavior* behaviors = new ProbeConfigBehavior[1];
    behaviors[0] = DefaultProbeInfo;
    behaviors[0].gain = 0.1f;
    installProbeDescription(new ProbeDesc{behaviors, 0, 1, 0, 0}, channel);
    // Step 4 is the 0.02 V entry of the preamp's nominal sensitivities.
    const int settings[][2] = {{STAGE_TERMINATION, TERM_1MOHM}, {STAGE_COUPLER, COUPLING_DC},
                               {STAGE_ATTENUATION, ATTEN_10X},   {STAGE_STEPGAIN, 4},
                               {STAGE_BANDWIDTH, BW_FULL},       {STAGE_INVERT, 0}};
    for (const auto& s : settings)
        setStageKind(s[0], channel, s[1], nullptr);
    VertPathState* state = pathStateOf(channel);

    // In the last case the requested 9.0 has no effect on the trim: the nominal flag makes the
    // target 0.02 / 0.1 = 0.2, and 0.02 / (0.1 x 0.2) is 1.
    struct Case {
        uint8_t flags;
        float voltsPerDiv, trim;
    } cases[] = {
        {0, 2.0f, 1.0f},                  // 0.02 / (0.1 x 0.1 x 2)
        {0, 4.0f, 0.5f},
        {PATH_CAL_COUPLED, 0.4f, 0.5f},   // the probe is out: 0.02 / (0.1 x 0.4)
        {PATH_NOMINAL_GAIN | PATH_CAL_COUPLED, 9.0f, 1.0f},   // nominal 0.02 / 0.1 per division
    };
    for (const Case& c : cases) {
        state->flags = c.flags;
        // The request may only store the value and mark the state dirty; the DAC chain must not
        // shift until refreshGain runs.
        const size_t shifted = acqboardSerialPortBits(204).size();
        requestVoltsPerDiv(channel, c.voltsPerDiv);
        EXPECT_EQ(c.voltsPerDiv, state->voltsPerDiv);
        // Every bit of 0x96 has to be set; further dirty bits are allowed.
        EXPECT_EQ(0x96u, state->dirty & 0x96u);
        EXPECT_EQ(shifted, acqboardSerialPortBits(204).size()) << "nothing written before the refresh";
        refreshGain(channel, nullptr);
        EXPECT_NEAR(c.trim, varigainRecords[channel].gain, 1e-6) << c.voltsPerDiv;
        // With nothing calibrated, both breakpoint rows are equal and the control value is the
        // trim itself: 1.0 gives a fraction of 0.53, 0.5 gives -0.07.
        EXPECT_EQ(codeFor(c.trim * 1.2f - 0.67f), varigainCode(channel)) << c.voltsPerDiv;
        // Cleared so that the next pass proves its own request set the bits.
        state->dirty = 0;
    }
    installProbeDescription(nullptr, channel);
}

TEST_F(Trimmer, DrivenToItsLimitsForTheCalibrations)
{
    // A non-zero start value shows that the call clears the imbalance.
    varigainRecords[channel].imbalance = 0.3f;
    EXPECT_FLOAT_EQ(1.12f, driveVarigainToLimit(channel, 1, nullptr));
    EXPECT_EQ(0.0f, varigainRecords[channel].imbalance);
    // The limit fractions go straight to the DAC, past the slope and intercept.
    EXPECT_EQ(codeFor(0.99f), varigainCode(channel));
    EXPECT_EQ(0.0f, driveVarigainToLimit(channel, 0, nullptr));
    EXPECT_EQ(codeFor(-0.99f), varigainCode(channel));
}

}  // namespace
