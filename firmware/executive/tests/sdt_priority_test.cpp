// Process tasks take their scheduling priorities once running: executors 105 and net
// managers 115 on the POSIX scale, which the task list shows as kernel priorities.
#include "executive/sdt_priority.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "run_in_task.h"
#include "semLib.h"
#include "taskLib.h"
#include "tickLib.h"

namespace {

// The task list's line of the task named `name`, or "".
std::string taskListLine(const std::string& name)
{
    testing::internal::CaptureStdout();
    i();
    std::string list = testing::internal::GetCapturedStdout();
    size_t at = list.find("\n" + name + " ");
    if (at == std::string::npos) return "";
    size_t end = list.find('\n', at + 1);
    return list.substr(at + 1, end - at - 1);
}

TEST(SdtPriority, ExecutorsAndNetManagersShowKernelPriorities150And140)
{
    struct Case {
        const char* taskName;
        void (*setPriority)();
        int kernelPriority;
    };
    const Case cases[] = {
        {"aAcqExecutor", sdtSetExecutorDefaultPriority, 150},
        {"aAcqNetMgr", sdtSetNetMgrDefaultPriority, 140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taskName);
        SEM_ID release = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
        SEM_ID set = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
        // Spawned as every process task is, at kernel priority 100.
        std::function<void()> body = [&] {
            c.setPriority();
            semGive(set);
            semTake(release, WAIT_FOREVER);
        };
        TASK_ID tid = fwtest::spawnFunction(c.taskName, &body, 100);
        ASSERT_NE(tid, ERROR);
        // A failed change would suspend the task in its assertion.
        ASSERT_EQ(semTake(set, 30 * sysClkRateGet()), OK);

        int priority = -1;
        ASSERT_EQ(taskPriorityGet(tid, &priority), OK);
        EXPECT_EQ(priority, c.kernelPriority);
        std::string line = taskListLine(c.taskName);
        EXPECT_NE(line.find(" " + std::to_string(c.kernelPriority) + " "), std::string::npos)
            << line;

        semGive(release);
        EXPECT_EQ(vxsimTaskWait(tid, 10000), 0);
        semDelete(release);
        semDelete(set);
    }
}

}  // namespace
