/*
 * Routes 32-bit bus accesses either to firmware memory mapped into a reserved address range or to
 * the acquisition board. The address alone decides: load, store and compare-and-swap each ask
 * hostWord first and turn to the board when it returns null. The register functions are built on
 * these three and add the byte reversal, for mapped memory as well as for the board. A block must
 * be mapped before its address is used.
 */
#include "platform/hw/bus_access.h"

#include <atomic>

#include "acqboard.h"
#include "platform/sys_assert.h"

namespace {

// Host memory answers at 0x70000000 + 1 MiB x slot; the board decodes nothing there.
constexpr uint32_t kHostBase = 0x70000000;
constexpr uint32_t kHostSlotBits = 20;
constexpr int kHostSlots = 16;

struct HostBlock {
    std::atomic<uint8_t*> memory{nullptr};
    uint32_t bytes = 0;
};
HostBlock hostBlocks[kHostSlots];
std::atomic<int> hostBlockCount{0};

uint32_t* hostWord(uint32_t address)
{
    void* p = busHostPointer(address);
    if (!p)
        return nullptr;
    // std::atomic_ref needs a word aligned to its size, so both the mapped block and the offset
    // have to respect 4-byte alignment.
    SYS_ASSERT((reinterpret_cast<uintptr_t>(p) & 3) == 0);
    return static_cast<uint32_t*>(p);
}

uint32_t swap(uint32_t v) { return __builtin_bswap32(v); }

}  // namespace

uint32_t busMapHostMemory(void* memory, uint32_t bytes)
{
    // Slots are handed out in order and not released again; mapping the same memory twice uses two
    // of them.
    int slot = hostBlockCount.fetch_add(1);
    SYS_ASSERT(slot < kHostSlots);
    SYS_ASSERT(bytes <= (1u << kHostSlotBits));
    hostBlocks[slot].bytes = bytes;
    // The pointer is stored after the size because busHostPointer takes a non-null pointer as the
    // sign that bytes is valid.
    hostBlocks[slot].memory.store(static_cast<uint8_t*>(memory));
    return kHostBase + (static_cast<uint32_t>(slot) << kHostSlotBits);
}

void* busHostPointer(uint32_t address)
{
    if (address < kHostBase)
        return nullptr;
    // Example: 0x70200010 gives slot 2 and offset 0x10. From 0x71000000 on the slot is 16 or more,
    // so the result is null.
    uint32_t slot = (address - kHostBase) >> kHostSlotBits;
    uint32_t offset = address & ((1u << kHostSlotBits) - 1);
    if (slot >= static_cast<uint32_t>(kHostSlots))
        return nullptr;
    uint8_t* memory = hostBlocks[slot].memory.load();
    if (!memory || offset >= hostBlocks[slot].bytes)
        return nullptr;
    return memory + offset;
}

uint32_t busLoad32(uint32_t address)
{
    if (uint32_t* w = hostWord(address))
        return std::atomic_ref<uint32_t>(*w).load();
    return acqboardBusLoad(address);
}

void busStore32(uint32_t address, uint32_t value)
{
    if (uint32_t* w = hostWord(address))
        std::atomic_ref<uint32_t>(*w).store(value);
    else
        acqboardBusStore(address, value);
}

bool busCompareAndSwap32(uint32_t address, uint32_t expected, uint32_t desired)
{
    if (uint32_t* w = hostWord(address))
        return std::atomic_ref<uint32_t>(*w).compare_exchange_strong(expected, desired);
    return acqboardBusCompareAndSwap(address, expected, desired);
}

void storeToPCI(uint32_t address, uint32_t value) { busStore32(address, swap(value)); }

uint32_t readFromPCI(uint32_t address) { return swap(busLoad32(address)); }

void busMergeField(uint32_t address, uint32_t mask, uint32_t value)
{
    uint32_t busMask = swap(mask);
    // Bits of value outside the mask are dropped here, so they cannot reach neighbouring fields.
    // Register bit 8, 0x00000100, becomes 0x00010000 on the bus.
    uint32_t busValue = swap(value) & busMask;
    uint32_t old = busLoad32(address);
    // A failed swap means that the word changed since the load; the new word is built again from a
    // fresh value so that the other fields keep their latest bits.
    while (!busCompareAndSwap32(address, old, (old & ~busMask) | busValue))
        old = busLoad32(address);
}

void setHWBit(uint32_t address, int bit) { busMergeField(address, 1u << bit, 1u << bit); }

void clrHWBit(uint32_t address, int bit) { busMergeField(address, 1u << bit, 0); }

void pulseHWBitLowHigh(uint32_t address, int bit)
{
    clrHWBit(address, bit);
    setHWBit(address, bit);
}

void pulseHWBitHighLow(uint32_t address, int bit)
{
    setHWBit(address, bit);
    clrHWBit(address, bit);
}
