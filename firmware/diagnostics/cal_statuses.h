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
// 0 when the address is a calibration constant of a bank (bank 16, the channel
// banks' tables, the phase and skew constants), -1 when it is none (nothing marked).
int32_t cc_statFlagUpdate(const void* address);
// Whether the constant at address was marked since its bank was last saved.
bool cc_isMarkedChanged(const void* address);
// Initialises the store: every bank back to its saved copy (the factory values
// until the first save). flag 1 marks a cold start. Returns 0.
int32_t cc_init(int32_t flag);
// Bank 16 saved to, restored from its saved copy (saving clears its marks);
// the channel banks 0..3 as cal_channel_banks.h says; bank 5 the time-interpolator
// constants (cal_ti_consts.h); bank 17 the trigger
// comparators' constants; the other banks hold nothing here. Assert 0 <= bank < 18.
// Return 0, -1 when a channel bank's file could not be written.
int32_t cc_saveIDBank(int32_t bank);
int32_t cc_restoreIDBank(int32_t bank);
// Saves of the bank since start (diagnostics).
uint32_t cc_bankSaves(int32_t bank);
// Tests: bank 16 and its saved copy back to the factory values, marks cleared.
void cc_statusBankToFactory();
