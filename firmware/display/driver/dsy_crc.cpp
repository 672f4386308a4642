/*
 * Computes CRC-16 values of display data in two ways: in software, over memory or over a plane
 * area read through the pixel port, and with the controller's engine. The software way folds in
 * one byte at a time from a start value of 0. The engine way starts the engine and sleeps on
 * semCRC until either the vertical interval's release or the watchdog claims the waiter. A mutex
 * held from start to result keeps that sequence to one task at a time.
 */
#include "display/driver/dsy_crc.h"

#include <atomic>
#include <mutex>

#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_port_copy.h"
#include "display/driver/dsy_sems.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "wdLib.h"

int32_t dsyCRCTimeoutTicks = 120;
volatile int32_t dsyCRCTimeouts = 0;

namespace {

constexpr uint16_t kNibbleTable[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                                       0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400};
constexpr uint32_t kActive = 1, kInactive = 0;
constexpr uint32_t kChunk = 512;

// The kernel's semaphore count never goes negative, so the waiters are counted
// here; a release claims one of them, so a vertical interval and the time-out
// never both wake the same wait.
std::atomic<int32_t> waiters{0};
std::atomic<bool> timedOut{false};
std::mutex engineUse;   // one CRC at a time on the one engine
WDOG_ID crcWatchdog = nullptr;

// A failed exchange reloads n, so the count is tested again before the next try and two callers
// can't take it from 1 to below 0.
bool claimWaiter()
{
    int32_t n = waiters.load();
    while (n > 0)
        if (waiters.compare_exchange_weak(n, n - 1))
            return true;
    return false;
}

void crcTimeout(_Vx_usr_arg_t)
{
    if (!claimWaiter())
        return;
    // Set before the post, so the woken task already sees it.
    timedOut = true;
    vx_sem_post(semCRC);
}

}  // namespace

// The low nibble goes in first, then the high one. Byte 0x01 with crc 0 gives 0xCC01 after the
// first step, then 0x0CC0 ^ 0xCC01 = 0xC0C1.
uint16_t dsyCRC16(uint8_t byte, uint16_t crc)
{
    crc = static_cast<uint16_t>((crc >> 4) ^ kNibbleTable[(crc ^ byte) & 15]);
    crc = static_cast<uint16_t>((crc >> 4) ^ kNibbleTable[(crc ^ (byte >> 4)) & 15]);
    return crc;
}

uint16_t dsyCRCmem(const void* data, uint32_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint16_t crc = 0;
    for (uint32_t k = 0; k < length; ++k)
        crc = dsyCRC16(bytes[k], crc);
    return crc;
}

uint16_t dsyPACRC(const DsyArea* area, uint16_t usMode)
{
    SYS_ASSERT(DSY_CRC_NORM == usMode);
    uint32_t left = dsyPASetCustomAccess(area, DSY_SCAN_NORMAL);
    uint8_t chunk[kChunk];
    uint16_t crc = 0;
    const uint32_t port = dsyPortAddress(DSY_PXAData);
    while (left > 0) {
        const uint32_t n = left < kChunk ? left : kChunk;
        dsyCopyByteFromPortLo(port, chunk, n);
        for (uint32_t k = 0; k < n; ++k)
            crc = dsyCRC16(chunk[k], crc);
        left -= n;
    }
    return crc;
}

bool dsyCRCReleaseWaiter()
{
    if (!claimWaiter())
        return false;
    vx_sem_post(semCRC);
    return true;
}

int32_t dsyCRCWaiting() { return waiters.load(); }

int32_t dsyPAHwCRC(uint16_t usSelect)
{
    SYS_ASSERT(DSYDI_TFT_BLUE >= usSelect);
    std::lock_guard<std::mutex> one(engineUse);
    if (crcWatchdog == nullptr)
        crcWatchdog = wdCreate();
    SYS_ASSERT(crcWatchdog != nullptr);
    timedOut = false;
    dsyRegWrite(DSY_DGCRCSel, usSelect);
    dsyRegWrite(DSY_DGCRCStrt, kActive);
    // Counted before the watchdog starts, so that its time-out finds a waiter to claim.
    ++waiters;
    wdStart(crcWatchdog, dsyCRCTimeoutTicks, crcTimeout, 0);
    vx_sem_wait(semCRC);
    wdCancel(crcWatchdog);
    if (timedOut.exchange(false)) {
        dsyRegWrite(DSY_DGCRCStrt, kInactive);
        dsyCRCTimeouts = dsyCRCTimeouts + 1;
        SYS_logMsg("dsyPAHwCRC: no CRC of source %d after %d ticks, engine stopped\n", usSelect,
                   dsyCRCTimeoutTicks);
        return -1;
    }
    // The mask keeps a real CRC within 0 to 65535, apart from the -1 of a time-out.
    return static_cast<int32_t>(dsyRegRead(DSY_DGCRCData) & 0xFFFF);
}

SHELL_FUNC(dsyPAHwCRC);
SHELL_VAR(dsyCRCTimeoutTicks);
SHELL_VAR(dsyCRCTimeouts);
SHELL_FUNC(dsyCRCmem);
SHELL_FUNC(dsyPACRC);
