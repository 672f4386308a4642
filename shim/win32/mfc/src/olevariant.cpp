// COleVariant over the automation calls.
#include "mfc/olevariant.h"

#include <cstring>

#include "base/errors.h"
#include "com/objbase.h"

IMPLEMENT_DYNAMIC(COleException, CException)

BOOL COleException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext) *pnHelpContext = 0;
    const char* text = win32::hresultText(m_sc);
    return copyMessage(text ? text : "Unknown OLE error.", lpszError, nMaxError);
}

void AfxThrowOleException(SCODE sc)
{
    throw new COleException(sc);
}

namespace {

void check(HRESULT hr)
{
    if (FAILED(hr)) AfxThrowOleException(hr);
}

}  // namespace

COleVariant::COleVariant()
{
    VariantInit(this);
}

COleVariant::COleVariant(const VARIANT& src)
{
    VariantInit(this);
    check(VariantCopy(this, &src));
}

COleVariant::COleVariant(const COleVariant& src) : COleVariant(static_cast<const VARIANT&>(src)) {}

COleVariant::COleVariant(LPCSTR lpszSrc)
{
    VariantInit(this);
    *this = lpszSrc;
}

COleVariant::COleVariant(const CString& strSrc) : COleVariant(static_cast<LPCSTR>(strSrc)) {}

COleVariant::COleVariant(BYTE nSrc)
{
    VariantInit(this);
    vt = VT_UI1;
    bVal = nSrc;
}

COleVariant::COleVariant(short nSrc, VARTYPE vtSrc)
{
    VariantInit(this);
    if (vtSrc == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = nSrc ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        vt = VT_I2;
        iVal = nSrc;
    }
}

COleVariant::COleVariant(LONG lSrc, VARTYPE vtSrc)
{
    VariantInit(this);
    if (vtSrc == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = lSrc ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        vt = vtSrc == VT_ERROR ? VT_ERROR : VT_I4;
        lVal = lSrc;
    }
}

COleVariant::COleVariant(float fltSrc)
{
    VariantInit(this);
    vt = VT_R4;
    fltVal = fltSrc;
}

COleVariant::COleVariant(double dblSrc)
{
    VariantInit(this);
    vt = VT_R8;
    dblVal = dblSrc;
}

COleVariant::~COleVariant()
{
    VariantClear(this);
}

const COleVariant& COleVariant::operator=(const VARIANT& src)
{
    if (&src != this) check(VariantCopy(this, &src));
    return *this;
}

const COleVariant& COleVariant::operator=(const COleVariant& src)
{
    return *this = static_cast<const VARIANT&>(src);
}

const COleVariant& COleVariant::operator=(LPCSTR lpszSrc)
{
    BSTR fresh = lpszSrc ? win32::bstrFromAnsi(lpszSrc) : nullptr;
    if (lpszSrc && !fresh) AfxThrowOleException(E_OUTOFMEMORY);
    Clear();
    vt = VT_BSTR;
    bstrVal = fresh;
    return *this;
}

const COleVariant& COleVariant::operator=(LONG lSrc)
{
    Clear();
    vt = VT_I4;
    lVal = lSrc;
    return *this;
}

const COleVariant& COleVariant::operator=(double dblSrc)
{
    Clear();
    vt = VT_R8;
    dblVal = dblSrc;
    return *this;
}

bool COleVariant::operator==(const VARIANT& other) const
{
    if (vt != other.vt) return false;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_BSTR:
        return win32::bstrView(bstrVal) == win32::bstrView(other.bstrVal);
    case VT_DECIMAL:
        return std::memcmp(&decVal.scale, &other.decVal.scale, sizeof(DECIMAL) - sizeof(USHORT)) == 0;
    case VT_R4:
        return fltVal == other.fltVal;
    case VT_R8:
        return dblVal == other.dblVal;
    case VT_I1:
    case VT_UI1:
        return bVal == other.bVal;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return iVal == other.iVal;
    default:
        return (vt & VT_ARRAY) ? parray == other.parray : lVal == other.lVal && byref == other.byref;
    }
}

void COleVariant::Clear()
{
    check(VariantClear(this));
}

void COleVariant::ChangeType(VARTYPE vartype, LPVARIANT pSrc)
{
    check(VariantChangeType(this, pSrc ? pSrc : this, 0, vartype));
}

void COleVariant::Attach(VARIANT& varSrc)
{
    Clear();
    std::memcpy(static_cast<VARIANT*>(this), &varSrc, sizeof(VARIANT));
    varSrc.vt = VT_EMPTY;
}

VARIANT COleVariant::Detach()
{
    VARIANT out;
    std::memcpy(&out, static_cast<VARIANT*>(this), sizeof(VARIANT));
    vt = VT_EMPTY;
    return out;
}
