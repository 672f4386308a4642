// The source waveforms of the math and reference waveforms: a math or reference
// waveform whose colour setting is "inherit" takes the trace and text colours of
// the waveform it was computed or saved from. The display executor's task only.
#pragma once
#include <cstdint>

class WfmFacade;

// All eight source slots := -1 (no source).
void InitializeSourceSlots();
// The work list's source item of a math or reference record: remembers its source
// and reloads the inherited colours when it changed; other records: nothing.
void UpdateSourceSlots(const WfmFacade* record);
// Loads the inherited colours of the math and reference waveforms into the palette.
void UpdateMathRefColors(int16_t palette);
// The source (waveform index 0-11, -1 none) of math (0-3) or reference (4-7) k.
int32_t dsySourceSlot(int32_t k);

extern int32_t wfmMathSourceSlots[4];
extern int32_t wfmRefSourceSlots[4];
