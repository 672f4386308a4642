// Transactions of the store: every set writes the working area; a commit copies it
// over the check-point area (and saves the persistent values when asked to or when
// persistent-only values changed), a rollback copies the check-point area back.
#include <cstring>

#include "paramdb/dbms_db_object.h"
#include "platform/sys_assert.h"

int32_t dbmsDbObject::dbmsBegin(uint32_t /*accessWord*/, int32_t* transId)
{
    currentCmdInProgress = dbmsBeginCmd;
    SYS_ASSERT(dbInitialized == TRUE);
    SYS_ASSERT(dbStarted == TRUE);
    SYS_ASSERT(dbmsTransactionInProgress == FALSE);
    dbmsTransactionInProgress = true;
    *transId = ++currentTransactionId;
    pseudoChangeListCount = 0;
    exitStatus = DBMS_OP_BEGUN;
    return 0;
}

int32_t dbmsDbObject::dbmsCommit(uint32_t /*accessWord*/, int32_t transId, unsigned char saveFlag)
{
    currentCmdInProgress = dbmsCommitCmd;
    SYS_ASSERT(dbInitialized == TRUE);
    SYS_ASSERT(dbStarted == TRUE);
    SYS_ASSERT(dbmsTransactionInProgress == TRUE);
    SYS_ASSERT(transId == currentTransactionId);
    publishWorkingArea();
    checkpointBehindFiles = false;
    // A failed save is reported by the save itself; the commit stands.
    if (saveFlag == 1 || pendingNvChanges != 0)
        dbmsSavePersistentValues();
    dbmsTransactionInProgress = false;
    // Copied out first: an action may start work that queues again.
    const int32_t count = afterCommitCount;
    decltype(afterCommit) actions;
    std::memcpy(actions, afterCommit, sizeof actions);
    afterCommitCount = 0;
    for (int32_t k = 0; k < count; ++k)
        actions[k].fn(actions[k].arg);
    return 0;
}

void dbmsDbObject::dbmsAfterCommit(dbmsAfterCommitFn fn, intptr_t arg)
{
    if (!dbmsTransactionInProgress) {
        fn(arg);
        return;
    }
    SYS_ASSERT(afterCommitCount < kMaxAfterCommit);
    afterCommit[afterCommitCount++] = {fn, arg};
}

int32_t dbmsDbObject::dbmsRollback(uint32_t /*accessWord*/, int32_t transId)
{
    currentCmdInProgress = dbmsRollbackCmd;
    SYS_ASSERT(dbInitialized == TRUE);
    SYS_ASSERT(dbStarted == TRUE);
    SYS_ASSERT(dbmsTransactionInProgress == TRUE);
    SYS_ASSERT(transId == currentTransactionId);
    std::memcpy(workingArea, checkpointArea, static_cast<size_t>(sizeOfRamDB));
    pendingNvChanges = 0;
    afterCommitCount = 0;
    dbmsTransactionInProgress = false;
    return 0;
}
