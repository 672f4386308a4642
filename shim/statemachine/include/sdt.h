// The run time of the state-machine processes. Process types are declared by hand:
// variables (a struct), states that take, save or discard signals, transitions (plain
// functions), procedures with or without states, virtual procedures, timers and gates,
// with single inheritance over same-named states. Every instance is one kernel task
// with its own 250 x 940 message queue; instances exchange copied signal records.
//
// Records: a 20-byte header (id, two save-queue link words, sender, receiver) and the
// parameters, at most 940 bytes in all, words in the processor's byte order (records
// never leave the process). A pid is a 32-bit handle of the owner's queue, never
// reused; 0 is the null pid. Host pointers that travel in record words go through the
// same handle table (xPointerToWord).
//
// A failing kernel call is reported through the failure hooks ("Error during %s found
// in VXWORKS function %s. Error code %s\n" under the scheduler lock, then the
// assertion); the firmware installs its log and assertion there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "msgQLib.h"
#include "taskLib.h"
#include "vxWorks.h"

typedef uint32_t SDL_PId;
constexpr SDL_PId SDL_NULL = 0;

constexpr int SDT_QUEUE_MESSAGES = 250;
constexpr int SDT_MAX_RECORD = 940;
constexpr int SDT_HEADER_BYTES = 20;
constexpr int SDT_TIMER_REQUEST_BYTES = 40;

// Signal ids of the run time itself.
constexpr int32_t SDT_ENV_START = 0;
constexpr int32_t SDT_TIMER_SET = 31992;
constexpr int32_t SDT_TIMER_REMOVE = 31993;
constexpr int32_t SDT_TIMER_PENDING = 31994;
constexpr int32_t SDT_TIMER_RESET = 31995;
constexpr int32_t SDT_TIMER_ACTIVE = 31996;
constexpr int32_t SDT_TIMER_HEAD = 31997;
constexpr int32_t SDT_START = 32000;

// Creation of a process task.
constexpr int SDT_PROCESS_PRIORITY = 100;
constexpr int SDT_PROCESS_STACK = 80000;
constexpr int SDT_ENV_PRIORITY = 10;
constexpr int SDT_TIMER_PRIORITY = 90;
constexpr int SDT_TIMER_STACK = 4096;

struct xSignalHeader {
    int32_t id;
    uint32_t prev;   // save-queue links of the board's layout; unused here
    uint32_t next;
    SDL_PId sender;
    SDL_PId receiver;
};
static_assert(sizeof(xSignalHeader) == SDT_HEADER_BYTES);
typedef xSignalHeader* xSignalNode;

// ---- Records ----
// Zeroed memory of exactly size bytes (a record: 20 + its parameters, at most 940).
void* xAlloc(size_t size);
// Releases *p and clears it; null is ignored.
void xFree(void** p);
// Blocks from xAlloc not released yet; for tests of releases.
size_t xLiveRecords();
// A zeroed record with its id set: 20 bytes plus paramBytes.
xSignalNode xNewSignal(int32_t id, size_t paramBytes);
void xReleaseSignal(xSignalNode* sig);
// Size of a record as allocated or received.
size_t xSignalSize(const xSignalNode sig);
// 32-bit words by index (word 5 is the first parameter word), unaligned-safe.
int32_t xGetWord(const xSignalNode sig, int word);
void xPutWord(xSignalNode sig, int word, int32_t value);
inline unsigned char* xParams(xSignalNode sig) { return reinterpret_cast<unsigned char*>(sig) + SDT_HEADER_BYTES; }

// ---- Handles of host pointers in 32-bit words ----
uint32_t xPointerToWord(void* p);         // a new handle (0 for null)
void* xWordToPointer(uint32_t word);      // null for an unknown or released handle
void xReleaseWord(uint32_t word);
// Live entries of the handle table (pids and pointers); for tests of releases.
size_t xHandleCount();

// ---- Declarations ----
struct xPrsNode;
struct xPrdNode;
class xProcessType;
class xProcedureType;
class xInstanceSet;

typedef void (*xTransition)(xPrsNode* self, xSignalNode sig);
typedef void (*xPrdTransition)(xPrsNode* self, xPrdNode* frame, xSignalNode sig);

enum class xAction : uint8_t { None, Input, Save, Discard };

// One state of a process type or a procedure. Names compare without case.
class xStateDecl {
public:
    explicit xStateDecl(const char* name) : name_(name) {}
    xStateDecl& input(int32_t id, xTransition fn);
    xStateDecl& input(int32_t id, xPrdTransition fn);
    xStateDecl& save(int32_t id);
    xStateDecl& discard(int32_t id);
    // The decision for every id no state of the chain names ("save *", "discard *").
    xStateDecl& saveOthers();
    xStateDecl& discardOthers();

    const char* name() const { return name_; }
    struct Entry {
        int32_t id;
        xAction action;
        xTransition fn;
        xPrdTransition prdFn;
    };
    const Entry* find(int32_t id) const;
    xAction others() const { return others_; }

private:
    const char* name_;
    std::vector<Entry> entries_;
    xAction others_ = xAction::None;
};

// A procedure: zeroed locals of localsSize bytes (its parameters copied to their
// start), a start function and optional states. Without states it runs to its end
// at once; with states it waits for input in the caller's task until xReturn.
class xProcedureType {
public:
    xProcedureType(const char* name, size_t localsSize, xPrdTransition start);
    xStateDecl& state(const char* name);
    const char* name() const { return name_; }
    size_t localsSize() const { return localsSize_; }
    xPrdTransition startFn() const { return start_; }
    const xStateDecl* findState(const char* name) const;

private:
    const char* name_;
    size_t localsSize_;
    xPrdTransition start_;
    // Declarations live as long as the program: no destructor runs under a process
    // task that still reads them while the program ends.
    std::vector<xStateDecl*>* states_ = nullptr;
};

// A process type. varsSize covers the supertype's variables (the derived variables
// struct derives from the supertype's). A type without a start transition of its own
// runs its supertype's; a derived start transition runs the supertype's where it
// calls xSuperStart, or not at all when it redefines it whole.
class xProcessType {
public:
    xProcessType(const char* name, const xProcessType* super, size_t varsSize);
    xProcessType& start(xTransition fn);
    xStateDecl& state(const char* name);
    xProcessType& virtualProcedure(const char* name, const xProcedureType* proc);

    const char* name() const { return name_; }
    const xProcessType* super() const { return super_; }
    size_t varsSize() const { return varsSize_; }
    xTransition startFn() const;   // own or inherited
    const xStateDecl* findOwnState(const char* name) const;
    const xProcedureType* findVirtual(const char* name) const;   // own type first
    // True when a state of the chain takes the id as input.
    bool takes(int32_t id) const;

private:
    const char* name_;
    const xProcessType* super_;
    size_t varsSize_;
    xTransition start_ = nullptr;
    struct Virtual {
        const char* name;
        const xProcedureType* proc;
    };
    // Live as long as the program (see xProcedureType).
    std::vector<xStateDecl*>* states_ = nullptr;
    std::vector<Virtual>* virtuals_ = nullptr;
};

// An instance set: the kernel task name of its instances and their type.
class xInstanceSet {
public:
    xInstanceSet(const char* name, const xProcessType* type, int priority = SDT_PROCESS_PRIORITY);
    const char* name() const { return name_; }
    const xProcessType* type() const { return type_; }
    int priority() const { return priority_; }
    // The pid of the most recently created live instance (null when none).
    SDL_PId newest() const;
    int liveCount() const;

private:
    friend struct xRuntime;
    const char* name_;
    const xProcessType* type_;
    int priority_;
};

// A channel from a gate of one set to another set (null: the environment),
// carrying the ids. Channels are tried in the order they were declared.
void xConnect(const xInstanceSet* from, const char* fromGate, const xInstanceSet* to,
              std::initializer_list<int32_t> ids);

// ---- The instance ----
struct xPrsNode {
    SDL_PId self;
    SDL_PId parent;
    SDL_PId offspring;
    SDL_PId sender;
    const xInstanceSet* set;
    const xProcessType* type;
    char typeName[32];
    const char* state;   // null: the start state
    void* vars;
    TASK_ID taskId;
};

template <typename V>
V& xVars(xPrsNode* self)
{
    return *static_cast<V*>(self->vars);
}

struct xPrdNode {
    const xProcedureType* proc;
    const char* state;
    bool returned;
    void* locals;
    xPrdNode* caller;   // the frame below on the procedure stack
};

template <typename L>
L& xLocals(xPrdNode* frame)
{
    return *static_cast<L*>(frame->locals);
}

// ---- Inside transitions ----
// The state after this transition (own type's state, else a supertype's of that name).
void xNextState(xPrsNode* self, const char* state);
void xPrdNextState(xPrdNode* frame, const char* state);
// The calling procedure ends at the end of its transition.
void xReturn(xPrdNode* frame);
// The process stops at the end of the transition.
void xStop(xPrsNode* self);
// Runs the start transition of the supertype of `type` (from a derived start).
void xSuperStart(xPrsNode* self, xSignalNode sig, const xProcessType* type);

// Output: sender := self; the record is sent without waiting and released. A full
// queue, the null pid or a stopped receiver is a failure ("OUTPUT", "msgQSend").
void xOutput(xPrsNode* self, xSignalNode* sig, SDL_PId receiver);
// The same for a record built by the caller (copied, not released).
void xOutputCopy(xPrsNode* self, const void* record, size_t size, SDL_PId receiver);
// Output to a process that may have stopped meanwhile: as xOutput, except that a
// receiver that has stopped is no failure; the record is released and false returned.
bool xOutputUnlessStopped(xPrsNode* self, xSignalNode* sig, SDL_PId receiver);
// Routing: the sender itself when its type takes the id, else the newest live
// instance of the first set, along the channels of the sender's set carrying the id
// (only those of `gate` when given), that has one; the environment's pid for a
// channel to the environment; null when none.
SDL_PId xFindReceiver(int32_t id, const xPrsNode* sender, const char* gate = nullptr);

// Procedures: a new zeroed frame with the parameters copied to the start of its
// locals; returns when the procedure returns.
void xCallProcedure(xPrsNode* self, const xProcedureType* proc, const void* params = nullptr,
                    size_t paramBytes = 0);
// The redefinition of the instance's own type (the nearest up the chain).
void xCallVirtual(xPrsNode* self, const char* name, const void* params = nullptr,
                  size_t paramBytes = 0);
// Frames of the procedure stack (the run time's own operations).
xPrdNode* xGetPrd(const xProcedureType* proc);
void xAddPrdCall(xPrsNode* self, xPrdNode* frame);
void xReleasePrd(xPrsNode* self);
int xPrdDepth(const xPrsNode* self);

// Save queue (oldest first).
void xSaveSignal(xPrsNode* self, xSignalNode sig);
void xDiscardSignal(xSignalNode* sig);
void xKillSaveQ(xPrsNode* self);
int xSaveQLength(const xPrsNode* self);
// The id of the n-th saved record (0 oldest), -1 past the end.
int32_t xSavedId(const xPrsNode* self, int n);

// The next signal as part of the input rules decides, with its transition; waits for
// ever. Used by the task body and by procedures with states.
struct xInputChoice {
    xSignalNode sig;
    xTransition fn;
    xPrdTransition prdFn;
    const xProcessType* decidedBy;
};
xInputChoice xInputSignal(xPrsNode* self);

// ---- Timers (kernel clock ticks) ----
void xSetTimer(xPrsNode* self, int32_t timerId, int ticks);
// Afterwards no record of the timer is pending in the timer task or the queue;
// signals received meanwhile are saved in order. True when it was still pending.
bool xResetTimer(xPrsNode* self, int32_t timerId);
bool xTimerActive(xPrsNode* self, int32_t timerId);
// Starts "TimerTask" once (sdtStart does; the first timer of a test does too).
void xStartTimerService();
SDL_PId xTimerServicePid();
// Set requests the timer task has taken so far: a test running the clock by hand
// waits for its timer to be taken before moving the clock, as expiry counts from there.
uint32_t xTimerSetsTaken();

// ---- Remote procedures: call id odd (93, 95, 97, 99), reply id call + 1 ----
// The exporter announces itself; callers find it by call id.
void xExportRemote(xPrsNode* self, int32_t callId);
SDL_PId xRemoteExporter(int32_t callId);
// Sends the call (params from word 6 on, word 5 the call's number) and saves every
// other signal until the reply; returns the reply (the caller releases it).
xSignalNode xRemoteCall(xPrsNode* self, SDL_PId exporter, int32_t callId, const void* params,
                        size_t paramBytes);
// The exporter's reply to a call: id call + 1, words from 5 on start as the call's
// from 6 on; send it with xOutput to call->sender.
xSignalNode xRemoteReply(const xSignalNode call);

// ---- Creation, descriptors, stop ----
// Creates an instance of the set: creator null for a plain task (null parent); the
// start parameters follow the descriptor word (word 5) in the 940-byte start record.
// The creator has the pid at once (also as its offspring).
SDL_PId xCreate(xPrsNode* creator, const xInstanceSet* set, const void* startParams = nullptr,
                size_t paramBytes = 0);
// Start parameters in a start record (after the descriptor word).
inline const unsigned char* xStartParams(const xSignalNode start)
{
    return reinterpret_cast<const unsigned char*>(start) + SDT_HEADER_BYTES + 4;
}
struct xPrsDescriptor;
xPrsDescriptor* xAllocPrsUseMyMemory(const xInstanceSet* set, SDL_PId pid);
void xFreePrs(xPrsDescriptor** d);
// The task behind a pid (0 when none).
TASK_ID xTaskOfPid(SDL_PId pid);
// Records waiting in the pid's queue; ERROR for a null or stopped pid.
int xQueuedCount(SDL_PId pid);
// True when the process's task waits for a record in its queue and none has reached
// it yet: nothing it received is still being worked on. False for a null or stopped pid.
BOOL xWaitsForRecord(SDL_PId pid);
// Waits until the process has run the transitions of every record queued to it
// before the call and waits for input again; ERROR on a null or stopped pid or
// after the host milliseconds.
STATUS xAwaitTransitions(SDL_PId pid, int timeoutMs = 20000);
// The queue behind a pid (null when none): for code outside the processes that
// posts into a process that never stops.
MSG_Q_ID xQueueOfPid(SDL_PId pid);
// A send from outside the processes that waits for room instead of failing; ERROR
// (errno set) for a null or stopped pid.
STATUS xSendWaiting(SDL_PId pid, const void* record, size_t size);
// A plain task's own queue as a pid, so that processes can send to it; unregister
// before deleting the queue.
SDL_PId xRegisterQueue(MSG_Q_ID queue);
void xUnregisterQueue(SDL_PId pid);

// ---- Interruption ----
// From here on an interruption of the process (xInterruptTask) jumps back to the
// task body: the procedure stack is dropped, the state is the start state again,
// and `resume` runs as a transition; queue, save queue and variables stay. The jump
// starts only where the run time waits for input or calls the kernel, never
// asynchronously, and crosses only the transitions and procedures then active,
// which must hold nothing with a destructor or a lock across a run-time call.
void xSetInterruptResume(xPrsNode* self, xTransition resume);
// The same for an interruption that arrives as the task signal (taskSigLib.h): the
// task body's resume point is copied into context (size bytes, at least a host
// sigjmp_buf), to which the signal's routine jumps with siglongjmp from the process's
// own task. The run time holds the signal back inside its own critical sections, so
// such a jump leaves none of them half done; the record being consumed, the frames
// and the states in use are dropped after it.
void xSetInterruptContext(xPrsNode* self, void* context, size_t size, xTransition resume);
void xClearInterruptResume(xPrsNode* self);
// OK when the task is a process with a resume point (it is woken if it waits); ERROR
// otherwise, with nothing done.
STATUS xInterruptTask(TASK_ID tid);

// ---- Start of the system ----
struct SdtStaticProcess {
    const char* setName;
    const xInstanceSet* set;   // null until the type is built: not created
};
// The static-process table, in creation order, and the count sdtStart keeps.
void sdtSetStaticTable(SdtStaticProcess* table, int count, int* created);
// "EnvTask"'s body (the signal bridge): entry(0, environment queue as MSG_Q_ID).
// Until one is set the task waits.
void sdtSetEnvTaskBody(TASK_ENTRY body);
// What the environment does with a record a process sent it (the record is
// released afterwards). Until one is set records are dropped.
void sdtSetEnvOutput(void (*output)(xSignalNode sig));
// Package initialisers run once each by sdtStart (step 4), in registration order.
struct SdtPackage {
    void (*init)();
    bool done;
};
void sdtInitPackage(SdtPackage* package);   // runs it at most once
void sdtRegisterPackage(SdtPackage* package);
SDL_PId sdtEnvPid();
// Steps 1-7; never returns (its task then serves the environment's queue).
void sdtStart();

// The shell's view of every live process: its state, the procedures it is in with
// their states, its saved records' ids and its queue's length, each as its own task
// reports it at its next wait for input; "(not waiting for input)" for a process
// that does not answer within a second (busy in a transition, or blocked outside
// an input wait).
void sdtShow();

// ---- Failure report ----
typedef int (*SdtLogHook)(const char* format, _Vx_usr_arg_t a1, _Vx_usr_arg_t a2,
                          _Vx_usr_arg_t a3, _Vx_usr_arg_t a4, _Vx_usr_arg_t a5,
                          _Vx_usr_arg_t a6);
typedef void (*SdtAssertHook)(const char* text);
void sdtSetFailureHooks(SdtLogHook log, SdtAssertHook assertion);
// Logs the report and enters the assertion; when the assertion returns, the task
// suspends itself. Never returns.
[[noreturn]] void sdtKernelFailure(const char* step, const char* function, int error);
