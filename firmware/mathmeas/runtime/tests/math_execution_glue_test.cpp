// The glue through which a math executor runs its program: start-up, runs and
// exit through the environment manager in the executor's own task, the first
// run's temporaries, the task's code-block list, waiting for waveform memory on
// the test clock, the time-out of an immediate read, and the protocol faults.
#include <gtest/gtest.h>
#include <setjmp.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "code_body_fixture.h"
#include "hw_db_fixture.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/runtime/executor_die_signal.h"
#include "mathmeas/runtime/executor_interruption.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/math_runtime.h"
#include "mathmeas/runtime/math_runtime_lists.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "platform/hw_account.h"
#include "platform/wfm_mem/wfm_mem.h"
#include "run_in_task.h"
#include "sdt.h"
#include "semLib.h"
#include "taskLib.h"
#include "tickLib.h"
#include "vxsim.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

namespace {

using codetest::Prototypes;

// Keeps what each pass saw: the pass, the source count and the temporaries.
class Observer : public MathMeasTokenCodeBody {
public:
    struct Seen {
        std::string pass;
        uint16_t sources;
        // Empty when the pass had no sources object, otherwise one element for each of the
        // MATHMEAS_RUN_TEMPORARIES slots, null ones included.
        std::vector<WfmFacade*> temporaries;
    };
    // The three capabilities let one block record start-up, run and exit, so the order of passes
    // can be read from a single list.
    explicit Observer(std::vector<Seen>* seen)
        : MathMeasTokenCodeBody(INITIALIZE_ON_STARTUP_CODE | NONTHREADED_CODE | TERMINATE_ON_EXIT_CODE), seen_(seen)
    {
    }
    // Clones share the list pointer, so whatever copy the executor runs reports into the test's
    // own vector. That vector must outlive the program.
    MathMeasTokenCodeBody* clone() override { return new Observer(seen_); }
    size_t howbig() override { return sizeof(Observer); }
    SnipletContext& scInitializeOnStartup(SnipletContext& c) override { return note("startup", c); }
    SnipletContext& scNonThreaded(SnipletContext& c) override { return note("run", c); }
    SnipletContext& scTerminateOnExit(SnipletContext& c) override { return note("exit", c); }

private:
    SnipletContext& note(const char* pass, SnipletContext& c)
    {
        // A pass may come without a sources object; it is recorded as 0 sources, and the
        // temporaries stay empty.
        Seen s{pass, c.pSources != nullptr ? c.pSources->usNumberOfSources : uint16_t{0}, {}};
        if (c.pSources != nullptr)
            s.temporaries.assign(c.pSources->ppwfTemporaries, c.pSources->ppwfTemporaries + MATHMEAS_RUN_TEMPORARIES);
        seen_->push_back(s);
        return c;
    }
    std::vector<Seen>* seen_;
};

// Describes a one-frame vector of 32-bit floats without giving it curve storage. Sources get
// theirs from setBegOfCurveStorage, temporaries from the first run.
WfmFacade* vectorHeader(uint32_t points)
{
    auto* h = new WfmFacade(WFMDATA_VECTOR, 1);
    h->setWaveformSizeAndOffsets(EXPLICIT_FP32, 0, points, 0, 0, 0, 0, 0);
    h->setExplicitDimensionScale(1.0, 0, 0);
    return h;
}

// Each frame is laid out on its own through the frame argument. Samples take two bytes, so 2
// frames of 16 points need 64 bytes.
WfmFacade* segmentedHeader(uint32_t frames, uint32_t points)
{
    auto* h = new WfmFacade(frames);
    for (uint32_t f = 0; f < frames; ++f)
        h->setWaveformSizeAndOffsets(EXPLICIT_INT16, 0, points, 0, 0, 0, f, 0);
    return h;
}

// One non-threaded block of the body, to slot 5.
void fillProgram(MathMeas_RTL_Data& program, uint16_t generatorId)
{
    program.MathMeas_SetTargets(5);
    program.MathMeas_SetNumberOfCodeBlocks(1);
    MathMeas_RTL_Data::CodeGenInfo* info = program.MathMeas_FetchCodeGenInfo(0);
    // Mode 2 makes the executor call scNonThreaded once per run here; the million-sample test sets
    // mode 1 to be called for each sample.
    info->usExecutionMode = 2;
    info->usDepth = 1;
    info->usCodeGeneratorIds[0] = generatorId;
}

// The body runs in a task of its own because a failed assertion stops the task it occurs in, and
// the test must go on to count the message. The capture is opened before that task starts, so the
// message cannot be missed.
int assertionsOf(const char* text, std::function<void()> body)
{
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState(std::move(body))) << "the task stops";
    return log.count(text);
}

// Waveform memory is set up once for the whole suite, while the memory taken by fill and the clock
// mode are put back after each test.
class ExecutionGlue : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        hwtest::startDatabase(2 << 20);
        hwAccount.Acq_memActual = 0x800000;
        wfmMemInit(0);
        ASSERT_NE(wfmMemInitialized, 0);
    }
    // This also runs after a failed ASSERT, so a test that stops halfway does not leave the next
    // one with a stopped clock or full memory.
    void TearDown() override
    {
        vxsimClockManual(false);
        freeFilled();
    }
    // Takes blocks until not even 16 bytes are left.
    void fill()
    {
        const int largest = wfmMemPartFindMax();
        // The size stays the same after a success and is halved after a failure. If the largest
        // block is 100 bytes, the requests go 100, 50, 25 and end at 12; with nothing free the
        // loop still tries 16 once.
        for (UINT32 size = largest > 16 ? static_cast<UINT32>(largest) : 16u; size >= 16;) {
            void* block = nullptr;
            if (wfmMemAlloc(size, &block) == 0 && block != nullptr)
                filled.push_back(block);
            else
                size /= 2;
        }
    }
    void freeFilled()
    {
        for (void* b : filled)
            wfmMemFree(b);
        // Emptying the list lets a test free the blocks early and TearDown call this again without
        // freeing any block twice.
        filled.clear();
    }
    // Waits until the task sleeps in a kernel delay.
    static void untilDelayed(TASK_ID tid)
    {
        // Polls in steps of one millisecond and also ends when the task has finished, so callers
        // check separately that it is still alive. Advancing the manual clock before the task
        // sleeps would not count towards its delay.
        while (taskIsReady(tid) && vxsimTaskWait(tid, 1) == -1) {
        }
    }
    std::vector<void*> filled;
    Prototypes prototypes;
};

// The whole life runs inside one task because the code-block list is kept per task: init sets it,
// termination clears it. Three runs between them show what the first one allocates and the later
// ones reuse.
TEST_F(ExecutionGlue, OneExecutorsLifeAllocatesItsTemporariesOnTheFirstRunAndLeavesTheTaskWithoutCode)
{
    std::vector<Observer::Seen> seen;
    MathMeas_RTL_Data delivered;
    fillProgram(delivered, prototypes.add(new Observer(&seen)));
    WfmFacade* segmented = segmentedHeader(2, 16);
    delivered.MathMeas_SetWfmTemporaries(vectorHeader(8), 0);
    delivered.MathMeas_SetWfmTemporaries(vectorHeader(32), 1);
    delivered.MathMeas_SetWfmTemporaries(segmented, 2);
    delivered.MathMeas_SetNumberOfWfmTemporaries(3);
    // Kept as a number because the run replaces this header, and the pointer may no longer be
    // valid when the addresses are compared.
    const uintptr_t segmentedAddress = reinterpret_cast<uintptr_t>(segmented);

    MathMeasCodeBlockPool* pool = setupFreeCodeBlockList();
    MathMeasCodeBlockList* list = fetchCodeBlockList(&delivered, pool);
    ASSERT_EQ(mathCodeBlockSetCount(list), 1);
    std::function<void()> executor = [&] {
        MathMeasEnvMgr* envMgr = createEnvMgr();
        EXPECT_EQ(mathTaskCodeBlocks(), nullptr);
        EXPECT_EQ(mathmeas_Execution_Init(&delivered, nullptr, list, nullptr), nullptr);
        EXPECT_EQ(mathTaskCodeBlocks(), list);
        // Ownership of the temporaries' headers moves to the copy, which leaves the delivered
        // program with 0. Only deleting the copy at the end frees them, so they are not freed
        // twice.
        MathMeas_RTL_Data* copy = mathmeas_Cache_MapperData(&delivered);
        EXPECT_EQ(delivered.MathMeas_FetchNumberOfWfmTemporaries(), 0) << "the copy took the headers over";
        MathMeasPersistentTemps* temps = createPersistentTemps(copy);
        WfmFacade* target = createTargetHeader(copy);

        // Element 0 is the count and the entries follow: two sources, in slots 1 and 3. The words
        // in wfms are arranged the same way.
        const int32_t slots[3] = {2, 1, 3};
        // The headers only point at these samples, so the vectors must live until the last run is
        // over.
        std::vector<float> samples1(8, 1.0f), samples3(8, 3.0f);
        std::unique_ptr<WfmFacade> ch1(vectorHeader(8)), ch3(vectorHeader(8));
        ch1->setBegOfCurveStorage(samples1.data(), 0, 0);
        ch3->setBegOfCurveStorage(samples3.data(), 0, 0);
        // Waveforms are passed as 32-bit words, so each pointer is exchanged for a word here and
        // the word is released after termination.
        const uint32_t wfms[3] = {2, xPointerToWord(ch1.get()), xPointerToWord(ch3.get())};
        // This call runs the start-up pass, and it already sees both sources.
        EXPECT_EQ(mathmeas_Acq_Init_Execution(2, 5, slots, wfms, target, envMgr, nullptr, nullptr, copy, temps), 0);
        // Carries the allocation state from run to run: 0 makes the first run allocate, and the 1
        // it leaves behind makes the later runs keep the buffers.
        int16_t allocated = 0;
        std::vector<void*> storage;
        for (int run = 0; run < 3; ++run) {
            EXPECT_EQ(mathmeas_Execution(2, 5, slots, wfms, target, envMgr, nullptr, nullptr, copy, temps,
                                         &allocated),
                      0);
            EXPECT_EQ(allocated, 1);
            std::vector<void*> now;
            for (uint16_t i = 0; i < 3; ++i)
                now.push_back(copy->MathMeas_FetchWfmTemporaries(i)->getBegOfCurveStorage(0, 0));
            // Only the first run's addresses are remembered; each run is then compared with them,
            // the first one trivially.
            if (run == 0)
                storage = now;
            EXPECT_EQ(now, storage) << "run " << run << " reuses the first run's buffers";
        }
        for (void* s : storage)
            EXPECT_NE(s, nullptr);
        // The mask drops the top bit, so the unsigned counter fits the signed value the shell
        // reads.
        EXPECT_EQ(mathAcqCounter(0), static_cast<int32_t>(target->getAcquisitionCounter() & 0x7FFFFFFF))
            << "the shell reads math 1's counter as its last run left it";
        WfmFacade* replaced = copy->MathMeas_FetchWfmTemporaries(2);
        EXPECT_NE(reinterpret_cast<uintptr_t>(replaced), segmentedAddress) << "a duplicate took its place";
        EXPECT_EQ(replaced->getWaveformSetType(), WFMSET_TREVANISH);
        // Two frames of 16 samples with two bytes each, 64 bytes: the duplicate kept the frame
        // count and the layout of the header it replaced.
        EXPECT_EQ(wfmGetSizeOfCurveBufferToAllocateInBytes(replaced), 2u * 16u * 2u);

        // Has to come before the environment manager and the copy are deleted, since the exit pass
        // still runs the program's code with them.
        mathmeas_Acq_Term_Execution(target, envMgr, nullptr, nullptr, copy, temps);
        EXPECT_EQ(mathTaskCodeBlocks(), nullptr);
        EXPECT_EQ(mathCodeBlockSet(list, 0)->pptcbBlock, nullptr) << "its code is thrown away";

        // One start-up, three runs and one exit.
        ASSERT_EQ(seen.size(), 5u);
        const char* passes[] = {"startup", "run", "run", "run", "exit"};
        for (size_t k = 0; k < seen.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(seen[k].pass, passes[k]);
            // The exit pass, index 4, has no sources; the four passes before it have both.
            EXPECT_EQ(seen[k].sources, k == 4 ? 0 : 2);
            if (seen[k].pass != "run")
                continue;
            // This holds for the first run too, so the segmented header had been replaced by its
            // duplicate before the program's code was called.
            for (uint16_t i = 0; i < 3; ++i)
                EXPECT_EQ(seen[k].temporaries[i], copy->MathMeas_FetchWfmTemporaries(i));
            // Slots 3 to 9 have no temporary in the program and must read as null, not as
            // leftovers.
            for (uint16_t i = 3; i < MATHMEAS_RUN_TEMPORARIES; ++i)
                EXPECT_EQ(seen[k].temporaries[i], nullptr) << "slot " << i;
        }
        xReleaseWord(wfms[1]);
        xReleaseWord(wfms[2]);
        deleteTargetHeader(target);
        deletePersistentTemps(temps);
        deleteEnvMgr(envMgr);
        deleteCache_MapperData(copy);   // frees the temporaries' memory
    };
    ASSERT_TRUE(fwtest::runInTask(executor));
    // The list goes back to the pool it came from, so the pool is deleted last, once none is out.
    deleteCodeBlockList(pool, list);
    EXPECT_EQ(mathCodeBlockListsOut(pool), 0);
    delete pool;
}

// Both tasks initialise, then A terminates while B still holds its list, and B looks at its own
// only afterwards. With one list shared by all tasks, A's termination would have cleared what B
// reads.
TEST_F(ExecutionGlue, EachExecutorTaskKeepsItsOwnCodeBlockList)
{
    std::vector<Observer::Seen> seenA, seenB;
    MathMeas_RTL_Data a, b;
    fillProgram(a, prototypes.add(new Observer(&seenA)));
    fillProgram(b, prototypes.add(new Observer(&seenB)));
    MathMeasCodeBlockPool* pool = setupFreeCodeBlockList();
    MathMeasCodeBlockList* listA = fetchCodeBlockList(&a, pool);
    MathMeasCodeBlockList* listB = fetchCodeBlockList(&b, pool);
    // Counting, because both tasks give it and the test takes it twice; two gives close together
    // must not merge into one.
    SEM_ID initialised = semCCreate(SEM_Q_FIFO, 0);
    SEM_ID terminated = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    SEM_ID checked = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    std::atomic<MathMeasCodeBlockList*> listOfA{nullptr}, listOfBAfter{nullptr};
    std::function<void()> taskA = [&] {
        MathMeasEnvMgr* envMgr = createEnvMgr();
        mathmeas_Execution_Init(&a, nullptr, listA, nullptr);
        semGive(initialised);
        semTake(checked, WAIT_FOREVER);
        mathmeas_Acq_Term_Execution(nullptr, envMgr, nullptr, nullptr, &a, nullptr);
        listOfA = mathTaskCodeBlocks();
        semGive(terminated);
        deleteEnvMgr(envMgr);
    };
    std::function<void()> taskB = [&] {
        MathMeasEnvMgr* envMgr = createEnvMgr();
        mathmeas_Execution_Init(&b, nullptr, listB, nullptr);
        semGive(initialised);
        // B must not read its list before A has terminated, or the check would prove nothing.
        semTake(terminated, WAIT_FOREVER);
        listOfBAfter = mathTaskCodeBlocks();
        mathmeas_Acq_Term_Execution(nullptr, envMgr, nullptr, nullptr, &b, nullptr);
        deleteEnvMgr(envMgr);
    };
    const TASK_ID ta = fwtest::spawnFunction("tExecA", &taskA);
    const TASK_ID tb = fwtest::spawnFunction("tExecB", &taskB);
    ASSERT_NE(ta, ERROR);
    ASSERT_NE(tb, ERROR);
    ASSERT_EQ(semTake(initialised, sysClkRateGet() * 20), OK);
    ASSERT_EQ(semTake(initialised, sysClkRateGet() * 20), OK);
    EXPECT_EQ(mathTaskCodeBlocks(), nullptr) << "the test's own task has none";
    semGive(checked);
    // The recorded passes are plain vectors written by the tasks, so they are read only after both
    // tasks have ended.
    ASSERT_EQ(vxsimTaskWait(ta, 20000), 0);
    ASSERT_EQ(vxsimTaskWait(tb, 20000), 0);
    EXPECT_EQ(listOfA.load(), nullptr);
    EXPECT_EQ(listOfBAfter.load(), listB) << "the other executor's termination left its list alone";
    EXPECT_EQ(seenA.back().pass, "exit");
    EXPECT_EQ(seenB.back().pass, "exit");
    deleteCodeBlockList(pool, listA);
    deleteCodeBlockList(pool, listB);
    delete pool;
    semDelete(initialised);
    semDelete(terminated);
    semDelete(checked);
}

TEST_F(ExecutionGlue, ProtocolFaultsStopTheTaskWithTheirChecks)
{
    // A non-zero value is handed back unchanged; zero stops the calling task.
    EXPECT_EQ(mathmeas_Assert(7), 7);
    EXPECT_EQ(assertionsOf("Assertion failed: sValue", [] { mathmeas_Assert(0); }), 1);
    // Any existing stack will do here: the check accepts only a null pointer, as the plain call
    // further down shows.
    MathMeasStack live(4);
    EXPECT_EQ(assertionsOf("Assertion failed: pExecutionStack == (MathMeasStack *)NULL",
                           [&] { deleteExecutionStack(&live); }),
              1);
    deleteExecutionStack(nullptr);
    // Terminating an executor that never initialised its code.
    EXPECT_EQ(assertionsOf("Assertion failed: sValue", [] {
                  MathMeasEnvMgr* envMgr = createEnvMgr();
                  MathMeas_RTL_Data program;
                  mathmeas_Acq_Term_Execution(nullptr, envMgr, nullptr, nullptr, &program, nullptr);
              }),
              1);
}

// With the clock under manual control, time passes only when the test advances it, so the length
// of the wait can be checked to the tick. The first half frees memory during the wait, the second
// lets it expire.
TEST_F(ExecutionGlue, WaveformMemoryIsWaitedForInThreeTickStepsSilentlyAndForAtMost120Seconds)
{
    // Switched before the task is spawned, so no tick passes between reading the start time and
    // the first delay.
    vxsimClockManual(true);
    fill();
    fwtest::LogCapture log;
    void* block = nullptr;
    // Neither 0 nor -1, so both results below must have been written by the call.
    int32_t result = 1;
    std::function<void()> body = [&] { result = wfmMemAlloc_Retry(0, 256, &block); };
    const ULONG start = tickGet();
    TASK_ID tid = fwtest::spawnFunction("tRetry", &body);
    ASSERT_NE(tid, ERROR);
    untilDelayed(tid);
    ASSERT_EQ(vxsimTaskWait(tid, 0), -1) << "it waits for memory";
    // The first attempt failed at tick 0 and the next is due at tick 3; after two ticks the task
    // has to be asleep still.
    vxsimClockAdvance(2);
    untilDelayed(tid);
    EXPECT_EQ(vxsimTaskWait(tid, 0), -1) << "two ticks are not a wait of three";
    // Memory is free from tick 2 on, but the sleeping task notices only when its delay ends. One
    // more tick wakes it, which gives exactly 3 in the check below.
    freeFilled();
    vxsimClockAdvance(1);
    ASSERT_EQ(vxsimTaskWait(tid, 5000), 0);
    EXPECT_EQ(result, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(tickGet() - start, 3u);
    // The message is built only if the check fails, and then there is a first line to show.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    wfmMemFree(block);

    // Still short after 120 s: the wait ends with no memory.
    fill();
    // A non-null start value, so the null found afterwards shows that a failed wait clears the
    // caller's pointer.
    block = reinterpret_cast<void*>(1);
    result = 1;
    tid = fwtest::spawnFunction("tRetry", &body);
    ASSERT_NE(tid, ERROR);
    untilDelayed(tid);
    // The limit in ticks: the clock rate times 120 seconds.
    vxsimClockAdvance(static_cast<ULONG>(sysClkRateGet()) * 120);
    ASSERT_EQ(vxsimTaskWait(tid, 5000), 0);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(block, nullptr);
}

// The temporary needs 64 floats, 256 bytes, which filled memory cannot give. The first run
// therefore waits out its limit and gives up, and the same program is run again after the memory
// is freed.
TEST_F(ExecutionGlue, ARunWithoutMemoryForItsTemporariesGivesANullTargetAndALaterRunComputes)
{
    std::vector<Observer::Seen> seen;
    MathMeas_RTL_Data program;
    fillProgram(program, prototypes.add(new Observer(&seen)));
    program.MathMeas_SetWfmTemporaries(vectorHeader(64), 0);
    program.MathMeas_SetNumberOfWfmTemporaries(1);
    MathMeasCodeBlockPool* pool = setupFreeCodeBlockList();
    MathMeasCodeBlockList* list = fetchCodeBlockList(&program, pool);
    WfmFacade target;
    target.createSingleWfmList(2, 64);
    std::vector<char> bytes(64);
    target.layOutCurveBuffers(bytes.data(), 64);
    // A count of 0: the program runs without any source.
    const int32_t slots[1] = {0};
    const uint32_t wfms[1] = {0};
    MathMeasEnvMgr* envMgr = createEnvMgr();
    int16_t allocated = 0;
    fwtest::LogCapture log;
    vxsimClockManual(true);
    fill();
    std::function<void()> first = [&] {
        mathmeas_Execution_Init(&program, nullptr, list, nullptr);
        // Set beforehand, so that finding it false afterwards shows the failed run marked the
        // target as empty.
        target.setHoldsData(0, true);
        mathmeas_Execution(0, 5, slots, wfms, &target, envMgr, nullptr, list, &program, nullptr, &allocated);
    };
    TASK_ID tid = fwtest::spawnFunction("tShort", &first);
    ASSERT_NE(tid, ERROR);
    untilDelayed(tid);
    vxsimClockAdvance(static_cast<ULONG>(sysClkRateGet()) * 120);
    ASSERT_EQ(vxsimTaskWait(tid, 5000), 0);
    // Still 0, which is what makes the next run try the allocation again.
    EXPECT_EQ(allocated, 0);
    EXPECT_FALSE(target.waveformRecord(0).holdsData) << "a null result";
    EXPECT_TRUE(seen.empty()) << "the program did not run";
    EXPECT_EQ(log.count("mathmeas_Execution: no waveform memory for temporary 0"), 1);
    // Memory is returned and the clock runs by itself again before the second run, which then gets
    // its buffer without waiting.
    freeFilled();
    vxsimClockManual(false);

    ASSERT_TRUE(fwtest::runInTask([&] {
        // This is a new task without mathmeas_Execution_Init, so the code comes from the list
        // passed as an argument.
        mathmeas_Execution(0, 5, slots, wfms, &target, envMgr, nullptr, list, &program, nullptr, &allocated);
        mathmeas_Acq_Term_Execution(&target, envMgr, nullptr, list, &program, nullptr);
    }));
    EXPECT_EQ(allocated, 1);
    EXPECT_NE(program.MathMeas_FetchWfmTemporaries(0)->getBegOfCurveStorage(0, 0), nullptr);
    // A run and an exit, both from the second task. There is no start-up because
    // mathmeas_Acq_Init_Execution is not called in this test.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].pass, "run");
    deleteEnvMgr(envMgr);
    deleteCodeBlockList(pool, list);
    delete pool;
}

// Counts the samples of its threaded block. Once, at the given sample, it tells
// the test and keeps the run busy there until the executor is interrupted (or 20
// seconds pass).
class HeldSampleCounter : public MathMeasTokenCodeBody {
public:
    HeldSampleCounter(std::atomic<uint32_t>* samples, std::atomic<bool>* hold, uint32_t at, SEM_ID reached)
        : MathMeasTokenCodeBody(THREADED_CODE), samples_(samples), hold_(hold), at_(at), reached_(reached)
    {
    }
    // Clones share the counter, the flag and the semaphore, so the test sees the work of whichever
    // copy is executed.
    MathMeasTokenCodeBody* clone() override { return new HeldSampleCounter(samples_, hold_, at_, reached_); }
    size_t howbig() override { return sizeof(HeldSampleCounter); }
    SnipletContext& scThreaded(SnipletContext& c) override
    {
        // The flag is touched only at the chosen sample, and the exchange clears it on the first
        // arrival. The second run therefore passes the same sample without stopping.
        if (c.ulSampleIndex == at_ && hold_->exchange(false)) {
            semGive(reached_);
            // A busy loop instead of a kernel wait, so the signal has to interrupt code that is
            // computing.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < end) {
            }
        }
        // Counted after the hold, so the held sample is missing from an interrupted run: samples 0
        // to 499999 give 500000, which equals the index held at.
        samples_->fetch_add(1, std::memory_order_relaxed);
        return c;
    }

private:
    std::atomic<uint32_t>* samples_;
    std::atomic<bool>* hold_;
    uint32_t at_;
    SEM_ID reached_;
};

// The executor sets its jump point after initialising, is interrupted at the middle sample, and
// then runs the same program with the same environment manager again. A full count in the second
// run shows that no position or state of the abandoned run was carried over.
TEST_F(ExecutionGlue, AProgramInterruptedInsideAMillionSampleThreadedRunRunsWholeAfterwards)
{
    constexpr uint32_t kSamples = 1000000, kHeldAt = kSamples / 2;
    std::atomic<uint32_t> samples{0};
    std::atomic<bool> hold{true};
    SEM_ID reached = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    MathMeas_RTL_Data program;
    program.MathMeas_SetTargets(5);
    program.MathMeas_SetTargetNumberOfDimensions(1);
    program.MathMeas_SetTargetRecordLength(kSamples, 0);
    program.MathMeas_SetNumberOfCodeBlocks(1);
    MathMeas_RTL_Data::CodeGenInfo* info = program.MathMeas_FetchCodeGenInfo(0);
    info->usExecutionMode = 1;
    info->usDepth = 1;
    info->usCodeGeneratorIds[0] = prototypes.add(new HeldSampleCounter(&samples, &hold, kHeldAt, reached));
    MathMeasCodeBlockPool* pool = setupFreeCodeBlockList();
    MathMeasCodeBlockList* list = fetchCodeBlockList(&program, pool);
    WfmFacade target;
    target.createSingleWfmList(2, 64);
    std::vector<char> bytes(64);
    target.layOutCurveBuffers(bytes.data(), 64);
    const int32_t slots[1] = {0};
    const uint32_t wfms[1] = {0};
    MathMeasEnvMgr* envMgr = createEnvMgr();
    int16_t allocated = 0;
    std::atomic<bool> interrupted{false}, firstRunEnded{false};
    std::atomic<uint32_t> firstRun{0}, secondRun{0};
    // Starts at -1, so the 0 checked later can only come from the second run.
    std::atomic<int32_t> secondStatus{-1};
    std::function<void()> executor = [&] {
        auto* context = static_cast<sigjmp_buf*>(executorSetupForInterruption());
        mathmeas_Execution_Init(&program, nullptr, list, nullptr);
        // Initialisation lies before the jump point and is not repeated after the signal. What
        // changes between here and the jump is kept in objects outside this function, because its
        // own modified locals would have no defined value afterwards.
        if (sigsetjmp(*context, 1) == 0) {
            mathmeas_Execution(0, 5, slots, wfms, &target, envMgr, nullptr, list, &program, nullptr, &allocated);
            firstRunEnded = true;
        } else {
            interrupted = true;
        }
        // Reads and clears in one step, so the second run is counted from 0.
        firstRun = samples.exchange(0);
        secondStatus =
            mathmeas_Execution(0, 5, slots, wfms, &target, envMgr, nullptr, list, &program, nullptr, &allocated);
        secondRun = samples.load();
        mathmeas_Acq_Term_Execution(&target, envMgr, nullptr, list, &program, nullptr);
        // After an interruption the signal has already taken the entry out and this does nothing;
        // it matters if the first run ended normally.
        deleteExecutorSetjmpTableEntries();
    };
    const TASK_ID tid = fwtest::spawnFunction("tHeldRun", &executor);
    ASSERT_NE(tid, ERROR);
    // Waiting for the held sample makes sure the signal lands inside the threaded block and not
    // before or after it.
    ASSERT_EQ(semTake(reached, sysClkRateGet() * 60), OK) << "the run never reached its middle";
    EXPECT_EQ(executorSendVxWorksDieSignal(tid), 0);
    ASSERT_EQ(vxsimTaskWait(tid, 120000), 0);
    EXPECT_TRUE(interrupted.load());
    EXPECT_FALSE(firstRunEnded.load()) << "the interruption ended the run inside its threaded block";
    EXPECT_EQ(firstRun.load(), kHeldAt);
    EXPECT_EQ(secondStatus.load(), 0);
    EXPECT_EQ(secondRun.load(), kSamples) << "the next run computes every sample";
    EXPECT_EQ(executorInterruptEntryIndex(tid), -1);
    deleteEnvMgr(envMgr);
    deleteCodeBlockList(pool, list);
    EXPECT_EQ(mathCodeBlockListsOut(pool), 0);
    delete pool;
    semDelete(reached);
}

// A global, because the registered routine is a plain function without arguments and has no other
// way to report.
int timeoutsSeen = 0;
void onTimeout() { ++timeoutsSeen; }

TEST_F(ExecutionGlue, ATimeOutResetsTheManagerToItsBaseEnvironmentAndRunsTheRegisteredRoutine)
{
    MathMeasEnvMgr* envMgr = createEnvMgr();
    // The counter keeps its value across time-outs, so the check looks for an increase of one.
    const int32_t before = mathTimeoutCount();
    // The routine is registered in the base environment, which an APPLY scope's
    // copy left current by the abandoned read hides.
    const_cast<MathMeas_Environment&>(mathEnvMgrEnvironment(envMgr)).setImmedOrSnapTimeout(&onTimeout);
    MathMeas_Environment_Manager& m = mathEnvMgrManager(envMgr);
    ASSERT_NE(m.createNewEnvironment(), nullptr);
    // The copy's routine is removed, so a time-out that used the current environment would call
    // nothing and timeoutsSeen would stay 0.
    m.fetchCurrentEnvironment()->setImmedOrSnapTimeout(nullptr);
    // Confirms that the copy is current; otherwise the return to entry 0 would be true without any
    // reset.
    ASSERT_NE(m.currentEntry(), &m.entry(0));
    mathmeas_TimeoutOfImmedOrSnap(envMgr);
    EXPECT_EQ(m.currentEntry(), &m.entry(0));
    EXPECT_EQ(timeoutsSeen, 1) << "the base environment's routine ran";
    EXPECT_EQ(mathTimeoutCount(), before + 1);
    deleteEnvMgr(envMgr);
}

}  // namespace
