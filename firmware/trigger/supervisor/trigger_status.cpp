/*
 * Reads the auto-trigger latch from one trigger logic register and clears the status latches
 * through another; the acquisition side's flags stay in a plain variable.
 */
#include "trigger/trigger_status.h"

#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "shellSym.h"

int16_t triggerSystemAutoTriggerLatch = 0;

int32_t trigLastAcqAutoTriggered() { return raxRead(gtlRegister(GTL_PKDTFREE), 0, 0) != 0 ? 1 : 0; }

void triggerStatusReset()
{
    raxWrite(gtlRegister(GTL_TRIGLITRES), 0, 0, 0xFF, nullptr);
}

SHELL_VAR(triggerSystemAutoTriggerLatch);
SHELL_FUNC(triggerStatusReset);
SHELL_FUNC(trigLastAcqAutoTriggered);
