#include "ControlWindowSlots.h"

#include <cstring>

#include "ActionItems.h"
#include "ControlHosts.h"
#include "ControlWindowTable.h"
#include "FrameCommands.h"
#include "GraticuleAreaManager.h"
#include "MainFrame.h"
#include "MarbleckView.h"
#include "PanelOperations.h"
#include "ScreenMode.h"
#include "WinActItems.h"
#include "outside/keyboard.h"
#include "outside/quorrimel.h"
#include "user/input.h"

namespace {
ControlWindowSlots* s_slots = nullptr;

constexpr const char* kAutosetUndo = "ORLISSEN.OrlissenCtrl.1";
constexpr const char* kMultiZoom = "Plissard.PlissardCtrl.1";
constexpr int32_t kSnapshotCommand = 32848;

int screenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int screenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

// The floating frame a bar lives in, or null while it is docked.
CMiniDockFrameWnd* miniFrameOf(CControlBar* bar)
{
    if (!bar || !bar->m_hWnd || !bar->IsFloating())
        return nullptr;
    for (HWND h = ::GetParent(bar->m_hWnd); h; h = ::GetParent(h))
        if (CWnd* w = CWnd::FromHandlePermanent(h); w && w->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)))
            return static_cast<CMiniDockFrameWnd*>(w);
    return nullptr;
}

bool hasWindow(const CMyDialogBar* bar) { return bar && bar->m_hWnd; }

class WaitCursor {
public:
    WaitCursor() : m_previous(::SetCursor(::LoadCursorA(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { ::SetCursor(m_previous); }

private:
    HCURSOR m_previous;
};

// The bar title's string: the trigger pages share one, the simple math window has
// its own, the set-up and reference panels theirs whatever the command.
UINT titleStringId(int32_t command, const char* progId)
{
    if (std::strcmp(progId, "KAMBREL.KambrelCtrl.1") == 0)
        return 33273;
    if (std::strcmp(progId, "PELLISAND.PellisandCtrl.1") == 0)
        return 33350;
    if (command == 32817 || (command >= 32820 && command <= 32830) || command == 33300 || command == 33408
        || command == 40150)
        return 61447;
    if (command == 1130)
        return 61448;
    return static_cast<UINT>(command);
}
}  // namespace

ControlWindowSlots::ControlWindowSlots() { s_slots = this; }

ControlWindowSlots::~ControlWindowSlots()
{
    for (CMyDialogBar*& bar : bars) {
        if (CMiniDockFrameWnd* mini = miniFrameOf(bar))
            mini->DestroyWindow();
        delete bar;
        bar = nullptr;
    }
    for (CString& p : openProgId)
        p.Empty();
    if (s_slots == this)
        s_slots = nullptr;
}

ControlWindowSlots* ControlWindowSlots::Current() { return s_slots; }

void ControlWindowSlots::Attach(CFrameWnd* frame, CMarbleckView* view)
{
    m_frame = frame;
    m_view = view;
}

CLowerCW* ControlWindowSlots::LowerRight() const { return m_view ? m_view->lowerRight : nullptr; }

void ControlWindowSlots::Touch(int slot)
{
    for (int p = 0; p < 5; ++p) {
        if (lru[p] != slot)
            continue;
        for (int k = p; k < 4; ++k)
            lru[k] = lru[k + 1];
        lru[4] = static_cast<int16_t>(slot);
        return;
    }
}

int ControlWindowSlots::FirstFreeBar() const
{
    for (int i = 0; i < 5; ++i)
        if (!bars[i])
            return i;
    return -1;
}

int ControlWindowSlots::SlotOf(const char* progId) const
{
    for (int i = 0; i < 6; ++i)
        if (!openProgId[i].IsEmpty() && openProgId[i] == progId)
            return i;
    return -1;
}

void ControlWindowSlots::FocusBar(int slot)
{
    if (slot < 0 || slot > 4 || !hasWindow(bars[slot]))
        return;
    if (CWnd* control = bars[slot]->Control())
        control->SetFocus();
    helpId = bars[slot]->GetGeneralHelpID();
}

void ControlWindowSlots::CloseTransientsVia(bool closeNotifications, bool fullScreen)
{
    if (auto* frame = dynamic_cast<CMainFrame*>(m_frame))
        CloseTransients(*frame, closeNotifications, fullScreen);
    else
        CloseMarkedSlots(0, fullScreen);
}

// ---- opening -----------------------------------------------------------------------

int ControlWindowSlots::OpenTableRow(ActionItemList& list, int row)
{
    if (row < 0 || row >= kControlWindowRows)
        return 0;
    const ControlWindowEntry& entry = kControlWindowTable[row];
    if (entry.placement == PlacementLowerRight)
        return OpenRow(list, row, true);
    if (entry.placement != PlacementStrip)
        return 0;
    const int freeSlot = FirstFreeBar();
    if (freeSlot >= 0)
        currentSlot = static_cast<int16_t>(freeSlot);
    const int openSlot = SlotOf(entry.progId);
    if (openSlot >= 0)
        currentSlot = static_cast<int16_t>(openSlot);
    if (freeSlot >= 0) {
        if (openSlot >= 0)
            FocusBar(openSlot);
        Touch(currentSlot);
        return OpenRow(list, row, true);
    }
    if (openSlot >= 0) {
        // No room to spare: the open window comes forward as it is.
        FocusBar(openSlot);
        Touch(openSlot);
        return 0;
    }
    currentSlot = lru[0];
    closePending[currentSlot] = TRUE;
    Touch(currentSlot);
    return OpenRow(list, row, true);
}

int ControlWindowSlots::OpenRow(ActionItemList& list, int row, bool applyStart)
{
    auto* item = dynamic_cast<WinActItem*>(list.At(row));
    if (!item || row >= kControlWindowRows)
        return 0;
    const ControlWindowEntry& entry = kControlWindowTable[row];
    if (currentSlot == 5 || autosetSnapshotActive) {
        const int freeSlot = FirstFreeBar();
        if (freeSlot >= 0)
            currentSlot = static_cast<int16_t>(freeSlot);
    }
    if (entry.placement == PlacementStrip && currentSlot == 5)
        return 0;
    const int openSlot = SlotOf(entry.progId);
    const bool alreadyOpen = openSlot >= 0;
    if (alreadyOpen)
        currentSlot = static_cast<int16_t>(openSlot);
    if (entry.placement == PlacementLowerRight) {
        currentSlot = 5;
        // The docked bar and the lower-right window share the lower area, and a
        // floating bar on the screen would cover the window.
        if (AnyBarOpen()) {
            if (AnyBarDocked()) {
                MarkForClose(dockedSlot);
            } else {
                for (int i = 0; i < 5; ++i) {
                    CMiniDockFrameWnd* mini = miniFrameOf(bars[i]);
                    CRect r;
                    if (mini)
                        mini->GetWindowRect(&r);
                    if (mini && r.left < 640 * screenWidth() / 640)
                        MarkForClose(i);
                }
            }
        }
    }
    if (!alreadyOpen) {
        item->slot = currentSlot;
        const int slot = currentSlot;
        if (!item->Execute(applyStart)) {
            openProgId[slot].Empty();
            return 0;
        }
        openProgId[slot] = entry.progId;
    } else if (applyStart) {
        item->slot = currentSlot;
        item->ApplyStartValues(true);
    }
    if (currentSlot == 5)
        helpId = -1;
    else if (hasWindow(bars[currentSlot]))
        helpId = bars[currentSlot]->GetGeneralHelpID();
    const int32_t c = entry.commandId;
    if (c != 40240 && c != 40241 && c != 40242 && c != 40308 && m_view)
        m_view->SyncCursorKnobs();
    return 1;
}

int ControlWindowSlots::OpenBar(int slot, int32_t commandId, const char* progId)
{
    if (slot < 0 || slot > 4 || !m_frame)
        return 0;
    const UINT controlId = kFirstBarControlId + static_cast<UINT>(slot);
    bool dock;
    if (AnyBarOpen()) {
        dock = AnyBarDocked() != 0;
        if (dock)
            MarkForClose(dockedSlot);
    } else if (autosetSnapshotActive) {
        dock = savedCount <= 1;
    } else {
        dock = true;
    }
    // The new bar and its control are made (taking no room yet) before the
    // marked bars go: the window being replaced stays on the screen while the
    // control loads, instead of an empty area.
    auto* bar = new CMyDialogBar;
    const UINT style = CBRS_GRIPPER | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP | CBRS_FLYBY | CBRS_TOOLTIPS;
    const BOOL made = bar->Create(m_frame, kBarTemplateId, style, kBarId, progId, controlId);
    CloseTransientsVia(true, false);
    panelops::ExtLeaveHalfScreen();
    if (!made) {
        if (bar->m_hWnd)
            bar->DestroyWindow();
        delete bar;
        return 0;
    }
    bar->EnableDocking(CBRS_ALIGN_BOTTOM);
    const bool floating = !(dock && floatPos[slot].left < screenWidth());
    if (!floating)
        m_frame->DockControlBar(bar, AFX_IDW_DOCKBAR_BOTTOM);
    else
        bar->ShowWindow(SW_HIDE);
    bars[slot] = bar;
    bar->title.Empty();
    if (!bar->title.LoadString(titleStringId(commandId, progId)))
        bar->title.Empty();
    bar->SetTitle();
    if (floating) {
        m_frame->FloatControlBar(bar, CPoint(floatPos[slot].left, floatPos[slot].top), CBRS_ALIGN_LEFT);
        CMiniDockFrameWnd* mini = miniFrameOf(bar);
        if (mini)
            mini->ShowWindow(SW_SHOW);
        bar->ShowWindow(SW_SHOW);
        // The frame was laid out around the hidden bar: it takes the bar's size now.
        if (mini)
            mini->RecalcLayout();
        if (CWnd* control = bar->Control())
            control->SetFocus();
    }
    m_frame->RecalcLayout();
    // Drawn now, not after the start values the caller applies next.
    bar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return 1;
}

void ControlWindowSlots::OpenLinked(ActionItemList& list, int sourceId, const char* progId, int32_t linkKind)
{
    if (!progId || !*progId)
        return;
    if (sourceId >= 9000 && sourceId <= 9005)
        currentSlot = static_cast<int16_t>(sourceId - 9000);
    const int source = currentSlot;
    if (SlotOf(progId) < 0) {
        ClearSlot(source);
        MarkForClose(source);
    }
    CLowerCW* lower = LowerRight();
    CMyDialogBar* bar = source < 5 ? bars[source] : nullptr;
    auto readString = [&](int n) -> CString {
        if (source == 5)
            return lower ? lowerright::GetPersistentString(*lower, n) : CString();
        return hasWindow(bar) ? bar->GetPersistentString(n) : CString();
    };
    auto readLong = [&](int n) -> LONG {
        if (source == 5)
            return lower ? lowerright::GetPersistentLong(*lower, n) : 0;
        return hasWindow(bar) ? bar->GetPersistentLong(n) : 0;
    };
    // The window in the current slot once the link has opened it.
    auto writeString = [&](int n, const CString& v) {
        if (currentSlot == 5) {
            if (CLowerCW* now = LowerRight())
                lowerright::SetPersistentString(*now, n, v);
        } else if (hasWindow(bars[currentSlot])) {
            bars[currentSlot]->SetPersistentString(n, v);
        }
    };
    auto writeLong = [&](int n, LONG v) {
        if (currentSlot == 5) {
            if (CLowerCW* now = LowerRight())
                lowerright::SetPersistentLong(*now, n, v);
        } else if (hasWindow(bars[currentSlot])) {
            bars[currentSlot]->SetPersistentLong(n, v);
        }
    };
    CString strings[4];
    LONG longs[4] = {};
    switch (linkKind) {
    case 1:
        for (int n = 1; n <= 4; ++n)
            strings[n - 1] = readString(n);
        longs[0] = readLong(1);
        list.OpenByProgId(progId, true);
        for (int n = 1; n <= 4; ++n)
            writeString(n, strings[n - 1]);
        writeLong(1, longs[0]);
        break;
    case 2:
        for (int n = 1; n <= 4; ++n) {
            strings[n - 1] = readString(n);
            longs[n - 1] = readLong(n);
        }
        list.OpenByProgId(progId, false);
        for (int n = 1; n <= 4; ++n)
            writeString(n, strings[n - 1]);
        for (int n = 1; n <= 4; ++n)
            writeLong(n, longs[n - 1]);
        break;
    case 3:
    case 99:
        list.OpenByProgId(progId, true);
        break;
    case 4: {
        list.OpenByProgId(progId, false);
        LwWinActItem* snapshot = list.FindStripItem(kSnapshotCommand);
        if (snapshot && snapshot->persistentLong[0] != -1) {
            const int s = SlotOf(snapshot->ProgId());
            if (s >= 0 && s < 5 && hasWindow(bars[s]))
                bars[s]->SetPersistentLong(1, 1);
        }
        break;
    }
    default:
        break;
    }
}

// ---- closing -----------------------------------------------------------------------

void ControlWindowSlots::MarkForClose(int slot)
{
    if (slot == -1) {
        ClearSlot(-1);
        for (BOOL& p : closePending)
            p = TRUE;
        for (int16_t i = 0; i < 5; ++i)
            lru[i] = i;
    } else if (slot >= 0 && slot < 5) {
        closePending[slot] = TRUE;
    }
    cursorSlot = -1;
}

void ControlWindowSlots::ClearSlot(int slot)
{
    if (slot == -1) {
        for (CString& p : openProgId)
            p.Empty();
    } else if (slot == 5) {
        savedProgId[5] = openProgId[5].IsEmpty() ? scratchProgId : openProgId[5];
        openProgId[5].Empty();
    } else if (slot >= 0 && slot < 5) {
        openProgId[slot].Empty();
    }
    helpId = -1;
}

void ControlWindowSlots::DestroyLowerRight()
{
    CLowerCW* lower = LowerRight();
    if (!lower)
        return;
    lowerright::SuppressDisplayCtrlsActivation(*lower, 1);
    lower->DestroyWindow();
    delete lower;
    m_view->lowerRight = nullptr;
}

void ControlWindowSlots::CloseMarkedSlots(long all, bool fullScreen)
{
    WaitCursor wait;
    EndKeyBoardDlg();
    EndQuorrimelDlg();
    bool closedAny = false;
    bool closed[5] = {};
    for (int i = 0; i < 5; ++i) {
        if (closePending[i] && bars[i]) {
            CMyDialogBar* bar = bars[i];
            bars[i] = nullptr;
            if (CMiniDockFrameWnd* mini = miniFrameOf(bar)) {
                CRect r;
                mini->GetWindowRect(&r);
                floatPos[i] = AnyBarDocked() ? Position{0, 100} : Position{r.left, r.top};
                mini->DestroyWindow();
                delete bar;
            } else {
                if (bar->m_hWnd)
                    bar->DestroyWindow();
                delete bar;
                if (fullScreen)
                    ChangeScreenMode(m_view, 1);
                if (m_frame && m_frame->m_hWnd)
                    m_frame->RecalcLayout();
                if (m_view && m_view->m_hWnd)
                    m_view->RedrawWindow();
                floatPos[i] = {0, 100};
            }
            closed[i] = closedAny = true;
        }
        closePending[i] = FALSE;
    }
    const bool hadLowerRight = LowerRight() != nullptr;
    if (all) {
        ClearSlot(-1);
    } else {
        // Every bar closed here gives up its slot, and so does the lower-right
        // window that is closed below: a stale entry would keep it from opening again.
        for (int i = 0; i < 5; ++i)
            if (closed[i])
                ClearSlot(i);
        if (!closedAny || hadLowerRight)
            ClearSlot(5);
    }
    if (m_view)
        m_view->UpdateMaskEditIndicator();
    if (hadLowerRight) {
        DestroyLowerRight();
        if (m_view->m_hWnd)
            m_view->RedrawWindow();
        CGraticuleAreaManager::Program().SetLowerWindowShown(0);
    }
}

int ControlWindowSlots::CloseLowerRight()
{
    DestroyLowerRight();
    if (m_view) {
        m_view->SyncCursorKnobs();
        CGraticuleAreaManager::Program().SetLowerWindowShown(0);
        if (m_view->m_hWnd)
            m_view->Invalidate();
    }
    ClearSlot(5);
    EndAutosetSnapshot();
    if (hasWindow(bars[lru[4]]))
        helpId = bars[lru[4]]->GetGeneralHelpID();
    return 1;
}

void ControlWindowSlots::OnBarCloseEvent(WPARAM wParam, LPARAM)
{
    const int id = static_cast<int>(wParam);
    MarkForClose(id >= 9000 && id <= 9004 ? id - 9000 : id);
    CloseTransientsVia(true, true);
    if (m_view)
        m_view->SyncCursorKnobs();
    EndAutosetSnapshot();
}

// ---- queries and small operations --------------------------------------------------

int ControlWindowSlots::AnyBarOpen() const
{
    for (const CMyDialogBar* bar : bars)
        if (hasWindow(bar))
            return 1;
    return 0;
}

int ControlWindowSlots::AnyBarDocked()
{
    int found = 0;
    for (int i = 0; i < 5; ++i)
        if (bars[i] && !bars[i]->IsFloating()) {
            dockedSlot = static_cast<int16_t>(i);
            found = 1;
        }
    return found;
}

int ControlWindowSlots::AnyFloatingBarOnScreen() const
{
    const CRect screen(0, 0, 640 * screenWidth() / 640, 480 * screenHeight() / 480);
    for (CMyDialogBar* bar : bars)
        if (CMiniDockFrameWnd* mini = miniFrameOf(bar)) {
            CRect r, common;
            mini->GetWindowRect(&r);
            if (::IntersectRect(&common, &r, &screen))
                return 1;
        }
    return 0;
}

int32_t ControlWindowSlots::CurrentHelpId()
{
    if (!AnyBarOpen())
        return -1;
    if (AnyBarDocked() && hasWindow(bars[dockedSlot]))
        helpId = bars[dockedSlot]->GetGeneralHelpID();
    return helpId;
}

int ControlWindowSlots::FindZoomSlot() const
{
    for (int i = 0; i < 6; ++i)
        if (openProgId[i] == "BRANNOCK.BrannockCtrl" || openProgId[i] == "FALDIMER.FaldimerCtrl")
            return i;
    return -1;
}

int ControlWindowSlots::HasCursorWindow()
{
    for (int i = 0; i < 6; ++i) {
        if (openProgId[i] == "KILVARAN.KilvaranCtrl.1") {
            cursorSlot = i;
            return 1;
        }
        if (openProgId[i] == "THOSKEL.ThoskelCtrl.1" || openProgId[i] == "VARNHOLM.VarnholmCtrl.1")
            return 1;
    }
    return 0;
}

int ControlWindowSlots::HasMaskEditWindow() const
{
    for (const CString& p : openProgId)
        if (p == "Harrowick.HarrowickCtrl.1" || p == "Crisvelt.CrisveltCtrl.1")
            return 1;
    return 0;
}

void ControlWindowSlots::EnableAll(bool enable)
{
    for (CMyDialogBar* bar : bars)
        if (hasWindow(bar))
            bar->EnableWindow(enable ? TRUE : FALSE);
    if (CLowerCW* lower = LowerRight(); lower && lower->m_hWnd)
        lower->EnableWindow(enable ? TRUE : FALSE);
}

void ControlWindowSlots::FullScreenIfNoBars()
{
    if (!AnyBarOpen() && m_view)
        m_view->SetFullHeight(1);
}

void ControlWindowSlots::OnFloatingFrameActivated(CFrameWnd* frame)
{
    for (int i = 0; i < 5; ++i) {
        CMyDialogBar* bar = bars[i];
        if (!hasWindow(bar))
            continue;
        CMiniDockFrameWnd* mini = miniFrameOf(bar);
        if (mini && i != lru[4]) {
            if (mini != frame)
                continue;
            if (CWnd* control = bar->Control())
                control->SetFocus();
            helpId = bar->GetGeneralHelpID();
            Touch(i);
        } else {
            helpId = bar->GetGeneralHelpID();
        }
    }
}

void ControlWindowSlots::OnRecalcLayout()
{
    // Closing a docked bar lays the frame out again; that inner layout is not
    // a second change of what is docked.
    if (m_inRecalc || !m_view)
        return;
    m_inRecalc = true;
    WaitCursor wait;
    const bool open = AnyBarOpen() != 0;
    const bool docked = AnyBarDocked() != 0;
    if (open && !docked) {
        if (m_view->SetFullHeight(1))
            ChangeScreenMode(m_view, 1);
    } else if (docked && m_view->SetFullHeight(0)) {
        for (int i = 0; i < 5; ++i)
            if (miniFrameOf(bars[i])) {
                MarkForClose(i);
                ClearSlot(i);
            }
        ClearSlot(5);
        CloseMarkedSlots(0, true);
        if (AnyBarDocked() && hasWindow(bars[dockedSlot]))
            if (CWnd* control = bars[dockedSlot]->Control())
                control->SetFocus();
        ChangeScreenMode(m_view, 0);
    }
    if (!AnyBarOpen() && panelops::ExtScreenIndex() != 1)
        m_view->SetFullHeight(1);
    m_inRecalc = false;
}

void ControlWindowSlots::BeginAutosetSnapshot(bool on)
{
    autosetSnapshotActive = on ? TRUE : FALSE;
    if (!on)
        return;
    savedCount = 0;
    for (const CString& p : openProgId)
        if (!p.IsEmpty())
            ++savedCount;
    for (int i = 0; i < 6; ++i) {
        scratchProgId = openProgId[i];
        if (scratchProgId == kAutosetUndo)
            scratchProgId.Empty();
        savedProgId[i] = scratchProgId;
    }
    MarkForClose(-1);
}

void ControlWindowSlots::EndAutosetSnapshot()
{
    if (savedProgId[5] == kAutosetUndo) {
        savedProgId[5] = scratchProgId;
        if (ActionItemList* list = ActionItemList::Current()) {
            for (int i = 0; i < 6; ++i) {
                // A copy: each opening may record slot 5 again.
                const CString progId = savedProgId[i];
                if (!progId.IsEmpty() && progId != kMultiZoom)
                    list->OpenByProgId(progId, true);
            }
        }
        scratchProgId.Empty();
    }
    BeginAutosetSnapshot(false);
}
