// The display executor's copies of the received display settings (the working
// records the syncs keep) as the trace pipeline reads them, and the database
// enumerators those records hold. The display executor's task only.
#pragma once
#include <cstdint>

#include "display/dsy_zoom_box.h"

struct DsyGlobalModesRecord;
struct DsyExecTraceData;
struct DsyAcqModeRecord;
struct ZoomGeneralRecord;

namespace dsyenum {
constexpr uint32_t OFF = 0x00264004;
constexpr uint32_t ON = 0x00268004;
constexpr uint32_t DONE = 0x000B8004;
constexpr uint32_t YT_FORMAT = 0x000E0004;
constexpr uint32_t XY_FORMAT = 0x000DC004;
constexpr uint32_t DOT_STYLE = 0x000C0004;
constexpr uint32_t INTENSIFIED_STYLE = 0x000C8004;
constexpr uint32_t VECTOR_STYLE = 0x000D8004;
constexpr uint32_t LINEAR_FILTER = 0x000CC004;
constexpr uint32_t SINC_FILTER = 0x000D0004;
constexpr uint32_t INFINITE_PERSISTENCE = 0x000C4004;
constexpr uint32_t VARIABLE_PERSISTENCE = 0x000D4004;
}  // namespace dsyenum

DsyGlobalModesRecord* dsyExecGM();
DsyExecTraceData* dsyExecTD();   // ExecTD (dsy_trace_sup.h)
DsyAcqModeRecord* dsyExecAM();
ZoomGeneralRecord* dsyExecZGD();   // ExecZGD (dsy_zoom_box.h)
DsyZoomMulti* dsyExecMultiZGD(int32_t zoomWindow);   // 0 to 3 (ExecMultiZGD, dsy_zoom_box.h)

bool dsyZoomOn();
int32_t dsyZoomGratSize();   // percent: 50, 80 or 100
// The trace of index 0-11 is displayed.
bool dsyTraceDisplayed(int32_t trace);
