// Find patterns against names.
#include "find_pattern.h"

#include <gtest/gtest.h>

namespace {

TEST(Win32FindPattern, Table)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"??????_??????.txt", "201203_101500.txt", true},
        {"??????_??????.txt", "201203_101500.TXT", true},
        {"??????_??????.txt", "20120_1101500.txt", false},
        {"??????_??????.txt", "201203_1015000.txt", false},
        {"??????_??????.txt", "201203_101500.txt.bak", false},
        {"*", "anything.at.all", true},
        {"*.*", "README", true},
        {"*.*", "a.b", true},
        {"*.wfm", "Ref1.WFM", true},
        {"*.wfm", "Ref1.WFMX", false},
        {"ref*.w?m", "REF12.wfm", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"MVL*.TMP", "mvl1a2b.tmp", true},
        {"x", "X", true},
        {"x", "", false},
        {"\xC9T\xC9*", "\xE9t\xE9.txt", true},
        {"\x8A*", "\x9A", true},
        {"\xF7", "\xD7", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.match, mvlfiles::patternMatches(c.pattern, c.name)) << c.pattern << " ~ " << c.name;
}

}  // namespace
