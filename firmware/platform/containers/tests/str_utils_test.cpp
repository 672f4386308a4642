// The firmware's string helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/str_utils.h"

TEST(StrUtils, CloneCopiesWithTerminator)
{
    // The clone is a separate heap block that the caller releases with free.
    char* copy = strClone("probe");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "probe");
    std::free(copy);
}

TEST(StrUtils, StrnlenIsBoundedAndNullSafe)
{
    // The smaller of limit and length wins; a limit of zero or less counts nothing.
    EXPECT_EQ(instfw::strnlen("abc", 2), 2);
    EXPECT_EQ(instfw::strnlen("abc", 10), 3);
    EXPECT_EQ(instfw::strnlen("abc", 0), 0);
    EXPECT_EQ(instfw::strnlen("abc", -5), 0);
    EXPECT_EQ(instfw::strnlen(nullptr, 5), 0);
}

TEST(StrUtils, StrncasecmpFoldsToUpperCase)
{
    EXPECT_EQ(instfw::strncasecmp("abc", "ABD", 2), 0);
    EXPECT_LT(instfw::strncasecmp("abc", "ABD", 3), 0);
    EXPECT_EQ(instfw::strncasecmp("Hello", "hELLO", 10), 0);
    EXPECT_EQ(instfw::strncasecmp("x", "y", 0), 0);
    // The result is the difference of the first unequal folded characters: here the terminator
    // against 'C', so 0 - 'C'.
    EXPECT_EQ(instfw::strncasecmp("ab", "abc", 5), -'C');
    // Folding to upper case puts "_" after the letters.
    EXPECT_GT(instfw::strncasecmp("_", "a", 1), 0);
    EXPECT_EQ(instfw::strncasecmp("a", "_", 1), 'A' - '_');
    // Bytes compare as unsigned values.
    EXPECT_GT(instfw::strncasecmp("\xE9", "e", 1), 0);
}
