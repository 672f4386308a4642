// The live channel source selector: a raised plate titled "Channel" with one
// button per input channel, bound to an enumeration list whose values are
// sources. A click writes its channel and presses its button at once; a change
// notification only refreshes which channels are offered, the value itself is
// read again at the connect step and at WindowStatusNotify.
#include <algorithm>

#include "bound_widget.h"
#include "com/comdef.h"
#include "entry_points.h"
#include "evrenmoor.h"
#include "kernel/resource.h"
#include "param_base.h"
#include "source_selector.h"
#include "ui_style.h"
#include "widget_module.h"
#include "widget_paint.h"

namespace {

using namespace sources;

const WidgetRegistration kRegistration{"Evrenmoor", &LIBID_EVRENMOORLib, 1, 1};
constexpr DWORD kVersion = 0x00010001;   // Name from 1.1
constexpr DWORD kNullCookie = 0xFFFFFFF0u;
constexpr LONG kNoSource = 12;
constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);

// Colours read once when the module loads.
const COLORREF kBackground = GetCvxBackgroundColor();
const COLORREF kEdge = GetCvxTabHilightColor();
const COLORREF kFace = GetCvxTabUnselectedColor();

HINSTANCE thisModule()
{
    static const int anchor = 0;
    return win32::moduleOfAddress(&anchor);
}

enum Region { kShadowRegion, kEdgeRegion, kFaceRegion, kRegions };

class CEvrenmoorCtrl : public CBoundWidget {
    DECLARE_DYNCREATE(CEvrenmoorCtrl)
public:
    CEvrenmoorCtrl() : CBoundWidget("Source", {28}, kVersion), m_buttons(InstrumentButtonCount())
    {
        InitializeIIDs(&IID__DEvrenmoor, &DIID__DEvrenmoorEvents);
        SetInitialSize(100, 100);
        SetMiscStatus(kRegistration.miscStatus);
        SetNameSince(0x00010001);
    }
    ~CEvrenmoorCtrl() override
    {
        DropRegions();
        DisconnectParams();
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
    LONG GetCurrentChannel() { return m_selected; }
    void SetCurrentChannel(LONG) { ThrowSetNotPermitted(); }
    void WindowStatusNotify(LONG)
    {
        CParamBase* p = SetParamObject();
        if (!p) return;
        const long index = m_setParamIndex;
        try {
            ReadValue(p, index);
            ReadMask(p, index);
            ReadText(p, index);
            ReadList(p, index);
        } catch (...) {
        }
        InvalidateControl();
        BSTR text = win32::bstrFromAnsi(static_cast<LPCSTR>(m_valueText));
        FireEvent(2, VTS_PBSTR, &text);
        SysFreeString(text);
        TakeValue();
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
        try {
            CBoundWidget::ConnectParams(hostAssigned);
        } catch (...) {
        }
        InvalidateControl();
    }
    // The connect step reads the mask and the value (taking a known one), then the
    // text and the list; it tells the host no text.
    void ReadState() override
    {
        CParamBase* p = SetParamObject();
        if (!p) return;
        const long index = m_setParamIndex;
        ReadMask(p, index);
        ReadValue(p, index);
        TakeValue();
        ReadText(p, index);
        ReadList(p, index);
    }
    void OnParamChanged(long, long, long, CComPtr<IChgNotifyData>, CParamBase*) override
    {
        CParamBase* p = SetParamObject();
        if (!p) return;
        try {
            ReadMask(p, m_setParamIndex);
        } catch (...) {
        }
        InvalidateControl();
    }
    void ReadValue(CParamBase* p, long index)
    {
        long v = 0;
        m_haveValue = p->GetValue(v, index) == 0;
        if (m_haveValue) m_value = v;
    }
    void ReadText(CParamBase* p, long index)
    {
        CString text;
        if (p->GetValue(text, index, 25) == 0) m_valueText = text;
    }
    void ReadMask(CParamBase* p, long index)
    {
        long mask[6] = {0, 0, 0, 0, 0, 0};
        p->GetListGrayMask(index, mask);
        std::copy(std::begin(mask), std::end(mask), m_mask);
    }
    void ReadList(CParamBase* p, long index)
    {
        CArray<long, long> list;
        p->GetList(list, index);
        m_list.RemoveAll();
        for (int i = 0; i < list.GetSize(); ++i) m_list.Add(list[i]);
    }
    void TakeValue()
    {
        if (!m_haveValue) return;
        const int q = SourceOf(m_value);
        if (q < 0) return;
        m_selected = q;
        FireEvent(1, VTS_I4, static_cast<LONG>(q));
    }

    // ---- persistence ---------------------------------------------------------------------
    void DoPropExchange(CPropExchange* pPX) override
    {
        ExchangeVersion(pPX, kVersion);
        COleControl::DoPropExchange(pPX);
        PX_String(pPX, "HostName", m_hostName, "");
        PX_Long(pPX, "CaptionStyle", m_captionStyle, 0);
        PX_Long(pPX, "HostConnection", m_hostConnection, 1);
        PX_String(pPX, "SetParamID", m_setParamID, "");
        PX_Long(pPX, "SetParamIndex", m_setParamIndex, 0);
        PX_Bool(pPX, "OnWebPage", m_onWebPage, TRUE);
        if (pPX->GetVersion() > 0x00010000) PX_String(pPX, "Name", m_name, "Source");
        if (pPX->IsLoading() && m_hostConnection == 0) ConnectParams(false);
    }

    // ---- design time -----------------------------------------------------------------------
    BOOL OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies) override
    {
        if (!AmbientUserMode() && dispid == 3) {
            strings->push_back("(null)");
            cookies->push_back(kNullCookie);
        }
        return CBoundWidget::OnGetPredefinedStrings(dispid, strings, cookies);
    }
    BOOL OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out) override
    {
        if (dispid == 3 && cookie == kNullCookie) {
            VariantInit(out);
            out->vt = VT_BSTR;
            out->bstrVal = win32::bstrFromAnsi("(null)");
            return TRUE;
        }
        return CBoundWidget::OnGetPredefinedValue(dispid, cookie, out);
    }

    // ---- paint -------------------------------------------------------------------------------
    void DropRegions()
    {
        for (HRGN& r : m_regions) {
            if (r) ::DeleteObject(r);
            r = nullptr;
        }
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
        const long x0 = CardLeft(r, u);
        if (!m_regions[0]) {
            const Outline plate = PlateOutline();
            m_regions[kShadowRegion] = MakeRegion(plate, x0, 0, u, 2 * kShadow);
            m_regions[kEdgeRegion] = MakeRegion(plate, x0, 0, u, 0);
            m_regions[kFaceRegion] = MakeRegion(plate, x0, 0, u, kShadow);
        }
        dc.FillSolidRect(&r, kBackground);
        Fill(dc, kShadowRegion, kBlack);
        Fill(dc, kEdgeRegion, kEdge);
        Fill(dc, kFaceRegion, kFace);
        dc.SetTextColor(kWhite);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextAlign(TA_TOP | TA_CENTER);
        dc.TextOut(static_cast<int>(x0 + u * kCard / 2), static_cast<int>((2.4 * u - H) / 2 + u * kShadow), "Channel");
        dc.SelectObject(&narrow);
        dc.SetTextColor(kBlack);
        dc.GetTextMetrics(&tm);
        const long Hn = tm.tmHeight;
        for (int i = 0; i < m_buttons; ++i) {
            const CRect b = ButtonRect(x0, 0, u, i, 2.4);
            m_rects[i] = b;
            const bool pressed = i == m_selected;
            DrawButtonFace(dc, b, pressed);
            const int saved = dc.SaveDC();
            ::IntersectClipRect(dc.m_hDC, b.left + 2, b.top + 2, b.right - 2, b.bottom - 2);
            HICON icon = ::LoadIconA(thisModule(), MAKEINTRESOURCEA(201 + 2 * i + (pressed ? 1 : 0)));
            if (icon) {
                ::DrawIcon(dc.m_hDC, b.left + (b.Width() - 32) / 2, b.top + (b.Height() - 32) / 2, icon);
                ::DestroyIcon(icon);
            } else {
                CString number;
                number.Format("%d", i + 1);
                dc.TextOut(b.left + b.Width() / 2, static_cast<int>(b.top + (b.Height() - Hn) / 2), number);
            }
            dc.RestoreDC(saved);
            if (!Selectable(i, m_list, m_mask)) GreyRect(dc, b);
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
        CParamBase* param = SetParamObject();
        if (!param) return;
        for (int i = 0; i < m_buttons; ++i) {
            if (!Selectable(i, m_list, m_mask) || !m_rects[i].PtInRect(p)) continue;
            // Pressed at once; what the instrument took shows at the next WindowStatusNotify.
            try {
                param->SyncSetValue(kSources[i].id, m_setParamIndex);
            } catch (...) {
            }
            m_selected = i;
            FireEvent(1, VTS_I4, static_cast<LONG>(i));
            InvalidateControl();
            return;
        }
    }

    long m_value = 0;
    bool m_haveValue = false;
    CArray<long, long> m_list;
    long m_mask[6] = {0, 0, 0, 0, 0, 0};
    LONG m_selected = kNoSource;
    int m_buttons;
    CRect m_rects[4];
    HRGN m_regions[kRegions] = {};

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
};

BEGIN_MESSAGE_MAP(CEvrenmoorCtrl, CBoundWidget)
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CEvrenmoorCtrl, CBoundWidget)
    DISP_PROPERTY_EX_ID(CEvrenmoorCtrl, "Name", 1, GetName, SetName, VT_BSTR)
    DISP_PROPERTY_EX_ID(CEvrenmoorCtrl, "HostConnection", 2, GetHostConnection, SetHostConnection, VT_I4)
    DISP_PROPERTY_EX_ID(CEvrenmoorCtrl, "SetParamID", 3, GetSetParamID, PutSetParamID, VT_BSTR)
    DISP_PROPERTY_EX_ID(CEvrenmoorCtrl, "SetParamIndex", 4, GetSetParamIndex, SetSetParamIndex, VT_I4)
    DISP_PROPERTY_EX_ID(CEvrenmoorCtrl, "HostName", 5, GetHostName, SetHostName, VT_BSTR)
    DISP_PROPERTY_EX_ID(CEvrenmoorCtrl, "OnWebPage", 6, GetOnWebPage, PutOnWebPage, VT_BOOL)
    DISP_PROPERTY_EX_ID(CEvrenmoorCtrl, "CurrentChannel", 7, GetCurrentChannel, SetCurrentChannel, VT_I4)
    DISP_FUNCTION_ID(CEvrenmoorCtrl, "WindowStatusNotify", 8, WindowStatusNotify, VT_EMPTY, VTS_I4)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CEvrenmoorCtrl, CBoundWidget)
    EVENT_CUSTOM_ID("ChangeValue", 1, FireChangeValue, VTS_I4)
    EVENT_CUSTOM_ID("ChangeString", 2, FireChangeString, VTS_PBSTR)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CEvrenmoorCtrl, CBoundWidget)

const GUID kPageClass = {0x3614088A, 0x515C, 0x11D3, {0xBD, 0xFB, 0x00, 0x02, 0xE2, 0x00, 0x00, 0x01}};

CWidgetControlFactory CEvrenmoorCtrl::factory(CLSID_Evrenmoor, RUNTIME_CLASS(CEvrenmoorCtrl), kRegistration);
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

CWidgetModule theModule(true);

}  // namespace

MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
