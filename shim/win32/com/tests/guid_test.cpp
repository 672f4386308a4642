/*
 * Checks that CLSIDFromString and IIDFromString accept and refuse the same texts, and that what
 * StringFromGUID2 writes is read back as the same GUID.
 */
#include "com/guid.h"

#include <gtest/gtest.h>

#include "base/errors.h"

namespace {

// Widens char by char with no code page, so it fits plain ASCII text only.
std::u16string w(const char* s)
{
    return std::u16string(s, s + std::char_traits<char>::length(s));
}

// The first two bytes of Data4 are written as the fourth group, 0123, the other six as the last,
// 456789ABCDEF.
constexpr GUID kSample = {0x1234ABCD, 0x0A0B, 0xC0DE, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

TEST(Guid, TextFormsReadOrRefuseWithNullResult)
{
    struct Case {
        const char* text;
        HRESULT hr;
    } cases[] = {
        {"{1234ABCD-0A0B-C0DE-0123-456789ABCDEF}", S_OK},
        {"{1234abcd-0a0b-c0de-0123-456789abcdef}", S_OK},
        {"1234ABCD-0A0B-C0DE-0123-456789ABCDEF", CO_E_CLASSSTRING},
        {"{1234ABCD-0A0B-C0DE-0123-456789ABCDEF", CO_E_CLASSSTRING},
        {"{1234ABCD-0A0B-C0DE-0123-456789ABCDEG}", CO_E_CLASSSTRING},
        {"{1234ABCD-0A0BC0DE--0123-456789ABCDEF}", CO_E_CLASSSTRING},
        {"{1234ABCD-0A0B-C0DE-0123-456789ABCDEF} ", CO_E_CLASSSTRING},
        {"", CO_E_CLASSSTRING},
    };
    for (const Case& c : cases) {
        GUID g = kSample;
        // Now g equals neither kSample nor GUID_NULL, so a call that left it untouched would fail
        // either comparison below.
        g.Data1 = 0xFFFFFFFF;
        std::u16string text = w(c.text);
        EXPECT_EQ(CLSIDFromString(text.c_str(), &g), c.hr) << c.text;
        if (c.hr == S_OK)
            EXPECT_TRUE(IsEqualGUID(g, kSample)) << c.text;
        else
            EXPECT_TRUE(IsEqualGUID(g, GUID_NULL)) << c.text;
        IID iid;
        EXPECT_EQ(IIDFromString(text.c_str(), &iid), c.hr) << c.text;
    }
    GUID g;
    EXPECT_EQ(CLSIDFromString(nullptr, &g), CO_E_CLASSSTRING);
}

TEST(Guid, WrittenFormReadsBackAndNeedsRoomForTheZero)
{
    // The text takes 38 characters and the zero one more; the returned 39 counts both, and room
    // for 38 gives 0.
    OLECHAR buf[39];
    ASSERT_EQ(StringFromGUID2(kSample, buf, 39), 39);
    EXPECT_EQ(std::u16string(buf), w("{1234ABCD-0A0B-C0DE-0123-456789ABCDEF}"));
    GUID back;
    ASSERT_EQ(CLSIDFromString(buf, &back), S_OK);
    EXPECT_TRUE(back == kSample);
    EXPECT_EQ(StringFromGUID2(kSample, buf, 38), 0);
    EXPECT_EQ(win32::guidText(IID_IDispatch), "{00020400-0000-0000-C000-000000000046}");
}

}  // namespace
