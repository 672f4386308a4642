// The start-up as the script runs it, with stand-in net managers: the power-up
// acknowledgements, each phase through all four, the registrations with the
// coordinator, and the system initialisation process gone afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "exec_test_support.h"
#include "executive/sdt_platform.h"
#include "executive/signal_ids.h"
#include "executive/src/net_manager_base.h"
#include "vxsim.h"

using exectest::Collector;
using exectest::report;
using exectest::sendFromEnv;

namespace {

enum : int32_t { R_INIT = 500, R_HOOKUP, R_STARTUP, R_ACT, T_NETACT = 220 };

Collector* collector;

int32_t numberOf(const xInstanceSet* set)
{
    const char* names[] = {"aAcqNetMgr", "aDsyNetMgr", "aMathNetMgr", "aUtilNetMgr"};
    for (int32_t k = 0; k < 4; ++k)
        if (std::strcmp(set->name(), names[k]) == 0)
            return k;
    return -1;
}

void phaseInit(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    xVars<NetManagerVars>(self).netMgrId = numberOf(self->set);
    *xLocals<InitNetMgrParams>(frame).cppNetMgr = nullptr;
    report(self, collector->pid(), R_INIT, numberOf(self->set));
}
void phaseHookup(xPrsNode* self, xPrdNode*, xSignalNode) { report(self, collector->pid(), R_HOOKUP, numberOf(self->set)); }
void phaseStartup(xPrsNode* self, xPrdNode*, xSignalNode)
{
    report(self, collector->pid(), R_STARTUP, numberOf(self->set));
}
void actRequest(xPrsNode* self, xPrdNode*, xSignalNode)
{
    const NetManagerVars& v = xVars<NetManagerVars>(self);
    report(self, collector->pid(), R_ACT, v.netMgrId * 10 + v.actCoorRequest);
}
// T_NETACT: a DIAG_START naming the others.
void askOthers(xPrsNode* self, xSignalNode)
{
    NetMgrList l;
    for (int32_t n = 0; n < 4; ++n)
        if (n != xVars<NetManagerVars>(self).netMgrId)
            l.netMgrs[static_cast<size_t>(l.numberOfNetMgrs++)] = n;
    xSignalNode out = xNewSignal(sig::netAct, 4 + NetMgrList::kBytes);
    SignalParamWriter w(xParams(out), 4 + NetMgrList::kBytes);
    w.putInt(sig::DIAG_START);
    w.put(l);
    xOutput(self, &out, xFindReceiver(sig::netAct, self));
}

xProcedureType initProc("initNetMgr", sizeof(InitNetMgrParams), phaseInit);
xProcedureType hookupProc("hookupNetMgr", 0, phaseHookup);
xProcedureType startupProc("startupNetMgr", 0, phaseStartup);
xProcedureType actProc("processActCoorRequest", 0, actRequest);
xProcessType phaseNetMgrType("phaseNetMgr", &netManagerType, sizeof(NetManagerVars));
const xInstanceSet sets[] = {{"aAcqNetMgr", &phaseNetMgrType},
                             {"aDsyNetMgr", &phaseNetMgrType},
                             {"aMathNetMgr", &phaseNetMgrType},
                             {"aUtilNetMgr", &phaseNetMgrType}};

std::vector<int32_t> reports(int32_t code)
{
    std::vector<int32_t> values;
    for (int k = 0; k < 4; ++k) {
        exectest::Report r = collector->next();
        EXPECT_EQ(r.code, code);
        values.push_back(r.value);
    }
    std::sort(values.begin(), values.end());
    return values;
}

TEST(StartupPhases, EachPhaseReachesTheFourNetManagersAndIsAcknowledgedOnceAllAreThrough)
{
    collector = new Collector();
    phaseNetMgrType.virtualProcedure("initNetMgr", &initProc)
        .virtualProcedure("hookupNetMgr", &hookupProc)
        .virtualProcedure("startupNetMgr", &startupProc)
        .virtualProcedure("processActCoorRequest", &actProc);
    phaseNetMgrType.state("Idle").input(T_NETACT, askOthers);
    const char* gates[] = {SYSINIT_ACQ_GATE, SYSINIT_DSY_GATE, SYSINIT_MATH_GATE, SYSINIT_UTIL_GATE};
    for (int k = 0; k < 4; ++k)
        netMgrDeclareStatic(&sets[k], gates[k]);

    initRtlPowerUpAck();
    creatRtlSignalingMsgQueue();
    ASSERT_NE(taskSpawn("tSdtStart", 100, VX_FP_TASK, 80000, reinterpret_cast<TASK_ENTRY>(&sdtStart)), ERROR);
    waitForRtlPowerUpAck();
    EXPECT_EQ(createdProcesses, 7);

    // A phase out of turn is dropped: it neither reaches the net managers nor
    // acknowledges; the acknowledgement of each phase comes after all four reports.
    send_signal_systemHookup();
    const std::vector<int32_t> all{0, 1, 2, 3};
    struct Phase {
        int (*send)();
        int32_t code;
    } phases[] = {{send_signal_systemInit, R_INIT},
                  {send_signal_systemHookup, R_HOOKUP},
                  {send_signal_systemStartup, R_STARTUP}};
    for (const Phase& p : phases) {
        p.send();
        waitForRtlPowerUpAck();
        EXPECT_EQ(collector->pending(), 4) << p.code;
        EXPECT_EQ(reports(p.code), all);
    }

    bool gone = false;
    for (int k = 0; k < 4000 && !gone; ++k) {
        gone = taskNameToId("sysInitializationProc") == ERROR;
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(gone) << "the process stops after the startup phase";
    for (const char* name : {"activityCoordinator", "executionTimer", "aAcqNetMgr", "aDsyNetMgr", "aMathNetMgr",
                             "aUtilNetMgr", "EnvTask", "TimerTask"})
        EXPECT_NE(taskNameToId(name), ERROR) << name;
    int priority = 0;
    taskPriorityGet(taskNameToId("aUtilNetMgr"), &priority);
    EXPECT_EQ(priority, 140);

    // All four registered with the coordinator: the utility one names the others.
    sendFromEnv(sets[3].newest(), T_NETACT);
    std::vector<int32_t> told;
    for (int k = 0; k < 3; ++k)
        told.push_back(collector->next().value);
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, (std::vector<int32_t>{0, 10, 20})) << "DIAG_START reaches processActCoorRequest as 0";
}

}  // namespace
