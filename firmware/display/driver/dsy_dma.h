// The display's DMA input: the driver's DMA buffer, arming the controller for a
// count of words, and the tear-down after a trace load, with its 2-tick watchdog
// that forces a stuck trace engine inactive.
#pragma once
#include <cstdint>

constexpr int DSY_DMA_BUFFER_WORDS = 5000;
extern uint16_t dsyDMABuffer[DSY_DMA_BUFFER_WORDS];

// Switches: pad before a forced tear-down (microseconds), leave a stuck engine
// active, repeat a load once after a forced tear-down.
extern int32_t dsyTeardownTimePad;
extern int32_t DsyTDEnable;
extern int32_t DsyUnwedgeEnable;
// Engines still active 200 microseconds after a load; of those, forced inactive.
extern uint32_t dsyTeardownLate;
extern uint32_t dsyTeardownForced;

// Arms the trace engine's DMA input for count 16-bit words.
void dsyDMASetup(uint32_t count);
// Waits (semWfm) for the engine's done interrupt under a 2-tick watchdog, then
// disarms the DMA.
void dsyDMATeardown();
// Checks the engine and forces it inactive when it stays active.
void dsyDmaForceTeardown();
