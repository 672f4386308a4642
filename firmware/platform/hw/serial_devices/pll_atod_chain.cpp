/*
 * Builds chain loads from the PLL and converter shadows and holds them back during initialisation.
 * Register commits converge on commitVandroPll, the converters' by way of commitPll. An init
 * function claims chainInitOwner, and the matching finalize releases it and writes
 * SampleClockTweak, whose commit reprograms the dividers through further PLL writes.
 */
#include "platform/hw/pll_atod_chain.h"

#include <cmath>
#include <cstdio>

#include "platform/access_mutex.h"
#include "platform/hw/bus_access.h"
#include "platform/hw/device_table_atod.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_pll.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_bits.h"
#include "platform/hw/rax_deferral.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/serial_loader.h"
#include "platform/sys_log.h"

uint32_t chainInitOwner = 0;

namespace {

constexpr uint32_t kChainPort = GTL_BUS_BASE + 4 * 201;
constexpr uint32_t kStrobeWord = GTL_BUS_BASE + 4 * 192;
constexpr int kChainStrobeBit = 3;
constexpr int kChainBits = 21;
constexpr double kReferenceHz = 10000000.0;
constexpr double kTweakStepHz = 1250000.0;

AccessMutex* chainLock = nullptr;

uint32_t shadowOf(const RaxRegister* reg, unsigned slot)
{
    return raxLoadSlot(reg->device->map[0].shadows, slot, reg->device->shadowBytes);
}

}  // namespace

void commitVandroPll(uint32_t pllWord, uint32_t converter0, uint32_t converter1)
{
    // The lock spans all three words and the strobe; another load in between would shift these
    // words out of place.
    obtainAccess(&chainLock);
    shiftLeftToHW(kChainPort, pllWord, kChainBits);
    shiftLeftToHW(kChainPort, converter1, kChainBits);
    shiftLeftToHW(kChainPort, converter0, kChainBits);
    pulseHWBitHighLow(kStrobeWord, kChainStrobeBit);
    relinquishAccess(chainLock);
}

void commitPll(const RaxRegister* reg, int instance)
{
    (void)instance;
    if (chainInitOwner != 0)
        return;
    // Function latch data 0xA4 at address 2 becomes 0x292.
    uint32_t p = shadowOf(reg, static_cast<unsigned>(reg->shadowIndex)) << 2 | reg->address;
    const RaxRegister* converters = atodRegister(ATOD_INIT);
    commitVandroPll(p, shadowOf(converters, 0), shadowOf(converters, 1));
}

void commitVandro(const RaxRegister* reg, int instance)
{
    (void)reg;
    commitPll(pllRegister(PLL_Fo_LD), instance);
}

void diagFacade(const RaxRegister* reg, int instance) { (void)reg, (void)instance; }

void setMainSampleRate(const RaxRegister* reg, int instance)
{
    (void)instance;
    // The cast restores the sign: a stored 0xFE is tweak -2.
    const auto tweak = static_cast<int8_t>(shadowOf(reg, static_cast<unsigned>(reg->shadowIndex)));
    const double f = (1000.0 + tweak / 2.0) * kTweakStepHz;
    const int32_t r = raxRead(pllRegister(PLL_R_CNTR), 0, 0);
    const double fc = kReferenceHz / r;
    // Rounds to the nearest multiple of fc. Tweak -2 asks for 1248.75 MHz; with R = 5, fc is 2
    // MHz, 624.375 becomes 624 and 1248 MHz is logged.
    const auto n = static_cast<uint32_t>(std::floor(f / fc + 0.5));

    char frequency[32];
    std::snprintf(frequency, sizeof frequency, "%6.4g", fc * n);
    SYS_syncLogMsg("Setting PLL to %s Hz.\n", reinterpret_cast<_Vx_usr_arg_t>(frequency));

    raxWrite(pllRegister(PLL_RESET), 0, 0, 1, nullptr);
    // Deferring both writes puts A and B in one load, so no half-changed divider is sent; 625
    // splits into B 19 and A 17.
    RaxDeferredList list = nullptr;
    raxWrite(pllRegister(PLL_A_CNTR), 0, 0, static_cast<int32_t>(n % 32), &list);
    raxWrite(pllRegister(PLL_B_CNTR), 0, 0, static_cast<int32_t>(n / 32), &list);
    raxConsumeDeferredList(&list);
    raxWrite(pllRegister(PLL_LockDetectCriterion), 0, 0, 1, nullptr);
    raxWrite(pllRegister(PLL_RESET), 0, 0, 0, nullptr);
}

void initA2D()
{
    if (chainInitOwner == 0) {
        // Claimed before the PLL is initialised, so that initializePLL finds an owner and does not
        // call back.
        chainInitOwner = 1;
        raxRequireInitOf(&PLL);
    }
    clrHWBit(kStrobeWord, kChainStrobeBit);
}

void initializePLL()
{
    if (chainInitOwner == 0) {
        chainInitOwner = 2;
        raxRequireInitOf(&ATOD);
    }
}

void finalizeA2D()
{
    if (chainInitOwner == 1) {
        // Released before the write, because commitPll would otherwise drop the loads it causes.
        chainInitOwner = 0;
        raxWrite(pllRegister(PLL_SampleClockTweak), 0, 0, 0, nullptr);
    }
}

void finalizePLL()
{
    if (chainInitOwner == 2) {
        chainInitOwner = 0;
        raxWrite(pllRegister(PLL_SampleClockTweak), 0, 0, 0, nullptr);
    }
}
