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

#define MAX_FULL_NAME 32   // a measurement type's display name is shorter

// True when the gating mode (measMgr_gating) follows a zoom; *zoomIndex is then
// that zoom (0-3; the older MEASgatingZoom means zoom 1). Cursor and no gating:
// false, *zoomIndex untouched; so is any value outside the list.
bool measGatingToBoolAndIdx(uint32_t gating, int32_t* zoomIndex);

// The short name of a measurement source for the user interface: "Ch1".."Ch4",
// "M1".."M4", "R1".."R4", "Hs" for the histogram; "" (an internal fault) for
// anything else.
const char* buildShortSourceForWindows(uint32_t source);

// out := the display name of measurement type enumerator type as the database's
// definition gives it (shorter than MAX_FULL_NAME); *outTwoSources: whether its
// string shows two sources (delay and phase only).
void measMgrBuildStringForUI(uint32_t type, char* out, bool* outTwoSources);

// The display string of a measurement, e.g. "Rise(Ch1)" or "Delay(Ch1,Ch2)"; its
// stored length counts the terminating zero.
void measMgrBuildStringExpr(dbmsNString* outString, uint32_t type, uint32_t source1, uint32_t source2);

// The display name of entry index of the last snapshot kind's table; the length
// is that of the characters alone. An index past the table is an internal fault.
void measMgrBuildStringForSnapshot(dbmsNString* outString, uint32_t idx);

// Resource row (0-11) of a waveform enumerator, -1 for anything else.
int32_t measSourceRow(uint32_t source);
// The source's name in a measurement's text ("CH1"... "REF4") and its
// enumerator for row 0-11; "" and 0 for another row.
const char* measSourceName(int32_t row);
uint32_t measSourceOfRow(int32_t row);
