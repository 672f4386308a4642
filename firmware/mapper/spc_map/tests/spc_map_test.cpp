// The calibration map and the database handshake running for real: values go up
// through the immediate queue into "tmgr", the layer maps committed values down,
// "aAcqNetMgr" fetches them and the executor's pass hands them to the vertical
// system's receivers and to the handshake.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "executive/tests/bridge_stand_in.h"
#include "executors/acquisition/acq_net_mgr_process.h"
#include "mapper/acq_mapper.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/block_mapper_lists.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/db_handshake.h"
#include "mapper/immediate_q_access.h"
#include "mapper/spc_map_layer.h"
#include "mapper/up_data_sender.h"
#include "platform/tests/run_in_task.h"
#include "tmgr_test_support.h"
#include "trigger_devices.h"
#include "vertical/cal_underway.h"
#include "vertical/vert_rtl_hookups.h"

using namespace tmgrtest;
using namespace spcmap;

bool operator==(const VertReceivedWord& a, const VertReceivedWord& b)
{
    return a.value == b.value && a.deliveries == b.deliveries;
}
std::ostream& operator<<(std::ostream& os, const VertReceivedWord& w)
{
    return os << "{" << std::hex << "0x" << w.value << std::dec << ", " << w.deliveries << " deliveries}";
}

namespace {

// The small definition with the parameters the layer maps.
std::string spcDefinition(const std::string& calibrate, const std::string& coldStart)
{
    return tmgrDefinition() +
           "enum DONE 0x000B8004\n"
           "enum START 0x002B4004\n"
           "enum STARTgpib 0x01558004\n"
           "enum CALfail 0x0002C004\n"
           "enum CALinitialized 0x00030004\n"
           "enum CALpass 0x00034004\n"
           "enum CALrunning 0x00038004\n"
           "enum CALtempDrift 0x0003C004\n"
           "enum CALwarmUp 0x00040004\n"
           "enum CALrun 0x00C8C004\n"
           "enum CALrunGPIB 0x0155C004\n"
           "enum PROBEask 0x00AFC004\n"
           "enum PROBEerase 0x00B00004\n"
           "enum PROBEidle 0x00B04004\n"
           "enum PROBEinstall 0x00B08004\n"
           "param calMgr_calibrate 0x00068070 enum list=DONE,START,CALrun value=" + calibrate + "\n"
           "param calMgr_cvrCalStatus 0x0006C070 enum list=CALinitialized,CALpass,CALfail,CALwarmUp,CALtempDrift,"
           "CALrunning value=CALinitialized\n"
           "param calMgr_freqCalStatus 0x00070070 enum list=CALinitialized,CALpass,CALfail,CALwarmUp,CALtempDrift,"
           "CALrunning value=CALinitialized\n"
           "param calMgr_triggerPulseCalStatus 0x00084070 enum list=CALinitialized,CALpass,CALfail,CALwarmUp,"
           "CALtempDrift,CALrunning value=CALinitialized\n"
           "param calMgr_handshake 0x000B4054 long value=0\n"
           "param calMgr_adjustSkew 0x01D04070 enum list=DONE,STARTgpib,CALrun,CALrunGPIB value=DONE\n"
           "param signalPathMgr_probeCalCmd 0x013D4070 enum elems=4 list=DONE,START value=DONE\n"
           "param signalPathMgr_probeCalDisposition 0x013D8070 enum elems=4 "
           "list=PROBEerase,PROBEinstall,PROBEask,PROBEidle value=PROBEidle\n"
           "param utilityMgr_coldStart 0x005F4070 enum list=DONE,START value=" + coldStart + "\n";
}

constexpr uint32_t DONE = 0x000B8004;
constexpr uint32_t STARTgpib = 0x01558004;
constexpr uint32_t CALwarmUp = 0x00040004;

class SpcChainTest : public TmgrFixture {
protected:
    std::string definition() const override { return spcDefinition("DONE", "DONE"); }

    void SetUp() override
    {
        TmgrFixture::SetUp();
        ASSERT_EQ(mapperUpQueuesInit(), 0);
        initAcqMapper();
        spcMapHookup();
        mgr = new bridgetest::PullingNetMgr();
        // The block's init sets the trigger hardware to its power-on state through
        // the co-processor link: the board's trigger devices must be ready.
        trigtest::prepareTriggerDevices();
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
    }
    void TearDown() override
    {
        if (holdingCalibrations)
            announceCalComplete();
        // A calibration a command started runs in a task of its own and uses the
        // block: it ends before the block goes away under it.
        for (int tick = 0; tick < 120 * sysClkRateGet() && calIsUnderway(); ++tick)
            taskDelay(1);
        EXPECT_FALSE(calIsUnderway()) << "the calibration never ended";
        acqCppNetMgrStopTasks();   // each test hooks the block up afresh
        TmgrFixture::TearDown();
        for (TASK_ID t : {mgr->taskId(), executorTid}) {
            taskDelete(t);
            vxsimTaskWait(t, 5000);
        }
    }
    // Returns once everything committed so far has come down through the block.
    // Returns once the handshake came down and the pass that released it has ended, so
    // that the test may feed the block's dispatcher itself.
    void waitDown()
    {
        ASSERT_TRUE(fwtest::runInTask([] { acqWaitForDBComplete(); }, 30000));
        for (int k = 0; k < 30000 && bridgetest::TheAcqPassTask->inPass(); ++k)
            taskDelay(1);
        ASSERT_FALSE(bridgetest::TheAcqPassTask->inPass());
    }
    void set(uint32_t id, int32_t elem, uint32_t value)
    {
        gpib.send({{id, elem, static_cast<int32_t>(value)}});
        ASSERT_TRUE(gpib.waitDone());
    }
    static uint32_t mapperWord(int32_t item)
    {
        return *static_cast<uint32_t*>(AcqMapperRtlDataList.retriveRtlDataElement(item)->getDataPtr());
    }

    // A real calibration needs acquisitions this block cannot make: it would never
    // end and would outlive the test. With one marked underway, the block receives
    // the commands and ignores them.
    void holdCalibrations()
    {
        announceCalStart();
        holdingCalibrations = true;
    }

    bool holdingCalibrations = false;
    bridgetest::PullingNetMgr* mgr = nullptr;
    TASK_ID executorTid = 0;
    Client gpib;
};

class SpcChainRequestingAtPowerUpTest : public SpcChainTest {
protected:
    std::string definition() const override { return spcDefinition("CALrun", "START"); }
};

}  // namespace

TEST_F(SpcChainTest, TheHandshakeReturnsAfterTheTasksEarlierBatchesAndTheAcquisitionPass)
{
    startTmgr();
    tmgr->duringBatch = [] { taskDelay(1); };   // batches take a while
    struct {
        int32_t level = 0, elems[4] = {};
        int32_t handshakeParam = -1, received = -1, counter = -1;
        bool stillOpen = true;
        int32_t secondParam = -1, secondReceived = -1;
    } seen;
    ASSERT_TRUE(fwtest::runInTask(
        [&] {
            for (int32_t i = 0; i < 4; ++i) {
                openImmediateQ();
                upQueueLongAt(UPQ_IMMEDIATE, kArray, i, 40 + i);
                closeImmediateQ();
            }
            openImmediateQ();   // left open: the handshake closes it first
            upQueueLong(UPQ_IMMEDIATE, kLevel, -6);
            acqWaitForDBComplete();
            seen.level = checkpoint(kLevel);
            for (int32_t i = 0; i < 4; ++i)
                seen.elems[i] = checkpoint(kArray, i);
            seen.handshakeParam = checkpoint(CALMGR_HANDSHAKE_ID);
            seen.received = dbHandshakeValue();
            seen.counter = dbHandshakeCounter();
            seen.stillOpen = immedQ_isOpen();
            acqWaitForDBComplete();
            seen.secondParam = checkpoint(CALMGR_HANDSHAKE_ID);
            seen.secondReceived = dbHandshakeValue();
        },
        30000));
    EXPECT_EQ(seen.level, -6);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(seen.elems[i], 40 + i) << i;
    EXPECT_EQ(seen.handshakeParam, 1);
    EXPECT_EQ(seen.received, 1);   // came down through the block
    EXPECT_EQ(seen.counter, 2);
    EXPECT_FALSE(seen.stillOpen);
    EXPECT_EQ(seen.secondParam, 2);
    EXPECT_EQ(seen.secondReceived, 2);
    EXPECT_EQ(dbHandshakeCounter(), 3);
}

TEST_F(SpcChainTest, AStaleHandshakeValueLeavesTheCallerWaitingForItsOwn)
{
    startTmgr();
    // A value that is not the counter, through the whole chain, is ignored.
    set(CALMGR_HANDSHAKE_ID, -1, 5);
    waitDown();
    EXPECT_EQ(dbHandshakeCounter(), 2);

    // Hold the next handshake's transaction and hand the block older values meanwhile.
    SEM_ID entered = semCCreate(SEM_Q_FIFO, 0), proceed = semCCreate(SEM_Q_FIFO, 0);
    std::atomic<bool> hold{true};
    tmgr->duringBatch = [&] {
        if (hold.exchange(false)) {
            semGive(entered);
            semTake(proceed, WAIT_FOREVER);
        }
    };
    std::atomic<bool> returned{false};
    std::function<void()> waiter = [&] {
        acqWaitForDBComplete();
        returned = true;
    };
    TASK_ID tid = fwtest::spawnFunction("tHandshake", &waiter);
    ASSERT_EQ(semTake(entered, 20 * sysClkRateGet()), OK);
    for (int32_t stale : {1, 0, 5, 3}) {
        TheAcqRtlDataList.receiveData(DB_HANDSHAKE_DATUM, sizeof stale, &stale);
        TheAcqConsFuncDataDispatcher.runConsFuncs();
        EXPECT_EQ(dbHandshakeValue(), stale);
    }
    taskDelay(sysClkRateGet() / 10);
    EXPECT_FALSE(returned.load());
    EXPECT_EQ(dbHandshakeCounter(), 2);

    semGive(proceed);
    ASSERT_EQ(vxsimTaskWait(tid, 30000), 0);
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(dbHandshakeValue(), 2);
    EXPECT_EQ(dbHandshakeCounter(), 3);
}

TEST_F(SpcChainTest, SeveralProducerTasksLoseNoImmediateValue)
{
    startTmgr();
    constexpr int kProducers = 4;
    constexpr int kBatches = 15;
    std::atomic<int> finished{0};
    std::vector<std::function<void()>> bodies;
    for (int c = 0; c < kProducers; ++c)
        bodies.push_back([&, c] {
            for (int i = 1; i <= kBatches; ++i) {
                openImmediateQ();
                upQueueLongAt(UPQ_IMMEDIATE, kArray, c, 100 + i);
                closeImmediateQ();
                if (i % 5 == 0)
                    acqWaitForDBComplete();
            }
            if (checkpoint(kArray, c) == 100 + kBatches)
                ++finished;
        });
    std::vector<TASK_ID> tasks;
    for (auto& body : bodies)
        tasks.push_back(fwtest::spawnFunction("tProducer", &body));
    for (TASK_ID t : tasks)
        ASSERT_EQ(vxsimTaskWait(t, 60000), 0);

    EXPECT_EQ(finished.load(), kProducers);
    // One transaction per batch and per handshake, and the status monitor's start-up
    // batch (its task runs on its own time); every value of element 1 notified.
    const int expected = kProducers * kBatches + kProducers * (kBatches / 5) + 1;
    for (int k = 0; k < 10000 && tmgr->evaluations.load() < expected; ++k)
        taskDelay(1);
    EXPECT_EQ(tmgr->evaluations.load(), expected);
    size_t elem1 = 0;
    for (const auto& delivery : ui.deliveries)
        for (const CNotifyParamRecordType& r : delivery)
            elem1 += r.paramId == kArray && r.elem == 1;
    EXPECT_EQ(elem1, static_cast<size_t>(kBatches));
    EXPECT_EQ(dbHandshakeCounter(), 1 + kProducers * (kBatches / 5));
}

TEST_F(SpcChainTest, CalibrationCommandsReachTheBlockOnceEach)
{
    holdCalibrations();
    startTmgr();
    waitDown();
    ASSERT_EQ(spcCommandReceived().deliveries, 0u);   // nothing requested at power-up
    const struct {
        uint32_t param;
        int32_t elem;
        uint32_t value;
        uint32_t word;   // 0: nothing delivered
    } cases[] = {
        {calMgr_adjustSkew, -1, CALrunGPIB, 0x401},
        {calMgr_adjustSkew, -1, DONE, 0},
        {calMgr_adjustSkew, -1, STARTgpib, 0},
        {calMgr_adjustSkew, -1, CALrun, 0x400},
        {calMgr_calibrate, -1, START, 0},
        {calMgr_calibrate, -1, CALrun, 0x200},
        {signalPathMgr_probeCalCmd, 2, START, 0x302},
        {signalPathMgr_probeCalCmd, 0, START, 0x300},
        {signalPathMgr_probeCalCmd, 0, DONE, 0},
        {utilityMgr_coldStart, -1, DONE, 0},
    };
    uint32_t deliveries = 0, last = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.param << " " << c.elem << " " << c.value);
        set(c.param, c.elem, c.value);
        waitDown();
        if (c.word != 0) {
            ++deliveries;
            last = c.word;
        }
        EXPECT_EQ(spcCommandReceived(), (VertReceivedWord{last, deliveries}));
        EXPECT_EQ(mapperWord(SPC_COMMAND_ITEM), 0u);   // cleared on delivery
    }
    // Another transaction delivers no command again.
    set(kLevel, -1, 1);
    waitDown();
    EXPECT_EQ(spcCommandReceived().deliveries, deliveries);
    EXPECT_EQ(coldstartReceived().deliveries, 0u);

    set(utilityMgr_coldStart, -1, START);
    waitDown();
    EXPECT_EQ(coldstartReceived(), (VertReceivedWord{START, 1}));
    EXPECT_EQ(mapperWord(SPC_COLDSTART_ITEM), START);   // kept
}

TEST_F(SpcChainTest, ProbeWelcomeBitsAndStatusCodesPerField)
{
    startTmgr();
    waitDown();
    EXPECT_EQ(probeWelcomeReceived(), (VertReceivedWord{0, 1}));
    EXPECT_EQ(calStatusReceived(), (VertReceivedWord{0x010101, 1}));

    // The probe monitor carries a command out and publishes the channel's disposition
    // idle again, which the database delivers as one more (cleared) word.
    // The monitor's publication goes up and comes down again after the command's
    // own delivery: wait for it.
    auto deliveredAfterIdle = [this](uint32_t deliveries) {
        for (int tries = 0; tries < 300 && probeWelcomeReceived().deliveries < deliveries; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            waitDown();
        }
        return probeWelcomeReceived();
    };
    set(signalPathMgr_probeCalDisposition, 1, PROBEinstall);
    waitDown();
    EXPECT_EQ(deliveredAfterIdle(3), (VertReceivedWord{0, 3}));
    EXPECT_EQ(mapperWord(SPC_PROBE_WELCOME_ITEM), 0u);
    set(signalPathMgr_probeCalDisposition, 3, PROBEerase);
    waitDown();
    EXPECT_EQ(deliveredAfterIdle(5), (VertReceivedWord{0, 5}));

    const struct {
        uint32_t param, value, word;
    } statuses[] = {
        {calMgr_cvrCalStatus, CALpass, 0x010102},
        {calMgr_freqCalStatus, CALfail, 0x010302},
        {calMgr_triggerPulseCalStatus, CALrunning, 0x040302},
        {calMgr_triggerPulseCalStatus, CALwarmUp, 0x000302},   // outside the four: 0
        {calMgr_cvrCalStatus, CALinitialized, 0x000301},
    };
    uint32_t deliveries = 1;
    for (const auto& s : statuses) {
        SCOPED_TRACE(testing::Message() << std::hex << s.param << " " << s.value);
        set(s.param, -1, s.value);
        waitDown();
        EXPECT_EQ(calStatusReceived(), (VertReceivedWord{s.word, ++deliveries}));
    }
}

TEST_F(SpcChainRequestingAtPowerUpTest, APowerUpDeliversTheCommandsTheDatabaseRequests)
{
    holdCalibrations();
    startTmgr();
    waitDown();
    EXPECT_EQ(spcCommandReceived(), (VertReceivedWord{0x200, 1}));
    EXPECT_EQ(coldstartReceived(), (VertReceivedWord{START, 1}));
}
