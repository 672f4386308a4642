#include "AreaSelector.h"

#include "MarbleckView.h"
#include "ScreenScale.h"
#include "entry_points.h"
#include "gdi/gdi.h"
#include "mfc/wnd.h"
#include "ostrivel.h"
#include "param_base.h"

namespace {

const char* const kNames[CAreaSelector::kParams] = {
    "zoomMgr_state", "zoomMgr_graticuleSplit", "histogram_displayState", "histogram_mode",
    "measMgr_gating", "zoomMgr_multiState", "zoomMgr_source",
};

const long kZoomEnums[4] = {ENUM_ZOOM1, ENUM_ZOOM2, ENUM_ZOOM3, ENUM_ZOOM4};

// The zoom-graticule items that place zoom n (row) on zoom m (column), 0 on the diagonal.
const UINT kPlaceOn[4][4] = {
    {0, 40278, 40279, 40280},
    {40281, 0, 40282, 40283},
    {40284, 40285, 0, 40286},
    {40287, 40289, 40288, 0},
};

}  // namespace

int ZoomEnumToIndex(long value)
{
    for (int i = 0; i < 4; ++i)
        if (kZoomEnums[i] == value) return i;
    return -1;
}

CAreaSelector::CAreaSelector(SharedData* data, CWnd* view, bool bind) : m_data(data), m_view(view)
{
    if (!bind) return;
    for (int i = 0; i < kParams; ++i) {
        CParamBase* p = CreateParam(CString(kNames[i]), CString(""), 3);
        if (p && !p->IsConnected()) {
            delete p;
            p = nullptr;
        }
        m_params[i] = p;
    }
}

CAreaSelector::~CAreaSelector()
{
    for (CParamBase*& p : m_params) {
        if (!p) continue;
        p->Disconnect();
        delete p;
        p = nullptr;
    }
}

bool CAreaSelector::Read(Param p, long index, long& value) const
{
    return m_params[p] && m_params[p]->GetValue(value, index) == 0;
}

bool CAreaSelector::ZoomOff(int zoom) const
{
    long state = ENUM_OFF;
    // A zoom whose state cannot be read is taken as off.
    return !Read(MultiState, zoom - 1, state) || state == ENUM_OFF;
}

void CAreaSelector::InvalidateView()
{
    if (m_view && m_view->GetSafeHwnd()) m_view->Invalidate(TRUE);
}

int CAreaSelector::HitGraticule(int x, int y)
{
    if (!m_data) return -1;
    const int layout = m_data->DisplayLayout & 7;
    const LayoutRecord& r = m_data->layouts[layout];
    const POINT at{x, y};
    const CRect upper(r.upper.left, r.upper.top, r.upper.right, r.upper.bottom);
    if (upper.PtInRect(at)) {
        m_bounds = upper;
        m_inLower = false;
        return 0;
    }
    if (layout >= 2) {
        const CRect lower(r.lower.left, r.lower.top, r.lower.right, r.lower.bottom);
        if (lower.PtInRect(at)) {
            m_bounds = lower;
            m_inLower = true;
            return 1;
        }
    }
    return -1;
}

int CAreaSelector::Press(int x, int y)
{
    if (HitGraticule(x, y) < 0) return 0;
    m_start = m_current = CPoint(x, y);
    m_active = true;
    return 1;
}

void CAreaSelector::Drag(int x, int y)
{
    // The band stays strictly inside the graticule of the press.
    if (y <= m_bounds.top) y = m_bounds.top + 1;
    else if (y >= m_bounds.bottom) y = m_bounds.bottom - 1;
    if (x <= m_bounds.left) x = m_bounds.left + 1;
    else if (x >= m_bounds.right) x = m_bounds.right - 1;
    m_current = CPoint(x, y);
    InvalidateView();
}

CRect CAreaSelector::Selection() const
{
    CRect r(m_start.x, m_start.y, m_current.x, m_current.y);
    r.NormalizeRect();
    return r;
}

void CAreaSelector::Draw(CDC* dc)
{
    if (!m_active) return;
    if (m_start.x == 0 && m_start.y == 0) {
        m_active = false;
        return;
    }
    const CRect r = Selection();
    if (r.Width() > 2 && r.Height() > 2) ::DrawFocusRect(dc->m_hDC, &r);
}

void CAreaSelector::Release(int x, int y)
{
    // The release point is where the band ends, also when its last move was not seen.
    Drag(x, y);
    const CRect r = Selection();
    if (r.Width() < 2 || r.Height() < 2) {
        m_start = m_current = CPoint(0, 0);
        m_inLower = false;
        InvalidateView();
        return;
    }
    CMenu* popup = PrepareMenu(m_inLower);
    if (popup && m_view && m_view->GetSafeHwnd())
        popup->TrackPopupMenu(TPM_CENTERALIGN, x + ScaleX(23), y + ScaleY(14), m_view);
    InvalidateView();
    m_active = false;
}

CMenu& CAreaSelector::MenuObject(bool lowerGraticule)
{
    if (auto* view = dynamic_cast<CMarbleckView*>(m_view)) return view->ContextMenu(lowerGraticule ? 1 : 0);
    return m_ownMenus[lowerGraticule ? 1 : 0];
}

CMenu* CAreaSelector::PrepareMenu(bool lowerGraticule)
{
    CMenu& menu = MenuObject(lowerGraticule);
    menu.DestroyMenu();
    if (!menu.LoadMenu(lowerGraticule ? 172 : 171)) return nullptr;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup) return nullptr;

    long zoomState = ENUM_OFF;
    if (!Read(ZoomState, -1, zoomState)) zoomState = ENUM_OFF;
    if (!lowerGraticule) {
        // Items 2(n-1) and 2(n-1)+1: "Zoom n On" and the submenu of zoom n.
        for (int n = 4; n >= 1; --n) {
            if (zoomState == ENUM_OFF || ZoomOff(n))
                popup->DeleteMenu(2 * (n - 1) + 1, MF_BYPOSITION);
            else
                popup->DeleteMenu(40274 + (n - 1), MF_BYCOMMAND);
        }
        if (m_data && (m_data->DisplayLayout == 0 || m_data->DisplayLayout == 1))
            popup->EnableMenuItem(33466, MF_BYCOMMAND | MF_GRAYED);
    } else {
        for (int n = 4; n >= 1; --n) {
            CMenu* sub = popup->GetSubMenu(n - 1);
            if (!sub) continue;
            const bool off = ZoomOff(n);
            if (off) sub->DeleteMenu(40291 + 2 * (n - 1), MF_BYCOMMAND);
            PruneZoomTargets(sub, n);
            if (off) sub->DeleteMenu(40290 + 2 * (n - 1), MF_BYCOMMAND);
        }
    }
    long histogram = ENUM_OFF;
    if (!Read(HistogramDisplay, -1, histogram) || histogram == ENUM_OFF)
        popup->EnableMenuItem(33467, MF_BYCOMMAND | MF_GRAYED);
    long gating = ENUM_MEASgatingOff;
    if (!Read(Gating, 0, gating) || gating == ENUM_MEASgatingOff)
        popup->EnableMenuItem(33468, MF_BYCOMMAND | MF_GRAYED);
    return popup;
}

void CAreaSelector::PruneZoomTargets(CMenu* submenu, int n)
{
    if (!submenu || n < 1 || n > 4) return;
    for (int m = 4; m >= 1; --m)
        if (m != n && ZoomChainBlocked(n, m)) submenu->DeleteMenu(kPlaceOn[n - 1][m - 1], MF_BYCOMMAND);
}

bool CAreaSelector::ZoomChainBlocked(int n, int m)
{
    int current = m;
    // Four zooms: a walk longer than that goes round a loop.
    for (int steps = 0; current != n; ++steps) {
        if (steps >= 4 || ZoomOff(current)) return true;
        long source = ENUM_ZOOMacq;
        if (!Read(Source, current - 1, source)) source = ENUM_ZOOMacq;
        const int next = ZoomEnumToIndex(source);
        // The acquisition, or a source that names no zoom.
        if (next < 0) return false;
        current = next + 1;
    }
    return true;
}

void CAreaSelector::Execute(int kind, long value)
{
    CRect r = Selection();
    r.left += 1;
    r.right += 1;
    if (m_data && m_data->DisplayLayout % 2 == 0) {
        r.top += 28;
        r.bottom += 28;
    } else {
        r.top = r.top * 2 + 14;
        r.bottom = r.bottom * 2 + 14;
    }
    if (kind == 1 || kind == 2 || kind == 4 || kind == 5 || (kind >= 10 && kind <= 14) || (kind >= 20 && kind <= 23) ||
        (kind >= 28 && kind <= 31)) {
        AreaSelect(r, kind);
    } else if (kind >= 24 && kind <= 27) {
        const int target = ZoomEnumToIndex(value);
        if (target >= 0) AreaSelect(r, kind + 256 * target);
    } else if (kind == 98) {
        if (m_params[Gating]) m_params[Gating]->SetValue(value, 0);
    } else if (kind == 99) {
        if (m_params[HistogramMode]) m_params[HistogramMode]->SetValue(static_cast<long>(ENUM_OFF), -1);
    } else if (kind == 100) {
        if (m_params[ZoomState]) m_params[ZoomState]->SetValue(value, -1);
    }
}

bool CAreaSelector::CommandKind(UINT id, int& kind, long& value)
{
    value = 0;
    for (int n = 1; n <= 4; ++n) {
        const UINT i = static_cast<UINT>(n - 1);
        if (id == 40274 + i || id == 40266 + 2 * i) {
            kind = 20 + n - 1;
            return true;
        }
        if (id == 40267 + 2 * i || id == 40291 + 2 * i) {
            kind = 28 + n - 1;
            return true;
        }
        if (id == 40290 + 2 * i) {
            kind = 24 + n - 1;
            value = kZoomEnums[n - 1];
            return true;
        }
        for (int m = 1; m <= 4; ++m)
            if (m != n && id == kPlaceOn[n - 1][m - 1]) {
                kind = 24 + n - 1;
                value = kZoomEnums[m - 1];
                return true;
            }
        if (id == 40299 + i) {
            kind = 11 + n - 1;
            return true;
        }
    }
    struct Fixed {
        UINT id;
        int kind;
        long value;
    };
    static const Fixed fixed[] = {
        {33542, 1, ENUM_HISTOvert},       {33458, 2, ENUM_HISTOhoriz},      {33540, 4, ENUM_HISTOhoriz},
        {33541, 5, ENUM_HISTOvert},       {33459, 10, ENUM_MEASgatingCursor}, {33466, 100, ENUM_OFF},
        {33467, 99, ENUM_OFF},            {33468, 98, ENUM_MEASgatingOff},  {33556, 0, ENUM_GRAT5050},
        {33557, 0, ENUM_GRAT2080},        {33558, 0, ENUM_GRAT100},
    };
    for (const Fixed& f : fixed)
        if (f.id == id) {
            kind = f.kind;
            value = f.value;
            return true;
        }
    return false;
}
