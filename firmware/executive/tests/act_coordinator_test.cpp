// The activity coordinator between stand-in net managers: registrations, one
// diagnostics run with its answers in either order, and its two assertions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "exec_test_support.h"
#include "executive/exec_records.h"
#include "executive/signal_ids.h"
#include "platform/tests/run_in_task.h"
#include "vxsim.h"

using exectest::Collector;
using exectest::report;
using exectest::sendFromEnv;

namespace {

enum : int32_t { R_REGISTERED = 400, R_ACT, T_NETACT = 210 };

struct MemberVars {
    SDL_PId coordinator;
    int32_t number;
    SDL_PId collector;
};
MemberVars& vars(xPrsNode* self) { return xVars<MemberVars>(self); }

void memberStart(xPrsNode* self, xSignalNode s)
{
    std::memcpy(&vars(self), xStartParams(s), sizeof(MemberVars));
    xSignalNode reg = xNewSignal(sig::registerWithActCoor, 4);
    xPutWord(reg, 5, vars(self).number);
    xOutput(self, &reg, vars(self).coordinator);
    report(self, vars(self).collector, R_REGISTERED, vars(self).number);
    xNextState(self, "Idle");
}
// Reports number * 10 + request.
void memberActNet(xPrsNode* self, xSignalNode s)
{
    report(self, vars(self).collector, R_ACT, vars(self).number * 10 + xGetWord(s, 5));
}
// T_NETACT: request, count, then the numbers.
void memberNetAct(xPrsNode* self, xSignalNode s)
{
    NetMgrList l;
    l.numberOfNetMgrs = xGetWord(s, 6);
    for (int k = 0; k < 4; ++k)
        l.netMgrs[static_cast<size_t>(k)] = xGetWord(s, 7 + k);
    xSignalNode out = xNewSignal(sig::netAct, 4 + NetMgrList::kBytes);
    SignalParamWriter w(xParams(out), 4 + NetMgrList::kBytes);
    w.putInt(xGetWord(s, 5));
    w.put(l);
    xOutput(self, &out, vars(self).coordinator);
}
xProcessType memberType("MemberTest", nullptr, sizeof(MemberVars));
const xInstanceSet memberSet("aMemberTest", &memberType);
const bool declared = [] {
    memberType.start(memberStart);
    memberType.state("Idle").input(sig::actNet, memberActNet).input(T_NETACT, memberNetAct);
    return true;
}();

struct CoordinatorTest : ::testing::Test {
    void SetUp() override
    {
        coordinator = xCreate(nullptr, &activityCoordinatorSet);
        for (int32_t n : {0, 1, 3}) {
            MemberVars v{coordinator, n, collector.pid()};
            members[n] = xCreate(nullptr, &memberSet, &v, sizeof v);
            // Registered before any request the test makes.
            EXPECT_EQ(collector.next().code, R_REGISTERED);
        }
    }
    // The member sends netAct with the request and the numbers.
    void ask(int32_t from, int32_t request, std::initializer_list<int32_t> numbers)
    {
        std::vector<int32_t> cells(numbers);
        const auto count = static_cast<int32_t>(cells.size());
        cells.resize(4, 0);
        sendFromEnv(members[from], T_NETACT, {request, count, cells[0], cells[1], cells[2], cells[3]});
    }
    std::vector<int32_t> answers(int n)
    {
        std::vector<int32_t> out;
        for (int k = 0; k < n; ++k) {
            exectest::Report r = collector.next();
            EXPECT_EQ(r.code, R_ACT);
            out.push_back(r.value);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    bool quiet() { return collector.next(300).code == -1; }

    Collector collector;
    SDL_PId coordinator = SDL_NULL;
    SDL_PId members[4] = {};
};

TEST_F(CoordinatorTest, ADiagnosticsRunStopsTheNamedAndAnswersOnceBothAreReadyInEitherOrder)
{
    // Nothing to tell before any start, nor for an empty list.
    ask(3, sig::DIAG_DONE, {});
    ask(3, sig::DIAG_START, {});
    EXPECT_TRUE(quiet());

    for (int order : {0, 1}) {
        SCOPED_TRACE(order);
        ask(3, sig::DIAG_START, {0, 1});
        EXPECT_EQ(answers(2), (std::vector<int32_t>{0, 10})) << "DIAG_START to both";
        const int32_t first = order == 0 ? 0 : 1;
        ask(first, sig::DIAG_READY, {first});
        EXPECT_TRUE(quiet()) << "the requester waits for both";
        ask(1 - first, sig::DIAG_READY, {1 - first});
        EXPECT_EQ(answers(1), (std::vector<int32_t>{31})) << "DIAG_READY to the requester";
        EXPECT_TRUE(quiet());
        ask(3, sig::DIAG_DONE, {});
        EXPECT_EQ(answers(2), (std::vector<int32_t>{2, 12})) << "DIAG_DONE to the named, not the list sent";
    }
}

TEST_F(CoordinatorTest, AStartNamingAnUnregisteredNetManagerAsserts)
{
    fwtest::LogCapture log;
    ask(3, sig::DIAG_START, {0, 2, 1});
    EXPECT_EQ(answers(1), (std::vector<int32_t>{0})) << "those named before it are told";
    EXPECT_EQ(vxsimTaskWait(xTaskOfPid(coordinator), 20000), 1);
    EXPECT_EQ(log.count("ActCoordinator: request for  unregistered NetMgr"), 1);
}

TEST_F(CoordinatorTest, ASecondReadyFromOneNetManagerAsserts)
{
    fwtest::LogCapture log;
    ask(3, sig::DIAG_START, {0, 1});
    answers(2);
    ask(0, sig::DIAG_READY, {0});
    ask(0, sig::DIAG_READY, {0});
    EXPECT_EQ(vxsimTaskWait(xTaskOfPid(coordinator), 20000), 1);
    EXPECT_EQ(log.count("ActCoordinator: NetMgr ready for Diags:  signal already received"), 1);
    EXPECT_TRUE(quiet());
}

}  // namespace
