/*
 * Runs the waveform memory as a physical partition carved out of the system memory, with an
 * optional virtual partition on top that presents scattered pages as one contiguous block.
 * wfmMemInit has to succeed before anything is allocated: it creates the partitions and the lock
 * and records the mode that the later calls branch on. Without virtual mode, requests go straight
 * to the physical partition; with it, allocating and freeing run under wfmMemLock while signals
 * are held. Frees raise a flag that checkWfmMemFreedFlag hands out once. Independently of all
 * this, registerMemPartitionSizes enters per-task memory sizes from a fixed table.
 */
#include "platform/wfm_mem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "memLib.h"
#include "paramdb/isdb_facade.h"
#include "platform/hw_account.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "semLib.h"
#include "shellSym.h"
#include "taskMemLib.h"
#include "taskSigLib.h"
#include "vMemPartLib.h"
#include "vmLib.h"

// Becomes 1 only at the end of a successful wfmMemInit; after a failed one it is still 0 and
// allocations are refused.
UINT8 wfmMemInitialized = 0;
// Raised by wfmMemFree and cleared by checkWfmMemFreedFlag, so several frees between two checks
// count as one.
int wfmMemFreedFlag = 0;

SHELL_VAR(wfmMemInitialized);
SHELL_VAR(wfmMemFreedFlag);

namespace {

constexpr uint32_t kSystemWfmMemSizeId = 0x010380D4;   // hwAccount_systemWfmMemSize

PART_ID wfmMemPhysPartId = nullptr;
// Stays null without virtual mode; code that uses it must test wfmMemVirtMode first.
VMEM_PART_ID wfmMemVirtPartId = nullptr;
// Holds the argument of wfmMemInit unchanged, so test it for nonzero and not for 1.
int wfmMemVirtMode = 0;
// Created in both modes but taken only in virtual mode.
SEM_ID wfmMemLock = nullptr;

const char* const kNotInitialized = "wfmMem is not initialized yet.  Call wfmMemInit()\n";

// A page-aligned block of the system memory. Taking the whole of the largest
// free block cannot succeed when the partition keeps its block header in front
// of the payload, so that case leaves two pages for the alignment and the header.
char* pageAlignedSystemBlock(unsigned long want, unsigned long largest, unsigned long pageSize,
                             unsigned long* got)
{
    void* block = memPartAlignedAlloc(memSysPartId, static_cast<unsigned>(want), static_cast<unsigned>(pageSize));
    // The retry applies only when the whole largest block was asked for. With 4096-byte pages and
    // a largest block of 6291456 bytes, it asks for 6283264, two pages less.
    if (!block && want >= largest && largest > 2 * pageSize) {
        want = (largest - 2 * pageSize) / pageSize * pageSize;
        block = memPartAlignedAlloc(memSysPartId, static_cast<unsigned>(want), static_cast<unsigned>(pageSize));
    }
    *got = block ? want : 0;
    return static_cast<char*>(block);
}

unsigned long largestSystemBlock()
{
    int max = memPartFindMax(memSysPartId);
    // An error value or an empty partition becomes 0; converted directly, a negative number would
    // turn into a huge unsigned size.
    return max > 0 ? static_cast<unsigned long>(max) : 0;
}

struct TaskPartition {
    const char* name;
    unsigned bytes;
};

// Unused entries of tasks are zero-initialised, and their null name marks the end of the group. A
// group that fills all six has no such marker and ends at the array bound.
struct TaskGroup {
    UINT32 bit;
    TaskPartition tasks[6];
};

// In the order the groups are registered.
const TaskGroup kTaskGroups[] = {
    {0x10000000, {{"slotMgr", 0x300000}}},
    {0x01000000, {{"aSaveRecallWfmExecutor", 0x4000}, {"aDiagExecutor", 0x4000}}},
    {0x00020000, {{"aMathUpMapper", 0x10000}}},
    {0x00010000, {{"aMathExecutor", 0x10000}, {"aMathStaticExecutor", 0x10000}, {"aMathImmedExecutor", 0x10000}}},
    {0x00100000, {{"aDsyExecutor", 0x20000}, {"aVTIProcessor", 0x4000}}},
    {0x00001000,
     {{"aAcqZvhExecutor", 0x8000},
      {"aAcqEtExecutor", 0x8000},
      {"aAcqExecutor", 0x8000},
      {"aAcqTrevanishexecutor", 0x8000},
      {"aAcqRollExecutor", 0x8000}}},
    {0x00000001, {{"tmgr", 0x400000}}},
    {0x00000010,
     {{"gpib", 0x200000},
      {"gpibReader", 0x80000},
      {"gpibWriter", 0x80000},
      {"gpibIoTask", 0x200000},
      {"gioReader", 0x80000},
      {"gioWriter", 0x80000}}},
    {0x00000100, {{"aDsyNetMgr", 0x100000}, {"aUtilNetMgr", 0x100000}, {"aMathNetMgr", 0x100000}, {"aAcqNetMgr", 0x100000}}},
};

}  // namespace

void wfmMemReportErrorInPartitionSize(UINT32 size)
{
    // Overwrites the configured size, so that later readers of hwAccount see what is really
    // available.
    hwAccount.systemWfmMemSize = static_cast<int32_t>(size);
    SYS_logMsg("###########################################\n");
    SYS_logMsg("###########################################\n");
    SYS_logMsg("##                                       ##\n");
    SYS_logMsg("## ERROR: Reported memory was less than  ##\n");
    SYS_logMsg("## max block size. HwAccountant has been ##\n");
    SYS_logMsg("## modified to reflect this change!!     ##\n");
    SYS_logMsg("##                                       ##\n");
    SYS_logMsg("###########################################\n");
    SYS_logMsg("###########################################\n");
}

void wfmMemInit(int virtualMode)
{
    // A second initialisation would replace the partitions while blocks of the first may be in
    // use, so it stops at the assertion.
    if (wfmMemInitialized) {
        SYS_logMsg("wfmMemInit: ERROR: wfmMemInitialized == TRUE\n");
        SYS_ASSERT(!wfmMemInitialized);
    }
    SYS_ASSERT(dbCheckPoint != nullptr);
    int32_t wanted = dbCheckPoint->getLong(kSystemWfmMemSizeId, dbErrorAssert, 0);
    // A zero or negative setting counts as no memory wanted, which also keeps the unsigned
    // conversion from producing a huge size.
    unsigned long wfmMemPartSize = wanted > 0 ? static_cast<unsigned long>(wanted) : 0;
    unsigned long wfmMemPageSize = static_cast<unsigned long>(vmPageSizeGet());
    unsigned long largest = largestSystemBlock();

    unsigned long blockSize = 0;
    char* wfmMemBlock =
        pageAlignedSystemBlock(std::min(wfmMemPartSize, largest), largest, wfmMemPageSize, &blockSize);
    if (!wfmMemBlock) {
        SYS_logMsg("wfmMemInit: ERROR: page aligned memory allocation failed!\n");
        SYS_logMsg("wfmMemInit: wfmMemPartSize = %l, wfmMemPageSize = %l\n",
                   static_cast<_Vx_usr_arg_t>(wfmMemPartSize), static_cast<_Vx_usr_arg_t>(wfmMemPageSize));
        return;
    }
    wfmMemPhysPartId = memPartCreate(wfmMemBlock, static_cast<unsigned>(blockSize));
    if (!wfmMemPhysPartId) {
        std::printf("wfmMemInit: ERROR: physical memory partition creation failed!\n");
        std::printf("wfmMemInit: wfmMemPartSize = %lu, wfmMemPageSize = %lu, \n\t\t\t  wfmMemBlock = 0x%lx\n",
                    wfmMemPartSize, wfmMemPageSize, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(wfmMemBlock)));
        // No partition owns the block at this point, so it is handed back here.
        memPartFree(memSysPartId, wfmMemBlock);
        return;
    }

    if (!virtualMode) {
        // Without virtual mode a block must be physically contiguous, so further pieces are not
        // gathered and a shortfall is only reported.
        if (blockSize < wfmMemPartSize)
            wfmMemReportErrorInPartitionSize(static_cast<UINT32>(blockSize));
    } else {
        unsigned long gathered = blockSize;
        // Each pass adds the largest block still free, but no more than is missing. With 40 MiB
        // wanted and 6 MiB pieces, gathered goes from about 6 to 12 to 18 and so on, until the
        // target is met or no usable block is left.
        while (gathered < wfmMemPartSize) {
            unsigned long largestNow = largestSystemBlock();
            unsigned long got = 0;
            char* more = largestNow ? pageAlignedSystemBlock(std::min(largestNow, wfmMemPartSize - gathered),
                                                              largestNow, wfmMemPageSize, &got)
                                    : nullptr;
            // A piece the partition does not accept goes back to the system memory and is then
            // treated as if none had been found, which ends the gathering.
            if (more && memPartAddToPool(wfmMemPhysPartId, more, static_cast<unsigned>(got)) != OK) {
                memPartFree(memSysPartId, more);
                more = nullptr;
            }
            if (!more) {
                wfmMemReportErrorInPartitionSize(static_cast<UINT32>(gathered));
                break;
            }
            gathered += got;
        }
        // The virtual partition covers an address range of its own and draws its pages from the
        // physical partition, which therefore has to exist first.
        wfmMemVirtPartId = vMemPartCreate(reinterpret_cast<char*>(static_cast<uintptr_t>(WFM_MEM_VIRT_BASE)),
                                          WFM_MEM_VIRT_SIZE, wfmMemPhysPartId);
        if (!wfmMemVirtPartId) {
            SYS_logMsg("wfmMemInit: ERROR: virtual memory partition creation failed!\n");
            return;
        }
    }
    // The lock is created before the initialised flag goes up, because callers that pass the flag
    // test take it without checking it.
    wfmMemLock = semMCreate(SEM_Q_PRIORITY);
    wfmMemInitialized = 1;
    wfmMemVirtMode = virtualMode;
}

// Returns 0 on success and -1 on failure. A non-null result pointer is cleared before the
// initialised flag is tested, so a refused call leaves no stale address behind.
int wfmMemAlloc(UINT32 size, void** result)
{
    if (!result) {
        SYS_logMsg("virtAddrPtr is NULL\n");
        return -1;
    }
    *result = nullptr;
    if (!wfmMemInitialized) {
        SYS_logMsg(kNotInitialized);
        return -1;
    }
    if (!wfmMemVirtMode) {
        *result = memPartAlloc(wfmMemPhysPartId, size);
        return *result ? 0 : -1;
    }
    int status = -1;
    // Declared before the lock is taken, so it is destroyed after semGive and signals stay held
    // for the whole locked stretch.
    VxSigHold signalHold;   // an interrupted executor never leaves the lock taken
    semTake(wfmMemLock, WAIT_FOREVER);
    *result = vMemPartAlloc(wfmMemVirtPartId, size);
    if (*result) {
        // Starting at 0 makes the block count as not valid if vmStateGet leaves state untouched.
        // Only the page at the start of the block is examined.
        UINT state = 0;
        vmStateGet(nullptr, *result, &state);
        status = (state & VM_STATE_VALID) ? 0 : -1;
    }
    semGive(wfmMemLock);
    return status;
}

int wfmMemDuplicate(UINT32 size, const void* source, void** result)
{
    // Tested before result is looked at, so a call ahead of wfmMemInit leaves *result unchanged.
    if (!wfmMemInitialized) {
        SYS_logMsg(kNotInitialized);
        return -1;
    }
    if (!result) {
        SYS_logMsg("destAddrPtr is NULL\n");
        return -1;
    }
    if (wfmMemAlloc(size, result) != 0)
        return -1;
    // The copy runs after wfmMemAlloc has released the lock, so a large one does not hold up other
    // tasks. source must have size readable bytes.
    std::memmove(*result, source, size);
    return 0;
}

// Looks the address up in the physical partition: 0 for a block in use, -1 for a free or unknown
// one. In virtual mode it therefore expects the physical addresses from a block's header list, not
// the address wfmMemAlloc returned.
int wfmMemValidityCheck(void* block)
{
    unsigned long size = 0;
    BOOL isFree = FALSE;
    if (memPartBlockInfoGet(wfmMemPhysPartId, static_cast<char*>(block), &size, &isFree) != OK || isFree)
        return -1;
    return 0;
}

int wfmMemGetBlockSize(void* block)
{
    // In virtual mode the address is known to the virtual partition, so the size has to come from
    // there.
    if (wfmMemVirtMode)
        return vMemPartBlockSize(wfmMemVirtPartId, static_cast<char*>(block));
    unsigned long size = 0;
    BOOL isFree = FALSE;
    if (memPartBlockInfoGet(wfmMemPhysPartId, static_cast<char*>(block), &size, &isFree) != OK)
        return ERROR;
    return static_cast<int>(size);
}

// Uninitialised memory and a null block end in an assertion, while a virtual block that is not in
// use returns -1.
int wfmMemFree(void* block)
{
    if (!wfmMemInitialized) {
        SYS_logMsg(kNotInitialized);
        SYS_ASSERT(wfmMemInitialized);
    }
    if (!block) {
        SYS_logMsg("wfmMemFree: ERROR: Asked to free address 0x0000.\n");
        SYS_ASSERT(block != nullptr);
    }
    int result = 0;
    if (!wfmMemVirtMode) {
        if (wfmMemValidityCheck(block) != -1)
            result = memPartFree(wfmMemPhysPartId, static_cast<char*>(block));
    } else {
        VxSigHold signalHold;
        semTake(wfmMemLock, WAIT_FOREVER);
        long pageSize = vmPageSizeGet();
        // The header of a virtual block fills the page directly in front of it, so block must be
        // exactly the address wfmMemAlloc returned; any other would make unrelated memory look
        // like a header.
        auto* header = reinterpret_cast<VMEM_BLOCK_HDR*>(static_cast<char*>(block) - pageSize);
        // This catches a second free: the header no longer says in use, and the page list is not
        // walked.
        if (header->status != VMEM_BLOCK_IN_USE) {
            result = -1;
        } else {
            char** list = vMemBlockHdrList(header);
            char** pageEnd = reinterpret_cast<char**>(reinterpret_cast<char*>(header) + pageSize);
            // The list holds the physical blocks behind the virtual one and ends at a null entry
            // or at the end of the header page. One entry that fails the check refuses the whole
            // free, before anything is released.
            for (char** entry = list; entry < pageEnd && *entry; ++entry)
                if (wfmMemValidityCheck(*entry) == -1)
                    result = -1;
        }
        if (result != -1)
            result = vMemPartFree(wfmMemVirtPartId, static_cast<char*>(block));
        semGive(wfmMemLock);
    }
    // Set after a refused free too, so the flag tells that wfmMemFree ran, not that memory was
    // released.
    wfmMemFreedFlag = 1;
    return result;
}

// In virtual mode neighbouring pages may lie in different physical pieces, so a result holds only
// up to the end of its page and callers must translate page by page. *size is set to 0 and carries
// no length.
int wfmMemPhysAddrGet(void* address, void** physical, UINT32* size)
{
    if (!physical) {
        SYS_logMsg("physAddrPtr is NULL\n");
        return -1;
    }
    if (!size) {
        SYS_logMsg("sizeInBytesPtr is NULL\n");
        return -1;
    }
    *size = 0;
    // Without virtual mode the partition hands out physical addresses, so there is nothing to
    // translate.
    if (!wfmMemVirtMode)
        *physical = address;
    else
        vmTranslate(nullptr, address, physical);
    return 0;
}

int wfmMemPageSizeGet() { return vmPageSizeGet(); }

// Largest free physical block, which is no limit in virtual mode: there a 20 MiB request can
// succeed with pieces of 6 MiB.
int wfmMemPartFindMax() { return memPartFindMax(wfmMemPhysPartId); }

int wfmMemVirtualEnabled() { return wfmMemVirtMode; }

// Reading consumes the flag: after a free the first call returns 1 and the next one 0, so two
// pollers would take the news from each other.
int checkWfmMemFreedFlag()
{
    if (!wfmMemFreedFlag)
        return 0;
    wfmMemFreedFlag = 0;
    return 1;
}

void wfmMemPhysPartShow(int level)
{
    SYS_logMsg("wfm mem partition Id = %x\n", reinterpret_cast<_Vx_usr_arg_t>(wfmMemPhysPartId));
    memPartShow(wfmMemPhysPartId, level);
}

void wfmMemVirtPartShow(int level) { vMemPartShow(wfmMemVirtPartId, level); }

void wfmMemShowVirtMemAllocated() { vMemShow(); }

void registerMemPartitionSizes(UINT32 mask)
{
    for (const TaskGroup& group : kTaskGroups) {
        // Each bit selects one group: 0x00100010 registers the tasks of 0x00100000 and then those
        // of 0x00000010, in table order. Bits without a group are ignored.
        if (!(mask & group.bit))
            continue;
        for (const TaskPartition& task : group.tasks) {
            if (!task.name)
                break;
            STATUS regStatus = taskMemLibAddTask(task.name, task.bytes);
            // Registering a task twice fails here, so a group's bit may be passed only once, even
            // across separate calls.
            SYS_ASSERT(regStatus == OK);
        }
    }
}

SHELL_FUNC(wfmMemInit);
SHELL_FUNC(wfmMemAlloc);
SHELL_FUNC(wfmMemDuplicate);
SHELL_FUNC(wfmMemFree);
SHELL_FUNC(wfmMemPhysAddrGet);
SHELL_FUNC(wfmMemPageSizeGet);
SHELL_FUNC(wfmMemPartFindMax);
SHELL_FUNC(wfmMemVirtualEnabled);
SHELL_FUNC(wfmMemValidityCheck);
SHELL_FUNC(wfmMemGetBlockSize);
SHELL_FUNC(checkWfmMemFreedFlag);
SHELL_FUNC(wfmMemPhysPartShow);
SHELL_FUNC(wfmMemVirtPartShow);
SHELL_FUNC(wfmMemShowVirtMemAllocated);
SHELL_FUNC(registerMemPartitionSizes);
