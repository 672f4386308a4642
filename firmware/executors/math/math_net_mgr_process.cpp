#include "executors/math/math_net_mgr_process.h"

#include "executive/signal_ids.h"
#include "executive/src/net_manager_base.h"
#include "executive/src/system_init_proc.h"
#include "executors/math_net_mgr.h"
#include "mathmeas/runtime/math_cpp_net_mgr.h"

namespace {

void init(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    xVars<NetManagerVars>(self).netMgrId = sig::NETMGR_MATH;
    *xLocals<InitNetMgrParams>(frame).cppNetMgr = mathCppNetMgrInit(netMgrPidCell(self));
}

void hookup(xPrsNode*, xPrdNode*, xSignalNode) { mathCppNetMgrHookup(); }

void startup(xPrsNode*, xPrdNode*, xSignalNode) {}

void changes(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    const ProcessChangesParams& p = xLocals<ProcessChangesParams>(frame);
    mathNetMgrProcessChanges(&p.changes.dataId[0], p.changes.changeCount);
}

xProcedureType initProc("initNetMgr", sizeof(InitNetMgrParams), init);
xProcedureType hookupProc("hookupNetMgr", 0, hookup);
xProcedureType startupProc("startupNetMgr", 0, startup);
xProcedureType changesProc("processChanges", sizeof(ProcessChangesParams), changes);

}  // namespace

xProcessType mathNetMgrType("mathNetMgr", &netManagerType, sizeof(NetManagerVars));
const xInstanceSet aMathNetMgrSet("aMathNetMgr", &mathNetMgrType);

namespace {

const bool declared = [] {
    mathNetMgrType.virtualProcedure("initNetMgr", &initProc)
        .virtualProcedure("hookupNetMgr", &hookupProc)
        .virtualProcedure("startupNetMgr", &startupProc)
        .virtualProcedure("processChanges", &changesProc);
    netMgrDeclareStatic(&aMathNetMgrSet, SYSINIT_MATH_GATE);
    return true;
}();

}  // namespace
