/*
 * Checks how COleVariant takes text and numbers, copies, converts and hands over its value, then
 * what a conversion that cannot succeed throws and leaves behind.
 */
#include <gtest/gtest.h>

#include "base/errors.h"
#include "mfc/olevariant.h"

namespace {

TEST(COleVariant, TextByCodePageCopiesAndChangesOfType)
{
    // The literal is split because "\xB55" would be read as one hex escape. Byte B5 has to arrive
    // as the single wide character U+00B5.
    COleVariant text("\xB5" "5");
    ASSERT_EQ(text.vt, VT_BSTR);
    EXPECT_EQ(text.bstrVal[0], u'\u00B5');
    COleVariant copy(text);
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    EXPECT_TRUE(copy == text);
    EXPECT_EQ(win32::ansiFromBstr(copy.bstrVal), "\xB5" "5");

    COleVariant number(CString("42"));
    number.ChangeType(VT_I4);
    EXPECT_EQ(number.vt, VT_I4);
    EXPECT_EQ(number.lVal, 42);

    struct {
        COleVariant v;
        VARTYPE vt;
    } made[] = {{COleVariant(short(1), VT_BOOL), VT_BOOL}, {COleVariant(LONG(7), VT_ERROR), VT_ERROR},
                {COleVariant(BYTE(3)), VT_UI1}, {COleVariant(2.5f), VT_R4}, {COleVariant(2.5), VT_R8}};
    for (auto& m : made) EXPECT_EQ(m.v.vt, m.vt);
    EXPECT_EQ(made[0].v.boolVal, VARIANT_TRUE);

    // Between Detach and Attach, raw alone holds the value; number is VT_EMPTY, so its destructor
    // would have nothing to free.
    VARIANT raw = number.Detach();
    EXPECT_EQ(number.vt, VT_EMPTY);
    number.Attach(raw);
    EXPECT_EQ(number.lVal, 42);
}

TEST(COleVariant, AFailedChangeThrowsAndKeepsTheValue)
{
    COleVariant v("abc");
    try {
        v.ChangeType(VT_R8);
        FAIL() << "no exception";
    } catch (COleException* e) {
        EXPECT_EQ(e->m_sc, DISP_E_TYPEMISMATCH);
        char text[128];
        EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
        EXPECT_STREQ(text, "Type mismatch.");
        // Caught by pointer, so the handler has to release it through Delete().
        e->Delete();
    }
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(win32::ansiFromBstr(v.bstrVal), "abc");
    EXPECT_TRUE(AfxOleInit());
}

}  // namespace
