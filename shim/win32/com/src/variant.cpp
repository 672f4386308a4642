// VARIANT life cycle: init, clear, deep copy.
#include "com/oleauto.h"

#include <cstring>

#include "base/errors.h"
#include "com/dispatch.h"
#include "variant_internal.h"

namespace {

// Lists the types a VARIANT may hold here, without their array and by-reference flags. valueSize
// must know the size of each one that can be read through a pointer.
bool knownBaseType(VARTYPE t)
{
    switch (t) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_BSTR:
    case VT_BOOL:
    case VT_ERROR:
    case VT_DECIMAL:
    case VT_DISPATCH:
    case VT_UNKNOWN:
    case VT_VARIANT:
        return true;
    default:
        return false;
    }
}

// Checks the type together with its flags. VT_VARIANT is accepted only with VT_BYREF or VT_ARRAY,
// since a variant can't directly contain another, and VT_EMPTY and VT_NULL only without them,
// since they have no data to point at.
bool validType(VARTYPE vt)
{
    VARTYPE base = vt & VT_TYPEMASK;
    // Refuses flag bits other than these two, such as VT_VECTOR.
    if (vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF)) return false;
    if (base == VT_VARIANT) return (vt & (VT_BYREF | VT_ARRAY)) != 0;
    if ((base == VT_EMPTY || base == VT_NULL) && (vt & (VT_BYREF | VT_ARRAY))) return false;
    return knownBaseType(base);
}

}  // namespace

void VariantInit(VARIANTARG* pvarg)
{
    if (!pvarg) return;
    // All zero bits means VT_EMPTY. The old content is not released, so this is for fresh memory
    // only.
    std::memset(pvarg, 0, sizeof(VARIANT));
}

HRESULT VariantClear(VARIANTARG* pvarg)
{
    if (!pvarg) return E_INVALIDARG;
    if (!validType(pvarg->vt)) return DISP_E_BADVARTYPE;
    // A by-reference variant doesn't own what it points at, so nothing is freed for it.
    if (!(pvarg->vt & VT_BYREF)) {
        if (pvarg->vt & VT_ARRAY) {
            HRESULT hr = SafeArrayDestroy(pvarg->parray);
            // An array that can't be destroyed, for example a locked one, leaves the variant as it
            // was.
            if (FAILED(hr)) return hr;
        } else if (pvarg->vt == VT_BSTR) {
            SysFreeString(pvarg->bstrVal);
        } else if (pvarg->vt == VT_UNKNOWN || pvarg->vt == VT_DISPATCH) {
            if (pvarg->punkVal) pvarg->punkVal->Release();
        }
    }
    std::memset(pvarg, 0, sizeof(VARIANT));
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc)
{
    if (!pvargDest || !pvargSrc) return E_INVALIDARG;
    // Without this, the clear below would release the source itself.
    if (pvargDest == pvargSrc) return S_OK;
    if (!validType(pvargSrc->vt)) return DISP_E_BADVARTYPE;
    VARIANT copy;
    // The bitwise copy already settles plain numbers and by-reference pointers; only owned data is
    // duplicated below.
    std::memcpy(&copy, pvargSrc, sizeof(VARIANT));
    if (!(copy.vt & VT_BYREF)) {
        if (copy.vt & VT_ARRAY) {
            HRESULT hr = SafeArrayCopy(pvargSrc->parray, &copy.parray);
            if (FAILED(hr)) return hr;
        } else if (copy.vt == VT_BSTR && copy.bstrVal) {
            // Copying by byte length keeps embedded nulls and an odd trailing byte.
            copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(pvargSrc->bstrVal),
                                                 SysStringByteLen(pvargSrc->bstrVal));
            if (!copy.bstrVal) return E_OUTOFMEMORY;
        } else if ((copy.vt == VT_UNKNOWN || copy.vt == VT_DISPATCH) && copy.punkVal) {
            copy.punkVal->AddRef();
        }
    }
    // The target is cleared only once the copy holds its own data or reference, so a source kept
    // alive by the target is not lost too early.
    HRESULT hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    std::memcpy(pvargDest, &copy, sizeof(VARIANT));
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc)
{
    if (!pvarDest || !pvargSrc) return E_INVALIDARG;
    if (!(pvargSrc->vt & VT_BYREF)) return VariantCopy(pvarDest, pvargSrc);
    if (!validType(pvargSrc->vt)) return E_INVALIDARG;
    VARIANT view;
    // The view borrows the data it shows and must not be cleared; VariantCopy below makes the
    // owned copy.
    if (!win32::com::derefView(*pvargSrc, view)) return E_INVALIDARG;
    VARIANT copy;
    VariantInit(&copy);
    HRESULT hr = VariantCopy(&copy, &view);
    if (FAILED(hr)) return hr;
    // When both are the same variant it is by-reference and owns nothing, so it can simply be
    // overwritten.
    if (pvarDest != pvargSrc) VariantClear(pvarDest);
    std::memcpy(pvarDest, &copy, sizeof(VARIANT));
    return S_OK;
}

namespace win32::com {

// Gives the bytes a value takes behind a by-reference pointer, or 0 for a type that can't be read
// that way.
size_t valueSize(VARTYPE base)
{
    switch (base) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_R8:
        return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(void*);
    case VT_DECIMAL:
        return sizeof(DECIMAL);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

bool derefView(const VARIANT& src, VARIANT& view)
{
    if (!(src.vt & VT_BYREF)) {
        std::memcpy(&view, &src, sizeof(VARIANT));
        return true;
    }
    if (!src.byref) return false;
    VARTYPE base = src.vt & ~VT_BYREF;
    // The inner variant may itself be by-reference, so the chain is followed to its end.
    if (base == VT_VARIANT) return derefView(*src.pvarVal, view);
    std::memset(&view, 0, sizeof(VARIANT));
    if (base & VT_ARRAY) {
        view.parray = *src.pparray;
    } else if (base == VT_DECIMAL) {
        view.decVal = *src.pdecVal;
    } else {
        size_t n = valueSize(base);
        if (n == 0) return false;
        // The members of the value union start at the same address, so copying to lVal fills
        // whichever one the type uses.
        std::memcpy(&view.lVal, src.byref, n);
    }
    // Set last because a DECIMAL overlays the whole variant, and storing decVal overwrites vt.
    view.vt = base;
    return true;
}

}  // namespace win32::com
