#include "platform/hw/acvs.h"

#include <atomic>

#include "platform/hw/acq_proc_link.h"
#include "platform/hw/acq_proc_state.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "semLib.h"
#include "shellSym.h"
#include "tickLib.h"

int acvsSettleTimeoutTicks = SYS_CLK_RATE;   // one second
SHELL_VAR(acvsSettleTimeoutTicks);

namespace {

constexpr int kAcvsCommand = 0x10;
constexpr int kSettleReportKind = 13;
constexpr int kPowerUpReportKind = 8;
constexpr UINT8 kSettleReports = 2;

SEM_ID acvsAccessSem = nullptr;
SEM_ID acvsStableSem = nullptr;
// Polled by other tasks without the lock: every access is a sequentially consistent
// atomic_ref operation, which orders them as a full barrier would.
uint8_t acvsIsStable = 0;
uint8_t postStabilization = 0;
uint8_t acvsNeedsInit = 1;
// Changes sent and not yet reported settled. The co-processor reports each change
// once it has taken it, in the order sent: a report says the voltages are in place
// only when it is the last change's, else a wait would end with later changes still
// on the line. Atomic like the flags.
int32_t acvsUnsettled = 0;
AcqMsgHandler previousPowerUpHandler = nullptr;
bool restorationRegistered = false;

}  // namespace

bool isStable()
{
    return std::atomic_ref<uint8_t>(acvsIsStable).load() != 0;
}

bool isOk2Post()
{
    return std::atomic_ref<uint8_t>(postStabilization).load() != 0;
}

void setPostability(uint8_t postable)
{
    std::atomic_ref<uint8_t>(postStabilization).store(postable);
}

void changeACVS(int physDacNum, uint32_t value)
{
    SYS_ASSERT((physDacNum >= 0) && (physDacNum < 9));
    const UINT8 command[3] = {static_cast<UINT8>(kAcvsCommand | (value & 0xF)),
                              static_cast<UINT8>(physDacNum), static_cast<UINT8>(value >> 4)};
    SYS_ASSERT(acvsAccessSem);
    semTake(acvsAccessSem, WAIT_FOREVER);
    // With settle reports switched off no report comes: such a change is waited for
    // until the time-out, as before, and leaves no count behind.
    if (acqProcReportMask & (1u << kSettleReports))
        std::atomic_ref<int32_t>(acvsUnsettled).fetch_add(1);
    std::atomic_ref<uint8_t>(acvsIsStable).store(0);
    issueAcqProcCommand(command, sizeof command);
    semGive(acvsAccessSem);
}

void notifyACVSSettled(UINT8* message)
{
    (void)message;
    std::atomic_ref<int32_t> unsettled(acvsUnsettled);
    int32_t n = unsettled.load();
    while (n > 0 && !unsettled.compare_exchange_weak(n, n - 1))
        ;
    if (n > 1)
        return;   // later changes are still on their way
    std::atomic_ref<uint8_t>(acvsIsStable).store(1);
    if (isOk2Post())
        semGive(acvsStableSem);
}

int waitForStableACVS()
{
    SYS_ASSERT(acvsAccessSem);
    semTake(acvsAccessSem, WAIT_FOREVER);
    setPostability(1);
    // Bounded: the report may never come, and the power-up handler that restores the
    // values after a co-processor reboot needs this semaphore in the receiver task.
    const ULONG deadline = tickGet() + static_cast<ULONG>(acvsSettleTimeoutTicks);
    int result = 0;
    while (!isStable()) {
        const long left = static_cast<long>(deadline - tickGet());
        if (left <= 0 || semTake(acvsStableSem, static_cast<int>(left)) != OK) {
            if (!isStable()) {
                // Their reports are lost (a reboot, reports switched off): the next
                // change starts the count afresh.
                std::atomic_ref<int32_t>(acvsUnsettled).store(0);
                result = -1;
            }
            break;
        }
    }
    setPostability(0);
    semGive(acvsAccessSem);
    if (result != 0)
        SYS_logMsg("Acq processor did not report the analog control voltages settled.\n");
    return result;
}

void raxWait4DacValue(const RaxRegister* reg, int instance)
{
    (void)reg, (void)instance;
    waitForStableACVS();
}

void initACVS()
{
    if (acvsNeedsInit) {
        acvsAccessSem = semCCreate(SEM_Q_FIFO, 1);
        acvsStableSem = semCCreate(SEM_Q_FIFO, 0);
        int axessInitResult = acvsAccessSem ? 0 : -1;
        int stablInitResult = acvsStableSem ? 0 : -1;
        SYS_ASSERT(0 == axessInitResult);
        SYS_ASSERT(0 == stablInitResult);
        installAcqMsgHandler(kSettleReportKind, notifyACVSSettled);
        acqProcChannelInstall();
        acvsNeedsInit = 0;
    }
    controlAcqProcReports(kSettleReports, 1);
}

void restoreACVSvalues(UINT8* message)
{
    if (previousPowerUpHandler)
        previousPowerUpHandler(message);
    // The rebooted co-processor never reports the changes it lost.
    semTake(acvsAccessSem, WAIT_FOREVER);
    std::atomic_ref<int32_t>(acvsUnsettled).store(0);
    semGive(acvsAccessSem);
    const uint16_t* table = dacLogicalToPhysicalMap;
    for (int r = DAC.regQty - 1; r >= 0; --r) {
        const RaxRegister* reg = &DAC.registerTable[r];
        if (raxWriterKind(reg) != 13)
            continue;
        for (int m = reg->members - 1; m >= 0; --m)
            changeACVS(table[reg->address + m], static_cast<uint32_t>(raxRead(reg, 0, m)));
    }
}

void registerACVSrestoration()
{
    if (restorationRegistered)
        return;
    restorationRegistered = true;
    previousPowerUpHandler = installAcqMsgHandler(kPowerUpReportKind, restoreACVSvalues);
}
