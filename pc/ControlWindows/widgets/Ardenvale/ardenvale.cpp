// The simple source tabs: the source tabs' card ("Ch", "Math", "Ref" over a page
// of source buttons) bound to nothing. The host sets the shown tab and the
// selected source and hears of the user's choices; in "Momentary" a button
// shows pressed only while the mouse button is held.
#include <cstdint>

#include "ardenvale.h"
#include "com/comdef.h"
#include "kernel/resource.h"
#include "source_selector.h"
#include "ui_style.h"
#include "widget_module.h"
#include "widget_paint.h"

namespace {

using namespace sources;

const WidgetRegistration kRegistration{"Ardenvale", &LIBID_ARDENVALELib, 1, 2};
constexpr DWORD kVersion = 0x00010002;   // Behavior from 1.1, Name from 1.2
constexpr LONG kNone = 12;
constexpr double kStep = 0.009 * kCard;   // this card's shadow step
constexpr COLORREF kLight = RGB(125, 162, 197), kDark = RGB(54, 108, 161), kBlack = RGB(0, 0, 0),
                   kWhite = RGB(255, 255, 255);
const char* const kBehaviors[] = {"LastSelected", "Momentary"};

// Read once when the module loads.
const COLORREF kBackground = GetCvxBackgroundColor();

HINSTANCE thisModule()
{
    static const int anchor = 0;
    return win32::moduleOfAddress(&anchor);
}

CString resourceText(UINT id)
{
    char text[64] = {};
    ::LoadStringA(thisModule(), id, text, sizeof text);
    return text;
}

// Regions: edges of tabs 0-2, the shadow, faces of tabs 0-2, the band.
enum Region { kEdge0 = 0, kShadowRegion = 3, kFace0 = 4, kBand = 7, kRegions = 8 };

class CArdenvaleCtrl : public COleControl {
    DECLARE_DYNCREATE(CArdenvaleCtrl)
public:
    CArdenvaleCtrl() : m_buttons(InstrumentButtonCount())
    {
        InitializeIIDs(&IID__DArdenvale, &DIID__DArdenvaleEvents);
        SetInitialSize(120, 150);
        SetMiscStatus(kRegistration.miscStatus);
    }
    ~CArdenvaleCtrl() override { DropRegions(); }

    static CWidgetControlFactory factory;

protected:
    // ---- properties ------------------------------------------------------------------
    CString GetName() { return m_name; }
    void SetName(LPCSTR v)
    {
        m_name = v;
        SetModifiedFlag();
    }
    LONG GetTabSelection() { return m_tab; }
    void SetTabSelection(LONG v)
    {
        if (v != 0 && v != 4 && v != 8) return;
        m_tab = v;
        InvalidateControl();
        ReportTab(v);
    }
    LONG GetChanSelection() { return m_selected; }
    void SetChanSelection(LONG v)
    {
        if (m_behavior != 0) return;
        m_last = m_selected;
        m_selected = v;
        InvalidateControl();
        // The event carries a short: the low 16 bits, whatever the host put.
        FireEvent(1, VTS_I2, static_cast<short>(static_cast<uint16_t>(v & 0xFFFF)));
    }
    LONG GetBehavior() { return m_behavior; }
    void SetBehavior(LONG v)
    {
        m_behavior = v;
        m_selected = v != 0 ? kNone : m_last;
        InvalidateControl();
        SetModifiedFlag();
    }
    void ReportTab(LONG tab)
    {
        m_reported = tab;
        FireEvent(2, VTS_I4, tab);
    }

    // ---- persistence ---------------------------------------------------------------------
    void DoPropExchange(CPropExchange* pPX) override
    {
        ExchangeVersion(pPX, kVersion);
        COleControl::DoPropExchange(pPX);
        PX_Long(pPX, "TabSelection", m_tab, 0);
        PX_Long(pPX, "Selection", m_selected, 13);
        if (pPX->GetVersion() > 0x00010001) PX_String(pPX, "Name", m_name, "Source");
        if (pPX->GetVersion() >= 0x00010001) PX_Long(pPX, "Behavior", m_behavior, 0);
        else if (pPX->IsLoading()) m_behavior = 0;
        if (pPX->IsLoading()) InvalidateControl();
    }

    // ---- design time -----------------------------------------------------------------------
    BOOL OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies) override
    {
        if (dispid != 4) return COleControl::OnGetPredefinedStrings(dispid, strings, cookies);
        for (DWORD i = 0; i < 2; ++i) {
            strings->push_back(kBehaviors[i]);
            cookies->push_back(i);
        }
        return TRUE;
    }
    BOOL OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out) override
    {
        if (dispid != 4 || cookie > 1) return COleControl::OnGetPredefinedValue(dispid, cookie, out);
        VariantInit(out);
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(cookie);
        return TRUE;
    }

    // ---- paint -------------------------------------------------------------------------------
    void DropRegions()
    {
        for (HRGN& r : m_regions) {
            if (r) ::DeleteObject(r);
            r = nullptr;
        }
    }
    void BuildRegions(long x0, double u)
    {
        for (int j = 0; j < 3; ++j) {
            m_regions[kEdge0 + j] = MakeRegion(TabOutline(j), x0, 0, u, 0);
            m_regions[kFace0 + j] = MakeRegion(TabOutline(j), x0, 0, u, kStep);
        }
        m_regions[kShadowRegion] = MakeRegion(CardOutline(), x0, 0, u, 2 * kStep);
        m_regions[kBand] = MakeRegion(BandOutline(kStep), x0, 0, u, 0);
    }
    void Fill(CDC& dc, int region, COLORREF c)
    {
        CBrush brush(c);
        ::FillRgn(dc.m_hDC, m_regions[region], brush);
    }
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&) override
    {
        WidgetPaint(pdc, rcBounds, [&](CDC& dc, const CRect& r) { Paint(dc, r); });
    }
    void Paint(CDC& dc, const CRect& r)
    {
        CFont normal, narrow;
        GetNormalCFont(&normal, &dc);
        GetNarrowCFont(&narrow, &dc);
        CFont* oldFont = dc.SelectObject(&normal);
        TEXTMETRICA tm{};
        dc.GetTextMetrics(&tm);
        const long H = tm.tmHeight;
        const double u = static_cast<double>(static_cast<long>(0.65 * H + 0.5));
        const double s = kStep;
        const long x0 = CardLeft(r, u);
        if (!m_regions[0]) BuildRegions(x0, u);
        dc.FillSolidRect(&r, kBackground);
        for (int j = 0; j < 3; ++j) Fill(dc, kEdge0 + j, kLight);
        Fill(dc, kShadowRegion, kBlack);
        for (int j = 0; j < 3; ++j) Fill(dc, kFace0 + j, kLight);
        dc.SetTextColor(kWhite);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextAlign(TA_TOP | TA_CENTER);
        if (m_tab == 0 || m_tab == 4 || m_tab == 8) {
            const int j = m_tab / 4;
            Fill(dc, kEdge0 + j, kLight);
            Fill(dc, kBand, kLight);
            Fill(dc, kFace0 + j, kDark);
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
        dc.GetTextMetrics(&tm);
        const long Hn = tm.tmHeight;
        for (int i = 0; i < m_buttons; ++i) {
            const CRect b = ButtonRect(x0, 0, u, i, 4.6, s);
            m_rects[i] = b;
            const LONG q = m_tab + i;
            const bool pressed = q == m_selected;
            DrawButtonFace(dc, b, pressed);
            const int saved = dc.SaveDC();
            ::IntersectClipRect(dc.m_hDC, b.left + 2, b.top + 2, b.right - 2, b.bottom - 2);
            HBITMAP picture = q >= 0 && q < kSourceCount
                                  ? ::LoadBitmapA(thisModule(), MAKEINTRESOURCEA(pressed ? kSources[q].bitmapPressed
                                                                                         : kSources[q].bitmapReleased))
                                  : nullptr;
            if (picture) {
                BITMAP info{};
                ::GetObjectA(picture, sizeof info, &info);
                CDC source;
                source.CreateCompatibleDC(&dc);
                HGDIOBJ old = ::SelectObject(source.m_hDC, picture);
                dc.BitBlt(b.left + (b.Width() - 32) / 2, b.top + (b.Height() - 32) / 2, info.bmWidth, info.bmHeight,
                          &source, 0, 0, SRCCOPY);
                ::SelectObject(source.m_hDC, old);
                ::DeleteObject(picture);
            } else {
                CString number;
                number.Format("%d", i + 1);
                dc.TextOut(b.left + b.Width() / 2, static_cast<int>(b.top + (b.Height() - Hn) / 2), number);
            }
            dc.RestoreDC(saved);
        }
        dc.SelectObject(oldFont);
    }

    // ---- input ----------------------------------------------------------------------------------
    void OnSize(UINT, int, int)
    {
        DropRegions();
        InvalidateControl();
    }
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnLButtonDown(UINT, CPoint p)
    {
        for (int i = 0; i < m_buttons; ++i) {
            if (!m_rects[i].PtInRect(p)) continue;
            m_selected = m_tab + i;
            InvalidateControl();
            FireEvent(1, VTS_I2, static_cast<short>(m_selected));
            if (m_behavior == 1) m_clickPending = true;
            else m_last = m_selected;
            return;
        }
        if (!m_regions[0]) return;   // not painted yet
        const bool in0 = ::PtInRegion(m_regions[kFace0], p.x, p.y) != 0;
        const bool in1 = ::PtInRegion(m_regions[kFace0 + 1], p.x, p.y) != 0;
        const bool in2 = ::PtInRegion(m_regions[kFace0 + 2], p.x, p.y) != 0;
        if (in0 && in1 && in2) return;   // on the page
        const LONG tab = in0 ? 0 : in1 ? 4 : in2 ? 8 : -1;
        if (tab < 0) return;
        m_tab = tab;
        InvalidateControl();
        if (tab != m_reported) ReportTab(tab);
    }
    void OnLButtonUp(UINT, CPoint)
    {
        if (m_behavior != 1 || !m_clickPending) return;
        m_clickPending = false;
        m_selected = kNone;
        InvalidateControl();
    }

    CString m_name = "Source";
    LONG m_tab = 0;
    LONG m_selected = kNone;
    LONG m_last = kNone;
    LONG m_behavior = 0;
    LONG m_reported = 0;
    bool m_clickPending = false;
    int m_buttons;
    CRect m_rects[4];
    HRGN m_regions[kRegions] = {};

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
};

BEGIN_MESSAGE_MAP(CArdenvaleCtrl, COleControl)
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CArdenvaleCtrl, COleControl)
    DISP_PROPERTY_EX_ID(CArdenvaleCtrl, "Name", 1, GetName, SetName, VT_BSTR)
    DISP_PROPERTY_EX_ID(CArdenvaleCtrl, "TabSelection", 2, GetTabSelection, SetTabSelection, VT_I4)
    DISP_PROPERTY_EX_ID(CArdenvaleCtrl, "ChanSelection", 3, GetChanSelection, SetChanSelection, VT_I4)
    DISP_PROPERTY_EX_ID(CArdenvaleCtrl, "Behavior", 4, GetBehavior, SetBehavior, VT_I4)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CArdenvaleCtrl, COleControl)
    EVENT_CUSTOM_ID("ValueChange", 1, FireValueChange, VTS_I2)
    EVENT_CUSTOM_ID("TabChange", 2, FireTabChange, VTS_I4)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CArdenvaleCtrl, COleControl)

const GUID kPageClass = {0x797E7CC7, 0x3B88, 0x11D3, {0x82, 0x71, 0x00, 0x90, 0x27, 0x07, 0x06, 0xD7}};

CWidgetControlFactory CArdenvaleCtrl::factory(CLSID_Ardenvale, RUNTIME_CLASS(CArdenvaleCtrl), kRegistration);
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

// Bound to nothing: the module opens no connection of its own.
CWidgetModule theModule(false);

}  // namespace

MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
