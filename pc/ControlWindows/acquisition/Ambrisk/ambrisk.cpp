// The three lower-right horizontal panels: the horizontal position (delay mode,
// position or delay, scale), the resolution (duration, sample rate, sample
// interval, record length) and the acquisition mode with its count.
#include <memory>

#include "ambrisk.h"
#include "entry_points.h"
#include "ostrivel.h"
#include "panel_frame.h"
#include "param_binding.h"
#include "ui_style.h"
#include "ulvastra.h"

namespace {

// Item id of the Close button in all three dialogs; each event sink map sends its click to
// OnClose.
constexpr UINT kClose = 209;
constexpr COLORREF kArrowColor = RGB(85, 255, 24);
// Feature bit tested when the acquisition-mode panel starts; without it the database button and
// its label are hidden.
constexpr unsigned long kWfmDataBaseFeature = 0x80;

// An item's rectangle in its dialog's client pixels.
RECT itemRect(HWND dlg, UINT id)
{
    // Stays all zero when the dialog has no such item, so callers get an empty rectangle at the
    // origin and no error.
    RECT r{};
    HWND h = ::GetDlgItem(dlg, static_cast<int>(id));
    if (!h) return r;
    ::GetWindowRect(h, &r);
    // GetWindowRect answers in screen pixels, so both corners are mapped into the dialog, where
    // painting and invalidating take place.
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ::ScreenToClient(dlg, &tl);
    ::ScreenToClient(dlg, &br);
    return {tl.x, tl.y, br.x, br.y};
}

void showItem(HWND dlg, UINT id, bool shown)
{
    // An id the dialog template does not contain is skipped without notice.
    if (HWND w = ::GetDlgItem(dlg, static_cast<int>(id))) ::ShowWindow(w, shown ? SW_SHOW : SW_HIDE);
}

// The dialog of one of the three panels: its control fires the events.
class CAmbriskDlg : public CPanelDlg {
public:
    // The template id picks the panel's layout: 203 for position, 204 for resolution and 205 for
    // acquisition mode. The dialog keeps a reference to its control, which must therefore outlive
    // it.
    CAmbriskDlg(CPanelCtrl& ctrl, UINT templateId, const RECT& client) : CPanelDlg(templateId, client), m_ctrl(ctrl) {}
    UINT CloseButtonTiedToWebPage() const override { return kClose; }
    // Does nothing by default; each panel overrides it to pass the value on to its own display
    // widgets as DiscardActivation.
    virtual void SuppressActivation(short) {}

protected:
    // The dialog does not close itself: it fires the control's CloseControl event and leaves the
    // reaction to the host.
    void OnClose() { m_ctrl.FireCloseControl(); }
    void OnIgnoredChange(VARIANT) {}

    // Source of the host name for bindings and feature lookup, and the way out for events.
    CPanelCtrl& m_ctrl;
    // Title font of the panels that fill it with GetBoldCFont. WM_SETFONT does not hand over
    // ownership, so the font has to stay alive while the title draws with it.
    CFont m_bold;
};

// The three controls share the host properties: the host name reaches the
// widgets at creation only with AutoConnection on.
class CAmbriskCtrl : public CPanelCtrl {
public:
    using CPanelCtrl::CPanelCtrl;

    // Loads and saves the three host properties with one routine, the direction being decided by
    // pPX. A binary property stream is read back in the order it was written, so reordering these
    // calls would break stored controls.
    void DoPropExchange(CPropExchange* pPX) override
    {
        // The high word is the major and the low word the minor number, so this is version 1.0. It
        // comes first so that the version is known before any property is exchanged.
        ExchangeVersion(pPX, 0x00010000);
        COleControl::DoPropExchange(pPX);
        PX_Bool(pPX, "AutoConnection", m_autoConnection, FALSE);
        PX_String(pPX, "HostName", m_hostName, "");
        PX_Bool(pPX, "OnWebPage", m_onWebPage, TRUE);
        // Loading can happen while the dialog is already up, and then the new values have to be
        // pushed to it. Saving changes nothing and pushes nothing.
        if (pPX->IsLoading() && DialogOpen()) PassToDialog();
    }
    void SetAutoConnection(BOOL v)
    {
        // Stored before PassToDialog, which reads the member through AppliesHostNameAtCreation.
        // Switching the property on therefore sends the host name to an open dialog at once, while
        // switching it off sends none.
        m_autoConnection = v;
        if (DialogOpen()) PassToDialog();
        SetModifiedFlag();
    }
    void SuppressDisplayCtrlsActivation(short suppress)
    {
        // The cast relies on MakeDialog of each derived control returning a CAmbriskDlg. The check
        // comes first because there is no dialog to cast before creation.
        if (DialogOpen()) static_cast<CAmbriskDlg*>(m_dlg)->SuppressActivation(suppress);
    }

protected:
    // An empty host name counts as none, so AutoConnection alone does not make the widgets receive
    // one.
    bool AppliesHostNameAtCreation() const override { return m_autoConnection && !m_hostName.IsEmpty(); }
    // Needs an open dialog, since m_dlg is used unchecked; both callers test DialogOpen first. The
    // web-page flag is passed on every time, the host name only under the AutoConnection rule.
    void PassToDialog()
    {
        m_dlg->ApplyOnWebPage(m_onWebPage);
        if (AppliesHostNameAtCreation()) m_dlg->ApplyHostName(m_hostName);
    }
};

// ---- the position panel ------------------------------------------------------------

constexpr UINT kPosTitle = 230, kPosDelayMode = 229, kPosPosition = 210, kPosScale = 211;

// Position panel. One display edits either the delay time or the horizontal reference position,
// and m_delay remembers which one is bound.
class CUlmecker_posDlg : public CAmbriskDlg {
public:
    CUlmecker_posDlg(CPanelCtrl& ctrl, const RECT& client) : CAmbriskDlg(ctrl, 203, client) {}
    std::vector<UINT> ParameterWidgets() const override { return {kPosDelayMode, kPosPosition, kPosScale}; }
    bool TakeTab(MSG*) override { return false; }
    void SuppressActivation(short s) override
    {
        // The delay-mode button is left out: only the two numeric displays receive the call.
        for (UINT id : {kPosPosition, kPosScale}) CallWidgetShort(id, "DiscardActivation", s);
    }
    // The mode Rebind applied last; the control picks its help page by it.
    bool Delay() const { return m_delay; }

protected:
    void InitPanel() override
    {
        GetBoldCFont(&m_bold);
        ::SendMessageA(::GetDlgItem(m_hWnd, kPosTitle), WM_SETFONT, reinterpret_cast<WPARAM>(m_bold.m_hObject), TRUE);
        // No change event has come in yet at this point, so the starting mode is read from the
        // button's text. Any text other than "On" binds the reference position.
        Rebind(WidgetString(kPosDelayMode, "StringValue") == "On");
    }
    void OnDelayMode(VARIANT v)
    {
        // Events that arrive before the widgets are bound are dropped; InitPanel sets the starting
        // binding itself.
        if (!WidgetsBound()) return;
        // Only a VT_I4 value equal to ENUM_ON means delay; a variant of another type is not
        // converted and counts as off.
        Rebind(v.vt == VT_I4 && v.lVal == ENUM_ON);
    }
    void OnDestroy()
    {
        // The base handler is called last, so the panel's own resources are gone before the common
        // teardown runs.
        m_bold.DeleteObject();
        CPanelDlg::OnDestroy();
    }

private:
    // Delay on: the position display edits the delay time; the caption stays.
    void Rebind(bool delay)
    {
        // Kept in step with the binding below, because GetGeneralHelpID reads it later without
        // asking the widget.
        m_delay = delay;
        const char* param = delay ? "horzCmdr_mainDTrigPosition" : "tposMgr_mainHRef";
        PutWidgetString(kPosPosition, "SetParamID", param);
        PutWidgetLong(kPosPosition, "SetParamIndex", -1);
        // A new parameter brings its own label; the display keeps its own.
        PutWidgetString(kPosPosition, "Caption", "Position");
        // The scale display gets the same parameter as its buddy, so both widgets always refer to
        // one position. With delay on, both name horzCmdr_mainDTrigPosition; with it off, both
        // name tposMgr_mainHRef.
        PutWidgetString(kPosScale, "SetBuddyParamID", param);
        PutWidgetLong(kPosScale, "SetBuddyParamIndex", -1);
    }

    bool m_delay = false;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

// The maps name CPanelDlg as their base because CAmbriskDlg declares no maps of its own; messages
// not listed here are looked up there.
BEGIN_MESSAGE_MAP(CUlmecker_posDlg, CPanelDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CUlmecker_posDlg, CPanelDlg)
ON_EVENT(CUlmecker_posDlg, kPosDelayMode, 1, OnDelayMode, VTS_VARIANT)
ON_EVENT(CUlmecker_posDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

class CUlmecker_posCtrl : public CAmbriskCtrl {
    // Declares the nested factory class whose UpdateRegistry is defined near the end, along with
    // the static factory object that controls() collects.
    DECLARE_DYNCREATE(CUlmecker_posCtrl)
    DECLARE_OLECREATE_EX(CUlmecker_posCtrl)
public:
    CUlmecker_posCtrl() : CAmbriskCtrl(PanelKind::LowerRight, "CUlmecker_posCtrl")
    {
        // Tells COleControl which dispatch and event interfaces to answer for. Each control has to
        // pass its own pair, or a container would connect to the wrong one.
        InitializeIIDs(&IID__DUlmecker_pos, &DIID__DUlmecker_posEvents);
    }

protected:
    // GetGeneralHelpID casts m_dlg to this class, so the type created here and the cast must
    // change together.
    CPanelDlg* MakeDialog(const RECT& client) override { return new CUlmecker_posDlg(*this, client); }
    LONG GetGeneralHelpID()
    {
        // The mode is known only to the dialog, so there is no help page before it exists: 0 then,
        // 393402 with delay on and 393410 with it off.
        if (!DialogOpen()) return 0;
        return static_cast<CUlmecker_posDlg*>(m_dlg)->Delay() ? 393402 : 393410;
    }

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CUlmecker_posCtrl)
};

// ---- the resolution panel ----------------------------------------------------------

constexpr UINT kResDuration = 227, kResSampleRate = 224, kResResolution = 213, kResRecLength = 223,
               kResRecLenType = 234;

// Resolution panel. Besides showing four parameters it listens to the fast-acquisition state,
// which decides whether the record length may be edited.
class CUlmecker_smplDlg : public CAmbriskDlg, public CParamUpdateTarget {
public:
    CUlmecker_smplDlg(CPanelCtrl& ctrl, const RECT& client) : CAmbriskDlg(ctrl, 204, client) {}
    std::vector<UINT> ParameterWidgets() const override
    {
        // The preference widget kResRecLenType is not listed; RecordLengthRule only reads its
        // value.
        return {kResDuration, kResSampleRate, kResResolution, kResRecLength};
    }
    void SuppressActivation(short s) override
    {
        for (UINT id : {kResDuration, kResSampleRate, kResResolution, kResRecLength})
            CallWidgetShort(id, "DiscardActivation", s);
    }
    void ParamChanged(long, long id, long, CComPtr<IChgNotifyData> data, CParamBase*) override
    {
        // The change data is not needed, so the reference held by this by-value pointer is dropped
        // at once and not at the end of the call.
        data.Release();
        // A state change only moves the lock. Which record length is edited, and the knob, are
        // settled by RecordLengthRule alone.
        if (id == PARAM_acqMgr_zvhState) ApplyLock();
    }

    // The record-length preference picks the record length edited; with fast
    // acquisition off it also takes the upper knob.
    void RecordLengthRule()
    {
        long state = 0;
        // Without a readable state nothing is touched: parameter, caption, lock and knob all stay
        // as they are.
        if (!ReadFastAcq(state)) return;
        const long type = WidgetLong(kResRecLenType, "Value", 0);
        // With ENUM_PREFsampleRateNoChange the display edits the spectral record length, with any
        // other preference the main one. The caption is set afterwards, so both appear under the
        // same label.
        PutWidgetString(kResRecLength, "SetParamID",
                        type == ENUM_PREFsampleRateNoChange ? "horzCmdr_mainSpectralRecLength" : "horzCmdr_mainRecLength");
        PutWidgetLong(kResRecLength, "SetParamIndex", -1);
        PutWidgetString(kResRecLength, "Caption", "Rec Length");
        // Only ENUM_OFF unlocks the display and gives it the knob; every other state makes it
        // read-only and leaves the knob where it is.
        if (state == ENUM_OFF) {
            PutWidgetBool(kResRecLength, "ReadOnly", FALSE);
            CallWidget(kResRecLength, "AssignMPK");
        } else {
            PutWidgetBool(kResRecLength, "ReadOnly", TRUE);
        }
    }

protected:
    void InitPanel() override
    {
        m_fastAcq = std::make_unique<CParamBinding>("acqMgr_zvhState", m_ctrl.GetHostname());
        m_fastAcq->SetUpdateTarget(this);
        // Sets the starting lock directly, so that it does not depend on a first change
        // notification.
        ApplyLock();
    }
    void OnDestroy()
    {
        // The binding has this dialog as its update target, so it is dropped before the base
        // handler takes the panel down.
        m_fastAcq.reset();
        CPanelDlg::OnDestroy();
    }

private:
    // Without the fast-acquisition parameter (not bound, or an instrument that
    // does not serve it) the lock and the rule are left out. A state that
    // cannot be read locks nothing.
    bool ReadFastAcq(long& state) const { return ReadServedLong(m_fastAcq.get(), state); }
    void ApplyLock()
    {
        long state = 0;
        // Any state but ENUM_OFF locks the display. Unlike RecordLengthRule this leaves the bound
        // parameter and the knob alone, so it can run on every notification.
        if (ReadFastAcq(state)) PutWidgetBool(kResRecLength, "ReadOnly", state != ENUM_OFF);
    }

    // Null before InitPanel and again after OnDestroy; ReadFastAcq passes the raw pointer on in
    // either case.
    std::unique_ptr<CParamBinding> m_fastAcq;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

BEGIN_MESSAGE_MAP(CUlmecker_smplDlg, CPanelDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CUlmecker_smplDlg, CPanelDlg)
ON_EVENT(CUlmecker_smplDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

class CUlmecker_smplCtrl : public CAmbriskCtrl {
    DECLARE_DYNCREATE(CUlmecker_smplCtrl)
    DECLARE_OLECREATE_EX(CUlmecker_smplCtrl)
public:
    CUlmecker_smplCtrl() : CAmbriskCtrl(PanelKind::LowerRight, "CUlmecker_smplCtrl")
    {
        InitializeIIDs(&IID__DUlmecker_smpl, &DIID__DUlmecker_smplEvents);
    }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CUlmecker_smplDlg(*this, client); }
    LONG GetGeneralHelpID() { return 393403; }
    void WindowStatusNotify(LONG show)
    {
        // Only the value 5 with an open dialog applies the rule, so the knob is taken when the
        // host reports that status and not when the dialog is created.
        if (show == 5 && DialogOpen()) static_cast<CUlmecker_smplDlg*>(m_dlg)->RecordLengthRule();
    }

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CUlmecker_smplCtrl)
};

// ---- the acquisition-mode panel ----------------------------------------------------

constexpr UINT kAqTitle = 233, kAqSample = 220, kAqDbLabel = 236, kAqWfmDB = 235, kAqPkDetect = 223, kAqHiRes = 224,
               kAqAverage = 221, kAqEnvelope = 222, kAqCount = 226, kAqModeList = 243, kAqAverageArrow = 231,
               kAqEnvelopeArrow = 232;

// Acquisition-mode panel. The chosen mode decides what the single count display edits, whether it
// is visible, and which of two painted arrows leads to it.
class CUlmecker_aqmdDlg : public CAmbriskDlg {
public:
    CUlmecker_aqmdDlg(CPanelCtrl& ctrl, const RECT& client) : CAmbriskDlg(ctrl, 205, client) {}
    std::vector<UINT> ParameterWidgets() const override
    {
        return {kAqAverage, kAqEnvelope, kAqHiRes, kAqPkDetect, kAqSample, kAqCount};
    }
    bool TakeTab(MSG*) override { return false; }
    // The count is the panel's only numeric display, so the mode buttons are not called.
    void SuppressActivation(short s) override { CallWidgetShort(kAqCount, "DiscardActivation", s); }

protected:
    bool AnswersHelp() const override { return false; }
    void InitPanel() override
    {
        // The two marker items only supply positions. They are read before Layout runs, because
        // Layout computes the area to repaint from both rectangles.
        m_averageArrow = itemRect(m_hWnd, kAqAverageArrow);
        m_envelopeArrow = itemRect(m_hWnd, kAqEnvelopeArrow);
        GetBoldCFont(&m_bold);
        GetNarrowCFont(&m_narrow);
        ::SendMessageA(::GetDlgItem(m_hWnd, kAqTitle), WM_SETFONT, reinterpret_cast<WPARAM>(m_bold.m_hObject), TRUE);
        ::SendMessageA(::GetDlgItem(m_hWnd, kAqDbLabel), WM_SETFONT, reinterpret_cast<WPARAM>(m_narrow.m_hObject),
                       TRUE);
        CUIFeatures features;
        features.InitializeFromISDB(m_ctrl.GetHostname());
        // Both items are hidden, not disabled, so nothing on the panel hints at a mode this
        // instrument lacks.
        if (!CUIModelSpecificFeatures::TestFeature(kWfmDataBaseFeature)) {
            showItem(m_hWnd, kAqWfmDB, false);
            showItem(m_hWnd, kAqDbLabel, false);
        }
        // Lays the panel out for the mode already in force, since no button has reported a change
        // yet.
        Layout(WidgetLong(kAqModeList, "Value", 0));
    }
    // Handles event 1 of all six mode buttons; the value carried by the event, not the button it
    // came from, selects the layout.
    void OnModeChange(VARIANT v)
    {
        if (!WidgetsBound()) return;
        VARIANT n;
        VariantInit(&n);
        // Accepts whatever can be turned into a long, such as a VT_I2 or the text "3". If the
        // conversion fails the layout stays, and as n never holds more than a number it needs no
        // clearing.
        if (SUCCEEDED(VariantChangeType(&n, &v, 0, VT_I4))) Layout(n.lVal);
    }
    void OnPaint()
    {
        // Has to be created on every WM_PAINT, even when no arrow is shown: it validates the
        // update region, and without that Windows would keep sending the message.
        CPaintDC dc(this);
        CPen pen(PS_SOLID, 1, kArrowColor);
        CPen* old = dc.SelectObject(&pen);
        if (m_showAverage) Arrow(dc, m_averageArrow);
        if (m_showEnvelope) Arrow(dc, m_envelopeArrow);
        // The pen is destroyed before the device context, being declared after it, so it must be
        // deselected first.
        dc.SelectObject(old);
    }
    void OnDestroy()
    {
        m_bold.DeleteObject();
        m_narrow.DeleteObject();
        CPanelDlg::OnDestroy();
    }

private:
    // The upper knob is released on every mode change (on the local
    // instrument, as the main program's own host is), then the count follows.
    void Layout(long mode)
    {
        SetMPKTop(0, -1, 0, -1, CString());
        // Binds the count display to a parameter, then names and shows it. The caption follows the
        // parameter, because a newly set parameter brings its own label.
        auto count = [this](const char* caption, const char* param) {
            PutWidgetString(kAqCount, "SetParamID", param);
            PutWidgetString(kAqCount, "Caption", caption);
            showItem(m_hWnd, kAqCount, true);
        };
        if (mode == ENUM_DIGaverage) {
            count("# of Wfms", "horzCmdr_numAverages");
            // Each branch sets both flags, so an arrow left from the previous mode is switched off
            // in the same step.
            m_showAverage = true, m_showEnvelope = false;
        } else if (mode == ENUM_DIGenvelope) {
            count("# of Wfms", "horzCmdr_numEnvelopes");
            m_showAverage = false, m_showEnvelope = true;
        } else if (mode == ENUM_DIGhiRes || mode == ENUM_DIGpkDetect || mode == ENUM_DIGsample) {
            // These modes have no count, so the display and both arrows go. The display keeps its
            // last parameter until a counting mode rebinds it.
            showItem(m_hWnd, kAqCount, false);
            m_showAverage = m_showEnvelope = false;
        } else if (mode == ENUM_DIGwfmDB) {
            count("Samples", "maskCount_numberOfSamplesOnATest");
            m_showAverage = m_showEnvelope = false;
        } else {
            // An unknown mode keeps the count, the arrows and the painted area as they were; only
            // the knob has been released by then.
            return;
        }
        // Spans both markers, so the old arrow is erased and the new one drawn in one repaint; the
        // margin takes in the arrowheads. It expects the average marker above and to the left:
        // corners (40, 100) and (120, 140) give 35, 98, 125, 142.
        const RECT area{m_averageArrow.left - 5, m_averageArrow.top - 2, m_envelopeArrow.right + 5,
                        m_envelopeArrow.bottom + 2};
        ::InvalidateRect(m_hWnd, &area, TRUE);
    }
    // Down from the marker's top to its bottom with a two-pixel head.
    static void Arrow(CDC& dc, const RECT& m)
    {
        const int x = m.left, top = m.top, bottom = m.bottom;
        // One stroke draws shaft and head. For left 10, top 20, bottom 40 it runs (10, 20), (10,
        // 40), (12, 38), (8, 38) and back to (10, 40).
        const POINT pts[] = {{x, top}, {x, bottom}, {x + 2, bottom - 2}, {x - 2, bottom - 2}, {x, bottom}};
        // The count must match the points above. Polyline does not fill, so the head is an outline
        // in the selected pen.
        dc.Polyline(pts, 5);
    }

    // Client pixels, read once in InitPanel; items moved later would not take the arrows with
    // them.
    RECT m_averageArrow{}, m_envelopeArrow{};
    // At most one is true; Layout sets them and OnPaint reads them.
    bool m_showAverage = false, m_showEnvelope = false;
    // Font of the database label; it has to outlive the label's use of it just as m_bold does for
    // the title.
    CFont m_narrow;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

BEGIN_MESSAGE_MAP(CUlmecker_aqmdDlg, CPanelDlg)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CUlmecker_aqmdDlg, CPanelDlg)
ON_EVENT(CUlmecker_aqmdDlg, kAqSample, 1, OnModeChange, VTS_VARIANT)
ON_EVENT(CUlmecker_aqmdDlg, kAqPkDetect, 1, OnModeChange, VTS_VARIANT)
ON_EVENT(CUlmecker_aqmdDlg, kAqHiRes, 1, OnModeChange, VTS_VARIANT)
ON_EVENT(CUlmecker_aqmdDlg, kAqAverage, 1, OnModeChange, VTS_VARIANT)
ON_EVENT(CUlmecker_aqmdDlg, kAqEnvelope, 1, OnModeChange, VTS_VARIANT)
ON_EVENT(CUlmecker_aqmdDlg, kAqWfmDB, 1, OnModeChange, VTS_VARIANT)
ON_EVENT(CUlmecker_aqmdDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

class CUlmecker_aqmdCtrl : public CAmbriskCtrl {
    DECLARE_DYNCREATE(CUlmecker_aqmdCtrl)
    DECLARE_OLECREATE_EX(CUlmecker_aqmdCtrl)
public:
    CUlmecker_aqmdCtrl() : CAmbriskCtrl(PanelKind::LowerRight, "CUlmecker_aqmdCtrl")
    {
        InitializeIIDs(&IID__DUlmecker_aqmd, &DIID__DUlmecker_aqmdEvents);
    }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CUlmecker_aqmdDlg(*this, client); }
    bool AnswersHelp() const override { return false; }
    LONG GetGeneralHelpID() { return 393404; }

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CUlmecker_aqmdCtrl)
};

// ---- maps and registration ---------------------------------------------------------

const GUID kPageClass = {0x6B2C4D10, 0x3A5E, 0x4C72, {0x8B, 0x18, 0x4D, 0x6C, 0x00, 0x00, 0x00, 0x30}};
// The same class id is listed in the property-page table of each control, which is how all three
// share this one page.
CPanelPageFactory pageFactory(kPageClass, "AMBRISK.AmbriskPropPage.1", 4);

// Clients may bind by these numbers, so they must stay fixed and agree with the type library. They
// differ between the controls: AutoConnection is 2 and OnWebPage 3 here but the other way round in
// the other two, and WindowStatusNotify moves SuppressDisplayCtrlsActivation from 5 to 6 in the
// resolution control.
BEGIN_DISPATCH_MAP(CUlmecker_posCtrl, COleControl)
DISP_PROPERTY_EX_ID(CUlmecker_posCtrl, "Hostname", 1, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CUlmecker_posCtrl, "AutoConnection", 2, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_PROPERTY_EX_ID(CUlmecker_posCtrl, "OnWebPage", 3, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_FUNCTION_ID(CUlmecker_posCtrl, "GetGeneralHelpID", 4, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CUlmecker_posCtrl, "SuppressDisplayCtrlsActivation", 5, SuppressDisplayCtrlsActivation, VT_EMPTY,
                 VTS_I2)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CUlmecker_posCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_DISPATCH_MAP(CUlmecker_smplCtrl, COleControl)
DISP_PROPERTY_EX_ID(CUlmecker_smplCtrl, "Hostname", 1, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CUlmecker_smplCtrl, "OnWebPage", 2, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_PROPERTY_EX_ID(CUlmecker_smplCtrl, "AutoConnection", 3, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_FUNCTION_ID(CUlmecker_smplCtrl, "GetGeneralHelpID", 4, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CUlmecker_smplCtrl, "WindowStatusNotify", 5, WindowStatusNotify, VT_EMPTY, VTS_I4)
DISP_FUNCTION_ID(CUlmecker_smplCtrl, "SuppressDisplayCtrlsActivation", 6, SuppressDisplayCtrlsActivation, VT_EMPTY,
                 VTS_I2)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CUlmecker_smplCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_DISPATCH_MAP(CUlmecker_aqmdCtrl, COleControl)
DISP_PROPERTY_EX_ID(CUlmecker_aqmdCtrl, "Hostname", 1, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CUlmecker_aqmdCtrl, "OnWebPage", 2, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_PROPERTY_EX_ID(CUlmecker_aqmdCtrl, "AutoConnection", 3, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_FUNCTION_ID(CUlmecker_aqmdCtrl, "GetGeneralHelpID", 4, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CUlmecker_aqmdCtrl, "SuppressDisplayCtrlsActivation", 5, SuppressDisplayCtrlsActivation, VT_EMPTY,
                 VTS_I2)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CUlmecker_aqmdCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CUlmecker_posCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CUlmecker_posCtrl)
BEGIN_PROPPAGEIDS(CUlmecker_smplCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CUlmecker_smplCtrl)
BEGIN_PROPPAGEIDS(CUlmecker_aqmdCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CUlmecker_aqmdCtrl)

BEGIN_EVENT_MAP(CUlmecker_posCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
END_EVENT_MAP()
BEGIN_EVENT_MAP(CUlmecker_smplCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
END_EVENT_MAP()
BEGIN_EVENT_MAP(CUlmecker_aqmdCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CUlmecker_posCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CUlmecker_posCtrl, "AMBRISK.UlmeckerposCtrl.1", 0x6B2C4D10, 0x3A5E, 0x4C72, 0x8B, 0x18, 0x4D,
                       0x6C, 0x00, 0x00, 0x00, 0x05)
IMPLEMENT_DYNCREATE(CUlmecker_smplCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CUlmecker_smplCtrl, "AMBRISK.UlmeckersmplCtrl.1", 0x6B2C4D10, 0x3A5E, 0x4C72, 0x8B, 0x18, 0x4D,
                       0x6C, 0x00, 0x00, 0x00, 0x15)
IMPLEMENT_DYNCREATE(CUlmecker_aqmdCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CUlmecker_aqmdCtrl, "AMBRISK.UlmeckeraqmdCtrl.1", 0x6B2C4D10, 0x3A5E, 0x4C72, 0x8B, 0x18, 0x4D,
                       0x6C, 0x00, 0x00, 0x00, 0x25)

BOOL CUlmecker_posCtrl::CUlmecker_posCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    // bRegister chooses between adding and removing the entries, so one call serves both
    // directions. The three controls differ only in the number they pass: 1, 2 and 3.
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_AMBRISKLib, bRegister);
}
BOOL CUlmecker_smplCtrl::CUlmecker_smplCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 2, true, LIBID_AMBRISKLib, bRegister);
}
BOOL CUlmecker_aqmdCtrl::CUlmecker_aqmdCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 3, true, LIBID_AMBRISKLib, bRegister);
}

class CAmbriskModule : public COleControlModule {};
// MFC needs exactly one module object per control library, constructed at load time before any
// control is created.
CAmbriskModule theModule;

const std::vector<const COleObjectFactoryEx*>& controls()
{
    // Built on the first call and then reused. A new control has to be added here, or the two
    // entry points below will neither register nor unregister it.
    static const std::vector<const COleObjectFactoryEx*> all{&CUlmecker_posCtrl::factory, &CUlmecker_smplCtrl::factory,
                                                             &CUlmecker_aqmdCtrl::factory};
    return all;
}

}  // namespace

// C linkage and default visibility keep the plain name exported, since registration tools look the
// function up by that name.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_AMBRISKLib, controls(), true, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    // Uses the same library id and control list as DllRegisterServer, so whatever was registered
    // is also what gets removed.
    return PanelUpdateServerRegistry(LIBID_AMBRISKLib, controls(), true, FALSE);
}
