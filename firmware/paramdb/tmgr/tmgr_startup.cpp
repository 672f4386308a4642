#include "paramdb/tmgr_startup.h"

#include <atomic>
#include <cstdlib>

#include "diagnostics/error_reporter.h"
#include "hostlink/gpib_events.h"
#include "mapper/mapper_startup.h"
#include "paramdb/tmgr.h"
#include "paramdb/tmgr_task_ids.h"
#include "platform/sys_assert.h"
#include "platform/sys_task.h"
#include "shellSym.h"

namespace {

constexpr int kTmgrStackBytes = 120000;
constexpr int kDbSaveStackBytes = 50000;
constexpr int kDbSaveSpawnDelayTicks = 5;
// Error "Loading firmware from CD-ROM".
constexpr uint32_t kBootedFromCdromError = 2;

std::atomic<long> topScriptIsComplete{0};

}  // namespace

int TmgrHookup(int argument) { return argument; }

void TmgrStartup()
{
    int retVal = mapperStartup();
    SYS_ASSERT(EXIT_SUCCESS == retVal);
    TmgrTaskId = SYS_taskSpawn("tmgr", 0, kTmgrStackBytes, &TmgrTaskInit);
    SYS_ASSERT(ERROR != TmgrTaskId);
    // From here on an orderly stop of the board goes through "tmgr"'s exit.
    tmgrAddPowerOffHook();
    SYS_taskDelay(kDbSaveSpawnDelayTicks);
    TmgrDbSaveTaskId = SYS_taskSpawn("tmgrDBSave", 0, kDbSaveStackBytes, &TmgrStartDbSaveProcess);
    SYS_ASSERT(ERROR != TmgrDbSaveTaskId);
}

void tsComp()
{
    SYS_ASSERT(FALSE == topScriptIsComplete.load());
    topScriptIsComplete.store(1);
    if (BootingFromCDROM == 1)
        ErrorReporterPtr->addError(kBootedFromCdromError);
    gpibReportPowerOnEvent();
}

long topScriptComplete() { return topScriptIsComplete.load(); }

long tmgrPowerupComplete() { return tmgrPowerupTransactionDone.load() ? 1 : 0; }

SHELL_FUNC(TmgrHookup);
SHELL_FUNC(TmgrStartup);
SHELL_FUNC(tsComp);
SHELL_FUNC(topScriptComplete);
SHELL_FUNC(tmgrPowerupComplete);
