/*
 * Carries calls both ways between a mapper list and the process whose pid the manager holds.
 * Outgoing calls become signals to that pid, and the free functions let the process call back into
 * the manager to fetch, handle and release data. The pid and the mapper list both start null, so
 * init and hookup have to set them before any traffic.
 */
#include "mapper/cpp_net_mgr.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "executive/src/rtl_signal_bridge.h"
#include "mapper/block_mapper_lists.h"
#include "mapper/mapper_assert.h"
#include "platform/sys_log.h"

CppNetMgr::CppNetMgr() = default;

CppNetMgr::~CppNetMgr() { SYS_ASSERT(false); }

void CppNetMgr::changeNotify() { send_signal_changeNotify(pid); }

void CppNetMgr::receiveData(int32_t identifier, int32_t size, void* data)
{
    send_signal_dataElementSent(pid, identifier, size, data);
}

void CppNetMgr::endOfTransmission() { send_signal_endOfData(pid); }

void cppNetMgrGetDataFromMapper(CppNetMgr* mgr) { mgr->getData(); }

void cppNetMgrHandleDataElementSent(CppNetMgr* mgr, int32_t identifier, int32_t size, void* data)
{
    mgr->handleDataElementSent(identifier, size, data);
}

void cppNetMgrAllDataReceived(CppNetMgr* mgr) { mgr->allDataReceived(); }

void sdtAssert(const char* format, _Vx_usr_arg_t a1, _Vx_usr_arg_t a2, _Vx_usr_arg_t a3, _Vx_usr_arg_t a4,
               _Vx_usr_arg_t a5)
{
    // Logged first, so the message is out before the assertion fires.
    SYS_logMsg(format, a1, a2, a3, a4, a5);
    MAPPER_ASSERT(0, "../src/cppNetMgr.cpp, line 358");
}

void sdtPrintDebug(const char*, ...) {}
void sdtPrintDebugTmp(const char*, ...) {}
void slotMgrDebug(const char*, ...) {}
void slotMgrDebug1(const char*, ...) {}
void slotMgrDebug6(const char*, ...) {}

namespace {
char matchPattern[100];
}  // namespace

void slotMgrDebugMatch(const char* text)
{
    std::strncpy(matchPattern, text ? text : "", sizeof matchPattern - 1);
    // strncpy adds no terminator when the text fills its 99 characters, so the last byte is set
    // here; a null text is stored as empty.
    matchPattern[sizeof matchPattern - 1] = '\0';
}

void slotMgrDebugMatchPrint()
{
    std::printf("\n %s \n", matchPattern);
    std::fflush(stdout);
}
