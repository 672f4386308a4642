// The source slots of the math and reference waveforms, whose colours follow their
// sources: least form until the colours are inherited. The entries record their
// calls in the display's call log (dsy_draw.h); no source is known, so every
// waveform keeps the colours its palette gives it.
#pragma once
#include <cstdint>

// All eight source slots := -1 (no source).
void InitializeSourceSlots();
// Recolours the math and reference waveforms that inherit their source's colour.
void UpdateMathRefColors(int16_t palette);
// The source slot of math (0-3) or reference (4-7) waveform k; -1: none.
int32_t dsySourceSlot(int32_t k);
