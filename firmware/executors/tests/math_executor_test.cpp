// The math executor with the test as its net manager (a driver process that
// creates it and reports every signal it sends back) and as the slot manager (the
// test reads the slot manager's queue and answers each request itself), so that
// every request and answer of the executor can be seen in order.
#include <gtest/gtest.h>

#include "copy_source_code.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "kept_for_good.h"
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
const xInstanceSet* createSet = &aMathExecutorSet;
void driverCreate(xPrsNode* self, xSignalNode) { xCreate(self, createSet); }
void driverReport(xPrsNode* self, xSignalNode s)
{
    const int32_t value = s->id == sig::executorFinished ? xGetWord(s, 5) : 0;
    exectest::report(self, collector->pid(), s->id, value);
}

xProcessType driverType("mathExecTestDriver", nullptr, 0);
const xInstanceSet driverSet("aMathExecDriver", &driverType);

// ---- The execution timer: reports each request with its list id.
void timerReport(xPrsNode* self, xSignalNode s) { exectest::report(self, collector->pid(), s->id, xGetWord(s, 5)); }
xProcessType fakeTimerType("mathExecTestTimer", nullptr, 0);
const xInstanceSet fakeTimerSet("aMathExecTimer", &fakeTimerType);
SDL_PId fakeTimer = SDL_NULL;

const bool declared = [] {
    xStateDecl& idle = driverType.state("Idle");
    idle.input(T_CREATE, driverCreate);
    for (int32_t id : {sig::executorBorn, sig::updated, sig::stopped, sig::targetAck, sig::envAck, sig::startAck,
                       sig::ackTransactionId, sig::executorFinished})
        idle.input(id, driverReport);
    driverType.start([](xPrsNode* self, xSignalNode) { xNextState(self, "Idle"); });
    xStateDecl& timing = fakeTimerType.state("Timing");
    for (int32_t id : {sig::execTimerRegister, sig::execTimerUnregister, sig::execTimerAck})
        timing.input(id, timerReport);
    fakeTimerType.start([](xPrsNode* self, xSignalNode) { xNextState(self, "Timing"); });
    // No math net manager and no execution timer run in this program: the
    // executor's reports reach the driver, its timer requests the fake timer.
    for (const xInstanceSet* set : {&aMathExecutorSet, &aMathImmedExecutorSet, &aMathStaticExecutorSet}) {
        xConnect(set, "M1", &driverSet, {sig::executorBorn, sig::updated, sig::stopped});
        xConnect(set, "T1", &fakeTimerSet, {sig::execTimerRegister, sig::execTimerUnregister, sig::execTimerAck});
    }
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
    SlotReqList readList() const   // Read: readReqId, list, stamp
    {
        SignalParamReader r = params();
        int32_t readReqId = 0;
        SlotReqList list;
        r.getInt(&readReqId);
        r.get(&list);
        return list;
    }
    int32_t firstWord() const { return xGetWord(reinterpret_cast<xSignalNode>(const_cast<uint8_t*>(bytes.data())), 5); }
    TimestampStructType writeStamp() const   // Write and UpdateTimestamp: slotId, stamp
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
        fakeTimer = xCreate(nullptr, &fakeTimerSet);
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
        pool = fwtest::keptForGood(setupFreeCodeBlockList());   // the block's pool lives as long as the block
    }

    void TearDown() override
    {
        if (exec != SDL_NULL && xTaskOfPid(exec) != 0) {
            const TASK_ID task = xTaskOfPid(exec);
            sendBare(exec, sig::die);
            for (Request r = nextRequest(); r.id != -1 && r.id != sig::KillSlots; r = nextRequest()) {
                if (r.id == sig::Read)
                    grantTarget();   // an immediate executor reads its target back
            }
            sendSlotsKilled(exec);
            // One on a timer list leaves it before it stops.
            for (exectest::Report r = collector->next(); r.code != -1 && r.code != sig::stopped;
                 r = collector->next())
                if (r.code == sig::execTimerUnregister)
                    sendBare(exec, sig::execTimerUnregistered);
            EXPECT_EQ(vxsimTaskWait(task, 20000), 0);
        }
        EXPECT_EQ(nextRequest(100).id, -1) << "no request left over";
        for (int k = collector->pending(); k > 0; --k)
            collector->next();
        deleteCodeBlockList(pool, codeBlocks);
        delete program;
        createSet = &aMathExecutorSet;
        vxsimClockManual(false);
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
        create(aMathExecutorSet, "MATH1=CH1", 5);
        sendBare(exec, sig::startExecution);
        const Request read = nextRequest();
        ASSERT_EQ(read.id, sig::Read);
        EXPECT_EQ(read.stampAfterList(), TimestampStructType(0, T));
        ASSERT_EQ(report(), sig::startAck);
    }

    // Creation of an executor of the set for the program, up to its first
    // updateSettings answered (WaitForFirstRead). Environments are sent before
    // the program, as the net manager sends them.
    void create(const xInstanceSet& set, const char* text, int32_t targetSlot,
                const std::vector<std::pair<int32_t, void*>>& environments = {})
    {
        createSet = &set;
        exectest::sendFromEnv(driver, T_CREATE);
        ASSERT_EQ(report(), sig::executorBorn);
        exec = set.newest();
        sendTransactionId(exec, T);
        sendEnvironment(exec, 800, &global);
        ASSERT_EQ(reports(2), (std::vector<int32_t>{sig::ackTransactionId, sig::envAck}));
        for (const auto& [id, record] : environments) {
            sendEnvironment(exec, id, record);
            ASSERT_EQ(report(), sig::envAck);
        }
        program = mathMeasProgramOfText(text);
        mathtest::giveCopyCode(*program);
        codeBlocks = fetchCodeBlockList(program, pool);
        toExec(exec, sig::setMathTarget, [&](xSignalNode s) {
            xPutWord(s, 5, static_cast<int32_t>(xPointerToWord(program)));
            xPutWord(s, 7, static_cast<int32_t>(xPointerToWord(codeBlocks)));
        }, 16);
        ASSERT_EQ(report(), sig::targetAck);
        ASSERT_EQ(nextRequestId(), sig::CreateSlot);
        sendSlotCreated(exec, targetSlot);
        ASSERT_EQ(report(), sig::updated);
        RtlDataIdChangedType changes;
        changes.changeCount = 2;
        changes.dataId[1] = 100;
        toExec(exec, sig::updateSettings, [&](xSignalNode s) {
            SignalParamWriter(xParams(s), RtlDataIdChangedType::kBytes).put(changes);
        }, RtlDataIdChangedType::kBytes);
        ASSERT_EQ(report(), sig::updated);
    }

    // The target's buffer as its slot would grant it to the executor itself.
    void grantTarget()
    {
        const int32_t readReqId = MATH_EXEC_READ_REQ_ID;
        SlotDataList data;
        data.numberOfEntries = 1;
        data.slotData[1] = xPointerToWord(&target);
        const TimestampStructType stamp(1, T);
        sendReadGrant(exec, &readReqId, &stamp, &data);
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

    // The same for an immediate executor on target 13: it measures once, gives the
    // target and the sources back and finishes instead of reading again.
    void immediateExecutedGrant(const TimestampStructType& stamp, int32_t executionsBefore)
    {
        grant(stamp);
        const Request write = nextRequest();
        ASSERT_EQ(write.id, sig::Write);
        EXPECT_EQ(write.writeStamp(), stamp);
        sendWriteGrant(exec, &target, 13);
        EXPECT_EQ(nextRequestId(), sig::WriteDone);
        EXPECT_EQ(nextRequestId(), sig::ReadDoneList);
        const exectest::Report finished = collector->next();
        EXPECT_EQ(finished.code, sig::executorFinished);
        EXPECT_EQ(finished.value, 13);
        EXPECT_EQ(mathExecutionCount(), executionsBefore + 1);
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
    // The pause is a word of the executor's environment, which no record writes.
    MathMeasEnvMgr* envMgr = mathNewestEnvMgr();
    ASSERT_NE(envMgr, nullptr);
    setPauseTheExecutor(envMgr, 1);
    sendEnvironment(exec, 800, &global);
    EXPECT_EQ(reports(2), (std::vector<int32_t>{sig::envAck, sig::ackTransactionId}));
    ASSERT_EQ(nextRequestId(), sig::CancelSetRead);
    const int32_t readReqId = MATH_EXEC_READ_REQ_ID;
    sendSetReadCancelled(exec, &readReqId);

    sendTransactionId(exec, T + 1);
    sendBare(exec, sig::startExecution);
    // Paused, the executor is idle until the next signal.
    EXPECT_EQ(reports(2), (std::vector<int32_t>{sig::ackTransactionId, sig::startAck}));
    setPauseTheExecutor(envMgr, 0);
    sendEnvironment(exec, 800, &global);
    EXPECT_EQ(report(), sig::envAck);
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

// An immediate executor: startExecution stamps its target with the transaction
// and reads; the grant gives one execution and executorFinished; later requests
// are only acknowledged. At its stop the termination runs on its own target,
// read back and released before the slots are killed.
TEST_F(MathExecutorTest, AnImmediateExecutorExecutesOnceAndReadsItsTargetBackWhenStopping)
{
    create(aMathImmedExecutorSet, "MEAS0=freq(CH1)", 13);
    const int32_t before = mathExecutionCount();
    sendBare(exec, sig::startExecution);
    const Request stamp = nextRequest();
    ASSERT_EQ(stamp.id, sig::UpdateTimestamp);
    EXPECT_EQ(stamp.firstWord(), 13);
    EXPECT_EQ(stamp.writeStamp(), TimestampStructType(0, T));
    const Request read = nextRequest();
    ASSERT_EQ(read.id, sig::Read);
    EXPECT_EQ(read.stampAfterList(), TimestampStructType(0, T));
    EXPECT_EQ(report(), sig::startAck);

    immediateExecutedGrant(TimestampStructType(4, T), before);

    // Done: no further read, whatever the net manager sends.
    sendBare(exec, sig::startExecution);
    EXPECT_EQ(report(), sig::startAck);
    EXPECT_EQ(nextRequest(200).id, -1) << "an immediate executor reads once";

    const TASK_ID task = xTaskOfPid(exec);
    sendBare(exec, sig::die);
    const Request targetRead = nextRequest();
    ASSERT_EQ(targetRead.id, sig::Read);
    EXPECT_EQ(targetRead.readList().numberOfSlots, 1);
    EXPECT_EQ(targetRead.readList().slotIds[1], 13) << "its own target";
    EXPECT_EQ(targetRead.stampAfterList(), TimestampStructType{});
    grantTarget();
    const Request release = nextRequest();
    ASSERT_EQ(release.id, sig::ReadDoneList);
    EXPECT_EQ(release.readList().slotIds[1], 13);
    EXPECT_EQ(nextRequestId(), sig::KillSlots);
    sendSlotsKilled(exec);
    EXPECT_EQ(report(), sig::stopped);
    EXPECT_EQ(vxsimTaskWait(task, 20000), 0);
    exec = SDL_NULL;
}

// A grant of a newer transaction than the request (the sources' slots stamped by a
// transaction that has not reached the executor yet) is given back unexecuted and
// does not end the request: that transaction's id and startExecution read again,
// and its grant is the one execution. Finishing on the first grant would leave the
// target unwritten, and the termination would publish it as the result.
TEST_F(MathExecutorTest, AnImmediateGrantOfANewerTransactionIsReleasedAndTheNewerTransactionMeasures)
{
    create(aMathImmedExecutorSet, "MEAS0=freq(CH1)", 13);
    const int32_t before = mathExecutionCount();
    sendBare(exec, sig::startExecution);
    ASSERT_EQ(nextRequestId(), sig::UpdateTimestamp);
    ASSERT_EQ(nextRequestId(), sig::Read);
    EXPECT_EQ(report(), sig::startAck);
    grant(TimestampStructType(4, T + 1));
    EXPECT_EQ(nextRequestId(), sig::ReadDoneList) << "no write";
    EXPECT_EQ(nextRequest(200).id, -1) << "nothing more until the newer transaction comes";
    EXPECT_EQ(collector->pending(), 0) << "not finished";
    EXPECT_EQ(mathExecutionCount(), before);

    // The newer transaction as the net manager hands it on: no read to cancel.
    sendTransactionId(exec, T + 1);
    EXPECT_EQ(report(), sig::ackTransactionId);
    sendBare(exec, sig::startExecution);
    const Request stamp = nextRequest();
    ASSERT_EQ(stamp.id, sig::UpdateTimestamp);
    EXPECT_EQ(stamp.writeStamp(), TimestampStructType(0, T + 1));
    const Request read = nextRequest();
    ASSERT_EQ(read.id, sig::Read);
    EXPECT_EQ(read.stampAfterList(), TimestampStructType(0, T + 1));
    EXPECT_EQ(report(), sig::startAck);

    immediateExecutedGrant(TimestampStructType(4, T + 1), before);
}

// No grant within 3200 ticks: the time-out result, the read cancelled (a grant
// that crosses the cancel is kept, not executed) and executorFinished.
TEST_F(MathExecutorTest, AnImmediateReadNotGrantedInTimeIsCancelledAndEndsTheRequest)
{
    create(aMathImmedExecutorSet, "MEAS0=freq(CH1)", 13);
    const int32_t executions = mathExecutionCount();
    const int32_t timeouts = mathTimeoutCount();
    vxsimClockManual(true);
    const uint32_t sets = xTimerSetsTaken();
    sendBare(exec, sig::startExecution);
    ASSERT_EQ(nextRequestId(), sig::UpdateTimestamp);
    ASSERT_EQ(nextRequestId(), sig::Read);
    EXPECT_EQ(report(), sig::startAck);
    for (int waited = 0; xTimerSetsTaken() == sets && waited < 20000; waited += 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_NE(xTimerSetsTaken(), sets) << "the time-out was never set";
    vxsimClockAdvance(MATH_IMMED_READ_TIMEOUT_TICKS - 1);
    EXPECT_EQ(nextRequest(200).id, -1) << "not yet";
    vxsimClockAdvance(1);
    EXPECT_EQ(nextRequestId(), sig::CancelSetRead);
    EXPECT_EQ(mathTimeoutCount(), timeouts + 1);
    grant(TimestampStructType(4, T));
    const int32_t readReqId = MATH_EXEC_READ_REQ_ID;
    sendSetReadCancelled(exec, &readReqId);
    EXPECT_EQ(report(), sig::executorFinished);
    EXPECT_EQ(nextRequest(200).id, -1) << "the crossing grant is neither executed nor released";
    EXPECT_EQ(mathExecutionCount(), executions);
}

// A static program without sources executes on each startExecution without any
// read; one with sources reads once per startExecution and executes on its grant.
// The target is stamped {1, transaction id}; neither registers with the timer,
// whatever its interval.
TEST_F(MathExecutorTest, AStaticExecutorExecutesOncePerStartExecution)
{
    MathMeas_RTL_MeasSpecificEnvironment timed{};
    timed.executionInterval = 0.5;
    struct Case {
        const char* text;
        bool reads;
    };
    for (const Case& c : {Case{"MATH1=REF1", true}, Case{"MATH1=2", false}}) {
        SCOPED_TRACE(c.text);
        create(aMathStaticExecutorSet, c.text, 5, {{1001, &timed}});
        const int32_t before = mathExecutionCount();
        for (int round = 0; round < 2; ++round) {
            sendBare(exec, sig::startExecution);
            if (c.reads) {
                const Request read = nextRequest();
                ASSERT_EQ(read.id, sig::Read);
                EXPECT_EQ(read.stampAfterList(), TimestampStructType(0, T));
                grant(TimestampStructType(7, T - 1));
            }
            const Request write = nextRequest();
            ASSERT_EQ(write.id, sig::Write);
            EXPECT_EQ(write.writeStamp(), TimestampStructType(1, T));
            EXPECT_EQ(report(), sig::startAck);
            sendWriteGrant(exec, &target, 5);
            EXPECT_EQ(nextRequestId(), sig::WriteDone);
            if (c.reads) {
                EXPECT_EQ(nextRequestId(), sig::ReadDoneList);
            }
            EXPECT_EQ(nextRequest(200).id, -1) << "no further read";
            EXPECT_EQ(mathExecutionCount(), before + round + 1);
        }
        EXPECT_EQ(collector->pending(), 0) << "no timer request";
        TearDown();
        exec = SDL_NULL;
        program = nullptr;
        codeBlocks = nullptr;
    }
}

// ---- Timer-controlled execution ----

namespace {

MathMeas_RTL_MeasSpecificEnvironment intervalOf(double seconds)
{
    MathMeas_RTL_MeasSpecificEnvironment e{};
    e.executionInterval = seconds;
    return e;
}

}  // namespace

class MathTimedExecutorTest : public MathExecutorTest {
protected:
    // A math executor whose environment has the interval, through its first
    // grant and write (WaitForFirstRead to WaitForInfo).
    void startTimed(MathMeas_RTL_MeasSpecificEnvironment& env)
    {
        create(aMathExecutorSet, "MATH1=CH1", 5, {{1001, &env}});
        sendBare(exec, sig::startExecution);
        ASSERT_EQ(nextRequestId(), sig::Read);
        ASSERT_EQ(report(), sig::startAck);
        written(TimestampStructType(1, T));
    }
    // A grant executed into the target, which is given back with the sources.
    void written(const TimestampStructType& stamp)
    {
        grant(stamp);
        ASSERT_EQ(nextRequestId(), sig::Write);
        sendWriteGrant(exec, &target, 5);
        ASSERT_EQ(nextRequestId(), sig::WriteDone);
        ASSERT_EQ(nextRequestId(), sig::ReadDoneList);
    }
    // One timed read and its execution.
    void timedRead(const TimestampStructType& stamp)
    {
        const Request read = nextRequest();
        ASSERT_EQ(read.id, sig::Read);
        EXPECT_EQ(read.stampAfterList().transactionId, T);
        written(stamp);
    }
    exectest::Report timerReport()
    {
        const exectest::Report r = collector->next();
        return r;
    }
    void tick(int32_t listId) { toExec(exec, sig::execTimerTick, [&](xSignalNode s) { xPutWord(s, 5, listId); }, 4); }
};

// The interval classes: 0.0 reads after every grant, off the timer; class 1 runs
// on ticks of list 1000, class 2 on list 2000, each tick acknowledged after its
// timed operation; class 3 runs one unacknowledged timed operation per
// MathMeasDoTimedOps. An interval below 0.1 s runs as class 1.
TEST_F(MathTimedExecutorTest, EachIntervalClassRunsOnItsSourceOfTimedOperations)
{
    struct Case {
        double seconds;
        int32_t listId;   // 0: off the timer; -1: MathMeasDoTimedOps
    };
    for (const Case& c : {Case{0.0, 0}, Case{0.2, 1000}, Case{0.05, 1000}, Case{0.5, 2000}, Case{-1.0, -1}}) {
        SCOPED_TRACE(c.seconds);
        MathMeas_RTL_MeasSpecificEnvironment env = intervalOf(c.seconds);
        startTimed(env);
        if (c.listId == 0) {
            EXPECT_EQ(nextRequestId(), sig::Read) << "the next read follows the grant";
            EXPECT_EQ(collector->pending(), 0) << "no timer request";
        } else if (c.listId > 0) {
            timedRead(TimestampStructType(2, T));   // the first timed operation, at once
            const exectest::Report reg = timerReport();
            EXPECT_EQ(reg.code, sig::execTimerRegister);
            EXPECT_EQ(reg.value, c.listId);
            EXPECT_EQ(nextRequest(100).id, -1) << "no read between ticks";
            tick(c.listId);
            timedRead(TimestampStructType(3, T));
            const exectest::Report ack = timerReport();
            EXPECT_EQ(ack.code, sig::execTimerAck);
            EXPECT_EQ(ack.value, c.listId);
        } else {
            EXPECT_EQ(nextRequest(100).id, -1) << "class 3 waits for a request";
            sendBare(exec, sig::MathMeasDoTimedOps);
            timedRead(TimestampStructType(2, T));
            sendBare(exec, sig::MathMeasDoTimedOps);
            timedRead(TimestampStructType(3, T));
            EXPECT_EQ(nextRequest(100).id, -1);
            EXPECT_EQ(collector->pending(), 0) << "nothing registered, nothing acknowledged";
        }
        // Leaving: off the timer list (class 1 and 2) before the slots die.
        const TASK_ID task = xTaskOfPid(exec);
        sendBare(exec, sig::die);
        ASSERT_EQ(nextRequestId(), sig::KillSlots);
        sendSlotsKilled(exec);
        if (c.listId > 0) {
            const exectest::Report off = timerReport();
            EXPECT_EQ(off.code, sig::execTimerUnregister);
            EXPECT_EQ(off.value, c.listId);
            sendBare(exec, sig::execTimerUnregistered);
        }
        EXPECT_EQ(report(), sig::stopped);
        EXPECT_EQ(vxsimTaskWait(task, 20000), 0);
        exec = SDL_NULL;
        TearDown();
        program = nullptr;
        codeBlocks = nullptr;
    }
}

// startExecution with the class unchanged gives one timed operation at once and
// no new registration; a changed class takes the executor off its list, drops
// the ticks queued before the flush unacknowledged, runs once and registers on
// the new list.
TEST_F(MathTimedExecutorTest, AChangedClassUnregistersFlushesRunsOnceAndRegistersAgain)
{
    MathMeas_RTL_MeasSpecificEnvironment env = intervalOf(0.2);
    startTimed(env);
    timedRead(TimestampStructType(2, T));
    ASSERT_EQ(timerReport().code, sig::execTimerRegister);

    sendBare(exec, sig::startExecution);
    EXPECT_EQ(report(), sig::startAck);
    timedRead(TimestampStructType(3, T));
    EXPECT_EQ(nextRequest(100).id, -1);
    EXPECT_EQ(collector->pending(), 0) << "neither registered again nor acknowledged";

    MathMeas_RTL_MeasSpecificEnvironment slower = intervalOf(0.5);
    sendEnvironment(exec, 1001, &slower);
    EXPECT_EQ(report(), sig::envAck);
    sendBare(exec, sig::startExecution);
    // The acknowledgement and the timer request travel different routes: they
    // arrive in either order.
    const exectest::Report first = timerReport();
    const exectest::Report second = timerReport();
    const bool offFirst = first.code == sig::execTimerUnregister;
    const exectest::Report& off = offFirst ? first : second;
    EXPECT_EQ((offFirst ? second : first).code, sig::startAck);
    EXPECT_EQ(off.code, sig::execTimerUnregister);
    EXPECT_EQ(off.value, 1000);
    tick(1000);   // queued before the flush: dropped
    sendBare(exec, sig::MathMeasDoTimedOps);
    sendBare(exec, sig::execTimerUnregistered);
    timedRead(TimestampStructType(4, T));
    const exectest::Report on = timerReport();
    EXPECT_EQ(on.code, sig::execTimerRegister);
    EXPECT_EQ(on.value, 2000);
    EXPECT_EQ(nextRequest(100).id, -1) << "the dropped tick and request read nothing";
    EXPECT_EQ(collector->pending(), 0) << "the dropped tick is not acknowledged";
}

// A tick during the target's write or during a timed read is acknowledged at
// once and runs nothing; a grant of a newer transaction ends the timed
// operation unexecuted: its tick is acknowledged and the executor leaves the
// timer until the next startExecution.
TEST_F(MathTimedExecutorTest, BusyTicksAreAcknowledgedAtOnceAndANewerGrantLeavesTheTimer)
{
    MathMeas_RTL_MeasSpecificEnvironment env = intervalOf(0.2);
    startTimed(env);
    timedRead(TimestampStructType(2, T));
    ASSERT_EQ(timerReport().code, sig::execTimerRegister);

    tick(1000);
    ASSERT_EQ(nextRequestId(), sig::Read);
    tick(1000);   // during the timed read
    exectest::Report busy = timerReport();
    EXPECT_EQ(busy.code, sig::execTimerAck);
    grant(TimestampStructType(3, T));
    ASSERT_EQ(nextRequestId(), sig::Write);
    tick(1000);   // during the write
    busy = timerReport();
    EXPECT_EQ(busy.code, sig::execTimerAck);
    EXPECT_EQ(busy.value, 1000);
    sendWriteGrant(exec, &target, 5);
    EXPECT_EQ(nextRequestId(), sig::WriteDone);
    EXPECT_EQ(nextRequestId(), sig::ReadDoneList);
    EXPECT_EQ(timerReport().code, sig::execTimerAck) << "the tick of the operation";
    EXPECT_EQ(nextRequest(100).id, -1) << "the busy ticks ran nothing";

    const int32_t before = mathExecutionCount();
    tick(1000);
    ASSERT_EQ(nextRequestId(), sig::Read);
    grant(TimestampStructType(4, T + 1));
    EXPECT_EQ(nextRequestId(), sig::ReadDoneList) << "released unexecuted";
    EXPECT_EQ(timerReport().code, sig::execTimerAck);
    const exectest::Report off = timerReport();
    EXPECT_EQ(off.code, sig::execTimerUnregister);
    sendBare(exec, sig::execTimerUnregistered);
    EXPECT_EQ(nextRequest(200).id, -1);
    EXPECT_EQ(mathExecutionCount(), before);

    sendBare(exec, sig::startExecution);
    EXPECT_EQ(report(), sig::startAck);
    timedRead(TimestampStructType(5, T));
    const exectest::Report on = timerReport();
    EXPECT_EQ(on.code, sig::execTimerRegister) << "back on the timer";
    EXPECT_EQ(on.value, 1000);
}
