// The mask-autofit offsets the trace draws take.
#include "display/dsy_overlay_jobs.h"

int16_t dsyAutofitHorzOffset = 0;
double dsyAutofitVertOffset = 0.0;
