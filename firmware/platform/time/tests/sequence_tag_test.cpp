// Sequence tags latch per slot; slot 2 never latches.
#include "platform/sequence_tag.h"

#include <gtest/gtest.h>

#include "platform/time_tag.h"

namespace {

// The time base must move on between two fresh tags.
void letTimePass() { wasteMicroseconds(2); }

// The slots keep their state from test to test, so each test changes a slot of its own: 1 here,
// then 0, then 2.
TEST(SequenceTagTest, LatchedSlotKeepsItsTagUntilBumped)
{
    UINT64 first = getSequenceTag(1);
    letTimePass();
    EXPECT_EQ(first, getSequenceTag(1));
    EXPECT_EQ(first, lastSequenceTag(1));

    bumpSequenceTag(1);
    // A bump clears the latch only; the old tag stays until the next get.
    EXPECT_EQ(first, lastSequenceTag(1));
    letTimePass();
    UINT64 second = getSequenceTag(1);
    EXPECT_GT(second, first);
    EXPECT_EQ(second, getSequenceTag(1));
    EXPECT_EQ(second, lastSequenceTag(1));
}

TEST(SequenceTagTest, NewTagReplacesAndLatches)
{
    UINT64 a = getSequenceTag(0);
    letTimePass();
    // Replaces the tag although the slot is still latched.
    UINT64 b = newSequenceTag(0);
    EXPECT_GT(b, a);
    letTimePass();
    EXPECT_EQ(b, getSequenceTag(0));
    // Slot 3 is never written here and still holds its initial 0.
    EXPECT_EQ(0u, lastSequenceTag(3)) << "slots are separate";
}

TEST(SequenceTagTest, MathSlotNeverLatches)
{
    UINT64 a = getSequenceTag(2);
    letTimePass();
    UINT64 b = getSequenceTag(2);
    letTimePass();
    UINT64 c = newSequenceTag(2);
    letTimePass();
    UINT64 d = getSequenceTag(2);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(c, d);
    // The tag is stored even though the slot does not latch.
    EXPECT_EQ(d, lastSequenceTag(2));
    EXPECT_EQ(0, stArray[2].latched);
}

}  // namespace
