#include "drop_list_wnd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "activex/olexcept.h"
#include "controls/dialog.h"
#include "ui_style.h"

namespace {

int toInt(double v) { return static_cast<int>(v); }
int nearest(double v) { return static_cast<int>(v + 0.5); }

int textHeight(CDC& dc, const char* text)
{
    SIZE s{};
    ::GetTextExtentPoint32A(dc.m_hDC, text, static_cast<int>(std::strlen(text)), &s);
    return s.cy;
}

}  // namespace

// ---- the box ---------------------------------------------------------------------

int DropBoxUnit(CDC& dc)
{
    CFont bold;
    GetBoldCFont(&bold, &dc);
    CFont* old = dc.SelectObject(&bold);
    const int u = toInt(0.65 * textHeight(dc, "X"));
    dc.SelectObject(old);
    return u;
}

CRect DropBoxRect(const CRect& bounds, int u, double k, double c)
{
    const int w = bounds.Width();
    const int x0 = bounds.left + toInt((w - u * (2.4 + k)) / 2);
    CRect box;
    box.left = x0 + toInt(1.2 * u);
    box.top = bounds.top + toInt(c * u);
    box.right = box.left + toInt(k * u);
    box.bottom = box.top + toInt(2.0 * u);
    return box;
}

CRect DrawDropBox(CDC& dc, const CRect& bounds, const DropBoxLook& look, const CString& caption, const CString& value)
{
    CFont bold;
    GetBoldCFont(&bold, &dc);
    CFont* old = dc.SelectObject(&bold);
    const int u = toInt(0.65 * textHeight(dc, "X"));
    const CRect box = DropBoxRect(bounds, u, look.boxFactor, look.captionFactor);
    const int centre = bounds.left + bounds.Width() / 2;

    dc.FillSolidRect(&bounds, look.background);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(look.caption);
    dc.SetTextAlign(TA_CENTER | TA_TOP);
    dc.TextOut(centre, bounds.top + toInt(0.5 * u), caption);

    CFont narrow;
    GetNarrowCFont(&narrow, &dc);
    dc.SelectObject(&narrow);
    dc.FillSolidRect(&box, look.boxFill);
    dc.Draw3dRect(box.left, box.top, box.Width(), box.Height(), look.borderTopLeft, look.borderBottomRight);

    const double H = box.Height();
    const int y1 = nearest(box.top + 0.28 * H);
    const int x1 = nearest(box.right - 0.85 * u - 0.3 * H);
    const int x2 = nearest(box.right - 0.3 * H);
    const POINT arrow[3] = {{x1, y1}, {x2, y1}, {x1 + (x2 - x1) / 2, nearest(box.bottom - 0.28 * H)}};
    CBrush fill(look.arrowFill);
    CPen outline(PS_SOLID, 1, look.arrowOutline);
    CBrush* oldBrush = dc.SelectObject(&fill);
    CPen* oldPen = dc.SelectObject(&outline);
    ::Polygon(dc.m_hDC, arrow, 3);

    const int a = textHeight(dc, "X");
    dc.SetTextColor(look.value);
    dc.SetTextAlign(TA_CENTER | TA_BOTTOM);
    dc.TextOut(toInt(centre - 0.15 * H), box.bottom - (box.Height() - a) / 2, value);

    if (look.focused) {
        CPen focus(PS_SOLID, 1, RGB(116, 195, 242));
        dc.SelectObject(&focus);
        dc.MoveTo(box.left - 2, box.top - 2);
        dc.LineTo(box.right, box.top - 2);
        dc.LineTo(box.right, box.bottom);
        dc.LineTo(box.left - 2, box.bottom);
        dc.LineTo(box.left - 2, box.top - 3);
        dc.SelectObject(&outline);
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    dc.SelectObject(old);
    return box;
}

HWND DropTopLevel(HWND w)
{
    while (w && (::GetWindowLongA(w, GWL_STYLE) & (WS_CHILD | WS_POPUP)) == WS_CHILD) {
        HWND up = ::GetParent(w);
        if (!up) break;
        w = up;
    }
    return w;
}

// ---- the list -------------------------------------------------------------------------

CDropListWnd::CDropListWnd(Kind kind, CWnd* widget, std::function<void(int)> commit)
    : m_kind(kind), m_widget(widget), m_commit(std::move(commit))
{
    std::fill(std::begin(m_mask), std::end(m_mask), 0xFFFFFFFFu);
}

CDropListWnd::~CDropListWnd()
{
    if (m_hWnd) DestroyWindow();
}

bool CDropListWnd::CursorOver(HWND w)
{
    POINT p;
    if (!w || !::GetCursorPos(&p)) return false;
    for (HWND h = ::WindowFromPoint(p); h; h = ::GetParent(h))
        if (h == w) return true;
    return false;
}

BOOL CDropListWnd::Create(int x, int y, int width, int h, const CStringArray& entries, const long mask[kMaskWords],
                          int current)
{
    m_width = width;
    m_h = std::max(h, 1);
    m_entries.clear();
    for (int i = 0; i < entries.GetSize(); ++i) m_entries.push_back(entries[i]);
    if (mask)
        for (int i = 0; i < kMaskWords; ++i) m_mask[i] = static_cast<uint32_t>(mask[i]);
    HWND widget = m_widget->GetSafeHwnd();
    ::GetWindowRect(DropTopLevel(widget), &m_top);
    if (m_kind == Kind::Simple) {
        m_highlight = 0;   // the selection is the control's, kept from before
    } else {
        m_selected = m_highlight = current;
    }
    m_pageStart = 0;
    Layout();
    if (m_kind == Kind::Paged) {
        const int n = Count();
        if (n > m_rows) {
            m_nextPage = m_rows - 1;
            m_moreRow = m_rows - 1;
        } else {
            m_nextPage = n;
            m_moreRow = -1;
        }
    }
    // A pop-up held through the widget's window by the panel's top-level window.
    const DWORD style = m_kind == Kind::Simple ? WS_POPUP | WS_CHILD : WS_POPUP;
    if (!CreateEx(0, nullptr, "", style, x, y, m_width, m_height, widget, nullptr)) return FALSE;
    return TRUE;
}

void CDropListWnd::Layout()
{
    const int n = Count();
    m_height = n * m_h;
    if (m_kind == Kind::Paged) {
        if (m_top.Height() < n * m_h) {
            // Pages of the rows the top-level window holds; never fewer than
            // two rows, so that an entry and "...More..." always show.
            m_rows = std::max(2, (m_top.Height() - 2 * m_h) / m_h);
            m_height = m_rows * m_h;
        } else {
            m_rows = n;
        }
    } else {
        m_rows = n;
    }
}

void CDropListWnd::Refresh(const CStringArray& entries, const long mask[kMaskWords])
{
    m_entries.clear();
    for (int i = 0; i < entries.GetSize(); ++i) m_entries.push_back(entries[i]);
    if (mask)
        for (int i = 0; i < kMaskWords; ++i) m_mask[i] = static_cast<uint32_t>(mask[i]);
    if (m_kind == Kind::Simple) m_highlight = m_selected;
    Layout();
    if (m_hWnd) {
        SetWindowPos(nullptr, 0, 0, m_width, m_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Invalidate(FALSE);
    }
}

void CDropListWnd::SetSelected(int selected)
{
    m_selected = selected;
    if (m_hWnd) Invalidate(FALSE);
}

void CDropListWnd::SetCurrent(int current)
{
    m_selected = m_highlight = current;
    if (m_hWnd) Invalidate(FALSE);
}

void CDropListWnd::Open(int x, int y)
{
    if (!m_hWnd) return;
    int top = y;
    if (top + m_height > m_top.bottom) {
        if (m_kind == Kind::Plain)
            top = y - m_height - m_h;   // directly above the box
        else
            top = std::max(static_cast<int>(m_top.top), static_cast<int>(m_top.bottom) - m_height - m_h);
    }
    SetWindowPos(nullptr, x, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_highlight = m_selected;
    ShowWindow(SW_SHOW);
    SetFocus();
    Invalidate(FALSE);
}

void CDropListWnd::Hide()
{
    if (m_hWnd) ShowWindow(SW_HIDE);
}

bool CDropListWnd::Available(int position) const
{
    if (position < 0 || position >= Count()) return false;
    if (m_kind == Kind::Simple) return true;
    if (position >= kMaskWords * 32) return false;
    return (m_mask[position / 32] >> (position % 32)) & 1u;
}

int CDropListWnd::EntryOfRow(int row) const
{
    if (row < 0 || row >= m_rows) return -1;
    if (row == m_moreRow) return -2;
    const int e = m_pageStart + row;
    return e < Count() ? e : -1;
}

int CDropListWnd::RowAt(CPoint p) const
{
    CRect client(0, 0, m_width, m_height);
    if (m_hWnd) GetClientRect(&client);
    for (int a = 0; a < m_rows; ++a) {
        // Only the paged list's rows join without a gap.
        const int bottom = client.top + (a + 1) * m_h - (m_kind == Kind::Paged ? 0 : 1);
        CRect band(client.left, client.top + a * m_h, client.right, bottom);
        if (!band.PtInRect(p)) continue;
        const int e = EntryOfRow(a);
        if (e == -2 || Available(e)) return a;
        return -1;
    }
    return -1;
}

int CDropListWnd::EntryAt(CPoint p) const
{
    const int row = RowAt(p);
    return row < 0 ? -1 : m_pageStart + row;
}

bool CDropListWnd::OnMore() const { return m_moreRow >= 0 && m_highlight == m_pageStart + m_moreRow; }

bool CDropListWnd::PageStep()
{
    if (!OnMore()) {
        m_selected = m_highlight;
        return false;
    }
    const int n = Count();
    if (m_moreRow == m_rows - 1 && m_moreRow != 0) {
        const int remaining = n - m_nextPage;
        if (remaining > m_rows - 1) {
            m_pageStart = m_nextPage;
            m_nextPage += m_rows - 1;
        } else {
            m_pageStart = n - m_rows;
            m_nextPage = n;
            m_moreRow = 0;
        }
    } else {
        m_pageStart = 0;
        if (n > m_rows) {
            m_nextPage = m_rows - 1;
            m_moreRow = m_rows - 1;
        } else {
            m_nextPage = n;
            m_moreRow = -1;
        }
    }
    m_highlight = m_selected;
    Invalidate(FALSE);
    return true;
}

std::vector<int> CDropListWnd::ShownPositions() const
{
    std::vector<int> out;
    for (int a = 0; a < m_rows; ++a) {
        const int e = EntryOfRow(a);
        if (e == -2) out.push_back(m_pageStart + a);
        else if (e >= 0 && Available(e)) out.push_back(e);
    }
    return out;
}

int CDropListWnd::NextAvailable(int from, int direction, bool wrap) const
{
    std::vector<int> shown;
    if (m_kind == Kind::Paged) {
        shown = ShownPositions();
    } else {
        for (int i = 0; i < Count(); ++i)
            if (Available(i)) shown.push_back(i);
    }
    if (shown.empty()) return from;
    if (direction > 0) {
        for (int p : shown)
            if (p > from) return p;
        return wrap ? shown.front() : from;
    }
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (*it < from) return *it;
    return wrap ? shown.back() : from;
}

bool CDropListWnd::Commit(int position)
{
    try {
        m_commit(position);
    } catch (COleDispatchException* e) {
        // The widget's control error stays here: the list stays open and says so.
        m_lastError = e->m_strDescription;
        e->Delete();
        MessageBeep(MB_ICONEXCLAMATION);
        return false;
    }
    m_lastError.Empty();
    return true;
}

void CDropListWnd::FocusWidget()
{
    if (m_widget && m_widget->GetSafeHwnd()) ::SetFocus(m_widget->m_hWnd);
}

void CDropListWnd::OnKeyChar(UINT ch)
{
    switch (m_kind) {
    case Kind::Paged:
        if (ch == VK_RETURN) {
            if (PageStep()) return;
            if (!Commit(m_selected)) return;
            Hide();
            FocusWidget();
        } else if (ch == VK_ESCAPE) {
            Hide();
            FocusWidget();
        } else if (ch == ' ') {
            if (PageStep()) return;
            m_highlight = NextAvailable(m_highlight, 1, true);
            Invalidate(FALSE);
        }
        return;
    case Kind::Plain:
    case Kind::Simple:
        if (ch == VK_RETURN) {
            if (m_kind == Kind::Plain || m_highlight >= 0) m_selected = m_highlight;
            if (m_highlight >= 0) Commit(m_highlight);
            Hide();
            FocusWidget();
        } else if (ch == VK_ESCAPE) {
            Hide();
            FocusWidget();
        } else if (ch == ' ') {
            m_highlight = NextAvailable(m_highlight, 1, true);
            Invalidate(FALSE);
        }
        return;
    }
}

bool CDropListWnd::OnKeyRelease(UINT key)
{
    if (key != VK_DOWN && key != VK_UP) return false;
    const int direction = key == VK_DOWN ? 1 : -1;
    if (m_kind == Kind::Paged) {
        if (!PageStep()) {
            m_highlight = NextAvailable(m_highlight, direction, false);
            Invalidate(FALSE);
        }
        return true;
    }
    if (Count() == 0) return m_kind == Kind::Plain;
    m_highlight = NextAvailable(m_highlight, direction, true);
    Invalidate(FALSE);
    return true;
}

void CDropListWnd::OnFocusLost()
{
    const HWND widget = m_widget ? m_widget->GetSafeHwnd() : nullptr;
    switch (m_kind) {
    case Kind::Paged:
        if (CursorOver(widget) && !CursorOver(m_hWnd)) return;
        DestroyWindow();
        return;
    case Kind::Plain:
        if (!CursorOver(widget)) Hide();
        return;
    case Kind::Simple: {
        POINT p;
        CRect r;
        if (widget && ::GetCursorPos(&p)) {
            ::GetWindowRect(widget, &r);
            if (r.PtInRect(p)) return;
        }
        Hide();
        return;
    }
    }
}

void CDropListWnd::Paint(CDC& dc)
{
    CRect client;
    GetClientRect(&client);
    const bool paged = m_kind == Kind::Paged;
    dc.FillSolidRect(&client, paged ? GetCvxEditUnfocusColor() : RGB(255, 255, 255));
    LOGFONT lf{};
    GetNarrowLogFont(&lf, &dc);
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* old = dc.SelectObject(&font);
    const int cy = textHeight(dc, "XXX");
    dc.SetTextAlign(TA_CENTER | TA_TOP);
    dc.SetBkMode(TRANSPARENT);
    const COLORREF highlightFill = paged ? GetCvxEditFocusColor() : RGB(125, 162, 197);
    const COLORREF unavailable = paged ? kUnavailableColor : RGB(228, 228, 228);
    const int centre = client.left + client.Width() / 2;
    for (int a = 0; a < m_rows; ++a) {
        const int e = EntryOfRow(a);
        const int position = m_pageStart + a;
        if (e == -1) continue;
        CRect row(client.left, client.top + a * m_h, client.right - 2, client.top + (a + 1) * m_h - 2);
        const bool lit = position == m_highlight;
        if (lit) dc.FillSolidRect(&row, highlightFill);
        const bool ok = e == -2 || Available(e);
        COLORREF colour = lit ? RGB(255, 255, 255) : RGB(0, 0, 0);
        if (!ok) colour = unavailable;
        if (e == -2) colour = kMoreColor;
        dc.SetTextColor(colour);
        dc.TextOut(centre, a * m_h + client.top + (m_h - cy) / 2, e == -2 ? CString("...More...") : m_entries[e]);
    }
    dc.SelectObject(old);
    dc.Draw3dRect(client.left, client.top, client.Width(), client.Height(), ::GetSysColor(COLOR_BTNHIGHLIGHT),
                  ::GetSysColor(COLOR_WINDOWFRAME));
}

LRESULT CDropListWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    switch (message) {
    case WM_PAINT: {
        CPaintDC pdc(this);
        CRect client;
        GetClientRect(&client);
        if (client.Width() > 0 && client.Height() > 0) {
            CDC memory;
            CBitmap bitmap;
            memory.CreateCompatibleDC(&pdc);
            bitmap.CreateCompatibleBitmap(&pdc, client.Width(), client.Height());
            CBitmap* oldBitmap = memory.SelectObject(&bitmap);
            Paint(memory);
            pdc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
            memory.SelectObject(oldBitmap);
        }
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
        if (m_kind != Kind::Paged) return 0;
        m_tracking = true;
        SetCapture();
        m_highlight = EntryAt(point);
        Invalidate(FALSE);
        return 0;
    case WM_MOUSEMOVE:
        if (m_kind == Kind::Paged && !m_tracking) return 0;
        m_highlight = EntryAt(point);
        Invalidate(FALSE);
        return 0;
    case WM_LBUTTONUP: {
        if (m_kind == Kind::Paged) {
            if (!m_tracking) return 0;
            const int entry = EntryAt(point);
            m_tracking = false;
            ::ReleaseCapture();
            if (OnMore()) {
                PageStep();
                return 0;
            }
            m_selected = entry;
            if (entry >= 0) Commit(entry);
            FocusWidget();
            return 0;
        }
        const int entry = EntryAt(point);
        if (m_kind == Kind::Plain) m_selected = entry;
        if (entry >= 0) {
            // The simple list keeps its selection on a release between entries.
            m_selected = entry;
            Commit(entry);
        }
        FocusWidget();
        Hide();
        return 0;
    }
    case WM_MOUSEWHEEL:
        if (m_kind == Kind::Paged && m_widget && m_widget->GetSafeHwnd())
            return ::SendMessageA(m_widget->m_hWnd, message, wParam, lParam);
        return 0;
    case WM_CHAR:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == ' ') {
            OnKeyChar(static_cast<UINT>(wParam));
            return 0;
        }
        break;
    case WM_KEYUP:
        if (OnKeyRelease(static_cast<UINT>(wParam))) return 0;
        break;
    case WM_KILLFOCUS: {
        LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        OnFocusLost();
        return r;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
