// The calibration statuses and the CVR full scales: calibration constants kept
// in bank 16 of the calibration-constant store, saved when a compensation ends
// and restored at start. Statuses are indexes into dbCalStatusEnums.
#pragma once
#include <cstdint>

constexpr int32_t CC_STATUS_BANK = 16;
constexpr int32_t CC_BANK_COUNT = 18;

extern uint16_t internalCalStatus;
extern uint16_t cvrCalStatus;
extern uint16_t freqCalStatus;
extern uint16_t pulseTriggerCalStatus;
extern uint16_t spcTemperature;   // degrees C when the last compensation started
extern uint32_t spcCalDate;       // GMT seconds when it started
// Calibrated full scale of the CVR ranges 0..2 (nominal 0.1, 1.0, 10.0 V).
extern float cvrFullscaleRanges[3];

// The enumerators of dbCalStatusEnums, indexed by status 0..3.
extern const uint32_t dbCalStatusEnums[4];

// Marks the constant at address changed; called before the constant is written.
void cc_statFlagUpdate(const void* address);
// Initialises the store: flag 1 (cold start) puts bank 16 back to its factory
// values, otherwise restores it from its saved copy. Returns 0.
int32_t cc_init(int32_t flag);
// Bank 16 saved to, restored from its saved copy; other banks hold nothing here.
// Asserts 0 <= bank < 18. Return 0.
int32_t cc_saveIDBank(int32_t bank);
int32_t cc_restoreIDBank(int32_t bank);
// How many constants were marked changed and how many bank-16 saves happened
// since start (diagnostics).
uint32_t cc_changedMarks();
uint32_t cc_bankSaves(int32_t bank);
