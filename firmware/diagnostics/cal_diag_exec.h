// The utility block's entries into calibration and diagnostics: the checks of the
// diagnostic mode (utility item 0x400000) and request (0x400001) items, the
// manager that the diagnostic executor runs in its own task, and the recovery
// that puts the hardware back after diagnostic mode or the power-up sequence.
#pragma once
#include <atomic>
#include <cstdint>

// 1: the mode item is 1 and currentMode is false (switched on); 2: the item is 0
// and currentMode is true (switched off; the hardware is recovered first); else 0.
// Asserts when the item is missing.
int32_t calDiagExecCheckRequest(uint8_t currentMode);
// 1 when the request item's first word is nonzero, else 0.
int32_t calDiagExecCheckRequest2();
// The result database, the first time only.
void calDiagExecInitialize();
// 0x400000: the manager starts (mode 1) or ends; 0x400001: the request's inputs go
// to the manager; any other id: nothing.
void calDiagExecProcessChange(int32_t dataId);
// Runs the manager on the pending request and up-maps the results; returns when
// the run is over.
void calDiagExecProcessInput();
// True while a run of the manager is in progress (the remote sets abort it first).
bool diagsAreRunning();
// Tests: plays a run in progress.
void calDiagExecSetRunningForTest(bool running);

// Recovery: the display driver and every repair function (after the power-up
// sequence); leaving diagnostic mode also re-initialises the devices, turns the
// acquisition board's interrupt back on and waits for a new phase calibration
// ("phaseCalAfterDiags", at most MVL_DIAG_PHASECAL_WAIT seconds, 60 by default).
void diagInitHwAfterPu();
void diagInitHwAfterDiags();
void diagInitHwAfterDiags2();
extern std::atomic<int32_t> phaseCalFinished;
extern std::atomic<int32_t> phaseCalResult;   // stored, not acted upon
extern int32_t calDiagHwReinits;               // diagInitHwAfterDiags2 calls

// Shell: waits for a line when diagDebug_stopWhenDone is set (it starts 1).
extern int32_t diagDebug_stopWhenDone;
void diagDebug_checkForContinue();

// What the manager did (the shell, tests).
extern int32_t calDiagManagerActive;   // between calDiagManagerInit and calDiagManagerExit
extern int32_t calDiagManagerRuns;     // runs of calDiagManager
extern int32_t calDiagLastRequest;     // the request word of the last run

// The request of the run (0 none, 1 power-up, 2 test, 3 calibration, 4 diagnostic)
// and its power-up count, copied from the request item when it changes.
extern int32_t rtlCalDiagRequest;
extern int32_t rtlCalDiagPuCount;

// The power-up run owns the request from its start to its end: the boot delivers
// the request item while the run is going, and a delivery then would change what
// the run reports on. calDiagHoldRequest sets the run's request and returns the one
// before; a delivery while held waits, and calDiagReleaseRequest applies it, or
// RESTORE when none came.
int32_t calDiagHoldRequest(int32_t request);
void calDiagReleaseRequest(int32_t restore);
