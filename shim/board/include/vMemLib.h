// Physical (PCI bus) addresses of processor memory, as the board's DMA masters see it.
//
// On the board a buffer's virtual address is its physical address (or the MMU
// translates it). On this host a buffer is anywhere in a 64-bit process, so the
// board keeps a map: the simulated processor memory (board addresses from 0) is
// physical address = board address, and every other 256 MiB host region that a
// transfer touches is given one of seven 256 MiB bus slots (0x10000000 up to
// 0x7FFFFFFF) for the rest of the run. Consecutive host bytes are consecutive bus
// bytes within a slot, and the low 12 bits (the page offset) never change, so page
// boundaries are where the processor has them. The simulated DMA masters resolve
// bus addresses back with vMemPhysToVirt. Page lists follow the kernel's translation
// (vmLib.h), so the pages of a virtual memory partition's block are listed where
// their physical memory is.
#pragma once
#include "vxWorks.h"

#define VMEM_PAGE_SIZE 0x1000

// One piece of a memory descriptor list: a run of bytes inside one page.
struct VMEM_MDL_PAGE {
    UINT32 physAddr;
    UINT32 bytes;
};

// The pages behind a virtual range, in order; the first may start inside its page.
struct VMEM_MDL {
    int count;
    VMEM_MDL_PAGE* pages;
};

// The page list of [address, address+bytes); NULL for a null address, 0 bytes, or a
// range the bus cannot reach. Release it with vMemFreeMdl.
VMEM_MDL* vMemGetNonAlignedMdl(void* address, UINT32 bytes);
STATUS vMemFreeMdl(VMEM_MDL* mdl);

// The bus address of [address, address+bytes), which must be contiguous on the bus;
// ERROR when it is not reachable.
STATUS vMemVirtToPhys(const void* address, UINT32 bytes, UINT32* physAddr);
// The host bytes behind [physAddr, physAddr+bytes); NULL when unmapped or when the
// range leaves its slot.
void* vMemPhysToVirt(UINT32 physAddr, UINT32 bytes);
