/*
 * Interleaves repeated acquisitions into one record. moveETacqToSlot handles a pending reset
 * through moveETreset first; then, for an accepted frame, the trigger position yields a bin,
 * useETtriggerBin books it, and the mover for the acquisition mode drains the transfer into that
 * bin. The movers read the count that useETtriggerBin has just raised, so this order matters.
 * Channels share the limits, the reset state and the frame-use bits, and the first channel of a
 * set decides for the others. Completion is signalled through acqSetup.sequenceComplete, by bin
 * score or, for the database, by sample count.
 */
#include "acquisition/move_et_acq.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "acquisition/acq_dma.h"
#include "acquisition/acq_engine.h"
#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine_core.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/frame_checks.h"
#include "acquisition/move_acq.h"
#include "acquisition/move_zizir.h"
#include "acquisition/start_sample.h"
#include "acquisition/ti_limits.h"
#include "digitizer/acq_frames_report.h"
#include "digitizer/dig_queue.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "trigger/supervisor/trigger_status.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

namespace {

// Acquisition modes (acqMgr_acqMode enumerators) and the infinite persistence.
constexpr uint32_t DIGaverage = 0x0009C004;
constexpr uint32_t DIGenvelope = 0x000A0004;
constexpr uint32_t DIGwfmDB = 0x010F0004;
constexpr uint32_t DSYinfinite = 0x000C4004;

constexpr int16_t NULL_SAMPLE = -32768;
constexpr uint32_t CURVE_FILLED_FIELD = 0x03000000;   // bits 25-24
constexpr uint32_t CURVE_FILLED = 0x01000000;
constexpr uint32_t CURVE_ACCUM_FIELDS = 0x0F000000;   // bits 27-24

bool autoTriggered() { return triggerSystemAutoTriggerLatch != 0; }

bool persistentOrSingle()
{
    return tSetup.persistence == DSYinfinite || acqSetup.singleSequence != 0;
}

// The completion score for modes that collect etMaxCount + 1 acquisitions per bin.
int16_t fullScore()
{
    // A bin scores once when first hit and once more when its count reaches etMaxCount + 1. With
    // etRatio 20 the score is 20 + 17 = 37, which 20 hit bins with 17 of them full reach, so a few
    // slow bins do not hold up the sequence.
    return static_cast<int16_t>(tSetup.etRatio + (85 * tSetup.etRatio) / 100);
}

// Mode 2 pieces of the open transfer, sample k going to bin + k x etRatio while it
// lies inside the record; the rest of the P words is read and dropped.
template <typename Store>
void forEachBinSample(int32_t bin, int32_t count, Store store)
{
    const int32_t step = tSetup.etRatio;
    const int32_t points = tSetup.acqRecordPoints;
    int32_t position = bin;
    // Counting delivered words instead of stored samples drains the transfer even after position
    // has passed the record end. With etRatio 20 and bin 3 the samples land at 3, 23, 43 and so
    // on.
    for (int32_t delivered = 0; delivered < count;) {
        uint16_t* piece = nullptr;
        const int32_t words = acqWfmDmaGet(&piece);
        if (words <= 0 || piece == nullptr)
            return;   // the transfer failed; it logged why
        delivered += words;
        for (int32_t k = 0; k < words && position < points; ++k, position += step)
            store(position, static_cast<int16_t>(piece[k]));
    }
}

void clearStats(int32_t channel) { etStats[channel] = EtStats{}; }

}  // namespace

EtStats etStats[4];
uint32_t etMaxCount = 0;
int16_t etSeqCompleteCount = 0;
int16_t etEnvComplete[4];
int16_t etChanReset[4];
int16_t etChannelsReset = 0;
// Learned rather than configured: the reset pass counts the channels that come by, and etChanInSet
// then cycles from 1 to this number.
int16_t etTotalChanInSet = 0;
int16_t etChannelInSet = 0;
int16_t autoETbinWag = 0;
int32_t zizIRAccumFrames[4];
EtUseFrame etUseFrame;

void etChanInSet()
{
    if (++etChannelInSet > etTotalChanInSet)
        etChannelInSet = 1;
}

WfmETBins* resetNewETbins(WfmFacade* waveform)
{
    WfmETBins* newBins = &waveform->getETBinsFilled();
    // The array is rebuilt when its size no longer matches etRatio, because useETtriggerBin
    // indexes it by bin. Clearing it on each call makes it show the bins hit in this cycle alone.
    if (newBins->binsFilled == nullptr || newBins->numBins != static_cast<uint32_t>(tSetup.etRatio)) {
        waveform->removeETBinsArray();
        newBins = &waveform->createETBinsArray(static_cast<uint32_t>(tSetup.etRatio));
    }
    if (newBins == nullptr || newBins->binsFilled == nullptr)
        __assert("Assertion failed: newBins->binsFilled != 0, file ../src/moveETacq.cpp, line 347\n");
    std::memset(newBins->binsFilled, 0, static_cast<size_t>(tSetup.etRatio));
    return newBins;
}

int32_t useETtriggerBin(int32_t channel, uint32_t* curveState, WfmETBins* newBins, int32_t frame,
                        double position)
{
    const int32_t ratio = tSetup.etRatio;
    const bool autoTrig = autoTriggered();
    int32_t bin;
    // An automatic trigger carries no phase, so bins are dealt out in steps of 7: with etRatio 20,
    // starting from 0, they run 7, 14, 1, 8. The counter restarts at 1 when it would go negative.
    if (autoTrig) {
        autoETbinWag = static_cast<int16_t>(autoETbinWag + 7);
        if (autoETbinWag & 0x8000)
            autoETbinWag = 1;
        bin = autoETbinWag % ratio;
        if (bin > ratio)
            bin = ratio - 1;
        else if (bin < 0)
            bin = 1;
    } else {
        // position reaches etRatio when the start falls exactly on a sample; with etRatio 20, a
        // position of 20.0 is moved down to bin 19.
        bin = static_cast<int32_t>(std::trunc(position));
        if (bin >= ratio)
            bin -= 1;
    }
    // The counts hold ET_MAX_BINS bins; the set-up never asks for more.
    SYS_ASSERT(bin >= 0 && bin < ET_MAX_BINS);

    EtUseFrame& use = etUseFrame;
    // The bit moves on with each call, whatever the verdict below, so the channels' bits line up
    // as long as they book the same frames in the same order.
    if (use.mask & 0x80000000u) {
        use.mask = 1;
        if (frame <= ET_TRACKED_FRAMES)
            ++use.word;
    } else {
        use.mask <<= 1;
    }

    EtStats& stats = etStats[channel];
    if (ratio * tSetup.ilvRatio <= 39 && !autoTrig) {
        uint32_t& bits = use.bits[use.word];
        if (etChannelInSet == 1 || frame > ET_TRACKED_FRAMES) {
            const double q = position - std::trunc(position);
            if (stats.completed == 0)
                stats.firstFraction = q;
            const double g = stats.firstFraction;
            // The distance from the first accepted fraction is measured around the circle, because
            // 0.9 and 0.1 are neighbours: with g = 0.9 and q = 0.1 the second test gives 0.1 + 1 -
            // 0.9 = 0.2, which agrees.
            const bool agrees = std::fabs(q - g) <= 0.25 || (g > 0.75 && q + 1.0 - g <= 0.25) ||
                                (g < 0.25 && g + 1.0 - q <= 0.25);
            if (!agrees) {
                // Refusing comes before the count is raised, so a dropped frame leaves the bin
                // statistics and acqCount untouched; the cleared bit makes the other channels drop
                // it too.
                bits &= ~use.mask;
                return -1;
            }
            bits |= use.mask;
        } else if ((bits & use.mask) == 0) {
            return -1;
        }
    }

    // With etMaxCount 15 the count runs from 1 to 15, then to 16 with the second score, and stays
    // there. The movers take it as the number of acquisitions in the bin, including the one being
    // placed.
    uint32_t& count = stats.binCount[bin];
    if (count == 0) {
        count = 1;
        ++stats.completed;
        ++stats.touched;
    } else if (count < etMaxCount) {
        ++count;
    } else if (count == etMaxCount) {
        ++count;
        ++stats.completed;
    }

    const bool database = acqSetup.acqMode == DIGwfmDB;
    if (!database) {
        const auto binIndex = static_cast<uint32_t>(bin);
        if (!autoTrig && binIndex >= newBins->numBins)
            __assert("Assertion failed: bin < newBins->numBins, file ../src/moveETacq.cpp, line 562\n");
        if (binIndex < newBins->numBins)
            newBins->binsFilled[bin] = 1;
    }
    if (etChannelInSet == 1)
        ++acqStats.acqCount;
    // The database finishes by its sample count in moveETacqToSlot instead. A finished envelope
    // also leaves a flag for envelopeEtCountDone.
    if (!database && stats.completed >= etSeqCompleteCount) {
        acqSetup.sequenceComplete = 1;
        if (acqSetup.acqMode == DIGenvelope)
            etEnvComplete[channel] = 1;
    }
    if (stats.touched == ratio)
        *curveState = (*curveState & ~CURVE_FILLED_FIELD) | CURVE_FILLED;
    return bin;
}

void moveSampleDataFromOneTrigger(int16_t* record, int32_t bin, int32_t count)
{
    forEachBinSample(bin, count, [record](int32_t at, int16_t sample) { record[at] = sample; });
}

void moveAverageDataFromOneTrigger(int32_t channel, int16_t* record, int32_t bin, int32_t count)
{
    const uint32_t n = etStats[channel].binCount[bin];
    if (n <= 1) {
        moveSampleDataFromOneTrigger(record, bin, count);
        return;
    }
    const double weight = static_cast<double>(n);
    // The board's rand() ranged 0 to 32767; the host's is wider.
    const double dither = ((std::rand() & 0x7FFF) / 32767.0 - 0.5) * weight;
    // A running mean: with weight 4, a stored 100 and a new 116 give (300 + 116) / 4 = 104 before
    // dither. The dither is at most half a count after the division; without it, rounding would
    // swallow small changes, such as 5 / 16 of a count at weight 16. Once the bin's count stops
    // rising, the weight stays fixed and old data fade out exponentially.
    forEachBinSample(bin, count, [&](int32_t at, int16_t sample) {
        const double mean = std::round((record[at] * (weight - 1.0) + sample + dither) / weight);
        // -32768 is the null sample, so the floor is one above it.
        record[at] = static_cast<int16_t>(std::clamp(mean, -32767.0, 32767.0));
    });
}

void moveEnvelopeDataFromOneTrigger(int32_t channel, int16_t* record, int32_t bin, int32_t count)
{
    // The first hit after a clear replaces the points; otherwise a null sample of -32768 would win
    // the minimum, and a finished envelope could not shrink again.
    if (etStats[channel].binCount[bin] <= 1) {
        moveSampleDataFromOneTrigger(record, bin, count);
        return;
    }
    const bool minimum = (bin & 1) == 0;
    forEachBinSample(bin, count, [&](int32_t at, int16_t sample) {
        record[at] = minimum ? std::min(record[at], sample) : std::max(record[at], sample);
    });
}

int32_t envelopeEtCountDone(int32_t channel)
{
    // Returns 1 once per finished envelope and restarts the counting. The caller then leaves its
    // frame loop, so the finished envelope is not overwritten in the same call.
    if (etEnvComplete[channel] == 0)
        return 0;
    clearStats(channel);
    etEnvComplete[channel] = 0;
    return 1;
}

void moveETreset(int32_t channel, int16_t* record)
{
    if (moveAcqDebug < 0)
        SYS_syncLogMsg("\n\t\t\t\tmoveETreset Starting\n");
    // A request of 1 opens the pass and 2 marks it as running. With channels 0 and 1, the first
    // two calls reset one channel apiece; the third finds etChanReset[0] set and takes the request
    // back to 0.
    if (acqSetup.accumResetRequest == 1) {
        acqSetup.accumResetRequest = 2;
        for (int c = 0; c < 4; ++c) {
            etChanReset[c] = 0;
            zizIRSampleCnt[c] = 0;
            acqStats.trigTimeOffset[c] = 0.0f;
            etEnvComplete[c] = 0;
            zizIRAccumFrames[c] = 0;
        }
        etChannelsReset = 0;
        // State 1 asks the first channel of a set to have the maps cleared, and 2 means they are
        // accumulating; 0 leaves a map alone when its sample target is reached.
        acqSetup.wfmDBresetState =
            acqSetup.acqMode == DIGwfmDB && tSetup.persistence != DSYinfinite && acqSetup.singleSequence == 0 ? 1
                                                                                                            : 0;
    }
    if (etChanReset[channel] == 1) {
        acqSetup.accumResetRequest = 0;
        if (persistentOrSingle())
            wfmDBsetup.resetFlag = 0;
        if (moveAcqDebug < 0)
            SYS_syncLogMsg("   Reset complete:channel=%d\n", channel);
        return;
    }
    const bool firstOfPass = etChannelsReset == 0;
    if (firstOfPass)
        etChannelInSet = etTotalChanInSet = 0;
    etChanReset[channel] = 1;
    ++etChannelsReset;
    ++etTotalChanInSet;
    // The database buffer holds counters instead of 16-bit samples and is cleared in
    // moveETacqToSlot.
    if (acqSetup.acqMode != DIGwfmDB) {
        std::fill(record, record + std::max(tSetup.acqRecordPoints, 0), NULL_SAMPLE);
        clearStats(channel);
    }
    if (firstOfPass) {
        wfmDBsetup.resetFlag = 0;
        etSeqCompleteCount = tSetup.etRatio;
        switch (acqSetup.acqMode) {
        case DIGenvelope:
            etMaxCount = static_cast<uint32_t>(acqSetup.envelopeCount - 1);
            etSeqCompleteCount = fullScore();
            break;
        case DIGaverage:
            etMaxCount = static_cast<uint32_t>(acqSetup.averageCount - 1);
            etSeqCompleteCount = fullScore();
            break;
        case DIGwfmDB:
            wfmDBsetup.resetFlag = 1;
            etMaxCount = static_cast<uint32_t>(acqSetup.wfmDBcount - 1);
            etSeqCompleteCount = fullScore();
            moveWfmDBreset();
            break;
        default:
            etMaxCount = 0;
            break;
        }
        acqStats.acqCount = 0;
    }
    if (moveAcqDebug < 0)
        SYS_syncLogMsg("moveETreset(chan=%d) total reset=%d\n", channel, etTotalChanInSet);
}

void moveETacqToSlot(int32_t channel, WfmFacade* waveform)
{
    if (generateTIhistogram != 0) {
        moveTIacqToSlot(channel, waveform);
        return;
    }
    // Returning before the reset step keeps a pending accumResetRequest for a later call.
    const int32_t frames = use_acq_engine != 0 ? acqEngGetAcquiredFrameCount(0) : 1;
    if (frames == 0)
        return;
    // Until the timebase has set the channel and its bins up there is no record.
    if (digMapForFrame(0, channel)[0] == 0 || tSetup.siVal == 0.0f || tSetup.etRatio < 1)
        return;
    etUseFrame.mask = 1;
    etUseFrame.word = 0;
    const int32_t ratio = tSetup.etRatio;
    // The three extra samples cover the remainder of the division, and forEachBinSample drops what
    // lies beyond the record. For 510 points and etRatio 20, 25 + 3 samples are moved, and bin 3
    // stores 26 of them.
    const int32_t points = static_cast<int32_t>(static_cast<uint32_t>(tSetup.acqRecordPoints) /
                                                static_cast<uint32_t>(ratio)) + 3;
    int16_t* record = static_cast<int16_t*>(wfmGetCurveBufferStartPtr(waveform));
    uint32_t curveState = waveform->getCurveState().word;

    if (acqSetup.accumResetRequest != 0) {
        moveETreset(channel, record);
        curveState &= ~CURVE_ACCUM_FIELDS;
        waveform->setSweepMode(SWEEP_ET);
    }
    const bool database = acqSetup.acqMode == DIGwfmDB;
    WfmETBins* newBins = database ? nullptr : resetNewETbins(waveform);
    // Must follow moveETreset, which zeroes the position at the start of a pass.
    etChanInSet();

    // The flag raised for the first channel stays up while the rest of the set clear their maps,
    // and drops when the first channel comes round again.
    if (acqSetup.wfmDBresetState != 0 && etChannelInSet == 1) {
        if (acqSetup.wfmDBresetState == 1) {
            wfmDBsetup.resetFlag = 1;
            acqSetup.wfmDBresetState = 2;
        } else {
            wfmDBsetup.resetFlag = 0;
        }
    }
    if (wfmDBsetup.resetFlag != 0) {
        if (moveAcqDebug < 0)
            SYS_syncLogMsg("  reset zizIR\n");
        char* map = static_cast<char*>(wfmGetCurveBufferStartPtr(waveform));
        char* lEndPtr = map + WFMDB_MAP_BYTES;
        if (lEndPtr != wfmGetCurveBufferEndPtr(waveform))
            __assert("Assertion failed: lEndPtr == wfmGetCurveBufferEndPtr(wfmPtr), file ../src/moveETacq.cpp, "
                     "line 1138\n");
        std::memset(map, 0, static_cast<size_t>(WFMDB_MAP_BYTES));
        if (acqSetup.accumResetRequest != 0)
            waveform->setLivePersistent(persistentOrSingle());
        waveform->setAccumulatedWfmCnt(0);
        zizIRSampleCnt[channel] = 0;
        zizIRAccumFrames[channel] = 0;
    }

    wfmSetTToffset(waveform, 0.0, 0, 0);
    int32_t used = 0;
    for (int32_t f = 0; f < frames; ++f) {
        AcqTrigPosRecord trig{};
        double fraction = 0.0;
        const int32_t start = relativeStartSampleFind(&trig, f, &fraction, 1, tSetup.chanSkew[channel]);
        const double x = (start + fraction) * tSetup.ilvRatio;
        const int32_t address = static_cast<int32_t>(std::trunc(x));
        // A start of 100.25 with ilvRatio 1 and etRatio 20 gives address 100 and position 0.75 x
        // 20 = 15; the larger the fraction, the lower the bin.
        const double position = (1.0 - (x - address)) * ratio;
        if (frameFailed(f))
            continue;
        const int32_t bin = useETtriggerBin(channel, &curveState, newBins, f, position);
        if (bin == -1)
            continue;

        digQueueStartStopRegisters(15, trig.frameStart, trig.frameStop);
        // The transfer counts 16-bit words; the start is a byte address.
        const int32_t bytesPerPoint = std::max<int32_t>(tSetup.bytesPerPoint, 1);
        acqWfmDmaSetup(ACQDMA_DOUBLE_BUFFERED, 0, f, address / bytesPerPoint, points, tSetup.chanDemuxIds[channel]);
        ++used;
        bool last = false;
        switch (acqSetup.acqMode) {
        case DIGenvelope:
            moveEnvelopeDataFromOneTrigger(channel, record, bin, points);
            last = envelopeEtCountDone(channel) != 0;
            break;
        case DIGaverage:
            moveAverageDataFromOneTrigger(channel, record, bin, points);
            break;
        case DIGwfmDB:
            zizIRSampleCnt[channel] += static_cast<uint32_t>(
                moveZizIRData(reinterpret_cast<uint8_t*>(record), points, bin));
            // A single sequence stops here. With repeated clearing, state 1 makes the next set
            // begin with empty maps. In both cases the remaining frames are skipped.
            if (zizIRSampleCnt[channel] >= static_cast<uint32_t>(acqSetup.wfmDBsampleTarget)) {
                if (acqSetup.singleSequence != 0) {
                    acqSetup.sequenceComplete = 1;
                    last = true;
                }
                if (acqSetup.wfmDBresetState != 0) {
                    acqSetup.wfmDBresetState = 1;
                    last = true;
                }
            }
            break;
        default:
            moveSampleDataFromOneTrigger(record, bin, points);
            break;
        }
        acqWfmDmaStop();
        if (last)
            break;
    }

    const WfmFacade* local = acqLocalWfmHeader[channel].header;
    const uint32_t target = local != nullptr ? local->getTargetAccumulationCnt() : 0;
    waveform->setTargetAccumulationCnt(target);
    uint32_t accumulated = waveform->getAccumulatedWfmCnt();
    if (database) {
        // etRatio acquisitions make one waveform and the remainder is carried: with etRatio 20, 15
        // held over and 10 new ones add one waveform and leave 5.
        zizIRAccumFrames[channel] += used;
        accumulated += static_cast<uint32_t>(zizIRAccumFrames[channel] / ratio);
        zizIRAccumFrames[channel] %= ratio;
        const bool singleDone = acqSetup.singleSequence != 0 && acqSetup.sequenceComplete != 0;
        if ((acqSetup.wfmDBresetState == 1 || singleDone) && accumulated < target)
            ++accumulated;
    } else {
        accumulated = std::min(target, accumulated + static_cast<uint32_t>(std::max(1, frames / ratio)));
    }
    waveform->setAccumulatedWfmCnt(accumulated);

    if (ebitsDebug != 0 && acqSetup.sequenceComplete != 0) {
        // The record is sampled at the equivalent rate: one point per sample period.
        const int32_t periodPs = static_cast<int32_t>(tSetup.siVal / (tSetup.ilvRatio * ratio) * 1e12);
        ebitsOfNormalAcq(channel, record, tSetup.acqRecordPoints, 1, 0, periodPs);
        ebitsDebug = 0;
    }
    // During a reset pass the total grows along with the position, so the two match for each newly
    // reset channel; testing the request as well keeps this to the last channel of a complete set.
    if (etChannelInSet == etTotalChanInSet && acqSetup.accumResetRequest == 0)
        calTIlimits(800, 9000);
    waveform->setCurveState(WfmCurveStateFlags::fromWord(curveState));
    if (moveAcqDebug > 0)
        SYS_logMsg("  tossed %ld  usedCnt %ld \n", static_cast<long>(frames - used), static_cast<long>(used));
}
