#include "executors/acquisition/acq_net_mgr_process.h"

#include "executive/signal_ids.h"
#include "executive/src/net_manager_base.h"
#include "executive/src/system_init_proc.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/rtl_mapper_helper.h"

AcqExecutor* TheAcqExecutor = nullptr;

CppNetMgr* acqNetMgrInitBlock(void* pidCell)
{
    CppNetMgr* mgr = acqCppNetMgrInit(pidCell);
    acqModelSupportInit();
    return mgr;
}

void acqNetMgrHookupBlock() { acqCppNetMgrHookup(); }

bool acqNetMgrStartupBlock()
{
    acqCppNetMgrStartup();
    if (!TheAcqExecutor)
        TheAcqExecutor = new AcqExecutor();
    if (TheAcqExecutor->spawn() == ERROR)
        return false;
    acqSetCurrentAcqExecutor(TheAcqExecutor);
    return true;
}

void acqNetMgrProcessChanges(const int32_t* ids, int32_t count) { TheAcqExecutor->processChanges(ids, count); }

namespace {

void init(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    xVars<NetManagerVars>(self).netMgrId = sig::NETMGR_ACQ;
    *xLocals<InitNetMgrParams>(frame).cppNetMgr = acqNetMgrInitBlock(netMgrPidCell(self));
}

void hookup(xPrsNode*, xPrdNode*, xSignalNode) { acqNetMgrHookupBlock(); }

void startup(xPrsNode*, xPrdNode*, xSignalNode)
{
    if (!acqNetMgrStartupBlock())
        sdtAssert("acqNetMgr: the acquisition executor cannot be started");
}

void changes(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    const ProcessChangesParams& p = xLocals<ProcessChangesParams>(frame);
    acqNetMgrProcessChanges(&p.changes.dataId[0], p.changes.changeCount);
}

xProcedureType initProc("initNetMgr", sizeof(InitNetMgrParams), init);
xProcedureType hookupProc("hookupNetMgr", 0, hookup);
xProcedureType startupProc("startupNetMgr", 0, startup);
xProcedureType changesProc("processChanges", sizeof(ProcessChangesParams), changes);

}  // namespace

xProcessType acqNetMgrType("acqNetMgr", &netManagerType, sizeof(NetManagerVars));
const xInstanceSet aAcqNetMgrSet("aAcqNetMgr", &acqNetMgrType);

namespace {

const bool declared = [] {
    acqNetMgrType.virtualProcedure("initNetMgr", &initProc)
        .virtualProcedure("hookupNetMgr", &hookupProc)
        .virtualProcedure("startupNetMgr", &startupProc)
        .virtualProcedure("processChanges", &changesProc);
    netMgrDeclareStatic(&aAcqNetMgrSet, SYSINIT_ACQ_GATE);
    return true;
}();

}  // namespace
