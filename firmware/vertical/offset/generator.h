// Offset and position generators: each channel's offset (volts at the probe tip) and
// position (divisions) become one bias at the front end's inverting input, driven by
// the coarse and fine offset DACs.
#pragma once
#include <cstdint>

#include "platform/hw/rax_types.h"
#include "vertical/vert_stage.h"

// Sums the values times scalings of several generators into one target.
struct VertGenCombiner {
    const void* target;     // a DACHANDLE or a VertGenTargetFn
    uint32_t targetKind;    // GEN_TARGET_DAC or GEN_TARGET_FUNCTION
    VertGenEntry* entries;  // generator n's entries at n * stride
    uint16_t stride;
    uint16_t count;
};

// The offsetter and the positioner into the coarse and fine DAC pair.
extern VertGenCombiner InvertInputBiaser;

void setOffset(int channel, RaxDeferredList* deferList, float offset);
// The apply-offset refresher.
void vertApplyOffset(int channel, RaxDeferredList* deferList);
void setPosition(int channel, float position);
// The offset-scaling and position-scaling refreshers.
void refreshOffsetScaling(int channel, RaxDeferredList* deferList);
void refreshPositionScaling(int channel, RaxDeferredList* deferList);
void setGeneratorScaling(VertGeneratorStage* generator, int channel, float scaling);
void setGeneratorValue(VertGeneratorStage* generator, int channel, float value);
void combineGenSettings(const VertGenCombiner* combiner, int channel, RaxDeferredList* deferList);
// The input-bias refresher.
void biasInvertingInput(int channel, RaxDeferredList* deferList);
void applyGenSetting(const VertGeneratorStage* generator, int channel, RaxDeferredList* deferList);
float driveCoarseAndFineDACs(int channel, RaxDeferredList* deferList, float value);
