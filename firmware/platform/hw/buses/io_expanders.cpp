/*
 * Keeps the port bytes of the IIC expanders in shadow slots, sends a slot's byte to its device and
 * reads a port back, using the bus operations that take the lock themselves.
 */
#include "platform/hw/io_expanders.h"

#include "platform/hw/device_table_iic.h"
#include "platform/hw/iic_bus.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_bits.h"

namespace {

constexpr int kFirstExpander = 0x38;
constexpr int kLastAddress = 0x47;

int busAddressOf(const RaxRegister* reg) { return kFirstExpander + reg->address; }

}  // namespace

void raxSetIICShadows()
{
    for (const RaxRegister& reg : IICRegisters)
        raxMergeSlot(IIC.map[0].shadows, static_cast<unsigned>(reg.shadowIndex), 1, 0xFF, 0xFF);
}

void updatePCF8754A(const RaxRegister* reg, int instance)
{
    // Register address 2 gives 0x3A; a result above 0x47 is skipped without touching the bus.
    int a = busAddressOf(reg);
    if (a > kLastAddress)
        return;
    uint32_t port = raxLoadSlot(raxMapOf(reg, instance).shadows, static_cast<unsigned>(reg->shadowIndex), 1);
    iicSlaveWrite(static_cast<uint8_t>(a), static_cast<uint8_t>(port));
}

int readFromPCF8754A(const RaxRegister* reg)
{
    int a = busAddressOf(reg);
    if (a > kLastAddress)
        return -1;
    return iicSlaveRead(static_cast<uint8_t>(a));
}
