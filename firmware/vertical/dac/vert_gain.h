// The continuous gain trimmer: the gain the discrete stages leave missing, mapped
// through the varigain's calibrated breakpoints onto its DAC.
#pragma once
#include "platform/hw/rax_types.h"

struct VertStage;

// Read by the compensation's sanity check.
extern float vertSPCsanityGainTap;

void requestVoltsPerDiv(int channel, float voltsPerDiv);
// The path's gain refresher.
void refreshGain(int channel, RaxDeferredList* deferList);
// stage: the varigain stage (a VertVarigainStage).
void implementVarigain(int channel, const VertStage* stage, RaxDeferredList* deferList, float gain);
void setVarigain(int channel, const VertStage* stage, RaxDeferredList* deferList, float nominalGain);
// Turns the trimmer fully on or off for the calibrations; returns the record's gain.
float driveVarigainToLimit(int channel, int on, RaxDeferredList* deferList);
