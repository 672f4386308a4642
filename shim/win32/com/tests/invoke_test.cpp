// ITypeInfo::Invoke on an object that has only its vtable: arguments converted to
// the declared types, [out] and [in, out] written back, [retval] as the result.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "com/typeinfo.h"
#include "com_fixture.h"
#include "typelib_sample.h"

namespace {

// Lives inside Sample, so Release only counts and never deletes; the tests read refs to see which
// references are held.
struct ChildObject : ISampleChild {
    ULONG refs = 1;
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_ISampleChild) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT Value(LONG* v) override { return *v = 77, S_OK; }
};

// Records what reached it; no IDispatch of its own.
struct Sample : ISample {
    ULONG refs = 1;
    ChildObject child;
    BSTR name = nullptr;
    // One text for each argument of the last Mixed call, then one for each array element; replaced
    // by the next call.
    std::vector<std::string> seen;
    // A copy owned by this object of the VARIANT Mixed was given, as it was before Mixed changed
    // it.
    VARIANT anyIn{};
    ~Sample()
    {
        SysFreeString(name);
        VariantClear(&anyIn);
    }
    // No interface can be asked for here, so Invoke has to work with the very pointer it is
    // handed.
    HRESULT QueryInterface(REFIID, void** ppv) override { return *ppv = nullptr, E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // With the IDispatch methods refusing, a value can reach a test only through the vtable slot
    // of the member itself.
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    // Hands out a new BSTR that the caller frees; a name never set reads as an empty text.
    HRESULT get_Name(BSTR* out) override
    {
        *out = SysAllocString(name ? name : u"");
        return S_OK;
    }
    HRESULT put_Name(BSTR in) override
    {
        // The refusal of an empty name is what the property test uses as a failure of the callee.
        if (!in || !*in) return E_INVALIDARG;
        SysReAllocString(&name, in);
        return S_OK;
    }
    HRESULT Scale(DOUBLE value, DOUBLE* result) override
    {
        *result = value * 2;
        return S_OK;
    }
    HRESULT Count(LONG* count) override
    {
        *count = 42;
        return S_OK;
    }
    HRESULT Samples(SAFEARRAY** out) override
    {
        // Each bound is a count and then a lower bound: the first index runs from -1 to 1, the
        // second from 5 to 6.
        SAFEARRAYBOUND b[2] = {{3, -1}, {2, 5}};
        *out = SafeArrayCreate(VT_R8, 2, b);
        for (LONG j = 5; j <= 6; ++j)
            for (LONG i = -1; i <= 1; ++i) {
                LONG idx[2] = {i, j};
                // Each cell tells its own indices, so a swapped or shifted dimension shows: {1, 6}
                // holds 1 * 10 + 6 = 16.
                double v = i * 10.0 + j;
                SafeArrayPutElement(*out, idx, &v);
            }
        return S_OK;
    }
    HRESULT Child(ISampleChild** out) override
    {
        // The reference handed out belongs to the caller, whose VariantClear gives it back.
        child.AddRef();
        *out = &child;
        return S_OK;
    }
    HRESULT Mixed(SHORT s, FLOAT f, VARIANT_BOOL b, BOOL flag, OLE_COLOR c, SampleColor colour, Volts v, VARIANT* any,
                  IUnknown* unk, IDispatch* disp, SAFEARRAY* names) override
    {
        seen = {std::to_string(s), std::to_string(f), std::to_string(b), std::to_string(flag), std::to_string(c),
                std::to_string(colour), std::to_string(v), unk ? "unk" : "no unk", disp ? "disp" : "no disp"};
        if (names) {
            LONG lo, hi;
            SafeArrayGetLBound(names, 1, &lo);
            SafeArrayGetUBound(names, 1, &hi);
            for (LONG i = lo; i <= hi; ++i) {
                BSTR e;
                SafeArrayGetElement(names, &i, &e);
                // The element came out as a BSTR of its own, which take() frees.
                seen.push_back(take(e));
            }
        }
        VariantClear(&anyIn);
        // Must come before the change below, or anyIn would show the altered text and not what
        // arrived.
        VariantCopy(&anyIn, any);
        // The callee changes a text it is given.
        if (any->vt == VT_BSTR) {
            // The new text is built before VariantClear frees the old one it is read from.
            std::string t = win32::ansiFromBstr(any->bstrVal) + "!";
            VariantClear(any);
            any->vt = VT_BSTR;
            any->bstrVal = win32::bstrFromAnsi(t);
        }
        return S_OK;
    }
    HRESULT _NewEnum(IUnknown** e) override { return *e = nullptr, E_NOTIMPL; }
    HRESULT Unnumbered() override { return E_FAIL; }
};

class InvokeTest : public TempRegistry {
protected:
    void SetUp() override
    {
        // First, so that the type library is loaded with the registry already pointing at the
        // test's own folder.
        TempRegistry::SetUp();
        ITypeLib* lib = nullptr;
        ASSERT_EQ(LoadTypeLib(win32::widen(SAMPLE_TLB).c_str(), &lib), S_OK);
        ASSERT_EQ(lib->GetTypeInfoOfGuid(IID_ISample, &ti_), S_OK);
        // The tests go on using ti_ after this, so a type info has to stay usable on its own
        // reference alone.
        lib->Release();
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed, and ti_ is then still null.
        if (ti_) ti_->Release();
        TempRegistry::TearDown();
    }
    // Arguments in call order (reversed into DISPPARAMS here).
    HRESULT call(MEMBERID id, WORD flags, std::vector<VARIANT> args, VARIANT* result, UINT* argErr = nullptr)
    {
        // DISPPARAMS keeps the last argument first, so an index returned in argErr counts from the
        // end of the call.
        std::vector<VARIANT> rev(args.rbegin(), args.rend());
        DISPPARAMS dp{rev.data(), nullptr, static_cast<UINT>(rev.size()), 0};
        // A property put must pass its new value as an argument named DISPID_PROPERTYPUT; the
        // value is the last argument, hence the first in rev.
        DISPID put = DISPID_PROPERTYPUT;
        if (flags & DISPATCH_PROPERTYPUT) {
            dp.rgdispidNamedArgs = &put;
            dp.cNamedArgs = 1;
        }
        HRESULT hr = ti_->Invoke(static_cast<ISample*>(&obj_), id, flags, &dp, result, nullptr, argErr);
        // The call takes over what its arguments own: args and rev share the same pointers and
        // only rev is cleared, so a caller must not clear or reuse them. A BYREF argument only
        // loses its reference; the variable behind it stays.
        for (VARIANT& v : rev) VariantClear(&v);
        return hr;
    }
    static VARIANT r8(double d)
    {
        VARIANT v{};
        v.vt = VT_R8;
        v.dblVal = d;
        return v;
    }
    static VARIANT text(const char* s)
    {
        VARIANT v{};
        v.vt = VT_BSTR;
        v.bstrVal = win32::bstrFromAnsi(s);
        return v;
    }
    // Borrows target, which has to outlive the call and is still the caller's to clear.
    static VARIANT byref(VARIANT* target)
    {
        VARIANT v{};
        v.vt = VT_BYREF | VT_VARIANT;
        v.pvarVal = target;
        return v;
    }

    ITypeInfo* ti_ = nullptr;
    // Destroyed with the fixture, whatever its count says; each test gets a new one with refs at
    // 1.
    Sample obj_;
};

TEST_F(InvokeTest, InDoubleGivesRetvalDoubleAndTextIsConverted)
{
    VARIANT result{};
    ASSERT_EQ(call(2, DISPATCH_METHOD, {r8(2.25)}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_R8);
    EXPECT_EQ(result.dblVal, 4.5);
    ASSERT_EQ(call(2, DISPATCH_METHOD, {text(" 1.5 ")}, &result), S_OK);
    EXPECT_EQ(result.dblVal, 3.0);
    // 99 is no index the call could give, so the 0 below proves that argErr was written.
    UINT argErr = 99;
    EXPECT_EQ(call(2, DISPATCH_METHOD, {text("abc")}, &result, &argErr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u);
    EXPECT_EQ(result.dblVal, 3.0) << "the result stays as it was";
}

TEST_F(InvokeTest, OutLongReachesAnUnsetVariableAndATypedReference)
{
    VARIANT unset{};
    VARIANT result{};
    ASSERT_EQ(call(3, DISPATCH_METHOD, {byref(&unset)}, &result), S_OK);
    // An empty variable takes the declared type of the parameter along with the value.
    EXPECT_EQ(unset.vt, VT_I4);
    EXPECT_EQ(unset.lVal, 42);
    // The parameter is a plain [out], not a [retval], so the result has nothing to carry.
    EXPECT_EQ(result.vt, VT_EMPTY);

    LONG cell = 0;
    VARIANT ref{};
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &cell;
    ASSERT_EQ(call(3, DISPATCH_METHOD, {ref}, nullptr), S_OK);
    EXPECT_EQ(cell, 42);

    // A reference of another type is converted back into its own type.
    double d = 0;
    VARIANT dref{};
    dref.vt = VT_BYREF | VT_R8;
    dref.pdblVal = &d;
    ASSERT_EQ(call(3, DISPATCH_METHOD, {dref}, nullptr), S_OK);
    EXPECT_EQ(d, 42.0);

    UINT argErr = 99;
    // A plain value gives the callee nowhere to write, so an [out] parameter refuses it even
    // though the type fits.
    VARIANT byValue{};
    byValue.vt = VT_I4;
    EXPECT_EQ(call(3, DISPATCH_METHOD, {byValue}, nullptr, &argErr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u);
}

TEST_F(InvokeTest, RetvalArrayKeepsEveryDimensionsBounds)
{
    VARIANT result{};
    ASSERT_EQ(call(4, DISPATCH_METHOD, {}, &result), S_OK);
    // Fatal on a mismatch, since parray below is only valid for an array.
    ASSERT_EQ(result.vt, VT_ARRAY | VT_R8);
    SAFEARRAY* a = result.parray;
    ASSERT_EQ(SafeArrayGetDim(a), 2u);
    LONG lo1, hi1, lo2, hi2;
    SafeArrayGetLBound(a, 1, &lo1);
    SafeArrayGetUBound(a, 1, &hi1);
    SafeArrayGetLBound(a, 2, &lo2);
    SafeArrayGetUBound(a, 2, &hi2);
    EXPECT_EQ(lo1, -1);
    EXPECT_EQ(hi1, 1);
    EXPECT_EQ(lo2, 5);
    EXPECT_EQ(hi2, 6);
    LONG idx[2] = {1, 6};
    double v;
    ASSERT_EQ(SafeArrayGetElement(a, idx, &v), S_OK);
    EXPECT_EQ(v, 16.0);
    VariantClear(&result);
}

TEST_F(InvokeTest, ReturnedInterfaceIsCountedAndCallable)
{
    VARIANT result{};
    ASSERT_EQ(call(5, DISPATCH_METHOD, {}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_UNKNOWN);
    ASSERT_EQ(result.punkVal, static_cast<IUnknown*>(&obj_.child));
    // One reference is the object's own from the start, the other came from Child and now belongs
    // to result.
    EXPECT_EQ(obj_.child.refs, 2u);
    LONG value = 0;
    static_cast<ISampleChild*>(result.punkVal)->Value(&value);
    EXPECT_EQ(value, 77);
    VariantClear(&result);
    EXPECT_EQ(obj_.child.refs, 1u);
}

TEST_F(InvokeTest, PropertiesPutAndGetAndTheCalleesFailurePassesThrough)
{
    VARIANT result{};
    ASSERT_EQ(call(1, DISPATCH_PROPERTYPUT, {text("probe \xB5")}, nullptr), S_OK);
    ASSERT_EQ(call(1, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    // "probe " fills indices 0 to 5, so the byte 0xB5 has to become the single unit U+00B5 at
    // index 6.
    EXPECT_EQ(result.bstrVal[6], u'\u00B5');
    EXPECT_EQ(win32::ansiFromBstr(result.bstrVal), "probe \xB5");
    VariantClear(&result);
    // The callee's failure is an exception of the call with its HRESULT.
    VARIANT arg = text("");
    // Invoke is called directly here because call() passes no EXCEPINFO to look into.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS dp{&arg, &put, 1, 1};
    EXCEPINFO excep;
    EXPECT_EQ(ti_->Invoke(static_cast<ISample*>(&obj_), 1, DISPATCH_PROPERTYPUT, &dp, nullptr, &excep, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, E_INVALIDARG);
    EXPECT_EQ(excep.bstrDescription, nullptr) << "no error object was set";
    VariantClear(&arg);
    // Without an EXCEPINFO to fill, a failing callee is still reported as DISP_E_EXCEPTION.
    EXPECT_EQ(call(0x60020008, DISPATCH_METHOD, {}, nullptr), DISP_E_EXCEPTION);
}

TEST_F(InvokeTest, CallsThatCannotBeMadeAreRefused)
{
    VARIANT result{};
    EXPECT_EQ(call(2, DISPATCH_METHOD, {}, &result), DISP_E_PARAMNOTOPTIONAL);
    // Scale takes one value: none at all is a missing argument, a second one a wrong count.
    EXPECT_EQ(call(2, DISPATCH_METHOD, {r8(1), r8(2)}, &result), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(call(999, DISPATCH_METHOD, {}, &result), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(call(1, DISPATCH_METHOD, {}, &result), DISP_E_MEMBERNOTFOUND) << "Name is a property";
    VARIANT arg = r8(1);
    // Outside a property put, naming even one argument is refused, though its count and type would
    // fit.
    DISPID named = 0;
    DISPPARAMS dp{&arg, &named, 1, 1};
    EXPECT_EQ(ti_->Invoke(static_cast<ISample*>(&obj_), 2, DISPATCH_METHOD, &dp, &result, nullptr, nullptr),
              DISP_E_NONAMEDARGS);
    // A member of the base interface is reached at its own slot.
    ASSERT_EQ(call(0x60000001, DISPATCH_METHOD, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_UI4);
    // AddRef raised refs from 1 to 2; having no [retval], it gives its own ULONG return value as
    // the result.
    EXPECT_EQ(result.ulVal, 2u);
}

// The round trips through Invoke: each value reaches the callee exactly, and a
// VARIANT passed by reference is changed where the caller keeps it.
TEST_F(InvokeTest, ValuesRoundTripIntoTheCalleeAndBack)
{
    // Builds a new list for each call, because call() clears what it is given. Most types differ
    // from the declared ones on purpose, so that Invoke has to convert them.
    auto mixedArgs = [](VARIANT* any, SAFEARRAY* names) {
        std::vector<VARIANT> a(11);
        a[0].vt = VT_I4, a[0].lVal = -7;                  // short
        a[1] = r8(0.5);                                    // float
        a[2].vt = VT_BOOL, a[2].boolVal = VARIANT_TRUE;   // VARIANT_BOOL
        a[3] = text("1");                                  // BOOL (a long)
        a[4].vt = VT_UI4, a[4].ulVal = 0xFFFFFFu;         // OLE_COLOR
        a[5].vt = VT_I2, a[5].iVal = scBlue;              // enum
        a[6] = text("2.5");                                // Volts, a double
        a[7] = byref(any);                                 // [in, out] VARIANT*
        // An empty VARIANT reaches an interface parameter as a null pointer, seen as "no unk" and
        // "no disp".
        a[8].vt = VT_EMPTY;                                // IUnknown*
        a[9].vt = VT_EMPTY;                                // IDispatch*
        a[10].vt = VT_ARRAY | VT_BSTR;
        // Each list gets its own array, so names outlives the calls and is destroyed once at the
        // end.
        SafeArrayCopy(names, &a[10].parray);
        return a;
    };
    SAFEARRAY* names = SafeArrayCreateVector(VT_BSTR, 0, 3);
    const char* words[] = {"one", "\xB5", "three"};
    for (LONG i = 0; i < 3; ++i) {
        BSTR s = win32::bstrFromAnsi(words[i]);
        // A BSTR is passed as itself, not by address, and the array stores a copy, so s is still
        // ours to free.
        SafeArrayPutElement(names, &i, s);
        SysFreeString(s);
    }

    VARIANT caller{};
    caller.vt = VT_BSTR;
    caller.bstrVal = win32::bstrFromAnsi("abc");
    ASSERT_EQ(call(6, DISPATCH_METHOD, mixedArgs(&caller, names), nullptr), S_OK);
    // VARIANT_TRUE arrives as -1 while the BOOL made from "1" stays 1; 0xFFFFFF is 16777215 in
    // decimal.
    EXPECT_EQ(obj_.seen, (std::vector<std::string>{"-7", "0.500000", "-1", "1", "16777215", "16", "2.500000",
                                                    "no unk", "no disp", "one", "\xB5", "three"}));
    ASSERT_EQ(caller.vt, VT_BSTR);
    EXPECT_EQ(win32::ansiFromBstr(caller.bstrVal), "abc!");
    VariantClear(&caller);

    struct {
        ULONG hi;
        ULONGLONG lo;
        // The values need more than 32 bits, all 64 low bits, and Hi32 with a sign. Passing the
        // last two through a double would lose digits: 7 * 2^64 + 1 does not fit its 53 bits.
        BYTE sign;
    } decimals[] = {{0, (1ull << 40) + 3, 0}, {0, ~0ull, 0}, {7, 1, DECIMAL_NEG}};
    for (auto& d : decimals) {
        VARIANT dec{};
        dec.decVal.Hi32 = d.hi;
        dec.decVal.Lo64 = d.lo;
        dec.decVal.sign = d.sign;
        // The type shares its storage with the reserved first word of the DECIMAL, so setting it
        // leaves the number alone.
        dec.vt = VT_DECIMAL;
        ASSERT_EQ(call(6, DISPATCH_METHOD, mixedArgs(&dec, names), nullptr), S_OK);
        ASSERT_EQ(obj_.anyIn.vt, VT_DECIMAL);
        EXPECT_EQ(obj_.anyIn.decVal.Lo64, d.lo);
        EXPECT_EQ(obj_.anyIn.decVal.Hi32, d.hi);
        EXPECT_EQ(obj_.anyIn.decVal.sign, d.sign);
        // Mixed changes only texts, so a decimal has to come back to the caller just as it was
        // sent.
        EXPECT_EQ(dec.vt, VT_DECIMAL);
        EXPECT_EQ(dec.decVal.Lo64, d.lo);
    }
    UINT argErr = 99;
    std::vector<VARIANT> bad = mixedArgs(&caller, names);
    // Frees the text "2.5" before its slot is overwritten; call() would no longer see it.
    VariantClear(&bad[6]);
    bad[6] = text("volts");
    EXPECT_EQ(call(6, DISPATCH_METHOD, bad, nullptr, &argErr), DISP_E_TYPEMISMATCH);
    // Eleven arguments, the bad one at index 6 in call order: 11 - 1 - 6 = 4.
    EXPECT_EQ(argErr, 4u) << "counted from the last argument";
    SafeArrayDestroy(names);
}

}  // namespace
