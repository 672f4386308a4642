// The group box widget: a frame with a title around controls the host places
// on it. It draws straight into its target without a background and keeps
// itself behind its sibling windows so that what lies on it stays visible; its
// window is transparent, so what its parent draws under it (connector lines, the
// page's ground) shows, and clicks on it go to what lies below.
#include "keldermane.h"
#include "ui_style.h"
#include "widget_module.h"

namespace {

const WidgetRegistration kRegistration{"Keldermane", &LIBID_KELDERMANELib, 1, 1,
                                       WidgetRegistration::kSimpleFrameMiscStatus};
constexpr DWORD kVersion = 0x00010001;   // 1.1: Name from 1.1 on
// The position of a text is the value of RenderStyle and the cookie given to the property browser,
// so the order must not change.
const char* const kStyles[] = {"Bounded", "Bounded w/Button Label", "No Bound", "No Bound w/Button Label"};
// Has to equal the position of RenderStyle in the dispatch map, where it is the second entry.
constexpr DISPID kRenderStyleId = 2;

class CKeldermaneCtrl : public COleControl {
    DECLARE_DYNCREATE(CKeldermaneCtrl)
public:
    CKeldermaneCtrl()
    {
        InitializeIIDs(&IID__DKeldermane, &DIID__DKeldermaneEvents);
        SetInitialSize(200, 100);
        SetMiscStatus(kRegistration.miscStatus);
    }

    static CWidgetControlFactory factory;

    void DoPropExchange(CPropExchange* pPX) override
    {
        // Has to come first, since the test for Name below relies on the version read here.
        ExchangeVersion(pPX, kVersion);
        COleControl::DoPropExchange(pPX);
        PX_String(pPX, "Text", m_strText, "");   // the stock title
        PX_Long(pPX, "RenderStyle", m_style, 0);
        // A stream older than 1.1 is not asked for a name. The default is set explicitly because
        // the control may already carry another name when it is loaded.
        if (pPX->GetVersion() >= 0x00010001) PX_String(pPX, "Name", m_name, "Keldermane");
        else if (pPX->IsLoading()) m_name = "Keldermane";
    }

    BOOL OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies) override
    {
        if (dispid != kRenderStyleId) return COleControl::OnGetPredefinedStrings(dispid, strings, cookies);
        for (DWORD i = 0; i < 4; ++i) {
            strings->push_back(kStyles[i]);
            cookies->push_back(i);
        }
        return TRUE;
    }
    BOOL OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out) override
    {
        // Cookies outside 0 to 3, like other properties, are left to the base class.
        if (dispid != kRenderStyleId || cookie > 3) return COleControl::OnGetPredefinedValue(dispid, cookie, out);
        VariantInit(out);
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(cookie);
        return TRUE;
    }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        // The style has to be set before the window is created. It makes the siblings beneath
        // paint first, so the frame lands on top of what they drew.
        cs.dwExStyle |= WS_EX_TRANSPARENT;
        return COleControl::PreCreateWindow(cs);
    }
    // Answers every hit test as transparent, so the system goes on to the windows below, the
    // parent included.
    LRESULT OnNcHitTest(WPARAM, LPARAM) { return HTTRANSPARENT; }

    void OnDraw(CDC* pdc, const CRect& b, const CRect&) override
    {
        if (!pdc) return;
        if (m_sendToBack && m_hWnd) {
            // Cleared before the move, so a paint caused by the move does not repeat it. A draw
            // without a window leaves the request standing.
            m_sendToBack = false;
            ::SetWindowPos(m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        CFont font;
        GetBoldCFont(&font, pdc);
        CFont* oldFont = pdc->SelectObject(&font);
        const int ch = static_cast<int>(GetCharHeight());
        if (m_style == 0 || m_style == 1) {
            CPen pen(PS_SOLID, 1, GetCvxUnfocusColor());
            CPen* oldPen = pdc->SelectObject(&pen);
            // The line runs at half the character height, so that it meets the title in the
            // middle: a height of 16 puts it 8 pixels below the top.
            const int top = b.top + ch / 2;
            pdc->MoveTo(b.left, top);
            // LineTo leaves out its end point, which the next segment then draws; the last one
            // ends on the pixel where the first began. The -1 keeps the frame within the exclusive
            // bounds.
            pdc->LineTo(b.right - 1, top);
            pdc->LineTo(b.right - 1, b.bottom - 1);
            pdc->LineTo(b.left, b.bottom - 1);
            pdc->LineTo(b.left, top);
            // The pen has to be deselected before it goes out of scope.
            pdc->SelectObject(oldPen);
        }
        // The spaces make a gap on both sides of the text. An empty title still leaves a gap of
        // two spaces.
        const CString title = CString(" ") + InternalGetText() + " ";
        pdc->SetTextAlign(TA_CENTER | TA_TOP);
        pdc->SetTextColor(GetCvxLabelColor());
        // The opaque text ground covers the line drawn before it, so the title has to come after
        // the frame.
        pdc->SetBkMode(OPAQUE);
        pdc->SetBkColor(GetCvxBackgroundColor());
        pdc->TextOut(b.left + (b.right - b.left) / 2, b.top, title);
        pdc->SelectObject(oldFont);
    }

    CString GetName() { return m_name; }
    void SetName(LPCSTR v)
    {
        // The name is not drawn, so the control is marked as changed but not repainted.
        m_name = v;
        SetModifiedFlag();
    }
    LONG GetRenderStyle() { return m_style; }
    void SetRenderStyle(LONG v)
    {
        // A value out of range is ignored without an error and the previous style stays.
        if (v < 0 || v > 3) return;
        m_style = static_cast<LONG>(v);
        InvalidateControl();
    }

private:
    LONG m_style = 0;
    CString m_name = "Keldermane";
    // Holds the one request to go behind the siblings. Once a paint has used it, a container can
    // raise the box for good.
    bool m_sendToBack = true;

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
};

BEGIN_MESSAGE_MAP(CKeldermaneCtrl, COleControl)
    ON_MESSAGE(WM_NCHITTEST, OnNcHitTest)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CKeldermaneCtrl, COleControl)
    DISP_PROPERTY_EX(CKeldermaneCtrl, "Name", GetName, SetName, VT_BSTR)
    DISP_PROPERTY_EX(CKeldermaneCtrl, "RenderStyle", GetRenderStyle, SetRenderStyle, VT_I4)
    DISP_STOCKPROP_TEXT()
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CKeldermaneCtrl, COleControl)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CKeldermaneCtrl, COleControl)

const GUID kPageClass = {0x39CDF07C, 0x383B, 0x11D3, {0x82, 0x71, 0x00, 0x90, 0x27, 0x07, 0x06, 0xD7}};

CWidgetControlFactory CKeldermaneCtrl::factory(CLSID_Keldermane, RUNTIME_CLASS(CKeldermaneCtrl), kRegistration);
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

CWidgetModule theModule(false);

}  // namespace

MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
