// SAFEARRAY: one block holds a hidden prefix with the element type, the descriptor
// and its bounds (reversed, as the platform lays them out); the data is a second
// block. Dimension 1 varies fastest.
#include "com/oleauto.h"

#include <cstdlib>
#include <cstring>

#include "base/errors.h"
#include "variant_internal.h"

namespace {

constexpr size_t kPrefix = 16;

VARTYPE& vartypeOf(SAFEARRAY* psa)
{
    return *reinterpret_cast<VARTYPE*>(reinterpret_cast<char*>(psa) - kPrefix);
}

// Bytes per element, 0 for a type an array cannot hold.
ULONG elementSize(VARTYPE vt) { return static_cast<ULONG>(win32::com::valueSize(vt)); }

USHORT featuresOf(VARTYPE vt)
{
    switch (vt) {
    case VT_BSTR:
        return FADF_HAVEVARTYPE | FADF_BSTR;
    case VT_UNKNOWN:
        return FADF_HAVEVARTYPE | FADF_UNKNOWN;
    case VT_DISPATCH:
        return FADF_HAVEVARTYPE | FADF_DISPATCH;
    case VT_VARIANT:
        return FADF_HAVEVARTYPE | FADF_VARIANT;
    default:
        return FADF_HAVEVARTYPE;
    }
}

size_t elementCount(const SAFEARRAY* psa)
{
    size_t n = 1;
    for (USHORT i = 0; i < psa->cDims; ++i) n *= psa->rgsabound[i].cElements;
    return psa->cDims ? n : 0;
}

// Releases what the elements own and zeroes them.
void clearElements(SAFEARRAY* psa)
{
    if (!psa->pvData) return;
    size_t n = elementCount(psa);
    if (psa->fFeatures & FADF_BSTR) {
        auto* p = static_cast<BSTR*>(psa->pvData);
        for (size_t i = 0; i < n; ++i) SysFreeString(p[i]);
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        auto* p = static_cast<IUnknown**>(psa->pvData);
        for (size_t i = 0; i < n; ++i)
            if (p[i]) p[i]->Release();
    } else if (psa->fFeatures & FADF_VARIANT) {
        auto* p = static_cast<VARIANT*>(psa->pvData);
        for (size_t i = 0; i < n; ++i) VariantClear(&p[i]);
    }
    std::memset(psa->pvData, 0, n * psa->cbElements);
}

SAFEARRAY* allocDescriptor(VARTYPE vt, UINT cDims)
{
    size_t bytes = kPrefix + sizeof(SAFEARRAY) + (cDims > 1 ? cDims - 1 : 0) * sizeof(SAFEARRAYBOUND);
    auto* block = static_cast<char*>(std::calloc(1, bytes));
    if (!block) return nullptr;
    auto* psa = reinterpret_cast<SAFEARRAY*>(block + kPrefix);
    vartypeOf(psa) = vt;
    psa->cDims = static_cast<USHORT>(cDims);
    psa->fFeatures = featuresOf(vt);
    psa->cbElements = elementSize(vt);
    return psa;
}

void freeDescriptor(SAFEARRAY* psa)
{
    std::free(reinterpret_cast<char*>(psa) - kPrefix);
}

// The element offset of an index vector (entry i for dimension i + 1).
HRESULT cellOffset(SAFEARRAY* psa, const LONG* idx, size_t& offset)
{
    size_t cell = 0;
    size_t stride = 1;
    for (USHORT i = 0; i < psa->cDims; ++i) {
        const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - 1 - i];
        long long rel = static_cast<long long>(idx[i]) - b.lLbound;
        if (rel < 0 || rel >= static_cast<long long>(b.cElements)) return DISP_E_BADINDEX;
        cell += static_cast<size_t>(rel) * stride;
        stride *= b.cElements;
    }
    offset = cell * psa->cbElements;
    return S_OK;
}

// Copies one element into dst (empty or zeroed storage), deeply.
HRESULT copyElement(USHORT features, ULONG size, void* dst, const void* src)
{
    if (features & FADF_BSTR) {
        BSTR s = *static_cast<const BSTR*>(src);
        BSTR copy = nullptr;
        if (s) {
            copy = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(s), SysStringByteLen(s));
            if (!copy) return E_OUTOFMEMORY;
        }
        *static_cast<BSTR*>(dst) = copy;
    } else if (features & (FADF_UNKNOWN | FADF_DISPATCH)) {
        IUnknown* p = *static_cast<IUnknown* const*>(src);
        if (p) p->AddRef();
        *static_cast<IUnknown**>(dst) = p;
    } else if (features & FADF_VARIANT) {
        VariantInit(static_cast<VARIANT*>(dst));
        return VariantCopy(static_cast<VARIANT*>(dst), static_cast<const VARIANT*>(src));
    } else {
        std::memcpy(dst, src, size);
    }
    return S_OK;
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound)
{
    if (cDims == 0 || cDims > 0xFFFF || !rgsabound || elementSize(vt) == 0) return nullptr;
    SAFEARRAY* psa = allocDescriptor(vt, cDims);
    if (!psa) return nullptr;
    size_t n = 1;
    for (UINT i = 0; i < cDims; ++i) {
        psa->rgsabound[cDims - 1 - i] = rgsabound[i];
        n *= rgsabound[i].cElements;
    }
    psa->pvData = std::calloc(n ? n : 1, psa->cbElements);
    if (!psa->pvData) {
        freeDescriptor(psa);
        return nullptr;
    }
    return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements)
{
    SAFEARRAYBOUND b{cElements, lLbound};
    return SafeArrayCreate(vt, 1, &b);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa)
{
    if (!psa) return S_OK;
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    clearElements(psa);
    std::free(psa->pvData);
    freeDescriptor(psa);
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut)
{
    if (!ppsaOut) return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (!psa) return S_OK;
    SAFEARRAY* out = allocDescriptor(vartypeOf(psa), psa->cDims);
    if (!out) return E_OUTOFMEMORY;
    std::memcpy(out->rgsabound, psa->rgsabound, psa->cDims * sizeof(SAFEARRAYBOUND));
    size_t n = elementCount(psa);
    out->pvData = std::calloc(n ? n : 1, out->cbElements);
    if (!out->pvData) {
        freeDescriptor(out);
        return E_OUTOFMEMORY;
    }
    for (size_t i = 0; i < n; ++i) {
        HRESULT hr = copyElement(out->fFeatures, out->cbElements, static_cast<char*>(out->pvData) + i * out->cbElements,
                                 static_cast<char*>(psa->pvData) + i * psa->cbElements);
        if (FAILED(hr)) {
            SafeArrayDestroy(out);
            return hr;
        }
    }
    *ppsaOut = out;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa)
{
    return psa ? psa->cDims : 0;
}

UINT SafeArrayGetElemsize(SAFEARRAY* psa)
{
    return psa ? psa->cbElements : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt)
{
    if (!psa || !pvt) return E_INVALIDARG;
    *pvt = vartypeOf(psa);
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound)
{
    if (!psa || !plLbound) return E_INVALIDARG;
    if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
    *plLbound = psa->rgsabound[psa->cDims - nDim].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound)
{
    if (!psa || !plUbound) return E_INVALIDARG;
    if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - nDim];
    *plUbound = static_cast<LONG>(static_cast<long long>(b.lLbound) + b.cElements - 1);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa)
{
    if (!psa) return E_INVALIDARG;
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa)
{
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks == 0) return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData)
{
    if (!psa || !ppvData) return E_INVALIDARG;
    ++psa->cLocks;
    *ppvData = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa)
{
    return SafeArrayUnlock(psa);
}

HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData)
{
    if (!psa || !rgIndices || !ppvData) return E_INVALIDARG;
    size_t offset;
    HRESULT hr = cellOffset(psa, rgIndices, offset);
    if (FAILED(hr)) return hr;
    *ppvData = static_cast<char*>(psa->pvData) + offset;
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
{
    if (!psa || !rgIndices || !pv) return E_INVALIDARG;
    size_t offset;
    HRESULT hr = cellOffset(psa, rgIndices, offset);
    if (FAILED(hr)) return hr;
    return copyElement(psa->fFeatures, psa->cbElements, pv, static_cast<char*>(psa->pvData) + offset);
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
{
    if (!psa || !rgIndices) return E_INVALIDARG;
    size_t offset;
    HRESULT hr = cellOffset(psa, rgIndices, offset);
    if (FAILED(hr)) return hr;
    char* cell = static_cast<char*>(psa->pvData) + offset;
    // The new value is copied first, so putting an element onto itself is safe.
    alignas(VARIANT) char fresh[sizeof(VARIANT) > sizeof(DECIMAL) ? sizeof(VARIANT) : sizeof(DECIMAL)];
    if (psa->fFeatures & FADF_BSTR) {
        // PutElement takes the characters of an OLECHAR* (a BSTR's count when it has one).
        BSTR s = static_cast<BSTR>(pv);
        BSTR copy = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
        if (s && !copy) return E_OUTOFMEMORY;
        SysFreeString(*reinterpret_cast<BSTR*>(cell));
        *reinterpret_cast<BSTR*>(cell) = copy;
        return S_OK;
    }
    if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        auto* p = static_cast<IUnknown*>(pv);
        if (p) p->AddRef();
        IUnknown*& slot = *reinterpret_cast<IUnknown**>(cell);
        if (slot) slot->Release();
        slot = p;
        return S_OK;
    }
    if (!pv) return E_INVALIDARG;
    hr = copyElement(psa->fFeatures, psa->cbElements, fresh, pv);
    if (FAILED(hr)) return hr;
    if (psa->fFeatures & FADF_VARIANT) VariantClear(reinterpret_cast<VARIANT*>(cell));
    std::memcpy(cell, fresh, psa->cbElements);
    return S_OK;
}
