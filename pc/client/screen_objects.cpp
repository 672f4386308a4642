// CScopeServer: picking screen objects on the local host, and the measurement
// status texts from the library's own copy of the table.
#include "scope_server.h"

#include <cstdint>

namespace {

// Sends picks and area selections at screen points to the server and copies its answers into the
// caller's variables. The server-facing methods share one pattern: test Ready(), call m_server
// with m_session, turn a failed HRESULT into a _com_error and give that to HandleCOMException,
// while other exceptions end silently. The two lookups work on local copies and store them only
// after the call succeeded, so a failed call leaves the caller's values alone. Status texts come
// from a compiled-in table and need no server.
struct MeasureMessageRow {
    int16_t code;
    const char* name;
    const char* text;
};

// The same rows the services server serves.
const MeasureMessageRow kMeasureMessages[] = {
#include "measure_message_rows.inc"
};

// x, y pairs of the outline in order. A lone last integer has no partner: it is
// dropped rather than read together with whatever lies past the array.
void readOutline(const VARIANT& v, CArray<CPoint, CPoint>& outline)
{
    // Appending can throw when memory runs out. Catching it here lets the caller go on to clear
    // the VARIANT, and the points added so far stay.
    try {
        if (v.vt != (VT_ARRAY | VT_I4) || v.parray == nullptr) return;
        LONG lower = 0, upper = -1;
        if (FAILED(SafeArrayGetLBound(v.parray, 1, &lower)) || FAILED(SafeArrayGetUBound(v.parray, 1, &upper))) return;
        // With bounds 0 to 4 the pairs are (0,1) and (2,3), and element 4 is dropped. An empty
        // array has upper below lower, so the loop does not run.
        for (LONG i = lower; i + 1 <= upper; i += 2) {
            LONG x = 0, y = 0;
            LONG second = i + 1;
            if (FAILED(SafeArrayGetElement(v.parray, &i, &x)) || FAILED(SafeArrayGetElement(v.parray, &second, &y)))
                return;
            outline.Add(CPoint(x, y));
        }
    } catch (...) {
    }
}

}  // namespace

int CScopeServer::GetObjectA(const CPoint& point, CArray<CPoint, CPoint>& outline, CRect& bounds, long& direction,
                             long& updateRate)
{
    try {
        if (!Ready()) return 0;
        VARIANT shape;
        VariantInit(&shape);
        // The locals start with the caller's values, so an output the server leaves untouched
        // comes back unchanged. They also match the LONG pointers of the interface whatever the
        // size of long.
        LONG left = bounds.left, top = bounds.top, right = bounds.right, bottom = bounds.bottom;
        LONG rate = updateRate, dir = direction, result = 0;
        // The server takes the rate before the direction, the reverse of this method's own
        // parameters.
        const HRESULT hr =
            m_server->GetObject(m_session, point.x, point.y, &shape, &left, &top, &right, &bottom, &rate, &dir, &result);
        // A plain VARIANT has no destructor and is out of reach in the catch blocks, so it must be
        // cleared before the throw.
        if (FAILED(hr)) {
            VariantClear(&shape);
            _com_issue_error(hr);
        }
        bounds.SetRect(left, top, right, bottom);
        updateRate = rate;
        direction = dir;
        // readOutline only appends, so old points have to go first. If the shape is not an array
        // of 32-bit integers, the outline ends up empty.
        outline.RemoveAll();
        readOutline(shape, outline);
        VariantClear(&shape);
        // The server's own result passes through, so a 0 from here may be its answer as well as a
        // failure.
        return result;
    } catch (const _com_error& e) {
        HandleCOMException(e, 0);
    } catch (...) {
    }
    return 0;
}

int CScopeServer::GetObjectEx(const CPoint& point, CArray<CPoint, CPoint>& outline, CRect& bounds, long& updateRate,
                              long& direction, int& assignKnobs, long& setParamMPK1, long& getParamMPK1,
                              long& setParamMPK2, long& getParamMPK2, long& indexMPK)
{
    try {
        if (!Ready()) return 0;
        VARIANT shape;
        VariantInit(&shape);
        LONG left = bounds.left, top = bounds.top, right = bounds.right, bottom = bounds.bottom;
        LONG rate = updateRate, dir = direction, assign = assignKnobs;
        LONG set1 = setParamMPK1, get1 = getParamMPK1, set2 = setParamMPK2, get2 = getParamMPK2, index = indexMPK;
        LONG result = 0;
        // Sixteen outputs go by address, most of them LONG*, so a changed order would still
        // compile. The assignments below must follow the same names.
        const HRESULT hr = m_server->GetObjectEx(m_session, point.x, point.y, &shape, &left, &top, &right, &bottom,
                                                 &rate, &dir, &assign, &set1, &get1, &set2, &get2, &index, &result);
        if (FAILED(hr)) {
            VariantClear(&shape);
            _com_issue_error(hr);
        }
        bounds.SetRect(left, top, right, bottom);
        updateRate = rate;
        direction = dir;
        assignKnobs = static_cast<int>(assign);
        setParamMPK1 = set1;
        getParamMPK1 = get1;
        setParamMPK2 = set2;
        getParamMPK2 = get2;
        indexMPK = index;
        outline.RemoveAll();
        readOutline(shape, outline);
        VariantClear(&shape);
        return result;
    } catch (const _com_error& e) {
        HandleCOMException(e, 0);
    } catch (...) {
    }
    return 0;
}

void CScopeServer::SetObject(const CPoint& point)
{
    try {
        // When the session is not ready the call is dropped without a report, as there is no
        // result to return.
        if (Ready()) ThrowIfFailed(m_server->SetObject(m_session, point.x, point.y));
    } catch (const _com_error& e) {
        HandleCOMException(e, 0);
    } catch (...) {
    }
}

void CScopeServer::AreaSelect(const CRect& area, long mode)
{
    try {
        if (Ready()) ThrowIfFailed(m_server->AreaSelect(m_session, area.left, area.top, area.right, area.bottom, mode));
    } catch (const _com_error& e) {
        HandleCOMException(e, 0);
    } catch (...) {
    }
}

void CScopeServer::ReleaseObject()
{
    try {
        if (Ready()) ThrowIfFailed(m_server->ReleaseObject(m_session));
    } catch (const _com_error& e) {
        HandleCOMException(e, 0);
    } catch (...) {
    }
}

CString CScopeServer::GetMeasureMessage(short code)
{
    // A linear search in which the first row with the code wins, so a duplicate code further down
    // would never be found.
    for (const MeasureMessageRow& row : kMeasureMessages)
        if (row.code == code) return CString(row.text);
    return CString();
}
