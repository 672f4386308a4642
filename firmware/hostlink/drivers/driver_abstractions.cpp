/*
 * Builds locks, waitable events and bounded queues on named kernel semaphores and message queues,
 * and adds a string history and small memory, sleep and print helpers. SignalEvent sets an event's
 * state and frees the wake-up locks registered with it; a DriverEventWait scans its events and
 * blocks on its own wake-up lock when none is signalled. A queue switches its two events as
 * entries come and go, so a task can wait for input or room together with shutdown. Where the
 * queue holds both of its locks, accessLock is taken before attrLock, an order to keep.
 */
#include "driver_abstractions.h"

#include <fcntl.h>
#include <atomic>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "platform/sys_task.h"
#include "shellSym.h"

std::atomic<int> numExclusiveAccessObjects{0};
std::atomic<int> numMsgQueues{0};
int GpibMemAllocTries = 5;

namespace {

// Returns a heap copy that the owner must free. Text is cut at 31 characters; the longest queue
// name, /Queue_2147483647, needs 17.
char* formatName(const char* format, int n)
{
    char text[32];
    std::snprintf(text, sizeof text, format, n);
    char* name = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    SYS_ASSERT(name != nullptr);
    std::strcpy(name, text);
    return name;
}

}  // namespace

// ---- ExclusiveAccess

ExclusiveAccess::ExclusiveAccess()
{
    // The atomic count gives locks made by different tasks different names, ea1 first. That
    // matters because the O_EXCL open fails on a name already in use.
    name = formatName("ea%d", ++numExclusiveAccessObjects);
    InitExclusiveAccess();
}

void ExclusiveAccess::InitExclusiveAccess()
{
    semaphore = vx_sem_open(name, O_CREAT | O_EXCL, 1, 1);
    if (semaphore == nullptr) {
        GpibPerror("InitExclusiveAccess: Unable to create exclusive access semaphore");
        SYS_ASSERT(semaphore != nullptr);
    }
}

void ExclusiveAccess::BeginExclusiveAccess()
{
    if (vx_sem_wait(semaphore) != 0) {
        GpibPerror("BeginExclusiveAccess: Unable to obtain exclusive access semaphore");
        SYS_ASSERT(!"vx_sem_wait");
    }
}

// Any task may release the lock, not just the one that took it; this is how an event wakes a
// waiting task. A held lock goes from 0 to 1 (trywait answers EAGAIN), a free one goes 1, 0, 1.
void ExclusiveAccess::EndExclusiveAccess()
{
    // Take it first, so that a release of a free lock leaves exactly 1.
    if (vx_sem_trywait(semaphore) != 0 && errno != EAGAIN) {
        GpibPerror("EndExclusiveAccess: Unexpected error");
        SYS_ASSERT(!"vx_sem_trywait");
    }
    if (vx_sem_post(semaphore) != 0) {
        GpibPerror("EndExclusiveAccess: Unable to release exclusive access semaphore");
        SYS_ASSERT(!"vx_sem_post");
    }
}

// Takes the lock for a moment and gives it back, so a 1 is only a snapshot: another task can take
// the lock before the caller acts on it.
int ExclusiveAccess::IsAvailable()
{
    if (vx_sem_trywait(semaphore) != 0)
        return 0;
    if (vx_sem_post(semaphore) != 0) {
        GpibPerror("IsAvailable: Unable to release exclusive access semaphore");
        SYS_ASSERT(!"vx_sem_post");
    }
    return 1;
}

void ExclusiveAccess::PrintName() { std::printf("%s\n", name); }

ExclusiveAccess::~ExclusiveAccess()
{
    // Waits for a holder to finish before the semaphore goes. A lock that nobody releases blocks
    // the destructor here.
    BeginExclusiveAccess();
    if (vx_sem_close(semaphore) != 0) {
        GpibPerror("~ExclusiveAccess: Unable to close exclusive access semaphore");
        SYS_ASSERT(!"vx_sem_close");
    }
    if (vx_sem_unlink(name) != 0) {
        GpibPerror("~ExclusiveAccess: Unable to unlink exclusive access semaphore");
        SYS_ASSERT(!"vx_sem_unlink");
    }
    std::free(name);
}

// ---- DriverEvent

DriverEvent::DriverEvent(uint8_t initial) : signalled(initial) {}

// The state is set before the wake-up locks are freed, so a woken wait finds the event signalled
// when it scans. Signals do not add up: several before one scan leave the wake-up lock at 1 and
// cause a single wake-up.
void DriverEvent::SignalEvent()
{
    lock.BeginExclusiveAccess();
    signalled = 1;
    for (uint32_t i = 0; i < numSyncPointers; i++)
        pSyncArray[i]->EndExclusiveAccess();
    lock.EndExclusiveAccess();
}

// The waits' wake-up locks are left as they are: taking one back could take the
// wake-up that another, still signalled event of the same wait gave, after that
// wait scanned and before it blocked, and the wait would sleep through it. A
// wake-up whose cause is gone only makes the wait scan once more and block again.
void DriverEvent::UnSignalEvent()
{
    lock.BeginExclusiveAccess();
    signalled = 0;
    lock.EndExclusiveAccess();
}

void DriverEvent::IsSignalled(uint8_t* flag)
{
    lock.BeginExclusiveAccess();
    *flag = signalled;
    lock.EndExclusiveAccess();
}

bool DriverEvent::Signalled()
{
    uint8_t flag;
    IsSignalled(&flag);
    return flag != 0;
}

// The list grows under the same lock that SignalEvent holds while walking it. A 17th registration
// fails the assertion.
void DriverEvent::setSync(ExclusiveAccess* sync)
{
    SYS_ASSERT(NULL != sync);
    lock.BeginExclusiveAccess();
    SYS_ASSERT(MAX_SYNC_POINTERS != numSyncPointers);
    SYS_ASSERT(NULL == pSyncArray[numSyncPointers]);
    pSyncArray[numSyncPointers++] = sync;
    lock.EndExclusiveAccess();
}

// ---- DriverEventWait

DriverEventWait::DriverEventWait(DriverEvent* first, DriverEvent* second, DriverEvent* third)
{
    // Each event gets the wake-up lock before its state is read, so a signal arriving in between
    // is not missed. If nothing is signalled, the lock is taken so that a later Wait can block on
    // it. A signal falling between the last read and that take is still found, because Wait scans
    // before it blocks.
    bool any = false;
    SYS_ASSERT(first != nullptr);
    DriverEvent* given[3] = {first, second, third};
    for (int i = 0; i < 3; i++) {
        // A third event counts only after the first two.
        if (given[i] == nullptr || (i == 2 && numEvents != 2))
            continue;
        given[i]->setSync(&sync);
        events[numEvents++] = given[i];
        any = any || given[i]->Signalled();
    }
    if (!any)
        sync.BeginExclusiveAccess();
}

DriverEventWait::~DriverEventWait() { sync.EndExclusiveAccess(); }

// The lowest index wins when several events are signalled. In a wait on (a, b, shutdown), 2 is
// answered only while a and b are both off, so callers cannot rely on it alone to notice a
// shutdown.
int DriverEventWait::scan()
{
    for (uint32_t i = 0; i < numEvents; i++)
        if (events[i]->Signalled())
            return static_cast<int>(i);
    return -1;
}

// Waking takes the lock again, so the next round blocks until another signal. A stale wake-up
// costs one more scan and nothing else.
int DriverEventWait::Wait()
{
    for (;;) {
        int index = scan();
        if (index >= 0)
            return index;
        sync.BeginExclusiveAccess();
    }
}

// ---- GpibDriverQueue

GpibDriverQueue::GpibDriverQueue(uint32_t capacity, DriverEvent*& notEmptyOut,
                                 DriverEvent*& notFullOut, DriverEvent* shutdown,
                                 GpibQueueData data)
    : notEmpty(new DriverEvent(0)),
      notFull(new DriverEvent(1)),
      shutdown(shutdown),
      capacity(capacity == 0 ? kDefaultCapacity : capacity),
      data(data)
{
    // The first queue gets id 0 and the name /Queue_1.
    id = numMsgQueues++;
    name = formatName("/Queue_%d", id + 1);
    // The plain name is the constructor's argument, which may be 0; the member already holds the
    // default of 32 in that case.
    vx_mq_attr attr{0, static_cast<long>(this->capacity), sizeof(GpibQueueEntry), 0};
    queue = vx_mq_open(name, O_RDWR | O_CREAT | O_EXCL, 0, &attr);
    if (queue == nullptr) {
        GpibPerror("GpibDriverQueue: Unable to open queue.");
        SYS_ASSERT(queue != nullptr);
    }
    // The owner gets these pointers for its waits, but the events stay the queue's and are deleted
    // with it.
    notEmptyOut = notEmpty;
    notFullOut = notFull;
}

// In OwnedWhenFlagged mode a buffer with flag 0 belongs to whoever queued it and is left alone;
// the message is freed in either mode.
void GpibDriverQueue::freeEntry(const GpibQueueEntry& e)
{
    if (e.data != nullptr && (data == GpibQueueData::AlwaysOwned || e.flag == 1))
        GpibFree(e.data);
    delete e.msg;
}

GpibDriverQueue::~GpibDriverQueue()
{
    accessLock.BeginExclusiveAccess();
    attrLock.BeginExclusiveAccess();
    // Nobody takes from the queue any more: what is left would be lost memory.
    vx_mq_attr attr{};
    // The count is read again before each receive, since receiving from an empty queue would
    // block.
    while (vx_mq_getattr(queue, &attr) == 0 && attr.mq_curmsgs > 0) {
        GpibQueueEntry e{};
        if (vx_mq_receive(queue, reinterpret_cast<char*>(&e), sizeof e, nullptr) < 0)
            break;
        freeEntry(e);
    }
    if (vx_mq_unlink(name) != 0 || vx_mq_close(queue) != 0) {
        GpibPerror("~GpibDriverQueue: Unable to unlink queue.");
        SYS_ASSERT(!"vx_mq_unlink");
    }
    std::free(name);
    delete notEmpty;
    delete notFull;
    // Both locks must be free again at this point: they are destroyed next as members, and their
    // destructor waits for a free lock.
    attrLock.EndExclusiveAccess();
    accessLock.EndExclusiveAccess();
}

// The send runs with accessLock held, and Get needs that lock too. A Put on a full queue would
// therefore shut out the task that could make room, which is why there must be room before the
// call.
int GpibDriverQueue::Put(DriverMsgSrun* msg, unsigned char* bytes, uint32_t length, uint8_t flag)
{
    int result = 0;
    accessLock.BeginExclusiveAccess();
    GpibQueueEntry e{msg, bytes, length, flag};
    if (vx_mq_send(queue, reinterpret_cast<const char*>(&e), sizeof e, 0) != 0) {
        GpibPerror("Put: Unable to send to queue.");
        result = -1;
    }
    attrLock.BeginExclusiveAccess();
    vx_mq_attr attr{};
    if (vx_mq_getattr(queue, &attr) != 0) {
        GpibPerror("Put: Unable to get attributes for queue.");
        result = -1;
    } else if (attr.mq_curmsgs == static_cast<long>(capacity)) {
        // With capacity 32, the 32nd entry turns notFull off, and the next Get turns it on again.
        notFull->UnSignalEvent();
    }
    notEmpty->SignalEvent();
    attrLock.EndExclusiveAccess();
    accessLock.EndExclusiveAccess();
    return result;
}

// Holds accessLock over the receive, so a Get on an empty queue would shut out the Put that could
// fill it. The outputs are written only when an entry was taken.
int GpibDriverQueue::Get(DriverMsgSrun** msg, unsigned char** bytes, uint32_t* length,
                         uint8_t* flag)
{
    accessLock.BeginExclusiveAccess();
    attrLock.BeginExclusiveAccess();
    vx_mq_attr attr{};
    // Stays -1 if the count cannot be read; the comparison with before - 1 then cannot match, and
    // notEmpty is left as it is.
    long before = -1;
    if (vx_mq_getattr(queue, &attr) != 0)
        GpibPerror("Get: Unable to get attributes for queue.");
    else
        before = attr.mq_curmsgs;
    attrLock.EndExclusiveAccess();
    GpibQueueEntry e{};
    if (vx_mq_receive(queue, reinterpret_cast<char*>(&e), sizeof e, nullptr) < 0) {
        GpibPerror("Get: Unable to receive from queue.");
        accessLock.EndExclusiveAccess();
        return -1;
    }
    attrLock.BeginExclusiveAccess();
    *msg = e.msg;
    *bytes = e.data;
    *length = e.length;
    *flag = e.flag;
    if (vx_mq_getattr(queue, &attr) == 0) {
        // A take turns notEmpty off even when entries remain: with 3 queued, 2 are left, which
        // equals before - 1. Consumers must therefore test NotEmpty() before they wait on the
        // event.
        if (attr.mq_curmsgs == before - 1)
            notEmpty->UnSignalEvent();
        if (attr.mq_curmsgs < static_cast<long>(capacity))
            notFull->SignalEvent();
    }
    attrLock.EndExclusiveAccess();
    accessLock.EndExclusiveAccess();
    return 0;
}

// Frees each buffer whatever its flag, unlike freeEntry, so it suits only a queue that owns all
// its data. accessLock is held throughout, so no Put can slip in between the last test and the
// event changes.
int GpibDriverQueue::Flush(int* msgsFreed, int* buffersFreed)
{
    *msgsFreed = 0;
    *buffersFreed = 0;
    accessLock.BeginExclusiveAccess();
    while (NotEmpty()) {
        attrLock.BeginExclusiveAccess();
        GpibQueueEntry e{};
        if (vx_mq_receive(queue, reinterpret_cast<char*>(&e), sizeof e, nullptr) < 0) {
            GpibPerror("Flush: Unable to receive from queue.");
            attrLock.EndExclusiveAccess();
            accessLock.EndExclusiveAccess();
            return -1;
        }
        attrLock.EndExclusiveAccess();
        if (e.data != nullptr) {
            GpibFree(e.data);
            ++*buffersFreed;
        }
        if (e.msg != nullptr) {
            delete e.msg;
            ++*msgsFreed;
        }
    }
    notEmpty->UnSignalEvent();
    notFull->SignalEvent();
    accessLock.EndExclusiveAccess();
    return 0;
}

// Reads the kernel's count without taking a lock, so it can be out of date at once when other
// tasks use the queue.
int GpibDriverQueue::numMsgs()
{
    vx_mq_attr attr{};
    if (vx_mq_getattr(queue, &attr) != 0) {
        GpibPerror("numMsgs: Unable to get attributes for queue.");
        return -1;
    }
    return static_cast<int>(attr.mq_curmsgs);
}

bool GpibDriverQueue::NotEmpty()
{
    int n = numMsgs();
    if (n < 0) {
        GpibPerror("NotEmpty: Unable to get num messages for queue.");
        SYS_ASSERT(n >= 0);
        return false;
    }
    return n > 0;
}

bool GpibDriverQueue::NotFull()
{
    vx_mq_attr attr{};
    if (vx_mq_getattr(queue, &attr) != 0) {
        GpibPerror("NotFull: Unable to get attributes for queue.");
        SYS_ASSERT(!"vx_mq_getattr");
    }
    return attr.mq_curmsgs < static_cast<long>(capacity);
}

// ---- historyRecorder

historyRecorder::historyRecorder()
    : buffer(static_cast<char*>(std::calloc(kSize, 1))), next(buffer)
{
    SYS_ASSERT(buffer != nullptr);
}

historyRecorder::~historyRecorder() { std::free(buffer); }

void historyRecorder::clear()
{
    std::memset(buffer, 0, kSize);
    next = buffer;
}

// A string that does not fit in the space left wipes the whole history and starts again at the
// front. With 100 bytes left, a 101-byte string leaves itself as the only entry and 10139 bytes
// remaining. Lengths above 10240 are ignored.
void historyRecorder::record(const void* bytes, int32_t length)
{
    if (length < 0 || length > kSize)
        return;
    if (remaining < length) {
        clear();
        remaining = kSize;
    }
    std::memcpy(next, bytes, static_cast<size_t>(length));
    next += length;
    remaining -= length;
}

// Walks back from the end of the buffer, taking runs of non-zero bytes as strings. For "AB", 0,
// "CD", 0 it prints CD as number 1 and AB as number 2, both with length 2. Empty strings do not
// show, as runs of zeros are skipped.
void historyRecorder::print(int n)
{
    int end = kSize - 1;
    int number = 0;
    for (;;) {
        while (end >= 0 && buffer[end] == '\0')
            end--;
        if (end < 0)
            return;
        int start = end;
        while (start > 0 && buffer[start - 1] != '\0')
            start--;
        int length = end - start + 1;
        std::printf("%d: (%d) '%s'\n", ++number, length, buffer + start);
        if (n > 0 && number >= n)
            return;
        end = start - 1;
    }
}

// ---- utilities

namespace {

std::atomic<int> mallocFailures{0};

}  // namespace

void gpibMallocFailNext(int n) { mallocFailures = n; }

void* GpibMalloc(size_t size)
{
    // The exchange lets each pending failure be used by one call only, even when tasks allocate at
    // the same time; when it fails it reloads left and the loop tests again.
    for (int left = mallocFailures.load(); left > 0;) {
        if (mallocFailures.compare_exchange_weak(left, left - 1)) {
            GpibLogMsg("GpibMalloc: no memory for %ld bytes\n", static_cast<long>(size));
            return nullptr;
        }
    }
    for (int attempt = 1;; attempt++) {
        void* memory = std::malloc(size);
        if (memory != nullptr)
            return memory;
        // Tested after an attempt, so a setting of 0 or less still tries once. With 5 tries there
        // are 4 delays of 60 ticks before null is returned.
        if (attempt >= GpibMemAllocTries) {
            GpibLogMsg("GpibMalloc: no memory for %ld bytes\n", static_cast<long>(size));
            return nullptr;
        }
        SYS_taskDelay(GpibMemAllocWait);
    }
}

void GpibFree(void* memory)
{
    if (memory != nullptr)
        std::free(memory);
}

void GpibZeroMem(void* buffer, size_t length) { std::memset(buffer, 0, length); }

// 1500 ms gives 1 second and 500000000 ns, which keeps the nanosecond part below the full second
// that nanosleep requires.
timespec GpibSleepSpan(unsigned milliseconds)
{
    if (milliseconds == 0)
        return timespec{0, 1000};
    return timespec{static_cast<time_t>(milliseconds / 1000),
                    static_cast<long>(milliseconds % 1000) * 1000000L};
}

void GpibSleep(unsigned milliseconds)
{
    timespec left = GpibSleepSpan(milliseconds);
    // An interrupted nanosleep writes the unslept time back into left, so the loop sleeps only the
    // rest.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

int GpibPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = std::vprintf(format, args);
    va_end(args);
    return n;
}

void GpibPerror(const char* text) { std::perror(text); }

// The platform's synchronous log takes five arguments; the sixth is dropped.
int GpibLogMsg(const char* format, long a1, long a2, long a3, long a4, long a5, long)
{
    return SYS_syncLogMsg(format, a1, a2, a3, a4, a5);
}

SHELL_VAR(GpibMemAllocTries);
