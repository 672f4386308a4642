// Calibration manager steps that run calibrations of the layers above diagnostics:
// each calibration registers its entry when its module loads.
#pragma once
#include <cstdint>

// The demux phase calibration's entry (mode; returns its error word, 0 pass).
using CalPhaseCalFn = int32_t (*)(int32_t mode);
void calSetPhaseCalStep(CalPhaseCalFn fn);
// The calibration manager's step: the demux phase calibration in mode 0. Its error
// word; -1 when no phase calibration is loaded.
int32_t runPhaseCal();

// The display driver's re-initialisation and the application of its pending
// register set, registered by the driver when it loads.
using CalDisplayStepFn = void (*)();
void calSetDisplayCleanupSteps(CalDisplayStepFn init, CalDisplayStepFn applyNextRegs);
// Re-initialises the display driver and applies its pending registers; nothing
// when no driver registered.
void dsyCleanup();

// The acquisition time base's GMT clock (seconds), registered when it loads; the
// host's clock until then.
using CalGmtClockFn = uint32_t (*)();
void calSetGmtClock(CalGmtClockFn fn);
uint32_t calGmtSeconds();
