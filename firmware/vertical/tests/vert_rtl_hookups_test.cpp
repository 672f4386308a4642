// The vertical consumers in the acquisition block's pass: a delivered channel
// record becomes table-entry applications, volts per division and an offset; a
// position change rewrites its channel's transforms at the one commit of the
// delivery; the gain policy rebuilds the tables in a task of its own.
#include "vertical/vert_rtl_hookups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "acquisition/acq_engine.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/db_handshake.h"
#include "mapper/rtl_mapper_helper.h"
#include "platform/inventory/hw_account.h"
#include "platform/hw/device_table_softswitches.h"
#include "vertical/gain_merit.h"
#include "vertical/probe_monitor.h"
#include "vertical/spc_state.h"
#include "vertical/vert_agent.h"
#include "vertical/vert_channel_context.h"
#include "vertical/vert_install.h"
#include "vertical/vert_lut_source.h"
#include "vertical/vert_signal_path.h"
#include "vertical/tests/vert_up_record.h"
#include "vertical_board_env.h"
#include "waveform/wfm_facade.h"

namespace {

// Registered while the file's statics are initialised, so it is in place before main runs the
// tests; gtest takes ownership of the environment.
const auto* environment = ::testing::AddGlobalTestEnvironment(new vtest::BoardEnvironment);

constexpr uint32_t kMetaInProgress = 0x00494070, kOff = 0x00264004, kOn = 0x00268004;
constexpr int32_t kTriggerChange = 0x300000;

// Counts how often a pass ran the consumer it is registered as, which lets a test tell an
// announced change from a silent one and from one announced twice.
struct Counter : ConsFuncObjectInterface {
    void execute() override { ++runs; }
    int runs = 0;
};

// A test works in two steps: deliver() hands a record over, and pass() then runs the consumers in
// task state. Because they are separate, several deliveries can share one pass. What the channels
// hold is not reset between tests, so a test that depends on a starting value sets it or reads it
// first.
class VertConsumersTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. The bandwidth is entered in the hardware account before
    // vertInstall(), so that it is already there for whatever the install reads.
    static void SetUpTestSuite()
    {
        hwAccount.Acq_bandwidth = 500;
        vertInstall();
        acqCreateDefaultWfmHeaderTemplates();
    }
    void SetUp() override
    {
        acqCppNetMgrInit(nullptr);
        acqModelSupportInit();
        rtlHandshakeHookup();
        // The recorder needs the lists and the handshake hookup made by the calls above. It binds
        // the queues on the first call only; later tests reuse it, and the upTaken() below drops
        // whatever was recorded before the test body starts.
        verttest::installRecordingUpQueues();
        rtlVertHookup();
        TheAcqConsFuncDataDispatcher.addConsFunc(5, kTriggerChange, triggerNotices);
        TheAcqConsFuncDataDispatcher.optimize();
        verttest::upTaken();
        VertSliverDebug = 0;
        VertChannelContext::ignoreSetups = 0;
    }
    void TearDown() override { VertSliverDebug = 0; }

    static void deliver(int32_t item, void* record, int32_t size)
    {
        TheAcqCppNetMgr.handleDataElementSent(item, size, record);
    }
    // An ASSERT_ macro needs a function returning void. A failure leaves pass() only, and the
    // calling test goes on to its own checks.
    static void pass() { ASSERT_EQ(fwtest::runInTaskState([] { TheAcqConsFuncDataDispatcher.runConsFuncs(); }), 0); }
    // An external attenuation of 1 makes dividing by it a no-op, so a test overrides just the
    // fields it is about. The change word says which of them the consumers are to apply.
    static VertChannelRecord channelRecord(uint32_t change)
    {
        VertChannelRecord r{};
        r.changeWord = change;
        r.externalAtten = 1.0f;
        r.acqGain = 0.1f;
        r.gain = 0.1f;
        return r;
    }
    // The published top table's hardware settings, narrowest bandwidth first.
    static std::vector<int32_t> bandwidthSettings(int32_t channel)
    {
        EXPECT_TRUE(fwtest::runInTask([channel] { theVertAgent->installChannelLUT(channel); }, 30000));
        std::vector<std::pair<float, int32_t>> entries;
        // Blocks of one word hold a header and no table, and word(1) would read past their end, so
        // they are skipped.
        for (const auto& v : verttest::upTaken())
            if (static_cast<uint32_t>(v.id) == verttest::kVerticalLUT && v.bytes.size() > 4) {
                // Each later block replaces what an earlier one gave, so the last table published
                // wins.
                entries.clear();
                // Word 0 is the header and word 1 the entry count, so entry e sits in words 2 + 2e
                // (the bandwidth as float bits) and 3 + 2e (the setting in the high half). Entry
                // 1, for example, is words 4 and 5.
                for (uint32_t e = 0; e < v.word(1); ++e) {
                    const uint32_t bits = v.word(2 + 2 * e);
                    float hz;
                    std::memcpy(&hz, &bits, sizeof hz);
                    entries.push_back({hz, static_cast<int16_t>(v.word(3 + 2 * e) >> 16)});
                }
            }
        std::sort(entries.begin(), entries.end());
        std::vector<int32_t> settings;
        for (const auto& e : entries)
            settings.push_back(e.second);
        return settings;
    }

    Counter* triggerNotices = new Counter;   // the dispatcher keeps it
};

// Bit n of the change word selects byte n of the codes. In the first case bit 2 picks bw[1], 250
// MHz, while the other three bytes hold bw[0], so using a wrong byte would end at 20 MHz.
TEST_F(VertConsumersTest, EachSetChangeBitAppliesItsOwnSettingByteOnly)
{
    constexpr int32_t ch = 2;
    const std::vector<int32_t> bw = bandwidthSettings(ch);
    ASSERT_EQ(bw.size(), 3u);   // 20 MHz, 250 MHz, full
    const struct {
        uint32_t change;
        uint8_t codes[4];
        int expected;
    } cases[] = {
        {1u << 2, {uint8_t(bw[0]), uint8_t(bw[0]), uint8_t(bw[1]), uint8_t(bw[0])}, BW_250MHZ},
        {1u << 0, {uint8_t(bw[0]), uint8_t(bw[2]), uint8_t(bw[1]), uint8_t(bw[1])}, BW_20MHZ},
        {1u << 3, {uint8_t(bw[0]), uint8_t(bw[1]), uint8_t(bw[0]), uint8_t(bw[2])}, BW_FULL},
        {0, {uint8_t(bw[0]), uint8_t(bw[0]), uint8_t(bw[0]), uint8_t(bw[0])}, BW_250MHZ},
    };
    setStage(&Bandwidth, ch, BW_250MHZ, noHardwareList());
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "change " << k.change);
        // The starting bandwidth must differ from the expected one, or a record that was ignored
        // would pass. For change 0 the expected field only leads to the full-bandwidth start, and
        // the check below wants that start untouched.
        if (k.expected != BW_250MHZ)
            setStage(&Bandwidth, ch, BW_250MHZ, noHardwareList());
        else
            setStage(&Bandwidth, ch, BW_FULL, noHardwareList());
        VertChannelRecord r = channelRecord(k.change);
        std::memcpy(r.codes, k.codes, 4);
        deliver(VERT_CHANNEL_ITEM + ch, &r, sizeof r);
        pass();
        EXPECT_EQ(getStageSetting(&Bandwidth, ch), k.change ? k.expected : BW_FULL);
    }
}

// Bit 0x10 flags the offset. An attenuation of 2 turns 0.5 into 0.25; a zero, NaN or tiny
// attenuation, or a NaN offset, gives 0 instead of an infinite, NaN or huge result.
TEST_F(VertConsumersTest, OffsetIsDividedByTheAttenuationAndIsZeroWithoutAUsableOne)
{
    constexpr int32_t ch = 1;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float atten, offset, applied;
    } cases[] = {{0.0f, 0.5f, 0.0f},  {nan, 0.5f, 0.0f},   {2.0f, 0.5f, 0.25f},
                 {1.0f, nan, 0.0f},   {5e-11f, 0.5f, 0.0f}, {1.0f, -0.3f, -0.3f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "atten " << k.atten << " offset " << k.offset);
        // No case expects 9, so an update that never happened cannot be mistaken for an offset of
        // 0.
        pathStateOf(ch)->offset = 9.0f;
        VertChannelRecord r = channelRecord(0x10);
        r.externalAtten = k.atten;
        r.offset = k.offset;
        deliver(VERT_CHANNEL_ITEM + ch, &r, sizeof r);
        pass();
        EXPECT_FLOAT_EQ(pathStateOf(ch)->offset, k.applied);
    }
}

// Bit 0x20 flags volts per division. The path gets the acquisition gain divided by the
// attenuation, 0.5 / 10 = 0.05, while the two getters still answer the undivided 0.5 and 10.
TEST_F(VertConsumersTest, AVoltsPerDivChangeRequestsTheTipScaleAndPublishesTheTriggerChange)
{
    constexpr int32_t ch = 0;
    VertChannelRecord r = channelRecord(0x20);
    r.acqGain = 0.5f;
    r.externalAtten = 10.0f;
    deliver(VERT_CHANNEL_ITEM + ch, &r, sizeof r);
    pass();
    EXPECT_FLOAT_EQ(pathStateOf(ch)->voltsPerDiv, 0.05f);
    EXPECT_EQ(triggerNotices->runs, 1);
    EXPECT_FLOAT_EQ(getChannelAcqScale(ch), 0.5f);
    EXPECT_FLOAT_EQ(getChannelExternAtten(ch), 10.0f);

    // Without the flag the request stays.
    r = channelRecord(0x10);
    // Applied by mistake, this gain would show as 2.0, since the fresh record's attenuation is 1.
    r.acqGain = 2.0f;
    deliver(VERT_CHANNEL_ITEM + ch, &r, sizeof r);
    pass();
    EXPECT_FLOAT_EQ(pathStateOf(ch)->voltsPerDiv, 0.05f);
    EXPECT_EQ(triggerNotices->runs, 1);
}

TEST_F(VertConsumersTest, DeliveriesDuringTheCompensationStepsAreHeldThenAppliedAllTogether)
{
    constexpr int32_t ch = 3;
    pathStateOf(ch)->offset = 9.0f;
    // Read rather than assumed, because an earlier test may have changed this channel.
    const float voltsPerDiv = pathStateOf(ch)->voltsPerDiv;
    // Any phase other than idle would do for the test's purpose only if it counts as a
    // compensation step; this one makes the consumers hold what is delivered.
    vertSPCactivePhase = reinterpret_cast<intptr_t>(softSwitchesRegister(SOFTSWITCHES_ChanCalPart1));
    VertChannelRecord r = channelRecord(0x10);   // an offset
    r.offset = 0.5f;
    deliver(VERT_CHANNEL_ITEM + ch, &r, sizeof r);
    pass();
    r = channelRecord(0x20);   // then volts per division, the offset unchanged
    r.offset = 0.5f;
    r.acqGain = 0.5f;
    r.externalAtten = 10.0f;
    deliver(VERT_CHANNEL_ITEM + ch, &r, sizeof r);
    pass();
    EXPECT_FLOAT_EQ(pathStateOf(ch)->offset, 9.0f) << "the compensation's path was changed under it";
    EXPECT_FLOAT_EQ(pathStateOf(ch)->voltsPerDiv, voltsPerDiv);
    EXPECT_EQ(triggerNotices->runs, 0);

    vertSPCactivePhase = SPC_PHASE_IDLE;
    // The flags of both records are applied together with the values of the later one. The offset
    // is therefore 0.5 / 10 = 0.05; the first record alone, with its attenuation of 1, would have
    // given 0.5.
    ASSERT_EQ(fwtest::runInTaskState([] { vertApplyHeldChannelData(); }), 0);
    EXPECT_FLOAT_EQ(pathStateOf(ch)->offset, 0.05f) << "the held offset was lost";
    EXPECT_FLOAT_EQ(pathStateOf(ch)->voltsPerDiv, 0.05f) << "the held volts per division were lost";

    // Nothing held any more: a second call changes nothing.
    pathStateOf(ch)->offset = 1.0f;
    ASSERT_EQ(fwtest::runInTaskState([] { vertApplyHeldChannelData(); }), 0);
    EXPECT_FLOAT_EQ(pathStateOf(ch)->offset, 1.0f);
}

TEST_F(VertConsumersTest, OneCommitPerDeliveryRewritesOnlyTheChangedChannelsTransforms)
{
    for (int ch = 0; ch < 4; ++ch) {
        // The scale of 123 and the cleared flag are markers: a channel that still has both
        // afterwards was not rewritten.
        acqLocalWfmHeader[ch].header->setExplicitDimensionScale(123.0, 0, 0);
        acqLocalWfmHeader[ch].headerChangeFlag = 0;
    }
    // The commits are counted by the log line they write, so debug output is on for this test;
    // TearDown() turns it off again.
    VertSliverDebug = 1;
    fwtest::LogCapture log;
    // Channel 2 at 0.2 V/div with an offset, then its position moved.
    VertChannelRecord r = channelRecord(0x10);
    // The acquisition gain and the gain differ, as do the two positions below, so a transform
    // built from the wrong one of a pair fails.
    r.acqGain = 0.2f;
    r.gain = 0.4f;
    r.offset = 0.1f;
    deliver(VERT_CHANNEL_ITEM + 2, &r, sizeof r);
    VertPositionsRecord p{};
    p.channel[2].acqPosition = 1.5f;
    p.channel[2].position = 2.0f;
    p.changeWord = 1u << 2;
    deliver(VERT_POSITIONS_ITEM, &p, sizeof p);
    // Both records are waiting when this single pass runs, hence the one flush expected.
    pass();

    EXPECT_EQ(log.count("Flushing Vertical HW."), 1);
    for (int ch = 0; ch < 4; ++ch) {
        SCOPED_TRACE(ch);
        const WfmFacade* h = acqLocalWfmHeader[ch].header;
        if (ch != 2) {
            EXPECT_EQ(h->getExplicitDimensionScale(0, 0), 123.0);
            EXPECT_EQ(acqLocalWfmHeader[ch].headerChangeFlag, 0);
            continue;
        }
        // Widened from float like the record's field, since 0.2 as a double differs by more than
        // EXPECT_DOUBLE_EQ allows. By hand the scale is 0.2 * 1.5625e-4 = 3.125e-5, the offset 0.1
        // - 1.5 * 0.2 = -0.2 and the view offset 2 - 0.1 / 0.4 = 1.75.
        const double v = 0.2f;
        EXPECT_DOUBLE_EQ(h->getExplicitDimensionScale(0, 0), v * 1.5625e-4);
        EXPECT_DOUBLE_EQ(h->getExplicitDimensionOffset(0, 0), double(0.1f) - 1.5 * v);
        EXPECT_DOUBLE_EQ(h->getExplicitDimensionUserViewScale(0, 0), double(0.4f));
        EXPECT_DOUBLE_EQ(h->getExplicitDimensionUserViewOffset(0, 0), 2.0 - double(0.1f) / double(0.4f));
        EXPECT_DOUBLE_EQ(h->getExplicitDimensionReferencePoint(0, 0), double(0.1f));
        EXPECT_EQ(acqLocalWfmHeader[ch].headerChangeFlag, 1);
    }
    EXPECT_FLOAT_EQ(pathStateOf(2)->offset, 0.1f);
}

TEST_F(VertConsumersTest, TheSamePolicyTwiceStartsOneRebuildAndEndsTheCommandBothTimes)
{
    // Each call empties the recorder, so it counts only the values sent since the call before.
    auto progressOffs = [] {
        int n = 0;
        for (const auto& v : verttest::upTaken())
            n += static_cast<uint32_t>(v.id) == kMetaInProgress && static_cast<uint32_t>(v.asLong()) == kOff;
        return n;
    };
    // The count runs on across tests, so only differences from this start are checked.
    const uint32_t started = vertNoiseChangersStarted();
    uint32_t policy = kOn;
    deliver(VERT_NOISE_POLICY_ITEM, &policy, sizeof policy);
    pass();
    EXPECT_EQ(noisyGainPolicy, 1);
    EXPECT_EQ(vertNoiseChangersStarted(), started + 1);
    int offs = 0;
    // The rebuild runs in its own task, so the test polls, and sums the counts because every poll
    // discards what it has read.
    ASSERT_TRUE(vtest::eventually([&] { return (offs += progressOffs()) >= 1; }));
    // The rebuilds go through the probe monitor, whose task this test never starts.
    ASSERT_NE(theProbeMonitor, nullptr);
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_TRUE(theProbeMonitor->lutRequestPending(ch)) << "channel " << ch << "'s rebuild asked for";

    deliver(VERT_NOISE_POLICY_ITEM, &policy, sizeof policy);
    pass();
    EXPECT_EQ(vertNoiseChangersStarted(), started + 1);
    // No task is started this time, so the end of the command is expected as soon as the pass is
    // over, without polling.
    EXPECT_EQ(progressOffs(), 1);

    // During a calibration the flag follows, nothing else happens.
    VertChannelContext::ignoreSetups = 1;
    policy = kOff;
    deliver(VERT_NOISE_POLICY_ITEM, &policy, sizeof policy);
    pass();
    EXPECT_EQ(noisyGainPolicy, 0);
    EXPECT_EQ(vertNoiseChangersStarted(), started + 1);
    EXPECT_EQ(progressOffs(), 0);
    VertChannelContext::ignoreSetups = 0;
}

}  // namespace
