// The power-up sequence: the tests of the result tree that carry the power-up flag
// of the current power-up mode, then the digitizer phase calibration, and a pass or
// fail status with failure counts per subsystem. Whether the tests run is decided
// by the DIAG switch byte (bit 0x80 forces them on, 0x40 repeats them until
// aborted), enablePowerupDiags and the mode; the phase calibration always runs.
// The map layer writes the power-up mode and count of its first mapping, then the
// flag; runPowerupDiags polls the flag and only then reads the two copies.
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<bool> calDiagSetting_firstDownmapOccured;
extern std::atomic<int32_t> map_puMode;    // 0 factory, 1 user
extern std::atomic<int32_t> map_puCount;

// Module switches for engineers at the shell.
extern int32_t enablePowerupDiags;   // nonzero: the tests run whatever the mode
extern int32_t puPhaseCalDebug;      // nonzero: phase calibration with the debug flag
extern int32_t CalDiagPowerUpDiagsEnabled;
extern int32_t puLoopOn;

// What the last runPowerupDiags took over.
struct PowerupDiagsRequest {
    int32_t mode;      // 0 factory, 1 user
    int32_t count;
    bool enabled;      // factory mode, or forced on by enablePowerupDiags / DIP switch 0x80
};

// The hand-over: waits (20 ticks between looks) for the first cal/diag mapping and
// takes the power-up mode and count (lastPowerupDiagsRequest) and the DIAG switch.
PowerupDiagsRequest takePowerupRequest();
// The start-up entry: waits (20 ticks between looks) for the first cal/diag
// mapping, runs the sequence ("powerupDiags" task when the tests are enabled) and
// publishes diag_puStatus; returns when it is over.
void runPowerupDiags();
// Start-up script, before the power-up transaction: the boot runs the power-up
// sequence. From here until runPowerupDiags is over the acquisition and display
// blocks hold their batches, so that the tests and the phase calibration have the
// acquisition hardware to themselves (running acquisitions move the
// demultiplexers' phases) and nothing is drawn before the display's re-initialisation.
void powerupDiagsAhead();
// True from powerupDiagsAhead until the end of runPowerupDiags.
bool powerupDiagsHoldAcquisitions();
// Body of the task "powerupDiags".
void calDiagRunPowerUpDiags();
// The power-up request of the manager.
void powerupManager();
// Test 351 (the phase calibration) and tests 521 / 531 as power-up tests.
void puPhaseCal();
void puFactCalConstants();
void puSpcCalConstants();

void initPuResults();
void updatePuResults();
void logPuFailureInfo(const char* text);
void clearPuFailureInfo();
void printFailureInfo();
void upmapPowerupStart();
void upmapPowerupResults();

// The power-up failure count of a subsystem (0 Processor, 1 Display, 2
// Acquisition, 3 Trigger, 4 Misc).
int32_t puSubsysFailures(int subsysIndex);

// The last request taken; mode -1 before the first.
PowerupDiagsRequest lastPowerupDiagsRequest();
// Shell: logs the last request; 1 once the first cal/diag mapping was seen.
int powerupDiagsShow();
