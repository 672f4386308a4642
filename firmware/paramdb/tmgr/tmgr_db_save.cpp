// "tmgrDBSave": writes the committed values to NVRAM once the saving clients have
// been quiet for a while, never while "tmgr" applies a batch.
#include <cstdlib>

#include "paramdb/dbms_client_name.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/tmgr.h"
#include "platform/nvram_status.h"
#include "platform/nvram_use_lock.h"
#include "platform/sys_assert.h"
#include "platform/sys_task.h"
#include "tickLib.h"

std::atomic<bool> tmgrPowerupTransactionDone{false};

bool TransactionManager::saveIfQuiet()
{
    if (dbChangedSinceSave.load() == 0)
        return false;
    const int32_t quiet =
        static_cast<int32_t>(static_cast<uint32_t>(tickGet()) - lastSaveTriggerTick.load());
    if (quiet <= TMGR_SAVE_QUIET_TICKS)
        return false;
    if (lockDBSave(lockNoWait) == 1)
        return false;   // a batch is being applied
    int32_t transId = 0;
    int32_t retValue = DbmsInterfaceLibPtr->dbmsBegin(DBMS_CLIENT_TMGR, &transId);
    SYS_ASSERT(EXIT_SUCCESS == retValue);
    {
        NvramUseGuard hold;   // the save writes "/nvram"
        retValue = DbmsInterfaceLibPtr->dbmsCommit(DBMS_CLIENT_TMGR, transId, 1);
    }
    SYS_ASSERT(EXIT_SUCCESS == retValue);
    dbChangedSinceSave = 0;
    unlockDBSave();
    return true;
}

void TransactionManager::tmgrDbSaveProcess()
{
    felmoraSetPriority(0, 149);
    // A start counts as complete only after the script ended and "tmgr" got
    // through its power-up transaction: when "tmgr" halted there, the status
    // word stays 2 so that the next start takes the factory values.
    do {
        SYS_taskDelay(TMGR_SAVE_TOP_SCRIPT_POLL_TICKS);
    } while (topScriptComplete() == 0 || !tmgrPowerupTransactionDone.load());
    SYS_taskDelay(TMGR_SAVE_START_DELAY_TICKS);
    DbmsSetPowerupStatus(DBMS_LAST_POWERUP_SUCCEEDED);
    for (;;) {
        SYS_taskDelay(TMGR_SAVE_CHECK_TICKS);
        saveIfQuiet();
    }
}

void TmgrStartDbSaveProcess()
{
    SYS_ASSERT(0 != TmgrPtr);
    TmgrPtr->tmgrDbSaveProcess();
}
