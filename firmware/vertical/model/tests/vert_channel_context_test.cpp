// The channel context over the channel's own front end: the routes it offers, the
// table tree it builds and the block it publishes, and the hardware sets a table
// entry applies.
#include "vertical/vert_channel_context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "../../probes/tests/probe_port_fixture.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/db_handshake.h"
#include "mapper/rtl_mapper_helper.h"
#include "platform/inventory/hw_account.h"
#include "platform/tasks/tests/run_in_task.h"
#include "vertical/accessory_port.h"
#include "vertical/attached_accessory.h"
#include "vertical/internal_model.h"
#include "vertical/kv_element_kinds.h"
#include "vertical/kv_stage_elements.h"
#include "vertical/probe_monitor.h"
#include "vertical/vert_agent.h"
#include "vertical/vert_lut.h"
#include "vertical/vert_trait.h"
#include "vertical/vert_signal_path.h"
#include "vertical/vert_stage.h"
#include "vertical/tests/vert_up_record.h"

namespace {

// Compared with the id of a recorded value. The value that carries this id holds the channel's
// input resistance as a float.
constexpr uint32_t kProbeInputR = 0x013E00DC;

// Word i read as big-endian, whatever the byte order of the host: the first byte in memory becomes
// the top one. Bytes 11 04 35 21 give 0x11043521, a header with counter 17 and order 0x43521.
// Reading block[i] directly on a little-endian host would give the bytes reversed.
uint32_t wordAt(const std::vector<uint32_t>& block, size_t i)
{
    uint8_t b[4];
    std::memcpy(b, &block[i], 4);
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

// The word is put in host order first and its bits are then copied into the float. A cast would
// convert the integer's value instead of reinterpreting its bits.
float floatAt(const std::vector<uint32_t>& block, size_t i)
{
    const uint32_t w = wordAt(block, i);
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}

// The tag is tested before the downcast, because a route mixes element kinds and static_cast
// checks nothing at run time. Labels are compared as text, so the caller may pass its own literal.
bool hasLabel(const KvERoute& route, const char* label)
{
    for (KvElement* e : route.getElements())
        if (e->getTag() == kvTagStageSetter && std::strcmp(static_cast<KvstageSetter*>(e)->getLabel(), label) == 0)
            return true;
    return false;
}

class VertChannelContextTest : public ::testing::Test {
protected:
    // Runs once for each suite, the derived fixtures' suites included, so every suite starts with
    // the same bandwidth and without the optical receiver. A test that changes the receiver global
    // relies on TearDown to clear it again.
    static void SetUpTestSuite()
    {
        hwAccount.Acq_bandwidth = 500;
        hwAccount.Acq_hasOpticalRR = 0;
        installPaths();
    }
    void TearDown() override { hwAccount.Acq_hasOpticalRR = 0; }

    // The steps of a rebuild up to the database tables.
    static void buildTree(VertChannelContext& c)
    {
        // Each step works on what the one before it left in the context, so the order matters.
        // Composing is left to the caller, since it empties registeredTables and moves the
        // sequence counter on.
        c.initialize();
        c.buildAvailablePaths();
        c.allocateProbeConfigBehaviors();
        c.prepareTables();
        c.buildRuntimeTables();
    }
};

TEST_F(VertChannelContextTest, WithoutAnAccessoryTheFrontEndsRoutesAloneAndNoCalibrationRecord)
{
    VertChannelContext c(1);
    c.initialize();
    c.buildAvailablePaths();
    // Termination 50 Ohm: 3 couplings x 2 attenuations; 1 MOhm: 3 x 3; then 6
    // step gains and 3 bandwidths.
    ASSERT_EQ(c.availableRoutes.routeCount(), (6 + 9) * 6 * 3);
    int with100X = 0;
    for (int r = 0; r < c.availableRoutes.routeCount(); ++r) {
        const KvERoute& route = *c.availableRoutes.route(r);
        // Calibration records belong to accessory routes only.
        for (const KvElement* e : route.getElements())
            ASSERT_NE(e->getTag(), kvTagProbeModelChanger);
        if (hasLabel(route, "100X")) {
            ++with100X;
            EXPECT_TRUE(hasLabel(route, "1MOhm Termination")) << "100X behind 50 Ohm on route " << r;
        }
    }
    // One attenuation, 100X behind 1 MOhm, with 3 couplings, 6 step gains and 3 bandwidths: 54 of
    // the 270 routes.
    EXPECT_EQ(with100X, 3 * 6 * 3);
    EXPECT_EQ(c.recordRoutes.routeCount(), 0);
    // -1 is what the context answers for the input resistance while no accessory is attached.
    EXPECT_EQ(c.publishedInputResistance(), -1.0f);
    int count = 0;
    // With no accessory the context's element count must equal that of the channel's internal
    // model.
    getInternalModel(1, &count);
    EXPECT_EQ(c.hardwareElementCount, static_cast<uint32_t>(count));
}

TEST_F(VertChannelContextTest, HeaderCarriesTheConstraintOrderAndTheSequenceCounter)
{
    // The order is a row of hex digits in the low 24 bits of the header. The receiver adds the
    // digit 6 between 3 and 5 on channel 0; on channel 1 the same receiver leaves 0x43521 as it
    // is.
    const struct {
        int16_t opticalReceiver;
        uint32_t channel;
        uint32_t order;
    } cases[] = {{0, 0, 0x43521}, {1, 0, 0x436521}, {1, 1, 0x43521}, {0, 3, 0x43521}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "receiver " << k.opticalReceiver << " channel " << k.channel);
        hwAccount.Acq_hasOpticalRR = k.opticalReceiver;
        VertChannelContext c(k.channel);
        c.sequenceCounter = 17;
        buildTree(c);
        const std::vector<uint32_t> block = c.composeDatabaseBlock();
        ASSERT_GT(block.size(), 1u);
        // The block carries the counter as it stood before composing, and composing then raises
        // it: 17 gives 0x11043521 and leaves 18 behind.
        EXPECT_EQ(wordAt(block, 0), (17u << 24) | k.order);
        EXPECT_EQ(c.sequenceCounter, 18u);
        EXPECT_TRUE(c.registeredTables.empty());
    }
}

TEST_F(VertChannelContextTest, EveryTableIsWrittenOnceAndEqualSubTablesAreShared)
{
    VertChannelContext c(2);
    buildTree(c);
    // Taken before composing, because composeDatabaseBlock leaves registeredTables empty.
    const size_t registered = c.registeredTables.size();
    const std::vector<uint32_t> block = c.composeDatabaseBlock();
    // Tables lie one after the other from word 1, each registered table once.
    size_t tables = 0;
    // A table is one count word and then two words for each entry, 2n + 1 words in all. With 3
    // entries at word 1 the next table starts at word 8. The check for a count above zero catches
    // an empty table, and the bound catches one that runs past the block.
    for (size_t at = 1; at < block.size(); ++tables) {
        const uint32_t n = wordAt(block, at);
        ASSERT_GT(n, 0u);
        ASSERT_LE(at + 2 * n + 1, block.size());
        at += 2 * n + 1;
    }
    EXPECT_EQ(tables, registered);
    // Equal sub-tables are linked from several entries.
    std::map<uint32_t, int> linksTo;
    for (size_t at = 1; at < block.size();) {
        const uint32_t n = wordAt(block, at);
        // The second word of entry e lies at + 2 + 2e. Its low half is the link to the next table,
        // where 0 means no link, and its high half is the hardware setting.
        for (uint32_t e = 0; e < n; ++e)
            if (const uint32_t link = wordAt(block, at + 2 + 2 * e) & 0xFFFFu)
                ++linksTo[link];
        at += 2 * n + 1;
    }
    int shared = 0;
    for (const auto& [table, links] : linksTo)
        shared += links > 1 ? 1 : 0;
    EXPECT_GT(shared, 0) << "no table is linked from two entries";

    // Registering a table equal to a registered one answers that one.
    VertLUT* first = new VertLUT;
    VertLUT* twin = new VertLUT;
    TraitList traits;
    VertTrait* t = traits.insert(std::make_unique<VertTrait>(VertNCI{7}));
    first->addSetting(std::make_unique<VertSetting>(t, 1, nullptr));
    twin->addSetting(std::make_unique<VertSetting>(t, 1, nullptr));
    // Both tables hold one setting with the same trait, value and missing next table, so they are
    // equal though they are different objects. The count of 1 afterwards also relies on the
    // compose above having emptied registeredTables.
    EXPECT_EQ(c.registerLUT(first), first);
    EXPECT_EQ(c.registerLUT(twin), first);
    EXPECT_EQ(c.registeredTables.size(), 1u);
}

TEST_F(VertChannelContextTest, SequenceCounterWrapsFrom63To0)
{
    VertChannelContext c(0);
    // An empty block uses up a sequence number just as a full one does. The header goes from 0 to
    // 63 << 24, and the 65th block starts at 0 again.
    for (uint32_t i = 0; i < 64; ++i) {
        const std::vector<uint32_t> empty = c.composeEmptyBlock();
        ASSERT_EQ(empty.size(), 1u);
        ASSERT_EQ(wordAt(empty, 0), i << 24);
    }
    EXPECT_EQ(wordAt(c.composeEmptyBlock(), 0), 0u);
}

TEST_F(VertChannelContextTest, AnEntrysHardwareSettingSelectsItsStagesAndANegativeOneNothing)
{
    constexpr int kChannel = 3;
    VertChannelContext c(kChannel);
    buildTree(c);
    const std::vector<uint32_t> block = c.composeDatabaseBlock();
    // The top table chooses the bandwidth; its narrowest entry is 20 MHz.
    const uint32_t n = wordAt(block, 1);
    ASSERT_EQ(n, 3u);
    // Stays -1 if no entry lies below 30 MHz, which the assertion after the loop catches. The cast
    // to int16_t keeps the sign of the high half, so 0xFFFF reads as -1, an entry without
    // hardware.
    int32_t setting20 = -1;
    for (uint32_t e = 0; e < n; ++e)
        if (floatAt(block, 2 + 2 * e) < 3e7f)
            setting20 = static_cast<int16_t>(wordAt(block, 3 + 2 * e) >> 16);
    ASSERT_GE(setting20, 0);

    // The stages are recorded with values that differ from the 20 MHz entry, without touching the
    // hardware, so a change made by applySetting shows.
    setStage(&Bandwidth, kChannel, BW_FULL, noHardwareList());
    setStage(&Coupler, kChannel, COUPLING_DC, noHardwareList());
    // The two nearest indexes outside the range, -1 and the number of hardware sets, must both
    // leave the stages alone.
    c.applySetting(-1, nullptr);
    c.applySetting(static_cast<int32_t>(c.hardwareSets.size()), nullptr);
    EXPECT_EQ(getStageSetting(&Bandwidth, kChannel), BW_FULL);
    EXPECT_EQ(getStageSetting(&Coupler, kChannel), COUPLING_DC);

    c.applySetting(setting20, nullptr);
    EXPECT_EQ(getStageSetting(&Bandwidth, kChannel), BW_20MHZ);
    EXPECT_EQ(getStageSetting(&Coupler, kChannel), COUPLING_DC);   // another level's stage
}

// Publishing through the immediate queue, the database's side recorded.
class VertContextPublishTest : public VertChannelContextTest {
protected:
    void SetUp() override
    {
        acqCppNetMgrInit(nullptr);
        acqModelSupportInit();
        rtlHandshakeHookup();
        verttest::installRecordingUpQueues();
        TheAcqConsFuncDataDispatcher.optimize();
        // Taking the record empties it, so whatever the start-up calls published is dropped before
        // the test begins.
        verttest::upTaken();
        contexts[kChannel] = new VertChannelContext(kChannel);
        // The agent and the monitor are made once and kept for later tests. TearDown deletes the
        // context alone, so each test gets a new one with its counter at 0.
        if (theVertAgent == nullptr)
            theVertAgent = new VertAgent;
        if (theProbeMonitor == nullptr)
            theProbeMonitor = new ProbeMonitor;
    }
    void TearDown() override
    {
        delete contexts[kChannel];
        contexts[kChannel] = nullptr;
        VertChannelContextTest::TearDown();
    }
    static std::vector<verttest::UpValue> rebuild()
    {
        // EXPECT is used because a fatal ASSERT returns without a value, which does not compile in
        // a function that returns a vector.
        EXPECT_TRUE(fwtest::runInTask([] { theVertAgent->installChannelLUT(kChannel); }, 30000));
        return verttest::upTaken();
    }
    static constexpr int kChannel = 1;
};

TEST_F(VertContextPublishTest, ARebuildPublishesTheEmptyTableThenTheTablesWithTheInputResistance)
{
    const std::vector<verttest::UpValue> up = rebuild();
    // These pointers lead into up, which must stay unchanged while they are used.
    std::vector<const verttest::UpValue*> blocks;
    const verttest::UpValue* inputR = nullptr;
    for (const auto& v : up) {
        if (static_cast<uint32_t>(v.id) == verttest::kVerticalLUT) {
            EXPECT_EQ(v.elem, kChannel);
            blocks.push_back(&v);
        }
        if (static_cast<uint32_t>(v.id) == kProbeInputR) {
            inputR = &v;
            EXPECT_EQ(v.elem, kChannel);
        }
    }
    ASSERT_EQ(blocks.size(), 2u);
    ASSERT_EQ(blocks[0]->bytes.size(), 4u);
    EXPECT_EQ(blocks[0]->word(0), 0u);   // counter 0, no order
    ASSERT_GT(blocks[1]->bytes.size(), 4u);
    // The empty table took counter 0, so the full block carries 1: 0x01043521.
    EXPECT_EQ(blocks[1]->word(0), (1u << 24) | 0x43521u);
    ASSERT_NE(inputR, nullptr);
    EXPECT_EQ(inputR->asFloat(), -1.0f);

    // The next rebuild starts from the empty table again.
    const std::vector<verttest::UpValue> again = rebuild();
    int emptyBlocks = 0;
    for (const auto& v : again)
        if (static_cast<uint32_t>(v.id) == verttest::kVerticalLUT && v.bytes.size() == 4) {
            ++emptyBlocks;
            // The first rebuild used counters 0 and 1 on the same context, so this empty table
            // carries 2.
            EXPECT_EQ(v.word(0), 2u << 24);
        }
    EXPECT_EQ(emptyBlocks, 1);
}

TEST_F(VertContextPublishTest, ABlockOverTheParameterLimitIsLoggedAndTheEmptyTableGoesUpInstead)
{
    VertChannelContext& c = *contexts[kChannel];
    buildTree(c);
    const std::vector<uint32_t> block = c.composeDatabaseBlock();
    const int32_t bytes = static_cast<int32_t>(4 * block.size());
    fwtest::LogCapture log;
    // The limit is one word below the size of the block. State 0 means the task ran to its end, so
    // a block that is too big is logged and replaced but does not stop the caller.
    ASSERT_EQ(fwtest::runInTaskState([&] { c.publishDatabaseBlock(block, bytes - 4); }, 30000), 0);
    const std::string line = "Vertical LUT size " + std::to_string(bytes) +
                             " is too big for its database parameter of " + std::to_string(bytes - 4) + " bytes.";
    EXPECT_EQ(log.count(line), 1);
    const std::vector<verttest::UpValue> up = verttest::upTaken();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(up[0].id), verttest::kVerticalLUT);
    EXPECT_EQ(up[0].bytes.size(), 4u);
    // Composing the rejected block already used counter 0, so the empty table that replaces it
    // carries 1.
    EXPECT_EQ(up[0].word(0), 1u << 24);
    EXPECT_EQ(c.emptyTableSent, 1);

    // Exactly at the limit it goes up whole.
    ASSERT_EQ(fwtest::runInTaskState([&] { c.publishDatabaseBlock(block, bytes); }, 30000), 0);
    size_t published = 0;
    for (const auto& v : verttest::upTaken())
        if (static_cast<uint32_t>(v.id) == verttest::kVerticalLUT)
            published = v.bytes.size();
    EXPECT_EQ(published, static_cast<size_t>(bytes));
    // A full block clears the mark that the empty table had set.
    EXPECT_EQ(c.emptyTableSent, 0);
}

}  // namespace

namespace {

// The channel's accessory as the probe monitor changes it: what replaces what,
// the flags for stored probe calibration, and the probe's routes in the tables.
class VertContextAccessoryTest : public VertContextPublishTest {
protected:
    void SetUp() override
    {
        probetest::installLink();
        VertContextPublishTest::SetUp();
    }
    void TearDown() override
    {
        // The accessory goes first, because the base TearDown deletes the context and clears the
        // pointer used to reach it.
        delete contexts[kChannel]->accessory;
        contexts[kChannel]->accessory = nullptr;
        VertContextPublishTest::TearDown();
    }
    // Counts blocks that are a header and nothing more. Taking the record also empties it, so each
    // call counts what came after the one before.
    static int emptyTablesPublished()
    {
        int n = 0;
        for (const auto& v : verttest::upTaken())
            n += static_cast<uint32_t>(v.id) == verttest::kVerticalLUT && v.bytes.size() == 4;
        return n;
    }
};

TEST_F(VertContextAccessoryTest, ChangesReplaceTheAccessoryAndSetTheCalibrationFlags)
{
    VertChannelContext& c = *contexts[kChannel];
    AccessoryPort port(kChannel);
    probetest::Level2 record;
    // The rows build on each other: each plugs its probe into a channel that still has the
    // accessory of the row before. Result 1 means the accessory was replaced, 2 that the same one
    // was found again, in which case no empty table goes up. A level-1 probe sets the ask flag, a
    // level-2 probe the install flag.
    const struct {
        const char* what;
        probetest::Bytes memory;
        int code;
        int result;
        const char* kind;
        int ask, install, emptyTables;
    } steps[] = {
        {"nothing yet", {}, 51, 1, "NoAccessory", 0, 0, 0},
        {"a level-1 10X probe", {}, 14, 1, "MvlprobeAccessory", 1, 0, 1},
        {"a level-2 probe", probetest::level2Record(record), 12, 1, "Mvlprobe2Accessory", 0, 1, 1},
        {"the same level-2 probe", probetest::level2Record(record), 12, 2, "Mvlprobe2Accessory", 0, 1, 0},
        {"a level-1 1X probe", {}, 15, 1, "MvlprobeAccessory", 1, 0, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        probetest::plug(kChannel, s.memory, s.code);
        c.emptyTableSent = 0;
        // Put back before each step, so a state of PROBECAL_NEW_ACCESSORY afterwards comes from
        // this step. The repeated probe must leave the stored state as it is.
        c.probeCalState = PROBECAL_STORED_READ;
        testing::internal::CaptureStdout();
        EXPECT_EQ(s.result, c.accessoryChanged(&port, false));
        testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, c.getAccessory());
        EXPECT_STREQ(s.kind, c.getAccessory()->name());
        EXPECT_EQ(s.ask, c.askBeforeUsingStoredCal);
        EXPECT_EQ(s.install, c.installStoredCal);
        EXPECT_EQ(s.result == 2 ? PROBECAL_STORED_READ : PROBECAL_NEW_ACCESSORY, c.probeCalState);
        EXPECT_EQ(s.emptyTables, emptyTablesPublished());
        // The calibration file follows the new accessory, so a calibrated probe is
        // found again when it comes back.
        EXPECT_EQ(ProbeCCFiler::makePathName(c.getAccessory()), c.calFiler.path());
        EXPECT_FALSE(c.calFiler.path().empty());
    }
}

TEST_F(VertContextAccessoryTest, ALevelOneProbesScaleIsOnEveryRouteOfTheChannel)
{
    VertChannelContext& c = *contexts[kChannel];
    AccessoryPort port(kChannel);
    probetest::plug(kChannel, {}, 14);
    ASSERT_EQ(1, c.accessoryChanged(&port, false));
    c.getAccessory()->pathChanged();
    c.initialize();
    c.buildAvailablePaths();
    // Without this check an empty list of routes would pass the loop unnoticed.
    ASSERT_GT(c.availableRoutes.routeCount(), 0);
    for (int r = 0; r < c.availableRoutes.routeCount(); ++r) {
        // One scale of 0.1 on each route. With none the probe's factor would be missing, and with
        // two it would count twice, as 0.01.
        int scales = 0;
        for (KvElement* e : c.availableRoutes.route(r)->getElements())
            if (e->getTag() == kvTagScale && static_cast<KvScale*>(e)->scale() == 0.1f)
                ++scales;
        ASSERT_EQ(1, scales) << "route " << r;
    }
    EXPECT_FLOAT_EQ(500.0f, c.publishedInputResistance());
}

}  // namespace
