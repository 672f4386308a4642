/*
 * Keeps a software model of each channel's front end in step with its registers. setStage records
 * a stage's setting and marks dirty the refresh subsets that depend on it; refreshPathSubset later
 * runs one refresher per dirty bit, with register writes going to the caller's deferred list. The
 * stage list is shared by the channels, while VertPathState belongs to one channel. installPaths
 * must run before any function that goes through pathOfChannel. initPathForSPC loads the
 * compensation state and loadOperatingState the operating one; both leave the whole path due for a
 * forced refresh or perform it.
 */
#include "vertical/vert_signal_path.h"

#include <cmath>
#include <cstring>

#include "diagnostics/vert_cal_tables.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_deferral.h"
#include "platform/sys_assert.h"
#include "vertical/cal_const_desc.h"
#include "vertical/cal_dac.h"
#include "vertical/generator.h"
#include "vertical/probe_monitor.h"
#include "vertical/vert_gain.h"
#include "vertical/vert_time_skew.h"
#include "shellSym.h"

// Flags 0xc0 are PATH_FORCE and PATH_DC_COUPLED; 0xf0 adds PATH_CAL_COUPLED and PATH_NOMINAL_GAIN.
// Both records carry dirty 0xff, so loading either makes every subset due.
const VertPathState initialStates[2] = {
    {0xc0, 0, 3, 0.0f, 0.1f, 0xff},   // operating, loaded by a finished compensation
    {0xf0, 0, 4, 0.0f, 0.2f, 0xff},   // compensation
};

// The index is the bit number in the dirty mask: REFRESH_BALANCE is 0x04, bit 2, so refreshBalance
// is entry 2. The order is also the run order, lowest bit first, so gain is refreshed before the
// balance and HF adjustment, which read the varigain record.
const VertRefresher TovarnCalvixRefreshers[REFRESH_SUBSETS] = {
    refreshCoupling,        refreshGain,           refreshBalance,     refreshOffsetScaling,
    refreshPositionScaling, vertApplyOffset,       biasInvertingInput, applyHFAdjustValue,
};

float vertSPCsanityBalanceTap = 0.0f;

namespace {

// The path records exist from load with the operating state; installPaths
// publishes them.
VertPathState pathStates[CHANNELMAX] = {initialStates[0], initialStates[0], initialStates[0],
                                        initialStates[0]};

// Counts are numbers of floats, 39 per channel in total. The negated count marks the last entry
// and ends the walk in resetChannelCalconstants, so a new entry must go before it.
#define CC_LOCATIONS(n)                                                                              \
    {{vertAttenGains[n], 3},   {vertAttenImbals[n], 3},        {dacCoarseScaling[n], 1},              \
     {dacFineScaling[n], 1},   {dacBalScaling[n], 1},          {vertStepGains[n], 6},                 \
     {vertStepImbals[n], 6},   {vgTableGains[n], 8},           {vgTableImbals[n], 8},                 \
     {varigainControlSlope[n], 1}, {varigainControlIntercept[n], -1}}

const VertCCLocation Ch1CCLocations[] = CC_LOCATIONS(0);
const VertCCLocation Ch2CCLocations[] = CC_LOCATIONS(1);
const VertCCLocation Ch3CCLocations[] = CC_LOCATIONS(2);
const VertCCLocation Ch4CCLocations[] = CC_LOCATIONS(3);

// The stage list, initial states and refreshers are common to the channels; only the state record
// and the constant locations differ.
#define PATH(n, locations)                                                                           \
    {CalvixPathList, &pathStates[n], initialStates, sizeof(VertPathState), locations, TovarnCalvixRefreshers}

// Row of a stage for a channel, checked as the element look-ups do.
int rowOf(const VertStage* stage, int channel)
{
    // The range test comes first so that indexMap is not read with a bad channel; a failed test
    // yields -1, which the assertion then catches.
    int index = channel >= 0 && channel < CHANNELMAX ? stage->cNode.node.indexMap[channel] : -1;
    SYS_ASSERT(channel < CHANNELMAX && index >= 0);
    return index;
}

const vertSelectableStage* asSelectable(const VertStage* stage)
{
    return static_cast<const vertSelectableStage*>(stage);
}

// Column of a stage's calibration descriptors: the current setting of a
// selectable stage, else 0.
int columnOf(const VertStage* stage, int row)
{
    return stage->cNode.node.booleans.isSelectable ? asSelectable(stage)->settings[row] : 0;
}

// Matches the node's position field rather than the list index, and returns null when no stage has
// that position.
const VertStage* stageAtPosition(const VertSignalPath* path, int position)
{
    for (VertStage* const* s = path->stages; *s; ++s)
        if ((*s)->cNode.node.position == position)
            return *s;
    return nullptr;
}

}  // namespace

VertSignalPath Paths[CHANNELMAX] = {PATH(0, Ch1CCLocations), PATH(1, Ch2CCLocations), PATH(2, Ch3CCLocations),
                                    PATH(3, Ch4CCLocations)};
VertSignalPath* vertSignalPaths = nullptr;

void installPaths()
{
    vertSignalPaths = Paths;
    vert50OhmGainLoss[0] = 1.0f;
}

VertSignalPath* pathOfChannel(int channel)
{
    SYS_ASSERT(NULL != vertSignalPaths);
    // Only the low 16 bits of the channel count: 65536 selects channel 0, while -1 becomes 65535,
    // yields null and trips the assertion.
    unsigned index = static_cast<unsigned>(channel) % 65536u;
    VertSignalPath* retValue = index < CHANNELMAX ? &vertSignalPaths[index] : nullptr;
    SYS_ASSERT(NULL != retValue);
    return retValue;
}

VertPathState* pathStateOf(int channel) { return pathOfChannel(channel)->state; }

// Returns the first stage of that kind, or null; setStageKind passes the null on to setStage,
// whose first assertion catches it.
VertStage* findStage(int channel, int kind)
{
    for (VertStage* const* s = pathOfChannel(channel)->stages; *s; ++s)
        if ((*s)->cNode.node.kind == kind)
            return *s;
    return nullptr;
}

void setStage(VertStage* node, int channel, int setting, RaxDeferredList* deferList)
{
    // Only pointers are converted before the check; nothing is read through them.
    vertSelectableStage* stage = static_cast<vertSelectableStage*>(node);
    SYS_ASSERT((stage != NULL) && (stage->cNode.node.booleans.isSelectable));
    int chNum = channel;
    int index = chNum >= 0 && chNum < CHANNELMAX ? stage->cNode.node.indexMap[chNum] : -1;
    SYS_ASSERT(chNum < CHANNELMAX && index >= 0);
    SYS_ASSERT(setting < stage->settingsQty);
    VertPathState* state = pathOfChannel(channel)->state;
    // An unchanged setting costs neither a register write nor a refresh. PATH_FORCE overrides
    // this, so that registers are rewritten even where the model already agrees.
    if (stage->settings[index] == setting && !(state->flags & PATH_FORCE))
        return;
    stage->settings[index] = static_cast<uint16_t>(setting);
    // Marked before the hardware test, so a setting recorded through noHardwareList still triggers
    // the recomputation of what depends on it.
    state->dirty |= stage->cNode.node.refreshMask;
    if (!stage->reg || !writesHardware(deferList))
        return;
    // The register takes the stage's code where a code table exists: step gain setting 5 is
    // written as 6. The hook follows on the same list, and runs only for a stage with a register
    // and a list that writes hardware.
    raxWrite(stage->reg, 0, index, stage->codes ? stage->codes[setting] : setting, deferList);
    if (stage->postSet)
        stage->postSet(index, setting, deferList);
}

void setStageKind(int kind, int channel, int setting, RaxDeferredList* deferList)
{
    setStage(findStage(channel, kind), channel, setting, deferList);
}

int getStageSetting(const VertStage* stage, int channel)
{
    SYS_ASSERT(NULL != stage);
    int row = rowOf(stage, channel);
    return stage->cNode.node.booleans.isSelectable ? asSelectable(stage)->settings[row] : 0;
}

// The cast is unchecked, so pass only stages with hasChannelRecord set. The pointer leads into the
// live record, and writes through it change the model without marking anything dirty.
float* stageRecordOf(const VertStage* stage, int channel)
{
    return static_cast<const VertChannelRecordStage*>(stage)->record(rowOf(stage, channel));
}

// A stage without gain counts as 1, so callers can multiply or divide without testing. A channel
// record supplies its first float; otherwise the calibrated value for the row and current setting
// is used, which requires a vertSelectableStage layout.
float gainOfStage(const VertStage* stage, int channel)
{
    const VertStageBooleans& b = stage->cNode.node.booleans;
    if (!b.hasGain)
        return 1.0f;
    int row = rowOf(stage, channel);
    if (b.hasChannelRecord)
        return static_cast<const VertChannelRecordStage*>(stage)->record(row)[0];
    return getActual(asSelectable(stage)->gain, row, columnOf(stage, row));
}

// Same selection as gainOfStage, but from the record's third float or the descriptor's nominal
// value.
float nominalGainOfStage(const VertStage* stage, int channel)
{
    const VertStageBooleans& b = stage->cNode.node.booleans;
    if (!b.hasGain)
        return 1.0f;
    int row = rowOf(stage, channel);
    if (b.hasChannelRecord)
        return static_cast<const VertChannelRecordStage*>(stage)->record(row)[2];
    return getNominal(asSelectable(stage)->gain, row, columnOf(stage, row));
}

// A stage without imbalance contributes 0, the neutral value for the sums in
// reflectStageImbalance.
float imbalanceOfStage(const VertStage* stage, int channel)
{
    const VertStageBooleans& b = stage->cNode.node.booleans;
    if (!b.hasImbalance)
        return 0.0f;
    int row = rowOf(stage, channel);
    if (b.hasChannelRecord)
        return static_cast<const VertChannelRecordStage*>(stage)->record(row)[1];
    return getActual(asSelectable(stage)->imbalance, row, columnOf(stage, row));
}

void refreshPathSubset(int channel, uint32_t mask, RaxDeferredList* deferList)
{
    monopolizeProbeCharacteristics();
    VertSignalPath* path = pathOfChannel(channel);
    VertPathState* state = path->state;
    // The mask is read afresh on each pass because a refresher can make further subsets dirty.
    // With dirty 0x01, refreshCoupling may change AttenuatorImbalance and thereby set 0x04; the
    // balance then runs in the same call if the mask includes it.
    while (uint32_t work = state->dirty & mask) {
        int bit = __builtin_ctz(work);
        path->refreshers[bit](channel, deferList);
        // Cleared after the refresher has run, so a refresher that marks its own bit does not loop
        // forever.
        state->dirty &= ~(1u << bit);
    }
    // The force flag must last until every subset is done. After a balance-only pass over dirty
    // 0xff, 0xfb remains and the flag stays set for the later passes.
    if (state->dirty == 0)
        state->flags &= ~PATH_FORCE;
    relinquishProbeCharacteristics();
}

void refreshPath(int channel, RaxDeferredList* deferList) { refreshPathSubset(channel, REFRESH_ALL, deferList); }

void refreshPaths(int channelMask)
{
    // One list gathers the writes of the selected channels and is consumed once, after the last
    // channel's refresh.
    RaxDeferredList list = nullptr;
    for (int channel = CHANNELMAX - 1; channel >= 0; --channel)
        if (channelMask & (1 << channel))
            refreshPath(channel, &list);
    raxConsumeDeferredList(&list);
}

void refreshCoupling(int channel, RaxDeferredList*)
{
    int coupling = getStageSetting(&Coupler, channel);
    // With the input grounded the shadow takes setting 0, ATTEN_100X, whatever the attenuator is
    // set to.
    int atten = coupling != COUPLING_GND ? getStageSetting(&Attenuation, channel) : 0;
    // AttenuatorImbalance names the same register as Attenuation, so a hardware write here would
    // switch the real attenuator, to 100X when grounded. The changed setting still makes the
    // balance subset dirty.
    setStage(&AttenuatorImbalance, channel, atten, noHardwareList());
    VertPathState* state = pathOfChannel(channel)->state;
    state->flags = static_cast<uint8_t>(coupling == COUPLING_DC ? state->flags | PATH_DC_COUPLED
                                                                : state->flags & ~PATH_DC_COUPLED);
    state->flags = static_cast<uint8_t>(coupling == COUPLING_CAL ? state->flags | PATH_CAL_COUPLED
                                                                 : state->flags & ~PATH_CAL_COUPLED);
}

float reflectStageImbalance(const VertStage* stage, int channel, int direction, float value)
{
    const VertStageBooleans& b = stage->cNode.node.booleans;
    if (!b.hasGain && !b.hasImbalance)
        return value;
    float g = gainOfStage(stage, channel);
    float i = imbalanceOfStage(stage, channel);
    bool backward = direction == -1;
    bool atInput = b.imbalanceAtInput != backward;
    bool sensitivity = b.isSensitivity != backward;
    if (b.hasImbalance && atInput)
        value += i;
    if (b.hasGain)
        value = sensitivity ? value / g : value * g;
    if (b.hasImbalance && !atInput)
        value += i;
    return value;
}

// Sums the imbalances on both sides, referred to the balancer's position, and divides by the DAC
// scaling. For Balancer at position 7 the forward carry crosses 4, 5 and 6, and the backward carry
// 11 down to 8. Each position in these ranges must exist in the stage list, as the look-up result
// is dereferenced directly. Any other kind of stage yields 0.
float vertComputeBalanceSetting(const VertStage* balancer, int channel)
{
    if (balancer->cNode.node.kind != STAGE_BALANCER)
        return 0.0f;
    const VertBalancerStage* b = static_cast<const VertBalancerStage*>(balancer);
    const VertSignalPath* path = pathOfChannel(channel);
    int at = balancer->cNode.node.position;
    float forward = 0.0f;
    for (int p = b->firstUpstream; p < at; ++p)
        forward = reflectStageImbalance(stageAtPosition(path, p), channel, 0, forward);
    float backward = 0.0f;
    for (int p = b->lastDownstream; p > at; --p)
        backward = reflectStageImbalance(stageAtPosition(path, p), channel, -1, backward);
    return (forward + backward) / dacScalingOf(b->dac, channel, 0);
}

void setBalancer(VertStage* balancer, int channel, RaxDeferredList* deferList)
{
    float v = vertComputeBalanceSetting(balancer, channel);
    calSetDac(static_cast<VertBalancerStage*>(balancer)->dac, channel, deferList, "", v);
    // One variable serves all channels, so it holds the value of whichever balancer was set last.
    vertSPCsanityBalanceTap = v;
}

void refreshBalance(int channel, RaxDeferredList* deferList) { setBalancer(&Balancer, channel, deferList); }

// Runs only the subsets that the path's balancers name, here REFRESH_BALANCE. Without force,
// nothing happens unless that subset is already dirty.
void balancePath(int channel, int force, RaxDeferredList* deferList)
{
    VertSignalPath* path = pathOfChannel(channel);
    uint32_t mask = 0;
    for (VertStage* const* s = path->stages; *s; ++s)
        if ((*s)->cNode.node.kind == STAGE_BALANCER)
            mask |= (*s)->cNode.node.refreshMask;
    if (force)
        path->state->dirty |= mask;
    refreshPathSubset(channel, mask, deferList);
}

void applyHFAdjustValue(int channel, RaxDeferredList* deferList)
{
    int range = attenRangeOffsets[getStageSetting(&Attenuation, channel)] + getStageSetting(&StepGain, channel);
    // Stored before the hardware test, so the model's range is current even when no register is
    // written.
    pathOfChannel(channel)->state->gainRange = static_cast<int16_t>(range);
    int row = rowOf(&Varigain, channel);
    const uint16_t* t = vertHFCalTable[row];
    float v = stageRecordOf(&Varigain, channel)[0];
    // The table value is corrected in proportion to the varigain's distance from 1. If t[12] -
    // t[5] is 100 and the gain 0.75, 2 * 100 * 0.25 adds 50; at gain 1 the table value stands.
    auto value = static_cast<uint16_t>(t[range] + static_cast<int>(2.0f * (t[12] - t[5]) * (1.0f - v)));
    if (!writesHardware(deferList))
        return;
    const RaxRegister* reg = dacRegister(DAC_HFAdjust);
    // The cap is one code below full scale: a 12-bit register would stop at 4094.
    const uint16_t limit = static_cast<uint16_t>((1u << reg->width) - 2);
    raxWrite(reg, 0, row, value > limit ? limit : value, deferList);
}

// Loading the compensation state first sets PATH_FORCE, so the setStage calls below write their
// registers even where the default is already recorded. The returned product is taken before the
// refresh, from the defaults just installed.
float initPathForSPC(int channel, RaxDeferredList* deferList)
{
    VertSignalPath* path = pathOfChannel(channel);
    *path->state = path->initialStates[1];
    float product = 1.0f;
    for (VertStage* const* s = path->stages; *s; ++s) {
        VertStage* stage = *s;
        const VertStageNode& node = stage->cNode.node;
        if (node.booleans.isSelectable)
            setStage(stage, channel, static_cast<vertSelectableStage*>(stage)->defaultSetting, deferList);
        // External stages, here the probe, keep their record and stay out of the product.
        if (node.externalFlags & STAGE_EXTERNAL)
            continue;
        if (node.booleans.isGenerator)
            static_cast<VertGeneratorStage*>(stage)->entries[rowOf(stage, channel)].value = 0.0f;
        // The record is restored before its gain is read; the varigain thus enters the product
        // with gain 1.
        if (node.booleans.hasChannelRecord) {
            auto* r = static_cast<VertChannelRecordStage*>(stage);
            if (r->initialContents)
                std::memcpy(r->record(rowOf(stage, channel)), r->initialContents, r->recordSize);
        }
        float g = gainOfStage(stage, channel);
        // Gains divide and sensitivities multiply: a gain of 0.1 and a sensitivity of 0.02 V per
        // division give 0.02 / 0.1 = 0.2 V per division.
        product = node.booleans.isSensitivity ? product * g : product / g;
    }
    refreshPath(channel, deferList);
    return product;
}

void initializeSignalPaths()
{
    RaxDeferredList list = nullptr;
    for (int channel = CHANNELMAX - 1; channel >= 0; --channel) {
        initPathForSPC(channel, &list);
        // Done after the refresh, because refreshCoupling sets PATH_CAL_COUPLED again from the
        // coupler's default. Only the flags change; the coupler's setting stays COUPLING_CAL.
        pathOfChannel(channel)->state->flags &= static_cast<uint8_t>(~(PATH_NOMINAL_GAIN | PATH_CAL_COUPLED));
    }
    raxConsumeDeferredList(&list);
}

// Replaces the state only, not the stage settings. The loaded dirty mask and PATH_FORCE make the
// next refreshPath run every subset.
void loadOperatingState(int channel)
{
    VertSignalPath* path = pathOfChannel(channel);
    *path->state = path->initialStates[0];
}

// Does no refresh itself: it makes every subset due and forces rewriting, while coupling flags,
// offset and range are kept.
void vertInvalidateChannelCache(int channel)
{
    VertSignalPath* path = pathOfChannel(channel);
    path->state->dirty = path->initialStates[0].dirty;
    path->state->flags |= PATH_FORCE;
}

void vertInvalidateChannelCaches()
{
    for (int channel = CHANNELMAX - 1; channel >= 0; --channel)
        vertInvalidateChannelCache(channel);
}

// Fills the channel's constants with NaN, so arithmetic on one that has not been loaded gives NaN
// instead of a plausible number.
void resetChannelCalconstants(int channel)
{
    for (const VertCCLocation* l = pathOfChannel(channel)->ccLocations;; ++l) {
        int32_t count = l->count < 0 ? -l->count : l->count;
        for (int32_t i = 0; i < count; ++i)
            l->values[i] = std::nanf("");
        // Tested after the fill, so the last entry is cleared too before the walk stops.
        if (l->count < 0)
            break;
    }
}

// The start-up script calls it once the calibration constants are loaded.
SHELL_FUNC(vertInvalidateChannelCaches);
