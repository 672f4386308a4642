// The trace engine of the display controller, programmed from a trace set-up
// record: the mode set-up writes every trace register, the activation starts the
// engine for one load of sample words (dsy_trace_load.h), and dsyTRProcess does
// both for one trace.
#pragma once
#include <cstdint>

#include "display/driver/dsy_trace_setup.h"

// The default record (raw 16-bit samples, 500 columns, update plane) and its
// all-zero intensify zone and position.
extern const DsyTraceSetup NominalSampleTrace;
extern const DsyIntenZone DsyIntenOff;
extern const DsyTracePosition DsyNominalOffset;

// How many times each sample goes to the engine in the current draw (mode set-up).
extern uint16_t writeCounts;
// 1: the mode set-up prints its compression figures.
extern int32_t dsyCompressDbg;

// Draws one trace: programs the engine and loads the samples from the first point
// on (16-bit curves as int16_t, others as float). An XY record (format 2) needs its
// X samples and draws nothing without them.
void dsyTRProcess(const void* samples, DsyTraceSetup* setup, const void* xSamples);
// The intensity map for a Sornel record, then the mode set-up.
void dsyTRProcessCommonSetup(DsyTraceSetup* setup);
// Programs every trace register from the record; a column start beyond 500 sets the
// record's draw enable and record length to 0 first.
void dsyTRModeSetup(DsyTraceSetup* setup);
void dsyTRWindowSetup(uint16_t topClipRow, uint16_t bottomClipRow);
void dsyTRVOffsetFixup(const DsyTraceSetup* setup);
void dsyTRVOffsetFixupXY(const DsyTraceSetup* setup);
// Takes semWfm, starts the engine and returns the 16-bit words it now expects.
uint32_t dsyTRActivate();
void dsyTRSetCustomPixCombTbl(uint16_t comboMode);   // 0 SUM, 1 AVG, 2 MAX, 3 NEW
void dsyTRSetPixCombTbl();
// A unit scale and the offset word (the record's second 32-bit field) on one axis
// (0 X, 1 Y).
void dsyTRModeSetupScaleOffset(const int32_t* offsetRecord, int axis);

// Shell: draws 16-bit samples with the default record.
extern "C" int dsyTracePut(const int16_t* samples);
