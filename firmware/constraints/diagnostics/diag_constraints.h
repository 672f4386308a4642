// The diagnostics window and remote commands reach the result tree, the running
// tests and the event log through parameters; these functions are the glue.
// Constraints: args[0] the trigger count, args[1] the notices, then outputs,
// inputs and force-set flags in the order given at each function. Pseudo gets:
// the output first. Enumerations travel as enumerator identifiers.
#pragma once
#include <cstdint>

// Enumerator identifiers these functions compare and write.
namespace diagenum {
constexpr uint32_t ON = 0x00268004;
constexpr uint32_t OFF = 0x00264004;
constexpr uint32_t START = 0x002B4004;
constexpr uint32_t DONE = 0x000B8004;
constexpr uint32_t SETUPspc = 0x00A38004;
constexpr uint32_t DIAGsubsystem = 0x00898004;
constexpr uint32_t DIAGarea = 0x0087C004;
constexpr uint32_t DIAGtest = 0x0089C004;
constexpr uint32_t DIAGrequestFromUI = 0x00BF8004;
constexpr uint32_t DIAGnoRequest = 0x00888004;
}  // namespace diagenum

// out: run (enum), start index (long), request active (enum); in: request (enum),
// subsystem, subsystem count, area, area count, test, test count (shorts), level.
int32_t calDiagDoDiagRequest(int32_t argCount, void** args);
// out: copy (enum); in: ON/OFF value. Any other value refuses.
int32_t calDiagPropagateChanges(int32_t argCount, void** args);
// out: test key (string), checked, not changed.
int32_t calDiagRequestTest(int32_t argCount, void** args);
// out: item count (long), names, results (15 strings each), failures, sub-items
// (15 longs each), every element an argument of its own, selected index (long),
// change counter (long);
// in: level, subsystem, area, test (longs), option (ON: hidden tests count).
int32_t calDiagSetDiagLevel(int32_t argCount, void** args);
// out: subsystem (long), subsystem name, area (long), area name, test (long), test
// name, last selection (long); in: level.
int32_t calDiagSetDiagSelectSubsys(int32_t argCount, void** args);
// out: area (long), test (long), last selection (long), area name, test name;
// in: subsystem (long), level.
int32_t calDiagSetDiagSelectArea(int32_t argCount, void** args);
// out: test (long), last selection (long), test name; in: subsystem, area
// (longs), option, level.
int32_t calDiagSetDiagSelectTest(int32_t argCount, void** args);
// out: last selection (long, read only); in: level, subsystem, area, test (not
// read), option.
int32_t calDiagSetDiagSelectLast(int32_t argCount, void** args);
// out: level; in: requested level; force flag.
int32_t calDiagSetLevelReq(int32_t argCount, void** args);
// out: subsystem (long); in: requested subsystem (long); force flag.
int32_t calDiagSubsystemReqForce(int32_t argCount, void** args);
// Pseudo get, short: reading it aborts the running test; it reads 0.
int32_t diagAbortByQuery(int32_t argCount, void** args);
// out: clear request (enum), entry index (short); force flag (-9 notifies).
int32_t diagErrLogClearLog(int32_t argCount, void** args);
// Pseudo get, string; in: entry index (short). Empty text past the log.
int32_t diagErrLogEntryGetPseudo(int32_t argCount, void** args);
// Pseudo get, short.
int32_t diagErrLogNumEntriesGetPseudo(int32_t argCount, void** args);
// out: set-up save request, set-up recall request (enums), a third output left
// alone; in: diagnostic mode (enum); force flag.
int32_t diagModeChange(int32_t argCount, void** args);
// out: selection (long), reset (short), level (enum); in: test, area (shorts);
// force flag.
int32_t diagUIselectArea(int32_t argCount, void** args);
// out: reset (short), selection (long), level (enum), recall counter (long);
// in: area (short); force flags (level, recall counter).
int32_t diagUIselectSubsystem(int32_t argCount, void** args);
// out: test selection (long); in: selected test (short).
int32_t diagUIselectTest(int32_t argCount, void** args);
// out: subsystem names (16 strings), subsystem position (short), area names,
// area position, test names, test position; in: level, selected index (long),
// 15 names (strings).
int32_t diagUIupdateTableHeader(int32_t argCount, void** args);
