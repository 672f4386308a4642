/*
 * Keeps two up-map lists, fast and slow, and turns timer ticks into slot reads and read grants
 * into published values. A setTransactionId signal stores the new id, acknowledges it and cancels
 * the reads of the old one; an upMapSetup signal replaces both lists and registers or unregisters
 * them with the timer. The read request id links a grant to its list entry, and the entry's read
 * flag keeps a slot from being read twice at once. All of this lives in the process variables,
 * apart from a locked snapshot for other callers.
 */
#include "executors/math/math_up_mapper.h"

#include <mutex>

#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_requests.h"
#include "executive/src/execution_timer.h"
#include "executive/src/executor.h"
#include "executors/math/math_executor.h"
#include "executors/math/math_net_mgr_process.h"
#include "mathmeas/runtime/executor_fp.h"
#include "mathmeas/runtime/math_runtime.h"

namespace {

// The up-map list of one queue.
struct UpMapperState {
    uint32_t count;   // its low 16 bits
    uint32_t targets[MATH_UPMAP_LIST_SIZE];
    uint32_t readFlags[MATH_UPMAP_LIST_SIZE];   // 1 while a read of the target is outstanding
};

// Laid over the base executor's variables, so the inherited code finds its own fields. xVars casts
// the process's storage to this type, so the size given to mathUpMapperType must stay
// sizeof(UpMapperVars).
struct UpMapperVars : ReadWriteExecutorVars {
    UpMapperState fastList;
    UpMapperState slowList;
    // 1 while the list is registered with the timer; ticks are served only then.
    int16_t fastRegistered;
    int16_t slowRegistered;
    int16_t fastCount;
    int16_t slowCount;
    // Set to 1 by a read and back to 0 only at a change of transaction, not when a grant is
    // handled: it tells that reads were sent since then, not that one is still open.
    int32_t readPending;
    SDL_PId netMgrPid;
    MathMeas_RTL_UpMapRequests* upMapRequests;
    uint64_t transactionId;
    TimestampStructType readTimestamp;
    SlotReqList readList;
    int32_t readReqId;
    int32_t index;
};
UpMapperVars& vars(xPrsNode* self) { return xVars<UpMapperVars>(self); }

// Guards last, which the process writes and mathUpMapperLast copies for its caller, possibly on
// another thread.
std::mutex lastLock;
MathUpMapperView last{};

void toNetMgr(xPrsNode* self, int32_t id)
{
    xSignalNode out = xNewSignal(id, 0);
    xOutput(self, &out, vars(self).netMgrPid);
}

// The list id travels in the 4 bytes after the header. The receiver is looked up through gate T1,
// so id must be one of the timer signals connected to that gate at the end of the file.
void toTimer(xPrsNode* self, int32_t id, int32_t listId)
{
    xSignalNode out = xNewSignal(id, 4);
    xPutWord(out, 5, listId);
    xOutput(self, &out, xFindReceiver(id, self, "T1"));
}

void keepGrant(xPrsNode* self, xSignalNode s)
{
    UpMapperVars& v = vars(self);
    // The fields must be taken in the order the signal holds them: request id, timestamp, slot
    // data.
    SignalParamReader r(xParams(s), xSignalSize(s) - SDT_HEADER_BYTES);
    r.getInt(&v.readGrantReqId);
    r.get(&v.readGrantTimestamp);
    v.readGrantData = SlotDataList{};
    r.get(&v.readGrantData);
}

// ---- Virtual procedures ----

void initialization(xPrsNode* self, xPrdNode*, xSignalNode)
{
    vars(self).netMgrPid = self->parent;
    setupExecutorToHandleFloatingPointNumbers();
}

// Used for the three base steps that have no work here: this process learns of changes through
// setTransactionId and upMapSetup instead.
void emptyProc(xPrsNode*, xPrdNode*, xSignalNode) {}

// A read of every listed slot not being read yet; the tick is acknowledged at
// once, so the next one comes in the next cycle whatever the grants do.
void readList(xPrsNode* self, UpMapperState& list, int16_t& count, int32_t firstReadReqId)
{
    UpMapperVars& v = vars(self);
    count = static_cast<int16_t>(list.count & 0xFFFF);
    for (v.index = 0; v.index < count; ++v.index) {
        // An entry whose grant is still due is left out of this tick, so a slow result holds up
        // only itself.
        if (list.readFlags[v.index] != 0)
            continue;
        v.readList = SlotReqList{};
        v.readList.numberOfSlots = 1;
        v.readList.slotIds[1] = static_cast<int32_t>(list.targets[v.index]);
        list.readFlags[v.index] = 1;
        // Gives the grant its way back to the entry: fast entry 3 reads with 3, slow entry 3 with
        // 50 + 3 = 53. One slot per request keeps this one to one.
        v.readReqId = firstReadReqId + v.index;
        sendRead(self->self, SDL_NULL, &v.readReqId, &v.readList, &v.readTimestamp, MATH_EXEC_READ_TIMEOUT_WORD);
        v.readPending = 1;
    }
}

void timedOperations(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    UpMapperVars& v = vars(self);
    const int32_t listId = xLocals<ExecTimedOperationsParams>(frame).listId;
    // A tick that was under way when the list was unregistered finds the flag at 0 and is dropped,
    // with neither reads nor an acknowledgement.
    if (listId == sig::EXEC_TIMER_FAST_LIST && v.fastRegistered == 1) {
        readList(self, v.fastList, v.fastCount, 0);
        toTimer(self, sig::execTimerAck, sig::EXEC_TIMER_FAST_LIST);
    } else if (listId == sig::EXEC_TIMER_SLOW_LIST && v.slowRegistered == 1) {
        readList(self, v.slowList, v.slowCount, MATH_UPMAP_SLOW_READ_BASE);
        toTimer(self, sig::execTimerAck, sig::EXEC_TIMER_SLOW_LIST);
    }
}

// A grant of the transaction in force is published once; one of a newer
// transaction is given back unpublished. The entry is the grant's own read id:
// with several reads outstanding, the last read sent names another slot.
void processData(xPrsNode* self, xPrdNode*, xSignalNode)
{
    UpMapperVars& v = vars(self);
    const int32_t id = v.readGrantReqId;
    // Ids 0 to 49 are fast and the rest are taken as slow: 53 gives slow entry 3. Ids outside both
    // ranges end at the assert below, as 100 gives entry 50 and -1 gives -51.
    const bool fast = id >= 0 && id < MATH_UPMAP_SLOW_READ_BASE;
    UpMapperState& list = fast ? v.fastList : v.slowList;
    const int32_t entry = fast ? id : id - MATH_UPMAP_SLOW_READ_BASE;
    mathmeas_Assert(entry >= 0 && entry < MATH_UPMAP_LIST_SIZE);
    const uint32_t slot = list.targets[entry];
    SlotReqList release;
    release.numberOfSlots = 1;
    release.slotIds[0] = static_cast<int32_t>(slot);
    const uint64_t granted = v.readGrantTimestamp.transactionId;
    // The grant is measured against the transaction in force now, not the one at the time of the
    // read. With 7 in force, a grant of 7 is published, one of 8 passes both branches and is only
    // released, and one of 6 trips the assert, since a change of transaction cancels the earlier
    // reads.
    if (granted == v.transactionId) {
        if (fast)
            mathmeasUpMapFast(slot, v.readGrantData.slotData.cells.data());
        else
            mathmeasUpMapSlow(slot, v.readGrantData.slotData.cells.data());
    } else if (granted < v.transactionId) {
        mathmeas_Assert(0);
        return;
    }
    // Published and newer grants both come here. With the flag cleared the next tick reads the
    // entry again, so a newer result is asked for anew until setTransactionId catches up with it.
    sendReadDoneList(self->self, SDL_NULL, &id, &release);
    list.readFlags[entry] = 0;
}

// ---- processTransaction: reads of the old transaction are cancelled ----

void clearReadFlags(xPrsNode* self)
{
    UpMapperVars& v = vars(self);
    v.readPending = 0;
    // Taken from the lists again, because a set-up may have replaced them since the last tick
    // wrote these counts.
    v.fastCount = static_cast<int16_t>(v.fastList.count & 0xFFFF);
    v.slowCount = static_cast<int16_t>(v.slowList.count & 0xFFFF);
    for (v.index = 0; v.index < v.fastCount; ++v.index)
        v.fastList.readFlags[v.index] = 0;
    for (v.index = 0; v.index < v.slowCount; ++v.index)
        v.slowList.readFlags[v.index] = 0;
}
void transactionStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    UpMapperVars& v = vars(self);
    // Reads sent from here on carry the new transaction id.
    v.readTimestamp = TimestampStructType{0, v.transactionId};
    // Acknowledged before the cancel is confirmed, so the net manager does not wait for open
    // reads.
    toNetMgr(self, sig::ackTransactionId);
    if (v.readPending == 1) {
        // The read flags are cleared only once the cancel is confirmed; until then a grant of the
        // old transaction can still arrive.
        sendCancelAllSetReads(self->self, SDL_NULL);
        xPrdNextState(frame, "waitForUpMapReadSetCancel");
        return;
    }
    clearReadFlags(self);
    xReturn(frame);
}
void transactionCancelled(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    clearReadFlags(self);
    xReturn(frame);
}
// Crossed the cancel, which gives it back: kept, not published.
void transactionCrossedGrant(xPrsNode* self, xPrdNode*, xSignalNode s) { keepGrant(self, s); }
xProcedureType processTransactionProc("processTransaction", 0, transactionStart);

// ---- processUpMapSetup: new lists, registrations as they ask ----

void takeList(xPrsNode* self, int32_t type, UpMapperState& list, int16_t& registered, int32_t listId)
{
    UpMapperVars& v = vars(self);
    // A null request pointer counts as an empty list. Only a change between empty and filled
    // reaches the timer: counts of 0, 3, 5 and 0 in turn send a register at 3, nothing at 5 and an
    // unregister at the last 0.
    const int32_t count = v.upMapRequests != nullptr ? fetchUpMapRequestCount(v.upMapRequests, type) : 0;
    if (count == 0 && registered == 1) {
        toTimer(self, sig::execTimerUnregister, listId);
        registered = 0;
    } else if (count != 0 && registered != 1) {
        toTimer(self, sig::execTimerRegister, listId);
        registered = 1;
    }
    list.count = static_cast<uint32_t>(count);
    for (v.index = 0; v.index < count; ++v.index) {
        list.targets[v.index] = fetchUpMapRequest(v.upMapRequests, type, v.index);
        // Cleared even if the slot was being read under the old list; the cancel that setupStart
        // sends afterwards ends that read.
        list.readFlags[v.index] = 0;
    }
}
void setupStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    UpMapperVars& v = vars(self);
    takeList(self, 1, v.fastList, v.fastRegistered, sig::EXEC_TIMER_FAST_LIST);
    takeList(self, 2, v.slowList, v.slowRegistered, sig::EXEC_TIMER_SLOW_LIST);
    // Sent whatever readPending says, because the state entered next is left only on
    // AllSetReadsCancelled.
    sendCancelAllSetReads(self->self, SDL_NULL);
    xPrdNextState(frame, "waitForCancelAck");
}
void setupCancelled(xPrsNode*, xPrdNode* frame, xSignalNode) { xReturn(frame); }
xProcedureType processUpMapSetupProc("processUpMapSetup", 0, setupStart);

// ---- Transitions ----

void onTransactionId(xPrsNode* self, xSignalNode s)
{
    SignalParamReader r(xParams(s), xSignalSize(s) - SDT_HEADER_BYTES);
    // Must be stored before the procedure call: transactionStart builds the read timestamp from
    // it.
    r.getU64(&vars(self).transactionId);
    {
        std::lock_guard<std::mutex> hold(lastLock);
        last.transactionId = vars(self).transactionId;
    }
    xCallProcedure(self, &processTransactionProc);
}

void onUpMapSetup(xPrsNode* self, xSignalNode s)
{
    // The signal carries the pointer as a 32-bit word, which has to be turned back into a pointer
    // before the word is released.
    const auto word = static_cast<uint32_t>(xGetWord(s, 5));
    auto* requests = static_cast<MathMeas_RTL_UpMapRequests*>(xWordToPointer(word));
    xReleaseWord(word);
    vars(self).upMapRequests = requests;
    // A null pointer leaves the snapshot at the earlier lists, while processUpMapSetup empties the
    // working ones.
    if (requests != nullptr) {
        std::lock_guard<std::mutex> hold(lastLock);
        last.fastCount = fetchUpMapRequestCount(requests, 1);
        last.slowCount = fetchUpMapRequestCount(requests, 2);
        for (int32_t i = 0; i < last.slowCount; ++i)
            last.slow[i] = fetchUpMapRequest(requests, 2, i);
    }
    xCallProcedure(self, &processUpMapSetupProc);
    toNetMgr(self, sig::upMapAck);
}

void start(xPrsNode* self, xSignalNode)
{
    // Must come first: it wipes the base executor's fields too, and netMgrPid would be lost if
    // initialization had already set it.
    vars(self) = UpMapperVars{};
    executorInterruptionPoint(self);
    executorAwaitSetup(self);
}

xProcedureType initializationProc("initialization", 0, initialization);
xProcedureType processChangesProc("processChanges", sizeof(ExecProcessChangesParams), emptyProc);
xProcedureType setUpSteadyStateProc("setUpSteadyState", 0, emptyProc);
xProcedureType nextReadCycleSetUpProc("nextReadCycleSetUp", 0, emptyProc);
// The size reserves room in the frame for the parameters that timedOperations reads through
// xLocals.
xProcedureType timedOperationsProc("timedOperations", sizeof(ExecTimedOperationsParams), timedOperations);
xProcedureType processDataProc("processData", 0, processData);

}  // namespace

xProcessType mathUpMapperType("mathUpMapper", &readWriteExecutorType, sizeof(UpMapperVars));
const xInstanceSet aMathUpMapperSet("aMathUpMapper", &mathUpMapperType);

MathUpMapperView mathUpMapperLast()
{
    std::lock_guard<std::mutex> hold(lastLock);
    return last;
}

namespace {

// Runs during static initialization. The types and procedures it wires up are defined above it,
// and objects of one source file are constructed in order of definition, so it has to stay below
// them.
const bool declared = [] {
    mathUpMapperType.start(start)
        .virtualProcedure("initialization", &initializationProc)
        .virtualProcedure("processChanges", &processChangesProc)
        .virtualProcedure("setUpSteadyState", &setUpSteadyStateProc)
        .virtualProcedure("nextReadCycleSetUp", &nextReadCycleSetUpProc)
        .virtualProcedure("timedOperations", &timedOperationsProc)
        .virtualProcedure("processData", &processDataProc);
    mathUpMapperType.state("WaitForInfo")
        .input(sig::setTransactionId, onTransactionId)
        .input(sig::upMapSetup, onUpMapSetup);
    // Ticks, set-ups and further transaction ids stay queued until the cancel is confirmed, so
    // none of them meets half-cleared flags.
    processTransactionProc.state("waitForUpMapReadSetCancel")
        .input(sig::AllSetReadsCancelled, transactionCancelled)
        .input(sig::ReadGrant, transactionCrossedGrant)
        .saveOthers();
    // The saved signals are handled after the set-up. A read grant falls under the discard: its id
    // was given out for the old lists and would name an unrelated entry of the new ones.
    processUpMapSetupProc.state("waitForCancelAck")
        .input(sig::AllSetReadsCancelled, setupCancelled)
        .save(sig::setTransactionId)
        .save(sig::startExecution)
        .save(sig::upMapSetup)
        .save(sig::updateSettings)
        .save(sig::execTimerTick)
        .discardOthers();
    xConnect(&aMathUpMapperSet, "M1", &aMathNetMgrSet, {sig::executorBorn, sig::updated, sig::stopped});
    xConnect(&aMathUpMapperSet, "T1", &executionTimerSet,
             {sig::execTimerRegister, sig::execTimerUnregister, sig::execTimerAck});
    return true;
}();

}  // namespace
