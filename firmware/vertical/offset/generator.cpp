/*
 * Keeps a value and a scaling per channel for the offset and position generators and turns their
 * products into one bias voltage. The setters only store numbers and mark refresh subsets in the
 * path's dirty mask; the bias reaches the DAC pair when biasInvertingInput runs. Both scalings
 * must therefore be refreshed before the bias is combined. The probe's own offset DAC is the
 * exception: vertApplyOffset sets it directly, then leaves the remainder to the offsetter.
 */
#include "vertical/generator.h"

#include <cmath>

#include "platform/fuzzy_compare.h"
#include "platform/hw/dac_normalize.h"
#include "platform/hw/device_table_dac.h"
#include "platform/sys_assert.h"
#include "vertical/cal_dac.h"
#include "vertical/probe_desc.h"
#include "vertical/probe_monitor.h"
#include "vertical/vert_signal_path.h"

// Two generators share InvertBiasEntries: the offsetter's entry for a channel is at [channel], the
// positioner's at [CHANNELMAX + channel].
VertGenCombiner InvertInputBiaser = {reinterpret_cast<const void*>(&driveCoarseAndFineDACs), GEN_TARGET_FUNCTION,
                                     InvertBiasEntries, CHANNELMAX, 2};

namespace {

int rowOf(const VertStage* stage, int channel)
{
    // A negative map entry means that the stage has no row for this channel.
    const int index = stage->cNode.node.indexMap[channel & 0xFFFF];
    SYS_ASSERT(channel < CHANNELMAX && index >= 0);
    return index;
}

// Stores a generator's number; a change, or the path's force flag, marks the
// generator's refresh subsets.
void storeGeneratorNumber(VertGeneratorStage* generator, int channel, float VertGenEntry::*field, float number)
{
    VertGenEntry& entry = generator->entries[rowOf(generator, channel)];
    VertPathState* state = pathStateOf(channel);
    // The number is stored even when it compares fuzzily equal, so the entry stays exact while a
    // needless refresh is spared. PATH_FORCE marks the subsets regardless.
    if (fuzzyFloatCompare(number, entry.*field) != 0 || (state->flags & PATH_FORCE))
        state->dirty |= generator->cNode.node.refreshMask;
    entry.*field = number;
}

void deliver(const void* target, uint32_t kind, int channel, RaxDeferredList* deferList, float value)
{
    if (kind == GEN_TARGET_DAC)
        dacAchieveValue(static_cast<const DACHANDLE*>(target), channel, 0, deferList, value);
    else if (kind == GEN_TARGET_FUNCTION)
        reinterpret_cast<VertGenTargetFn>(const_cast<void*>(target))(channel, deferList, value);
    else
        SYS_ASSERT(0);
}

VertGeneratorStage* generatorOf(int channel, int kind)
{
    return static_cast<VertGeneratorStage*>(findStage(channel, kind));
}

}  // namespace

void setGeneratorValue(VertGeneratorStage* generator, int channel, float value)
{
    storeGeneratorNumber(generator, channel, &VertGenEntry::value, value);
}

void setGeneratorScaling(VertGeneratorStage* generator, int channel, float scaling)
{
    // The sign is flipped before the comparison, so old and new scalings are compared in stored
    // form: the positioner's 0.02 is kept as -0.02.
    if (generator->invertScaling)
        scaling = -scaling;
    storeGeneratorNumber(generator, channel, &VertGenEntry::scaling, scaling);
}

void setOffset(int channel, RaxDeferredList* deferList, float offset)
{
    pathStateOf(channel)->offset = offset;
    vertApplyOffset(channel, deferList);
}

void vertApplyOffset(int channel, RaxDeferredList* deferList)
{
    // Held from reading the probe's record until the offsetter's value is stored, so that the
    // record is not swapped in between.
    monopolizeProbeCharacteristics();
    const VertPathState* state = pathStateOf(channel);
    const ProbeConfigBehavior* r = selectedProbeBehavior[channel & (CHANNELMAX - 1)];
    const float o = state->offset;
    float e = r->imbalance / r->gain;   // the probe's offset error at its input
    float v;
    if (r->offsetScale == 0.0f) {
        v = o;
    } else {
        // The probe takes what its offset DAC can deliver; the rest stays with the front end.
        const float k = r->offsetScale * r->offsetGainCorrection;
        const RaxRegister* dac = &DACRegisters[DAC_ProbeOffset];
        const float request = r->offsetZero + o / k;
        // The remainder must follow from what the DAC really delivers, clipped and rounded. When
        // nothing is to be written, the same figure is worked out by quantizing the request.
        const float a = writesHardware(deferList) ? raxSetDac(dac, channel, request, deferList)
                                                  : raxNormalizeDacSetting(dac, raxQuantizeDacValue(dac, request));
        const float p = (a - r->offsetZero) * k;
        // With 20 V asked of a 10 V probe DAC, p saturates at about 9.995 V, so 10.005 V is left.
        // An imbalance of 0.01 at gain 0.1 adds another 0.1 V.
        e += o - p;
        v = 0.0f;
    }
    // Without DC coupling the front end takes neither the probe's error nor the remainder.
    if (state->flags & PATH_DC_COUPLED)
        v += e;
    setGeneratorValue(generatorOf(channel, STAGE_OFFSETTER), channel, v);
    relinquishProbeCharacteristics();
}

void setPosition(int channel, float position)
{
    VertGeneratorStage* pozzer = generatorOf(channel, STAGE_POSITIONER);
    SYS_ASSERT(NULL != pozzer);
    setGeneratorValue(pozzer, channel, position);
}

// Multiplies the gains from the input up to the offsetter, which carries tip volts to the
// injection point. A sensitivity is volts per something, hence the division. With a 10X attenuator
// and unity elsewhere the scaling is 0.1.
void refreshOffsetScaling(int channel, RaxDeferredList*)
{
    float scaling = 1.0f;
    VertStage* scanned = nullptr;
    for (VertStage* const* s = pathOfChannel(channel)->stages; *s != nullptr; ++s) {
        const VertStageNode& node = (*s)->cNode.node;
        if (node.kind == STAGE_OFFSETTER) {
            scanned = *s;
            break;
        }
        if (node.booleans.hasGain) {
            const float g = gainOfStage(*s, channel);
            scaling = node.booleans.isSensitivity ? scaling / g : scaling * g;
        }
    }
    SYS_ASSERT(NULL != scanned);
    setGeneratorScaling(static_cast<VertGeneratorStage*>(scanned), channel, scaling);
}

// Works back from the stages after the positioner, so gains divide here and sensitivities
// multiply. 0.02 V per division over a varigain of 0.5 gives 0.04 V per division, stored as -0.04;
// an inverting stage turns the sign round again.
void refreshPositionScaling(int channel, RaxDeferredList*)
{
    float scaling = 1.0f;
    VertStage* pozzer = nullptr;
    for (VertStage* const* s = pathOfChannel(channel)->stages; *s != nullptr; ++s) {
        const VertStageNode& node = (*s)->cNode.node;
        if (pozzer == nullptr) {
            if (node.kind == STAGE_POSITIONER)
                pozzer = *s;
            continue;
        }
        if (node.booleans.hasGain) {
            const float g = gainOfStage(*s, channel);
            scaling = node.booleans.isSensitivity ? scaling * g : scaling / g;
        }
    }
    SYS_ASSERT(NULL != pozzer);
    setGeneratorScaling(static_cast<VertGeneratorStage*>(pozzer), channel, scaling);
}

void combineGenSettings(const VertGenCombiner* combiner, int channel, RaxDeferredList* deferList)
{
    const int row = channel & 0xFFFF;
    float sum = 0.0f;
    for (int n = combiner->count - 1; n >= 0; --n) {
        const VertGenEntry& e = combiner->entries[n * combiner->stride + row];
        // 0.2 V x 0.1 from the offsetter and 1 division x -0.04 from the positioner make a bias of
        // -0.02 V.
        sum = std::fmaf(e.value, e.scaling, sum);
    }
    deliver(combiner->target, combiner->targetKind, channel, deferList, sum);
}

void biasInvertingInput(int channel, RaxDeferredList* deferList)
{
    combineGenSettings(&InvertInputBiaser, channel, deferList);
}

// For a generator with a target of its own. One that feeds a combiner, such as the offsetter,
// asserts in deliver.
void applyGenSetting(const VertGeneratorStage* generator, int channel, RaxDeferredList* deferList)
{
    const VertGenEntry& e = generator->entries[rowOf(generator, channel)];
    deliver(generator->target, generator->targetKind, channel, deferList, e.value * e.scaling);
}

float driveCoarseAndFineDACs(int channel, RaxDeferredList* deferList, float value)
{
    return driveDualOffset(channel, &CoarseDac, &FineDac, deferList, value);
}
