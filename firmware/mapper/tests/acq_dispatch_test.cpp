// Consumer-function dispatch of the acquisition block: run order by priority and
// registration, queueing from data and from a running pass, reset levels, and the
// registrations the dispatcher refuses.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "mapper/acq_rtl_data.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper_test_support.h"

namespace {

std::vector<std::string>& ran()
{
    static std::vector<std::string> r;
    return r;
}

class Named : public ConsFuncObjectInterface {
public:
    explicit Named(std::string n, std::function<void()> then = {}) : name(std::move(n)), after(std::move(then)) {}
    void execute() override
    {
        ran().push_back(name);
        if (after)
            after();
    }
    std::string name;
    std::function<void()> after;
};

class AcqDispatchTest : public ::testing::Test {
protected:
    AcqDispatchTest()
    {
        ran().clear();
        acqCppNetMgrInit(nullptr);
    }
    AcqConsFuncDataDispatcher& d = TheAcqConsFuncDataDispatcher;
};

}  // namespace

TEST_F(AcqDispatchTest, PassRunsByPriorityThenRegistrationAndTwiceReceivedRunsOnce)
{
    d.addConsFunc(1, 0x10, new Named("p1-first"));
    d.addConsFunc(5, 0x10, new Named("p5"));
    d.addConsFunc(1, 0x20, new Named("p1-second"));
    d.addConsFunc(0, 0x20, new Named("p0-last"));
    d.optimize();
    EXPECT_EQ(d.tableSize(), 128 + 128 / 5);
    d.queueConsFunc(0x20);
    d.queueConsFunc(0x10);
    d.queueConsFunc(0x10);
    d.runConsFuncs();
    EXPECT_EQ(ran(), (std::vector<std::string>{"p0-last", "p1-first", "p1-second", "p5"}));
    ran().clear();
    d.runConsFuncs();   // nothing stays queued
    EXPECT_TRUE(ran().empty());
}

TEST_F(AcqDispatchTest, AFunctionQueuesLaterOnesIntoTheSamePassAndEarlierOnesAreFatal)
{
    const int32_t later = d.addConsFunc(5, new Named("update"));
    const int32_t earlier = d.addConsFunc(1, new Named("deactivate"));
    EXPECT_EQ(later, 0x600000);
    EXPECT_EQ(earlier, 0x600001);
    d.addConsFunc(4, 0x30, new Named("activate", [later] { TheAcqConsFuncDataDispatcher.queueConsFunc(later); }));
    d.addConsFunc(4, 0x31, new Named("bad", [earlier] { TheAcqConsFuncDataDispatcher.queueConsFunc(earlier); }));
    d.optimize();
    EXPECT_EQ(d.tableSize(), 130 + 130 / 5);
    d.queueConsFunc(0x30);
    d.runConsFuncs();
    EXPECT_EQ(ran(), (std::vector<std::string>{"activate", "update"}));
    EXPECT_TRUE(maptest::assertsWith(
        "Assertion failed: currentConsFuncIndex < *consFuncIndex, file ../src/acqRtlData.cpp, line 405", [this] {
            d.queueConsFunc(0x31);
            d.runConsFuncs();
        }));
}

// Another task (a monitor scheduling work) may queue any function while a pass
// runs, the running one included: no assertion, and the request runs in the next
// pass rather than being cleared with the one under way.
TEST_F(AcqDispatchTest, AnotherTasksQueueingDuringAPassRunsInTheNextOne)
{
    int32_t self = 0;
    int passes = 0;
    self = d.addConsFunc(3, new Named("monitored", [&] {
        if (++passes == 1)
            std::thread([&] { TheAcqConsFuncDataDispatcher.queueConsFunc(self); }).join();
    }));
    const int32_t earlier = d.addConsFunc(1, new Named("earlier"));
    d.addConsFunc(4, 0x50, new Named("first", [earlier] {
        std::thread([earlier] { TheAcqConsFuncDataDispatcher.queueConsFunc(earlier); }).join();
    }));
    d.optimize();
    d.queueConsFunc(0x50);
    d.queueConsFunc(self);
    d.runConsFuncs();
    EXPECT_EQ(ran(), (std::vector<std::string>{"monitored", "first"}));
    ran().clear();
    d.runConsFuncs();
    EXPECT_EQ(ran(), (std::vector<std::string>{"earlier", "monitored"}));
    ran().clear();
    d.runConsFuncs();
    EXPECT_TRUE(ran().empty());
}

TEST_F(AcqDispatchTest, ReceivedDataRaiseTheResetLevelAndQueueTheirSubscribers)
{
    static int32_t asyncRec, resetRec;
    TheAcqRtlDataList.addRtlData(*new AcqRtlData(RTL_RESET_ASYNC, 0x40, &asyncRec, 4));
    TheAcqRtlDataList.addRtlData(*new AcqRtlData(RTL_RESET_ACQ, 0x41, &resetRec, 4));
    d.addConsFunc(5, 0x41, new Named("on41"));
    EXPECT_TRUE(maptest::assertsWith("Assertion failed: Invalid != resetLevel, file ../inc/acqRtlData.hpp, line 210",
                                     [] { acqAsyncChangesOnly(); }));
    acqCppNetMgrStartup();
    EXPECT_TRUE(acqAsyncChangesOnly());
    int32_t value = 3;
    TheAcqCppNetMgr.handleDataElementSent(0x40, 4, &value);
    EXPECT_TRUE(acqAsyncChangesOnly());
    TheAcqCppNetMgr.handleDataElementSent(0x41, 4, &value);
    TheAcqCppNetMgr.handleDataElementSent(0x40, 4, &value);
    EXPECT_EQ(d.getResetLevel(), RTL_RESET_ACQ);
    EXPECT_EQ(resetRec, 3);
    acqProcessChanges();
    EXPECT_EQ(ran(), (std::vector<std::string>{"on41"}));
    EXPECT_EQ(acqTransactionComplete(7), 7);
    EXPECT_TRUE(acqAsyncChangesOnly());

    fwtest::LogCapture log;
    d.queueConsFunc(0x777);
    EXPECT_TRUE(maptest::hasLine(log.lines(), "queueConsFunc: Could not find a trigger id - 0x777"));
    // The refused functions are the test's own: the dispatcher never takes them.
    Named late("late");
    EXPECT_TRUE(maptest::assertsWith("Assertion failed: FALSE == dispatcherOptimized, file ../src/acqRtlData.cpp, line 300",
                                     [this, &late] { d.addConsFunc(5, 0x50, &late); }));
}

TEST_F(AcqDispatchTest, RegistrationsThatCouldNotRunOrWouldFillTheTableAreRefused)
{
    // The test's own functions: the init below drops the dispatcher's registrations.
    Named once("once"), p9("p9"), pMinus1("p-1");
    d.addConsFunc(1, 0x60, &once);
    EXPECT_TRUE(maptest::assertsWith("Assertion failed: phase == tmp->data.phase, file ../src/acqRtlData.cpp, line 328",
                                     [this, &once] { d.addConsFunc(4, 0x61, &once); }));
    EXPECT_TRUE(maptest::assertsWith("0 <= phase && phase <= SCHED_PRIORITY_MAX",
                                     [this, &p9] { d.addConsFunc(9, 0x62, &p9); }));
    EXPECT_TRUE(maptest::assertsWith("0 <= phase && phase <= SCHED_PRIORITY_MAX",
                                     [this, &pMinus1] { d.addConsFunc(-1, 0x63, &pMinus1); }));
    EXPECT_TRUE(maptest::assertsWith("Assertion failed: FALSE == dispatcherOptimized, file ../src/acqRtlData.cpp, line 483",
                                     [this] {
                                         d.optimize();
                                         d.optimize();
                                     }));

    // 153 slots: a 153rd distinct identifier would leave no empty slot to end a probe.
    acqCppNetMgrInit(nullptr);
    std::vector<int32_t> ids;
    for (int32_t id = 1; id <= 153; ++id)
        ids.push_back(id * 1000);
    for (size_t k = 0; k < ids.size(); k += 50)
        TheAcqConsFuncDataDispatcher.addConsFunc(
            5, ids.data() + k, static_cast<int32_t>(std::min<size_t>(50, ids.size() - k)), new Named("many"));
    EXPECT_TRUE(maptest::assertsWith("usedSlots + 1 <", [] { TheAcqConsFuncDataDispatcher.optimize(); }));
}
