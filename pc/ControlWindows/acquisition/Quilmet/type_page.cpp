// The per-type pages' shared drawing and binding helpers.
#include "type_page.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "scope_server.h"
#include "server_list.h"

// Gives the per-type trigger pages their common tools: bindings made on the frame's host, a test
// whether the instrument knows a parameter, and lines drawn between dialog items. A page asks
// Defined first and hands the widgets that fail to Unbind. Leader and Segment draw with the pen
// the caller has selected, and InvalidateSpan requests the repaint in which a page draws them
// again.
std::unique_ptr<CParamBinding> CTypePage::Bind(const char* name) const
{
    return std::make_unique<CParamBinding>(name, m_frame.HostName());
}

bool CTypePage::Defined(const char* name) const
{
    CScopeServer* server = GetScopeServer(m_frame.HostName());
    // Without a server for the host every name counts as undefined, as does an id of 0.
    return server && server->GetID(name) != 0;
}

void CTypePage::Unbind(std::initializer_list<UINT> ids, const char* what, bool& said)
{
    for (UINT id : ids) {
        PutWidgetString(id, "SetParamID", "");
        PutWidgetString(id, "GetParamID", "");
        PutWidgetString(id, "SetBuddyParamID", "");
        PutWidgetString(id, "GetBuddyParamID", "");
        if (HWND w = ::GetDlgItem(m_hWnd, static_cast<int>(id))) ::EnableWindow(w, FALSE);
    }
    if (!said) {
        said = true;
        std::fprintf(stderr, "Quilmet: the instrument has no parameters for %s; those widgets stay disabled\n", what);
    }
}

void CTypePage::Leader(CDC& dc, UINT anchorId, UINT targetId)
{
    const RECT anchor = ItemRect(anchorId), target = ItemRect(targetId);
    const int m = anchor.left + (target.left - anchor.left) / 2;
    // For a target from 100 to 121 the line arrives at 100 + 13 = 113, the fraction being cut off.
    const int t = target.top + static_cast<int>(static_cast<float>(target.bottom - target.top) * 0.65f);
    dc.MoveTo(anchor.left, anchor.top);
    dc.LineTo(m, anchor.top);
    dc.LineTo(m, t);
    dc.LineTo(target.left, t);
}

void CTypePage::Segment(CDC& dc, UINT id)
{
    const RECT r = ItemRect(id);
    if (r.right - r.left > r.bottom - r.top) {
        const int y = r.top + (r.bottom - r.top) / 2;
        dc.MoveTo(r.left, y);
        dc.LineTo(r.right, y);
    } else {
        const int x = r.left + (r.right - r.left) / 2;
        dc.MoveTo(x, r.top - 1);
        dc.LineTo(x, r.bottom + 2);
    }
}

void CTypePage::InvalidateSpan(std::initializer_list<UINT> ids)
{
    // Starts inside out so that the first item sets all four edges; an empty list leaves it that
    // way and returns below with nothing invalidated.
    RECT span{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (UINT id : ids) {
        const RECT r = ItemRect(id);
        span.left = std::min(span.left, r.left);
        span.top = std::min(span.top, r.top);
        span.right = std::max(span.right, r.right);
        span.bottom = std::max(span.bottom, r.bottom);
    }
    if (span.left > span.right) return;
    // The lines' pen and the segments' overhang reach a little past the items.
    ::InflateRect(&span, 3, 3);
    ::InvalidateRect(m_hWnd, &span, TRUE);
}

long CTypePage::LongOf(const VARIANT& value)
{
    VARIANT v;
    VariantInit(&v);
    // A value that cannot be converted reads as -1.
    if (FAILED(VariantChangeType(&v, &value, 0, VT_I4))) return -1;
    return v.lVal;
}
