// The system memory partition over the kernel's system memory (vm_internal.h).
#include "memLib.h"
#include "vm_internal.h"

#include <cstdio>
#include <mutex>

namespace {
std::once_flag made;
PART_ID sysPart = nullptr;
}  // namespace

// The partition is made on the first call. If there was no memory base, or memPartCreate returned
// null, later calls return null as well, because the attempt is not repeated.
PART_ID memSysPartIdGet()
{
    std::call_once(made, [] {
        if (char* base = vxvm::sysMemBase())
            sysPart = memPartCreate(base, static_cast<unsigned>(vxvm::sysMemSize()));
    });
    return sysPart;
}

STATUS memSysPartSizeSet(unsigned bytes)
{
    return vxvm::setSysMemSize(bytes) ? OK : ERROR;
}

STATUS memPartShow(PART_ID part, int)
{
    MEM_PART_STATS s;
    // memPartInfoGet fills s under the partition's lock, so the figures belong together and the
    // printing runs unlocked.
    if (!part || memPartInfoGet(part, &s) != OK)
        return ERROR;
    std::printf("\n status      bytes    blocks   avg block  max block\n");
    std::printf(" ------ ---------- -------- ---------- ----------\n");
    std::printf("current\n");
    // Averages are whole-number divisions, with 0 when there are no blocks: 1000 bytes in 3 blocks
    // print as 333.
    std::printf("   free %10lu %8lu %10lu %10lu\n", s.numBytesFree, s.numBlocksFree,
                s.numBlocksFree ? s.numBytesFree / s.numBlocksFree : 0UL, s.maxBlockSizeFree);
    std::printf("  alloc %10lu %8lu %10lu          -\n", s.numBytesAlloc, s.numBlocksAlloc,
                s.numBlocksAlloc ? s.numBytesAlloc / s.numBlocksAlloc : 0UL);
    std::fflush(stdout);
    return OK;
}
