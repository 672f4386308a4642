// Recursive critical sections and the access mutex's interrupt-collision report.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "intLib.h"
#include "platform/access_mutex.h"
#include "platform/atomic_word.h"
#include "platform/crit_section.h"
#include "run_in_task.h"
#include "taskLib.h"
#include "vxsim.h"
#include "wdLib.h"

using fwtest::LogCapture;
using fwtest::runInTaskState;
using fwtest::spawnFunction;

namespace {

const char* const kCollision = "Interrupt collided with accessMutex protection\n";

// Waits (bounded) until the flag is set by another task or an interrupt.
bool eventually(const std::atomic<bool>& flag)
{
    for (int i = 0; i < 300 && !flag.load(); ++i) {
        taskDelay(1);
    }
    return flag.load();
}

}  // namespace

TEST(CritSection, NestedEntriesFreeOnlyAtTheOutermostLeave)
{
    CritSection section;
    std::atomic<bool> otherIn{false};
    std::atomic<bool> otherSawHeld{false};
    std::function<void()> other = [&] {
        otherSawHeld = !section.entered();
        EXPECT_TRUE(section.enter());
        otherIn = true;
        EXPECT_TRUE(section.leave());
    };

    EXPECT_TRUE(section.enter());
    EXPECT_FALSE(section.enter());
    EXPECT_FALSE(section.enter());
    EXPECT_TRUE(section.entered());
    TASK_ID tid = spawnFunction("tWaiter", &other);

    EXPECT_FALSE(section.leave());
    taskDelay(2);
    EXPECT_FALSE(otherIn.load()) << "entered after the first leave";
    EXPECT_FALSE(section.leave());
    taskDelay(2);
    EXPECT_FALSE(otherIn.load()) << "entered after the second leave";
    EXPECT_TRUE(section.entered());
    EXPECT_TRUE(section.leave());
    EXPECT_FALSE(section.entered());
    EXPECT_TRUE(eventually(otherIn));
    EXPECT_EQ(0, vxsimTaskWait(tid, 5000));
    EXPECT_TRUE(otherSawHeld.load());
}

TEST(CritSection, ExitFreesWhateverTheNesting)
{
    CritSection section;
    section.enter();
    section.enter();
    section.enter();
    section.exit();
    EXPECT_FALSE(section.entered());
    std::atomic<bool> took{false};
    EXPECT_EQ(0, runInTaskState([&] {
                  took = section.enter();
                  section.leave();
              }));
    EXPECT_TRUE(took.load());
    EXPECT_TRUE(section.enter());   // a fresh outermost entry: the nesting was reset
    EXPECT_TRUE(section.leave());
}

TEST(CritSection, LeaveOrExitByAnotherTaskFailsTheAssertion)
{
    LogCapture log;
    CritSection section;
    section.enter();
    EXPECT_EQ(1, runInTaskState([&] { section.leave(); }));
    EXPECT_EQ(1, runInTaskState([&] { section.exit(); }));
    EXPECT_EQ(2, log.count("Assertion failed: taskIdSelf() == protectedTask.load(), file "));
    EXPECT_TRUE(section.entered());
    EXPECT_TRUE(section.leave());
}

namespace {

constexpr int kVector = 0x51;
AccessMutex* isrHandle = nullptr;   // the handle a driver keeps as a static
std::atomic<bool> isrRan{false};
std::atomic<bool> isrSawInterruptLevel{false};

void touchProtectedHardware(_Vx_usr_arg_t)
{
    isrSawInterruptLevel = intContext();
    obtainAccess(&isrHandle);
    relinquishAccess(isrHandle);
    isrRan = true;
}

// Raises the interrupt and waits until its routine has run.
void interrupt()
{
    isrRan = false;
    vxsimRaiseInterrupt(kVector);
    ASSERT_TRUE(eventually(isrRan));
    EXPECT_TRUE(isrSawInterruptLevel.load());
}

class AccessMutexTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(OK, intConnect(kVector, touchProtectedHardware, 0)); }
};

}  // namespace

TEST_F(AccessMutexTest, InterruptCollisionIsLoggedOnceAtTheOutermostRelinquish)
{
    LogCapture log;
    interrupt();   // before any task used it: nothing exists, nothing is created
    EXPECT_EQ(nullptr, isrHandle);

    obtainAccess(&isrHandle);
    ASSERT_NE(nullptr, isrHandle);
    AccessMutex* created = isrHandle;
    EXPECT_EQ(2u, isrHandle->collisionState);
    obtainAccess(&isrHandle);   // nested
    EXPECT_EQ(created, isrHandle);
    interrupt();
    EXPECT_EQ(3u, isrHandle->collisionState);
    relinquishAccess(isrHandle);   // inner: no report yet
    EXPECT_EQ(0, log.count(kCollision));
    relinquishAccess(isrHandle);
    EXPECT_EQ(0u, isrHandle->collisionState);
    EXPECT_EQ(1, log.count(kCollision));
    EXPECT_FALSE(isrHandle->entered());

    // Idle: an interrupt leaves the state at 0 and nothing more is reported.
    interrupt();
    EXPECT_EQ(0u, isrHandle->collisionState);
    obtainAccess(&isrHandle);
    relinquishAccess(isrHandle);
    EXPECT_EQ(1, log.count(kCollision));
    ASSERT_EQ(1u, log.lines().size());
    EXPECT_EQ(kCollision, log.lines()[0]);
}

TEST_F(AccessMutexTest, NestedObtainRearmsTheDetector)
{
    LogCapture log;
    obtainAccess(&isrHandle);
    interrupt();
    obtainAccess(&isrHandle);   // re-arming drops the collision seen before it
    relinquishAccess(isrHandle);
    relinquishAccess(isrHandle);
    EXPECT_EQ(0, log.count(kCollision));
}

TEST_F(AccessMutexTest, WatchdogRoutineIsInterruptLevelToo)
{
    LogCapture log;
    WDOG_ID wd = wdCreate();
    ASSERT_NE(nullptr, wd);
    obtainAccess(&isrHandle);
    isrRan = false;
    ASSERT_EQ(OK, wdStart(wd, 1, touchProtectedHardware, 0));
    ASSERT_TRUE(eventually(isrRan));
    EXPECT_TRUE(isrSawInterruptLevel.load());
    relinquishAccess(isrHandle);
    EXPECT_EQ(1, log.count(kCollision));
    wdDelete(wd);
}

TEST_F(AccessMutexTest, TasksExcludeEachOther)
{
    AccessMutex* handle = nullptr;
    std::atomic<int> inside{0};
    std::atomic<int> overlap{0};
    std::function<void()> body = [&] {
        for (int i = 0; i < 200; ++i) {
            obtainAccess(&handle);
            if (inside.fetch_add(1) != 0) {
                ++overlap;
            }
            taskDelay(0);
            inside.fetch_sub(1);
            relinquishAccess(handle);
        }
    };
    TASK_ID a = spawnFunction("tA", &body);
    TASK_ID b = spawnFunction("tB", &body);
    TASK_ID c = spawnFunction("tC", &body);
    EXPECT_EQ(0, vxsimTaskWait(a, 20000));
    EXPECT_EQ(0, vxsimTaskWait(b, 20000));
    EXPECT_EQ(0, vxsimTaskWait(c, 20000));
    EXPECT_EQ(0, overlap.load());
    ASSERT_NE(nullptr, handle);   // one mutex, made by whichever task came first
    delete handle;
}

TEST(AtomicWord, Operations)
{
    uint32_t word = 0xF0F0u;
    EXPECT_EQ(0xF0F0u, atomicExchange(0x1234u, &word));
    EXPECT_EQ(0x1234u, word);
    EXPECT_EQ(0x1234u, atomicMemAnd(0x0F0Fu, &word));
    EXPECT_EQ(0x0204u, word);
    EXPECT_EQ(0x8204u, atomicMemOr(0x8000u, &word));
    EXPECT_EQ(0x8204u, readAndClear(&word));
    EXPECT_EQ(0u, word);
}
