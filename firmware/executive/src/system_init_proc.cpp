#include "executive/src/system_init_proc.h"

#include "executive/sdt_platform.h"
#include "executive/signal_ids.h"
#include "executive/src/rtl_powerup_ack.h"
#include "executive/src/rtl_signal_bridge.h"

namespace {

struct WaitLocals {
    int32_t count;
};

void waitStart(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    if (xLocals<WaitLocals>(frame).count == 0)
        xReturn(frame);
    else
        xPrdNextState(frame, "waitForComplete");
}

void waitPhaseComplete(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    if (--xLocals<WaitLocals>(frame).count == 0)
        xReturn(frame);
}

xProcedureType waitForPhaseCompletion("waitForPhaseCompletion", sizeof(WaitLocals), waitStart);

void passPhase(xPrsNode* self, int32_t phase)
{
    for (const char* gate : {SYSINIT_ACQ_GATE, SYSINIT_DSY_GATE, SYSINIT_MATH_GATE, SYSINIT_UTIL_GATE}) {
        xSignalNode out = xNewSignal(phase, 0);
        xOutput(self, &out, xFindReceiver(phase, self, gate));
    }
    const int32_t count = SYSINIT_PHASE_COMPLETIONS;
    xCallProcedure(self, &waitForPhaseCompletion, &count, sizeof count);
    rtlPowerUpAck();
}

void sysInitStart(xPrsNode* self, xSignalNode)
{
    rtlPowerUpAck();
    xNextState(self, "waitForSystemInit");
}

void onSystemInit(xPrsNode* self, xSignalNode)
{
    passPhase(self, sig::systemInit);
    xNextState(self, "waitForSystemHookup");
}

void onSystemHookup(xPrsNode* self, xSignalNode)
{
    passPhase(self, sig::systemHookup);
    xNextState(self, "waitForSystemStartup");
}

void onSystemStartup(xPrsNode* self, xSignalNode)
{
    passPhase(self, sig::systemStartup);
    xStop(self);
}

}  // namespace

xProcessType systemInitProcType("systemInitProcType", nullptr, 0);
const xInstanceSet sysInitializationProcSet("sysInitializationProc", &systemInitProcType);

namespace {

const bool declared = [] {
    systemInitProcType.start(sysInitStart);
    systemInitProcType.state("waitForSystemInit").input(sig::systemInit, onSystemInit);
    systemInitProcType.state("waitForSystemHookup").input(sig::systemHookup, onSystemHookup);
    systemInitProcType.state("waitForSystemStartup").input(sig::systemStartup, onSystemStartup);
    waitForPhaseCompletion.state("waitForComplete").input(sig::phaseComplete, waitPhaseComplete);
    xConnect(&rtlEnvironmentSet, nullptr, &sysInitializationProcSet,
             {sig::systemInit, sig::systemHookup, sig::systemStartup});
    sdtRegisterStaticProcess(&sysInitializationProcSet);
    return true;
}();

}  // namespace
