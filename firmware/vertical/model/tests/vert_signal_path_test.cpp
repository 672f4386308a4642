// The signal path on the simulated board: setting stages, the refresh machinery,
// stage gains from the calibration tables, balance, HF adjust, the compensation
// initial state, invalidation and probe descriptions.
#include "vertical/vert_signal_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "acqproc_sim.h"
#include "diagnostics/vert_cal_tables.h"
#include "platform/hw/acq_proc_link.h"
#include "platform/hw/dac_normalize.h"
#include "platform/hw/device_table_attenuator.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_deferral.h"
#include "platform/tests/run_in_task.h"
#include "serial_trace.h"
#include "vertical/cal_const_desc.h"
#include "vertical/probe_desc.h"
#include "vertical/probe_monitor.h"
#include "vertical/vert_time_skew.h"

using fwtest::runInTask;
using fwtest::runInTaskState;

namespace {

// Null until the environment's SetUp has run. The capture is shared by the whole program, so a
// test that counts lines clears it first.
fwtest::LogCapture* logs = nullptr;

class BoardEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        logs = new fwtest::LogCapture;
        // The board and the simulated co-processor are set up and reset before any device is asked
        // for its initialisation.
        hwtest::prepareBoard();
        acqprocSimInstall();
        acqprocSimReset();
        raxRequireInitOf(&GTL);   // installs the co-processor link
        raxRequireInitOf(&Attenuator);
        raxRequireInitOf(&Preamp);
        raxRequireInitOf(&DAC);
        theProbeMonitor = new ProbeMonitor;
    }
};
// The initialiser of a namespace variable registers the environment before the tests run.
// GoogleTest takes ownership of the object and deletes it.
const auto* environment = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

const RaxRegister* couplingReg() { return &AttenuatorRegisters[ATTENUATOR_Coupling]; }

class SignalPath : public ::testing::Test {
protected:
    // Calibration tables, path state, probe descriptions and varigain records are globals that
    // outlive a test. They are put back before each test rather than after it, so one that stops
    // halfway does not spoil the next.
    void SetUp() override
    {
        vertCalTablesReset();
        installPaths();
        for (int ch = 0; ch < CHANNELMAX; ++ch) {
            loadOperatingState(ch);
            pathStateOf(ch)->dirty = 0;
            pathStateOf(ch)->flags = 0;
            installProbeDescription(nullptr, ch);
            varigainRecords[ch] = InitVarigainValues;
        }
    }
};

TEST_F(SignalPath, SetStageWritesOnlyChangesUnlessForced)
{
    // An unchanged setting is skipped unless PATH_FORCE is set, and a skipped one marks nothing
    // dirty. A write marks 0x21, bits 0 and 5. The list of 1 separates the two effects: the
    // setting is recorded and the path marked, but the register keeps its value.
    struct Case {
        const char* what;
        uint8_t flags;
        int current, setting;
        bool recordOnly;
        bool written;
        uint32_t dirty;
    } cases[] = {
        {"same setting", 0, COUPLING_DC, COUPLING_DC, false, false, 0},
        {"same setting, forced", PATH_FORCE, COUPLING_DC, COUPLING_DC, false, true, 0x21},
        {"new setting", 0, COUPLING_DC, COUPLING_AC, false, true, 0x21},
        {"new setting, list of 1", 0, COUPLING_DC, COUPLING_GND, true, false, 0x21},
    };
    const int ch = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null list writes at once, so the register and the recorded setting agree before the
        // call under test.
        raxWrite(couplingReg(), 0, ch, c.current, nullptr);
        Coupler.settings[ch] = static_cast<uint16_t>(c.current);
        pathStateOf(ch)->flags = c.flags;
        pathStateOf(ch)->dirty = 0;

        RaxDeferredList list = nullptr;
        setStage(&Coupler, ch, c.setting, c.recordOnly ? noHardwareList() : &list);
        EXPECT_EQ(c.setting, getStageSetting(&Coupler, ch));
        EXPECT_EQ(c.dirty, pathStateOf(ch)->dirty);
        // The write is still waiting on the list here and reaches the register when the list is
        // consumed, which is why the register is read after that. In the list of 1 case the local
        // list was not handed over and stays empty.
        EXPECT_EQ(c.written ? 1 : 0, raxDbgListCensus(list, 0));
        raxConsumeDeferredList(&list);
        EXPECT_EQ(c.written ? c.setting : c.current, raxRead(couplingReg(), 0, ch));
    }
}

TEST_F(SignalPath, StepGainSettingsWriteTheirPreamplifierCodes)
{
    const int codes[6] = {0, 1, 2, 3, 4, 6};   // the preamplifier has no code 5
    // Forced, because the setting the channel already has would otherwise be skipped and its code
    // not written.
    pathStateOf(2)->flags = PATH_FORCE;
    for (int setting = 0; setting < 6; ++setting) {
        setStageKind(STAGE_STEPGAIN, 2, setting, nullptr);
        EXPECT_EQ(codes[setting], raxRead(&PreampRegisters[PREAMP_Gain], 0, 2)) << setting;
    }
}

TEST_F(SignalPath, ImpossibleStageRequestsStopTheCaller)
{
    logs->clear();
    // Each request runs in a task of its own, since a failed assertion stops the task that made
    // it, and state 1 reports that stop. Setting 4 and channel 4 are each one past the last valid
    // value. The log holds the text of the condition that failed, once for each request.
    EXPECT_EQ(1, runInTaskState([] { setStage(&Balancer, 0, 0, nullptr); }));
    EXPECT_EQ(1, runInTaskState([] { setStage(&Coupler, 0, 4, nullptr); }));
    EXPECT_EQ(1, runInTaskState([] { setStage(&Coupler, 4, 0, nullptr); }));
    EXPECT_EQ(1, runInTaskState([] { pathOfChannel(4); }));
    EXPECT_EQ(1, logs->count("(stage != NULL) && (stage->cNode.node.booleans.isSelectable)"));
    EXPECT_EQ(1, logs->count("setting < stage->settingsQty"));
    EXPECT_EQ(1, logs->count("chNum < CHANNELMAX && index >= 0"));
    EXPECT_EQ(1, logs->count("NULL != retValue"));
}

// A path whose refreshers record their calls, over the real stage list.
struct Call {
    // Everything is noted at the moment of the call. locked tells whether the probe lock was held
    // then, which could not be seen once the refresh has returned.
    int channel, bit;
    RaxDeferredList* list;
    bool locked;
};
std::vector<Call> calls;
// Runs after the call has been recorded, so a test can change the path state or queue writes in
// the middle of a refresh. Null means just record.
void (*onRefresh)(int channel, int bit, RaxDeferredList* list) = nullptr;

// A refresher is not told which bit it serves, so each bit gets its own function with the number
// built in.
template <int Bit>
void recorder(int channel, RaxDeferredList* list)
{
    calls.push_back({channel, Bit, list, theProbeMonitor->probeCharacteristics().entered()});
    if (onRefresh)
        onRefresh(channel, Bit, list);
}

// The position in the table is the number of the dirty bit, so entry i must be recorder<i>.
const VertRefresher recorders[REFRESH_SUBSETS] = {recorder<0>, recorder<1>, recorder<2>, recorder<3>,
                                                  recorder<4>, recorder<5>, recorder<6>, recorder<7>};

class RefreshMachinery : public SignalPath {
protected:
    void SetUp() override
    {
        SignalPath::SetUp();
        for (int ch = 0; ch < CHANNELMAX; ++ch)
            paths[ch] = {CalvixPathList, &states[ch], initialStates, sizeof(VertPathState), nullptr, recorders};
        // From here on pathStateOf and the refresh functions reach this fixture's states. The base
        // SetUp has to run before this, as it works on the installed paths.
        vertSignalPaths = paths;
        calls.clear();
        onRefresh = nullptr;
    }
    void TearDown() override
    {
        onRefresh = nullptr;
        // vertSignalPaths would otherwise keep pointing into the fixture after it is destroyed.
        installPaths();
    }
    VertSignalPath paths[CHANNELMAX];
    VertPathState states[CHANNELMAX] = {};
};

TEST_F(RefreshMachinery, LowestDirtyBitFirstUnderTheProbeLock)
{
    // The lowest dirty bit is looked for again after every refresher. With 0x28, bits 3 and 5 run,
    // the hook sets bit 2 during 5, and bit 2 still runs in the same call. With mask 0x0f, bit 5
    // is left out and bit 7 is added by the hook, so 0xa0 remains. PATH_FORCE is dropped when no
    // dirty bit is left and otherwise kept for the refreshes still due.
    struct Case {
        const char* what;
        uint32_t dirty, mask;
        void (*hook)(int, int, RaxDeferredList*);
        std::vector<int> order;
        uint32_t dirtyAfter;
        bool forceAfter;
    } cases[] = {
        {"all bits", 0x0a, REFRESH_ALL, nullptr, {1, 3}, 0, false},
        {"a lower bit set inside the mask runs next", 0x28, REFRESH_ALL,
         [](int ch, int bit, RaxDeferredList*) {
             if (bit == 5)
                 pathStateOf(ch)->dirty |= REFRESH_BALANCE;
         },
         {3, 5, 2}, 0, false},
        {"a bit set outside the mask stays dirty", 0x28, 0x0f,
         [](int ch, int bit, RaxDeferredList*) {
             if (bit == 3)
                 pathStateOf(ch)->dirty |= REFRESH_HF_ADJUST;
         },
         {3}, 0xa0, true},
        {"only the mask", 0x84, REFRESH_BALANCE, nullptr, {2}, 0x80, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        onRefresh = c.hook;
        states[2].dirty = c.dirty;
        // PATH_DC_COUPLED goes along to show that dropping PATH_FORCE leaves the other flags
        // alone.
        states[2].flags = PATH_FORCE | PATH_DC_COUPLED;
        RaxDeferredList list = nullptr;
        ASSERT_TRUE(runInTask([&] { refreshPathSubset(2, c.mask, &list); }));
        std::vector<int> order;
        for (const Call& k : calls) {
            order.push_back(k.bit);
            EXPECT_EQ(2, k.channel);
            EXPECT_EQ(&list, k.list);
            EXPECT_TRUE(k.locked);
        }
        EXPECT_EQ(c.order, order);
        EXPECT_EQ(c.dirtyAfter, states[2].dirty);
        EXPECT_EQ(c.forceAfter, (states[2].flags & PATH_FORCE) != 0);
        EXPECT_TRUE(states[2].flags & PATH_DC_COUPLED);
    }
}

TEST_F(RefreshMachinery, RefreshPathsTakesChannelsDownwardOnOneListCommittedOnce)
{
    // Each refresher queues one attenuator write on the list it is given; the one
    // list grows from channel to channel and is consumed once at the end.
    static std::vector<int> census;
    // Static, because a lambda that becomes a plain function pointer cannot capture a local. It
    // keeps its contents between runs, so it is cleared first.
    census.clear();
    onRefresh = [](int ch, int, RaxDeferredList* list) {
        // Counted before this call adds its own write, so three channels on one list see 0, 1 and
        // 2. A separate list for each channel would give 0 every time.
        census.push_back(raxDbgListCensus(*list, 0));
        raxWrite(couplingReg(), 0, ch, COUPLING_AC, list);
    };
    for (int ch = 0; ch < CHANNELMAX; ++ch) {
        states[ch].dirty = REFRESH_GAIN;
        raxWrite(couplingReg(), 0, ch, COUPLING_DC, nullptr);
    }
    // Taken after the direct writes above. The same count afterwards shows that every node queued
    // by the refreshers went back to the pool.
    const int freeNodes = raxDbgCountFreeNodes();
    // 0xd is binary 1101: channels 3, 2 and 0, visited in that order. Channel 1 is dirty too but
    // not in the mask, so it must stay dirty.
    ASSERT_TRUE(runInTask([] { refreshPaths(0xd); }));
    EXPECT_EQ(freeNodes, raxDbgCountFreeNodes());   // the list was consumed
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(3, calls[0].channel);
    EXPECT_EQ(2, calls[1].channel);
    EXPECT_EQ(0, calls[2].channel);
    EXPECT_EQ(calls[0].list, calls[1].list);
    EXPECT_EQ(calls[0].list, calls[2].list);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), census);
    EXPECT_EQ(REFRESH_GAIN, states[1].dirty);
}

TEST_F(SignalPath, StageGainsComeFromCalibrationOrNominal)
{
    const int ch = 3;
    Attenuation.settings[ch] = ATTEN_1X;
    StepGain.settings[ch] = 2;
    Termination.settings[ch] = TERM_50OHM;
    Bandwidth.settings[ch] = BW_250MHZ;
    Invert.settings[ch] = 1;
    // Without calibration the gain falls back to the nominal one and the imbalance to 0. Step gain
    // setting 2 gives 0.005 for both gains, and the inverter gives -1.
    struct Case {
        const VertStage* stage;
        float nominal, gain, imbalance;
    } uncalibrated[] = {
        {&Probe, 1.0f, 1.0f, 0.0f},       {&Termination, 1.0f, 1.0f, 0.0f}, {&Coupler, 1.0f, 1.0f, 0.0f},
        {&Attenuation, 1.0f, 1.0f, 0.0f}, {&StepGain, 0.005f, 0.005f, 0.0f}, {&Varigain, 1.0f, 1.0f, 0.0f},
        {&Bandwidth, 1.0f, 1.0f, 0.0f},   {&Invert, -1.0f, -1.0f, 0.0f},    {&Balancer, 1.0f, 1.0f, 0.0f},
    };
    for (const Case& c : uncalibrated) {
        SCOPED_TRACE(c.stage->cNode.node.name);
        EXPECT_FLOAT_EQ(c.nominal, nominalGainOfStage(c.stage, ch));
        EXPECT_FLOAT_EQ(c.gain, gainOfStage(c.stage, ch));
        EXPECT_FLOAT_EQ(c.imbalance, imbalanceOfStage(c.stage, ch));
    }
    vertAttenGains[ch][ATTEN_1X] = 0.99f;
    vertStepGains[ch][2] = 0.0051f;
    vertStepImbals[ch][2] = 0.001f;
    vert50OhmGainLoss[1] = 0.98f;
    // The bandwidth's gain entry is left uncalibrated, so its gain must stay at the nominal 1.0
    // while the imbalance becomes -0.002. The two fall back separately.
    vertBandwidthImbal[ch][BW_250MHZ] = -0.002f;
    varigainRecords[ch] = {0.8f, 0.003f, 1.0f};
    // Calibration changes the gain and the imbalance but not the nominal gain: step gain setting 2
    // stays at 0.005 nominal while its gain becomes 0.0051.
    struct Case calibrated[] = {
        {&Termination, 1.0f, 0.98f, 0.0f}, {&Attenuation, 1.0f, 0.99f, 0.0f},
        {&StepGain, 0.005f, 0.0051f, 0.001f}, {&Varigain, 1.0f, 0.8f, 0.003f},
        {&Bandwidth, 1.0f, 1.0f, -0.002f},
    };
    for (const Case& c : calibrated) {
        SCOPED_TRACE(c.stage->cNode.node.name);
        EXPECT_FLOAT_EQ(c.nominal, nominalGainOfStage(c.stage, ch));
        EXPECT_FLOAT_EQ(c.gain, gainOfStage(c.stage, ch));
        EXPECT_FLOAT_EQ(c.imbalance, imbalanceOfStage(c.stage, ch));
    }
}

TEST_F(SignalPath, CouplingRefreshSetsTheImbalanceShadowAndFlagsWithoutWriting)
{
    // The shadow setting follows the attenuator, except with the input grounded, where it becomes
    // 100X whatever the attenuator is set to. The DC flag belongs to DC coupling and the CAL flag
    // to CAL coupling; the other two couplings set neither.
    struct Case {
        int coupling, atten;
        int shadow;
        bool dc, cal;
    } cases[] = {
        {COUPLING_GND, ATTEN_1X, ATTEN_100X, false, false},
        {COUPLING_AC, ATTEN_1X, ATTEN_1X, false, false},
        {COUPLING_DC, ATTEN_100X, ATTEN_100X, true, false},
        {COUPLING_CAL, ATTEN_10X, ATTEN_10X, false, true},
    };
    const int ch = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coupling);
        Coupler.settings[ch] = static_cast<uint16_t>(c.coupling);
        Attenuation.settings[ch] = static_cast<uint16_t>(c.atten);
        // A known start value: the balance is marked dirty if the refresh moves the shadow away
        // from 1, and the path ends without dirty bits if it was 1 already.
        AttenuatorImbalance.settings[ch] = 1;
        pathStateOf(ch)->dirty = REFRESH_COUPLING;
        // Starting from the wrong flag makes the refresh prove that it clears a flag as well as
        // sets one.
        pathStateOf(ch)->flags = c.dc ? PATH_CAL_COUPLED : PATH_DC_COUPLED;   // the opposite
        RaxDeferredList list = nullptr;
        ASSERT_TRUE(runInTask([&] { refreshPathSubset(ch, REFRESH_COUPLING, &list); }));
        EXPECT_EQ(nullptr, list);
        EXPECT_EQ(c.shadow, getStageSetting(&AttenuatorImbalance, ch));
        EXPECT_EQ(c.dc, (pathStateOf(ch)->flags & PATH_DC_COUPLED) != 0);
        EXPECT_EQ(c.cal, (pathStateOf(ch)->flags & PATH_CAL_COUPLED) != 0);
        EXPECT_EQ(c.shadow != 1 ? REFRESH_BALANCE : 0u, pathStateOf(ch)->dirty);
    }
}

TEST_F(SignalPath, BalanceCarriesImbalancesToTheBalancerAndDrivesItsDac)
{
    const int ch = 0;
    Attenuation.settings[ch] = ATTEN_10X;
    AttenuatorImbalance.settings[ch] = ATTEN_10X;
    StepGain.settings[ch] = 3;
    Bandwidth.settings[ch] = BW_FULL;
    Invert.settings[ch] = 1;
    vertAttenImbals[ch][ATTEN_10X] = 0.004f;
    vertStepGains[ch][3] = 0.0101f;
    vertStepImbals[ch][3] = 0.0003f;
    vertBandwidthGain[ch][BW_FULL] = 0.97f;
    vertBandwidthImbal[ch][BW_FULL] = -0.001f;
    varigainRecords[ch] = {0.9f, 0.002f, 1.0f};

    // Forward from the attenuator's imbalance; backward from the inverter through
    // bandwidth and varigain (imbalances at their outputs, so added before dividing)
    // to the step gain (a sensitivity whose imbalance is at its input).
    float backward = 0.0f / -1.0f;
    // Traced: -0.001 / 0.97 is about -0.00103; adding 0.002 and dividing by 0.9 gives about
    // 0.00108; times 0.0101 plus 0.0003 gives about 0.000311. With the forward 0.004 and the
    // scaling of 0.107, the balancer setting comes to about 0.0403.
    backward = (backward - 0.001f) / 0.97f;
    backward = (backward + 0.002f) / 0.9f;
    backward = backward * 0.0101f + 0.0003f;
    const float expected = (0.004f + backward) / 0.107f;   // nominal balance DAC scaling

    EXPECT_FLOAT_EQ(expected, vertComputeBalanceSetting(&Balancer, ch));
    // A stage other than the balancer has no balance setting here, and the answer is 0.
    EXPECT_EQ(0.0f, vertComputeBalanceSetting(&StepGain, ch));

    // A bit that balancing does not serve. It must still be set at the end, since balancePath is
    // called directly and not through the refresh loop.
    pathStateOf(ch)->dirty = REFRESH_GAIN;
    ASSERT_TRUE(runInTask([] { balancePath(0, 1, nullptr); }));
    EXPECT_FLOAT_EQ(expected, vertSPCsanityBalanceTap);
    // The register holds a quantised code, so the expected setting goes through the same
    // conversion before the two are compared.
    EXPECT_EQ(raxQuantizeDacValue(dacRegister(DAC_Balance), expected), raxRead(dacRegister(DAC_Balance), 0, ch));
    EXPECT_EQ(REFRESH_GAIN, pathStateOf(ch)->dirty);
}

TEST_F(SignalPath, HFAdjustFollowsTheGainRangeAndVarigain)
{
    const int ch = 1;
    for (int i = 0; i < VERT_HF_CAL_COUNT; ++i)
        vertHFCalTable[ch][i] = static_cast<uint16_t>(1000 + 10 * i);
    vertHFCalTable[ch][12] = 1200;   // correction slope: 2 * (1200 - 1050) per unit of varigain
    // The range is the step setting plus 3 for 10X or 6 for 100X: 10X with step 4 gives 7. The
    // code is the table entry of the range plus the slope, here 300, times (1 - varigain). For
    // range 7 that is 1070 + 300 * 0.1 = 1100, and for range 11 it is 1110 - 36 = 1074.
    struct Case {
        int atten, step;
        float varigain;
        uint16_t t;   // table value of the range, 0: keep
        int range;
        int code;
    } cases[] = {
        {ATTEN_1X, 3, 1.0f, 0, 3, 1030},
        {ATTEN_10X, 4, 0.9f, 0, 7, 1100},        // + 30
        {ATTEN_100X, 5, 1.12f, 0, 11, 1074},     // - 36, truncated toward zero
        {ATTEN_1X, 0, 1.0f, 5000, 0, 4094},      // limited to the 12-bit DAC
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        Attenuation.settings[ch] = static_cast<uint16_t>(c.atten);
        StepGain.settings[ch] = static_cast<uint16_t>(c.step);
        varigainRecords[ch].gain = c.varigain;
        if (c.t)
            vertHFCalTable[ch][c.range] = c.t;
        applyHFAdjustValue(ch, nullptr);
        EXPECT_EQ(c.range, pathStateOf(ch)->gainRange);
        EXPECT_EQ(c.code, raxRead(dacRegister(DAC_HFAdjust), 0, ch));
        // The skew is looked up by the gain range that applyHFAdjustValue has just stored, so it
        // follows the last adjustment and not the stage settings directly.
        EXPECT_EQ(timeSkewTable[c.range], verticalTimeSkew(ch));
    }
    // A list of 1 keeps the range and writes nothing.
    StepGain.settings[ch] = 2;
    applyHFAdjustValue(ch, noHardwareList());
    // The range moves on to 2 while the DAC still shows the 4094 of the last row above.
    EXPECT_EQ(2, pathStateOf(ch)->gainRange);
    EXPECT_EQ(4094, raxRead(dacRegister(DAC_HFAdjust), 0, ch));
}

TEST_F(SignalPath, CompensationInitialStateGivesTheInternalVoltsPerDivision)
{
    // Coupling, attenuation and varigain start away from the values the initial state sets, so
    // each of the changes can be seen.
    for (int ch = 0; ch < CHANNELMAX; ++ch) {
        Coupler.settings[ch] = COUPLING_AC;
        Attenuation.settings[ch] = ATTEN_1X;
        varigainRecords[ch] = {0.5f, 0.1f, 1.0f};
    }
    vertAttenGains[2][ATTEN_10X] = 0.098f;
    float product[CHANNELMAX] = {};
    ASSERT_TRUE(runInTask([&] {
        for (int ch = 0; ch < CHANNELMAX; ++ch)
            product[ch] = initPathForSPC(ch, nullptr);
    }));
    EXPECT_FLOAT_EQ(0.2f, product[0]);
    // The result is the 20 mV step divided by the attenuator's gain: 0.02 / 0.1 = 0.2 on a channel
    // without calibration, and about 0.204 on channel 2 with its calibrated 0.098.
    EXPECT_FLOAT_EQ(0.02f / 0.098f, product[2]);
    for (int ch = 0; ch < CHANNELMAX; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(COUPLING_CAL, getStageSetting(&Coupler, ch));
        EXPECT_EQ(ATTEN_10X, getStageSetting(&Attenuation, ch));
        EXPECT_EQ(4, getStageSetting(&StepGain, ch));
        EXPECT_EQ(COUPLING_CAL, raxRead(couplingReg(), 0, ch));
        const VertPathState* s = pathStateOf(ch);
        EXPECT_EQ(0u, s->dirty);
        EXPECT_EQ(PATH_CAL_COUPLED | PATH_NOMINAL_GAIN, s->flags);   // refreshed: force gone, not DC
        // The stored volts per division is nominal, so it is 0.2 on channel 2 as well, although
        // the value returned for that channel is not.
        EXPECT_FLOAT_EQ(0.2f, s->voltsPerDiv);
        EXPECT_EQ(7, s->gainRange);   // 10X and 20 mV
    }

    // Clears every flag again, PATH_NOMINAL_GAIN included, so the initial state for compensation
    // does not carry over into normal operation.
    ASSERT_TRUE(runInTask([] { initializeSignalPaths(); }));
    for (int ch = 0; ch < CHANNELMAX; ++ch)
        EXPECT_EQ(0, pathStateOf(ch)->flags) << ch;
}

TEST_F(SignalPath, InvalidationAndConstantResetCoverTheirChannels)
{
    vertInvalidateChannelCaches();
    for (int ch = 0; ch < CHANNELMAX; ++ch) {
        // All eight refresh bits are due, and the force flag makes even unchanged settings go out
        // to the hardware.
        EXPECT_EQ(0xffu, pathStateOf(ch)->dirty);
        EXPECT_TRUE(pathStateOf(ch)->flags & PATH_FORCE);
    }

    // Addresses of the table entries, sorted by whether resetting channel 2 must clear them. For
    // that channel the list holds 2 x 3 attenuator, 2 x 6 step gain and 2 x 8 varigain table
    // values and 5 single ones, 39 in all.
    std::vector<float*> listed, untouched;
    for (int ch = 0; ch < CHANNELMAX; ++ch) {
        auto& into = ch == 2 ? listed : untouched;
        for (float* row : {vertAttenGains[ch], vertAttenImbals[ch]})
            for (int i = 0; i < 3; ++i)
                into.push_back(&row[i]);
        for (float* row : {vertStepGains[ch], vertStepImbals[ch]})
            for (int i = 0; i < 6; ++i)
                into.push_back(&row[i]);
        for (float* row : {vgTableGains[ch], vgTableImbals[ch]})
            for (int i = 0; i < 8; ++i)
                into.push_back(&row[i]);
        for (float* row : {dacCoarseScaling[ch], dacFineScaling[ch], dacBalScaling[ch], varigainControlSlope[ch],
                           varigainControlIntercept[ch]})
            into.push_back(row);
        // The bandwidth values must survive the reset on every channel, channel 2 included, and so
        // must the 50 Ohm values added after the loop.
        for (int i = 0; i < 3; ++i) {
            untouched.push_back(&vertBandwidthGain[ch][i]);
            untouched.push_back(&vertBandwidthImbal[ch][i]);
        }
    }
    untouched.push_back(&vert50OhmGainLoss[0]);
    untouched.push_back(&vert50OhmGainLoss[1]);
    for (float* v : listed)
        *v = 1.0f;
    for (float* v : untouched)
        *v = 1.0f;

    resetChannelCalconstants(2);
    EXPECT_EQ(39u, listed.size());
    for (float* v : listed)
        EXPECT_TRUE(std::isnan(*v));
    for (float* v : untouched)
        EXPECT_EQ(1.0f, *v);
}

TEST_F(SignalPath, ProbeDescriptionsSelectTheirBankRecord)
{
    const int ch = 1;
    // Allocated with new, because the installed description is freed when another replaces it. The
    // two records differ in their gain alone, which shows the bank in use.
    auto* d = new ProbeDesc{new ProbeConfigBehavior[2]{DefaultProbeInfo, DefaultProbeInfo}, 0, 2,
                            PROBE_BANKS_IN_USE, 0};
    d->behaviors[0].gain = 0.1f;
    d->behaviors[1].gain = 0.098f;
    installProbeDescription(d, ch + 4);   // channels wrap at 4
    EXPECT_EQ(d, probeDescriptions[ch]);
    EXPECT_FLOAT_EQ(0.1f, gainOfStage(&Probe, ch));
    EXPECT_EQ(0x2au, pathStateOf(ch)->dirty);

    // The steps follow on from each other, as the selected bank carries over. Bank 0 is current at
    // first, so selecting it again marks nothing unless forced; a real change marks 0x2a, bits 1,
    // 3 and 5. The last step asks for bank 0 with banks not in use, so bank 1 and its 0.098 stay.
    struct Step {
        int bank;
        uint8_t flags;
        uint8_t descFlags;
        float gain;
        uint32_t dirty;
    } steps[] = {
        {0, 0, PROBE_BANKS_IN_USE, 0.1f, 0},             // already current
        {0, PATH_FORCE, PROBE_BANKS_IN_USE, 0.1f, 0x2a},
        {1, 0, PROBE_BANKS_IN_USE, 0.098f, 0x2a},
        {0, 0, 0, 0.098f, 0},                            // banks not in use
    };
    for (const Step& s : steps) {
        pathStateOf(ch)->dirty = 0;
        pathStateOf(ch)->flags = s.flags;
        d->flags = s.descFlags;
        selectProbeCalValueBank(ch, s.bank);
        EXPECT_FLOAT_EQ(s.gain, gainOfStage(&Probe, ch)) << s.bank;
        EXPECT_EQ(s.dirty, pathStateOf(ch)->dirty) << s.bank;
    }

    // From here d must not be used any more.
    installProbeDescription(nullptr, ch);   // frees the replaced description
    EXPECT_TRUE(isDefaultProbeDescription(probeDescriptions[ch]));
    EXPECT_FLOAT_EQ(1.0f, gainOfStage(&Probe, ch));
    // The selected record has to move to the default together with the description, or it would
    // still point into the one just replaced.
    EXPECT_FLOAT_EQ(1.7f, selectedProbeBehavior[ch]->offsetGainCorrection);
}

}  // namespace
