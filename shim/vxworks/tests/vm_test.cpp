// Page states of the kernel's memory: the system memory is valid and writable and
// translates to itself; write protection takes effect and can be undone; unaligned
// ranges, unknown state bits and the process's own memory are refused.
#include "memLib.h"
#include "vmLib.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class VmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page_ = vmPageSizeGet();
        ASSERT_GT(page_, 0);
        ASSERT_EQ(page_ & (page_ - 1), 0);
        ASSERT_NE(memSysPartId, nullptr);
        block_ = static_cast<char*>(memPartAlignedAlloc(memSysPartId, 4 * page_, page_));
        ASSERT_NE(block_, nullptr);
    }
    void TearDown() override
    {
        vmStateSet(nullptr, block_, 4 * page_, VM_STATE_MASK_VALID | VM_STATE_MASK_WRITABLE,
                   VM_STATE_VALID | VM_STATE_WRITABLE);
        memPartFree(memSysPartId, block_);
    }
    UINT stateOf(char* p)
    {
        UINT s = 0xFF;
        EXPECT_EQ(OK, vmStateGet(nullptr, p, &s));
        return s;
    }
    int page_ = 0;
    char* block_ = nullptr;
};

TEST_F(VmTest, SystemMemoryIsValidWritableAndTranslatesToItself)
{
    EXPECT_EQ(VM_STATE_VALID | VM_STATE_WRITABLE,
              stateOf(block_ + page_ + 5) & (VM_STATE_MASK_VALID | VM_STATE_MASK_WRITABLE));
    void* phys = nullptr;
    ASSERT_EQ(OK, vmTranslate(nullptr, block_ + 17, &phys));
    EXPECT_EQ(block_ + 17, phys);
}

TEST_F(VmTest, WriteProtectionTakesEffectOnTheRangeOnlyAndCanBeUndone)
{
    std::memset(block_, 0x5A, 4 * page_);
    ASSERT_EQ(OK, vmStateSet(nullptr, block_ + page_, 2 * page_, VM_STATE_MASK_WRITABLE, VM_STATE_WRITABLE_NOT));
    EXPECT_EQ(VM_STATE_VALID, stateOf(block_ + page_) & 0x0F);
    EXPECT_EQ(VM_STATE_VALID, stateOf(block_ + 3 * page_ - 1) & 0x0F);
    EXPECT_EQ(VM_STATE_VALID | VM_STATE_WRITABLE, stateOf(block_) & 0x0F);
    EXPECT_EQ(VM_STATE_VALID | VM_STATE_WRITABLE, stateOf(block_ + 3 * page_) & 0x0F);
    // Still readable, and the neighbours still writable.
    EXPECT_EQ(0x5A, block_[page_ + 1]);
    block_[0] = 1;
    block_[3 * page_] = 1;
    char* target = block_ + page_ + 9;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(*static_cast<volatile char*>(target) = 7, "");

    ASSERT_EQ(OK, vmStateSet(nullptr, block_ + page_, 2 * page_, VM_STATE_MASK_WRITABLE, VM_STATE_WRITABLE));
    *target = 7;
    EXPECT_EQ(7, *target);
}

TEST_F(VmTest, RefusesUnalignedRangesAndUnknownBitsWithoutChangingAnything)
{
    struct Case {
        int startOffset;
        int len;
        UINT mask;
        UINT state;
        int err;
    };
    const Case cases[] = {
        {1, 0, VM_STATE_MASK_WRITABLE, 0, S_vmLib_NOT_PAGE_ALIGNED},            // start inside a page
        {0, 100, VM_STATE_MASK_WRITABLE, 0, S_vmLib_NOT_PAGE_ALIGNED},          // part of a page
        {0, -4096, VM_STATE_MASK_WRITABLE, 0, S_vmLib_NOT_PAGE_ALIGNED},        // negative length
        {0, 0, 0x40, 0, S_vmLib_BAD_STATE_PARAM},                               // unknown bit
        {0, 0, VM_STATE_MASK_VALID, VM_STATE_WRITABLE, S_vmLib_BAD_STATE_PARAM},  // state outside mask
    };
    for (const Case& c : cases) {
        int len = c.len == 0 ? page_ : c.len;
        errno = 0;
        EXPECT_EQ(ERROR, vmStateSet(nullptr, block_ + c.startOffset, len, c.mask, c.state))
            << c.startOffset << " " << len;
        EXPECT_EQ(c.err, errno);
    }
    EXPECT_EQ(VM_STATE_VALID | VM_STATE_WRITABLE, stateOf(block_) & 0x0F);
    block_[0] = 3;
}

TEST_F(VmTest, ProcessMemoryIsNeverProtected)
{
    void* host = std::aligned_alloc(page_, 2 * page_);
    ASSERT_NE(host, nullptr);
    errno = 0;
    EXPECT_EQ(ERROR, vmStateSet(nullptr, host, page_, VM_STATE_MASK_WRITABLE, VM_STATE_WRITABLE_NOT));
    EXPECT_EQ(S_vmLib_ADDR_NOT_MAPPED, errno);
    static_cast<char*>(host)[10] = 1;   // still writable
    UINT s = 0;
    EXPECT_EQ(ERROR, vmStateGet(nullptr, host, &s));
    void* phys = nullptr;
    EXPECT_EQ(ERROR, vmTranslate(nullptr, host, &phys));
    // A range that starts in the kernel's memory and runs past its end is refused too.
    char* top = static_cast<char*>(memPartAlignedAlloc(memSysPartId, page_, page_));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(ERROR, vmStateSet(nullptr, top, 1 << 30, VM_STATE_MASK_WRITABLE, 0));
    memPartFree(memSysPartId, top);
    std::free(host);
}

TEST(MemSysPart, SizeIsFixedOnceThePartitionExists)
{
    ASSERT_NE(memSysPartId, nullptr);
    EXPECT_EQ(ERROR, memSysPartSizeSet(1 << 20));
    EXPECT_GT(memPartFindMax(memSysPartId), 100 << 20);
    EXPECT_EQ(OK, memPartShow(memSysPartId, 0));
    EXPECT_EQ(ERROR, memPartShow(nullptr, 0));
}

}  // namespace
