// Per-task memory partitions: refused registrations, a registered task's own
// partition of the registered size from the system memory, none for other tasks,
// and the partition handed on to the next task of the same name.
#include "memLib.h"
#include "taskMemLib.h"
#include "vxsim.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<PART_ID> seen{nullptr};

_Vx_usr_arg_t recordPartition(_Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                              _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                              _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    seen = taskMemPartIdGet(0);
    return 0;
}

PART_ID partitionOfTask(const char* name)
{
    seen = reinterpret_cast<PART_ID>(-1);
    TASK_ID tid = taskSpawn(name, 100, 0, 32 * 1024, &recordPartition);
    EXPECT_NE(ERROR, tid);
    EXPECT_EQ(0, vxsimTaskWait(tid, 5000));
    return seen;
}

TEST(TaskMemLib, RefusesBadAndRepeatedRegistrations)
{
    EXPECT_EQ(ERROR, taskMemLibAddTask(nullptr, 4096));
    EXPECT_EQ(ERROR, taskMemLibAddTask("", 4096));
    EXPECT_EQ(ERROR, taskMemLibAddTask("tZero", 0));
    EXPECT_EQ(OK, taskMemLibAddTask("tTwice", 0x4000));
    EXPECT_EQ(ERROR, taskMemLibAddTask("tTwice", 0x8000));
    EXPECT_EQ(0x4000u, taskMemLibSizeGet("tTwice"));
    EXPECT_EQ(0u, taskMemLibSizeGet("tNever"));
}

TEST(TaskMemLib, RegisteredTaskGetsItsOwnPartitionFromSystemMemory)
{
    ASSERT_EQ(OK, taskMemLibAddTask("tOwnPart", 0x20000));
    int sysBefore = memPartFindMax(memSysPartId);
    PART_ID part = partitionOfTask("tOwnPart");
    ASSERT_NE(nullptr, part);
    int max = memPartFindMax(part);
    EXPECT_GT(max, 0x20000 - 256);
    EXPECT_LE(max, 0x20000);
    EXPECT_LE(memPartFindMax(memSysPartId), sysBefore - 0x20000);
    void* p = memPartAlloc(part, 1000);
    EXPECT_NE(nullptr, p);
    memPartFree(part, static_cast<char*>(p));

    EXPECT_EQ(nullptr, partitionOfTask("tNoPart"));
    // The next task of that name takes the same partition over.
    int sysAfter = memPartFindMax(memSysPartId);
    EXPECT_EQ(part, partitionOfTask("tOwnPart"));
    EXPECT_EQ(sysAfter, memPartFindMax(memSysPartId));
}

TEST(TaskMemLib, SystemAllocatorServesFromSystemMemoryWhateverTheTaskPartition)
{
    ASSERT_EQ(OK, taskMemLibAddTask("tSysAlloc", 0x8000));
    std::atomic<void*> block{nullptr};
    static std::atomic<void*>* out;
    out = &block;
    TASK_ID tid = taskSpawn("tSysAlloc", 100, 0, 32 * 1024,
                            [](_Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                               _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                               _Vx_usr_arg_t) -> _Vx_usr_arg_t {
                                *out = taskMemLibAllocFromSystem(0x10000);
                                return 0;
                            });
    ASSERT_NE(ERROR, tid);
    ASSERT_EQ(0, vxsimTaskWait(tid, 5000));
    ASSERT_NE(nullptr, block.load());
    // Larger than the task's partition, and a block of the system partition.
    unsigned long size = 0;
    BOOL isFree = TRUE;
    ASSERT_EQ(OK, memPartBlockInfoGet(memSysPartId, static_cast<char*>(block.load()), &size, &isFree));
    EXPECT_GE(size, 0x10000u);
    EXPECT_FALSE(isFree);
    EXPECT_EQ(OK, taskMemLibFreeToSystem(block.load()));
    // Free again, or merged into a free neighbour.
    isFree = FALSE;
    const STATUS after = memPartBlockInfoGet(memSysPartId, static_cast<char*>(block.load()), &size, &isFree);
    EXPECT_TRUE(after == ERROR || isFree);
    EXPECT_EQ(nullptr, taskMemLibAllocFromSystem(0xFFFFFFF0u));
}

}  // namespace
