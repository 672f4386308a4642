// The operator button group: plus, minus, asterisk and slash in one column at
// fixed pixels, one of them selected. A click selects a button and reports it;
// the host selects with SelectOperator (-1 for none).
#include "jostravel.h"
#include "kernel/resource.h"
#include "mfc/dialog.h"
#include "ui_style.h"
#include "widget_module.h"

namespace {

const WidgetRegistration kRegistration{"Jostravel", &LIBID_JOSTRAVELLib, 1, 0};
constexpr DWORD kVersion = 0x00010000;
constexpr int kButtons = 4;
constexpr UINT kFirstIcon = 201;   // button i: 201 + 2i, selected 202 + 2i

// The layout does not follow the control's size.
CRect IconAt(int i) { return CRect(50, 20 + 30 * i, 82, 52 + 30 * i); }
// The button is 24 pixels square and lies 4 pixels inside its 32-pixel icon; button 2 is (54, 84,
// 78, 108). Buttons are 30 apart, leaving a gap of 6, while neighbouring icons overlap by 2.
CRect ButtonAt(int i) { return CRect(54, 24 + 30 * i, 78, 48 + 30 * i); }

HINSTANCE thisModule()
{
    // The address of a static object identifies the module that contains this code. The icons are
    // thus loaded from the widget's own module and not from the host program.
    static const int anchor = 0;
    return win32::moduleOfAddress(&anchor);
}

class CJostravelCtrl : public COleControl {
    DECLARE_DYNCREATE(CJostravelCtrl)
public:
    CJostravelCtrl()
    {
        InitializeIIDs(&IID__DJostravel, &DIID__DJostravelEvents);
        SetInitialSize(75, 130);
        SetMiscStatus(kRegistration.miscStatus);
    }

    static CWidgetControlFactory factory;

    void DoPropExchange(CPropExchange* pPX) override
    {
        // The version is exchanged before the stock properties. The selection is not stored, so a
        // newly loaded control starts with none.
        ExchangeVersion(pPX, kVersion);
        COleControl::DoPropExchange(pPX);
    }

    // No range check: anything outside 0 to 3 leaves every button unselected.
    short SelectOperator(short index)
    {
        m_selected = index;
        InvalidateControl();
        return 0;
    }
    void AboutBox()
    {
        CDialog about(1);
        about.DoModal();
    }

protected:
    void OnDraw(CDC* pdc, const CRect& b, const CRect&) override
    {
        if (!pdc) return;
        pdc->FillSolidRect(&b, GetCvxBackgroundColor());
        HINSTANCE module = thisModule();
        for (int i = 0; i < kButtons; ++i) {
            CRect button = ButtonAt(i), icon = IconAt(i);
            // The layout is relative to the drawing bounds, which need not start at 0 when a
            // container draws the control into its own target.
            button.OffsetRect(b.left, b.top);
            icon.OffsetRect(b.left, b.top);
            // The clip is narrowed for each button and has to be undone each time; otherwise the
            // second button would be clipped to an empty area.
            const int saved = pdc->SaveDC();
            ::IntersectClipRect(pdc->m_hDC, button.left, button.top, button.right, button.bottom);
            // Button 3 shows 207, or 208 when selected. An index such as -1 or 7 equals no i, so
            // every button gets its plain icon.
            const UINT id = kFirstIcon + 2 * i + (i == m_selected ? 1 : 0);
            if (HICON h = ::LoadIconA(module, MAKEINTRESOURCEA(id))) {
                ::DrawIcon(pdc->m_hDC, icon.left, icon.top, h);
                ::DestroyIcon(h);
            }
            // The frame comes after the icon, whose pixels would otherwise cover it.
            pdc->Draw3dRect(button.left, button.top, button.Width(), button.Height(), RGB(255, 255, 255),
                            RGB(0, 0, 0));
            pdc->RestoreDC(saved);
        }
    }

    void OnLButtonDown(UINT nFlags, CPoint point)
    {
        COleControl::OnLButtonDown(nFlags, point);
        for (int i = 0; i < kButtons; ++i) {
            if (!ButtonAt(i).PtInRect(point)) continue;
            // The selection is set before the event goes out, so a handler that calls
            // SelectOperator has the last word. Clicking the selected button reports again. The
            // buttons do not overlap, so at most one matches.
            m_selected = static_cast<short>(i);
            InvalidateControl();
            FireEvent(1, VTS_I2, static_cast<short>(i));
        }
    }

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

private:
    LONG m_selected = -1;   // a 16-bit index in a 32-bit field
};

// In the maps below, entries without an explicit id are numbered by position: SelectOperator is
// method 1 and ButtonClick event 1. Reordering them would change what containers call.
BEGIN_MESSAGE_MAP(CJostravelCtrl, COleControl)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CJostravelCtrl, COleControl)
    DISP_FUNCTION(CJostravelCtrl, "SelectOperator", SelectOperator, VT_I2, VTS_I2)
    DISP_FUNCTION_ID(CJostravelCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CJostravelCtrl, COleControl)
    EVENT_CUSTOM("ButtonClick", FireButtonClick, VTS_I2)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CJostravelCtrl, COleControl)

const GUID kPageClass = {0x3148DB67, 0xD508, 0x11D4, {0xAF, 0x5E, 0x00, 0xD0, 0xB7, 0xA4, 0x48, 0xAE}};

CWidgetControlFactory CJostravelCtrl::factory(CLSID_Jostravel, RUNTIME_CLASS(CJostravelCtrl), kRegistration);
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

CWidgetModule theModule(false);

}  // namespace

MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
