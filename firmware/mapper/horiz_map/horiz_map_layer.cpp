/*
 * Turns horizontal, acquisition and optical receiver parameters into ten records that go out
 * through the downmap helper. horizMapHookup has to run first, with downmapHelper set: it zeroes
 * the records, registers the address and size of each under an item number, and subscribes the
 * transformers to parameters. A transformer ignores its two arguments, announces its record
 * through publish and fills it from dbCheckPoint. The records are file-scope state that lasts
 * between runs, so a transformer must rewrite each field it is responsible for. The functions near
 * the end give read access to them.
 */
#include "mapper/horiz_map_layer.h"

#include <algorithm>
#include <cstring>

#include "constraints/horizontal/horz_cons_utility.h"
#include "mapper/downmap_helper.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

// When this is zero, horizMapAcquireState skips tryInterleave, and such a node may go to the
// multiplier branch instead.
int32_t xtryInterleave = 1;
// A plain global that horizMap_meta_inProgress updates. It is not registered as an item, and the
// hookup does not reset it.
uint32_t rtl_meta_inProgress = 0x00264004u;   // OFF

namespace {

// Enumerators.
constexpr uint32_t kOn = 0x00268004u;
constexpr uint32_t kOff = 0x00264004u;
constexpr uint32_t kStart = 0x002B4004u;
constexpr uint32_t kTrue = 0x008B4004u;   // DBMStrue
constexpr uint32_t kAcqRun = 0x00660004u;
constexpr uint32_t kAcqStop = 0x00664004u;
constexpr uint32_t kAcqSingleSeq = 0x00014004u;
constexpr uint32_t kAcqZvh = 0x004E4004u;
constexpr uint32_t kDigWfmDB = 0x010F0004u;
constexpr uint32_t kMaskUser = 0x00828084u;

// Parameters.
constexpr uint32_t horzCmdr_acqMode = 0x00194170;
constexpr uint32_t wfmMgr_activationState = 0x00C14050;
constexpr uint32_t acqMgr_mainIlvRatio = 0x009BC050;
constexpr uint32_t acqMgr_mainEtRatio = 0x009B8050;
constexpr uint32_t acqMgr_mainSIsetting = 0x009C8050;
constexpr uint32_t horzCmdr_mainTBnode = 0x009E0058;
constexpr uint32_t horzCmdr_mainRLen = 0x009D8054;
constexpr uint32_t horzCmdr_preCharge = 0x001A40D0;
constexpr uint32_t horzCmdr_postCharge = 0x001A00D0;
constexpr uint32_t acqMgr_mainRLenRestricted = 0x01138070;
constexpr uint32_t horzCmdr_maxTrevanishCountAvail = 0x01498054;
constexpr uint32_t acqMgr_acquisitionQueBurden = 0x01C94054;
constexpr uint32_t acqMgr_magIlvRatio = 0x01C9C054;
constexpr uint32_t acqMgr_zvhState = 0x01118070;
constexpr uint32_t dsyMgr_UIstyle = 0x01DB0070;
constexpr uint32_t dsyMgr_interpolationFilter = 0x0012C070;
constexpr uint32_t tposMgr_subsampleDeskew = 0x01F38070;
constexpr uint32_t horzCmdr_maxPossibleRecordLength = 0x00AA8054;
constexpr uint32_t acqMgr_acqType = 0x009AC070;
constexpr uint32_t tposMgr_mainDelayHRef = 0x00D0C160;
constexpr uint32_t tposMgr_mainDelayMode = 0x00D10070;
constexpr uint32_t tposMgr_mainHRef = 0x00D141E0;
constexpr uint32_t horzCmdr_mainDTrigPosition = 0x009D4060;
constexpr uint32_t horzCmdr_mainTrigPosition = 0x009F0060;
constexpr uint32_t acqMgr_mainRealSampleRate = 0x009C0060;
constexpr uint32_t acqMgr_mainViewSize = 0x009CC0E0;
constexpr uint32_t horzCmdr_timeUnits = 0x009FC068;
constexpr uint32_t dsyMgr_persistence = 0x00130070;
constexpr uint32_t horzCmdr_mainDTPos = 0x009D0060;
constexpr uint32_t horzCmdr_mainTPos = 0x009E8060;
constexpr uint32_t tposMgr_channelDeskew = 0x00D08160;
constexpr uint32_t horzCmdr_numAverages = 0x00198054;
constexpr uint32_t horzCmdr_numEnvelopes = 0x0019C054;
constexpr uint32_t maskCount_numberOfSamplesOnATest = 0x01D20054;
constexpr uint32_t acqMgr_lockAcquisitions = 0x009B0070;
constexpr uint32_t acqMgr_runStop = 0x00938070;
constexpr uint32_t acqMgr_stopAfter = 0x00014070;
constexpr uint32_t acqMgr_acqCountGet = 0x01394070;
constexpr uint32_t referenceOscMgr_source = 0x01848070;
constexpr uint32_t optRefRcvr_filterCalCheckState = 0x01AA00F0;
constexpr uint32_t optRefRcvrCal_filterStandard = 0x01AB8270;
constexpr uint32_t mask_selection = 0x0179C2F0;
constexpr uint32_t maskAutoset_selection = 0x01914270;
constexpr uint32_t mask_filterOption = 0x01BC80F0;
constexpr uint32_t mask_proxyCountReset = 0x01B0C0F0;
constexpr uint32_t meta_inProgress = 0x00494070;
constexpr uint32_t horzCmdr_acqStateAgg = 0x02014064;
constexpr uint32_t acqMgr_typeAgg = 0x02010064;
constexpr uint32_t horzCmdr_userUnitsAgg = 0x0201C064;
constexpr uint32_t tposMgr_trigPosAgg = 0x02060064;
constexpr uint32_t horzCmdr_averageAgg = 0x02018064;
constexpr uint32_t acqMgr_runAgg = 0x0200C064;

// The last valid row; the row search includes it.
constexpr int kLastRow = HC_MAX_TDIV_SETTINGS - 1;

// The layer's records; the block receives copies.
HorizAcqState acqState;
uint32_t acqType;
HorizUserUnits userUnits;
HorizTrigPos trigPos;
HorizAverages averages;
HorizRunStop runStop;
uint32_t acqCountRequest;
uint32_t refOsc;
HorizOrr orr;
// Stays 0 throughout: publishing it is the message, and its value carries nothing.
uint8_t resetEvent;

// For parameters without an element index; values per channel are read with the ...At calls
// instead.
uint32_t enumOf(uint32_t paramId) { return dbCheckPoint->getEnum(paramId, dbErrorAssert, 0); }

template <typename T>
T& publish(T& record)
{
    // The record is identified by its address, so pass only objects that horizMapHookup has
    // registered, never a local copy.
    downmapHelper->publishDataChange(&record);
    return record;
}

// Chooses between the delayed and the main set of parameters for the reference, the trigger
// position and the trigger point.
bool delayOn() { return enumOf(tposMgr_mainDelayMode) == kOn; }

// The horizontal reference in percent of the record.
double hrefPercent()
{
    // The result is on a scale of 0 to 100; horizMapUserUnits divides it by 100 before using it as
    // a fraction.
    return dbCheckPoint->getDouble(delayOn() ? tposMgr_mainDelayHRef : tposMgr_mainHRef, dbErrorAssert, 0.0);
}

// Step 3a: an equivalent-time node that real time can show as interpolation.
bool takeFullScreenRealTimeNode(HorizAcqState& s, uint32_t chanComb, uint32_t column, uint32_t zvh)
{
    // Searches from the current row to the last, keeping the channel combination and column, and
    // takes the first row that fits.
    for (int row = s.tdivRow; row <= kLastRow; ++row) {
        HorzNode node;
        horzNode(&node, static_cast<int32_t>(chanComb), row, static_cast<int32_t>(column), zvh);
        // Skips rows without a node and nodes that lack the HC_KEY_FULL_RT flag.
        if (node.key == HC_KEY_NONE || (node.key & HC_KEY_FULL_RT) == 0)
            continue;
        // Keeps the division below valid when the stored ratio is 0.
        const int32_t ilv = std::max<int32_t>(s.ilvRatio, 1);
        // The burden grows with the interleave: going from 1 to 4 multiplies it by 4. This needs
        // the old ratio, so it comes before ilvRatio is replaced.
        s.queueBurden = s.queueBurden * (node.ilv / ilv);
        s.ilvRatio = node.ilv;
        const float nodeInterval = horzSIval(node.si);
        // Spreads the old equivalent-time ratio over the new interleave and the change of
        // interval. With a ratio of 20, a new interleave of 2 and an old interval twice the
        // node's, the result is 20 / (2 * 2) = 5. ilvRatio must already be new here, while etRatio
        // and sampleInterval must still be old.
        s.interpRatio = static_cast<float>(s.etRatio) /
                        (static_cast<float>(s.ilvRatio) * static_cast<float>(s.sampleInterval / nodeInterval));
        s.siIndex = node.si;
        s.sampleInterval = nodeInterval;
        // The remaining ratio now sits in interpRatio, so the node counts as real time.
        s.etRatio = 1;
        return true;
    }
    // No row fitted, and the record has not been touched.
    return false;
}

// Step 3b: the largest interleave that divides the pipe interval (in units of the
// shortest) and then the equivalent-time ratio takes over part of that ratio.
void tryInterleave(HorizAcqState& s)
{
    // At index 0 the interval is the shortest one, so there is no multiple to test.
    if (horzSIidx(s.sampleInterval) > 0) {
        // Adding 0.5 rounds to the nearest whole number, so a quotient slightly below 10 still
        // gives 10 steps.
        const int32_t steps = static_cast<int32_t>(s.sampleInterval / horzSIval(0) + 0.5);
        // Halves the limit until it divides the steps: with 10 steps and a limit of 4, 4 leaves a
        // remainder and 2 fits. A limit of 1 always fits. The reduced limit stays in the record.
        for (int32_t n = s.maxInterleave; n != 0; n /= 2) {
            s.maxInterleave = static_cast<int16_t>(n);
            if (steps % n == 0)
                break;
        }
    }
    if (s.maxInterleave <= 1)
        return;
    // Takes the largest interleave that divides the equivalent-time ratio. With a ratio of 50 and
    // a limit of 4, 4 fails and 2 fits, so the ratio becomes 25 and the interleave 2. If none
    // fits, both keep their values.
    for (int32_t n = s.maxInterleave; n > 1; n /= 2) {
        if (s.etRatio % n != 0)
            continue;
        s.etRatio = static_cast<int16_t>(s.etRatio / n);
        // Uses the old interleave as divisor, so it has to come before the next assignment.
        s.queueBurden = s.queueBurden * (n / std::max<int32_t>(s.ilvRatio, 1));
        s.ilvRatio = static_cast<int16_t>(n);
        return;
    }
}

}  // namespace

void horizMapInit() {}
void horizMapStartup() {}

// Fills the acquisition record in two stages: first the values as stored, then at most one of
// three adjustments to interleave, interval and ratios. The later steps work on fields set by the
// earlier ones, so the order matters.
void horizMapAcquireState(MapperRtlDataList&, CNotifyParamRecordType)
{
    HorizAcqState& s = publish(acqState);
    // The record lasts between runs, so the count has to start again from zero.
    s.numChannels = 0;
    for (int ch = 0; ch < HORIZ_CHANNELS; ++ch) {
        // Only the value 1 counts as active; any other state gives OFF and is not counted.
        const bool active = dbCheckPoint->getShortAt(wfmMgr_activationState, ch, dbErrorAssert, 0) == 1;
        s.chanState[ch] = active ? kOn : kOff;
        s.numChannels = static_cast<int16_t>(s.numChannels + (active ? 1 : 0));
    }
    s.acqMode = enumOf(horzCmdr_acqMode);
    s.ilvRatio = dbCheckPoint->getShort(acqMgr_mainIlvRatio, dbErrorAssert, 0);
    s.etRatio = dbCheckPoint->getShort(acqMgr_mainEtRatio, dbErrorAssert, 0);
    s.siIndex = dbCheckPoint->getShort(acqMgr_mainSIsetting, dbErrorAssert, 0);
    // One 64-bit value packs the node's coordinates: byte 1 holds the options, 3 the channel
    // combination, 5 the row and 7 the column.
    const int64_t block = dbCheckPoint->getLongLong(horzCmdr_mainTBnode, dbErrorAssert, 0);
    const uint32_t options = horzNodeBlockByte(block, 1);
    const uint32_t chanComb = horzNodeBlockByte(block, 3);
    const uint32_t column = horzNodeBlockByte(block, 7);
    s.tdivRow = static_cast<int16_t>(horzNodeBlockByte(block, 5));
    s.sampleInterval = horzSIval(s.siIndex);
    s.recordLength = dbCheckPoint->getLong(horzCmdr_mainRLen, dbErrorAssert, 0);
    s.preCharge = dbCheckPoint->getShort(horzCmdr_preCharge, dbErrorAssert, 0);
    s.postCharge = dbCheckPoint->getShort(horzCmdr_postCharge, dbErrorAssert, 0);
    s.rlRestricted = enumOf(acqMgr_mainRLenRestricted) == kTrue ? 1 : 0;
    s.maxFrameCount = dbCheckPoint->getLong(horzCmdr_maxTrevanishCountAvail, dbErrorAssert, 0);
    s.queueBurden = dbCheckPoint->getLong(acqMgr_acquisitionQueBurden, dbErrorAssert, 0);
    s.maxInterleave = static_cast<int16_t>(horzMaxInterleave(static_cast<int32_t>(chanComb)));
    // A client can write the multiplier: keep the interleave it asks for within
    // what the channel combination has, rather than stopping "tmgr" below.
    const int32_t ilvNow = std::max<int32_t>(s.ilvRatio, 1);
    // With a limit of 4 and an interleave of 2 the upper bound is 2, so a stored multiplier of 8
    // becomes 2. Zero and negative values become 1. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp requires.
    const int32_t magnify = std::clamp<int32_t>(dbCheckPoint->getLong(acqMgr_magIlvRatio, dbErrorAssert, 1), 1,
                                                std::max<int32_t>(s.maxInterleave / ilvNow, 1));
    const uint32_t type = enumOf(acqMgr_acqType);
    // Fast raster never applies the multiplier, so it asks for no interleave either.
    const int32_t minIlv = s.ilvRatio * (type == kAcqZvh ? 1 : magnify);
    const uint32_t zvh = enumOf(acqMgr_zvhState);
    // Only takeFullScreenRealTimeNode sets another value, so the one from an earlier run must be
    // cleared here.
    s.interpRatio = 1.0f;
    s.uiStyle = enumOf(dsyMgr_UIstyle);
    s.interpFilter = enumOf(dsyMgr_interpolationFilter);
    // The flag is the inverse of the parameter: ON is stored as 0.
    s.noSubsampleDeskew = enumOf(tposMgr_subsampleDeskew) == kOn ? 0 : 1;

    const bool etNode = (horzKey(static_cast<int32_t>(chanComb), s.tdivRow, static_cast<int32_t>(column), zvh) &
                         HC_KEY_ET) != 0;
    if (s.acqMode != kDigWfmDB && (options & HC_OPT_ET) == 0 && etNode) {
        // The result is not used: if no row fits, the values read above stand and neither of the
        // other two branches is tried.
        takeFullScreenRealTimeNode(s, chanComb, column, zvh);
    } else if (xtryInterleave != 0 && type != kAcqZvh && s.etRatio > 1 && s.maxInterleave > 1) {
        tryInterleave(s);
    } else if (magnify > 1 && type != kAcqZvh) {
        // With an interleave of 2 and a multiplier of 2, the interleave becomes 4, and burden and
        // interval double.
        s.queueBurden *= magnify;
        s.ilvRatio = static_cast<int16_t>(s.ilvRatio * magnify);
        // Holds because the multiplier was limited to maxInterleave / ilvNow.
        SYS_ASSERT(s.ilvRatio <= s.maxInterleave);
        s.sampleInterval *= magnify;
        // Looked up again, because the index must match the longer interval.
        s.siIndex = static_cast<int16_t>(horzSIidx(s.sampleInterval));
    }

    // The record length of this run: the record holds nothing defined before it.
    if (s.recordLength > dbCheckPoint->getLong(horzCmdr_maxPossibleRecordLength, dbErrorAssert, 0))
        s.rlRestricted = 1;
    // Interleave, equivalent time and interpolation together must provide at least the interleave
    // asked for. For a request of 4, an interleave of 2 with a ratio of 25 gives 50 and passes.
    SYS_ASSERT(static_cast<float>(minIlv) <= static_cast<float>(s.ilvRatio) * static_cast<float>(s.etRatio) *
                                                  s.interpRatio);
}

void horizMapAcqType(MapperRtlDataList&, CNotifyParamRecordType) { publish(acqType) = enumOf(acqMgr_acqType); }

void horizMapUserUnits(MapperRtlDataList&, CNotifyParamRecordType)
{
    HorizUserUnits& u = publish(userUnits);
    const double href = hrefPercent() / 100.0;
    const double position =
        dbCheckPoint->getDouble(delayOn() ? horzCmdr_mainDTrigPosition : horzCmdr_mainTrigPosition, dbErrorAssert, 0.0);
    const double dt = 1.0 / dbCheckPoint->getDouble(acqMgr_mainRealSampleRate, dbErrorAssert, 0.0);
    const int32_t length = dbCheckPoint->getLong(horzCmdr_mainRLen, dbErrorAssert, 0);
    const double rl = static_cast<double>(length);
    const double view = dbCheckPoint->getDouble(acqMgr_mainViewSize, dbErrorAssert, 0.0);
    // Record duration over divisions: 1000 samples at 1 ns in a view of 10 give 100 ns per
    // division.
    u.timePerDiv = dt * rl / view;
    // With the reference at 50 percent the first term vanishes and the offset is minus the
    // position. At 20 percent and 100 ns per division it is -300 ns minus the position.
    u.screenOffset = 10.0 * u.timePerDiv * (href - 0.5) - position;
    u.sampleInterval = dt;
    // The part of the record before the reference lies ahead of the position: 1000 samples at 1
    // ns, position 0 and 50 percent give -500 ns.
    u.firstSampleTime = position - rl * dt * href;
    char units[DBMS_NSTRING_MAX_CHARS] = {};
    dbCheckPoint->getString(horzCmdr_timeUnits, units, sizeof units, dbErrorAssert, "");
    // Clearing the field and copying at most one byte less than its size keeps the text
    // terminated, even when longer units are cut off.
    std::memset(u.timeUnits, 0, sizeof u.timeUnits);
    std::strncpy(u.timeUnits, units, sizeof u.timeUnits - 1);
    // A view below 1/50 division has no display points to share the record.
    const auto points = static_cast<uint32_t>(view * 50.0);
    // Whole-number division: a view of 10 has 500 points, so 1000 samples give 2 per point, and
    // fewer than 500 samples give 0.
    u.samplesPerDisplayPoint = points == 0 ? 0 : static_cast<uint32_t>(length) / points;
    u.viewSize = view;
    u.persistence = enumOf(dsyMgr_persistence);
}

void horizMapTrigPos(MapperRtlDataList&, CNotifyParamRecordType)
{
    HorizTrigPos& t = publish(trigPos);
    t.hrefPercent = hrefPercent();
    // Reads the trigger point parameters, which are not the trigger position ones that
    // horizMapUserUnits uses.
    t.trigPos = dbCheckPoint->getDouble(delayOn() ? horzCmdr_mainDTPos : horzCmdr_mainTPos, dbErrorAssert, 0.0);
    for (int ch = 0; ch < HORIZ_CHANNELS; ++ch)
        t.channelDeskew[ch] = dbCheckPoint->getDoubleAt(tposMgr_channelDeskew, ch, dbErrorAssert, 0.0);
}

void horizMapAverages(MapperRtlDataList&, CNotifyParamRecordType)
{
    HorizAverages& a = publish(averages);
    a.numAverages = dbCheckPoint->getLong(horzCmdr_numAverages, dbErrorAssert, 0);
    a.numEnvelopes = dbCheckPoint->getLong(horzCmdr_numEnvelopes, dbErrorAssert, 0);
    a.samplesPerMaskTest = dbCheckPoint->getLong(maskCount_numberOfSamplesOnATest, dbErrorAssert, 0);
    const auto samples = static_cast<uint32_t>(a.samplesPerMaskTest);
    const auto length = static_cast<uint32_t>(dbCheckPoint->getLong(horzCmdr_mainRLen, dbErrorAssert, 0));
    // Rounds up so that a partly used record still counts: 1001 samples at a length of 500 need 3
    // acquisitions. A length of 0 gives 0 instead of a division by zero.
    a.acqsPerMaskTest = length == 0 ? 0 : (samples + length - 1) / length;
}

void horizMapAcqRun(MapperRtlDataList&, CNotifyParamRecordType)
{
    HorizRunStop& r = publish(runStop);
    // A lock overrides the stored run state, so the record reads stopped even while acqMgr_runStop
    // says run.
    r.runState = enumOf(acqMgr_lockAcquisitions) == kTrue ? kAcqStop : enumOf(acqMgr_runStop);
    r.stopAfter = enumOf(acqMgr_stopAfter);
    // Tests the state after the lock was applied, so a locked single sequence sends no reset.
    if (r.runState == kAcqRun && r.stopAfter == kAcqSingleSeq)
        publish(resetEvent);
}

void horizMapGetAcqCount(MapperRtlDataList&, CNotifyParamRecordType)
{
    // Any value other than START is published too, as 0, which takes the request back.
    publish(acqCountRequest) = enumOf(acqMgr_acqCountGet) == kStart ? 1 : 0;
}

void horizMapChangeRefOsc(MapperRtlDataList&, CNotifyParamRecordType)
{
    publish(refOsc) = enumOf(referenceOscMgr_source);
}

void horizMapORR(MapperRtlDataList&, CNotifyParamRecordType)
{
    HorizOrr& o = publish(orr);
    // While the calibration check is on, its filter standard takes precedence, and the early
    // return leaves the mask parameters unread.
    if (enumOf(optRefRcvr_filterCalCheckState) == kOn) {
        o.word[0] = kOn;
        o.word[1] = enumOf(optRefRcvrCal_filterStandard);
        return;
    }
    uint32_t selection = enumOf(mask_selection);
    // A user mask names no standard of its own here, so the autoset selection takes its place.
    if (selection == kMaskUser)
        selection = enumOf(maskAutoset_selection);
    o.word[1] = selection;
    o.word[0] = enumOf(mask_filterOption);
}

void horizMapResetAll_Wfm(MapperRtlDataList&, CNotifyParamRecordType)
{
    // Only START sends the reset; a change to any other value publishes nothing.
    if (enumOf(mask_proxyCountReset) == kStart)
        publish(resetEvent);
}

void horizMap_meta_inProgress(MapperRtlDataList&, CNotifyParamRecordType)
{
    // Updates the global directly and publishes no item.
    rtl_meta_inProgress = enumOf(meta_inProgress);
}

void horizMapHookup()
{
    // Checked before the pointer is dereferenced on the next line.
    SYS_ASSERT(downmapHelper != nullptr);
    DownmapHelper& helper = *downmapHelper;
    // Zeroed here: the first run compares nothing left from before, and the words
    // of the optical-reference-receiver item that nothing writes read 0.
    acqState = HorizAcqState{};
    acqType = 0;
    userUnits = HorizUserUnits{};
    trigPos = HorizTrigPos{};
    averages = HorizAverages{};
    runStop = HorizRunStop{};
    acqCountRequest = 0;
    refOsc = 0;
    orr = HorizOrr{};
    resetEvent = 0;

    // Registration passes addresses, so the records are file-scope objects that outlive this call.
    // Each size is taken from its own object and follows a change of the type.
    helper.sendDataThrough(HORIZ_ACQ_TYPE_ITEM, &acqType, sizeof acqType);
    helper.sendDataThrough(HORIZ_USER_UNITS_ITEM, &userUnits, sizeof userUnits);
    helper.sendDataThrough(HORIZ_TRIG_POS_ITEM, &trigPos, sizeof trigPos);
    helper.sendDataThrough(HORIZ_AVERAGES_ITEM, &averages, sizeof averages);
    helper.sendDataThrough(HORIZ_ACQ_STATE_ITEM, &acqState, sizeof acqState);
    helper.sendDataThrough(HORIZ_RUN_STOP_ITEM, &runStop, sizeof runStop);
    helper.sendDataThrough(HORIZ_ACQ_COUNT_ITEM, &acqCountRequest, sizeof acqCountRequest);
    helper.sendDataThrough(HORIZ_REF_OSC_ITEM, &refOsc, sizeof refOsc);
    helper.sendDataThrough(HORIZ_ORR_ITEM, &orr, sizeof orr);
    helper.sendDataThrough(HORIZ_RESET_EVENT_ITEM, &resetEvent, sizeof resetEvent);

    helper.subscribeToChange(acqMgr_typeAgg, &horizMapAcqType);
    // A transformer may hang on several parameters. It reads all of its inputs again each time, so
    // it doesn't matter which one triggered it.
    helper.subscribeToChange(horzCmdr_userUnitsAgg, &horizMapUserUnits);
    helper.subscribeToChange(dsyMgr_persistence, &horizMapUserUnits);
    helper.subscribeToChange(acqMgr_mainViewSize, &horizMapUserUnits);
    helper.subscribeToChange(meta_inProgress, &horizMap_meta_inProgress);
    helper.subscribeToChange(tposMgr_trigPosAgg, &horizMapTrigPos);
    helper.subscribeToChange(horzCmdr_averageAgg, &horizMapTrigPos);
    helper.subscribeToChange(horzCmdr_averageAgg, &horizMapAverages);
    // The averages record also depends on horzCmdr_mainRLen, through the acquisitions per mask
    // test, and so follows a second aggregate.
    helper.subscribeToChange(horzCmdr_acqStateAgg, &horizMapAverages);
    helper.subscribeToChange(horzCmdr_acqStateAgg, &horizMapAcquireState);
    helper.subscribeToChange(dsyMgr_interpolationFilter, &horizMapAcquireState);
    helper.subscribeToChange(dsyMgr_UIstyle, &horizMapAcquireState);
    helper.subscribeToChange(tposMgr_subsampleDeskew, &horizMapAcquireState);
    helper.subscribeToChange(acqMgr_runAgg, &horizMapAcqRun);
    helper.subscribeToChange(acqMgr_acqCountGet, &horizMapGetAcqCount);
    helper.subscribeToChange(referenceOscMgr_source, &horizMapChangeRefOsc);
    // All five parameters that horizMapORR reads are subscribed one by one, including those used
    // in only one of its branches. A new input there needs its own line here.
    helper.subscribeToChange(optRefRcvr_filterCalCheckState, &horizMapORR);
    helper.subscribeToChange(optRefRcvrCal_filterStandard, &horizMapORR);
    helper.subscribeToChange(mask_selection, &horizMapORR);
    helper.subscribeToChange(maskAutoset_selection, &horizMapORR);
    helper.subscribeToChange(mask_filterOption, &horizMapORR);
    helper.subscribeToChange(horzCmdr_acqStateAgg, &horizMapORR);
    helper.subscribeToChange(mask_proxyCountReset, &horizMapResetAll_Wfm);
}

// These references show the live record, so a value read through one changes with the next run.
// The last three functions return plain copies.
const HorizAcqState& horizMapAcqStateRecord() { return acqState; }
const HorizUserUnits& horizMapUserUnitsRecord() { return userUnits; }
const HorizTrigPos& horizMapTrigPosRecord() { return trigPos; }
const HorizAverages& horizMapAveragesRecord() { return averages; }
const HorizRunStop& horizMapRunStopRecord() { return runStop; }
const HorizOrr& horizMapOrrRecord() { return orr; }
uint32_t horizMapAcqTypeRecord() { return acqType; }
uint32_t horizMapAcqCountRecord() { return acqCountRequest; }
uint32_t horizMapRefOscRecord() { return refOsc; }

SHELL_FUNC(horizMapInit);
SHELL_FUNC(horizMapHookup);
SHELL_FUNC(horizMapStartup);
SHELL_VAR(xtryInterleave);
