// Offset and position generators: change marking, the probe's share of the offset,
// the scalings around the injection point and the bias they make on the offset pair.
#include "vertical/generator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/hw/dac_normalize.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/rax_access.h"
#include "vertical/cal_dac.h"
#include "vertical/probe_desc.h"
#include "vertical/vert_install.h"
#include "vertical/vert_signal_path.h"
#include "vertical_board_env.h"

namespace {

const auto* environment = ::testing::AddGlobalTestEnvironment(new vtest::BoardEnvironment);

constexpr int ch = 1;

float volts(const DACHANDLE& dac, float scaling)
{
    return scaling * raxNormalizeDacSetting(regOfDac(&dac), raxRead(regOfDac(&dac), 0, ch));
}

class Generators : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool installed = (vertInstall(), true);
        (void)installed;
        vertCalTablesReset();
        installProbeDescription(nullptr, ch);
        state = pathStateOf(ch);
        state->flags &= static_cast<uint8_t>(~PATH_FORCE);
        state->dirty = 0;
        vtest::logs->clear();
    }
    void TearDown() override { installProbeDescription(nullptr, ch); }
    // A probe with an offset DAC of 10 V full scale.
    void installOffsettableProbe(float imbalance)
    {
        ProbeConfigBehavior* b = new ProbeConfigBehavior[1];
        b[0] = DefaultProbeInfo;
        b[0].gain = 0.1f;
        b[0].imbalance = imbalance;
        b[0].offsetScale = 10.0f;
        b[0].offsetGainCorrection = 1.0f;
        installProbeDescription(new ProbeDesc{b, 0, 1, 0, 0}, ch);
    }
    float offsetterValue() const { return InvertBiasEntries[ch].value; }
    VertPathState* state = nullptr;
};

TEST_F(Generators, OnlyAChangeOrTheForceFlagMarksTheInputBias)
{
    setGeneratorValue(&Offsetter, ch, 0.3f);
    EXPECT_EQ(0x40u, state->dirty);
    state->dirty = 0;
    setGeneratorValue(&Offsetter, ch, 0.3f);
    setGeneratorValue(&Offsetter, ch, std::nextafter(0.3f, 1.0f));   // fuzzy equal
    EXPECT_EQ(0u, state->dirty);
    state->flags |= PATH_FORCE;
    setGeneratorValue(&Offsetter, ch, 0.3f);
    EXPECT_EQ(0x40u, state->dirty);
    state->flags &= static_cast<uint8_t>(~PATH_FORCE);

    // The positioner's scaling is stored negated.
    setGeneratorScaling(&Positioner, ch, 0.02f);
    EXPECT_EQ(-0.02f, InvertBiasEntries[CHANNELMAX + ch].scaling);
    setGeneratorScaling(&Offsetter, ch, 0.1f);
    EXPECT_EQ(0.1f, InvertBiasEntries[ch].scaling);

    // The same offset twice: the second request marks nothing.
    state->flags |= PATH_DC_COUPLED;
    setOffset(ch, nullptr, 0.25f);
    EXPECT_EQ(0.25f, state->offset);
    state->dirty = 0;
    setOffset(ch, nullptr, 0.25f);
    EXPECT_EQ(0u, state->dirty);
}

TEST_F(Generators, TheProbeTakesWhatItsOffsetDacCanAndTheFrontEndTheRest)
{
    struct Case {
        bool offsettable, dc;
        float offset, probeImbalance, frontEnd;
        int32_t probeCode;   // -1: the probe's DAC is not touched
    } cases[] = {
        {false, true, 0.5f, 0.02f, 0.5f + 0.02f / 1.0f, -1},
        {false, false, 0.5f, 0.02f, 0.5f, -1},
        {true, true, 5.0f, 0.0f, 0.0f, 3072},               // 5 V of 10: all in the probe
        {true, false, 5.0f, 0.0f, 0.0f, 3072},
        {true, true, 20.0f, 0.01f, 0.1f + 20.0f - 10.0f * 2047 / 2048, 4095},   // saturated
        {true, false, 20.0f, 0.01f, 0.0f, 4095},            // the rest is dropped
    };
    for (const Case& c : cases) {
        if (c.offsettable) {
            installOffsettableProbe(c.probeImbalance);
        } else {
            ProbeConfigBehavior* b = new ProbeConfigBehavior[1];
            b[0] = DefaultProbeInfo;
            b[0].imbalance = c.probeImbalance;
            installProbeDescription(new ProbeDesc{b, 0, 1, 0, 0}, ch);
        }
        raxWrite(&DACRegisters[DAC_ProbeOffset], 0, ch, 0x800, nullptr);
        state->flags = c.dc ? PATH_DC_COUPLED : 0;
        state->offset = c.offset;
        vertApplyOffset(ch, nullptr);
        EXPECT_NEAR(c.frontEnd, offsetterValue(), 1e-5) << c.offset << (c.dc ? " DC" : "");
        EXPECT_EQ(c.probeCode < 0 ? 0x800 : c.probeCode, raxRead(&DACRegisters[DAC_ProbeOffset], 0, ch))
            << c.offset;
    }
}

TEST_F(Generators, ScalingsFollowTheStagesAndInvertingFlipsThePositionBias)
{
    setStageKind(STAGE_ATTENUATION, ch, ATTEN_10X, nullptr);
    setStageKind(STAGE_STEPGAIN, ch, 4, nullptr);   // 20 mV
    varigainRecords[ch].gain = 0.5f;
    refreshOffsetScaling(ch, nullptr);
    EXPECT_FLOAT_EQ(0.1f, InvertBiasEntries[ch].scaling);   // probe 1 x termination 1 x 10X

    for (int invert : {0, 1}) {
        setStageKind(STAGE_INVERT, ch, invert, nullptr);
        refreshPositionScaling(ch, nullptr);
        // 0.02 V per division at the preamplifier over the varigain's 0.5, negated.
        EXPECT_FLOAT_EQ(invert ? 0.04f : -0.04f, InvertBiasEntries[CHANNELMAX + ch].scaling);

        // One division up and 0.2 V of offset: the bias is 0.2 x 0.1 -/+ 0.04.
        InvertBiasEntries[ch].value = 0.2f;
        InvertBiasEntries[CHANNELMAX + ch].value = 1.0f;
        biasInvertingInput(ch, nullptr);
        const float bias = volts(CoarseDac, 1.58f) + volts(FineDac, 0.086f);
        EXPECT_NEAR(invert ? 0.06f : -0.02f, bias, 0.086f / 2048) << invert;
    }
    setStageKind(STAGE_INVERT, ch, 0, nullptr);
}

TEST_F(Generators, TargetsOfTheWrongKindAssert)
{
    // The offsetter feeds a combiner: applied on its own it has nowhere to go.
    EXPECT_EQ(1, fwtest::runInTaskState([] { applyGenSetting(&Offsetter, ch, nullptr); }));
    EXPECT_EQ(1, vtest::logs->count("Assertion failed: 0, file "));

    // A generator straight onto a DAC delivers value x scaling.
    static VertGenEntry entries[CHANNELMAX] = {};
    static VertGeneratorStage direct = Offsetter;
    direct.target = &FineDac;
    direct.targetKind = GEN_TARGET_DAC;
    direct.entries = entries;
    entries[ch] = {0.5f, 0.1f};
    applyGenSetting(&direct, ch, nullptr);
    EXPECT_NEAR(0.05f, volts(FineDac, 0.086f), 0.086f / 2048);
}

}  // namespace
