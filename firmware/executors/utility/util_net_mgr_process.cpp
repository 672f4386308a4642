#include "executors/utility/util_net_mgr_process.h"

#include "executive/signal_ids.h"
#include "executive/src/net_manager_base.h"
#include "executive/src/system_init_proc.h"
#include "executors/save_recall_wfm_executor.h"
#include "mapper/cpp_net_mgr.h"

namespace {

void init(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    xVars<NetManagerVars>(self).netMgrId = sig::NETMGR_UTIL;
    *xLocals<InitNetMgrParams>(frame).cppNetMgr = utilCppNetMgrInit(netMgrPidCell(self));
}

void hookup(xPrsNode*, xPrdNode*, xSignalNode) { utilCppNetMgrHookup(); }

void startup(xPrsNode*, xPrdNode*, xSignalNode) {}

// The calibration and diagnostics executors read their records themselves; the
// waveform save/recall executor takes each delivery's identifiers.
void changes(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    const ProcessChangesParams& p = xLocals<ProcessChangesParams>(frame);
    saveRecallWfmExecutor(&p.changes.dataId[0], p.changes.changeCount);
}

xProcedureType initProc("initNetMgr", sizeof(InitNetMgrParams), init);
xProcedureType hookupProc("hookupNetMgr", 0, hookup);
xProcedureType startupProc("startupNetMgr", 0, startup);
xProcedureType changesProc("processChanges", sizeof(ProcessChangesParams), changes);

}  // namespace

xProcessType utilNetMgrType("utilNetMgr", &netManagerType, sizeof(NetManagerVars));
const xInstanceSet aUtilNetMgrSet("aUtilNetMgr", &utilNetMgrType);

namespace {

const bool declared = [] {
    utilNetMgrType.virtualProcedure("initNetMgr", &initProc)
        .virtualProcedure("hookupNetMgr", &hookupProc)
        .virtualProcedure("startupNetMgr", &startupProc)
        .virtualProcedure("processChanges", &changesProc);
    netMgrDeclareStatic(&aUtilNetMgrSet, SYSINIT_UTIL_GATE);
    return true;
}();

}  // namespace
