// The bar button: a rounded push button, momentary or latching, that reports a
// completed click as ButtonPush and as the registered "LunvarrowPressMessage"
// sent to the window owning it, with its state and the host's ID.
#include "lunvarrow.h"
#include "mfc/dialog.h"
#include "ui_style.h"
#include "widget_module.h"

namespace {

WidgetRegistration makeRegistration()
{
    WidgetRegistration r{"Lunvarrow", &LIBID_LUNVARROWLib, 1, 0};
    r.insertable = true;
    return r;
}
// Defined ahead of the control's factory and the page factory, which take it as an argument:
// objects in one source file are constructed in the order of their definitions.
const WidgetRegistration kRegistration = makeRegistration();
constexpr DWORD kVersion = 0x00010000;

// Set when the module starts: the screen's width over 640, and the message number.
double screenScale = 1.0;
UINT pressMessage = 0;

class CLunvarrowModule : public CWidgetModule {
public:
    CLunvarrowModule() : CWidgetModule(false) {}
    BOOL InitInstance() override
    {
        // A 640 pixel screen gives 1.0 and a 1280 pixel one 2.0. OnDraw tests for exactly 1.0 to
        // choose the caption's font, so the value has to be in place before the first paint.
        screenScale = ::GetSystemMetrics(SM_CXSCREEN) * 0.0015625;
        // Windows hands out one number per message name, so a receiver in another module can
        // register the same name and recognise the message.
        pressMessage = ::RegisterWindowMessageA("LunvarrowPressMessage");
        return CWidgetModule::InitInstance();
    }
};

// A set high bit marks a system colour whose index is the low byte: 0x8000000F becomes
// GetSysColor(15). Otherwise the low three bytes are the RGB value already.
COLORREF translate(OLE_COLOR c) { return (c & 0x80000000u) ? ::GetSysColor(static_cast<int>(c & 0xFF)) : c & 0xFFFFFF; }

class CLunvarrowCtrl : public COleControl {
    DECLARE_DYNCREATE(CLunvarrowCtrl)
public:
    CLunvarrowCtrl()
    {
        InitializeIIDs(&IID__DLunvarrow, &DIID__DLunvarrowEvents);
        SetMiscStatus(kRegistration.miscStatus);
    }

    static CWidgetControlFactory factory;

    // The same calls load and save, and a value missing on loading takes the default given last.
    // m_down is not exchanged, so a new button loaded with StateUp 0 still looks up until it is
    // pressed or its state is put.
    void DoPropExchange(CPropExchange* pPX) override
    {
        ExchangeVersion(pPX, kVersion);
        COleControl::DoPropExchange(pPX);
        PX_Long(pPX, "StateUp", m_stateUp, 1);
        PX_Long(pPX, "ID", m_id, 0);
        PX_Bool(pPX, "Momentary", m_momentary, TRUE);
    }

    LONG GetID() { return m_id; }
    void SetID(LONG v)
    {
        m_id = v;
        SetModifiedFlag();
    }
    BOOL GetMomentary() { return m_momentary; }
    void SetMomentary(BOOL v)
    {
        m_momentary = v;
        SetModifiedFlag();
    }
    LONG GetStateUp() { return m_stateUp; }
    // Zero means down and any other number up; the number is kept as given, so 5 reads back as 5.
    // The look follows at once, but no event or message goes out.
    void SetStateUp(LONG v)
    {
        m_stateUp = v;
        m_down = v == 0;
        InvalidateControl();
        SetModifiedFlag();
    }
    void AboutBox()
    {
        CDialog about(1);
        about.DoModal();
    }

protected:
    // Paints three rounded shapes over one another, then the caption. The face must come last: it
    // covers the other two except for the one-pixel rims they show on opposite sides.
    void OnDraw(CDC* pdc, const CRect& b, const CRect&) override
    {
        if (!pdc) return;
        CRect inner = b;
        inner.DeflateRect(2, 2);
        // Width and height of the corner ellipse. Bounds of 160 by 40 leave an inner rectangle of
        // 156 by 36 and an ellipse of 156 by 18, so the sides keep a straight middle part.
        const int ex = inner.Width(), ey = inner.Height() / 2;
        auto shape = [&](const CRect& r, COLORREF pen, COLORREF fill) {
            CPen p(PS_SOLID, 1, pen);
            CBrush br(fill);
            CPen* oldPen = pdc->SelectObject(&p);
            CBrush* oldBrush = pdc->SelectObject(&br);
            ::RoundRect(pdc->m_hDC, r.left, r.top, r.right, r.bottom, ex, ey);
            // The old brush and pen go back before br and p are destroyed at the end of the
            // lambda; a GDI object must not be deleted while a device context has it selected.
            pdc->SelectObject(oldBrush);
            pdc->SelectObject(oldPen);
        };
        // Up, the highlight moves one pixel up and left and the shadow down and right; down, they
        // trade places and the button looks sunken.
        const int shift = m_down ? 1 : -1;
        CRect highlight = inner, shadow = inner;
        highlight.OffsetRect(shift, shift);
        shadow.OffsetRect(-shift, -shift);
        shape(highlight, RGB(255, 255, 255), RGB(255, 255, 255));
        shape(shadow, RGB(0, 0, 0), RGB(0, 0, 0));
        shape(inner, GetCvxButtonTextShadowUndepressedColor(),
              m_down ? GetCvxButtonDepressedColor() : GetCvxButtonUndepressedColor());

        const CString& caption = InternalGetText();
        if (caption.IsEmpty()) return;
        const int oldMode = pdc->SetBkMode(TRANSPARENT);
        // Declared outside the branch because the font has to exist until the old one is selected
        // again after the drawing.
        CFont created;
        CFont* oldFont = nullptr;
        if (screenScale == 1.0) {
            oldFont = SelectStockFont(pdc);
        } else {
            // The negative height asks for characters 16 units high, not a 16-unit cell. The size
            // is the same for every scale other than 1.0.
            created.CreateFont(-16, 0, 0, 0, 600, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
            oldFont = pdc->SelectObject(&created);
        }
        CRect text = b;
        // A disabled button shows it: its caption greyed, as a greyed menu item's.
        const bool disabled = m_hWnd && !::IsWindowEnabled(m_hWnd);
        // The text colour is touched only for a disabled button; otherwise the caption takes the
        // one the device context already has. Without a window the button counts as enabled.
        const COLORREF oldColour = disabled ? pdc->SetTextColor(RGB(128, 128, 128)) : 0;
        pdc->DrawText(caption, caption.GetLength(), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (disabled) pdc->SetTextColor(oldColour);
        if (oldFont) pdc->SelectObject(oldFont);
        pdc->SetBkMode(oldMode);
    }

    // Fills the whole client area, so the corners outside the rounded shapes show BackColor. TRUE
    // tells Windows that the background is done.
    BOOL OnEraseBkgnd(CDC* pDC)
    {
        CRect r;
        GetClientRect(&r);
        pDC->FillSolidRect(&r, translate(GetBackColor()));
        return TRUE;
    }
    void OnSetFocus(CWnd*)
    {
        m_focused = true;
        InvalidateControl();
        SetModifiedFlag();
    }
    void OnKillFocus(CWnd*)
    {
        m_focused = false;
        InvalidateControl();
        SetModifiedFlag();
    }
    // Changes the look but not m_stateUp, which waits for the release. The capture brings that
    // release here even when the pointer has left the button.
    void OnLButtonDown(UINT, CPoint)
    {
        m_down = true;
        InvalidateControl();
        SetModifiedFlag();
        SetCapture();
    }
    void OnLButtonUp(UINT, CPoint point)
    {
        // No press is pending, so there is nothing to report.
        if (!m_down) {
            ::ReleaseCapture();
            return;
        }
        CRect client;
        GetClientRect(&client);
        // The last column and row count as outside.
        const CRect hit(0, 0, client.Width() - 1, client.Height() - 1);
        if (!hit.PtInRect(point)) {
            // The press is dropped: the look returns to what m_stateUp says, so a latched button
            // stays down.
            m_down = m_stateUp == 0;
            InvalidateControl();
            SetModifiedFlag();
            ::ReleaseCapture();
            return;
        }
        // A momentary button leaves m_stateUp alone and reports it as it stands, normally 1.
        if (m_momentary) {
            m_down = false;
        } else {
            // Must read m_stateUp before the next line flips it. From 1 the button goes down and
            // the state becomes 0; from 0 it comes up and the state becomes 1.
            m_down = m_stateUp != 0;
            m_stateUp = m_stateUp == 0 ? 1 : 0;
        }
        FireEvent(1, VTS_I2, static_cast<short>(m_stateUp));
        InvalidateControl();
        SetModifiedFlag();
        // SendMessage returns after the owner has handled the message, so ButtonPush and this
        // message are both delivered, in that order, before the release is finished.
        if (HWND owner = parentOwner()) ::SendMessageA(owner, pressMessage, static_cast<WPARAM>(m_stateUp), m_id);
        ::ReleaseCapture();
    }
    // Help requests stop here rather than reach the container.
    LRESULT OnHelp(WPARAM, LPARAM) { return TRUE; }
    // The caption's colour follows the enabled state.
    LRESULT OnEnableChanged(WPARAM, LPARAM)
    {
        InvalidateControl();
        return 0;
    }

    // The nearest window up the parent chain that is not a child window.
    HWND parentOwner() const
    {
        // The walk starts at the button itself and ends with null if the chain runs out, in which
        // case OnLButtonUp sends nothing.
        HWND w = m_hWnd;
        while (w && (::GetWindowLongA(w, GWL_STYLE) & WS_CHILD)) w = ::GetParent(w);
        return w;
    }

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CLunvarrowCtrl)

private:
    LONG m_id = 0;
    BOOL m_momentary = TRUE;
    LONG m_stateUp = 1;
    // What is drawn, as opposed to m_stateUp, which is reported and saved. The two differ while a
    // press is held.
    bool m_down = false;
    bool m_focused = false;   // kept; the look does not show it
};

BEGIN_MESSAGE_MAP(CLunvarrowCtrl, COleControl)
    ON_WM_ERASEBKGND()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_MESSAGE(WM_HELP, OnHelp)
    ON_MESSAGE(WM_ENABLE, OnEnableChanged)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CLunvarrowCtrl, COleControl)
    DISP_PROPERTY_EX(CLunvarrowCtrl, "ID", GetID, SetID, VT_I4)
    DISP_PROPERTY_EX(CLunvarrowCtrl, "Momentary", GetMomentary, SetMomentary, VT_BOOL)
    DISP_PROPERTY_EX(CLunvarrowCtrl, "stateUp", GetStateUp, SetStateUp, VT_I4)
    DISP_STOCKPROP_BACKCOLOR()
    DISP_STOCKPROP_CAPTION()
    DISP_STOCKPROP_FONT()
    DISP_STOCKPROP_ENABLED()
    DISP_FUNCTION_ID(CLunvarrowCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CLunvarrowCtrl, COleControl)
    EVENT_CUSTOM("ButtonPush", FireButtonPush, VTS_I2)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CLunvarrowCtrl, COleControl)

const GUID kPageClass = {0xBC75D1E3, 0x80A7, 0x11D2, {0xB8, 0xF4, 0x00, 0x80, 0x5F, 0x85, 0x9C, 0x9F}};

// Its own page, then the standard pages for Font and BackColor.
BEGIN_PROPPAGEIDS(CLunvarrowCtrl, 3)
    PROPPAGEID(kPageClass)
    PROPPAGEID(CLSID_CFontPropPage)
    PROPPAGEID(CLSID_CColorPropPage)
END_PROPPAGEIDS(CLunvarrowCtrl)

CWidgetControlFactory CLunvarrowCtrl::factory(CLSID_Lunvarrow, RUNTIME_CLASS(CLunvarrowCtrl), kRegistration);
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

CLunvarrowModule theModule;

}  // namespace

MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
