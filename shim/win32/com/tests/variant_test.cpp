#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/errors.h"
#include "com/dispatch.h"
#include "com/oleauto.h"

namespace {

// A VARIANT that clears itself.
struct Var : VARIANT {
    Var() { VariantInit(this); }
    ~Var() { VariantClear(this); }
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;
};

void setText(VARIANT& v, const char* cp1252)
{
    VariantClear(&v);
    v.vt = VT_BSTR;
    v.bstrVal = win32::bstrFromAnsi(cp1252);
}

DECIMAL decimalBits(ULONG hi, ULONGLONG lo, BYTE scale, BYTE sign)
{
    DECIMAL d{};
    d.Hi32 = hi;
    d.Lo64 = lo;
    d.scale = scale;
    d.sign = sign;
    return d;
}

void setDecimal(VARIANT& v, const DECIMAL& d)
{
    VariantClear(&v);
    v.decVal = d;
    v.vt = VT_DECIMAL;
}

bool sameDecimal(const DECIMAL& a, const DECIMAL& b)
{
    return a.Hi32 == b.Hi32 && a.Lo64 == b.Lo64 && a.scale == b.scale && a.sign == b.sign;
}

// The round trips the servers rely on: a value copied, and changed to text and
// back, keeps its exact bits.
TEST(VariantRoundTrip, DecimalsKeepTheirBitsThroughCopyAndText)
{
    struct Case {
        const char* name;
        DECIMAL value;
        const char* text;
    } cases[] = {
        {"2^40+3", decimalBits(0, (1ull << 40) + 3, 0, 0), "1099511627779"},
        {"-1 as 64 bits", decimalBits(0, ~0ull, 0, 0), "18446744073709551615"},
        {"negative, scaled", decimalBits(1, 5, 4, DECIMAL_NEG), "-1844674407370955.1621"},
    };
    for (const Case& c : cases) {
        Var src, copy, text, back;
        setDecimal(src, c.value);
        ASSERT_EQ(VariantCopy(&copy, &src), S_OK) << c.name;
        ASSERT_EQ(copy.vt, VT_DECIMAL);
        EXPECT_TRUE(sameDecimal(copy.decVal, c.value)) << c.name;
        ASSERT_EQ(VariantChangeType(&text, &src, 0, VT_BSTR), S_OK) << c.name;
        EXPECT_EQ(win32::ansiFromBstr(text.bstrVal), c.text) << c.name;
        ASSERT_EQ(VariantChangeType(&back, &text, 0, VT_DECIMAL), S_OK) << c.name;
        EXPECT_TRUE(sameDecimal(back.decVal, c.value)) << c.name;
        Var self;
        setDecimal(self, c.value);
        ASSERT_EQ(VariantChangeType(&self, &self, 0, VT_DECIMAL), S_OK);
        EXPECT_TRUE(sameDecimal(self.decVal, c.value)) << c.name;
    }
    Var big, r8;
    setDecimal(big, decimalBits(0, (1ull << 40) + 3, 0, 0));
    ASSERT_EQ(VariantChangeType(&r8, &big, 0, VT_R8), S_OK);
    EXPECT_EQ(r8.dblVal, 1099511627779.0);
}

TEST(VariantRoundTrip, Cp1252ByteSurvivesABstr)
{
    Var v, copy;
    setText(v, "\xB5\x80");
    ASSERT_EQ(SysStringLen(v.bstrVal), 2u);
    EXPECT_EQ(v.bstrVal[0], u'\u00B5');
    EXPECT_EQ(v.bstrVal[1], u'\u20AC');
    ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
    EXPECT_NE(copy.bstrVal, v.bstrVal);
    EXPECT_EQ(win32::ansiFromBstr(copy.bstrVal), "\xB5\x80");
}

TEST(VariantRoundTrip, ArrayOfStringsSurvivesItsOriginal)
{
    Var copy;
    {
        Var original;
        original.vt = VT_ARRAY | VT_BSTR;
        original.parray = SafeArrayCreateVector(VT_BSTR, 1, 3);
        const char* words[] = {"one", "two", "\xB5three"};
        for (LONG i = 1; i <= 3; ++i) {
            BSTR s = win32::bstrFromAnsi(words[i - 1]);
            ASSERT_EQ(SafeArrayPutElement(original.parray, &i, s), S_OK);
            SysFreeString(s);
        }
        ASSERT_EQ(VariantCopy(&copy, &original), S_OK);
        ASSERT_NE(copy.parray, original.parray);
        // The copy also holds strings of its own, not the original's.
        BSTR* a = static_cast<BSTR*>(original.parray->pvData);
        BSTR* b = static_cast<BSTR*>(copy.parray->pvData);
        for (int i = 0; i < 3; ++i) EXPECT_NE(a[i], b[i]);
    }
    ASSERT_EQ(copy.vt, VT_ARRAY | VT_BSTR);
    LONG lo, hi;
    SafeArrayGetLBound(copy.parray, 1, &lo);
    SafeArrayGetUBound(copy.parray, 1, &hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    LONG i = 3;
    BSTR s = nullptr;
    ASSERT_EQ(SafeArrayGetElement(copy.parray, &i, &s), S_OK);
    EXPECT_EQ(win32::ansiFromBstr(s), "\xB5three");
    SysFreeString(s);
}

TEST(VariantRoundTrip, FailedChangeLeavesTheTargetAsItWas)
{
    struct Case {
        const char* name;
        VARTYPE vt;
        HRESULT hr;
    } cases[] = {
        {"abc", VT_R8, DISP_E_TYPEMISMATCH},
        {"abc", VT_I4, DISP_E_TYPEMISMATCH},
        {"abc", VT_DECIMAL, DISP_E_TYPEMISMATCH},
        {"1.5.2", VT_R8, DISP_E_TYPEMISMATCH},
        {"70000", VT_I2, DISP_E_OVERFLOW},
        {"-1", VT_UI4, DISP_E_OVERFLOW},
        {"79228162514264337593543950336", VT_DECIMAL, DISP_E_OVERFLOW},
    };
    for (const Case& c : cases) {
        Var src, target;
        setText(src, c.name);
        target.vt = VT_I4;
        target.lVal = 42;
        EXPECT_EQ(VariantChangeType(&target, &src, 0, c.vt), c.hr) << c.name;
        EXPECT_EQ(target.vt, VT_I4) << c.name;
        EXPECT_EQ(target.lVal, 42) << c.name;
        // In place too: the source survives a failed change of itself.
        EXPECT_EQ(VariantChangeType(&src, &src, 0, c.vt), c.hr) << c.name;
        ASSERT_EQ(src.vt, VT_BSTR);
        EXPECT_EQ(win32::ansiFromBstr(src.bstrVal), c.name);
    }
}

// One source value changed to one target type: the expected text of the result
// (VariantChangeType to BSTR of the result), or the failure.
struct Change {
    VARTYPE fromVt;
    double number;  // for the numeric sources
    const char* text;  // for BSTR sources
    VARTYPE toVt;
    HRESULT hr;
    const char* expect;
};

void makeSource(Var& v, const Change& c)
{
    if (c.fromVt == VT_BSTR) {
        setText(v, c.text);
        return;
    }
    Var r8;
    r8.vt = VT_R8;
    r8.dblVal = c.number;
    ASSERT_EQ(VariantChangeType(&v, &r8, 0, c.fromVt), S_OK) << c.number;
}

TEST(VariantChangeType, NumbersTextAndBooleans)
{
    const Change cases[] = {
        {VT_R8, 2.5, nullptr, VT_I4, S_OK, "2"},
        {VT_R8, 3.5, nullptr, VT_I4, S_OK, "4"},
        {VT_R8, -2.5, nullptr, VT_I2, S_OK, "-2"},
        {VT_R8, 255.4, nullptr, VT_UI1, S_OK, "255"},
        {VT_R8, 255.5, nullptr, VT_UI1, DISP_E_OVERFLOW, nullptr},
        {VT_R8, -0.6, nullptr, VT_UI1, DISP_E_OVERFLOW, nullptr},
        {VT_R8, -128, nullptr, VT_I1, S_OK, "-128"},
        {VT_R8, 128, nullptr, VT_I1, DISP_E_OVERFLOW, nullptr},
        {VT_R8, 65535, nullptr, VT_UI2, S_OK, "65535"},
        {VT_R8, 4294967295.0, nullptr, VT_UI4, S_OK, "4294967295"},
        {VT_R8, 2147483648.0, nullptr, VT_I4, DISP_E_OVERFLOW, nullptr},
        {VT_R8, 1e300, nullptr, VT_R4, DISP_E_OVERFLOW, nullptr},
        {VT_R8, 0.1, nullptr, VT_BSTR, S_OK, "0.1"},
        {VT_R8, 1.5, nullptr, VT_DECIMAL, S_OK, "1.5"},
        {VT_R8, -1, nullptr, VT_BOOL, S_OK, "-1"},
        {VT_R8, 0.25, nullptr, VT_BOOL, S_OK, "-1"},
        {VT_R8, 0, nullptr, VT_BOOL, S_OK, "0"},
        {VT_BOOL, -1, nullptr, VT_I2, S_OK, "-1"},
        {VT_BOOL, -1, nullptr, VT_UI1, S_OK, "255"},
        {VT_BOOL, -1, nullptr, VT_R8, S_OK, "-1"},
        {VT_I4, 123, nullptr, VT_BSTR, S_OK, "123"},
        {VT_I4, -5, nullptr, VT_DECIMAL, S_OK, "-5"},
        {VT_UI4, 4000000000.0, nullptr, VT_I4, DISP_E_OVERFLOW, nullptr},
        {VT_BSTR, 0, "  42 ", VT_I4, S_OK, "42"},
        {VT_BSTR, 0, "1e3", VT_I2, S_OK, "1000"},
        {VT_BSTR, 0, "-7.5", VT_R4, S_OK, "-7.5"},
        {VT_BSTR, 0, "123.45", VT_I4, S_OK, "123"},
        {VT_BSTR, 0, "122.5", VT_I4, S_OK, "122"},
        {VT_BSTR, 0, "123.5", VT_I4, S_OK, "124"},
        {VT_BSTR, 0, "0.000", VT_DECIMAL, S_OK, "0"},
        {VT_BSTR, 0, "1.250", VT_DECIMAL, S_OK, "1.250"},
        {VT_BSTR, 0, "True", VT_BOOL, S_OK, "-1"},
        {VT_BSTR, 0, "false", VT_BOOL, S_OK, "0"},
        {VT_BSTR, 0, "2", VT_BOOL, S_OK, "-1"},
        {VT_BSTR, 0, "yes", VT_BOOL, DISP_E_TYPEMISMATCH, nullptr},
        {VT_BSTR, 0, "", VT_I4, DISP_E_TYPEMISMATCH, nullptr},
    };
    for (const Change& c : cases) {
        SCOPED_TRACE(c.fromVt == VT_BSTR ? std::string(c.text) : std::to_string(c.number));
        SCOPED_TRACE(c.toVt);
        Var src, out, text;
        makeSource(src, c);
        HRESULT hr = VariantChangeType(&out, &src, 0, c.toVt);
        ASSERT_EQ(hr, c.hr);
        if (FAILED(hr)) {
            EXPECT_EQ(out.vt, VT_EMPTY);
            continue;
        }
        ASSERT_EQ(out.vt, c.toVt);
        ASSERT_EQ(VariantChangeType(&text, &out, 0, VT_BSTR), S_OK);
        EXPECT_EQ(win32::ansiFromBstr(text.bstrVal), c.expect);
    }
}

TEST(VariantChangeType, EmptyBooleanTextErrorAndNull)
{
    Var empty, out;
    ASSERT_EQ(VariantChangeType(&out, &empty, 0, VT_I4), S_OK);
    EXPECT_EQ(out.vt, VT_I4);
    EXPECT_EQ(out.lVal, 0);
    ASSERT_EQ(VariantChangeType(&out, &empty, 0, VT_BSTR), S_OK);
    ASSERT_EQ(out.vt, VT_BSTR);
    EXPECT_NE(out.bstrVal, nullptr);
    EXPECT_EQ(SysStringLen(out.bstrVal), 0u);

    Var b;
    b.vt = VT_BOOL;
    b.boolVal = VARIANT_TRUE;
    ASSERT_EQ(VariantChangeType(&out, &b, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(win32::ansiFromBstr(out.bstrVal), "True");

    Var err;
    err.vt = VT_ERROR;
    err.scode = DISP_E_PARAMNOTFOUND;
    EXPECT_EQ(VariantChangeType(&out, &err, 0, VT_I4), DISP_E_TYPEMISMATCH);
    ASSERT_EQ(VariantChangeType(&out, &err, 0, VT_ERROR), S_OK);
    EXPECT_EQ(out.scode, DISP_E_PARAMNOTFOUND);
    Var i4;
    i4.vt = VT_I4;
    EXPECT_EQ(VariantChangeType(&out, &i4, 0, VT_ERROR), DISP_E_TYPEMISMATCH);

    Var null;
    null.vt = VT_NULL;
    EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_I4), DISP_E_TYPEMISMATCH);
}

TEST(VariantChangeType, ByReferenceSourcesAreReadThrough)
{
    LONG cell = 77;
    Var byref, out;
    byref.vt = VT_BYREF | VT_I4;
    byref.plVal = &cell;
    ASSERT_EQ(VariantChangeType(&out, &byref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(win32::ansiFromBstr(out.bstrVal), "77");

    Var inner;
    setText(inner, "2.5");
    Var ref;
    ref.vt = VT_BYREF | VT_VARIANT;
    ref.pvarVal = &inner;
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_R8), S_OK);
    EXPECT_EQ(out.dblVal, 2.5);
    // A copy of a reference is the reference; VariantCopyInd copies the value.
    Var copy;
    ASSERT_EQ(VariantCopy(&copy, &ref), S_OK);
    EXPECT_EQ(copy.vt, VT_BYREF | VT_VARIANT);
    EXPECT_EQ(copy.pvarVal, &inner);
    ASSERT_EQ(VariantCopyInd(&copy, &ref), S_OK);
    ASSERT_EQ(copy.vt, VT_BSTR);
    EXPECT_NE(copy.bstrVal, inner.bstrVal);
    EXPECT_EQ(win32::ansiFromBstr(copy.bstrVal), "2.5");

    SAFEARRAY* arr = SafeArrayCreateVector(VT_R8, 0, 2);
    Var arrRef;
    arrRef.vt = VT_BYREF | VT_ARRAY | VT_R8;
    arrRef.pparray = &arr;
    ASSERT_EQ(VariantChangeType(&out, &arrRef, 0, VT_ARRAY | VT_R8), S_OK);
    EXPECT_NE(out.parray, arr);
    EXPECT_EQ(VariantChangeType(&out, &arrRef, 0, VT_ARRAY | VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(out.vt, VT_ARRAY | VT_R8);
    SafeArrayDestroy(arr);
}

// An object that counts its references and may or may not be a dispatch object.
struct Counted : IDispatch {
    ULONG refs = 1;
    bool dispatch = false;
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (riid == IID_IUnknown || (dispatch && riid == IID_IDispatch)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

TEST(VariantLife, InterfacesAreCountedAndLockedArraysRefuseToClear)
{
    Counted obj;
    {
        Var a, b;
        a.vt = VT_UNKNOWN;
        a.punkVal = &obj;
        obj.AddRef();
        ASSERT_EQ(VariantCopy(&b, &a), S_OK);
        EXPECT_EQ(obj.refs, 3u);
        Var asDispatch;
        EXPECT_EQ(VariantChangeType(&asDispatch, &a, 0, VT_DISPATCH), DISP_E_TYPEMISMATCH);
        obj.dispatch = true;
        ASSERT_EQ(VariantChangeType(&asDispatch, &a, 0, VT_DISPATCH), S_OK);
        EXPECT_EQ(asDispatch.pdispVal, &obj);
        EXPECT_EQ(obj.refs, 4u);
    }
    EXPECT_EQ(obj.refs, 1u);

    Var arr;
    arr.vt = VT_ARRAY | VT_I4;
    arr.parray = SafeArrayCreateVector(VT_I4, 0, 1);
    void* data;
    SafeArrayAccessData(arr.parray, &data);
    EXPECT_EQ(VariantClear(&arr), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(arr.vt, VT_ARRAY | VT_I4);
    SafeArrayUnaccessData(arr.parray);

    Var bad;
    bad.vt = 0x0FF0;
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
}

TEST(Bstr, CountedTextWithZeroUnitsAndBytes)
{
    const OLECHAR text[] = {u'a', 0, u'b'};
    BSTR s = SysAllocStringLen(text, 3);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(SysStringByteLen(s), 6u);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(s[3], 0);
    SysFreeString(s);

    BSTR raw = SysAllocStringByteLen("xyz", 3);
    EXPECT_EQ(SysStringByteLen(raw), 3u);
    EXPECT_EQ(SysStringLen(raw), 1u);
    EXPECT_EQ(std::memcmp(raw, "xyz", 4), 0);
    SysFreeString(raw);

    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    BSTR r = SysAllocString(u"first");
    ASSERT_TRUE(SysReAllocString(&r, u"second"));
    EXPECT_EQ(std::u16string(r), u"second");
    SysFreeString(r);
}

}  // namespace
