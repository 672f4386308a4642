// The acquisition block running for real: mapping runs in one task, fetches in a
// task playing the block's net manager, consumer-function passes in a task of their
// own as the executor runs them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "kept_for_good.h"
#include "diagnostics/diag_rtl_hookups.h"
#include "executive/tests/bridge_stand_in.h"
#include "executors/acquisition/acq_net_mgr_process.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/block_mapper_lists.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/mapper_control.h"
#include "paramdb/dbms_client_name.h"
#include "paramdb/tests/store_test_support.h"
#include "platform/tests/run_in_task.h"
#include "semLib.h"
#include "trigger/trigger_facade.h"
#include "trigger_devices.h"

namespace {

constexpr int32_t kItem = 0x200001;

struct Pair {
    int32_t first, second;   // equal whenever the mapper side is consistent
};

Pair mapped{};
std::atomic<int> runsMapped{0};

// Writes the pair in two steps; a block copying in between would see them differ.
void mapPair(MapperRtlDataList& list, CNotifyParamRecordType)
{
    auto* p = static_cast<Pair*>(list.openDataForWrite(kItem)->getDataPtr());
    const int n = ++runsMapped;
    p->first = n;
    taskDelay(0);
    p->second = n;
}

// A receiver that copies slowly and checks its source does not move meanwhile.
class CheckingReceiver : public AcqRtlData {
public:
    CheckingReceiver(void* dst) : AcqRtlData(RTL_RESET_ACQ, kItem, dst, sizeof(Pair)) {}
    void receiveData(int32_t id, int32_t size, void* data) override
    {
        const Pair before = *static_cast<Pair*>(data);
        taskDelay(0);
        AcqRtlData::receiveData(id, size, data);
        if (std::memcmp(&before, data, sizeof before) != 0)
            ++changedWhileCopying;
    }
    std::atomic<int> changedWhileCopying{0};
};

class AcqBlockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runsMapped = 0;
        control = fwtest::keptForGood(new MapperControl(new ChangeNotifyRegistry(DBMS_CLIENT_MAPPER)));
        MapperControlPtr = control;
        list = fwtest::keptForGood(new MapperRtlDataList());
        list->addRtlData(*new MapperRtlData(kItem, &mapped, sizeof mapped));
        mgr = new bridgetest::PullingNetMgr();
        // The block's init sets the trigger hardware to its power-on state through
        // the co-processor link: the board's trigger devices must be ready.
        trigtest::prepareTriggerDevices();
        mgr->setCppNetMgr(acqNetMgrInitBlock(mgr->pidCell()));
        mgr->setProcessChanges(&bridgetest::acqPassProcessChanges);
        receiver = new CheckingReceiver(&received);
        TheAcqRtlDataList.addRtlData(*receiver);
        TheAcqCppNetMgr.hookupCppNetMgr(list);
        // The block's startup turns the trigger system on: its graph is hooked up
        // first, as the block's own hookup does.
        trigger->hookup();
        list->registerCppNetMgr(&TheAcqCppNetMgr);
        control->addTransformer(*new MapperTransformer(0x10u, *list, &mapPair));
    }
    void TearDown() override
    {
        for (TASK_ID t : {mgr->taskId(), executorTid})
            if (t != 0) {
                taskDelete(t);
                vxsimTaskWait(t, 5000);
            }
        MapperControlPtr = nullptr;
    }
    void start()
    {
        acqCppNetMgrStartup();
        bridgetest::TheAcqPassTask = new bridgetest::AcqPassTask();
        executorTid = bridgetest::TheAcqPassTask->spawn();
        ASSERT_NE(executorTid, ERROR);
        ASSERT_NE(mgr->spawn(), ERROR);
    }
    void mappingRun()
    {
        CNotifyParamRecordType changed{0x10, -1};
        control->changeNotification(1, &changed);
        control->executeMappingFunctions();
    }

    MapperControl* control = nullptr;
    MapperRtlDataList* list = nullptr;
    bridgetest::PullingNetMgr* mgr = nullptr;
    CheckingReceiver* receiver = nullptr;
    Pair received{};
    TASK_ID executorTid = 0;
};

struct SlowPass {
    SEM_ID entered = semCCreate(SEM_Q_FIFO, 0);
    SEM_ID proceed = semCCreate(SEM_Q_FIFO, 0);
    std::atomic<uint64_t> idAtEntry[2]{}, idAtExit[2]{};
    std::atomic<int> passes{0};
};
SlowPass* slow = nullptr;

void slowConsumer()
{
    const int k = slow->passes.load();
    slow->idAtEntry[k] = getAcqTransactionId();
    semGive(slow->entered);
    semTake(slow->proceed, WAIT_FOREVER);
    slow->idAtExit[k] = getAcqTransactionId();
    ++slow->passes;
}

}  // namespace

TEST_F(AcqBlockTest, TheNetManagerReceivesNothingWhileItsExecutorRunsAPass)
{
    slow = new SlowPass();
    TheAcqConsFuncDataDispatcher.addConsFunc(5, kItem, new ConsFuncObject(&slowConsumer));
    start();
    std::function<void()> runs = [this] {
        mappingRun();
        semTake(slow->entered, WAIT_FOREVER);   // the first pass is running
        mappingRun();                            // a second transfer arrives meanwhile
    };
    ASSERT_TRUE(fwtest::runInTask(runs, 30000));
    const uint64_t second = control->getTransactionId();
    semGive(slow->proceed);
    // The datum of the second transfer queues the function for the next pass.
    ASSERT_EQ(semTake(slow->entered, WAIT_FOREVER), OK);
    semGive(slow->proceed);
    for (int k = 0; k < 3000 && slow->passes.load() < 2; ++k)
        taskDelay(1);
    ASSERT_EQ(slow->passes.load(), 2);
    EXPECT_NE(slow->idAtEntry[0].load(), second);
    EXPECT_EQ(slow->idAtEntry[0].load(), slow->idAtExit[0].load());
    EXPECT_EQ(slow->idAtEntry[1].load(), second);
    EXPECT_EQ(slow->idAtExit[1].load(), second);
}

std::atomic<uint64_t> lastPassId{0};
void notePass() { lastPassId = getAcqTransactionId(); }

TEST_F(AcqBlockTest, RunsAndFetchesInterleaveWithoutABlockSeeingAChangingRecord)
{
    TheAcqConsFuncDataDispatcher.addConsFunc(8, kItem, new ConsFuncObject(&notePass));
    start();
    constexpr int kRuns = 200;
    std::function<void()> runs = [this] {
        for (int i = 0; i < kRuns; ++i)
            mappingRun();
    };
    ASSERT_TRUE(fwtest::runInTask(runs, 60000));
    // Every run is fetched in the end: the pass of the last one sees its identifier.
    const uint64_t last = control->getTransactionId();
    for (int k = 0; k < 3000 && lastPassId.load() != last; ++k)
        taskDelay(1);
    ASSERT_EQ(lastPassId.load(), last);
    EXPECT_EQ(receiver->changedWhileCopying.load(), 0);
    EXPECT_EQ(received.first, kRuns);
    EXPECT_EQ(received.second, kRuns);
}

TEST(UtilBlockTest, InitGivesTheCalDiagDefaultsAndTheDiagnosticsDecoder)
{
    storetest::DataRoot root;
    EventLoggerPtr = new EventLogger("/nvram/");
    bridgetest::BridgeReceiver process;
    utilCppNetMgrInit(process.pidCell());
    EXPECT_EQ(TheUtilRtlDataList.count(), 10);
    EXPECT_EQ(TheUtilRtlDataList.openDataForRead(0x400001), MappedCalDiagSetting);
    testing::internal::CaptureStdout();
    printCalDiagValues();
    const std::string out = testing::internal::GetCapturedStdout();
    for (const char* line : {"diagMode       = 0\n", "calDiagRequest = 0\n", "testKey        = \n",
                             "selSubsys      = 1\n", "selArea        = 1\n", "selTest        = 1\n",
                             "selLast        = 1\n", "clearFailures  = 1\n", "rsi            = 0\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line;

    EveLogEvent entry;
    entry.client = DIAG_EVENT_LOG_CLIENT;
    const unsigned char head[] = {0x01, 0x02, 'T', 0xFB, '0', '0', '0'};
    std::memcpy(entry.text, head, sizeof head);
    std::strcpy(entry.text + 7, "fan stopped");
    entry.timeStamp = 1797752096;
    char text[225];
    EventLoggerPtr->logEntryAsString(entry, text, sizeof text);
    // Behind the entry's time ("%d%b%y %X ", 17 characters).
    ASSERT_EQ(std::strlen(text), 17 + std::strlen("T Pu=258 T=-5 \"fan stopped\""));
    EXPECT_STREQ(text + 17, "T Pu=258 T=-5 \"fan stopped\"");
    delete EventLoggerPtr;
    EventLoggerPtr = nullptr;
}
