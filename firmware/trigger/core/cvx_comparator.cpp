/*
 * Converts a trigger level in volts into a level DAC fraction and back, using calibration
 * constants looked up by id in the constant store. An identity call fixes the source list and the
 * constant ids, hookup then subscribes to the channel records, and a change or an update leads to
 * program, which sets the hysteresis before the level. The level searches run the other way: they
 * take a measured fraction and bring it back to volts for the lessee. The channel records, the
 * line and aux records and the noise table are shared by all comparators, while each hysteresis
 * constant belongs to a comparator and not to one of its sources.
 */
#include "trigger/cvx_comparator.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "diagnostics/cal_const_store.h"
#include "mapper/rtl_mapper_helper.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "trigger/cvx_comp_calibrator.h"
#include "trigger/level_search.h"
#include "trigger/trig_counters.h"
#include "trigger/trig_source.h"
#include "trigger/trig_status.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_factory.h"
#include "trigger/trigger_ipc.h"
#include "trigger/trigger_system.h"

namespace {

constexpr uint32_t kEnd = 0xFFFFFFFFu;
constexpr uint32_t TRIGhfRej = 0x00324004u;
constexpr uint32_t TRIGnoiseRej = 0x008DC004u;
constexpr uint32_t VERTbw20MHz = 0x011CC004u;
constexpr uint32_t VERTbw250MHz = 0x011DC004u;
constexpr uint32_t VERTbwFull = 0x00424004u;

// The address of a list doubles as its identity: hookup and calibrate compare the sources pointer
// with these arrays, so alpha and beta must share this one array. A copy with equal contents would
// match neither test.
const uint32_t abSources[] = {trigenum::WFMch1, trigenum::WFMch2, kEnd};
const uint32_t cdSources[] = {trigenum::WFMch3, trigenum::WFMch4, kEnd};
const uint32_t lineSource[] = {trigenum::LINEtrigSrc, kEnd};
const uint32_t auxSource[] = {trigenum::AUXtrigSrc, kEnd};

// Offset keys in the order of the offset-id tables below.
const uint32_t kKeyOrder[ChannelConstants::kKeys] = {trigenum::TRIGdc, trigenum::TRIGac,
                                                     trigenum::TRIGslopeNegative, TRIGhfRej, trigenum::TRIGlfRej};

// Offset ids of a chip's channel: dc, ac, negative slope, hf-reject, lf-reject
// lie 8 apart from the chip-and-channel's dc id (119 alpha ch1 ... 126 delta ch4).
void offsetIdsFrom(int32_t dcId, int32_t out[ChannelConstants::kKeys])
{
    // For dcId 119 this gives 119, 127, 135, 143 and 151. The highest start, 126, ends at 158,
    // just below the first hysteresis id 159, so the two ranges do not overlap.
    for (int k = 0; k < ChannelConstants::kKeys; ++k)
        out[k] = dcId + 8 * k;
}

// Borrowed pointer to four records in channel order; nothing here allocates or frees them, so they
// must outlive the comparators that read them.
ChannelTriggerInfo* channelRecords = nullptr;

bool isChannel(uint32_t source)
{
    return source == trigenum::WFMch1 || source == trigenum::WFMch2 || source == trigenum::WFMch3 ||
           source == trigenum::WFMch4;
}

// AC and LF-reject coupling take the DC part off: offset and position do not move
// the trigger point.
bool keepsDc(uint32_t coupling)
{
    return coupling == trigenum::TRIGdc || coupling == TRIGhfRej || coupling == TRIGnoiseRej;
}

}  // namespace

ChannelTriggerInfo lineInfo = {0.0f, 1.0f, 0.0f, VERTbwFull, 1.0f, 1.0f};
ChannelTriggerInfo auxInfo = {0.0f, 1.0f, 0.0f, VERTbwFull, 1.0f, 1.0f};
float noise[3][5] = {
    {0.39f, 0.16f, 0.03f, 0.0f, 0.0f},
    {1.0f, 0.46f, 0.14f, 0.06f, 0.01f},
    {1.6f, 0.79f, 0.30f, 0.12f, 0.03f},
};
int32_t trigComparatorDebug = 0;
int32_t trigDebugLoop = 1;

void trigSetChannelInfo(ChannelTriggerInfo* fourChannels) { channelRecords = fourChannels; }
ChannelTriggerInfo* trigChannelInfo() { return channelRecords; }

bool ChannelConstants::hasKey(uint32_t key) const
{
    for (int k = 0; k < kKeys; ++k)
        if (keys[k] == key)
            return true;
    return false;
}

int32_t ChannelConstants::offsetId(uint32_t key) const
{
    for (int k = 0; k < kKeys; ++k)
        if (keys[k] == key)
            return offsetIds[k];
    // Callers that may hold a key without a constant ask hasKey first. The 0 returned after the
    // assertion is the id that the getters and setters treat as no constant.
    SYS_ASSERT(!"offset key without a constant");
    return 0;
}

// ---- identities

CvxComparator::CvxComparator() = default;

void CvxComparator::makeChannelConstants(uint32_t source, int32_t gainId, const int32_t offsetIds[5])
{
    int slot = 0;
    // Stops at the slot already holding this source or at the first free one, marked by 0.
    // Repeating a source therefore overwrites its constants, and a third distinct source runs into
    // the assertion.
    while (slot < kMaxSources && constantSources[slot] != 0 && constantSources[slot] != source)
        ++slot;
    SYS_ASSERT(slot < kMaxSources);
    constantSources[slot] = source;
    ChannelConstants& c = constants[slot];
    c.gainId = gainId;
    for (int k = 0; k < ChannelConstants::kKeys; ++k) {
        c.keys[k] = kKeyOrder[k];
        c.offsetIds[k] = offsetIds[k];
    }
}

void CvxComparator::setHystIds(int32_t gain, int32_t offset, int32_t levGain, int32_t refDac, int32_t curOffset)
{
    hystGainId = gain;
    hystOffsetId = offset;
    hystLevGainId = levGain;
    hystRefDacId = refDac;
    hystCurOffsetId = curOffset;
}

namespace {
// Chip index 0..3 (alpha, beta, gamma, delta): its hysteresis constants are
// 159 + chip, 163 + chip, ... 175 + chip; its dc offsets 119 + 2 * chip + channel.
constexpr int32_t kHystGain = 159;
}  // namespace

void CvxComparator::asAlpha()
{
    // Channel 1 gets gain 107 and offsets from 119, channel 2 gain 108 and offsets from 120. The
    // hysteresis ids are 159, 163, 167, 171 and 175, one from each group of four chips.
    chip = "alpha";
    trigId = TRIG_SEQ_MAIN;
    sources = abSources;
    int32_t ids[5];
    offsetIdsFrom(119, ids);
    makeChannelConstants(trigenum::WFMch1, 107, ids);
    offsetIdsFrom(120, ids);
    makeChannelConstants(trigenum::WFMch2, 108, ids);
    setHystIds(kHystGain, kHystGain + 4, kHystGain + 8, kHystGain + 12, kHystGain + 16);
}

void CvxComparator::asBeta()
{
    chip = "beta";
    trigId = TRIG_SEQ_DELAYED;
    sources = abSources;
    int32_t ids[5];
    offsetIdsFrom(121, ids);
    makeChannelConstants(trigenum::WFMch1, 109, ids);
    offsetIdsFrom(122, ids);
    makeChannelConstants(trigenum::WFMch2, 110, ids);
    setHystIds(kHystGain + 1, kHystGain + 5, kHystGain + 9, kHystGain + 13, kHystGain + 17);
}

void CvxComparator::asGamma()
{
    chip = "gamma";
    trigId = TRIG_SEQ_MAIN;
    sources = cdSources;
    int32_t ids[5];
    offsetIdsFrom(123, ids);
    makeChannelConstants(trigenum::WFMch3, 111, ids);
    offsetIdsFrom(124, ids);
    makeChannelConstants(trigenum::WFMch4, 112, ids);
    setHystIds(kHystGain + 2, kHystGain + 6, kHystGain + 10, kHystGain + 14, kHystGain + 18);
}

void CvxComparator::asDelta()
{
    chip = "delta";
    trigId = TRIG_SEQ_DELAYED;
    sources = cdSources;
    int32_t ids[5];
    offsetIdsFrom(125, ids);
    makeChannelConstants(trigenum::WFMch3, 113, ids);
    offsetIdsFrom(126, ids);
    makeChannelConstants(trigenum::WFMch4, 114, ids);
    setHystIds(kHystGain + 3, kHystGain + 7, kHystGain + 11, kHystGain + 15, kHystGain + 19);
}

// Line and aux share beta's channel-1 constants but for their own DC offset, and
// beta's hysteresis constants.
void CvxComparator::asLine()
{
    // The offset ids become 116, 129, 137, 145 and 153: only the dc entry is replaced, the other
    // four stay those of beta's channel 1. The gain has its own id, 115.
    chip = "line";
    trigId = TRIG_SEQ_MAIN;
    sources = lineSource;
    int32_t ids[5];
    offsetIdsFrom(121, ids);
    ids[0] = 116;
    makeChannelConstants(trigenum::LINEtrigSrc, 115, ids);
    setHystIds(kHystGain + 1, kHystGain + 5, kHystGain + 9, kHystGain + 13, kHystGain + 17);
}

void CvxComparator::asAux()
{
    chip = "aux";
    trigId = TRIG_SEQ_MAIN;
    sources = auxSource;
    int32_t ids[5];
    offsetIdsFrom(121, ids);
    ids[0] = 1061;
    makeChannelConstants(trigenum::AUXtrigSrc, 1060, ids);
    setHystIds(kHystGain + 1, kHystGain + 5, kHystGain + 9, kHystGain + 13, kHystGain + 17);
}

void CvxComparator::asDummy()
{
    chip = "dummy";
    trigId = TRIG_SEQ_MAIN;
    // The null list is what isDummy tests, and zero ids make every hysteresis getter return 0 and
    // every hysteresis setter store nothing.
    sources = nullptr;
    setHystIds(0, 0, 0, 0, 0);
}

bool CvxComparator::serves(uint32_t source) const
{
    // The null test must come first, since the dummy has no list to read; it serves nothing.
    for (const uint32_t* s = sources; s != nullptr && *s != kEnd; ++s)
        if (*s == source)
            return true;
    return false;
}

// ---- model side

void CvxComparator::hookup()
{
    AbstractComparator::hookup();
    // The records must have been set with trigSetChannelInfo by now. With a null pointer a channel
    // comparator subscribes to nothing here, and channel changes will not call it back.
    ChannelTriggerInfo* channels = trigChannelInfo();
    // Channel records no datum delivers never change: nothing keeps their callers.
    auto follow = [this](ChannelTriggerInfo* record, void (CvxComparator::*changed)()) {
        auto* caller = new CommandCaller<CvxComparator>(this, changed);
        if (!rtlMapperHelper->subscribeIfData(record, caller, 0))
            delete caller;
    };
    if (sources == abSources && channels != nullptr) {
        follow(&channels[0], &CvxComparator::ch1Changed);
        follow(&channels[1], &CvxComparator::ch2Changed);
    } else if (sources == cdSources && channels != nullptr) {
        follow(&channels[2], &CvxComparator::ch3Changed);
        follow(&channels[3], &CvxComparator::ch4Changed);
    } else if (sources == auxSource) {
        // Values set earlier from the shell are lost at this point, because hookup puts the whole
        // record back to nominal.
        setToNominal(auxInfo);
    } else if (sources == lineSource) {
        setToNominal(lineInfo);
    }
}

void CvxComparator::ch1Changed() { channelChanged(trigenum::WFMch1); }
void CvxComparator::ch2Changed() { channelChanged(trigenum::WFMch2); }
void CvxComparator::ch3Changed() { channelChanged(trigenum::WFMch3); }
void CvxComparator::ch4Changed() { channelChanged(trigenum::WFMch4); }

void CvxComparator::channelChanged(uint32_t source)
{
    // Both comparators of a channel pair get the callback, but only one whose active lessee
    // triggers on this source updates. isInUse has to be tested before the lessee is dereferenced.
    if (isInUse() && isActive() && getLessee()->getSource() == source)
        update();
}

bool CvxComparator::sanityCheck(const char*) { return true; }

// ---- level and hysteresis

void CvxComparator::setToNominal(ChannelTriggerInfo& info)
{
    info = ChannelTriggerInfo{0.0f, 1.0f, 0.0f, VERTbwFull, 1.0f, 1.0f};
}

ChannelTriggerInfo& CvxComparator::getChannelInfo(uint32_t source)
{
    switch (source) {
    case trigenum::AUXtrigSrc:
        return auxInfo;
    case trigenum::LINEtrigSrc:
        return lineInfo;
    default:
        break;
    }
    static ChannelTriggerInfo none{};
    SYS_ASSERT(isChannel(source) && channelRecords != nullptr);
    // Repeats the asserted condition, so that if execution goes on past the assertion the caller
    // gets an empty record instead of an index into a null array. That record is static because a
    // reference to it is returned.
    if (!isChannel(source) || channelRecords == nullptr)
        return none;
    const int index = source == trigenum::WFMch1 ? 0 : source == trigenum::WFMch2 ? 1 : source == trigenum::WFMch3 ? 2 : 3;
    return channelRecords[index];
}

float CvxComparator::getInternalVoltsPerDiv(const ChannelTriggerInfo& info)
{
    // Undoes the external attenuation to get the sensitivity that picks the noise column: with a
    // probe gain of 1, 0.05 V per division and an attenuation of 10, the result is 0.005, which
    // falls in column 3 because the limits are exclusive.
    return info.probeGain * info.acqGain / info.externalAtten;
}

uint32_t CvxComparator::lesseeSlope() const
{
    return getLessee() != nullptr ? getLessee()->getSlope() : trigenum::TRIGslopePositive;
}

uint32_t CvxComparator::lesseeCoupling() const
{
    return getLessee() != nullptr ? getLessee()->getCoupling() : trigenum::TRIGdc;
}

float CvxComparator::getCalOffsetOn(uint32_t source, uint32_t coupling) const
{
    // Line and aux take their dc offset whatever the coupling, with no hysteresis or slope
    // correction, since program does not update the hysteresis for them.
    if (source == trigenum::LINEtrigSrc || source == trigenum::AUXtrigSrc)
        return getOffsetAt(source, trigenum::TRIGdc);
    // Noise reject has no entry among the offset keys; it differs from dc coupling only in the
    // wider band chosen by updateHysteresis, so it borrows the dc offset.
    const uint32_t key = coupling == TRIGnoiseRej ? trigenum::TRIGdc : coupling;
    // This is the value the last updateHysteresis stored, with the sign for the slope already
    // applied. The negative-slope constant below is a separate correction added on top.
    float offset = getHystCurOffset();
    if (lesseeSlope() == trigenum::TRIGslopeNegative)
        offset += getOffsetAt(source, trigenum::TRIGslopeNegative);
    // A coupling not yet delivered (a fresh record) has no offset constant.
    return hasOffsetFor(source, key) ? offset + getOffsetAt(source, key) : offset;
}

void CvxComparator::updateHysteresis(uint32_t bandwidth, float internalVoltsPerDiv)
{
    const int row = bandwidth == VERTbw20MHz ? 0 : bandwidth == VERTbw250MHz ? 1 : 2;
    const int column = internalVoltsPerDiv < 0.001f ? 0
                       : internalVoltsPerDiv < 0.002f ? 1
                       : internalVoltsPerDiv < 0.005f ? 2
                       : internalVoltsPerDiv < 0.01f  ? 3
                                                      : 4;
    // The band in divisions is a fixed margin plus the expected noise. At 250 MHz and 0.003 V per
    // division, row 1 and column 2 give 0.14, so the band is 0.34, or 0.94 with noise reject.
    const float h = (lesseeCoupling() == TRIGnoiseRej ? 0.8f : 0.2f) + noise[row][column];
    const uint32_t source = getLessee() != nullptr ? getLessee()->getSource() : sources[0];
    // The source gain turns divisions into a fraction of full scale, the hysteresis gain and
    // offset turn that into the DAC's fraction, and 4095 is full scale of the 12-bit DAC.
    float counts = (h * getGainAt(source) * getHystGain() + getHystOffset()) * 4095.0f;
    if (counts > 3417.0f)
        counts = 3417.0f;   // the band's upper limit, short of the DAC's full scale
    if (trigHardwareReady)
        setHysteresis(getHysteresisDacId(source), static_cast<int32_t>(counts));
    // Changing the hysteresis also shifts the trip level, in proportion to the distance from the
    // reference DAC setting, which is kept in counts. The clipped count is used, so the correction
    // matches what the DAC received. A negative slope trips at the other edge of the band, hence
    // the change of sign.
    float curOffset = (counts - getHystRefDac()) * getHystLevGain();
    if (lesseeSlope() == trigenum::TRIGslopeNegative)
        curOffset = -curOffset;
    // Stored as a fraction of full scale, the unit in which getCalOffsetOn adds it. This happens
    // without the hardware too, so levelFraction does not depend on trigHardwareReady.
    setHystCurOffset(curOffset / 4095.0f);
}

int32_t CvxComparator::getHysteresisDacId(uint32_t source) const
{
    // Gives alpha 0, beta 1, gamma 2 and delta 3. Line and aux have no hysteresis DAC, so callers
    // must sort them out before asking.
    const bool main = trigId == TRIG_SEQ_MAIN;
    if (source == trigenum::WFMch1 || source == trigenum::WFMch2)
        return main ? 0 : 1;
    if (source == trigenum::WFMch3 || source == trigenum::WFMch4)
        return main ? 2 : 3;
    SYS_ASSERT(!"source without a hysteresis DAC");
    return 0;
}

float CvxComparator::getInitFiftyOffset(uint32_t source) const
{
    const float gain = getHystGain();
    if (gain == 0.0f)
        return 0.0f;   // an uncalibrated band: no known half-width to take off
    const float band = static_cast<float>(getHysteresis(getHysteresisDacId(source))) / 4095.0f;
    // Inverts the band formula from the DAC's present setting and halves the width. With a band of
    // 0.5, a hysteresis offset of 0.1 and a gain of 2, the width is 0.2 and the result 0.1, or
    // -0.1 on a negative slope.
    float offset = ((band - getHystOffset()) / gain) / 2.0f;
    if (lesseeSlope() == trigenum::TRIGslopeNegative)
        offset = -offset;
    return offset;
}

float CvxComparator::levelFraction(ITriggerLevel* holder) const
{
    const uint32_t source = holder->getSource();
    const uint32_t coupling = holder->getCoupling();
    const ChannelTriggerInfo& info = getChannelInfo(source);
    float position = info.acqPosition;
    float offset = info.offset;
    if (!keepsDc(coupling)) {
        position = 0.0f;
        offset = 0.0f;
    }
    const float gain = getGainAt(source);
    const float cal = source == trigenum::LINEtrigSrc ? 0.0f : getCalOffsetOn(source, coupling);
    // Volts become divisions, divisions a fraction, and 0.5 centres it on the DAC range. A level
    // of 0.5 V at 0.1 V per division, position 1, no offset, gain 0.05 and calibration 0.01 gives
    // 0.05 * (5 + 1) + 0.01 + 0.5 = 0.81. Keep convertRangeToVolts in step with any change here.
    return gain * ((holder->getLevel() - offset) / info.acqGain + position) + cal + 0.5f;
}

void CvxComparator::doUpdate()
{
    // An update asked for before the lease moved on in the same pass finds no
    // lessee: the new holder's own update programs the DAC.
    if (!isInUse() || isDummy())
        return;
    program(getLessee());
}

void CvxComparator::program(ITriggerLevel* holder)
{
    if (isDummy() || holder == nullptr)
        return;   // stands in for a comparator another level holds: drives nothing
    const uint32_t source = holder->getSource();
    if (isChannel(source)) {
        const ChannelTriggerInfo& info = getChannelInfo(source);
        // Must run before levelFraction: it stores the current offset that getCalOffsetOn reads.
        // In the other order the level would carry the correction of the previous bandwidth,
        // sensitivity or slope.
        updateHysteresis(info.bandwidth, getInternalVoltsPerDiv(info));
    }
    const float fraction = levelFraction(holder);
    // Recorded before the hardware test, because searchLevel returns this value when there is no
    // hardware to measure with.
    programmedLevel = holder->getLevel();
    if (!trigHardwareReady)
        return;
    setLevelForSource(static_cast<int32_t>(source), trigId, fraction);
}

void CvxComparator::setDacLevelTo(double fraction)
{
    // Takes a raw fraction past the level formula and leaves programmedLevel alone, so the next
    // program call replaces it with the lessee's own level.
    if (getLessee() == nullptr || !trigHardwareReady)
        return;
    setLevelForSource(static_cast<int32_t>(getLessee()->getSource()), trigId, fraction);
}

float CvxComparator::convertRangeToVolts(float fraction) const
{
    SYS_ASSERT(isInUse());
    if (!isInUse())
        return 0.0f;
    const uint32_t source = getLessee()->getSource();
    const uint32_t coupling = getLessee()->getCoupling();
    const ChannelTriggerInfo& info = getChannelInfo(source);
    float position = info.acqPosition;
    float offset = info.offset;
    if (!keepsDc(coupling)) {
        position = 0.0f;
        offset = 0.0f;
    }
    const float gain = getGainAt(source);
    const float cal = source == trigenum::LINEtrigSrc ? 0.0f : getCalOffsetOn(source, coupling);
    // Runs levelFraction backwards: 0.81 less 0.01 and 0.5 leaves 0.30, which at gain 0.05 is 6
    // divisions, less position 1 is 5, and at 0.1 V per division is 0.5 V.
    float x = fraction - cal - 0.5f;
    // A measured fraction lies at an edge of the hysteresis band, so half the band is taken off to
    // reach its centre. This makes the result differ from a plain inverse by that half width; line
    // and aux have no band to correct for.
    if (source != trigenum::LINEtrigSrc && source != trigenum::AUXtrigSrc)
        x -= getInitFiftyOffset(source);
    return (x / gain - position) * info.acqGain + offset;
}

double CvxComparator::doInit50(int32_t sequenceId, uint32_t source) { return searchLevel(sequenceId, source, 50, true); }

float CvxComparator::setLevel(int32_t sequenceId, uint32_t source, int32_t percent)
{
    return searchLevel(sequenceId, source, percent, false);
}

float CvxComparator::searchLevel(int32_t sequenceId, uint32_t source, int32_t percent, bool fifty)
{
    if (isDummy())
        return 0.0f;
    SYS_ASSERT(isInUse());
    if (!isInUse() || source == trigenum::LINEtrigSrc)
        return 0.0f;
    ITriggerLevel* lessee = getLessee();
    if (!trigHardwareReady)
        return programmedLevel;   // nothing to measure with: the level last programmed
    // Slope, coupling and type are read before the search so that the same selections can be made
    // again after it.
    const auto slope = static_cast<int32_t>(lessee->getSlope());
    const auto coupling = static_cast<int32_t>(lessee->getCoupling());
    const int32_t typeId = lessee->getTypeId();
    const auto src = static_cast<int32_t>(source);

    // With auto triggering off, a trigger during the search comes from the signal crossing the
    // level and not from a timeout.
    setAutoTrigger(TRIG_AUTO_OFF);
    // The holdoff has to be read before it is set to the minimum, or the user's value would be
    // lost. Every path from here on runs down to restoreHoldoff, and a new early return would have
    // to restore the state as well.
    const double holdoff = triggerSystem != nullptr ? triggerSystem->getHoldoff() : 0.0;
    setMinimumHoldoff();

    double fraction = 0.0;
    if (fifty) {
        fraction = setLevelTo50Percent(src, sequenceId);
        sanityCheck("after setLevelTo50Percent()");
    } else {
        fraction = setLevelToPercent(src, sequenceId, percent);
    }
    float level = convertRangeToVolts(static_cast<float>(fraction));
    if (triggerIPCmaskRequest == levelcode::ON) {
        // Both limits go through the same conversion as the level, so they include the lessee's
        // offset, position and hysteresis correction. The release order pairs with an acquiring
        // load in a reader.
        triggerIPClevelMin.store(convertRangeToVolts(static_cast<float>(triggerIPCrangeMin)), std::memory_order_release);
        triggerIPClevelMax.store(convertRangeToVolts(static_cast<float>(triggerIPCrangeMax)), std::memory_order_release);
    }
    // For video the 50 percent result is replaced by a point a quarter of the way from the range
    // minimum towards 0 V: a minimum of -0.4 V gives -0.3 V. The percent search keeps its measured
    // level.
    if (fifty && static_cast<uint32_t>(typeId) == trigenum::TRIGvideoType) {
        const float v = convertRangeToVolts(static_cast<float>(triggerIPCrangeMin));
        level = v + 0.25f * (0.0f - v);
    }
    // The search left source, coupling and slope its own way.
    selectSourceForTrigger(src, sequenceId, typeId);
    selectCouplingForTrigger(coupling, sequenceId);
    selectSlopeForTrigger(sequenceId, slope, src);
    // Auto triggering comes back only if the trigger mode is auto, and only after source, coupling
    // and slope are selected again.
    if (triggerSystem != nullptr && triggerSystem->findMode() == trigstatus::TRIGauto)
        setAutoTrigger(TRIG_AUTO_ON);
    restoreHoldoff(holdoff);
    return level;
}

void CvxComparator::calibrate()
{
    if (sources != abSources && sources != cdSources)
        return;   // line and aux are not self-calibrated
    CvxCompCalibrator calibrator(this, sources);
    calibrator.calibrate();
}

// ---- constants

const ChannelConstants& CvxComparator::constantsOf(uint32_t source) const
{
    // Source 0 is refused because 0 also marks a free slot; without that test it would match an
    // empty entry.
    for (int slot = 0; slot < kMaxSources; ++slot)
        if (constantSources[slot] == source && source != 0)
            return constants[slot];
    SYS_ASSERT(!"source the comparator does not serve");
    static const ChannelConstants none{};
    return none;
}

bool CvxComparator::hasOffsetFor(uint32_t source, uint32_t key) const { return constantsOf(source).hasKey(key); }

float CvxComparator::getGainAt(uint32_t source) const
{
    // A source outside the six known ones gets gain 0 here and does not reach the assertion in
    // constantsOf.
    if (!isChannel(source) && source != trigenum::AUXtrigSrc && source != trigenum::LINEtrigSrc)
        return 0.0f;
    const int32_t id = constantsOf(source).gainId;
    return id != 0 ? cc_getFloatById(id) : 0.0f;
}

float CvxComparator::getOffsetAt(uint32_t source, uint32_t key) const
{
    const int32_t id = constantsOf(source).offsetId(key);
    return id != 0 ? cc_getFloatById(id) : 0.0f;
}

bool CvxComparator::setGainAt(uint32_t source, float value)
{
    const int32_t id = constantsOf(source).gainId;
    // False can mean either that the source has no gain constant or that the store did not take
    // the value as given.
    return id != 0 && cc_setFloatById(id, value);
}

bool CvxComparator::setOffsetAt(uint32_t source, uint32_t key, float value)
{
    const int32_t id = constantsOf(source).offsetId(key);
    return id != 0 && cc_setFloatById(id, value);
}

namespace {
float getById(int32_t id) { return id != 0 ? cc_getFloatById(id) : 0.0f; }
bool setById(int32_t id, float value) { return id != 0 && cc_setFloatById(id, value); }
}  // namespace

float CvxComparator::getHystGain() const { return getById(hystGainId); }
bool CvxComparator::setHystGain(float value) { return setById(hystGainId, value); }
float CvxComparator::getHystOffset() const { return getById(hystOffsetId); }
bool CvxComparator::setHystOffset(float value) { return setById(hystOffsetId, value); }
float CvxComparator::getHystLevGain() const { return getById(hystLevGainId); }
bool CvxComparator::setHystLevGain(float value) { return setById(hystLevGainId, value); }
float CvxComparator::getHystRefDac() const { return getById(hystRefDacId); }
bool CvxComparator::setHystRefDac(float value) { return setById(hystRefDacId, value); }
float CvxComparator::getHystCurOffset() const { return getById(hystCurOffsetId); }
bool CvxComparator::setHystCurOffset(float value) { return setById(hystCurOffsetId, value); }

void CvxComparator::writeNoise(int16_t row, int16_t column, int32_t thousandths)
{
    if (row < 0 || row >= 3 || column < 0 || column >= 5)
        return;   // typed at the shell: outside the table changes nothing
    // The value arrives in thousandths of a division, so 140 becomes 0.14. It takes effect at the
    // next updateHysteresis; nothing is reprogrammed here.
    noise[row][column] = static_cast<float>(thousandths) / 1000.0f;
}

// ---- shell

namespace {
// The aux gain and offset of the calibration before the last service one.
float trigAuxGainOld = 0.0f;
float trigAuxOffsetOld = 0.0f;
constexpr int32_t kAuxGainId = 1060;
constexpr int32_t kAuxOffsetId = 1061;

// Whether two floats lie within four units in the last place.
bool almostEqual(float a, float b)
{
    int32_t ia;
    int32_t ib;
    static_assert(sizeof ia == sizeof a);
    std::memcpy(&ia, &a, sizeof ia);
    std::memcpy(&ib, &b, sizeof ib);
    // Bit patterns of opposite sign are far apart even for +0 and -0, so these are compared by
    // value, which makes the two zeros equal.
    if ((ia < 0) != (ib < 0))
        return a == b;
    // For floats of the same sign, neighbouring values have neighbouring bit patterns, so the
    // difference counts representable steps: 1.0f is 0x3F800000 and the next float 0x3F800001, a
    // distance of 1.
    return std::abs(static_cast<int64_t>(ia) - static_cast<int64_t>(ib)) <= 4;
}

void writeNoiseCommand(int32_t row, int32_t column, int32_t thousandths)
{
    CvxComparator::writeNoise(static_cast<int16_t>(row), static_cast<int16_t>(column), thousandths);
}
}  // namespace

extern "C" {
// This and the five setters after it change only the shared record. No update is requested, so the
// DAC follows when the comparator is next programmed.
void setAuxScale(float value) { auxInfo.acqGain = value; }
void setAuxOffset(float value) { auxInfo.offset = value; }
void setAuxPosition(float value) { auxInfo.acqPosition = value; }
void setLineScale(float value) { lineInfo.acqGain = value; }
void setLineOffset(float value) { lineInfo.offset = value; }
void setLinePosition(float value) { lineInfo.acqPosition = value; }
void toggleTrigDebugLoop() { trigDebugLoop = trigDebugLoop != 0 ? 0 : 1; }

void updateTrigCal()
{
    // Starts at 0 so that a lookup that delivers nothing leaves the condition below false.
    uint16_t service2CalStatus = 0;
    cc_getUWord("CC_SERVICEBANK2CALSTAT", &service2CalStatus);
    const float trigAuxGain = cc_getFloatById(kAuxGainId);
    // The old aux pair is written back only when the status word is 1, the stored gain is within
    // four float steps of 0.0089 and the old gain is below 0.01686. Gain and offset are restored
    // together because they belong to one calibration.
    if (service2CalStatus == 1 && almostEqual(trigAuxGain, 0.0089f) && trigAuxGainOld < 0.01686f) {
        cc_setFloatById(kAuxGainId, trigAuxGainOld);
        cc_setFloatById(kAuxOffsetId, trigAuxOffsetOld);
    }
}
}

SHELL_FUNC(setAuxScale);
SHELL_FUNC(setAuxOffset);
SHELL_FUNC(setAuxPosition);
SHELL_FUNC(setLineScale);
SHELL_FUNC(setLineOffset);
SHELL_FUNC(setLinePosition);
SHELL_FUNC(updateTrigCal);
SHELL_FUNC(toggleTrigDebugLoop);
// Registered under the name writeNoise through a wrapper with plain 32-bit arguments, which
// narrows row and column for the member function.
SHELL_FUNC_AS("writeNoise", &writeNoiseCommand);
SHELL_VAR(trigComparatorDebug);
SHELL_VAR(trigDebugLoop);
SHELL_VAR(trigAuxGainOld);
SHELL_VAR(trigAuxOffsetOld);
