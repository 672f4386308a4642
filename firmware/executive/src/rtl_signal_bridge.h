// The signal bridge: firmware code outside the state-machine processes (plain
// tasks, interrupt handlers) posts signals on one bounded queue, "RTL_inEnv_mq",
// and the environment task "EnvTask" forwards each message to its receiver's
// process queue; to the processes the sender is the environment.
//
// The queue is a kernel message queue of 250 messages of at most 56 bytes, FIFO,
// whose posts wait for room; at interrupt level, where the kernel refuses a
// waiting send, a post does not wait and a full queue loses the message (logged).
//
// Callers name a receiver by a pid cell (the address of a variable holding a pid),
// read at the moment of posting.
#pragma once
#include <atomic>
#include <cstdint>

#include "msgQLib.h"

// From the state-machine run time (sdt.h), which the bridge's posters need not see.
struct xSignalHeader;
class xInstanceSet;

constexpr int RTL_MSG_QUEUE_MESSAGES = 250;
constexpr int RTL_MSG_MAX_BYTES = 56;
constexpr int RTL_MSG_HEADER_BYTES = 20;

// One posted signal, words in the processor's byte order (it never leaves the
// process). The link words are the receiving kernel's; the bridge leaves them.
struct RtlSignalMessage {
    uint32_t signalId;
    uint32_t link[2];
    uint32_t sender;
    uint32_t receiver;   // null: routed by the signal id from the environment
    uint32_t params[(RTL_MSG_MAX_BYTES - RTL_MSG_HEADER_BYTES) / 4];
};
static_assert(sizeof(RtlSignalMessage) == RTL_MSG_MAX_BYTES);

// ---- Queue and environment ----
// Start-up script entry: opens the posting side (asserts it opened). Returns 0.
int creatRtlSignalingMsgQueue();
// Posts one message of length bytes (every sender ends here).
void addSignalToRtlQueue(const void* message, int length);
// The body of "EnvTask" (never returns).
_Vx_usr_arg_t xEnvTask(_Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                       _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t);
void xInitEnv();
void xCloseEnv();
int32_t xGlobalNodeNumber();
// A record a process addressed to the environment: nothing more to do with it (the
// run time releases it).
void xOutEnvTight(xSignalHeader* record);
// The environment as a routing origin: channels from this set carry the signals
// that the bridge posts with a null receiver.
extern const xInstanceSet rtlEnvironmentSet;
// The queue itself (created on first use), for test stand-ins of "EnvTask".
MSG_Q_ID rtlInEnvQueue();

// ---- Senders; none returns a result ----
void send_signal_changeNotify(void* pidCell);
void send_signal_dataElementSent(void* pidCell, int32_t dataId, int32_t size, void* data);
void send_signal_endOfData(void* pidCell);
int send_signal_systemInit();
int send_signal_systemHookup();
int send_signal_systemStartup();
void sendSdlSignal_acqPause();
void sendSdlSignal_acqHwShutDown();
void sendSdlSignal_acqRun();
void sendSdlSignalPtAvail();
void sendSdlSignal_zvhAcqAbort();
void sendSdlSignal_zvhDsyAborted();
void sendSdlSignal_inputAvailable();
void sendSdlSignalReqStaticWfms();
void sendSdlSignalReqLiveWfms();
void sendSdlSignal_dsyDIMDone();
void sendSdlSignal_dsyReadyForDIMStart();
void sendSdlSignal_zvhDsyAbort();
void sendSdlSignal_zvhAcqAborted();
// Post to the display executor only while it is registered (checked and posted
// under the lock dsyExecExit takes); false: not posted.
bool sendSdlSignal_zvhDsyAbortIfDsy();
bool sendSdlSignal_dsyReadyForDIMStartIfDsy();
void sendSdlSignal_dsy_modeChange();
void sendSdlSignalMathMeasDoTimedOps(void* pidCell);

// ---- Registrations and bookkeeping ----
// The acquisition executor's pid, copied from its cell into the bridge's own, so
// that a post after the executor ended reaches its dead pid and fails harmlessly.
void initAcqExecPid(uint32_t* pidCell);
void clearInputAvailAck();
void ackAcqInputAvail();
void initDsyExecPId(uint32_t* pidCell);
void dsyExecExit();
bool dsyExecInitialized();
// Probes the acquisition board's test register; 1 when it answers.
int acqHwPresent();

// inputAvailable signals posted and not yet acknowledged: 0 or 1.
extern std::atomic<int32_t> RDT_inputAvailAck;
extern int32_t RDT_ackDebug;
