// The simple tab widget: a row of tabs across the top over one page area, on
// which the host places its own controls. It binds nothing; the host names the
// tabs, reads and sets the current one and hears of every selection.
#include <algorithm>
#include <string>
#include <vector>

#include "norvique.h"
#include "ui_style.h"
#include "widget_module.h"
#include "widget_paint.h"

namespace {

// Paints a row of tabs joined to one page area and turns clicks, the left and right arrow keys and
// the host's CurrentTab into a single index, m_current, reporting each such selection through
// TabChange. Painting also feeds input: draw stores every tab's rectangle, and OnLButtonDown tests
// the point against those, so a tab can be clicked only after it has been painted. The index can
// lie outside the tabs, because loading and a lower tab count leave it unchecked, so code that
// uses it as a subscript tests the range first.
const WidgetRegistration kRegistration{"Norvique", &LIBID_NORVIQUELib, 1, 1,
                                       WidgetRegistration::kSimpleFrameMiscStatus};
constexpr DWORD kVersion = 0x00010001;   // 1.1: Name from 1.1 on
// Hosts recognise the event by this number, not by its name, so it must agree with the event
// interface in the type library.
constexpr DISPID kTabChange = 1;

// The style's colours, read once when the module loads.
struct Colours {
    COLORREF graticule = GetCvxGraticuleColor();
    COLORREF unselected = GetCvxTabUnselectedColor();
    COLORREF selected = GetCvxTabSelectedColor();
    COLORREF selectedHilight = GetCvxTabSelectedHilightColor();
    COLORREF hilight = GetCvxTabHilightColor();
};
const Colours kColours;
constexpr COLORREF kShadow = RGB(0, 0, 0);
constexpr COLORREF kLabel = RGB(255, 255, 255);
constexpr COLORREF kFocus = RGB(116, 195, 242);

// x + 0.5 truncated toward zero.
int r(double x) { return static_cast<int>(x + 0.5); }

// A new entry has an empty rectangle, which contains no point, so a tab just added takes no clicks
// until a paint places it.
struct TabEntry {
    CString label;
    CRect rect{0, 0, 0, 0};   // where the last paint with a valid current tab put it
};

class CNorviqueCtrl : public COleControl {
    DECLARE_DYNCREATE(CNorviqueCtrl)
public:
    CNorviqueCtrl()
    {
        InitializeIIDs(&IID__DNorvique, &DIID__DNorviqueEvents);
        SetInitialSize(200, 120);
        // Taken from the registration record so that the flags set here and the registered ones
        // cannot drift apart.
        SetMiscStatus(kRegistration.miscStatus);
        for (int i = 0; i < 5; ++i) m_tabs.push_back({tabLabel(i)});
    }

    static CWidgetControlFactory factory;

    // The order matters. The version comes first because the test for Name depends on it, and the
    // count is applied before the labels so that the loop runs over the loaded number of tabs.
    // With a stored count of 3, the constructor's five tabs shrink to three and Label0 to Label2
    // are read. Without a stored count the default of 3 applies.
    void DoPropExchange(CPropExchange* pPX) override
    {
        ExchangeVersion(pPX, kVersion);
        COleControl::DoPropExchange(pPX);
        LONG count = static_cast<LONG>(m_tabs.size());
        PX_Long(pPX, "TabCount", count, 3);
        PX_Long(pPX, "CurrentTab", m_current, 0);
        if (pPX->GetVersion() >= 0x00010001) PX_String(pPX, "Name", m_name, "Norvique");
        if (pPX->IsLoading()) setTabCount(count);
        for (size_t i = 0; i < m_tabs.size(); ++i) {
            CString name;
            name.Format("Label%d", static_cast<int>(i));
            const CString label = m_tabs[i].label;   // a missing label keeps its text
            PX_String(pPX, name, m_tabs[i].label, label);
        }
    }

    // Sees the arrow keys before they are dispatched and consumes them by returning TRUE. The
    // index wraps at both ends: with three tabs, right from 2 gives 3, which exceeds 2 and becomes
    // 0, and left from 0 gives 2.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_LEFT || pMsg->wParam == VK_RIGHT)) {
            const int last = static_cast<int>(m_tabs.size()) - 1;
            if (pMsg->wParam == VK_LEFT) {
                if (--m_current < 0) m_current = last;
            } else {
                if (++m_current > last) m_current = 0;
            }
            if (::GetFocus() != m_hWnd) SetFocus();
            // Set here as well as in OnSetFocus, because no focus message comes when the control
            // already has the focus.
            m_focusMark = true;
            InvalidateControl();
            FireEvent(kTabChange, VTS_I4, static_cast<int>(m_current));
            return TRUE;
        }
        return COleControl::PreTranslateMessage(pMsg);
    }

protected:
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&) override
    {
        WidgetPaint(pdc, rcBounds, [&](CDC& dc, const CRect& b) { draw(dc, b); });
    }

    void draw(CDC& dc, const CRect& b)
    {
        CFont font;
        GetNormalCFont(&font, &dc);
        CFont* oldFont = dc.SelectObject(&font);
        TEXTMETRICA tm{};
        dc.GetTextMetrics(&tm);
        const int H = tm.tmHeight;
        // The layout unit, taken from the font so that the tabs grow with the text: a height of 16
        // gives 10.4, hence 10.
        const int u = r(0.65 * H);
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        dc.FillSolidRect(&b, kColours.graticule);

        const int n = static_cast<int>(m_tabs.size());
        int W = 0;
        for (const TabEntry& t : m_tabs) W = std::max(W, static_cast<int>(dc.GetTextExtent(t.label, t.label.GetLength()).cx));
        // Tab width in units: the widest label plus one unit on each side, the same for all tabs.
        // A label of 40 pixels at u = 10 gives 6. The test on u avoids a division by zero.
        double m = u > 0 ? double(W + 2 * u) / u : 0;
        // Limits a tab to its share of the width divided by 1.1. Five tabs in 200 pixels at u = 10
        // get 40 / 11 = 3.64 units, so w is 36 and the step from tab to tab 39.
        if (n > 0 && u > 0) m = std::min(m, (double(b.Width()) / n) / (1.1 * u));

        const int h = r(0.1 * u), k = r(0.2 * u), w = r(m * u), g = r(0.3 * u);
        const int y0 = b.top + h, yb = b.top + h + 2 * u;
        const int L = b.left + h, R = b.right - h;
        auto x = [&](int i) { return b.left + h + i * (w + g); };
        // Traces tab i together with the whole page area as one closed shape, moved by d both
        // ways, so tab and page show no seam.
        auto outline = [&](int i, int d, POINT* p) {
            const int xi = x(i) + d, t = y0 + d, base = yb + d, l = L + d, rr = R + d, bot = b.bottom + d;
            const POINT pts[11] = {{l, base},          {xi, base},     {xi, t + k},  {xi + k, t},
                                   {xi + w - k, t},    {xi + w, t + k}, {xi + w, base}, {rr, base},
                                   {rr, bot},          {l, bot},       {l, base}};
            std::copy(pts, pts + 11, p);
        };
        // Truncated, unlike h: below u = 10 it is 0, and the faces then cover shadow and highlight
        // completely.
        const int s = static_cast<int>(0.1 * u);
        const int oldFill = ::SetPolyFillMode(dc.m_hDC, WINDING);
        HGDIOBJ oldPen = dc.SelectStockObject(NULL_PEN);
        auto fill = [&](int i, int d, COLORREF c) {
            POINT p[11];
            outline(i, d, p);
            CBrush brush(c);
            CBrush* old = dc.SelectObject(&brush);
            ::Polygon(dc.m_hDC, p, 11);
            dc.SelectObject(old);
        };
        // Each layer is finished for all tabs before the next starts; otherwise a later tab's
        // shadow would fall on an earlier tab's face.
        for (int i = 0; i < n; ++i) fill(i, s, kShadow);
        for (int i = 0; i < n; ++i) fill(i, -s, kColours.hilight);
        for (int i = 0; i < n; ++i) fill(i, 0, kColours.unselected);

        const int j = m_current;
        // The selected tab comes last, so the page area takes its colour. With an index out of
        // range neither labels nor rectangles are updated.
        if (j >= 0 && j < n) {
            fill(j, -s, kColours.selectedHilight);
            fill(j, 0, kColours.selected);
            const bool focus = m_focusMark;
            // The focus colour lasts for one paint; the next one uses the highlight colour unless
            // a key, a click or a focus change sets the mark again.
            m_focusMark = false;
            CPen framePen(PS_SOLID, 1, focus ? kFocus : kColours.hilight);
            CBrush frameBrush(kColours.selected);
            dc.SelectObject(&framePen);
            CBrush* oldBrush = dc.SelectObject(&frameBrush);
            ::RoundRect(dc.m_hDC, x(j) + 1, y0 + 1, x(j) + w - 2, yb - 3, 5, 11);
            dc.SelectObject(oldBrush);
            CPen edgePen(PS_SOLID, 1, kColours.selectedHilight);
            dc.SelectObject(&edgePen);
            dc.MoveTo(b.left, b.bottom + 50);
            dc.LineTo(b.left, b.top + 20);
            // Takes edgePen out of the device context before the block ends, since GDI does not
            // delete a pen that is still selected.
            dc.SelectStockObject(NULL_PEN);

            dc.SetTextColor(kLabel);
            dc.SetTextAlign(TA_CENTER | TA_TOP);
            for (int i = 0; i < n; ++i) {
                m_tabs[i].rect = CRect(x(i), y0, x(i) + w, yb);
                // Centre of the tab from unrounded units: with u = 10 and m = 3.64, tab 1 spans 40
                // to 76 and its label is centred on 58.
                const int lx = static_cast<int>(b.left + static_cast<int>(0.1 * u) + u * ((m + 0.3) * i + 0.5 * m));
                dc.TextOut(lx, b.top + (2 * u - H) / 2, m_tabs[i].label);
            }
        }
        dc.SelectObject(oldPen);
        ::SetPolyFillMode(dc.m_hDC, oldFill);
        dc.SetBkMode(oldMode);
        dc.SelectObject(oldFont);
    }

    void OnLButtonDown(UINT, CPoint point)
    {
        for (size_t i = 0; i < m_tabs.size(); ++i) {
            if (!m_tabs[i].rect.PtInRect(point)) continue;
            m_current = static_cast<LONG>(i);
            SetFocus();
            m_focusMark = true;
            // The index is already set, so a handler reading CurrentTab gets the new tab. The
            // handler may also change the tab count, so m_tabs is not touched after this call.
            FireEvent(kTabChange, VTS_I4, static_cast<int>(m_current));
            InvalidateControl();
            return;
        }
    }
    void OnSetFocus(CWnd*)
    {
        m_focusMark = true;
        InvalidateControl();
    }
    void OnKillFocus(CWnd*)
    {
        m_focusMark = false;
        InvalidateControl();
    }
    // Nothing to erase, because draw fills the whole bounds first.
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }

    CString GetName() { return m_name; }
    void SetName(LPCSTR v)
    {
        m_name = v;
        SetModifiedFlag();
    }
    LONG GetTabCount() { return static_cast<LONG>(m_tabs.size()); }
    void SetTabCount(LONG n)
    {
        if (n < 0) return;
        setTabCount(n);
    }
    CString GetCurrentTabLabel() { return validCurrent() ? m_tabs[m_current].label : CString(""); }
    void SetCurrentTabLabel(LPCSTR v)
    {
        if (!validCurrent()) return;
        m_tabs[m_current].label = v;
        InvalidateControl();
    }
    LONG GetCurrentTab() { return m_current; }
    // Ignores an index outside the tabs. A valid one fires TabChange even if it is already
    // current, so a handler that sets CurrentTab is called again.
    void SetCurrentTab(LONG v)
    {
        if (v < 0 || v >= static_cast<long>(m_tabs.size())) return;
        m_current = static_cast<LONG>(v);
        FireEvent(kTabChange, VTS_I4, static_cast<int>(m_current));
        InvalidateControl();
    }
    CString GetControlTitle() { return m_title; }
    void SetControlTitle(LPCSTR v) { m_title = v; }

private:
    static CString tabLabel(int i)
    {
        CString s;
        s.Format("Tab %d", i);
        return s;
    }
    bool validCurrent() const { return m_current >= 0 && m_current < static_cast<LONG>(m_tabs.size()); }
    // The current index stays as it is, also outside the new range.
    void setTabCount(long n)
    {
        // Tabs are added and dropped at the end. Going from 5 to 3 and back to 5 brings the last
        // two back with their default labels.
        if (n < 0 || n == static_cast<long>(m_tabs.size())) return;
        while (static_cast<long>(m_tabs.size()) < n) m_tabs.push_back({tabLabel(static_cast<int>(m_tabs.size()))});
        while (static_cast<long>(m_tabs.size()) > n) m_tabs.pop_back();
        InvalidateControl();
    }

    LONG m_current = 0;
    std::vector<TabEntry> m_tabs;
    CString m_name = "Norvique";
    // Kept for the host to read back; it is neither drawn nor stored with the properties.
    CString m_title;
    bool m_focusMark = false;

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
};

// In the dispatch map below, MFC numbers the properties by position, Name being 1, so reordering
// them would change the ids that hosts use.
BEGIN_MESSAGE_MAP(CNorviqueCtrl, COleControl)
    ON_WM_LBUTTONDOWN()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CNorviqueCtrl, COleControl)
    DISP_PROPERTY_EX(CNorviqueCtrl, "Name", GetName, SetName, VT_BSTR)
    DISP_PROPERTY_EX(CNorviqueCtrl, "TabCount", GetTabCount, SetTabCount, VT_I4)
    DISP_PROPERTY_EX(CNorviqueCtrl, "CurrentTabLabel", GetCurrentTabLabel, SetCurrentTabLabel, VT_BSTR)
    DISP_PROPERTY_EX(CNorviqueCtrl, "CurrentTab", GetCurrentTab, SetCurrentTab, VT_I4)
    DISP_PROPERTY_EX(CNorviqueCtrl, "ControlTitle", GetControlTitle, SetControlTitle, VT_BSTR)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CNorviqueCtrl, COleControl)
    EVENT_CUSTOM("TabChange", FireTabChange, VTS_I4)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CNorviqueCtrl, COleControl)

const GUID kPageClass = {0xF755C926, 0x401D, 0x11D3, {0x82, 0x71, 0x00, 0x90, 0x27, 0x07, 0x06, 0xD7}};

// Both factories take kRegistration, which is defined earlier in the same source file and
// therefore initialised before them.
CWidgetControlFactory CNorviqueCtrl::factory(CLSID_Norvique, RUNTIME_CLASS(CNorviqueCtrl), kRegistration);
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

CWidgetModule theModule(false);

}  // namespace

MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
