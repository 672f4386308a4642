// Memory partitions: a first-fit allocator whose block headers live inside the
// caller's pool. Every pool segment ends in a permanently allocated sentinel, so a
// block's physical neighbours are found from its header alone; free neighbours are
// merged at once. Allocation carves from the end of the first free block large
// enough, leaving the free block in place on its list. One lock per partition.
#include "memPartLib.h"
#include "taskSigLib.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

namespace {

constexpr size_t kAlign = 16;
constexpr uint32_t kMagic = 0x6d656d42;   // "memB"

struct BlockHdr {
    size_t size;          // whole block, header included; 0 for a segment's sentinel
    BlockHdr* prevPhys;   // block just below in the same segment, null for the first
    BlockHdr* nextFree;   // free list links, valid while free
    BlockHdr* prevFree;
    uint32_t magic;
    uint32_t free;
    uint64_t spare;
};
static_assert(sizeof(BlockHdr) % kAlign == 0);
constexpr size_t kHdr = sizeof(BlockHdr);
constexpr size_t kMinBlock = kHdr + kAlign;

size_t roundUp(size_t n, size_t a)
{
    return (n + a - 1) / a * a;
}

char* payloadOf(BlockHdr* b)
{
    return reinterpret_cast<char*>(b) + kHdr;
}

BlockHdr* headerAt(char* p)
{
    return reinterpret_cast<BlockHdr*>(p);
}

BlockHdr* nextPhys(BlockHdr* b)
{
    return headerAt(reinterpret_cast<char*>(b) + b->size);
}

struct Segment {
    char* begin;   // first block header
    char* end;     // the sentinel header
};

}  // namespace

struct mem_part {
    std::mutex lock;
    std::vector<Segment> segments;
    BlockHdr* freeList = nullptr;
    unsigned long bytesAlloc = 0;    // payload bytes of allocated blocks
    unsigned long blocksAlloc = 0;
    unsigned options = 0;

    void pushFree(BlockHdr* b)
    {
        b->free = 1;
        b->prevFree = nullptr;
        b->nextFree = freeList;
        if (freeList)
            freeList->prevFree = b;
        freeList = b;
    }

    void unlinkFree(BlockHdr* b)
    {
        if (b->prevFree)
            b->prevFree->nextFree = b->nextFree;
        else
            freeList = b->nextFree;
        if (b->nextFree)
            b->nextFree->prevFree = b->prevFree;
        b->free = 0;
    }

    bool addSegment(char* pool, unsigned poolSize)
    {
        uintptr_t start = roundUp(reinterpret_cast<uintptr_t>(pool), kAlign);
        uintptr_t stop = (reinterpret_cast<uintptr_t>(pool) + poolSize) / kAlign * kAlign;
        if (stop < start || stop - start < kMinBlock + kHdr)
            return false;
        auto* first = headerAt(reinterpret_cast<char*>(start));
        auto* sentinel = headerAt(reinterpret_cast<char*>(stop - kHdr));
        first->size = reinterpret_cast<char*>(sentinel) - reinterpret_cast<char*>(first);
        first->prevPhys = nullptr;
        first->magic = kMagic;
        sentinel->size = 0;
        sentinel->prevPhys = first;
        sentinel->magic = kMagic;
        sentinel->free = 0;
        pushFree(first);
        segments.push_back({reinterpret_cast<char*>(first), reinterpret_cast<char*>(sentinel)});
        return true;
    }

    // The allocated or free block whose payload starts at p, or null when p is not one.
    BlockHdr* blockAt(char* p)
    {
        if (!p || reinterpret_cast<uintptr_t>(p) % kAlign)
            return nullptr;
        for (const Segment& s : segments) {
            if (p < s.begin + kHdr || p >= s.end)
                continue;
            BlockHdr* b = headerAt(p - kHdr);
            if (b->magic != kMagic || b->size < kMinBlock || b->size % kAlign ||
                reinterpret_cast<char*>(b) + b->size > s.end)
                return nullptr;
            // A stale header inside a merged block fails the neighbour links.
            if (nextPhys(b)->prevPhys != b)
                return nullptr;
            if (b->prevPhys ? nextPhys(b->prevPhys) != b : reinterpret_cast<char*>(b) != s.begin)
                return nullptr;
            return b;
        }
        return nullptr;
    }

    // Splits a free block f so that [at, f end) becomes an allocated block.
    // at lies inside f, aligned, with either at == f or at - f >= kMinBlock.
    BlockHdr* carve(BlockHdr* f, char* at, size_t want)
    {
        BlockHdr* next = nextPhys(f);
        BlockHdr* b = headerAt(at);
        if (b != f) {
            f->size = at - reinterpret_cast<char*>(f);
            b->prevPhys = f;
            b->magic = kMagic;
            next->prevPhys = b;
        } else {
            unlinkFree(f);
        }
        b->size = reinterpret_cast<char*>(next) - at;
        b->free = 0;
        // A tail worth a block of its own goes back to the free list.
        if (b->size - want >= kMinBlock) {
            auto* tail = headerAt(at + want);
            tail->size = b->size - want;
            tail->prevPhys = b;
            tail->magic = kMagic;
            next->prevPhys = tail;
            b->size = want;
            pushFree(tail);
        }
        bytesAlloc += b->size - kHdr;
        ++blocksAlloc;
        return b;
    }

    void* alloc(size_t nBytes, size_t alignment)
    {
        size_t want = kHdr + roundUp(nBytes ? nBytes : 1, kAlign);
        for (BlockHdr* f = freeList; f; f = f->nextFree) {
            if (f->size < want)
                continue;
            char* lo = reinterpret_cast<char*>(f);
            char* hi = lo + f->size;
            // Payload as high as possible in the block, aligned, with a usable or empty gap below.
            uintptr_t payload = (reinterpret_cast<uintptr_t>(hi) - want + kHdr) / alignment * alignment;
            for (;;) {
                char* at = reinterpret_cast<char*>(payload - kHdr);
                if (at < lo)
                    break;
                if (at == lo || static_cast<size_t>(at - lo) >= kMinBlock)
                    return payloadOf(carve(f, at, want));
                payload -= alignment;
            }
        }
        return nullptr;
    }

    STATUS release(char* block)
    {
        BlockHdr* b = blockAt(block);
        if (!b || b->free || b->size == 0)
            return ERROR;
        bytesAlloc -= b->size - kHdr;
        --blocksAlloc;
        BlockHdr* next = nextPhys(b);
        if (next->free) {
            unlinkFree(next);
            next->magic = 0;
            b->size += next->size;
            nextPhys(b)->prevPhys = b;
        }
        BlockHdr* prev = b->prevPhys;
        if (prev && prev->free) {
            prev->size += b->size;
            b->magic = 0;
            nextPhys(prev)->prevPhys = prev;
            return OK;
        }
        pushFree(b);
        return OK;
    }
};

PART_ID memPartCreate(char* pool, unsigned poolSize)
{
    if (!pool)
        return nullptr;
    auto* part = new (std::nothrow) mem_part;
    if (!part)
        return nullptr;
    if (!part->addSegment(pool, poolSize)) {
        delete part;
        return nullptr;
    }
    return part;
}

void memPartInit(PART_ID part, char* pool, unsigned poolSize)
{
    if (!part)
        return;
    VxSigHold signalHold;   // never left half done by a jump
    std::lock_guard<std::mutex> hold(part->lock);
    part->segments.clear();
    part->freeList = nullptr;
    part->bytesAlloc = 0;
    part->blocksAlloc = 0;
    part->options = 0;
    if (pool)
        part->addSegment(pool, poolSize);
}

STATUS memPartOptionsSet(PART_ID part, unsigned options)
{
    if (!part)
        return ERROR;
    std::lock_guard<std::mutex> hold(part->lock);
    part->options = options;
    return OK;
}

unsigned memPartOptionsGet(PART_ID part)
{
    if (!part)
        return 0;
    std::lock_guard<std::mutex> hold(part->lock);
    return part->options;
}

STATUS memPartAddToPool(PART_ID part, char* pool, unsigned poolSize)
{
    if (!part || !pool)
        return ERROR;
    VxSigHold signalHold;   // never left half done by a jump
    std::lock_guard<std::mutex> hold(part->lock);
    return part->addSegment(pool, poolSize) ? OK : ERROR;
}

STATUS memPartDelete(PART_ID part)
{
    if (!part)
        return ERROR;
    delete part;
    return OK;
}

void* memPartAlloc(PART_ID part, unsigned nBytes)
{
    return memPartAlignedAlloc(part, nBytes, kAlign);
}

// alignment: a power of two; smaller than 16 counts as 16.
void* memPartAlignedAlloc(PART_ID part, unsigned nBytes, unsigned alignment)
{
    if (!part || (alignment & (alignment - 1)))
        return nullptr;
    VxSigHold signalHold;   // never left half done by a jump
    std::lock_guard<std::mutex> hold(part->lock);
    return part->alloc(nBytes, alignment < kAlign ? kAlign : alignment);
}

STATUS memPartFree(PART_ID part, char* block)
{
    if (!part || !block)
        return ERROR;
    VxSigHold signalHold;   // never left half done by a jump
    std::lock_guard<std::mutex> hold(part->lock);
    return part->release(block);
}

STATUS memPartInfoGet(PART_ID part, MEM_PART_STATS* stats)
{
    if (!part || !stats)
        return ERROR;
    VxSigHold signalHold;   // never left half done by a jump
    std::lock_guard<std::mutex> hold(part->lock);
    *stats = MEM_PART_STATS{};
    for (BlockHdr* f = part->freeList; f; f = f->nextFree) {
        unsigned long bytes = f->size - kHdr;
        stats->numBytesFree += bytes;
        ++stats->numBlocksFree;
        if (bytes > stats->maxBlockSizeFree)
            stats->maxBlockSizeFree = bytes;
    }
    stats->numBytesAlloc = part->bytesAlloc;
    stats->numBlocksAlloc = part->blocksAlloc;
    return OK;
}

int memPartFindMax(PART_ID part)
{
    MEM_PART_STATS stats;
    if (memPartInfoGet(part, &stats) != OK)
        return ERROR;
    return stats.maxBlockSizeFree > 0x7fffffffUL ? 0x7fffffff : static_cast<int>(stats.maxBlockSizeFree);
}

STATUS memPartBlockInfoGet(PART_ID part, char* block, unsigned long* size, BOOL* isFree)
{
    if (!part || !size || !isFree)
        return ERROR;
    VxSigHold signalHold;   // never left half done by a jump
    std::lock_guard<std::mutex> hold(part->lock);
    BlockHdr* b = part->blockAt(block);
    if (!b || b->size == 0)
        return ERROR;
    *size = b->size - kHdr;
    *isFree = b->free ? TRUE : FALSE;
    return OK;
}
