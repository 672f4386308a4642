// The simple channel and reference tabs: the simple source tabs' card with only
// the "Ch" and "Ref" tabs, icon faces drawn through their masks, and resets for
// the host. The host turns the page with ResetChannel and ResetWfm; a put of
// TabSelection changes nothing shown.
#include "hollisant.h"
#include "mfc/dialog.h"
#include "com/comdef.h"
#include "kernel/resource.h"
#include "simple_source_tabs.h"
#include "source_selector.h"
#include "ui_style.h"
#include "widget_module.h"
#include "widget_paint.h"

namespace {

using namespace sources;

// One record serves the constructor, both class factories and the exports at the end, so the
// control, its page and its registry entries share one name and type library version, 1.0.
const WidgetRegistration kRegistration{"Hollisant", &LIBID_HOLLISANTLib, 1, 0};
// Saved as 1.0, so Name and Behavior are only ever read from newer streams.
constexpr DWORD kVersion = 0x00010000;
constexpr double kStep = 0.009 * kCard;   // this card's shadow step
constexpr COLORREF kLight = RGB(125, 162, 197), kDark = RGB(54, 108, 161), kBlack = RGB(0, 0, 0),
                   kWhite = RGB(255, 255, 255);

// Read once when the module loads.
const COLORREF kBackground = GetCvxBackgroundColor();

// Finds the module from the address of a static compiled into it, so the strings and icons below
// load from the control's own binary and not from the program that hosts it.
HINSTANCE thisModule()
{
    static const int anchor = 0;
    return win32::moduleOfAddress(&anchor);
}

CString resourceText(UINT id)
{
    // A string longer than 63 characters is cut to fit with its terminator. An id with no string
    // leaves the zeroed buffer as it was, and the text comes back empty.
    char text[64] = {};
    ::LoadStringA(thisModule(), id, text, sizeof text);
    return text;
}

// Both tabs with the page; the third tab's place is part of the page's edge.
Outline TwoTabOutline()
{
    // Points in card units, clockwise from the left edge below the first tab's cut corner;
    // painting scales them by u. The path dips to the tab row's foot at (w, A) and (x1, A) to
    // leave the gap between the tabs, then runs along that height to the card's right edge. The
    // tabs' top corners and the page's bottom corners are cut by k; the page's top right corner is
    // square.
    constexpr double C = kCard, H = kCardHeight, A = kTabRow, w = kTabWidth, k = kCut, x1 = w + kGap;
    return {{0, k},      {k, 0},          {w - k, 0},  {w, k},      {w, A},   {x1, A},      {x1, k},  {x1 + k, 0},
            {x1 + w - k, 0}, {x1 + w, k}, {x1 + w, A}, {C, A},      {C, H - k}, {C - k, H}, {k, H},   {0, H - k}};
}

// Everything turns on m_tab, the number of the first source on the shown page: 0 for channels, 8
// for references. Button i stands for source m_tab + i, so the third button on the reference page
// is 10. Paint records the button rectangles in m_rects and OnLButtonDown tests clicks against
// them, so a change to the layout in Paint moves the click areas too.
class CHollisantCtrl : public CSimpleSourceTabs {
    DECLARE_DYNCREATE(CHollisantCtrl)
public:
    CHollisantCtrl() : CSimpleSourceTabs(2, kVersion, 5)
    {
        InitializeIIDs(&IID__DHollisant, &DIID__DHollisantEvents);
        SetInitialSize(120, 150);
        SetMiscStatus(kRegistration.miscStatus);
    }

    static CWidgetControlFactory factory;

protected:
    // ---- properties ------------------------------------------------------------------
    BOOL GetAutoRefresh() { return m_autoRefresh; }
    // Marks the control modified but asks for no repaint, since neither the painting nor the click
    // handling here reads the flag.
    void SetAutoRefresh(BOOL v)
    {
        m_autoRefresh = v;
        SetModifiedFlag();
    }
    // Gives the page's first source number, not a tab index: the second tab reads as 8.
    LONG GetTabSelection() { return m_tab; }
    // The hosts turn the page with ResetChannel and ResetWfm.
    void SetTabSelection(LONG) { SetModifiedFlag(); }
    // Clears m_last along with the selection; otherwise a click on the source chosen before the
    // reset would count as a repeat and fire nothing. The page stays as it is, and no event is
    // fired.
    void ResetControl()
    {
        m_selected = kNone;
        m_last = kNone;
        InvalidateControl();
    }
    // Fires no TabChange and leaves m_reported alone, so a later click on the tab already shown
    // still reports if the host was last told of the other one.
    void ResetChannel()
    {
        m_tab = 0;
        InvalidateControl();
    }
    void ResetWfm()
    {
        m_tab = 8;
        InvalidateControl();
    }
    void AboutBox()
    {
        CDialog about(1);
        about.DoModal();
    }

    // ---- paint -------------------------------------------------------------------------------
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&) override
    {
        WidgetPaint(pdc, rcBounds, [&](CDC& dc, const CRect& r) { Paint(dc, r); });
    }
    void Paint(CDC& dc, const CRect& r)
    {
        // Made from the style's descriptions at each paint, deleted with it.
        LOGFONT normalFont{}, narrowFont{};
        GetNormalLogFont(&normalFont, &dc);
        GetNarrowLogFont(&narrowFont, &dc);
        CFont normal, narrow;
        normal.CreateFontIndirect(&normalFont);
        narrow.CreateFontIndirect(&narrowFont);
        CFont* oldFont = dc.SelectObject(&normal);
        TEXTMETRICA tm{};
        dc.GetTextMetrics(&tm);
        const long H = tm.tmHeight;
        // The card's unit in whole pixels, 0.65 of the font height rounded to nearest: a height of
        // 16 gives 10.4 and so 10. The card's distances are multiples of it.
        const double u = static_cast<double>(static_cast<long>(0.65 * H + 0.5));
        const double s = kStep;
        const long x0 = CardLeft(r, u);
        if (!HaveRegions()) BuildRegions(x0, u, TwoTabOutline(), s);
        dc.FillSolidRect(&r, kBackground);
        // Later fills cover earlier ones where they overlap: edges, then the shadow, then the
        // faces. The shown tab is filled again afterwards in its own colours.
        for (int j = 0; j < m_tabs; ++j) Fill(dc, Edge(j), kLight);
        Fill(dc, Shadow(), kBlack);
        for (int j = 0; j < m_tabs; ++j) Fill(dc, Face(j), kLight);
        dc.SetTextColor(kWhite);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextAlign(TA_TOP | TA_CENTER);
        // A loaded stream can hold another page number, such as 4. Then no tab is drawn as shown
        // and the page has no caption. For 8, j is 1 and the caption is string 205.
        if (m_tab == 0 || m_tab == 8) {
            const int j = m_tab / 8;
            Fill(dc, Edge(j), kLight);
            Fill(dc, Band(), kLight);
            Fill(dc, Face(j), kDark);
            dc.TextOut(static_cast<int>(x0 + u * kCard / 2), static_cast<int>((2.4 * u - H) / 2 + u * (s + kTabRow)),
                       resourceText(201 + 4 * j));
        }
        dc.TextOut(static_cast<int>(x0 + (u * kTabWidth + 1) / 2),
                   static_cast<int>((u * kTabRow + s + 1 - H) / 2 + r.top), resourceText(202));
        dc.TextOut(static_cast<int>(x0 + u * ((kTabWidth + kGap) + s) + u * kTabWidth / 2),
                   static_cast<int>((u * (kTabRow + s) - H) / 2), resourceText(206));
        // The buttons' numbers use the narrow font, so the metrics are read again for its height.
        dc.SelectObject(&narrow);
        dc.SetTextColor(kBlack);
        dc.GetTextMetrics(&tm);
        const long Hn = tm.tmHeight;
        for (int i = 0; i < m_buttons; ++i) {
            const CRect b = ButtonRect(x0, 0, u, i, 4.6, s);
            m_rects[i] = b;
            const LONG q = m_tab + i;
            const bool pressed = q == m_selected;
            DrawButtonFace(dc, b, pressed);
            // Each source has two icons, released then pressed: source 10 uses 221 and 222. A
            // source out of range or without an icon yields null, and the button shows its number
            // i + 1 instead.
            HICON icon = q >= 0 && q < kSourceCount
                             ? ::LoadIconA(thisModule(), MAKEINTRESOURCEA(201 + 2 * q + (pressed ? 1 : 0)))
                             : nullptr;
            DrawButtonPicture(dc, b, icon, nullptr, i + 1, Hn);
        }
        // The fonts are deleted when this function returns, and GDI can't delete a font that is
        // still selected, so the old one goes back first.
        dc.SelectObject(oldFont);
    }

    // ---- input ----------------------------------------------------------------------------------
    void OnLButtonDown(UINT, CPoint p)
    {
        for (int i = 0; i < m_buttons; ++i) {
            if (!m_rects[i].PtInRect(p)) continue;
            // Set before the event fires, so a host that reads ChanSelection in its handler gets
            // the new source.
            m_selected = m_tab + i;
            InvalidateControl();
            // With Behavior 1 each press fires, even on the same source again, and m_last stays
            // untouched. Otherwise a press fires just when the source differs from m_last.
            if (m_behavior == 1) {
                FireEvent(1, VTS_I2, static_cast<short>(m_selected));
                m_clickPending = true;
            } else if (m_selected != m_last) {
                FireEvent(1, VTS_I2, static_cast<short>(m_selected));
                m_last = m_selected;
            }
            return;
        }
        const int j = TabAt(p);
        if (j < 0) return;
        const LONG tab = 8 * j;
        m_tab = tab;
        InvalidateControl();
        // Compared with the tab last reported, not the one last shown, because the resets turn the
        // page silently.
        if (tab != m_reported) ReportTab(tab);
    }

    BOOL m_autoRefresh = FALSE;

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
};

BEGIN_MESSAGE_MAP(CHollisantCtrl, CSimpleSourceTabs)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CHollisantCtrl, CSimpleSourceTabs)
    DISP_PROPERTY_EX_ID(CHollisantCtrl, "Name", 1, GetName, SetName, VT_BSTR)
    DISP_PROPERTY_EX_ID(CHollisantCtrl, "AutoRefresh", 2, GetAutoRefresh, SetAutoRefresh, VT_BOOL)
    DISP_PROPERTY_EX_ID(CHollisantCtrl, "TabSelection", 3, GetTabSelection, SetTabSelection, VT_I4)
    DISP_PROPERTY_EX_ID(CHollisantCtrl, "ChanSelection", 4, GetChanSelection, SetChanSelection, VT_I4)
    DISP_PROPERTY_EX_ID(CHollisantCtrl, "Behavior", 5, GetBehavior, SetBehavior, VT_I4)
    DISP_FUNCTION_ID(CHollisantCtrl, "ResetControl", 6, ResetControl, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CHollisantCtrl, "ResetChannel", 7, ResetChannel, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CHollisantCtrl, "ResetWfm", 8, ResetWfm, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CHollisantCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CHollisantCtrl, CSimpleSourceTabs)
    EVENT_CUSTOM_ID("ValueChange", 1, FireValueChange, VTS_I2)
    EVENT_CUSTOM_ID("TabChange", 2, FireTabChange, VTS_I4)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CHollisantCtrl, CSimpleSourceTabs)

const GUID kPageClass = {0x68E67B4C, 0x0947, 0x11D5, {0x80, 0xA6, 0x00, 0xB0, 0xD0, 0xAC, 0x33, 0xD8}};

// Defined below kRegistration because objects in one file are constructed from top to bottom and
// these constructors take it.
CWidgetControlFactory CHollisantCtrl::factory(CLSID_Hollisant, RUNTIME_CLASS(CHollisantCtrl), kRegistration);
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

// Bound to nothing: the module opens no connection of its own.
CWidgetModule theModule(false);

}  // namespace

MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
