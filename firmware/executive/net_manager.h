// The net-manager process of a real-time block, as the mapper meets it: a task
// with its own message queue that, on the change signal, fetches the block's
// changed items from the mapper, receives them one signal at a time, releases the
// mapper list and hands the changed identifiers to its executor. A process is
// named to others by its address (the process identifier).
#pragma once
#include <cstdint>

#include "msgQLib.h"
#include "taskLib.h"

class CppNetMgr;

enum NetMgrSignalKind : int32_t {
    NETMGR_SIG_CHANGE_NOTIFY = 1,
    NETMGR_SIG_DATA_ELEMENT_SENT = 2,
    NETMGR_SIG_END_OF_DATA = 3,
};

struct NetMgrSignal {
    int32_t kind;
    int32_t identifier;   // data element only
    int32_t size;
    void* data;
};

class NetManager {
public:
    static constexpr int QUEUE_MESSAGES = 250;
    static constexpr int MAX_CHANGED_IDS = 200;

    explicit NetManager(const char* taskName);
    virtual ~NetManager();
    NetManager(const NetManager&) = delete;
    NetManager& operator=(const NetManager&) = delete;

    // The three start-up phases of the block, in order; init gives the block's
    // mapper-side object.
    virtual CppNetMgr* initNetMgr() = 0;
    virtual void hookupNetMgr() = 0;
    virtual void startupNetMgr() = 0;
    // After a release: the identifiers of the elements received (element 0 first).
    virtual void processChanges(const int32_t* ids, int32_t count) = 0;

    void runInit() { cppNetMgr = initNetMgr(); }
    // Starts the process's task; ERROR when it cannot be made.
    TASK_ID spawn();
    TASK_ID taskId() const { return tid; }

    // Queues a signal for the process and returns at once.
    void post(const NetMgrSignal& signal);
    // Takes the next signal; false when none came within the ticks.
    bool receive(NetMgrSignal* signal, int timeoutTicks);
    // One change signal's work: fetch, receive every element, release, hand on.
    void handleChange();
    // The process body: signals until the task is deleted.
    void run();

    const char* name() const { return taskName; }
    CppNetMgr* getCppNetMgr() const { return cppNetMgr; }

private:
    const char* taskName;
    MSG_Q_ID queue;
    TASK_ID tid = 0;
    CppNetMgr* cppNetMgr = nullptr;
    int32_t changedIds[MAX_CHANGED_IDS] = {};
};

// The signals into a block's net manager; the process identifier is the
// NetManager's address.
void send_signal_changeNotify(void* pid);
void send_signal_dataElementSent(void* pid, int32_t identifier, int32_t size, void* data);
void send_signal_endOfData(void* pid);
