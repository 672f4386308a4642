// Acquisition-init control of the trigger logic: every arm of an acquisition goes
// through a pulse of the acquisition init line.
#pragma once

// GTL ACQINIT := 1, then 0.
void strobeAcqInit();
// Clears a pending forced trigger (BTL FORCETRIG := NORMAL) and pulses acquisition init.
void resetTriggerLogic();
