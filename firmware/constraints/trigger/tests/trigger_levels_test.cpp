// Trigger-level pseudo parameters, the video line pseudos and the trigger bars on
// the instrument's definition.
#include <cstring>

#include "constraints/conversions/video_format.h"
#include "constraints/pseudo_set_relative.h"
#include "paramdb/pseudo_func_manager.h"
#include "trigger_fixture.h"

using namespace trigtest;

namespace {

class TriggerLevels : public TriggerTest {
protected:
    void SetUp() override
    {
        TriggerTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(channelsAt(0.1f));
        ASSERT_EQ(transaction(trigMgr_uiMainType, TRIGedge), 0);
        ASSERT_EQ(transaction(trigMgr_mainEdgeSource, ::WFMch1), 0);
    }
};

}  // namespace

// One table: the level stored or written, and what the pseudo reads or stores.
TEST_F(TriggerLevels, LevelsFollowTheSourcesKnob)
{
    enum Kind { store, write, coarse, fine };
    struct Case {
        uint32_t source;
        Kind kind;
        float in;       // stored level, written value or knob steps
        float stored;   // the stored level afterwards
        float reads;    // the pseudo's value afterwards
    } cases[] = {
        // 0.1 V/div: the knob steps 2 mV, the screen holds +-1.2 V.
        {::WFMch1, store, 0.105f, 0.105f, 0.106f},
        {::WFMch1, store, -0.105f, -0.105f, -0.106f},
        {::WFMch1, store, 1.5f, 1.5f, 1.2f},
        {::WFMch1, store, 0.1f, 0.1f, 0.1f},
        {::WFMch1, coarse, 3, 0.16f, 0.16f},    // +60 mV, on the 20 mV grid
        {::WFMch1, fine, -1, 0.158f, 0.158f},   // -2 mV
        {::WFMch1, write, 0.0502f, 0.0502f, 0.05f},
        // The auxiliary input: 0.1 V for an absolute value, +-8 V.
        {AUXtrigSrc, write, 0.37f, 0.4f, 0.4f},
        {AUXtrigSrc, write, 9.0f, 8.0f, 8.0f},
        {AUXtrigSrc, fine, -2, 7.95f, 7.95f},
        // The power line leaves the level alone.
        {LINEtrigSrc, write, 0.5f, 7.95f, 7.95f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.source << std::dec << " kind " << c.kind << " " << c.in);
        ASSERT_EQ(transaction(trigMgr_mainEdgeSource, c.source), 0);
        switch (c.kind) {
        case store: ASSERT_EQ(transaction(trigMgr_mainTriggerLevel, c.in), 0); break;
        case write: ASSERT_EQ(transaction(trigMgr_UImainTriggerLevel, c.in), 0); break;
        case coarse:
            ASSERT_EQ(transaction({step(trigMgr_UImainTriggerLevel, static_cast<int32_t>(c.in), setRelative)}), 0);
            break;
        case fine:
            ASSERT_EQ(transaction({step(trigMgr_UImainTriggerLevel, static_cast<int32_t>(c.in), setRelativeFine)}),
                      0);
            break;
        }
        EXPECT_NEAR(value<float>(trigMgr_mainTriggerLevel), c.stored, 1e-6f);
        EXPECT_NEAR(value<float>(trigMgr_UImainTriggerLevel), c.reads, 1e-6f);
    }
}

TEST_F(TriggerLevels, MainTypesOwnSourceAndLogicThresholdsUseTheirChannel)
{
    // Channel 3 at 1 V/div: a pulse trigger's level follows its source's knob.
    ASSERT_EQ(transaction(signalPathMgr_acqGain, 1.0f, 2), 0);
    ASSERT_EQ(transaction(trigMgr_mainPulseSource, ::WFMch3), 0);
    ASSERT_EQ(transaction(trigMgr_uiMainType, TRIGwidth), 0);
    ASSERT_EQ(transaction(trigMgr_UIruntHighThreshold, 0.0f), 0);
    ASSERT_EQ(transaction({step(trigMgr_UIruntHighThreshold, 1, setRelative)}), 0);
    EXPECT_NEAR(value<float>(0x00DEC05Cu /*trigMgr_runtHighThreshold*/), 0.2f, 1e-6f);

    // Logic thresholds step on their own channel whatever the sources.
    ASSERT_EQ(transaction(trigMgr_UImainLogicCh3Threshold, 0.0f), 0);
    ASSERT_EQ(transaction({step(trigMgr_UImainLogicCh3Threshold, 1, setRelativeFine)}), 0);
    EXPECT_NEAR(value<float>(trigMgr_UImainLogicCh3Threshold), 0.02f, 1e-6f);
    ASSERT_EQ(transaction({step(trigMgr_UImainLogicCh2Threshold, 1, setRelativeFine)}), 0);
    EXPECT_NEAR(value<float>(trigMgr_UImainLogicCh2Threshold), 0.002f, 1e-6f);

    // The probe's units come with the level.
    ASSERT_EQ(transaction(signalPathMgr_probeUnits, nstring("A"), 2), 0);
    unsigned char units[DBMS_UNITS_LEN + 1] = {};
    ASSERT_EQ(store->dbmsGetCurrentUnits(36, trigMgr_UImainLogicCh3Threshold, units, -1), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(units), "A");
    ASSERT_EQ(store->dbmsGetCurrentUnits(36, trigMgr_UImainLogicCh2Threshold, units, -1), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(units), "V");
    // Units as long as the parameter holds reach the level cut to a units field.
    ASSERT_EQ(transaction(signalPathMgr_probeUnits, nstring("ABCDEFGHIJKLMNOP"), 2), 0);
    ASSERT_EQ(transaction({step(trigMgr_UImainLogicCh3Threshold, 1, setRelativeFine)}), 0);
    ASSERT_EQ(store->dbmsGetCurrentUnits(36, trigMgr_UImainLogicCh3Threshold, units, -1), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(units), "ABCDEFGH");
}

TEST_F(TriggerLevels, VideoLineStepsWrapAroundTheFrame)
{
    ASSERT_EQ(transaction(trigMgr_videoFormat, ::TRIGvideoFormatNTSC), 0);
    struct Case {
        int32_t from;
        DbmsSetCmdType kind;
        int32_t clicks, to;
    } cases[] = {
        {520, setRelative, 3, 25},   // 1 + (550 mod 525) - 1
        {1, setRelativeFine, -1, 525},
        {100, setRelative, -2, 80},
        {525, setRelativeFine, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.clicks);
        ASSERT_EQ(transaction(trigMgr_UItriggerVideoOnLine, c.from), 0);
        EXPECT_EQ(value<int32_t>(trigMgr_triggerVideoOnLine), c.from);
        ASSERT_EQ(transaction({step(trigMgr_UItriggerVideoOnLine, c.clicks, c.kind)}), 0);
        EXPECT_EQ(value<int32_t>(trigMgr_triggerVideoOnLine), c.to);
        EXPECT_EQ(value<int32_t>(trigMgr_UItriggerVideoOnLine), c.to);
    }
}

TEST_F(TriggerLevels, NtscLinesReadAsFieldAndLine)
{
    ASSERT_EQ(transaction(trigMgr_videoFormat, ::TRIGvideoFormatNTSC), 0);
    struct Case {
        int32_t line;
        const char* text;
    } cases[] = {{100, "odd 100"}, {263, "odd 263"}, {264, "even 1"}, {525, "even 262"}};
    for (const Case& c : cases) {
        ASSERT_EQ(transaction(trigMgr_triggerVideoOnLine, c.line), 0);
        EXPECT_EQ(text(trigMgr_triggerVidNTSCOnLine), c.text);
    }
}

// A write the knob does not take (an index into a list) fails instead of stopping
// the task that writes.
TEST_F(TriggerLevels, UnhandledIncrementKindFailsTheWrite)
{
    float stored = 0.3f, written = 1.0f;
    float scales[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    uint32_t source = ::WFMch1;
    int32_t line = 7;
    dbmsRWLongType rec{7, 1, 525, 1, "lines"};
    void* levelArgs[] = {&stored, &written, &source, scales};
    void* lineArgs[] = {&line, &rec};
    int32_t levelResult = -1, lineResult = -1;
    store->pseudoFcnMgr->pendingSetType = setListIndex;
    store->pseudoFcnMgr->pendingClicks = 1;
    EXPECT_EQ(storetest::runInTask([&] {
                  levelResult = trigMgrUItrigLevCommSet(4, levelArgs);
                  lineResult = trigMgrUITrigVidOnLineSetPsd(2, lineArgs);
              }),
              0);
    store->pseudoFcnMgr->pendingSetType = directSet;
    store->pseudoFcnMgr->pendingClicks = 0;
    EXPECT_EQ(levelResult, 1);
    EXPECT_EQ(lineResult, 1);
    EXPECT_EQ(stored, 0.3f);
    EXPECT_EQ(line, 7);
}

TEST_F(TriggerLevels, TriggerBarsFollowTheType)
{
    struct Bars {
        uint32_t source[4];
        float level[4];
        uint32_t secondSource;
        float secondLevel;
        uint32_t mainType, pulseClass, logicClass, code, clock;
        int32_t flags[15];
    };
    auto run = [&](Bars& b) {
        void* args[32];
        int32_t count = 1;
        dbmsParameterChangeNoticeType notice{trigMgr_mainTriggerType, -1};
        args[0] = &count;
        args[1] = &notice;
        int i = 2;
        for (int k = 0; k < 4; ++k)
            args[i++] = &b.source[k];
        for (int k = 0; k < 4; ++k)
            args[i++] = &b.level[k];
        args[i++] = &b.secondSource;
        args[i++] = &b.secondLevel;
        for (uint32_t* in : {&b.mainType, &b.pulseClass, &b.logicClass, &b.code, &b.clock})
            args[i++] = in;
        for (int32_t& f : b.flags)
            args[i++] = &f;
        int32_t result = -1;
        EXPECT_EQ(storetest::runInTask([&] { result = trigMgrTriggerBar(i, args); }), 0);
        return result;
    };
    ASSERT_EQ(transaction(trigMgr_mainTriggerLevel, 0.3f), 0);

    // Edge on the auxiliary input: no bar.
    ASSERT_EQ(transaction(trigMgr_mainEdgeSource, AUXtrigSrc), 0);
    Bars edge{};
    edge.mainType = TRIGedge;
    EXPECT_EQ(run(edge), 0);
    for (uint32_t s : edge.source)
        EXPECT_EQ(s, OFF);
    EXPECT_EQ(edge.secondSource, OFF);

    // Edge on channel 1: one bar at the main level.
    ASSERT_EQ(transaction(trigMgr_mainEdgeSource, ::WFMch1), 0);
    EXPECT_EQ(run(edge), 0);
    EXPECT_EQ(edge.source[0], ::WFMch1);
    EXPECT_NEAR(edge.level[0], 0.3f, 1e-6f);
    EXPECT_EQ(edge.flags[0], -9);

    // Runt: two bars on the pulse source, at its two thresholds.
    ASSERT_EQ(transaction(trigMgr_mainPulseSource, ::WFMch4), 0);
    ASSERT_EQ(transaction(trigMgr_UIruntHighThreshold, 0.5f), 0);
    ASSERT_EQ(transaction(trigMgr_UIruntLowThreshold, -0.2f), 0);
    Bars runt{};
    runt.mainType = TRIGpulse;
    runt.pulseClass = TRIGrunt;
    EXPECT_EQ(run(runt), 0);
    EXPECT_EQ(runt.source[0], ::WFMch4);
    EXPECT_EQ(runt.secondSource, ::WFMch4);
    EXPECT_NEAR(runt.level[0], 0.5f, 1e-6f);
    EXPECT_NEAR(runt.secondLevel, -0.2f, 1e-6f);
    EXPECT_EQ(runt.source[1], OFF);
}

// Level reads also run in the remote and host-link reader tasks: under a serial
// trigger the level follows the data source, and the serial code never leaves NRZ.
TEST_F(TriggerLevels, SerialLevelsFollowTheDataSourceAndTheCodeStaysNrz)
{
    ASSERT_EQ(transaction(signalPathMgr_acqGain, 1.0f, 2), 0);
    ASSERT_EQ(transaction(trigMgr_serialDataSource, ::WFMch3), 0);
    ASSERT_EQ(transaction(trigMgr_uiMainType, TRIGserial), 0);
    ASSERT_EQ(transaction(trigMgr_mainTriggerLevel, 0.3f), 0);
    ASSERT_EQ(transaction({step(trigMgr_UImainTriggerLevel, 1, setRelativeFine)}), 0);
    EXPECT_NEAR(value<float>(trigMgr_mainTriggerLevel), 0.32f, 1e-6f);   // channel 3's step, 20 mV

    transaction(trigMgr_serialCode, MASKcodeAMI);
    EXPECT_EQ(value<uint32_t>(trigMgr_serialCode), MASKcodeNRZ);
    EXPECT_NEAR(value<float>(trigMgr_UImainTriggerLevel), 0.32f, 1e-6f);
}
