// Task faults and stops: a fault suspends only the faulting task and is logged, a
// fault outside tasks still ends the process, a task spinning on the time base is
// stopped and deleted, and task names outlive their tasks.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "intLib.h"
#include "taskLib.h"
#include "tickLib.h"
#include "vxsim.h"

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ASAN 1
#elif defined(__SANITIZE_THREAD__)
#define UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ASAN 1
#elif __has_feature(thread_sanitizer)
#define UNDER_TSAN 1
#endif
#endif

namespace {

using namespace std::chrono_literals;

template <typename Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 5000ms)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

std::string listing()
{
    testing::internal::CaptureStdout();
    i();
    return testing::internal::GetCapturedStdout();
}

// The state column of a task's row in `i`.
std::string stateOf(const std::string& table, TASK_ID tid)
{
    char id[16];
    std::snprintf(id, sizeof id, " %8x ", static_cast<unsigned>(tid));
    size_t at = table.find(id);
    if (at == std::string::npos) return "";
    size_t end = table.find('\n', at);
    std::string row = table.substr(at, end - at);
    size_t last = row.find_last_not_of(' ');
    size_t first = row.find_last_of(' ', last);
    return row.substr(first + 1, last - first);
}

// Log lines seen through the capture, for the fault messages.
struct LogLines {
    std::mutex m;
    std::vector<std::string> lines;
    LogLines()
    {
        vxsimLogSetCapture([this](const std::string& s) {
            std::lock_guard<std::mutex> hold(m);
            lines.push_back(s);
        });
    }
    ~LogLines() { vxsimLogSetCapture(nullptr); }
    std::string find(const std::string& part)
    {
        std::lock_guard<std::mutex> hold(m);
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return l;
        return "";
    }
};

// Whether another thread gets the standard streams. The probe is detached, so that a
// stream left locked fails the test instead of hanging it.
bool streamsFreeSoon()
{
    auto got = std::make_shared<std::atomic<int>>(0);
    std::thread([got] {
        flockfile(stdout);
        flockfile(stderr);
        *got = 1;
        funlockfile(stderr);
        funlockfile(stdout);
    }).detach();
    return eventually([&] { return *got == 1; });
}

std::atomic<long> progress{0};
std::atomic<bool> stopLoop{false};

void kernelLoop()
{
    while (!stopLoop) {
        ++progress;
        taskDelay(0);
    }
}

void writeNearNull() { *reinterpret_cast<volatile int*>(0x40) = 1; }
const char* volatile badString = reinterpret_cast<const char*>(0x40);
void printBadString() { std::printf("%s!\n", badString); }

volatile int recursionLimit = 1 << 30;   // far beyond any stack
int overflow(int depth)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth > recursionLimit) return 0;
    return overflow(depth + 1) + frame[0];
}
void overflowStack() { overflow(0); }

void busError()
{
    // A page of a file with nothing behind it.
    FILE* f = std::tmpfile();
    void* p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fileno(f), 0);
    *static_cast<volatile int*>(p) = 1;
}

#if defined(__x86_64__) || defined(__i386__)
volatile int zero = 0;
// The hardware trap is what is tested: UndefinedBehaviorSanitizer must not catch it first.
__attribute__((no_sanitize("integer-divide-by-zero"))) void divideByZero() { progress = 100 / zero; }
void illegalInstruction() { __builtin_trap(); }
#endif

std::atomic<TASK_ID> deletedByHook{0};
void recordDelete(TASK_ID tid) { deletedByHook = tid; }

struct FaultCase {
    const char* name;
    void (*body)();
    const char* signal;
    const char* address;   // expected text, or null when it varies
};

TEST(TaskFault, FaultSuspendsOnlyTheFaultingTaskAndIsLogged)
{
    const FaultCase cases[] = {
        {"tNullWrite", writeNearNull, "SIGSEGV", "at address 0x40,"},
        {"tPrintf", printBadString, "SIGSEGV", "at address 0x40,"},
        {"tOverflow", overflowStack, "SIGSEGV", nullptr},
        {"tBusError", busError, "SIGBUS", nullptr},
#if defined(__x86_64__) || defined(__i386__)
        {"tDivZero", divideByZero, "SIGFPE", nullptr},
        {"tIllegal", illegalInstruction, "SIGILL", nullptr},
#endif
    };
    LogLines log;
    ASSERT_EQ(taskDeleteHookAdd(recordDelete), OK);
    stopLoop = false;
    progress = 0;
    TASK_ID bystander = taskSpawn("tBystander", 100, 0, 0, kernelLoop);
    ASSERT_NE(bystander, ERROR);
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        TASK_ID tid = taskSpawn(c.name, 100, 0, 0, c.body);
        ASSERT_NE(tid, ERROR);
        ASSERT_EQ(vxsimTaskWait(tid, 5000), 1);
        EXPECT_TRUE(taskIsSuspended(tid));
        ASSERT_TRUE(streamsFreeSoon());   // also after a fault inside printf
        EXPECT_EQ(stateOf(listing(), tid), "SUSPEND");

        char head[80];
        std::snprintf(head, sizeof head, "task %s (0x%x): %s", c.name, static_cast<unsigned>(tid),
                      c.signal);
        ASSERT_TRUE(eventually([&] { return !log.find(head).empty(); })) << head;
        if (c.address) {
            EXPECT_NE(log.find(head).find(c.address), std::string::npos) << log.find(head);
        }

        // The other task goes on.
        long before = progress;
        EXPECT_TRUE(eventually([&] { return progress > before + 100; }));
        // Resuming cannot take it back to the faulting instruction.
        EXPECT_EQ(taskResume(tid), OK);
        EXPECT_EQ(vxsimTaskWait(tid, 50), 1);
        // Deletion ends it although it never reaches a kernel call again.
        EXPECT_EQ(taskDelete(tid), OK);
        EXPECT_EQ(vxsimTaskWait(tid, 5000), 0);
        EXPECT_EQ(taskIdVerify(tid), ERROR);
        EXPECT_EQ(deletedByHook, tid);
    }
    stopLoop = true;
    EXPECT_EQ(vxsimTaskWait(bystander, 5000), 0);
    EXPECT_EQ(taskDeleteHookDelete(recordDelete), OK);
}

// Deleting a task that faults before the deletion was noticed still ends it.
std::atomic<bool> goFault{false};
void faultWhenTold()
{
    while (!goFault) std::this_thread::sleep_for(1ms);
    writeNearNull();
}

TEST(TaskFault, DeletionAskedBeforeTheFaultEndsTheTask)
{
    goFault = false;
    TASK_ID tid = taskSpawn("tLateFault", 100, 0, 0, faultWhenTold);
    ASSERT_NE(tid, ERROR);
    ASSERT_EQ(taskDelete(tid), OK);   // pending: the task makes no kernel call
    goFault = true;
    EXPECT_EQ(vxsimTaskWait(tid, 5000), 0);
    EXPECT_EQ(taskIdVerify(tid), ERROR);
}

void faultOnThisThread() { writeNearNull(); }
void faultAtInterruptLevel(_Vx_usr_arg_t) { writeNearNull(); }

// Threads that are no task (main, the interrupt thread) keep the process's reaction:
// the default action, or a sanitizer's report when one handles faults.
TEST(TaskFaultDeathTest, FaultOutsideTasksEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto onMainThread = [] {
        taskSpawn("tInstall", 100, 0, 0, kernelLoop);   // the handler is in place
        faultOnThisThread();
    };
    auto atInterruptLevel = [] {
        taskSpawn("tInstall", 100, 0, 0, kernelLoop);
        intConnect(7, faultAtInterruptLevel, 0);
        vxsimRaiseInterrupt(7);
        std::this_thread::sleep_for(10s);
    };
#ifdef UNDER_ASAN
    EXPECT_DEATH(onMainThread(), "AddressSanitizer: SEGV");
    EXPECT_DEATH(atInterruptLevel(), "AddressSanitizer: SEGV");
#elif defined(UNDER_TSAN)
    EXPECT_DEATH(onMainThread(), "ThreadSanitizer: SEGV");
    EXPECT_DEATH(atInterruptLevel(), "ThreadSanitizer: SEGV");
#else
    EXPECT_EXIT(onMainThread(), testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EXIT(atInterruptLevel(), testing::KilledBySignal(SIGSEGV), "");
#endif
}

// Spins on the time base only, like wasteMicroseconds.
struct Unwound {
    std::atomic<int>* flag;
    ~Unwound() { *flag = 1; }
};
std::atomic<int> unwound{0};
std::atomic<bool> spinFree{false};   // first spin without any stop point

void spinOnTimeBase()
{
    Unwound guard{&unwound};
    while (spinFree) ++progress;
    for (;;) {
        UINT64 start = vxTimeBase64();
        while (vxTimeBase64() - start < 16) {
        }
        ++progress;
    }
}

TEST(TaskStop, TaskSpinningOnTheTimeBaseIsSuspendedAndDeleted)
{
    progress = 0;
    unwound = 0;
    spinFree = true;
    TASK_ID tid = taskSpawn("tSpinTb", 100, 0, 0, spinOnTimeBase);
    ASSERT_NE(tid, ERROR);
    ASSERT_TRUE(eventually([] { return progress > 1000; }));

    // Asked for, not yet in effect: the task reads nothing that checks.
    ASSERT_EQ(taskSuspend(tid), OK);
    EXPECT_EQ(vxsimTaskWait(tid, 50), -1);
    EXPECT_EQ(stateOf(listing(), tid), "READY+S");

    // Its next time-base read stops it.
    spinFree = false;
    ASSERT_EQ(vxsimTaskWait(tid, 5000), 1);
    EXPECT_EQ(stateOf(listing(), tid), "SUSPEND");
    long frozen = progress;
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * 1000 / SYS_CLK_RATE));
    EXPECT_EQ(progress, frozen);

    ASSERT_EQ(taskResume(tid), OK);
    EXPECT_TRUE(eventually([&] { return progress > frozen + 100; }));
    ASSERT_EQ(taskDelete(tid), OK);
    EXPECT_EQ(vxsimTaskWait(tid, 5000), 0);
    EXPECT_EQ(unwound, 1);
}

void endAtOnce() {}

TEST(TaskName, NameOfAnotherTaskStaysValidAfterItEnds)
{
    // Longer than any in-place string, so the old name lived in its own allocation.
    const std::string longName = "tNameThatOutlivesItsTask";
    stopLoop = false;
    TASK_ID held = taskSpawn(longName.c_str(), 100, 0, 0, kernelLoop);
    ASSERT_NE(held, ERROR);
    const char* name = taskName(held);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name, longName);
    stopLoop = true;
    ASSERT_EQ(vxsimTaskWait(held, 5000), 0);
    // Allocations of the same size that would reuse a freed name.
    for (int k = 0; k < 20; ++k) {
        std::string other = "tOtherNameOfSameLength" + std::to_string(k % 10) + "x";
        TASK_ID t = taskSpawn(other.c_str(), 100, 0, 0, endAtOnce);
        ASSERT_EQ(vxsimTaskWait(t, 5000), 0);
    }
    EXPECT_EQ(std::string(name), longName);
}

}  // namespace
