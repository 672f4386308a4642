/*
 * Decides which consumer functions run after data has arrived, and in what order. Registration
 * collects consumers with their identifiers; optimize() then freezes them into an array in
 * priority order and a hash table from identifier to array positions. From then on an element that
 * finds a receiver marks its consumers as queued, and runConsFuncs() executes the marked ones in
 * array order. Marking and running may happen in different tasks, so the marks and the state of
 * the pass are atomic.
 */
#include "mapper/acq_rtl_data.h"

#include "mapper/mapper_assert.h"
#include "platform/sys_log.h"
#include "taskLib.h"

// Static storage that is never destroyed: the block's init constructs the objects
// in it again (the destructors of lists assert).
AcqConsFuncDataDispatcher& TheAcqConsFuncDataDispatcher = *new AcqConsFuncDataDispatcher();
AcqRtlDataList& TheAcqRtlDataList = *new AcqRtlDataList();

AcqConsFuncDataDispatcher::AcqConsFuncDataDispatcher() = default;

// A consumer object that is already known gets the new identifiers added to its entry instead of a
// second entry, so it runs at most once in a pass however many of its identifiers arrived.
void AcqConsFuncDataDispatcher::addConsFunc(SchedPriority phase, const int32_t* ids, int32_t numTrigIds,
                                            ConsFuncObjectInterface* consFunc)
{
    MAPPER_ASSERT(FALSE == dispatcherOptimized, "../src/acqRtlData.cpp, line 300");
    MAPPER_ASSERT(ACQ_DISPATCH_MAX_IDS_CONSFUNC >= numTrigIds, "../src/acqRtlData.cpp, line 303");
    // A priority outside the run order would never be given a place in the pass.
    SYS_ASSERT(0 <= phase && phase <= SCHED_PRIORITY_MAX);
    for (int32_t i = 0; i < numTrigIds; ++i)
        SYS_ASSERT(0 < ids[i]);   // 0 carries the transaction; -1 marks a free slot
    for (Registration& r : registrations) {
        if (r.consFunc != consFunc)
            continue;
        Registration* tmp = &r;
        // A consumer has a single place in the run order, so a later registration must name the
        // same priority.
        MAPPER_ASSERT_AS(phase == tmp->phase, "phase == tmp->data.phase", "../src/acqRtlData.cpp, line 328");
        // The limit applies to the sum over all calls: a consumer with 3 identifiers that
        // registers 2 more needs room for 5.
        MAPPER_ASSERT_AS(ACQ_DISPATCH_MAX_IDS_CONSFUNC >= static_cast<int32_t>(tmp->ids.size()) + numTrigIds,
                         "ACQ_DISPATCH_MAX_IDS_CONSFUNC >= tmp->data.idCount + numTrigIds",
                         "../src/acqRtlData.cpp, line 336");
        tmp->ids.insert(tmp->ids.end(), ids, ids + numTrigIds);
        return;
    }
    registrations.push_back(Registration{phase, std::vector<int32_t>(ids, ids + numTrigIds), consFunc});
    ++consFuncCount;
}

void AcqConsFuncDataDispatcher::addConsFunc(SchedPriority phase, int32_t id, ConsFuncObjectInterface* consFunc)
{
    addConsFunc(phase, &id, 1, consFunc);
}

// Gives the consumer an identifier of its own and returns it, so that the caller can queue it
// without a data element. Successive calls return consecutive values, and each one also enlarges
// the table made by optimize().
int32_t AcqConsFuncDataDispatcher::addConsFunc(SchedPriority phase, ConsFuncObjectInterface* consFunc)
{
    MAPPER_ASSERT(FALSE == dispatcherOptimized, "../src/acqRtlData.cpp, line 300");
    const int32_t id = ACQ_PRIVATE_ID_BASE + privateIdCount++;
    addConsFunc(phase, id, consFunc);
    return id;
}

void AcqConsFuncDataDispatcher::optimize()
{
    MAPPER_ASSERT(FALSE == dispatcherOptimized, "../src/acqRtlData.cpp, line 483");
    // A fifth more slots than identifiers expected, which keeps the probes short: 100 expected
    // give 120 slots.
    const int32_t base = ACQ_RTL_DATA_LIST_CAPACITY + privateIdCount;
    optimizedTrigIdList.assign(static_cast<size_t>(base + base / 5), TrigIdEntry{});
    for (TrigIdEntry& e : optimizedTrigIdList)
        std::fill(std::begin(e.consFuncIndex), std::end(e.consFuncIndex), -1);
    usedSlots = 0;

    consumers = std::make_unique<Consumer[]>(static_cast<size_t>(consFuncCount));
    int32_t j = 0;
    // Consumers of equal priority keep their order of registration: A, B and C registered with
    // priorities 1, 0 and 1 get the positions 1, 0 and 2.
    for (SchedPriority phase = 0; phase <= SCHED_PRIORITY_MAX; ++phase) {
        for (const Registration& r : registrations) {
            if (r.phase != phase)
                continue;
            consumers[static_cast<size_t>(j)].consFunc = r.consFunc;
            for (int32_t id : r.ids)
                addTriggerIdAssoc(id, j);
            ++j;
        }
    }
    SYS_ASSERT(j == consFuncCount);
    registrations.clear();
    registrations.shrink_to_fit();
    resetLevel.store(RTL_RESET_ASYNC);
    // Set last, because addTriggerIdAssoc above still needs it false, while queueing and running
    // need the finished tables.
    dispatcherOptimized.store(TRUE);
}

// Returns the slot that holds the identifier or, if it is unknown, the free slot where it would
// go; the caller must compare the slot's identifier to tell the two apart.
int32_t AcqConsFuncDataDispatcher::getTriggerIndex(int32_t triggerId) const
{
    const size_t size = optimizedTrigIdList.size();
    // The unsigned 64-bit product can neither overflow nor turn negative. With 120 slots,
    // identifier 5 gives 485 % 120 = 5; identifier 125 gives 12125 % 120 = 5 as well and moves on
    // to slot 6.
    size_t index = static_cast<size_t>(static_cast<uint64_t>(static_cast<uint32_t>(triggerId)) * 97 % size);
    // One slot always stays empty, so the probe ends.
    while (optimizedTrigIdList[index].triggerId != triggerId &&
           optimizedTrigIdList[index].triggerId != INVALID)
        index = (index + 1) % size;
    return static_cast<int32_t>(index);
}

void AcqConsFuncDataDispatcher::addTriggerIdAssoc(int32_t triggerId, int32_t consFuncIndexArg)
{
    MAPPER_ASSERT(FALSE == dispatcherOptimized, "../src/acqRtlData.cpp, line 590");
    const int32_t index = getTriggerIndex(triggerId);
    TrigIdEntry& slot = optimizedTrigIdList[static_cast<size_t>(index)];
    MAPPER_ASSERT(INVALID == optimizedTrigIdList[index].triggerId ||
                      triggerId == optimizedTrigIdList[index].triggerId,
                  "../src/acqRtlData.cpp, line 598");
    if (slot.triggerId == INVALID) {
        // Filling the last free slot would leave a probe for an unknown
        // identifier without an end.
        SYS_ASSERT(usedSlots + 1 < static_cast<int32_t>(optimizedTrigIdList.size()));
        ++usedSlots;
    }
    slot.triggerId = triggerId;
    int32_t ii = 0;
    // Positions are filled from the front, so the first -1 ends the list; queueConsFunc relies on
    // that when it stops there.
    while (ii != ACQ_DISPATCH_MAX_CONSFUNC_IDS && slot.consFuncIndex[ii] != -1)
        ++ii;
    MAPPER_ASSERT(ii != ACQ_DISPATCH_MAX_CONSFUNC_IDS, "../src/acqRtlData.cpp, line 608");
    slot.consFuncIndex[ii] = consFuncIndexArg;
}

// Only marks consumers; nothing is executed here. Marking one twice before the pass still gives a
// single run.
void AcqConsFuncDataDispatcher::queueConsFunc(int32_t triggerId)
{
    MAPPER_ASSERT(TRUE == dispatcherOptimized, "../src/acqRtlData.cpp, line 380");
    const TrigIdEntry& slot = optimizedTrigIdList[static_cast<size_t>(getTriggerIndex(triggerId))];
    if (slot.triggerId != triggerId) {
        SYS_logMsg("queueConsFunc: Could not find a trigger id - 0x%lx\n", static_cast<_Vx_usr_arg_t>(triggerId));
        SYS_logMsg("Please report this event to the firmware developers.\n");
        SYS_logMsg("Something is telling the RTL to enqueue for a tag which\n");
        SYS_logMsg("nothing ever registered an interest in.  Nothing to enqueue\n");
        return;
    }
    for (int32_t ii = 0; ii < ACQ_DISPATCH_MAX_CONSFUNC_IDS && slot.consFuncIndex[ii] != -1; ++ii) {
        const int32_t* consFuncIndex = &slot.consFuncIndex[ii];
        MAPPER_ASSERT(consFuncCount > *consFuncIndex, "../src/acqRtlData.cpp, line 398");
        // A consumer running in the pass may queue only those after it: number 4 may queue 5, but
        // not 4 or 2, whose turn has come already. Other tasks are exempt, as their marks can wait
        // for the next pass.
        if (running.load() && runner.load() == static_cast<intptr_t>(taskIdSelf()))
            MAPPER_ASSERT(currentConsFuncIndex < *consFuncIndex, "../src/acqRtlData.cpp, line 405");
        consumers[static_cast<size_t>(*consFuncIndex)].queued.store(1);
    }
}

void AcqConsFuncDataDispatcher::runConsFuncs()
{
    MAPPER_ASSERT(TRUE == dispatcherOptimized, "../src/acqRtlData.cpp, line 438");
    // The task's identity is stored before the running flag goes up and cleared after it goes
    // down, so queueConsFunc can recognise calls made from within the pass.
    runner.store(static_cast<intptr_t>(taskIdSelf()));
    running.store(1);
    for (int32_t i = 0; i < consFuncCount; ++i) {
        currentConsFuncIndex.store(i);
        Consumer& c = consumers[static_cast<size_t>(i)];
        // Taken before it runs: a request another task makes meanwhile stays for the
        // next run instead of being cleared with this one.
        if (c.queued.exchange(0))
            c.consFunc->execute();
    }
    currentConsFuncIndex.store(0);
    running.store(0);
    runner.store(0);
}

// Keeps the highest level seen, so a lower one arriving later in the transaction does not replace
// it.
void AcqConsFuncDataDispatcher::setResetLevel(RtlResetLevels level)
{
    if (level > resetLevel.load())
        resetLevel.store(level);
}

RtlResetLevels AcqConsFuncDataDispatcher::getResetLevel() const
{
    const RtlResetLevels level = static_cast<RtlResetLevels>(resetLevel.load());
    MAPPER_ASSERT_AS(Invalid != level, "Invalid != resetLevel", "../inc/acqRtlData.hpp, line 210");
    return level;
}

AcqRtlData::AcqRtlData(RtlResetLevels level, int32_t identifier, void* destination, int32_t size,
                       RtlDecodeFn decodeFn)
    : NetMgrRtlData(identifier, destination, size, decodeFn), resetLevel(level)
{
}

AcqRtlData::~AcqRtlData() = default;

void AcqRtlData::receiveData(int32_t identifier, int32_t incomingSize, void* data)
{
    NetMgrRtlData::receiveData(identifier, incomingSize, data);
    TheAcqConsFuncDataDispatcher.setResetLevel(resetLevel);
}

AcqRtlDataList::AcqRtlDataList(int32_t capacityArg) : NetMgrRtlDataList(capacityArg) {}

AcqRtlDataList::~AcqRtlDataList() = default;

void AcqRtlDataList::receiveData(int32_t identifier, int32_t size, void* data)
{
    // The data is delivered before its consumers are marked; the other way round, a pass in
    // another task could run them on the old record.
    NetMgrRtlDataList::receiveData(identifier, size, data);
    // An element without a receiver was skipped; it queues nothing either.
    if (identifier != 0 && findIndexUsingId(identifier) >= 0)
        TheAcqConsFuncDataDispatcher.queueConsFunc(identifier);
}
