// The registry of running command processors and its events, the re-entrant lock,
// the framework's assertion routine and the trigger and reset hooks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "hostlink/gpib/grammar_stubs.h"
#include "hostlink/gpib/opc_state_machine.h"
#include "hostlink/gpib/semaphore_srun.h"
#include "remote/parser/status_handler_srun.h"
#include "opc_driver_fixture.h"
#include "remote/commands/gpib_misc.h"
#include "taskLib.h"
#include "vxsim.h"

namespace {

// Upper limit in milliseconds for a wait on a task that is expected to end, so a hang fails the
// test instead of stalling the run.
constexpr int kBoundMs = 20000;

// Shared between the test and the task it spawns, and it lives on the test's stack, so the test
// waits for that task to end before it returns. The flags are atomic because one task polls what
// the other writes.
struct Contender {
    SemaphoreSrun* lock;
    std::atomic<int> trying{0};
    std::atomic<int> acquired{0};
};

// The order of the two flags carries the meaning: trying is set before the call that may block and
// acquired only after it, so trying 1 with acquired 0 means the task is at the lock or about to
// reach it.
void contend(Contender* c)
{
    c->trying = 1;
    c->lock->lock();
    c->acquired = 1;
    c->lock->unlock();
}

TEST(SemaphoreSrun, TakenTwiceByOneTaskItMustBeGivenTwiceBeforeAnotherGetsIt)
{
    SemaphoreSrun lock;
    lock.lock();
    lock.lock();
    EXPECT_EQ(lock.getLockCount(), 2);
    Contender c{&lock};
    TASK_ID other = taskSpawn("tContend", 100, 0, 0, contend, reinterpret_cast<intptr_t>(&c));
    ASSERT_TRUE(eventually([&] { return c.trying.load() == 1; }));
    // The count goes from 2 to 1, so this task still owns the lock and the contender stays
    // blocked.
    lock.unlock();
    EXPECT_EQ(lock.getOwner(), taskIdSelf());
    // Here the timeout is the expected result: -1 means the contender was still running after 100
    // ms, so a passing run spends that time here.
    EXPECT_EQ(vxsimTaskWait(other, 100), -1) << "one release of two lets nobody in";
    EXPECT_EQ(c.acquired.load(), 0);
    lock.unlock();
    ASSERT_EQ(vxsimTaskWait(other, kBoundMs), 0);
    EXPECT_EQ(c.acquired.load(), 1);
    // The contender gave the lock back before it ended, and an owner of 0 stands for a free lock.
    EXPECT_EQ(lock.getOwner(), 0);
}

void failInTask(std::atomic<int>* after)
{
    abortSrun("count > 0", "parser.cpp", 42);
    *after = 1;   // never reached
}

TEST(AbortSrun, EndsTheCallingTaskOnlyWithStatusOne)
{
    std::atomic<int> after{0};
    // Capture starts before the spawn because the message is written by the other task, which may
    // run at once.
    testing::internal::CaptureStderr();
    TASK_ID t = taskSpawn("tAbort", 100, 0, 0, failInTask, reinterpret_cast<intptr_t>(&after));
    ASSERT_EQ(vxsimTaskWait(t, kBoundMs), 0);
    const std::string written = testing::internal::GetCapturedStderr();
    // Starts at a value other than 1, so the 1 checked below can only come from the task's exit
    // status.
    int status = -1;
    ASSERT_TRUE(vxsimTaskExitStatus(t, &status));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(after.load(), 0);
    EXPECT_NE(written.find("assert failed: count > 0, file parser.cpp, line 42\n"), std::string::npos)
        << written;
    // This process, and the test with it, goes on.
    EXPECT_EQ(taskIdVerify(taskIdSelf()), OK);
}

TEST(Registry, PowerOnReachesEveryProcessorRegisteredAtThatMoment)
{
    // Two channels stay registered across the event, one leaves before it and one joins after it;
    // only the first two may receive it.
    TestChannel first, second, gone, later;
    GpibParser* n1 = gpibRegisterParser(&first.processor, &first.driver);
    GpibParser* n2 = gpibRegisterParser(&second.processor, &second.driver);
    GpibParser* n3 = gpibRegisterParser(&gone.processor, &gone.driver);
    gpibUnregisterParser(n3);
    gpibReportPowerOnEvent();
    GpibParser* n4 = gpibRegisterParser(&later.processor, &later.driver);
    EXPECT_EQ(first.events(), std::vector<int32_t>{kEventPowerOn});
    EXPECT_EQ(second.events(), std::vector<int32_t>{kEventPowerOn});
    EXPECT_TRUE(gone.events().empty());
    EXPECT_TRUE(later.events().empty());

    // A walk sees the registered nodes in order of registration.
    std::vector<CPSrun*> seen;
    // The registry stays locked for the whole walk, since each step starts from the node before it
    // and that node must not be unregistered meanwhile. A null argument starts the walk and a null
    // result ends it.
    gpibLockParserRegistry();
    for (GpibParser* p = gpibGetNextParser(nullptr); p != nullptr; p = gpibGetNextParser(p))
        seen.push_back(p->processor);
    gpibUnlockParserRegistry();
    EXPECT_EQ(seen, (std::vector<CPSrun*>{&first.processor, &second.processor, &later.processor}));

    // gpibReportEvent carries the detail text.
    gpibReportEvent(&first.processor, &first.driver, 472, "speed");
    EEInfoSrun info;
    // As in the other reads of the queue here, syncQueueSESR comes before getEvent. The power-on
    // event was already taken by events() above, so 472 is the next one out.
    first.processor.getStatusHandler()->syncQueueSESR(&first.driver);
    first.processor.getStatusHandler()->getEvent(info, &first.driver);
    EXPECT_EQ(info.errorCode(), 472);
    EXPECT_STREQ(info.secondaryString(), "speed");

    // The block reader marks the first processor that runs on its driver.
    gpibStartAsynchXfer(&second.driver);
    EXPECT_EQ(second.processor.suppressFlag, TrueSrun);
    EXPECT_EQ(first.processor.suppressFlag, FalseSrun);
    for (GpibParser* n : {n1, n2, n4})
        gpibUnregisterParser(n);
}

TEST(Registry, ProcessorArrayHoldsThreeEntries)
{
    TestChannel port;
    EXPECT_EQ(setCPpointer(1, &port.processor), 1);
    EXPECT_EQ(getCPpointer(1), &port.processor);
    // The valid indexes are 0 to 2, so 3 is the first one past the end; it and a negative index
    // give null.
    EXPECT_EQ(getCPpointer(3), nullptr);
    EXPECT_EQ(getCPpointer(-1), nullptr);
    // Clears the entry before port goes out of scope, or the array would keep a pointer to a
    // destroyed processor.
    EXPECT_EQ(setCPpointer(1, nullptr), 1);
}

// Channel tasks that come and go while events are reported.
constexpr int kChurners = 4;
constexpr int kReports = 30;   // two reporters, two events each: 120 fit a queue of 128
std::atomic<int> stopChurn{0};
std::atomic<long> churned{0};

// The channel outlives each of its registrations: the node is taken out again before the loop can
// end and destroy the channel.
void churn(int)
{
    TestChannel channel;
    while (stopChurn.load() == 0) {
        GpibParser* node = gpibRegisterParser(&channel.processor, &channel.driver);
        // Gives up the processor while the node is registered, so a reporter can walk the registry
        // with this node in it.
        taskDelay(0);
        gpibUnregisterParser(node);
        // Empties the channel's queue on each pass, so events met while registered do not pile up
        // over the run.
        channel.events();
        ++churned;
    }
}

void report(OpcStateMachine* machine)
{
    for (int k = 0; k < kReports; ++k) {
        gpibReportPowerOnEvent();
        machine->setOpcEnableStatusBit(1);
    }
}

TEST(Registry, EventsWhileChannelsRegisterAndUnregisterReachEveryStayingProcessor)
{
    gpibOpcInit();
    // With all operations complete, an arming of the status bit in report() has nothing left to
    // wait for.
    OpcHandler->setAllOperationsComplete();
    TestChannel staying[3];
    GpibParser* nodes[3];
    for (int k = 0; k < 3; ++k)
        nodes[k] = gpibRegisterParser(&staying[k].processor, &staying[k].driver);
    stopChurn = 0;
    churned = 0;
    TASK_ID churners[kChurners];
    for (int k = 0; k < kChurners; ++k)
        churners[k] = taskSpawn("tChurn", 100, 0, 0, churn, k);
    // The reports start only once registering and unregistering is well under way, and the
    // churners are stopped only after both reporters have ended, so every report meets a changing
    // registry.
    ASSERT_TRUE(eventually([] { return churned.load() > 100; }));
    TASK_ID reporters[2];
    for (TASK_ID& r : reporters)
        r = taskSpawn("tReport", 100, 0, 0, report, reinterpret_cast<intptr_t>(OpcHandler));
    for (TASK_ID r : reporters)
        ASSERT_EQ(vxsimTaskWait(r, kBoundMs * 3), 0);
    stopChurn = 1;
    for (TASK_ID c : churners)
        ASSERT_EQ(vxsimTaskWait(c, kBoundMs), 0);

    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        std::vector<int32_t> codes = staying[k].events();
        long powerOn = 0, complete = 0;
        for (int32_t c : codes) {
            // Each comparison adds 0 or 1, so one pass counts both kinds of event.
            powerOn += c == kEventPowerOn;
            complete += c == kEventOperationComplete;
        }
        EXPECT_EQ(powerOn, 2 * kReports);
        // Two reporters arm *OPC; an arming may find the other's already fired, so
        // each arming gives exactly one event.
        EXPECT_EQ(complete, 2 * kReports);
        // Both counts are 2 * 30 = 60, so the queue must hold exactly 120 codes; an event of
        // another kind would make it longer.
        EXPECT_EQ(codes.size(), static_cast<size_t>(powerOn + complete));
        gpibUnregisterParser(nodes[k]);
    }
}

int triggerRuns = 0;

void countTrigger(CPSrun*, GenericDriverSrun*, const char*, const char*, ParseStatusSrun& status)
{
    // Counts the commands that really ran. Setting success afterwards lets the rest of the trigger
    // text go on.
    ++triggerRuns;
    status.setSuccess();
}

TEST(TriggerHook, RunsTheDefinedTriggerTextAndReportsItsErrorUntilResetClearsIt)
{
    ParseTreeSrun tree;
    ASSERT_TRUE(tree.addHeader("ACQuire:STATE", countTrigger));
    OpcDriver driver;
    CPSrun processor(&tree, 0, nullptr, nullptr, 0, 0);
    StatusHandlerSrun* handler = processor.getStatusHandler();
    ParseStatusSrun status;

    // In the second case the first command runs, the unknown header raises its event, and the
    // valid command behind it is skipped, which gives 1 run instead of 2.
    struct Case {
        const char* ddt;
        int runs;
        std::vector<int32_t> events;
    };
    const Case cases[] = {
        {"ACQUIRE:STATE 1;:acquire:state 0", 2, {}},
        {"ACQUIRE:STATE 1;NOSUCH:HEADER;ACQUIRE:STATE 0", 1, {kEventUndefinedHeader}},
        {"9bad", 0, {110}},   // illegal leading character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ddt);
        // Zeroes the whole buffer first, so nothing of a longer earlier text remains behind the
        // new terminator.
        std::memset(GpibMisc_ddtCmd, 0, kDdtCmdSize);
        std::strcpy(GpibMisc_ddtCmd, c.ddt);
        triggerRuns = 0;
        GETActionSrun(&processor, &driver, status);
        EXPECT_EQ(triggerRuns, c.runs);
        EXPECT_EQ(status.isError(), !c.events.empty());
        std::vector<int32_t> codes;
        EEInfoSrun info;
        handler->syncQueueSESR(&driver);
        // Reads until the queue reports itself empty, which also leaves it empty for the next
        // case.
        for (handler->getEvent(info, &driver); info.errorCode() != kEventQueueEmpty;
             handler->getEvent(info, &driver))
            codes.push_back(info.errorCode());
        EXPECT_EQ(codes, c.events);
    }

    // A text that fills all 256 bytes has no terminator: it ends at the buffer.
    std::memset(GpibMisc_ddtCmd, 'A', kDdtCmdSize);
    GETActionSrun(&processor, &driver, status);
    EXPECT_TRUE(status.isError());
    handler->syncQueueSESR(&driver);
    EXPECT_EQ(handler->numEvents(), 1);
    EEInfoSrun taken;
    // Takes the one event out, so the count of 0 at the end of the test speaks only for the empty
    // text.
    handler->getEvent(taken, &driver);

    // A text that would raise an error if it were still run, so a reset that failed to clear it
    // would show up below.
    std::strcpy(GpibMisc_ddtCmd, "NOSUCH:HEADER");
    RSTActionSrun(&processor);
    for (char c : GpibMisc_ddtCmd)
        ASSERT_EQ(c, 0);
    triggerRuns = 0;
    GETActionSrun(&processor, &driver, status);
    // The status still held the error of the overlong text, so success here shows that an empty
    // trigger text sets it anew.
    EXPECT_EQ(status.state(), ParseStatusSrun::SuccessSrun);
    EXPECT_EQ(triggerRuns, 0);
    handler->syncQueueSESR(&driver);
    EXPECT_EQ(handler->numEvents(), 0) << "an empty text reports nothing";
}

}  // namespace
