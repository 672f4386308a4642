// The acquisition block's side of the bridge: its phases, which make the block's
// receivers and consumer functions, and the entries of its executors.
#include <new>

#include "acquisition/acq_rtl_hookups.h"
#include "diagnostics/diag_rtl_hookups.h"
#include "digitizer/dig_rtl_hookups.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/block_mapper_lists.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/db_handshake.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "trigger/trigger_facade.h"
#include "vertical/vert_rtl_hookups.h"

// Never destroyed; the block's init constructs it again in place.
AcqCppNetMgr& TheAcqCppNetMgr = *new AcqCppNetMgr();

AcqCppNetMgr::~AcqCppNetMgr() = default;

void AcqCppNetMgr::initCppNetMgr(void* processId)
{
    CppNetMgr::initCppNetMgr(processId);
    acqExecutor = nullptr;
    // The dispatcher's tables of the earlier init go with it (a block restart would
    // lose them otherwise); the consumers it named are not its own.
    TheAcqConsFuncDataDispatcher.~AcqConsFuncDataDispatcher();
    new (&TheAcqConsFuncDataDispatcher) AcqConsFuncDataDispatcher();
    new (&TheAcqRtlDataList) AcqRtlDataList(ACQ_RTL_DATA_LIST_CAPACITY);
    setRtlDataList(&TheAcqRtlDataList);
    // A facade of an earlier init subscribed to the lists just replaced.
    trigger = nullptr;
}

void acqTriggerFacadeInit()
{
    // The graph lives until power-off; a second init builds a new one and the old
    // is no longer reached.
    new TriggerFacade();
    trigger->initializeHW();
}

void AcqCppNetMgr::handleDataElementSent(int32_t identifier, int32_t size, void* data)
{
    TheAcqRtlDataList.receiveData(identifier, size, data);
}

AcqCppNetMgr* acqCppNetMgrInit(void* processId)
{
    new (&TheAcqCppNetMgr) AcqCppNetMgr();
    TheAcqCppNetMgr.initCppNetMgr(processId);
    return &TheAcqCppNetMgr;
}

void acqCppNetMgrHookup()
{
    TheAcqCppNetMgr.hookupCppNetMgr(&AcqMapperRtlDataList);
    rtlVertHookup();
    // Only a block brought up without acqTriggerFacadeInit (tests) has no facade.
    if (trigger != nullptr)
        trigger->hookup();
    rtlHorizHookup();
    rtlTrevanishHookup();
    rtlSpcHookup();
    calStatusMonitorHookup();
    probeMonitorHookup();
    rtlAuxTrigHookup();
    rtlHandshakeHookup();
    rtlTimeSyncHookup();
    rtlAcquireHookup();
    rtlAutosetHookup();
    rtlZvhHookup();
}

void acqCppNetMgrStartup()
{
    TheAcqConsFuncDataDispatcher.optimize();
    if (trigger != nullptr)
        trigger->startup();
    calStatusMonitorStartup();
    rtlVertOverdriveStartup();
}

void acqCppNetMgrStopTasks()
{
    rtlVertOverdriveStop();
    calStatusMonitorStop();
}

void acqProcessChanges() { TheAcqConsFuncDataDispatcher.runConsFuncs(); }

int acqAsyncChangesOnly() { return TheAcqConsFuncDataDispatcher.getResetLevel() == RTL_RESET_ASYNC; }

int32_t acqTransactionComplete(int32_t result)
{
    TheAcqConsFuncDataDispatcher.transactionCompete();
    return result;
}

uint64_t getAcqTransactionId() { return TheAcqRtlDataList.getTransactionId(); }

void acqSetCurrentAcqExecutor(void* executor) { TheAcqCppNetMgr.setAcqExecutor(executor); }

void* acqGetCurrentAcqExecutor() { return TheAcqCppNetMgr.getAcqExecutor(); }

SHELL_FUNC(getAcqTransactionId);
SHELL_FUNC(acqGetCurrentAcqExecutor);
