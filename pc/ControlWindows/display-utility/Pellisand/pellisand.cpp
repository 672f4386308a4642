// The reference waveform files panel: saves the chosen live, math or reference
// waveform into the selected reference or a file, recalls a file into it, deletes
// it or a file, saves all references to files, and shows and adjusts the selected
// reference's display, label, position, scale and horizontal position. The saves,
// recalls and deletions are parameter sets on the instrument; the file dialogs and
// boxes are the outside libraries'.
#include <memory>

#include "entry_points.h"
#include "kernel/time.h"
#include "ostrivel.h"
#include "outside/notify.h"
#include "outside/save.h"
#include "panel_frame.h"
#include "param_binding.h"
#include "pellisand.h"
#include "selection_follower.h"
#include "ui_style.h"
#include "ulvastra.h"

namespace {

// Dialog 201's items.
constexpr UINT kTab = 223, kDisplay = 224, kPosition = 227, kScale = 228, kSource = 229, kSaveRef = 230,
               kDeleteFile = 231, kRecall = 232, kSaveFile = 233, kClose = 234, kDeleteRef = 235, kRecallText = 237,
               kHorzPos = 238, kSaveAll = 239, kLastSelected = 240, kLabel = 242, kRefName = 243,
               kSaveRefText = 215, kSaveFileText = 245, kDeleteFileText = 246, kSaveAllText = 250,
               kSeparator1 = 248, kSeparator2 = 247, kSeparator3 = 249;

constexpr long kHelp = 393101;
constexpr COLORREF kLightLine = RGB(125, 163, 197);
constexpr COLORREF kEdgeLine = RGB(54, 108, 161);
// Each wait on the instrument's save/recall mode ends after this long: a mode that
// never returns would otherwise hold the user interface for good.
constexpr DWORD kModeWaitMs = 15000;
// The pause before each reading of the mode, so a full 15 s wait makes at most about 150 readings.
constexpr DWORD kPollMs = 100;

// Indexed by the source selector's value: 0 to 3 are the channels, 4 to 7 the math waveforms, 8 to
// 11 the references, so 9 gives ENUM_WFMref2. The order has to stay in step with the selector's
// entries.
const long kSources[12] = {ENUM_WFMch1,   ENUM_WFMch2,   ENUM_WFMch3,   ENUM_WFMch4,
                           ENUM_WFMmath1, ENUM_WFMmath2, ENUM_WFMmath3, ENUM_WFMmath4,
                           ENUM_WFMref1,  ENUM_WFMref2,  ENUM_WFMref3,  ENUM_WFMref4};
const long kRefs[4] = {ENUM_WFMref1, ENUM_WFMref2, ENUM_WFMref3, ENUM_WFMref4};

// An index outside the table gives channel 1 instead of reading past its end.
long sourceEnum(int index) { return index >= 0 && index < 12 ? kSources[index] : static_cast<long>(ENUM_WFMch1); }
// Takes the zero-based tab index: 2 gives ENUM_WFMref3, and -1 or 4 falls back to the first
// reference.
long refEnum(long ref) { return ref >= 0 && ref < 4 ? kRefs[ref] : static_cast<long>(ENUM_WFMref1); }

class CPellisandCtrl;

class CPellisandDlg : public CPanelDlg {
public:
    // The dialog keeps a reference to its control, so the control has to outlive it.
    CPellisandDlg(CPellisandCtrl& ctrl, const RECT& client) : CPanelDlg(201, client), m_ctrl(ctrl) {}

    std::vector<UINT> ParameterWidgets() const override
    {
        return {kLabel, kPosition, kScale, kDisplay, kSource, kLastSelected, kHorzPos};
    }
    UINT CloseButtonTiedToWebPage() const override { return kClose; }
    void ApplyHostName(const CString& host) override;

    // Moves only the tab widget. The captions and parameter indices follow when the tab's change
    // event arrives in OnTabChange.
    void SetTab(long tab) { PutWidgetLong(kTab, "CurrentTab", tab); }
    void ShowLastSelected();
    void SuppressActivation(short suppress);

protected:
    void InitPanel() override;
    bool TakeTab(MSG* pMsg) override;

    void OnTabChange(LONG tab);
    // Keeps the selector's index for the next save; nothing reaches the instrument until
    // SaveSequence turns it into an enum through sourceEnum.
    void OnSourceChange(LONG value) { m_source = static_cast<int>(value); }
    // The last-selected widget's own changes don't move the tab; ShowLastSelected reads its index
    // when the host asks.
    void OnIgnoredIndex(LONG) {}
    void OnIgnoredChange(VARIANT) {}
    void OnSaveRef();
    void OnSaveFile();
    void OnSaveAll() { SaveAllWaveformsOCW(this, m_refs == 2 ? 1 : 0); }
    void OnRecall();
    void OnDeleteFile() { DeleteWaveformOCW(this); }
    void OnDeleteRef();
    void OnClose();
    void OnPaint();
    void OnDestroy();

private:
    // The tab widget holds the selected reference, counted from 0. The dialog keeps no copy, so a
    // handler has to read it at the moment that counts, before or after a box that lets the tab
    // change.
    long CurrentRef() { return WidgetLong(kTab, "CurrentTab", 0); }
    void Captions(long ref);
    void SelectReference(long ref);
    void FeatureCheck();
    // False before InitPanel has made the binding, after OnDestroy has released it, and while the
    // binding has no parameter. The handlers use m_param directly, so this test has to come first.
    bool Bound(const std::unique_ptr<CParamBinding>& b) const { return b && b->m_param; }
    bool WaitForMode(bool untilOff);
    void SaveSequence(const CString& name, bool toFile);
    void Separator(CDC& dc, UINT id, bool twoTone);

    CPellisandCtrl& m_ctrl;
    bool m_smallSeries = false;
    // Either 2 or 4, set by FeatureCheck. It limits the tabs and picks the argument for saving all
    // references.
    int m_refs = 4;
    int m_source = 0;
    CString m_host;
    // Tells a host name not yet given from one that happens to equal m_host's initial value, so a
    // first ApplyHostName ahead of InitPanel still counts as a change.
    bool m_hostSet = false;
    std::unique_ptr<CParamBinding> m_saveSource, m_fileName, m_saveDestination, m_mode, m_ioDevice, m_defined,
        m_deletionList, m_deleteConfirm;
    // A member because WM_SETFONT hands over only the handle: the font has to exist for as long as
    // the statics draw with it.
    CFont m_bold;
    // Only hands the host's WindowStatusNotify(5) to the source selector.
    CSelectionFollower m_follower{kSource, {}};

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

class CPellisandCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CPellisandCtrl)
    DECLARE_OLECREATE_EX(CPellisandCtrl)
public:
    CPellisandCtrl() : CPanelCtrl(PanelKind::Strip, "CPellisandCtrl")
    {
        InitializeIIDs(&IID__DPellisand, &DIID__DPellisandEvents);
    }

    void DoPropExchange(CPropExchange* pPX) override
    {
        ExchangeHostProperties(pPX, TRUE, FALSE);
        if (pPX->IsLoading() && DialogOpen()) Panel()->SetTab(m_persistentLong1);
    }

    // The zero-based tab index as the host sees it. OnTabChange stores the user's choice here, and
    // a value set by the host is passed on to the tab.
    LONG m_persistentLong1 = 1;

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CPellisandDlg(*this, client); }
    // The cast holds because MakeDialog creates no other dialog type. Callers test DialogOpen()
    // first.
    CPellisandDlg* Panel() const { return static_cast<CPellisandDlg*>(m_dlg); }

    LONG GetGeneralHelpID() { return kHelp; }
    void WindowStatusNotify(LONG show)
    {
        if (show == 5 && DialogOpen()) Panel()->ShowLastSelected();
    }
    void SuppressDisplayCtrlsActivation(short suppress)
    {
        if (DialogOpen()) Panel()->SuppressActivation(suppress);
    }
    LONG GetPersistentLong1() { return m_persistentLong1; }
    void SetPersistentLong1(LONG v)
    {
        // Stored even with no dialog open. With one open, SetTab makes the tab raise its change,
        // and OnTabChange then stores the same value again.
        m_persistentLong1 = v;
        SetModifiedFlag();
        if (DialogOpen()) Panel()->SetTab(v);
    }

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CPellisandCtrl)
};

// Shared by the page factory and the control's page table below; the two have to name the same
// class for the container to find the page.
const GUID kPageClass = {0x37E80747, 0x0744, 0x11D3, {0x82, 0x72, 0x00, 0x90, 0x27, 0x07, 0x09, 0x53}};
CPanelPageFactory pageFactory(kPageClass, "PELLISAND.PellisandPropPage.1", 2);

// The numbers are the dispatch IDs that hosts bind to, so an entry can't be renumbered without
// breaking a host built against them.
BEGIN_DISPATCH_MAP(CPellisandCtrl, COleControl)
DISP_PROPERTY_EX_ID(CPellisandCtrl, "AutoConnection", 1, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_PROPERTY_EX_ID(CPellisandCtrl, "HostName", 2, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CPellisandCtrl, "OnWebPage", 3, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_PROPERTY_EX_ID(CPellisandCtrl, "PersistentLong1", 4, GetPersistentLong1, SetPersistentLong1, VT_I4)
DISP_FUNCTION_ID(CPellisandCtrl, "GetGeneralHelpID", 5, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CPellisandCtrl, "WindowStatusNotify", 6, WindowStatusNotify, VT_EMPTY, VTS_I4)
DISP_FUNCTION_ID(CPellisandCtrl, "SuppressDisplayCtrlsActivation", 7, SuppressDisplayCtrlsActivation, VT_EMPTY,
                 VTS_I2)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CPellisandCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CPellisandCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CPellisandCtrl)

BEGIN_EVENT_MAP(CPellisandCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
EVENT_CUSTOM_ID("CloseAndLink", 2, FireCloseAndLink, VTS_BSTR VTS_I4)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CPellisandCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CPellisandCtrl, "PELLISAND.PellisandCtrl.1", 0x37E80746, 0x0744, 0x11D3, 0x82, 0x72, 0x00,
                       0x90, 0x27, 0x07, 0x09, 0x53)

BOOL CPellisandCtrl::CPellisandCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_PELLISANDLib, bRegister);
}

// ---- the dialog ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPellisandDlg, CPanelDlg)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CPellisandDlg, CPanelDlg)
ON_EVENT(CPellisandDlg, kTab, 1, OnTabChange, VTS_I4)
ON_EVENT(CPellisandDlg, kSource, 1, OnSourceChange, VTS_I4)
ON_EVENT(CPellisandDlg, kLastSelected, 1, OnIgnoredIndex, VTS_I4)
ON_EVENT(CPellisandDlg, kDisplay, 1, OnIgnoredChange, VTS_VARIANT)
ON_EVENT(CPellisandDlg, kSaveRef, DISPID_CLICK, OnSaveRef, VTS_NONE)
ON_EVENT(CPellisandDlg, kSaveFile, DISPID_CLICK, OnSaveFile, VTS_NONE)
ON_EVENT(CPellisandDlg, kSaveAll, DISPID_CLICK, OnSaveAll, VTS_NONE)
ON_EVENT(CPellisandDlg, kRecall, DISPID_CLICK, OnRecall, VTS_NONE)
ON_EVENT(CPellisandDlg, kDeleteFile, DISPID_CLICK, OnDeleteFile, VTS_NONE)
ON_EVENT(CPellisandDlg, kDeleteRef, DISPID_CLICK, OnDeleteRef, VTS_NONE)
ON_EVENT(CPellisandDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

void CPellisandDlg::InitPanel()
{
    // The host name comes first because each binding below is made with it.
    m_host = m_ctrl.GetHostname();
    m_hostSet = true;
    FeatureCheck();
    // The tabs' labels (the tab raises its change while the widgets are unbound
    // here, so nothing follows yet).
    m_widgetsBound = false;
    // The label is written to whichever tab is current, so each tab is made current before its
    // label is set: i = 2 labels the third tab "Ref 3". All four are labelled here; the count is
    // cut to two at the end where needed.
    for (long i = 0; i < 4; ++i) {
        CString label;
        label.Format("Ref %ld", i + 1);
        PutWidgetLong(kTab, "CurrentTab", i);
        PutWidgetString(kTab, "CurrentTabLabel", label);
    }
    // The loop leaves the fourth tab current, so the first is selected again.
    PutWidgetLong(kTab, "CurrentTab", 0);
    // From here a tab change is acted on. The changes above were dropped by OnTabChange, which is
    // why the captions and the reference are set by hand below.
    m_widgetsBound = true;

    m_saveSource = std::make_unique<CParamBinding>("saveRecallWfm_saveSource", m_host);
    m_fileName = std::make_unique<CParamBinding>("saveRecallWfm_filename", m_host);
    m_saveDestination = std::make_unique<CParamBinding>("saveRecallWfm_saveDestination", m_host);
    m_mode = std::make_unique<CParamBinding>("saveRecallWfm_mode", m_host);
    m_ioDevice = std::make_unique<CParamBinding>("saveRecallWfm_IOdevice", m_host);
    m_defined = std::make_unique<CParamBinding>("refMgr_defined", m_host);
    m_deletionList = std::make_unique<CParamBinding>("saveRecallWfm_deletionList", m_host);
    m_deleteConfirm = std::make_unique<CParamBinding>("preferenceMgr_deleteRefConfim", m_host);

    Captions(CurrentRef());
    GetBoldCFont(&m_bold);
    for (UINT id : {kRefName, kSaveRefText, kSaveFileText, kRecallText, kDeleteFileText, kSaveAllText})
        ::SendMessageA(::GetDlgItem(m_hWnd, static_cast<int>(id)), WM_SETFONT,
                       reinterpret_cast<WPARAM>(m_bold.m_hObject), TRUE);
    SelectReference(0);
    ::SetWindowTextA(::GetDlgItem(m_hWnd, kTab), "FileReferDlgTab");
    if (m_refs == 2) PutWidgetLong(kTab, "TabCount", 2);
}

// Settles the two facts about the model that the panel depends on. Only the first four characters
// of the model ID are compared, so any model starting with "Qrs5" counts as the small series. Four
// channels give four references, any other count gives two.
void CPellisandDlg::FeatureCheck()
{
    CUIFeatures features;
    features.InitializeFromISDB(CString(""));
    m_smallSeries = features.GetModelID().Left(4) == CString("Qrs5");
    m_refs = features.GetNumChannels() == 4 ? 4 : 2;
}

void CPellisandDlg::ApplyHostName(const CString& host)
{
    CPanelDlg::ApplyHostName(host);
    // A repeated, unchanged host name goes no further than the base class.
    if (!m_hostSet || host != m_host) {
        m_host = host;
        m_hostSet = true;
        if (m_refs == 2) PutWidgetLong(kTab, "TabCount", 2);
    }
}

void CPellisandDlg::Captions(long ref)
{
    // An index outside 0 to 3 is shown as Ref1, which also keeps it inside kNames. Index 3 gives
    // "Save Wfm to Ref4" and "Recall Ref4 from File".
    const long r = ref >= 0 && ref < 4 ? ref : 0;
    static const char* const kNames[4] = {"Ref1", "Ref2", "Ref3", "Ref4"};
    const CString name = kNames[r];
    ::SetDlgItemTextA(m_hWnd, kSaveRefText, CString("Save Wfm to ") + name);
    ::SetDlgItemTextA(m_hWnd, kRecallText, CString("Recall ") + name + " from File");
    CString refName;
    refName.Format("Ref%ld", r + 1);
    ::SetDlgItemTextA(m_hWnd, kRefName, refName);
}

// Points the widgets at one reference. Position, scale and horizontal position count the
// references from 0, while label and display take them 8 higher, the same offset the references
// have in kSources. For the third tab, ref is 2 and the indices are 2 and 10.
void CPellisandDlg::SelectReference(long ref)
{
    for (UINT id : {kPosition, kScale, kHorzPos}) {
        PutWidgetLong(id, "SetParamIndex", ref);
        PutWidgetLong(id, "SetBuddyParamIndex", ref);
    }
    PutWidgetLong(kLabel, "SetParamIndex", ref + 8);
    PutWidgetLong(kDisplay, "SetParamIndex", ref + 8);
}

void CPellisandDlg::OnTabChange(LONG tab)
{
    // Without this test, InitPanel's walk through the tabs would overwrite the tab index kept in
    // the control.
    if (!WidgetsBound()) return;
    m_ctrl.m_persistentLong1 = tab;
    Captions(tab);
    SelectReference(tab);
    // Comes after SelectReference, so that the knobs are assigned with the new reference already
    // selected in both widgets.
    CallWidget(kPosition, "AssignMPK");
    CallWidget(kScale, "AssignMPK");
}

void CPellisandDlg::ShowLastSelected()
{
    m_follower.Notify(*this, 5);
    // Goes through the tab, so a changed reference takes the same path as a click by the user.
    SetTab(WidgetLong(kLastSelected, "EnumIndex", CurrentRef()));
}

void CPellisandDlg::SuppressActivation(short suppress)
{
    for (UINT id : {kLabel, kPosition, kScale, kHorzPos}) CallWidgetShort(id, "DiscardActivation", suppress);
}

// Polls the instrument's mode: with untilOff until it is off, otherwise until it is anything but a
// running save. Returns false on timeout. It blocks the calling thread and needs m_mode to be
// bound. As it sleeps before reading, even a mode that is already right costs one poll interval.
bool CPellisandDlg::WaitForMode(bool untilOff)
{
    const DWORD start = GetTickCount();
    for (;;) {
        ::SleepEx(kPollMs, FALSE);
        const long mode = m_mode->SyncGetLongValue(-1);
        if (untilOff ? mode == ENUM_OFF : mode != ENUM_WFMsave) return true;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to
        // 0x00000100 gives 0x200, or 512 ms.
        if (GetTickCount() - start >= kModeWaitMs) return false;
    }
}

// Saves the waveform of the source selector to a file or to the current reference. With m_source
// 5, the second tab and toFile false, it sends ENUM_WFMmath2 as source and ENUM_WFMref2 as
// destination.
void CPellisandDlg::SaveSequence(const CString& name, bool toFile)
{
    // All five are tested before the first set, so a missing parameter can't leave a request half
    // written.
    if (!Bound(m_mode) || !Bound(m_saveSource) || !Bound(m_saveDestination) || !Bound(m_fileName) ||
        !Bound(m_ioDevice))
        return;
    CWaitCursor wait;
    // An operation still running would have its parameters changed under it, so nothing is sent
    // until the mode is off. On timeout the save is dropped.
    if (!WaitForMode(true)) return;
    m_saveSource->m_param->SyncSetValue(sourceEnum(m_source), -1);
    m_saveDestination->m_param->SyncSetValue(toFile ? static_cast<long>(ENUM_WFMfile) : refEnum(CurrentRef()), -1);
    m_fileName->m_param->SyncSetValue(name, -1);
    m_ioDevice->m_param->SyncSetValue(static_cast<long>(ENUM_WFMdisk), -1);
    // The mode is set last because it starts the save; source, destination, name and device have
    // to be in place by then.
    m_mode->m_param->SyncSetValue(static_cast<long>(ENUM_WFMsave), -1);
    // Holds the wait cursor until the save has ended or the time is up. Both waits together can
    // take about 30 s.
    WaitForMode(false);
}

void CPellisandDlg::OnSaveRef()
{
    const long r = CurrentRef();
    const long n = (r >= 0 && r < 4 ? r : 0) + 1;
    CString file;
    // Each reference has its own fixed file name, so saving to it again names the same file. The
    // third tab gives QRS_REF3.WFM on the small series and CVX_REF3.WFM elsewhere.
    file.Format(m_smallSeries ? "C:\\MvlScope\\waveforms\\QRS_REF%ld.WFM" : "c:\\MvlScope/waveforms\\CVX_REF%ld.WFM", n);
    SaveSequence(file, false);
}

void CPellisandDlg::OnSaveFile()
{
    CString name;
    // The panel's window may be gone by the time the file dialog returns, so it is tested before
    // the save reads the widgets. Any result but 1 saves nothing.
    if (SaveWaveformOCW(this, name) == 1 && ::IsWindow(m_hWnd)) SaveSequence(name, true);
}

void CPellisandDlg::OnRecall()
{
    CString name;
    if (RecallWaveformOCW(this, name) != 1) return;
    if (!Bound(m_saveSource) || !Bound(m_fileName) || !Bound(m_saveDestination) || !Bound(m_mode)) return;
    CWaitCursor wait;
    // The reverse of a save to file: the file is the source and the reference the destination. The
    // mode again comes last, as it starts the recall. CurrentRef() is read after the file dialog
    // has closed.
    m_saveSource->m_param->SyncSetValue(static_cast<long>(ENUM_WFMfile), -1);
    m_fileName->m_param->SyncSetValue(name, -1);
    m_saveDestination->m_param->SyncSetValue(refEnum(CurrentRef()), -1);
    m_mode->m_param->SyncSetValue(static_cast<long>(ENUM_WFMrecall), -1);
}

void CPellisandDlg::OnDeleteRef()
{
    // Read once, so the question and the deletion concern the same reference even if the tab
    // changes while the box is up.
    const long r = CurrentRef();
    // Only with the preference on is the reference checked for being defined and the user asked.
    // With it off, or not bound, the deletion is sent straight away.
    if (Bound(m_deleteConfirm) && m_deleteConfirm->SyncGetLongValue(-1) == ENUM_ON) {
        if (!Bound(m_defined) || m_defined->SyncGetLongValue(r) != ENUM_WFMdefined) {
            Informer(this, CString("There are no reference waveforms defined."));
            return;
        }
        if (Confirmer(this, static_cast<short>(226)) != 6) return;
    }
    // The list has one entry for each reference, indexed from 0; setting an entry asks the
    // instrument to delete that reference.
    if (Bound(m_deletionList)) m_deletionList->SetLongValue(ENUM_DBMStrue, r);
}

void CPellisandDlg::OnClose() { m_ctrl.FireCloseControl(); }

bool CPellisandDlg::TakeTab(MSG* pMsg)
{
    HWND tab = ::GetDlgItem(m_hWnd, kTab);
    HWND focus = ::GetFocus();
    // The focus may sit in a window inside the tab widget, so its children count too. From there
    // the Tab key goes straight to the display widget; elsewhere the base class decides.
    if (tab && focus && (focus == tab || ::IsChild(tab, focus))) {
        ::SetFocus(::GetDlgItem(m_hWnd, kDisplay));
        return true;
    }
    return CPanelDlg::TakeTab(pMsg);
}

// A separator down the left edge of its static: black with a light line one
// pixel right and lower, or a single line in the edge colour.
void CPellisandDlg::Separator(CDC& dc, UINT id, bool twoTone)
{
    HWND h = ::GetDlgItem(m_hWnd, static_cast<int>(id));
    if (!h) return;
    RECT r;
    ::GetWindowRect(h, &r);
    // GetWindowRect gives screen coordinates, and drawing needs the dialog's own. Only the left
    // edge, top and bottom are used: with left 10, top 20 and bottom 80, the black line fills x 10
    // from y 20 to 79, the light one x 11 from 21 to 80.
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ::ScreenToClient(m_hWnd, &tl);
    ::ScreenToClient(m_hWnd, &br);
    if (twoTone) {
        { const CRect line(tl.x, tl.y, tl.x + 1, br.y); dc.FillSolidRect(&line, RGB(0, 0, 0)); }
        { const CRect line(tl.x + 1, tl.y + 1, tl.x + 2, br.y + 1); dc.FillSolidRect(&line, kLightLine); }
    } else {
        const CRect line(tl.x, tl.y, tl.x + 1, br.y);
        dc.FillSolidRect(&line, kEdgeLine);
    }
}

void CPellisandDlg::OnPaint()
{
    // Constructing the paint DC also validates the update region; without it Windows would keep
    // sending WM_PAINT.
    CPaintDC dc(this);
    Separator(dc, kSeparator1, true);
    Separator(dc, kSeparator2, true);
    Separator(dc, kSeparator3, false);
}

void CPellisandDlg::OnDestroy()
{
    // Done first, so that a file dialog still up is ended before the panel it belongs to is taken
    // down.
    EndSaveDlg();
    // With the reference not displayed the knobs go with the panel.
    if (WidgetString(kDisplay, "StringValue") != "On") {
        SetMPKTop(0, -1, 0, -1, m_host);
        SetMPKBottom(0, -1, 0, -1, m_host);
    }
    // Comes after the display widget has been read, while the panel's widgets are still in place.
    // Once the bindings below are reset, Bound() is false for each of them.
    CPanelDlg::OnDestroy();
    m_saveSource.reset();
    m_fileName.reset();
    m_saveDestination.reset();
    m_mode.reset();
    m_ioDevice.reset();
    m_defined.reset();
    m_deletionList.reset();
    m_deleteConfirm.reset();
    m_bold.DeleteObject();
}

class CPellisandModule : public COleControlModule {};
// MFC needs one module object in each control library; constructing it registers it with the
// framework.
CPellisandModule theModule;

}  // namespace

// The registration entry points stay outside the unnamed namespace, with C linkage and default
// visibility, because they are looked up by name in the loaded library.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_PELLISANDLib, {&CPellisandCtrl::factory}, true, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return PanelUpdateServerRegistry(LIBID_PELLISANDLib, {&CPellisandCtrl::factory}, true, FALSE);
}
