// The probe panel: the selected channel's probe calibration, started and its
// stored result erased from here, its status shown as the instrument runs it.
#include "cormaven.h"
#include "entry_points.h"
#include "panel_frame.h"
#include "selection_follower.h"
#include "ui_style.h"

namespace {

// Dialog 201's items.
constexpr UINT kSource = 209, kStatus = 208, kClearLabel = 217, kClear = 216, kCalibrate = 213, kLastSelected = 215,
               kClose = 212;
constexpr long kHelp = 393308;

class CCormavenCtrl;

// The selector's event 1 arrives in OnSource, and m_follower writes the reported channel into
// SetParamIndex of the per-channel widgets. The control makes this dialog in MakeDialog and must
// outlive it, because the dialog keeps a reference for firing the close event.
class CCormavenDlg : public CPanelDlg {
public:
    CCormavenDlg(CCormavenCtrl& ctrl, const RECT& client) : CPanelDlg(201, client), m_ctrl(ctrl) {}

    // ApplyOnWebPage walks this list, so an id missing here gets no OnWebPage from it. The Close
    // button is left out because it is shown or hidden instead.
    std::vector<UINT> ParameterWidgets() const override { return {kSource, kStatus, kCalibrate, kLastSelected, kClear}; }
    UINT CloseButtonTiedToWebPage() const override { return kClose; }
    void ApplyOnWebPage(BOOL onWebPage) override
    {
        // At window creation the widgets keep their template's setting; the
        // Close button follows the control's at once.
        if (m_created) {
            for (UINT id : ParameterWidgets()) PutWidgetBool(id, "OnWebPage", onWebPage);
        }
        // The first call counts as creation and leaves the widgets alone; from the second call on
        // they get the value. A control that starts with OnWebPage TRUE therefore hides Close at
        // once, while its widgets wait for the next setting.
        m_created = true;
        if (HWND close = ::GetDlgItem(m_hWnd, kClose)) ::ShowWindow(close, onWebPage ? SW_HIDE : SW_SHOW);
    }

    // The show value goes on unfiltered; the follower decides whether it calls for reading the
    // channel again.
    void Announce(long show) { m_follower.Notify(*this, show); }

protected:
    // The control answers F1; the dialog leaves it alone.
    bool AnswersHelp() const override { return false; }
    // The channel is not read here: the widgets stay on channel 1 until the
    // selector reports one.
    void InitPanel() override
    {
        // WM_SETFONT does not hand the font over to the label, so it is kept in a member instead
        // of a local, and OnDestroy frees it.
        GetBoldCFont(&m_bold);
        ::SendMessageA(::GetDlgItem(m_hWnd, kClearLabel), WM_SETFONT, reinterpret_cast<WPARAM>(m_bold.m_hObject),
                       TRUE);
    }
    void OnSource(LONG channel) { m_follower.Follow(*this, channel); }
    // Defined after the control class, which is still incomplete here.
    void OnClose();
    void OnDestroy()
    {
        // The handle is null if InitPanel has not made the font.
        if (m_bold.m_hObject) m_bold.DeleteObject();
        CPanelDlg::OnDestroy();
    }

private:
    CCormavenCtrl& m_ctrl;
    // Ties the selector to the widgets that take its channel: a report of 2 puts 2 into
    // SetParamIndex of status, calibrate and clear. kLastSelected is a parameter widget but is not
    // listed, so it gets no channel from here.
    const CSelectionFollower m_follower{
        kSource, {{kStatus, {"SetParamIndex"}}, {kCalibrate, {"SetParamIndex"}}, {kClear, {"SetParamIndex"}}}};
    CFont m_bold;
    bool m_created = false;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

class CCormavenCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CCormavenCtrl)
    DECLARE_OLECREATE_EX(CCormavenCtrl)
public:
    CCormavenCtrl() : CPanelCtrl(PanelKind::LowerRight, "CCormavenCtrl")
    {
        InitializeIIDs(&IID__DCormaven, &DIID__DCormavenEvents);
    }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CCormavenDlg(*this, client); }
    // The unchecked cast holds because MakeDialog creates a CCormavenDlg. Ask DialogOpen first, as
    // WindowStatusNotify does.
    CCormavenDlg* Panel() const { return static_cast<CCormavenDlg*>(m_dlg); }

    LONG GetGeneralHelpID() { return kHelp; }
    void WindowStatusNotify(LONG show)
    {
        // A notification that comes while no dialog is open is dropped, not kept for later.
        if (DialogOpen()) Panel()->Announce(show);
    }

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CCormavenCtrl)
};

// Differs from the control's own class id in its last byte, 06 against 05. The two are registered
// separately and must stay distinct.
const GUID kPageClass = {0x90DE631C, 0x34B9, 0x4065, {0x9E, 0x6B, 0xA9, 0x79, 0x00, 0x00, 0x00, 0x06}};
CPanelPageFactory pageFactory(kPageClass, "CORMAVEN.CormavenPropPage", 2);

// Automation clients may bind by number as well as by name, so an id already in use must keep its
// member.
BEGIN_DISPATCH_MAP(CCormavenCtrl, COleControl)
DISP_PROPERTY_EX_ID(CCormavenCtrl, "OnWebPage", 1, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_PROPERTY_EX_ID(CCormavenCtrl, "Hostname", 2, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CCormavenCtrl, "AutoConnection", 3, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_FUNCTION_ID(CCormavenCtrl, "GetGeneralHelpID", 4, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CCormavenCtrl, "WindowStatusNotify", 5, WindowStatusNotify, VT_EMPTY, VTS_I4)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CCormavenCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CCormavenCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CCormavenCtrl)

BEGIN_EVENT_MAP(CCormavenCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CCormavenCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CCormavenCtrl, "CORMAVEN.ProbeCntrl", 0x90DE631C, 0x34B9, 0x4065, 0x9E, 0x6B, 0xA9, 0x79, 0x00,
                       0x00, 0x00, 0x05)

BOOL CCormavenCtrl::CCormavenCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_CORMAVENLib, bRegister);
}

// ---- the dialog ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCormavenDlg, CPanelDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CCormavenDlg, CPanelDlg)
ON_EVENT(CCormavenDlg, kSource, 1, OnSource, VTS_I4)
ON_EVENT(CCormavenDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

void CCormavenDlg::OnClose() { m_ctrl.FireCloseControl(); }

class CCormavenModule : public COleControlModule {};
// MFC needs exactly one module object in the library, built at load time before a control is
// created.
CCormavenModule theModule;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_CORMAVENLib, {&CCormavenCtrl::factory}, true, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    // Takes the same library, factory and category flag as registration, so that what was entered
    // is what gets removed; the last argument alone differs.
    return PanelUpdateServerRegistry(LIBID_CORMAVENLib, {&CCormavenCtrl::factory}, true, FALSE);
}
