#include "platform/wfm_mem_selftest.h"

#include <cstring>

#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "platform/wfm_mem.h"
#include "shellSym.h"
#include "taskLib.h"

namespace {

// One round: three blocks, duplicates of the first and the third, each filled and
// checked through its physical address. A failed allocation ends the round with
// what it holds freed.
void fiveBlocks(UINT32 size, const unsigned char (&fill)[5])
{
    auto* buf1 = static_cast<unsigned char*>(wfmMemTestAlloc(size));
    auto* buf2 = static_cast<unsigned char*>(wfmMemTestAlloc(size));
    auto* buf3 = static_cast<unsigned char*>(wfmMemTestAlloc(size));
    auto* buf4 = buf1 ? static_cast<unsigned char*>(wfmMemTestDup(size, buf1)) : nullptr;
    auto* buf5 = buf3 ? static_cast<unsigned char*>(wfmMemTestDup(size, buf3)) : nullptr;
    unsigned char* all[5] = {buf1, buf2, buf3, buf4, buf5};
    bool complete = true;
    for (unsigned char* b : all)
        complete = complete && b != nullptr;
    if (complete) {
        for (int k = 0; k < 5; ++k)
            std::memset(all[k], fill[k], size);
        unsigned char* physAddr = static_cast<unsigned char*>(wfmMemTestPhysAddrGet(buf1));
        SYS_ASSERT(buf1[0] == physAddr[0]);
        physAddr = static_cast<unsigned char*>(wfmMemTestPhysAddrGet(buf2));
        SYS_ASSERT(buf2[0] == physAddr[0]);
        physAddr = static_cast<unsigned char*>(wfmMemTestPhysAddrGet(buf3));
        SYS_ASSERT(buf3[0] == physAddr[0]);
        physAddr = static_cast<unsigned char*>(wfmMemTestPhysAddrGet(buf4));
        SYS_ASSERT(buf4[0] == physAddr[0]);
        physAddr = static_cast<unsigned char*>(wfmMemTestPhysAddrGet(buf5));
        SYS_ASSERT(buf5[0] == physAddr[0]);
    }
    for (unsigned char* b : all)
        if (b)
            wfmMemFree(b);
}

_Vx_usr_arg_t runTest(_Vx_usr_arg_t which, _Vx_usr_arg_t n, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                      _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    if (which == 1)
        test1(static_cast<int>(n));
    else
        test2(static_cast<int>(n));
    return 0;
}

}  // namespace

void* wfmMemTestAlloc(UINT32 size)
{
    void* block = nullptr;
    wfmMemAlloc(size, &block);
    return block;
}

void* wfmMemTestDup(UINT32 size, const void* source)
{
    void* block = nullptr;
    wfmMemDuplicate(size, source, &block);
    return block;
}

void* wfmMemTestPhysAddrGet(void* address)
{
    void* physical = nullptr;
    UINT32 size = 0;
    wfmMemPhysAddrGet(address, &physical, &size);
    return physical;
}

void test1(int n)
{
    for (int round = 0; round < n; ++round)
        fiveBlocks(500, {0x11, 0x22, 0x33, 0x44, 0x55});
}

void test2(int n)
{
    for (int round = 0; round < n; ++round)
        fiveBlocks(10000, {0x66, 0x77, 0x88, 0x99, 0xAA});
}

// As the shell's sp spawns: default priority, floating point, 20000 bytes of stack.
void wfmMemTest(int n)
{
    for (int k = 0; k < 4; ++k) {
        taskSpawn(nullptr, 100, VX_FP_TASK, 20000, &runTest, 1, n);
        taskSpawn(nullptr, 100, VX_FP_TASK, 20000, &runTest, 2, n);
    }
}

void wfmMemSimpleMemFrag()
{
    SYS_logMsg("ENTERING wfmMemSimpleMemFrag...\n");
    wfmMemPhysPartShow(0);
    long m = wfmMemPartFindMax();
    SYS_logMsg("   wfmMemPartFindMax reports %ld free bytes\n", m);
    void* block1 = nullptr;
    void* block2 = nullptr;
    void* block3 = nullptr;
    // A failure ends the test; what it holds is given back first.
    auto fail = [&](const char* text) {
        SYS_logMsg(text);
        for (void* b : {block1, block2, block3})
            if (b)
                wfmMemFree(b);
    };
    SYS_logMsg("   About to allocate %ld bytes\n", m / 2);
    if (wfmMemAlloc(static_cast<UINT32>(m / 2), &block1) != 0)
        return fail(" wfmMemTestFragmentation: ERROR: wfmMemAlloc failed\n");
    SYS_logMsg("   About to allocate %ld bytes\n", m / 20);
    if (wfmMemAlloc(static_cast<UINT32>(m / 20), &block2) != 0)
        return fail(" wfmMemTestFragmentation: ERROR: wfmMemAlloc failed\n");
    SYS_logMsg("   About to free %ld bytes\n", m / 2);
    int status = wfmMemFree(block1);
    block1 = nullptr;
    if (status != 0)
        return fail(" wfmMemTestFragmentation: ERROR: wfmMemFree failed\n");
    SYS_logMsg("   About to allocate %ld bytes\n", 2 * m / 3);
    if (wfmMemAlloc(static_cast<UINT32>(2 * m / 3), &block3) != 0)
        return fail(" wfmMemTestFragmentation: ERROR: wfmMemAlloc failed\n");
    status = wfmMemFree(block3);
    block3 = nullptr;
    if (status != 0)
        return fail(" wfmMemTestFragmentation: ERROR: wfmMemFree failed\n");
    status = wfmMemFree(block2);
    block2 = nullptr;
    if (status != 0)
        return fail(" wfmMemTestFragmentation: ERROR: wfmMemFree failed\n");
    wfmMemPhysPartShow(0);
    SYS_logMsg("EXITING wfmMemSimpleMemFrag...\n\n\n\n");
}

void wfmMemTestPhysFrag(int n)
{
    SYS_logMsg("ENTERING wfmMemTestPhysFrag...\n");
    for (int k = 0; k < n; ++k) {
        SYS_logMsg("   ####### TEST ITTERATION: %lu #######\n", k);
        wfmMemSimpleMemFrag();
    }
    SYS_logMsg("EXITING wfmMemTestPhysFrag...\n");
}

SHELL_FUNC(test1);
SHELL_FUNC(test2);
SHELL_FUNC(wfmMemTest);
SHELL_FUNC(wfmMemSimpleMemFrag);
SHELL_FUNC(wfmMemTestPhysFrag);
SHELL_FUNC(wfmMemTestAlloc);
SHELL_FUNC(wfmMemTestDup);
SHELL_FUNC(wfmMemTestPhysAddrGet);
