/*
 * Carries out saving, activation, curve transfer, time stamp queries and deletion on four
 * reference slots by exchanging signals with the slot manager. A change list is first copied and
 * reduced to its save/recall ids, then worked in list order when the executor's own
 * srWfmChangesReady arrives. Steps that need an answer wait in nested procedures that save
 * unrelated signals. A read or write may stay held over several change lists until its done id
 * comes, so the per-process variables and the global request and grant records must agree on what
 * is held.
 */
#include "executors/utility/sr_wfm_executor.h"

#include "executive/sdt_platform.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_requests.h"
#include "executive/src/executor.h"
#include "executors/utility/util_net_mgr_process.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/util_map.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "waveform/sr_wfm_exec.h"
#include "waveform/sr_wfm_slots.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_curve_transfer.h"
#include "waveform/wfm_slot_interface.h"

int32_t saveWfmDbgSDTFlag = 0;
extern int32_t slotLogDebug;

namespace {

// ---- Data ids and enumerators ----
constexpr int32_t Mode = 0x200000;
constexpr int32_t RefReadDone = 0x200001;
constexpr int32_t RefWriteDone = 0x200002;
constexpr int32_t DelRefWfm = 0x200003;
// The four ids are consecutive, so the reference index is a subtraction: 0x300002 - 0x300000 = 2,
// which is slot 11.
constexpr int32_t Ref1Chg = 0x300000;
constexpr int32_t Ref4Chg = 0x300003;

constexpr uint32_t CrvQuery = 0x944004;
constexpr uint32_t CrvSet = 0x948004;
constexpr uint32_t SaveWfm = 0x924004;
constexpr uint32_t WinCopy = 0xb0c004;
constexpr uint32_t TSQuery = 0xad0004;
constexpr uint32_t ActivateRef = 0xad4004;
constexpr uint32_t RecallWfm = 0x920004;
constexpr uint32_t WfmDel = 0xbb8004;
constexpr uint32_t OFF = 0x264004;
// The reference codes lie 0x4000 apart, and updateRefTransId relies on it: 0x4a0004 + 3 * 0x4000 =
// 0x4ac004, which is WFMref4.
constexpr uint32_t WFMref1 = 0x4a0004;
constexpr uint32_t WFMref4 = 0x4ac004;
constexpr uint32_t WFMnone = 0xb80004;
constexpr uint32_t WFMwriteDone = 0xb90004;
constexpr uint32_t WFMwriteCancel = 0xb8c004;
constexpr uint32_t TREVANISHTSdelta = 0xb6c004;
constexpr uint32_t TREVANISHTSall = 0xb64004;
constexpr uint32_t TREVANISHTSref = 0xb78004;

constexpr int32_t kReadTimeoutWord = 99999900;
constexpr int32_t kRefs = 4;
// Slot of reference index 0; indexes 0 to 3 are slots 9 to 12.
constexpr int32_t kFirstRefSlot = 9;
const CreateSlotOptionsType kRefSlotOptions(1, 0, 0, 1);

// ---- Types of the package ----
struct srWfmCSetInfo {
    SlotReqList slotReqList;
    SlotDataList grantList;
    TimestampStructType timeStamp;
    int32_t group = 0;
    int32_t readReqId = 0;

    srWfmCSetInfo() = default;
    srWfmCSetInfo(const SlotReqList& l, const SlotDataList& d, const TimestampStructType& t, int32_t g, int32_t id)
        : slotReqList(l), grantList(d), timeStamp(t), group(g), readReqId(id)
    {
    }
    friend bool operator==(const srWfmCSetInfo&, const srWfmCSetInfo&) = default;
};

// Starts with the generic executor's variables, since both work on the same block. A field added
// here needs its start value in start().
struct SrExecVars : ExecutorVars {
    int32_t pendingReadReqId;
    SlotReqList pendingList;
    // Set when a read is sent, cleared by its release or cancellation. Together with readGranted
    // it tells a waiting read (1, 0) from a held one (1, 1).
    int32_t readRequested;
    int32_t readGranted;
    // Remembers that the save destination was left out of the time stamp update, so that a
    // cancelled and repeated read leaves it out again.
    int32_t destSkipped;
    // Set at the start of each list's work. The reading modes clear it because they have already
    // stamped the references before their read.
    int32_t updateRefsAtEnd;
    RtlDataIdChangedType keptIds;
    uint64_t transactionId;
    srWfmCSetInfo set;
    // Ids that came while a read was pending, worked after the current list.
    RtlDataIdChangedType deferredIds;
    // Deletions asked for while the reference was read or written: done, and
    // reported complete, once that ends.
    int32_t deletionWaits[kRefs];
};

SrExecVars& vars(xPrsNode* self) { return xVars<SrExecVars>(self); }
int32_t maxIds() { return static_cast<int32_t>(RtlDataIdArrayType::kBytes / 4); }

bool isSaveRecallId(int32_t id)
{
    return id == Mode || id == RefReadDone || id == RefWriteDone || id == DelRefWfm || (id >= Ref1Chg && id <= Ref4Chg);
}

bool modeNeedsRead(uint32_t mode) { return mode == CrvQuery || mode == SaveWfm || mode == WinCopy || mode == TSQuery; }

// Entry k is taken to belong to the k-th slot that formConsSet listed. The index is not checked
// against the number of entries.
WfmFacade* grantedWaveform(const SlotDataList& list, int32_t k)
{
    return static_cast<WfmFacade*>(xWordToPointer(list.slotData[static_cast<size_t>(k)]));
}

void sendSelf(xPrsNode* self, int32_t id)
{
    xSignalNode out = xNewSignal(id, 0);
    xOutput(self, &out, self->self);
}

void sendUpdated(xPrsNode* self)
{
    xSignalNode out = xNewSignal(sig::updated, 0);
    xOutput(self, &out, xFindReceiver(sig::updated, self, "M1"));
}

void traceTransaction(const char* where, uint64_t id)
{
    if (!slotLogDebug)
        return;
    const auto hi = static_cast<uint32_t>(id >> 32), lo = static_cast<uint32_t>(id);
    SYS_logMsg(where, 0, 0, hi, lo, 0, 0);
}

// Takes the transaction current at the moment of the call; a stamp made earlier does not follow a
// later change.
TimestampStructType stamp(uint64_t counter, xPrsNode* self) { return TimestampStructType(counter, vars(self).transactionId); }

// ---- Waiting for one answer of the slot manager ----
struct SlotAnswer {
    int32_t slot = 0;
    WfmFacade* record = nullptr;
};
// The procedure gets a pointer to the caller's answer, which stays alive because the caller does
// not go on until the procedure returns.
struct SlotWaitLocals {
    SlotAnswer* out;
};

void slotWaitAnswer(xPrsNode*, xPrdNode* frame, xSignalNode s)
{
    xLocals<SlotWaitLocals>(frame).out->slot = xGetWord(s, 5);
    xReturn(frame);
}
// A write grant carries the record in word 5 and the slot in word 6, while the creation and
// deletion answers carry the slot in word 5.
void slotWaitGrant(xPrsNode*, xPrdNode* frame, xSignalNode s)
{
    SlotAnswer* out = xLocals<SlotWaitLocals>(frame).out;
    out->record = static_cast<WfmFacade*>(xWordToPointer(static_cast<uint32_t>(xGetWord(s, 5))));
    out->slot = xGetWord(s, 6);
    xReturn(frame);
}

void creationStart(xPrsNode*, xPrdNode* frame, xSignalNode) { xPrdNextState(frame, "waitForSlotCreation"); }
void deletionStart(xPrsNode*, xPrdNode* frame, xSignalNode) { xPrdNextState(frame, "waitForSlotDeletion"); }
void writeGrantStart(xPrsNode*, xPrdNode* frame, xSignalNode) { xPrdNextState(frame, "waitForWriteGrant"); }

xProcedureType slotCreationProc("refSlotCreation", sizeof(SlotWaitLocals), creationStart);
xProcedureType slotDeletionProc("refSlotDeletion", sizeof(SlotWaitLocals), deletionStart);
xProcedureType writeGrantProc("refWriteGrant", sizeof(SlotWaitLocals), writeGrantStart);

// The caller sends its request first and then waits here. An answer that comes quickly is not
// lost: it stays in the process's queue until the wait state takes it.
SlotAnswer waitWith(xPrsNode* self, const xProcedureType* proc)
{
    SlotAnswer answer;
    SlotWaitLocals l{&answer};
    xCallProcedure(self, proc, &l, sizeof l);
    return answer;
}

// The created slot id.
int32_t createRefSlot(xPrsNode* self, WfmSlotIdType slot, WfmFacade* header)
{
    sendCreateSlot(self->self, SDL_NULL, slot, header, &kRefSlotOptions);
    return waitWith(self, &slotCreationProc).slot;
}

void deleteRefSlot(xPrsNode* self, WfmSlotIdType slot)
{
    sendDeleteSlot(self->self, SDL_NULL, slot);
    waitWith(self, &slotDeletionProc);
}

// Notes the request before sending it and the grant once it arrives. The caller then owes a
// sendWriteDone and a srWfmClearWriteGrantId: a save or a reference update does both itself, while
// activation and curve set leave them to processWriteDone.
WfmFacade* writeRefSlot(xPrsNode* self, WfmSlotIdType slot, uint64_t counter)
{
    srWfmStoreWriteRequestId(slot);
    const TimestampStructType ts = stamp(counter, self);
    sendWrite(self->self, SDL_NULL, slot, &ts, 0);
    WfmFacade* record = waitWith(self, &writeGrantProc).record;
    srWfmStoreWriteGrantId(slot, record);
    return record;
}

// ---- Time stamps of the references ----
void updateRefTransId(xPrsNode* self, int32_t skip)
{
    SrExecVars& v = vars(self);
    const TimestampStructType ts = stamp(10, self);
    const Struct_SaveWfmData& mode = srWfmModeRecord();
    for (int32_t r = 0; r < kRefs; ++r) {
        // With destination 0x4a8004 the match is at r = 2, so slot 11 is passed over. The flag is
        // set even if that reference is inactive.
        if (skip && mode.destinations[0] == WFMref1 + static_cast<uint32_t>(r) * 0x4000u) {
            v.destSkipped = 1;
            continue;
        }
        // A slot with a write requested or granted is not stamped here; processWriteDone does it
        // when the write ends.
        if (isRefActive(r) && saveRecallCurrentWriteGrantWfmPtr[r] == nullptr && saveRecallCurrentWriteRequestList[r] == 0)
            sendUpdateTimestamp(self->self, SDL_NULL, kFirstRefSlot + r, &ts);
    }
}

// ---- Reads ----
void formConsSet(xPrsNode* self, srWfmCSetInfo& set)
{
    const Struct_SaveWfmData& m = srWfmModeRecord();
    SlotReqList list;
    int32_t n = 0;
    auto add = [&](uint32_t code) { list.slotIds[static_cast<size_t>(n++)] = srWfmConvertSlotID(code); };
    if (m.mode == TSQuery) {
        if (m.tsQueryType == TREVANISHTSdelta) {
            // A source compared with itself is listed once, so the list has one slot, and
            // doTSQuery uses grant entry 0 for both sides.
            if (m.tsQuerySrc != m.refWfm)
                add(m.tsQuerySrc);
            add(m.refWfm);
        } else if (m.tsQueryType == TREVANISHTSref) {
            add(m.refWfm);
        } else {
            add(m.tsQuerySrc);
        }
    } else if (m.mode == WinCopy) {
        // The first zero ends the list: sources A, B, 0, C give two slots.
        for (int32_t k = 0; k < 4 && m.sources[k] != 0; ++k)
            add(m.sources[k]);
    } else {
        add(m.sources[0]);
    }
    list.numberOfSlots = n;
    set.slotReqList = list;
    set.timeStamp = TimestampStructType(0, vars(self).transactionId);
}

// Sends the read and keeps its id and slot list in the process variables, because cancelling and
// releasing must name exactly the same read.
void sendPendingRead(xPrsNode* self, srWfmCSetInfo& set)
{
    SrExecVars& v = vars(self);
    v.pendingReadReqId = set.readReqId;
    v.pendingList = set.slotReqList;
    forEachListedSlot(v.pendingList, [](WfmSlotIdType slot) {
        srWfmStoreReadRequestId(slot);
        return true;
    });
    v.readRequested = 1;
    sendRead(self->self, SDL_NULL, &v.pendingReadReqId, &v.pendingList, &set.timeStamp, kReadTimeoutWord);
}

// The fields must be taken in the order they were written: id, stamp, list. The set's own stamp is
// overwritten by the grant's. The list is emptied first so that no entry of an earlier grant
// remains.
void takeGrantIntoSet(srWfmCSetInfo& set, xSignalNode s, int32_t* readReqId)
{
    SignalParamReader r(xParams(s), xSignalSize(s) - SDT_HEADER_BYTES);
    r.getInt(readReqId);
    r.get(&set.timeStamp);
    set.grantList = SlotDataList{};
    r.get(&set.grantList);
}

struct ReadLocals {
    srWfmCSetInfo* set;
};

void getReadGrantStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    // A second read would overwrite the id and list needed to release the first. processModeChange
    // already turns such a mode away; this is the last check.
    if (vars(self).readRequested) {
        sdtAssert("saveRecExec: getReadGrant: attempting to send second Read");
        xReturn(frame);
        return;
    }
    sendPendingRead(self, *xLocals<ReadLocals>(frame).set);
    xPrdNextState(frame, "waitForReadGrant");
}

void getReadGrantGrant(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    SrExecVars& v = vars(self);
    srWfmCSetInfo& set = *xLocals<ReadLocals>(frame).set;
    int32_t id = 0;
    takeGrantIntoSet(set, s, &id);
    // A grant with another id does not end the wait: the procedure stays in its state.
    if (id != v.pendingReadReqId) {
        sdtAssert("saveRecExec: getReadGrant: ReadGrant: wrong readReqId");
        return;
    }
    v.readGranted = 1;
    forEachListedSlot(v.pendingList, [](WfmSlotIdType slot) {
        srWfmStoreReadGrantId(slot);
        return true;
    });
    xReturn(frame);
}

// New settings while the read waits: the read is cancelled and sent again under the
// new transaction. A new operation cannot start while this one holds the read; its
// ids wait until the current list is done, and a new mode is refused there.
void getReadGrantSettings(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    SrExecVars& v = vars(self);
    srWfmCSetInfo& set = *xLocals<ReadLocals>(frame).set;
    RtlDataIdChangedType changes;
    SignalParamReader r(xParams(s), xSignalSize(s) - SDT_HEADER_BYTES);
    r.get(&changes);
    // The new transaction is taken over at once, so the repeated read and all later stamps use it.
    v.transactionId = srWfmGetTransactionId();
    traceTransaction("saveRecExec: new transactionId: getReadGrant: %x%x%lx%lx trId=%lx%lx %x%x", v.transactionId);
    set.timeStamp.transactionId = v.transactionId;
    for (int32_t k = 0; k < changes.changeCount && k < maxIds(); ++k) {
        const int32_t id = changes.dataId[static_cast<size_t>(k)];
        // Ids of other executors are dropped here, as is a deletion id whose mapping is empty.
        if (!isSaveRecallId(id) || (id == DelRefWfm && isDelRefMappingEmpty()))
            continue;
        if (v.deferredIds.changeCount < maxIds())
            v.deferredIds.dataId[static_cast<size_t>(v.deferredIds.changeCount++)] = id;
    }
    // This procedure has consumed updateSettings itself, so it must also send the acknowledgement
    // the net manager expects. The sender is not held up by the pending read.
    sendUpdated(self);
    sendCancelSetRead(self->self, SDL_NULL, &v.pendingReadReqId, &v.pendingList);
    xPrdNextState(frame, "WaitForCancelAck");
}

// The cancellation releases a grant that crossed it at the slot manager.
void getReadGrantCrossingGrant(xPrsNode*, xPrdNode* frame, xSignalNode s)
{
    int32_t id = 0;
    takeGrantIntoSet(*xLocals<ReadLocals>(frame).set, s, &id);
}

// Runs once the old read is gone: clears its request marks, brings the references to the new
// transaction, then sends the same slot list again. The earlier skip choice is repeated, so a save
// destination stays untouched.
void getReadGrantCancelled(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    SrExecVars& v = vars(self);
    srWfmClearAllReadRequests();
    v.readRequested = 0;
    updateRefTransId(self, v.destSkipped);
    // A grant that crossed the cancellation was copied into the set with its own
    // stamp; the read goes again under the current transaction.
    srWfmCSetInfo& set = *xLocals<ReadLocals>(frame).set;
    set.timeStamp = TimestampStructType(0, v.transactionId);
    sendPendingRead(self, set);
    xPrdNextState(frame, "waitForReadGrant");
}

xProcedureType getReadGrantProc("getReadGrant", sizeof(ReadLocals), getReadGrantStart);

// Returns when the read is granted, however many times new settings made it start over in between.
// Afterwards set.grantList holds the records, and the read stays held until releaseRead.
void getReadGrant(xPrsNode* self, srWfmCSetInfo& set)
{
    ReadLocals l{&set};
    xCallProcedure(self, &getReadGrantProc, &l, sizeof l);
}

// Call only with a granted read. Clearing both flags is what lets the next reading mode through
// processModeChange.
void releaseRead(xPrsNode* self)
{
    SrExecVars& v = vars(self);
    sendReadDoneList(self->self, SDL_NULL, &v.pendingReadReqId, &v.pendingList);
    forEachListedSlot(v.pendingList, [](WfmSlotIdType slot) {
        srWfmClearReadGrantId(slot);
        return true;
    });
    v.readRequested = 0;
    v.readGranted = 0;
}

// ---- The modes ----
void doCrvQuery(xPrsNode* self) { srWfmUpMapCrvQuery(0, grantedWaveform(vars(self).set.grantList, 0)); }

// Replaces an active reference's slot by a new one made from the source. Deletion must be complete
// first, because the new slot has to get the same id. The reference stays inactive until doSaveWfm
// has filled it.
void refSaveCreation(xPrsNode* self, WfmSlotIdType slot, int32_t ref, WfmFacade* source)
{
    deleteRefSlot(self, slot);
    makeRefInactive(ref);
    const int32_t created = createRefSlot(self, slot, source);
    if (created != slot) {
        SYS_logMsg("ERROR: expected %d, created %d\n", slot, created);
        sdtAssert("saveRecExec: refSaveCreation: slot names are not equal\\n");
    }
}

void doSaveWfm(xPrsNode* self)
{
    SrExecVars& v = vars(self);
    WfmFacade* source = srWfmIsSourceBogus(grantedWaveform(v.set.grantList, 0));
    const uint32_t destination = srWfmModeRecord().destinations[0];
    const bool toRef = destination >= WFMref1 && destination <= WFMref4;
    const int32_t ref = toRef ? srWfmCnvrtDbWfmEnumToZeroIndexByType(destination) : -1;
    // For a destination that is no reference, or an inactive one, the source is only mapped up and
    // no slot is touched. The codes are compared as a range, and ref is -1 outside it.
    if (!toRef || !isRefActive(ref)) {
        srWfmUpMapSaveWfm(0, source);
        return;
    }
    const WfmSlotIdType slot = kFirstRefSlot + ref;
    refSaveCreation(self, slot, ref, source);
    WfmFacade* record = writeRefSlot(self, slot, 10);
    wfmSetTransactionId(record, v.transactionId);
    wfmMakeWfmSetStatic(record);
    wfmSetSourceSlotID(record, wfmGetSlotID(source));
    // A failed move cancels the write's contents, but the steps below still run so that the write
    // grant is given back.
    if (srWfmMoveDataToRef(source, record) != 0)
        srWfmProcessWriteCancel(ref);
    wfmMakeWfmNotPreviewed(record);
    srWfmUpMapSaveWfm(0, source);
    wfmSetAcquisitionCounter(record, 10);
    makeRefActive(ref);
    // The record is fully stamped and marked before this; once the write is done, it must not be
    // changed under this grant.
    sendWriteDone(self->self, SDL_NULL, slot);
    v.destSkipped = 0;
    srWfmClearWriteGrantId(slot);
}

// The delta and one-source queries are finished within this call and release their read here. The
// whole-set query only maps a pointer up, so its read stays held until the read-done id arrives.
void doTSQuery(xPrsNode* self)
{
    SrExecVars& v = vars(self);
    const Struct_SaveWfmData& m = srWfmModeRecord();
    WfmFacade* first = grantedWaveform(v.set.grantList, 0);
    if (m.tsQueryType == TREVANISHTSdelta) {
        WfmFacade* second = m.tsQuerySrc == m.refWfm ? first : grantedWaveform(v.set.grantList, 1);
        tsQueryTwoSrcQuery(first, second, m.tsQueryType, m.selFrame, m.refFrame);
    } else if (m.tsQueryType == TREVANISHTSall) {
        tsQueryUpmapPtr(first);
        return;
    } else {
        tsQueryOneSrcQuery(first, m.tsQueryType, m.tsQueryStart, m.tsQueryStop, m.selFrame, m.refFrame);
    }
    if (v.readGranted != 1) {
        sdtAssert("saveRecExec: doTSQuery: attempting to send ReadDone before ReadGrant is received");
        return;
    }
    // The grant must cover every slot asked for, since the release names the whole pending list.
    if (v.set.grantList.numberOfEntries != v.pendingList.numberOfSlots) {
        sdtAssert("saveRecExec: doTSQuery: unexpected num of slots for ReadDone");
        return;
    }
    releaseRead(self);
}

// An active reference is deleted before its slot is created again, so the new slot takes its form
// from the given header and not from the old record.
void refActivateCreation(xPrsNode* self, WfmSlotIdType slot, int32_t ref, WfmFacade* header)
{
    if (isRefActive(ref)) {
        deleteRefSlot(self, slot);
        makeRefInactive(ref);
    }
    createRefSlot(self, slot, header);
    makeRefActive(ref);
}

void doRefActivation(xPrsNode* self)
{
    SrExecVars& v = vars(self);
    const Struct_SaveWfmData& m = srWfmModeRecord();
    // Indexed by reference, not by position in the destination list: if the first destination is
    // slot 11, its record goes to index 2 and the other entries stay null.
    WfmFacade* granted[kRefs] = {};
    for (int32_t r = 0; r < kRefs; ++r) {
        if (m.destinations[r] == WFMnone)
            continue;
        const WfmSlotIdType slot = slotIdFromDbWfmEnum(m.destinations[r]);
        const int32_t ref = slot - kFirstRefSlot;
        WfmFacade* header = wfmHandleLookup(m.expectedHdr[r]);
        if (header == nullptr) {
            // A reference still listed from an activation before, whose header that
            // activation used up (the operation has not ended yet): its slot stays
            // as that activation made it. A record it still holds the write of goes
            // up again, so that the write can end with this reload.
            SYS_logMsg("saveRecExec: doRefActivation: reference %d has no header: its slot is kept\n", ref + 1);
            granted[ref] = saveRecallCurrentWriteGrantWfmPtr[ref];
            continue;
        }
        refActivateCreation(self, slot, ref, header);
        // Deleted only after the slot has been created from it. When the same handle is listed
        // again, the lookup finds nothing and the branch above keeps the slot.
        wfmHdrDelete(m.expectedHdr[r]);
        WfmFacade* record = writeRefSlot(self, slot, 10);
        wfmSetTransactionId(record, v.transactionId);
        wfmSetAcquisitionCounter(record, 10);
        wfmMakeWfmSetStatic(record);
        // The write stays open: the recall fills the record, and processWriteDone ends it.
        granted[ref] = record;
    }
    srWfmUpMapRecallWfm(granted[0], granted[1], granted[2], granted[3]);
}

// An active reference is written in place. An inactive one first gets a slot built from the
// expected header. Either way the write is left open, and the record is mapped up for the incoming
// curve.
void doCrvSet(xPrsNode* self)
{
    SrExecVars& v = vars(self);
    const uint32_t destination = srWfmModeRecord().destinations[0];
    const WfmSlotIdType slot = slotIdFromDbWfmEnum(destination);
    const int32_t ref = slot - kFirstRefSlot;
    WfmFacade* record;
    const bool created = !isRefActive(ref);
    if (!created) {
        record = writeRefSlot(self, slot, 0);
    } else {
        WfmFacade* header = nullptr;
        if (const uint32_t error = srWfmBuildExpectedCrvSetHdr(&header, destination)) {
            // The mode constraint takes only preambles a reference can take; one
            // changed since is refused here, and the operation ends.
            SYS_logMsg("saveRecExec: doCrvSet: no curve set into reference %d (error %u)\n", ref + 1, error);
            srWfmUpMapModeOff();
            return;
        }
        createRefSlot(self, slot, header);
        makeRefActive(ref);
        srWfmStoreWriteRequestId(slot);
        const TimestampStructType ts = stamp(10, self);
        sendWrite(self->self, SDL_NULL, slot, &ts, 0);
        // The slot exists by now, as createRefSlot waited for it, so the header is no longer
        // needed.
        wfmHdrDelete(header);
        record = waitWith(self, &writeGrantProc).record;
        srWfmStoreWriteGrantId(slot, record);
    }
    // A new record has no buffers of its own yet; those of a reference written in place must be
    // kept.
    if (created)
        wfmInitializeAllWaveformBuffersToNull(record);
    wfmSetTransactionId(record, v.transactionId);
    srWfmCrvSetUpMapDestPtr(record);
}

void processModeChange(xPrsNode* self)
{
    SrExecVars& v = vars(self);
    const uint32_t mode = srWfmModeRecord().mode;
    // The check comes before anything is changed, so the held read's id and list stay intact and
    // it can still be released.
    if (modeNeedsRead(mode) && v.readRequested) {
        // The read of the operation before is still held: this one is refused.
        SYS_logMsg("saveRecExec: operation 0x%x refused: the read of the one before is not done\n", mode);
        return;
    }
    switch (mode) {
    case CrvQuery:
        // The references get the transaction first, since the read that follows asks for data
        // under that same transaction.
        updateRefTransId(self, 0);
        formConsSet(self, v.set);
        getReadGrant(self, v.set);
        doCrvQuery(self);
        v.updateRefsAtEnd = 0;
        break;
    case SaveWfm:
    case WinCopy:
        // Same order as for a query, but the destination is left out because this operation
        // rewrites it.
        updateRefTransId(self, 1);
        formConsSet(self, v.set);
        getReadGrant(self, v.set);
        doSaveWfm(self);
        v.updateRefsAtEnd = 0;
        break;
    case TSQuery:
        updateRefTransId(self, 0);
        formConsSet(self, v.set);
        getReadGrant(self, v.set);
        doTSQuery(self);
        v.updateRefsAtEnd = 0;
        break;
    // Activation and curve set leave updateRefsAtEnd at 1, so references without an open write are
    // stamped at the end of the list.
    case ActivateRef:
        doRefActivation(self);
        break;
    case CrvSet:
        doCrvSet(self);
        break;
    // Other modes, OFF among them, start nothing here.
    default:
        break;
    }
}

// Deletes reference r's slot when it is active, then reports the deletion complete.
void deleteReference(xPrsNode* self, int32_t r)
{
    vars(self).deletionWaits[r] = 0;
    if (!isRefActive(r)) {
        if (saveWfmDbgSDTFlag)
            SYS_logMsg("WFMdelete: index %d not active!\n", r);
    } else {
        deleteRefSlot(self, kFirstRefSlot + r);
        makeRefInactive(r);
        if (saveWfmDbgSDTFlag)
            SYS_logMsg("WFMdelete: Deleted index %d\n", r);
    }
    // Reported for an inactive reference too, so that the request is answered even when there was
    // nothing to delete.
    srWfmUpMapDeletionComplete(r, 1);
}

// The deletion record is read again: a change list can bring the write's end ahead
// of the record that takes the deletion back.
void finishWaitingDeletions(xPrsNode* self)
{
    const Struct_srDeleteRef& del = srWfmDeletionRecord();
    for (int32_t r = 0; r < kRefs; ++r) {
        // Called after a read or write has ended. A reference still in use, for instance written
        // while its read was released, keeps waiting for the next call.
        if (vars(self).deletionWaits[r] == 0 || srWfmSlotHasReadOrWrite(r))
            continue;
        if (del.ref[r] == WFMnone)
            vars(self).deletionWaits[r] = 0;
        else
            deleteReference(self, r);
    }
}

void processReadDone(xPrsNode* self)
{
    const uint32_t mode = srWfmReadDoneMode();
    // In these modes there is no read to give back.
    if (mode == OFF || mode == WfmDel || mode == RecallWfm || mode == CrvSet || mode == ActivateRef)
        return;
    if (vars(self).readGranted != 1) {
        SYS_logMsg("ERROR: processReadDone: Attempting to send ReadDone before Read was granted\n");
        return;
    }
    // The release comes before the waiting deletions, which are decided by whether the slot still
    // has a read or write.
    releaseRead(self);
    srWfmUpMapModeOff();
    finishWaitingDeletions(self);
}

// Ends the open writes the record reports as done or cancelled and leaves the rest open. With
// write-done for index 0 and another value for index 1, slot 9 is finished and slot 10 keeps its
// grant.
void processWriteDone(xPrsNode* self)
{
    const Struct_srWriteDoneData& done = srWfmWriteDoneRecord();
    const TimestampStructType ts = stamp(10, self);
    for (int32_t r = 0; r < kRefs; ++r) {
        if (saveRecallCurrentWriteGrantWfmPtr[r] == nullptr) {
            if (saveWfmDbgSDTFlag)
                SYS_logMsg("##No writeGrant registered for index %d\n", r);
            continue;
        }
        const uint32_t state = done.writeDone[r];
        if (state != WFMwriteDone && state != WFMwriteCancel)
            continue;
        if (state == WFMwriteCancel) {
            if (saveWfmDbgSDTFlag)
                SYS_logMsg("##writeCancel received for index %d\n", r);
            // Handled while the grant is still registered; the entry is cleared a few lines below.
            srWfmProcessWriteCancel(r);
        } else if (saveWfmDbgSDTFlag) {
            SYS_logMsg("##writeDone received for index %d\n", r);
        }
        const WfmSlotIdType slot = kFirstRefSlot + r;
        sendWriteDone(self->self, SDL_NULL, slot);
        srWfmClearWriteGrantId(slot);
        // This slot was passed over by updateRefTransId while its write was open, so it catches up
        // with the current transaction here.
        sendUpdateTimestamp(self->self, SDL_NULL, slot, &ts);
    }
    if (done.mode != OFF && done.mode != WfmDel)
        srWfmUpMapModeOff();
    finishWaitingDeletions(self);
}

// Opens and ends a write within one call. An empty mask or an inactive reference changes nothing,
// which avoids waiting for a grant with no work to do.
void processRefChanges(xPrsNode* self, int32_t id)
{
    const int32_t ref = id - Ref1Chg;
    const Struct_refUpdateData& update = srWfmRefUpdateRecord(ref);
    if (update.updateMask == 0 || !isRefActive(ref))
        return;
    const WfmSlotIdType slot = kFirstRefSlot + ref;
    WfmFacade* record = writeRefSlot(self, slot, 0);
    processRefSlot(record, id);
    wfmSetTransactionId(record, vars(self).transactionId);
    sendWriteDone(self->self, SDL_NULL, slot);
    srWfmClearWriteGrantId(slot);
}

// Goes through all four references, since the record carries an entry for each and the id does not
// say which one changed.
void processDeletionList(xPrsNode* self)
{
    const Struct_srDeleteRef& del = srWfmDeletionRecord();
    for (int32_t r = 0; r < kRefs; ++r) {
        if (del.ref[r] == WFMnone) {
            // Taken back (the reference is in use again): a waiting deletion is off.
            vars(self).deletionWaits[r] = 0;
            if (saveWfmDbgSDTFlag)
                SYS_logMsg("WFMdelete: index %d = WFMnone!\n", r);
            continue;
        }
        // A reference being read or written is deleted when that ends: reported
        // complete now, its slot would outlive the deletion.
        if (srWfmSlotHasReadOrWrite(r)) {
            vars(self).deletionWaits[r] = 1;
            if (saveWfmDbgSDTFlag)
                SYS_logMsg("WFMdelete: index %d has read or write!\n", r);
            continue;
        }
        deleteReference(self, r);
    }
}

// List order decides the result. With 0x200001 before 0x200000 the held read is released first and
// a new reading mode can start; in the opposite order that mode is refused.
void processIds(xPrsNode* self, const RtlDataIdChangedType& ids)
{
    for (int32_t k = 0; k < ids.changeCount && k < maxIds(); ++k) {
        const int32_t id = ids.dataId[static_cast<size_t>(k)];
        if (id == RefReadDone)
            processReadDone(self);
        else if (id == Mode)
            processModeChange(self);
        else if (id == RefWriteDone)
            processWriteDone(self);
        else if (id >= Ref1Chg && id <= Ref4Chg)
            processRefChanges(self, id);
        else if (id == DelRefWfm)
            processDeletionList(self);
    }
}

// ---- The executor's procedures and transitions ----
void initializationStart(xPrsNode*, xPrdNode*, xSignalNode)
{
    saveRecallWfmExecInitialize();
    for (int32_t r = 0; r < kRefs; ++r)
        makeRefInactive(r);
}

// Copies the records and keeps the relevant ids but does no slot work. That could wait for the
// slot manager, so it is left to onChangesReady and this procedure can return at once.
void processChangesStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    SrExecVars& v = vars(self);
    const RtlDataIdChangedType& changes = xLocals<ExecProcessChangesParams>(frame).changes;
    v.transactionId = srWfmGetTransactionId();
    traceTransaction("saveRecExec: new transactionId: processChanges: %x%x%lx%lx trId=%lx%lx %x%x", v.transactionId);
    v.keptIds = RtlDataIdChangedType{};
    for (int32_t k = 0; k < changes.changeCount && k < maxIds(); ++k) {
        const int32_t id = changes.dataId[static_cast<size_t>(k)];
        if (!isSaveRecallId(id))
            continue;
        // Cannot run past the array: the loop takes at most maxIds() ids and keeps each at most
        // once per pass.
        v.keptIds.dataId[static_cast<size_t>(v.keptIds.changeCount++)] = id;
        saveRecallWfmExecProcessChange(id);
    }
    // With nothing for save/recall in the list, only the transaction moves on, and the references
    // follow it here.
    if (v.keptIds.changeCount == 0)
        updateRefTransId(self, 0);
    else
        sendSelf(self, sig::srWfmChangesReady);
}

void processInputStart(xPrsNode*, xPrdNode*, xSignalNode) { saveRecallWfmExecProcessInput(); }

void onChangesReady(xPrsNode* self, xSignalNode)
{
    SrExecVars& v = vars(self);
    v.updateRefsAtEnd = 1;
    v.destSkipped = 0;
    // The list is not replaced while it is being worked: settings that arrive during a read wait
    // go to deferredIds.
    processIds(self, v.keptIds);
    // Ids that came while the read waited: their records are copied now, after the
    // operation that held the read has used the ones before.
    while (v.deferredIds.changeCount > 0) {
        // Copied and emptied before the work, because a read started by these ids may defer
        // further ones. The loop runs until no new ids have come in.
        const RtlDataIdChangedType deferred = v.deferredIds;
        v.deferredIds = RtlDataIdChangedType{};
        for (int32_t k = 0; k < deferred.changeCount && k < maxIds(); ++k)
            saveRecallWfmExecProcessChange(deferred.dataId[static_cast<size_t>(k)]);
        processIds(self, deferred);
    }
    // Last, so that the slots created or finished by the work above are stamped as well.
    if (v.updateRefsAtEnd == 1)
        updateRefTransId(self, 0);
}

xProcedureType initializationProc("initialization", 0, initializationStart);
xProcedureType processChangesProc("processChanges", sizeof(ExecProcessChangesParams), processChangesStart);
xProcedureType processInputProc("processInput", 0, processInputStart);

void start(xPrsNode* self, xSignalNode)
{
    executorSetDefaults(self);
    SrExecVars& v = vars(self);
    v.pendingReadReqId = 0;
    v.pendingList = SlotReqList{};
    v.readRequested = 0;
    v.readGranted = 0;
    v.destSkipped = 0;
    v.updateRefsAtEnd = 0;
    v.keptIds = RtlDataIdChangedType{};
    v.transactionId = 0;
    v.set = srWfmCSetInfo{};
    v.deferredIds = RtlDataIdChangedType{};
    for (int32_t& w : v.deletionWaits)
        w = 0;
    executorInterruptionPoint(self);
    executorAwaitSetup(self);
}

}  // namespace

xProcessType saveRecallWfmExecutorType("saveRecallWfmExecutor", &executorType, sizeof(SrExecVars));
const xInstanceSet aSaveRecallWfmExecutorSet("aSaveRecallWfmExecutor", &saveRecallWfmExecutorType);

namespace {

const bool declared = [] {
    saveRecallWfmExecutorType.start(start)
        .virtualProcedure("initialization", &initializationProc)
        .virtualProcedure("processChanges", &processChangesProc)
        .virtualProcedure("processInput", &processInputProc);
    saveRecallWfmExecutorType.state("WaitForInfo").input(sig::srWfmChangesReady, onChangesReady);
    // New settings are accepted only in this state. While the cancellation is awaited they are
    // saved, and they are taken once the read has been sent again.
    getReadGrantProc.state("waitForReadGrant")
        .input(sig::ReadGrant, getReadGrantGrant)
        .input(sig::updateSettings, getReadGrantSettings)
        .saveOthers();
    getReadGrantProc.state("WaitForCancelAck")
        .input(sig::ReadGrant, getReadGrantCrossingGrant)
        .input(sig::SetReadCancelled, getReadGrantCancelled)
        .saveOthers();
    // In the next three waits new settings are saved, not taken, so the transaction cannot change
    // between a slot request and its answer.
    slotCreationProc.state("waitForSlotCreation").input(sig::SlotCreated, slotWaitAnswer).saveOthers();
    slotDeletionProc.state("waitForSlotDeletion").input(sig::SlotDeleted, slotWaitAnswer).saveOthers();
    writeGrantProc.state("waitForWriteGrant").input(sig::WriteGrant, slotWaitGrant).saveOthers();
    xConnect(&aSaveRecallWfmExecutorSet, "M1", &aUtilNetMgrSet, {sig::executorBorn, sig::updated, sig::stopped});
    return true;
}();

}  // namespace

SHELL_VAR(saveWfmDbgSDTFlag);
