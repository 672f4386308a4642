// How often each measurement runs: the rate array (measMgr_timeBetweenMeas, 9
// elements) holds the seconds between runs of measurements 1-8 and, in element 0,
// the default; 0.0 runs a measurement on every acquisition, and the measurement
// whose annotation is shown runs every MEAS_ANNOTATED_RATE seconds.
#pragma once
#include <cstdint>

#include "paramdb/dbms_records.h"

#define MEAS_ANNOTATED_RATE 0.1

// The annotation moved from measurement oldIndex to newIndex (0: none).
void measAnnotationChangedMeasRate(int32_t newIndex, int32_t oldIndex, double* rates);
// Measurement m need not run on every acquisition any more: unless an active
// math reads it, it gets MEAS_ANNOTATED_RATE when annotated, else value. table:
// the resource table, states: wfmMgr_activationState.
void measInActiveMathMeasRate(int32_t m, int32_t annotatedMeasurement, const dbmsBlock* table,
                              const int16_t* states, double* rates, double value);
// Statistics switched to statisticsMode (OFF or a statistics kind); sources1:
// measMgr_source1 (9).
void measStatisticModeChangedMeasRate(uint32_t statisticsMode, const uint32_t* sources1,
                                      int32_t annotatedMeasurement, const dbmsBlock* table,
                                      const int16_t* states, double* rates);
// Math column mathColumn (0-3) switched to newState (1 on).
void measMathStateChangedMeasRate(int32_t mathColumn, int32_t newState, uint32_t statisticsMode,
                                  int32_t annotatedMeasurement, const dbmsBlock* table, const int16_t* states,
                                  double* rates);
