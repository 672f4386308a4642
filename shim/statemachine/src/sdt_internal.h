// Private to the run time: the instance behind xPrsNode, descriptors, the handle table
// and the helpers the timer service and the start-up share with the process code.
#pragma once
#include <setjmp.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "msgQLib.h"
#include "sdt.h"
#include "semLib.h"
#include "taskSigLib.h"

// The registry lock, inside a section the task signal's routine never interrupts:
// a routine that jumps never leaves the lock held.
struct xRegistryLock : VxSigHold, std::lock_guard<std::mutex> {
    explicit xRegistryLock(std::mutex& m) : std::lock_guard<std::mutex>(m) {}
};

// Wakes a process for an interruption; never handed to a state.
constexpr int32_t SDT_WAKE = 31998;
// Asks a process to report once it waits for input again (xAwaitTransitions);
// word 5 is the waiter's token. Never handed to a state.
constexpr int32_t SDT_BARRIER = 31997;
// Reports a served barrier to its waiter; false for any other record.
bool sdtServeBarrier(xSignalNode sig);
// Asks a process to describe itself once it waits for input again (sdtShow); word 5
// is the shell's token. Never handed to a state.
constexpr int32_t SDT_SHOW = 31991;

struct xPrsDescriptor {
    SDL_PId pid = SDL_NULL;
    const xInstanceSet* set = nullptr;   // null for the environment and the timer task
    MSG_Q_ID queue = nullptr;
    TASK_ID task = 0;
    struct Instance* inst = nullptr;     // set by the task at entry
    int users = 0;                       // sends in progress (registry lock)
    // Given once when the process may run its start transition. Each process has
    // its own: with one counting gate for all, a process created elsewhere could
    // hand its token to a static process before every static one exists.
    SEM_ID startGate = nullptr;
};

// The instance: what the task keeps of its process. Only its own task touches it,
// except the interruption words.
struct Instance;
// Answers a show request with the instance's description; false for any other record.
bool sdtServeShow(Instance* in, xSignalNode sig);

struct Instance : xPrsNode {
    xPrsDescriptor* desc = nullptr;
    MSG_Q_ID queue = nullptr;
    struct SavedRecord* saveHead = nullptr;
    struct SavedRecord* saveTail = nullptr;
    int saveCount = 0;
    xPrdNode* prdTop = nullptr;
    int prdDepth = 0;
    bool stopReq = false;
    uint32_t requestSeq = 0;
    // Records whose transitions are running (outer first): released after a jump.
    xSignalNode consuming[64] = {};
    int consumingCount = 0;
    // A record received and not yet consumed, saved or released: what an
    // interruption arriving in between leaves behind goes after the jump.
    xSignalNode inFlight = nullptr;
    // The receive buffer of the next wait: a wait left by an interruption loses none.
    xSignalNode rxSpare = nullptr;
    sigjmp_buf resumePoint;
    std::atomic<xTransition> resume{nullptr};
    std::atomic<bool> interruptReq{false};
};

inline Instance* asInstance(xPrsNode* n) { return static_cast<Instance*>(n); }
inline const Instance* asInstance(const xPrsNode* n) { return static_cast<const Instance*>(n); }

// The registry: handles (pids and pointers), live lists, channels, exporters.
struct xRuntime {
    std::mutex m;
    std::condition_variable usersCv;
    struct Handle {
        bool isPid;
        void* ptr;   // xPrsDescriptor* for a pid
    };
    std::unordered_map<uint32_t, Handle> handles;
    uint32_t nextHandle = 1;
    std::unordered_map<const xInstanceSet*, std::vector<xPrsDescriptor*>> live;   // newest last
    std::unordered_map<TASK_ID, xPrsDescriptor*> byTask;
    struct Channel {
        const xInstanceSet* from;
        const char* gate;
        const xInstanceSet* to;
        std::vector<int32_t> ids;
    };
    std::vector<Channel> channels;
    std::unordered_map<int32_t, SDL_PId> exporters;
    SEM_ID startGate = nullptr;
    SDL_PId envPid = SDL_NULL;
    SDL_PId timerPid = SDL_NULL;

    uint32_t newHandleLocked(bool isPid, void* ptr);
};

// Never destroyed: tasks may use it while the process ends.
xRuntime& sdtRuntime();
// Opens a process's start gate (once).
void sdtOpenStartGate(xPrsDescriptor* d);

// Registers a queue as a pid (with a descriptor of the set, which may be null).
SDL_PId sdtRegisterQueue(MSG_Q_ID queue, const xInstanceSet* set, xPrsDescriptor** desc);
// Sends without waiting; OK, or ERROR with *error set (a null or stopped pid gives
// S_objLib_OBJ_ID_ERROR).
STATUS sdtSend(SDL_PId pid, const void* record, size_t size, int priority, int* error);
// Receives into a fresh zeroed 940-byte record; reports step/"msgQReceive" on failure.
xSignalNode sdtReceive(MSG_Q_ID queue, int timeoutTicks, const char* step, const char* function);
// A process's wait for its next record: the record is the instance's in-flight one
// until sdtTake (called in a held section) hands it to the caller.
xSignalNode sdtReceiveFor(Instance* in, const char* step, const char* function);
void sdtTake(Instance* in, xSignalNode sig);
// Appends to the save queue.
void sdtAppendSaved(Instance* in, xSignalNode sig);
// Drops saved records of the id sent by the process itself (timer records).
void sdtPurgeSaved(Instance* in, int32_t id);
bool sdtHasSaved(const Instance* in, int32_t id, SDL_PId sender);
// Jumps when an interruption is pending (see xSetInterruptResume).
void sdtCheckInterrupt(Instance* in);
// Timer requests of a stopping process.
void sdtRemoveTimers(Instance* in);
// The task body of every process: (pid).
void sdtProcessBody(_Vx_usr_arg_t pid);
// The report of a failed kernel call with the current errno.
[[noreturn]] void sdtFail(const char* step, const char* function);
// Assertion of the run time's own consistency (a programming error of a type).
[[noreturn]] void sdtAssertText(const char* text);
