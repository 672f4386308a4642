// What the measurement settings mean outside compiling: the slots, the gating
// mode's zoom, the rows of the sources and the readable texts of a measurement
// and of the snapshot's entries.
#pragma once
#include <cstdint>

#include "paramdb/dbms_records.h"

#define MEAS_SLOTS 9
#define MEAS_TYPE_NONE 0x006D4084u   // MEASNone
#define MEAS_NO_VALUE 9.9e37
#define MEAS_SNAPSHOT_ENTRIES 23

// True when the gating mode (measMgr_gating) follows a zoom; *zoomIndex is then
// that zoom (0-3; the older MEASgatingZoom means zoom 1). Else false and
// *zoomIndex untouched.
bool measGatingToBoolAndIdx(uint32_t gating, int32_t* zoomIndex);

// The readable text of a measurement, e.g. "Rise(CH2)" ("" for MEASNone or a
// type without a readable name).
void measMgrBuildStringExpr(dbmsNString* text, uint32_t type, uint32_t source1, uint32_t source2);

// The name of snapshot entry 0-22 ("" outside).
void measMgrBuildStringForSnapshot(dbmsNString* text, int32_t element);

// True for the measurements of two waveforms.
bool measTypeUsesSource2(uint32_t type);

// Resource row (0-11) of a waveform enumerator, -1 for anything else.
int32_t measSourceRow(uint32_t source);
// The source's name in a measurement's text ("CH1"... "REF4") and its
// enumerator for row 0-11; "" and 0 for another row.
const char* measSourceName(int32_t row);
uint32_t measSourceOfRow(int32_t row);
