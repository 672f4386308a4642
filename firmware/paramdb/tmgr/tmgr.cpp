/*
 * Runs the single task that applies clients' parameter batches to the database. One power-up
 * transaction comes first, then an endless loop that takes a batch, evaluates it inside a
 * begin/commit pair, delivers the changes, runs the mapping functions and finally answers the
 * client. The save lock is held around each batch, so the save task can't write in the middle of
 * one. A batch that turns the meta parameter on keeps the loop inside the same call, fed from one
 * dedicated queue, until the parameter is off again. An exit request ends in a final save and a
 * task that stays suspended.
 */
#include "paramdb/tmgr.h"

#include <cstdlib>

#include "diagnostics/error_reporter.h"
#include "mapper/mapper_control.h"
#include "mathmeas/runtime/executor_fp.h"
#include "paramdb/change_list.h"
#include "paramdb/change_notifier.h"
#include "paramdb/dbms_client_name.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/error_id_table.h"
#include "paramdb/tmgr_constraint_call.h"
#include "paramdb/tmgr_sem_ops.h"
#include "platform/nvram_status.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "platform/sys_task.h"
#include "shellSym.h"
#include "tickLib.h"

TransactionManager* TmgrPtr = nullptr;
// Settable from the shell: a non-zero value delays each pass of the main loop by that many ticks
// before the next batch is fetched, and 0 adds no delay.
int32_t slowTmgrTickCount = 0;
int32_t BootingFromCDROM = 0;

SHELL_VAR(slowTmgrTickCount);
SHELL_VAR(BootingFromCDROM);

TransactionManager::TransactionManager() { initDBSaveLock(); }

void TransactionManager::initDBSaveLock()
{
    // Opened with a count of 1, so the first taker gets the lock without waiting.
    dbSaveLock = vx_sem_open(1);
    int semStatus = dbSaveLock != nullptr ? 0 : -1;
    SYS_ASSERT(semStatus == 0);
}

// Returns 0 when the caller now holds the lock and owes an unlockDBSave(). Only lockNoWait can
// return 1, meaning somebody else holds it and nothing must be unlocked; lockWait blocks until the
// lock is free.
int32_t TransactionManager::lockDBSave(TmgrLockTypes how)
{
    if (how == lockNoWait)
        return isLocked(dbSaveLock) ? 1 : 0;
    local_sem_wait(dbSaveLock);
    return 0;
}

void TransactionManager::unlockDBSave()
{
    int retValue = vx_sem_post(dbSaveLock);
    SYS_ASSERT(0 == retValue);
}

// Virtual so that a derived manager can replace the result. Mode 0 evaluates the entries of a
// batch; mode 1 is the power-up evaluation, called with no entries.
int32_t TransactionManager::evaluateConstraints(int32_t mode, int32_t count,
                                                ParamIdAndDataType* entries)
{
    return tmgrEvaluateConstraints(mode, count, entries);
}

// Takes ownership of entries and frees them after the evaluation, so the caller must not touch the
// array again. An empty batch halts the task in the assertion.
int32_t TransactionManager::activateConstraintMgr(int32_t count, ParamIdAndDataType* entries)
{
    if (count <= 0) {
        SYS_logMsg("tmgr set request list size is non-positive (%d)\n", count);
        SYS_ASSERT(count > 0);
    }
    int32_t result = evaluateConstraints(0, count, entries);
    std::free(entries);
    return result;
}

void TransactionManager::doChangeNotification(uint32_t clientFilter)
{
    TmgrChangeNotifierPtr->deliverChangeNotifications(clientFilter);
    // The list is emptied whatever the filter was, so a second call for the same batch finds none
    // of its changes left.
    changeList->clearList();
}

// Reads the parameter back from the database instead of looking at the batch, so it sees the value
// that the commit or rollback left in force. Anything but OFF or ON halts the task.
void TransactionManager::checkIfExecutingMetaCommand()
{
    dbmsInOutCurrValueDataType value = {};
    int32_t retValue = DbmsInterfaceLibPtr->dbmsGet(DBMS_CLIENT_TMGR, TMGR_META_IN_PROGRESS_ID,
                                                     &value, -1);
    SYS_ASSERT(retValue == EXIT_SUCCESS);
    if (value.enumValue == TMGR_META_OFF)
        executingMetaCommand = false;
    else if (value.enumValue == TMGR_META_ON)
        executingMetaCommand = true;
    else
        SYS_ASSERT(0);
}

void TransactionManager::reportErrorsAndNotifyInterfaces(int32_t queueIndex)
{
    // Errors go out before the completion notice, so they are already distributed when the client
    // wakes.
    if (clientIds[queueIndex] != TMGR_CLIENT_NO_ERRORS)
        ErrorReporterPtr->distributeErrors(static_cast<int32_t>(clientIds[queueIndex]));
    notifySenderTransComplete(queueIndex);
}

void TransactionManager::refuseBatch(int32_t queueIndex, int32_t requestType,
                                     ParamIdAndDataType* entries)
{
    std::free(entries);
    // A client that never sets the type sends every batch so: one line is enough.
    if (!refusalLogged[queueIndex]) {
        refusalLogged[queueIndex] = true;
        SYS_logMsg("tmgr: batch of queue %ld (client %#lx) with request type %ld, not a set "
                   "request, refused (logged once per queue)\n",
                   static_cast<_Vx_usr_arg_t>(queueIndex), static_cast<_Vx_usr_arg_t>(clientIds[queueIndex]),
                   static_cast<_Vx_usr_arg_t>(requestType));
    }
    ErrorReporterPtr->addError(ERR_SYS_INTERNAL_ERROR);
}

// Each pass of the loop is one batch in its own transaction. Example: batch 1 turns the meta
// parameter on, batch 2 from the RTL queue sets values, batch 3 turns it off. Batches 2 and 3 are
// each acknowledged to the RTL queue, and the client that sent batch 1 is answered once, after
// batch 3.
void TransactionManager::doSetRequest(ParamIdAndDataType* entries, int32_t count)
{
    dbmsDbObject* db = DbmsInterfaceLibPtr;
    bool exitAfterBatch = false;
    executingMetaCommand = false;
    for (;;) {
        int32_t transId = 0;
        int32_t retValue = db->dbmsBegin(DBMS_CLIENT_TMGR, &transId);
        SYS_ASSERT(EXIT_SUCCESS == retValue);
        // Kept for the failure messages: the copy is freed by the evaluation.
        const int32_t numRequests = count;
        const ParamIdAndDataType first = count > 0 ? entries[0] : ParamIdAndDataType{};

        const int32_t result = activateConstraintMgr(count, entries);
        entries = nullptr;
        if (result == TMGR_CMGR_FAIL || result == TMGR_CMGR_FAIL_MAP_ALL) {
            if (executingMetaCommand) {
                SYS_logMsg("META constraint failure! (numRequests %ld), paramId %#lx, elem %ld, "
                           "dataPtr %p\n",
                           static_cast<_Vx_usr_arg_t>(numRequests), static_cast<_Vx_usr_arg_t>(first.paramId),
                           static_cast<_Vx_usr_arg_t>(first.elem), reinterpret_cast<_Vx_usr_arg_t>(first.dataPtr));
                tmgrLogLastFailedConstraint("Constraint that failed");
                SYS_ASSERT(0);
            }
            retValue = db->dbmsRollback(DBMS_CLIENT_TMGR, transId);
            SYS_ASSERT(EXIT_SUCCESS == retValue);
            // The PC shows the values the failed batch had touched, restored.
            doChangeNotification(DBMS_CLIENT_UI);
        } else {
            // An exit request makes this commit the last save before power-off.
            const bool exiting = exitRequestReceived.load();
            // The flag is read once, so the save made by this commit and exitAfterBatch always
            // agree. A request arriving after the read is left for mainLoop(), which then commits
            // again with saving on.
            retValue = db->dbmsCommit(DBMS_CLIENT_TMGR, transId, exiting ? 1 : 0);
            SYS_ASSERT(EXIT_SUCCESS == retValue);
            exitAfterBatch = exitAfterBatch || exiting;
        }

        // A plain failure skips the hardware, since the rollback restored the old values.
        // TMGR_CMGR_FAIL_MAP_ALL also rolled back, yet still runs every mapping function.
        if (result != TMGR_CMGR_FAIL) {
            doChangeNotification(0);
            if (result == TMGR_CMGR_MAP_ALL || result == TMGR_CMGR_FAIL_MAP_ALL)
                MapperControlPtr->executeAllMappingFunctions();
            else
                MapperControlPtr->executeMappingFunctions();
            // The flag still holds the state from before this batch, so the batch that starts the
            // command is not acknowledged here while the one that ends it is.
            if (executingMetaCommand)
                notifySenderTransComplete(rtlInputQueueNum);
        }

        checkIfExecutingMetaCommand();
        if (!executingMetaCommand)
            break;
        if (exitAfterBatch) {
            // The client that started the meta command waits for results that
            // will not come any more.
            handleExitRequest(false);
            return;
        }
        // Further batches can come only from the RTL queue. With none set, or with the command
        // started from that same queue, the command could not go on, so the task halts.
        if (rtlInputQueueNum == RTL_INPUT_QUEUE_NOT_SET ||
            rtlInputQueueNum == queueOriginatingTransaction) {
            SYS_logMsg("rtlInputQueueNum = %ld (queueOriginatingTransaction = %ld)\n",
                       static_cast<_Vx_usr_arg_t>(rtlInputQueueNum),
                       static_cast<_Vx_usr_arg_t>(queueOriginatingTransaction));
            SYS_logMsg("nextTransReqMessage paramId %#lx, elem %ld, dataPtr %p\n",
                       static_cast<_Vx_usr_arg_t>(first.paramId), static_cast<_Vx_usr_arg_t>(first.elem),
                       reinterpret_cast<_Vx_usr_arg_t>(first.dataPtr));
            SYS_ASSERT(0);
        }
        int32_t queueIndex = 0;
        // The error of a refused batch goes to the client that started the command.
        int32_t requestType;
        while ((requestType = getTransactionRequest(rtlInputQueueNum, &queueIndex, &entries,
                                                    &count)) != setReq) {
            refuseBatch(queueIndex, requestType, entries);
            notifySenderTransComplete(queueIndex);
        }
    }
    reportErrorsAndNotifyInterfaces(queueOriginatingTransaction);
    // The client of the batch that saw the exit request has its answer; stop now.
    if (exitAfterBatch)
        handleExitRequest(false);
}

// Never returns. With commitFirst false the caller's last commit has already saved, and the save
// lock it holds stays taken for good.
void TransactionManager::handleExitRequest(bool commitFirst)
{
    SYS_ASSERT(TRUE == exitRequestReceived.load());
    if (commitFirst) {
        // The save task must not be inside its own transaction meanwhile.
        lockDBSave(lockWait);
        int32_t transId = 0;
        int32_t retValue = DbmsInterfaceLibPtr->dbmsBegin(DBMS_CLIENT_TMGR, &transId);
        SYS_ASSERT(EXIT_SUCCESS == retValue);
        retValue = DbmsInterfaceLibPtr->dbmsCommit(DBMS_CLIENT_TMGR, transId, 1);
        SYS_ASSERT(EXIT_SUCCESS == retValue);
        dbChangedSinceSave = 0;
        unlockDBSave();
    }
    DbmsSetPowerupStatus(DBMS_LAST_POWERUP_SUCCEEDED);
    exitRequestReceived.store(false);
    // Set last, so whoever sees the manager stopped also finds the power-up status already
    // written.
    stopped.store(true);
    // The loop suspends the task again if something resumes it, so no further batch is served.
    for (;;)
        SYS_taskSuspend(0);
}

void TransactionManager::mainLoop()
{
    for (;;) {
        if (exitRequestReceived.load())
            handleExitRequest(true);
        if (slowTmgrTickCount != 0)
            SYS_taskDelay(slowTmgrTickCount);
        int32_t queueIndex = 0;
        ParamIdAndDataType* entries = nullptr;
        int32_t count = 0;
        int32_t requestType = getTransactionRequest(MAX_TMGR_INPUT_QUEUES, &queueIndex, &entries,
                                                    &count);
        if (requestType != setReq) {
            // Nothing is applied; the client hears of it and gets its queue back.
            refuseBatch(queueIndex, requestType, entries);
            reportErrorsAndNotifyInterfaces(queueIndex);
            continue;
        }
        lockDBSave(lockWait);
        doSetRequest(entries, count);
        // Still under the lock, so the save task sees the flag and the tick together. A
        // rolled-back batch counts too, and each new one restarts the quiet period.
        if (inputQueues[queueIndex]->savesDatabase() == 1) {
            dbChangedSinceSave = 1;
            lastSaveTriggerTick = static_cast<uint32_t>(tickGet());
        }
        unlockDBSave();
    }
}

int32_t TransactionManager::powerupTransaction()
{
    dbmsDbObject* db = DbmsInterfaceLibPtr;
    int32_t transId = 0;
    int32_t retValue = db->dbmsBegin(DBMS_CLIENT_TMGR, &transId);
    SYS_ASSERT(EXIT_SUCCESS == retValue);
    if (DbmsLastPowerupFailed()) {
        SYS_logMsg("\n\t\tTmgrTaskInit: Last powerup failed, going to default setup\n");
        int32_t status = 0;
        retValue = db->dbmsRecallFactoryFile(&status);
        SYS_ASSERT(EXIT_SUCCESS == retValue && 0 == status);
    }
    // Written after the check above, which needs the previous start's result, and before the
    // evaluation, so a start that dies there is found as failed next time.
    DbmsSetPowerupStatus(DBMS_LAST_POWERUP_FAILED);

    const int32_t result = evaluateConstraints(1, 0, nullptr);
    // Only these two results are accepted here; TMGR_CMGR_MAP_ALL, which a normal batch may
    // return, counts as a failed power-up.
    if (result == TMGR_CMGR_OK || result == TMGR_CMGR_ERRORS_QUEUED) {
        retValue = db->dbmsCommit(DBMS_CLIENT_TMGR, transId, 0);
        SYS_ASSERT(EXIT_SUCCESS == retValue);
        // Every setting reaches the hardware; the power-up's own changes are not
        // news to anybody, so the first batch does not deliver them again.
        changeList->clearList();
        MapperControlPtr->executeAllMappingFunctions();
        if (result == TMGR_CMGR_ERRORS_QUEUED)
            ErrorReporterPtr->distributeErrors(static_cast<int32_t>(DBMS_CLIENT_UI));
        tmgrPowerupTransactionDone.store(true);
        return 0;
    }
    if (result == TMGR_CMGR_FAIL)
        SYS_logMsg("TmgrTaskInit: evaluateConstraints returned EXIT_FAIL\n");
    else
        SYS_logMsg("TmgrTaskInit: evaluateConstraints returned %#lx\n",
                   static_cast<_Vx_usr_arg_t>(result));
    tmgrLogLastFailedConstraint("Last constraint that failed");
    SYS_logMsg("TmgrTaskInit: THIS IS REALLY REALLY BAD!!!!\n");
    return result;
}

void TmgrTaskInit()
{
    felmoraSetPriority(0, 129);
    setupExecutorToHandleFloatingPointNumbers();
    int32_t powerupResult = TmgrPtr->powerupTransaction();
    // Halted with the status word left at 2: the next start takes the factory values.
    SYS_ASSERT(0 == powerupResult);
    TmgrPtr->mainLoop();
}
