/*
 * Keeps the bookkeeping of roll mode and moves new samples from the demultiplexers into the
 * waveform slots, so that the trace slides along as points arrive. setUpRollRecords programs the
 * hardware and resets the records, and must run before any counting or moving. With the FIFO in
 * use, the copy task calls writeBregsDataToFifo, which gathers samples in one part of rollFifo and
 * hands a filled bucket over through copiedToSlot. Otherwise ptAvailIntrHdlr announces new points.
 * Both ways end in the same signal, after which the roll executor counts the samples for the
 * channels and calls moveAcqThenRoll, which writes them behind the record and then advances the
 * slot's offsets.
 */
#include "acquisition/acq_roll_records.h"

#include <cstdio>
#include <cstring>

#include "acquisition/acq_setup_records.h"
#include "acquisition/engine/hires_scale.h"
#include "acquisition/horiz_records.h"
#include "acquisition/horizontal/horiz_selector.h"
#include "digitizer/demux_numbering.h"
#include "digitizer/raster_ops.h"
#include "display/dsy_acq_reset.h"
#include "executive/src/rtl_signal_bridge.h"
#include "intLib.h"
#include "logLib.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "waveform/wfm_curve_state.h"
#include "waveform/wfm_facade.h"

// Compared with the decimation factor read from demultiplexer 2: a factor below this selects fast
// sampling, one equal to it or above selects the slow path. A change takes effect at the next
// set-up.
uint32_t sampleInterval_fastRoll = 100000000;
int32_t enableFifo = 1;
// Samples per channel that one bucket may collect before rollFifoTake gives it up. It is also the
// step from one bucket's start to the next within the 8192 indices kept by the mask there, so the
// two must be changed together.
int32_t fifoLen = 4096;
int32_t rollResolutionInSamples = 40;
int32_t rollFactor = 1;
int32_t copyBregsTaskPriority = 75;
double cBregsTimerVal = 0.005;
int32_t rollMemSizeInBytes = 8192;
int32_t bytesPerSample = 2;
int32_t pageSizeInBytes = 4096;
int32_t preChargeSizeInBytes = 32;
int32_t postChargeSizeInBytes = 32;
int32_t trigPosOffsetInBytes = 0;
int32_t rollFastSampling = 1;
// Points still needed to fill the record. The counting functions subtract a batch while it is
// above 0 and then leave it alone, so a negative value is the overshoot of the last batch, which
// updateInfoThenRoll uses for a single sequence.
int32_t rollUnfillsInWfm = 0;
int32_t rollDebug = 0;
int32_t fifoDbg = 0;
int32_t interruptDbg = 0;

RollInfo rollInfo[4];
RollAcqInfo rollAcqInfo[4];
RollFifoInfo rollFifoInfo;
// One row per channel, all filled at the same indices. The copy task writes at writeCurrentIndex
// while the executor reads the bucket at readStartIndex.
uint16_t rollFifo[4][ROLL_FIFO_SAMPLES];

namespace {

constexpr uint16_t kNullSample = 0x8000;
// Distance of one slide in the curve buffer. It is separate from rollMemSizeInBytes, the limit on
// a batch that can be altered from the shell: altering that one does not alter the slide.
constexpr int32_t kSlideBytes = 8192;

int32_t rd(DemuxRegisterIndex id, int32_t didx, int member = 0)
{
    return raxRead(demuxRegister(id), didx, member);
}

void wr(DemuxRegisterIndex id, int32_t didx, int32_t value)
{
    raxWrite(demuxRegister(id), didx, 0, value, nullptr);
}

bool hiRes() { return tSetup.hiResScale != 0; }

uint8_t* curveStart(WfmFacade* slot) { return static_cast<uint8_t*>(slot->getCurveBufferStartPtr()); }

}  // namespace

// The two halves are separate register reads, so a carry between them can produce a value the
// counter never had: a step from 0x0FFFF to 0x10000 may read as 0x1FFFF or 0. The low 5 bits are
// the offset within a group of 32 samples, the bits above them the address.
uint32_t readAg(int32_t didx)
{
    return (static_cast<uint32_t>(rd(DEMUX_AGMSB, didx)) & 0xFF) << 16 |
           (static_cast<uint32_t>(rd(DEMUX_AGLSB, didx)) & 0xFFFF);
}

uint32_t readAgStart(int32_t didx)
{
    return (static_cast<uint32_t>(rd(DEMUX_AGSTARTMSB, didx)) & 7) << 16 |
           (static_cast<uint32_t>(rd(DEMUX_AGSTARTLSB, didx)) & 0xFFFF);
}

// Passes enableFifo through unchanged on fast acquisitions. Callers compare with 1, so any other
// value set from the shell selects the path without the FIFO.
int32_t rollUsesFifo() { return rollFastSampling != 0 ? enableFifo : 0; }

void computeRollResolution(uint32_t d, int32_t recordPoints, int32_t activeChannels)
{
    // Below a factor of 5000000 the divisor is 0: the record then counts as one
    // resolution step per point, and the 40-400 limits below still bound the result.
    const int32_t steps = static_cast<int32_t>(d / 5000000u);
    // For example, d = 10000000 gives 2 steps and a divisor of 50000; a record of 250000 points
    // then has factor 5, and two channels give 5 * 2 * 20 = 200 samples. A record shorter than the
    // divisor gives factor 0, which the lower limit raises to 40.
    const uint32_t divisor = static_cast<uint32_t>(steps) * 25000u;
    rollFactor = divisor != 0 ? static_cast<int32_t>(static_cast<uint32_t>(recordPoints) / divisor) : 1;
    int32_t r = rollFactor * activeChannels * 20;
    if (r <= 39)
        r = 40;
    else if (r > 400)
        r = 400;
    // From a factor of 50000000 the samples come so slowly that the computed value is dropped for
    // a fixed 10, below the usual minimum of 40.
    rollResolutionInSamples = d > 49999999u ? 10 : r;
}

// Programs the address range, run-ignore, go and B-register roll, then decides between the fast
// and the slow path. The agStart and agStop set here are what setUpRollRecords carries over its
// reset of the records.
void setupHWEnableRollMode()
{
    for (RollInfo& ri : rollInfo) {
        ri.agStart = 0;
        ri.agStop = 0x3FFF;
    }
    wr(DEMUX_AGSTARTLSB, 0, 0);
    wr(DEMUX_AGSTARTMSB, 0, 0);
    wr(DEMUX_AGSTOPLSB, 0, 0x3FFF);
    wr(DEMUX_AGSTOPMSB, 0, 0);
    raxWrite(btlRegister(BTL_FORCETRIG), 0, 0, 0, nullptr);   // NORMAL
    for (int32_t didx = 1; didx <= 4; ++didx) {
        wr(DEMUX_RUNIGN, didx, 1);   // IGNORE
        wr(DEMUX_FGO, didx, 1);
    }
    for (int32_t didx = 1; didx <= 4; ++didx)
        wr(DEMUX_BREGROLL, didx, 1);   // ENABLE
    const uint32_t d = (static_cast<uint32_t>(rd(DEMUX_DFACTMSBS, 2)) & 0xFFFF) << 16 |
                       (static_cast<uint32_t>(rd(DEMUX_DFACTLSBS, 2)) & 0xFFFF);
    // Must be set before rollUsesFifo is asked, since that answer depends on it. The resolution is
    // computed on the FIFO path alone, as no other path waits for a bucket to fill.
    rollFastSampling = d < sampleInterval_fastRoll ? 1 : 0;
    if (rollUsesFifo() == 1) {
        disablePtAvailIntrFromAllDemuxs();
        computeRollResolution(d, tSetup.acqRecordPoints, mainTimeBase.numChannels);
    } else {
        enablePtAvailIntrFromAllDemuxs();
    }
}

// Resets the bookkeeping for a new roll. The hardware set-up comes first because it supplies
// agStart, the FIFO decision and the resolution that initRollAcqInfo and initRollFifoInfo copy.
// Setting newRecord makes the next move into a slot begin a fresh record.
void setUpRollRecords()
{
    rastKill(15);
    raxWrite(gtlRegister(GTL_ACQAMINITEN), 0, 0, 0, nullptr);   // DISABLE
    raxWrite(gtlRegister(GTL_DRAVOCRESET), 0, 0, 1, nullptr);   // RESET
    setupHWEnableRollMode();
    for (RollInfo& ri : rollInfo) {
        const uint32_t start = ri.agStart, stop = ri.agStop;
        ri = RollInfo{};
        ri.agStart = start;
        ri.agStop = stop;
        ri.newRecord = 1;
        ri.lastAg = start;
        ri.dmaStart = start * 32u;
        ri.lastAgAndOffset = static_cast<int32_t>(start * 32u);
    }
    if (rollUsesFifo() == 1) {
        initRollAcqInfo();
        initRollFifoInfo();
        disablePtAvailIntrFromAllDemuxs();
    } else if (rollFastSampling == 0) {
        enablePtAvailIntrFromAllDemuxs();
    }
    rollUnfillsInWfm = tSetup.acqRecordPoints;
    for (int32_t c = 0; c < 4; ++c) {
        int32_t last = 0;
        // The last non-zero id in the channel's list decides which demultiplexer is read. An empty
        // list leaves didx at 0, which marks the channel as not acquired throughout the counting
        // and moving.
        for (int32_t i = 0; i < TSETUP_DEMUX_IDS && tSetup.chanDemuxIds[c][i] != 0; ++i)
            last = tSetup.chanDemuxIds[c][i];
        rollInfo[c].didx = last != 0 ? xlateDigIdToIndex(last) : 0;
    }
}

// Turns a generator reading into a count of new samples. The two paths keep their baseline
// differently: the slow one moves lastAgAndOffset here, so a second call counts from this reading,
// while the fast one leaves lastAg to updateInfoThenRoll, so that samples not yet moved are
// counted again.
int32_t updateRollInfoStructForChannelReading(int32_t ch, uint32_t v)
{
    RollInfo& ri = rollInfo[ch];
    if (ri.didx == 0)
        return -1;
    int32_t n;
    if (rollFastSampling != 0) {
        ri.currentAg = v >> 5;
        // The fast path works in whole groups of 32: with lastAg 0x10 and a reading of 0x2A5,
        // currentAg is 0x15 and the difference 5 * 32 = 160. The 5 samples in the low bits wait
        // for a later reading.
        n = static_cast<int32_t>((ri.currentAg - ri.lastAg) * 32u);
    } else {
        n = static_cast<int32_t>(v) - ri.lastAgAndOffset;
        ri.lastAgAndOffset = static_cast<int32_t>(v);
        ri.lastOffset = static_cast<int32_t>(v & 31);
    }
    if (hiRes())
        n >>= 1;
    if (n < 0)
        n += rollFastSampling != 0 ? static_cast<int32_t>(acqQlen) : ACQMEM_WRITEWIDTH;
    if (n > ACQMEM_WRITEWIDTH)
        n -= ACQMEM_WRITEWIDTH;
    ri.samplesToMove = n;
    return n;
}

int32_t updateRollInfoStructForChannel(int32_t ch)
{
    const int32_t didx = rollInfo[ch].didx;
    if (didx == 0)
        return -1;
    // The generator runs while it is read: two equal readings are trusted, else a third.
    const uint32_t r1 = readAg(didx);
    const uint32_t r2 = readAg(didx);
    const uint32_t v = r1 == r2 ? r1 : readAg(didx);
    return updateRollInfoStructForChannelReading(ch, v);
}

namespace {

int32_t countAll(int32_t (*perChannel)(int32_t))
{
    // acqQlen serves as the "no count yet" mark. Channels that are not acquired return -1 and are
    // passed over; if the mark is still there at the end, there is nothing to move.
    int32_t m = static_cast<int32_t>(acqQlen);
    int32_t last = -1;
    for (int32_t ch = 0; ch < 4; ++ch) {
        last = perChannel(ch);
        if (last >= 0 && last < m)
            m = last;
    }
    if (m == static_cast<int32_t>(acqQlen))
        m = 0;
    // Acquired channels all get the smallest count, so their traces advance together. Counts of
    // 12, 10, -1 and 11 give 10 to the three acquired channels, while the function returns 11, the
    // fourth channel's own count.
    for (RollInfo& ri : rollInfo)
        if (ri.didx != 0)
            ri.minSamplesToMove = m;
    if (rollUnfillsInWfm > 0)
        rollUnfillsInWfm -= m;
    return last;
}

}  // namespace

int32_t updateRollInfoStructForAllChannels() { return countAll(&updateRollInfoStructForChannel); }

int32_t updateRollInfoStructForChannelWithFifo(int32_t ch)
{
    RollInfo& ri = rollInfo[ch];
    if (ri.didx == 0)
        return -1;
    ri.samplesToMove = ri.minSamplesToMove = rollFifoInfo.samplesInBucket.load(std::memory_order_acquire);
    return ri.samplesToMove;
}

// A bucket holds the same number of samples for the acquired channels, so no minimum is needed.
// The record's remainder is reduced once per bucket, not once per channel.
int32_t updateRollInfoStructForAllChannelsWithFifo()
{
    int32_t last = -1;
    for (int32_t ch = 0; ch < 4; ++ch)
        last = updateRollInfoStructForChannelWithFifo(ch);
    if (rollUnfillsInWfm > 0)
        rollUnfillsInWfm -= rollFifoInfo.samplesInBucket.load(std::memory_order_acquire);
    return last;
}

void setWfmDataToNulls(WfmFacade* slot)
{
    auto* words = reinterpret_cast<uint16_t*>(curveStart(slot));
    const uint32_t count = slot->getCurveBufferSizeInBytes() / static_cast<uint32_t>(bytesPerSample);
    for (uint32_t i = 0; i < count; ++i)
        words[i] = kNullSample;
}

// Lays out an empty record: pre-charge at byte 0, data behind it, post-charge behind the data.
// With 500 points of 2 bytes and a pre-charge of 32, the data start at 32 and the post-charge at
// 1032. The whole buffer is filled with null samples first, so places not yet reached by the roll
// hold no old data. Clearing newRecord makes later moves append.
void startRollRecord(int32_t ch, WfmFacade* slot)
{
    dsyAcqReset(1);
    const uint32_t length = slot->getRecordLength(0, 0);
    slot->setCurvePreChargeOffsetInBytes(0);
    slot->setCurveDataOffsetInBytes(static_cast<uint32_t>(preChargeSizeInBytes));
    slot->setPostChargeStartOffsetInBytes(static_cast<uint32_t>(preChargeSizeInBytes) +
                                          length * static_cast<uint32_t>(bytesPerSample));
    setWfmDataToNulls(slot);
    rollInfo[ch].newRecord = 0;
    const uint32_t state = slot->getCurveState(0).word;
    slot->setCurveState(WfmCurveStateFlags::fromWord((state & 0x00FFFFFFu) | 0xA1000000u));
    slot->setAccumulatedCount(1);
}

// Used when a batch was too large and was cut to n: places the start so that the n newest samples
// are moved. With currentAg 256 and n = 64, dmaStart becomes 8192 - 64 = 8128 and lastAg 254;
// without hi-res scaling, updateInfoThenRoll then brings lastAg back to 256.
void adjustRollInfo(int32_t ch, int32_t n)
{
    RollInfo& ri = rollInfo[ch];
    ri.samplesToMove = ri.minSamplesToMove = n;
    ri.dmaStart = ri.currentAg * 32u - static_cast<uint32_t>(n);
    ri.lastAg = ri.currentAg - (static_cast<uint32_t>(n) >> 5);
}

void rollData(WfmFacade* slot, int32_t fromByte, int32_t count)
{
    auto* words = reinterpret_cast<uint16_t*>(curveStart(slot));
    const auto* from = reinterpret_cast<const uint16_t*>(curveStart(slot) + fromByte);
    // Covers the charges, the record and the count samples still lying before the pre-charge, plus
    // one word. memcpy cannot replace the loop, because source and destination overlap.
    const int32_t total = static_cast<int32_t>(slot->getRecordLength(0, 0)) + count +
                          (preChargeSizeInBytes + postChargeSizeInBytes) / bytesPerSample + 1;
    for (int32_t i = 0; i < total; ++i)   // lowest first: the ranges overlap upwards
        words[i] = from[i];
}

// Shifts the offsets together by bytes - notCopied, so the record keeps its length while its
// window moves through the buffer. The difference may be negative: after a slide it is -8192, and
// the unsigned addition wraps to a subtraction, taking a pre-charge offset of 8200 back to 8.
void updateCurveWfmHdr(WfmFacade* slot, int32_t bytes, int32_t notCopied)
{
    const uint32_t d = static_cast<uint32_t>(bytes - notCopied);
    slot->setCurveDataOffsetInBytes(slot->getCurveDataOffsetInBytes() + d);
    slot->setCurvePreChargeOffsetInBytes(slot->getCurvePreChargeOffsetInBytes() + d);
    const uint32_t post = slot->getPostChargeStartOffsetInBytes() + d;
    slot->setPostChargeStartOffsetInBytes(post);
    slot->setPostChargeStopOffsetInBytes(post + static_cast<uint32_t>(postChargeSizeInBytes), 0, 0, 0);
}

// Has to finish before copiedToSlot is set again: from then on the copy task may publish another
// bucket and change readStartIndex.
void readDataInFifoToSlot(int32_t ch, int16_t* destination, int32_t n)
{
    const int32_t start = rollFifoInfo.readStartIndex.load(std::memory_order_acquire);
    std::memcpy(destination, &rollFifo[ch][start], static_cast<size_t>(n) * sizeof(uint16_t));
}

void dmaAcqMemData(int32_t didx, uint32_t start, int32_t n, int16_t* destination)
{
    if (destination == nullptr) {
        std::printf("Assertion failed: destBuf != NULL, file ../src/moveAcqRoll.pm4, line 312\n");
        SYS_ASSERT(destination != nullptr);
        return;
    }
    // The count register takes the number of samples less one, so n must be at least 1;
    // moveAcqToSlotRoll returns early on 0. Count and start are written before the raster event,
    // and the lock is held while the samples are read out one at a time.
    const int32_t c = n - 1;
    wr(DEMUX_DMACOUNTMSBS, didx, c >> 16);
    wr(DEMUX_DMACOUNT, didx, c & 0xFFFF);
    wr(DEMUX_DMASTARTMSBS, didx, static_cast<int32_t>(start >> 16));
    wr(DEMUX_DMASTART, didx, static_cast<int32_t>(start & 0xFFFF));
    wr(DEMUX_RASTEVENTW, didx, 0x80);
    wr(DEMUX_SYNCHLOCK, didx, 1);   // LOCK
    for (int32_t i = 0; i < n; ++i)
        destination[i] = static_cast<int16_t>(rd(DEMUX_DMADATA, didx));
    wr(DEMUX_SYNCHLOCK, didx, 0);   // NORMAL
    rastKill(15);
}

// Reads the last n samples from a bank of 16 in which index 15 is the newest. The bank goes on
// shifting after the count was taken, so delta, the samples arrived since lastOffset modulo 32,
// moves the window back. With n = 4, lastOffset 30 and a present offset of 1, delta is 3 and
// indices 9 to 12 are read.
void moveDataInBregs(int32_t didx, int32_t n, uint16_t* destination, int32_t lastOffset)
{
    int32_t delta = (rd(DEMUX_AGLSB, didx) & 31) - lastOffset;
    if (delta < 0)
        delta += 32;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = i + 16 - n - delta;
        // The sample has already been shifted out of the bank. A null sample takes its place, so
        // the ones after it keep their position in time: n = 15 with delta 3 gives two nulls, then
        // indices 0 to 12.
        if (k < 0) {
            if (fifoDbg == 9 && rollDebug)
                logMsg("ERROR bregIndex= %ld, deltaOffset= %ld,\n                                      samplesInBregsToMove= %ld\n",
                       k, delta, n);
            destination[i] = kNullSample;
        } else {
            destination[i] = static_cast<uint16_t>(rd(DEMUX_BREG, didx, k));
        }
    }
}

// Writes the channel's batch behind the record and returns the bytes that were not copied, which
// updateInfoThenRoll takes off the advance.
int32_t moveAcqRoll(int32_t ch)
{
    RollInfo& ri = rollInfo[ch];
    WfmFacade* slot = ri.wfmHdrPtr;
    const uint32_t pre = slot->getCurvePreChargeOffsetInBytes();
    // The slide comes before the destination is computed, since it changes the post-charge offset
    // the destination is built from.
    if (pre >= static_cast<uint32_t>(kSlideBytes)) {
        rollData(slot, kSlideBytes, static_cast<int32_t>(pre - kSlideBytes) / bytesPerSample);
        updateCurveWfmHdr(slot, 0, kSlideBytes);
    }
    const int32_t n = ri.minSamplesToMove;
    auto* destination = reinterpret_cast<int16_t*>(curveStart(slot) + slot->getPostChargeStartOffsetInBytes() +
                                                   postChargeSizeInBytes - trigPosOffsetInBytes);
    int32_t result = 0;
    if (rollFastSampling != 0) {
        if (rollUsesFifo() == 1)
            readDataInFifoToSlot(ch, destination, n);
        else
            dmaAcqMemData(ri.didx, ri.dmaStart, n, destination);
    } else if (n <= 15) {
        moveDataInBregs(ri.didx, n, reinterpret_cast<uint16_t*>(destination), ri.lastOffset);
    } else {
        // A slow batch of 16 or more is not read from the registers. Its full size is reported as
        // not copied: n = 20 returns 40 bytes.
        result = n * bytesPerSample;
    }
    if (hiRes())
        scaleHiResWaveform(destination, n, tSetup.hiResScale);
    return result;
}

void updateInfoThenRoll(int32_t ch, int32_t notCopied)
{
    RollInfo& ri = rollInfo[ch];
    const int32_t n = ri.minSamplesToMove;
    int32_t bytes = n * bytesPerSample;
    // The sample address wraps at 0x80000, which is 0x4000 groups of 32: 0x7FFF0 plus 0x20 becomes
    // 0x10.
    ri.dmaStart += static_cast<uint32_t>(n);
    if (ri.dmaStart > 0x7FFFF)
        ri.dmaStart -= 0x80000;
    // In hi-res the count was halved, so at 2 bytes per sample the byte count equals the raw
    // samples: 160 raw give n = 80, 160 bytes and an advance of 5 groups.
    ri.lastAg += static_cast<uint32_t>(hiRes() ? bytes >> 5 : n >> 5);
    if (ri.lastAg >= ri.agStop)
        ri.lastAg -= 0x4000;
    // With 100 points missing and a batch of 130, rollUnfillsInWfm is -30, and the header advances
    // by 260 - 60 = 200 bytes, ending on the full record.
    if (acqSetup.singleSequence != 0 && rollUnfillsInWfm < 0) {
        // Only the samples that complete the record advance it.
        bytes += rollUnfillsInWfm * bytesPerSample;
        if (bytes < 0)
            bytes = 0;
    }
    updateCurveWfmHdr(ri.wfmHdrPtr, bytes, notCopied);
    // On the FIFO path the copy task polls, so the interrupt stays off. Otherwise demultiplexer 2
    // is enabled here, and setCopiedToSlot enables all four after the cycle.
    if (rollUsesFifo() != 1)
        enablePtAvailIntrFromDemux(2);
}

// The move is evaluated as an argument and so runs first: the samples must land at the old
// post-charge offset before the header advances past them.
void moveAcqThenRoll(int32_t ch) { updateInfoThenRoll(ch, moveAcqRoll(ch)); }

// The copy task counts from its own baseline, apart from the one in rollInfo that the executor's
// counting uses.
void initRollAcqInfo()
{
    for (int32_t ch = 0; ch < 4; ++ch) {
        rollAcqInfo[ch].lastAgAndOffset = static_cast<int32_t>(rollInfo[ch].agStart * 32u);
        rollAcqInfo[ch].currentOffset = 0;
        rollAcqInfo[ch].newSamples = 0;
    }
}

void initRollFifoInfo()
{
    rollFifoInfo.minSamplesToMove = 0;
    rollFifoInfo.rollResolutionInSamples = rollResolutionInSamples;
    rollFifoInfo.totalSamplesMoved = 0;
    rollFifoInfo.readStartIndex = 0;
    rollFifoInfo.samplesInBucket = 0;
    rollFifoInfo.writeStartIndex = 0;
    rollFifoInfo.writeCurrentIndex = 0;
    // Stored last and with release, so whoever sees the bucket as free also sees the reset
    // indices.
    rollFifoInfo.copiedToSlot.store(1, std::memory_order_release);
}

int32_t updateRollAcqInfoForChannelReading(int32_t ch, uint32_t v)
{
    RollAcqInfo& ai = rollAcqInfo[ch];
    int32_t n = static_cast<int32_t>(v) - ai.lastAgAndOffset;
    ai.lastAgAndOffset = static_cast<int32_t>(v);
    ai.currentOffset = static_cast<int32_t>(v & 31);
    if (hiRes())
        n >>= 1;
    if (n < 0)
        n += hiRes() ? 16 : 32;
    ai.newSamples = n;
    return n;
}

// Takes a fresh reading per acquired channel and moves its baseline, so the result must be used at
// once: a second call counts from the new readings. A negative count is left out of the minimum.
int32_t getMinSamplesForAllChannels()
{
    int32_t m = static_cast<int32_t>(acqQlen);
    for (int32_t ch = 0; ch < 4; ++ch) {
        if (rollInfo[ch].didx <= 0)
            continue;
        const int32_t n = updateRollAcqInfoForChannelReading(ch, readAg(rollInfo[ch].didx));
        if (n >= 0 && n < m)
            m = n;
    }
    return m == static_cast<int32_t>(acqQlen) ? 0 : m;
}

// The channels share one start index, and writeCurrentIndex advances once after the loop, which
// keeps their samples aligned.
void moveDataInBregsToFifo(int32_t n)
{
    const int32_t at = rollFifoInfo.writeCurrentIndex.load(std::memory_order_relaxed);
    for (int32_t ch = 0; ch < 4; ++ch)
        if (rollInfo[ch].didx > 0)
            moveDataInBregs(rollInfo[ch].didx, n, &rollFifo[ch][at], rollAcqInfo[ch].currentOffset);
    rollFifoInfo.writeCurrentIndex.store(at + n, std::memory_order_relaxed);
}

// Adds n samples to the bucket being filled and returns true when it was handed over. With a
// resolution of 40 and polls of 12, the totals 12, 24 and 36 only collect; at 48 the bucket is
// published and filling goes on in the next part.
bool rollFifoTake(int32_t n)
{
    rollFifoInfo.minSamplesToMove = n;
    if (n <= 0)
        return false;
    const int32_t total = rollFifoInfo.totalSamplesMoved.load(std::memory_order_relaxed) + n;
    rollFifoInfo.totalSamplesMoved.store(total, std::memory_order_relaxed);
    // Checked before the write, so a bucket never grows into its neighbour. Reaching the limit
    // drops what was collected, including this poll's samples, and marks the bucket as free.
    if (total >= fifoLen) {
        if (fifoDbg == 9 && rollDebug) {
            logMsg("writeBregsDataToFifo:ABORT THIS FIFO. IT WILL BE CLOBBERED!!\n");
            logMsg("fifoLen= %ld, rollFifoInfo.totalSamplesMoved= %ld\n", fifoLen, total);
        }
        initRollFifoInfo();
        return false;
    }
    moveDataInBregsToFifo(n);
    // Compares with the global, not the copy in rollFifoInfo, so a change from the shell acts at
    // the next poll.
    if (total <= rollResolutionInSamples)
        return false;
    // The executor has not taken the previous bucket yet. The samples stay in the current one,
    // which keeps growing and is offered again at the next poll that brings samples.
    if (rollFifoInfo.copiedToSlot.load(std::memory_order_acquire) == 0) {
        if (fifoDbg == 9 && rollDebug)
            logMsg("WATCH!!bucket is full.writeCurrentIndex= %ld, writeStartIndex= %ld fifoLen=%ld\n",
                   rollFifoInfo.writeCurrentIndex.load(), rollFifoInfo.writeStartIndex.load(), fifoLen);
        return false;
    }
    const int32_t writeStart = rollFifoInfo.writeStartIndex.load(std::memory_order_relaxed);
    rollFifoInfo.samplesInBucket.store(total, std::memory_order_relaxed);
    rollFifoInfo.totalSamplesMoved.store(0, std::memory_order_relaxed);
    rollFifoInfo.readStartIndex.store(writeStart, std::memory_order_relaxed);
    // With fifoLen 4096 the start alternates between 0 and 4096, so new samples go to one half
    // while the executor reads the other.
    const int32_t next = (writeStart + fifoLen) & 0x1FFF;
    rollFifoInfo.writeStartIndex.store(next, std::memory_order_relaxed);
    rollFifoInfo.writeCurrentIndex.store(next, std::memory_order_relaxed);
    // Release: the bucket's samples and its description are visible before the take-over.
    rollFifoInfo.copiedToSlot.store(0, std::memory_order_release);
    sendSdlSignalPtAvail();
    return true;
}

void writeBregsDataToFifo() { rollFifoTake(getMinSamplesForAllChannels()); }

// The enables run with interrupts locked out: the handler (a thread beside the tasks
// here) then switches the interrupts off and signals as one step against them, as
// interrupt level does on the board.
void enablePtAvailIntrFromDemux(int32_t didx)
{
    const int key = intLock();
    wr(DEMUX_PTAVAIL_INTEN, didx, 1);
    intUnlock(key);
}

void enablePtAvailIntrFromAllDemuxs()
{
    const int key = intLock();
    for (int32_t didx = 1; didx <= 4; ++didx)
        wr(DEMUX_PTAVAIL_INTEN, didx, 1);
    intUnlock(key);
}

// Clears the pending request as well as the enable, so that an old point does not raise the
// interrupt when it is enabled again.
void disablePtAvailIntrFromDemux(int32_t didx)
{
    wr(DEMUX_PTAVAIL_INT, didx, 1);
    wr(DEMUX_PTAVAIL_INTEN, didx, 0);
}

void disablePtAvailIntrFromAllDemuxs()
{
    for (int32_t didx = 1; didx <= 4; ++didx)
        disablePtAvailIntrFromDemux(didx);
}

void ptAvailIntrHdlr()
{
    // Off before the signal: interrupt level here is a thread beside the tasks, and an
    // executor that took the signal and enabled the interrupts again after its moves
    // must not have them switched off behind it.
    disablePtAvailIntrFromAllDemuxs();
    sendSdlSignalPtAvail();
    // logMsg hands the text to the logging task, which makes it usable at interrupt level where
    // printf is not. Both debug variables must be set.
    if (interruptDbg != 0 && rollDebug != 0)
        for (int32_t didx = 1; didx <= 4; ++didx)
            logMsg(" demux didx= %ld, STATUS = 0x%lx, INT_REG=0x%lx\n", didx, rd(DEMUX_STATUS, didx),
                   rd(DEMUX_INT_REG, didx));
}

// Prints without a lock, so the values may stem from different moments of a running roll. The
// value labelled currentAgAndOffset is lastAgAndOffset, and the last three quantities are constant
// zeros.
void dumpRollInfo()
{
    for (int32_t ch = 0; ch < 4; ++ch) {
        const RollInfo& ri = rollInfo[ch];
        std::printf("===========================\n");
        std::printf("channel= %ld,didx=0x%lx wfmHdrPtr=0x%lx\n", static_cast<long>(ch), static_cast<long>(ri.didx),
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(ri.wfmHdrPtr)));
        std::printf("===========================\n");
        std::printf("   currentAg=0x%lx, currentAgAndOffset=0x%lx\n", static_cast<unsigned long>(ri.currentAg),
                    static_cast<unsigned long>(static_cast<uint32_t>(ri.lastAgAndOffset)));
        std::printf("   lastAg=0x%lx, lastOffset=0x%lx\n", static_cast<unsigned long>(ri.lastAg),
                    static_cast<unsigned long>(static_cast<uint32_t>(ri.lastOffset)));
        std::printf("   sampleToMove=%ld, minSamplesToMove=%ld\n", static_cast<long>(ri.samplesToMove),
                    static_cast<long>(ri.minSamplesToMove));
        std::printf("   dmaStart=0x%lx, totalSamplesInBregsMoved= %ld\n", static_cast<unsigned long>(ri.dmaStart), 0L);
        std::printf("   rollMarkerOffset= 0x%lx, extraForRoll=0x%lx\n", 0UL, 0UL);
    }
}

// Loads the fields one by one; while the copy task runs, the lines need not describe the same
// bucket.
void dumpRollFifoInfo()
{
    logMsg("dumpRollFifoInfo\n");
    logMsg("rollFifoInfo.copiedToSlot= 0x%lx\n", rollFifoInfo.copiedToSlot.load());
    logMsg("rollFifoInfo.minSamplesToMove= 0x%lx\n", rollFifoInfo.minSamplesToMove.load());
    logMsg("rollFifoInfo.rollResolutionInSamples= 0x%lx\n", rollFifoInfo.rollResolutionInSamples.load());
    logMsg("rollFifoInfo.totalSamplesMoved= 0x%lx\n", rollFifoInfo.totalSamplesMoved.load());
    logMsg("rollFifoInfo.readStartIndex= 0x%lx\n", rollFifoInfo.readStartIndex.load());
    logMsg("rollFifoInfo.samplesInBucket= 0x%lx\n", rollFifoInfo.samplesInBucket.load());
    logMsg("rollFifoInfo.writeStartIndex= 0x%lx\n", rollFifoInfo.writeStartIndex.load());
    logMsg("rollFifoInfo.writeCurrentIndex= 0x%lx\n", rollFifoInfo.writeCurrentIndex.load());
}

SHELL_FUNC(dumpRollInfo);
SHELL_FUNC(dumpRollFifoInfo);
SHELL_VAR(sampleInterval_fastRoll);
SHELL_VAR(enableFifo);
SHELL_VAR(fifoLen);
SHELL_VAR(rollResolutionInSamples);
SHELL_VAR(rollFactor);
SHELL_VAR(copyBregsTaskPriority);
SHELL_VAR(rollMemSizeInBytes);
SHELL_VAR(rollUnfillsInWfm);
SHELL_VAR(rollDebug);
SHELL_VAR(fifoDbg);
SHELL_VAR(interruptDbg);
