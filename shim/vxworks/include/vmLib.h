// Virtual memory: page states and translations of the memory the kernel maps.
//
// On this host the kernel maps two kinds of memory: the system memory (the pool of
// the system memory partition, memLib.h; its virtual address is its physical
// address) and the ranges of virtual memory partitions (vMemPartLib.h), whose pages
// are the system memory's pages seen a second time. Page states are kept and
// enforced only there: every other host address belongs to the process, never gets
// a page state and is refused.
#pragma once
#include "vxWorks.h"

struct vm_context;
typedef struct vm_context* VM_CONTEXT_ID;   // NULL: the global (kernel) context

// Page state bits, each under its mask.
#define VM_STATE_MASK_VALID     0x03
#define VM_STATE_MASK_WRITABLE  0x0C
#define VM_STATE_MASK_CACHEABLE 0x30
#define VM_STATE_VALID          0x01
#define VM_STATE_VALID_NOT      0x00
#define VM_STATE_WRITABLE       0x04
#define VM_STATE_WRITABLE_NOT   0x00
#define VM_STATE_CACHEABLE      0x10
#define VM_STATE_CACHEABLE_NOT  0x00

// errno of a refused call.
#define S_vmLib_NOT_PAGE_ALIGNED  0x00810001
#define S_vmLib_BAD_STATE_PARAM   0x00810002
#define S_vmLib_ADDR_NOT_MAPPED   0x00810003

int vmPageSizeGet();
// Sets the bits of stateMask to state on the pages of [virtualAddr, +len). Both
// must be page aligned and the whole range mapped by the kernel; otherwise ERROR
// and nothing changes. A page without memory behind it cannot be made valid.
STATUS vmStateSet(VM_CONTEXT_ID context, void* virtualAddr, int len, UINT stateMask, UINT state);
// The state of the page holding the address; ERROR outside the kernel's memory.
STATUS vmStateGet(VM_CONTEXT_ID context, void* pageAddr, UINT* state);
// The physical address behind a virtual one; ERROR when no memory is behind it.
STATUS vmTranslate(VM_CONTEXT_ID context, void* virtualAddr, void** physicalAddr);
