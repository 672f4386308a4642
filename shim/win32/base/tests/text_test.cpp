#include "base/text.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/last_error.h"

TEST(Win32Text, EveryCp1252ByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    std::u16string wide = win32::widen(all);
    ASSERT_EQ(wide.size(), all.size());
    EXPECT_EQ(win32::narrow(wide), all);
    EXPECT_EQ(win32::utf8ToCp1252(win32::cp1252ToUtf8(all)), all);
}

TEST(Win32Text, TableCharacters)
{
    struct Case {
        unsigned char byte;
        char16_t unit;
        const char* utf8;
    } cases[] = {
        {0x41, u'A', "A"},
        {0x80, 0x20AC, "\u20AC"},    // euro sign
        {0x85, 0x2026, "\u2026"},    // ellipsis
        {0x9F, 0x0178, "\u0178"},    // Y with diaeresis
        {0xB5, 0x00B5, "\u00B5"},    // micro sign, as Latin-1
        {0xE9, 0x00E9, "\u00E9"},
        {0x81, 0x0081, "\u0081"},    // undefined in 1252: the C1 control
    };
    for (const auto& c : cases) {
        std::string b(1, static_cast<char>(c.byte));
        EXPECT_EQ(win32::widen(b), std::u16string(1, c.unit)) << int(c.byte);
        EXPECT_EQ(win32::narrow(std::u16string(1, c.unit)), b) << int(c.byte);
        EXPECT_EQ(win32::cp1252ToUtf8(b), c.utf8) << int(c.byte);
    }
    // Characters 1252 lacks (Greek alpha, a character beyond 16 bits) become one '?'.
    EXPECT_EQ(win32::narrow(u"a\u03B1\U0001F600b"), "a??b");
    EXPECT_EQ(win32::utf8ToCp1252("a\u03B1\U0001F600b"), "a??b");
    EXPECT_EQ(win32::utf16ToUtf8(u"\U0001F600"), "\U0001F600");
    EXPECT_EQ(win32::utf8ToUtf16("\xC3\xA9\xFF"), u"\u00E9\uFFFD");
}

TEST(Win32Text, ConversionCallsFollowTheSizeRules)
{
    // Length -1 counts the terminating zero; size 0 asks for the size.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x80x", -1, nullptr, 0), 3);
    WCHAR w[3] = {};
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x80x", -1, w, 3), 3);
    EXPECT_EQ(w[0], 0x20AC);
    EXPECT_EQ(w[2], 0);

    WCHAR small[2];
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, small, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    char n[8] = {};
    BOOL usedDefault = FALSE;
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"\u20AC\u03B1", 2, n, sizeof n, nullptr, &usedDefault), 2);
    EXPECT_EQ(std::string(n, 2), "\x80?");
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", -1, n, sizeof n, nullptr, nullptr), 3);
    EXPECT_STREQ(n, "\xC3\xA9");

    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(936, 0, "a", 1, w, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(lstrlenW(u"abc"), 3);
}
