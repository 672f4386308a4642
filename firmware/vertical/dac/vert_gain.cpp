/*
 * Turns a requested volts-per-division setting into a varigain DAC fraction in two steps.
 * requestVoltsPerDiv only stores the value and marks the channel's state dirty; refreshGain later
 * walks the path's stages and works out the trim gain still missing. implementVarigain clamps that
 * gain, records it and interpolates a control value, which setVarigain scales for the DAC. The
 * stage record and the sanity tap are updated on the way, so they describe the setting last made.
 */
#include "vertical/vert_gain.h"

#include <cstdio>

#include "platform/sys_assert.h"
#include "vertical/cal_const_desc.h"
#include "vertical/cal_dac.h"
#include "vertical/vert_signal_path.h"
#include "vertical/vert_stage.h"

// One value serves all channels: each implementVarigain call overwrites it.
float vertSPCsanityGainTap = 0.0f;

namespace {

// The cast is unchecked, so the stage must really be a VertVarigainStage.
const VertVarigainStage* varigainOf(const VertStage* stage)
{
    return static_cast<const VertVarigainStage*>(stage);
}

}  // namespace

void requestVoltsPerDiv(int channel, float voltsPerDiv)
{
    VertStage* cachedNode = findStage(channel, STAGE_VARIGAIN);
    SYS_ASSERT(NULL != cachedNode);
    VertPathState* state = pathStateOf(channel);
    state->voltsPerDiv = voltsPerDiv;
    state->dirty |= cachedNode->cNode.node.refreshMask;
}

void refreshGain(int channel, RaxDeferredList* deferList)
{
    float nominalGain = 1.0f, actualGain = 1.0f, nominalSens = 1.0f, actualSens = 1.0f;
    const VertSignalPath* path = pathOfChannel(channel);
    const bool calCoupled = (path->state->flags & PATH_CAL_COUPLED) != 0;
    const VertStage* trimmer = nullptr;
    for (VertStage* const* s = path->stages; *s != nullptr; ++s) {
        const VertStageNode& node = (*s)->cNode.node;
        if (calCoupled && node.kind == STAGE_PROBE)
            continue;   // the calibrator feeds the input behind the probe
        if (node.booleans.isTrimmer) {
            trimmer = *s;
            continue;
        }
        if (!node.booleans.hasGain)
            continue;
        // Sensitivities, in volts per division, and plain gains are multiplied up separately
        // because they end on opposite sides of the division below.
        if (node.booleans.isSensitivity) {
            nominalSens *= nominalGainOfStage(*s, channel);
            actualSens *= gainOfStage(*s, channel);
        } else {
            nominalGain *= nominalGainOfStage(*s, channel);
            actualGain *= gainOfStage(*s, channel);
        }
    }
    SYS_ASSERT(NULL != trimmer);
    const float target =
        (path->state->flags & PATH_NOMINAL_GAIN) ? nominalSens / nominalGain : path->state->voltsPerDiv;
    // For a 0.02 V sensitivity, a total gain of 0.01 and a target of 4 V, the trim is 0.02 / (0.01
    // x 4) = 0.5.
    implementVarigain(channel, trimmer, deferList, actualSens / (actualGain * target));
}

void implementVarigain(int channel, const VertStage* stage, RaxDeferredList* deferList, float x)
{
    const VertVarigainStage* vg = varigainOf(stage);
    const int n = vg->gainTable->count;
    auto gainAt = [&](int k) { return getActual(vg->gainTable, channel, k); };
    const float lo = gainAt(0);
    const float hi = gainAt(n - 1);

    // Taken before x is clamped, so a magnitude above 1 shows that the request was out of range.
    // The switch lies at the geometric mean of the two end gains.
    vertSPCsanityGainTap = x * x > lo * hi ? x / hi : -lo / x;
    if (x < lo)
        x = lo;
    if (x > hi)
        x = hi;
    float* record = stageRecordOf(stage, channel);
    record[0] = x;
    record[2] = 1.0f;

    // Finds the segment holding x, given gains that rise with k. Starting at n - 2 keeps k + 1
    // inside the table; x equal to hi gives f = 1 on the last segment.
    int k = n - 2;
    while (k > 0 && gainAt(k) > x)
        --k;
    const float f = (x - gainAt(k)) / (gainAt(k + 1) - gainAt(k));
    // The position found among the calibrated gains is applied to the nominal breakpoints, since
    // slope and intercept are defined on the nominal scale.
    const float control =
        getNominal(vg->gainTable, channel, k) * (1.0f - f) + getNominal(vg->gainTable, channel, k + 1) * f;
    setVarigain(channel, stage, deferList, control);
    record[1] = getActual(vg->imbalTable, channel, k) * (1.0f - f) + getActual(vg->imbalTable, channel, k + 1) * f;
}

void setVarigain(int channel, const VertStage* stage, RaxDeferredList* deferList, float g)
{
    const VertVarigainStage* vg = varigainOf(stage);
    const float fraction = g * getActual(vg->slope, channel, 0) + getActual(vg->intercept, channel, 0);
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "To set Ch%ld gain to %6.4f, ", static_cast<long>(channel + 1),
                  static_cast<double>(g));
    calSetDac(vg->dac, channel, deferList, prefix, fraction);
}

float driveVarigainToLimit(int channel, int on, RaxDeferredList* deferList)
{
    const VertStage* stage = findStage(channel, STAGE_VARIGAIN);
    SYS_ASSERT(NULL != stage);
    const VertVarigainStage* vg = varigainOf(stage);
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "To turn Ch%ld varigain fully %s, ", static_cast<long>(channel + 1),
                  on ? "ON" : "OFF");
    // The record is set directly because this path skips implementVarigain; the nominal entry,
    // record[2], is left as it was.
    float* record = stageRecordOf(stage, channel);
    record[1] = 0.0f;
    record[0] = on ? vg->fullOnGain : 0.0f;
    calSetDac(vg->dac, channel, deferList, prefix, on ? 0.99f : -0.99f);
    return record[0];
}
