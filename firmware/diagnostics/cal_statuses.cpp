/*
 * Defines the calibration statuses and the CVR full scales with their start values, publishes the
 * scalars to the shell, and offers one function that resets them.
 */
#include "diagnostics/cal_statuses.h"

#include "diagnostics/cal_const_ids.h"
#include "diagnostics/cal_service_banks.h"
#include "shellSym.h"

uint16_t internalCalStatus = 1;
uint16_t cvrCalStatus = 1;
uint16_t freqCalStatus = 1;
uint16_t pulseTriggerCalStatus = 1;
uint16_t spcTemperature = 20;
uint32_t spcCalDate = 0;
float cvrFullscaleRanges[3] = {0.1f, 1.0f, 10.0f};

// CALrunning, CALinitialized, CALpass, CALfail.
const uint32_t dbCalStatusEnums[4] = {0x00038004, 0x00030004, 0x00034004, 0x0002C004};

void cc_statusBankToFactory()
{
    cc_toFactoryBank(cc_bankOfId(CC_STATUS_BANK), 0);
    // The service bank's values are set by hand, because the call above covers the status bank
    // alone; 1 is CALinitialized in dbCalStatusEnums.
    for (uint16_t* status : {&cvrCalStatus, &freqCalStatus, &pulseTriggerCalStatus})
        *status = 1;
    cvrFullscaleRanges[0] = 0.1f;
    cvrFullscaleRanges[1] = 1.0f;
    cvrFullscaleRanges[2] = 10.0f;
}

SHELL_VAR(internalCalStatus);
SHELL_VAR(cvrCalStatus);
SHELL_VAR(freqCalStatus);
SHELL_VAR(pulseTriggerCalStatus);
SHELL_VAR(spcTemperature);
SHELL_VAR(spcCalDate);
