#include "trigger/trigger_logic.h"

#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "shellSym.h"
#include "trigger/trig_sup_lock.h"
#include "trigger/trig_supervisor.h"

void strobeAcqInit()
{
    raxWrite(gtlRegister(GTL_ACQINIT), 0, 0, 1, nullptr);
    raxWrite(gtlRegister(GTL_ACQINIT), 0, 0, 0, nullptr);
}

void resetTriggerLogic()
{
    TrigSupervisorLock hold;
    // The GTL's copy of word 8 loses the force bit with the BTL, or its next
    // auto trigger would force again.
    writeBtlWord8Field(btlRegister(BTL_FORCETRIG), 0, 14, 8);
    strobeAcqInit();
}

SHELL_FUNC(strobeAcqInit);
SHELL_FUNC(resetTriggerLogic);
