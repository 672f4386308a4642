// The graticule size panel: the zoom graticule split as buttons, Setup asking
// the main program for its zoom set-up window, and Close. Its host values are
// plain members that no widget takes: the list stays on the local instrument.
#include "entry_points.h"
#include "grendavik.h"
#include "panel_frame.h"
#include "ui_style.h"
#include "ulvastra.h"

namespace {

constexpr UINT kSplit = 231, kSetup = 205, kClose = 204, kTitle = 212;
constexpr long kHelp = 393412;
// The main program's "Zoo&m Setup..." command.
constexpr WPARAM kZoomSetupCommand = 33266;
// Four characters long, to match the Left(4) taken from the model name in InitPanel; a longer
// prefix needs both changed.
const char* const kSmallSeries = "Qrs5";

class CGrendavikCtrl;

// Works on the widgets of dialog 201 and reports back through m_ctrl, which must outlive it. Setup
// goes to the application's main window and Close goes to the host as an event; neither handler
// destroys the dialog.
class CGrendavikDlg : public CPanelDlg {
public:
    // No window exists yet, so the web-page flag is only stored here. The Close button is first
    // touched by ApplyOnWebPage.
    CGrendavikDlg(CGrendavikCtrl& ctrl, const RECT& client, BOOL onWebPage)
        : CPanelDlg(201, client), m_ctrl(ctrl), m_onWebPage(onWebPage)
    {
    }
    void ApplyOnWebPage(BOOL onWebPage) override
    {
        m_onWebPage = onWebPage;
        // The lookup yields null while the button has no window; the flag is then kept without
        // being shown.
        if (CWnd* w = GetDlgItem(kClose)) w->ShowWindow(onWebPage ? SW_HIDE : SW_SHOW);
    }
    // Kept, never handed on.
    void ApplyHostName(const CString& host) override { m_host = host; }
    void SetHostConnection(long v) { m_hostConnection = v; }

protected:
    bool AnswersHelp() const override { return false; }
    void InitPanel() override;
    void OnSetup();
    void OnClose();
    // The title was given the font by handle, and WM_SETFONT passes no ownership, so the dialog
    // frees it. The handle is tested because InitPanel may never have made the font.
    void OnDestroy()
    {
        if (m_bold.m_hObject) m_bold.DeleteObject();
        CPanelDlg::OnDestroy();
    }

private:
    CGrendavikCtrl& m_ctrl;
    BOOL m_onWebPage;
    CString m_host;
    long m_hostConnection = 0;
    CFont m_bold;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

// A host write arrives through the dispatch map, is stored in the control, and is passed to the
// dialog if one is open. Reads are answered from the control's own copy, so they work with no
// dialog.
class CGrendavikCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CGrendavikCtrl)
    DECLARE_OLECREATE_EX(CGrendavikCtrl)
public:
    CGrendavikCtrl() : CPanelCtrl(PanelKind::LowerRight, "CGrendavikCtrl")
    {
        InitializeIIDs(&IID__DGrendavik, &DIID__DGrendavikEvents);
    }
    // Only the version and the stock properties: the host values are not kept.
    void DoPropExchange(CPropExchange* pPX) override
    {
        // The version is major 1 in the high word and minor 0 in the low word. The next call names
        // COleControl directly and so bypasses any exchange in CPanelCtrl.
        ExchangeVersion(pPX, 0x00010000);
        COleControl::DoPropExchange(pPX);
    }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CGrendavikDlg(*this, client, m_onWebPage); }
    // The cast holds because MakeDialog creates no other dialog class. Callers test DialogOpen()
    // first, since m_dlg is of use only while the dialog exists.
    CGrendavikDlg* Panel() const { return static_cast<CGrendavikDlg*>(m_dlg); }
    // At creation the flag is only recorded: Close shows until the host writes it.
    bool AppliesOnWebPageAtCreation() const override { return false; }
    bool AppliesHostNameAtCreation() const override { return false; }
    bool AnswersHelp() const override { return false; }

    CString GetHostName() { return m_hostName; }
    // A null string is stored as an empty one, so the getter has a valid CString to return.
    // SetModifiedFlag tells the container that the control has changed.
    void SetHostName(LPCSTR v)
    {
        m_hostName = v ? v : "";
        if (DialogOpen()) m_dlg->ApplyHostName(m_hostName);
        SetModifiedFlag();
    }
    LONG GetHostConnection() { return m_hostConnection; }
    void SetHostConnection(LONG v)
    {
        m_hostConnection = v;
        if (DialogOpen()) Panel()->SetHostConnection(v);
        SetModifiedFlag();
    }
    LONG GetGeneralHelpID() { return kHelp; }
    // Does nothing, but must stay: the dispatch map publishes it as member 5, and a host that
    // sends its notification would otherwise get an error.
    void WindowStatusNotify(LONG) {}

    LONG m_hostConnection = 0;

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CGrendavikCtrl)
};

// Differs from the control's class id in the last byte alone, 06 against 05. The two are
// registered separately and must stay distinct.
const GUID kPageClass = {0x7E7A5B21, 0x2193, 0x4C04, {0x9E, 0x40, 0x5C, 0x00, 0x00, 0x00, 0x00, 0x06}};
CPanelPageFactory pageFactory(kPageClass, "GRENDAVIK.GrendavikPropPage.1", 2);

// The numbers are the dispatch ids that early-bound clients call by, so they must agree with the
// type library and not be renumbered. Each VT and VTS type must match its member function's
// signature, because MFC builds the call from them.
BEGIN_DISPATCH_MAP(CGrendavikCtrl, COleControl)
DISP_PROPERTY_EX_ID(CGrendavikCtrl, "OnWebPage", 1, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_PROPERTY_EX_ID(CGrendavikCtrl, "HostName", 2, GetHostName, SetHostName, VT_BSTR)
DISP_PROPERTY_EX_ID(CGrendavikCtrl, "HostConnection", 3, GetHostConnection, SetHostConnection, VT_I4)
DISP_FUNCTION_ID(CGrendavikCtrl, "GetGeneralHelpID", 4, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CGrendavikCtrl, "WindowStatusNotify", 5, WindowStatusNotify, VT_EMPTY, VTS_I4)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CGrendavikCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CGrendavikCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CGrendavikCtrl)

BEGIN_EVENT_MAP(CGrendavikCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
EVENT_CUSTOM_ID("CloseAndLink", 2, FireCloseAndLink, VTS_BSTR VTS_I4)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CGrendavikCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CGrendavikCtrl, "GRENDAVIK.GrendavikCtrl.1", 0x7E7A5B21, 0x2193, 0x4C04, 0x9E, 0x40, 0x5C, 0x00,
                       0x00, 0x00, 0x00, 0x05)

BOOL CGrendavikCtrl::CGrendavikCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    // MFC calls this through the class factory, with TRUE to register the control and FALSE to
    // remove it.
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_GRENDAVIKLib, bRegister);
}

// ---- the dialog ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CGrendavikDlg, CPanelDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CGrendavikDlg, CPanelDlg)
ON_EVENT(CGrendavikDlg, kSetup, DISPID_CLICK, OnSetup, VTS_NONE)
ON_EVENT(CGrendavikDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

void CGrendavikDlg::InitPanel()
{
    // The font must be a member: the title keeps using the handle long after this method returns.
    GetBoldCFont(&m_bold);
    ::SendMessageA(::GetDlgItem(m_hWnd, kTitle), WM_SETFONT, reinterpret_cast<WPARAM>(m_bold.m_hObject), TRUE);
    CUIFeatures features;
    features.InitializeFromISDB(CString());
    // Compares the first four characters without regard to case: a model "QRS5123" gives "QRS5",
    // which matches, and the split widget is bound to the parameter here. For other models the
    // widget keeps what its template set.
    if (features.GetModelID().Left(4).CompareNoCase(CString(kSmallSeries)) == 0)
        PutWidgetString(kSplit, "SetParamID", "zoomMgr_graticuleSplit");
}

// The main program's frame window owns the command; the panel stays open.
void CGrendavikDlg::OnSetup()
{
    // Without an application, main window or window handle the click is dropped. Posting returns
    // at once, so this event handler finishes before the command runs. 33266 fits in the low word,
    // leaving the high word 0, which together with a zero lParam reads as a menu command.
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
        ::PostMessageA(app->m_pMainWnd->m_hWnd, WM_COMMAND, kZoomSetupCommand, 0);
}

// Only tells the host; taking the panel down is left to whoever handles the event.
void CGrendavikDlg::OnClose() { m_ctrl.FireCloseControl(); }

// An MFC control library needs exactly one module object, constructed when the library loads.
class CGrendavikModule : public COleControlModule {};
CGrendavikModule theModule;

}  // namespace

// C linkage and default visibility keep the entry point findable by its plain name. TRUE
// registers; DllUnregisterServer makes the same call with FALSE, so the other arguments of the two
// must stay alike.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_GRENDAVIKLib, {&CGrendavikCtrl::factory}, true, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return PanelUpdateServerRegistry(LIBID_GRENDAVIKLib, {&CGrendavikCtrl::factory}, true, FALSE);
}
