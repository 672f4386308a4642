// The channels' front end: loads shifted into the relay, preamplifier and DAC-chain
// ports (as the firmware's loaders make them) and the co-processor's coarse offset
// voltages turn the board's sine into A/D divisions; power-on loads keep the plain
// sine; the back door's errors show exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "acqboard.h"
#include "acqproc_sim.h"
#include "front_end_sim.h"
#include "serial_ports.h"

namespace {

constexpr UINT32 kStrobe = ACQBOARD_STROBE_WORD;
UINT32 gtl(UINT32 word) { return ACQBOARD_GTL_BASE + 4 * word; }
// Register bit b of a GTL word is bit 24 + b of a plain store.
UINT32 reg(UINT32 bits) { return bits << 24; }

void shift(UINT32 word, UINT32 value, int bits)
{
    for (int k = bits - 1; k >= 0; --k)
        acqboardBusStore(gtl(word), (value >> k & 1) ? 0x80000000u : 0u);
}

void pulse(int bit)
{
    acqboardBusStore(gtl(kStrobe), 0);
    acqboardBusStore(gtl(kStrobe), reg(1u << bit));
    acqboardBusStore(gtl(kStrobe), 0);
}

// Coil bytes of channels 1-4, channel 1 first; latched by a store with bit 5 low.
void loadRelays(std::vector<UINT32> coils)
{
    for (UINT32 c : coils)
        shift(202, c, 8);
    acqboardBusStore(gtl(kStrobe), 0);
}

// Gain/bandwidth bytes, then the output word (invert = bit 3 of each nibble).
void loadPreamps(std::vector<UINT32> gbw, UINT32 outputs)
{
    shift(203, gbw[2], 8);
    shift(203, gbw[0], 8);
    pulse(1);
    shift(203, gbw[3], 8);
    shift(203, gbw[1], 8);
    pulse(2);
    shift(203, outputs, 16);
}

// One chain load: value v for chip channel `index` (chip x 16 + channel); the other
// chips get their channel 0 with its power-on value.
void loadDac(int index, UINT32 v)
{
    const UINT32 code = v >= 0x800 ? v : 0x800 - (v == 0 ? 1 : v);
    for (int chip = 0; chip < 4; ++chip)
        shift(204, chip == index / 16 ? UINT32((index % 16) << 12 | code) : 0x800, 16);
    pulse(6);
}

class FrontEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        acqboardSerialReset();
        frontEndSimReset();
        acqprocSimReset();
    }
};

TEST_F(FrontEnd, PowerOnLoadsKeepThePlainSine)
{
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(0, frontEndSimProgrammed(ch));
        EXPECT_DOUBLE_EQ(96.0 / 25.0, frontEndSimDivisions(ch, 1.0));
        EXPECT_EQ(128 + 96, acqboard::frontEndSample(ch, 1.0));
    }
    loadRelays({0x81, 0x81, 0x81, 0x81});
    loadPreamps({0x16, 0x16, 0x16, 0x16}, 0x5555);
    loadDac(60, 0x900);   // channel 1's balance DAC
    frontEndSimSetErrors(0, 0.5, 1.0, 0.1);   // not programmed: no effect
    EXPECT_EQ(0, frontEndSimProgrammed(0));
    EXPECT_EQ(128 - 96, acqboard::frontEndSample(0, -1.0));
    loadDac(63, 0x900);   // its varigain: programmed
    EXPECT_EQ(1, frontEndSimProgrammed(0));
}

TEST_F(FrontEnd, StagesScaleTheInput)
{
    // Channel 3's varigain at fraction 0.53 (gain 1.0).
    const UINT32 unity = 2048 + 1085;   // 0.5298 of full scale
    loadDac(55, unity);
    const double g = (1085.0 / 2048.0 + 0.67) / 1.2;
    struct Case {
        UINT32 coils, gbw, invert;
        double divisionsAtPeak;
    } cases[] = {
        {0x0A, 0x14, 0, 0.6 * 1.0 / 0.02},    // DC, 1X, 20 mV
        {0x81, 0x04, 0, 0.6 * 0.1 / 0.02},    // DC, 10X, 20 mV (bandwidth 20 MHz)
        {0x14, 0x03, 0, 0.6 * 0.01 / 0.01},   // DC, 100X, 10 mV
        {0xA1, 0x06, 0, 0.6 * 0.1 / 0.05},    // DC, 50 Ohm, 10X, 50 mV (code 6)
        {0xC1, 0x14, 1, -0.6 * 0.1 / 0.02},   // AC, 10X, inverted
        {0x01, 0x14, 0, 0.0},                 // CAL: the calibrator, grounded until set
        {0x04, 0x14, 0, 0.0},                 // ground
    };
    for (const Case& c : cases) {
        loadRelays({0x81, 0x81, c.coils, 0x81});
        loadPreamps({0x16, 0x16, c.gbw, 0x16}, c.invert << 11 | 0x5000);
        EXPECT_EQ(1, frontEndSimProgrammed(2));
        EXPECT_NEAR(c.divisionsAtPeak * g, frontEndSimDivisions(2, 1.0), 1e-9) << std::hex << c.coils;
        EXPECT_NEAR(-c.divisionsAtPeak * g, frontEndSimDivisions(2, -1.0), 1e-9) << std::hex << c.coils;
        EXPECT_EQ(0, frontEndSimProgrammed(1));
    }
}

TEST_F(FrontEnd, VarigainIsStraightOverItsTableAndTopsOutAtItsFullOnGain)
{
    loadRelays({0x81, 0x81, 0x81, 0x81});                 // channel 3: DC, 10X
    loadPreamps({0x16, 0x16, 0x04, 0x16}, 0x5000);        // 20 mV: 3 divisions a volt of gain
    struct Case {
        UINT32 value;       // chain value of channel 3's varigain (index 55)
        double gain, tolerance;
    } cases[] = {
        {2048 + 1229, (1229.0 / 2048.0 + 0.67) / 1.2, 1e-9},    // 0.6: the table's top, straight
        {2048 - 492, (-492.0 / 2048.0 + 0.67) / 1.2, 1e-9},     // -0.24: near its bottom
        {2048 + 2027, 1.12, 0.002},                             // fully on (0.99)
    };
    for (const Case& c : cases) {
        loadDac(55, c.value);
        EXPECT_NEAR(3.0 * c.gain, frontEndSimDivisions(2, 1.0), 3.0 * c.tolerance) << c.value;
    }
}

TEST_F(FrontEnd, OffsetDacsAndBackDoorErrorsShift)
{
    loadRelays({0x81, 0x0A, 0x81, 0x81});   // channel 2: DC, 1X
    loadPreamps({0x16, 0x14, 0x16, 0x16}, 0);
    const double g0 = 0.67 / 1.2;   // varigain at its power-on mid-scale code
    EXPECT_NEAR(0.6 * g0 / 0.02, frontEndSimDivisions(1, 1.0), 1e-9);

    // Fine offset (chain index 57) at +0.5: 0.043 V subtracted at the injection point.
    loadDac(57, 3072);
    EXPECT_NEAR(-0.043 * g0 / 0.02, frontEndSimDivisions(1, 0.0), 1e-9);
    loadDac(57, 2048);
    frontEndSimSetErrors(1, 0.05, -0.5, 0.0);
    EXPECT_NEAR(0.6 * g0 / 0.02 * 1.05 - 0.5, frontEndSimDivisions(1, 1.0), 1e-9);
    EXPECT_NEAR(-0.5, frontEndSimDivisions(1, 0.0), 1e-9);
    frontEndSimSetErrors(1, 0.0, 0.0, 0.1);
    EXPECT_NEAR(0.6 * (g0 + 0.1) / 0.02, frontEndSimDivisions(1, 1.0), 1e-9);
    // Codes: 25 a division around 128, clipped.
    frontEndSimSetErrors(1, 0.0, 2.0, 0.0);
    EXPECT_EQ(128 + 50, acqboard::frontEndSample(1, 0.0));
    frontEndSimSetErrors(1, 0.0, 9.0, 0.0);
    EXPECT_EQ(255, acqboard::frontEndSample(1, 1.0));
}

}  // namespace

namespace {

TEST_F(FrontEnd, StageAndDacBackDoorsAct)
{
    // Channel 2 programmed: DC, 1X, 20 mV, varigain at 0.5 of full scale.
    loadRelays({0x81, 0x0A, 0x81, 0x81});
    loadPreamps({0x16, 0x14, 0x16, 0x16}, 0x5555 & ~0x0080);
    loadDac(59, 0xC00);
    const double g = (0.5 + 0.67) / 1.2;
    const double plain = 0.6 / 0.02 * g;
    ASSERT_NEAR(plain, frontEndSimDivisions(1, 1.0), 1e-9);

    frontEndSimSetAttenuatorError(1, 2, 0.02, 0.0);
    EXPECT_NEAR(plain * 1.02, frontEndSimDivisions(1, 1.0), 1e-9);
    frontEndSimSetAttenuatorError(1, 0, 0.5, 0.0);   // another setting: no effect
    EXPECT_NEAR(plain * 1.02, frontEndSimDivisions(1, 1.0), 1e-9);
    frontEndSimSetAttenuatorError(1, 2, 0.0, 0.001);   // 1 mV after the attenuator
    EXPECT_NEAR(plain + 0.001 / 0.02 * g, frontEndSimDivisions(1, 1.0), 1e-9);
    frontEndSimSetAttenuatorError(1, 2, 0.0, 0.0);

    frontEndSimSetStepError(1, 4, -0.03, 0.25);
    EXPECT_NEAR(plain * 0.97 + 0.25, frontEndSimDivisions(1, 1.0), 1e-9);
    frontEndSimSetStepError(1, 4, 0.0, 0.0);

    // The balance DAC at 0x900 (1/8 of full scale), then with its volts 10 % high.
    loadDac(56, 0x900);
    const double balanced = (0.6 - 0.107 / 8.0) / 0.02 * g;
    EXPECT_NEAR(balanced, frontEndSimDivisions(1, 1.0), 1e-9);
    frontEndSimSetDacScalingErrors(1, 0.0, 0.0, 0.1);
    EXPECT_NEAR((0.6 - 0.107 * 1.1 / 8.0) / 0.02 * g, frontEndSimDivisions(1, 1.0), 1e-9);
    frontEndSimSetDacScalingErrors(1, 0.0, 0.0, -1.0);   // a dead balance DAC
    EXPECT_NEAR(plain, frontEndSimDivisions(1, 1.0), 1e-9);
    frontEndSimSetDacScalingErrors(1, 0.0, 0.0, 0.0);
    loadDac(56, 0x800);

    // Varigain curve: bent but monotonic, or flat above mid-scale.
    struct Case {
        double bend;
        int flat;
        UINT32 low, high;
        bool rises;
    } cases[] = {{0.0, 0, 0xA00, 0xE00, true}, {0.5, 0, 0xA00, 0xE00, true}, {0.0, 1, 0xA00, 0xE00, false}};
    for (const Case& c : cases) {
        frontEndSimSetVarigainCurve(1, c.bend, c.flat);
        loadDac(59, c.low);
        const double low = frontEndSimDivisions(1, 1.0);
        loadDac(59, c.high);
        const double high = frontEndSimDivisions(1, 1.0);
        EXPECT_EQ(c.rises, high > low) << c.bend << " " << c.flat;
    }
    frontEndSimSetVarigainCurve(1, 0.0, 0);
}

}  // namespace

namespace {

// The mean of n converter codes (the level rounded as the converter does) of
// channel ch for input value s, and the noise's RMS about the noiseless level.
double meanCode(int ch, double s, int n, double* rms = nullptr)
{
    const double noiseless = 128.0 + 25.0 * frontEndSimDivisions(ch, s);
    double sum = 0.0, squares = 0.0;
    for (int i = 0; i < n; ++i) {
        const double level = acqboard::frontEndLevel(ch, s);
        sum += std::round(level);
        squares += (level - noiseless) * (level - noiseless);
    }
    if (rms != nullptr)
        *rms = std::sqrt(squares / n);
    return sum / n;
}

// Channel 2 at DC, 1X, with its first draws.
std::vector<double> firstDraws()
{
    frontEndSimReset();
    loadRelays({0x81, 0x0A, 0x81, 0x81});
    loadPreamps({0x16, 0x14, 0x16, 0x16}, 0);
    std::vector<double> draws;
    for (int i = 0; i < 8; ++i)
        draws.push_back(acqboard::frontEndLevel(1, 0.0));
    return draws;
}

TEST_F(FrontEnd, NoiseLetsAMeanResolveFractionsOfACodeAndRepeatsAfterAReset)
{
    loadRelays({0x81, 0x0A, 0x81, 0x81});   // channel 2: DC, 1X
    loadPreamps({0x16, 0x14, 0x16, 0x16}, 0);
    // Offsets of a fraction of a code (25 codes a division) from the middle.
    for (double codes : {0.0, 0.1, 0.3, 0.5, 0.8, -0.4}) {
        frontEndSimSetErrors(1, 0.0, codes / 25.0, 0.0);
        double rms = 0.0;
        EXPECT_NEAR(128.0 + codes, meanCode(1, 0.0, 20000, &rms), 0.02) << codes;
        EXPECT_NEAR(0.5, rms, 0.02) << codes;
        frontEndSimSetNoise(0.0);
        EXPECT_EQ(std::round(128.0 + codes), meanCode(1, 0.0, 100)) << "without noise a mean sticks to a whole code";
        frontEndSimSetNoise(0.5);
    }

    // The draws repeat after a reset; the plain sine has none.
    const std::vector<double> first = firstDraws();
    frontEndSimReset();
    EXPECT_EQ(128.0, acqboard::frontEndLevel(1, 0.0)) << "the plain sine";
    const std::vector<double> again = firstDraws();
    EXPECT_NE(first[0], first[1]);
    EXPECT_EQ(first, again);
}

// A frame's view holds the settings it was taken with; the next frame's view sees a
// change made meanwhile. Draws go on from view to view and to single levels as one
// sequence, unless a reset reseeded the channel while a view was out.
TEST_F(FrontEnd, AViewKeepsItsFrameSettingsAndHandsTheNoiseOn)
{
    std::vector<double> single = firstDraws();   // one call a level
    single.push_back(acqboard::frontEndLevel(1, 0.0));
    frontEndSimReset();
    loadRelays({0x81, 0x0A, 0x81, 0x81});
    loadPreamps({0x16, 0x14, 0x16, 0x16}, 0);
    std::vector<double> draws;
    {
        acqboard::FrontEndView view(1);
        EXPECT_FALSE(view.plain());
        for (int i = 0; i < 3; ++i)
            draws.push_back(view.level(0.0));
        frontEndSimSetErrors(1, 0.0, 0.4, 0.0);   // another task, mid-frame
        draws.push_back(view.level(0.0));
        EXPECT_NEAR(frontEndSimDivisions(1, 0.0) - 0.4, view.divisions(0.0), 1e-12) << "the frame keeps its settings";
        acqboard::FrontEndView next(1);
        EXPECT_EQ(frontEndSimDivisions(1, 0.0), next.divisions(0.0)) << "the next frame sees the change";
    }
    frontEndSimSetErrors(1, 0.0, 0.0, 0.0);
    {
        acqboard::FrontEndView view(1);
        draws.push_back(view.level(0.0));
        draws.push_back(view.level(0.0));
    }
    for (int i = 0; i < 3; ++i)
        draws.push_back(acqboard::frontEndLevel(1, 0.0));
    EXPECT_EQ(single, draws);

    // A reset while a view is out: the view's draws do not replace the new seed.
    {
        acqboard::FrontEndView stale(1);
        stale.level(0.0);
        firstDraws();   // resets and draws eight
        stale.level(0.0);
    }
    EXPECT_EQ(single.back(), acqboard::frontEndLevel(1, 0.0)) << "the sequence goes on from the fresh draws";
}

}  // namespace
