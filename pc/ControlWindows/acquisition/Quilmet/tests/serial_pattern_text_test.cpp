// The serial pattern as text: grouping, the binary/hexadecimal conversions with
// their don't-care digits, the editor's regrouping and its caret moves.
#include <gtest/gtest.h>

#include "../serial_pattern.h"

using namespace serialpattern;

TEST(SerialPatternText, GroupsOfFourCountFromTheRight)
{
    EXPECT_EQ(GroupByFour(""), "");
    EXPECT_EQ(GroupByFour("101"), "101");
    EXPECT_EQ(GroupByFour("1010"), "1010");
    EXPECT_EQ(GroupByFour("110100111"), "1 1010 0111");
    EXPECT_EQ(Grouped("10101", "  "), "1  0101");
}

TEST(SerialPatternText, BinaryToHexShowsPartlyDontCareGroupsAsQuestionMarks)
{
    struct Case {
        const char* bits;
        const char* hex;
    };
    const Case cases[] = {
        {"10X1", "?"},       {"XXXX", "X"},         {"0011", "3"},           {"xxxx", "X"},
        {"1111", "F"},       {"10 1100", "2C"},     {"1X", "?"},             {"11111010XXXX0011", "FAX3"},
        {"000000001", "001"}, {"1X0111010", "1?A"}, {"100001111", "10F"},
    };
    for (const Case& c : cases) EXPECT_EQ(BinaryToHex(c.bits), c.hex) << c.bits;
}

TEST(SerialPatternText, HexToBinaryTakesQuestionMarksFromTheOldPattern)
{
    // "?" keeps the old bits at its place; X is four don't-cares; either case.
    EXPECT_EQ(HexToBinary("A?", "00111100"), "10101100");
    EXPECT_EQ(HexToBinary("a?", "1100"), "10101100");
    EXPECT_EQ(HexToBinary("X5", ""), "XXXX0101");
    EXPECT_EQ(HexToBinary("?F", "1X01 0000"), "1X011111");
    // Where the old pattern is shorter, "?" has no bits to keep.
    EXPECT_EQ(HexToBinary("??1", "11"), "0001");
    EXPECT_EQ(HexToBinary("", "1010"), "");
}

TEST(SerialPatternText, TheRoundTripKeepsDigitsAndDontCares)
{
    for (const char* bits : {"10101100", "XXXX0011", "1111000011110000", "0000000000000000000000000000000X"}) {
        const std::string hex = BinaryToHex(bits);
        const std::string back = HexToBinary(hex, bits);
        EXPECT_EQ(back, bits) << hex;
    }
}

TEST(SerialPatternText, RegroupingKeepsTheCaretAfterTheSameDigit)
{
    // Five digits typed: one digit, two blanks, four digits; the caret after the fifth.
    Regrouped r = Regroup("10101", 5);
    EXPECT_EQ(r.text, "1  0101");
    EXPECT_EQ(r.caret, 7);
    // A digit typed at the front of "1  0101" (caret after it, at 1).
    r = Regroup("01  0101", 1);
    EXPECT_EQ(r.text, "01  0101");
    EXPECT_EQ(r.caret, 1);
    r = Regroup("1 01  0101", 3);  // two non-blanks before the caret
    EXPECT_EQ(r.text, "101  0101");
    EXPECT_EQ(r.caret, 2);
    r = Regroup("", 0);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.caret, 0);
}

TEST(SerialPatternText, CaretMovesSkipTheBlanksBetweenGroups)
{
    const std::string t = "1  0101";
    EXPECT_EQ(CaretLeft(t, 4), 1) << "from after the first digit of the right group over the blanks";
    EXPECT_EQ(CaretLeft(t, 1), 0);
    EXPECT_EQ(CaretLeft(t, 0), 0);
    EXPECT_EQ(CaretLeft(t, 6), 5);
    EXPECT_EQ(CaretRight(t, 1), 4) << "over the blanks and past the next digit";
    EXPECT_EQ(CaretRight(t, 4), 5);
    EXPECT_EQ(CaretRight(t, 6), 7);
    EXPECT_EQ(CaretRight(t, 7), 7);
}
