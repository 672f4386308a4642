// Synchronisation and buffering shared by the remote-channel drivers' reader,
// writer and command-processor tasks: a 0/1 lock, events that several tasks wait
// for together, a bounded FIFO of driver messages, a record of received strings,
// and small memory and print helpers.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "posixLib.h"
#include "remote/parser/driver_srun.h"

// A lock over a named kernel semaphore that only ever holds 0 or 1.
class ExclusiveAccess {
public:
    ExclusiveAccess();
    ~ExclusiveAccess();
    ExclusiveAccess(const ExclusiveAccess&) = delete;
    ExclusiveAccess& operator=(const ExclusiveAccess&) = delete;

    void InitExclusiveAccess();
    void BeginExclusiveAccess();
    // Free afterwards (value exactly 1), whether or not it was taken.
    void EndExclusiveAccess();
    int IsAvailable();
    void PrintName();
    const char* Name() const { return name; }

private:
    char* name = nullptr;
    vx_sem_t semaphore = nullptr;
};

// Counts constructions; the n-th lock is named "ea<n>".
extern std::atomic<int> numExclusiveAccessObjects;

class DriverEvent {
public:
    static constexpr uint32_t MAX_SYNC_POINTERS = 16;

    explicit DriverEvent(uint8_t initial = 0);
    DriverEvent(const DriverEvent&) = delete;
    DriverEvent& operator=(const DriverEvent&) = delete;

    void SignalEvent();
    void UnSignalEvent();
    void IsSignalled(uint8_t* flag);
    bool Signalled();
    // Registers a wait's wake-up lock (DriverEventWait only).
    void setSync(ExclusiveAccess* sync);

private:
    ExclusiveAccess lock;
    uint8_t signalled;
    uint32_t numSyncPointers = 0;
    ExclusiveAccess* pSyncArray[MAX_SYNC_POINTERS] = {};
};

// A wait on up to three events; Wait answers the index of the first signalled one
// in construction order and clears nothing. Destroy it with or after its events.
class DriverEventWait {
public:
    explicit DriverEventWait(DriverEvent* first, DriverEvent* second = nullptr,
                             DriverEvent* third = nullptr);
    DriverEventWait(const DriverEventWait&) = delete;
    DriverEventWait& operator=(const DriverEventWait&) = delete;

    // Gives its wake-up lock back first: the lock is held while nothing is
    // signalled, and destroying a held lock would wait for it for ever.
    ~DriverEventWait();

    int Wait();

private:
    int scan();

    DriverEvent* events[3] = {};
    uint32_t numEvents = 0;
    ExclusiveAccess sync;
};

// One queued entry, in the process's native layout.
struct GpibQueueEntry {
    DriverMsgSrun* msg;
    unsigned char* data;
    uint32_t length;
    uint8_t flag;
};

// Who owns an entry's data buffer, for the entries a destroyed queue still holds.
enum class GpibQueueData {
    OwnedWhenFlagged,   // output queues: flag 1 = the queue owns the buffer
    AlwaysOwned,        // low-priority input queues: every chunk is the queue's
};

// Bounded FIFO of driver messages over a named kernel message queue, with a
// not-empty and a not-full event for the owner's waits.
class GpibDriverQueue {
public:
    static constexpr uint32_t kDefaultCapacity = 32;

    GpibDriverQueue(uint32_t capacity, DriverEvent*& notEmpty, DriverEvent*& notFull,
                    DriverEvent* shutdown, GpibQueueData data = GpibQueueData::OwnedWhenFlagged);
    // Frees the entries still queued (their messages and the buffers it owns).
    ~GpibDriverQueue();
    GpibDriverQueue(const GpibDriverQueue&) = delete;
    GpibDriverQueue& operator=(const GpibDriverQueue&) = delete;

    // Blocks while full: callers make sure there is room first.
    int Put(DriverMsgSrun* msg, unsigned char* data, uint32_t length, uint8_t flag);
    // Blocks while empty: callers test NotEmpty first.
    int Get(DriverMsgSrun** msg, unsigned char** data, uint32_t* length, uint8_t* flag);
    int Flush(int* msgsFreed, int* buffersFreed);
    int numMsgs();
    bool NotEmpty();
    bool NotFull();
    int Id() const { return id; }
    const char* Name() const { return name; }
    uint32_t Capacity() const { return capacity; }

private:
    void freeEntry(const GpibQueueEntry& e);

    char* name = nullptr;
    vx_mqd_t queue = nullptr;
    ExclusiveAccess attrLock;
    ExclusiveAccess accessLock;
    DriverEvent* notEmpty;
    DriverEvent* notFull;
    DriverEvent* shutdown;
    uint32_t capacity;
    int32_t id;
    GpibQueueData data;
};

// Counts queues; the queue made when it held n has id n and the name "/Queue_<n+1>".
extern std::atomic<int> numMsgQueues;

// The most recent strings a driver received, stored back to back.
class historyRecorder {
public:
    static constexpr int32_t kSize = 10240;

    historyRecorder();
    ~historyRecorder();
    historyRecorder(const historyRecorder&) = delete;
    historyRecorder& operator=(const historyRecorder&) = delete;

    // Text is stored with its terminating zero byte in the length.
    void record(const void* bytes, int32_t length);
    void clear();
    // Newest first; n > 0 stops after n strings.
    void print(int n);

private:
    char* buffer;
    char* next;
    int32_t remaining = kSize;
};

// Clock ticks between GpibMalloc's attempts.
constexpr int GpibMemAllocWait = 60;
// Attempts before GpibMalloc gives up (sizes can follow remote input, so it must
// not wait for ever); settable from the kernel shell.
extern int GpibMemAllocTries;

// Null when GpibMemAllocTries attempts failed.
void* GpibMalloc(size_t size);
// Test back door: the next n calls of GpibMalloc fail at once, as when memory is out.
void gpibMallocFailNext(int n);
void GpibFree(void* memory);
void GpibZeroMem(void* buffer, size_t length);
// The span GpibSleep sleeps: 0 ms is 1000 ns, not nothing.
timespec GpibSleepSpan(unsigned milliseconds);
void GpibSleep(unsigned milliseconds);
int GpibPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void GpibPerror(const char* text);
int GpibLogMsg(const char* format, long a1 = 0, long a2 = 0, long a3 = 0, long a4 = 0,
               long a5 = 0, long a6 = 0);
