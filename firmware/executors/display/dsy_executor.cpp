/*
 * Runs the display executor as a signal-driven state machine whose passes draw the granted
 * waveform sets. For each group a CSetInfo carries one read from its request through the grant to
 * drawing and release, and readPending marks a read that is sent but not yet drawn or cancelled.
 * Procedures with states of their own wait for cancellations, the fast-raster handshake, timer
 * acknowledgements and the stop, and save the signals they do not handle. The tables that tie
 * signals to these functions are filled by a static initializer at the end, so they exist before
 * the process is started.
 */
#include "executors/display/dsy_executor.h"

#include <cstdio>

#include "display/driver/dsy_init.h"
#include "display/dsy_draw.h"
#include "display/dsy_planes.h"
#include "display/dsy_timers.h"
#include "display/dsy_trace_sup.h"
#include "display/dsy_net_mgr.h"
#include "display/dsy_sync.h"
#include "display/dsy_zvh.h"
#include "acquisition/acq_engine.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_requests.h"
#include "executive/src/execution_timer.h"
#include "executive/src/rtl_signal_bridge.h"
#include "executors/display/dsy_net_mgr_process.h"
#include "mapper/cpp_net_mgr.h"
#include "mathmeas/runtime/executor_interruption.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "taskLib.h"
#include "waveform/wfm_access.h"

int32_t slotLogDebug = 0;
volatile int32_t dsyExecIdle = 0;

namespace {

typedef void (*DsySyncFn)(int32_t identifier, void* received);

// Maps an inclusive range of ids to one sync entry. The entry also receives the id itself, so that
// the 16 ids 0x100008 to 0x100017 can share dsySyncMaskVertices and still be told apart.
struct SyncRange {
    int32_t first;
    int32_t last;   // inclusive
    DsySyncFn sync;
};

// The display data ids and their sync entries.
const SyncRange kSyncs[] = {
    {0x100000, 0x100000, &dsySyncTD},
    {0x100001, 0x100001, &dsySyncGM},
    {0x100002, 0x100002, &dsySyncAcqMode},
    {0x100003, 0x100003, &dsySyncHistoMode},
    {0x100004, 0x100004, &dsySyncTrigLevel},
    {0x100005, 0x100005, &dsySyncTraceVLimit},
    {0x100006, 0x100006, &dsySyncAnnotation},
    {0x100007, 0x100007, &dsySyncMaskParams},
    {0x100008, 0x100017, &dsySyncMaskVertices},
    {0x100018, 0x100018, &dsySyncAutosetStat},
    {0x200000, 0x200000, &dsySyncZmGen},
    {0x200001, 0x200030, &dsySyncZmWfm},
    {0x200031, 0x200039, &dsySyncZmMulti},
    {0x300000, 0x300000, &dsySyncCursorGen},
    {0x300001, 0x300001, &dsySyncCursorPos},
    {0x300002, 0x300002, &dsySyncSpectralGates},
    {0x400000, 0x400000, &dsySyncMaskTestMode},
};

// The slots a group reads, first to last (the math group reads none).
struct SlotRange {
    int32_t first;
    int32_t last;
};
// Indexed by group number. The math entry {1, 0} has its first slot above its last, so the loop in
// formCSet runs zero times and that group never gets a slot list.
constexpr SlotRange kGroupSlots[DSY_GROUPS] = {{1, 8}, {1, 0}, {9, 12}, {22, 22}};

// Slots 1 to 4. Initialization registers this list and dieProcNext unregisters the same one, so
// the two calls cannot drift apart.
const SlotReqList kReadAllSlots = [] {
    SlotReqList l;
    for (int32_t k = 0; k < 4; ++k)
        l.slotIds[static_cast<size_t>(k)] = k + 1;
    l.numberOfSlots = 4;
    return l;
}();

DsyExecutorVars& vars(xPrsNode* self) { return xVars<DsyExecutorVars>(self); }
CSetInfo& setOf(xPrsNode* self, int32_t group) { return vars(self).sets[group]; }
uint64_t currentTransaction(xPrsNode* self) { return vars(self).execTimestamp.transactionId; }

// The signal queues behind those already waiting. abortStart and finishStop rely on this when they
// use dsyAbortFlushEnd as an end marker.
void sendSelf(xPrsNode* self, int32_t id)
{
    xSignalNode out = xNewSignal(id, 0);
    xOutput(self, &out, self->self);
}

// The list id travels as the signal's single 4-byte parameter. The receiver is looked up through
// the T1 route, which is connected at the end of the file.
void sendTimer(xPrsNode* self, int32_t id, int32_t listId)
{
    xSignalNode out = xNewSignal(id, 4);
    xPutWord(out, 5, listId);
    xOutput(self, &out, xFindReceiver(id, self, "T1"));
}

// Every ReadGrant goes first into the last-grant variables.
void takeGrant(xPrsNode* self, xSignalNode s)
{
    DsyExecutorVars& v = vars(self);
    SignalParamReader r(xParams(s), xSignalSize(s) - SDT_HEADER_BYTES);
    // The parameters are read in the order the signal carries them: request id, timestamp, data
    // list.
    r.getInt(&v.lastGrantReqId);
    r.get(&v.lastGrantTimestamp);
    // Emptied first, so that no entry of the previous grant can remain behind the new ones.
    v.lastGrantData = SlotDataList{};
    r.get(&v.lastGrantData);
}

WfmFacade* waveformOf(const SlotDataList& list, int32_t k)
{
    return static_cast<WfmFacade*>(xWordToPointer(list.slotData[static_cast<size_t>(k)]));
}

// The released slot numbers are taken from the granted waveforms and not from the request list, so
// exactly the slots of this grant are given back, however many were asked for.
void sendReadDone(xPrsNode* self, const CSetInfo& s, const SlotDataList& grant)
{
    SlotReqList released;
    for (int32_t k = 0; k < grant.numberOfEntries; ++k)
        released.slotIds[static_cast<size_t>(k)] = wfmGetSlotID(waveformOf(grant, k));
    released.numberOfSlots = grant.numberOfEntries;
    sendReadDoneList(self->self, SDL_NULL, &s.readReqId, &released);
}

// ---- The sets ----
void initializeCSet(xPrsNode* self, int32_t group)
{
    CSetInfo& s = setOf(self, group);
    // The read id is 100 plus the group number, so the static group reads under 102. storeCSetInfo
    // reverses this to find the set a grant belongs to.
    s = CSetInfo(SlotReqList{}, SlotDataList{}, TimestampStructType{}, group, DSY_READ_REQ_ID_BASE + group);
    if (group == DSY_GROUP_LIVE)
        sendRegisterReadAllBuffers(self->self, SDL_NULL, &kReadAllSlots);
}

// Both a request list and a grant are needed. A set whose traces have all been switched off is
// therefore not drawn by a pass.
bool cSetReady(const CSetInfo& s) { return s.slotReqList.numberOfSlots >= 1 && s.grantList.numberOfEntries >= 1; }

// Rebuilds the request list from the traces that are on now. Slots count from 1 and traces from 0:
// with only traces 0 and 2 on, the live group gets slotIds 1 and 3 and numberOfSlots 2. With none
// on, the count is 0 and callers send no read.
void formCSet(CSetInfo& s)
{
    const SlotRange range = kGroupSlots[s.group];
    s.slotReqList = SlotReqList{};
    int32_t n = 0;
    for (int32_t slot = range.first; slot <= range.last; ++slot)
        if (dsyTraceIsOn(slot - 1, 0))
            s.slotReqList.slotIds[static_cast<size_t>(n++)] = slot;
    s.slotReqList.numberOfSlots = n;
}

// Callers make sure that no read is pending for the set, since a set has one read id and can
// follow only one read at a time.
void sendSetRead(xPrsNode* self, CSetInfo& s)
{
    sendRead(self->self, SDL_NULL, &s.readReqId, &s.slotReqList, &s.timeStamp, DSY_READ_TIMEOUT_WORD);
    s.readPending = 1;
}

// A new transaction starts the set's stamp afresh.
void stampWithCurrentTransaction(xPrsNode* self, CSetInfo& s)
{
    // Within one transaction the set keeps the acquisition counter stored by processGrantList, and
    // the next read carries it. Under a new transaction the counter goes back to 0.
    const uint64_t current = currentTransaction(self);
    if (s.timeStamp.transactionId != current)
        s.timeStamp = TimestampStructType(0, current);
}

// Asks for the next set with the slot list as it stands. A change in the displayed traces is
// picked up by cancelReissue, which forms the list anew.
void reqNextCSet(xPrsNode* self, CSetInfo& s)
{
    if (s.slotReqList.numberOfSlots < 1)
        return;
    stampWithCurrentTransaction(self, s);
    if (s.readPending == 1) {
        sdtAssert("dsy:reqNextCSet: duplicate read");
        return;
    }
    sendSetRead(self, s);
    // The grant has been drawn and released by now. Zero entries keep cSetReady false until the
    // next grant arrives, so the same waveforms are not drawn again.
    s.grantList.numberOfEntries = 0;
}

void copyGrantList(xPrsNode* self, CSetInfo& s)
{
    const DsyExecutorVars& v = vars(self);
    // One grant per read: a second one while the first is undrawn gives the
    // older back and keeps the newer, still under the same read.
    if (s.grantList.numberOfEntries > 0) {
        // readPending stays 1 until processGrantList draws the set, so an undrawn grant goes
        // together with a pending read.
        if (s.readPending != 1) {
            sdtAssert("dsy:copyGrantList: about to send ReadDone before Read is sent");
            return;
        }
        sendReadDone(self, s, s.grantList);
    }
    s.grantList = v.lastGrantData;
}

void storeCSetInfo(xPrsNode* self)
{
    const DsyExecutorVars& v = vars(self);
    // An empty grant changes nothing: the set keeps what it holds and its read stays pending.
    if (v.lastGrantData.numberOfEntries == 0)
        return;
    // A grant with id 103 gives group 3, the histogram. An id that fits none of the groups tested
    // below is ignored.
    const int32_t group = v.lastGrantReqId - DSY_READ_REQ_ID_BASE;
    if (group == DSY_GROUP_LIVE || group == DSY_GROUP_MATH || group == DSY_GROUP_HISTO)
        copyGrantList(self, setOf(self, group));
    else if (group == DSY_GROUP_STATIC && setOf(self, group).grantList.numberOfEntries == 0)
        copyGrantList(self, setOf(self, group));
}

// Draws a granted set and gives its slots back. All waveforms are checked before anything is
// drawn, so a grant with one foreign waveform is not drawn in part.
void processGrantList(xPrsNode* self, CSetInfo& s)
{
    const int32_t count = s.grantList.numberOfEntries;
    if (count == 0)
        return;
    WfmFacade* waveforms[SlotDataArray::kCells] = {};
    for (int32_t k = 0; k < count; ++k) {
        waveforms[k] = waveformOf(s.grantList, k);
        // Not a display set: neither drawn nor released.
        if (dsyGroupOfGrant(waveforms[k]) == -1)
            return;
    }
    s.timeStamp.acquisitionCounter = vars(self).lastGrantTimestamp.acquisitionCounter;
    if (s.readPending != 1) {
        sdtAssert("dsy:processGrantList: about to send ReadDone before  Read is sent");
        return;
    }
    // The read counts as finished from here, which lets the caller send the next one. The slots
    // are released only after dsyProcessWfmSet has returned, because it works on the granted
    // waveforms through their pointers.
    s.readPending = 0;
    dsyProcessWfmSet(count, waveforms);
    sendReadDone(self, s, s.grantList);
}

// Unlike the live and histogram sets, no new read follows the drawing; the next static read comes
// from processStaticReq.
void processStaticGrantList(xPrsNode* self)
{
    CSetInfo& s = setOf(self, DSY_GROUP_STATIC);
    dsyPrepRefPlane();
    processGrantList(self, s);
    // staticReqStart ignores requests while a grant is held, so the list must be emptied here for
    // the next ReqStaticWfms to take effect.
    s.grantList.numberOfEntries = 0;
}

// ---- The fast-raster frame: processZvh and the abort dsySdtAbortZVH ----
struct AbortParams {
    int32_t reason;
};

// The abort with its reason, then the answer the acquisition side waits for.
void abortZvh(xPrsNode* self, int32_t reason)
{
    // The reason is passed as the procedure's parameter and is read from its frame only when the
    // flush has ended, in abortFlushEnd.
    AbortParams p{reason};
    xCallVirtual(self, "dsySdtAbortZVH", &p, sizeof p);
    dsySendAcqZVHDsyAborted();
}

void abortStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    // The marker queues behind whatever the broken-off frame has already sent. Until it arrives,
    // dsyReadyForDIMStart and dsyDIMDone are dropped. Without this flush they would be saved by
    // the main states and taken by the next frame's handshake as its own.
    sendSelf(self, sig::dsyAbortFlushEnd);
    xPrdNextState(frame, "dsyAbortFlush");
}
// Handshake signals queued ahead of the marker start or finish nothing.
void abortDropHandshake(xPrsNode*, xPrdNode*, xSignalNode) {}
void abortFlushEnd(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    // The reason is cut to its low 16 bits, which leaves the values 0 to 3 used here unchanged.
    dsyAbortDIM(static_cast<int16_t>(xLocals<AbortParams>(frame).reason & 0xFFFF));
    xReturn(frame);
}

// Steps 1 to 3 of a pass: the live, static and histogram sets that are ready.
void workReadySets(xPrsNode* self)
{
    // The live and histogram sets ask for their next set straight after drawing, so a read is
    // outstanding again before the pass goes on.
    CSetInfo& live = setOf(self, DSY_GROUP_LIVE);
    if (cSetReady(live)) {
        processGrantList(self, live);
        reqNextCSet(self, live);
    }
    if (cSetReady(setOf(self, DSY_GROUP_STATIC)))
        processStaticGrantList(self);
    CSetInfo& histo = setOf(self, DSY_GROUP_HISTO);
    if (cSetReady(histo)) {
        processGrantList(self, histo);
        reqNextCSet(self, histo);
    }
}

void zvhStart(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    // Ending the start transition without a next state finishes the procedure. On a state of 0 the
    // pass therefore goes on at once and does not wait for a handshake.
    if (getTimebaseRunStopState() == 0)
        return;
    dsySetupForZVH();
    xPrdNextState(frame, "waitingOnAcqZVH");
}

void zvhReady(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    dsyStartDIM();
    dsyWasteMicroseconds();
    // From here only dsyDIMDone or an abort ends the frame. Settings and grants, which can break
    // off the wait before the transfer, are now saved until it is over.
    xPrdNextState(frame, "waitingOnDIMDone");
}

void zvhAbortWaitingOnAcq(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    // The reason tells where the abort found the executor: 1 here, 0 in waitingOnDIMDone, 2 in
    // WaitForPrepped, and 3 in WaitForInfo or during a stop.
    abortZvh(self, 1);
    xReturn(frame);
}

// Applied by the executor base once the pass is back in WaitForInfo.
void zvhUpdateSettings(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    DsyExecutorVars& v = vars(self);
    SignalParamReader r(xParams(s), xSignalSize(s) - SDT_HEADER_BYTES);
    v.changedIds = RtlDataIdChangedType{};
    r.get(&v.changedIds);
    // This transition consumes the received signal, so its change list is copied into a new one
    // and posted again. The handshake can then be left without losing a settings change.
    xSignalNode again = xNewSignal(sig::updateSettings, RtlDataIdChangedType::kBytes);
    SignalParamWriter w(xParams(again), RtlDataIdChangedType::kBytes);
    w.put(v.changedIds);
    xOutput(self, &again, self->self);
    xReturn(frame);
}

// The frame's transfer is not started; the next pass starts the handshake again.
void zvhReadGrant(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    takeGrant(self, s);
    storeCSetInfo(self);
    // The sets of this pass were drawn before processZvh was called, so the new grant is drawn and
    // released here and its slots are not held until the next pass.
    workReadySets(self);
    xReturn(frame);
}

void zvhDIMDone(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    dsySendAcqInputAvailable();
    xReturn(frame);
}

void zvhAbortWaitingOnDIM(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    abortZvh(self, 0);
    xReturn(frame);
}

// The size given to each procedure is that of the struct its transitions read with xLocals. The
// two must be kept in step.
xProcedureType processZvhProc("processZvh", 0, zvhStart);
xProcedureType dsySdtAbortZVHProc("dsySdtAbortZVH", sizeof(AbortParams), abortStart);

// Sets are drawn and released before the handshake starts. processZvh may wait for the acquisition
// side, and undrawn grants would hold their slots for that whole time.
void workLiveWfms(xPrsNode* self)
{
    workReadySets(self);
    if (dsyZVHActive())
        xCallVirtual(self, "processZvh");
}

// ---- cancelReissue ----
struct CancelReissueLocals {
    int32_t group;
};

// Forms the slot list again from the traces now on and sends a fresh read. It must be entered with
// no read pending. If no trace of the group is on, the set is left empty and idle.
void reissue(xPrsNode* self, CSetInfo& s)
{
    s.grantList.numberOfEntries = 0;
    formCSet(s);
    if (s.slotReqList.numberOfSlots < 1)
        return;
    stampWithCurrentTransaction(self, s);
    if (s.readPending == 1) {
        sdtAssert("dsy:cancelReissue: duplicate read");
        return;
    }
    sendSetRead(self, s);
}

void cancelReissueStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    CSetInfo& s = setOf(self, xLocals<CancelReissueLocals>(frame).group);
    // A non-empty list means a read is out, since each drawn set is requested again in the same
    // pass. That read has to be cancelled and the answer awaited. With an empty list there is
    // nothing to cancel and the new read can go out directly.
    if (s.slotReqList.numberOfSlots != 0) {
        if (s.readPending != 1) {
            sdtAssert("dsy:cancelReissue: about to send CancelSetRead before Read");
            return;
        }
        sendCancelSetRead(self->self, SDL_NULL, &s.readReqId, &s.slotReqList);
        xPrdNextState(frame, "WaitForCancelAck");
        return;
    }
    reissue(self, s);
}

// A grant of the cancelled read is dropped: the cancellation gives it back.
void cancelReissueGrant(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    if (xGetWord(s, 5) == setOf(self, xLocals<CancelReissueLocals>(frame).group).readReqId)
        return;
    // A grant for another group is still stored. For example, one with id 103 that arrives while
    // read 100 is being cancelled is drawn in a later pass.
    takeGrant(self, s);
    storeCSetInfo(self);
}

void cancelReissueCancelled(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    CSetInfo& s = setOf(self, xLocals<CancelReissueLocals>(frame).group);
    // Cleared before the reissue, which would otherwise take the cancelled read for a duplicate
    // and send nothing.
    s.readPending = 0;
    reissue(self, s);
    xReturn(frame);
}

xProcedureType cancelReissueProc("cancelReissue", sizeof(CancelReissueLocals), cancelReissueStart);

void cancelReissue(xPrsNode* self, int32_t group)
{
    CancelReissueLocals l{group};
    xCallProcedure(self, &cancelReissueProc, &l, sizeof l);
}

// Decides whether the live and histogram reads still fit the settings. If the last transaction
// seen was 5 and the current one is 7, both are cancelled and sent again. If it is still 7 on the
// next call, that happens only when one of the channel, math or histogram lists has changed.
// Static reads are renewed separately, by processStaticReq.
void processCSets(xPrsNode* self)
{
    DsyExecutorVars& v = vars(self);
    const uint64_t current = currentTransaction(self);
    bool again = false;
    if (v.lastTransactionSeen < current) {
        v.lastTransactionSeen = current;
        again = true;
    } else {
        again = changesInChanList() || changesInMathList() || changesInHistoList();
    }
    if (!again)
        return;
    cancelReissue(self, DSY_GROUP_LIVE);
    cancelReissue(self, DSY_GROUP_HISTO);
}

// ---- processStaticReq ----
struct StaticReqLocals {
    SlotReqList prevReadReq;
};

// With no reference trace on, nothing is sent and readPending stays 0.
void sendStaticRead(xPrsNode* self)
{
    CSetInfo& s = setOf(self, DSY_GROUP_STATIC);
    if (s.slotReqList.numberOfSlots > 0)
        sendSetRead(self, s);
}

void staticReqStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    CSetInfo& s = setOf(self, DSY_GROUP_STATIC);
    // A static set that is granted but not yet drawn is left alone, and the request ends here.
    if (s.grantList.numberOfEntries > 0)
        return;
    StaticReqLocals& l = xLocals<StaticReqLocals>(frame);
    // formCSet overwrites the list on the next line, while the cancellation further down has to
    // name the slots from before. The old list is kept in the frame because it must outlive the
    // formCSet call.
    l.prevReadReq = s.slotReqList;
    formCSet(s);
    const uint64_t current = currentTransaction(self);
    // The stamp holds the transaction of the last static request. With a stamp of 7, a request
    // under transaction 7 ends here, and one under 8 goes on to read again.
    if (!(current > s.timeStamp.transactionId))
        return;
    s.timeStamp = TimestampStructType(0, current);
    if (s.readPending == 1) {
        if (l.prevReadReq.numberOfSlots < 1) {
            sdtAssert("dsy:processStaticReq: attempt to send CancelSetRead although  prevReadReq!numberOfSlots = 0");
            return;
        }
        sendCancelSetRead(self->self, SDL_NULL, &s.readReqId, &l.prevReadReq);
        xPrdNextState(frame, "WaitForCancelAck");
        return;
    }
    sendStaticRead(self);
}

void staticReqGrant(xPrsNode* self, xPrdNode*, xSignalNode s)
{
    // A grant of the read being cancelled is dropped, as in cancelReissueGrant. Grants of other
    // groups are stored for their next pass.
    if (xGetWord(s, 5) == DSY_READ_REQ_ID_BASE + DSY_GROUP_STATIC)
        return;
    takeGrant(self, s);
    storeCSetInfo(self);
}

void staticReqCancelled(xPrsNode* self, xPrdNode* frame, xSignalNode sig)
{
    CSetInfo& s = setOf(self, DSY_GROUP_STATIC);
    if (xGetWord(sig, 5) != s.readReqId) {
        sdtAssert("dsy:processStaticReq: SetReadCancelled: wrong readReqId");
        return;
    }
    s.readPending = 0;
    s.grantList.numberOfEntries = 0;
    // Formed once more after the wait, so that the read names the traces that are on now and not
    // those on when the request came in.
    formCSet(s);
    sendStaticRead(self);
    xReturn(frame);
}

// Called without parameters. The size reserves room for prevReadReq, which staticReqStart fills in
// itself.
xProcedureType processStaticReqProc("processStaticReq", sizeof(StaticReqLocals), staticReqStart);

// ---- The Executor's virtual procedures ----
void initializationStart(xPrsNode* self, xPrdNode*, xSignalNode)
{
    DsyExecutorVars& v = vars(self);
    v.ownPid = self->self;
    initDsyExecPId(&v.ownPid);
    for (int32_t group = 0; group < DSY_GROUPS; ++group)
        initializeCSet(self, group);
    dsyInitialization();
    dsyTraceInit();
    sendTimer(self, sig::execTimerRegister, sig::EXEC_TIMER_FAST_LIST);
    sendTimer(self, sig::execTimerRegister, sig::EXEC_TIMER_SLOW_LIST);
    // These flags record which lists the executor is on, so that dieProcNext leaves exactly those
    // and waits for no other acknowledgement.
    v.fastTimerRegistered = 1;
    v.slowTimerRegistered = 1;
    // Starts the pass cycle. From then on each pass posts the signal for the next one, so without
    // this first signal nothing would be drawn by a pass.
    sendSelf(self, sig::dsyNextCycle);
}

// The debug line: the stamp before (counter, transaction), the new transaction
// and the transaction the sets were last requested under, each in two halves.
void traceNewTransaction(const DsyExecutorVars& v, const TimestampStructType& before, uint64_t now)
{
    auto hi = [](uint64_t x) { return static_cast<unsigned long>(x >> 32); };
    auto lo = [](uint64_t x) { return static_cast<unsigned long>(x & 0xFFFFFFFFu); };
    // Eight halves of at most 8 hex digits and 51 fixed characters make 115, so the line fits.
    char line[160];
    std::snprintf(line, sizeof line, "DsyExec: new transactionId: processChanges: %x%x%lx%lx trId=%lx%lx %x%x",
                  static_cast<unsigned>(hi(before.acquisitionCounter)), static_cast<unsigned>(lo(before.acquisitionCounter)),
                  hi(before.transactionId), lo(before.transactionId), hi(now), lo(now),
                  static_cast<unsigned>(hi(v.lastTransactionSeen)), static_cast<unsigned>(lo(v.lastTransactionSeen)));
    SYS_syncLogMsg("%s\n", reinterpret_cast<_Vx_usr_arg_t>(line));
}

void processChangesStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    const ExecProcessChangesParams& p = xLocals<ExecProcessChangesParams>(frame);
    dsyExecIdle = 0;
    dsyPreviewCancelTimer();
    // Copied before the transaction id is overwritten through the same pointer, since the debug
    // line prints the old stamp beside the new id.
    const TimestampStructType before = *p.stamp;
    p.stamp->transactionId = getDsyTransactionId();
    if (slotLogDebug)
        traceNewTransaction(vars(self), before, p.stamp->transactionId);
    dsyExecApplyChanges(&p.changes.dataId[0], p.changes.changeCount);
}

void setUpSteadyStateStart(xPrsNode* self, xPrdNode*, xSignalNode) { processCSets(self); }

void timedOperationsStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    const int32_t listId = xLocals<ExecTimedOperationsParams>(frame).listId;
    if (listId == sig::EXEC_TIMER_FAST_LIST)
        dsySyncFastTimer();
    else if (listId == sig::EXEC_TIMER_SLOW_LIST)
        dsySyncSlowTimer();
    // A tick is acknowledged even when its list is neither of the two, after the work for that
    // list is done.
    executorSendTimerAck(self, listId);
}

// dieProc: leaves the fast list, then the slow list, each acknowledged, then gives
// up keeping every channel buffer.
void dieProcNext(xPrsNode* self, xPrdNode* frame)
{
    // Entered at the start and again after each acknowledgement, with the flags choosing the step.
    // With both lists registered, the first call leaves the fast list, the second leaves the slow
    // list, and the third unregisters the buffers and returns. Each flag is cleared before the
    // wait, so the next call moves on. With neither registered, the first call goes straight to
    // the end.
    DsyExecutorVars& v = vars(self);
    if (v.fastTimerRegistered) {
        sendTimer(self, sig::execTimerUnregister, sig::EXEC_TIMER_FAST_LIST);
        v.fastTimerRegistered = 0;
        xPrdNextState(frame, "waitForUnregisterFastAck");
        return;
    }
    if (v.slowTimerRegistered) {
        sendTimer(self, sig::execTimerUnregister, sig::EXEC_TIMER_SLOW_LIST);
        v.slowTimerRegistered = 0;
        xPrdNextState(frame, "waitForUnregisterSlowAck");
        return;
    }
    sendUnregisterReadAllBuffers(self->self, SDL_NULL, &kReadAllSlots);
    xReturn(frame);
}
void dieProcStart(xPrsNode* self, xPrdNode* frame, xSignalNode) { dieProcNext(self, frame); }
void dieProcUnregistered(xPrsNode* self, xPrdNode* frame, xSignalNode) { dieProcNext(self, frame); }

void stopSlotUseStart(xPrsNode* self, xPrdNode*, xSignalNode) { xCallVirtual(self, "dieProc"); }

// The stop: the slots killed (everything else kept for later), a fast-raster frame
// in progress aborted, then the bridge forgets the executor and the display
// hardware starts afresh. Once the bridge has forgotten it, the fast-raster code
// answers its aborts itself; one already queued here is still answered before the
// end marker.
void finishStop(xPrsNode* self, xPrdNode* frame)
{
    dsyExecExit();
    sendSelf(self, sig::dsyAbortFlushEnd);
    xPrdNextState(frame, "WaitForStopFlush");
}

void stopProcStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    // The timer lists and the buffer registration are given up before the slots are killed.
    xCallVirtual(self, "stopSlotUse");
    sendKillSlots(self->self, SDL_NULL);
    xPrdNextState(frame, "WaitForDeadSlots");
}

void stopProcSlotsKilled(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    // With a fast-raster frame active, the stop first waits for the acquisition side's abort, so
    // that the abort is carried out and answered before the display hardware is started afresh.
    if (dsyZVHActive()) {
        xPrdNextState(frame, "WaitForZvhDsyAbort");
        return;
    }
    finishStop(self, frame);
}

void stopProcZvhAbort(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    AbortParams p{3};
    xCallVirtual(self, "dsySdtAbortZVH", &p, sizeof p);
    // Forgotten before the answer: the acquisition side's next abort is answered
    // by the fast-raster code, never posted to an executor that has gone.
    dsyExecExit();
    dsySendAcqZVHDsyAborted();
    finishStop(self, frame);
}

void stopFlushAbort(xPrsNode*, xPrdNode*, xSignalNode)
{
    // dsyAbortDIM is called directly here. The procedure dsySdtAbortZVH waits for a
    // dsyAbortFlushEnd of its own and would take the marker that finishStop has posted.
    dsyAbortDIM(3);
    dsySendAcqZVHDsyAborted();
}

void stopFlushEnd(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    // The marker has arrived, so the aborts queued ahead of it have been answered. Two system
    // ticks then pass before the display is initialized again.
    taskDelay(2);
    dsyInit();
    xReturn(frame);
}

xProcedureType dieProcProc("dieProc", 0, dieProcStart);
xProcedureType initializationProc("initialization", 0, initializationStart);
xProcedureType processChangesProc("processChanges", sizeof(ExecProcessChangesParams), processChangesStart);
xProcedureType setUpSteadyStateProc("setUpSteadyState", 0, setUpSteadyStateStart);
xProcedureType stopProcProc("stopProc", 0, stopProcStart);
xProcedureType timedOperationsProc("timedOperations", sizeof(ExecTimedOperationsParams), timedOperationsStart);
xProcedureType stopSlotUseProc("stopSlotUse", 0, stopSlotUseStart);

// ---- Transitions ----
void dsyExecutorStart(xPrsNode* self, xSignalNode)
{
    executorSetDefaults(self);
    DsyExecutorVars& v = vars(self);
    v.ownPid = self->self;
    // Starting from 0 makes the first transaction with a higher id count as new in processCSets,
    // which then sends the first live and histogram reads.
    v.lastTransactionSeen = 0;
    for (CSetInfo& s : v.sets)
        s = CSetInfo{};
    v.fastTimerRegistered = 0;
    v.slowTimerRegistered = 0;
    v.lastGrantReqId = 0;
    v.lastGrantTimestamp = TimestampStructType{};
    v.lastGrantData = SlotDataList{};
    executorInterruptionPoint(self);
    executorAwaitSetup(self);
}

void onNextCycle(xPrsNode* self, xSignalNode)
{
    // Splits the cycle into two states. WaitForInfo takes grants and static requests, and
    // WaitForPrepped saves them, so a pass does not see its sets change before it draws.
    sendSelf(self, sig::dsyPrepped);
    xNextState(self, "WaitForPrepped");
}

void onStaticReq(xPrsNode* self, xSignalNode) { xCallProcedure(self, &processStaticReqProc); }

void onReadGrant(xPrsNode* self, xSignalNode s)
{
    dsyExecIdle = 0;
    takeGrant(self, s);
    storeCSetInfo(self);
    // A static grant is drawn at once. Live and histogram grants are only stored here and wait for
    // the next pass.
    if (vars(self).lastGrantReqId == DSY_READ_REQ_ID_BASE + DSY_GROUP_STATIC)
        processStaticGrantList(self);
}

void onInfoZvhAbort(xPrsNode* self, xSignalNode) { abortZvh(self, 3); }

// Nothing read, held or left for a frame end: the passes draw nothing until
// settings or a grant arrive.
bool nothingToDraw(xPrsNode* self)
{
    // A single set with a slot list, a held grant or a pending read is enough to keep the executor
    // busy.
    for (const CSetInfo& s : vars(self).sets)
        if (s.slotReqList.numberOfSlots != 0 || s.grantList.numberOfEntries != 0 || s.readPending != 0)
            return false;
    return dsyZVHActive() == 0 && dsyVAInLive == 0 && dsyVAInStatic == 0 && dsyVAInTemplate == 0 &&
           dsyForceWfmFlush == 0;
}

void onPrepped(xPrsNode* self, xSignalNode)
{
    workLiveWfms(self);
    dsyLiveFrameEndHook();
    // Judged after the drawing and the frame-end hook, so that it reflects what they leave behind
    // and not what the pass began with.
    dsyExecIdle = nothingToDraw(self) ? 1 : 0;
    sendSelf(self, sig::dsyNextCycle);
    xNextState(self, "WaitForInfo");
}

// WaitForInfo saves ReqLiveWfms, and it is used up here without action because each pass draws the
// live sets that are ready anyway.
void onPreppedLiveReq(xPrsNode*, xSignalNode) {}

void onPreppedZvhAbort(xPrsNode* self, xSignalNode) { abortZvh(self, 2); }

// The dsyPrepped queued behind the mode change is dropped in WaitForInfo: a new
// dsyNextCycle keeps the passes going.
void onModeChange(xPrsNode* self, xSignalNode)
{
    sendSelf(self, sig::dsyNextCycle);
    xNextState(self, "WaitForInfo");
}

// The Executor's stop, for the state the base does not know.
void onPreppedDie(xPrsNode* self, xSignalNode)
{
    deleteExecutorSetjmpTableEntries();
    xClearInterruptResume(self);
    xCallVirtual(self, "stopProc");
    // Sent only after stopProc, as the last signal before the process ends, so the net manager
    // hears of the stop once the slots and the display have been dealt with.
    xSignalNode out = xNewSignal(sig::stopped, 0);
    xOutput(self, &out, xFindReceiver(sig::stopped, self, "M1"));
    xStop(self);
}

}  // namespace

xProcessType dsyExecutorIIType("DsyExecutorII", &executorType, sizeof(DsyExecutorVars));
const xInstanceSet aDsyExecutorSet("aDsyExecutor", &dsyExecutorIIType);

// Applies the changes in list order. The ranges in the table do not overlap, so the search ends at
// the first match: 0x200010 lies in 0x200001 to 0x200030 and goes to dsySyncZmWfm together with
// its received record.
void dsyExecApplyChanges(const int32_t* ids, int32_t count)
{
    for (int32_t k = 0; k < count; ++k)
        for (const SyncRange& r : kSyncs)
            if (r.first <= ids[k] && ids[k] <= r.last) {
                r.sync(ids[k], dsyReceivedRecord(ids[k]));
                break;
            }
    // Called once per list, after the last id, also when the list is empty or no id was known.
    dsySyncingDone();
}

namespace {

// Runs during static initialization and fills the type and procedure objects defined above.
// Objects in one source file are initialized in order of definition, so this block has to stay
// below them.
const bool declared = [] {
    dsyExecutorIIType.start(dsyExecutorStart)
        .virtualProcedure("dieProc", &dieProcProc)
        .virtualProcedure("initialization", &initializationProc)
        .virtualProcedure("processChanges", &processChangesProc)
        .virtualProcedure("setUpSteadyState", &setUpSteadyStateProc)
        .virtualProcedure("stopProc", &stopProcProc)
        .virtualProcedure("timedOperations", &timedOperationsProc)
        .virtualProcedure("stopSlotUse", &stopSlotUseProc)
        .virtualProcedure("processZvh", &processZvhProc)
        .virtualProcedure("dsySdtAbortZVH", &dsySdtAbortZVHProc);
    // nextCycleSetUp, processInput and enterSteadyState stay the Executor's.

    dsyExecutorIIType.state("WaitForInfo")
        .input(sig::dsyNextCycle, onNextCycle)
        .input(sig::ReqStaticWfms, onStaticReq)
        .input(sig::ReadGrant, onReadGrant)
        .input(sig::zvhDsyAbort, onInfoZvhAbort)
        .save(sig::ReqLiveWfms)
        .save(sig::dsyDIMDone)
        .save(sig::dsyReadyForDIMStart)
        .discard(sig::dsyPrepped);
    // Signals not named here are dropped, so any new signal that must survive a pass needs a save
    // entry. The saved settings, grants and ticks wait for WaitForInfo, and the two handshake
    // signals wait for processZvh.
    dsyExecutorIIType.state("WaitForPrepped")
        .input(sig::dsyPrepped, onPrepped)
        .input(sig::ReqLiveWfms, onPreppedLiveReq)
        .input(sig::zvhDsyAbort, onPreppedZvhAbort)
        .input(sig::dsy_modeChange, onModeChange)
        .input(sig::die, onPreppedDie)
        .save(sig::ReqStaticWfms)
        .save(sig::dsyDIMDone)
        .save(sig::dsyReadyForDIMStart)
        .save(sig::updateSettings)
        .save(sig::ReadGrant)
        .save(sig::execTimerTick)
        .discardOthers();

    // While a cancellation is awaited, everything but grants and its answer is saved, so no
    // settings change or pass can touch the set half way through.
    cancelReissueProc.state("WaitForCancelAck")
        .input(sig::ReadGrant, cancelReissueGrant)
        .input(sig::SetReadCancelled, cancelReissueCancelled)
        .saveOthers();
    processStaticReqProc.state("WaitForCancelAck")
        .input(sig::ReadGrant, staticReqGrant)
        .input(sig::SetReadCancelled, staticReqCancelled)
        .saveOthers();
    dieProcProc.state("waitForUnregisterFastAck").input(sig::execTimerUnregistered, dieProcUnregistered).saveOthers();
    dieProcProc.state("waitForUnregisterSlowAck").input(sig::execTimerUnregistered, dieProcUnregistered).saveOthers();
    stopProcProc.state("WaitForDeadSlots").input(sig::SlotsKilled, stopProcSlotsKilled).saveOthers();
    stopProcProc.state("WaitForZvhDsyAbort").input(sig::zvhDsyAbort, stopProcZvhAbort).saveOthers();
    stopProcProc.state("WaitForStopFlush")
        .input(sig::zvhDsyAbort, stopFlushAbort)
        .input(sig::dsyAbortFlushEnd, stopFlushEnd)
        .saveOthers();
    // Before the transfer starts, new settings or a grant may end the wait, so a slow acquisition
    // side does not hold them up.
    processZvhProc.state("waitingOnAcqZVH")
        .input(sig::dsyReadyForDIMStart, zvhReady)
        .input(sig::zvhDsyAbort, zvhAbortWaitingOnAcq)
        .input(sig::updateSettings, zvhUpdateSettings)
        .input(sig::ReadGrant, zvhReadGrant)
        .saveOthers();
    processZvhProc.state("waitingOnDIMDone")
        .input(sig::dsyDIMDone, zvhDIMDone)
        .input(sig::zvhDsyAbort, zvhAbortWaitingOnDIM)
        .saveOthers();
    // Another zvhDsyAbort that arrives during the flush is saved, so it is handled and answered on
    // its own afterwards.
    dsySdtAbortZVHProc.state("dsyAbortFlush")
        .input(sig::dsyReadyForDIMStart, abortDropHandshake)
        .input(sig::dsyDIMDone, abortDropHandshake)
        .input(sig::dsyAbortFlushEnd, abortFlushEnd)
        .saveOthers();

    // The two routes that xFindReceiver looks up: M1 carries the stopped signal of onPreppedDie,
    // and T1 carries the timer requests of sendTimer.
    xConnect(&aDsyExecutorSet, "M1", &aDsyNetMgrSet, {sig::executorBorn, sig::updated, sig::stopped});
    xConnect(&aDsyExecutorSet, "T1", &executionTimerSet,
             {sig::execTimerRegister, sig::execTimerUnregister, sig::execTimerAck});
    return true;
}();

}  // namespace

SHELL_VAR(slotLogDebug);
SHELL_VAR(dsyExecIdle);
