// The source tabs: a card with the tabs "Ch", "Math" and "Ref" over a page of
// source buttons, bound to one enumeration list whose values are waveform
// sources. A tab only turns the page; a button writes its source. Sources the
// parameter does not offer now are washed grey and refuse clicks.
#include <algorithm>

#include "bound_widget.h"
#include "com/comdef.h"
#include "entry_points.h"
#include "kernel/resource.h"
#include "nerrowind.h"
#include "param_base.h"
#include "source_selector.h"
#include "ui_style.h"
#include "widget_module.h"
#include "widget_paint.h"

namespace {

using namespace sources;

const WidgetRegistration kRegistration{"Nerrowind", &LIBID_NERROWINDLib, 1, 2};
constexpr DWORD kVersion = 0x00010002;   // Name and AutoRefresh from 1.1
// Marks the "(null)" entry of the SetParamID list. OnGetPredefinedValue tests for it before
// handing other cookies to the base class.
constexpr DWORD kNullCookie = 0xFFFFFFF0u;
// The position in this table is the LabelStyle value itself, so the order must not change.
const char* const kLabelStyles[] = {"Short Label", "Long Label", "Manual/Developer", "No Label"};
constexpr COLORREF kFace = RGB(125, 162, 197), kShownFace = RGB(54, 108, 161), kBlack = RGB(0, 0, 0);

// Colours read once when the module loads.
const COLORREF kBackground = GetCvxBackgroundColor();
const COLORREF kHighlight = GetCvxTabHilightColor();
const COLORREF kText = GetCvxTextUnfocusedColor();

// The address of a static inside this code leads to the module that holds it, so strings and
// bitmaps come from the widget's own library and not from the program that loaded it.
HINSTANCE thisModule()
{
    static const int anchor = 0;
    return win32::moduleOfAddress(&anchor);
}

CString resourceText(UINT id)
{
    // Zeroed first, so a string id that is not found gives empty text. Longer strings are cut to
    // 63 characters.
    char text[64] = {};
    ::LoadStringA(thisModule(), id, text, sizeof text);
    return text;
}

// Regions: edges of tabs 0-2, the shadow, faces of tabs 0-2, the band.
enum Region { kEdge0 = 0, kShadowRegion = 3, kFace0 = 4, kBand = 7, kRegions = 8 };

// m_tab (the page shown) and m_selected (the source chosen) are independent: turning the page
// moves only m_tab, while a value read or written sets both. Paint also prepares the hit testing,
// since OnLButtonDown uses the rectangles and regions the last drawing left.
class CNerrowindCtrl : public CBoundWidget {
    DECLARE_DYNCREATE(CNerrowindCtrl)
public:
    // The button count must not exceed the four entries of m_rects, which Paint and OnLButtonDown
    // index with it.
    CNerrowindCtrl() : CBoundWidget("Source1", {28}, kVersion), m_buttons(InstrumentButtonCount())
    {
        InitializeIIDs(&IID__DNerrowind, &DIID__DNerrowindEvents);
        SetInitialSize(120, 150);
        SetMiscStatus(kRegistration.miscStatus);
        SetNameSince(0x00010001);
    }
    ~CNerrowindCtrl() override
    {
        DisconnectParams();
        DropRegions();
    }

    static CWidgetControlFactory factory;

protected:
    // ---- properties ------------------------------------------------------------------
    void PutSetParamID(LPCSTR v)
    {
        SetSetParamID(v);
        InvalidateControl();
    }
    void PutOnWebPage(BOOL v)
    {
        SetOnWebPage(v);
        InvalidateControl();
    }
    LONG GetLabelStyle() { return m_labelStyle; }
    void SetLabelStyle(LONG v)
    {
        m_labelStyle = v;
        // The card's top depends on the style (see y0 in Paint), so the regions must be built
        // again at the next drawing.
        DropRegions();
        SetModifiedFlag();
        InvalidateControl();
    }
    LONG GetCurrentChannel() { return m_selected; }
    void SetCurrentChannel(LONG) { ThrowSetNotPermitted(); }
    LONG GetAutoRefresh() { return m_autoRefresh ? 1 : 0; }
    void SetAutoRefresh(LONG v)
    {
        // Every nonzero number counts as on: 7 is stored as true and reads back as 1. Switching on
        // takes the current value at once; switching off still refreshes the list and the mask.
        m_autoRefresh = v != 0;
        RefreshFromParam(m_autoRefresh);
        SetModifiedFlag();
        InvalidateControl();
    }
    void WindowStatusNotify(LONG show)
    {
        // A nonzero argument forces a full read even with AutoRefresh off, so a program can bring
        // the widget up to date when its window is shown.
        if (show == 0) return;
        RefreshFromParam(true);
        InvalidateControl();
    }

    // ---- binding -----------------------------------------------------------------------
    bool BoardReady() override { return WaitForEmbeddedConnection(m_hostName, 5) != 0; }
    void OnBoardNotReady() override { InvalidateControl(); }
    void OnIndexChanged() override
    {
        ConnectParams(false);
        InvalidateControl();
    }
    void ConnectParams(bool hostAssigned) override
    {
        // A failed connection is swallowed here, so callers such as DoPropExchange carry on and
        // the widget is still repainted.
        try {
            CBoundWidget::ConnectParams(hostAssigned);
        } catch (...) {
        }
        InvalidateControl();
    }
    // The connect step's reads, then the events; the frame sets the caption after.
    void ReadState() override
    {
        CParamBase* p = SetParamObject();
        if (!p) return;
        const long index = m_setParamIndex;
        ReadValue(p, index, false);
        ReadList(p, index);
        ReadLabel(p, index);
        InvalidateControl();
        // The text event goes out before ChangeValue here and in RefreshFromParam; Write sends
        // them the other way round.
        FireStringValue();
        TakeValue();
    }
    void OnParamChanged(long, long, long index, CComPtr<IChgNotifyData>, CParamBase*) override
    {
        // Notifications for another element of the same parameter are ignored. With AutoRefresh
        // off, the rest still update the list and the mask, so the grey wash stays current while
        // the selection stands still.
        if (!SetParamObject() || index != m_setParamIndex) return;
        RefreshFromParam(m_autoRefresh);
        InvalidateControl();
    }
    // full: the value and the label too; the list, the mask and the text event always.
    void RefreshFromParam(bool full)
    {
        CParamBase* p = SetParamObject();
        if (!p) return;
        const long index = m_setParamIndex;
        // A throw skips the reads that remain, but the text event below is still sent with the
        // last text read.
        try {
            if (full) ReadValue(p, index, false);
            ReadList(p, index);
            if (full) ReadLabel(p, index);
        } catch (...) {
        }
        FireStringValue();
        if (full) TakeValue();
    }
    // A return of 0 means success. sync picks the synchronous calls, which Write uses to read back
    // what it has just set.
    void ReadValue(CParamBase* p, long index, bool sync)
    {
        // A failed read leaves no value to take (rather than the last one read).
        long v = 0;
        m_haveValue = (sync ? p->SyncGetValue(v, index) : p->GetValue(v, index)) == 0;
        if (m_haveValue) m_value = v;
        CString text;
        if ((sync ? p->SyncGetValue(text, index, 25) : p->GetValue(text, index, 25)) == 0) m_valueText = text;
    }
    void ReadList(CParamBase* p, long index)
    {
        CArray<long, long> list;
        // Six words of 32 bits cover 192 list positions; a source found only beyond them counts as
        // not offered. The zeros mean that nothing is selectable unless the parameter sets bits.
        long mask[6] = {0, 0, 0, 0, 0, 0};
        p->GetList(list, index);
        p->GetListGrayMask(index, mask);
        // Both reads above go into locals first, so if one throws, m_list and m_mask still belong
        // together.
        m_list.RemoveAll();
        for (int i = 0; i < list.GetSize(); ++i) m_list.Add(list[i]);
        std::copy(std::begin(mask), std::end(mask), m_mask);
    }
    void ReadLabel(CParamBase* p, long index)
    {
        // Style 2 shows the widget's own stock text. Style 3 draws no label, so m_label is left
        // alone.
        if (m_labelStyle == 0) m_label = p->GetShortLabel(index);
        else if (m_labelStyle == 1) m_label = p->GetLongLabel(index);
        else if (m_labelStyle == 2) m_label = InternalGetText();
    }
    void FireStringValue()
    {
        BSTR text = win32::bstrFromAnsi(static_cast<LPCSTR>(m_valueText));
        // The string is passed by address, so a handler may replace it; the free below releases
        // whatever text points to afterwards.
        FireEvent(2, VTS_PBSTR, &text);
        SysFreeString(text);
    }
    // A known source becomes the selection and shows its tab.
    void TakeValue()
    {
        if (!m_haveValue) return;
        const int q = SourceOf(m_value);
        // A value that is not one of the known sources leaves selection, page and ChangeValue
        // untouched; only the text event has told the container.
        if (q < 0) return;
        m_selected = q;
        // Source 5, for example, belongs to the page starting at 4, so m_tab becomes 4 and the
        // second button is drawn pressed.
        m_tab = TabOf(q);
        FireEvent(1, VTS_I4, static_cast<LONG>(q));
    }

    // ---- persistence ---------------------------------------------------------------------
    void DoPropExchange(CPropExchange* pPX) override
    {
        // Must come first: the GetVersion test below depends on the version exchanged here.
        ExchangeVersion(pPX, kVersion);
        // COleControl's exchange is called directly and handles the stock properties; the binding
        // properties are listed here by hand, and one left out of this list is not saved.
        COleControl::DoPropExchange(pPX);
        PX_String(pPX, "HostName", m_hostName, "");
        PX_Long(pPX, "CaptionStyle", m_captionStyle, 0);
        PX_Long(pPX, "HostConnection", m_hostConnection, 1);
        PX_String(pPX, "SetParamID", m_setParamID, "");
        PX_Long(pPX, "SetParamIndex", m_setParamIndex, 0);
        PX_Bool(pPX, "OnWebPage", m_onWebPage, TRUE);
        PX_Long(pPX, "LabelStyle", m_labelStyle, 3);
        // Saving writes the current text under LabelText. Loading keeps it in this local until the
        // binding is done, because binding can set the text to the parameter's label.
        CString labelText = InternalGetText();
        PX_String(pPX, "LabelText", labelText, "");
        // A 1.0 stream leaves what the constructor set.
        if (pPX->GetVersion() > 0x00010000) {
            PX_String(pPX, "Name", m_name, "Source1");
            // The default differs from the constructor's TRUE: a newer stream without this entry
            // loads as off, while a 1.0 stream stays on.
            PX_Bool(pPX, "AutoRefresh", m_autoRefresh, FALSE);
        }
        if (!pPX->IsLoading()) return;
        DropRegions();
        // With HostConnection 0 the widget binds as soon as it is loaded; otherwise it waits for
        // HostName to be assigned.
        if (m_hostConnection == 0) ConnectParams(false);
        // The saved text stays the widget's text whichever way it binds.
        SetText(labelText);
    }

    // ---- design time -----------------------------------------------------------------------
    BOOL OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies) override
    {
        if (AmbientUserMode()) return CBoundWidget::OnGetPredefinedStrings(dispid, strings, cookies);
        if (dispid == 3) {
            // Added before the base class appends its names, so "(null)" heads the list. Strings
            // and cookies must grow in step, since they are matched by position.
            strings->push_back("(null)");
            cookies->push_back(kNullCookie);
            return CBoundWidget::OnGetPredefinedStrings(dispid, strings, cookies);
        }
        if (dispid == 6) {
            for (DWORD i = 0; i < 4; ++i) {
                strings->push_back(kLabelStyles[i]);
                cookies->push_back(i);
            }
            return TRUE;
        }
        return CBoundWidget::OnGetPredefinedStrings(dispid, strings, cookies);
    }
    BOOL OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out) override
    {
        if (dispid == 3 && cookie == kNullCookie) {
            VariantInit(out);
            out->vt = VT_BSTR;
            // The new string belongs to the caller, who frees it by clearing the variant.
            out->bstrVal = win32::bstrFromAnsi("(null)");
            return TRUE;
        }
        if (dispid == 6) {
            if (cookie >= 4) return FALSE;
            VariantInit(out);
            out->vt = VT_I4;
            out->lVal = static_cast<LONG>(cookie);
            return TRUE;
        }
        return CBoundWidget::OnGetPredefinedValue(dispid, cookie, out);
    }

    // ---- paint -------------------------------------------------------------------------------
    void DropRegions()
    {
        for (HRGN& r : m_regions) {
            if (r) ::DeleteObject(r);
            // A null first entry is how Paint and OnLButtonDown know that the card is not built.
            r = nullptr;
        }
    }
    // Overwrites the handles without freeing them, so DropRegions must have run before. The
    // regions are fixed to this origin and unit: whatever changes the label style or the size has
    // to drop them.
    void BuildRegions(long x0, long y0, double u)
    {
        for (int j = 0; j < 3; ++j) {
            m_regions[kEdge0 + j] = MakeRegion(TabOutline(j), x0, y0, u, 0);
            m_regions[kFace0 + j] = MakeRegion(TabOutline(j), x0, y0, u, kShadow);
        }
        m_regions[kShadowRegion] = MakeRegion(CardOutline(), x0, y0, u, 2 * kShadow);
        m_regions[kBand] = MakeRegion(BandOutline(), x0, y0, u, 0);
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
        const double u = static_cast<double>(GetBaseUnits());
        const long H = GetCharHeight();
        const long x0 = CardLeft(r, u);
        const long y0 = m_labelStyle == 3 ? 0 : static_cast<long>(kLabelBand * u);
        if (!m_regions[0]) BuildRegions(x0, y0, u);
        dc.FillSolidRect(&r, kBackground);
        // The order matters, because the areas overlap: edges first, then the shadow, then the
        // faces on top.
        for (int j = 0; j < 3; ++j) Fill(dc, kEdge0 + j, kHighlight);
        Fill(dc, kShadowRegion, kBlack);
        for (int j = 0; j < 3; ++j) Fill(dc, kFace0 + j, kFace);
        dc.SetTextColor(kText);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextAlign(TA_TOP | TA_CENTER);
        CFont bold, normal, narrow;
        GetBoldCFont(&bold, &dc);
        GetNormalCFont(&normal, &dc);
        GetNarrowCFont(&narrow, &dc);
        CFont* oldFont = dc.SelectObject(&bold);
        if (SetParamObject() && m_labelStyle != 3)
            dc.TextOut(r.left + r.Width() / 2, static_cast<int>((2.0 * u - H) / 2), m_label);
        dc.SelectObject(&normal);
        // m_tab 0, 4 or 8 gives tab 0, 1 or 2.
        const int j = m_tab / 4;
        if (j >= 0 && j < 3) {
            // Each face region includes the page as well as its tab, so the shown tab is painted
            // again last; otherwise the page would keep the colour of the plain faces.
            Fill(dc, kEdge0 + j, kHighlight);
            Fill(dc, kBand, kHighlight);
            Fill(dc, kFace0 + j, kShownFace);
            dc.TextOut(static_cast<int>(x0 + u * kCard / 2),
                       static_cast<int>(y0 + static_cast<long>((2.4 * u - H) / 2 + u * (kShadow + kTabRow))),
                       resourceText(201 + 2 * j));
        }
        dc.TextOut(static_cast<int>(x0 + (u * kTabWidth + 1) / 2),
                   static_cast<int>(y0 + static_cast<long>((u * kTabRow + kShadow + 1 - H) / 2 + r.top)),
                   resourceText(202));
        // Tab 0 was drawn above with its own offsets. The tab captions are strings 202, 204 and
        // 206; the page titles are 201, 203 and 205.
        for (int t = 1; t < 3; ++t)
            dc.TextOut(static_cast<int>(x0 + u * (t * (kTabWidth + kGap) + kShadow) + u * kTabWidth / 2),
                       static_cast<int>(y0 + static_cast<long>((u * (kTabRow + kShadow) - H) / 2)),
                       resourceText(202 + 2 * t));
        dc.SelectObject(&narrow);
        dc.SetTextColor(kBlack);
        // Measured only after the narrow font is selected, since the height is that of the font in
        // the context.
        TEXTMETRICA tm{};
        dc.GetTextMetrics(&tm);
        const long Hn = tm.tmHeight;
        for (int i = 0; i < m_buttons; ++i) {
            const CRect b = ButtonRect(x0, y0, u, i, 4.6);
            // Kept for OnLButtonDown, so a click is tested against the buttons as they were last
            // drawn.
            m_rects[i] = b;
            const int q = m_tab + i;
            // True only when the selected source lies on this page: with source 5 selected, pages
            // 0 and 8 show all their buttons raised.
            const bool pressed = q == m_selected;
            DrawButtonFace(dc, b, pressed);
            DrawButtonPicture(dc, b, nullptr, LoadSourceBitmap(thisModule(), q, pressed), i + 1, Hn);
            // Comes after the face and the picture because it washes the pixels already there.
            if (!Selectable(q, m_list, m_mask)) GreyRect(dc, b);
        }
        // The three fonts are destroyed when this method ends and must not be selected in the
        // context by then.
        dc.SelectObject(oldFont);
        m_painted = true;
    }

    // ---- input ----------------------------------------------------------------------------------
    void OnSize(UINT, int, int)
    {
        // The card is centred in the width, so a new size moves it.
        DropRegions();
        InvalidateControl();
    }
    // Paint fills the whole rectangle itself; erasing first would only add flicker.
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnLButtonDown(UINT, CPoint p)
    {
        // Until the first drawing m_rects holds no button positions.
        if (!m_painted) return;
        for (int i = 0; i < m_buttons; ++i) {
            const int q = m_tab + i;
            // A click on a grey button falls through to the region test below, which finds it on
            // the page and ignores it.
            if (!Selectable(q, m_list, m_mask) || !m_rects[i].PtInRect(p)) continue;
            if (CParamBase* param = SetParamObject()) Write(param, q);
            InvalidateControl();
            return;
        }
        // The regions may have been dropped since the last drawing; tabs respond again once Paint
        // has rebuilt them.
        if (!m_regions[0]) return;
        const bool in0 = ::PtInRegion(m_regions[kFace0], p.x, p.y) != 0;
        const bool in1 = ::PtInRegion(m_regions[kFace0 + 1], p.x, p.y) != 0;
        const bool in2 = ::PtInRegion(m_regions[kFace0 + 2], p.x, p.y) != 0;
        // A point on the page lies in all three face regions, a point on a tab in just one. A
        // click on the second tab gives only in1, so m_tab becomes 4 and the page shows sources 4
        // to 7.
        if (in0 && in1 && in2) return;   // on the page
        const int tab = in0 ? 0 : in1 ? 4 : in2 ? 8 : -1;
        if (tab < 0) return;
        m_tab = tab;
        InvalidateControl();
    }
    void Write(CParamBase* param, int q)
    {
        // Copied once, so the read-back uses the element that was written even if a ChangeValue
        // handler changes SetParamIndex.
        const long index = m_setParamIndex;
        try {
            param->SyncSetValue(kSources[q].id, index);
        } catch (...) {
        }
        m_selected = q;
        m_tab = TabOf(q);
        FireEvent(1, VTS_I4, static_cast<LONG>(q));
        try {
            // Read synchronously and before the text event, so that the event carries the text
            // belonging to the new value.
            ReadValue(param, index, true);
            ReadList(param, index);
            ReadLabel(param, index);
        } catch (...) {
        }
        FireStringValue();
    }

    LONG m_labelStyle = 3;
    BOOL m_autoRefresh = TRUE;
    // Meaningful only while m_haveValue is true.
    long m_value = 0;
    bool m_haveValue = false;
    CString m_label;
    CArray<long, long> m_list;
    // Bits follow the positions in m_list, not the source numbers; a source listed twice is judged
    // by its first position.
    long m_mask[6] = {0, 0, 0, 0, 0, 0};
    LONG m_selected = 0;
    // Index of the page's first source: 0, 4 or 8, not the tab's number.
    int m_tab = 0;
    int m_buttons;
    CRect m_rects[4];
    // Owned by the widget and freed by DropRegions.
    HRGN m_regions[kRegions] = {};
    bool m_painted = false;

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
};

// The ids in these maps are also used as plain numbers above: 3 and 6 in the predefined lists, 1
// and 2 in the FireEvent calls. Change them together.
BEGIN_MESSAGE_MAP(CNerrowindCtrl, CBoundWidget)
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CNerrowindCtrl, CBoundWidget)
    DISP_PROPERTY_EX_ID(CNerrowindCtrl, "Name", 1, GetName, SetName, VT_BSTR)
    DISP_PROPERTY_EX_ID(CNerrowindCtrl, "HostConnection", 2, GetHostConnection, SetHostConnection, VT_I4)
    DISP_PROPERTY_EX_ID(CNerrowindCtrl, "SetParamID", 3, GetSetParamID, PutSetParamID, VT_BSTR)
    DISP_PROPERTY_EX_ID(CNerrowindCtrl, "SetParamIndex", 4, GetSetParamIndex, SetSetParamIndex, VT_I4)
    DISP_PROPERTY_EX_ID(CNerrowindCtrl, "HostName", 5, GetHostName, SetHostName, VT_BSTR)
    DISP_PROPERTY_EX_ID(CNerrowindCtrl, "LabelStyle", 6, GetLabelStyle, SetLabelStyle, VT_I4)
    DISP_STOCKPROP_TEXT()
    DISP_PROPERTY_EX_ID(CNerrowindCtrl, "OnWebPage", 7, GetOnWebPage, PutOnWebPage, VT_BOOL)
    DISP_PROPERTY_EX_ID(CNerrowindCtrl, "CurrentChannel", 8, GetCurrentChannel, SetCurrentChannel, VT_I4)
    DISP_PROPERTY_EX_ID(CNerrowindCtrl, "AutoRefresh", 9, GetAutoRefresh, SetAutoRefresh, VT_I4)
    DISP_FUNCTION_ID(CNerrowindCtrl, "WindowStatusNotify", 10, WindowStatusNotify, VT_EMPTY, VTS_I4)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CNerrowindCtrl, CBoundWidget)
    EVENT_CUSTOM_ID("ChangeValue", 1, FireChangeValue, VTS_I4)
    EVENT_CUSTOM_ID("ChangeStringValue", 2, FireChangeStringValue, VTS_PBSTR)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CNerrowindCtrl, CBoundWidget)

const GUID kPageClass = {0x488F8207, 0x4FD1, 0x11D3, {0xBD, 0xFB, 0x00, 0x02, 0xE2, 0x00, 0x00, 0x01}};

// Defined after kRegistration on purpose of order: statics in one source are initialised from top
// to bottom, and both factories take it as an argument.
CWidgetControlFactory CNerrowindCtrl::factory(CLSID_Nerrowind, RUNTIME_CLASS(CNerrowindCtrl), kRegistration);
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

CWidgetModule theModule(true);

}  // namespace

MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
