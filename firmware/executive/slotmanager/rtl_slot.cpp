#include "executive/slotmanager/rtl_slot.h"

#include <cstdlib>
#include <cstring>

#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_mgr_types.h"
#include "executive/slotmanager/slot_stamps.h"
#include "platform/sys_log.h"
#include "platform/wfm_mem.h"
#include "waveform/wfm_access.h"

namespace rtlslot {
namespace {

// A header and the word it travels by in signal records, kept while the header lives
// so that every grant of it names it the same way.
struct HdrWord {
    WfmFacade* hdr;
    uint32_t word;
};

struct SlotVars {
    WfmSlotIdType slotId;
    SDL_PId slotControl;
    CreateSlotOptionsType options;
    int32_t waitTillConsumed;   // working copy of the option
    SlotInfo info;
    WritePendType writePend;
    int32_t writePendState;
    WfmFacade* singleBufferHdr;
    int32_t bufferNeeded;
    int32_t lastTimeout;
    HdrWord* hdrWords;
    int32_t hdrWordCount;
    int32_t hdrWordRoom;
};

SlotVars& vars(xPrsNode* self) { return xVars<SlotVars>(self); }

[[noreturn]] void stopWith(const char* message)
{
    SYS_logMsg("%s\n", reinterpret_cast<_Vx_usr_arg_t>(message));
    __assert("Assertion failed: Slot stopped, file " __FILE__ "\n");
}

SignalParamReader paramsOf(xSignalNode sig)
{
    return SignalParamReader(xParams(sig), xSignalSize(sig) - SDT_HEADER_BYTES);
}

template <typename F>
void output(xPrsNode* self, int32_t id, size_t paramBytes, SDL_PId receiver, F fill)
{
    xSignalNode sig = xNewSignal(id, paramBytes);
    SignalParamWriter w(xParams(sig), paramBytes);
    fill(w);
    xOutput(self, &sig, receiver);
}

void outputSlotId(xPrsNode* self, int32_t id, SDL_PId receiver)
{
    output(self, id, 4, receiver, [&](SignalParamWriter& w) { w.putInt(vars(self).slotId); });
}

void outputBufferReleased(xPrsNode* self)
{
    xSignalNode sig = xNewSignal(sig::BufferReleased, 0);
    xOutput(self, &sig, vars(self).slotControl);
}

// ---- Headers and their words.

uint32_t wordOf(SlotVars& v, WfmFacade* hdr)
{
    if (!hdr)
        return 0;
    for (int32_t k = 0; k < v.hdrWordCount; ++k)
        if (v.hdrWords[k].hdr == hdr)
            return v.hdrWords[k].word;
    if (v.hdrWordCount == v.hdrWordRoom) {
        int32_t room = v.hdrWordRoom ? 2 * v.hdrWordRoom : 4;
        auto* grown = static_cast<HdrWord*>(std::realloc(v.hdrWords, sizeof(HdrWord) * room));
        if (!grown)
            stopWith("Slot: out of memory");
        v.hdrWords = grown;
        v.hdrWordRoom = room;
    }
    v.hdrWords[v.hdrWordCount] = HdrWord{hdr, xPointerToWord(hdr)};
    return v.hdrWords[v.hdrWordCount++].word;
}

void deleteHdr(SlotVars& v, WfmFacade* hdr)
{
    for (int32_t k = 0; k < v.hdrWordCount; ++k)
        if (v.hdrWords[k].hdr == hdr) {
            xReleaseWord(v.hdrWords[k].word);
            v.hdrWords[k] = v.hdrWords[--v.hdrWordCount];
            break;
        }
    wfmHdrDelete(hdr);
}

// ---- Lists.

template <typename S>
void includeIn(S& set, const typename S::Element& e)
{
    smAssign(set, smInclude(e, set), 0);
}
template <typename S>
void deleteFrom(S& set, const typename S::Element& e)
{
    smAssign(set, smDelete(e, set), 0);
}

ReaderObjectPtr findReader(SlotVars& v, SDL_PId executorId, int32_t readReqId)
{
    int32_t n = smLength(v.info.readerList);
    for (int32_t k = 1; k <= n; ++k) {
        ReaderObjectPtr r = smTake(v.info.readerList, k);
        if (r->executorId == executorId && r->readReqId == readReqId)
            return r;
    }
    return nullptr;
}

void removeReader(SlotVars& v, ReaderObjectPtr r)
{
    deleteFrom(v.info.readerList, r);
    std::free(r);
}

BufferConsumedObjectPtr findConsumer(SlotVars& v, SDL_PId executorId)
{
    for (int32_t k = smLength(v.info.waitTillConsumedList); k >= 1; --k) {
        BufferConsumedObjectPtr c = smTake(v.info.waitTillConsumedList, k);
        if (c->executorId == executorId)
            return c;
    }
    return nullptr;
}

void rearmConsumers(SlotVars& v)
{
    for (int32_t k = smLength(v.info.waitTillConsumedList); k >= 1; --k)
        smTake(v.info.waitTillConsumedList, k)->consumed = 0;
}

// ---- Procedures of the slot.

bool isConsistentSetActive(xPrsNode* self, SDL_PId setPid)
{
    uint32_t params[2] = {setPid, 0};
    xSignalNode reply = xRemoteCall(self, vars(self).slotControl, sig::isConsistentSetActiveCall, params,
                                    sizeof params);
    bool active = xGetWord(reply, 5) != 0;
    xReleaseSignal(&reply);
    return active;
}

void grantRead(xPrsNode* self, ReaderObjectPtr r, const char* setGone)
{
    SlotVars& v = vars(self);
    SlotInfo& s = v.info;
    r->waveform = s.curHdr;
    r->reading = 1;
    r->buffer = s.curBuf;
    if (!isConsistentSetActive(self, r->readerSetId))
        stopWith(setGone);
    ++s.currentHdrRdrs;
    if (s.curHdr == s.writeHdr)
        ++s.writeHdrRdrs;
    output(self, sig::SlotReadGrant, 24, r->readerSetId, [&](SignalParamWriter& w) {
        w.putInt(v.slotId);
        w.putWord(wordOf(v, s.curHdr));
        w.put(s.curTimestamp);
    });
}

const char* const kGrantSetGone = "Slot:  SendSlotReadGrant: consistentSet does not exist";
const char* const kServeSetGone = " WriteSlotDone:  Cons. Set is not active";

void rdrConsumedBuffer(SlotVars& v, SDL_PId executorId)
{
    if (BufferConsumedObjectPtr c = findConsumer(v, executorId))
        c->consumed = 1;
    for (int32_t k = smLength(v.info.waitTillConsumedList); k >= 1; --k)
        if (!smTake(v.info.waitTillConsumedList, k)->consumed)
            return;
    v.info.bufferConsumed = 1;
    if (v.writePend.pendState == 3) {
        v.writePend.pendState = 0;
        v.writePendState = 3;
    }
}

void checkForBufferRelease(xPrsNode* self, ReaderObjectPtr r)
{
    SlotVars& v = vars(self);
    SlotInfo& s = v.info;
    if (!r->waveform)
        stopWith("Slot: CheckForBufferRelease: waveform == Null");
    if (r->waveform == s.curHdr) {
        if (--s.currentHdrRdrs < 0)
            stopWith("Slot: CheckForBufferRelease: currentHdrRdrs < 0");
        return;
    }
    if (r->waveform == s.writeHdr)
        return;
    // An old header: the last of its readers gives it back.
    for (int32_t k = smLength(s.readerList); k >= 1; --k) {
        ReaderObjectPtr other = smTake(s.readerList, k);
        if (other != r && other->waveform == r->waveform)
            return;
    }
    if (r->buffer) {
        wfmMemFree(r->buffer);
        outputBufferReleased(self);
    }
    if (!s.spareHdr)
        s.spareHdr = r->waveform;
    else
        deleteHdr(v, r->waveform);
    r->waveform = nullptr;
    r->buffer = nullptr;
}

void rdrDoneWithBuffer(SlotVars& v, ReaderObjectPtr r)
{
    SlotInfo& s = v.info;
    if (s.writeHdrRdrs > 0 && r->waveform == s.writeHdr) {
        if (--s.writeHdrRdrs == 0 && v.writePend.pendState == 2)
            v.writePendState = 2;
    }
}

void doWrite(xPrsNode* self, const TimestampStructType& ts, int32_t writeReqId, int32_t memoryRetry);

// A write that waited goes on once readers or consumers let it.
void resumeWrite(xPrsNode* self)
{
    SlotVars& v = vars(self);
    if (v.writePendState == 0)
        return;
    int32_t retry = v.writePendState;
    v.writePendState = 0;
    doWrite(self, v.writePend.timestamp, v.writePend.writeReqId, retry);
}

void serveWaitingReaders(xPrsNode* self)
{
    SlotVars& v = vars(self);
    SlotInfo& s = v.info;
    if (!s.curHdr)
        return;
    int32_t n = smLength(s.readerList);
    for (int32_t k = 1; k <= n; ++k) {
        ReaderObjectPtr r = smTake(s.readerList, k);
        if (r->waveform)
            continue;
        rdrConsumedBuffer(v, r->executorId);
        if (stampNewer(s.curTimestamp, r->timestamp))
            grantRead(self, r, kServeSetGone);
    }
    resumeWrite(self);
}

// ---- Start.

void slotStart(xPrsNode* self, xSignalNode start)
{
    SlotVars& v = vars(self);
    SignalParamReader r(xStartParams(start), SDT_MAX_RECORD - SDT_HEADER_BYTES - 4);
    uint32_t waveformWord = 0, writer = 0;
    r.getInt(&v.slotId);
    r.getWord(&waveformWord);
    r.getWord(&writer);
    r.get(&v.options);
    // The creator's handle is made for this one record.
    auto* waveformPtr = static_cast<WfmFacade*>(xWordToPointer(waveformWord));
    xReleaseWord(waveformWord);

    v.slotControl = self->parent;
    v.waitTillConsumed = v.options.waitTillConsumed;
    v.info = defaultSlotInfo();
    SlotInfo& s = v.info;
    s.writer = writer;
    s.writeHdr = wfmHdrDuplicate(waveformPtr);
    wfmSetSlotID(s.writeHdr, v.slotId);
    v.bufferNeeded = wfmIsBufferNeeded(s.writeHdr);
    if (v.options.singleBuffer)
        v.singleBufferHdr = s.writeHdr;
    if (v.bufferNeeded)
        s.bufferSize = static_cast<int32_t>(wfmGetSizeOfCurveBufferToAllocateInBytes(s.writeHdr));
    else
        s.curHdr = s.writeHdr;
    output(self, sig::slotProcessStarted, 12, v.slotControl, [&](SignalParamWriter& w) {
        w.putInt(v.slotId);
        w.putWord(writer);
        w.putWord(wordOf(v, s.writeHdr));
    });
    xNextState(self, "Idle");
}

// ---- Reads.

void onReadSlot(xPrsNode* self, xSignalNode sig)
{
    SlotVars& v = vars(self);
    SlotInfo& s = v.info;
    SignalParamReader r = paramsOf(sig);
    ReaderObject reader{};
    uint32_t setPid = 0, executor = 0;
    r.get(&reader.timestamp);
    r.getInt(&v.lastTimeout);
    r.getWord(&setPid);
    r.getInt(&reader.readReqId);
    r.getWord(&executor);
    reader.readerSetId = setPid;
    reader.executorId = executor;

    if (v.options.staticSlot) {
        reader.timestamp.acquisitionCounter = 0;
        outputSlotId(self, sig::StaticSlot, reader.readerSetId);
    }
    if (findReader(v, reader.executorId, reader.readReqId))
        stopWith(" ReadSlot: there already exists an active Read from this executor with the same readReqId");
    ReaderObjectPtr p = newReaderObjectPtr(reader);
    includeIn(s.readerList, p);
    if (stampNewer(s.curTimestamp, p->timestamp) && s.curHdr) {
        if (!(v.options.singleBuffer && s.writeIntoCurrent)) {
            grantRead(self, p, kGrantSetGone);
            rdrConsumedBuffer(v, p->executorId);
        }
    } else {
        rdrConsumedBuffer(v, p->executorId);
    }
    resumeWrite(self);
}

void onReadSlotDone(xPrsNode* self, xSignalNode sig)
{
    SlotVars& v = vars(self);
    ReaderObjectPtr r = findReader(v, static_cast<SDL_PId>(xGetWord(sig, 5)), xGetWord(sig, 6));
    if (!r)
        stopWith("Slot:  ReadSlotDone:  did not find matching Read in readerList");
    if (!r->reading)
        stopWith("Slot:  ReadSlotDone:  readReqId match, but reading=false");
    checkForBufferRelease(self, r);
    rdrDoneWithBuffer(v, r);
    removeReader(v, r);
    resumeWrite(self);
}

void onSlotReadGrantCancel(xPrsNode* self, xSignalNode sig)
{
    SlotVars& v = vars(self);
    SlotInfo& s = v.info;
    SignalParamReader r = paramsOf(sig);
    TimestampStructType ts;
    uint32_t executor = 0;
    int32_t readReqId = 0;
    r.get(&ts);
    r.getWord(&executor);
    r.getInt(&readReqId);
    if (v.options.staticSlot)
        ts.acquisitionCounter = 0;
    ReaderObjectPtr reader = findReader(v, executor, readReqId);
    if (!reader)
        return;
    if (!reader->reading)
        stopWith("Slot:  SlotReadGrantCancel:  readReqId match, but reading=false");
    if (reader->readerSetId != self->sender)
        stopWith("Slot: SlotReadGrantCancel: readerSetId not equual sender");
    checkForBufferRelease(self, reader);
    rdrDoneWithBuffer(v, reader);
    reader->timestamp = ts;
    reader->waveform = nullptr;
    reader->reading = 0;
    reader->buffer = nullptr;
    // Unlike a new read, a waiting write holds the read back unless its executor is a
    // consumer the write waits for.
    bool heldBack = v.options.singleBuffer &&
                    (s.writeIntoCurrent || !(findConsumer(v, executor) || v.writePend.pendState == 0));
    if (stampNewer(s.curTimestamp, ts) && s.curHdr && !heldBack) {
        grantRead(self, reader, kGrantSetGone);
        rdrConsumedBuffer(v, executor);
    }
    resumeWrite(self);
}

void onRegisterReadAll(xPrsNode* self, xSignalNode sig)
{
    SlotVars& v = vars(self);
    auto executor = static_cast<SDL_PId>(xGetWord(sig, 5));
    v.waitTillConsumed = 1;
    if (!findConsumer(v, executor))
        includeIn(v.info.waitTillConsumedList, newBufferConsumedObjectPtr(BufferConsumedObject{executor, 1}));
}

void onUnregisterReadAll(xPrsNode* self, xSignalNode sig)
{
    SlotVars& v = vars(self);
    auto executor = static_cast<SDL_PId>(xGetWord(sig, 5));
    BufferConsumedObjectPtr c = findConsumer(v, executor);
    if (!c)
        return;
    deleteFrom(v.info.waitTillConsumedList, c);
    std::free(c);
    rdrConsumedBuffer(v, executor);
    if (smLength(v.info.waitTillConsumedList) == 0)
        v.waitTillConsumed = v.options.waitTillConsumed;
    resumeWrite(self);
}

// ---- Writes.

void grantWrite(xPrsNode* self, const TimestampStructType& ts)
{
    SlotVars& v = vars(self);
    SlotInfo& s = v.info;
    s.writeTimestamp = ts;
    if (v.options.singleBuffer && s.writeHdr != v.singleBufferHdr)
        stopWith("WriteSlotGrant:  singleBuffer mode: duplicated header");
    output(self, sig::WriteGrant, 8, s.writer, [&](SignalParamWriter& w) {
        w.putWord(wordOf(v, s.writeHdr));
        w.putInt(v.slotId);
    });
    if (v.writePend.pendState != 0) {
        v.writePend.pendState = 0;
        outputSlotId(self, sig::writePendingCleared, v.slotControl);
    }
    if (s.curHdr == s.writeHdr)
        s.writeIntoCurrent = 1;
}

// The write's buffer; false when the waveform memory has none (the write then
// waits for slot control's retry).
bool takeWriteBuffer(xPrsNode* self, const TimestampStructType& ts, int32_t writeReqId)
{
    SlotVars& v = vars(self);
    SlotInfo& s = v.info;
    if (!v.bufferNeeded) {
        s.writeBuf = nullptr;
    } else {
        int rc = 0;
        bool allocated = false;
        if (v.options.singleBuffer && s.writeBuf) {
            // The slot's one buffer, already taken by a time-stamp update while this
            // write waited for memory; taking another would lose it.
        } else if (v.options.freshBuffer || v.options.singleBuffer || !s.writeBuf) {
            rc = wfmMemAlloc(static_cast<UINT32>(s.bufferSize), &s.writeBuf);
            allocated = rc == 0;
        } else {
            rc = wfmMemDuplicate(static_cast<UINT32>(s.bufferSize), s.writeBuf, &s.writeBuf);
        }
        if (rc != 0) {
            v.writePend = WritePendType{1, ts, writeReqId};
            output(self, sig::writeMemoryPending, 32, v.slotControl, [&](SignalParamWriter& w) {
                w.putInt(v.slotId);
                w.putWord(s.writer);
                w.put(ts);
                w.putInt(writeReqId);
            });
            return false;
        }
        wfmSetAllCurveBufferPtrs(s.writeHdr, s.writeBuf, static_cast<uint32_t>(s.bufferSize));
        // New memory holds what its last user left. A write may put no data in (the
        // acquisition's preview writes the header only): it publishes null curves, as
        // a first stamp update does, never those leftovers.
        if (allocated)
            wfmInitializeAllWaveformBuffersToNull(s.writeHdr);
    }
    s.writeHdrRdrs = 0;
    return true;
}

void doWrite(xPrsNode* self, const TimestampStructType& ts, int32_t writeReqId, int32_t memoryRetry)
{
    SlotVars& v = vars(self);
    SlotInfo& s = v.info;
    if (memoryRetry == 1) {
        if (v.writePend.pendState != 1)
            stopWith("WriteSlot:  writePendState == True and writePend!pendState == True");
    } else if (!(s.writeBuf == nullptr && v.bufferNeeded)) {
        if (ts.transactionId <= s.writeTimestamp.transactionId && v.waitTillConsumed && !s.bufferConsumed) {
            v.writePend = WritePendType{3, ts, writeReqId};
            return;
        }
        if (v.options.singleBuffer) {
            if (s.writeHdrRdrs > 0) {
                v.writePend = WritePendType{2, ts, writeReqId};
                return;
            }
            grantWrite(self, ts);
            return;
        }
        // The header of a cancelled write of a kind without buffer is one too many.
        if (s.writeHdr && s.writeHdr != s.curHdr) {
            if (!s.spareHdr)
                s.spareHdr = s.writeHdr;
            else
                deleteHdr(v, s.writeHdr);
        }
        if (s.spareHdr) {
            s.writeHdr = s.spareHdr;
            s.spareHdr = nullptr;
        } else {
            s.writeHdr = wfmHdrDuplicate(s.curHdr);
        }
    }
    if (takeWriteBuffer(self, ts, writeReqId))
        grantWrite(self, ts);
}

void onWriteSlot(xPrsNode* self, xSignalNode sig)
{
    SlotVars& v = vars(self);
    SignalParamReader r = paramsOf(sig);
    uint32_t executor = 0;
    TimestampStructType ts;
    int32_t writeReqId = 0, memoryRetry = 0;
    r.getWord(&executor);
    r.get(&ts);
    r.getInt(&writeReqId);
    r.getInt(&memoryRetry);
    if (executor != v.info.writer)
        stopWith("WriteSlot:  invalid executor");
    doWrite(self, ts, writeReqId, memoryRetry);
}

void onWriteSlotDone(xPrsNode* self, xSignalNode sig)
{
    SlotVars& v = vars(self);
    SlotInfo& s = v.info;
    if (static_cast<SDL_PId>(xGetWord(sig, 5)) != s.writer)
        stopWith("WriteSlotDone:  invalid executor");
    if (!v.options.singleBuffer && s.currentHdrRdrs == 0) {
        if (s.curHdr == s.writeHdr)
            stopWith("Slot: WriteSlotDone:  curHdr=writeHdr");
        if (s.curBuf) {
            wfmMemFree(s.curBuf);
            s.curBuf = nullptr;
            outputBufferReleased(self);
        }
        if (s.curHdr) {
            if (!s.spareHdr)
                s.spareHdr = s.curHdr;
            else
                deleteHdr(v, s.curHdr);
        }
    }
    s.writeIntoCurrent = 0;
    s.curTimestamp = s.writeTimestamp;
    s.writeTimestamp.acquisitionCounter = 0;
    // Written into the current header (one buffer): the reads a stamp update granted
    // meanwhile still read it, and give it back one by one.
    if (s.curHdr != s.writeHdr)
        s.currentHdrRdrs = 0;
    s.curHdr = s.writeHdr;
    s.curBuf = s.writeBuf;
    s.bufferConsumed = 0;
    rearmConsumers(v);
    serveWaitingReaders(self);
}

void onUpdateTimestampSlot(xPrsNode* self, xSignalNode sig)
{
    SlotVars& v = vars(self);
    SlotInfo& s = v.info;
    SignalParamReader r = paramsOf(sig);
    uint32_t executor = 0;
    TimestampStructType ts;
    r.getWord(&executor);
    r.get(&ts);
    if (!stampNewer(ts, s.curTimestamp))
        return;
    if (executor != s.writer)
        stopWith("UpdateTimestampSlot:  invalid executor");
    s.writeTimestamp.acquisitionCounter = 0;
    if (s.curHdr) {
        s.curTimestamp = ts;
        serveWaitingReaders(self);
        return;
    }
    // The first data. Without memory the slot stays as it was, so that no read is
    // granted a header without storage and slot control's retry counts as newer.
    if (v.bufferNeeded && !s.writeBuf) {
        if (wfmMemAlloc(static_cast<UINT32>(s.bufferSize), &s.writeBuf) != 0) {
            output(self, sig::timestampMemoryPending, 24, v.slotControl, [&](SignalParamWriter& w) {
                w.putInt(v.slotId);
                w.putWord(executor);
                w.put(ts);
            });
            return;
        }
        wfmSetAllCurveBufferPtrs(s.writeHdr, s.writeBuf, static_cast<uint32_t>(s.bufferSize));
        wfmInitializeAllWaveformBuffersToNull(s.writeHdr);
    }
    s.curTimestamp = ts;
    s.curHdr = s.writeHdr;
    if (v.bufferNeeded)
        s.curBuf = s.writeBuf;
    s.writeHdrRdrs = 0;
    s.bufferConsumed = 0;
    rearmConsumers(v);
    serveWaitingReaders(self);
}

// ---- Cancellations.

void outputReadSlotCancelled(xPrsNode* self, SDL_PId executor, int32_t ndx, int32_t readReqId)
{
    output(self, sig::ReadSlotCancelled, 16, vars(self).slotControl, [&](SignalParamWriter& w) {
        w.putInt(vars(self).slotId);
        w.putWord(executor);
        w.putInt(ndx);
        w.putInt(readReqId);
    });
}

// Gives back a read taken out by a cancellation; true when it was granted data of a
// transaction older than the current one.
bool dropCancelledRead(xPrsNode* self, ReaderObjectPtr r)
{
    SlotVars& v = vars(self);
    bool olderGranted = false;
    if (r->reading) {
        olderGranted = v.info.curTimestamp.transactionId > r->timestamp.transactionId;
        checkForBufferRelease(self, r);
        rdrDoneWithBuffer(v, r);
    }
    removeReader(v, r);
    return olderGranted;
}

// A consumer whose grant of an older transaction was cancelled has to have the
// buffer again.
void rearmAfterCancel(SlotVars& v, SDL_PId executor, bool olderGranted)
{
    if (!v.options.singleBuffer || !olderGranted)
        return;
    if (BufferConsumedObjectPtr c = findConsumer(v, executor)) {
        c->consumed = 0;
        v.info.bufferConsumed = 0;
    }
}

void onCancelReads(xPrsNode* self, xSignalNode sig)
{
    SlotVars& v = vars(self);
    bool all = sig->id == sig::cancelAllReadsSlot;
    auto executor = static_cast<SDL_PId>(xGetWord(sig, 5));
    int32_t ndx = xGetWord(sig, 6);
    int32_t readReqId = all ? 0 : xGetWord(sig, 7);
    bool olderGranted = false;
    for (int32_t k = 1; k <= smLength(v.info.readerList);) {
        ReaderObjectPtr r = smTake(v.info.readerList, k);
        if (r->executorId != executor || (!all && r->readReqId != readReqId)) {
            ++k;
            continue;
        }
        olderGranted = dropCancelledRead(self, r) || olderGranted;
        if (!all)
            break;
    }
    outputReadSlotCancelled(self, executor, ndx, readReqId);
    rearmAfterCancel(v, executor, olderGranted);
    resumeWrite(self);
}

void onCancelReadSetSlot(xPrsNode* self, xSignalNode sig)
{
    SlotVars& v = vars(self);
    auto executor = static_cast<SDL_PId>(xGetWord(sig, 5));
    ReaderObjectPtr r = findReader(v, executor, xGetWord(sig, 7));
    if (!r)
        stopWith("Slot: CancelReadSetSlot:  reader not found");
    outputSlotId(self, sig::SlotReadCancel, r->readerSetId);
    bool olderGranted = dropCancelledRead(self, r);
    rearmAfterCancel(v, executor, olderGranted);
    resumeWrite(self);
}

void onCancelWriteSlot(xPrsNode* self, xSignalNode sig)
{
    SlotVars& v = vars(self);
    SlotInfo& s = v.info;
    if (static_cast<SDL_PId>(xGetWord(sig, 5)) != s.writer)
        stopWith("Slot: CancelWriteSlot: not a writer");
    bool grantedCurrent = false;
    if (s.curHdr == s.writeHdr) {
        grantedCurrent = s.writeIntoCurrent != 0;
    } else if (s.writeBuf) {
        wfmMemFree(s.writeBuf);
        s.writeBuf = nullptr;
        outputBufferReleased(self);
        s.writeHdrRdrs = 0;
        rearmConsumers(v);
    }
    s.writeTimestamp.acquisitionCounter = 0;
    v.writePend.pendState = 0;
    s.writeIntoCurrent = 0;
    outputSlotId(self, sig::writePendingCleared, v.slotControl);
    outputSlotId(self, sig::WriteCancelled, s.writer);
    if (grantedCurrent)
        serveWaitingReaders(self);
}

// ---- Deletion.

// Reads still waiting at the deletion, and those that come meanwhile, go back to slot
// control for the slot id's next process; granted reads are waited for, since their
// readers still use the slot's buffers.
struct DeleteLocals {
    DeleteReadPendListType deferredReads;
    int32_t grantedReads;
    int32_t bufferReleased;
};

DeleteLocals& locals(xPrdNode* frame) { return xLocals<DeleteLocals>(frame); }

void deferRead(xPrsNode* self, xPrdNode* frame, SDL_PId executor, SDL_PId setPid, int32_t readReqId,
               const TimestampStructType& ts)
{
    includeIn(locals(frame).deferredReads, DeleteReadPendType{vars(self).slotId, executor, setPid, readReqId, ts});
}

// The first deferred read, from the last, that matches (any readReqId when all).
bool takeDeferred(xPrdNode* frame, SDL_PId executor, int32_t readReqId, bool all, DeleteReadPendType* taken)
{
    DeleteReadPendListType& list = locals(frame).deferredReads;
    for (int32_t n = smLength(list); n >= 1; --n) {
        DeleteReadPendType d = smTake(list, n);
        if (d.executorId != executor || (!all && d.readReqId != readReqId))
            continue;
        deleteFrom(list, d);
        if (taken)
            *taken = d;
        return true;
    }
    return false;
}

// Headers and buffers back, slot control forgets the process; the marker lets what
// slot control sent before that be handled first.
void releaseSlot(xPrsNode* self, xPrdNode* frame)
{
    SlotVars& v = vars(self);
    SlotInfo& s = v.info;
    bool released = locals(frame).bufferReleased != 0;
    if (s.curHdr) {
        if (s.curHdr == s.writeHdr) {
            s.writeHdr = nullptr;
            s.writeBuf = nullptr;
        }
        if (s.curBuf) {
            wfmMemFree(s.curBuf);
            released = true;
        }
        deleteHdr(v, s.curHdr);
    }
    if (s.writeHdr) {
        if (s.writeBuf && s.writeBuf != s.curBuf) {
            wfmMemFree(s.writeBuf);
            released = true;
        }
        deleteHdr(v, s.writeHdr);
    }
    if (s.spareHdr)
        deleteHdr(v, s.spareHdr);
    s.curHdr = s.writeHdr = s.spareHdr = nullptr;
    s.curBuf = s.writeBuf = nullptr;

    uint32_t params[1] = {static_cast<uint32_t>(v.slotId)};
    xSignalNode reply = xRemoteCall(self, v.slotControl, sig::deleteSlotPidsCall, params, sizeof params);
    xReleaseSignal(&reply);

    for (int32_t k = smLength(s.waitTillConsumedList); k >= 1; --k) std::free(smTake(s.waitTillConsumedList, k));
    smRelease(s.waitTillConsumedList);
    if (released)
        outputBufferReleased(self);
    xSignalNode flush = xNewSignal(sig::remainingReadsFlush, 0);
    xOutput(self, &flush, self->self);
    xPrdNextState(frame, "HandleRemainingReads");
}

void releaseWhenNoReader(xPrsNode* self, xPrdNode* frame)
{
    if (smLength(vars(self).info.readerList) == 0)
        releaseSlot(self, frame);
}

void deleteStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    SlotVars& v = vars(self);
    DeleteLocals& l = locals(frame);
    l.deferredReads = smSetDefault<DeleteReadPendListType>();
    for (int32_t n = smLength(v.info.readerList); n >= 1; --n) {
        ReaderObjectPtr r = smTake(v.info.readerList, n);
        if (r->reading) {
            ++l.grantedReads;
            continue;
        }
        deferRead(self, frame, r->executorId, r->readerSetId, r->readReqId, r->timestamp);
        removeReader(v, r);
    }
    if (l.grantedReads > 0)
        xPrdNextState(frame, "WaitForAnyReaders");
    else
        releaseSlot(self, frame);
}

void deleteOnReadSlot(xPrsNode* self, xPrdNode* frame, xSignalNode sig)
{
    SignalParamReader r = paramsOf(sig);
    TimestampStructType ts;
    uint32_t setPid = 0, executor = 0;
    int32_t readReqId = 0;
    r.get(&ts);
    r.getInt(&vars(self).lastTimeout);
    r.getWord(&setPid);
    r.getInt(&readReqId);
    r.getWord(&executor);
    deferRead(self, frame, executor, setPid, readReqId, ts);
}

void deleteOnReadSlotDone(xPrsNode* self, xPrdNode* frame, xSignalNode sig)
{
    SlotVars& v = vars(self);
    ReaderObjectPtr r = findReader(v, static_cast<SDL_PId>(xGetWord(sig, 5)), xGetWord(sig, 6));
    if (!r)
        stopWith("DeleteSlot:  ReadSlotDone: Not Found");
    if (!r->reading)
        stopWith("Slo_Delete:  ReadSlotDone:  readReqId match, but reading=false");
    r->reading = 0;
    checkForBufferRelease(self, r);
    removeReader(v, r);
    releaseWhenNoReader(self, frame);
}

void deleteOnCancelReads(xPrsNode* self, xPrdNode* frame, xSignalNode sig)
{
    SlotVars& v = vars(self);
    bool all = sig->id == sig::cancelAllReadsSlot;
    auto executor = static_cast<SDL_PId>(xGetWord(sig, 5));
    int32_t ndx = xGetWord(sig, 6);
    int32_t readReqId = all ? 0 : xGetWord(sig, 7);
    for (int32_t k = 1; k <= smLength(v.info.readerList);) {
        ReaderObjectPtr r = smTake(v.info.readerList, k);
        if (r->executorId != executor || (!all && r->readReqId != readReqId)) {
            ++k;
            continue;
        }
        if (r->reading)
            checkForBufferRelease(self, r);
        removeReader(v, r);
        if (smLength(v.info.readerList) == 0) {
            outputReadSlotCancelled(self, executor, ndx, readReqId);
            releaseSlot(self, frame);
            return;
        }
        if (!all) {
            outputReadSlotCancelled(self, executor, ndx, readReqId);
            return;
        }
    }
    bool matched = false;
    while (takeDeferred(frame, executor, readReqId, all, nullptr)) {
        matched = true;
        if (!all)
            break;
    }
    if (!all && !matched)
        stopWith("Slot_Delete:  CancelReadSlot:  did not find mathching reader");
    outputReadSlotCancelled(self, executor, ndx, readReqId);
}

void deleteOnCancelReadSetSlot(xPrsNode* self, xPrdNode* frame, xSignalNode sig)
{
    SlotVars& v = vars(self);
    auto executor = static_cast<SDL_PId>(xGetWord(sig, 5));
    int32_t readReqId = xGetWord(sig, 7);
    if (ReaderObjectPtr r = findReader(v, executor, readReqId)) {
        outputSlotId(self, sig::SlotReadCancel, r->readerSetId);
        if (r->reading) {
            checkForBufferRelease(self, r);
            rdrDoneWithBuffer(v, r);
        }
        removeReader(v, r);
        releaseWhenNoReader(self, frame);
        return;
    }
    DeleteReadPendType d{};
    if (!takeDeferred(frame, executor, readReqId, false, &d))
        stopWith("DeleteSlot:  CancelReadSetSlot: Set Not Found");
    outputSlotId(self, sig::SlotReadCancel, d.readerSetId);
    releaseWhenNoReader(self, frame);
}

void deleteOnSlotReadGrantCancel(xPrsNode* self, xPrdNode* frame, xSignalNode sig)
{
    SlotVars& v = vars(self);
    SignalParamReader r = paramsOf(sig);
    TimestampStructType ts;
    uint32_t executor = 0;
    int32_t readReqId = 0;
    r.get(&ts);
    r.getWord(&executor);
    r.getInt(&readReqId);
    // As in Idle, a take-back of a read the slot no longer holds is ignored: the set
    // decides on it before it has seen the cancellation that gave the read up here.
    ReaderObjectPtr reader = findReader(v, executor, readReqId);
    if (!reader)
        return;
    if (!reader->reading)
        stopWith("Slot_Delete:  SlotReadGrantCancel:  readReqId match, but reading=false");
    checkForBufferRelease(self, reader);
    deferRead(self, frame, reader->executorId, reader->readerSetId, reader->readReqId, ts);
    removeReader(v, reader);
    releaseWhenNoReader(self, frame);
}

void remainingOnCancelAllReads(xPrsNode* self, xPrdNode* frame, xSignalNode sig)
{
    auto executor = static_cast<SDL_PId>(xGetWord(sig, 5));
    while (takeDeferred(frame, executor, 0, true, nullptr)) {
    }
    outputReadSlotCancelled(self, executor, xGetWord(sig, 6), 0);
}

void remainingOnCancelReadSetSlot(xPrsNode* self, xPrdNode* frame, xSignalNode sig)
{
    DeleteReadPendType d{};
    if (!takeDeferred(frame, static_cast<SDL_PId>(xGetWord(sig, 5)), xGetWord(sig, 7), false, &d))
        stopWith("DeleteSlot:  CancelReadSetSlot_HRR: Set Not Found");
    outputSlotId(self, sig::SlotReadCancel, d.readerSetId);
}

void remainingOnFlush(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    SlotVars& v = vars(self);
    DeleteReadPendListType& list = locals(frame).deferredReads;
    for (int32_t n = smLength(list); n >= 1; --n) {
        DeleteReadPendType d = smTake(list, n);
        output(self, sig::pendingReadReturned, 40, v.slotControl, [&](SignalParamWriter& w) {
            w.putInt(v.slotId);
            w.putWord(d.executorId);
            w.putWord(d.readerSetId);
            w.putInt(d.readReqId);
            w.put(d.timestamp);
            w.putInt(v.lastTimeout);
        });
        deleteFrom(list, d);
    }
    smRelease(list);
    xReturn(frame);
}

// No read is granted any more: a late take-back has nothing to take.
void remainingOnSlotReadGrantCancel(xPrsNode*, xPrdNode*, xSignalNode) {}
void remainingOnReadSlotDone(xPrsNode*, xPrdNode*, xSignalNode)
{
    stopWith("Slot_Delete_HRR:  SlotReadDone: should not have been received here");
}
void remainingOnCancelReadSlot(xPrsNode*, xPrdNode*, xSignalNode)
{
    stopWith("Slot_Delete_HRR: CancelReadSlot:  should not be received here");
}

xProcedureType deleteSlotProc("DeleteSlot", sizeof(DeleteLocals), deleteStart);

const bool deleteSlotDeclared = [] {
    deleteSlotProc.state("WaitForAnyReaders")
        .input(sig::ReadSlotDone, deleteOnReadSlotDone)
        .input(sig::CancelReadSlot, deleteOnCancelReads)
        .input(sig::cancelAllReadsSlot, deleteOnCancelReads)
        .input(sig::CancelReadSetSlot, deleteOnCancelReadSetSlot)
        .input(sig::ReadSlot, deleteOnReadSlot)
        .input(sig::SlotReadGrantCancel, deleteOnSlotReadGrantCancel)
        .discardOthers();
    deleteSlotProc.state("HandleRemainingReads")
        .input(sig::remainingReadsFlush, remainingOnFlush)
        .input(sig::ReadSlot, deleteOnReadSlot)
        .input(sig::cancelAllReadsSlot, remainingOnCancelAllReads)
        .input(sig::CancelReadSetSlot, remainingOnCancelReadSetSlot)
        .input(sig::ReadSlotDone, remainingOnReadSlotDone)
        .input(sig::CancelReadSlot, remainingOnCancelReadSlot)
        .input(sig::SlotReadGrantCancel, remainingOnSlotReadGrantCancel)
        .discardOthers();
    return true;
}();

// Winds the slot down; returns once every read has been given or handed back.
void deleteSlot(xPrsNode* self)
{
    SlotVars& v = vars(self);
    xCallProcedure(self, &deleteSlotProc);
    smRelease(v.info.readerList);
    for (int32_t k = 0; k < v.hdrWordCount; ++k) xReleaseWord(v.hdrWords[k].word);
    std::free(v.hdrWords);
    v.hdrWords = nullptr;
    v.hdrWordCount = v.hdrWordRoom = 0;
}

void onDeleteSlotProcess(xPrsNode* self, xSignalNode sig)
{
    SlotVars& v = vars(self);
    if (static_cast<SDL_PId>(xGetWord(sig, 5)) != v.info.writer)
        stopWith("DeleteSlot:  invalid executor");
    deleteSlot(self);
    output(self, sig::slotProcessDeleted, 8, v.slotControl, [&](SignalParamWriter& w) {
        w.putInt(v.slotId);
        w.putWord(v.info.writer);
    });
    xStop(self);
}

void onKillSlot(xPrsNode* self, xSignalNode sig)
{
    SlotVars& v = vars(self);
    if (static_cast<SDL_PId>(xGetWord(sig, 5)) != v.info.writer)
        stopWith("KillSlot:  invalid executor");
    int32_t ndx = xGetWord(sig, 6);
    deleteSlot(self);
    output(self, sig::SlotKilled, 12, v.slotControl, [&](SignalParamWriter& w) {
        w.putInt(v.slotId);
        w.putWord(v.info.writer);
        w.putInt(ndx);
    });
    xStop(self);
}

xProcessType rtlSlotType("RTL_Slot", nullptr, sizeof(SlotVars));

const bool declared = [] {
    rtlSlotType.start(slotStart);
    rtlSlotType.state("Idle")
        .input(sig::ReadSlot, onReadSlot)
        .input(sig::ReadSlotDone, onReadSlotDone)
        .input(sig::SlotReadGrantCancel, onSlotReadGrantCancel)
        .input(sig::registerReadAllBuffersSlot, onRegisterReadAll)
        .input(sig::unregisterReadAllBuffersSlot, onUnregisterReadAll)
        .input(sig::WriteSlot, onWriteSlot)
        .input(sig::WriteSlotDone, onWriteSlotDone)
        .input(sig::UpdateTimestampSlot, onUpdateTimestampSlot)
        .input(sig::CancelReadSlot, onCancelReads)
        .input(sig::cancelAllReadsSlot, onCancelReads)
        .input(sig::CancelReadSetSlot, onCancelReadSetSlot)
        .input(sig::CancelWriteSlot, onCancelWriteSlot)
        .input(sig::deleteSlotProcess, onDeleteSlotProcess)
        .input(sig::KillSlot, onKillSlot)
        .discardOthers();
    return true;
}();

}  // namespace
}  // namespace rtlslot

const xInstanceSet rtlSlotSet("Slot", &rtlslot::rtlSlotType);
