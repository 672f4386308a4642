// The measurement manager's constraints and pseudo parameters: compiling the
// nine slots (0 the immediate measurement, 1-8 MEAS1-MEAS8) when their type,
// sources or expression change, the display states, gating, the immediate and
// snapshot measurements, statistics, and the user interface's view of the slots.
// Argument bindings are in the comments of the definitions.
#pragma once
#include <cstdint>

int32_t measMgrNewMeasType(int32_t argCount, void** args);
int32_t measMgrNewMeasSource1(int32_t argCount, void** args);
int32_t measMgrNewMeasSource2(int32_t argCount, void** args);
int32_t measMgrParseExpr(int32_t argCount, void** args);
int32_t measMgrForceNotifyPseudos(int32_t argCount, void** args);
int32_t measHistZizIrMskCSetActState(int32_t argCount, void** args);

int32_t measMgrSetAllDisplayStates(int32_t argCount, void** args);
int32_t measMgrGating(int32_t argCount, void** args);
int32_t measMgrDoImmediateMeas(int32_t argCount, void** args);
int32_t measMgrSnapshot(int32_t argCount, void** args);
int32_t measMgrClearStatistics(int32_t argCount, void** args);

int32_t measMgrUItypeGetPsd(int32_t argCount, void** args);
int32_t measMgrUItypeSetPsd(int32_t argCount, void** args);
int32_t measMgrUIsource1GetPsd(int32_t argCount, void** args);
int32_t measMgrUIsource1SetPsd(int32_t argCount, void** args);
int32_t measMgrUIsource2GetPsd(int32_t argCount, void** args);
int32_t measMgrUIsource2SetPsd(int32_t argCount, void** args);
int32_t measMgrUImeasIdxToAnnotateGet(int32_t argCount, void** args);
int32_t measMgrUImeasIdxToAnnotateSet(int32_t argCount, void** args);
int32_t measMgrUIStringGetPseudo(int32_t argCount, void** args);
int32_t measMgrSnapshotStrGetPseudo(int32_t argCount, void** args);
int32_t measMgrRefAllSetPsd(int32_t argCount, void** args);

// Set when a remote command switched the all-display state on, so that the
// evaluation of that ON leaves the slots alone.
extern int32_t avoidAllDisplayStateSides;
