// Channel lists and integer sets: reading, the internal item text and its
// readers, range merging, and the written forms.
#include <gtest/gtest.h>

#include <string>

#include "parse_helpers.h"
#include "remote/parser/arguments/channel_list_dto.h"
#include "remote/parser/arguments/int_set_dto.h"

using namespace argtest;

namespace {

constexpr auto S = ParseStatusSrun::SuccessSrun;
constexpr auto F = ParseStatusSrun::FailureSrun;
constexpr auto E = ParseStatusSrun::ErrorSrun;

TEST(ChannelListDTO, ReadsItemsIntoTheInternalText)
{
    struct Row {
        const char* input;
        ParseStatusSrun::State state;
        int code;
        const char* detail;
        const char* text;   // checked on success
        const char* rest;
    } rows[] = {
        {"(@1)", S, 0, "", "C1", "|"},
        {"(@ 1 , 2 )", S, 0, "", "C1;C2", "|"},
        {"(@1:4)", S, 0, "", "C1:4", "|"},
        {"(@1!2:3!4)", S, 0, "", "C1!2:3!4", "|"},
        {"(@FRONT)", S, 0, "", "PFRONT", "|"},
        {"(@front)", S, 0, "", "PFRONT", "|"},
        {"(@5(1:4,7))", S, 0, "", "M5(1:4,7)", "|"},
        {"(@SLOT(2))", S, 0, "", "MSLOT(2)", "|"},
        {"(@1.6)", S, 0, "", "C2", "|"},
        {" (@1!2:3!4, FRONT, 5(1:4,7));X", S, 0, "", "C1!2:3!4;PFRONT;M5(1:4,7)", ";X|"},
        {"(@2(1!1:2!3))", S, 0, "", "M2(1!1:2!3)", "|"},
        {"(1)", F, 171, "Expected '@'", nullptr, "(1)|"},
        {"1", F, 104, "Unrecognized channel list data", nullptr, "1|"},
        {"(@1;", E, 171, "Expected ',' or ')'", nullptr, ";|"},
        {"(@1(2", E, 171, "Expected ')'", nullptr, "|"},
        {"(@#", E, 171, "Expected Char or NRF", nullptr, "#|"},
        {"(@1,", E, 171, "Expected Char or NRF", nullptr, "|"},
        {"(@1:X)", E, 171, "Unrecognized NRf data", nullptr, "X)|"},
        {"(@5(A))", E, 171, "Unrecognized NRf data", nullptr, "A))|"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.input);
        ChannelListDTO list;
        const Outcome o = parseInput(list, r.input);
        EXPECT_EQ(o.state, r.state);
        EXPECT_EQ(o.code, r.code);
        EXPECT_EQ(o.detail, r.detail);
        if (r.text != nullptr) {
            EXPECT_STREQ(list.text(), r.text);
        }
        EXPECT_EQ(o.rest, r.rest);
    }
}

TEST(ChannelListDTO, AnOverlongListIsReadToItsEndAndReportedOnce)
{
    // 26 items of "C1000;" need 155 characters.
    std::string input = "(@";
    for (int i = 0; i < 26; ++i)
        input += i == 0 ? "1000" : ",1000";
    input += ");NEXT";
    ChannelListDTO list;
    const Outcome o = parseInput(list, input);
    EXPECT_EQ(o.state, E);
    EXPECT_EQ(o.code, 170);
    EXPECT_EQ(o.detail, "Channel list data too long");
    EXPECT_EQ(o.rest, ";NEXT|");
    EXPECT_EQ(list.overflowed(), TrueSrun);
    EXPECT_LE(std::string(list.text()).size(), 127u);

    // The same items that just fit are kept whole: 21 items make 104 characters.
    std::string fits = "(@";
    for (int i = 0; i < 21; ++i)
        fits += i == 0 ? "1000" : ",1000";
    fits += ")";
    EXPECT_EQ(parseInput(list, fits).state, S);
    EXPECT_EQ(std::string(list.text()).size(), 21u * 6 - 1);
}

TEST(ChannelListDTO, AppendRefusesPastTheTextSize)
{
    ChannelListDTO list;
    for (int i = 0; i < 126; ++i)
        list.append('x');
    EXPECT_EQ(list.overflowed(), FalseSrun);
    list.append("y");   // a string may not make the text longer than 126
    EXPECT_EQ(list.overflowed(), TrueSrun);
    EXPECT_EQ(std::string(list.text()).size(), 126u);
    list.append('z');   // a character still fits as the 127th
    EXPECT_EQ(std::string(list.text()).size(), 127u);
    list.append('w');
    EXPECT_EQ(std::string(list.text()).size(), 127u);
}

TEST(ChannelListDTO, WritesItemsWithoutKindLettersAndReadsThemBack)
{
    ChannelListDTO list;
    ASSERT_EQ(parseInput(list, "(@1!2:3!4, FRONT, 5(1:4,7), SLOT(2!1), 9)").state, S);
    EXPECT_STREQ(list.text(), "C1!2:3!4;PFRONT;M5(1:4,7);MSLOT(2!1);C9");
    EXPECT_EQ(responseOf(list), "(@1!2:3!4,FRONT,5(1:4,7),SLOT(2!1),9)");

    EXPECT_EQ(list.getItemType(0), CLI_ChannelRangeSrun);
    EXPECT_TRUE(list.isPath(1));
    EXPECT_TRUE(list.isModuleChannel(2));
    EXPECT_TRUE(list.isModuleChannel(3));
    EXPECT_TRUE(list.isChannelRange(4));
    EXPECT_EQ(list.getItemType(5), CLI_NoItemSrun);

    int first[4], second[4];
    int firstCount = 4, secondCount = 4;
    EXPECT_EQ(list.getChannelRange(0, first, firstCount, second, secondCount), 1);
    ASSERT_EQ(firstCount, 2);
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(first[1], 2);
    ASSERT_EQ(secondCount, 2);
    EXPECT_EQ(second[0], 3);
    EXPECT_EQ(second[1], 4);

    // Without ":" the second count is left alone; a channel address larger than its array fails.
    firstCount = 4;
    secondCount = 99;
    EXPECT_EQ(list.getChannelRange(4, first, firstCount, second, secondCount), 1);
    EXPECT_EQ(firstCount, 1);
    EXPECT_EQ(first[0], 9);
    EXPECT_EQ(secondCount, 99);
    firstCount = 1;
    EXPECT_EQ(list.getChannelRange(0, first, firstCount, second, secondCount), 0);

    char word[CHANNEL_LIST_TEXT_SIZE_SRUN];
    list.getPath(1, word);
    EXPECT_STREQ(word, "FRONT");

    EXPECT_EQ(list.getModuleSpecType(2), 1);
    int module = 0;
    list.getModuleSpec(2, module);
    EXPECT_EQ(module, 5);
    EXPECT_EQ(list.getModuleSpecType(3), 0);
    list.getModuleSpec(3, word);
    EXPECT_STREQ(word, "SLOT");

    int f0[3], f1[3], s0[3], s1[3];
    int* firsts[2] = {f0, f1};
    int* seconds[2] = {s0, s1};
    int firstCounts[2] = {3, 3};
    int secondCounts[2] = {3, 3};
    int ranges = 2;
    EXPECT_EQ(list.getModuleChannels(2, ranges, firsts, firstCounts, seconds, secondCounts), 1);
    ASSERT_EQ(ranges, 2);
    EXPECT_EQ(firstCounts[0], 1);
    EXPECT_EQ(f0[0], 1);
    EXPECT_EQ(secondCounts[0], 1);
    EXPECT_EQ(s0[0], 4);
    EXPECT_EQ(firstCounts[1], 1);
    EXPECT_EQ(f1[0], 7);
    EXPECT_EQ(secondCounts[1], 0);

    // Room for one range only: the count says what was filled.
    ranges = 1;
    firstCounts[0] = 3;
    secondCounts[0] = 3;
    EXPECT_EQ(list.getModuleChannels(2, ranges, firsts, firstCounts, seconds, secondCounts), 0);
    EXPECT_EQ(ranges, 1);
}

TEST(IntRangeSetSrun, MergesTouchingRangesAndDropsWhatDoesNotFit)
{
    IntRangeSetSrun set(2);
    auto ranges = [&set] {
        std::string out;
        for (int32_t i = 0; i < set.rangeCount(); ++i) {
            int32_t lo, hi;
            set.range(i, lo, hi);
            out += (i > 0 ? "," : "") + std::to_string(lo) + ":" + std::to_string(hi);
        }
        return out;
    };
    EXPECT_TRUE(set.add(3, 1));
    EXPECT_TRUE(set.add(4));
    EXPECT_EQ(ranges(), "1:4");
    EXPECT_TRUE(set.add(10));
    EXPECT_EQ(ranges(), "1:4,10:10");
    EXPECT_FALSE(set.add(20));
    EXPECT_EQ(ranges(), "1:4,10:10");
    EXPECT_FALSE(set.inSet(20));
    EXPECT_TRUE(set.add(5, 9));
    EXPECT_EQ(ranges(), "1:10");
    EXPECT_TRUE(set.inSet(7));
    EXPECT_FALSE(set.inSet(11));
    EXPECT_FALSE(set.inSet(0));

    // Compressing moves the ranges that do not merge down in order.
    IntRangeSetSrun three(4);
    three.add(1);
    three.add(5);
    three.add(20);
    three.add(3);
    EXPECT_TRUE(three.add(2, 4));   // 1 and 3 join, 5 joins them, 20 moves down
    int32_t lo, hi;
    ASSERT_EQ(three.rangeCount(), 2);
    three.range(0, lo, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 5);
    three.range(1, lo, hi);
    EXPECT_EQ(lo, 20);
    EXPECT_EQ(hi, 20);

    IntRangeSetSrun copy(4);
    copy.setEqualTo(three);
    EXPECT_EQ(copy.rangeCount(), 2);
    EXPECT_TRUE(copy.inSet(20));
}

TEST(IntRangeSetSrun, MergeRulesAndTheIntegerLimits)
{
    struct Row {
        int32_t lower, upper, a, b;
        bool merged;
        int32_t newLower, newUpper;
    } rows[] = {
        {3, 6, 4, 5, true, 3, 6},     // inside
        {3, 6, 1, 9, true, 1, 9},     // covering
        {3, 6, 1, 2, true, 1, 6},     // just below
        {3, 6, 0, 4, true, 0, 6},     // ending within
        {3, 6, 7, 9, true, 3, 9},     // just above
        {3, 6, 5, 8, true, 3, 8},     // starting within
        {3, 6, 8, 9, false, 3, 6},    // apart above
        {3, 6, 0, 1, false, 3, 6},    // apart below
        {INT32_MIN, 6, 1, 2, false, INT32_MIN, 6},
        {3, 6, 4, INT32_MAX, false, 3, 6},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.a) + ":" + std::to_string(r.b));
        int32_t lower = r.lower, upper = r.upper;
        EXPECT_EQ(IntRangeSetSrun::mergeRange(lower, upper, r.a, r.b), r.merged);
        EXPECT_EQ(lower, r.newLower);
        EXPECT_EQ(upper, r.newUpper);
    }
}

TEST(IntSetDTO, ReadsAndWritesIntegersAndRanges)
{
    struct Row {
        const char* input;
        ParseStatusSrun::State state;
        int code;
        const char* detail;
        const char* written;   // checked on success
        const char* rest;
    } rows[] = {
        {"(1,3:5, 7)", S, 0, "", "(1,3:5,7)", "|"},
        {" ( 5 : 2 , 6 );X", S, 0, "", "(2:6)", ";X|"},
        {"(-3,1.6)", S, 0, "", "(-3,2)", "|"},
        {"(1,2,10,20,30,40)", S, 0, "", "(1:2,10,20,30)", "|"},   // full: 40 dropped
        {"(1", E, 102, "Expected ')'", nullptr, "|"},
        {"(1;2)", E, 102, "Expected ')'", nullptr, ";2)|"},
        {"(x)", F, 104, "Unrecognized NRf data", nullptr, "(x)|"},
        {"(1,x)", E, 104, "Unrecognized NRf data", nullptr, "x)|"},
        {"(1:x)", E, 104, "Unrecognized NRf data", nullptr, "x)|"},
        {"1", F, 102, "Expected '('", nullptr, "1|"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.input);
        IntSetDTO set(4);
        const Outcome o = parseInput(set, r.input);
        EXPECT_EQ(o.state, r.state);
        EXPECT_EQ(o.code, r.code);
        EXPECT_EQ(o.detail, r.detail);
        if (r.written != nullptr) {
            EXPECT_EQ(responseOf(set), r.written);
        }
        EXPECT_EQ(o.rest, r.rest);
    }
}

TEST(IntSetDTO, ParsingClearsTheSetAndSetRangeSetCopies)
{
    IntSetDTO set(3);
    ASSERT_EQ(parseInput(set, "(1,5)").state, S);
    ASSERT_EQ(parseInput(set, "(9)").state, S);
    EXPECT_FALSE(set.rangeSet()->inSet(1));
    EXPECT_TRUE(set.rangeSet()->inSet(9));

    IntRangeSetSrun other(2);
    other.add(4, 6);
    set.setRangeSet(&other);
    other.clear();
    EXPECT_EQ(responseOf(set), "(4:6)");
}

}  // namespace
