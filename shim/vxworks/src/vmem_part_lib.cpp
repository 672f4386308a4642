// Virtual memory partitions. Each block takes a run of virtual pages: a header
// page, then its data pages, with page-aligned blocks of the physical partition
// mapped behind them in order. A freed block's header page is replaced by the
// kernel's read-only retired page, so a late look at its status reads non-zero.
#include "vMemPartLib.h"
#include "vm_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <vector>

namespace {

struct Block {
    size_t firstPage;   // the header page, in pages from the partition's base
    size_t pages;       // header page included
};

}  // namespace

// Bookkeeping of one partition. The member functions take no lock themselves: the calls outside
// the struct hold lock around them. Each page of the range belongs either to one free run or to
// one block.
struct vmem_part {
    std::mutex lock;
    char* base = nullptr;
    size_t pages = 0;
    PART_ID phys = nullptr;
    // Runs never overlap or touch, because giveRun joins neighbours.
    std::map<size_t, size_t> freeRuns;   // first page -> page count
    // The key is the first data page, one page after the block's firstPage.
    std::map<char*, Block> blocks;       // by block address

    size_t page() const { return vxvm::pageSize(); }
    char* pageAddr(size_t n) const { return base + n * page(); }

    // First fit from the lowest address. The run is cut at its front: taking 3 pages from a run of
    // 16 at page 0 returns 0 and leaves 13 pages at page 3.
    bool takeRun(size_t count, size_t* first)
    {
        for (auto it = freeRuns.begin(); it != freeRuns.end(); ++it) {
            if (it->second < count)
                continue;
            *first = it->first;
            size_t rest = it->second - count;
            // The start and the remainder are read before this, since erasing ends the iterator.
            freeRuns.erase(it);
            if (rest)
                freeRuns[*first + count] = rest;
            return true;
        }
        return false;
    }

    // Joins the run with the free run after it and then with the one before it. With free runs of
    // 2 pages at 0 and 3 pages at 5, giving back 3 pages at 2 first makes 6 pages at 2, then 8
    // pages at 0.
    void giveRun(size_t first, size_t count)
    {
        auto next = freeRuns.lower_bound(first);
        if (next != freeRuns.end() && next->first == first + count) {
            count += next->second;
            // erase returns the run after the joined one, so the step back below still lands on
            // the run before first.
            next = freeRuns.erase(next);
        }
        if (next != freeRuns.begin()) {
            auto prev = std::prev(next);
            if (prev->first + prev->second == first) {
                prev->second += count;
                return;
            }
        }
        freeRuns[first] = count;
    }

    // The largest page-aligned physical block of at most want bytes (a page
    // multiple), or null when not even one page can be had.
    char* physChunk(size_t want, size_t* got)
    {
        // The largest free block is only an upper bound: alignment may keep a chunk of that size
        // from fitting, so the loop tries one page less each time. Zero or a negative result
        // leaves nothing to try.
        int max = memPartFindMax(phys);
        size_t fit = max > 0 ? static_cast<size_t>(max) / page() * page() : 0;
        for (size_t n = std::min(want, fit); n >= page(); n -= page()) {
            if (void* p = memPartAlignedAlloc(phys, static_cast<unsigned>(n), static_cast<unsigned>(page()))) {
                *got = n;
                return static_cast<char*>(p);
            }
        }
        return nullptr;
    }

    // Takes a run of virtual pages, then puts physical chunks behind it until it is filled. The
    // physical memory may be in pieces; the caller sees one continuous block.
    void* alloc(unsigned nBytes)
    {
        // A request for 0 bytes still gets one data page. With 4096-byte pages, 5000 bytes need 2
        // data pages and so a run of 3.
        size_t dataPages = std::max<size_t>(1, (nBytes + page() - 1) / page());
        size_t first = 0;
        if (!takeRun(dataPages + 1, &first))
            return nullptr;
        // The header page must hold a pointer to each chunk, its own included, which limits how
        // many pieces a block may have.
        const size_t maxEntries = (page() - sizeof(VMEM_BLOCK_HDR)) / sizeof(char*);
        std::vector<char*> taken;
        std::vector<size_t> sizes;
        size_t mapped = 0;   // pages mapped from first on
        bool ok = true;
        size_t remaining = (dataPages + 1) * page();
        while (remaining && ok) {
            size_t got = 0;
            // The first chunk is a single page for the header; later ones ask for all that is
            // still missing.
            char* chunk = taken.size() < maxEntries ? physChunk(taken.empty() ? page() : remaining, &got) : nullptr;
            if (!chunk) {
                ok = false;
                break;
            }
            // Noted before mapping, so the undo below also returns a chunk whose mapping failed.
            taken.push_back(chunk);
            sizes.push_back(got);
            if (!vxvm::mapPhysical(pageAddr(first + mapped), chunk, got)) {
                ok = false;
                break;
            }
            mapped += got / page();
            remaining -= got;
        }
        // All or nothing: each chunk, the mapped pages and the virtual run go back before null is
        // returned.
        if (!ok) {
            for (char* chunk : taken)
                memPartFree(phys, chunk);
            if (mapped)
                vxvm::unmap(pageAddr(first), mapped * page());
            giveRun(first, dataPages + 1);
            return nullptr;
        }
        auto* header = reinterpret_cast<VMEM_BLOCK_HDR*>(pageAddr(first));
        // The page may hold old content. The zeros also end the chunk list, which release reads up
        // to the first null. The data pages are not cleared.
        std::memset(header, 0, page());
        header->status = VMEM_BLOCK_IN_USE;
        std::copy(taken.begin(), taken.end(), vMemBlockHdrList(header));
        char* block = pageAddr(first + 1);
        blocks[block] = Block{first, dataPages + 1};
        return block;
    }

    STATUS release(char* block)
    {
        // Only an address that alloc returned is found; a pointer into the middle of a block is
        // refused.
        auto it = blocks.find(block);
        if (it == blocks.end())
            return ERROR;
        auto* header = reinterpret_cast<VMEM_BLOCK_HDR*>(block - page());
        // If the header no longer says in use, the call is refused and the block stays on the
        // books.
        if (header->status != VMEM_BLOCK_IN_USE)
            return ERROR;
        const size_t maxEntries = (page() - sizeof(VMEM_BLOCK_HDR)) / sizeof(char*);
        char** list = vMemBlockHdrList(header);
        // Copied out now because the header page is unmapped below. A full list has no null and
        // ends at maxEntries.
        std::vector<char*> chunks(list, std::find(list, list + maxEntries, nullptr));
        Block b = it->second;
        blocks.erase(it);
        STATUS status = OK;
        // The virtual pages lose their memory before the chunks are freed; otherwise a stale
        // pointer could still reach memory that the physical partition has handed out again.
        vxvm::unmap(pageAddr(b.firstPage), b.pages * page());
        vxvm::mapRetired(pageAddr(b.firstPage));
        for (char* chunk : chunks)
            if (memPartFree(phys, chunk) != OK)
                status = ERROR;
        // The virtual pages are given back even when a chunk could not be freed. The retired page
        // stays visible until a new block takes its place.
        giveRun(b.firstPage, b.pages);
        return status;
    }

    void show(int level)
    {
        size_t usedPages = 0;
        for (const auto& [addr, b] : blocks)
            usedPages += b.pages;
        size_t largest = 0;
        for (const auto& [first, count] : freeRuns)
            largest = std::max(largest, count);
        std::printf("virtual partition %p: 0x%lx bytes at %p over physical partition %p\n",
                    static_cast<void*>(this), static_cast<unsigned long>(pages * page()),
                    static_cast<void*>(base), static_cast<void*>(phys));
        std::printf("  blocks in use %lu, pages in use %lu (headers included), largest free run 0x%lx bytes\n",
                    static_cast<unsigned long>(blocks.size()), static_cast<unsigned long>(usedPages),
                    static_cast<unsigned long>(largest * page()));
        if (level < 1)
            return;
        for (const auto& [addr, b] : blocks)
            std::printf("  block %p: 0x%lx bytes\n", static_cast<void*>(addr),
                        static_cast<unsigned long>((b.pages - 1) * page()));
    }
};

namespace {
// Taken before a partition's own lock in vMemShow; no function here takes the two in the opposite
// order.
std::mutex listLock;
std::vector<VMEM_PART_ID> partitions;
}  // namespace

VMEM_PART_ID vMemPartCreate(char* virtBase, unsigned virtSize, PART_ID physPart)
{
    size_t page = vxvm::pageSize();
    // The smallest useful partition has two pages, a header page and a data page.
    if (!physPart || virtSize < 2 * page || virtSize % page)
        return nullptr;
    // virtBase is only a wish: the range may end up elsewhere, so the base comes from the result.
    char* base = vxvm::reserve(virtBase, virtSize);
    if (!base)
        return nullptr;
    auto* part = new (std::nothrow) vmem_part;
    if (!part)
        return nullptr;
    part->base = base;
    part->pages = virtSize / page;
    part->phys = physPart;
    // The whole range begins as one free run.
    part->freeRuns[0] = part->pages;
    std::lock_guard<std::mutex> hold(listLock);
    partitions.push_back(part);
    return part;
}

void* vMemPartAlloc(VMEM_PART_ID part, unsigned nBytes)
{
    if (!part)
        return nullptr;
    std::lock_guard<std::mutex> hold(part->lock);
    return part->alloc(nBytes);
}

STATUS vMemPartFree(VMEM_PART_ID part, char* block)
{
    if (!part || !block)
        return ERROR;
    std::lock_guard<std::mutex> hold(part->lock);
    return part->release(block);
}

int vMemPartBlockSize(VMEM_PART_ID part, char* block)
{
    if (!part)
        return ERROR;
    std::lock_guard<std::mutex> hold(part->lock);
    auto it = part->blocks.find(block);
    if (it == part->blocks.end())
        return ERROR;
    // The size in whole data pages, not the size asked for: with 4096-byte pages, a block of 5000
    // bytes reports 8192.
    return static_cast<int>((it->second.pages - 1) * part->page());
}

STATUS vMemPartShow(VMEM_PART_ID part, int level)
{
    if (!part)
        return ERROR;
    std::lock_guard<std::mutex> hold(part->lock);
    part->show(level);
    std::fflush(stdout);
    return OK;
}

void vMemShow()
{
    std::lock_guard<std::mutex> hold(listLock);
    if (partitions.empty())
        std::printf("no virtual memory partitions\n");
    for (VMEM_PART_ID part : partitions) {
        std::lock_guard<std::mutex> holdPart(part->lock);
        part->show(0);
    }
    std::fflush(stdout);
}
