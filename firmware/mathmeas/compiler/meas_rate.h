// The measurement rates: which measurement slots (1-8) the math block computes on
// every acquisition (fast: the one whose annotation is shown follows each
// record) and which at the display's pace (slow: every other displayed one). A
// slot counts only while it is displayed and active (its sources are on).
#pragma once
#include <cstdint>

struct MeasRateInputs {
    const uint32_t* displayStates;   // measMgr_displayState, 9 slots
    const int16_t* activation;       // wfmMgr_activationState, 26
    int32_t annotated;               // measMgr_measIdxToAnnotate, 0 = none
};

// Slot k is bit k.
extern uint32_t measFastRateSlots;
extern uint32_t measSlowRateSlots;

void measAnnotationChangedMeasRate(const MeasRateInputs& in);
void measMathStateChangedMeasRate(int32_t math, const MeasRateInputs& in);
void measStatisticModeChangedMeasRate(const MeasRateInputs& in);
