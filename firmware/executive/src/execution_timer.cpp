#include "executive/src/execution_timer.h"

#include "executive/sdt_platform.h"

namespace {

void executionTimerStart(xPrsNode* self, xSignalNode) { xNextState(self, "Idle"); }

}  // namespace

xProcessType executionTimerType("ExecutionTimer", nullptr, 0);
const xInstanceSet executionTimerSet("executionTimer", &executionTimerType);

namespace {

const bool declared = [] {
    executionTimerType.start(executionTimerStart);
    executionTimerType.state("Idle");
    sdtRegisterStaticProcess(&executionTimerSet);
    return true;
}();

}  // namespace
