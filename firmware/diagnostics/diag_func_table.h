// The diagnostic test interface of the calibration and diagnostics manager: the test
// parameter block and the function table the manager runs its tests through.
#pragma once
#include <cstdint>

// Five bytes: the subsystem key of the test ('3'), a selector (0 when the manager
// runs a test; a calibration passes its own), the guard-band flag (test against
// guard-banded limits), the debug flag (non-zero: the test prints its details and
// many write their text when they pass) and the console flag (the repair console
// runs the test).
struct TestParams_s {
    char subsystem;
    char selector;
    char guardBand;
    char verbose;
    char console;
};
static_assert(sizeof(TestParams_s) == 5, "the parameter block is five bytes");

// A test gets the parameters and a result text the caller cleared, and answers 'P'
// (pass), 'F' (fail), 'G' (fail within the guard band) or '?' (undetermined) with
// its message left in the result text.
using CalDiagFunc = int32_t (*)(TestParams_s* params, char* result);

struct CalDiagEntry {
    int32_t index;
    CalDiagFunc function;   // null: no test at this index yet
};

constexpr int32_t kCalDiagEntries = 83;
constexpr int32_t CALDIAG_NUM_FUNCS = kCalDiagEntries;
extern CalDiagEntry CalDiagFuncTable[kCalDiagEntries];

// The module that owns a test puts it at its index (0 to 82); false outside.
bool calDiagSetEntry(int32_t index, CalDiagFunc function);
// The function at id (null when empty or outside); the entry of an id or of a
// function (null when none).
CalDiagFunc calDiagGetFuncPtr(int32_t id);
const CalDiagEntry* calDiagGetFuncTableEntryById(int32_t id);
const CalDiagEntry* calDiagGetFuncTableEntryByFunc(CalDiagFunc function);
// Runs entry index with a cleared result text of `resultSize` bytes; 'F' with
// "no test at index %d" when the entry is empty or outside the table.
int32_t calDiagRun(int32_t index, TestParams_s* params, char* result, int32_t resultSize);

// Size of the result text the manager hands a test.
constexpr int32_t kCalDiagResultBytes = 256;

// The table's own entries: 0 refuses to run ("ILLEGAL TEST subsysKey=%c"), 1 to 10
// pass or fail on purpose for each subsystem (a fail names its function), 37 and
// 38 are tests the board cannot do and always fail.
int32_t illegalTest(TestParams_s* params, char* result);
int32_t testProcStub_Pass(TestParams_s* params, char* result);
int32_t testProcStub_Fail(TestParams_s* params, char* result);
int32_t testDsyStub_Pass(TestParams_s* params, char* result);
int32_t testDsyStub_Fail(TestParams_s* params, char* result);
int32_t testAcqStub_Pass(TestParams_s* params, char* result);
int32_t testAcqStub_Fail(TestParams_s* params, char* result);
int32_t testTrigStub_Pass(TestParams_s* params, char* result);
int32_t testTrigStub_Fail(TestParams_s* params, char* result);
int32_t testMiscStub_Pass(TestParams_s* params, char* result);
int32_t testMiscStub_Fail(TestParams_s* params, char* result);
int32_t dspForcedBus(TestParams_s* params, char* result);
int32_t acqProcThermistor(TestParams_s* params, char* result);
// 50-ohm overload detection: with every channel's coupling off, the trigger logic
// must show all four overload detections disabled; the couplings come back after.
int32_t twoGHz50OhmOvldConf(TestParams_s* params, char* result);
