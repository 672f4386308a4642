// The simple source tabs: the source tabs' card ("Ch", "Math", "Ref" over a page
// of source buttons) bound to nothing. The host sets the shown tab and the
// selected source and hears of the user's choices; in "Momentary" a button
// shows pressed only while the mouse button is held.
#include "ardenvale.h"
#include "com/comdef.h"
#include "kernel/resource.h"
#include "simple_source_tabs.h"
#include "source_selector.h"
#include "ui_style.h"
#include "widget_module.h"
#include "widget_paint.h"

namespace {

using namespace sources;

// Shows one page of source buttons at a time under three tabs and turns clicks into a new
// selection or a new tab. The state both paths share (m_tab, m_selected, m_last, m_reported,
// m_rects and the regions) comes from the base class. Paint stores each button's rectangle in
// m_rects and OnLButtonDown tests against those, so clicks on buttons depend on an earlier paint.
// A tab's number is the first source of its page, 0, 4 or 8, and button i stands for source m_tab
// + i. The host reaches the state through the dispatch map and hears of changes through the two
// events.
const WidgetRegistration kRegistration{"Ardenvale", &LIBID_ARDENVALELib, 1, 2};
// Major version in the high word and minor in the low word, so 1.2 is 0x00010002, in step with the
// 1, 2 of kRegistration.
constexpr DWORD kVersion = 0x00010002;   // Behavior from 1.1, Name from 1.2
// In layout units, like kCard; Paint multiplies by its unit u to get pixels.
constexpr double kStep = 0.009 * kCard;   // this card's shadow step
constexpr COLORREF kLight = RGB(125, 162, 197), kDark = RGB(54, 108, 161), kBlack = RGB(0, 0, 0),
                   kWhite = RGB(255, 255, 255);

// Read once when the module loads.
const COLORREF kBackground = GetCvxBackgroundColor();

// The address of an object inside this module identifies the module itself, which in a host's
// process is not the executable. Strings and bitmaps must be loaded from here.
HINSTANCE thisModule()
{
    static const int anchor = 0;
    return win32::moduleOfAddress(&anchor);
}

CString resourceText(UINT id)
{
    // Zeroed, so an id without a string gives an empty text; LoadStringA cuts longer ones at 63
    // characters.
    char text[64] = {};
    ::LoadStringA(thisModule(), id, text, sizeof text);
    return text;
}

class CArdenvaleCtrl : public CSimpleSourceTabs {
    DECLARE_DYNCREATE(CArdenvaleCtrl)
public:
    CArdenvaleCtrl() : CSimpleSourceTabs(3, kVersion, 4)
    {
        InitializeIIDs(&IID__DArdenvale, &DIID__DArdenvaleEvents);
        SetInitialSize(120, 150);
        SetMiscStatus(kRegistration.miscStatus);
    }

    static CWidgetControlFactory factory;

protected:
    // ---- properties ------------------------------------------------------------------
    LONG GetTabSelection() { return m_tab; }
    // A put reports every accepted tab, even the one already shown, whereas a click reports only a
    // tab that differs from the last one reported.
    void SetTabSelection(LONG v)
    {
        // Other values are dropped without an error: a put of 6 leaves the tab as it was and fires
        // nothing.
        if (v != 0 && v != 4 && v != 8) return;
        m_tab = v;
        InvalidateControl();
        ReportTab(v);
    }

    // ---- paint -------------------------------------------------------------------------------
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&) override
    {
        WidgetPaint(pdc, rcBounds, [&](CDC& dc, const CRect& r) { Paint(dc, r); });
    }
    // Paints back to front in units of u, so later fills cover earlier ones, and refreshes the
    // rectangles that clicks are tested against.
    void Paint(CDC& dc, const CRect& r)
    {
        CFont normal, narrow;
        GetNormalCFont(&normal, &dc);
        GetNarrowCFont(&narrow, &dc);
        CFont* oldFont = dc.SelectObject(&normal);
        TEXTMETRICA tm{};
        dc.GetTextMetrics(&tm);
        const long H = tm.tmHeight;
        // The layout unit is 0.65 of the text height, rounded to a whole pixel: a height of 13
        // gives 8.45 and so 8, a height of 14 gives 9.1 and so 9.
        const double u = static_cast<double>(static_cast<long>(0.65 * H + 0.5));
        const double s = kStep;
        const long x0 = CardLeft(r, u);
        // The regions are kept between paints. They depend on x0 and u, so after a resize they
        // have to be dropped before this builds them for the new place.
        if (!HaveRegions()) BuildRegions(x0, u, CardOutline(), s);
        dc.FillSolidRect(&r, kBackground);
        // The order makes the relief: light edges, the black shadow over them, then the light
        // faces on top, leaving only rims of the first two visible.
        for (int j = 0; j < m_tabs; ++j) Fill(dc, Edge(j), kLight);
        Fill(dc, Shadow(), kBlack);
        for (int j = 0; j < m_tabs; ++j) Fill(dc, Face(j), kLight);
        dc.SetTextColor(kWhite);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextAlign(TA_TOP | TA_CENTER);
        // Only these values give a usable index j; with another one all tabs stay light and no
        // long name is drawn.
        if (m_tab == 0 || m_tab == 4 || m_tab == 8) {
            const int j = m_tab / 4;
            // The shown tab is painted again over its neighbours, and its dark face comes last so
            // that the band and edge remain as a light rim.
            Fill(dc, Edge(j), kLight);
            Fill(dc, Band(), kLight);
            Fill(dc, Face(j), kDark);
            // The strings alternate: 201, 203 and 205 are the long names, 202, 204 and 206 the
            // texts on the tabs. The name is centred in a strip 2.4 units high below the tab row.
            dc.TextOut(static_cast<int>(x0 + u * kCard / 2), static_cast<int>((2.4 * u - H) / 2 + u * (s + kTabRow)),
                       resourceText(201 + 2 * j));
        }
        dc.TextOut(static_cast<int>(x0 + (u * kTabWidth + 1) / 2),
                   static_cast<int>((u * kTabRow + s + 1 - H) / 2 + r.top), resourceText(202));
        for (int t = 1; t < 3; ++t)
            dc.TextOut(static_cast<int>(x0 + u * (t * (kTabWidth + kGap) + s) + u * kTabWidth / 2),
                       static_cast<int>((u * (kTabRow + s) - H) / 2), resourceText(202 + 2 * t));
        dc.SelectObject(&narrow);
        dc.SetTextColor(kBlack);
        // Measured again because tm still holds the normal font's height.
        dc.GetTextMetrics(&tm);
        const long Hn = tm.tmHeight;
        for (int i = 0; i < m_buttons; ++i) {
            const CRect b = ButtonRect(x0, 0, u, i, 4.6, s);
            m_rects[i] = b;
            // On tab 8 button 1 is source 9. A selection on another page, or 12 and above, matches
            // no button here.
            const LONG q = m_tab + i;
            const bool pressed = q == m_selected;
            DrawButtonFace(dc, b, pressed);
            DrawButtonPicture(dc, b, nullptr, LoadSourceBitmap(thisModule(), q, pressed), i + 1, Hn);
        }
        // The two fonts are destroyed on return, and GDI cannot delete a font that is still
        // selected.
        dc.SelectObject(oldFont);
    }

    // ---- input ----------------------------------------------------------------------------------
    void OnLButtonDown(UINT, CPoint p)
    {
        // Buttons come first and end the search, so a click on one is never also taken as a click
        // on a tab.
        for (int i = 0; i < m_buttons; ++i) {
            if (!m_rects[i].PtInRect(p)) continue;
            // Set before the event, so a host that reads ChanSelection in its handler gets the new
            // source.
            m_selected = m_tab + i;
            InvalidateControl();
            FireEvent(1, VTS_I2, static_cast<short>(m_selected));
            // With Behavior 1 the press lasts until the release and m_last stays untouched, so
            // going back to Behavior 0 brings back the earlier selection. Other behaviours keep
            // the click as the last selected source.
            if (m_behavior == 1) m_clickPending = true;
            else m_last = m_selected;
            return;
        }
        const int j = TabAt(p);
        if (j < 0) return;
        const LONG tab = 4 * j;
        m_tab = tab;
        InvalidateControl();
        // Compared with the last reported tab, not the shown one: after loading a widget saved on
        // tab 8, m_reported is still 0 and the first click on that tab is reported.
        if (tab != m_reported) ReportTab(tab);
    }

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
};

BEGIN_MESSAGE_MAP(CArdenvaleCtrl, CSimpleSourceTabs)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CArdenvaleCtrl, CSimpleSourceTabs)
    DISP_PROPERTY_EX_ID(CArdenvaleCtrl, "Name", 1, GetName, SetName, VT_BSTR)
    DISP_PROPERTY_EX_ID(CArdenvaleCtrl, "TabSelection", 2, GetTabSelection, SetTabSelection, VT_I4)
    DISP_PROPERTY_EX_ID(CArdenvaleCtrl, "ChanSelection", 3, GetChanSelection, SetChanSelection, VT_I4)
    DISP_PROPERTY_EX_ID(CArdenvaleCtrl, "Behavior", 4, GetBehavior, SetBehavior, VT_I4)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CArdenvaleCtrl, CSimpleSourceTabs)
    EVENT_CUSTOM_ID("ValueChange", 1, FireValueChange, VTS_I2)
    EVENT_CUSTOM_ID("TabChange", 2, FireTabChange, VTS_I4)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CArdenvaleCtrl, CSimpleSourceTabs)

const GUID kPageClass = {0x797E7CC7, 0x3B88, 0x11D3, {0x82, 0x71, 0x00, 0x90, 0x27, 0x07, 0x06, 0xD7}};

CWidgetControlFactory CArdenvaleCtrl::factory(CLSID_Ardenvale, RUNTIME_CLASS(CArdenvaleCtrl), kRegistration);
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

// Bound to nothing: the module opens no connection of its own.
CWidgetModule theModule(false);

}  // namespace

MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
