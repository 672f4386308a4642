/*
 * Builds the two-byte attenuator command from the GTL shadow and keeps it, so that a power-up
 * report can resend the same bytes without reading the shadow again.
 */
#include "platform/hw/cvr_atten.h"

#include "platform/hw/acq_proc_link.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_bits.h"

UINT8 cvrCommand[2] = {0x20, 0};
const UINT8 NCVR_hwLUT[4] = {0x31, 0x22, 0x34, 0x38};

namespace {
constexpr int kPowerUpReportKind = 8;
constexpr unsigned kCvrSlot = 9;
AcqMsgHandler previousPowerUpHandler = nullptr;
bool restorationRegistered = false;
}  // namespace

void setCVRAtten(const RaxRegister* reg, int instance)
{
    (void)reg, (void)instance;
    uint32_t s = raxLoadSlot(GTL.map[0].shadows, kCvrSlot, 1);
    // Bits 1-0 pick the hardware code and bits 7-6 pass through before inversion: 0x43 gives
    // ~(0x40 | 0x38) = 0x87.
    cvrCommand[1] = static_cast<UINT8>(~((s & 0xC0) | NCVR_hwLUT[s & 3]));
    issueAcqProcCommand(cvrCommand, sizeof cvrCommand);
}

void replaceCVRstate(UINT8* message)
{
    if (previousPowerUpHandler)
        previousPowerUpHandler(message);
    issueAcqProcCommand(cvrCommand, sizeof cvrCommand);
}

void registerCVRrestoration()
{
    // Installing twice could make replaceCVRstate its own predecessor, calling itself endlessly.
    if (restorationRegistered)
        return;
    restorationRegistered = true;
    previousPowerUpHandler = installAcqMsgHandler(kPowerUpReportKind, replaceCVRstate);
}
