// The vertical map layer running for real: tables come up from the vertical side
// through the immediate queue, the chain runs in "tmgr", the layer maps committed
// values down and the vertical system's receivers get them in the executor's pass.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "executive/tests/bridge_stand_in.h"
#include "executors/acquisition/acq_net_mgr_process.h"
#include "mapper/acq_mapper.h"
#include "mapper/block_mapper_lists.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/db_handshake.h"
#include "mapper/immediate_q_access.h"
#include "mapper/spc_map_layer.h"
#include "mapper/up_data_sender.h"
#include "mapper/vert_map_layer.h"
#include "platform/tests/run_in_task.h"
#include "tmgr_test_support.h"
#include "trigger_devices.h"
#include "vertical/gain_click.h"
#include "vertical/vclut.h"
#include "vertical/vert_signal_path.h"
#include "vertical_board_env.h"
#include "vertical/vert_lut_source.h"
#include "vertical/vert_rtl_hookups.h"
#include "mvl_test_paths.h"

using namespace tmgrtest;

namespace {

// The vertical consumers refresh the channels' paths on the board in the pass;
// without channel contexts the tables are the default blocks.
struct VertPathsEnvironment : vtest::BoardEnvironment {
    void SetUp() override
    {
        // The block's init programs the trigger devices too.
        trigtest::prepareTriggerDevices();
        vtest::BoardEnvironment::SetUp();
        installPaths();
        for (int channel = 0; channel < 4; ++channel) {
            resetChannelCalconstants(channel);
            loadOperatingState(channel);
        }
    }
};
const auto* environment = ::testing::AddGlobalTestEnvironment(new VertPathsEnvironment);

constexpr uint32_t kGainLUT = 0x00540058, kOffset = 0x0054C05C, kOffsetReq = 0x0055405C;
constexpr uint32_t kPosition = 0x0055805C, kGainClickReq = 0x0053C054, kCouplingReq = 0x0052C070;
constexpr uint32_t kProbeSettings = 0x01DAC068, kUnits = 0x0066C068, kNoisyGain = 0x01320070;
constexpr uint32_t kProbeCalCmd = 0x013D4070, kVerticalLUT = 0x006F006C;
constexpr uint32_t kStart = 0x002B4004, kAc = 0x00418004;

// The vertical records of the instrument's definition source: every enumerator, the
// vertical parameters and the few they read, the vertical constraint and pseudo
// records; constraints of other managers are left out.
std::string verticalDefinition()
{
    std::ifstream in(MVL_DBDEF_SOURCE);
    std::string line, out;
    const char* readAlso[] = {"optRefRcvr_wavelength ", "calMgr_noisyGain ", "calMgr_internalCalStatus ",
                              "dsyMgr_gratType ", "setupMgr_save ",
                              // the calibration map beside it carries the database handshake
                              "calMgr_handshake ", "calMgr_calibrate ", "calMgr_cvrCalStatus ",
                              "calMgr_freqCalStatus ", "calMgr_triggerPulseCalStatus ", "calMgr_adjustSkew ",
                              "utilityMgr_coldStart "};
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, name, id;
        words >> kind >> name >> id;
        bool keep = false;
        if (kind == "enum")
            keep = name != "OFF" && name != "ON";   // the small definition has them
        else if (kind == "param" && name.rfind("signalPathMgr_", 0) == 0)
            keep = true;
        else if (kind == "param")
            for (const char* p : readAlso)
                if (name + " " == p) {
                    keep = true;
                    const size_t c = line.find(" constraint=");
                    if (c != std::string::npos)
                        line.erase(c, line.find(' ', c + 1) - c);
                }
        if (kind == "constraint" || kind == "function") {
            // The cursor and histogram readouts also listen to channel settings.
            const unsigned long v = std::stoul(name, nullptr, 16);
            keep = v >= 0x52600 && v <= 0x53000 && line.find(" fn=cursorMgr") == std::string::npos &&
                   line.find(" fn=histogram") == std::string::npos;
        }
        if (kind == "queue")
            keep = name.rfind("signalPathMgr_", 0) == 0;
        if (keep)
            out += line + "\n";
    }
    // A kept parameter whose list was left out names no list here.
    std::set<unsigned long> lists;
    std::istringstream kept(out);
    while (std::getline(kept, line))
        if (line.rfind("constraint ", 0) == 0)
            lists.insert(std::stoul(line.substr(11, line.find(' ', 11) - 11), nullptr, 16));
    std::string trimmed;
    std::istringstream again(out);
    while (std::getline(again, line)) {
        const size_t c = line.find(" constraint=");
        if (line.rfind("param ", 0) == 0 && c != std::string::npos) {
            const size_t end = line.find(' ', c + 1);
            if (!lists.count(std::stoul(line.substr(c + 12, end - c - 12), nullptr, 16)))
                line.erase(c, end - c);
        }
        trimmed += line + "\n";
    }
    return trimmed;
}

class VertMapTest : public TmgrFixture {
protected:
    std::string definition() const override { return tmgrDefinition() + verticalDefinition(); }

    void SetUp() override
    {
        TmgrFixture::SetUp();
        ASSERT_EQ(mapperUpQueuesInit(), 0);
        initAcqMapper();
        vertMapHookup();
        spcMapHookup();
        mgr = new bridgetest::PullingNetMgr();
        mgr->setCppNetMgr(acqNetMgrInitBlock(mgr->pidCell()));
        mgr->setProcessChanges(&bridgetest::acqPassProcessChanges);
        acqNetMgrHookupBlock();
        hookupAcqMapper();
        acqCppNetMgrStartup();
        bridgetest::TheAcqPassTask = new bridgetest::AcqPassTask();
        executorTid = bridgetest::TheAcqPassTask->spawn();
        ASSERT_NE(executorTid, ERROR);
        ASSERT_NE(mgr->spawn(), ERROR);
        gpib.create(DBMS_CLIENT_GPIB, 10);
        liveAtStart = vertLutLiveBlocks();
    }
    void TearDown() override
    {
        acqCppNetMgrStopTasks();   // each test hooks the block up afresh
        TmgrFixture::TearDown();
        for (TASK_ID t : {mgr->taskId(), executorTid}) {
            taskDelete(t);
            vxsimTaskWait(t, 5000);
        }
        vertLutCacheClear();
    }
    // Returns once everything committed so far has come down through the block.
    void waitDown() { ASSERT_TRUE(fwtest::runInTask([] { acqWaitForDBComplete(); }, 30000)); }
    template <typename T>
    void set(uint32_t id, int32_t elem, T value)
    {
        int32_t word;
        static_assert(sizeof(T) == sizeof word);
        std::memcpy(&word, &value, sizeof word);
        gpib.send({{id, elem, word}});
        ASSERT_TRUE(gpib.waitDone());
    }
    // The vertical side sends the channels asked for, as its task does.
    void serveTables() { ASSERT_TRUE(fwtest::runInTask([] { vertServeLutRequests(); }, 30000)); }
    void sendTable(int32_t channel)
    {
        ASSERT_TRUE(fwtest::runInTask([channel] { vertSendDefaultLut(channel); }, 30000));
    }
    static int64_t committedLut(int32_t channel)
    {
        dbmsInOutCurrValueDataType v = {};
        EXPECT_EQ(DbmsInterfaceLibPtr->dbmsGet(0x14000, kGainLUT, &v, channel), 0);
        return v.llongValue;
    }
    static float committedFloat(uint32_t id, int32_t channel)
    {
        dbmsInOutCurrValueDataType v = {};
        EXPECT_EQ(DbmsInterfaceLibPtr->dbmsGet(0x14000, id, &v, channel), 0);
        return v.floatValue;
    }

    bridgetest::PullingNetMgr* mgr = nullptr;
    TASK_ID executorTid = 0;
    Client gpib;
    int32_t liveAtStart = 0;
};

}  // namespace

// Before a channel has a table its settings are held back; positions, units and the
// noise policy go down all the same. The table brings the whole channel down.
TEST_F(VertMapTest, ChannelSettingsWaitForTheChannelsTable)
{
    startTmgr();
    waitDown();
    EXPECT_EQ(vertChannelReceived(2).deliveries, 0u);
    const auto* layers = static_cast<const VertChannelRecord*>(
        AcqMapperRtlDataList.retriveRtlDataElement(VERT_CHANNEL_ITEM + 2)->getDataPtr());
    EXPECT_FLOAT_EQ(layers->gain, 0.1f);   // as hooked up, until the channel is mapped
    EXPECT_FLOAT_EQ(layers->acqGain, 0.1f);

    set(kOffsetReq, 2, 0.5f);
    set(kPosition, 2, 1.25f);
    waitDown();
    EXPECT_EQ(vertChannelReceived(2).seenChanges, 0u);
    EXPECT_FLOAT_EQ(vertChannelReceived(2).record.offset, 0.0f);
    const VertReceived<VertPositionsRecord> positions = vertPositionsReceived();
    EXPECT_FLOAT_EQ(positions.record.channel[2].position, 1.25f);
    EXPECT_NE(positions.seenChanges & (1u << 2), 0u);
    EXPECT_STREQ(vertUnitsReceived().record.units[2], "V");   // power-up
    EXPECT_EQ(vertNoisePolicyReceived().record, 0x00030004u);  // CALinitialized

    sendTable(2);
    waitDown();
    EXPECT_NE(committedLut(2), 0);
    const VertReceived<VertChannelRecord> mapped = vertChannelReceived(2);
    EXPECT_EQ(mapped.seenChanges & 0x7Fu, 0x7Fu);   // every code, offset and gains, flags
    EXPECT_EQ(mapped.record.codes[0], 0x06);        // 0.1 V/div: entry 6
    EXPECT_EQ(mapped.record.codes[2], 0x01);        // DC
    EXPECT_FLOAT_EQ(mapped.record.gain, 0.1f);
    EXPECT_FLOAT_EQ(mapped.record.externalAtten, 1.0f);
    EXPECT_EQ(vertChannelReceived(1).seenChanges, 0u);
    EXPECT_EQ(vertLutLiveBlocks(), liveAtStart + 1);

    // The offset requested before the table is delivered once the table is there.
    set(kOffsetReq, 2, 0.25f);
    waitDown();
    EXPECT_FLOAT_EQ(vertChannelReceived(2).record.offset, 0.25f);
}

// Path settings of one table carry the same flags: bit 6 comes with the first only.
TEST_F(VertMapTest, TableFlagsChangeIsSeenOnce)
{
    startTmgr();
    sendTable(0);
    waitDown();
    const uint32_t deliveries = vertChannelReceived(0).deliveries;
    ASSERT_GT(deliveries, 0u);
    set(kCouplingReq, 0, kAc);   // a new coupling code with the same flags
    waitDown();
    const VertReceived<VertChannelRecord> r = vertChannelReceived(0);
    EXPECT_GT(r.deliveries, deliveries);
    EXPECT_EQ(r.record.codes[2], 0x00);
    EXPECT_EQ(r.record.changeWord, 1u << 2);   // the coupling bit, not bit 6
}

// Probe settings go down whole at power-up and recall only; units as they change.
TEST_F(VertMapTest, ProbeSettingsOnlyWithTheWholeSetup)
{
    startTmgr();
    waitDown();
    const VertReceived<VertProbeSettingsRecord> atPowerUp = vertProbeSettingsReceived();
    EXPECT_EQ(atPowerUp.deliveries, 1u);
    ASSERT_TRUE(fwtest::runInTask(
        [] {
            openImmediateQ();
            upQueueStringAt(UPQ_IMMEDIATE, kProbeSettings, 1, "probe one");
            upQueueStringAt(UPQ_IMMEDIATE, kProbeSettings, 0, "probe zero");
            upQueueStringAt(UPQ_IMMEDIATE, kUnits, 3, "mV");
            closeImmediateQ();
        },
        30000));
    waitDown();
    EXPECT_EQ(vertProbeSettingsReceived().deliveries, 1u);
    EXPECT_STREQ(vertProbeSettingsReceived().record.settings[0], "");
    EXPECT_STREQ(vertUnitsReceived().record.units[3], "mV");
    EXPECT_NE(vertUnitsReceived().seenChanges & (1u << 3), 0u);
}

// A refused transaction that brought a new table: the channel keeps the block its
// rolled-back settings came from, so a change before the fresh table arrives still
// goes down. The vertical side answers the request with its table, which equals the
// committed one: no change, and the channel goes on with the block it has.
TEST_F(VertMapTest, RefusedTableKeepsTheAcceptedBlockUntilTheFreshOne)
{
    startTmgr();
    sendTable(1);
    waitDown();
    const VertLutBlock* accepted = vertAcceptedLut(1);
    ASSERT_NE(accepted, nullptr);
    const int64_t acceptedLut = committedLut(1);
    ASSERT_EQ(vertLutRequestsPending(), 0u);

    // Two probe calibrations in one batch are refused: so is the table beside them.
    ASSERT_TRUE(fwtest::runInTask(
        [] {
            std::vector<uint8_t> bytes = vertDefaultLutBlock(1);
            bytes[0] = 0x02;   // other table flags: a new table
            dbmsBlock b{static_cast<int32_t>(bytes.size()), static_cast<uint8_t*>(std::malloc(bytes.size()))};
            std::memcpy(b.data, bytes.data(), bytes.size());
            openImmediateQ();
            mapperUpDataSenderSendData(UpMapperQueues[UPQ_IMMEDIATE], static_cast<int32_t>(kVerticalLUT), 1,
                                       sizeof b, &b);
            for (int32_t channel : {0, 2})
                mapperUpDataSenderSendData(UpMapperQueues[UPQ_IMMEDIATE], static_cast<int32_t>(kProbeCalCmd),
                                           channel, sizeof kStart, &kStart);
            closeImmediateQ();
        },
        30000));
    waitDown();
    EXPECT_EQ(vertPendingLut(1), accepted);
    EXPECT_EQ(vertAcceptedLut(1), accepted);
    EXPECT_EQ(committedLut(1), acceptedLut);
    EXPECT_EQ(vertLutLiveBlocks(), liveAtStart + 1);
    // The probe monitor's task passes the request on: wait for it, not for a guess.
    for (int k = 0; k < 1000 && vertLutRequestsPending() == 0u; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(vertLutRequestsPending(), 1u << 1);

    set(kOffsetReq, 1, 0.75f);
    waitDown();
    EXPECT_FLOAT_EQ(vertChannelReceived(1).record.offset, 0.75f);

    const uint32_t sent = vertLutBatchesSent();
    serveTables();
    waitDown();
    EXPECT_EQ(vertLutBatchesSent(), sent + 1);
    EXPECT_EQ(vertLutRequestsPending(), 0u);
    EXPECT_EQ(vertPendingLut(1), accepted);
    EXPECT_EQ(vertAcceptedLut(1), accepted);
    EXPECT_EQ(vertLutLiveBlocks(), liveAtStart + 1);
    EXPECT_EQ(committedLut(1), acceptedLut);
    EXPECT_TRUE(VCLUT(committedLut(1)).hasData());
    EXPECT_FLOAT_EQ(committedFloat(kOffset, 1), 0.75f);
}
