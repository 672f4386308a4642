// Docking: the dock bars along a frame's edges and inside floating frames, the
// frame's docking calls (dock, float, show) and the drag that moves a bar between
// them.
#include <algorithm>

#include "mfc/controlbar.h"

// Lets control bars sit along a frame's edges or in small floating frames, and moves them between
// the two. Every bar belongs to one CDockBar at a time, whose list and m_pDockBar links DockBar
// and RemoveBar change together. A floating frame is a popup holding one such dock bar as a
// member, so docking and floating share the same path through DockControlBar. Layout asks each
// visible bar for its size, and the frame is laid out again after each change. A drag runs its own
// message loop and calls the same docking methods as program code does.
IMPLEMENT_DYNCREATE(CDockBar, CControlBar)
IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CFrameWnd)

namespace {

// Posted to a floating frame left without bars: it goes once no handler of its
// own runs any more.
constexpr UINT kDestroyIfEmpty = 0x0366;

bool horizontal(DWORD style)
{
    return (style & CBRS_ORIENT_HORZ) != 0;
}

// Has to be asked before a bar changes its dock bar, because the answer comes from the bar's
// current parent windows.
CMiniDockFrameWnd* floatingFrameOf(CControlBar* bar)
{
    if (bar->m_pDockBar == nullptr || !bar->m_pDockBar->m_bFloating)
        return nullptr;
    CWnd* frame = CWnd::FromHandlePermanent(::GetParent(bar->m_pDockBar->m_hWnd));
    return frame != nullptr && frame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))
        ? static_cast<CMiniDockFrameWnd*>(frame) : nullptr;
}

}  // namespace

// CDockBar

BOOL CDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // Borders are given to docked bars only, so m_bFloating must be set before this call.
    m_dwStyle = (dwStyle & CBRS_ALL) | (m_bFloating ? 0 : CBRS_BORDER_ANY);
    SetDockSite(pParentWnd);
    RECT none{0, 0, 0, 0};
    // The CBRS bits are taken out because they are no window styles and would be read as such by
    // the system. The size starts at zero and is set by the later layout.
    return CWnd::Create(AfxRegisterControlBarClass(), nullptr,
                        (dwStyle & ~static_cast<DWORD>(CBRS_ALL)) | WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, none,
                        pParentWnd, nID);
}

void CDockBar::PostNcDestroy()
{
    // Dock bars made by EnableDocking live on the heap and free themselves here; the one inside a
    // floating frame is a member and has the flag off.
    if (m_bAutoDelete)
        delete this;
}

int CDockBar::GetDockedVisibleCount() const
{
    int n = 0;
    for (CControlBar* b : m_arrBars)
        if (b->IsVisible())
            ++n;
    return n;
}

// Adds the bars up across the edge and takes the largest along it. For a horizontal edge, bars of
// 200x30 and 150x26 need 200x56. With both borders drawn and a system border of 1 pixel, 4 pixels
// are added to make 60.
CSize CDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize total(0, 0);
    for (CControlBar* b : m_arrBars) {
        if (!b->IsVisible())
            continue;
        CSize s = b->CalcFixedLayout(m_bFloating ? FALSE : TRUE, bHorz);
        // Docked bars are stacked across the edge, floating ones side by side.
        if (bHorz) {
            total.cx = std::max(total.cx, s.cx);
            total.cy += s.cy;
        } else {
            total.cy = std::max(total.cy, s.cy);
            total.cx += s.cx;
        }
    }
    if (m_bFloating)
        return total;
    // Tested before borders are added, so an edge without visible bars takes no space from the
    // frame.
    if (total.cx == 0 && total.cy == 0) {
        // Empty: no thickness, but along the whole edge (a drop there docks).
        if (bStretch)
            (bHorz ? total.cx : total.cy) = 32767;
        return total;
    }
    // Each border side is two system border widths thick; ArrangeBars takes off the same amounts,
    // and the two must stay in step.
    int b2x = 2 * GetSystemMetrics(SM_CXBORDER);
    int b2y = 2 * GetSystemMetrics(SM_CYBORDER);
    if (bHorz) {
        total.cy += ((m_dwStyle & CBRS_BORDER_TOP) ? b2y : 0) + ((m_dwStyle & CBRS_BORDER_BOTTOM) ? b2y : 0);
        if (bStretch)
            total.cx = 32767;
    } else {
        total.cx += ((m_dwStyle & CBRS_BORDER_LEFT) ? b2x : 0) + ((m_dwStyle & CBRS_BORDER_RIGHT) ? b2x : 0);
        if (bStretch)
            total.cy = 32767;
    }
    return total;
}

void CDockBar::ArrangeBars()
{
    CRect inside;
    GetClientRect(&inside);
    if (!m_bFloating) {
        int b2x = 2 * GetSystemMetrics(SM_CXBORDER);
        int b2y = 2 * GetSystemMetrics(SM_CYBORDER);
        if (m_dwStyle & CBRS_BORDER_LEFT)
            inside.left += b2x;
        if (m_dwStyle & CBRS_BORDER_RIGHT)
            inside.right -= b2x;
        if (m_dwStyle & CBRS_BORDER_TOP)
            inside.top += b2y;
        if (m_dwStyle & CBRS_BORDER_BOTTOM)
            inside.bottom -= b2y;
    }
    bool horz = horizontal(m_dwStyle);
    // Runs across the edge from bar to bar. With a top border of 2, bars 30 and 26 high lie at 2
    // to 32 and 32 to 58.
    int at = horz ? inside.top : inside.left;
    for (CControlBar* b : m_arrBars) {
        if (!b->IsVisible())
            continue;
        // A stretched bar may report a length far beyond the window, which is why the rectangles
        // below are cut to the inner width or height.
        CSize s = b->CalcFixedLayout(m_bFloating ? FALSE : TRUE, horz);
        RECT r;
        if (horz)
            r = RECT{inside.left, at, inside.left + std::min<int>(s.cx, inside.Width()), at + s.cy};
        else
            r = RECT{at, inside.top, at + s.cx, inside.top + std::min<int>(s.cy, inside.Height())};
        at += horz ? s.cy : s.cx;
        RECT now;
        ::GetWindowRect(b->m_hWnd, &now);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(&now), 2);
        // Bars already in place are left alone, which saves needless moving and repainting on each
        // layout.
        if (!::EqualRect(&now, &r))
            ::SetWindowPos(b->m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CDockBar::DockBar(CControlBar* pBar)
{
    // Docking a bar where it already sits changes nothing, not even its place in the list.
    if (pBar->m_pDockBar == this)
        return;
    // The old dock bar lets go first, since RemoveBar clears m_pDockBar, which is set anew below.
    if (pBar->m_pDockBar != nullptr)
        pBar->m_pDockBar->RemoveBar(pBar);
    RECT old;
    // The old parent and rectangle are read before SetParent, after which they could no longer be
    // found.
    HWND oldParent = ::GetParent(pBar->m_hWnd);
    ::GetWindowRect(pBar->m_hWnd, &old);
    ::SetParent(pBar->m_hWnd, m_hWnd);
    m_arrBars.push_back(pBar);
    pBar->m_pDockBar = this;
    // The bar takes its alignment from the dock bar and keeps its other styles. Moved from a top
    // edge to a left one, it loses CBRS_ALIGN_TOP and gets CBRS_ALIGN_LEFT, so horizontal gives a
    // new answer.
    DWORD keep = pBar->m_dwStyle & ~static_cast<DWORD>(CBRS_ALIGN_ANY | CBRS_FLOATING);
    pBar->m_dwStyle = keep | (m_dwStyle & CBRS_ALIGN_ANY) | (m_bFloating ? CBRS_FLOATING : 0);
    // What the bar covered before shows again; the bar paints in its new place.
    if (oldParent != nullptr && oldParent != m_hWnd) {
        ::MapWindowPoints(nullptr, oldParent, reinterpret_cast<LPPOINT>(&old), 2);
        ::InvalidateRect(oldParent, &old, TRUE);
    }
    ::RedrawWindow(pBar->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CDockBar::RemoveBar(CControlBar* pBar)
{
    auto it = std::find(m_arrBars.begin(), m_arrBars.end(), pBar);
    if (it == m_arrBars.end())
        return;
    m_arrBars.erase(it);
    pBar->m_pDockBar = nullptr;
    // The message is a request, not an order: the frame checks again on receiving it, and stays if
    // a bar has come back by then.
    if (m_bFloating && m_arrBars.empty() && m_hWnd != nullptr)
        ::PostMessageA(::GetParent(m_hWnd), kDestroyIfEmpty, 0, 0);
}

// CMiniDockFrameWnd

CMiniDockFrameWnd::CMiniDockFrameWnd()
{
    // Set in the constructor because the dock bar's Create already reads m_bFloating.
    m_wndDockBar.m_bFloating = TRUE;
    m_wndDockBar.m_bAutoDelete = FALSE;
}

BOOL CMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle)
{
    HWND owner = pParent != nullptr ? pParent->m_hWnd : nullptr;
    RECT none{0, 0, 0, 0};
    // The given window becomes the owner of a popup, which keeps the floating frame above it
    // without clipping it to its area. The zero size stands until RecalcLayout.
    if (!CreateEx(0, nullptr, "", WS_POPUP | WS_CAPTION | WS_SYSMENU, none.left, none.top, 0, 0, owner, nullptr))
        return FALSE;
    if (!m_wndDockBar.Create(this, WS_CHILD | WS_VISIBLE | (dwBarStyle & CBRS_ALIGN_ANY), AFX_IDW_DOCKBAR_FLOAT)) {
        DestroyWindow();
        return FALSE;
    }
    // The bars in it belong to the frame it floats for.
    m_wndDockBar.m_pDockSite = pParent != nullptr && pParent->IsFrameWnd() ? static_cast<CFrameWnd*>(pParent)
                                                                           : nullptr;
    return TRUE;
}

void CMiniDockFrameWnd::RecalcLayout(BOOL)
{
    // Size messages can arrive while the frame is being created, before its dock bar has a window.
    if (m_wndDockBar.m_hWnd == nullptr)
        return;
    CSize s = m_wndDockBar.CalcFixedLayout(FALSE, horizontal(m_wndDockBar.m_dwStyle));
    RECT window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    if ((client.right <= 0 || client.bottom <= 0) && s.cx > 0 && s.cy > 0) {
        // Too small for its own frame (made while its bar was hidden): the frame's
        // border and caption are measured on a window that has room for them.
        SetWindowPos(nullptr, 0, 0, 256, 256, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        GetWindowRect(&window);
        GetClientRect(&client);
    }
    // The difference between window and client size is the border and caption. With a window of
    // 256x256, a client area of 250x230 and bars needing 100x40, the frame becomes 106x66.
    int cx = s.cx + (window.right - window.left) - client.right;
    int cy = s.cy + (window.bottom - window.top) - client.bottom;
    if (cx != window.right - window.left || cy != window.bottom - window.top)
        SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(m_wndDockBar.m_hWnd, nullptr, 0, 0, s.cx, s.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // Comes after the dock bar has been sized, because the bars are placed inside its client area.
    m_wndDockBar.ArrangeBars();
    // The caption shows the bar's text.
    if (!m_wndDockBar.Bars().empty()) {
        CString text, now;
        m_wndDockBar.Bars().front()->GetWindowText(text);
        GetWindowText(now);
        // Compared first so that the caption is not redrawn on every layout.
        if (text != now)
            SetWindowText(text);
    }
}

LRESULT CMiniDockFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCLBUTTONDOWN && wParam == HTCAPTION && !m_wndDockBar.Bars().empty()) {
        CControlBar* bar = m_wndDockBar.Bars().front();
        // A caption press starts the docking drag only for a bar that may dock at some edge and
        // knows its frame. Other floating frames are moved by the system as usual.
        if ((bar->m_dwDockStyle & CBRS_ALIGN_ANY) && bar->m_pDockSite != nullptr) {
            win32::mfc::dragControlBar(bar, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
    }
    if (message == kDestroyIfEmpty) {
        // A bar may have been docked here again since the message was posted, so emptiness is
        // tested once more.
        if (m_wndDockBar.Bars().empty())
            DestroyWindow();
        return 0;
    }
    if (message == WM_CLOSE) {
        // Closing a floating frame hides its bars.
        if (CFrameWnd* site = m_wndDockBar.m_pDockSite; site != nullptr) {
            auto bars = m_wndDockBar.Bars();
            for (CControlBar* b : bars)
                site->ShowControlBar(b, FALSE, FALSE);
        }
        // Returned without the default handling, which would destroy the frame; hidden, it keeps
        // its bars and can be shown again.
        return 0;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

// The frame's docking calls

void CFrameWnd::EnableDocking(DWORD dwDockStyle)
{
    static const struct {
        DWORD align;
        UINT id;
    } edges[] = {{CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP}, {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM},
                 {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT}, {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT}};
    for (const auto& e : edges) {
        // An edge that already has its bar is skipped, so repeated calls add only the missing
        // edges.
        if (!(dwDockStyle & e.align) || GetControlBar(e.id) != nullptr)
            continue;
        CRuntimeClass* cls = m_pDockBarClass != nullptr ? m_pDockBarClass : RUNTIME_CLASS(CDockBar);
        CObject* o = cls->CreateObject();
        // The frame may name its own dock bar class; an object of any other kind is deleted and
        // the edge stays without docking.
        auto* dock = o != nullptr && o->IsKindOf(RUNTIME_CLASS(CDockBar)) ? static_cast<CDockBar*>(o) : nullptr;
        if (dock == nullptr) {
            delete o;
            continue;
        }
        if (!dock->Create(this, WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CHILD | WS_VISIBLE | e.align, e.id))
            delete dock;
    }
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) const
{
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (static_cast<UINT>(::GetDlgCtrlID(c)) != nID)
            continue;
        // Only windows with a lasting C++ object count, as a temporary wrapper could not be cast
        // to a control bar.
        CWnd* w = FromHandlePermanent(c);
        if (w != nullptr && w->IsKindOf(RUNTIME_CLASS(CControlBar)))
            return static_cast<CControlBar*>(w);
    }
    return nullptr;
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect)
{
    if (pBar == nullptr || pBar->m_hWnd == nullptr)
        return;
    // With no edge named, the first one in this order that the bar allows is taken: a bar allowing
    // left and right goes to the left.
    static const UINT order[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                                 AFX_IDW_DOCKBAR_RIGHT};
    CDockBar* dock = nullptr;
    for (UINT id : order) {
        if (nDockBarID != 0 && id != nDockBarID)
            continue;
        CControlBar* b = GetControlBar(id);
        if (b == nullptr || !b->IsDockBar())
            continue;
        // A bar that docks nowhere may still be put where the caller names.
        if (nDockBarID == 0 && !(b->m_dwStyle & pBar->m_dwDockStyle & CBRS_ALIGN_ANY))
            continue;
        dock = static_cast<CDockBar*>(b);
        break;
    }
    // If no edge fits, the bar stays where it is.
    if (dock != nullptr)
        DockControlBar(pBar, dock, lpRect);
}

void CFrameWnd::DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT)
{
    if (pBar == nullptr || pBar->m_hWnd == nullptr || pDockBar == nullptr)
        return;
    // Looked up first, because DockBar cuts the link from the bar to the frame it leaves.
    CMiniDockFrameWnd* oldFrame = floatingFrameOf(pBar);
    pBar->m_pDockSite = this;
    pDockBar->DockBar(pBar);
    if (oldFrame != nullptr && oldFrame != pDockBar->GetParent()) {
        // The empty frame goes (posted: a drag from its caption may be running in it).
        oldFrame->ShowWindow(SW_HIDE);
        oldFrame->RecalcLayout();
    }
    if (pDockBar->m_bFloating) {
        if (auto* frame = floatingFrameOf(pBar))
            frame->RecalcLayout();
    }
    // The frame's client area has to be divided anew, as an edge may have grown or shrunk.
    RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle)
{
    if (pBar == nullptr || pBar->m_hWnd == nullptr)
        return;
    DWORD align = dwStyle & CBRS_ALIGN_ANY;
    if (align == 0)
        align = CBRS_ALIGN_TOP;
    CMiniDockFrameWnd* frame = floatingFrameOf(pBar);
    // A bar alone in a frame of the wanted alignment needs no new frame, just a move. A drag
    // depends on this, as it must not build a window at every step.
    if (frame != nullptr && frame->m_wndDockBar.Bars().size() == 1
        && (frame->m_wndDockBar.m_dwStyle & CBRS_ALIGN_ANY) == align) {
        frame->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (pBar->IsVisible())
            frame->SetWindowPos(nullptr, 0, 0, 0, 0,
                                SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        return;
    }
    // Reached for a docked bar, one that shares its frame, or a change of alignment; each of these
    // needs a fresh floating frame.
    CRuntimeClass* cls = m_pFloatingFrameClass != nullptr ? m_pFloatingFrameClass : RUNTIME_CLASS(CMiniDockFrameWnd);
    CObject* o = cls->CreateObject();
    frame = o != nullptr && o->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)) ? static_cast<CMiniDockFrameWnd*>(o)
                                                                         : nullptr;
    if (frame == nullptr) {
        delete o;
        return;
    }
    // Passed on so that the floating frame knows its bar can change shape.
    if (pBar->m_dwStyle & CBRS_SIZE_DYNAMIC)
        dwStyle |= CBRS_SIZE_DYNAMIC;
    if (!frame->Create(this, (dwStyle & ~static_cast<DWORD>(CBRS_ALIGN_ANY)) | align)) {
        if (frame->m_hWnd == nullptr)
            delete frame;
        return;
    }
    frame->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    DockControlBar(pBar, &frame->m_wndDockBar);
    frame->RecalcLayout();
    // A hidden bar gets a hidden frame, which ShowControlBar brings up later.
    if (pBar->IsVisible())
        frame->SetWindowPos(nullptr, 0, 0, 0, 0,
                            SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL)
{
    if (pBar == nullptr || pBar->m_hWnd == nullptr)
        return;
    ::SetWindowPos(pBar->m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE
                       | (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    if (CMiniDockFrameWnd* frame = floatingFrameOf(pBar)) {
        // A floating frame shows while one of its bars does.
        bool any = frame->m_wndDockBar.GetDockedVisibleCount() > 0;
        // Visibility alone changes the needed size, as hidden bars are left out of the layout.
        frame->RecalcLayout();
        frame->SetWindowPos(nullptr, 0, 0, 0, 0,
                            SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE
                                | (any ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
    RecalcLayout();
}

// The drag

namespace {

// The dock bar of the bar's frame whose area a rectangle (screen pixels) touches,
// among those of edges the bar docks at; an empty one is its frame edge's inner row.
CDockBar* dockBarAt(CControlBar* bar, const RECT& rect)
{
    CFrameWnd* site = bar->m_pDockSite;
    if (site == nullptr)
        return nullptr;
    RECT client;
    site->GetClientRect(&client);
    site->ClientToScreen(reinterpret_cast<LPRECT>(&client));
    for (HWND c = ::GetWindow(site->m_hWnd, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
        CWnd* w = CWnd::FromHandlePermanent(c);
        if (w == nullptr || !w->IsKindOf(RUNTIME_CLASS(CDockBar)) || !w->IsWindowVisible())
            continue;
        auto* dock = static_cast<CDockBar*>(w);
        // The common bits of three values: the edge this dock bar lies on must be among those the
        // bar accepts.
        if (dock->m_bFloating || !(dock->m_dwStyle & bar->m_dwDockStyle & CBRS_ALIGN_ANY))
            continue;
        RECT zone;
        dock->GetWindowRect(&zone);
        DWORD a = dock->m_dwStyle & CBRS_ALIGN_ANY;
        // A zone without height can never intersect anything, so it is widened to one row. A
        // bottom edge at 600 becomes 599 to 600, a top edge at 50 becomes 50 to 51.
        if (zone.bottom - zone.top <= 0 && (a & CBRS_ORIENT_HORZ)) {
            zone.top = a == CBRS_ALIGN_BOTTOM ? zone.bottom - 1 : zone.top;
            zone.bottom = zone.top + 1;
        }
        if (zone.right - zone.left <= 0 && (a & CBRS_ORIENT_VERT)) {
            zone.left = a == CBRS_ALIGN_RIGHT ? zone.right - 1 : zone.left;
            zone.right = zone.left + 1;
        }
        RECT i;
        // The first match in child order wins if the rectangle touches several edges.
        if (::IntersectRect(&i, &zone, &rect))
            return dock;
    }
    return nullptr;
}

}  // namespace

void win32::mfc::dragControlBar(CControlBar* bar, POINT screen)
{
    CFrameWnd* site = bar->m_pDockSite;
    if (site == nullptr || bar->m_hWnd == nullptr)
        return;
    HWND hBar = bar->m_hWnd;
    // The starting place is kept for Escape, because the drag really moves the bar as it goes.
    CDockBar* startDock = bar->m_pDockBar;
    bool startFloating = bar->IsFloating();
    POINT from = screen;
    // The bar's rectangle as it would lie docked across an edge, following the
    // pointer (it decides where a drop docks), and the floating frame's position.
    RECT barRect;
    ::GetWindowRect(hBar, &barRect);
    CSize docked = bar->CalcFixedLayout(FALSE, TRUE);
    // A floating bar is tried with its size as a horizontal docked bar, not its present shape, so
    // that the drop test fits what docking would give.
    RECT dockRect = startFloating ? RECT{barRect.left, barRect.top, barRect.left + docked.cx, barRect.top + docked.cy}
                                  : barRect;
    POINT frameAt;
    if (CMiniDockFrameWnd* f = floatingFrameOf(bar); f != nullptr && startFloating) {
        RECT fr;
        f->GetWindowRect(&fr);
        frameAt = POINT{fr.left, fr.top};
    } else {
        // The bar stays where it was under the pointer: the frame's border and caption around it.
        frameAt = POINT{barRect.left - GetSystemMetrics(SM_CXBORDER),
                        barRect.top - GetSystemMetrics(SM_CYBORDER) - GetSystemMetrics(SM_CYCAPTION)};
    }
    // A floating bar keeps its orientation during the drag; a docked one floats as it lay,
    // horizontal as top, vertical as left.
    DWORD floatAlign = startFloating && startDock != nullptr ? (startDock->m_dwStyle & CBRS_ALIGN_ANY)
                                                             : (horizontal(bar->m_dwStyle) ? CBRS_ALIGN_TOP
                                                                                           : CBRS_ALIGN_LEFT);
    // Shifts by the whole distance from the starting point, so small steps do not add up to an
    // error. A pointer gone from (100, 50) to (130, 45) moves the rectangle by 30 and -5.
    auto at = [&](POINT p) {
        RECT r = dockRect;
        ::OffsetRect(&r, p.x - from.x, p.y - from.y);
        return r;
    };
    auto follow = [&](POINT p) {
        POINT to{frameAt.x + p.x - from.x, frameAt.y + p.y - from.y};
        // While still docked, the bar holds on as long as its shifted rectangle touches its own
        // dock bar, so a small slip of the mouse does not tear it off.
        if (!bar->IsFloating()) {
            // Off its dock bar a docked bar floats.
            if (bar->m_pDockBar != nullptr && dockBarAt(bar, at(p)) == bar->m_pDockBar)
                return;
            site->FloatControlBar(bar, CPoint(to), floatAlign);
            return;
        }
        if (CMiniDockFrameWnd* f = floatingFrameOf(bar))
            f->SetWindowPos(nullptr, to.x, to.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    ::SetCapture(hBar);
    for (;;) {
        MSG m;
        // The loop takes the place of the application's own until the drag ends, so it must pass
        // on what other windows need.
        BOOL got = ::GetMessageA(&m, nullptr, 0, 0);
        if (got <= 0) {
            // WM_QUIT was taken from the queue here, so it is posted again for the outer message
            // loop to see.
            if (got == 0)
                ::PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (m.message == WM_MOUSEMOVE) {
            follow(m.pt);
        } else if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
            // The last position counts even if no move message came for it. Only then is the drop
            // tested, and the bar docks if its rectangle touches a permitted edge; elsewhere it
            // stays floating.
            follow(m.pt);
            if (bar->IsFloating())
                if (CDockBar* dock = dockBarAt(bar, at(m.pt)))
                    site->DockControlBar(bar, dock);
            break;
        } else if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
            // Back where it was.
            if (startFloating)
                site->FloatControlBar(bar, CPoint(frameAt), floatAlign);
            else if (startDock != nullptr)
                site->DockControlBar(bar, startDock);
            break;
        } else if ((m.message < WM_MOUSEFIRST || m.message > WM_MOUSELAST) && m.message != WM_KEYDOWN
                   && m.message != WM_KEYUP && m.message != WM_CHAR) {
            ::DispatchMessageA(&m);
        }
        // Losing the capture, or the bar's window being destroyed, ends the drag with the bar
        // wherever it is.
        if (::GetCapture() != hBar || !::IsWindow(hBar))
            break;
    }
    // Released only if still held, so a capture since taken by another window is not disturbed.
    if (::GetCapture() == hBar)
        ::ReleaseCapture();
}
