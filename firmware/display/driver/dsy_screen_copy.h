// Reading back the composed screen through the controller's screen-copy engine.
// Its areas have inclusive corners; usSpace is the text-selection word (bits 0-2
// the text planes, bit 4 the active waveform plane).
#pragma once
#include <cstdint>

#include "display/driver/dsy_access.h"

// The whole of text plane 0 without the waveform.
extern const DsyArea DsyEntireText0;
// Bytes read from the screen-copy port since the last set-up.
extern uint32_t dsy_ulPixelsTransmitted;

uint32_t dsyHCCustomSetArea(const DsyArea* area, uint16_t mode);
uint32_t dsyHCSetArea(uint16_t mode);
uint32_t dsyHCRead(uint8_t* bytes, uint32_t count);
void dsyHCProgress(DsyPosition* position);
