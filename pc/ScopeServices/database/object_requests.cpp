// The methods that forward one request to the instrument, the link state, the
// redirection slots, shutdown and the version.
#include "isdb_params.h"
#include "link_proxy.h"
#include "user/message.h"

// The platform's GDI names GetObject GetObjectA; the link proxy was declared
// under that name, the COM method under its own.
#undef GetObject

using namespace osv;

HRESULT CISDBParams::BeginISDBBatchTransaction(LONG session)
{
    if (!findSession(session)) return reportError(IDS_INVALID_SESSION);
    return link_ ? link_->BeginBatch() : E_FAIL;
}

HRESULT CISDBParams::AbortISDBBatchTransaction(LONG session)
{
    if (!findSession(session)) return reportError(IDS_INVALID_SESSION);
    return link_ ? link_->AbortBatch() : E_FAIL;
}

HRESULT CISDBParams::CommitISDBBatchTransaction(LONG session)
{
    if (!findSession(session)) return reportError(IDS_INVALID_SESSION);
    return link_ ? link_->CommitBatch() : E_FAIL;
}

HRESULT CISDBParams::SetRedirectionEx(LONG, ISDBPARAM_TYPE redirectID, ISDBPARAM_TYPE setID, LONG setIndex,
                                      ISDBPARAM_TYPE getID, LONG getIndex)
{
    redirections_.Assign(redirectID, setID, setIndex, getID, getIndex);
    return S_OK;
}

HRESULT CISDBParams::GetRedirectionEx(LONG, ISDBPARAM_TYPE redirectID, ISDBPARAM_TYPE* setID, LONG* setIndex,
                                      ISDBPARAM_TYPE* getID, LONG* getIndex)
{
    if (redirectID < 1 || redirectID > 9) return S_OK;
    const RedirectionSlot& s = redirections_.Slot(redirectID);
    if (setID) *setID = static_cast<ISDBPARAM_TYPE>(s.setId);
    if (setIndex) *setIndex = s.setIndex;
    if (getID) *getID = static_cast<ISDBPARAM_TYPE>(s.getId);
    if (getIndex) *getIndex = s.getIndex;
    return S_OK;
}

HRESULT CISDBParams::get_IsConnected(LONG* pVal)
{
    if (!pVal) return reportError(IDS_INVALID_ARG_POINTER);
    *pVal = link_ && link_->IsLinkUp() ? 1 : 0;
    return S_OK;
}

HRESULT CISDBParams::AreaSelect(LONG session, LONG left, LONG top, LONG right, LONG bottom, LONG opType)
{
    if (!link_) return E_FAIL;
    try {
        RECT area{left, top, right, bottom};
        link_->AreaSelect(static_cast<uint32_t>(session), area, static_cast<uint32_t>(opType));
    } catch (...) {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CISDBParams::SetObject(LONG session, LONG x, LONG y)
{
    if (!link_) return E_FAIL;
    try {
        link_->SetObject(static_cast<uint32_t>(session), POINT{x, y});
    } catch (...) {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CISDBParams::ReleaseObject(LONG session)
{
    if (!link_) return E_FAIL;
    try {
        link_->ReleaseObject(static_cast<uint32_t>(session));
    } catch (...) {
        return E_FAIL;
    }
    return S_OK;
}

namespace {

// The object's outline as x0, y0, x1, y1, ...
HRESULT outline(const CArray<CPoint>& points, VARIANT* polylines)
{
    const ULONG n = static_cast<ULONG>(points.GetSize()) * 2;
    SAFEARRAY* sa = SafeArrayCreateVector(VT_I4, 0, n);
    if (!sa) return E_OUTOFMEMORY;
    LONG* data = nullptr;
    if (FAILED(SafeArrayAccessData(sa, reinterpret_cast<void**>(&data)))) {
        SafeArrayDestroy(sa);
        return E_OUTOFMEMORY;
    }
    for (INT_PTR k = 0; k < points.GetSize(); ++k) {
        data[2 * k] = points[k].x;
        data[2 * k + 1] = points[k].y;
    }
    SafeArrayUnaccessData(sa);
    VariantClear(polylines);
    polylines->vt = VT_ARRAY | VT_I4;
    polylines->parray = sa;
    return S_OK;
}

}  // namespace

HRESULT CISDBParams::GetObject(LONG session, LONG x, LONG y, VARIANT* polylines, LONG* bLeft, LONG* bTop,
                               LONG* bRight, LONG* bBottom, LONG* updateRate, LONG* direction, LONG* retval)
{
    if (!link_ || !polylines || !bLeft || !bTop || !bRight || !bBottom || !updateRate || !direction || !retval)
        return E_FAIL;
    try {
        LinkObjectInfo info;
        CArray<CPoint> points;
        *retval = link_->GetObjectA(static_cast<uint32_t>(session), POINT{x, y}, info, points);
        // This form reads the reply's first value as the direction.
        *direction = info.updateRate;
        *updateRate = info.direction;
        *bLeft = info.left;
        *bTop = info.top;
        *bRight = info.right;
        *bBottom = info.bottom;
        return outline(points, polylines);
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CISDBParams::GetObjectEx(LONG session, LONG x, LONG y, VARIANT* polylines, LONG* bLeft, LONG* bTop,
                                 LONG* bRight, LONG* bBottom, LONG* updateRate, LONG* direction, LONG* bAssignKnobs,
                                 LONG* setParamMPK1, LONG* getParamMPK1, LONG* setParamMPK2, LONG* getParamMPK2,
                                 LONG* indexMPK, LONG* retval)
{
    if (!link_ || !polylines || !bLeft || !bTop || !bRight || !bBottom || !updateRate || !direction || !bAssignKnobs ||
        !setParamMPK1 || !getParamMPK1 || !setParamMPK2 || !getParamMPK2 || !indexMPK || !retval)
        return E_FAIL;
    try {
        LinkObjectInfo info;
        CArray<CPoint> points;
        *retval = link_->GetObjectA(static_cast<uint32_t>(session), POINT{x, y}, info, points);
        *updateRate = info.updateRate;
        *direction = info.direction;
        *bLeft = info.left;
        *bTop = info.top;
        *bRight = info.right;
        *bBottom = info.bottom;
        *bAssignKnobs = info.assignKnobs;
        *indexMPK = info.knobIndex;
        *setParamMPK1 = info.knob1SetId;
        *getParamMPK1 = info.knob1GetId;
        *setParamMPK2 = info.knob2SetId;
        *getParamMPK2 = info.knob2GetId;
        return outline(points, polylines);
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CISDBParams::Shutdown(LONG* retval)
{
    LONG sent = 0;
    try {
        sent = link_ ? link_->SendShutdown() : 0;
    } catch (...) {
        sent = 0;
    }
    if (retval) *retval = sent;
    static const UINT shutdownMessage = RegisterWindowMessageA("Osv_SHUTDOWN");
    PostThreadMessageA(_pModule->dwThreadID, shutdownMessage, 0, 0);
    return S_OK;
}

HRESULT CISDBParams::GetScopeVersion(BSTR* Version)
{
    if (!Version) return reportError(IDS_INVALID_ARG_POINTER);
    *Version = CComBSTR("1.1.0").Detach();
    return S_OK;
}

HRESULT CISDBParams::GetScopeModel(LONG*, LONG*) { return E_NOTIMPL; }
