// The waveform label panel: the selected waveform's label text and the
// label's horizontal and vertical place on the screen, under a source
// selector. Whichever position display is active, the upper knob moves the
// label across and the lower knob up and down.
#include "entry_points.h"
#include "panel_frame.h"
#include "quenvale.h"
#include "selection_follower.h"

namespace {

// Keeps a label widget and two position displays on the waveform chosen in the selector. The
// selector's event brings an index to OnWaveform, the follower hands it to the dependent widgets,
// and the knobs are then assigned if the panel is visible. The control forwards the host's calls
// to the dialog only while one is open. Order matters at start-up: OnWaveform ignores the selector
// until OnCreate has finished the base creation and called Created().
constexpr UINT kSelector = 201, kLabel = 202, kXPos = 207, kYPos = 208, kClose = 205;

class CQuenvaleDlg : public CPanelDlg {
public:
    CQuenvaleDlg(CPanelCtrl& ctrl, const RECT& client) : CPanelDlg(201, client), m_ctrl(ctrl) {}

    UINT CloseButtonTiedToWebPage() const override { return kClose; }
    // The position displays keep their template's host and web-page form.
    void ApplyHostName(const CString& host) override
    {
        // The base version is not called, so a widget missing from this loop gets no host name
        // from here.
        for (UINT id : {kSelector, kLabel}) PutWidgetString(id, "HostName", host);
    }
    void ApplyOnWebPage(BOOL onWebPage) override
    {
        PutWidgetBool(kLabel, "OnWebPage", onWebPage);
        // This replaces the base version, so the Close button has to be hidden and shown here. The
        // null test skips it if the dialog has no such item.
        if (CWnd* w = GetDlgItem(static_cast<int>(kClose))) w->ShowWindow(onWebPage ? SW_HIDE : SW_SHOW);
    }
    // The status goes on unfiltered, whatever its value.
    void Notify(long show) { m_follower.Notify(*this, show); }
    // The selector announces again while the control's window is made (the
    // host name reconnects it): only announcements after that count.
    void Created() { m_created = true; }
    void SuppressActivation(short suppress)
    {
        for (UINT id : {kXPos, kYPos}) CallWidgetShort(id, "DiscardActivation", suppress);
    }

protected:
    void OnWaveform(LONG index)
    {
        // Before Created() the follower is not even asked, so early announcements cannot touch the
        // widgets. When Follow returns false, the knobs stay as they are.
        if (!m_created || !m_follower.Follow(*this, index)) return;
        // The knobs move the new waveform's label at once, while the panel shows.
        if (::IsWindowVisible(m_hWnd))
            for (UINT id : {kXPos, kYPos}) CallWidget(id, "AssignMPK");
    }
    void OnIgnoredChange(VARIANT) {}
    void OnClose() { m_ctrl.FireCloseControl(); }

private:
    CPanelCtrl& m_ctrl;
    // Set once by Created() and never reset during the dialog's life.
    bool m_created = false;
    // One selection reaches five properties. Each position display is listed twice, for its own
    // parameter and for its buddy; without the buddy entries that half would stay on the previous
    // waveform.
    CSelectionFollower m_follower{kSelector,
                                  {{kLabel, {"SetParamIndex"}},
                                   {kXPos, {"SetParamIndex"}},
                                   {kYPos, {"SetParamIndex"}},
                                   {kXPos, {"SetBuddyParamIndex"}},
                                   {kYPos, {"SetBuddyParamIndex"}}}};

    DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CQuenvaleDlg, CPanelDlg)
ON_EVENT(CQuenvaleDlg, kSelector, 1, OnWaveform, VTS_I4)
ON_EVENT(CQuenvaleDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

class CQuenvaleCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CQuenvaleCtrl)
    DECLARE_OLECREATE_EX(CQuenvaleCtrl)
public:
    CQuenvaleCtrl() : CPanelCtrl(PanelKind::LowerRight, "CQuenvaleCtrl")
    {
        InitializeIIDs(&IID__DQuenvale, &DIID__DQuenvaleEvents);
    }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CQuenvaleDlg(*this, client); }
    // Runs on WM_CREATE. The base call comes first because the selector announces during it, and
    // those announcements must find m_created still false.
    int OnCreate(LPCREATESTRUCT lpcs)
    {
        const int result = CPanelCtrl::OnCreate(lpcs);
        // A non-zero result means the window was not created, so m_dlg is used only after success.
        if (result == 0) static_cast<CQuenvaleDlg*>(m_dlg)->Created();
        return result;
    }
    // Valid because MakeDialog creates only this dialog type; callers test DialogOpen() first.
    CQuenvaleDlg* Panel() const { return static_cast<CQuenvaleDlg*>(m_dlg); }
    LONG GetGeneralHelpID() { return 393312; }
    void WindowStatusNotify(LONG show)
    {
        if (DialogOpen()) Panel()->Notify(show);
    }
    // With no dialog open the request is dropped and not remembered for a later one.
    void SuppressDisplayCtrlsActivation(short suppress)
    {
        if (DialogOpen()) Panel()->SuppressActivation(suppress);
    }

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CQuenvaleCtrl)
};

// The property page table below uses the same GUID, so both must stay equal.
const GUID kPageClass = {0x4cd36b5b, 0x972d, 0x4250, {0x88, 0xb8, 0x74, 0x82, 0xd0, 0x84, 0xe9, 0xd3}};
CPanelPageFactory pageFactory(kPageClass, "QUENVALE.QuenvalePropPage.1", 2);

// MFC reaches OnCreate through this map and not as a virtual call. Without the entry Created()
// would never run and each waveform change would be ignored.
BEGIN_MESSAGE_MAP(CQuenvaleCtrl, CPanelCtrl)
ON_WM_CREATE()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CQuenvaleCtrl, COleControl)
DISP_PROPERTY_EX_ID(CQuenvaleCtrl, "Hostname", 1, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CQuenvaleCtrl, "AutoConnection", 2, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_PROPERTY_EX_ID(CQuenvaleCtrl, "OnWebPage", 3, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_FUNCTION_ID(CQuenvaleCtrl, "GetGeneralHelpID", 4, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CQuenvaleCtrl, "WindowStatusNotify", 5, WindowStatusNotify, VT_EMPTY, VTS_I4)
DISP_FUNCTION_ID(CQuenvaleCtrl, "SuppressDisplayCtrlsActivation", 6, SuppressDisplayCtrlsActivation, VT_EMPTY,
                 VTS_I2)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CQuenvaleCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CQuenvaleCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CQuenvaleCtrl)

BEGIN_EVENT_MAP(CQuenvaleCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CQuenvaleCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CQuenvaleCtrl, "QUENVALE.QuenvaleCtrl.1", 0x617b288b, 0x8507, 0x4e7b, 0x97, 0x89, 0xd8, 0x62,
                       0xab, 0x82, 0x42, 0x44)

BOOL CQuenvaleCtrl::CQuenvaleCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, false, LIBID_QUENVALELib, bRegister);
}

class CQuenvaleModule : public COleControlModule {};
// MFC needs one module object per control library, and it is constructed when the library loads.
CQuenvaleModule theModule;

}  // namespace

// C linkage and default visibility keep the plain name exported, so that a registration tool can
// look it up.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_QUENVALELib, {&CQuenvaleCtrl::factory}, true, TRUE);
}

// Differs from DllRegisterServer only in the final FALSE; keep the other arguments the same in
// both.
extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return PanelUpdateServerRegistry(LIBID_QUENVALELib, {&CQuenvaleCtrl::factory}, true, FALSE);
}
