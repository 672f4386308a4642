/*
 * Defines the shared value array, zero at start, ready flag included.
 */
#include "display/meas_indicators.h"

float fMeasIndVals[MEAS_INDICATOR_VALUES] = {};
