#include "acquisition/move_acq.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "acquisition/acq_dma.h"
#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine.h"
#include "acquisition/acq_engine_core.h"
#include "acquisition/acq_interp.h"
#include "acquisition/acq_interp_filter.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/acq_trig_pos.h"
#include "acquisition/frame_checks.h"
#include "acquisition/hires_scale.h"
#include "platform/make_nan.h"
#include "acquisition/move_et_acq.h"
#include "acquisition/move_zizir.h"
#include "acquisition/start_sample.h"
#include "acquisition/ti_limits.h"
#include "acquisition/time_stamp.h"
#include "digitizer/acq_frames_report.h"
#include "digitizer/dig_queue.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

AcqStats acqStats = {};
uint32_t rtTrigCnt[MOVE_CHANNELS] = {};
uint32_t rtTrigMax = 1;
int16_t rtChanReset[MOVE_CHANNELS] = {};
int16_t rtChannelsReset = 0;
int16_t rtTotalChanInSet = 0;
int16_t rtChannelInSet = 0;
uint32_t zizIRSampleCnt[MOVE_CHANNELS] = {};
int32_t moveAcqDebug = 0;
int32_t moveAcqFFDebug = 0;

namespace {

constexpr uint32_t DIGaverage = 0x0009C004;
constexpr uint32_t DIGenvelope = 0x000A0004;
constexpr uint32_t DIGwfmDB = 0x010F0004;
constexpr uint32_t DSYinfinite = 0x000C4004;
constexpr int32_t kLeadInPoints = 800;
constexpr int16_t kNull = -32768;

// Curve state words (bits 31-30, 29-28, 27-26, 25-24).
constexpr uint32_t stateFields(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return a << 30 | b << 28 | c << 26 | d << 24;
}
constexpr uint32_t kAcquiredState = stateFields(2, 2, 0, 1);

bool isMergingMode(uint32_t mode) { return mode == DIGaverage || mode == DIGenvelope || mode == DIGwfmDB; }

bool persistsForever() { return tSetup.persistence == DSYinfinite || acqSetup.singleSequence != 0; }

_Vx_usr_arg_t arg(intptr_t v) { return static_cast<_Vx_usr_arg_t>(v); }

// Reads the rest of an open double-buffered transfer and drops it.
void drainTransfer(int32_t left)
{
    while (left > 0) {
        uint16_t* piece = nullptr;
        const int32_t got = acqWfmDmaGet(&piece);
        if (got <= 0)
            return;
        left -= got;
    }
}

void stampNull(WfmFacade* wfm, int frame)
{
    wfm->setTimeStampFractionalSeconds(static_cast<double>(makeNAN()), frame, 0);
}

// End of the set's last curve: a segmented set's frames lie one after the other in
// its curves, so a frame fits when it ends there.
const char* curveStorageEnd(const WfmFacade* wfm)
{
    const uint32_t curves = wfm->getNumberOfWaveformBuffers(0);
    return static_cast<const char*>(curves > 1 ? wfm->getEndOfCurveStorage(curves - 1, 0) : wfmGetCurveBufferEndPtr(wfm));
}

}  // namespace

void moveAcqToSlot(int32_t channel, WfmFacade* wfm)
{
    switch (acqSetup.acqType) {
    case ACQ_TYPE_RT:
    case ACQ_TYPE_TREVANISH:
        moveRTacqToSlot(channel, wfm);
        break;
    case ACQ_TYPE_ET:
        moveETacqToSlot(channel, wfm);
        break;
    default:
        __assert("Assertion failed: 0, file ../src/moveAcq.pm4, line 157\n");
    }
}

uint32_t getRtTrigCounts(int32_t channel) { return rtTrigCnt[channel]; }

int32_t envelopeCountDone(int32_t channel)
{
    if (rtTrigCnt[channel] != rtTrigMax)
        return 0;
    rtTrigCnt[channel] = 0;
    return 1;
}

int32_t averageCountDone(int32_t channel)
{
    if (acqSetup.singleSequence == 0)
        return 0;
    return rtTrigCnt[channel] == rtTrigMax ? 1 : 0;
}

int32_t zizIRCountDone(int32_t channel)
{
    if (acqSetup.singleSequence == 0)
        return 0;
    return envelopeCountDone(channel);
}

void countTriggersProcessed(int32_t channel)
{
    if (rtChannelInSet <= 1)
        ++acqStats.acqCount;
    if (rtTrigCnt[channel] < rtTrigMax) {
        ++rtTrigCnt[channel];
        if (rtTrigCnt[channel] == rtTrigMax && acqSetup.acqMode != DIGwfmDB)
            acqSetup.sequenceComplete = 1;
    }
}

void moveRTreset(int32_t channel)
{
    if (moveAcqDebug < 0)
        SYS_syncLogMsg("\n\t\t\t\tmoveRTreset Starting\n");
    if (acqSetup.accumResetRequest == 1) {
        acqSetup.accumResetRequest = 2;
        for (int ch = 0; ch < MOVE_CHANNELS; ++ch) {
            rtTrigCnt[ch] = 0;
            rtChanReset[ch] = 0;
            zizIRSampleCnt[ch] = 0;
            acqStats.trigTimeOffset[ch] = 0.0f;
        }
        rtChannelsReset = 0;
        acqSetup.wfmDBresetState = acqSetup.acqMode == DIGwfmDB && !persistsForever() ? 1 : 0;
    }
    if (rtChanReset[channel] == 1) {
        // The pass has come round to a channel it already reset: it is over.
        acqSetup.accumResetRequest = 0;
        if (persistsForever())
            wfmDBsetup.resetFlag = 0;
        if (moveAcqDebug < 0)
            SYS_syncLogMsg("   Reset complete:channel=%d\n", arg(channel));
        return;
    }
    if (rtChannelsReset == 0) {
        rtChannelInSet = 0;
        rtTotalChanInSet = 0;
        wfmDBsetup.resetFlag = 0;
        switch (acqSetup.acqMode) {
        case DIGenvelope:
            rtTrigMax = static_cast<uint32_t>(acqSetup.envelopeCount);
            break;
        case DIGaverage:
            rtTrigMax = static_cast<uint32_t>(acqSetup.averageCount);
            break;
        case DIGwfmDB:
            rtTrigMax = static_cast<uint32_t>(tSetup.curFrameCount);
            wfmDBsetup.resetFlag = 1;
            moveWfmDBreset();
            break;
        default:
            rtTrigMax = 1;
            break;
        }
        acqStats.acqCount = 0;
    }
    rtChanReset[channel] = 1;
    ++rtChannelsReset;
    ++rtTotalChanInSet;
    if (moveAcqDebug < 0)
        SYS_syncLogMsg("moveRTreset(chan=%d) total reset=%d\n", arg(channel), arg(rtChannelsReset));
}

void moveSamplingData(int16_t* target) { acqWfmDmaGet(target); }

void moveEnvelopingData(int16_t* record, int32_t count, int32_t channel)
{
    const bool first = rtTrigCnt[channel] <= 1;
    const int32_t limit = tSetup.acqRecordPoints;
    int32_t k = 0;   // position in the record; parity runs on across pieces
    for (int32_t delivered = 0; delivered < count;) {
        uint16_t* piece = nullptr;
        const int32_t got = acqWfmDmaGet(&piece);
        if (got <= 0)
            return;
        delivered += got;
        for (int32_t j = 0; j < got && k < limit; ++j, ++k) {
            const auto v = static_cast<int16_t>(piece[j]);
            if (first)
                record[k] = v;
            else if (k % 2 == 0)
                record[k] = std::min(record[k], v);
            else
                record[k] = std::max(record[k], v);
        }
    }
}

void moveAveragingData(int16_t* record, int32_t count, int32_t channel)
{
    const int32_t n = static_cast<int32_t>(rtTrigCnt[channel]);
    // The dither assumes the board's rand range of 0 to 32767; the host's is wider.
    const double d = ((std::rand() & 0x7FFF) / 32767.0 - 0.5) * n;
    int32_t k = 0;
    for (int32_t delivered = 0; delivered < count;) {
        uint16_t* piece = nullptr;
        const int32_t got = acqWfmDmaGet(&piece);
        if (got <= 0)
            return;
        delivered += got;
        for (int32_t j = 0; j < got && k < count; ++j, ++k) {
            const auto v = static_cast<int16_t>(piece[j]);
            if (n <= 1) {
                record[k] = v;
                continue;
            }
            const double mean = (static_cast<double>(record[k]) * (n - 1) + v + d) / n;
            const double rounded = std::round(mean);   // half away from zero
            // Kept off -32768 too: that is the null, and below it the value wraps.
            record[k] = static_cast<int16_t>(std::clamp(rounded, -32767.0, 32767.0));
        }
    }
}

int32_t getDmaStartAddress(int32_t channel, AcqTrigPosRecord* record, int32_t frame, int32_t ilvRatio,
                           double* fraction, double extraSkew)
{
    double f = 0.0;
    const int32_t start = relativeStartSampleFind(record, frame, &f, 1, tSetup.chanSkew[channel] + extraSkew);
    const double x = (start + f) * ilvRatio;
    const double a = std::trunc(x);
    *fraction = 1.0 - (x - a);
    return static_cast<int32_t>(a);
}

void initializeShortIntWfmData(WfmFacade* wfm)
{
    auto* start = static_cast<char*>(wfmGetCurveBufferStartPtr(wfm));
    if (!start)
        return;
    auto* data = reinterpret_cast<int16_t*>(start + wfmGetCurveDataOffsetInBytes(wfm));
    std::fill(data, data + wfmGetRecordLength(wfm), int16_t{0});
}

void moveRTacqToSlot(int32_t channel, WfmFacade* wfm)
{
    int32_t frames = use_acq_engine != 0 ? acqEngGetAcquiredFrameCount(0) : 1;
    if (frames == 0)
        return;
    // A channel no digitizer acquires (the timebase has not set it up) has no record.
    if (digMapForFrame(0, channel)[0] == 0 || tSetup.siVal == 0.0f)
        return;
    acqSyncTimeStamp(frames);
    auto* record = static_cast<int16_t*>(wfmGetCurveBufferStartPtr(wfm));
    const uint32_t stride = wfmGetCurveBufferSizeInBytes(wfm);
    const char* curveEnd = curveStorageEnd(wfm);
    const bool interp = tSetup.interpOn != 0;
    const int32_t points = interp ? static_cast<int32_t>(std::ceil(tSetup.acqRecordPoints / tSetup.fInterpRatio)) +
                                        2 * acqInterpParams->precharge + 3
                                  : tSetup.acqRecordPoints;
    const uint32_t acqMode = acqSetup.acqMode;

    if (acqSetup.accumResetRequest != 0) {
        moveRTreset(channel);
        if (acqSetup.acqType == ACQ_TYPE_RT) {
            wfm->removeETBinsArray();
            wfm->setSweepMode(SWEEP_SAMPLE);
        }
    }
    if (++rtChannelInSet > rtTotalChanInSet)
        rtChannelInSet = 1;

    if (acqSetup.wfmDBresetState != 0 && rtChannelInSet == 1) {
        if (acqSetup.wfmDBresetState == 1) {
            wfmDBsetup.resetFlag = 1;
            acqSetup.wfmDBresetState = 2;
        } else {
            wfmDBsetup.resetFlag = 0;
        }
    }

    if (wfmDBsetup.resetFlag != 0) {
        auto* map = reinterpret_cast<uint8_t*>(record);
        uint8_t* lEndPtr = map + WFMDB_MAP_BYTES;
        if (!(lEndPtr == wfmGetCurveBufferEndPtr(wfm)))
            __assert("Assertion failed: lEndPtr == wfmGetCurveBufferEndPtr(wfmPtr), file ../src/moveRTacq.cpp, line 1233\n");
        std::fill(map, lEndPtr, uint8_t{0});
        if (acqSetup.accumResetRequest != 0)
            wfm->setLivePersistent(persistsForever());
        wfm->setAccumulatedWfmCnt(0);
        zizIRSampleCnt[channel] = 0;
    }

    const bool deskewed = acqDeskewParams->indexToSkewedPoint[channel] != 0 && isSubSampleDeskewAllowed() == 1;
    int32_t mode = ACQDMA_DIRECT;
    if (isMergingMode(acqMode)) {
        mode = ACQDMA_DOUBLE_BUFFERED;
        wfm->setCurveState(WfmCurveStateFlags::fromWord((wfm->getCurveState(0).word & ~0x0E000000u) | 0x01000000u), 0);
        wfmSetTToffset(wfm, 0.0, 0, 0);
        acqStats.trigTimeOffset[channel] = 0.0f;
        stampNull(wfm, 0);
    } else if (interp || deskewed) {
        mode = ACQDMA_DOUBLE_BUFFERED;
    }

    if (frames > tSetup.curFrameCount) {
        SYS_logMsg("YIPES numFrames=%d, tSetup.curframes=%d\n", arg(frames), arg(tSetup.curFrameCount));
        frames = tSetup.curFrameCount;
    }

    const int32_t ilv = tSetup.ilvRatio > 0 ? tSetup.ilvRatio : 1;
    const int32_t bytesPerPoint = tSetup.bytesPerPoint > 0 ? tSetup.bytesPerPoint : 2;
    int32_t u = 0;
    int32_t framesUsed = 0;
    int32_t frameIndex = 0;
    for (int32_t f = 0; f < frames; ++f) {
        AcqTrigPosRecord trig{};
        double fraction = 0.0;
        const int32_t start = relativeStartSampleFind(&trig, f, &fraction, 1, tSetup.chanSkew[channel]);
        double x = (start + fraction) * ilv;
        int32_t a = static_cast<int32_t>(std::trunc(x));
        double tt = 1.0 - (x - a);

        if (acqSetup.acqType == ACQ_TYPE_RT && tSetup.fInterpRatio > 1.0f &&
            (acqDeskewParams->subSampleDeskewOnOff == 0 || acqDeskewParams->useMoveAcqInterp == 1)) {
            int16_t dropOne = 0;
            acqInterpGetOutputStartIndex(&dropOne, kLeadInPoints, tt, acqInterpParams->acqSkewFrac[channel],
                                         tSetup.fInterpRatio);
            if (dropOne) {
                AcqTrigPosRecord copy = trig;
                a = getDmaStartAddress(channel, &copy, f, ilv, &tt, tSetup.siVal / ilv);
            }
        } else if (isSubSampleDeskewAllowed() && acqDeskewParams->indexWasNeg[channel] != 0) {
            AcqTrigPosRecord copy = trig;
            a = getDmaStartAddress(channel, &copy, f, ilv, &tt, tSetup.siVal / ilv);
        }
        if (ebitsDebug != 0)
            a &= ~15;
        if (frameFailed(f))
            continue;
        // A frame the slot has no room for is not moved.
        if (record == nullptr || reinterpret_cast<const char*>(record) + 2 * static_cast<std::ptrdiff_t>(points) > curveEnd)
            break;
        countTriggersProcessed(channel);
        digQueueStartStopRegisters(15, trig.frameStart, trig.frameStop);
        acqWfmDmaSetup(mode, 0, f, a / bytesPerPoint, points, digMapForFrame(f, channel));
        putChannelOnPAbus(channel + 1);
        if (moveAcqDebug > 0) {
            std::printf("Channel %d Frame %ld \n", channel, static_cast<long>(f));
            std::printf("DMA start address 0x%lx (%ld)\n", static_cast<unsigned long>(a), static_cast<long>(a));
            std::printf("sampleQueueLength 0x%lx(%ld)\n", static_cast<unsigned long>(tSetup.sampleQueueLength),
                        static_cast<long>(tSetup.sampleQueueLength));
            std::printf("demuxStart 0x%lx(%ld)  demuxStop 0x%lx(%ld)\n", static_cast<unsigned long>(trig.frameStart),
                        static_cast<long>(trig.frameStart), static_cast<unsigned long>(trig.frameStop),
                        static_cast<long>(trig.frameStop));
            std::printf("slotDataPtr 0x%lx recLen %ld\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(record)),
                        static_cast<long>(tSetup.acqRecordPoints));
            std::printf("ilvRatio %d, TToff 0.%.3d\n", ilv, static_cast<int>(tt * 1000));
            --moveAcqDebug;
        }

        bool last = false;
        // The interpolating movers end the frames early (frame index = frames) once an
        // average or envelope is complete.
        frameIndex = f;
        if (interp) {
            if (isSubSampleDeskewAllowed() != 0 && acqDeskewParams->useMoveAcqInterp == 0)
                moveAcqInterpFilter(wfm, points, channel, static_cast<int32_t>(acqMode), acqDeskewParams,
                                    &framesUsed, &frameIndex, frames, tSetup.fInterpRatio, tt);
            else
                moveAcqInterp(wfm, points, channel, static_cast<int32_t>(acqMode), acqInterpParams, &framesUsed,
                              &frameIndex, frames, tSetup.fInterpRatio, tt);
            last = frameIndex == frames;
        } else if (deskewed) {
            moveAcqInterpFilter(wfm, points, channel, static_cast<int32_t>(acqMode), acqDeskewParams, &framesUsed,
                                &frameIndex, frames, tSetup.fInterpRatio, tt);
            last = frameIndex == frames;
        } else {
            switch (acqMode) {
            case DIGenvelope:
                moveEnvelopingData(record, points, channel);
                last = envelopeCountDone(channel) != 0;
                break;
            case DIGaverage:
                moveAveragingData(record, points, channel);
                last = averageCountDone(channel) != 0;
                break;
            case DIGwfmDB:
                zizIRSampleCnt[channel] +=
                    static_cast<uint32_t>(moveZizIRData(reinterpret_cast<uint8_t*>(record), tSetup.acqRecordPoints, 0));
                if (zizIRSampleCnt[channel] >= static_cast<uint32_t>(acqSetup.wfmDBsampleTarget)) {
                    if (acqSetup.singleSequence != 0) {
                        last = true;
                        acqSetup.sequenceComplete = 1;
                    }
                    if (acqSetup.wfmDBresetState != 0) {
                        last = true;
                        acqSetup.wfmDBresetState = 1;
                    }
                }
                break;
            default:
                moveSamplingData(record);
                break;
            }
        }
        if (mode == ACQDMA_DOUBLE_BUFFERED && acqDmaMode != ACQDMA_INACTIVE)
            drainTransfer(points);
        acqWfmDmaStop();
        if (!interp && tSetup.hiResScale != 0)
            scaleHiResWaveform(record, tSetup.acqRecordPoints, tSetup.hiResScale);

        if (ebitsDebug != 0 && acqSetup.sequenceComplete == 1) {
            const int32_t periodPs = static_cast<int32_t>(2.0 * tSetup.siVal / ilv * 1e12);
            ebitsOfNormalAcq(channel, record, tSetup.acqRecordPoints, 2 * ilv, a, periodPs);
            if (--ebitsDebug <= 0)
                ebitsDebug = 0;
        }

        // Frame u's curve and update record, when the set has one per frame.
        const bool frameInSet = static_cast<uint32_t>(u) < wfm->getNumberOfWaveformBuffers(0);
        if (!isMergingMode(acqMode)) {
            if (frameInSet)
                wfm->setCurveState(WfmCurveStateFlags::fromWord(kAcquiredState), u);
            double offset = tt;
            if (interp) {
                const double scaled = tt * tSetup.fInterpRatio;
                offset = scaled - std::floor(scaled);
            }
            if (frameInSet)
                wfmSetTToffset(wfm, offset, u, 0);
            acqStats.trigTimeOffset[channel] = static_cast<float>(offset);
            TimeStamp stamp{};
            calcTimeStamp(&trig, &stamp, ptTime);
            wfmSetTimeStamp(wfm, &stamp, static_cast<unsigned short>(u));
            record = reinterpret_cast<int16_t*>(reinterpret_cast<char*>(record) + stride);
        }
        if (u < wfm->waveformCount())
            wfm->setHoldsData(u, true);
        ++u;
        if (last)
            break;
    }

    const WfmFacade* local = acqLocalWfmHeader[channel].header;
    const uint32_t target = local ? local->getTargetAccumulationCnt() : 0;
    wfm->setTargetAccumulationCnt(target);
    const uint32_t accumulated = wfm->getAccumulatedWfmCnt() + static_cast<uint32_t>(u);
    wfm->setAccumulatedWfmCnt(acqMode == DIGwfmDB ? accumulated : std::min(target, accumulated));

    if (acqSetup.acqType == ACQ_TYPE_TREVANISH) {
        wfm->setNumberOfAcquiredTrevanishs(u);
        upMapAcqFrames(u);
        acqStats.trigTimeOffset[channel] = 0.0f;
        auto* frame = static_cast<char*>(wfmGetCurveBufferStartPtr(wfm)) + static_cast<std::size_t>(stride) * u;
        const char* end = curveStorageEnd(wfm);
        for (int32_t f = u; f < tSetup.curFrameCount; ++f, frame += stride) {
            if (frame + stride <= end)
                std::fill(reinterpret_cast<int16_t*>(frame), reinterpret_cast<int16_t*>(frame + stride), kNull);
            if (static_cast<uint32_t>(f) < wfm->getNumberOfWaveformBuffers(0))
                wfmSetTToffset(wfm, 0.0, f, 0);
            stampNull(wfm, f);
        }
    }
    calTIlimits(kLeadInPoints, 9000);
}

SHELL_VAR(moveAcqDebug);
SHELL_VAR(moveAcqFFDebug);
SHELL_FUNC(getRtTrigCounts);
