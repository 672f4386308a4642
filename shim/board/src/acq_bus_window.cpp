// The acquisition-board window for the register layer: the processor's loads and
// stores of bus words, serialised with the compare-and-swap that stands in for the
// processor's reservation, so that read-modify-write merges never lose a store.
// No kernel call is made while the lock is held (task suspension is cooperative);
// each access is a stop point before the lock, since tasks poll registers in loops.
#include "acqboard.h"

#include <mutex>

#include "acq_trigger_sim.h"
#include "acqboard_internal.h"
#include "acqboard_registers.h"
#include "demux_dsp_sim.h"
#include "serial_ports.h"
#include "sysLib.h"
#include "vxsim.h"

namespace {
std::mutex busLock;
}

namespace acqboard {

uint32_t laneRead(uint32_t reg, uint32_t offset, int size)
{
    uint32_t shift = 8 * (offset & 3);
    uint32_t mask = size >= 4 ? 0xFFFFFFFFu : ((1u << (8 * size)) - 1);
    return (reg >> shift) & mask;
}

uint32_t laneWrite(uint32_t reg, uint32_t offset, int size, uint32_t value)
{
    uint32_t shift = 8 * (offset & 3);
    uint32_t mask = size >= 4 ? 0xFFFFFFFFu : ((1u << (8 * size)) - 1);
    return (reg & ~(mask << shift)) | ((value & mask) << shift);
}

}  // namespace acqboard

namespace {
// Every device on the bus, in front of plain window memory; each installer runs once.
void wireBoard()
{
    acqboard::wireGtlLines();
    acqboardSerialInstall();
    acqboardRegistersInstall();
    demuxDspSimInstall();
    acqTriggerSimInstall();
}
}  // namespace

UINT32 acqboardBusLoad(UINT32 busAddress)
{
    vxsimTaskStopPoint();
    wireBoard();
    std::lock_guard<std::mutex> hold(busLock);
    return sysBusRead32(busAddress);
}

void acqboardBusStore(UINT32 busAddress, UINT32 value)
{
    vxsimTaskStopPoint();
    wireBoard();
    std::lock_guard<std::mutex> hold(busLock);
    sysBusWrite32(busAddress, value);
}

BOOL acqboardBusCompareAndSwap(UINT32 busAddress, UINT32 expected, UINT32 desired)
{
    vxsimTaskStopPoint();
    wireBoard();
    std::lock_guard<std::mutex> hold(busLock);
    if (sysBusRead32(busAddress) != expected)
        return FALSE;
    sysBusWrite32(busAddress, desired);
    return TRUE;
}
