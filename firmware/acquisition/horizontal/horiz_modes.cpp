/*
 * Implements the five horizontal acquisition modes, which turn the shared setting records into
 * calls on TheTimebase and fields of tSetup. The steps of a mode don't call one another but queue
 * the next consumer: activation queues the state pass, the state pass sets sample interval and
 * channel connection and queues the trigger-position pass, and that one works out spacing and
 * frame count, sizes the queue and queues the user units and the engine. A changed setting enters
 * this chain at its own step, so what follows from it is redone. The modes differ mainly in which
 * ratios divide the sample interval, how many frames they ask for and when accumulated data is
 * reset.
 */
#include "acquisition/horiz_modes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "acquisition/acq_engine.h"
#include "acquisition/acq_engine_core.h"
#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_interp.h"
#include "acquisition/acq_interp_filter.h"
#include "acquisition/acq_roll.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/timebase.h"
#include "constraints/horizontal/zvh_constraint_lib.h"
#include "digitizer/acq_frames_report.h"
#include "digitizer/track_hold.h"
#include "digitizer/trevanish_records.h"
#include "digitizer/zvh_raster.h"
#include "digitizer/zvh_state.h"
#include "mapper/acq_rtl_data.h"
#include "platform/log/sys_assert.h"
#include "trigger/trigger_facade.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

// Rows are picked by the number of channels on, 0 to 4, and columns are tried from left to right,
// so the highest interleave the constraint row allows wins. A zero entry matches nothing.
const uint32_t maskToCheck[5][3] = {
    {0x4, 0x2, 0x1}, {0x4, 0x2, 0x1}, {0x20, 0x10, 0}, {0x100, 0, 0}, {0x100, 0, 0},
};
// Shifts the matched bit down to the interleave ratio: with two channels on, 0x20 >> 4 is 2.
const uint32_t chanToShiftVal[5] = {0, 0, 4, 8, 8};
// Indexed by interleave ratio. The masks above can yield 1, 2 and 4, giving modes 0, 1 and 3;
// entries 0 and 3 are fillers.
const int32_t ilvCountToMode[5] = {0, 0, 1, 0, 3};

namespace {

constexpr uint32_t DIGaverage = 0x0009C004;
constexpr uint32_t DIGenvelope = 0x000A0004;
constexpr uint32_t DIGpkDetect = 0x000A8004;
constexpr uint32_t DIGsample = 0x000AC004;
constexpr uint32_t DIGwfmDB = 0x010F0004;
constexpr uint32_t DSYytFormat = 0x000E0004;
constexpr uint32_t ACQsingleSeq = 0x00014004;
constexpr uint32_t ACQrun = 0x00660004;

// Fixed settings for the fast raster when its display format is not YT; they stand in for the time
// scale, record length and queue size of the setting records.
constexpr int32_t kXYNode = 13;
constexpr int32_t kXYRecordLength = 500;
constexpr double kXYSpacing = 2e-07;
constexpr int32_t kXYQueueBytes = 700;

// These helpers name the same item ids under which rtlHorizHookup registers the consumers, so
// queueing an item runs the selector's matching update.
void queueState() { TheAcqConsFuncDataDispatcher.queueConsFunc(HORIZ_ACQ_STATE_ITEM); }
void queueTrigPos() { TheAcqConsFuncDataDispatcher.queueConsFunc(HORIZ_TRIG_POS_ITEM); }
void queueUserUnits() { TheAcqConsFuncDataDispatcher.queueConsFunc(HORIZ_USER_UNITS_ITEM); }
// The engine step has no data item. Its id comes from the dispatcher at hookup, so setAcqEngineId
// must have run before a mode queues it.
void queueEngine() { TheAcqConsFuncDataDispatcher.queueConsFunc(HorizSystem->getAcqEngineId()); }

// Bit n for each channel n + 1 that is on; channel 1 when none is.
int32_t channelMask(const uint32_t on[HORIZ_CHANNELS])
{
    // Channels 1 and 3 on give 1 | 4 = 5.
    int32_t mask = 0;
    for (int c = 0; c < HORIZ_CHANNELS; ++c)
        if (on[c] == ACQ_CHANNEL_ON)
            mask |= 1 << c;
    return mask == 0 ? 1 : mask;
}

// Unlike channelMask, this returns 0 when no channel is on; row 0 of maskToCheck equals row 1, so
// the interleave choice comes out the same.
int32_t channelsOn(const uint32_t on[HORIZ_CHANNELS])
{
    return static_cast<int32_t>(std::count(on, on + HORIZ_CHANNELS, ACQ_CHANNEL_ON));
}

// The units arrive as 8 characters, not necessarily terminated.
void updateWaveformUnits()
{
    const HorizUserUnits& u = mainHorizUserUnits;
    // The extra zeroed byte terminates the text even when all 8 characters are used.
    char units[sizeof u.timeUnits + 1] = {};
    std::memcpy(units, u.timeUnits, sizeof u.timeUnits);
    TheTimebase.updateWaveformUnits(units, static_cast<int32_t>(u.samplesPerDisplayPoint), u.firstSampleTime,
                                    u.screenOffset, u.sampleInterval, u.timePerDiv);
}

void updateAvgEnvCountsFromRecord()
{
    const HorizAverages& a = mainHorizAverages;
    TheTimebase.updateAcqAvgEnvCounts(static_cast<uint32_t>(a.numAverages), static_cast<uint32_t>(a.numEnvelopes),
                                      a.acqsPerMaskTest, static_cast<uint32_t>(a.samplesPerMaskTest));
}

// The average, envelope or waveform-database count of the accumulating modes.
bool accumulationCount(uint32_t mode, uint32_t* count)
{
    const HorizAverages& a = mainHorizAverages;
    switch (mode) {
    case DIGaverage:
        *count = static_cast<uint32_t>(a.numAverages);
        return true;
    case DIGenvelope:
        *count = static_cast<uint32_t>(a.numEnvelopes);
        return true;
    case DIGwfmDB:
        *count = a.acqsPerMaskTest;
        return true;
    // Leaves *count untouched. The equivalent-time pass ignores the result and relies on this to
    // keep its default of 2.
    default:
        return false;
    }
}

// Shared opening of the state passes.
void beginState()
{
    const HorizAcqState& t = mainTimeBase;
    TheTimebase.updateAcqType(mainHorizAcquireType);
    TheTimebase.updateBytesPerPoint(t.acqMode, t.ilvRatio, t.siIndex);
}

// Here s is the spacing between points after the caller has divided by its mode's ratios, and the
// last argument is the extra skew, which only the fast raster's YT path sets to something else.
void updateTrigPosition(double s, int32_t frames)
{
    const HorizAcqState& t = mainTimeBase;
    const HorizTrigPos& p = mainHorizTrigPos;
    TheTimebase.updateTrigPosition(p.channelDeskew, p.trigPos, p.hrefPercent, s, t.recordLength, t.preCharge,
                                   t.postCharge, t.ilvRatio, frames, 0.0);
}

// The hardware record length is read back from the timebase rather than taken from the record, and
// callers place the trigger before they come here.
void updateQueue() { TheTimebase.updateAcqQueueSize(TheTimebase.getHwRecordPoints(), mainTimeBase.maxFrameCount); }

// Real time, equivalent time and the segmented mode pass true, which also resets accumulation,
// with argument 1 for a single sequence and 0 otherwise. The fast raster and roll pass false and
// leave accumulated data alone at this step.
void startStop(bool singleSeqResets)
{
    const HorizRunStop& r = mainHorizRunStop;
    TheTimebase.updateAcqStartStop(r.runState, r.stopAfter);
    if (singleSeqResets)
        TheTimebase.resetAcqDataAccumulation(r.stopAfter == ACQsingleSeq ? 1 : 0);
}

// Averages of the modes that keep no waveform database.
void updateAveragesWithoutDatabase()
{
    // The two mask-test arguments are fixed here instead of coming from the averages record.
    const HorizAverages& a = mainHorizAverages;
    TheTimebase.updateAcqAvgEnvCounts(static_cast<uint32_t>(a.numAverages), static_cast<uint32_t>(a.numEnvelopes),
                                      1, 16000);
}

void setPixMapSizesIfDatabase()
{
    if (mainTimeBase.acqMode != DIGwfmDB)
        return;
    // Channels without a local header are skipped here, whereas localHeader() asserts.
    for (int c = 0; c < ACQ_CHANNELS; ++c)
        if (WfmFacade* h = acqLocalWfmHeader[c].header)
            h->setPixMapBufferSizeValues(EXPLICIT_UINT64, 200, 500, 1);
}

WfmFacade* localHeader(int c)
{
    WfmFacade* h = acqLocalWfmHeader[c].header;
    SYS_ASSERT(h != nullptr);
    return h;
}

void updateInterpParams(float ratio)
{
    const HorizAcqState& t = mainTimeBase;
    updateAcqInterpParams(acqInterpParams, static_cast<int32_t>(t.interpFilter), static_cast<int32_t>(t.uiStyle),
                          static_cast<int32_t>(t.acqMode), t.ilvRatio,
                          static_cast<int16_t>(filterSegmentsDbg & 0xFFFF), ratio);
}

}  // namespace

// ---- Real time ----

RtHorizType::RtHorizType() { mainHorizAcquireType = ACQ_TYPE_RT; }

void RtHorizType::activate()
{
    TheTimebase.resetLowLevelHardware();
    queueState();
}

void RtHorizType::deactivate() { TheTimebase.restoreLocalHdr(mainTimeBase.acqMode); }

void RtHorizType::updateStartStop()
{
    startStop(true);
    queueEngine();
}

// Only sets interval and connection; spacing and frame count follow in the trigger-position pass
// queued at the end.
void RtHorizType::updateState()
{
    const HorizAcqState& t = mainTimeBase;
    beginState();
    TheTimebase.setTrevanishRollingBrusk(mainHorizAcquireType, t.acqMode, static_cast<uint16_t>(t.ilvRatio),
                                         static_cast<uint16_t>(t.maxInterleave));
    TheTimebase.updateSampleInterval(t.acqMode, t.siIndex, t.ilvRatio, t.etRatio, t.interpRatio);
    TheTimebase.updateInterleaveConnection(t.siIndex, t.ilvRatio, t.chanState);
    queueTrigPos();
}

void RtHorizType::updateTrigPos()
{
    const HorizAcqState& t = mainTimeBase;
    TheTimebase.updateAdditionalQueSize(t.queueBurden);
    updateAvgEnvCountsFromRecord();
    // Interleave, interpolation and equivalent-time ratios all narrow the spacing. Ratios 4, 2 and
    // 1 give a divisor of 8, so an interval of 1.6e-9 s becomes 2e-10 s.
    const float divisor = static_cast<float>(t.ilvRatio) * t.interpRatio * static_cast<float>(t.etRatio);
    const double s = t.sampleInterval / divisor;
    const int32_t possible =
        TheTimebase.calcFramesPossibleInTimePeriod(t.maxFrameCount, mainHorizUserUnits.timePerDiv, 0.01);
    // Outside the accumulating modes one frame is asked for. Otherwise it is the smaller of the
    // wanted count and what fits: 16 averages with room for 10 frames give 10.
    uint32_t count = 0;
    int32_t frames = 1;
    if (accumulationCount(t.acqMode, &count))
        frames = static_cast<int32_t>(std::min(static_cast<uint32_t>(possible), count));
    updateWaveformUnits();
    updateInterpParams(t.interpRatio);
    setSubSampleDeskewOnOff(static_cast<int32_t>(t.noSubsampleDeskew));
    initAcqDeskewParams(acqDeskewParams);
    // The deskew parameters are initialised whether or not deskew is on, but filled in only when
    // it is. The interpolation parameters are refreshed afterwards when deskew is off or reports
    // that the move step interpolates.
    if (getSubSampleDeskewOnOff() == 1) {
        updateAcqDeskewParams(acqDeskewParams, static_cast<int32_t>(t.interpFilter), static_cast<int32_t>(t.uiStyle),
                              static_cast<int32_t>(t.acqMode), t.ilvRatio,
                              static_cast<int16_t>(filterSegmentsDbg & 0xFFFF), 0, t.interpRatio, s);
        if (acqDeskewParams->useMoveAcqInterp == 1)
            updateInterpParams(t.interpRatio);
    } else {
        updateInterpParams(t.interpRatio);
    }
    updateTrigPosition(s, frames);
    updateQueue();
    TheTimebase.resetAcqDataAccumulation(1);
    queueUserUnits();
    queueEngine();
}

void RtHorizType::updateAverages()
{
    updateAvgEnvCountsFromRecord();
    TheTimebase.resetAcqDataAccumulation(1);
    queueEngine();
}

void RtHorizType::updateUserUnits()
{
    updateWaveformUnits();
    tSetup.viewSize = mainHorizUserUnits.viewSize;
    tSetup.persistence = mainHorizUserUnits.persistence;
    TheTimebase.resetAcqDataAccumulation(1);
    // Follows the writes to tSetup, so the header update runs with the new view size and
    // persistence in place; the pixel-map sizes are set on the headers after that.
    TheTimebase.updateAcqWfmHeader();
    setPixMapSizesIfDatabase();
}

void RtHorizType::updateAcqEngine()
{
    // A reset left pending by an earlier step is dealt with before the engine is programmed.
    TheTimebase.handlePendingDataReset();
    TheTimebase.updateTimebaseAcqEngine();
}

// ---- Fast raster ----

void ZvhHorizType::activate()
{
    TheTimebase.resetLowLevelHardware();
    queueState();
    // Builds one pixel-map header per channel from the channel's YT header. zvhLocalWfmHeader owns
    // them, so a header left from an earlier activation is deleted before its slot is overwritten.
    for (int c = 0; c < ZVH_CHANNELS; ++c) {
        const WfmFacade* yt = localHeader(c);
        delete zvhLocalWfmHeader[c];
        WfmFacade* pix = createPixMapWaveformFromYTvector(yt);
        SYS_ASSERT(pix != nullptr);
        pix->setPixMapBufferSizeValues(EXPLICIT_UINT64, 200, 500, 1);
        zvhTransformFields(yt, pix);
        zvhLocalWfmHeader[c] = pix;
    }
}

void ZvhHorizType::deactivate()
{
    unVrsk();
    for (int c = 0; c < ZVH_CHANNELS; ++c) {
        delete zvhLocalWfmHeader[c];
        // Clearing the slot matters: activate() deletes whatever it finds there, and a stale
        // pointer would be freed twice.
        zvhLocalWfmHeader[c] = nullptr;
    }
}

void ZvhHorizType::updateStartStop()
{
    startStop(false);
    // Here the engine is queued only when the timebase reports the run state, read after
    // startStop() has updated it.
    if (TheTimebase.getTheTimebaseStopState() == ACQrun)
        queueEngine();
}

void ZvhHorizType::updateState()
{
    const HorizAcqState& t = mainTimeBase;
    beginState();
    TheTimebase.updateSampleInterval(t.acqMode, t.siIndex, 1, t.etRatio, 1.0f);
    const int32_t mask = channelMask(t.chanState);
    // The interleave ratio is not taken from the state record: it is looked up from the constraint
    // tables and written straight into tSetup.ilvRatio.
    const int32_t ilvMode = returnInterleaveMode(t.tdivRow, channelsOn(t.chanState), t.acqMode, &tSetup.ilvRatio);
    const int32_t connection = setConnection(mask, ilvMode);
    returnDigOrder(mask, connection, connection, tSetup.chanDemuxIds);
    queueTrigPos();
}

void ZvhHorizType::updateTrigPos()
{
    const HorizAcqState& t = mainTimeBase;
    const int32_t mask = channelMask(t.chanState);
    TheTimebase.updateAdditionalQueSize(t.queueBurden);
    // The YT format follows the setting records. The other branch ignores time scale, trigger
    // position and acquisition mode: 500 points of 2e-7 s span 1e-4 s, with the reference at 50
    // percent.
    if (zvhDsyInfo.format == DSYytFormat) {
        updateWaveformUnits();
        const double s = t.sampleInterval / t.etRatio;
        const double d = zvhSkew(t.tdivRow, t.acqMode);
        const HorizTrigPos& p = mainHorizTrigPos;
        // One frame, with pre-charge, post-charge and interleave passed as constants; only the
        // equivalent-time ratio has gone into s.
        TheTimebase.updateTrigPosition(p.channelDeskew, p.trigPos, p.hrefPercent, s, t.recordLength, 0, 0, 1, 1, d);
        updateQueue();
        zvhTimePerDivAndAcqMode(t.tdivRow, t.acqMode, mask, tSetup.sampleQueueLength, 0);
    } else {
        TheTimebase.updateTrigPosition(zvhXYSkew, 0.0, 50.0, kXYSpacing, kXYRecordLength, 0, 0, 1, 1, 0.0);
        TheTimebase.updateAcqQueueSize(kXYQueueBytes, 1);
        zvhTimePerDivAndAcqMode(kXYNode, DIGsample, mask, tSetup.sampleQueueLength, 0);
    }
    TheTimebase.resetAcqDataAccumulation(1);
    zvhSetTimeInterpolator(trigger->timeInterpolator());
    if (zvhDebug != 0)
        std::printf("queueLength: %ld  post: %e  pre:  %e  si: %e skew: %e\n",
                    static_cast<long>(tSetup.sampleQueueLength), tSetup.postTTime, tSetup.preTTime,
                    static_cast<double>(tSetup.siVal), tSetup.chanSkew[0]);
    queueUserUnits();
    queueEngine();
}

void ZvhHorizType::updateAverages()
{
    updateAveragesWithoutDatabase();
    TheTimebase.resetAcqDataAccumulation(1);
    queueEngine();
}

void ZvhHorizType::updateUserUnits()
{
    updateWaveformUnits();
    TheTimebase.resetAcqDataAccumulation(1);
    // Only persistence is copied here; the real-time and equivalent-time modes also copy the view
    // size.
    tSetup.persistence = mainHorizUserUnits.persistence;
    TheTimebase.updateAcqWfmHeader();
}

void ZvhHorizType::updateAcqEngine()
{
    TheTimebase.handlePendingDataReset();
    // Takes the place of the general engine update that the other modes make; the display format
    // is passed on here too.
    setupZvh(zvhDsyInfo.format);
}

// The display settings are handed over whichever mode is active, but a new pass is queued only
// while the fast raster is the acquire type. It restarts at the trigger position because that step
// chooses its branch by format.
void ZvhHorizType::updateZvhDsyInfo()
{
    zvhSetAutoBright(zvhDsyInfo.autoBright);
    zvhSetFormat(zvhDsyInfo.format);
    zvhSetPersistMode(zvhDsyInfo.persistence);
    zvhSetStyle(zvhDsyInfo.style);
    zvhSetBrightness(0, zvhDsyInfo.traceIntensity);
    if (mainHorizAcquireType == ACQ_TYPE_ZVH)
        queueTrigPos();
}

void ZvhHorizType::zvhTransformFields(const WfmFacade* yt, WfmFacade* pix)
{
    const double ytScale = yt->getImplicitDimensionScale(0, 0);
    const auto ytSize = static_cast<uint32_t>(yt->getImplicitDimensionSize(0, 0));
    pix->setExplicitDimensionStorageType(EXPLICIT_COLUMN_ORDER, 0, 0);
    pix->setPixMapDisplayFormat(DSY_FORMAT_YT, 0);
    // Spreads the YT record's whole time span over 500 columns: 2500 points of 2e-10 s span 5e-7
    // s, which gives 1e-9 s per column.
    pix->setImplicitDimensionScale(ytScale * ytSize / 500, 0, 0);
    pix->setExplicitDimensionScale(1.0, 0, 0);
    pix->setExplicitDimensionOffset(0.0, 0, 0);
    pix->setExplicitDimensionResolution(1.0, 0, 0);
    pix->setExplicitDimensionReferencePoint(0.0);
    pix->setExplicitDimensionUserViewScale(1.0, 0, 0);
    pix->setExplicitDimensionUserViewPointDensity(1, 0, 0);
    pix->setImplicitDimensionScale(ytScale * -256, 1, 0);
}

// Returns the interleave mode and stores the ratio through ilvOut. For k = 2 and a row word
// holding 0x30, the first mask finds 0x20, the ratio is 2 and the mode 1.
int32_t ZvhHorizType::returnInterleaveMode(int32_t node, int32_t k, uint32_t mode, int16_t* ilvOut)
{
    SYS_ASSERT(node >= 0 && node < HC_MAX_TDIV_SETTINGS && k >= 0 && k <= HORIZ_CHANNELS);
    const ZvhConstraintEntry* table = mode == DIGpkDetect ? zvhConstraintTablePkDetect : zvhConstraintTableSample;
    const auto rowMask = static_cast<uint32_t>(table[node].word4);
    uint32_t ileavIndex = rowMask & maskToCheck[k][0];
    if (ileavIndex == 0)
        ileavIndex = rowMask & maskToCheck[k][1];
    if (ileavIndex == 0)
        ileavIndex = rowMask & maskToCheck[k][2];
    // A row must permit at least one interleave for the given number of channels; otherwise there
    // is no ratio to return.
    SYS_ASSERT(ileavIndex != 0);
    const uint32_t ratio = ileavIndex >> chanToShiftVal[k];
    SYS_ASSERT(ratio < 5);
    *ilvOut = static_cast<int16_t>(ratio);
    return ilvCountToMode[ratio];
}

// ---- Equivalent time ----

void EtHorizType::activate()
{
    TheTimebase.resetLowLevelHardware();
    queueState();
}

void EtHorizType::deactivate() { TheTimebase.restoreLocalHdr(mainTimeBase.acqMode); }

void EtHorizType::updateStartStop()
{
    startStop(true);
    queueEngine();
}

void EtHorizType::updateState()
{
    const HorizAcqState& t = mainTimeBase;
    beginState();
    // The interpolation ratio is fixed at 1 in this mode, and the spacing worked out in the
    // trigger-position pass leaves it out as well.
    TheTimebase.updateSampleInterval(t.acqMode, t.siIndex, t.ilvRatio, t.etRatio, 1.0f);
    TheTimebase.updateInterleaveConnection(t.siIndex, t.ilvRatio, t.chanState);
    queueTrigPos();
}

void EtHorizType::updateTrigPos()
{
    const HorizAcqState& t = mainTimeBase;
    TheTimebase.updateAdditionalQueSize(t.queueBurden);
    updateAvgEnvCountsFromRecord();
    // Default for modes that don't accumulate; accumulationCount overwrites it only for averaging,
    // envelope and waveform database.
    uint32_t count = 2;
    accumulationCount(t.acqMode, &count);
    // The bins are shared by the channels on; a record with none counts as one.
    const uint32_t channels = t.numChannels > 0 ? static_cast<uint32_t>(t.numChannels) : 1;
    // Averaging 16 at an equivalent-time ratio of 10 with two channels on wants 16 * 10 / 2 = 80
    // frames; a maximum of 50 then limits it to 50. The division drops any remainder.
    const uint32_t wanted = count * static_cast<uint32_t>(t.etRatio) / channels;
    const auto frames = static_cast<int32_t>(std::min(wanted, static_cast<uint32_t>(t.maxFrameCount)));
    updateWaveformUnits();
    const double s = t.sampleInterval / (t.ilvRatio * t.etRatio);
    updateTrigPosition(s, frames);
    updateQueue();
    TheTimebase.resetAcqDataAccumulation(1);
    queueUserUnits();
    queueEngine();
}

void EtHorizType::updateAverages()
{
    updateAvgEnvCountsFromRecord();
    TheTimebase.resetAcqDataAccumulation(1);
    queueEngine();
}

void EtHorizType::updateUserUnits()
{
    updateWaveformUnits();
    tSetup.viewSize = mainHorizUserUnits.viewSize;
    tSetup.persistence = mainHorizUserUnits.persistence;
    TheTimebase.updateAcqWfmHeader();
    TheTimebase.resetAcqDataAccumulation(1);
    setPixMapSizesIfDatabase();
}

void EtHorizType::updateAcqEngine()
{
    TheTimebase.handlePendingDataReset();
    TheTimebase.updateTimebaseAcqEngine();
}

// ---- Segmented ----

void TrevanishHorizType::activate()
{
    TheTimebase.resetLowLevelHardware();
    queueState();
    // The local headers become segmented sets here and must be turned back into plain YT vectors
    // in deactivate(), as the modes share them.
    for (int c = 0; c < ACQ_CHANNELS; ++c)
        localHeader(c)->makeWaveformSetTypeTrevanish(trevanishCount);
    upMapAcqFrames(trevanishCount);
}

void TrevanishHorizType::deactivate()
{
    for (int c = 0; c < ACQ_CHANNELS; ++c)
        localHeader(c)->makeWaveformSetTypeYTvector();
    upMapAcqFrames(-1);
}

void TrevanishHorizType::updateStartStop()
{
    startStop(true);
    queueEngine();
}

void TrevanishHorizType::updateState()
{
    const HorizAcqState& t = mainTimeBase;
    beginState();
    TheTimebase.setTrevanishRollingBrusk(mainHorizAcquireType, t.acqMode, static_cast<uint16_t>(t.ilvRatio),
                                         static_cast<uint16_t>(t.maxInterleave));
    // Equivalent-time and interpolation ratios are fixed at 1, so only interleaving narrows the
    // spacing.
    TheTimebase.updateSampleInterval(t.acqMode, t.siIndex, t.ilvRatio, 1, 1.0f);
    TheTimebase.updateInterleaveConnection(t.siIndex, t.ilvRatio, t.chanState);
    queueTrigPos();
}

void TrevanishHorizType::updateTrigPos()
{
    const HorizAcqState& t = mainTimeBase;
    // The frame-count setting is constrained to what the memory holds.
    SYS_ASSERT(trevanishCount <= t.maxFrameCount);
    TheTimebase.updateAdditionalQueSize(t.queueBurden);
    updateWaveformUnits();
    // The number of frames is the segment count itself, not something derived from averaging.
    updateTrigPosition(t.sampleInterval / t.ilvRatio, trevanishCount);
    updateQueue();
    TheTimebase.resetAcqDataAccumulation(1);
    queueUserUnits();
    queueEngine();
}

void TrevanishHorizType::updateAverages()
{
    updateAveragesWithoutDatabase();
    TheTimebase.resetAcqDataAccumulation(1);
    queueEngine();
}

void TrevanishHorizType::updateUserUnits()
{
    updateWaveformUnits();
    TheTimebase.updateAcqWfmHeader();
    TheTimebase.resetAcqDataAccumulation(1);
    // Sets the count on the headers again, so a changed segment count reaches them without leaving
    // and re-entering the mode.
    for (int c = 0; c < ACQ_CHANNELS; ++c)
        localHeader(c)->setNumberOfTrevanishs(trevanishCount, 0);
}

void TrevanishHorizType::updateAcqEngine()
{
    TheTimebase.handlePendingDataReset();
    TheTimebase.updateTimebaseAcqEngine();
    // These two calls come after the general engine update, so that update can't replace what they
    // set; the second switches the engine's timeout off.
    acqEngAcceptMetaStableAcqs(15, 1);
    acqEngSetTimeout(ACQ_ENG_OFF, 0, 0);
}

// ---- Roll ----

void RollHorizType::activate()
{
    TheTimebase.resetLowLevelHardware();
    queueState();
}

// Leaving roll goes through its own exit routine instead of restoring the local headers as real
// and equivalent time do.
void RollHorizType::deactivate() { recallHWSettingsThenExitRoll(); }

void RollHorizType::updateStartStop()
{
    startStop(false);
    queueEngine();
}

void RollHorizType::updateState()
{
    const HorizAcqState& t = mainTimeBase;
    beginState();
    // The interval is set with all ratios at 1, while the connection still uses the record's
    // interleave ratio, which also divides the spacing in updateTrigPos().
    TheTimebase.updateSampleInterval(t.acqMode, t.siIndex, 1, 1, 1.0f);
    TheTimebase.updateInterleaveConnection(t.siIndex, t.ilvRatio, t.chanState);
    queueTrigPos();
}

// Unlike the other modes, this pass does not reset accumulation; the reset comes with the engine
// step it queues.
void RollHorizType::updateTrigPos()
{
    const HorizAcqState& t = mainTimeBase;
    TheTimebase.updateAdditionalQueSize(t.queueBurden);
    updateWaveformUnits();
    updateTrigPosition(t.sampleInterval / t.ilvRatio, 1);
    updateQueue();
    queueUserUnits();
    queueEngine();
}

void RollHorizType::updateAverages()
{
    updateAveragesWithoutDatabase();
    // Queueing the engine also brings about the data reset, since roll makes it there.
    queueEngine();
}

void RollHorizType::updateUserUnits()
{
    updateWaveformUnits();
    TheTimebase.updateAcqWfmHeader();
}

void RollHorizType::updateAcqEngine()
{
    // An unconditional reset in place of the pending one that the other modes handle, so every
    // engine update in roll starts accumulation afresh.
    TheTimebase.resetAcqDataAccumulation(1);
    TheTimebase.updateTimebaseAcqEngine();
}
