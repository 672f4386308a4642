// The driver's DMA buffer and the tear-down after a DMA into the controller.
// Least form until the trace loading exists: no trace engine runs, so the
// tear-down only disarms the controller's DMA.
#pragma once
#include <cstdint>

constexpr int DSY_DMA_BUFFER_WORDS = 5000;
extern uint16_t dsyDMABuffer[DSY_DMA_BUFFER_WORDS];

void dsyDMATeardown();
