// The vertical offset panel: the selected channel's offset and scale, offset
// on the upper knob and scale on the lower whichever display is active.
#include "ashvorn.h"
#include "entry_points.h"
#include "panel_frame.h"
#include "selection_follower.h"
#include "ui_style.h"

namespace {

// Dialog 201's items.
constexpr UINT kSource = 211, kOffset = 207, kScale = 210, kLastSelected = 213, kClose = 208;
constexpr long kHelp = 393302;

class CAshvornCtrl;

class CAshvornDlg : public CPanelDlg {
public:
    CAshvornDlg(CAshvornCtrl& ctrl, const RECT& client) : CPanelDlg(201, client), m_ctrl(ctrl) {}

    std::vector<UINT> ParameterWidgets() const override { return {kSource, kOffset, kScale, kLastSelected}; }
    UINT CloseButtonTiedToWebPage() const override { return kClose; }

    // The host's number goes through unfiltered; the follower decides what it means, and of the
    // numbers the bench tries only 5 moves the displays.
    void Announce(long show) { m_follower.Notify(*this, show); }
    void SuppressActivation(short suppress)
    {
        for (UINT id : {kOffset, kScale}) CallWidgetShort(id, "DiscardActivation", suppress);
    }

protected:
    // F1 is left to the default handling here.
    bool AnswersHelp() const override { return false; }
    // The opening channel comes from the enumeration, since no pick has been made yet, and then
    // takes the same path as one.
    void InitPanel() override { ApplyChannel(CSelectionFollower::SelectedChannel(*this, kLastSelected)); }
    void OnSource(LONG channel)
    {
        ApplyChannel(channel);
    }
    void OnClose();

private:
    void ApplyChannel(long channel)
    {
        // A false return from Follow ends here without a redraw. Otherwise the whole panel and its
        // children are invalidated: the erase happens before the call returns, the painting with
        // the next WM_PAINT.
        if (!m_follower.Follow(*this, channel)) return;
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW | RDW_ALLCHILDREN);
    }

    // The control that made this dialog; it is held by reference, so it must outlive the dialog.
    CAshvornCtrl& m_ctrl;
    // Each display has four index members, for its own parameter and its buddy. They have to move
    // together: with channel 2 selected all eight read 2, so a knob's two parameters belong to one
    // channel.
    const CSelectionFollower m_follower{
        kSource,
        {{kOffset, {"SetParamIndex", "GetParamIndex", "SetBuddyParamIndex", "GetBuddyParamIndex"}},
         {kScale, {"SetParamIndex", "GetParamIndex", "SetBuddyParamIndex", "GetBuddyParamIndex"}}}};

    DECLARE_EVENTSINK_MAP()
};

class CAshvornCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CAshvornCtrl)
    DECLARE_OLECREATE_EX(CAshvornCtrl)
public:
    CAshvornCtrl() : CPanelCtrl(PanelKind::LowerRight, "CAshvornCtrl")
    {
        InitializeIIDs(&IID__DAshvorn, &DIID__DAshvornEvents);
    }

protected:
    // Panel casts m_dlg down without a check, so this must go on returning a CAshvornDlg.
    CPanelDlg* MakeDialog(const RECT& client) override { return new CAshvornDlg(*this, client); }
    CAshvornDlg* Panel() const { return static_cast<CAshvornDlg*>(m_dlg); }
    bool AnswersHelp() const override { return false; }

    LONG GetGeneralHelpID() { return kHelp; }
    void WindowStatusNotify(LONG show)
    {
        // With no dialog open the call is dropped, not kept for later; the same holds for the
        // suppression below.
        if (DialogOpen()) Panel()->Announce(show);
    }
    void SuppressDisplayCtrlsActivation(short suppress)
    {
        if (DialogOpen()) Panel()->SuppressActivation(suppress);
    }

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CAshvornCtrl)
};

// The property page's class id, which differs from the control's own only in the last byte, 6
// against 5.
const GUID kPageClass = {0xB2F184B5, 0x1BB9, 0x4792, {0xA0, 0x2D, 0xB0, 0x1F, 0x00, 0x00, 0x00, 0x06}};
CPanelPageFactory pageFactory(kPageClass, "ASHVORN.AshvornPropPage", 2);

// Callers may hold these numbers instead of the names, so an entry keeps its number when others
// are added. Lookup goes on from here to COleControl's map.
BEGIN_DISPATCH_MAP(CAshvornCtrl, COleControl)
DISP_PROPERTY_EX_ID(CAshvornCtrl, "OnWebPage", 1, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_PROPERTY_EX_ID(CAshvornCtrl, "AutoConnection", 2, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_PROPERTY_EX_ID(CAshvornCtrl, "Hostname", 3, GetHostname, SetHostname, VT_BSTR)
DISP_FUNCTION_ID(CAshvornCtrl, "GetGeneralHelpID", 4, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CAshvornCtrl, "WindowStatusNotify", 5, WindowStatusNotify, VT_EMPTY, VTS_I4)
DISP_FUNCTION_ID(CAshvornCtrl, "SuppressDisplayCtrlsActivation", 6, SuppressDisplayCtrlsActivation, VT_EMPTY,
                 VTS_I2)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CAshvornCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CAshvornCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CAshvornCtrl)

BEGIN_EVENT_MAP(CAshvornCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CAshvornCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CAshvornCtrl, "ASHVORN.OffsetCntrl", 0xB2F184B5, 0x1BB9, 0x4792, 0xA0, 0x2D, 0xB0, 0x1F, 0x00,
                       0x00, 0x00, 0x05)

BOOL CAshvornCtrl::CAshvornCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_ASHVORNLib, bRegister);
}

// ---- the dialog ------------------------------------------------------------------

BEGIN_EVENTSINK_MAP(CAshvornDlg, CPanelDlg)
ON_EVENT(CAshvornDlg, kSource, 1, OnSource, VTS_I4)
ON_EVENT(CAshvornDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

void CAshvornDlg::OnClose() { m_ctrl.FireCloseControl(); }

class CAshvornModule : public COleControlModule {};
// MFC expects one module object in a control library; it is constructed when the library loads.
CAshvornModule theModule;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    // The last argument chooses between adding and removing the entries; the rest must match
    // DllUnregisterServer, or entries could be left behind.
    return PanelUpdateServerRegistry(LIBID_ASHVORNLib, {&CAshvornCtrl::factory}, true, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return PanelUpdateServerRegistry(LIBID_ASHVORNLib, {&CAshvornCtrl::factory}, true, FALSE);
}
