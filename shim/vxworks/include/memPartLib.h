// Memory partitions carved from a caller's pool.
#pragma once
#include "vxWorks.h"

struct mem_part;
typedef struct mem_part* PART_ID;

typedef struct {
    unsigned long numBytesFree, numBlocksFree, maxBlockSizeFree;
    unsigned long numBytesAlloc, numBlocksAlloc;
} MEM_PART_STATS;

// The kernel's partition options.
#define MEM_ALLOC_ERROR_LOG_FLAG 0x10
#define MEM_ALLOC_ERROR_SUSPEND_FLAG 0x20
#define MEM_BLOCK_ERROR_LOG_FLAG 0x40
#define MEM_BLOCK_ERROR_SUSPEND_FLAG 0x80
#define MEM_BLOCK_CHECK 0x100

PART_ID memPartCreate(char* pool, unsigned poolSize);
// Starts the partition afresh over the given block, with no options: every block
// allocated from it before is gone at once, and only this block remains its pool.
void memPartInit(PART_ID part, char* pool, unsigned poolSize);
// The partition keeps its options; they are only recorded here.
STATUS memPartOptionsSet(PART_ID part, unsigned options);
unsigned memPartOptionsGet(PART_ID part);
STATUS memPartAddToPool(PART_ID part, char* pool, unsigned poolSize);
// Forgets the partition and every block in it; the pool memory stays the caller's.
STATUS memPartDelete(PART_ID part);
void* memPartAlloc(PART_ID part, unsigned nBytes);
void* memPartAlignedAlloc(PART_ID part, unsigned nBytes, unsigned alignment);
STATUS memPartFree(PART_ID part, char* block);
STATUS memPartInfoGet(PART_ID part, MEM_PART_STATS* stats);
int memPartFindMax(PART_ID part);
// The payload size of the block whose payload starts at block, and whether it is
// free; ERROR when block is not the start of a block of the partition (a freed
// block merged into its neighbour no longer is).
STATUS memPartBlockInfoGet(PART_ID part, char* block, unsigned long* size, BOOL* isFree);
