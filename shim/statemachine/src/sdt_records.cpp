// Records, the handle table and the pid registry.
#include <strings.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <cstdlib>
#include <cstring>

#include "sdt_internal.h"
#include "taskLib.h"
#include "vxsim.h"

namespace {

// Every record carries its size in front, so that a received or allocated record
// can be sent whole.
struct RecordPrefix {
    // The size asked for, without this prefix; xSignalSize reads it back.
    size_t size;
    size_t pad;   // keeps the record 16-byte aligned
};

// Valid only for pointers that xAlloc returned. A record built on the stack has no prefix in front
// of it.
RecordPrefix* prefixOf(const void* p)
{
    return reinterpret_cast<RecordPrefix*>(const_cast<char*>(static_cast<const char*>(p))) - 1;
}

// Counts all blocks from xAlloc, so process variables and procedure locals are in it as well as
// signals.
std::atomic<size_t> liveRecords{0};

}  // namespace

// The memory is zeroed, and a size of zero still gives a valid pointer. It must go back through
// xFree, as the heap block begins one prefix earlier.
void* xAlloc(size_t size)
{
    VxSigHold hold;
    auto* pre = static_cast<RecordPrefix*>(std::calloc(1, sizeof(RecordPrefix) + size));
    if (!pre) sdtAssertText("xAlloc: out of memory\n");
    pre->size = size;
    liveRecords.fetch_add(1, std::memory_order_relaxed);
    return pre + 1;
}

void xFree(void** p)
{
    if (!p || !*p) return;
    VxSigHold hold;
    std::free(prefixOf(*p));
    liveRecords.fetch_sub(1, std::memory_order_relaxed);
    *p = nullptr;
}

size_t xLiveRecords() { return liveRecords.load(std::memory_order_relaxed); }

xSignalNode xNewSignal(int32_t id, size_t paramBytes)
{
    if (SDT_HEADER_BYTES + paramBytes > static_cast<size_t>(SDT_MAX_RECORD))
        sdtAssertText("xNewSignal: record larger than 940 bytes\n");
    auto sig = static_cast<xSignalNode>(xAlloc(SDT_HEADER_BYTES + paramBytes));
    sig->id = id;
    return sig;
}

void xReleaseSignal(xSignalNode* sig)
{
    void* p = *sig;
    xFree(&p);
    *sig = nullptr;
}

size_t xSignalSize(const xSignalNode sig) { return prefixOf(sig)->size; }

// Words are 4 bytes and count from the start of the header, so word 5 is at offset 20. The copy by
// memcpy avoids any demand on alignment.
int32_t xGetWord(const xSignalNode sig, int word)
{
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const char*>(sig) + 4 * word, 4);
    return v;
}

void xPutWord(xSignalNode sig, int word, int32_t value)
{
    std::memcpy(reinterpret_cast<char*>(sig) + 4 * word, &value, 4);
}

// ---- Registry ----

xRuntime& sdtRuntime()
{
    // Never deleted, so tasks still running at exit can go on using it.
    static auto* r = new xRuntime;
    return *r;
}

// The caller must hold the registry lock. Pids and pointer words share one table and one counter,
// and isPid lets a lookup refuse the other kind. Zero is skipped because xPointerToWord returns it
// for a null pointer.
uint32_t xRuntime::newHandleLocked(bool isPid, void* ptr)
{
    // Handles only grow: a pid is never given twice, so a send to a stopped process
    // can never reach a newer one.
    while (nextHandle == 0 || handles.count(nextHandle)) ++nextHandle;
    uint32_t h = nextHandle++;
    handles[h] = Handle{isPid, ptr};
    return h;
}

// Each call makes a new handle, even for the same pointer, so each needs its own xReleaseWord. The
// object pointed to is not owned by the table.
uint32_t xPointerToWord(void* p)
{
    if (!p) return 0;
    xRuntime& r = sdtRuntime();
    xRegistryLock hold(r.m);
    return r.newHandleLocked(false, p);
}

void* xWordToPointer(uint32_t word)
{
    xRuntime& r = sdtRuntime();
    xRegistryLock hold(r.m);
    auto it = r.handles.find(word);
    return it == r.handles.end() || it->second.isPid ? nullptr : it->second.ptr;
}

void xReleaseWord(uint32_t word)
{
    xRuntime& r = sdtRuntime();
    xRegistryLock hold(r.m);
    auto it = r.handles.find(word);
    if (it != r.handles.end() && !it->second.isPid) r.handles.erase(it);
}

size_t xHandleCount()
{
    xRuntime& r = sdtRuntime();
    xRegistryLock hold(r.m);
    return r.handles.size();
}

SDL_PId sdtRegisterQueue(MSG_Q_ID queue, const xInstanceSet* set, xPrsDescriptor** desc)
{
    auto* d = new xPrsDescriptor;
    d->set = set;
    d->queue = queue;
    // Starts empty, which holds a new process at its semTake until sdtOpenStartGate.
    d->startGate = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    if (!d->startGate) sdtFail("CREATE", "semBCreate");
    xRuntime& r = sdtRuntime();
    xRegistryLock hold(r.m);
    d->pid = r.newHandleLocked(true, d);
    if (desc) *desc = d;
    return d->pid;
}

xPrsDescriptor* xAllocPrsUseMyMemory(const xInstanceSet* set, SDL_PId pid)
{
    xRuntime& r = sdtRuntime();
    xRegistryLock hold(r.m);
    auto it = r.handles.find(pid);
    if (it == r.handles.end() || !it->second.isPid) return nullptr;
    auto* d = static_cast<xPrsDescriptor*>(it->second.ptr);
    if (!d->set) d->set = set;
    // Added at the back, so the list is in order of creation and newest() can take the last.
    r.live[d->set].push_back(d);
    return d;
}

void xFreePrs(xPrsDescriptor** dp)
{
    xPrsDescriptor* d = *dp;
    if (!d) return;
    xRuntime& r = sdtRuntime();
    {
        VxSigHold signalHold;
        // The condition variable below needs a std::unique_lock on the mutex itself; waiting lets
        // go of it, so that senders can get in to count themselves out.
        std::unique_lock<std::mutex> hold(r.m);
        r.handles.erase(d->pid);   // no new send finds it
        if (d->set) {
            auto& list = r.live[d->set];
            for (auto it = list.begin(); it != list.end(); ++it)
                if (*it == d) {
                    list.erase(it);
                    break;
                }
            if (list.empty()) r.live.erase(d->set);
        }
        if (d->task) {
            auto it = r.byTask.find(d->task);
            // Erased only if the entry is still this descriptor's.
            if (it != r.byTask.end() && it->second == d) r.byTask.erase(it);
        }
        for (auto it = r.exporters.begin(); it != r.exporters.end();)
            it = it->second == d->pid ? r.exporters.erase(it) : std::next(it);
        // A send in progress still uses the queue; the caller deletes it next.
        r.usersCv.wait(hold, [d] { return d->users == 0; });
    }
    if (d->startGate) semDelete(d->startGate);
    delete d;
    *dp = nullptr;
}

// Counts itself as a user under the lock, sends without the lock, then counts itself out. While
// the count is above zero xFreePrs waits, so the descriptor and the queue stay valid during the
// send.
STATUS sdtSend(SDL_PId pid, const void* record, size_t size, int priority, int* error)
{
    VxSigHold signalHold;   // the count and the release stay together
    xRuntime& r = sdtRuntime();
    xPrsDescriptor* d = nullptr;
    {
        xRegistryLock hold(r.m);
        auto it = r.handles.find(pid);
        if (pid != SDL_NULL && it != r.handles.end() && it->second.isPid) {
            d = static_cast<xPrsDescriptor*>(it->second.ptr);
            ++d->users;
        }
    }
    if (!d) {
        *error = S_objLib_OBJ_ID_ERROR;
        return ERROR;
    }
    // A deletion of the sender must not end it between the count and the release.
    taskSafe();
    STATUS st = msgQSend(d->queue, static_cast<const char*>(record), static_cast<UINT>(size),
                         NO_WAIT, priority);
    // Read at once, since the unlocking and taskUnsafe that follow might change errno. The caller
    // gets it through the error parameter.
    int err = st == OK ? 0 : errnoGet();
    {
        xRegistryLock hold(r.m);
        if (--d->users == 0) r.usersCv.notify_all();
    }
    taskUnsafe();
    *error = err;
    return st;
}

TASK_ID xTaskOfPid(SDL_PId pid)
{
    xRuntime& r = sdtRuntime();
    xRegistryLock hold(r.m);
    auto it = r.handles.find(pid);
    if (it == r.handles.end() || !it->second.isPid) return 0;
    return static_cast<xPrsDescriptor*>(it->second.ptr)->task;
}

// When the newest instance stops, the one created before it takes its place.
SDL_PId xInstanceSet::newest() const
{
    xRuntime& r = sdtRuntime();
    xRegistryLock hold(r.m);
    auto it = r.live.find(this);
    return it == r.live.end() || it->second.empty() ? SDL_NULL : it->second.back()->pid;
}

int xInstanceSet::liveCount() const
{
    xRuntime& r = sdtRuntime();
    xRegistryLock hold(r.m);
    auto it = r.live.find(this);
    return it == r.live.end() ? 0 : static_cast<int>(it->second.size());
}

void xConnect(const xInstanceSet* from, const char* fromGate, const xInstanceSet* to,
              std::initializer_list<int32_t> ids)
{
    xRuntime& r = sdtRuntime();
    xRegistryLock hold(r.m);
    r.channels.push_back({from, fromGate, to, std::vector<int32_t>(ids)});
}

SDL_PId xFindReceiver(int32_t id, const xPrsNode* sender, const char* gate)
{
    if (!sender) return SDL_NULL;
    // Without a gate the sender itself comes first if any of its states takes the id, before a
    // channel is looked at.
    if (!gate && sender->type->takes(id)) return sender->self;
    xRuntime& r = sdtRuntime();
    xRegistryLock hold(r.m);
    for (const xRuntime::Channel& c : r.channels) {
        if (c.from != sender->set) continue;
        // A named gate must match, without regard to case; with no gate given, channels of all
        // gates are considered.
        if (gate && (!c.gate || strcasecmp(gate, c.gate) != 0)) continue;
        bool carries = false;
        for (int32_t i : c.ids) carries = carries || i == id;
        if (!carries) continue;
        if (!c.to) {
            if (r.envPid != SDL_NULL) return r.envPid;
            continue;
        }
        // A channel whose target has no live instance is passed over. If id 7 is connected first
        // to a set with none and then to a set with two, the second set's newer instance gets it.
        auto it = r.live.find(c.to);
        if (it != r.live.end() && !it->second.empty()) return it->second.back()->pid;
    }
    return SDL_NULL;
}

void xExportRemote(xPrsNode* self, int32_t callId)
{
    xRuntime& r = sdtRuntime();
    xRegistryLock hold(r.m);
    // A later export of the same call replaces the earlier one; xFreePrs removes those that still
    // name the stopping pid.
    r.exporters[callId] = self->self;
}

SDL_PId xRemoteExporter(int32_t callId)
{
    xRuntime& r = sdtRuntime();
    xRegistryLock hold(r.m);
    auto it = r.exporters.find(callId);
    return it == r.exporters.end() ? SDL_NULL : it->second;
}

void sdtOpenStartGate(xPrsDescriptor* d)
{
    // The semaphore stays full if the new task has not yet reached its semTake, so either side may
    // come first.
    if (semGive(d->startGate) != OK) sdtFail("CREATE", "semGive");
}

int xQueuedCount(SDL_PId pid)
{
    xRuntime& r = sdtRuntime();
    xRegistryLock hold(r.m);
    auto it = r.handles.find(pid);
    // An unknown pid gives ERROR, which keeps it apart from an empty queue's 0.
    if (pid == SDL_NULL || it == r.handles.end() || !it->second.isPid) return ERROR;
    return msgQNumMsgs(static_cast<xPrsDescriptor*>(it->second.ptr)->queue);
}

BOOL xWaitsForRecord(SDL_PId pid)
{
    TASK_ID task = 0;
    MSG_Q_ID queue = nullptr;
    {
        xRuntime& r = sdtRuntime();
        xRegistryLock hold(r.m);
        auto it = r.handles.find(pid);
        if (pid == SDL_NULL || it == r.handles.end() || !it->second.isPid) return FALSE;
        auto* d = static_cast<xPrsDescriptor*>(it->second.ptr);
        task = d->task;
        queue = d->queue;
    }
    // Asked after the lock is released, so the answer is a snapshot that may have changed when the
    // caller sees it.
    return task != 0 && queue && vxsimTaskWaitsOnQueue(task, queue);
}

MSG_Q_ID xQueueOfPid(SDL_PId pid)
{
    xRuntime& r = sdtRuntime();
    xRegistryLock hold(r.m);
    auto it = r.handles.find(pid);
    if (pid == SDL_NULL || it == r.handles.end() || !it->second.isPid) return nullptr;
    return static_cast<xPrsDescriptor*>(it->second.ptr)->queue;
}

// Held whole: a jump out of the wait for room would leave the queue counted as used.
STATUS xSendWaiting(SDL_PId pid, const void* record, size_t size)
{
    VxSigHold signalHold;
    xRuntime& r = sdtRuntime();
    xPrsDescriptor* d = nullptr;
    {
        xRegistryLock hold(r.m);
        auto it = r.handles.find(pid);
        if (pid != SDL_NULL && it != r.handles.end() && it->second.isPid) {
            d = static_cast<xPrsDescriptor*>(it->second.ptr);
            ++d->users;
        }
    }
    if (!d) {
        errnoSet(S_objLib_OBJ_ID_ERROR);
        return ERROR;
    }
    // Counted as a user, the queue outlives the wait even when its owner stops.
    taskSafe();
    // Differs from sdtSend in waiting for room without limit; the registry lock is not held
    // meanwhile, so other sends and lookups go on.
    STATUS st = msgQSend(d->queue, static_cast<const char*>(record), static_cast<UINT>(size),
                         WAIT_FOREVER, MSG_PRI_NORMAL);
    int err = st == OK ? 0 : errnoGet();
    {
        xRegistryLock hold(r.m);
        if (--d->users == 0) r.usersCv.notify_all();
    }
    taskUnsafe();
    if (st != OK) errnoSet(err);
    return st;
}

namespace {

// Barriers in flight: token -> served. Host time, as the tick clock may stand
// still under a test.
struct Barriers {
    std::mutex m;
    std::condition_variable cv;
    std::map<int32_t, bool> served;
    int32_t next = 0;
};

Barriers& barriers()
{
    static Barriers* b = new Barriers;   // outlives processes still running at exit
    return *b;
}

}  // namespace

bool sdtServeBarrier(xSignalNode sig)
{
    if (sig->id != SDT_BARRIER) return false;
    Barriers& b = barriers();
    std::lock_guard<std::mutex> hold(b.m);
    auto it = b.served.find(xGetWord(sig, 5));
    // The entry is looked up, not created, so a barrier that arrives late leaves nothing behind in
    // the map.
    if (it != b.served.end()) {   // a waiter that gave up has gone
        it->second = true;
        b.cv.notify_all();
    }
    return true;
}

// The barrier queues at normal priority behind the records already there. Once it is served, the
// process has received those and come back to a wait for input.
STATUS xAwaitTransitions(SDL_PId pid, int timeoutMs)
{
    Barriers& b = barriers();
    int32_t token;
    {
        std::lock_guard<std::mutex> hold(b.m);
        token = ++b.next;
        // Entered before the send; otherwise the process could serve the barrier before the entry
        // existed, and the wait would run into its time-out.
        b.served[token] = false;
    }
    // Built on the stack without a size prefix, so its size is passed explicitly. The 4 extra
    // bytes are word 5, the token.
    unsigned char buf[SDT_HEADER_BYTES + 4] = {};
    auto sig = reinterpret_cast<xSignalNode>(buf);
    sig->id = SDT_BARRIER;
    sig->receiver = pid;
    xPutWord(sig, 5, token);
    STATUS st = xSendWaiting(pid, buf, sizeof buf);
    std::unique_lock<std::mutex> hold(b.m);
    // The condition is tested before waiting, so a barrier already served returns at once. The
    // time-out runs from here and does not cover the wait for room in the queue.
    if (st == OK && !b.cv.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return b.served[token]; })) {
        errnoSet(S_objLib_OBJ_TIMEOUT);
        st = ERROR;
    }
    b.served.erase(token);
    return st;
}

// Gives a pid to a queue that belongs to no instance set, so that processes can send to it.
SDL_PId xRegisterQueue(MSG_Q_ID queue) { return sdtRegisterQueue(queue, nullptr, nullptr); }

void xUnregisterQueue(SDL_PId pid)
{
    xPrsDescriptor* d = nullptr;
    {
        xRuntime& r = sdtRuntime();
        xRegistryLock hold(r.m);
        auto it = r.handles.find(pid);
        if (it == r.handles.end() || !it->second.isPid) return;
        d = static_cast<xPrsDescriptor*>(it->second.ptr);
    }
    // Called after the lock is released, as xFreePrs locks the same mutex. The queue itself is not
    // deleted and stays with the caller.
    xFreePrs(&d);
}
