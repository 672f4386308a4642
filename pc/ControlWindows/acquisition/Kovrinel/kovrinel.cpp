// The waveform display panel: the display switch of the selected waveform
// (channel, math or reference) under a source selector. The switch keeps its
// template's element until the selector announces a waveform: at the host's
// WindowStatusNotify(5) or a pick.
#include "entry_points.h"
#include "kovrinel.h"
#include "panel_frame.h"
#include "selection_follower.h"

namespace {

constexpr UINT kSelector = 216, kDisplay = 211, kClose = 212;

// The selector's announcement reaches OnWaveform, and the host's notification reaches Notify; both
// end in m_follower, which sets the display switch's parameter index. Announcements are dropped
// until the control calls Created.
class CKovrinelDlg : public CPanelDlg {
public:
    CKovrinelDlg(CPanelCtrl& ctrl, const RECT& client) : CPanelDlg(201, client), m_ctrl(ctrl) {}

    UINT CloseButtonTiedToWebPage() const override { return kClose; }
    void ApplyHostName(const CString& host) override
    {
        // Both widgets must get the name, or the selector and the switch could be talking to
        // different instruments.
        for (UINT id : {kSelector, kDisplay}) PutWidgetString(id, "HostName", host);
    }
    void ApplyOnWebPage(BOOL onWebPage) override
    {
        // The selector is left out on purpose: it keeps the web-page form of its template.
        PutWidgetBool(kDisplay, "OnWebPage", onWebPage);
        if (CWnd* w = GetDlgItem(static_cast<int>(kClose))) w->ShowWindow(onWebPage ? SW_HIDE : SW_SHOW);
    }
    void Notify(long show) { m_follower.Notify(*this, show); }
    // The selector announces again while the control's window is made (the
    // host name reconnects it): only announcements after that count.
    void Created() { m_created = true; }

protected:
    void OnWaveform(LONG index)
    {
        // The index goes on unchanged, so an announced 5 puts the switch on element 5.
        if (m_created) m_follower.Follow(*this, index);
    }
    void OnIgnoredChange(VARIANT) {}
    void OnClose() { m_ctrl.FireCloseControl(); }

private:
    CPanelCtrl& m_ctrl;
    // Starts false, so whatever is announced during window creation leaves the switch on its
    // template's element.
    bool m_created = false;
    // Names the source widget, then each widget to steer with the methods that take the index. A
    // further widget would be added to this list rather than to OnWaveform.
    CSelectionFollower m_follower{kSelector, {{kDisplay, {"SetParamIndex"}}}};

    DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CKovrinelDlg, CPanelDlg)
ON_EVENT(CKovrinelDlg, kSelector, 1, OnWaveform, VTS_I4)
ON_EVENT(CKovrinelDlg, kDisplay, 1, OnIgnoredChange, VTS_VARIANT)
ON_EVENT(CKovrinelDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

class CKovrinelCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CKovrinelCtrl)
    DECLARE_OLECREATE_EX(CKovrinelCtrl)
public:
    CKovrinelCtrl() : CPanelCtrl(PanelKind::LowerRight, "CKovrinelCtrl")
    {
        InitializeIIDs(&IID__DKovrinel, &DIID__DKovrinelEvents);
    }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CKovrinelDlg(*this, client); }
    // The base call builds the dialog, and announcements made meanwhile are ignored. Created must
    // come after it, never before. A non-zero result means creation failed, so m_dlg is not
    // touched then.
    int OnCreate(LPCREATESTRUCT lpcs)
    {
        const int result = CPanelCtrl::OnCreate(lpcs);
        if (result == 0) static_cast<CKovrinelDlg*>(m_dlg)->Created();
        return result;
    }
    LONG GetGeneralHelpID() { return 393303; }
    // A notification that arrives with no dialog open is dropped, not remembered.
    void WindowStatusNotify(LONG show)
    {
        if (DialogOpen()) static_cast<CKovrinelDlg*>(m_dlg)->Notify(show);
    }

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CKovrinelCtrl)
};

// Has to stay different from the control's own class id below, as both are registered.
const GUID kPageClass = {0xcca994b0, 0x5822, 0x4309, {0xa6, 0xe0, 0xe1, 0x2c, 0x6b, 0x3d, 0x37, 0xed}};
CPanelPageFactory pageFactory(kPageClass, "KOVRINEL.KovrinelPropPage.1", 2);

// OnCreate is not virtual in MFC: without this entry the base handler would run in its place,
// Created would never be called, and the switch would ignore every pick.
BEGIN_MESSAGE_MAP(CKovrinelCtrl, CPanelCtrl)
ON_WM_CREATE()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CKovrinelCtrl, COleControl)
DISP_PROPERTY_EX_ID(CKovrinelCtrl, "OnWebPage", 1, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_PROPERTY_EX_ID(CKovrinelCtrl, "Hostname", 2, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CKovrinelCtrl, "AutoConnection", 3, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_FUNCTION_ID(CKovrinelCtrl, "GetGeneralHelpID", 4, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CKovrinelCtrl, "WindowStatusNotify", 5, WindowStatusNotify, VT_EMPTY, VTS_I4)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CKovrinelCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CKovrinelCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CKovrinelCtrl)

BEGIN_EVENT_MAP(CKovrinelCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CKovrinelCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CKovrinelCtrl, "KOVRINEL.DisplayCntrl", 0x6c396d78, 0xaf9c, 0x4e14, 0xa9, 0x2d, 0x7b, 0x1a, 0xb3,
                       0xc7, 0x3a, 0xa9)

BOOL CKovrinelCtrl::CKovrinelCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    // Called by MFC through the class factory for both registering and removing, as bRegister
    // says.
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_KOVRINELLib, bRegister);
}

// MFC expects one module object per control library; this global is it.
class CKovrinelModule : public COleControlModule {};
CKovrinelModule theModule;

}  // namespace

// Shares its arguments with DllUnregisterServer except for the last, TRUE here to write the
// entries and FALSE there to remove them.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_KOVRINELLib, {&CKovrinelCtrl::factory}, true, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return PanelUpdateServerRegistry(LIBID_KOVRINELLib, {&CKovrinelCtrl::factory}, true, FALSE);
}
