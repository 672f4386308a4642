// Typed members reached by VARIANT: the argument and result conversions that the
// dispatch maps of controls and the event sink maps of containers share. A
// parameter list is a string of VTS_ bytes, a type with 0x40 passed by reference.
#pragma once

#include <string>
#include <tuple>
#include <utility>

#include "com/dispatch.h"
#include "com/oleauto.h"
#include "mfc/string.h"
#include "base/text.h"

#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_COLOR "\x03"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_SCODE "\x0A"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UNKNOWN "\x0D"
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
#define VTS_PR8 "\x45"
#define VTS_PBSTR "\x48"
#define VTS_PBOOL "\x4B"
#define VTS_PVARIANT "\x4C"

using OLE_COLOR = DWORD;
using LPFONTDISP = IDispatch*;

namespace win32::activex {

inline VARTYPE vtOfByte(BYTE b) { return (b & 0x40) ? static_cast<VARTYPE>((b & 0x3F) | VT_BYREF) : b; }

// One argument after coercion: the VARIANT and, for text, its code-page copy.
struct Arg {
    VARIANT v{};
    std::string text;
    CString cstr;
    Arg() { VariantInit(&v); }
    ~Arg()
    {
        // What a reference points to is the caller's.
        if (!(v.vt & VT_BYREF)) VariantClear(&v);
    }
    Arg(const Arg&) = delete;
    Arg& operator=(const Arg&) = delete;
};

// Coerces src (an argument as the caller gave it) to vt into a; a by-reference
// type keeps the caller's reference. False: the types do not meet.
inline bool coerce(const VARIANT& src, VARTYPE vt, Arg& a)
{
    if (vt == (VT_VARIANT | VT_BYREF)) {
        // A VARIANT* parameter: the caller's reference itself, or (an argument
        // given by value, such as a missing optional one) a copy the member may read.
        if (src.vt == (VT_VARIANT | VT_BYREF)) {
            if (!src.pvarVal) return false;
            a.v = src;
            return true;
        }
        return SUCCEEDED(VariantCopy(&a.v, &src));
    }
    if (vt & VT_BYREF) {
        const VARIANT* from = &src;
        if (src.vt == (VT_VARIANT | VT_BYREF) && src.pvarVal) from = src.pvarVal;
        if (from->vt != vt) return false;
        a.v = *from;  // a shallow copy: the reference stays the caller's
        return true;
    }
    if (vt == VT_VARIANT) return SUCCEEDED(VariantCopyInd(&a.v, &src));
    VARIANT tmp;
    VariantInit(&tmp);
    if (FAILED(VariantCopyInd(&tmp, &src))) return false;
    HRESULT hr = VariantChangeType(&a.v, &tmp, 0, vt);
    VariantClear(&tmp);
    if (SUCCEEDED(hr) && vt == VT_BSTR) {
        a.text = win32::ansiFromBstr(a.v.bstrVal);
        a.cstr = a.text.c_str();
    }
    return SUCCEEDED(hr);
}

inline void releaseRef(Arg& a)
{
    if (a.v.vt & VT_BYREF) a.v.vt = VT_EMPTY;  // not ours to clear
}

template <class T>
struct ArgOf;
template <>
struct ArgOf<short> {
    static short get(Arg& a) { return a.v.iVal; }
};
template <>
struct ArgOf<LONG> {  // also BOOL and OLE_COLOR-as-long
    static LONG get(Arg& a)
    {
        if (a.v.vt == VT_BOOL) return a.v.boolVal ? 1 : 0;
        if (a.v.vt == VT_I2) return a.v.iVal;
        return a.v.lVal;
    }
};
template <>
struct ArgOf<DWORD> {
    static DWORD get(Arg& a) { return static_cast<DWORD>(a.v.lVal); }
};
template <>
struct ArgOf<double> {
    static double get(Arg& a) { return a.v.vt == VT_R4 ? a.v.fltVal : a.v.dblVal; }
};
template <>
struct ArgOf<float> {
    static float get(Arg& a) { return a.v.fltVal; }
};
template <>
struct ArgOf<LPCSTR> {
    static LPCSTR get(Arg& a) { return a.text.c_str(); }
};
template <>
struct ArgOf<const CString&> {
    static const CString& get(Arg& a) { return a.cstr; }
};
template <>
struct ArgOf<CString> {
    static CString get(Arg& a) { return a.cstr; }
};
template <>
struct ArgOf<BSTR*> {
    static BSTR* get(Arg& a) { return a.v.pbstrVal; }
};
template <>
struct ArgOf<LONG*> {
    static LONG* get(Arg& a) { return a.v.plVal; }
};
template <>
struct ArgOf<short*> {
    static short* get(Arg& a) { return a.v.piVal; }
};
template <>
struct ArgOf<IDispatch*> {
    static IDispatch* get(Arg& a) { return a.v.vt == VT_DISPATCH ? a.v.pdispVal : nullptr; }
};
template <>
struct ArgOf<const VARIANT&> {
    static const VARIANT& get(Arg& a) { return a.v; }
};
template <>
struct ArgOf<VARIANT> {  // a const VARIANT& parameter, decayed
    static const VARIANT& get(Arg& a) { return a.v; }
};
template <>
struct ArgOf<VARIANT*> {
    static VARIANT* get(Arg& a) { return a.v.vt == (VT_VARIANT | VT_BYREF) ? a.v.pvarVal : &a.v; }
};

// A member's result as a VARIANT of vt.
inline void natural(VARIANT& out, LONG v) { out.vt = VT_I4; out.lVal = v; }
inline void natural(VARIANT& out, DWORD v) { out.vt = VT_I4; out.lVal = static_cast<LONG>(v); }
inline void natural(VARIANT& out, short v) { out.vt = VT_I2; out.iVal = v; }
inline void natural(VARIANT& out, double v) { out.vt = VT_R8; out.dblVal = v; }
inline void natural(VARIANT& out, float v) { out.vt = VT_R4; out.fltVal = v; }
inline void natural(VARIANT& out, const CString& v) { out.vt = VT_BSTR; out.bstrVal = win32::bstrFromAnsi(static_cast<LPCSTR>(v)); }
inline void natural(VARIANT& out, BSTR v) { out.vt = VT_BSTR; out.bstrVal = v; }  // takes it over
inline void natural(VARIANT& out, IDispatch* v) { out.vt = VT_DISPATCH; out.pdispVal = v; }  // takes the reference
inline void natural(VARIANT& out, const VARIANT& v) { VariantCopy(&out, &v); }

template <class R>
void storeResult(const R& r, VARTYPE vt, VARIANT* out)
{
    VARIANT v;
    VariantInit(&v);
    natural(v, r);
    if (!out) {
        VariantClear(&v);
        return;
    }
    VariantInit(out);
    if (vt == VT_EMPTY || vt == VT_VARIANT || v.vt == vt || FAILED(VariantChangeType(out, &v, 0, vt)))
        *out = v;
    else
        VariantClear(&v);
}

template <class T>
using Plain = std::conditional_t<std::is_same_v<std::decay_t<T>, CString>, T, std::decay_t<T>>;

// Calls obj.*fn with args[0..] (already coerced) and stores the result.
template <class C, class R, class... A, std::size_t... I>
void callWith(C& obj, R (C::*fn)(A...), Arg* args, VARTYPE vtRet, VARIANT* out, std::index_sequence<I...>)
{
    if constexpr (std::is_void_v<R>) {
        (obj.*fn)(ArgOf<Plain<A>>::get(args[I])...);
        if (out) VariantInit(out);
    } else {
        R r = (obj.*fn)(ArgOf<Plain<A>>::get(args[I])...);
        storeResult(r, vtRet, out);
        // a VARIANT returned by value is the caller's: stored as a copy, released here
        if constexpr (std::is_same_v<R, VARIANT>) VariantClear(&r);
    }
}

template <class F>
struct Arity;
template <class C, class R, class... A>
struct Arity<R (C::*)(A...)> {
    using Class = C;
    static constexpr std::size_t count = sizeof...(A);
};

}  // namespace win32::activex
