// The start of the state-machine system with test types in the static table, and the
// failure report reaching the platform's log and assertion.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "executive/sdt_platform.h"
#include "semLib.h"
#include "taskLib.h"
#include "vxsim.h"

namespace {

// Registers seven static processes of one test type, starts the system in a task of its own and
// checks the order, priorities and events that follow; a second test makes a process fail and
// looks for the report in the log. Start transitions run in the processes' own tasks, so they
// leave their findings in `events`, guarded by eventsLock, and in the atomic `fewestTasksSeen`.
// The first test needs a system that has not been started, as a second start is refused. The names
// stand in order of creation, and the last one receives the early signal.
const char* const kStaticNames[] = {"sysInitializationProc", "activityCoordinator",
                                    "executionTimer",        "aMathNetMgr",
                                    "aAcqNetMgr",            "aUtilNetMgr",
                                    "aDsyNetMgr"};
constexpr int32_t EARLY = 12;

std::mutex eventsLock;
std::vector<std::string> events;
// Begins above seven, so the first start transition is sure to lower it.
std::atomic<int> fewestTasksSeen{99};

void note(const std::string& e)
{
    std::lock_guard<std::mutex> hold(eventsLock);
    events.push_back(e);
}

xProcessType staticType("StaticTest", nullptr, 4);
std::vector<xInstanceSet*> staticSets;

void staticStart(xPrsNode* self, xSignalNode)
{
    int seen = 0;
    // Counts how many of the seven tasks exist at this moment; anything below 7 means a process
    // ran too soon.
    for (const char* n : kStaticNames) seen += taskNameToId(n) != ERROR;
    // Keeps the minimum without a lock. A failed exchange reloads `prev`: going from 99 to 7, the
    // first exchange stores 7, the next one fails and loads 7, and the loop ends because 7 < 7 is
    // false.
    for (int prev = fewestTasksSeen.load(); seen < prev;)
        fewestTasksSeen.compare_exchange_weak(prev, seen);
    note(std::string("start ") + self->set->name());
    if (std::strcmp(self->set->name(), "sysInitializationProc") == 0) {
        // The last static process may not have passed the gate yet.
        xSignalNode sig = xNewSignal(EARLY, 0);
        xOutput(self, &sig, staticSets.back()->newest());
    }
    xNextState(self, "Run");
}
void staticEarly(xPrsNode* self, xSignalNode) { note(std::string("early ") + self->set->name()); }

std::atomic<int> packageRuns{0};
SdtPackage package{[] { packageRuns.fetch_add(1); }, false};

// Tries each name for up to 20000 rounds of 1 ms. A task that does not appear leaves ERROR in its
// place, so the result keeps the positions of `names`.
std::vector<TASK_ID> waitForTasks(const std::vector<std::string>& names)
{
    std::vector<TASK_ID> ids;
    for (const std::string& n : names) {
        TASK_ID id = ERROR;
        for (int k = 0; k < 20000 && id == ERROR; ++k) {
            id = taskNameToId(n.c_str());
            if (id == ERROR) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ids.push_back(id);
    }
    return ids;
}

TEST(SdtStart, CreatesEnvTimerAndTheSevenInOrderNoneRunningBeforeAllExist)
{
    // The transitions are declared before anything can start a process of this type.
    staticType.start(staticStart);
    staticType.state("Run").input(EARLY, staticEarly);
    for (const char* n : kStaticNames) {
        staticSets.push_back(new xInstanceSet(n, &staticType));
        ASSERT_TRUE(sdtRegisterStaticProcess(staticSets.back()));
    }
    // A name outside the static table has to be refused.
    xInstanceSet notStatic("aDsyExecutor", &staticType);
    EXPECT_FALSE(sdtRegisterStaticProcess(&notStatic));
    sdtRegisterPackage(&package);

    // As the shell starts it: a task of its own, which then serves the environment.
    TASK_ID starter = taskSpawn("tSdtStart", 100, VX_FP_TASK, 80000, sdtStart);
    ASSERT_NE(starter, ERROR);

    std::vector<std::string> names{"EnvTask", "TimerTask"};
    names.insert(names.end(), std::begin(kStaticNames), std::end(kStaticNames));
    std::vector<TASK_ID> ids = waitForTasks(names);
    for (size_t k = 0; k < ids.size(); ++k) {
        ASSERT_NE(ids[k], ERROR) << names[k];
        if (k > 0) {
            // Rising task ids are taken as the order of creation.
            EXPECT_GT(ids[k], ids[k - 1]) << names[k] << " is created after " << names[k - 1];
        }
    }
    int priority = 0;
    taskPriorityGet(ids[0], &priority);
    EXPECT_EQ(priority, SDT_ENV_PRIORITY);
    taskPriorityGet(ids[1], &priority);
    EXPECT_EQ(priority, SDT_TIMER_PRIORITY);
    taskPriorityGet(ids[2], &priority);
    EXPECT_EQ(priority, SDT_PROCESS_PRIORITY);

    auto startsDone = [] {
        std::lock_guard<std::mutex> hold(eventsLock);
        // Seven start transitions and one early signal.
        return events.size() == 8;
    };
    for (int k = 0; k < 20000 && !startsDone(); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(startsDone());
    EXPECT_EQ(createdProcesses, 7);
    EXPECT_EQ(fewestTasksSeen.load(), 7) << "a start transition ran before all seven existed";
    EXPECT_EQ(packageRuns.load(), 1);
    sdtInitPackage(&package);
    EXPECT_EQ(packageRuns.load(), 1) << "a package initialiser runs once";
    {
        std::lock_guard<std::mutex> hold(eventsLock);
        auto at = [&](const std::string& e) {
            return std::find(events.begin(), events.end(), e) - events.begin();
        };
        // A missing event gives events.size() as its position, so this comparison alone would pass
        // if the early signal had been lost; the check after it rules that out.
        EXPECT_LT(at("start aDsyNetMgr"), at("early aDsyNetMgr"))
            << "the early signal is taken after the start transition";
        EXPECT_LT(at("early aDsyNetMgr"), static_cast<long>(events.size()));
    }
    EXPECT_NE(sdtEnvPid(), SDL_NULL);
    EXPECT_EQ(vxsimTaskWait(starter, 0), -1) << "sdtStart goes on serving the environment";

    // A second start, as from the shell, is refused and creates nothing.
    std::vector<std::string> lines;
    // Lines may arrive on another task, so they are stored under the lock.
    vxsimLogSetCapture([&](const std::string& line) {
        std::lock_guard<std::mutex> hold(eventsLock);
        lines.push_back(line);
    });
    const SDL_PId env = sdtEnvPid();
    const TASK_ID envTask = taskNameToId("EnvTask");
    sdtStart();
    // Flushed before the capture is removed, so that pending lines still reach `lines`.
    vxsimLogFlush();
    vxsimLogSetCapture(nullptr);
    EXPECT_EQ(sdtEnvPid(), env);
    EXPECT_EQ(taskNameToId("EnvTask"), envTask);
    EXPECT_EQ(createdProcesses, 7);
    std::lock_guard<std::mutex> hold(eventsLock);
    EXPECT_EQ(events.size(), 8u) << "no static process started again";
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.find("already started") != std::string::npos; }),
              lines.end());
}

TEST(SdtFailure, ReachesThePlatformLogAndAssertion)
{
    std::mutex lock;
    std::vector<std::string> lines;
    vxsimLogSetCapture([&](const std::string& line) {
        std::lock_guard<std::mutex> hold(lock);
        lines.push_back(line);
    });
    // Static, since the suspended task outlives the test function and still refers to its set and
    // type.
    static xProcessType failingType("Failing", nullptr, 4);
    static xInstanceSet failingSet("aFailing", &failingType);
    failingType.start(+[](xPrsNode* self, xSignalNode) {
        xSignalNode sig = xNewSignal(1, 0);
        // Sending to the null pid is the provoked failure.
        xOutput(self, &sig, SDL_NULL);
    });
    SDL_PId pid = xCreate(nullptr, &failingSet);
    TASK_ID tid = xTaskOfPid(pid);
    ASSERT_NE(tid, 0);
    EXPECT_EQ(vxsimTaskWait(tid, 20000), 1) << "the assertion suspends the task";
    vxsimLogFlush();
    vxsimLogSetCapture(nullptr);
    std::lock_guard<std::mutex> hold(lock);
    bool reported = false;
    // The search text ends before the error number, so its value is not checked.
    for (const std::string& l : lines)
        reported = reported ||
                   l.find("Error during OUTPUT found in VXWORKS function msgQSend. Error code ") != std::string::npos;
    EXPECT_TRUE(reported);
}

}  // namespace
