// The math executor with the test as its net manager (a driver process that
// creates it and reports every signal it sends back) and as the slot manager (the
// test reads the slot manager's queue and answers each request itself), so that
// every request and answer of the executor can be seen in order.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_requests.h"
#include "executive/tests/exec_test_support.h"
#include "executors/math/math_executor.h"
#include "mathmeas/compiler/mathmeas_environment_records.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/math_runtime.h"
#include "vxsim.h"
#include "waveform/wfm_facade.h"

using exectest::Collector;

namespace {

constexpr int32_t T_CREATE = 800;
constexpr uint64_t T = 0x500000010ull;   // both halves count

Collector* collector;

// ---- The net manager: creates the executor, reports what it sends back.
void driverCreate(xPrsNode* self, xSignalNode) { xCreate(self, &aMathExecutorSet); }
void driverReport(xPrsNode* self, xSignalNode s) { exectest::report(self, collector->pid(), s->id, 0); }

xProcessType driverType("mathExecTestDriver", nullptr, 0);
const xInstanceSet driverSet("aMathExecDriver", &driverType);

const bool declared = [] {
    xStateDecl& idle = driverType.state("Idle");
    idle.input(T_CREATE, driverCreate);
    for (int32_t id : {sig::executorBorn, sig::updated, sig::stopped, sig::targetAck, sig::envAck, sig::startAck,
                       sig::ackTransactionId, sig::executorFinished})
        idle.input(id, driverReport);
    driverType.start([](xPrsNode* self, xSignalNode) { xNextState(self, "Idle"); });
    // No math net manager runs in this program: the executor's reports reach the driver.
    xConnect(&aMathExecutorSet, "M1", &driverSet, {sig::executorBorn, sig::updated, sig::stopped});
    return true;
}();

// ---- The slot manager's queue, read by the test.
struct Request {
    int32_t id = -1;
    std::vector<uint8_t> bytes;
    SignalParamReader params() const
    {
        return SignalParamReader(bytes.data() + SDT_HEADER_BYTES, bytes.size() - SDT_HEADER_BYTES);
    }
    TimestampStructType stampAfterList() const   // Read: readReqId, list, stamp
    {
        SignalParamReader r = params();
        int32_t readReqId = 0;
        SlotReqList list;
        TimestampStructType stamp;
        r.getInt(&readReqId);
        r.get(&list);
        r.get(&stamp);
        return stamp;
    }
    TimestampStructType writeStamp() const   // Write: slotId, stamp
    {
        SignalParamReader r = params();
        int32_t slot = 0;
        TimestampStructType stamp;
        r.getInt(&slot);
        r.get(&stamp);
        return stamp;
    }
};

MSG_Q_ID slotQueue = nullptr;

Request nextRequest(int timeoutMs = 20000)
{
    Request req;
    req.bytes.resize(SDT_MAX_RECORD);
    for (int waited = 0; waited < timeoutMs; waited += 2) {
        const int n = msgQReceive(slotQueue, reinterpret_cast<char*>(req.bytes.data()), SDT_MAX_RECORD, NO_WAIT);
        if (n >= SDT_HEADER_BYTES) {
            req.bytes.resize(static_cast<size_t>(n));
            req.id = reinterpret_cast<xSignalNode>(req.bytes.data())->id;
            return req;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    req.bytes.clear();
    return req;
}

int32_t nextRequestId() { return nextRequest().id; }

// ---- Records to the executor, as its net manager sends them.
void toExec(SDL_PId exec, int32_t id, const std::function<void(xSignalNode)>& fill = {}, size_t paramBytes = 0)
{
    alignas(8) unsigned char buf[SDT_MAX_RECORD] = {};
    auto* s = reinterpret_cast<xSignalNode>(buf);
    s->id = id;
    s->receiver = exec;
    if (fill)
        fill(s);
    ASSERT_EQ(xSendWaiting(exec, buf, SDT_HEADER_BYTES + paramBytes), OK);
}
void sendTransactionId(SDL_PId exec, uint64_t id)
{
    toExec(exec, sig::setTransactionId, [&](xSignalNode s) { SignalParamWriter(xParams(s), 8).putU64(id); }, 8);
}
void sendEnvironment(SDL_PId exec, int32_t environmentId, void* record)
{
    toExec(exec, sig::setMathEnvironment, [&](xSignalNode s) {
        xPutWord(s, 5, environmentId);
        xPutWord(s, 6, static_cast<int32_t>(xPointerToWord(record)));
    }, 8);
}
void sendBare(SDL_PId exec, int32_t id) { toExec(exec, id); }

class MathExecutorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        collector = new Collector();
        static exectest::Environment environment;   // its tasks run on for the whole program
        (void)environment;
        slotQueue = msgQCreate(SDT_QUEUE_MESSAGES, SDT_MAX_RECORD, MSG_Q_FIFO);
        slotMgr_env_mq = slotQueue;
        driver = xCreate(nullptr, &driverSet);
    }

    void SetUp() override
    {
        source.addWaveform(2, sizeof sourceSamples);
        source.layOutCurveBuffers(sourceSamples, sizeof sourceSamples);
        for (size_t i = 0; i < 1024; ++i)
            sourceSamples[i] = static_cast<int16_t>(i);
        target.addWaveform(2, sizeof targetSamples);
        target.layOutCurveBuffers(targetSamples, sizeof targetSamples);
        global.mathMayRun = 1;
        pool = setupFreeCodeBlockList();
    }

    void TearDown() override
    {
        if (exec != SDL_NULL && xTaskOfPid(exec) != 0) {
            const TASK_ID task = xTaskOfPid(exec);
            sendBare(exec, sig::die);
            for (Request r = nextRequest(); r.id != -1 && r.id != sig::KillSlots; r = nextRequest()) {
            }
            sendSlotsKilled(exec);
            EXPECT_EQ(vxsimTaskWait(task, 20000), 0);
        }
        EXPECT_EQ(nextRequest(100).id, -1) << "no request left over";
        for (int k = collector->pending(); k > 0; --k)
            collector->next();
        deleteCodeBlockList(pool, codeBlocks);
        delete program;
    }

    int32_t report() { return collector->next().code; }
    std::vector<int32_t> reports(size_t n)
    {
        std::vector<int32_t> r;
        for (size_t k = 0; k < n; ++k)
            r.push_back(report());
        return r;
    }

    // Creation as the net manager runs it, up to the first Read of the sources.
    void start()
    {
        exectest::sendFromEnv(driver, T_CREATE);
        ASSERT_EQ(report(), sig::executorBorn);
        exec = aMathExecutorSet.newest();
        sendTransactionId(exec, T);
        sendEnvironment(exec, 800, &global);
        program = new MathMeas_RTL_Data("MATH1=CH1");
        codeBlocks = fetchCodeBlockList(program, pool);
        toExec(exec, sig::setMathTarget, [&](xSignalNode s) {
            xPutWord(s, 5, static_cast<int32_t>(xPointerToWord(program)));
            xPutWord(s, 7, static_cast<int32_t>(xPointerToWord(codeBlocks)));
        }, 16);
        ASSERT_EQ(reports(3), (std::vector<int32_t>{sig::ackTransactionId, sig::envAck, sig::targetAck}));
        ASSERT_EQ(nextRequestId(), sig::CreateSlot);
        sendSlotCreated(exec, 5);
        ASSERT_EQ(report(), sig::updated);
        RtlDataIdChangedType changes;
        changes.changeCount = 2;
        changes.dataId[1] = 100;
        toExec(exec, sig::updateSettings, [&](xSignalNode s) {
            SignalParamWriter(xParams(s), RtlDataIdChangedType::kBytes).put(changes);
        }, RtlDataIdChangedType::kBytes);
        ASSERT_EQ(report(), sig::updated);
        sendBare(exec, sig::startExecution);
        const Request read = nextRequest();
        ASSERT_EQ(read.id, sig::Read);
        EXPECT_EQ(read.stampAfterList(), TimestampStructType(0, T));
        ASSERT_EQ(report(), sig::startAck);
    }

    void grant(const TimestampStructType& stamp)
    {
        const int32_t readReqId = MATH_EXEC_READ_REQ_ID;
        SlotDataList data;
        data.numberOfEntries = 1;
        data.slotData[1] = xPointerToWord(&source);
        sendReadGrant(exec, &readReqId, &stamp, &data);
    }
    // A grant that is executed: the write of the target, granted; the executor
    // gives the target and the sources back and reads again. The stamp of that Read.
    TimestampStructType executedGrant(const TimestampStructType& stamp)
    {
        grant(stamp);
        const Request write = nextRequest();
        EXPECT_EQ(write.id, sig::Write);
        EXPECT_EQ(write.writeStamp(), stamp) << "the target carries the sources' stamp";
        sendWriteGrant(exec, &target, 5);
        EXPECT_EQ(nextRequestId(), sig::WriteDone);
        EXPECT_EQ(nextRequestId(), sig::ReadDoneList);
        const Request read = nextRequest();
        EXPECT_EQ(read.id, sig::Read);
        return read.stampAfterList();
    }

    static SDL_PId driver;
    SDL_PId exec = SDL_NULL;
    MathMeas_RTL_Environment global{};
    MathMeas_RTL_Data* program = nullptr;
    MathMeasCodeBlockPool* pool = nullptr;
    MathMeasCodeBlockList* codeBlocks = nullptr;
    WfmFacade source, target;
    int16_t sourceSamples[1024] = {};
    int16_t targetSamples[1024] = {};
};
SDL_PId MathExecutorTest::driver = SDL_NULL;

}  // namespace

// The three cases of a grant: the requested transaction's takes its acquisition
// counter; a newer transaction's is given back unexecuted; an older one executes
// while the requested counter is 0.
TEST_F(MathExecutorTest, AGrantOfTheSameTransactionTakesItsCounterANewerIsReleasedAnOlderRunsAtCounterZero)
{
    start();
    const int32_t before = mathExecutionCount();
    EXPECT_EQ(executedGrant(TimestampStructType(7, T)), TimestampStructType(7, T)) << "the next read asks for newer";
    EXPECT_EQ(mathExecutionCount(), before + 1);
    EXPECT_EQ(targetSamples[100], 100) << "the program's result: channel 1";

    grant(TimestampStructType(9, T + 1));
    EXPECT_EQ(nextRequestId(), sig::ReadDoneList) << "released at once, no write";
    EXPECT_EQ(nextRequest().stampAfterList(), TimestampStructType(7, T));
    EXPECT_EQ(mathExecutionCount(), before + 1);

    // A new transaction: the outstanding read is cancelled, the counter is 0.
    sendTransactionId(exec, T + 2);
    EXPECT_EQ(report(), sig::ackTransactionId);
    EXPECT_EQ(nextRequestId(), sig::CancelSetRead);
    const int32_t readReqId = MATH_EXEC_READ_REQ_ID;
    sendSetReadCancelled(exec, &readReqId);
    EXPECT_EQ(executedGrant(TimestampStructType(3, T + 1)), TimestampStructType(0, T + 2));
    EXPECT_EQ(mathExecutionCount(), before + 2);
}

// A transaction id that overtakes the target's write cancels the write, gives the
// sources back and is answered only then, in the next state.
TEST_F(MathExecutorTest, ATransactionIdDuringTheTargetWriteCancelsItAndIsAnsweredAfterwards)
{
    start();
    grant(TimestampStructType(1, T));
    ASSERT_EQ(nextRequestId(), sig::Write);
    sendTransactionId(exec, T + 1);
    EXPECT_EQ(nextRequestId(), sig::CancelWrite);
    EXPECT_EQ(collector->pending(), 0) << "not answered while the write is outstanding";
    sendWriteCancelled(exec, 5);
    EXPECT_EQ(nextRequestId(), sig::ReadDoneList);
    // The grant's own cycle ends with its next read, which the id then cancels.
    EXPECT_EQ(nextRequest().stampAfterList(), TimestampStructType(1, T));
    EXPECT_EQ(report(), sig::ackTransactionId);
    EXPECT_EQ(nextRequestId(), sig::CancelSetRead);
    const int32_t readReqId = MATH_EXEC_READ_REQ_ID;
    sendSetReadCancelled(exec, &readReqId);
    sendBare(exec, sig::startExecution);
    EXPECT_EQ(nextRequest().stampAfterList(), TimestampStructType(0, T + 1));
    EXPECT_EQ(report(), sig::startAck);
}

// A grant that crosses the cancel of its read is kept: neither executed nor given
// back (the cancellation gives its buffers back).
TEST_F(MathExecutorTest, AGrantCrossingTheCancelIsNeitherExecutedNorReleased)
{
    start();
    executedGrant(TimestampStructType(1, T));
    const int32_t before = mathExecutionCount();
    sendTransactionId(exec, T + 1);
    EXPECT_EQ(report(), sig::ackTransactionId);
    ASSERT_EQ(nextRequestId(), sig::CancelSetRead);
    grant(TimestampStructType(2, T));
    const int32_t readReqId = MATH_EXEC_READ_REQ_ID;
    sendSetReadCancelled(exec, &readReqId);
    sendBare(exec, sig::startExecution);
    const Request next = nextRequest();
    EXPECT_EQ(next.id, sig::Read) << "no write and no release came before it";
    EXPECT_EQ(next.stampAfterList(), TimestampStructType(0, T + 1));
    EXPECT_EQ(mathExecutionCount(), before);
    EXPECT_EQ(report(), sig::startAck);
}

// An environment that pauses the executor: envAck, one extra ackTransactionId and
// the read cancelled; every request answered while paused; an environment that
// lets it run again reads at once.
TEST_F(MathExecutorTest, APauseAnswersEverythingAndBeginsWithOneExtraAck)
{
    start();
    executedGrant(TimestampStructType(1, T));
    MathMeas_RTL_Environment paused = global;
    paused.notWritten = 1;
    sendEnvironment(exec, 800, &paused);
    EXPECT_EQ(reports(2), (std::vector<int32_t>{sig::envAck, sig::ackTransactionId}));
    ASSERT_EQ(nextRequestId(), sig::CancelSetRead);
    const int32_t readReqId = MATH_EXEC_READ_REQ_ID;
    sendSetReadCancelled(exec, &readReqId);

    sendTransactionId(exec, T + 1);
    sendBare(exec, sig::startExecution);
    sendEnvironment(exec, 800, &global);
    EXPECT_EQ(reports(3), (std::vector<int32_t>{sig::ackTransactionId, sig::startAck, sig::envAck}));
    const Request read = nextRequest();
    EXPECT_EQ(read.id, sig::Read);
    EXPECT_EQ(read.stampAfterList(), TimestampStructType(0, T + 1));
}

// While its slots are being killed the executor answers setTransactionId only;
// it reports stopped once they are dead, and its task ends.
TEST_F(MathExecutorTest, WhileStoppingOnlyATransactionIdIsAnswered)
{
    start();
    const TASK_ID task = xTaskOfPid(exec);
    sendBare(exec, sig::die);
    ASSERT_EQ(nextRequestId(), sig::KillSlots);
    sendEnvironment(exec, 800, &global);
    sendBare(exec, sig::startExecution);
    sendTransactionId(exec, T + 1);
    EXPECT_EQ(report(), sig::ackTransactionId);
    sendSlotsKilled(exec);
    EXPECT_EQ(report(), sig::stopped);
    EXPECT_EQ(vxsimTaskWait(task, 20000), 0);
    exec = SDL_NULL;
}
