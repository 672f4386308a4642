/*
 * Creates the two block net managers as global singletons and takes each through init, hookup and
 * startup from shell-callable entries. Init comes first: it fills the global pointer, which the
 * hookup and startup entries then use directly. Change deliveries are passed on, for acquisition
 * to the executor the manager owns and for utility to saveRecallWfmExecutor.
 */
#include "executors/block_net_managers.h"
#include "executors/save_recall_wfm_executor.h"

#include "mapper/cpp_net_mgr.h"
#include "mapper/rtl_mapper_helper.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

AcqNetMgr* TheAcqNetMgr = nullptr;
UtilNetMgr* TheUtilNetMgr = nullptr;

CppNetMgr* AcqNetMgr::initNetMgr()
{
    CppNetMgr* mgr = acqCppNetMgrInit(this);
    acqModelSupportInit();
    return mgr;
}

void AcqNetMgr::hookupNetMgr() { acqCppNetMgrHookup(); }

void AcqNetMgr::startupNetMgr()
{
    acqCppNetMgrStartup();
    // The executor is made current only after its task has been spawned and the spawn result
    // checked.
    TASK_ID tid = acqExecutor.spawn();
    SYS_ASSERT(tid != ERROR);
    acqSetCurrentAcqExecutor(&acqExecutor);
}

void AcqNetMgr::processChanges(const int32_t* ids, int32_t count) { acqExecutor.processChanges(ids, count); }

CppNetMgr* UtilNetMgr::initNetMgr() { return utilCppNetMgrInit(this); }

void UtilNetMgr::hookupNetMgr() { utilCppNetMgrHookup(); }

void UtilNetMgr::processChanges(const int32_t* ids, int32_t count) { saveRecallWfmExecutor(ids, count); }

namespace {

template <class T>
int initBlock(T*& manager)
{
    // Each manager is created once: a second init call finds the pointer set and stops at this
    // assertion.
    SYS_ASSERT(manager == nullptr);
    manager = new T();
    manager->runInit();
    TASK_ID tid = manager->spawn();
    SYS_ASSERT(tid != ERROR);
    return 0;
}

}  // namespace

int acqNetMgrInit() { return initBlock(TheAcqNetMgr); }

int acqNetMgrHookup()
{
    TheAcqNetMgr->hookupNetMgr();
    return 0;
}

int acqNetMgrStartup()
{
    TheAcqNetMgr->startupNetMgr();
    return 0;
}

int utilNetMgrInit() { return initBlock(TheUtilNetMgr); }

int utilNetMgrHookup()
{
    TheUtilNetMgr->hookupNetMgr();
    return 0;
}

int utilNetMgrStartup()
{
    TheUtilNetMgr->startupNetMgr();
    return 0;
}

SHELL_FUNC(acqNetMgrInit);
SHELL_FUNC(acqNetMgrHookup);
SHELL_FUNC(acqNetMgrStartup);
SHELL_FUNC(utilNetMgrInit);
SHELL_FUNC(utilNetMgrHookup);
SHELL_FUNC(utilNetMgrStartup);
