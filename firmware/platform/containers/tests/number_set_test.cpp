// Bit sets of small numbers, arrays of them and sets of distinct bit sets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/number_set.h"
#include "platform/number_set_array.h"
#include "run_in_task.h"

using fwtest::LogCapture;
using fwtest::runInTaskState;

namespace {

// Lists the members in ascending order. nextMember searches strictly after its argument, so
// starting at -1 includes member 0, and a negative result ends the walk.
std::vector<int32_t> members(const NumberSet& s)
{
    std::vector<int32_t> out;
    for (int32_t n = s.nextMember(-1); n >= 0; n = s.nextMember(n)) {
        out.push_back(n);
    }
    return out;
}

// Both ends are included, so range(0, size - 1) is a full set.
std::vector<int32_t> range(int32_t from, int32_t to)
{
    std::vector<int32_t> out;
    for (int32_t n = from; n <= to; ++n) {
        out.push_back(n);
    }
    return out;
}

// Numbers at or beyond size are ignored by add, so they would be missing from the result without
// an error.
NumberSet setOf(uint32_t size, std::initializer_list<uint32_t> ns)
{
    NumberSet s(size);
    for (uint32_t n : ns) {
        s.add(n);
    }
    return s;
}

}  // namespace

TEST(NumberSet, BitLayoutIsMostSignificantFirst)
{
    // 33 members need a second 32-bit word, although only one of its bits is used.
    NumberSet s(33);
    EXPECT_EQ(2u, s.storageSize());
    s.add(0);
    s.add(31);
    s.add(32);
    // Member 0 is the top bit of the first word and member 31 its lowest bit.
    EXPECT_EQ(0x80000001u, s.bitz()[0]);
    EXPECT_EQ(0x80000000u, s.bitz()[1]);   // member 32: top bit of the second word
    s.add(33);                              // beyond the size: ignored
    s.remove(40);
    EXPECT_FALSE(s.isPresent(33));
    EXPECT_FALSE(s.isPresent(1000));
    EXPECT_EQ(0x80000000u, s.bitz()[1]);
    s.remove(31);
    EXPECT_EQ(0x80000000u, s.bitz()[0]);
    EXPECT_EQ((std::vector<int32_t>{0, 32}), members(s));
}

TEST(NumberSet, ComplementStaysWithinSize)
{
    struct Case { uint32_t size; uint32_t words; uint32_t lastWord; };
    // The last word shows the mask for the unused bits: size 70 leaves 70 - 64 = 6 members in the
    // third word, so only its top six bits are set, 0xFC000000.
    for (Case c : {Case{33, 2, 0x80000000u}, Case{32, 1, 0xFFFFFFFFu}, Case{1, 1, 0x80000000u},
                   Case{70, 3, 0xFC000000u}}) {
        NumberSet s(c.size);
        s.complement();
        EXPECT_EQ(c.words, s.storageSize()) << c.size;
        EXPECT_EQ(c.lastWord, s.bitz()[c.words - 1]) << c.size;
        EXPECT_EQ(range(0, c.size - 1), members(s)) << c.size;
        // Complementing a full set must give an empty one, with no bit left over beyond the size.
        s.complement();
        EXPECT_EQ(-1, s.nextMember(-1)) << c.size;
    }
    NumberSet zero(0u);   // an owning set of size 0 becomes size 1
    EXPECT_EQ(1u, zero.storageSize());
    zero.add(0);
    EXPECT_TRUE(zero.isPresent(0));
}

TEST(NumberSet, NextMember)
{
    NumberSet s(64);
    EXPECT_EQ(-1, s.nextMember(-1));
    s.add(31);
    s.add(40);
    EXPECT_EQ(31, s.nextMember(-1));
    // A start below -1 acts like -1.
    EXPECT_EQ(31, s.nextMember(-5));
    EXPECT_EQ(40, s.nextMember(31));
    // The start need not be a member itself.
    EXPECT_EQ(40, s.nextMember(32));
    EXPECT_EQ(-1, s.nextMember(40));
    // Starting at the last number, or far beyond the size, finds nothing.
    EXPECT_EQ(-1, s.nextMember(63));
    EXPECT_EQ(-1, s.nextMember(500));
}

TEST(NumberSet, AssignmentFitsTheOtherSetToThisSize)
{
    // From a larger set: words beyond this set are dropped, the last word masked.
    NumberSet small(33);
    // 33 shares the second word with 32, so that word arrives as 0xC0000000 and must be masked to
    // 0x80000000. 64 lies in a third word, which the smaller set does not have.
    small = setOf(70, {1, 32, 33, 64});
    EXPECT_EQ((std::vector<int32_t>{1, 32}), members(small));
    EXPECT_EQ(0x80000000u, small.bitz()[1]);

    // From a smaller set: the words it lacks become 0.
    NumberSet big = setOf(70, {2, 65});
    // The other set has a single word, so the remaining words of big are cleared and 65
    // disappears. The size of big stays 70.
    big = setOf(10, {3});
    EXPECT_EQ((std::vector<int32_t>{3}), members(big));

    // From a set of size 0: empty.
    uint32_t none = 0xFFFFFFFFu;
    // The borrowed word is all ones, so an assignment that read it despite the size of 0 would
    // leave members behind.
    NumberSet borrowedEmpty(0, &none);
    big.add(9);
    big = borrowedEmpty;
    EXPECT_EQ(-1, big.nextMember(-1));

    // A copy owns its words.
    NumberSet original = setOf(40, {5});
    // Adding to the copy must not show in the original.
    NumberSet copy(original);
    copy.add(6);
    EXPECT_EQ((std::vector<int32_t>{5}), members(original));
    EXPECT_EQ((std::vector<int32_t>{5, 6}), members(copy));
}

TEST(NumberSet, EqualityAndSetOperations)
{
    // Bits beyond the size in borrowed words do not count.
    uint32_t words[2] = {0x00000001u, 0x80000000u | 0x1u};
    // In the second word the top bit is member 32; the lowest bit would be number 63, outside the
    // size of 33.
    NumberSet borrowed(33, words);
    EXPECT_TRUE(borrowed == setOf(33, {31, 32}));
    EXPECT_FALSE(borrowed == setOf(34, {31, 32}));   // sizes differ
    EXPECT_FALSE(borrowed == setOf(33, {31}));

    NumberSet a = setOf(33, {1, 5, 32});
    a |= borrowed;   // the stray bit of the borrowed word is masked off
    EXPECT_EQ((std::vector<int32_t>{1, 5, 31, 32}), members(a));
    EXPECT_EQ(0x80000000u, a.bitz()[1]);
    // Only members of both sets remain: 1 and 31 are dropped, and 20 is not brought in.
    a &= setOf(33, {5, 32, 20});
    EXPECT_EQ((std::vector<int32_t>{5, 32}), members(a));

    borrowed.add(0);   // writes through to the caller's words
    EXPECT_EQ(0x80000001u, words[0]);
}

TEST(NumberSet, InitFromViewsTheOtherWords)
{
    NumberSet source = setOf(40, {3});
    NumberSet view(40);
    // The view takes over the other set's words instead of copying them, so a member added through
    // the view appears in the source. The source's storage must therefore outlive the use of the
    // view.
    view.initFrom(source);
    view.add(7);
    EXPECT_TRUE(source.isPresent(7));
    EXPECT_EQ(source.bitz(), view.bitz());
    // The word index is the number divided by 32, so 31 is the last member of word 0.
    EXPECT_EQ(1u, NumberSet::indexOf(32));
    EXPECT_EQ(0u, NumberSet::indexOf(31));
}

TEST(NumberSet, BitzWithoutStorageFailsTheAssertion)
{
    LogCapture log;
    // Null storage is accepted at construction; the check comes when bitz() is called. The call
    // runs in a separate task, whose state is then compared with 1.
    NumberSet noStorage(8, nullptr);
    EXPECT_EQ(1, runInTaskState([&] { noStorage.bitz(); }));
    EXPECT_EQ(1, log.count("Assertion failed: bitMask != 0, file "));
}

TEST(NumberSetArray, RowsAreViewsOfOneBlock)
{
    NumberSetArray array(3, 40);
    EXPECT_EQ(2u, array.wordsPerRow);
    // A set built from an array and a row number works directly on that row's words.
    NumberSet row1(array, 1);
    row1.add(39);
    EXPECT_EQ(array.storageOfRow(1), row1.bitz());
    // Member 39 is bit 39 - 32 = 7 from the top of the second word: 0x80000000 shifted right by 7.
    EXPECT_EQ(0x01000000u, array.storageOfRow(1)[1]);
    EXPECT_EQ(40u, array.setSizeOfRow(2));
    // Rows are numbered from 0, so row 3 of 3 is already outside: it reports size 0 and its
    // storage reads as 0.
    EXPECT_EQ(0u, array.setSizeOfRow(3));
    EXPECT_EQ(0u, *array.storageOfRow(3));
    NumberSet beyond(array, 7);
    beyond.add(0);   // size 0: ignored, the shared zero word stays 0
    EXPECT_EQ(0u, *array.storageOfRow(7));

    NumberSetArray other(3, 40);
    EXPECT_FALSE(other == array);
    // Assignment copies the contents: the later change to a row of other makes the two arrays
    // differ again.
    other = array;
    EXPECT_TRUE(other == array);
    NumberSet(other, 0).add(2);
    EXPECT_FALSE(other == array);
    NumberSetArray differentShape(2, 40);
    EXPECT_FALSE(differentShape == array);
    other.empty();
    EXPECT_EQ(-1, NumberSet(other, 1).nextMember(-1));
}

TEST(NumberSetArray, CorrelatedWithKeepsMembersSeenOnlyBesideTheMember)
{
    NumberSetArray array(3, 8);
    // Assigning to a temporary row view writes the members into the array itself.
    NumberSet(array, 0) = setOf(8, {1, 2});
    NumberSet(array, 1) = setOf(8, {2, 3});
    NumberSet(array, 2) = setOf(8, {4});
    // A member seen in any row without m is dropped; m itself stays when it occurs.
    struct Case { uint32_t member; std::vector<int32_t> expected; };
    // For member 2, rows 0 and 1 contain it and together give {1, 2, 3}; row 2 lacks it and would
    // only remove 4. For member 1, row 1 lacks it but holds 2, so 2 is dropped and {1} remains.
    for (const Case& c : {Case{1, {1}}, Case{2, {1, 2, 3}}, Case{4, {4}}, Case{5, {}}}) {
        // The caller owns the returned set and must delete it.
        std::unique_ptr<NumberSet> correlated(array.correlatedWith(c.member));
        EXPECT_EQ(c.expected, members(*correlated)) << c.member;
    }
}

TEST(NumberSetSet, AddsDistinctSetsAndGrowsByHalf)
{
    NumberSetSet sets(2, 35);
    EXPECT_EQ(0u, sets.rows);
    std::vector<NumberSet> distinct;
    for (uint32_t n = 0; n < 5; ++n) {
        // Member 34 lies in the second word of a row, so the comparison after growing also checks
        // that whole rows were moved.
        distinct.push_back(setOf(35, {n, 34}));
    }
    // add returns the row that holds the set, whether it was just stored or was there before.
    EXPECT_EQ(0u, sets.add(distinct[0]));
    EXPECT_EQ(1u, sets.add(distinct[1]));
    EXPECT_EQ(0u, sets.add(setOf(35, {0, 34})));   // equal to row 0
    EXPECT_EQ(2u, sets.capacity);
    // The third distinct set exceeds the capacity of 2, which grows by half: 2 + 1 = 3, then 3 + 1
    // = 4 with the half rounded down, then 4 + 2 = 6.
    EXPECT_EQ(2u, sets.add(distinct[2]));
    EXPECT_EQ(3u, sets.capacity);
    EXPECT_EQ(3u, sets.add(distinct[3]));
    EXPECT_EQ(4u, sets.capacity);
    EXPECT_EQ(4u, sets.rows);
    for (uint32_t r = 0; r < 4; ++r) {
        EXPECT_TRUE(NumberSet(sets, r) == distinct[r]) << "row " << r << " lost in growing";
    }
    EXPECT_EQ(4u, sets.add(distinct[4]));
    EXPECT_EQ(6u, sets.capacity);
    // Growing keeps the row numbers, so an earlier set is still found in row 2.
    EXPECT_EQ(2u, sets.add(distinct[2]));
}
