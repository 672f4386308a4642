// The service group's pieces outside the command processor: the password
// settings as the environment gives them, and the task that hands a line to the
// kernel shell (one at a time, under the shell lock, dropped after 360 ticks).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/tests/run_in_task.h"
#include "remote/commands/backdoor.h"
#include "shellLib.h"
#include "taskLib.h"
#include "vxsim.h"

namespace {

TEST(BackdoorSettings, KeywordAndAlternativePasswordFromTheEnvironment)
{
    struct Row {
        const char* keyword;       // null: unset
        const char* alternative;   // null: unset
        const char* wantKeyword;
        const char* wantAlternative;
    } rows[] = {
        {nullptr, nullptr, "MELVOK", "QWOMP"},
        {"SERVICE", "Secret 1", "SERVICE", "Secret 1"},
        {"", "", "", ""},                                   // emptied: none
        {"melvok", nullptr, "", "QWOMP"},                    // lower case is refused
        {"MELVOK1", nullptr, "", "QWOMP"},                   // so is a digit
        {"ABCDEFGHIJKLMNOPQRST", nullptr, "ABCDEFGHIJKLMNOPQRST", "QWOMP"},
        {"ABCDEFGHIJKLMNOPQRSTU", nullptr, "", "QWOMP"},     // 21 letters
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.keyword ? r.keyword : "(unset)") + " / " +
                     (r.alternative ? r.alternative : "(unset)"));
        if (r.keyword)
            setenv("MVL_SERVICE_KEYWORD", r.keyword, 1);
        else
            unsetenv("MVL_SERVICE_KEYWORD");
        if (r.alternative)
            setenv("MVL_USER_ALT_PASSWORD", r.alternative, 1);
        else
            unsetenv("MVL_USER_ALT_PASSWORD");
        backdoorLoadSettings();
        EXPECT_STREQ(r.wantKeyword, backdoorServiceKeyword());
        EXPECT_STREQ(r.wantAlternative, backdoorUserAltPassword());
    }
    unsetenv("MVL_SERVICE_KEYWORD");
    unsetenv("MVL_USER_ALT_PASSWORD");
    backdoorLoadSettings();
}

// Stands in for rtboard's shell: records each line and whether the lock was held.
class ShellLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        vxsimSetShellInterpreter([this](const char* line) {
            std::unique_lock<std::mutex> hold(lock);
            lines.push_back(line);
            locked.push_back(vxsimShellLocked() != FALSE);
            ran.notify_all();
            held.wait(hold, [this] { return !holdLines; });
            return OK;
        });
    }
    void TearDown() override
    {
        release();
        vxsimSetShellInterpreter(nullptr);
    }

    // Spawns the task with a line as the command hands it over.
    static TASK_ID spawnLine(const char* text)
    {
        auto* line = static_cast<char*>(std::calloc(1, 128));
        std::strncpy(line, text, 127);
        return taskSpawn("sysExecTask", 50, 0, 40000, &sysExecTask, reinterpret_cast<_Vx_usr_arg_t>(line));
    }
    void release()
    {
        std::lock_guard<std::mutex> hold(lock);
        holdLines = false;
        held.notify_all();
    }
    std::vector<std::string> seen()
    {
        std::lock_guard<std::mutex> hold(lock);
        return lines;
    }

    std::mutex lock;
    std::condition_variable ran;
    std::condition_variable held;
    bool holdLines = false;
    std::vector<std::string> lines;
    std::vector<bool> locked;
    fwtest::LogCapture log;
};

TEST_F(ShellLines, LineRunsUnderTheShellLockWithoutLeadingBlanks)
{
    struct Row {
        const char* given;
        const char* executed;   // null: nothing reaches the shell
    } rows[] = {
        {"i", "i"},
        {"   \tdbmsShowParam 0x158054", "dbmsShowParam 0x158054"},
        {"# a comment", nullptr},
        {"   ", nullptr},
        {"", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.given);
        lines.clear();
        locked.clear();
        log.clear();
        const TASK_ID task = spawnLine(r.given);
        ASSERT_NE(ERROR, task);
        ASSERT_EQ(0, vxsimTaskWait(task, 10000));
        EXPECT_EQ(1, log.count(std::string("sysExecTask executing :") + r.given + ":"));
        if (r.executed == nullptr) {
            EXPECT_TRUE(seen().empty());
        } else {
            EXPECT_EQ(std::vector<std::string>{r.executed}, seen());
            EXPECT_EQ(std::vector<bool>{true}, locked);
        }
        EXPECT_FALSE(vxsimShellLocked()) << "the lock is let go";
    }
}

// A line that waits 360 ticks for the one before it is dropped, never run.
TEST_F(ShellLines, LineWaitingForTheOneBeforeIsDroppedAfter360Ticks)
{
    holdLines = true;
    const TASK_ID first = spawnLine("first");
    {
        std::unique_lock<std::mutex> hold(lock);
        ASSERT_TRUE(ran.wait_for(hold, std::chrono::seconds(10), [this] { return !lines.empty(); }));
    }
    vxsimClockManual(true);
    const TASK_ID second = spawnLine("second");
    ASSERT_NE(ERROR, second);
    // However late the task starts to wait, 360 ticks after it did it gives up.
    int rounds = 0;
    while (vxsimTaskWait(second, 20) != 0 && rounds++ < 500)
        vxsimClockAdvance(360);
    vxsimClockManual(false);
    EXPECT_EQ(0, vxsimTaskWait(second, 0)) << "the second line is still waiting";
    release();
    ASSERT_EQ(0, vxsimTaskWait(first, 10000));
    EXPECT_EQ(std::vector<std::string>{"first"}, seen());
    EXPECT_EQ(0, log.count("executing :second:"));

    // The lock was given back: the next line runs.
    const TASK_ID third = spawnLine("third");
    ASSERT_EQ(0, vxsimTaskWait(third, 10000));
    EXPECT_EQ((std::vector<std::string>{"first", "third"}), seen());
}

}  // namespace
