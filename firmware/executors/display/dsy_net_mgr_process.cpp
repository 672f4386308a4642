#include "executors/display/dsy_net_mgr_process.h"

#include "display/dsy_net_mgr.h"
#include "display/dsy_sync.h"
#include "executive/signal_ids.h"
#include "executive/src/net_manager_base.h"
#include "executive/src/system_init_proc.h"

namespace {

void init(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    xVars<NetManagerVars>(self).netMgrId = sig::NETMGR_DSY;
    *xLocals<InitNetMgrParams>(frame).cppNetMgr = dsyCppNetMgrInit(netMgrPidCell(self));
}

void hookup(xPrsNode*, xPrdNode*, xSignalNode) { dsyCppNetMgrHookup(); }

void startup(xPrsNode*, xPrdNode*, xSignalNode) {}

void changes(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    const ProcessChangesParams& p = xLocals<ProcessChangesParams>(frame);
    dsyExecutorProcessChanges(&p.changes.dataId[0], p.changes.changeCount);
}

xProcedureType initProc("initNetMgr", sizeof(InitNetMgrParams), init);
xProcedureType hookupProc("hookupNetMgr", 0, hookup);
xProcedureType startupProc("startupNetMgr", 0, startup);
xProcedureType changesProc("processChanges", sizeof(ProcessChangesParams), changes);

}  // namespace

xProcessType dsyNetMgrType("dsyNetMgr", &netManagerType, sizeof(NetManagerVars));
const xInstanceSet aDsyNetMgrSet("aDsyNetMgr", &dsyNetMgrType);

namespace {

const bool declared = [] {
    dsyNetMgrType.virtualProcedure("initNetMgr", &initProc)
        .virtualProcedure("hookupNetMgr", &hookupProc)
        .virtualProcedure("startupNetMgr", &startupProc)
        .virtualProcedure("processChanges", &changesProc);
    netMgrDeclareStatic(&aDsyNetMgrSet, SYSINIT_DSY_GATE);
    return true;
}();

}  // namespace
