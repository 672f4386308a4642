// Private to the kernel shim: the memory the kernel maps, shared by the system
// memory partition (mem_lib.cpp), the virtual memory partitions (vmem_part_lib.cpp)
// and the page-state calls (vm_lib.cpp).
//
// The system memory lives in one anonymous memory file mapped once; its pages are
// the "physical" pages. A virtual range is reserved address space with no memory;
// physical pages are put behind its pages by mapping the same file offsets there.
#pragma once
#include <cstddef>

namespace vxvm {

size_t pageSize();

// Size of the system memory; settable until it is first mapped.
bool setSysMemSize(size_t bytes);
size_t sysMemSize();
// The system memory, mapped on first use (valid, writable); null when the host
// refuses the mapping.
char* sysMemBase();

// Reserves bytes (a page multiple) of address space with nothing behind it, at
// hint when that range is free, elsewhere otherwise; null when none is left.
char* reserve(void* hint, size_t bytes);
// Puts the physical pages [phys, +bytes) behind the virtual pages [virt, +bytes),
// valid and writable. All page aligned; virt inside a reserved range, phys inside
// the system memory.
bool mapPhysical(char* virt, char* phys, size_t bytes);
// Takes the memory away from [virt, +bytes) of a reserved range: the pages become
// invalid.
bool unmap(char* virt, size_t bytes);
// Puts the kernel's read-only retired page (first word all ones, the rest zero)
// behind the virtual page virt, so that a stale look at a freed block's header
// reads a non-zero status instead of faulting.
bool mapRetired(char* virt);

}  // namespace vxvm
