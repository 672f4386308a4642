// Offset and position generators: each channel's offset (volts at the probe tip) and
// position (divisions) become one bias at the front end's inverting input, driven by
// the coarse and fine offset DACs.
#pragma once
#include <cstdint>

#include "platform/hw/rax_types.h"

struct vertGeneratorStage;

enum GeneratorTargetKind : uint32_t {
    GEN_TARGET_DAC = 0,        // a DACHANDLE
    GEN_TARGET_FUNCTION = 1,   // a function of (channel, deferred-write list, value)
    GEN_TARGET_COMBINER = 2,   // a generator combiner
};

using GenTargetFn = void (*)(int channel, RaxDeferredList* deferList, float value);

struct GenEntry {
    float value;
    float scaling;
};

struct vertGenCombiner {
    const void* target;
    uint32_t targetKind;   // GEN_TARGET_DAC or GEN_TARGET_FUNCTION
    GenEntry* entries;     // generator n's entries at n * stride
    uint16_t stride;
    uint16_t count;
};

extern vertGenCombiner InvertInputBiaser;
extern vertGeneratorStage Offsetter;
extern vertGeneratorStage Positioner;
// The offsetter's four channel entries, then the positioner's.
extern GenEntry biasGeneratorEntries[8];

void setOffset(int channel, RaxDeferredList* deferList, float offset);
// The apply-offset refresher.
void vertApplyOffset(int channel, RaxDeferredList* deferList);
void setPosition(int channel, float position);
void refreshOffsetScaling(int channel, RaxDeferredList* deferList);
void refreshPositionScaling(int channel, RaxDeferredList* deferList);
void setGeneratorScaling(vertGeneratorStage* generator, int channel, float scaling);
void setGeneratorValue(vertGeneratorStage* generator, int channel, float value);
void combineGenSettings(const vertGenCombiner* combiner, int channel, RaxDeferredList* deferList);
// The input-bias refresher.
void biasInvertingInput(int channel, RaxDeferredList* deferList);
void applyGenSetting(const vertGeneratorStage* generator, int channel, RaxDeferredList* deferList);
void driveCoarseAndFineDACs(int channel, RaxDeferredList* deferList, float value);
