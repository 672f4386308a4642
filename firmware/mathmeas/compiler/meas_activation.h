// Measurement services beside compiling: the gating mode, the immediate and the
// snapshot measurement, what a change of activation makes active, and the
// snapshot's texts.
#pragma once
#include <cstdint>

#include "mathmeas/compiler/math_activation.h"
#include "mathmeas/compiler/meas_compile.h"
#include "paramdb/dbms_records.h"

#define MEAS_SNAPSHOT_ENTRIES 23
#define MEAS_NO_VALUE 9.9e37

// True when the gating mode (measMgr_gating) follows a zoom; *zoomIndex is then
// that zoom (0-3; the older MEASgatingZoom means zoom 1). Else false and
// *zoomIndex untouched.
bool measGatingToBoolAndIdx(uint32_t gating, int32_t* zoomIndex);

// The immediate measurement (slot 0): its sources must be active (activation
// states, 26 elements), else error 102 is reported and the result is 1; MEASnone
// gives 1 too. Otherwise slot 0 is compiled into *programHandle: 0.
int32_t prepareForImmedMeas(uint32_t type, uint32_t source1, uint32_t source2,
                            const int16_t* activation, int32_t* programHandle);

// The snapshot: command START or MEASstartComm on an active source waveform. The
// snapshot results (MEAS_SNAPSHOT_ENTRIES) are reset to the no-value result until
// the math block fills them in. 1 for another command or an inactive source.
int32_t setupForMeasSnapshot(uint32_t command, uint32_t source, const int16_t* activation,
                             double* results);

// Element (12-20) of the activation states changed: what the measurements, the
// histogram and the other derived sources make active is recounted. 0.
int32_t set_Meas_Histo_ZizIR_MaskC_ActivationState(int32_t element, const MathResourceView& view);

// The name of snapshot entry 0-22 ("" outside).
void measMgrBuildStringForSnapshot(dbmsNString* text, int32_t element);
