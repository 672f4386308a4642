// Least form of the overlay jobs and hooks: counted, nothing drawn.
#include "display/dsy_overlay_jobs.h"

#include "display/dsy_draw.h"

int16_t dsyAutofitHorzOffset = 0;
double dsyAutofitVertOffset = 0.0;

void dsyApplyWfmToMask(const WfmFacade*, int16_t, double) { dsyRecordCall("dsyApplyWfmToMask"); }

