/*
 * Turns the settings or raw coil bytes in the Attenuator shadows into four bytes shifted out of
 * one port, and keeps overload detection in step with the coils. Slots 0-3 hold coil bytes and
 * slots 4-7 logical settings; outputLogicalDrive derives the first from the second and
 * outputAttenCoils sends them. Both commit functions run one of these under the lock and repeat it
 * when the interrupt reports a collision. initAtten has to come first, since commits and waits
 * assert the semaphores it creates.
 */
#include "platform/hw/attenuator_relays.h"

#include <atomic>

#include "intLib.h"
#include "platform/hw/bus_access.h"
#include "platform/hw/device_table_attenuator.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_bits.h"
#include "platform/hw/serial_loader.h"
#include "platform/hw/system_stability.h"
#include "platform/sys_assert.h"
#include "semLib.h"

// Gain 1, Termination 0, Coupling 2 is index 10, byte 0x81; Termination 1 makes it index 14, 0xA1,
// which adds kFiftyOhmCoil.
const uint8_t Logical2PhysicalTranslation[24] = {
    0x04, 0x54, 0x14, 0x04, 0x04, 0x74, 0x34, 0x04,   // 100X: 1 MOhm, 50 Ohm
    0x04, 0xC1, 0x81, 0x01, 0x04, 0xE1, 0xA1, 0x01,   // 10X
    0x04, 0x4A, 0x0A, 0x08, 0x04, 0x6A, 0x2A, 0x08,   // 1X
};

namespace {

constexpr uint32_t kRelayPort = GTL_BUS_BASE + 4 * 202;
constexpr uint32_t kOverloadResetWord = GTL_BUS_BASE + 4 * 120;
constexpr uint32_t kOverloadControlWord = GTL_BUS_BASE + 4 * 254;
constexpr int kFiftyOhmForceBit = 4;
constexpr uint8_t kFiftyOhmCoil = 0x20;
constexpr uint8_t kTermination50 = 0x04;

SEM_ID attenuatorLock = nullptr;
SEM_ID overloadSem = nullptr;
uint32_t pendingOverloads = 0;
uint8_t relaysInMotion = 0;
uint8_t collision = 0;
uint8_t attenuatorInitialised = 0;

void* shadows() { return Attenuator.map[0].shadows; }
uint32_t slot(unsigned n) { return raxLoadSlot(shadows(), n, 1); }

std::atomic_ref<uint8_t> inMotion() { return std::atomic_ref<uint8_t>(relaysInMotion); }
std::atomic_ref<uint8_t> collided() { return std::atomic_ref<uint8_t>(collision); }

template <void (*drive)()>
void updateRelays(const RaxRegister* reg, int devIndex)
{
    SYS_ASSERT(0 == devIndex);
    SYS_ASSERT(&Attenuator == reg->device);
    SYS_ASSERT(attenuatorLock);
    semTake(attenuatorLock, WAIT_FOREVER);
    do {
        // Cleared before the motion flag rises: clearing it afterwards could erase a collision the
        // interrupt had just reported, and the repeat would be lost.
        collided().store(0);
        inMotion().store(1);
        drive();
        // Lowered before the collision test, so an interrupt arriving from here on drives the
        // relays itself.
        inMotion().store(0);
    } while (collided().load() != 0);
    semGive(attenuatorLock);
}

}  // namespace

void outputAttenCoils()
{
    // Coil bytes 0x81, 0xA1, 0x81, 0x81 give mask 0xD: detection stays on for channel 2 alone.
    uint32_t mask = 0;
    for (unsigned k = 0; k < 4; ++k) {
        uint32_t c = slot(k);
        if ((c & kFiftyOhmCoil) == 0)
            mask |= 1u << k;
        byteLeftShiftRegLoader(kRelayPort, c);
    }
    // Overload detection only where a channel is switched to 50 Ohm.
    raxWrite(gtlRegister(GTL_OVLDIS), 0, 0, static_cast<int32_t>(mask), nullptr);
    busStore32(kOverloadResetWord, 0x00000088);
    pulseHWBitHighLow(kOverloadControlWord, kFiftyOhmForceBit);
    raxWrite(gtlRegister(GTL_DSTRB5), 0, 0, 0, nullptr);
    if (!intContext())
        perturbAcquisitionsFor(0.007f);
}

void outputLogicalDrive()
{
    // Settings are read afresh on each pass, so a repeat picks up the termination the interrupt
    // cleared.
    for (unsigned k = 0; k < 4; ++k) {
        uint32_t setting = slot(4 + k);
        SYS_ASSERT(setting < sizeof(Logical2PhysicalTranslation));
        raxMergeSlot(shadows(), k, 1, 0xFF, Logical2PhysicalTranslation[setting]);
    }
    outputAttenCoils();
}

void upd8Attenuators(const RaxRegister* reg, int devIndex)
{
    updateRelays<outputAttenCoils>(reg, devIndex);
}

void upd8LogicalAttenuators(const RaxRegister* reg, int devIndex)
{
    updateRelays<outputLogicalDrive>(reg, devIndex);
}

void serviceOverheatInterrupt()
{
    // Channels with detection disabled are masked out: latch 0xA with OVLDIS 0xD leaves 0x2.
    uint32_t events = static_cast<uint32_t>(raxRead(gtlRegister(GTL_OVCHLAT), 0, 0)) &
                      ~static_cast<uint32_t>(raxRead(gtlRegister(GTL_OVLDIS), 0, 0));
    if (events == 0)
        return;
    std::atomic_ref<uint32_t>(pendingOverloads).fetch_or(events);
    semGive(overloadSem);
    for (unsigned k = 0; k < 4; ++k)
        if (events & (1u << k))
            raxMergeSlot(shadows(), 4 + k, 1, kTermination50, 0);   // to 1 MOhm
    uint8_t busy = inMotion().load();
    collided().store(busy);
    if (busy == 0)
        outputLogicalDrive();
}

void initAtten()
{
    if (!attenuatorInitialised) {
        attenuatorLock = semCCreate(SEM_Q_FIFO, 1);
        // Starts empty, so the first wait blocks until an interrupt or a wake-up gives it.
        overloadSem = semCCreate(SEM_Q_FIFO, 0);
        SYS_ASSERT(attenuatorLock && overloadSem);
        attenuatorInitialised = 1;
    }
    intSvcOverload50Ohm = serviceOverheatInterrupt;
}

uint32_t getOverheatEvents()
{
    SYS_ASSERT(overloadSem);
    semTake(overloadSem, WAIT_FOREVER);
    // Interrupts for 0x1 and 0x2 before the first wait return 0x3 together; the second wait then
    // returns 0.
    return raxReadAndClear(&pendingOverloads);
}

bool overheatEventsAvailable() { return overloadSem != nullptr; }

void wakeOverheatWaiter()
{
    SYS_ASSERT(overloadSem);
    semGive(overloadSem);
}
