// Bus addresses of host memory for the simulated DMA masters (see vMemLib.h).
// Slots are assigned under a lock and never change afterwards, so lookups read them
// without one.
#include "vMemLib.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "sysLib.h"
#include "vmLib.h"

namespace {

constexpr int kSlotShift = 28;
constexpr uintptr_t kSlotSize = uintptr_t{1} << kSlotShift;
constexpr int kFirstSlot = 1;   // slot 0 is the simulated processor memory
constexpr int kSlots = 7;   // 0x70000000 up is the register layer's host memory

// Host region (a multiple of kSlotSize, plus 1 so that region 0 is not "free") of
// each bus slot; 0 while free.
std::atomic<uintptr_t> slotRegion[kSlots];
std::mutex assignLock;

uintptr_t regionOf(uintptr_t host) { return host & ~(kSlotSize - 1); }

// Inside the simulated processor memory: its board address.
bool cpuMemoryAddress(uintptr_t host, UINT32 bytes, UINT32* phys)
{
    auto* base = static_cast<char*>(boardsimMapAddress(0, 1));
    if (!base || host < reinterpret_cast<uintptr_t>(base))
        return false;
    uintptr_t offset = host - reinterpret_cast<uintptr_t>(base);
    if (offset > 0xFFFFFFFFu || boardsimMapAddress(static_cast<UINT32>(offset), bytes) != reinterpret_cast<void*>(host))
        return false;
    *phys = static_cast<UINT32>(offset);
    return true;
}

int findSlot(uintptr_t region)
{
    for (int k = kFirstSlot; k < kSlots; ++k)
        if (slotRegion[k].load(std::memory_order_acquire) == region + 1)
            return k;
    return -1;
}

bool slotFreeOr(int k, uintptr_t region)
{
    if (k >= kSlots)
        return false;
    uintptr_t r = slotRegion[k].load();
    return r == 0 || r == region + 1;
}

// The slot of the region holding host, with the following slot holding the next
// region when the range crosses into it; -1 when the slots are used up.
int slotFor(uintptr_t host, uintptr_t last)
{
    uintptr_t first = regionOf(host);
    bool crosses = regionOf(last) != first;
    int k = findSlot(first);
    if (k >= 0 && (!crosses || findSlot(first + kSlotSize) == k + 1))
        return k;
    std::lock_guard<std::mutex> hold(assignLock);
    for (int s = (k >= 0 ? k : kFirstSlot); s < kSlots; ++s) {
        if (!slotFreeOr(s, first) || (crosses && !slotFreeOr(s + 1, first + kSlotSize)))
            continue;
        if (k >= 0 && s != k)
            return -1;   // mapped, but the next slot belongs to another region
        slotRegion[s] = first + 1;
        if (crosses)
            slotRegion[s + 1] = first + kSlotSize + 1;
        return s;
    }
    return -1;
}

}  // namespace

STATUS vMemVirtToPhys(const void* address, UINT32 bytes, UINT32* physAddr)
{
    if (!address || !physAddr || bytes == 0 || bytes > kSlotSize)
        return ERROR;
    auto host = reinterpret_cast<uintptr_t>(address);
    if (cpuMemoryAddress(host, bytes, physAddr))
        return OK;
    int slot = slotFor(host, host + bytes - 1);
    if (slot < 0)
        return ERROR;
    *physAddr = static_cast<UINT32>((static_cast<uintptr_t>(slot) << kSlotShift) + (host - regionOf(host)));
    return OK;
}

void* vMemPhysToVirt(UINT32 physAddr, UINT32 bytes)
{
    if (bytes == 0)
        return nullptr;
    int slot = static_cast<int>(physAddr >> kSlotShift);
    if (slot == 0)
        return boardsimMapAddress(physAddr, bytes);
    if (slot >= kSlots)
        return nullptr;
    uintptr_t offset = physAddr & (kSlotSize - 1);
    if (offset + bytes > 2 * kSlotSize)
        return nullptr;
    uintptr_t region = slotRegion[slot].load(std::memory_order_acquire);
    if (region == 0)
        return nullptr;
    // A range running on into the next slot must find the next host region there.
    if (offset + bytes > kSlotSize &&
        (slot + 1 >= kSlots || slotRegion[slot + 1].load() != region + kSlotSize))
        return nullptr;
    return reinterpret_cast<void*>(region - 1 + offset);
}

namespace {

// The host memory behind a virtual address: the kernel's translation for the memory
// it maps (a virtual partition's pages are system memory pages seen a second time),
// the address itself for the rest of the process.
uintptr_t physicalHost(uintptr_t host)
{
    void* phys = nullptr;
    if (vmTranslate(nullptr, reinterpret_cast<void*>(host), &phys) == OK)
        return reinterpret_cast<uintptr_t>(phys);
    return host;
}

}  // namespace

VMEM_MDL* vMemGetNonAlignedMdl(void* address, UINT32 bytes)
{
    if (!address || bytes == 0)
        return nullptr;
    auto host = reinterpret_cast<uintptr_t>(address);
    UINT32 firstPiece = VMEM_PAGE_SIZE - static_cast<UINT32>(host & (VMEM_PAGE_SIZE - 1));
    int count = bytes <= firstPiece ? 1 : 1 + static_cast<int>((bytes - firstPiece + VMEM_PAGE_SIZE - 1) / VMEM_PAGE_SIZE);
    auto* mdl = static_cast<VMEM_MDL*>(std::malloc(sizeof(VMEM_MDL)));
    auto* pages = static_cast<VMEM_MDL_PAGE*>(std::malloc(sizeof(VMEM_MDL_PAGE) * count));
    if (!mdl || !pages) {
        std::free(mdl);
        std::free(pages);
        return nullptr;
    }
    UINT32 left = bytes;
    for (int k = 0; k < count; ++k) {
        UINT32 piece = k == 0 ? firstPiece : VMEM_PAGE_SIZE;
        if (piece > left)
            piece = left;
        UINT32 phys = 0;
        if (vMemVirtToPhys(reinterpret_cast<void*>(physicalHost(host)), piece, &phys) != OK) {
            std::free(pages);
            std::free(mdl);
            return nullptr;
        }
        pages[k] = {phys, piece};
        host += piece;
        left -= piece;
    }
    mdl->count = count;
    mdl->pages = pages;
    return mdl;
}

STATUS vMemFreeMdl(VMEM_MDL* mdl)
{
    if (!mdl)
        return ERROR;
    std::free(mdl->pages);
    std::free(mdl);
    return OK;
}
