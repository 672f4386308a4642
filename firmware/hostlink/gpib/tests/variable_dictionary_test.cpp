// The application variables: set, change, read, remove and reset; the previous
// value always terminated; the bounds on names, values and the number of variables.
#include "hostlink/gpib/variable_dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(VariableDictionaryTest, SetChangeAndRead)
{
    VariableDictionary d;
    char previous[32];
    std::memset(previous, 'x', sizeof previous);

    EXPECT_EQ(1, d.value("gain", "2.5", previous, sizeof previous));
    EXPECT_STREQ("", previous);
    EXPECT_STREQ("2.5", d.value("gain"));

    // The same value again changes nothing.
    EXPECT_EQ(0, d.value("gain", "2.5", previous, sizeof previous));
    EXPECT_STREQ("2.5", previous);
    EXPECT_EQ(1u, d.entries());
    EXPECT_STREQ("2.5", d.value("gain"));

    EXPECT_EQ(1, d.value("gain", "3", previous, sizeof previous));
    EXPECT_STREQ("2.5", previous);
    EXPECT_STREQ("3", d.value("gain"));
    EXPECT_EQ(1u, d.entries());

    // Names are compared exactly; an unknown one reads empty.
    EXPECT_STREQ("", d.value("Gain"));
    EXPECT_STREQ("", d.value("nosuch"));
    EXPECT_EQ(1, d.value("", "empty name", previous, sizeof previous));
    EXPECT_STREQ("empty name", d.value(""));
}

TEST(VariableDictionaryTest, RemoveAndResetAll)
{
    VariableDictionary d;
    char previous[8];
    for (const char* name : {"a", "b", "c"})
        d.value(name, name, previous, sizeof previous);
    d.remove("b");
    d.remove("absent");
    EXPECT_STREQ("", d.value("b"));
    EXPECT_STREQ("a", d.value("a"));
    EXPECT_EQ(2u, d.entries());

    d.resetAll();
    for (const char* name : {"a", "b", "c"})
        EXPECT_STREQ("", d.value(name)) << name;
    EXPECT_TRUE(d.isEmpty());
    // Usable again after the reset.
    EXPECT_EQ(1, d.value("a", "again", previous, sizeof previous));
    EXPECT_STREQ("", previous);
}

// A previous value as long as the caller's buffer or longer is cut and terminated.
TEST(VariableDictionaryTest, PreviousValueIsAlwaysTerminated)
{
    VariableDictionary d;
    char previous[5];
    d.value("v", "abcdefgh", previous, sizeof previous);
    std::memset(previous, 'x', sizeof previous);
    EXPECT_EQ(1, d.value("v", "new", previous, sizeof previous));
    EXPECT_STREQ("abcd", previous);
    std::memset(previous, 'x', sizeof previous);
    d.value("v", "four", previous, sizeof previous);
    EXPECT_STREQ("new", previous);
    std::memset(previous, 'x', sizeof previous);
    d.value("v", "other", previous, sizeof previous);
    EXPECT_STREQ("four", previous);   // exactly the buffer's size with its terminator
    // No buffer at all is allowed.
    EXPECT_EQ(1, d.value("v", "last", nullptr, 0));
}

// Names and values come from remote commands: a set beyond a bound changes nothing.
TEST(VariableDictionaryTest, SetsBeyondTheBoundsChangeNothing)
{
    VariableDictionary d;
    char previous[16];
    const std::string longestName(VariableDictionary::kMaxNameLength, 'n');
    const std::string longestValue(VariableDictionary::kMaxValueLength, 'v');
    EXPECT_EQ(1, d.value(longestName.c_str(), longestValue.c_str(), previous, sizeof previous));

    const std::string tooLongName(VariableDictionary::kMaxNameLength + 1, 'n');
    const std::string tooLongValue(VariableDictionary::kMaxValueLength + 1, 'v');
    EXPECT_EQ(0, d.value(tooLongName.c_str(), "x", previous, sizeof previous));
    EXPECT_STREQ("", d.value(tooLongName.c_str()));
    d.value("kept", "old", previous, sizeof previous);
    EXPECT_EQ(0, d.value("kept", tooLongValue.c_str(), previous, sizeof previous));
    EXPECT_STREQ("old", previous);
    EXPECT_STREQ("old", d.value("kept"));

    while (d.entries() < VariableDictionary::kMaxVariables)
        d.value(std::to_string(d.entries()).c_str(), "filler", previous, sizeof previous);
    EXPECT_EQ(0, d.value("one too many", "x", previous, sizeof previous));
    EXPECT_STREQ("", d.value("one too many"));
    EXPECT_EQ(VariableDictionary::kMaxVariables, d.entries());
    // A full dictionary still changes the variables it has.
    EXPECT_EQ(1, d.value("kept", "new", previous, sizeof previous));
    EXPECT_STREQ("new", d.value("kept"));
}

}  // namespace
