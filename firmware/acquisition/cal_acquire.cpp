/*
 * Runs single acquisitions for calibration and reads their records back, reducing them to mean
 * levels per A/D converter or to a channel's peak-to-peak range. A caller acquires first and then
 * fetches the channels it wants, while the timebase setup still describes that acquisition. The
 * mean path repeats this under two input configurations and accumulates into one shared array,
 * which the mask queries read afterwards. The number of acquisitions averaged is the largest
 * request among the registered tasks. The digitizer's calibrations reach the forced acquisition
 * and the record read through function pointers set during static initialization.
 */
#include "acquisition/cal_acquire.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "acquisition/acq_dma.h"
#include "acquisition/acq_engine.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/hires_scale.h"
#include "acquisition/start_sample.h"
#include "digitizer/demux_numbering.h"
#include "digitizer/dig_cal_services.h"
#include "digitizer/dig_queue.h"
#include "digitizer/track_hold.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "waveform/wfm_access.h"

// The row is the digitizer index and the columns are its two converters as mask bits; row 0
// contributes no bits. The next table names the same converters by bit number, so the two must
// stay in step: row 1 holds 0x04 and 0x08 here, 2 and 3 there.
const int32_t digAtoDCrossRef[5][2] = {{0, 0}, {0x04, 0x08}, {0x01, 0x02}, {0x40, 0x80}, {0x10, 0x20}};
const int16_t digAtoDCrossRefIndex[5][2] = {{0, 0}, {2, 3}, {0, 1}, {6, 7}, {4, 5}};

// Holds running sums while calAcqMeanValues works and means in divisions once it has returned 0.
// After a failure the sums are partial and must not be read as means.
double meanDivs[CAL_ATOD_COUNT];
int32_t maxAvgCalAcquire = 1;
// Indexed by pass. The same pass number picks the column of digAtoDCrossRefIndex, so the order of
// these two values decides which converter a reading is credited to.
int16_t inputConfig[2] = {3, 0};
int32_t calAvgDebug = 0;
// Null until a task first asks for averaging, and freed again when the last request is withdrawn.
// Use it only with requesterLock held.
CalAvgRequesters* calAvgRequesters = nullptr;

namespace {

constexpr int32_t kMisc3Norm = 0;
constexpr int32_t kMisc3Fedge = 1;
constexpr int32_t kForceTrig = 1;
constexpr int32_t kDigOffsetMid = 0x800;
constexpr int32_t kDigOffsetMoved = 0xA00;
constexpr double kCrossTalkLimit = 0.2;   // divisions
constexpr int kConnectionKeys = 25;

// Several calibration and shell tasks register at once.
std::mutex requesterLock;

// A record of the calling task: the transfer buffers belong to whichever task
// transfers next, so samples are copied here before the transfer lock is released.
// Allocated once per task that reads a record.
int16_t* taskRecordStorage()
{
    // The next read by the same task overwrites this array, so a caller that needs two records at
    // once must supply its own buffer for one of them.
    thread_local int16_t storage[CAL_TRANSFER_POINTS];
    return storage;
}

int64_t elapsedMs(const timespec& t0, const timespec& t1)
{
    // The nanosecond part may be negative and is made good by the seconds. From 1.9 s to 2.1 s it
    // gives -800 + 1000 = 200 ms.
    return (t1.tv_nsec - t0.tv_nsec) / 1000000 + 1000 * static_cast<int64_t>(t1.tv_sec - t0.tv_sec);
}

// Number of digitizers in a map, up to its first empty entry.
int mapLength(const int32_t map[4])
{
    int n = 0;
    while (n < 4 && map[n] != 0)
        ++n;
    return n;
}

int32_t atoDMaskOfMap(const int32_t map[4])
{
    // Both converters of each mapped digitizer are included, so a single digitizer of index 3
    // gives 0x40 | 0x80 = 0xC0. An empty map gives 0.
    int32_t mask = 0;
    for (int j = 0; j < mapLength(map); ++j) {
        const int32_t index = xlateDigIdToIndex(map[j]);
        mask |= digAtoDCrossRef[index][0] | digAtoDCrossRef[index][1];
    }
    return mask;
}

void writeInputConfig(int32_t value) { raxWrite(demuxRegister(DEMUX_INPUTCONFIG), 0, 0, value, nullptr); }

void setDigOffset(int element, int32_t value) { raxWrite(dacRegister(DAC_DigOffset), 0, element, value, nullptr); }

}  // namespace

// ---- Acquisitions ----

void setFedgeTriggerSrc() { raxWrite(btlRegister(BTL_MISC3), 0, 0, kMisc3Fedge, nullptr); }

void setNormalTriggerSrc() { raxWrite(btlRegister(BTL_MISC3), 0, 0, kMisc3Norm, nullptr); }

// Returns 0 when the acquisition is done and -1 when the time limit passes first. With force set,
// the trigger source is switched before the acquisition is enabled and put back on either outcome,
// so a timeout does not leave the forced source selected.
int32_t calAcquire(int32_t force, int32_t timeLimitMs)
{
    if (force)
        setFedgeTriggerSrc();
    startAcqEnable();
    timespec t0{};
    clock_gettime(CLOCK_REALTIME, &t0);
    int32_t result = 0;
    // Polled without a pause: the calibrations wait for nothing else.
    while (checkDemuxForAcqDn(tSetup.trigDemuxIndex[0]) != 0) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const int64_t elapsed = elapsedMs(t0, now);
        // The forced trigger is written on every poll until the record is done, not just once
        // after enabling.
        if (force)
            raxWrite(gtlRegister(GTL_FTRIGREG), 0, 0, kForceTrig, nullptr);
        if (elapsed > timeLimitMs) {
            result = -1;
            break;
        }
    }
    if (force)
        setNormalTriggerSrc();
    return result;
}

// Waits for a trigger from the normal source, so with no signal it fails after about a second.
int32_t calAcqTrigger() { return calAcquire(0, 1000); }

int32_t calAcqForceTrigger()
{
    // A timeout is retried once, so the caller may be held for about two seconds before it sees
    // -1.
    int32_t result = calAcquire(1, 1000);
    if (result == -1)
        result = calAcquire(1, 1000);
    return result;
}

// Fetches the last acquisition's record for one channel. The result is the caller's buffer, or the
// task's own storage when buffer is null, and must not be freed by the caller on account of this
// call. It is null when the channel has no digitizer, the record is too long for the task storage,
// or the transfer comes up short.
int16_t* calGetWfmFromChan(int32_t chan, int32_t connection, int32_t ratio, int32_t align, int16_t* buffer)
{
    AcqTrigPosRecord record{};
    trigHwRead(0, &record);
    int32_t map[4] = {0, 0, 0, 0};
    genDigMapping(connection, chan, map);
    if (map[0] == 0) {
        SYS_logMsg("calGetWfmFromChan(chan=%ld) CHANNEL NOT SOURCED\n", static_cast<long>(chan));
        return nullptr;
    }
    const int32_t points = tSetup.acqRecordPoints;
    // The task's own storage takes only what the transfer buffer would have held. A
    // record length set meanwhile (a recall during an autoset) fails the step, not
    // the task.
    if (buffer == nullptr && points > CAL_TRANSFER_POINTS) {
        SYS_logMsg("calGetWfmFromChan(chan=%ld): %ld points do not fit the transfer buffer\n",
                   static_cast<long>(chan), static_cast<long>(points));
        return nullptr;
    }

    double fraction = 0.0;
    const int32_t s = relativeStartSampleFind(&record, 0, &fraction, 0, 0.0);
    // The start position is scaled by ratio before the fraction is dropped. With s = 100, fraction
    // = 0.5 and ratio = 4 the address is 402; align 1 then rounds it down to a multiple of 256,
    // giving 256, while other align values leave it alone.
    const double x = (s + fraction) * ratio;
    auto address = static_cast<int32_t>(x);
    if (align == 1)
        address &= ~0xFF;

    // From here on, each exit must stop the transfer and restore this flag, in that order, as both
    // returns below do.
    const int32_t savedPseudo = pseudo_acq_dma;
    pseudo_acq_dma = 1;
    digQueueStartStopRegisters(15, record.frameStart, record.frameStop);
    // A setup value of 0 counts as one byte per point, which keeps the divisions below defined. At
    // two bytes per point, address 402 becomes point 201.
    const int32_t bytesPerPoint = tSetup.bytesPerPoint != 0 ? tSetup.bytesPerPoint : 1;
    int16_t* samples = buffer;
    int32_t transferred = 0;
    // A supplied buffer is filled directly and without a length check, so it must have room for
    // acqRecordPoints samples.
    if (buffer != nullptr) {
        acqWfmDmaSetup(ACQDMA_DIRECT, 0, 0, address / bytesPerPoint, points, map);
        transferred = acqWfmDmaGet(buffer);
    } else {
        acqWfmDmaSetup(ACQDMA_DOUBLE_BUFFERED, 0, 0, address / bytesPerPoint, points, map);
        uint16_t* piece = nullptr;
        transferred = acqWfmDmaGet(&piece);
        samples = taskRecordStorage();
        // Bounded by the requested points as well as by what arrived. Because points was checked
        // against the storage size above, the copy cannot run past it, and a null piece copies
        // nothing.
        for (int32_t k = 0; piece != nullptr && k < transferred && k < points; ++k)
            samples[k] = static_cast<int16_t>(piece[k]);
    }
    if (transferred != points) {
        // The transfer was abandoned (its data port gave nothing): the record is not
        // this acquisition's, and the calibration step fails instead of the task.
        acqWfmDmaStop();
        pseudo_acq_dma = savedPseudo;
        SYS_logMsg("calGetWfmFromChan(chan=%ld): %ld of %ld points transferred\n", static_cast<long>(chan),
                   static_cast<long>(transferred), static_cast<long>(points));
        return nullptr;
    }
    // Scales in place, which is why the samples must already be in the caller's buffer or the
    // task's copy and not in the shared transfer buffer.
    if (tSetup.hiResScale != 0)
        scaleHiResWaveform(samples, points, tSetup.hiResScale);
    acqWfmDmaStop();
    pseudo_acq_dma = savedPseudo;
    return samples;
}

// ---- Means ----

double getMeanDivs(const int16_t* samples, int32_t count)
{
    int32_t sum = 0;
    for (int32_t k = 0; k < count; ++k)
        sum += samples[k];
    // The conversion to double comes before the division, so codes 1 and 2 average to 1.5 and not
    // 1. The count must not be 0.
    return static_cast<double>(sum) / count / CAL_CODES_PER_DIVISION;
}

// Adds one reading per channel to meanDivs for the given pass. If a channel fails, those read
// before it remain added, so the caller has to give up the whole run, as calAcqMeanValues does.
int32_t calReadMeanValues(int32_t pass)
{
    const int32_t points = tSetup.acqRecordPoints;
    int16_t* heap = nullptr;
    int16_t* buffer = taskRecordStorage();
    // A null buffer would make calGetWfmFromChan refuse a record this long, so a heap buffer sized
    // for the full record is passed instead.
    if (points > CAL_TRANSFER_POINTS) {
        heap = static_cast<int16_t*>(std::malloc(2 * static_cast<size_t>(points)));
        SYS_ASSERT(heap != nullptr);
        buffer = heap;
    }
    int32_t result = 0;
    for (int32_t channel = 0; channel < 4; ++channel) {
        const int16_t* samples = calGetWfmFromChan(channel, 0, 1, 1, buffer);
        if (samples == nullptr) {
            result = -1;
            break;
        }
        int32_t map[4] = {0, 0, 0, 0};
        genDigMapping(0, channel, map);
        const int32_t index = xlateDigIdToIndex(map[0]);
        // Only the first digitizer in the channel's map is credited. For digitizer index 2 in pass
        // 1 the table gives 1, so the mean is added to meanDivs[1].
        meanDivs[digAtoDCrossRefIndex[index][pass]] += getMeanDivs(samples, points);
    }
    std::free(heap);
    return result;
}

void meanDivsReset()
{
    for (double& m : meanDivs)
        m = 0.0;
}

void meanDivsAvg(int32_t count)
{
    // Turns the sums into means in place, so it may run only once for each accumulation.
    SYS_ASSERT(count != 0);
    for (double& m : meanDivs)
        m /= count;
}

int32_t calAcqMeanValues()
{
    meanDivsReset();
    // The input configuration is saved before the first pass changes it, and each exit below
    // writes it back.
    const int32_t saved = raxRead(demuxRegister(DEMUX_INPUTCONFIG), 2, 0);
    for (int32_t pass = 0; pass < 2; ++pass) {
        writeInputConfig(inputConfig[pass]);
        for (int32_t n = 0; n < maxAvgCalAcquire; ++n) {
            if (calAcquire(1, 1000) == -1) {
                SYS_logMsg("calAcqMeanValues():Acq Failure\n");
                writeInputConfig(saved);
                return -1;
            }
            if (calReadMeanValues(pass) == -1) {
                SYS_logMsg("calAcqMeanValues():Wfm Read Failure\n");
                writeInputConfig(saved);
                return -1;
            }
        }
    }
    writeInputConfig(saved);
    // The divisor is the count for one pass, since the two passes credit different converters.
    // With maxAvgCalAcquire at 4, eight acquisitions run, but each sum is divided by 4.
    meanDivsAvg(maxAvgCalAcquire);
    return 0;
}

int32_t calAcqMeanValuesRetried(int32_t tries, void (*onFailure)(void* context), void* context)
{
    // The callback runs after every failed try, the last one included. With tries at 0 or below
    // nothing is acquired and the result is -1.
    for (int32_t n = 0; n < tries; ++n) {
        if (calAcqMeanValues() != -1)
            return 0;
        if (onFailure != nullptr)
            onFailure(context);
    }
    return -1;
}

// Averages the chosen converters with equal weight: mask 0x0C gives the mean of meanDivs[2] and
// meanDivs[3]. A mask that selects none gives 0.0, which cannot be told from a true zero mean.
double calGetMeanFromAtoD(int32_t mask)
{
    double sum = 0.0;
    int n = 0;
    for (int i = 0; i < CAL_ATOD_COUNT; ++i) {
        if (mask & (1 << i)) {
            sum += meanDivs[i];
            ++n;
        }
    }
    return n == 0 ? 0.0 : sum / n;
}

// ---- Channels and A/D converters ----

int32_t calGetAtoDforChan(int32_t chan)
{
    int32_t map[4] = {0, 0, 0, 0};
    genDigMapping(returnConnectionMode(), chan, map);
    // An unsourced channel is only logged; the caller then receives mask 0.
    if (map[0] == 0)
        SYS_logMsg("calGetAtoDforChan(chan=%ld) CHANNEL NOT SOURCED\n", static_cast<long>(chan));
    return atoDMaskOfMap(map);
}

// Searches upwards, so when several channels share a converter the lowest channel number is
// returned. Any common bit is a match, while a mask of 0 matches nothing and ends in the
// assertion.
int32_t calGetChanforAtoD(int32_t mask)
{
    const int32_t connection = returnConnectionMode();
    for (int32_t channel = 0; channel < 4; ++channel) {
        int32_t map[4] = {0, 0, 0, 0};
        genDigMapping(connection, channel, map);
        if (atoDMaskOfMap(map) & mask)
            return channel;
    }
    SYS_logMsg("calGetChanforAtoD(AtoDmask=%ld) NOT LEGAL\n", static_cast<long>(mask));
    SYS_ASSERT(0);
    return -1;
}

// ---- Peak to peak ----

namespace {

// The extremes of the header's curve, read no further than `count` samples: the
// header may describe a longer record than the one just transferred (settings
// changing beside an autoset), and the samples beyond it are not this record's.
int32_t computePkPk(int32_t chan, const int16_t* samples, uint32_t count, float* min, float* max)
{
    const WfmFacade* h = acqLocalWfmHeader[chan].header;
    // Byte offsets are rounded down to even and halved into sample indices, so byte 101 becomes
    // sample 50. The post-charge start is the exclusive end of the curve.
    const uint32_t first = (wfmGetCurveDataOffsetInBytes(h) & ~1u) / 2;
    const uint32_t end = std::min((wfmGetPostChargeStartOffsetInBytes(h) & ~1u) / 2, count);
    // An empty range is rejected here, leaving *min and *max unwritten; the assertion after the
    // loop relies on at least one sample having been seen.
    if (first >= end) {
        SYS_logMsg("acqComputePkPk(chan=%ld): the header's curve lies outside the record\n",
                   static_cast<long>(chan));
        return CAL_PKPK_NO_ACQ;
    }
    // The limits start crossed over, so the first sample sets both of them.
    int32_t lo = 32767;
    int32_t hi = -32768;
    for (uint32_t k = first; k < end; ++k) {
        if (samples[k] < lo)
            lo = samples[k];
        if (samples[k] > hi)
            hi = samples[k];
    }
    SYS_ASSERT(lo <= hi);
    int32_t flags = 0;
    // Each flag also covers the code next to the end of the 16-bit range: -32768 and -32767 both
    // count as under, 32766 and 32767 as over. One record can set both flags.
    if (lo <= -32767)
        flags |= CAL_PKPK_UNDER;
    if (hi >= 32766)
        flags |= CAL_PKPK_OVER;
    // The search runs on raw codes and only the two extremes are converted. With scale 0.001 and
    // offset 0.1, code 200 becomes 0.3.
    const double scale = wfmGetExplicitDimensionScale(h, 0, 0);
    const double offset = wfmGetExplicitDimensionOffset(h, 0, 0);
    *min = static_cast<float>(lo * scale + offset);
    *max = static_cast<float>(hi * scale + offset);
    return flags;
}

}  // namespace

int32_t acqComputePkPk(int32_t chan, const int16_t* samples, float* min, float* max)
{
    // With this count only the header limits the reading, so the caller must be sure that samples
    // holds the whole curve the header describes.
    return computePkPk(chan, samples, UINT32_MAX, min, max);
}

int32_t acqPeakToPeak(int32_t chan, float* min, float* max)
{
    // Tries up to three acquisitions and stops at the first that completes. A failed record read
    // afterwards is not retried.
    int32_t acquired = -1;
    for (int attempt = 0; attempt < 3 && acquired != 0; ++attempt) {
        acquired = calAcquire(1, 1000);
        if (acquired != 0)
            SYS_logMsg("acqPeakToPeak():Acq timeout warning\n");
    }
    if (acquired != 0) {
        SYS_logMsg("acqPeakToPeak():Acq Failure\n");
        return CAL_PKPK_NO_ACQ;
    }
    const int16_t* samples = calGetWfmFromChan(chan, returnConnectionMode(), tSetup.ilvRatio, 2, nullptr);
    if (samples == nullptr) {
        SYS_logMsg("acqPeakToPeak():Acq Failure\n");
        return CAL_PKPK_NO_ACQ;
    }
    // Clamping at 0 keeps a negative point count from turning into a huge unsigned limit.
    return computePkPk(chan, samples, static_cast<uint32_t>(std::max(tSetup.acqRecordPoints, 0)), min, max);
}

// ---- Averaging requests ----

void calAcqSetAverages(int32_t minAverageRequest)
{
    // Each task owns one slot, so a repeated call replaces its earlier request instead of adding
    // another.
    SYS_ASSERT(minAverageRequest > 0);
    const TASK_ID self = taskIdSelf();
    bool full = false;
    {
        std::lock_guard<std::mutex> hold(requesterLock);
        if (calAvgRequesters == nullptr) {
            calAvgRequesters = static_cast<CalAvgRequesters*>(std::malloc(sizeof(CalAvgRequesters)));
            SYS_ASSERT(calAvgRequesters != nullptr);
            calAvgRequesters->count = 0;
            for (int i = 0; i < CAL_AVG_REQUESTERS; ++i) {
                calAvgRequesters->taskIds[i] = 0;
                calAvgRequesters->averages[i] = 1;
            }
            if (calAvgDebug)
                SYS_logMsg("acqAvg malloc avg= %ld\n", static_cast<long>(minAverageRequest));
        }
        CalAvgRequesters& r = *calAvgRequesters;
        const auto request = static_cast<uint32_t>(minAverageRequest);
        int emptyIdx = -1;
        bool found = false;
        uint32_t largest = request;
        // The scan goes on after an empty slot is found, because the task's own entry may lie
        // beyond a slot that another task has given up. Stopping early could register the task
        // twice.
        for (int i = 0; i < CAL_AVG_REQUESTERS; ++i) {
            if (r.taskIds[i] == self) {
                r.averages[i] = request;
                found = true;
            } else if (r.taskIds[i] == 0 && emptyIdx == -1) {
                emptyIdx = i;
            }
            // The task's own slot is already updated here, so lowering a request can lower the
            // result. If the requests are 4 and 16 and the second task now asks for 2, the largest
            // becomes 4.
            if (r.averages[i] > largest)
                largest = r.averages[i];
        }
        if (!found) {
            full = emptyIdx == -1;
            if (!full) {
                r.taskIds[emptyIdx] = self;
                r.averages[emptyIdx] = request;
                ++r.count;
            }
        }
        // With no slot left, the averaging count in force stays as it was.
        if (!full) {
            if (calAvgDebug && static_cast<int32_t>(largest) != maxAvgCalAcquire)
                SYS_logMsg("acqAvg IDcount=%2ld,  avg=%ld\n", static_cast<long>(r.count), static_cast<long>(largest));
            maxAvgCalAcquire = static_cast<int32_t>(largest);
        }
    }
    // Outside the lock: a failed assertion suspends this task, the others go on.
    SYS_ASSERT(!full);
}

void calAcqClrAverages()
{
    bool empty = false;
    {
        // The assertion on a bad count waits until this lock is released, so the suspended task
        // does not hold it against the others.
        std::lock_guard<std::mutex> hold(requesterLock);
        if (calAvgRequesters == nullptr)
            return;
        CalAvgRequesters& r = *calAvgRequesters;
        empty = r.count <= 0;
        if (!empty) {
            const TASK_ID self = taskIdSelf();
            for (int i = 0; i < CAL_AVG_REQUESTERS; ++i) {
                if (r.taskIds[i] == self) {
                    r.taskIds[i] = 0;
                    r.averages[i] = 1;
                }
            }
            --r.count;
            // When the count reaches 0, averaging falls back to a single acquisition and the table
            // is freed; the next request allocates a new one.
            if (r.count == 0) {
                maxAvgCalAcquire = 1;
                std::free(calAvgRequesters);
                calAvgRequesters = nullptr;
                if (calAvgDebug)
                    SYS_logMsg("acqAvg free avg= %ld\n", 1L);
                return;
            }
            // Released slots hold 1 and so cannot raise the maximum. If requests of 4 and 16 stood
            // and the second is withdrawn, the result is 4.
            uint32_t largest = 1;
            for (uint32_t a : r.averages)
                if (a > largest)
                    largest = a;
            maxAvgCalAcquire = static_cast<int32_t>(largest);
        }
    }
    SYS_ASSERT(!empty);
}

// ---- Shell reports ----

void testAcqPeakToPeak(int32_t chan)
{
    // Preset because a failed measurement writes neither value; the report then shows zeros beside
    // the status.
    float min = 0.0f;
    float max = 0.0f;
    const int32_t status = acqPeakToPeak(chan, &min, &max);
    std::printf("Chan(%d) min = %1.3g, max=%1.3g,  status=%ld\n", static_cast<int>(chan), static_cast<double>(min),
                static_cast<double>(max), static_cast<long>(status));
}

void testCalAcqMeanValues()
{
    // For each connection key, takes reference means with all offsets at mid scale, then moves one
    // offset at a time and prints the converters whose mean shifted by more than 0.2 divisions. An
    // asterisk marks a converter other than the one moved. The track-and-hold mode is left at the
    // last key.
    double reference[CAL_ATOD_COUNT];
    for (int32_t k = 0; k < kConnectionKeys; ++k) {
        std::printf("\nKEY(%ld)\n", static_cast<long>(k));
        setTrackHoldMode(k);
        for (int d = 0; d < CAL_ATOD_COUNT; ++d)
            setDigOffset(d, kDigOffsetMid);
        taskDelay(1);
        calAcqMeanValues();
        for (int i = 0; i < CAL_ATOD_COUNT; ++i)
            reference[i] = calGetMeanFromAtoD(1 << i);
        for (int d = 0; d < CAL_ATOD_COUNT; ++d) {
            setDigOffset(d, kDigOffsetMoved);
            taskDelay(1);
            calAcqMeanValues();
            // Put back before the next element is moved, so that each comparison against the
            // reference has only one offset displaced.
            setDigOffset(d, kDigOffsetMid);
            std::printf("DAC(%2ld) ", static_cast<long>(d));
            for (int i = 0; i < CAL_ATOD_COUNT; ++i) {
                const double diff = reference[i] - calGetMeanFromAtoD(1 << i);
                if (diff > kCrossTalkLimit || diff < -kCrossTalkLimit)
                    std::printf("[ %ld , %1.3f ]%s ", static_cast<long>(i), diff, i != d ? "*" : "");
            }
            std::printf("\n");
        }
    }
}

// The digitizer's calibrations acquire through these.
namespace {
// The constant exists for its initializer's side effect, which sets the pointers without a
// start-up call.
const bool calServicesRegistered = [] {
    digCalServices.forceTrigger = &calAcqForceTrigger;
    digCalServices.channelRecord = &calGetWfmFromChan;
    return true;
}();
}  // namespace

SHELL_FUNC(calAcquire);
SHELL_FUNC(calAcqTrigger);
SHELL_FUNC(calAcqForceTrigger);
SHELL_FUNC(calAcqMeanValues);
SHELL_FUNC(calGetAtoDforChan);
SHELL_FUNC(calGetChanforAtoD);
SHELL_FUNC(calAcqSetAverages);
SHELL_FUNC(calAcqClrAverages);
SHELL_FUNC(testAcqPeakToPeak);
SHELL_FUNC(testCalAcqMeanValues);
// A value set by hand lasts only until a task next registers or withdraws an averaging request,
// since both recompute it.
SHELL_VAR(maxAvgCalAcquire);
SHELL_VAR(calAvgDebug);
