// Task variables: each task that adds a variable reads and writes a value of its
// own; everyone else reads the variable itself.
#include "taskVarLib.h"

#include <gtest/gtest.h>

#include <atomic>

#include "vxsim.h"

namespace {

constexpr int kBound = 30000;

// Task variables are keyed by this address. The value 7 must survive every private write in the
// test.
intptr_t shared = 7;
std::atomic<intptr_t> seenInTask{0};
std::atomic<intptr_t> seenAfterDelete{0};
std::atomic<int> addTwice{0};

void privateUser(_Vx_usr_arg_t value)
{
    taskVarAdd(0, &shared);
    // The variable is already added for this task, so the second add is expected to return ERROR.
    addTwice = taskVarAdd(0, &shared);
    taskVarSet(0, &shared, value);
    seenInTask = taskVarGet(0, &shared);
    taskVarDelete(0, &shared);
    seenAfterDelete = taskVarGet(0, &shared);
}

TEST(TaskVar, ATasksOwnValueHidesNeitherTheVariableNorOtherTasksValues)
{
    // Two tasks in turn with different values: the second would read a leftover if the private
    // value of the first, 41, had outlived it.
    for (intptr_t value : {intptr_t{41}, intptr_t{-3}}) {
        TASK_ID tid = taskSpawn("tVar", 100, 0, 8000, privateUser, value);
        ASSERT_NE(tid, ERROR);
        ASSERT_EQ(vxsimTaskWait(tid, kBound), 0);
        EXPECT_EQ(seenInTask.load(), value);
        EXPECT_EQ(addTwice.load(), ERROR);
        EXPECT_EQ(seenAfterDelete.load(), 7) << "after delete the task reads the variable";
        EXPECT_EQ(shared, 7);
        // The test thread has added nothing yet, so its read goes to the variable itself.
        EXPECT_EQ(taskVarGet(0, &shared), 7);
    }
    // The caller's own value, and the failures without one.
    EXPECT_EQ(taskVarSet(0, &shared, 1), ERROR);
    EXPECT_EQ(taskVarDelete(0, &shared), ERROR);
    ASSERT_EQ(taskVarAdd(0, &shared), OK);
    EXPECT_EQ(taskVarGet(0, &shared), 7) << "the private value starts as the variable's";
    // Changes the caller's private value from 7 to 99; the variable read directly stays 7.
    EXPECT_EQ(taskVarSet(0, &shared, 99), OK);
    EXPECT_EQ(taskVarGet(0, &shared), 99);
    EXPECT_EQ(shared, 7);
    EXPECT_EQ(taskVarCount(0), 1);
    // Removes the private value again, so the test thread is left without task variables.
    EXPECT_EQ(taskVarDelete(0, &shared), OK);
    EXPECT_EQ(taskVarCount(0), 0);
    EXPECT_EQ(taskVarAdd(0x7FFFFFF0, &shared), ERROR) << "no such task";
}

}  // namespace
