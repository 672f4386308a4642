// Fixed board addresses routed to simulated regions. The region table is only ever
// appended to and readers take no lock, so a task suspended in the middle of a bus
// access can never block the others. Values cross the bus as the big-endian board
// processor sees them: memory keeps bytes in bus order, and a device's little-endian
// register value reaches a 16- or 32-bit load byte-reversed.
#include "sysLib.h"
#include "run_once.h"
#include "board_regions.h"
#include "shellSym.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace boardsim {
namespace {

struct Region {
    uint32_t base = 0;
    uint8_t* bytes = nullptr;   // null: a device
    bool readOnly = false;
    BoardsimDevice device;
};

// Where region k answers, kept apart from the regions: every bus access scans these,
// and packed they fill a few cache lines instead of one line per region.
struct Span {
    uint32_t base = 0;
    std::atomic<uint32_t> size{0};
};

constexpr int kMaxRegions = 80;
// Never destroyed: board threads and firmware tasks may still reach the bus while
// the process exits.
Region* const regions = new Region[kMaxRegions];
Span* const spans = new Span[kMaxRegions];
std::atomic<int> regionCount{0};
std::mutex appendLock;

// The region that answered an address lately: the firmware and the board's own
// models touch a few dozen registers over and over, and a scan of the whole table
// cost more than the access. An entry (address, generation, length, region + 1)
// holds only while the generation, moved on by every change of the table, is the
// one read before the scan that filled it.
constexpr int kHitSlots = 256;   // the top byte of a 32-bit hash
std::atomic<uint64_t> hits[kHitSlots];
std::atomic<uint32_t> generation{1};

uint64_t hitEntry(uint32_t address, uint32_t gen, uint32_t length, int region)
{
    return static_cast<uint64_t>(address) << 32 | (gen & 0xFFFFu) << 16 | length << 8 |
           static_cast<uint32_t>(region + 1);
}

void tableChanged() { generation.fetch_add(1, std::memory_order_acq_rel); }

boardsim::RunOnce defaultsMade;
uint8_t* cpuMemory = nullptr;

Region* append(uint32_t base, uint32_t size)
{
    std::lock_guard<std::mutex> hold(appendLock);
    int n = regionCount.load(std::memory_order_relaxed);
    if (n == kMaxRegions) {
        std::fprintf(stderr, "boardsim: region table full, 0x%08x not mapped\n", base);
        return nullptr;
    }
    Region& r = regions[n];
    r.base = base;
    spans[n].base = base;
    spans[n].size.store(size, std::memory_order_relaxed);
    return &r;
}

void publish()
{
    regionCount.fetch_add(1, std::memory_order_release);
    tableChanged();
}

uint8_t* anonymous(size_t bytes)
{
    // Untouched pages cost nothing, so the whole processor memory can be simulated.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                   -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

// The DIP switches: a read-only 16-bit register of the processor board, big-endian
// like the processor (the bus swaps a device's value, so it is handed over swapped).
BoardsimDevice dipSwitchRegister()
{
    BoardsimDevice device;
    device.read = [](uint32_t offset, int size) -> uint32_t {
        const auto bits = static_cast<uint16_t>(sysCtrlDipSwitchGet());
        if (size == 1)
            return offset == 0 ? bits >> 8 : bits & 0xFFu;
        return __builtin_bswap16(bits);
    };
    return device;
}

void addDefaults()
{
    static uint8_t superIoUart[8];
    static uint8_t cpuBoardRegs[kCpuBoardRegsSize];
    cpuMemory = anonymous(kCpuMemMax);
    if (cpuMemory)
        addMemoryRegion(kCpuMemBase, kCpuMemDefault, cpuMemory, false);
    if (uint8_t* window = anonymous(kBusWindowSize))
        addMemoryRegion(kBusWindowBase, kBusWindowSize, window, false);
    addMemoryRegion(kNvramWindowBase, NV_RAM_SIZE, nvramImage(), false);
    addMemoryRegion(kSuperIoUartBase, sizeof superIoUart, superIoUart, false);
    addDeviceRegion(kPciConfigAddressBase, kPciConfigAddressSize, pciConfigAddressPort());
    addDeviceRegion(kPciConfigDataBase, kPciConfigDataSize, pciConfigDataPort());
    addMemoryRegion(kBootRomBase, kBootRomSize, bootRomImage(), true);
    addMemoryRegion(kCpuBoardRegsBase, kCpuBoardRegsSize, cpuBoardRegs, false);
    addDeviceRegion(kDipSwitchRegister, 2, dipSwitchRegister());
}

void ensureDefaults()
{
    defaultsMade(addDefaults);
}

// The newest region that holds all of [address, address+length).
Region* find(uint32_t address, uint32_t length)
{
    ensureDefaults();
    const uint32_t gen = generation.load(std::memory_order_acquire);
    const bool cached = length < 0x100u;
    std::atomic<uint64_t>& slot = hits[((address >> 2) * 0x9E3779B1u) >> 24];   // Fibonacci hash
    if (cached) {
        const uint64_t e = slot.load(std::memory_order_acquire);
        if ((e & ~uint64_t{0xFF}) == (hitEntry(address, gen, length, 0) & ~uint64_t{0xFF}))
            return (e & 0xFF) ? &regions[(e & 0xFF) - 1] : nullptr;
    }
    int k = regionCount.load(std::memory_order_acquire) - 1;
    for (; k >= 0; --k) {
        const Span& s = spans[k];
        uint64_t offset = static_cast<uint64_t>(address) - s.base;
        if (address >= s.base && offset + length <= s.size.load(std::memory_order_relaxed))
            break;
    }
    if (cached)
        slot.store(hitEntry(address, gen, length, k), std::memory_order_release);
    return k >= 0 ? &regions[k] : nullptr;
}

uint32_t swapForCpu(uint32_t value, int size)
{
    if (size == 2)
        return __builtin_bswap16(static_cast<uint16_t>(value));
    if (size == 4)
        return __builtin_bswap32(value);
    return value;
}

uint32_t busRead(uint32_t address, int size)
{
    Region* r = find(address, size);
    if (!r)
        return size == 4 ? 0xFFFFFFFFu : size == 2 ? 0xFFFFu : 0xFFu;
    uint32_t offset = address - r->base;
    if (!r->bytes)
        return r->device.read ? swapForCpu(r->device.read(offset, size), size) : 0xFFFFFFFFu >> (32 - 8 * size);
    uint32_t value = 0;
    for (int k = 0; k < size; ++k)
        value = (value << 8) | r->bytes[offset + k];
    return value;
}

void busWrite(uint32_t address, int size, uint32_t value)
{
    Region* r = find(address, size);
    if (!r)
        return;
    uint32_t offset = address - r->base;
    if (!r->bytes) {
        if (r->device.write)
            r->device.write(offset, size, swapForCpu(value, size));
        return;
    }
    if (r->readOnly)
        return;
    for (int k = size - 1; k >= 0; --k) {
        r->bytes[offset + k] = static_cast<uint8_t>(value);
        value >>= 8;
    }
}

}  // namespace

void addMemoryRegion(uint32_t base, uint32_t size, uint8_t* bytes, bool readOnly)
{
    if (Region* r = append(base, size)) {
        r->bytes = bytes;
        r->readOnly = readOnly;
        publish();
    }
}

void addDeviceRegion(uint32_t base, uint32_t size, BoardsimDevice device)
{
    if (Region* r = append(base, size)) {
        r->device = std::move(device);
        publish();
    }
}

void setCpuMemSize(uint32_t bytes)
{
    ensureDefaults();
    if (bytes > kCpuMemMax)
        bytes = kCpuMemMax;
    for (int k = 0; k < regionCount.load(); ++k)
        if (regions[k].bytes == cpuMemory && cpuMemory)
            spans[k].size.store(bytes);
    tableChanged();
}

}  // namespace boardsim

void boardsimAttachDevice(uint32_t base, uint32_t size, BoardsimDevice device)
{
    boardsim::ensureDefaults();
    boardsim::addDeviceRegion(base, size, std::move(device));
}

void boardsimSetCpuMemSize(uint32_t bytes)
{
    boardsim::setCpuMemSize(bytes);
}

UINT8 sysBusRead8(UINT32 a) { return static_cast<UINT8>(boardsim::busRead(a, 1)); }
UINT16 sysBusRead16(UINT32 a) { return static_cast<UINT16>(boardsim::busRead(a, 2)); }
UINT32 sysBusRead32(UINT32 a) { return boardsim::busRead(a, 4); }
void sysBusWrite8(UINT32 a, UINT8 v) { boardsim::busWrite(a, 1, v); }
void sysBusWrite16(UINT32 a, UINT16 v) { boardsim::busWrite(a, 2, v); }
void sysBusWrite32(UINT32 a, UINT32 v) { boardsim::busWrite(a, 4, v); }

void* boardsimMapAddress(UINT32 boardAddress, size_t length)
{
    if (length == 0 || length > 0xFFFFFFFFu)
        return nullptr;
    boardsim::Region* r = boardsim::find(boardAddress, static_cast<uint32_t>(length));
    if (!r || !r->bytes)
        return nullptr;
    return r->bytes + (boardAddress - r->base);
}

// Probes a board address: only the simulated regions answer.
STATUS vxMemProbe(char* address, int mode, int length, char* value)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(address);
    if (a > 0xFFFFFFFFu || !value || (length != 1 && length != 2 && length != 4 && length != 8))
        return ERROR;
    if (mode != VX_READ && mode != VX_WRITE)
        return ERROR;
    auto boardAddress = static_cast<uint32_t>(a);
    boardsim::Region* r = boardsim::find(boardAddress, static_cast<uint32_t>(length));
    if (!r)
        return ERROR;
    uint32_t offset = boardAddress - r->base;
    if (r->bytes) {
        if (mode == VX_READ)
            std::memcpy(value, r->bytes + offset, length);
        else if (!r->readOnly)
            std::memcpy(r->bytes + offset, value, length);
        return OK;
    }
    if (length == 8)
        return ERROR;
    // A device's bus value travels byte for byte, lowest address first.
    if (mode == VX_READ) {
        uint32_t v = r->device.read ? r->device.read(offset, length) : 0xFFFFFFFFu;
        for (int k = 0; k < length; ++k)
            value[k] = static_cast<char>(v >> (8 * k));
    } else if (r->device.write) {
        uint32_t v = 0;
        for (int k = 0; k < length; ++k)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(value[k])) << (8 * k);
        r->device.write(offset, length, v);
    }
    return OK;
}

SHELL_FUNC(vxMemProbe);
