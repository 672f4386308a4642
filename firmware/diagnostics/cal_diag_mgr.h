// The calibration and diagnostics manager: runs the tests of the result tree for a
// power-up, test or diagnostic request, records each status, logs failures to the
// event log, stops on abort (or at the first failure when halting) and publishes
// the results as diagResp_* values on the immediate up-data queue, one value per
// transaction. One run at a time: the state is module-wide.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "diagnostics/diag_func_table.h"

constexpr int DIAG_MAX_RSLTMSG_LEN = 113;   // the longest text a test may leave, with its end
constexpr int DIAG_KEPT_RSLTMSG_LEN = 73;   // what the manager keeps of it
constexpr int DIAG_MAX_RETURNMSG_LEN = 112;
constexpr int DIAG_MAX_ITEMS = 15;

// Requests (rtlCalDiagRequest).
constexpr int32_t CAL_DIAG_NO_REQUEST = 0;
constexpr int32_t CAL_DIAG_POWERUP_REQUEST = 1;
constexpr int32_t CAL_DIAG_TEST_REQUEST = 2;
constexpr int32_t CAL_DIAG_CAL_REQUEST = 3;
constexpr int32_t CAL_DIAG_DIAG_REQUEST = 4;

// Execution states.
constexpr int32_t CAL_DIAG_RUNNING = 0;
constexpr int32_t CAL_DIAG_HALTED = 1;
constexpr int32_t CAL_DIAG_ABORTED = 2;
constexpr int32_t CAL_DIAG_COMPLETED = 3;

// The inputs of a request, as the cal/diag setting item carries them.
struct CalDiagRequestInputs {
    int32_t calSubsystem = 0;
    int32_t calChannel = 0;
    char testKey[8] = {};
    int32_t level = 0;   // 0 subsystem, 1 area, 2 test
    int32_t selSubsys = 1;
    int32_t selArea = 1;
    int32_t selTest = 1;
    int32_t selLast = 1;
    int32_t clearFailures = 0;
    int32_t loop = 0;
    int32_t halt = 0;
    int32_t guardBand = 0;
    int32_t debug = 0;
    int32_t console = 0;
    int32_t puMode = 1;   // 0 factory, 1 user
    int32_t puCount = 0;
};
extern CalDiagRequestInputs calDiagInputs;

// Runs the pending request (rtlCalDiagRequest); a calibration request never gets
// here (it is refused before it is mapped) and asserts.
void calDiagManager();
// A new run's result: id "P", no message, no failure met yet.
void calDiagManagerBeginRun();
void calDiagManagerInit();
void calDiagManagerExit();

// One test: the function of the test's id, its status (low 8 bits) into the
// execution state.
char executeTest(const struct CalDiagTestEntry* test, TestParams_s* params, char* resultText);
bool executeArea(uint32_t subsys, uint32_t area);
bool executeSubsystem(uint32_t subsys);
void testManager();
void diagManager();
void updateResults(uint32_t subsys, uint32_t area, uint32_t test, char status, const char* resultText);
void updateExecState(char status);
void updateFinalResults();
// After the manager returned in the diagnostics executor.
void calDiagUpMapFinalResults();

// Publishing, each value its own transaction on the immediate up-data queue
// (nothing when the queue does not exist yet).
void upMapLong(uint32_t paramId, int32_t element, int32_t value);
void upMapString(uint32_t paramId, int32_t element, const char* text);
void upMapLoopCount(int32_t count);
void upMapSubsysResults(uint32_t subsys);
void upMapAreaResults(uint32_t subsys, uint32_t area);
void upMapTestResults(uint32_t subsys, uint32_t area, uint32_t test);

// What the run left.
int32_t calDiagExecState();
bool diagsAreRunning();
const char* calDiagResultMessage();
int32_t calDiagPowerUpLoops();
void calDiagSetPowerUpLoops(int32_t loops);

// Output of the run: calDiagMsg prints to the stream set by calDiagMsgOut, nothing
// when none is open; debug on opens standard error when none is.
void calDiagMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));
void calDiagMsgOut(std::FILE* stream);
void calDiagDebugSet(int32_t flag);
int32_t calDiagDebug();

// 0 while the power-up tests run.
extern std::atomic<int32_t> CalDiagPowerUpDiagsFinished;
// Bit 0x1: the shell entries trace each test; 0x10: the executor interface.
extern uint32_t CalDiagDebugTrace;

// Shell entries.
int32_t calDiagExecuteTest(int32_t functionId, int32_t subsysKey);
int32_t calDiagRunCalTest(CalDiagFunc function, int32_t subsys, int32_t debug, int32_t guard, int32_t selector);
int32_t calDiagSpawnCalTest(CalDiagFunc function, int32_t subsys, int32_t debug, int32_t guard, int32_t selector);
void printAllDiagTests();
