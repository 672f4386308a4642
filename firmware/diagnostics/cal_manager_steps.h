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
