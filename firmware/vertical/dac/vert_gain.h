// The continuous gain trimmer: the gain the discrete stages leave missing, mapped
// through the varigain's calibrated breakpoints onto its DAC.
#pragma once
#include "platform/hw/rax_types.h"

struct vertChannelRecordStage;

void requestVoltsPerDiv(int channel, float voltsPerDiv);
// The path's gain refresher.
void refreshGain(int channel, RaxDeferredList* deferList);
void implementVarigain(int channel, const vertChannelRecordStage* stage, RaxDeferredList* deferList,
                       float gain);
void setVarigain(int channel, const vertChannelRecordStage* stage, RaxDeferredList* deferList,
                 float nominalGain);
// Turns the trimmer fully on or off for the calibrations; returns the record's gain.
float driveVarigainToLimit(int channel, int on, RaxDeferredList* deferList);
