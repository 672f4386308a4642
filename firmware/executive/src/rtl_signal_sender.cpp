// The bridge's senders and the registrations of the running executors.
#include <atomic>
#include <mutex>

#include "executive/signal_ids.h"
#include "executive/src/rtl_signal_bridge.h"
#include "platform/fp_mode.h"
#include "platform/hw/bus_access.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "sdt.h"
#include "shellSym.h"
#include "taskLib.h"

std::atomic<int32_t> RDT_inputAvailAck{0};
int32_t RDT_ackDebug = 0;

namespace {

// Read by posters in other tasks and at interrupt level.
std::atomic<bool> acqRegistered{false};
std::atomic<SDL_PId> acqExecPid{SDL_NULL};
std::atomic<bool> dsyRegistered{false};
std::atomic<SDL_PId> dsyExecPid{SDL_NULL};
// Held across a check of the display's registration and the post that depends on
// it, and by dsyExecExit: nothing is posted to a display that has gone.
std::mutex dsyExitLock;

constexpr uint32_t kTestRegister = 0x801050C0;
constexpr uint32_t kCompanionRegister = 0x801050CC;

RtlSignalMessage message(int32_t id, SDL_PId receiver)
{
    RtlSignalMessage m{};
    m.signalId = static_cast<uint32_t>(id);
    m.sender = sdtEnvPid();
    m.receiver = receiver;
    return m;
}

void post(int32_t id, SDL_PId receiver)
{
    RtlSignalMessage m = message(id, receiver);
    addSignalToRtlQueue(&m, RTL_MSG_HEADER_BYTES);
}

SDL_PId cellPid(void* pidCell)
{
    SYS_ASSERT(pidCell != nullptr);
    return *static_cast<const SDL_PId*>(pidCell);
}

SDL_PId acqReceiver()
{
    SYS_ASSERT(acqRegistered.load());
    return acqExecPid.load();
}

SDL_PId dsyReceiver()
{
    SYS_ASSERT(dsyRegistered.load());
    return dsyExecPid.load();
}

}  // namespace

void send_signal_changeNotify(void* pidCell) { post(sig::changeNotify, cellPid(pidCell)); }

void send_signal_dataElementSent(void* pidCell, int32_t dataId, int32_t size, void* data)
{
    RtlSignalMessage m = message(sig::dataElementSent, cellPid(pidCell));
    m.params[0] = static_cast<uint32_t>(dataId);
    m.params[1] = static_cast<uint32_t>(size);
    // The receiver takes the address back and releases the handle.
    m.params[2] = xPointerToWord(data);
    addSignalToRtlQueue(&m, RTL_MSG_HEADER_BYTES + 12);
}

void send_signal_endOfData(void* pidCell) { post(sig::endOfData, cellPid(pidCell)); }

int send_signal_systemInit()
{
    post(sig::systemInit, SDL_NULL);
    return 0;
}

int send_signal_systemHookup()
{
    post(sig::systemHookup, SDL_NULL);
    return 0;
}

int send_signal_systemStartup()
{
    post(sig::systemStartup, SDL_NULL);
    return 0;
}

void sendSdlSignal_acqPause() { post(sig::acqPause, acqReceiver()); }
void sendSdlSignal_acqHwShutDown() { post(sig::acqHwShutDown, acqReceiver()); }
void sendSdlSignal_acqRun() { post(sig::acqRun, acqReceiver()); }
void sendSdlSignalPtAvail() { post(sig::PtAvail, acqReceiver()); }
void sendSdlSignal_zvhAcqAbort() { post(sig::zvhAcqAbort, acqReceiver()); }
void sendSdlSignal_zvhDsyAborted() { post(sig::zvhDsyAborted, acqReceiver()); }

void sendSdlSignal_inputAvailable()
{
    const SDL_PId receiver = acqReceiver();
    if (RDT_ackDebug == 1)
        SYS_logMsg("in sendSdlSignal_inputAvailable count is %ld\n", static_cast<long>(RDT_inputAvailAck.load()));
    // The count is taken before the post so that no acknowledgement can pass it.
    taskLock();
    int32_t idle = 0;
    const bool send = RDT_inputAvailAck.compare_exchange_strong(idle, 1);
    if (send) {
        if (RDT_ackDebug == 1)
            SYS_logMsg("sendSdlSignal_inputAvailable: Sending\n");
        post(sig::inputAvailable, receiver);
    }
    taskUnlock();
    if (!send && RDT_ackDebug == 1)
        SYS_logMsg("sendSdlSignal_inputAvailable: \aNOT Sending\n");
}

void sendSdlSignalReqStaticWfms() { post(sig::ReqStaticWfms, dsyReceiver()); }
void sendSdlSignalReqLiveWfms() { post(sig::ReqLiveWfms, dsyReceiver()); }
void sendSdlSignal_dsyDIMDone() { post(sig::dsyDIMDone, dsyReceiver()); }
void sendSdlSignal_dsyReadyForDIMStart() { post(sig::dsyReadyForDIMStart, dsyReceiver()); }
void sendSdlSignal_zvhDsyAbort() { post(sig::zvhDsyAbort, dsyReceiver()); }
void sendSdlSignal_zvhAcqAborted() { post(sig::zvhAcqAborted, dsyReceiver()); }
void sendSdlSignal_dsy_modeChange() { post(sig::dsy_modeChange, dsyReceiver()); }

void sendSdlSignalMathMeasDoTimedOps(void* pidCell) { post(sig::MathMeasDoTimedOps, cellPid(pidCell)); }

void initAcqExecPid(SDL_PId* pidCell)
{
    SYS_ASSERT(pidCell != nullptr);
    setFpExc(0x10);
    acqExecPid.store(*pidCell);
    acqRegistered.store(true);
    RDT_inputAvailAck.store(0);
}

void clearInputAvailAck() { RDT_inputAvailAck.store(0); }

void ackAcqInputAvail()
{
    int32_t count = RDT_inputAvailAck.load();
    while (count > 0 && !RDT_inputAvailAck.compare_exchange_weak(count, count - 1)) {
    }
    if (count <= 0 && RDT_ackDebug == 1)
        SYS_logMsg("in ackAcqInputAvail count underflow \aSUPPRESSED\n");
    if (RDT_ackDebug == 1)
        SYS_logMsg("in ackAcqInputAvail count is %ld\n", static_cast<long>(RDT_inputAvailAck.load()));
}

void initDsyExecPId(SDL_PId* pidCell)
{
    SYS_ASSERT(pidCell != nullptr);
    dsyExecPid.store(*pidCell);
    dsyRegistered.store(true);
}

void dsyExecExit()
{
    std::lock_guard<std::mutex> hold(dsyExitLock);
    dsyRegistered.store(false);
}

bool sendSdlSignal_zvhDsyAbortIfDsy()
{
    std::lock_guard<std::mutex> hold(dsyExitLock);
    if (!dsyRegistered.load())
        return false;
    post(sig::zvhDsyAbort, dsyExecPid.load());
    return true;
}

bool sendSdlSignal_dsyReadyForDIMStartIfDsy()
{
    std::lock_guard<std::mutex> hold(dsyExitLock);
    if (!dsyRegistered.load())
        return false;
    post(sig::dsyReadyForDIMStart, dsyExecPid.load());
    return true;
}

bool dsyExecInitialized() { return dsyRegistered.load(); }

int acqHwPresent()
{
    const uint32_t saved = busLoad32(kTestRegister);
    const uint32_t companion = busLoad32(kCompanionRegister);
    busStore32(kTestRegister, 0x55000000);
    busStore32(kCompanionRegister, companion);
    taskDelay(2);
    if ((busLoad32(kTestRegister) >> 16) == 0x5500) {
        busStore32(kTestRegister, saved);
        return 1;
    }
    return 0;
}

SHELL_FUNC(send_signal_systemInit);
SHELL_FUNC(send_signal_systemHookup);
SHELL_FUNC(send_signal_systemStartup);
SHELL_FUNC(acqHwPresent);
SHELL_FUNC(ackAcqInputAvail);
SHELL_FUNC(clearInputAvailAck);
