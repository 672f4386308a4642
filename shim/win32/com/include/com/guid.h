// GUIDs: the identifiers of interfaces (IID) and classes (CLSID), their text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", and the platform's own interface ids.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "base/types.h"

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPGUID = GUID*;
using LPIID = IID*;
using LPCLSID = CLSID*;
using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

inline bool IsEqualGUID(REFGUID a, REFGUID b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
#define IsEqualIID IsEqualGUID
#define IsEqualCLSID IsEqualGUID
inline bool operator==(REFGUID a, REFGUID b)
{
    return IsEqualGUID(a, b);
}

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL

// The braced text form, hexadecimal in either case; anything else gives
// CO_E_CLASSSTRING and a null GUID.
HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid);
// Writes the 38 characters and the zero; returns 39, or 0 when cchMax is too small.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);

namespace win32 {

// The braced text form in code page 1252 (ASCII), upper-case hexadecimal.
std::string guidText(REFGUID guid);
// Reads the braced text form; false for anything else.
bool parseGuid(std::string_view text, GUID& out);

}  // namespace win32

#define WIN32_STD_IID(name, d1, d2, d3) \
    inline constexpr IID name = {d1, d2, d3, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
WIN32_STD_IID(IID_IUnknown, 0x00000000, 0x0000, 0x0000)
WIN32_STD_IID(IID_IClassFactory, 0x00000001, 0x0000, 0x0000)
WIN32_STD_IID(IID_IRunnableObject, 0x00000126, 0x0000, 0x0000)
WIN32_STD_IID(IID_IMessageFilter, 0x00000016, 0x0000, 0x0000)
WIN32_STD_IID(IID_IDispatch, 0x00020400, 0x0000, 0x0000)
WIN32_STD_IID(IID_ITypeInfo, 0x00020401, 0x0000, 0x0000)
WIN32_STD_IID(IID_ITypeLib, 0x00020402, 0x0000, 0x0000)
WIN32_STD_IID(IID_ITypeInfo2, 0x00020412, 0x0000, 0x0000)
WIN32_STD_IID(LIBID_StdOle, 0x00020430, 0x0000, 0x0000)
#undef WIN32_STD_IID
inline constexpr IID IID_IErrorInfo = {0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr IID IID_ICreateErrorInfo = {0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr IID IID_ISupportErrorInfo = {0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr IID IID_IProvideClassInfo = {0xB196B283, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IConnectionPointContainer = {0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IEnumConnectionPoints = {0xB196B285, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IConnectionPoint = {0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IEnumConnections = {0xB196B287, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IProvideClassInfo2 = {0xA6BC3AC0, 0xDBAA, 0x11CE, {0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
