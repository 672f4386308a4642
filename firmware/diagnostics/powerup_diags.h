// The power-up diagnostics' wait for the calibration/diagnostics map: the map
// layer writes the power-up mode and count of its first mapping, then the flag;
// runPowerupDiags polls the flag and only then reads the two copies.
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<bool> calDiagSetting_firstDownmapOccured;
extern std::atomic<int32_t> map_puMode;
extern std::atomic<int32_t> map_puCount;

// Forces the power-up diagnostics on although the mapped mode disables them.
extern int32_t enablePowerupDiags;

// What the last runPowerupDiags took over.
struct PowerupDiagsRequest {
    int32_t mode;      // 0 enabled, 1 disabled
    int32_t count;
    bool enabled;      // mode 0, or forced on by enablePowerupDiags / DIP switch 0x80
};

// Waits (20 ticks between looks) for the first cal/diag mapping, then takes the
// power-up mode and count (lastPowerupDiagsRequest). Runs as a task of its own.
void runPowerupDiags();
// The last request taken; mode -1 before the first.
PowerupDiagsRequest lastPowerupDiagsRequest();
// Shell: logs the last request; 1 once the first cal/diag mapping was seen.
int powerupDiagsShow();
