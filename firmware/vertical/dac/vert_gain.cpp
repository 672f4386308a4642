#include "vertical/vert_gain.h"

void requestVoltsPerDiv(int, float) {}
void refreshGain(int, RaxDeferredList*) {}
void implementVarigain(int, const vertChannelRecordStage*, RaxDeferredList*, float) {}
void setVarigain(int, const vertChannelRecordStage*, RaxDeferredList*, float) {}
float driveVarigainToLimit(int, int, RaxDeferredList*) { return 0.0f; }
