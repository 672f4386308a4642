// Virtual memory partitions: blocks of a large virtual range with the pages of a
// physical memory partition behind them. A block is contiguous in virtual
// addresses but may be made of several physical blocks, so it can be larger than
// any free physical block. Freed blocks give their pages back at once.
#pragma once
#include "memPartLib.h"
#include "vxWorks.h"

struct vmem_part;
typedef struct vmem_part* VMEM_PART_ID;

// Header in the page before every block: status 0 while the block is in use
// (non-zero once freed), then the list of physical blocks behind the block (the
// header page's own first), up to the first null entry or the end of the page.
struct VMEM_BLOCK_HDR {
    UINT32 status;
    UINT32 reserved;
};
#define VMEM_BLOCK_IN_USE 0
inline char** vMemBlockHdrList(VMEM_BLOCK_HDR* header)
{
    return reinterpret_cast<char**>(header + 1);
}

// Reserves virtSize bytes of virtual addresses (page multiples) at virtBase, or
// elsewhere when that range is taken, backed by physPart. NULL on failure.
VMEM_PART_ID vMemPartCreate(char* virtBase, unsigned virtSize, PART_ID physPart);
// A page-aligned block of at least nBytes, NULL when the virtual range or the
// physical memory runs out; a failed allocation gives back all it took.
void* vMemPartAlloc(VMEM_PART_ID part, unsigned nBytes);
// ERROR for a block that is not in use in this partition.
STATUS vMemPartFree(VMEM_PART_ID part, char* block);
// Bytes of a block in use (whole pages); ERROR when it is not one.
int vMemPartBlockSize(VMEM_PART_ID part, char* block);
// Prints the partition's use; level 1 also lists every block.
STATUS vMemPartShow(VMEM_PART_ID part, int level);
// Prints every virtual partition's use.
void vMemShow();
