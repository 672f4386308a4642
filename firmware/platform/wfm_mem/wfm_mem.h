// The waveform memory: one physical memory partition carved out of the system
// memory at start-up, sized from the hardware inventory, optionally seen through a
// virtual partition that maps it into a large virtual range. Waveforms, pixel maps
// and math temporaries are allocated here, apart from the general heap.
#pragma once
#include <cstdint>

#include "vxWorks.h"

// Virtual range of the virtual partition.
#define WFM_MEM_VIRT_BASE 0x44000000u
#define WFM_MEM_VIRT_SIZE 0x3C000000u

extern UINT8 wfmMemInitialized;
// Set by every wfmMemFree; the slot manager retries a failed allocation after it.
extern int wfmMemFreedFlag;

// Start-up entry, once, after hwAccount_init and the database start; non-zero
// selects the virtual partition.
void wfmMemInit(int virtualMode);
// 0 with the block in *result, or -1 with *result null.
int wfmMemAlloc(UINT32 size, void** result);
// A new block holding a copy of size bytes from source: 0, or -1.
int wfmMemDuplicate(UINT32 size, const void* source, void** result);
// 0 or the partition library's result; -1 for a refused block in virtual mode.
// Freeing null or before wfmMemInit is an assertion.
int wfmMemFree(void* block);
// Where the block's bytes are in physical memory; *size is set to 0. -1 for a null
// output pointer.
int wfmMemPhysAddrGet(void* address, void** physical, UINT32* size);
int wfmMemPageSizeGet();
int wfmMemPartFindMax();
int wfmMemVirtualEnabled();
// -1 when the partition library has the block free (or has no such block), else 0.
int wfmMemValidityCheck(void* block);
int wfmMemGetBlockSize(void* block);
// 1 (and clears the flag) when any block was freed since the last call, else 0.
int checkWfmMemFreedFlag();
void wfmMemPhysPartShow(int level);
void wfmMemVirtPartShow(int level);
void wfmMemShowVirtMemAllocated();
// Stores a smaller waveform memory size in the inventory and logs the banner.
void wfmMemReportErrorInPartitionSize(UINT32 size);

// Registers the per-task memory partitions of the task groups selected by the mask
// bits; before the tasks are created.
void registerMemPartitionSizes(UINT32 mask);
