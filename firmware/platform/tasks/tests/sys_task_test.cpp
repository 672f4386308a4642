// Task wrappers and the horizontal-delay debug command.
#include "platform/sys_task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/dbg_hdpd.h"
#include "run_in_task.h"

namespace {

std::atomic<int> spawnedPriority{-1};
std::atomic<long> argumentSum{0};

_Vx_usr_arg_t reportPriority(_Vx_usr_arg_t a1, _Vx_usr_arg_t a2, _Vx_usr_arg_t a3,
                             _Vx_usr_arg_t a4, _Vx_usr_arg_t a5, _Vx_usr_arg_t a6,
                             _Vx_usr_arg_t a7, _Vx_usr_arg_t a8, _Vx_usr_arg_t a9,
                             _Vx_usr_arg_t a10)
{
    int p = -1;
    taskPriorityGet(taskIdSelf(), &p);
    argumentSum = a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10;
    spawnedPriority = p;
    return 0;
}

TEST(SysTaskTest, SpawnStartsAtPriority128WithAllTenArguments)
{
    TASK_ID tid = SYS_taskSpawn("tPrio", 0, 32 * 1024, &reportPriority, 1, 2, 3, 4, 5, 6, 7, 8, 9,
                                1000);
    ASSERT_NE(ERROR, tid);
    ASSERT_EQ(0, vxsimTaskWait(tid, 3000));
    EXPECT_EQ(128, spawnedPriority.load());
    EXPECT_EQ(1045, argumentSum.load());
}

TEST(SysTaskTest, FelmoraSetPriorityUsesPosixNumbering)
{
    int own = -1;
    int other = -1;
    int failed = 0;
    ASSERT_TRUE(fwtest::runInTask([&] {
        EXPECT_EQ(0, felmoraSetPriority(0, 255 - 90));
        taskPriorityGet(taskIdSelf(), &own);
        failed = felmoraSetPriority(0x7ffffff0, 100);
    }));
    std::function<void()> idle = [] { taskDelay(30); };
    TASK_ID tid = fwtest::spawnFunction("tIdle", &idle);
    EXPECT_EQ(0, felmoraSetPriority(tid, 255 - 200));
    taskPriorityGet(tid, &other);
    vxsimTaskWait(tid, 3000);

    EXPECT_EQ(90, own);
    EXPECT_EQ(200, other);
    EXPECT_EQ(-1, failed);
}

struct HdpdCase {
    const char* text;
    const char* printed;
    float value;
};

TEST(DbgSetHdpdTest, ParsesAFloatOrKeepsTheValue)
{
    const HdpdCase cases[] = {
        {"abc", "I couldn't parse that string.\n", 10.0f},
        {"2.5", "HorizDelayPosDivisor set to 2.500000\n", 2.5f},
        {" -4e1 rest", "HorizDelayPosDivisor set to -40.000000\n", -40.0f},
        {"", "I couldn't parse that string.\n", 10.0f},
        {nullptr, "I couldn't parse that string.\n", 10.0f},
    };
    for (const HdpdCase& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        HorizDelayPosDivisor = 10.0f;
        ::testing::internal::CaptureStdout();
        dbgSetHDPD(c.text);
        EXPECT_EQ(c.printed, ::testing::internal::GetCapturedStdout());
        EXPECT_EQ(c.value, HorizDelayPosDivisor);
    }
    HorizDelayPosDivisor = 10.0f;
}

}  // namespace
