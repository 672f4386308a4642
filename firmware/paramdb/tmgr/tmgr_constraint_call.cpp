/*
 * Gives the transaction manager plain functions over one global constraint manager object, which
 * tmgrCreateConstraintMgr has to make first. Evaluation goes through that object; the failure log
 * reads global values instead.
 */
#include "paramdb/tmgr_constraint_call.h"

#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_client_name.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

TmgrConstraintMgr* TmgrConstraintMgrPtr = nullptr;

void tmgrCreateConstraintMgr(dbmsDbObject* db, TmgrParameterChangeList* changeList)
{
    TmgrConstraintMgrPtr = new TmgrConstraintMgr(DBMS_CLIENT_TMGR, db, changeList);
}

int32_t tmgrEvaluateConstraints(int32_t mode, int32_t count, ParamIdAndDataType* entries)
{
    SYS_ASSERT(TmgrConstraintMgrPtr != nullptr);
    return TmgrConstraintMgrPtr->evaluateConstraints(mode, 0, 255, count, entries);
}

// Call it right after the failed evaluation, before another one can change these globals.
void tmgrLogLastFailedConstraint(const char* what)
{
    SYS_logMsg("%s: %ld), initial triggering paramId %#lx, elem %ld\n",
               reinterpret_cast<_Vx_usr_arg_t>(what),
               static_cast<_Vx_usr_arg_t>(CmgrLastFailedConstraint),
               static_cast<_Vx_usr_arg_t>(CmgrInitialTriggeringParam),
               static_cast<_Vx_usr_arg_t>(CmgrInitialTriggeringElem));
}
