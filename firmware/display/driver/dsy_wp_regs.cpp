/*
 * Requests the prepared set and polls the update and swap flags, without taking semWfm.
 */
#include "display/driver/dsy_wp_regs.h"

#include "display/driver/dsy_hw.h"

namespace {
constexpr uint32_t kActive = 1;
}

void dsyWPApplyNextRegs() { dsyRegWrite(DSY_DSUpdAtVTI, kActive); }

int32_t dsyWPWaitingOnNext()
{
    return (dsyRegRead(DSY_DSUpdAtVTI) == kActive || dsyRegRead(DSY_DSSwAtVTI) == kActive) ? 1 : 0;
}
