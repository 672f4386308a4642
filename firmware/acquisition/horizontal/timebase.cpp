/*
 * Turns the horizontal settings into digitizer calls and the shared records acqSetup and tSetup,
 * from which updateTimebaseAcqEngine finally programs the engine. Later steps read what earlier
 * ones stored: acquisition type first, then bytes per point, sample interval, interleave, units,
 * trigger placement, queue size and counts. updateTrigPosition also sizes a frame through
 * recordQueSize, whose frameSizeRatio scales the frame limits set afterwards. Changes that touch
 * the waveform headers are gathered in headerUpdatePending and handed to the active channels by
 * updateAcqWfmHeader. Data resets requested while stopped wait in resetPending until
 * handlePendingDataReset finds acquisition running.
 */
#include "acquisition/timebase.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine.h"
#include "acquisition/acq_engine_core.h"
#include "acquisition/acq_interp.h"
#include "acquisition/acq_interp_filter.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/move_acq.h"
#include "acquisition/start_sample.h"
#include "diagnostics/cal_phase_consts.h"
#include "diagnostics/error_reporter.h"
#include "digitizer/acq_strobes.h"
#include "digitizer/demux_numbering.h"
#include "digitizer/dig_public_cmds.h"
#include "digitizer/track_hold.h"
#include "display/dsy_acq_reset.h"
#include "executive/src/rtl_signal_bridge.h"
#include "mapper/immediate_q_access.h"
#include "mapper/up_data_sender.h"
#include "platform/hw/acq_proc_link.h"
#include "platform/hw/sample_intervals.h"
#include "platform/hw_account.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "trigger/trigger_facade.h"
#include "vertical/vert_time_skew.h"
#include "vertical/vert_transforms.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

// Lives for ever: acquisition tasks may still use it while the process ends.
Timebase& TheTimebase = *new Timebase();
// Extra bytes that recordQueSize adds to a frame before rounding its size to 128 bytes.
int32_t extraDemuxOffsetDbg = 0;
uint8_t debugExtRef = 0;

const double ilvSkews[4] = {-5.83e-10, -6.88e-10, -7.35e-10, 0.0};
const double deciIlvSkews[4] = {0.0, -1.0, -3.0, -7.0};

namespace {

// Enumerators.
constexpr uint32_t DIGsample = 0x000AC004;
constexpr uint32_t DIGpkDetect = 0x000A8004;
constexpr uint32_t DIGhiRes = 0x000A4004;
constexpr uint32_t DIGenvelope = 0x000A0004;
constexpr uint32_t DIGaverage = 0x0009C004;
constexpr uint32_t DIGwfmDB = 0x010F0004;
constexpr uint32_t ACQrun = 0x00660004;
constexpr uint32_t ACQstop = 0x00664004;
constexpr uint32_t ACQsingleSeq = 0x00014004;
constexpr uint32_t DSYinfinite = 0x000C4004;
constexpr uint32_t REFOSCexternal = 0x00D18004;
constexpr uint32_t REFOSClocked = 0x00D20004;
constexpr uint32_t REFOSClost = 0x00D24004;

// Parameters up-mapped here.
constexpr uint32_t acqMgr_recordBurden = 0x0148C050;       // short
constexpr uint32_t acqMgr_sizeOfAcqTrigSpec = 0x01490050;  // short
constexpr uint32_t acqMgr_availableAcqLen = 0x01494054;    // long
constexpr uint32_t referenceOscMgr_state = 0x0184C0F0;
constexpr uint32_t horzCmdr_mainRecLength = 0x009DC0F4;

constexpr int kAllDigitizers = 15;
constexpr int kClockReferenceReport = 12;
constexpr uint32_t kErrExternalReferenceLost = 37;
// Roll records reserve four memory pages of extra curve memory.
constexpr uint32_t kRollPageSizeInBytes = 4096;
// Extra curve bytes of an interpolated real-time record: after and before it.
constexpr uint32_t kInterpExtraAfter = 4800;
constexpr uint32_t kInterpExtraBefore = 1600;

// Maps the interleave ratio to its place in ilvSkews and deciIlvSkews, so a ratio of 4 gives 2.
// Any other ratio trips the assertion.
int ilvIndex(int32_t ilv)
{
    switch (ilv) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    default:
        __assert("Assertion failed: ilv == 1 || ilv == 2 || ilv == 4 || ilv == 8, file ../src/timebase.cpp\n");
    }
}

// The channel's digitizer lists lie one after the other, four entries each: a
// walk from a channel's list may continue into the following channels' lists.
int32_t demuxIdAt(int channel, int k)
{
    // The table is read as one flat list: channel 1 with k = 5 gives 9, which is entry 1 of
    // channel 2. Outside the table the answer is 0, the same as for an empty entry, so a walk that
    // stops at 0 also stops at the table's end.
    const int flat = channel * TSETUP_DEMUX_IDS + k;
    if (flat < 0 || flat >= TSETUP_CHANNELS * TSETUP_DEMUX_IDS)
        return 0;
    return tSetup.chanDemuxIds[flat / TSETUP_DEMUX_IDS][flat % TSETUP_DEMUX_IDS];
}

// May be null, so callers test the result before using it.
WfmFacade* localHeader(int channel) { return acqLocalWfmHeader[channel].header; }

bool channelOn(int channel) { return activeChannelList[channel] == ACQ_CHANNEL_ON; }

void sendOneImmediate(uint32_t id, int32_t value)
{
    openImmediateQ();
    UpMapperQueues[UPQ_IMMEDIATE]->sendLong(id, value);
    closeImmediateQ();
}

}  // namespace

Timebase::Timebase() : acqType(ACQ_TYPE_RT) {}

Timebase::~Timebase() = default;

// ---- Acquisition type, bytes per point, rolling digitizer groups ----

void Timebase::updateAcqType(uint32_t type)
{
    // The type is kept twice and the methods here branch on either copy, so both must change
    // together.
    acqType = type;
    acqSetup.acqType = type;
    // Back to no digitizer groups. setTrevanishRollingBrusk must therefore run after this call,
    // and before updateInterleaveConnection, which reads the count.
    tSetup.frameDemuxCount = 0;
}

void Timebase::updateBytesPerPoint(uint32_t mode, int16_t ilv, int16_t si)
{
    // Two bytes need uninterleaved high resolution and a nonzero interval index. Call this before
    // updateHwAcqMode, which copies the result to tSetup.
    bytesPerPoint = (acqType != ACQ_TYPE_ET && mode == DIGhiRes && ilv == 1 && si != 0) ? 2 : 1;
}

void Timebase::setTrevanishRollingBrusk(uint32_t type, uint32_t mode, uint16_t ilv, uint16_t maxIlv)
{
    // Groups exist only where interleaving leaves digitizers over. With ilv equal to maxIlv there
    // is one group at most, and the count stays as updateAcqType left it.
    if (EnableTrevanishRollingBrusk == 0 || use_acq_engine != 2 || ilv == 0 || ilv >= maxIlv)
        return;
    // Envelope and waveform-database modes qualify with any acquisition type, averaging only with
    // ACQ_TYPE_RT. A maxIlv of 8 with ilv 2 gives 4 groups.
    if (type == ACQ_TYPE_TREVANISH || (type == ACQ_TYPE_RT && mode == DIGaverage) || mode == DIGenvelope ||
        mode == DIGwfmDB)
        tSetup.frameDemuxCount = static_cast<int16_t>(static_cast<unsigned>(maxIlv) / ilv);
}

// ---- Sample interval and hardware mode ----

void Timebase::updateSampleInterval(uint32_t mode, int16_t si, int16_t ilv, int16_t et, float ratio)
{
    // Must come first: the interval, the bit resolution and the high-resolution scale below all
    // depend on hwMode.
    updateHwAcqMode(mode, si, ilv);
    digSampleInterval(kAllDigitizers, si, hwMode, ilv);
    returnBitResolution(si, hwMode, &bitResolution);
    int32_t factor = 0;
    if (hwMode == DIGhiRes)
        returnHiResScaleFactor(si, &factor);
    tSetup.hiResScale = factor;
    tSetup.btlTimeBase = 6.4e-08;
    tSetup.btlStep = 3.2e-09;
    tSetup.etRatio = et;
    // An index outside the table takes the nearest end, so siVal is always a listed interval.
    const int index = std::clamp<int>(si, 0, NUM_SAMPLE_INTERVALS - 1);
    tSetup.siVal = validSampleIntervals[index];
    // Rounded to the nearest whole number, because a single-precision quotient may fall just
    // short: 1.9999 becomes 2, where truncation would give 1.
    tSetup.decimation = static_cast<uint32_t>(std::floor(validSampleIntervals[index] / validSampleIntervals[0] + 0.5));
    tSetup.fInterpRatio = ratio;
    tSetup.interpOn = (acqSetup.acqType == ACQ_TYPE_RT && ratio > 1.0f) ? 1 : 0;
    // Interpolation changes the extra curve memory that updateAcqWfmHeader asks for, so a change
    // of the flag marks the headers as changed.
    if (tSetup.interpOn != lastInterpFlag) {
        lastInterpFlag = tSetup.interpOn;
        headerUpdatePending = 1;
    }
}

void Timebase::updateHwAcqMode(uint32_t mode, int16_t si, int16_t ilv)
{
    // Here the digitizers simply sample, whatever mode was asked for; the user's mode is still
    // kept in acqSetup.acqMode.
    if (si <= 0 || acqSetup.acqType == ACQ_TYPE_ET) {
        hwMode = DIGsample;
    } else {
        switch (mode) {
        case DIGaverage:
        case DIGwfmDB:
            hwMode = DIGsample;
            break;
        case DIGenvelope:
        case DIGpkDetect:
            hwMode = DIGpkDetect;
            break;
        case DIGhiRes:
            // With ilv 2 or more the hardware falls back to plain sampling, and
            // updateSampleInterval then leaves hiResScale at 0.
            hwMode = ilv <= 1 ? DIGhiRes : DIGsample;
            break;
        default:
            hwMode = mode;
            break;
        }
    }
    digAcqMode(kAllDigitizers, hwMode);
    tSetup.bytesPerPoint = static_cast<uint16_t>(bytesPerPoint);
    tSetup.hwAcqMode = hwMode;
    if (mode != lastAcqMode) {
        if (mode == DIGwfmDB) {
            for (int ch = 0; ch < ACQ_CHANNELS; ++ch)
                if (WfmFacade* h = localHeader(ch))
                    h->makeWaveformSetTypeZizIrPixMap();
        } else if (lastAcqMode == DIGwfmDB &&
                   (acqSetup.acqType == ACQ_TYPE_RT || acqSetup.acqType == ACQ_TYPE_ET)) {
            // Must run while acqSetup.acqMode still holds the old mode: restoreLocalHdr does
            // nothing unless it finds DIGwfmDB there. That is why acqMode is stored at the very
            // end.
            restoreLocalHdr(mode);
        }
        lastAcqMode = mode;
        if (acqType != ACQ_TYPE_ZVH)
            headerUpdatePending = 1;
    }
    acqSetup.acqMode = mode;
}

void Timebase::restoreLocalHdr(uint32_t newMode)
{
    if (acqSetup.acqMode != DIGwfmDB || acqSetup.acqMode == newMode)
        return;
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch) {
        WfmFacade* h = localHeader(ch);
        if (h == nullptr)
            continue;
        h->makeWaveformSetTypeYTvector();
        vertUpdateInputTransform(ch);
        vertUpdateDisplayTransform(ch);
        // Three codes at the ends of the 16-bit range stay apart from the data: -32768 for no
        // value, -32767 for under range and 32767 for over range.
        h->setNValueINT16(-32768, 0, 0);
        h->setOverRangeINT16(32767, 0, 0);
        h->setUnderRangeINT16(-32767, 0, 0);
        h->setExplicitDimensionStorageType(EXPLICIT_SAMPLE, 0, 0);
        h->setTargetAccumulationCnt(1);
    }
    headerUpdatePending = 1;
}

// ---- Interleaving and digitizer assignment ----

void Timebase::updateInterleaveConnection(int16_t si, int16_t ilv, const uint32_t on[4])
{
    int32_t firstMode = 0, secondMode = 0, deciRatio = 1;
    returnDeciInterleaveModes(si, ilv, tSetup.frameDemuxCount, &firstMode, &secondMode);
    digInterleaveAndAddressing(firstMode);
    returnDeciInterleaveRatio(firstMode, &deciRatio);
    uint16_t mask = 0;
    for (int ch = 0; ch < 4; ++ch)
        if (on[ch] == ACQ_CHANNEL_ON)
            mask = static_cast<uint16_t>(mask | 1u << ch);
    // Bit ch stands for channel ch, so channels 0 and 2 give 1 + 4 = 5. With no channel on,
    // channel 0 stands in, and getConnection gets a mask with at least one bit.
    channelMask = mask == 0 ? 1 : mask;
    const int32_t connA = getConnection(channelMask, firstMode);
    const int32_t connB = secondMode == firstMode ? connA : getConnection(channelMask, secondMode);
    setTrackHoldConnections(connB);
    setTrackHoldPhase(connB);
    // Fills chanDemuxIds, which the next two calls read, so it must stay ahead of them.
    returnDigOrder(channelMask, connA, connB, tSetup.chanDemuxIds);
    setupTrigDig(ilv);
    setupDigAcquisitionPosition(ilv);
    tSetup.ilvRatio = ilv;
    tSetup.deciIlvRatio = static_cast<int16_t>(deciRatio);
}

// Finds the trigger digitizer of each group. Entry 0 matters most, since updateTimebaseAcqEngine
// names it as the engine's controlling demultiplexer.
void Timebase::setupTrigDig(int16_t ilv)
{
    for (int j = 0; j < TSETUP_FRAME_GROUPS; ++j) {
        tSetup.trigDemuxId[j] = 0;
        tSetup.trigDemuxIndex[j] = 0;
    }
    if (tSetup.frameDemuxCount < 2) {
        tSetup.trigDemuxId[0] = 2;
        tSetup.trigDemuxIndex[0] = 2;
        return;
    }
    int first = -1;
    for (int ch = 0; ch < TSETUP_CHANNELS && first < 0; ++ch)
        if (tSetup.chanDemuxIds[ch][0] != 0)
            first = ch;
    // No channel has a digitizer, so the entries stay at the zeros written above.
    if (first < 0)
        return;
    const int groups = std::min<int>(tSetup.frameDemuxCount, TSETUP_FRAME_GROUPS);
    for (int j = 0; j < groups; ++j) {
        // A group takes ilv digitizers in a row, so its first one is at j * ilv. With ilv 2 and 4
        // groups these are entries 0, 2, 4 and 6, the last two from the next channel's list.
        const int32_t id = demuxIdAt(first, j * ilv);
        tSetup.trigDemuxId[j] = id;
        tSetup.trigDemuxIndex[j] = static_cast<int16_t>(xlateDigIdToIndex(id));
    }
}

void Timebase::setupDigAcquisitionPosition(int16_t ilv)
{
    // The tables keep their former contents here, so they are meaningful only while
    // frameDemuxCount is above 1.
    if (tSetup.frameDemuxCount <= 1 || ilv <= 0)
        return;
    std::memset(tSetup.frameChanDemuxIds, 0, sizeof tSetup.frameChanDemuxIds);
    std::memset(tSetup.demuxFrameOrder, 0, sizeof tSetup.demuxFrameOrder);
    const int groups = std::min<int>(tSetup.frameDemuxCount, TSETUP_FRAME_GROUPS);
    for (int ch = 0; ch < TSETUP_CHANNELS; ++ch) {
        int j = 0, p = 0;
        // Here p counts the digitizers within group j. With ilv 2, entries 0 and 1 go to group 0,
        // entries 2 and 3 to group 1. The walk ends after the last group or at the first empty
        // entry.
        for (int k = 0; j < groups; ++k) {
            const int32_t d = demuxIdAt(ch, k);
            if (d == 0)
                break;
            const int32_t index = xlateDigIdToIndex(d);
            // A digitizer reached by the walks of two channels keeps the group found by the later
            // channel.
            if (index > 0 && index < TSETUP_DEMUX_INDEXES)
                tSetup.demuxFrameOrder[index] = static_cast<int16_t>(j);
            // With ilv 8 a group has more digitizers than the row has places; those beyond the
            // fourth get their order above but are not listed.
            if (p < TSETUP_DEMUX_IDS)
                tSetup.frameChanDemuxIds[j][ch][p] = d;
            if (++p >= ilv) {
                p = 0;
                ++j;
            }
        }
    }
}

// ---- Queue, averaging and frames ----

void Timebase::updateAdditionalQueSize(int32_t burden) { additionalQueSize = burden; }

// Derives the frames per acquisition from the mode and type already in acqSetup, so both must be
// set before. The queue limits the frames but not the headers' target: 16 averages with room for
// 10 frames give 10 frames per acquisition and a target of 16. Types other than RT and ET keep
// their frame count and get a target of 1.
void Timebase::updateAcqAvgEnvCounts(uint32_t avg, uint32_t env, uint32_t wdb, uint32_t samples)
{
    acqSetup.averageCount = static_cast<int16_t>(avg);
    acqSetup.envelopeCount = static_cast<int32_t>(env);
    acqSetup.wfmDBcount = static_cast<int16_t>(wdb);
    acqSetup.wfmDBsampleTarget = static_cast<int32_t>(samples);
    uint32_t target = 1;
    uint32_t count = 0;
    bool counted = true;
    switch (acqSetup.acqMode) {
    case DIGaverage:
        count = avg;
        break;
    case DIGenvelope:
        count = env;
        break;
    case DIGwfmDB:
        count = wdb;
        break;
    default:
        counted = false;
        break;
    }
    const uint32_t maxFrames = static_cast<uint32_t>(maxQueueFrames);
    if (acqSetup.acqType == ACQ_TYPE_RT) {
        if (counted)
            target = count;
        else
            count = 1;
        // A count of 0 (a mask test of 0 samples in the waveform database) still
        // acquires a frame: the engine takes no empty sequence.
        framesPerAcq = static_cast<int32_t>(std::min(std::max(count, 1u), maxFrames));
        tSetup.curFrameCount = framesPerAcq;
    } else if (acqSetup.acqType == ACQ_TYPE_ET) {
        if (counted)
            target = count;
        else
            count = 2;
        // Each record is counted as etRatio frames. A mode without a count uses 2 records, so a
        // ratio of 10 gives 20 frames before the limit.
        framesPerAcq = static_cast<int32_t>(std::min(std::max(count * static_cast<uint32_t>(tSetup.etRatio), 1u), maxFrames));
        tSetup.curFrameCount = framesPerAcq;
    }
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch)
        if (WfmFacade* h = localHeader(ch))
            h->setTargetAccumulationCnt(target);
}

int32_t Timebase::calcFramesPossibleInTimePeriod(int32_t max, double scaleArg, double period)
{
    // A frame is taken to last ten times scaleArg plus 2 us. A period of 10 ms at a scale of 0.1
    // ms gives 10 / 1.002 = 9.98, hence 9 frames. At least one is assumed before max is applied.
    int32_t n = static_cast<int32_t>(std::trunc(period / (scaleArg * 10 + 2e-06)));
    if (n <= 0)
        n = 1;
    calculatedFrameCount = std::min(n, max);
    return calculatedFrameCount;
}

void Timebase::updateWaveformUnits(const char* unitsText, int32_t density, double firstSample, double offset,
                                   double si, double scaleArg)
{
    // updateTrigPosition and updateAcqWfmHeader work from the values kept here, so this call comes
    // before them.
    firstSampleTime = firstSample;
    userViewOffset = offset;
    sampleInterval = si;
    scale = scaleArg;
    pointDensity = density;
    // The user-units record carries at most 8 characters, not always terminated.
    std::size_t n = 0;
    // A null text gives an empty string. The terminator lands at index 8 at the latest, well
    // within the array.
    for (; unitsText && n < 8 && unitsText[n] != '\0'; ++n)
        units[n] = unitsText[n];
    units[n] = '\0';
}

// ---- Trigger placement ----

double Timebase::findMaxNegUserSkewIntSamples(double s, const double deskew[4])
{
    // Starting from 0 keeps the result from ever being positive. The part sample is dropped: -3 ns
    // at 0.8 ns per point is -3.75 and returns -3. Channels without a digitizer do not count.
    double most = 0.0;
    for (int ch = 0; ch < TSETUP_CHANNELS; ++ch)
        if (tSetup.chanDemuxIds[ch][0] != 0 && deskew[ch] < most)
            most = deskew[ch];
    return std::trunc(most / s);
}

double Timebase::findMaxPosUserSkewIntSamples(double s, const double deskew[4])
{
    // The counterpart for positive deskews; the result is never below 0.
    double most = 0.0;
    for (int ch = 0; ch < TSETUP_CHANNELS; ++ch)
        if (tSetup.chanDemuxIds[ch][0] != 0 && deskew[ch] > most)
            most = deskew[ch];
    return std::trunc(most / s);
}

// Works in record points of s seconds: T points are taken before the trigger and P after it, and
// the times in tSetup follow by multiplying by s. It relies on siVal, decimation, interpOn,
// chanDemuxIds and sampleInterval from the earlier updates, and on the memory figures from
// startup.
void Timebase::updateTrigPosition(const double deskew[4], double tp, double h, double s, int32_t N, int16_t pre,
                                  int16_t post, int16_t R, int32_t F, double d)
{
    clearVarsUsedBySubSampleDeskew();
    // The spacing of the interleaved samples. When interpolating, b is the record spacing in units
    // of q: siVal 0.4 ns, R = 1 and s = 0.08 ns give b = 0.2.
    const float q = tSetup.siVal / static_cast<float>(R);
    float a = q, b = 0.0f;
    if (tSetup.fInterpRatio > 1.0f) {
        a = static_cast<float>(s);
        b = static_cast<float>(s * R / tSetup.siVal);
    }
    horizRef = h;
    trigPosTime = tp;

    SYS_ASSERT(trigger != nullptr);
    double k = trigger->timeSkew() - 8.59e-08 + phaseCalSkewAdj;
    const int index = ilvIndex(R);
    k += ilvSkews[index];
    // From a decimation of 100 on, the skew also grows with the sample interval: R = 4 adds -3
    // intervals to k.
    if (tSetup.decimation > 99)
        k += deciIlvSkews[index] * sampleInterval;
    k += d;

    // The integer quotient 1 / N: 1 for a one-point record, else 0.
    const int32_t q1 = N == 1 ? 1 : 0;
    // h is a percentage of the record, so h = 50 and N = 1000 place the trigger 500 points in. The
    // delay and skew, turned into points, move it from there, and the precharge comes on top.
    double T = h / (100 - q1) * N - (tp + k) / s + pre;
    int32_t m = 0;
    if (tSetup.interpOn != 0) {
        m = acqInterpParams->precharge;
        // The interpolator's precharge and one sample more, each worth fInterpRatio record points:
        // m = 9 at a ratio of 5 adds 50 points.
        T += (m + 1) * static_cast<double>(tSetup.fInterpRatio);
    }
    const int32_t z = (acqSetup.acqType == ACQ_TYPE_ZVH && N <= 1000 && s > 7.99e-10 && s < 8.01e-10 &&
                       (N == 1000 || h > 90 || tp < -1.6e-07))
                          ? 1
                          : 0;
    T -= std::trunc(tSetup.siVal / s + 0.5);
    // Computed before T is raised to 0 below, so that P still covers the wait from the trigger to
    // the record. T = -200, N = 1000 and post = 0 give 1200 points plus the margins.
    double P = std::max(N - T + post, 0.0) + 32.0 * R + 64;
    // This skew is 0 or negative, so subtracting it widens P, just as adding the positive one
    // does.
    P -= findMaxNegUserSkewIntSamples(s, deskew);
    P += findMaxPosUserSkewIntSamples(s, deskew);
    if (tSetup.decimation > 1 || tSetup.etRatio > 1 || tSetup.fInterpRatio > 1.0f)
        P += 6.4e-08 / s;
    double E = 0.0;
    // The trigger lies ahead of the first point. There can be no negative pretrigger, so T becomes
    // 0, and the 200 points of the example above are taken off postTTime through E.
    if (T < 0) {
        E = -T;
        T = 0;
    }
    digPreTrigIRSdb34346(kAllDigitizers, z, T, s);
    const double realised = digPostTrig(kAllDigitizers, P, s);
    // Also renews frameSizeRatio, which the frame count further down uses, so the two must keep
    // this order. The value returned is the frame size in bytes.
    hwRecordPoints = recordQueSize(N, static_cast<int16_t>(pre + m), static_cast<int16_t>(post + m), tSetup.etRatio,
                                   R, bytesPerPoint);
    tSetup.preTTime = T * s;
    tSetup.postTTime = (realised - E) * s;
    // The part of the pretrigger time beyond whole digitizer intervals: 1.0 ns at 0.4 ns leaves
    // 0.2 ns. The channel skews below start from it.
    const double r = T * s - std::trunc(T * s / tSetup.siVal) * tSetup.siVal;

    const int32_t ti = trigger->timeInterpolator();
    SYS_ASSERT(ti == 0 || ti == 1);
    tSetup.tiSelect = static_cast<int16_t>(ti);
    tSetup.acqRecordPoints = pre + N + post;

    for (int c = 0; c < TSETUP_CHANNELS; ++c) {
        if (tSetup.chanDemuxIds[c][0] == 0)
            continue;
        double residual = 0.0;
        // Needs the feature to be both on and allowed. When it is on but not allowed, the last
        // branch applies, even to an interpolated record.
        if (getSubSampleDeskewOnOff() != 0 && isSubSampleDeskewAllowed() == 1) {
            const double x = setupForSubSampleDeskew(c, deskew[c], r, q, a, b);
            digSkewAdjust(tSetup.chanDemuxIds[c], &residual, 0.0);
            tSetup.chanSkew[c] = x;
        } else if (getSubSampleDeskewOnOff() == 0 && tSetup.fInterpRatio > 1.0f) {
            // Splits the deskew into whole samples for chanSkew and a fraction for the
            // interpolator. With q = 0.4 ns a deskew of 1.0 ns gives x = 2.5: 0.8 ns is taken off
            // r and 0.5 goes to the interpolator.
            const double x = deskew[c] / q;
            const double n = std::trunc(x);
            tSetup.chanSkew[c] = r - n * q;
            digSkewAdjust(tSetup.chanDemuxIds[c], &residual, 0.0);
            updateAcqInterpParam_acqSkewFrac(acqInterpParams, c, static_cast<float>(x - n));
        } else {
            digSkewAdjust(tSetup.chanDemuxIds[c], &residual, 0.0);
            tSetup.chanSkew[c] = r - deskew[c] - verticalTimeSkew(c);
        }
    }
    tSetup.recLength = N;
    tSetup.preChargePoints = pre;
    tSetup.postChargePoints = post;
    setTIcontrols(acqType, static_cast<unsigned>(ti));

    const int32_t frames = std::max(F * frameSizeRatio, 1);
    // The new values are remembered even where the headers are not marked, as for ACQ_TYPE_ZVH or
    // the waveform database.
    if (N != lastRecordLength || pre != lastPreCharge || post != lastPostCharge || frames != framesPerAcq) {
        if (acqType != ACQ_TYPE_ZVH && lastAcqMode != DIGwfmDB)
            headerUpdatePending = 1;
        lastRecordLength = N;
        lastPreCharge = pre;
        lastPostCharge = post;
        framesPerAcq = frames;
    }
}

// Returns the bytes one digitizer needs per frame and sets how many such frames replace one
// full-size frame. With N = 10000, et = 11, R = 1, one byte per point, trigRecordSpace 383 and no
// extras, the full frame takes 10383, rounded to 10496 bytes, and the reduced one 1000 + 256 + 383
// = 1639, rounded to 1664. The ratio is then 6, if the memory holds that many.
int32_t Timebase::recordQueSize(int32_t N, int16_t pre, int16_t post, int16_t et, int16_t R, int16_t bpp)
{
    const int32_t ilv = R > 0 ? R : 1;
    const int32_t n = (N + pre + post) / ilv;
    auto bytesFor = [&](int32_t ratio) {
        int32_t points = n / ratio + (ratio >= 2 ? 256 : 0);
        points += trigRecordSpace + additionalQueSize / ilv;
        int32_t bytes = points * bpp + extraDemuxOffsetDbg + (ilv > 1 ? 64 : 0);
        // Rounds up to a multiple of 128. The minimum of 768 for interleaved frames is such a
        // multiple too, so the alignment holds.
        bytes = (bytes + 127) / 128 * 128;
        if (ilv > 1)
            bytes = std::max(bytes, 768);
        return bytes;
    };
    const int32_t r0 = bytesFor(1);
    const int32_t r1 = bytesFor(std::max(et - 1, 1));
    // An et of 2 or less gives a divisor of 1, so both sizes are equal.
    int32_t ratio = r1 > 0 ? std::min(r0 / r1, availableMemory / r1) : 0;
    // Never below 1, since the frame counts are multiplied by it.
    frameSizeRatio = ratio <= 0 ? 1 : ratio;
    return r1;
}

void Timebase::updateAcqQueueSize(int32_t bytes, int32_t maxFrames)
{
    const int32_t start = acqEngAcqMemStartOffset();
    // The stop offset is that of the last byte, hence the -1: 1664 bytes from offset 0 end at
    // 1663.
    digQueueStartAndQueueStop(kAllDigitizers, static_cast<uint32_t>(start), static_cast<uint32_t>(start + bytes - 1));
    // maxFrames counts full-size frames, so recordQueSize must have set the ratio first: 10 frames
    // at a ratio of 6 become 60.
    maxQueueFrames = std::max(maxFrames * frameSizeRatio, 1);
    tSetup.sampleQueueLength = bytes;
    tSetup.curFrameCount = framesPerAcq;
}

// ---- Local headers ----

void Timebase::updateAcqWfmHeader()
{
    SweepMode sweep = SWEEP_SAMPLE;
    switch (acqType) {
    case ACQ_TYPE_ROLL:
        sweep = SWEEP_ROLL;
        break;
    case ACQ_TYPE_RT:
    case ACQ_TYPE_ZVH:
    case ACQ_TYPE_TREVANISH:
        sweep = SWEEP_SAMPLE;
        break;
    case ACQ_TYPE_ET:
        sweep = SWEEP_ET;
        break;
    default:
        __assert("Assertion failed: unknown acquisition type, file ../src/timebase.cpp\n");
    }
    ExpStorageType storage = EXPLICIT_SAMPLE;
    uint32_t target = 1;
    double implicitScale = sampleInterval;
    // lastAcqMode starts at 0, which no case accepts, so updateHwAcqMode must have run before the
    // first call.
    switch (lastAcqMode) {
    case DIGaverage:
        target = static_cast<uint32_t>(acqSetup.averageCount);
        break;
    case DIGenvelope:
        storage = EXPLICIT_MIN_MAX;
        target = static_cast<uint32_t>(acqSetup.envelopeCount);
        break;
    case DIGpkDetect:
        storage = EXPLICIT_MIN_MAX;
        break;
    case DIGsample:
    case DIGhiRes:
        break;
    case DIGwfmDB: {
        storage = EXPLICIT_COLUMN_ORDER;
        target = static_cast<uint32_t>(acqSetup.wfmDBcount);
        // The scale uses the density from updateWaveformUnits and must be taken before the density
        // is replaced below. For 1000 points at density 2 the scale is two sample intervals, and
        // the quotient of 500 then turns the density into 1; 500 points at density 5 give 100.
        implicitScale = sampleInterval * pointDensity;
        const int32_t quotient = pointDensity != 0 ? lastRecordLength / pointDensity : 0;
        pointDensity = quotient > 499 ? 1 : quotient;
        break;
    }
    default:
        __assert("Assertion failed: unknown acquisition mode, file ../src/timebase.cpp\n");
    }
    const uint32_t extraAfter = tSetup.interpOn != 0 ? kInterpExtraAfter : 0;
    const uint32_t extraBefore = tSetup.interpOn != 0 ? kInterpExtraBefore : 0;
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch) {
        // Only active channels are marked, and only for a real change; the headers themselves are
        // rewritten on each call.
        if (headerUpdatePending == 1 && channelOn(ch))
            chanAttributeList[ch] = 1;
        acqLocalWfmHeader[ch].headerChangeFlag = 1;
        WfmFacade* w = localHeader(ch);
        if (w == nullptr)
            continue;
        w->setSweepMode(sweep);
        w->setExplicitDimensionStorageType(storage, 0, 0);
        w->setImplicitDimensionScale(implicitScale, 0, 0);
        w->setImplicitDimensionOffset(firstSampleTime, 0, 0);
        w->setImplicitDimensionUnits(units, 0, 0);
        w->setImplicitDimensionMinExtent(firstSampleTime, 0, 0);
        // The time of the last point, so 1000 points span 999 intervals.
        w->setImplicitDimensionMaxExtent(firstSampleTime + (lastRecordLength - 1) * sampleInterval, 0, 0);
        w->setImplicitDimensionResolution(sampleInterval, 0, 0);
        w->setDataSpacing(1, 0, 0);
        w->setImplicitDimensionReferencePoint(trigPosTime, 0, 0);
        w->setTargetAccumulationCnt(target);
        w->setWaveformSizeAndOffsets(EXPLICIT_INT16, static_cast<uint32_t>(lastPreCharge),
                                     static_cast<uint32_t>(lastRecordLength), static_cast<uint32_t>(lastPostCharge),
                                     extraAfter, extraBefore, 0, 0);
        if (acqType == ACQ_TYPE_ROLL) {
            // The stop offset builds on the start offset read from the header, so this follows the
            // call that sets the sizes. Four pages add 16384 bytes.
            const uint32_t postBytes = static_cast<uint32_t>(lastPostCharge) * sizeof(int16_t);
            wfmSetPostChargeStopAndExtraMemInBytes(w, wfmGetPostChargeStartOffsetInBytes(w) + postBytes,
                                                   4 * kRollPageSizeInBytes);
            wfmSetTToffset(w, 1.0, 0, 0);
        }
        w->setImplicitDimensionUserViewScale(scale, 0, 0);
        w->setImplicitDimensionUserViewUnits(units, 0, 0);
        w->setImplicitDimensionUserViewOffset(userViewOffset, 0, 0);
        w->setImpDimUserViewPointDensity(static_cast<uint32_t>(pointDensity), 0, 0);
        w->setHorizontalReference(horizRef, 0, 0);
        w->setTriggerDelay(trigPosTime, 0, 0);
    }
    // Cleared after the loop, because each channel tests it.
    headerUpdatePending = 0;
}

// ---- Run, stop and data resets ----

void Timebase::updateAcqStartStop(uint32_t runStop, uint32_t stopAfter)
{
    if (runStop == ACQrun) {
        sendSdlSignal_acqRun();
        for (float& offset : acqStats.trigTimeOffset)
            offset = 0.0f;
    } else if (runStop == ACQstop) {
        sendSdlSignal_acqPause();
    }
    // The data resets below act on this state, so a kept reset can be carried out only after the
    // store.
    runStopState = runStop;
    acqSetup.singleSequence = stopAfter == ACQsingleSeq ? 1 : 0;
}

void Timebase::resetAcqDataAccumulation(int32_t flag)
{
    if (flag == 0)
        return;
    // While running the reset takes effect at once; when stopped it is only noted and the display
    // told. Before the first updateAcqStartStop the state is neither, and nothing happens.
    if (runStopState == ACQrun) {
        acqSetup.accumResetRequest = 1;
        acqSetup.sequenceComplete = 0;
        acqSetup.wfmDBresetState = 0;
        resetPending = 0;
        dsyAcqReset(0);
    } else if (runStopState == ACQstop) {
        resetPending = 1;
        dsyAcqResetPending();
    }
}

void Timebase::handlePendingDataReset()
{
    if (runStopState == ACQrun && resetPending != 0)
        resetAcqDataAccumulation(1);
}

void Timebase::resetAll()
{
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch)
        if (channelOn(ch))
            chanAttributeList[ch] = 1;
    resetAcqDataAccumulation(1);
    // Needed for the stopped state, in which the call above leaves the display reset pending.
    dsyAcqReset(0);
    resetToZeroAndUpmapAcqCount();
}

int32_t Timebase::resetAcqZizIR()
{
    // Returns 1 when accumulated data are shown with infinite persistence, in the waveform
    // database or ACQ_TYPE_ZVH.
    return ((acqSetup.acqMode == DIGwfmDB || acqSetup.acqType == ACQ_TYPE_ZVH) && tSetup.persistence == DSYinfinite)
               ? 1
               : 0;
}

// ---- Engine, hardware and start-up ----

void Timebase::updateTimebaseAcqEngine()
{
    // Only passes on what the other updates left in tSetup and maxQueueFrames, so it belongs after
    // them, with acqEngPrepareForStart as its last step.
    acqEngDefineBankCount(1);
    acqEngSetActiveBank(0);
    acqEngSetMaxTotalFrameCount(kAllDigitizers, maxQueueFrames);
    acqEngSetControllingDemux(tSetup.trigDemuxId[0], tSetup.curFrameCount);
    // The limit lies just under 5 ns: an interval of 5 ns gives 1, one of 4 ns gives 0.
    acqEngAcceptMetaStableAcqs(kAllDigitizers, tSetup.siVal > 4.9e-09f ? 1 : 0);
    acqEngSelectTI(tSetup.tiSelect);
    acqEngSetTimeout(ACQ_ENG_ON, 50, 3);
    acqEngSetFrameSize(kAllDigitizers, tSetup.sampleQueueLength);
    acqEngSetCurTotalFrameCount(kAllDigitizers, tSetup.curFrameCount);
    acqEngPrepareForStart(kAllDigitizers);
}

void Timebase::resetLowLevelHardware()
{
    setupDigSupervisor();
    setupConnectorHwSupervisor();
    // Memory still 0 means startup has not yet done its work, so repeated hardware resets do not
    // repeat it.
    if (availableMemory == 0)
        startup();
    // Old data no longer match the reset hardware, so the next handlePendingDataReset while
    // running clears them.
    resetPending = 1;
}

void Timebase::startup()
{
    // Static, so the report handler is installed once for the whole process, even if startup runs
    // again; exchange lets just one caller see false.
    static std::atomic<bool> handlerInstalled{false};
    availableMemory = hwAccount.Acq_memActual - acqEngReservedAcqMemory();
    // 2 x 64 ns over the single-precision finest interval is 319.99..., so 319.
    trigRecordSpace = static_cast<int16_t>(static_cast<int32_t>(2 * 6.4e-08 / validSampleIntervals[0]) + 64);
    initAcqInterp(&acqInterpArgs);
    // One lock around all three values keeps them together in a single transaction, which sendEot
    // closes.
    upQueueLock(UPQ_IMMEDIATE);
    MapperUpDataSender* q = UpMapperQueues[UPQ_IMMEDIATE];
    q->sendShort(acqMgr_sizeOfAcqTrigSpec, static_cast<int16_t>(acqEngSizeOfTrigPosElement()));
    // With the space of 319 + 64 = 383 points worked out above, 594 is sent.
    q->sendShort(acqMgr_recordBurden, static_cast<int16_t>(trigRecordSpace + 211));
    q->sendLong(acqMgr_availableAcqLen, availableMemory);
    q->sendEot();
    upQueueUnlock(UPQ_IMMEDIATE);
    if (!handlerInstalled.exchange(true))
        installAcqMsgHandler(kClockReferenceReport, pllChanged);
}

// ---- Getters ----

int16_t Timebase::getBitResolution() const { return bitResolution; }
// The value is recordQueSize's result, so it is in bytes.
int32_t Timebase::getHwRecordPoints() const { return hwRecordPoints; }
uint32_t Timebase::getTheTimebaseStopState() const { return runStopState; }
// Returns the time of the first sample, as given to updateWaveformUnits.
double Timebase::getRealTriggerOffset() const { return firstSampleTime; }
int32_t Timebase::returnCalculatedFrameCount() const { return calculatedFrameCount; }
int32_t Timebase::returnRtEtframeSizeRatio() const { return frameSizeRatio; }

// ---- Free functions ----

int32_t returnAcquireRunStopState() { return TheTimebase.getTheTimebaseStopState() == ACQrun ? 1 : 0; }

void changeClockReference(uint32_t ref)
{
    // The reports are switched on before the PLL changes over, so that a loss during the change is
    // reported. The state shown then comes from pllChanged.
    if (ref == REFOSCexternal) {
        controlAcqProcReports(1, 1);
        setPllRef(ref);
        return;
    }
    setPllRef(ref);
    controlAcqProcReports(1, 0);
    // With the reports off, pllChanged will not renew the state, so it is set to locked here;
    // otherwise an earlier loss would stay on show.
    sendOneImmediate(referenceOscMgr_state, static_cast<int32_t>(REFOSClocked));
}

void pllChanged(unsigned char* message)
{
    // Reads one byte without a test, so message must not be null.
    debugExtRef = message[0];
    const bool locked = message[0] != 0;
    sendOneImmediate(referenceOscMgr_state, static_cast<int32_t>(locked ? REFOSClocked : REFOSClost));
    // The state is sent even when there is no error reporter yet; only the error entry is left
    // out. Each report of a loss adds one.
    if (!locked && ErrorReporterPtr != nullptr)
        ErrorReporterPtr->addError(kErrExternalReferenceLost);
}

void downMapRecordLength(int32_t length)
{
    // Under the queue's lock, so that no other producer's values join the transaction.
    upQueueLock(UPQ_IMMEDIATE);
    UpMapperQueues[UPQ_IMMEDIATE]->sendLong(horzCmdr_mainRecLength, length);
    UpMapperQueues[UPQ_IMMEDIATE]->sendEot();
    upQueueUnlock(UPQ_IMMEDIATE);
}

SHELL_FUNC(returnAcquireRunStopState);
SHELL_FUNC(downMapRecordLength);
