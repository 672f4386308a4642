#include "display/dsy_trevanish_readout.h"

#include "display/dsy_draw.h"

double dsyTrevanishReadOutValue[2] = {0.0, 0.0};

void dsySyncTrevanishTSreadOut() { dsyRecordCall("dsySyncTrevanishTSreadOut"); }
