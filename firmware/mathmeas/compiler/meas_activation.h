// The snapshot measurement, and what a change of activation makes active.
#pragma once
#include <cstdint>

#include "mathmeas/compiler/math_activation.h"
#include "mathmeas/compiler/meas_settings.h"
#include "paramdb/dbms_records.h"


// The snapshot: command START or MEASstartComm on an active source waveform. The
// snapshot results (MEAS_SNAPSHOT_ENTRIES) are reset to the no-value result until
// the math block fills them in. 1 for another command or an inactive source.
int32_t setupForMeasSnapshot(uint32_t command, uint32_t source, const int16_t* activation,
                             double* results);

// Element (12-20) of the activation states changed: what the measurements, the
// histogram and the other derived sources make active is recounted. 0.
int32_t set_Meas_Histo_ZizIR_MaskC_ActivationState(int32_t element, const MathResourceView& view);
