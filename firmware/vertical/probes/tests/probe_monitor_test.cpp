// The probe monitor: codes and interrupt lines as the co-processor reports them,
// passes over the ports on the simulated board, table requests, published values,
// persistent and recalled settings, calibration-constant commands.
#include "vertical/probe_monitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "acqproc_sim.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/db_handshake.h"
#include "mapper/immediate_q_access.h"
#include "mapper/rtl_mapper_helper.h"
#include "paramdb/dbms_records.h"
#include "platform/hw/acq_proc_link.h"
#include "platform/tests/run_in_task.h"
#include "vertical/accessory_port.h"
#include "vertical/attached_accessory.h"
#include "vertical/kv_accessory.h"
#include "vertical/kv_enum.h"
#include "vertical/vert_channel_context.h"
#include "vertical/vert_lut_source.h"
#include "vertical/vert_signal_path.h"
#include "vertical/tests/vert_up_record.h"
#include "vertical_board_env.h"

namespace {

const auto* environment = ::testing::AddGlobalTestEnvironment(new vtest::BoardEnvironment);

constexpr int32_t kProbeType = 0x013E8068, kProbeUnits = 0x015FC068, kExternalAtten = 0x0067405C,
                  kExternalUnits = 0x013D0068, kCalDisposition = 0x013D8070, kSettings = 0x01DAC068;
constexpr int32_t kProbeIdle = 0x00B04004;

// A string parameter's datum: the character count, then the characters.
std::string text(const verttest::UpValue& v)
{
    dbmsNString s{};
    std::memcpy(&s, v.bytes.data(), std::min(v.bytes.size(), sizeof s));
    return std::string(s.chars, static_cast<std::size_t>(std::max(0, std::min<int32_t>(s.numChars, sizeof s.chars))));
}

std::vector<verttest::UpValue> valuesOf(const std::vector<verttest::UpValue>& all, int32_t id, int32_t elem)
{
    std::vector<verttest::UpValue> out;
    for (const verttest::UpValue& v : all)
        if (v.id == id && v.elem == elem)
            out.push_back(v);
    return out;
}

TEST(ProbeMonitorReports, CodesButtonsAndServiceRequests)
{
    fwtest::LogCapture logs;
    ProbeMonitor monitor;
    theProbeMonitor = &monitor;
    EXPECT_EQ(receiveNewProbecode, installAcqMsgHandler(9, receiveNewProbecode));
    EXPECT_EQ(PROBECODE_NONE, monitor.probecodeAt(0));

    struct Step {
        int port, code;
        UINT8 stored;
        bool button, request, woken;
    } steps[] = {
        {1, 12, 12, false, false, true},
        {1, 11, 11, false, true, true},    // 11 after 12: service request
        {1, 11, 11, false, false, true},
        {1, 1, 11, true, false, false},    // identify button: code kept, nobody woken
        {1, 0, 11, true, false, false},
        {1, 2, 11, true, false, false},
        {1, 40, 40, false, false, true},
        {3, 11, 11, false, false, true},   // 11 without 12 before it
    };
    for (const Step& s : steps) {
        UINT8 message[2] = {static_cast<UINT8>(s.port), static_cast<UINT8>(s.code)};
        receiveNewProbecode(message);
        EXPECT_EQ(s.stored, monitor.probecodeAt(s.port)) << s.code;
        EXPECT_EQ(s.button, monitor.idButtonAt(s.port)) << s.code;
        EXPECT_EQ(s.request, monitor.serviceRequestAt(s.port)) << s.code;
        EXPECT_EQ(s.woken ? OK : ERROR, semTake(monitor.changeSemaphore(), NO_WAIT)) << s.code;
    }
    std::vector<std::string> expected = {"Ch2 Probe SRQ asserted.\n", "Ch2 Probe SRQ de-asserted.\n",
                                         "Ch2 Probe ID button asserted.\n", "Ch2 Probe ID button released.\n"};
    EXPECT_EQ(expected, logs.lines());

    regressionHush = 1;
    UINT8 press[2] = {2, 0};
    receiveNewProbecode(press);
    regressionHush = 0;
    EXPECT_TRUE(monitor.idButtonAt(2));
    EXPECT_EQ(expected, logs.lines());   // hushed
    theProbeMonitor = nullptr;
}

// Interrupt words: the pending toggles lead the applied state to the line's level,
// within 0..3; a message with port 8 carries the word.
TEST(ProbeMonitorReports, InterruptWordsCountPendingToggles)
{
    struct Case {
        std::vector<UINT8> words;   // port 1's line is bit 5
        int pending;
    } cases[] = {
        {{0x20}, 1},
        {{0x20, 0x00}, 2},                 // a pulse between two passes: two changes
        {{0x20, 0x00, 0x20}, 3},
        {{0x20, 0x00, 0x20, 0x00}, 2},     // capped: back down to an even count
        {{0x00}, 0},                       // already low
        {{0x20, 0x20}, 1},
    };
    for (const Case& c : cases) {
        ProbeMonitor monitor;
        theProbeMonitor = &monitor;
        for (UINT8 w : c.words) {
            UINT8 message[2] = {8, w};
            receiveNewProbecode(message);
        }
        EXPECT_EQ(c.pending, monitor.pendingInterruptsAt(1)) << c.words.size();
        EXPECT_EQ(0, monitor.pendingInterruptsAt(0));
        EXPECT_EQ(OK, semTake(monitor.changeSemaphore(), NO_WAIT));
        EXPECT_EQ(PROBECODE_NONE, monitor.probecodeAt(1));   // lines leave the code alone
    }
    theProbeMonitor = nullptr;
}

TEST(ProbeMonitorSettings, AddKeyValToReplacesAndDropsOldest)
{
    struct Case {
        const char* before;
        const char* key;
        const char* value;
        int room;
        bool kept;
        const char* after;
    } cases[] = {
        {"", "Gain1", "X10", 127, true, "Gain1 X10"},
        {"Gain1 X1,Mode1 Fast", "Gain1", "X10", 127, true, "Mode1 Fast,Gain1 X10"},
        {"Mode1 Fast,Gain1 X1", "Gain1", "X10", 127, true, "Mode1 Fast,Gain1 X10"},
        {"Gain1 X1", "Gain1", "X10", 127, true, "Gain1 X10"},
        // 20 characters of room: the oldest entries go first.
        {"Aa1 a,Bb1 b,Cc1 c", "Dd1", "dddd", 20, true, "Bb1 b,Cc1 c,Dd1 dddd"},
        {"Aa1 aaaaaaaaaaaaaaa", "Dd1", "dddd", 20, true, "Dd1 dddd"},
        // An entry that can never fit leaves the string as it was.
        {"Aa1 a", "Long1", "ValueTooLongForRoom", 20, false, "Aa1 a"},
    };
    for (const Case& c : cases) {
        char s[PROBE_SETTINGS_CHARS] = {};
        std::strcpy(s, c.before);
        EXPECT_EQ(c.kept, ProbeMonitor::addKeyValTo(s, c.key, c.value, c.room)) << c.before;
        EXPECT_STREQ(c.after, s) << c.before;
        EXPECT_LE(static_cast<int>(std::strlen(s)), c.room);
    }
}

TEST(ProbeMonitorSettings, PersistentLookups)
{
    ProbeMonitor monitor;
    monitor.addPersistentSetting(2, "Gain1", "X10");
    monitor.addPersistentSetting(2, "Mode2", "Slow");
    EXPECT_STREQ("X10,Mode2 Slow", monitor.getPersistentSetting(2, "Gain1"));
    EXPECT_STREQ("Slow", monitor.getPersistentSetting(2, "Mode2"));
    EXPECT_EQ(nullptr, monitor.getPersistentSetting(2, "Gain2"));
    EXPECT_EQ(nullptr, monitor.getPersistentSetting(1, "Gain1"));
    EXPECT_STREQ("Gain1 X10,Mode2 Slow", monitor.persistentSettings(2));
}

// Four channel contexts on the simulated board, the immediate queue recorded.
class ProbeMonitorPasses : public ::testing::Test {
protected:
    void SetUp() override
    {
        acqCppNetMgrInit(nullptr);
        acqModelSupportInit();
        rtlHandshakeHookup();
        verttest::installRecordingUpQueues();
        installPaths();   // the tables are built over the signal paths
        previous = theProbeMonitor;
        monitor = new ProbeMonitor;
        theProbeMonitor = monitor;
        monitor->hookup();
        TheAcqConsFuncDataDispatcher.optimize();
        verttest::upTaken();
        for (int c = 0; c < PROBE_PORTS; ++c) {
            saved[c] = contexts[c];
            contexts[c] = new VertChannelContext(static_cast<uint32_t>(c));
            acqprocSimSetProbeCode(c, PROBECODE_NONE);
            acqprocSimSetProbeRom(c, {});
        }
    }
    void TearDown() override
    {
        for (int c = 0; c < PROBE_PORTS; ++c) {
            delete contexts[c]->accessory;
            contexts[c]->accessory = nullptr;
            delete contexts[c];
            contexts[c] = saved[c];
        }
        theProbeMonitor = previous;
        installAcqMsgHandler(9, receiveNewProbecode);
    }
    void pass() { ASSERT_TRUE(fwtest::runInTask([this] { monitor->servicePorts(); }, 30000)); }
    static int codeRequests(int port)
    {
        const auto commands = acqprocSimCommands();
        return static_cast<int>(std::count(commands.begin(), commands.end(),
                                           std::vector<UINT8>{static_cast<UINT8>(0xE0 + port)}));
    }
    static void code(int port, int c)
    {
        UINT8 message[2] = {static_cast<UINT8>(port), static_cast<UINT8>(c)};
        receiveNewProbecode(message);
    }

    ProbeMonitor* monitor = nullptr;
    ProbeMonitor* previous = nullptr;
    VertChannelContext* saved[PROBE_PORTS] = {};
};

TEST_F(ProbeMonitorPasses, StartThenALevelOneProbe)
{
    int requests[PROBE_PORTS];
    for (int p = 0; p < PROBE_PORTS; ++p)
        requests[p] = codeRequests(p);
    pass();
    EXPECT_EQ(1u, monitor->passes());
    for (int p = 0; p < PROBE_PORTS; ++p) {
        ASSERT_NE(nullptr, contexts[p]->getAccessory()) << p;
        EXPECT_TRUE(contexts[p]->getAccessory()->isNoAccessory()) << p;
        EXPECT_EQ(PROBECODE_NONE, monitor->probecodeAt(p));
        EXPECT_TRUE(vtest::eventually([&] { return codeRequests(p) == requests[p] + 1; })) << p;
        EXPECT_EQ(0u, monitor->lutInstalls(p)) << p;   // not before the code came
    }
    // The codes asked for arrive (51: nothing plugged) and the next pass builds tables.
    pass();
    std::vector<verttest::UpValue> up = verttest::upTaken();
    for (int p = 0; p < PROBE_PORTS; ++p) {
        EXPECT_EQ(1u, monitor->lutInstalls(p)) << p;
        ASSERT_EQ(1u, valuesOf(up, kProbeType, p).size()) << p;
        EXPECT_EQ("No Connection", text(valuesOf(up, kProbeType, p)[0]));
    }
    EXPECT_TRUE(valuesOf(up, kExternalAtten, 1).empty());   // the first names keep the attenuation

    code(1, 14);   // a level-1 10X probe
    pass();
    AttachedAccessory* probe = contexts[1]->getAccessory();
    ASSERT_NE(nullptr, probe);
    EXPECT_TRUE(probe->isMvlprobe1Accessory());
    up = verttest::upTaken();
    ASSERT_EQ(1u, valuesOf(up, kProbeType, 1).size());
    EXPECT_EQ("10X", text(valuesOf(up, kProbeType, 1)[0]));
    EXPECT_EQ("V", text(valuesOf(up, kProbeUnits, 1).at(0)));
    ASSERT_EQ(1u, valuesOf(up, kExternalAtten, 1).size());   // later name changes reset it
    EXPECT_FLOAT_EQ(1.0f, valuesOf(up, kExternalAtten, 1)[0].asFloat());
    EXPECT_EQ("None", text(valuesOf(up, kExternalUnits, 1).at(0)));
    EXPECT_EQ(2u, monitor->lutInstalls(1));
    EXPECT_EQ(1u, monitor->lutInstalls(0));   // the others untouched
    EXPECT_TRUE(valuesOf(up, kProbeType, 0).empty());
}

TEST_F(ProbeMonitorPasses, PulseBetweenPassesGivesTwoPasses)
{
    pass();
    const uint32_t passes = monitor->passes();
    const int requests = codeRequests(2);
    UINT8 high[2] = {8, 0x40}, low[2] = {8, 0x00};
    receiveNewProbecode(high);
    receiveNewProbecode(low);
    pass();
    EXPECT_EQ(passes + 2, monitor->passes());
    EXPECT_EQ(0, monitor->interruptAt(2));
    EXPECT_TRUE(contexts[2]->getAccessory()->isNoAccessory());
    EXPECT_TRUE(vtest::eventually([&] { return codeRequests(2) == requests + 2; }));
}

TEST_F(ProbeMonitorPasses, ManyTableRequestsOneRebuild)
{
    pass();
    const uint32_t before = monitor->lutInstalls(3);
    for (int i = 0; i < 5; ++i)
        monitor->pushNewLUT(3);
    pass();
    EXPECT_EQ(before + 1, monitor->lutInstalls(3));
    EXPECT_EQ(1u, monitor->lutInstalls(0));
}

// A probe calibration takes the accessories only once the channel's tables follow
// what is attached: not while their rebuild is asked for, nor while the pass runs it,
// nor while the sender task still has to send them (the rebuild replaces the
// channel's description and applies its set-up again under the calibration).
TEST_F(ProbeMonitorPasses, SettledConfigurationWaitsForTheChannelsRebuild)
{
    auto serve = [] { ASSERT_TRUE(fwtest::runInTask([] { vertServeLutRequests(); }, 30000)); };
    pass();
    pass();   // every channel's tables built after its (missing) probe
    serve();
    const uint32_t before = monitor->lutInstalls(1);
    monitor->pushNewLUT(1);
    std::atomic<bool> taken{false};
    std::atomic<uint32_t> installsWhenTaken{0};
    std::function<void()> calibration = [&] {
        monitor->accessSettledConfiguration(1);
        installsWhenTaken = monitor->lutInstalls(1);
        taken = true;
        monitor->closeConfiguration();
    };
    // Held, not merely late: two looks since the state was set found a rebuild due
    // (one look may have begun before).
    const auto heldAtTheLock = [&] {
        const uint32_t looks = monitor->unsettledLooks();
        return vtest::eventually([&] { return taken || monitor->unsettledLooks() >= looks + 2; });
    };
    ASSERT_NE(ERROR, fwtest::spawnFunction("tCal", &calibration));
    EXPECT_TRUE(heldAtTheLock());
    EXPECT_FALSE(taken) << "taken with the rebuild only asked for";

    // The rebuild held up where it publishes the probe's values: the pass is over,
    // the request counts as served, the tables are not built yet.
    std::atomic<bool> release{false}, holding{false}, passed{false};
    std::function<void()> holder = [&] {
        openImmediateQ();
        holding = true;
        while (!release)
            taskDelay(1);
        closeImmediateQ();
    };
    ASSERT_NE(ERROR, fwtest::spawnFunction("tHold", &holder));
    ASSERT_TRUE(vtest::eventually([&] { return holding.load(); }));
    std::function<void()> passes = [&] {
        monitor->servicePorts();
        passed = true;
    };
    ASSERT_NE(ERROR, fwtest::spawnFunction("tPass", &passes));
    ASSERT_TRUE(vtest::eventually([&] { return monitor->lutInstalls(1) == before + 1; }));
    EXPECT_TRUE(heldAtTheLock());
    EXPECT_FALSE(taken) << "taken during the rebuild";

    // Without a vertical agent the pass leaves the channel's table to the sender task.
    release = true;
    ASSERT_TRUE(vtest::eventually([&] { return passed.load(); }));
    EXPECT_FALSE(monitor->lutRequestPending(1));
    EXPECT_TRUE(heldAtTheLock());
    EXPECT_FALSE(taken) << "taken with the sender's table to send";

    serve();
    ASSERT_TRUE(vtest::eventually([&] { return taken.load(); }));
    EXPECT_EQ(before + 1, installsWhenTaken.load());
    pass();   // given back: the next pass runs
}

TEST_F(ProbeMonitorPasses, RecalledSettingsAndCommands)
{
    pass();
    // An attached description accessory with one enumeration on channel 1.
    auto* acc = new KvAccessory(monitor->port(0), 0);
    acc->initializeToSize(256);
    acc->add(new KvEnumeration(0, "Gain:X1,X10"));
    delete contexts[0]->accessory;
    contexts[0]->accessory = acc;
    acc->getElementList();
    acc->setupAccessoryAttributes();
    verttest::upTaken();

    fwtest::LogCapture logs;
    static char recalled[PROBE_PORTS][PROBE_SETTINGS_CHARS] = {};
    std::strcpy(recalled[0], "Gain1 x10,Other3 keep");
    std::strcpy(recalled[1], "Good1 yes,Lost1");
    TheAcqRtlDataList.receiveData(0x400180, sizeof recalled, recalled);
    EXPECT_STREQ("Gain1 x10,Other3 keep", monitor->recalledSettings(0));
    monitor->recallSettings();
    EXPECT_EQ(1, dynamic_cast<KvEnumeration*>(acc->findEnumeration(0))->enumerationNumber());
    EXPECT_STREQ("Other3 keep,Gain1 X10", monitor->persistentSettings(0));
    EXPECT_STREQ("Good1 yes", monitor->persistentSettings(1));
    EXPECT_EQ(std::vector<std::string>{"Missing value for recalled probe enum 'Lost1'.\n"}, logs.lines());
    pass();
    std::vector<verttest::UpValue> up = verttest::upTaken();
    EXPECT_EQ("Other3 keep,Gain1 X10", text(valuesOf(up, kSettings, 0).at(0)));
    EXPECT_EQ("Good1 yes", text(valuesOf(up, kSettings, 1).at(0)));

    // Channel 1 install, channel 2 erase, channel 3 nothing (1).
    const uint32_t installs0 = monitor->lutInstalls(0), installs2 = monitor->lutInstalls(2);
    int32_t word = 2 | 3 << 2 | 1 << 4;
    TheAcqRtlDataList.receiveData(0x400200, sizeof word, &word);
    monitor->consumeProbeWelcome();
    EXPECT_EQ(word, monitor->deliveredCommands());
    EXPECT_TRUE(contexts[0]->installStoredCal);
    up = verttest::upTaken();
    EXPECT_EQ(kProbeIdle, valuesOf(up, kCalDisposition, 0).at(0).asLong());
    EXPECT_EQ(kProbeIdle, valuesOf(up, kCalDisposition, 1).at(0).asLong());
    EXPECT_TRUE(valuesOf(up, kCalDisposition, 2).empty());
    pass();
    EXPECT_EQ(installs0 + 1, monitor->lutInstalls(0));
    EXPECT_EQ(installs2, monitor->lutInstalls(2));
}

}  // namespace
