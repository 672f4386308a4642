// The mask of triggering elements.
#include "constraints/conversions/trigger_member_mask.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Bits are ORed, not added: elements 0 and 2 give 1 + 4 = 5, and element 2 twice still gives 4. A
// -1 at either end of the list sets all 32 bits.
TEST(TriggerMemberMask, OneBitPerElementAndAllForANegativeOne)
{
    const uint32_t id = 0x00C14050u;
    const struct {
        std::vector<int32_t> elems;
        uint32_t expected;
    } cases[] = {
        {{}, 0u},
        {{0, 2}, 5u},
        {{0, 2, -1}, 0xFFFFFFFFu},
        {{-1, 3}, 0xFFFFFFFFu},
        {{2, 2}, 4u},
        {{31, 1}, 0x80000002u},
        {{32, 40, 4}, 0x10u},   // elements past 31 have no bit
    };
    for (const auto& c : cases) {
        std::vector<dbmsParameterChangeNoticeType> notices;
        for (int32_t e : c.elems)
            notices.push_back({id, e});
        // For the empty case data() may be null, so a zero count must yield 0 unread.
        EXPECT_EQ(c.expected, triggerMemberMask(notices.data(), static_cast<int32_t>(notices.size())))
            << ::testing::PrintToString(c.elems);
    }
}

}  // namespace
