// The assertion handler: what it suspends, what it records, and that a resumed
// failing task ends alone.
#include "platform/sys_assert.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "diagnostics/event_logger.h"
#include "hostlink/gpib/gpib_control_layer.h"
#include "paramdb/tmgr_task_ids.h"
#include "platform/stop_stress.h"
#include "platform/sys_log.h"
#include "remote/commands/slow_tmgr_tick_seen.h"
#include "ramDrv.h"
#include "run_in_task.h"
#include "vxfs.h"

namespace {

// The order is shared: kRoleNames, beats, passedAssertion and tids are indexed by it, and
// expectStopped covers its first three values, so the tasks with registered ids must stay in
// front.
enum Role { GpibReader, Tmgr, TmgrDbSave, Worker, ShellCall, RoleCount };
const char* const kRoleNames[RoleCount] = {"gpibReader", "tmgr", "tmgrDBSave", "worker", "tShellCall"};

// -1 matches no role, so every task keeps passing its assertion until a test stores a role here.
std::atomic<int> failingRole{-1};
std::atomic<long> beats[RoleCount];
std::atomic<bool> passedAssertion[RoleCount];

_Vx_usr_arg_t stressTask(_Vx_usr_arg_t role, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                         _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                         _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    for (;;) {
        SYS_ASSERT(failingRole != role);
        if (failingRole == role)
            passedAssertion[role] = true;
        ++beats[role];
        // Paces the loop at about one beat a tick and gives a requested suspension the kernel call
        // at which it takes hold.
        taskDelay(1);
    }
}

// A new "/nvram" disk in a data root of the test's own, where the event log lives.
std::string tempDir()
{
    const char* base = std::getenv("MVL_TEST_TMP");
    std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") /
                                ("sys_assert_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The cases of one table-driven test share this path, so the previous case's disk image has to
    // go first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    vxfsResetDevices();
    vxfsSetDataRoot(dir.string());
    // EXPECT, not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. The null address makes the RAM driver allocate the disk: 254 blocks of 512 bytes.
    EXPECT_NE(dosFsMkfs("/nvram", ramDevCreate(nullptr, 512, 254, 254, 0)), nullptr);
    return "/nvram/";
}

class AssertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        semInitForQueueCheckLogMsg();
        failingRole = -1;
        for (int r = 0; r < RoleCount; ++r) {
            beats[r] = 0;
            passedAssertion[r] = false;
        }
    }

    // Tasks are deleted before the logger, since a failing assertion in one of them is recorded
    // there.
    void TearDown() override
    {
        for (TASK_ID& tid : tids) {
            if (tid != 0 && tid != ERROR)
                taskDelete(tid);
            // The table test calls TearDown itself and the framework calls it once more; a zero id
            // keeps that second call from deleting a task twice.
            tid = 0;
        }
        // Ids left over would point the next case's stopStress at deleted tasks.
        gpibReader_taskId = TmgrTaskId = TmgrDbSaveTaskId = 0;
        slowTmgrTickSeen = 0;
        delete EventLoggerPtr;
        EventLoggerPtr = nullptr;
    }

    void makeEventLogger() { EventLoggerPtr = new EventLogger(tempDir().c_str()); }

    // Call this while failingRole is still -1: a task that asserts on its first pass never beats,
    // and the wait at the end would not finish. With registerIds false the three ids stay 0.
    void startTasks(bool registerIds)
    {
        for (int r = 0; r < RoleCount; ++r)
            tids[r] = taskSpawn(kRoleNames[r], 100, VX_FP_TASK, 64 * 1024, &stressTask, r);
        if (registerIds) {
            gpibReader_taskId = tids[GpibReader];
            TmgrTaskId = tids[Tmgr];
            TmgrDbSaveTaskId = tids[TmgrDbSave];
        }
        for (int r = 0; r < RoleCount; ++r)
            while (beats[r] == 0)
                taskDelay(1);
    }

    // A task is stopped once the kernel holds it (or it ended): the failing task
    // asked for every suspension before it stopped itself, and a suspension takes
    // effect at the task's next kernel call. A task not held beats on: three more
    // beats tell it runs. Either shows within a few ticks; the limit is for a loaded
    // host. A stopped task must then beat no more.
    std::array<bool, RoleCount> stoppedTasks()
    {
        long before[RoleCount];
        for (int r = 0; r < RoleCount; ++r)
            before[r] = beats[r];
        // Starts as all false, so leaving the loop below by beats or by timeout reports the task
        // as running.
        std::array<bool, RoleCount> result{};
        for (int r = 0; r < RoleCount; ++r) {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            for (;;) {
                // 1 means suspended and 0 ended; both count as stopped, while a negative result
                // means neither yet.
                if (vxsimTaskWait(tids[r], 0) >= 0) {
                    result[r] = true;
                    break;
                }
                if (beats[r] >= before[r] + 3)
                    break;
                if (std::chrono::steady_clock::now() > limit) {
                    ADD_FAILURE() << kRoleNames[r] << " neither held nor beating";
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        for (int r = 0; r < RoleCount; ++r)
            before[r] = beats[r];
        taskDelay(3);
        for (int r = 0; r < RoleCount; ++r)
            if (result[r]) {
                EXPECT_EQ(before[r], beats[r]) << kRoleNames[r] << " held but beating";
            }
        return result;
    }

    TASK_ID tids[RoleCount] = {};
    fwtest::LogCapture log;
};

// The macro turns the condition into text as written, so renaming either operand in stressTask
// needs the same change here. The line number is left open so that edits above the assertion do
// not matter.
const std::regex kAssertionText(
    "Assertion failed: failingRole != role, file .*sys_assert_test\\.cpp, line [0-9]+\n");

struct StressCase {
    const char* what;
    int failing;
    bool registerIds;
    UINT8 slowSeen;
    bool withLogger;
    // The entry of the failing role itself is not compared.
    bool expectStopped[3];   // gpibReader, tmgr, tmgrDBSave (the failing one stops itself)
};

// Rows are best read in pairs: the first two differ only in slowSeen, and a 1 there leaves
// tmgrDBSave running.
const StressCase kStressCases[] = {
    {"other task fails", Worker, true, 0, true, {true, true, true}},
    {"slow tmgr command used", Worker, true, 1, true, {true, true, false}},
    {"tmgr fails", Tmgr, true, 0, true, {true, true, true}},
    {"gpibReader fails, slow tmgr", GpibReader, true, 1, true, {true, true, false}},
    {"tmgrDBSave fails", TmgrDbSave, true, 0, true, {true, true, true}},
    {"ids still 0", Worker, false, 0, true, {false, false, false}},
    {"no event logger yet", Tmgr, true, 0, false, {true, true, true}},
    // A mistyped call at the kernel shell stops only the shell's call task.
    {"shell call fails", ShellCall, true, 0, true, {false, false, false}},
};

TEST_F(AssertTest, SuspendsFeedersRecordsAndStopsTheFailingTask)
{
    for (const StressCase& c : kStressCases) {
        SCOPED_TRACE(c.what);
        // The framework sets up once per test, not per row, so each row does it by hand; this also
        // puts failingRole back to -1 before the tasks start.
        SetUp();
        log.clear();
        slowTmgrTickSeen = c.slowSeen;
        if (c.withLogger)
            makeEventLogger();
        startTasks(c.registerIds);

        failingRole = c.failing;
        // This wait also orders the checks below: __assert stops the feeders, records the event
        // and queues the message before it suspends its caller. A failure here skips the remaining
        // rows.
        ASSERT_EQ(1, vxsimTaskWait(tids[c.failing], 3000)) << "failing task not suspended";
        EXPECT_TRUE(taskIsSuspended(tids[c.failing]));
        auto stopped = stoppedTasks();
        for (int r = 0; r < 3; ++r) {
            if (r != c.failing) {
                EXPECT_EQ(c.expectStopped[r], stopped[r]) << kRoleNames[r];
            }
        }
        EXPECT_FALSE(passedAssertion[c.failing]);

        // The kernel log gets the text alone (it ends in its own newline).
        auto lines = log.lines();
        ASSERT_EQ(1u, lines.size());
        // The text brings one newline and the handler's "%s\n" adds another; substr drops only the
        // added one.
        EXPECT_TRUE(std::regex_match(lines[0].substr(0, lines[0].size() - 1), kAssertionText))
            << lines[0];
        EXPECT_EQ('\n', lines[0].back());

        if (c.withLogger) {
            ASSERT_EQ(1, EventLoggerPtr->numberOfLogEntries());
            const EveLogEvent& e = EventLoggerPtr->logEntryAt(0);
            // For the worker this begins " (worker): Assertion failed: ". It is cut to the size of
            // the record's text field, and strnlen below allows for a full field without a
            // terminating null.
            std::string expected = (std::string(" (") + kRoleNames[c.failing] + "): " +
                                    lines[0].substr(0, lines[0].size() - 1))
                                       .substr(0, EVENT_LOG_TEXT_BYTES);
            EXPECT_EQ(expected, std::string(e.text, strnlen(e.text, EVENT_LOG_TEXT_BYTES)));
            EXPECT_EQ(0, e.client);
            EXPECT_EQ(0, e.code);
        }
        TearDown();
    }
}

TEST_F(AssertTest, ResumedFailingTaskEndsAloneAndTheProcessGoesOn)
{
    // Without registered ids no feeder is suspended, so tmgr must still be beating at the end.
    startTasks(false);
    failingRole = Worker;
    ASSERT_EQ(1, vxsimTaskWait(tids[Worker], 3000));
    // Execution continues in __assert after its suspend call and reaches taskExit, so the task
    // ends instead of returning to its loop.
    ASSERT_EQ(OK, taskResume(tids[Worker]));
    EXPECT_EQ(0, vxsimTaskWait(tids[Worker], 3000)) << "resumed task did not end";
    EXPECT_FALSE(passedAssertion[Worker]);
    EXPECT_FALSE(stoppedTasks()[Tmgr]);
    // The task has already ended, so TearDown must not delete it.
    tids[Worker] = 0;
}

TEST_F(AssertTest, ExceptionStopsFeedersButNotTheFaultingTaskAndLogsOnlyTheEvent)
{
    makeEventLogger();
    startTasks(true);
    log.clear();

    // Called from the test itself, with tmgr merely named as the faulting task. No assertion fails
    // here, so tmgr beating on shows that the call spares the task it is given, even one with a
    // registered id.
    stopStressForException(tids[Tmgr]);

    auto stopped = stoppedTasks();
    EXPECT_TRUE(stopped[GpibReader]);
    EXPECT_TRUE(stopped[TmgrDbSave]);
    EXPECT_FALSE(stopped[Tmgr]);
    EXPECT_FALSE(stopped[Worker]);
    EXPECT_TRUE(log.lines().empty());
    ASSERT_EQ(1, EventLoggerPtr->numberOfLogEntries());
    EXPECT_STREQ(" Exception in task tmgr", EventLoggerPtr->logEntryAt(0).text);
}

}  // namespace
