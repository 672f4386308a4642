#include "trigger/trigger_logic.h"

#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "shellSym.h"

void strobeAcqInit()
{
    raxWrite(gtlRegister(GTL_ACQINIT), 0, 0, 1, nullptr);
    raxWrite(gtlRegister(GTL_ACQINIT), 0, 0, 0, nullptr);
}

void resetTriggerLogic()
{
    // The register layer keeps the BTL shadow in step with the write.
    raxWrite(btlRegister(BTL_FORCETRIG), 0, 0, 0, nullptr);
    strobeAcqInit();
}

SHELL_FUNC(strobeAcqInit);
SHELL_FUNC(resetTriggerLogic);
