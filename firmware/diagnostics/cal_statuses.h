// The calibration statuses and the CVR full scales: calibration constants of the
// store (cal_bank_store.h): the compensation's status, temperature and date in
// bank 12 (bank id 16), saved when a compensation ends; the CVR, frequency and
// pulse statuses and the full scales in the service bank. Statuses are indexes
// into dbCalStatusEnums.
#pragma once
#include <cstdint>

#include "diagnostics/cal_bank_store.h"

constexpr int32_t CC_STATUS_BANK = 16;   // bank id of "calstatus"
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

// Tests: the status bank and the service bank's statuses back to their factory
// values (the status bank's constants marked changed, as after any reset).
void cc_statusBankToFactory();
