/*
 * Judges an acquired frame in three stages. The one-argument framePasses asks the attached user
 * for its windows and thresholds and works through them until one fails or the list ends; the
 * per-window overload turns volts into sample codes; triggerExaminer turns seconds into a position
 * in acquisition memory and reads the samples there. Frames arrive through the list that
 * activate() joins, so a user has to be attached by then. A window that can't be judged, because
 * the channel has no digitizer, the trigger was automatic or the window lies outside the record,
 * counts as passed.
 */
#include "acquisition/acq_trig_aborter.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "acquisition/acq_dma.h"
#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/frame_checks.h"
#include "acquisition/hires_scale.h"
#include "acquisition/timebase.h"
#include "acquisition/start_sample.h"
#include "digitizer/dig_queue.h"
#include "mapper/dispatched_implementor.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "trigger/trigger_facade.h"
#include "waveform/wfm_facade.h"

int32_t newStartPointDebug = 0;
int32_t newStartPoint = 0;

namespace {

constexpr uint32_t WFMch1 = 0x00448004u;
constexpr uint32_t WFMch2 = 0x0044C004u;
constexpr uint32_t WFMch3 = 0x00450004u;
constexpr uint32_t WFMch4 = 0x00454004u;
constexpr uint32_t DIGwfmDB = 0x010F0004u;
constexpr double CODE_VOLTS = 1.5625e-4;   // volts of one sample code at 1 V/div (6400 codes a division)

int32_t channelOfSource(uint32_t source)
{
    switch (source) {
    case WFMch1:
        return 0;
    case WFMch2:
        return 1;
    case WFMch3:
        return 2;
    case WFMch4:
        return 3;
    default:
        SYS_ASSERT(0);
    }
}

// Toward zero; out-of-range and NaN quotients (an unset scale) saturate instead of
// being undefined.
int32_t truncToInt(double x)
{
    // NaN has to be tested first: both range comparisons below are false for it, and the cast
    // would then be undefined.
    if (std::isnan(x))
        return 0;
    if (x >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (x <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

// The window's samples one after the other across the transfer's pieces.
class SampleReader {
public:
    explicit SampleReader(int32_t hiResScale) : scale(hiResScale) {}
    // False when the transfer failed before sample k.
    bool at(int32_t k, int16_t* sample)
    {
        // An earlier piece can't be reached again, so callers must ask with rising k. With pieces
        // of 64 samples, k = 70 fetches the second piece and reads its element 6.
        while (k >= pieceEnd) {
            uint16_t* next = nullptr;
            const int32_t n = acqWfmDmaGet(&next);
            if (n <= 0 || next == nullptr)
                return false;
            piece = reinterpret_cast<int16_t*>(next);
            if (scale != 0)
                scaleHiResWaveform(piece, n, scale);
            pieceStart = pieceEnd;
            pieceEnd += n;
        }
        *sample = piece[k - pieceStart];
        return true;
    }

private:
    int32_t scale;
    int16_t* piece = nullptr;
    int32_t pieceStart = 0;
    int32_t pieceEnd = 0;
};

}  // namespace

void AcqTrigAborter::activate()
{
    // Guards against a second list entry: removeAcqAborter takes out one entry per call, so a
    // duplicate would stay registered after deactivate().
    if (active != 0)
        return;
    addAcqAborter(this);
    active = 1;
}

void AcqTrigAborter::deactivate()
{
    if (active == 0)
        return;
    removeAcqAborter(this);
    active = 0;
}

IImplementor* AcqTrigAborter::asDispatched() { return new DispatchedImplementor(this); }

int AcqTrigAborter::operator==(const IAcqAborter& other) const
{
    return static_cast<const IAcqAborter*>(this) == &other ? 1 : 0;
}

// Only the pointer is kept; the user must outlive the time the aborter is registered.
void AcqTrigAborter::attachTo(ITrigAbortUser* u) { user = u; }

int AcqTrigAborter::framePasses(int frame)
{
    if (active == 0)
        return 1;
    SYS_ASSERT(user != nullptr);
    // Zeroed first, so windows the user leaves unfilled have equal thresholds and end the list
    // when each window has its own pair.
    TRIGGER_TARGETS t{};
    user->fillTargetList(&t);
    const bool shared = t.searchStrategy == 1;
    for (int i = 0; i < TRIGGER_TARGET_WINDOWS; ++i) {
        // With a shared pair the list ends at an exact match with TRIGGER_TARGET_END. Otherwise an
        // empty window or equal thresholds end it, but only from element 1 on: element 0 is
        // examined in either case.
        if (shared) {
            if (t.windowStart[i] == TRIGGER_TARGET_END)
                return 1;
        } else if (i >= 1 && (t.upperThreshold[i] == t.lowerThreshold[i] || t.windowStart[i] == t.windowEnd[i])) {
            return 1;
        }
        if (t.windowStart[i] > t.windowEnd[i])
            printf("Target area irrational - %d\n", i);
        const int level = shared ? 0 : i;
        if (framePasses(frame, t.windowStart[i], t.windowEnd[i], t.upperThreshold[level], t.lowerThreshold[level]) != 1)
            return 0;
    }
    return 1;
}

int AcqTrigAborter::framePasses(int frame, float start, float end, float upper, float lower)
{
    SYS_ASSERT(user != nullptr);
    const int32_t c = channelOfSource(user->getSource());
    if (tSetup.chanDemuxIds[c][0] == 0)
        return 1;   // no digitizer on the channel
    TriggerFacade* facade = trigger;
    SYS_ASSERT(facade != nullptr);
    if (facade->getLastStatus() == TriggerFacade::TRIGauto)
        return 1;   // not triggered by the signal
    WfmFacade* h = acqLocalWfmHeader[c].header;
    SYS_ASSERT(h != nullptr);
    const float v = acqSetup.acqMode == DIGwfmDB
                        ? static_cast<float>(h->getImplicitDimensionScale(1, 0) / static_cast<double>(-0.04f))
                        : static_cast<float>(h->getExplicitDimensionScale(0, 0) / CODE_VOLTS);
    const auto code = static_cast<float>(CODE_VOLTS);
    // The two divisions amount to volts over volts per code. Outside waveform-database mode at 1
    // V/div, v is 1 and a 0.5 V threshold becomes about 3200 codes.
    const int32_t upperLevel = truncToInt(upper / v / code);
    const int32_t lowerLevel = truncToInt(lower / v / code);
    return triggerExaminer(c, h, start, end, upperLevel, lowerLevel, static_cast<uint32_t>(frame));
}

int AcqTrigAborter::triggerExaminer(int32_t channel, WfmFacade*, double start, double end, int32_t upperLevel,
                                    int32_t lowerLevel, uint32_t frame)
{
    // Only the start is replaced; the end stays, so the window's length changes too.
    if (newStartPointDebug != 0)
        start = newStartPoint * 1e-12;
    SYS_ASSERT(tSetup.siVal != 0);
    // Interleaving narrows the spacing. A siVal of 8e-10 s at ratio 4 gives 2e-10 s, so a window
    // from 1.1e-9 to 5.1e-9 s runs from sample 5 to 25, length 20.
    const float si = tSetup.siVal / static_cast<float>(tSetup.ilvRatio);
    const int32_t s0 = truncToInt(start / si);
    const int32_t s1 = truncToInt(end / si);
    const int32_t length = s1 - s0;

    const auto f = static_cast<int32_t>(frame);
    AcqTrigPosRecord record{};
    double fraction = 0;
    const int32_t base = relativeStartSampleFind(&record, f, &fraction, 1, tSetup.chanSkew[channel]);
    const int32_t first = truncToInt((base + fraction) * tSetup.ilvRatio);
    const int32_t toTrigger = -truncToInt(TheTimebase.getRealTriggerOffset() / si);
    const int32_t et = acqSetup.acqType == ACQ_TYPE_ET ? tSetup.etRatio : 1;
    int32_t p = truncToInt(static_cast<float>(tSetup.preChargePoints) / (static_cast<float>(et) * tSetup.fInterpRatio)) +
                toTrigger + s0;
    if (tSetup.interpOn != 0)
        p += 5;
    // In a record of 500 points, p = 480 with length 20 needs 502 points, so the frame passes
    // without being read.
    if (p > tSetup.acqRecordPoints || p + length + 2 > tSetup.acqRecordPoints)
        return 1;   // outside the acquired record
    digQueueStartStopRegisters(15, record.frameStart, record.frameStop);
    if (length <= 0)
        return 0;

    // The record's frame bounds are 32-byte blocks; the address is in bytes (scaled
    // by the interleave ratio like the start), so it wraps against the frame's bytes.
    AcqTrigPosRecord bytes = record;
    bytes.frameStart = static_cast<uint32_t>(startGet(&record));
    bytes.frameStop = static_cast<uint32_t>(stopGet(&record));
    int32_t a = first + p * tSetup.bytesPerPoint;
    checkStartAddr(tSetup.ilvRatio, &bytes, &a);
    a /= tSetup.bytesPerPoint;
    const int32_t words = s0 >= 0 ? length + 6 : length + 40;

    acqWfmDmaSetup(ACQDMA_DOUBLE_BUFFERED, 0, f, a, words, digMapForFrame(f, channel));
    const int32_t lower = lowerLevel < -32767 ? -32766 : lowerLevel;
    const int32_t upper = upperLevel > 32767 ? 32766 : upperLevel;
    SampleReader reader(tSetup.hiResScale);
    // The bounds are strict, and a sample the transfer could not deliver counts as a failure.
    auto passes = [&](int32_t k) {
        int16_t sample = 0;
        return reader.at(k, &sample) && lower < sample && sample < upper;
    };
    bool pass = true;
    if (length > 10) {
        // Long windows are only spot-checked, leaving out two samples at either end. Length 104
        // gives a step of 20 and examines samples 2, 22, 42, 62 and 82; length 11, the shortest
        // here, still gives a step of 1, so the loop advances.
        const int32_t d = (length - 4) / 5;
        for (int32_t k = 2; pass && k < length - 2; k += d)
            pass = passes(k);
    } else {
        for (int32_t k = 0; pass && k < length; ++k)
            pass = passes(k);
    }
    // Reached on success and on failure alike, so a transfer that was set up is also stopped when
    // the loop ends early.
    acqWfmDmaStop();
    return pass ? 1 : 0;
}

SHELL_VAR(newStartPointDebug);
SHELL_VAR(newStartPoint);
