/*
 * Looks up a measurement's text by its enum value; compilation stops if the counts differ.
 */
#include "mathmeas/compiler/mathmeas_meas_names.h"

#include "measurements/meas_library.h"
#include "waveform/wfm_record_types.h"

static_assert(MATHMEAS_MEAS_NAME_COUNT == MATHMEAS_MEAS_NAMES);

const char* MathMeasMeasNameText(MathMeas_MeasName name) { return measIndexName(static_cast<int>(name)); }
