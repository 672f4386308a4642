// The firmware's paths drive the simulated board's front end: without injected
// errors, doubling the volts per division halves the digitised amplitude and an
// offset moves the trace by 25 codes (6400 of 16 bits) a division; with gain and
// offset errors injected through the back door, uncalibrated channels show exactly
// those errors.
#include <gtest/gtest.h>

#include "front_end_sim.h"
#include "vertical/generator.h"
#include "vertical/probe_desc.h"
#include "vertical/vert_gain.h"
#include "vertical/vert_install.h"
#include "vertical/vert_signal_path.h"
#include "vertical_board_env.h"

namespace {

const auto* environment = ::testing::AddGlobalTestEnvironment(new vtest::BoardEnvironment);

// The 8-bit samples of the sine's peaks and middle.
struct Trace {
    int top, middle, bottom;
    double amplitude() const { return (top - bottom) / 2.0; }
};
Trace traceOf(int ch)
{
    return {acqboard::frontEndSample(ch, 1.0), acqboard::frontEndSample(ch, 0.0),
            acqboard::frontEndSample(ch, -1.0)};
}

class FrontEndPaths : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        static bool installed = (vertInstall(), true);
        (void)installed;
        ch = GetParam();
        frontEndSimSetErrors(ch, 0.0, 0.0, 0.0);
        // DC coupled, 10X and 20 mV at 0.2 V per division, no offset, centred.
        setStageKind(STAGE_COUPLER, ch, COUPLING_DC, nullptr);
        setStageKind(STAGE_ATTENUATION, ch, ATTEN_10X, nullptr);
        setStageKind(STAGE_STEPGAIN, ch, 4, nullptr);
        setOffset(ch, nullptr, 0.0f);
        setPosition(ch, 0.0f);
        show(0.2f);
    }
    void show(float voltsPerDiv)
    {
        requestVoltsPerDiv(ch, voltsPerDiv);
        refreshPaths(1 << ch);
    }
    int ch = 0;
};

TEST_P(FrontEndPaths, DoublingTheVoltsPerDivisionHalvesTheAmplitude)
{
    ASSERT_EQ(1, frontEndSimProgrammed(ch));
    const Trace at02 = traceOf(ch);
    EXPECT_NEAR(FRONT_END_SIM_INPUT_VOLTS / 0.2 * 25, at02.amplitude(), 1.0);
    EXPECT_NEAR(128, at02.middle, 1);
    show(0.4f);
    const Trace at04 = traceOf(ch);
    EXPECT_NEAR(at02.amplitude() / 2, at04.amplitude(), 1.0);
    EXPECT_NEAR(128, at04.middle, 1);
}

TEST_P(FrontEndPaths, AnOffsetMovesTheTraceByItsDivisions)
{
    struct Case {
        float offset, position, divisions;
    } cases[] = {
        {0.2f, 0.0f, -1.0f},   // one division of offset pulls the trace down
        {-0.5f, 0.0f, 2.5f},
        {0.0f, 1.5f, 1.5f},    // position moves it up
        {0.4f, -1.0f, -3.0f},
    };
    for (const Case& c : cases) {
        setOffset(ch, nullptr, c.offset);
        setPosition(ch, c.position);
        refreshPaths(1 << ch);
        EXPECT_NEAR(128 + 25 * c.divisions, traceOf(ch).middle, 1) << c.offset << " " << c.position;
    }
    // Inverted, the signal flips and the position still moves the trace up.
    setStageKind(STAGE_INVERT, ch, 1, nullptr);
    setOffset(ch, nullptr, 0.0f);
    setPosition(ch, 1.0f);
    refreshPaths(1 << ch);
    const Trace inverted = traceOf(ch);
    EXPECT_NEAR(128 + 25, inverted.middle, 1);
    EXPECT_LT(inverted.top, inverted.bottom);
    setStageKind(STAGE_INVERT, ch, 0, nullptr);
    setPosition(ch, 0.0f);
    refreshPaths(1 << ch);
}

TEST_P(FrontEndPaths, InjectedErrorsShowExactlyOnUncalibratedChannels)
{
    const Trace clean = traceOf(ch);
    frontEndSimSetErrors(ch, 0.08, -0.6, 0.0);   // 8 % more gain, 0.6 division down
    const Trace off = traceOf(ch);
    EXPECT_NEAR(clean.amplitude() * 1.08, off.amplitude(), 1.0);
    EXPECT_NEAR(clean.middle - 15, off.middle, 1);
    // A varigain error changes the gain by its share of the varigain's gain (1.0 here).
    frontEndSimSetErrors(ch, 0.0, 0.0, 0.1);
    EXPECT_NEAR(clean.amplitude() * 1.1, traceOf(ch).amplitude(), 1.0);
    frontEndSimSetErrors(ch, 0.0, 0.0, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Channels, FrontEndPaths, ::testing::Values(0, 3),
                         [](const ::testing::TestParamInfo<int>& i) { return "Ch" + std::to_string(i.param + 1); });

}  // namespace
