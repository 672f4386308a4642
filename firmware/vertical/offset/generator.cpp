#include "vertical/generator.h"

GenEntry biasGeneratorEntries[8];
vertGenCombiner InvertInputBiaser = {nullptr, GEN_TARGET_FUNCTION, biasGeneratorEntries, 4, 2};

void setOffset(int, RaxDeferredList*, float) {}
void vertApplyOffset(int, RaxDeferredList*) {}
void setPosition(int, float) {}
void refreshOffsetScaling(int, RaxDeferredList*) {}
void refreshPositionScaling(int, RaxDeferredList*) {}
void setGeneratorScaling(vertGeneratorStage*, int, float) {}
void setGeneratorValue(vertGeneratorStage*, int, float) {}
void combineGenSettings(const vertGenCombiner*, int, RaxDeferredList*) {}
void biasInvertingInput(int, RaxDeferredList*) {}
void applyGenSetting(const vertGeneratorStage*, int, RaxDeferredList*) {}
void driveCoarseAndFineDACs(int, RaxDeferredList*, float) {}
