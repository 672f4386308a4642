// Consumer-function dispatch of the acquisition block: a received datum queues the
// consumer functions subscribed to it, and the acquisition executor later runs
// every queued one in a single pass, by priority. Registration happens at hookup;
// optimize() fixes the set at startup.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "mapper/rtl_data.h"

class ConsFuncObjectInterface {
public:
    virtual ~ConsFuncObjectInterface() = default;
    virtual void execute() = 0;
};

class ConsFuncObject : public ConsFuncObjectInterface {
public:
    typedef void (*Function)();
    explicit ConsFuncObject(Function fn) : function(fn) {}
    void execute() override { function(); }

private:
    Function function;
};

template <class T>
class CommandCaller : public ConsFuncObjectInterface {
public:
    typedef void (T::*Member)();
    CommandCaller(T* objectArg, Member memberArg) : object(objectArg), member(memberArg) {}
    void execute() override { (object->*member)(); }

private:
    T* object;
    Member member;
};

// 0 runs first: 0 model reactions, 1 deactivations, 4 activations, 5 updates,
// 8 the database handshake.
typedef int32_t SchedPriority;
constexpr SchedPriority SCHED_PRIORITY_MAX = 8;

enum RtlResetLevels : int32_t {
    Invalid = -1,   // before the dispatcher is optimised
    RTL_RESET_ASYNC = 0,
    RTL_RESET_ACQ = 1,
};

constexpr int32_t ACQ_DISPATCH_MAX_IDS_CONSFUNC = 50;
constexpr int32_t ACQ_DISPATCH_MAX_CONSFUNC_IDS = 50;
constexpr int32_t ACQ_RTL_DATA_LIST_CAPACITY = 128;
constexpr int32_t ACQ_PRIVATE_ID_BASE = 0x600000;

class AcqConsFuncDataDispatcher {
public:
    AcqConsFuncDataDispatcher();

    void addConsFunc(SchedPriority phase, const int32_t* ids, int32_t numTrigIds,
                     ConsFuncObjectInterface* consFunc);
    void addConsFunc(SchedPriority phase, int32_t id, ConsFuncObjectInterface* consFunc);
    // Registers the consumer function under a private identifier of its own.
    int32_t addConsFunc(SchedPriority phase, ConsFuncObjectInterface* consFunc);
    void optimize();
    void queueConsFunc(int32_t triggerId);
    void runConsFuncs();
    void setResetLevel(RtlResetLevels level);
    RtlResetLevels getResetLevel() const;
    void transactionCompete() { resetLevel.store(RTL_RESET_ASYNC); }

    bool isOptimized() const { return dispatcherOptimized.load() != 0; }
    int32_t getConsFuncCount() const { return consFuncCount; }
    int32_t tableSize() const { return static_cast<int32_t>(optimizedTrigIdList.size()); }

private:
    static constexpr int32_t INVALID = -1;

    struct Registration {
        SchedPriority phase;
        std::vector<int32_t> ids;
        ConsFuncObjectInterface* consFunc;
    };
    struct Consumer {
        std::atomic<uint8_t> queued{0};
        ConsFuncObjectInterface* consFunc = nullptr;
    };
    struct TrigIdEntry {
        int32_t triggerId = INVALID;
        int32_t consFuncIndex[ACQ_DISPATCH_MAX_CONSFUNC_IDS];
    };

    int32_t getTriggerIndex(int32_t triggerId) const;
    void addTriggerIdAssoc(int32_t triggerId, int32_t consFuncIndexArg);

    std::vector<Registration> registrations;
    int32_t consFuncCount = 0;
    int32_t privateIdCount = 0;
    std::unique_ptr<Consumer[]> consumers;
    std::vector<TrigIdEntry> optimizedTrigIdList;
    int32_t usedSlots = 0;
    std::atomic<int32_t> resetLevel{Invalid};
    std::atomic<uint8_t> dispatcherOptimized{0};
    // Read by queueing from the pass itself; the net manager never queues during a pass.
    std::atomic<uint8_t> running{0};
    // The task running the consumers: only its own queueing must come later in the
    // order; another task's (a monitor scheduling work) is taken by the next run.
    std::atomic<intptr_t> runner{0};
    std::atomic<int32_t> currentConsFuncIndex{0};
};

class AcqRtlData : public NetMgrRtlData {
public:
    AcqRtlData(RtlResetLevels level, int32_t identifier, void* destination, int32_t size,
               RtlDecodeFn decodeFn = nullptr);
    ~AcqRtlData() override;
    void receiveData(int32_t identifier, int32_t incomingSize, void* data) override;
    RtlResetLevels getResetLevel() const { return resetLevel; }

private:
    RtlResetLevels resetLevel;
};

class AcqRtlDataList : public NetMgrRtlDataList {
public:
    explicit AcqRtlDataList(int32_t capacity = ACQ_RTL_DATA_LIST_CAPACITY);
    ~AcqRtlDataList() override;
    void receiveData(int32_t identifier, int32_t size, void* data) override;
};

// Made afresh by the acquisition block's init; never destroyed.
extern AcqConsFuncDataDispatcher& TheAcqConsFuncDataDispatcher;
extern AcqRtlDataList& TheAcqRtlDataList;
