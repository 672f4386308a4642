// Page states and translations of the kernel's memory (see vm_internal.h). Only
// memory this file mapped itself is ever protected: the system memory file and the
// reserved ranges of virtual partitions. Host memory of the process is refused.
#include "vmLib.h"
#include "vm_internal.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Both markers are negative, so one test for a page number of 0 or more tells real memory from
// either.
constexpr int32_t kNoPage = -1;        // nothing behind a virtual page
constexpr int32_t kRetiredPage = -2;   // the read-only retired page

constexpr UINT kKnownBits = VM_STATE_MASK_VALID | VM_STATE_MASK_WRITABLE | VM_STATE_MASK_CACHEABLE;
constexpr UINT kMappedState = VM_STATE_VALID | VM_STATE_WRITABLE | VM_STATE_CACHEABLE;

struct Region {
    char* base = nullptr;
    size_t pages = 0;
    // A physical region leaves backing empty, so backing may be indexed only after physical or its
    // size has been checked.
    bool physical = false;          // the system memory itself
    std::vector<uint8_t> state;     // page states
    std::vector<int32_t> backing;   // virtual ranges: system memory page behind each page
};

// Not recursive: the functions named Locked, and regionOf, expect the caller to hold it and must
// not take it again.
std::mutex lock;   // everything below
size_t sysSize = 0x7000000;   // 128 MiB processor memory less 16 MiB of kernel and image
char* sysBase = nullptr;
int memFile = -1;
std::vector<std::unique_ptr<Region>> regions;

size_t hostPage()
{
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

bool aligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % hostPage() == 0; }

// The region holding all of [p, p + len), or null.
Region* regionOf(const char* p, size_t len)
{
    // Comparing len with the distance to the end avoids an overflow in p + len. A range that runs
    // from one region into a neighbouring one is not found, since it must lie in a single region.
    for (auto& r : regions) {
        const char* end = r->base + r->pages * hostPage();
        if (p >= r->base && p < end && len <= static_cast<size_t>(end - p))
            return r.get();
    }
    return nullptr;
}

// Writable counts only together with valid: a page that is writable but not valid gets no access
// at all.
int protOf(UINT state)
{
    if (!(state & VM_STATE_VALID))
        return PROT_NONE;
    return (state & VM_STATE_WRITABLE) ? PROT_READ | PROT_WRITE : PROT_READ;
}

// Does its work once; later calls return at the first test. The globals are set only after every
// step has succeeded, so after a failure the size can still be changed and the mapping tried
// again.
bool mapSysMemLocked()
{
    if (sysBase)
        return true;
    size_t page = hostPage();
    // Rounds up to whole pages: with 4096-byte pages, 5000 bytes become 8192.
    size_t bytes = (sysSize + page - 1) / page * page;
    int fd = memfd_create("vxworks-sysmem", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    // One page more than the system memory: the retired page.
    if (ftruncate(fd, static_cast<off_t>(bytes + page)) != 0) {
        close(fd);
        return false;
    }
    // The mapping must be shared: virtual ranges map the same file offsets, and a write through
    // one address has to show at the other. It leaves out the extra last page of the file.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_NORESERVE, fd, 0);
    if (p == MAP_FAILED) {
        close(fd);
        return false;
    }
    // Written through the descriptor because that page lies outside the mapping. The rest of it
    // reads as zero, as ftruncate leaves it.
    const uint32_t retiredStatus = 0xFFFFFFFFu;
    if (pwrite(fd, &retiredStatus, sizeof retiredStatus, static_cast<off_t>(bytes)) !=
        static_cast<ssize_t>(sizeof retiredStatus)) {
        munmap(p, bytes);
        close(fd);
        return false;
    }
    auto r = std::make_unique<Region>();
    r->base = static_cast<char*>(p);
    r->pages = bytes / page;
    r->physical = true;
    r->state.assign(r->pages, kMappedState);
    regions.push_back(std::move(r));
    // The descriptor stays open because remapLocked maps further pages from it.
    memFile = fd;
    sysBase = static_cast<char*>(p);
    // From here on the size is a page multiple, and dividing it by the page size gives the index
    // of the retired page.
    sysSize = bytes;
    return true;
}

// Maps file pages (or nothing) behind [virt, +bytes) of a virtual region.
bool remapLocked(char* virt, size_t bytes, int32_t filePage)
{
    // MAP_FIXED below replaces whatever lies at the address, so the range must first be proved to
    // lie inside one reserved region. The system memory itself is refused.
    Region* r = regionOf(virt, bytes);
    if (!r || r->physical || !aligned(virt) || bytes % hostPage() || bytes == 0)
        return false;
    void* p;
    if (filePage == kNoPage) {
        // A fresh inaccessible mapping takes the old one's place instead of munmap, which would
        // open the range to unrelated mappings of the process.
        p = mmap(virt, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
    } else {
        size_t pageIndex = filePage == kRetiredPage ? sysSize / hostPage() : static_cast<size_t>(filePage);
        int prot = filePage == kRetiredPage ? PROT_READ : PROT_READ | PROT_WRITE;
        p = mmap(virt, bytes, prot, MAP_SHARED | MAP_FIXED, memFile,
                 static_cast<off_t>(pageIndex * hostPage()));
    }
    if (p == MAP_FAILED)
        return false;
    // The tables change only after mmap has succeeded, so they keep describing what is really
    // mapped.
    size_t first = static_cast<size_t>(virt - r->base) / hostPage();
    for (size_t k = 0; k < bytes / hostPage(); ++k) {
        if (filePage == kNoPage) {
            r->backing[first + k] = kNoPage;
            r->state[first + k] = VM_STATE_VALID_NOT;
        } else if (filePage == kRetiredPage) {
            r->backing[first + k] = kRetiredPage;
            r->state[first + k] = VM_STATE_VALID | VM_STATE_CACHEABLE;
        } else {
            // Consecutive virtual pages get consecutive file pages: three pages from file page 5
            // record 5, 6 and 7.
            r->backing[first + k] = filePage + static_cast<int32_t>(k);
            r->state[first + k] = kMappedState;
        }
    }
    return true;
}

}  // namespace

namespace vxvm {

size_t pageSize() { return hostPage(); }

bool setSysMemSize(size_t bytes)
{
    std::lock_guard<std::mutex> hold(lock);
    if (sysBase || bytes == 0)
        return false;
    sysSize = bytes;
    return true;
}

size_t sysMemSize()
{
    // Before the first mapping this is the size as set, afterwards the size rounded up to pages.
    std::lock_guard<std::mutex> hold(lock);
    return sysSize;
}

char* sysMemBase()
{
    std::lock_guard<std::mutex> hold(lock);
    return mapSysMemLocked() ? sysBase : nullptr;
}

char* reserve(void* hint, size_t bytes)
{
    if (bytes == 0 || bytes % hostPage())
        return nullptr;
    std::lock_guard<std::mutex> hold(lock);
    // The memory file must exist before a range does, because mapPhysical and mapRetired take
    // their pages from it.
    if (!mapSysMemLocked())
        return nullptr;
    int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
    // MAP_FIXED_NOREPLACE makes an occupied hint fail instead of overwriting what is there; the
    // second attempt then lets the host choose.
    void* p = mmap(hint, bytes, PROT_NONE, flags | (hint ? MAP_FIXED_NOREPLACE : 0), -1, 0);
    if (p == MAP_FAILED && hint)
        p = mmap(nullptr, bytes, PROT_NONE, flags, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    auto r = std::make_unique<Region>();
    r->base = static_cast<char*>(p);
    r->pages = bytes / hostPage();
    r->state.assign(r->pages, VM_STATE_VALID_NOT);
    r->backing.assign(r->pages, kNoPage);
    regions.push_back(std::move(r));
    return static_cast<char*>(p);
}

bool mapPhysical(char* virt, char* phys, size_t bytes)
{
    std::lock_guard<std::mutex> hold(lock);
    if (!sysBase || !aligned(phys) || phys < sysBase || phys + bytes > sysBase + sysSize)
        return false;
    // Turns the address into a page number of the memory file. The sizes and the virtual side are
    // checked in remapLocked.
    return remapLocked(virt, bytes, static_cast<int32_t>((phys - sysBase) / hostPage()));
}

bool unmap(char* virt, size_t bytes)
{
    std::lock_guard<std::mutex> hold(lock);
    return remapLocked(virt, bytes, kNoPage);
}

bool mapRetired(char* virt)
{
    std::lock_guard<std::mutex> hold(lock);
    // Every retired virtual page shows the same single file page, so retiring takes no further
    // memory.
    return sysBase && remapLocked(virt, hostPage(), kRetiredPage);
}

}  // namespace vxvm

int vmPageSizeGet() { return static_cast<int>(hostPage()); }

// Works in two passes: the first only checks, so a page that cannot become valid refuses the call
// before any protection has changed. The second applies the new states with one mprotect for each
// run of equal pages.
STATUS vmStateSet(VM_CONTEXT_ID, void* virtualAddr, int len, UINT stateMask, UINT state)
{
    auto* p = static_cast<char*>(virtualAddr);
    if (len < 0 || !aligned(p) || static_cast<size_t>(len) % hostPage()) {
        errno = S_vmLib_NOT_PAGE_ALIGNED;
        return ERROR;
    }
    // A state bit outside the mask is refused, not ignored.
    if ((stateMask & ~kKnownBits) || (state & ~stateMask)) {
        errno = S_vmLib_BAD_STATE_PARAM;
        return ERROR;
    }
    std::lock_guard<std::mutex> hold(lock);
    size_t bytes = static_cast<size_t>(len);
    // A length of 0 still needs a mapped address, hence the 1; both loops then do nothing and the
    // call succeeds.
    Region* r = regionOf(p, bytes == 0 ? 1 : bytes);
    if (!r) {
        errno = S_vmLib_ADDR_NOT_MAPPED;
        return ERROR;
    }
    size_t first = static_cast<size_t>(p - r->base) / hostPage();
    size_t count = bytes / hostPage();
    for (size_t k = first; k < first + count; ++k) {
        // Bits outside the mask keep their value: with only the writable bit in the mask and a
        // state of 0, a valid writable page becomes valid and read-only.
        UINT next = (r->state[k] & ~stateMask) | state;
        bool backed = r->physical || r->backing[k] >= 0;
        // The retired page stays read-only; a page without memory stays invalid.
        if ((next & VM_STATE_VALID) && !backed && r->backing[k] != kRetiredPage) {
            errno = S_vmLib_ADDR_NOT_MAPPED;
            return ERROR;
        }
    }
    for (size_t k = first; k < first + count;) {
        UINT next = (r->state[k] & ~stateMask) | state;
        // The size test comes first because the system memory has no backing entries.
        if (r->backing.size() && r->backing[k] == kRetiredPage)
            next &= ~static_cast<UINT>(VM_STATE_WRITABLE);
        int prot = protOf(next);
        // Page k always matches its own result, so a run holds at least one page and the loop
        // moves on. If a retired page is followed by three ordinary ones and all are asked to be
        // valid and writable, the runs are 1 and 3 pages long.
        size_t run = k;
        while (run < first + count) {
            UINT n = (r->state[run] & ~stateMask) | state;
            if (r->backing.size() && r->backing[run] == kRetiredPage)
                n &= ~static_cast<UINT>(VM_STATE_WRITABLE);
            if (n != next)
                break;
            ++run;
        }
        if (mprotect(r->base + k * hostPage(), (run - k) * hostPage(), prot) != 0)
            return ERROR;
        // Recorded only after mprotect has accepted the run, so the table agrees with the host's
        // protection.
        for (size_t j = k; j < run; ++j)
            r->state[j] = static_cast<uint8_t>(next);
        k = run;
    }
    return OK;
}

STATUS vmStateGet(VM_CONTEXT_ID, void* pageAddr, UINT* state)
{
    if (!state)
        return ERROR;
    std::lock_guard<std::mutex> hold(lock);
    auto* p = static_cast<char*>(pageAddr);
    // Any address within the page will do; it need not be aligned.
    Region* r = regionOf(p, 1);
    if (!r) {
        errno = S_vmLib_ADDR_NOT_MAPPED;
        return ERROR;
    }
    *state = r->state[static_cast<size_t>(p - r->base) / hostPage()];
    return OK;
}

STATUS vmTranslate(VM_CONTEXT_ID, void* virtualAddr, void** physicalAddr)
{
    if (!physicalAddr)
        return ERROR;
    std::lock_guard<std::mutex> hold(lock);
    auto* p = static_cast<char*>(virtualAddr);
    Region* r = regionOf(p, 1);
    if (!r) {
        errno = S_vmLib_ADDR_NOT_MAPPED;
        return ERROR;
    }
    // System memory addresses are their own physical addresses.
    if (r->physical) {
        *physicalAddr = p;
        return OK;
    }
    // The page number picks the backing page and the remainder is kept: with 4096-byte pages,
    // offset 0x1234 is page 1, byte 0x234. Pages with nothing behind them and retired pages are
    // both negative and have no translation.
    size_t offset = static_cast<size_t>(p - r->base);
    int32_t page = r->backing[offset / hostPage()];
    if (page < 0) {
        errno = S_vmLib_ADDR_NOT_MAPPED;
        return ERROR;
    }
    *physicalAddr = sysBase + static_cast<size_t>(page) * hostPage() + offset % hostPage();
    return OK;
}
