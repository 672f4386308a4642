// The methods that forward one request to the instrument, the link state, the
// redirection slots, shutdown and the version.
#include "isdb_params.h"
#include "link_proxy.h"
#include "server_busy.h"
#include "user/message.h"

// The platform's GDI names GetObject GetObjectA; the link proxy was declared
// under that name, the COM method under its own.
#undef GetObject

using namespace osv;

// Sets queued before a bracket was asked for go out first, so that each lands on
// the side of the bracket it was made on.
HRESULT CISDBParams::BeginISDBBatchTransaction(LONG session)
{
    // An unknown session is refused before the link or the queue is touched, so a bad number has
    // no effect on the instrument.
    if (!findSession(session)) return reportError(IDS_INVALID_SESSION);
    if (!link_) return E_FAIL;
    // Held from the first drained set to BeginBatch, so that the worker thread, which sends under
    // the same lock, cannot put a set between them. It has to be recursive because SendNext takes
    // it again on this thread.
    std::lock_guard<std::recursive_mutex> hold(linkLock_);
    // SendNext answers how many entries are left, and 0 for an empty queue too. Three waiting sets
    // that cannot be merged give 2, 1 and 0.
    while (TheSetQueue().SendNext(link_, linkLock_) > 0) {
    }
    return link_->BeginBatch();
}

// Leaves the queue alone: sets waiting in it are neither sent nor dropped here and go out with
// whichever drain comes next.
HRESULT CISDBParams::AbortISDBBatchTransaction(LONG session)
{
    if (!findSession(session)) return reportError(IDS_INVALID_SESSION);
    if (!link_) return E_FAIL;
    std::lock_guard<std::recursive_mutex> hold(linkLock_);
    return link_->AbortBatch();
}

HRESULT CISDBParams::CommitISDBBatchTransaction(LONG session)
{
    if (!findSession(session)) return reportError(IDS_INVALID_SESSION);
    if (!link_) return E_FAIL;
    std::lock_guard<std::recursive_mutex> hold(linkLock_);
    // Sets made inside the bracket may still be queued; they have to go out before the commit
    // closes it.
    while (TheSetQueue().SendNext(link_, linkLock_) > 0) {
    }
    return link_->CommitBatch();
}

// A slot outside 0 ... 9 and an assignment that changes nothing both answer S_OK without an event.
// The old value is copied first because Assign overwrites the slot; its release is announced
// before the new assignment. Slot 0 announces a release but no assignment.
HRESULT CISDBParams::SetRedirectionEx(LONG, ISDBPARAM_TYPE redirectID, ISDBPARAM_TYPE setID, LONG setIndex,
                                      ISDBPARAM_TYPE getID, LONG getIndex)
{
    const int32_t slot = static_cast<int32_t>(redirectID);
    if (slot < 0 || slot >= Redirections::kSlots) return S_OK;
    const RedirectionSlot old = redirections_.Slot(slot);
    if (!redirections_.Assign(slot, setID, setIndex, getID, getIndex)) return S_OK;
    if (old.setId != 0 || old.getId != 0) notifyRedirection(slot, old, false);
    if (slot != 0) notifyRedirection(slot, redirections_.Slot(slot), true);
    return S_OK;
}

// Only these four properties are put into the data object; its value, lists and masks stay as the
// last delivery left them. False means that nothing was fired. What the sinks answer is not passed
// on, so a failing client does not end the caller's sequence.
bool CISDBParams::fireKnobEvent(int32_t id, int32_t index, LONG flags)
{
    if (!data_) return false;
    try {
        if (FAILED(data_->put_ID(static_cast<ISDBPARAM_TYPE>(id))) || FAILED(data_->put_Index(index)) ||
            FAILED(data_->put_LocalHostName(host_)) || FAILED(data_->put_ChgdAttrFlags(flags)))
            return false;
    } catch (...) {
        return false;
    }
    CComPtr<IDispatch> dispatch;
    if (FAILED(data_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) return false;
    // Entered only once the object is filled; the scope's end leaves the busy state even when
    // FireToSinks throws.
    ServerBusyScope busy;
    FireToSinks(host_, id, index, flags, dispatch);
    return true;
}

// Fires the pair's own identifier, then the number of every slot holding the same pair. If slots 1
// and 4 both set (A, -1), assigning slot 1 fires A, 1 and 4, the slot numbers with index -1. The
// first event that cannot be prepared ends the sequence.
void CISDBParams::notifyRedirection(int32_t slot, const RedirectionSlot& value, bool assigned)
{
    const LONG flags = assigned ? (slot == 1 ? CHGDFIELDS_MPK_TOP_ASSIGN : CHGDFIELDS_MPK_BOTTOM_ASSIGN)
                                : (slot == 1 ? CHGDFIELDS_MPK_TOP_DEASSIGN : CHGDFIELDS_MPK_BOTTOM_DEASSIGN);
    // A sink may change the slots while it is called: the table compared is the
    // one of this change.
    RedirectionSlot table[Redirections::kSlots];
    // A release needs the table from before the change, since the current one no longer holds the
    // released pair in this slot.
    for (int i = 0; i < Redirections::kSlots; ++i)
        table[i] = assigned ? redirections_.Slot(i) : redirections_.PreviousSlot(i);
    auto pass = [&](int32_t id, int32_t index, bool getPair) {
        if (!fireKnobEvent(id, index, flags)) return false;
        for (int32_t i = 0; i < Redirections::kSlots; ++i) {
            const RedirectionSlot& s = table[i];
            const bool same = getPair ? (s.getId == id && s.getIndex == index) : (s.setId == id && s.setIndex == index);
            if (same && !fireKnobEvent(i, -1, flags)) return false;
        }
        return true;
    };
    if (!pass(value.setId, value.setIndex, false)) return;
    // A slot given only one identifier has it on both sides; without this return its events would
    // go out twice.
    if (value.getId == value.setId && value.getIndex == value.setIndex) return;
    pass(value.getId, value.getIndex, true);
}

HRESULT CISDBParams::GetRedirectionEx(LONG, ISDBPARAM_TYPE redirectID, ISDBPARAM_TYPE* setID, LONG* setIndex,
                                      ISDBPARAM_TYPE* getID, LONG* getIndex)
{
    // Any other number leaves the outputs as they were and still answers S_OK. Slot 0 can be
    // assigned but not read here.
    if (redirectID < 1 || redirectID > 9) return S_OK;
    const RedirectionSlot& s = redirections_.Slot(redirectID);
    if (setID) *setID = static_cast<ISDBPARAM_TYPE>(s.setId);
    if (setIndex) *setIndex = s.setIndex;
    if (getID) *getID = static_cast<ISDBPARAM_TYPE>(s.getId);
    if (getIndex) *getIndex = s.getIndex;
    return S_OK;
}

// A missing link counts as not connected, not as an error.
HRESULT CISDBParams::get_IsConnected(LONG* pVal)
{
    if (!pVal) return reportError(IDS_INVALID_ARG_POINTER);
    *pVal = link_ && link_->IsLinkUp() ? 1 : 0;
    return S_OK;
}

HRESULT CISDBParams::AreaSelect(LONG session, LONG left, LONG top, LONG right, LONG bottom, LONG opType)
{
    if (!link_) return E_FAIL;
    // Exceptions must not cross the COM boundary, so they become E_FAIL, here and in the
    // forwarding methods below.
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
    // Two elements per point: three points give six, the last point at positions 4 and 5. No
    // points give an empty array, not a failure.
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
    // Releases what the caller's variant held, so it must come in initialised. The caller owns the
    // new array from here on; on the failures above the variant keeps its old content.
    VariantClear(polylines);
    polylines->vt = VT_ARRAY | VT_I4;
    polylines->parray = sa;
    return S_OK;
}

}  // namespace

HRESULT CISDBParams::GetObject(LONG session, LONG x, LONG y, VARIANT* polylines, LONG* bLeft, LONG* bTop,
                               LONG* bRight, LONG* bBottom, LONG* updateRate, LONG* direction, LONG* retval)
{
    // Checked before the link is asked, so a null pointer costs no request and leaves the other
    // outputs unwritten.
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
        // The numbers are already written here and stay set even if the outline runs out of
        // memory.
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
    // If the link call throws, no output has been written yet, because the first write needs its
    // result.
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

// The shutdown message is posted whether or not the link took the request; a missing link or an
// exception only makes the reported count 0.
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

// Detach hands the string to the caller, who has to free it; otherwise the temporary would free it
// on leaving the statement.
HRESULT CISDBParams::GetScopeVersion(BSTR* Version)
{
    if (!Version) return reportError(IDS_INVALID_ARG_POINTER);
    *Version = CComBSTR("1.1.0").Detach();
    return S_OK;
}

HRESULT CISDBParams::GetScopeModel(LONG*, LONG*) { return E_NOTIMPL; }
