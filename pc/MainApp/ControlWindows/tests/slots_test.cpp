// The slot manager and its hosts with real windows: a docking frame with the
// program's view, the test panel registered into a registry of the test's own
// under the table's ProgIDs. What the panels receive is read back by name and
// from the panel's own call log; the view's later parts from their call log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ActionItems.h"
#include "ControlHosts.h"
#include "ControlWindowSlots.h"
#include "GraticuleAreaManager.h"
#include "MainFrame.h"
#include "MkBars.h"
#include "MarbleckView.h"
#include "PanelOperations.h"
#include "WinActItems.h"
#include "docked_view.h"
#include "com/objbase.h"
#include "fake_server.h"
#include "gdi/surface.h"
#include "kernel/module.h"
#include "mfc/controlbar.h"
#include "ostrivel.h"
#include "registry/registry.h"
#include "server_list.h"
#include "user/paint.h"

namespace {

constexpr const char* kTrigger = "Quilmet.TriggerCntrl";
constexpr const char* kMeasure = "LORVENNA.LorvennaCtrl.1";
constexpr const char* kCursors = "VARNHOLM.VarnholmCtrl.1";
constexpr UINT kPanelFire = WM_APP + 1;

void pump() { pumpMessages(); }

// Whether a frame's caption shows a close box: pixels other than the caption's
// colour at its right end.
bool captionHasCloseBox(HWND frame)
{
    pump();
    auto shot = win32::captureWindow(frame);
    if (!shot || shot->width < 64 || shot->height < 20) {
        ADD_FAILURE() << "no picture of the frame";
        return false;
    }
    const int w = shot->width;
    const std::uint32_t caption = shot->row(6)[w - 40];
    for (int y = 4; y < 18; ++y)
        for (int x = w - 24; x < w - 2; ++x)
            if (shot->row(y)[x] != caption) return true;
    return false;
}

CString nameOf(CWnd* w)
{
    CString text;
    if (w && w->m_hWnd)
        w->GetWindowText(text);
    return text;
}

class SlotsTest : public DockedView {
protected:
    ActionItemList& list() { return view_->actionList; }
    CWnd* barControl(int slot) { return slots_->bars[slot] ? slots_->bars[slot]->Control() : nullptr; }
    CMiniDockFrameWnd* miniOf(int slot)
    {
        CMyDialogBar* bar = slots_->bars[slot];
        if (!bar || !bar->IsFloating())
            return nullptr;
        for (HWND h = ::GetParent(bar->m_hWnd); h; h = ::GetParent(h))
            if (CWnd* w = CWnd::FromHandlePermanent(h); w && w->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)))
                return static_cast<CMiniDockFrameWnd*>(w);
        return nullptr;
    }
    std::vector<std::string> panelCalls() const
    {
        std::vector<std::string> lines;
        std::ifstream in(calls_);
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
    size_t panelSaid(const std::string& line) const
    {
        auto all = panelCalls();
        return static_cast<size_t>(std::count(all.begin(), all.end(), line));
    }
    void forgetPanelCalls() { std::filesystem::remove(calls_); }
    bool viewSaid(const std::string& line) const
    {
        const auto& log = panelops::Log();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // Every bar slot floats off the right edge of the screen: five bars can be open.
    void floatOffScreen()
    {
        for (auto& p : slots_->floatPos)
            p = {700, 100};
    }
    int openCommand(int32_t command) { return list().OpenByCommand(command); }
};

TEST_F(SlotsTest, AStripWindowDocksWithItsTitleAndStartValues)
{
    ASSERT_EQ(list().OpenByButton(1002), 1);
    CMyDialogBar* bar = slots_->bars[0];
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->IsFloating());
    // The program's dialog bar: docked at its scaled default height.
    EXPECT_TRUE(bar->IsKindOf(RUNTIME_CLASS(CMkDialogBar)));
    CRect docked;
    bar->GetWindowRect(&docked);
    EXPECT_EQ(docked.Height(), bar->m_sizeDefault.cy);
    EXPECT_EQ(bar->GetDlgCtrlID(), 101);
    EXPECT_EQ(nameOf(bar), "Trigger Setup Control Window");
    ASSERT_NE(barControl(0), nullptr);
    EXPECT_EQ(barControl(0)->GetDlgCtrlID(), 9000);
    EXPECT_EQ(nameOf(barControl(0)), kTrigger);
    CRect r;
    barControl(0)->GetWindowRect(&r);
    bar->ScreenToClient(&r);
    EXPECT_EQ(r, CRect(8, 3, 640 * GetSystemMetrics(SM_CXSCREEN) / 640, 240 * GetSystemMetrics(SM_CYSCREEN) / 480));
    EXPECT_EQ(slots_->openProgId[0], kTrigger);
    EXPECT_EQ(bar->GetPersistentLong(1), 0);
    EXPECT_EQ(bar->GetGeneralHelpID(), 4200);
    // After creation: the page state, the host, the status; then the start value.
    const std::vector<std::string> want = {
        "Quilmet.TriggerCntrl put OnWebPage 0", "Quilmet.TriggerCntrl put Hostname \"\"",
        "Quilmet.TriggerCntrl WindowStatusNotify 5", "Quilmet.TriggerCntrl put PersistentLong1 0"};
    auto calls = panelCalls();
    calls.erase(std::remove(calls.begin(), calls.end(), "Quilmet.TriggerCntrl GetGeneralHelpID"), calls.end());
    EXPECT_EQ(calls, want);
    EXPECT_TRUE(viewSaid("ChangeScreenMode 0"));
    EXPECT_TRUE(viewSaid("SetFullHeight 0 changed"));
    EXPECT_TRUE(viewSaid("SyncCursorKnobs"));

    // Its panel's close request: the bar goes, told first, and the graticule is whole again.
    panelops::Log().clear();
    slots_->OnBarCloseEvent(9000, 0);
    EXPECT_EQ(slots_->bars[0], nullptr);
    EXPECT_TRUE(slots_->openProgId[0].IsEmpty());
    EXPECT_EQ(panelSaid("Quilmet.TriggerCntrl SuppressDisplayCtrlsActivation 1"), 1u);
    EXPECT_TRUE(viewSaid("ChangeScreenMode 1"));
    EXPECT_TRUE(CGraticuleAreaManager::Program().FullHeight());
}

TEST_F(SlotsTest, StartValuesOfMinusOneAreNeverWritten)
{
    // Row 41 (-1 0 0 0) opens in the lower-right corner.
    ASSERT_EQ(openCommand(32806), 1);
    EXPECT_EQ(panelSaid("AMBRISK.UlmeckerposCtrl.1 put PersistentLong1 0"), 0u);
    for (const char* line : {"AMBRISK.UlmeckerposCtrl.1 put PersistentLong2 0", "AMBRISK.UlmeckerposCtrl.1 put PersistentLong3 0",
                             "AMBRISK.UlmeckerposCtrl.1 put PersistentLong4 0"})
        EXPECT_EQ(panelSaid(line), 1u) << line;
    EXPECT_FALSE(panelCalls().empty());
}

TEST_F(SlotsTest, WithFiveBarsOpenTheLeastRecentlyUsedMakesRoom)
{
    floatOffScreen();
    const int32_t commands[] = {32817, 33301, 32780, 32818, 32891};
    const char* progIds[] = {kTrigger, kMeasure, "Lissoway.ChanSelCtrl", "Ulmecker.Horizontal", "SIMBROOK.SimbrookCtrl.1"};
    for (int32_t c : commands)
        ASSERT_EQ(openCommand(c), 1) << c;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(nameOf(barControl(i)), progIds[i]);
        EXPECT_NE(miniOf(i), nullptr) << "slot " << i << " floats";
    }
    // The trigger window again, with no slot free: it comes forward, its values stay.
    forgetPanelCalls();
    EXPECT_EQ(openCommand(32819), 0);
    EXPECT_EQ(slots_->bars[0]->GetPersistentLong(1), 0);
    EXPECT_EQ(panelSaid("Quilmet.TriggerCntrl put PersistentLong1 1"), 0u);
    const int16_t afterTouch[5] = {1, 2, 3, 4, 0};
    EXPECT_TRUE(std::equal(afterTouch, afterTouch + 5, slots_->lru));

    // A sixth window: slot 1 was used least recently and takes it, in the same slot.
    ASSERT_EQ(openCommand(32899), 1);
    EXPECT_EQ(nameOf(barControl(1)), "DESSIMAR.DessimarCtrl.1");
    EXPECT_EQ(barControl(1)->GetDlgCtrlID(), 9001);
    EXPECT_EQ(slots_->openProgId[1], "DESSIMAR.DessimarCtrl.1");
    EXPECT_EQ(panelSaid("LORVENNA.LorvennaCtrl.1 SuppressDisplayCtrlsActivation 1"), 1u);
    for (int i : {0, 2, 3, 4})
        EXPECT_EQ(nameOf(barControl(i)), progIds[i]);
    const int16_t afterSixth[5] = {2, 3, 4, 0, 1};
    EXPECT_TRUE(std::equal(afterSixth, afterSixth + 5, slots_->lru));
}

TEST_F(SlotsTest, AnOpenStripCommandWithASlotFreeAppliesItsRowAgain)
{
    ASSERT_EQ(openCommand(32817), 1);
    forgetPanelCalls();
    struct Case {
        int32_t command;
        LONG page;
    } cases[] = {{32819, 1}, {32820, 2}, {33409, 14}, {32817, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(openCommand(c.command), 1) << c.command;
        ASSERT_NE(slots_->bars[0], nullptr);
        EXPECT_EQ(slots_->bars[0]->GetPersistentLong(1), c.page) << c.command;
        EXPECT_EQ(slots_->bars[1], nullptr) << "one trigger window";
    }
    EXPECT_EQ(panelSaid("Quilmet.TriggerCntrl WindowStatusNotify 5"), 4u);
}

TEST_F(SlotsTest, ALowerRightWindowClosesTheDockedBarAndFloatingBarsOnTheScreen)
{
    struct Case {
        const char* what;
        int32_t firstLeft;  // the first bar's floating position; < 640 docks it
        bool firstStays;
    } cases[] = {{"docked", 0, false}, {"floating off the screen", 700, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slots_->floatPos[0] = {c.firstLeft, 100};
        ASSERT_EQ(openCommand(32817), 1);
        ASSERT_EQ(openCommand(33301), 1);  // docked first: it replaced the first, else floats on the screen
        ASSERT_EQ(list().OpenByButton(1004), 1);
        CLowerCW* lower = slots_->LowerRight();
        ASSERT_NE(lower, nullptr);
        EXPECT_EQ(lower->GetDlgCtrlID(), 9005);
        EXPECT_EQ(nameOf(lower), kCursors);
        EXPECT_EQ(slots_->openProgId[5], kCursors);
        EXPECT_EQ(slots_->AnyBarDocked(), 0);
        EXPECT_EQ(slots_->bars[0] != nullptr, c.firstStays);
        EXPECT_EQ(slots_->openProgId[0] == kTrigger, c.firstStays);
        EXPECT_EQ(slots_->bars[1], nullptr);
        EXPECT_TRUE(slots_->openProgId[1].IsEmpty());
        const int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
        CRect r;
        lower->GetWindowRect(&r);
        view_->ScreenToClient(&r);
        EXPECT_EQ(r, CRect(526 * sx / 640, 83 * sy / 480 + 47 * sy / 480 + 2 * sy / 480, 640 * sx / 640, 640 * sx / 640));
        EXPECT_TRUE(viewSaid("SetLowerWindowShown 1"));
        EXPECT_EQ(slots_->HasCursorWindow(), 1);
        // Its panel's close request reaches the view.
        lower->PostMessage(kPanelFire, 1, 0);
        pump();
        EXPECT_EQ(slots_->LowerRight(), nullptr);
        EXPECT_TRUE(slots_->openProgId[5].IsEmpty());
        EXPECT_EQ(panelSaid("VARNHOLM.VarnholmCtrl.1 SuppressDisplayCtrlsActivation 1"), 1u);
        slots_->MarkForClose(-1);
        slots_->CloseMarkedSlots(1, false);
        forgetPanelCalls();
    }
}

TEST_F(SlotsTest, AProgIdNothingRegistersFailsQuietly)
{
    // The simple math window (row 26); then a registered one still opens.
    EXPECT_EQ(slots_->OpenTableRow(list(), 26), 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(slots_->bars[i], nullptr);
        EXPECT_TRUE(slots_->openProgId[i].IsEmpty());
    }
    EXPECT_EQ(dynamic_cast<WinActItem*>(list().At(26))->created, FALSE);
    EXPECT_EQ(slots_->AnyBarOpen(), 0);
    EXPECT_EQ(openCommand(32891), 1);
    EXPECT_EQ(nameOf(barControl(0)), "SIMBROOK.SimbrookCtrl.1");
}

// The program's floating frame: no system menu, and a press on its caption makes
// its bar the most recently used slot.
TEST_F(SlotsTest, APressOnAFloatingFrameCaptionMakesItsBarTheMostRecent)
{
    frame_->m_pFloatingFrameClass = RUNTIME_CLASS(CMkDockFrameWnd);
    floatOffScreen();
    for (int32_t c : {32817, 33301})
        ASSERT_EQ(openCommand(c), 1) << c;
    CMiniDockFrameWnd* first = miniOf(0);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->IsKindOf(RUNTIME_CLASS(CMkDockFrameWnd)));
    EXPECT_EQ(first->GetStyle() & WS_SYSMENU, 0u);
    // Opened floating, the frame has the bar inside it below its caption.
    CRect frameRect, barRect;
    first->GetWindowRect(&frameRect);
    slots_->bars[0]->GetWindowRect(&barRect);
    EXPECT_EQ(barRect.Size(), slots_->bars[0]->m_sizeDefault);
    EXPECT_TRUE(frameRect.PtInRect(barRect.TopLeft()) && frameRect.PtInRect(CPoint(barRect.right - 1, barRect.bottom - 1)))
        << frameRect.left << "," << frameRect.top << " " << frameRect.right << "," << frameRect.bottom;
    EXPECT_GT(barRect.top, frameRect.top + 10);
    EXPECT_FALSE(captionHasCloseBox(first->m_hWnd));
    // With the system menu back, the same frame shows its close box.
    first->ModifyStyle(0, WS_SYSMENU);
    first->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(captionHasCloseBox(first->m_hWnd));
    first->ModifyStyle(WS_SYSMENU, 0);
    ASSERT_EQ(slots_->lru[4], 1);
    // A move over the caption changes nothing; the press does.
    first->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(first->m_hWnd), MAKELONG(HTCAPTION, WM_MOUSEMOVE));
    EXPECT_EQ(slots_->lru[4], 1);
    first->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(first->m_hWnd), MAKELONG(HTCAPTION, WM_LBUTTONDOWN));
    EXPECT_EQ(slots_->lru[4], 0);
    miniOf(1)->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(miniOf(1)->m_hWnd), MAKELONG(HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_EQ(slots_->lru[4], 1);
}

TEST_F(SlotsTest, ABarFloatedOffTheRightEdgeOpensThereAgain)
{
    slots_->floatPos[0] = {700, 120};
    ASSERT_EQ(openCommand(32817), 1);
    for (int round = 0; round < 2; ++round) {
        CMiniDockFrameWnd* mini = miniOf(0);
        ASSERT_NE(mini, nullptr) << round;
        CRect r;
        mini->GetWindowRect(&r);
        EXPECT_EQ(r.TopLeft(), CPoint(700, 120)) << round;
        EXPECT_EQ(slots_->AnyFloatingBarOnScreen(), 0);
        slots_->OnBarCloseEvent(9000, 0);
        ASSERT_EQ(slots_->bars[0], nullptr);
        EXPECT_EQ(slots_->floatPos[0].left, 700);
        EXPECT_EQ(slots_->floatPos[0].top, 120);
        if (round == 0) {
            ASSERT_EQ(openCommand(32817), 1);
        }
    }
}

TEST_F(SlotsTest, OnlyTheZoomKnobCommandsOpenWithoutKnobSynchronisation)
{
    struct Case {
        int32_t command;
        bool sync;
    } cases[] = {{40240, false}, {40241, false}, {40242, false}, {40308, false}, {40307, true}, {32791, true}};
    for (const Case& c : cases) {
        panelops::Log().clear();
        ASSERT_EQ(openCommand(c.command), 1) << c.command;
        EXPECT_EQ(viewSaid("SyncCursorKnobs"), c.sync) << c.command;
    }
    EXPECT_EQ(slots_->FindZoomSlot(), -1) << "the last one opened is the attenuation window";
}

TEST_F(SlotsTest, LinksCarryWhatTheirKindSays)
{
    struct Case {
        const char* what;
        const char* target;
        int32_t kind;
        const char* strings[4];
        LONG longs[4];
    } cases[] = {
        {"kind 1", kMeasure, 1, {"a", "b", "c", "d"}, {11, 0, 0, 0}},
        {"kind 2", kMeasure, 2, {"a", "b", "c", "d"}, {11, 12, 13, 14}},
        {"kind 2 into the lower-right window", kCursors, 2, {"a", "b", "c", "d"}, {11, 12, 13, 14}},
        {"kind 3", kMeasure, 3, {"", "", "", ""}, {0, 0, 0, 0}},
        {"kind 99", kMeasure, 99, {"", "", "", ""}, {0, 0, 0, 0}},
        {"kind 4: the snapshot window's first value", "KESTIVAR.KestivarCtrl.1", 4, {"", "", "", ""}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slots_->floatPos[0] = {700, 100};
        ASSERT_EQ(openCommand(32819), 1);
        CMyDialogBar* source = slots_->bars[0];
        ASSERT_NE(source, nullptr);
        const char* s[] = {"a", "b", "c", "d"};
        for (int n = 1; n <= 4; ++n) {
            source->SetPersistentString(n, s[n - 1]);
            source->SetPersistentLong(n, 10 + n);
        }
        list().OpenLinked(9000, c.target, c.kind);
        const bool lower = std::string(c.target) == kCursors;
        CWnd* target = lower ? static_cast<CWnd*>(slots_->LowerRight()) : barControl(0);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(nameOf(target), c.target);
        for (int n = 1; n <= 4; ++n) {
            EXPECT_EQ(lowerright::GetPersistentString(*target, n), c.strings[n - 1]) << "string " << n;
            EXPECT_EQ(lowerright::GetPersistentLong(*target, n), c.longs[n - 1]) << "long " << n;
        }
        if (lower) {
            EXPECT_EQ(slots_->bars[0], nullptr) << "the source bar gave up its place";
        }
        EXPECT_TRUE(slots_->openProgId[0] != "Quilmet.TriggerCntrl");
        slots_->MarkForClose(-1);
        slots_->CloseMarkedSlots(1, false);
    }
    // An empty ProgID does nothing.
    ASSERT_EQ(openCommand(32817), 1);
    list().OpenLinked(9000, "", 2);
    EXPECT_EQ(nameOf(barControl(0)), kTrigger);
    EXPECT_EQ(slots_->openProgId[0], kTrigger);
}

TEST_F(SlotsTest, APanelWithPartOfTheInterfaceGetsWhatItHas)
{
    CMyDialogBar bar;
    ASSERT_TRUE(bar.Create(frame_, kBarTemplateId, CBRS_ALIGN_BOTTOM, kBarId, "TESTPANEL.PartialPanel.1", 9003));
    ASSERT_NE(bar.Control(), nullptr);
    bar.SetPersistentString(1, "kept");
    bar.SetPersistentString(2, "lost");
    bar.SetPersistentLong(1, 5);
    bar.SetPersistentLong(2, 6);
    EXPECT_EQ(bar.GetPersistentString(1), "kept");
    EXPECT_EQ(bar.GetPersistentString(2), "");
    EXPECT_EQ(bar.GetPersistentLong(1), 0);
    EXPECT_EQ(bar.GetPersistentLong(2), 6);
    EXPECT_EQ(bar.GetGeneralHelpID(), 0);
    // Neither host name nor page state exists; the status came.
    EXPECT_EQ(panelSaid("TESTPANEL.PartialPanel.1 WindowStatusNotify 5"), 1u);
    // The lower-right host's puts end the panel's own error there.
    CLowerCW lower;
    ASSERT_TRUE(lower.Create("TESTPANEL.PartialPanel.1", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, view_, 9005));
    EXPECT_NO_THROW(lowerright::SetPersistentLong(lower, 4, 9));
    EXPECT_EQ(lowerright::GetPersistentLong(lower, 4), 0);
    EXPECT_NO_THROW(lowerright::SetHostname(lower, ""));
    EXPECT_EQ(lowerright::GetPersistentString(lower, 3), "");
    EXPECT_EQ(lowerright::GetGeneralHelpID(lower), 0);
    lower.DestroyWindow();
}

TEST_F(SlotsTest, BarEventsReachTheKnobsAndTheRecentFiles)
{
    CWinApp app;
    app.SetRegistryKey("Morvantel");
    app.LoadStdProfileSettings(4);
    ASSERT_NE(app.m_pRecentFileList, nullptr);
    ASSERT_EQ(openCommand(32817), 1);
    CWnd* panel = barControl(0);
    ASSERT_NE(panel, nullptr);
    auto fire = [&](int event) {
        panel->PostMessage(kPanelFire, static_cast<WPARAM>(event), 0);
        pump();
    };
    slots_->bars[0]->SetPersistentString(3, "1");
    fire(3);
    EXPECT_TRUE(viewSaid("ReleaseKnobs 1"));
    slots_->bars[0]->SetPersistentString(4, "C:\\setups\\first.set");
    fire(4);
    app.m_pRecentFileList->ReadList();
    ASSERT_GE(app.m_pRecentFileList->GetSize(), 1);
    EXPECT_EQ((*app.m_pRecentFileList)[0], "C:\\setups\\first.set");
    slots_->bars[0]->SetPersistentString(4, "c:\\SETUPS\\FIRST.SET");
    fire(5);
    app.m_pRecentFileList->ReadList();
    EXPECT_TRUE(app.m_pRecentFileList->GetSize() == 0 || (*app.m_pRecentFileList)[0].IsEmpty());
    // The autoset-undo state greys or enables both undo commands of the frame's menu.
    {
        CMainFrame menuOwner;
        menuOwner.menu.CreateMenu();
        menuOwner.menu.AppendMenu(MF_STRING, 40149, "&Undo Last Autoset");
        menuOwner.menu.AppendMenu(MF_STRING, 40212, "&Undo Last Autoset");
        ASSERT_EQ(MainFrameMenu(), &menuOwner.menu);
        for (const char* flag : {"0", "1", "0"}) {
            slots_->bars[0]->SetPersistentString(3, flag);
            fire(6);
            const UINT want = flag[0] == '1' ? 0u : static_cast<UINT>(MF_GRAYED);
            for (UINT id : {40149u, 40212u})
                EXPECT_EQ(menuOwner.menu.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED, want) << id << " after " << flag;
        }
    }
    // CloseControl goes to the frame as its bar-close message.
    fire(1);
    const std::vector<std::pair<WPARAM, LPARAM>> want = {{9000, 0}};
    EXPECT_EQ(frame_->barCloses, want);
}

TEST_F(SlotsTest, TheAutosetUndoWindowBringsBackWhatWasOpen)
{
    floatOffScreen();
    ASSERT_EQ(openCommand(32817), 1);
    ASSERT_EQ(openCommand(33301), 1);
    ASSERT_EQ(openCommand(33398), 1);  // the multi-zoom window in the corner
    ASSERT_EQ(slots_->openProgId[5], "Plissard.PlissardCtrl.1");
    // The autoset begins: everything is marked and closed.
    slots_->BeginAutosetSnapshot(true);
    EXPECT_EQ(slots_->savedCount, 3);
    slots_->CloseMarkedSlots(1, true);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(slots_->bars[i], nullptr);
    EXPECT_EQ(slots_->LowerRight(), nullptr);
    // Its undo window opens in the corner and is closed by its panel.
    ASSERT_EQ(list().OpenByProgId("ORLISSEN.OrlissenCtrl.1", true), 1);
    ASSERT_NE(slots_->LowerRight(), nullptr);
    EXPECT_EQ(slots_->CloseLowerRight(), 1);
    EXPECT_EQ(nameOf(barControl(0)), kTrigger);
    EXPECT_EQ(nameOf(barControl(1)), kMeasure);
    EXPECT_EQ(slots_->LowerRight(), nullptr) << "the multi-zoom window stays closed";
    EXPECT_FALSE(slots_->autosetSnapshotActive);
    EXPECT_TRUE(slots_->scratchProgId.IsEmpty());
}

// Help and hit tests of the view: a press over the view takes the lower control
// window's general help id (-1 without one); the hit test names the control under
// a point, 0 over the display.
TEST_F(SlotsTest, APressTakesTheLowerWindowsHelpAndTheHitTestNamesItsControl)
{
    const auto press = [&](WORD hit, WORD mouse) {
        view_->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(view_->m_hWnd), MAKELONG(hit, mouse));
    };
    slots_->helpId = 77;
    press(HTCLIENT, WM_LBUTTONDOWN);
    EXPECT_EQ(slots_->helpId, -1);
    ASSERT_EQ(list().OpenByButton(1004), 1);
    CLowerCW* lower = slots_->LowerRight();
    ASSERT_NE(lower, nullptr);
    slots_->helpId = 77;
    press(HTCLIENT, WM_MOUSEMOVE);
    EXPECT_EQ(slots_->helpId, 77);
    forgetPanelCalls();
    press(HTCLIENT, WM_LBUTTONDOWN);
    EXPECT_EQ(panelSaid(std::string(kCursors) + " GetGeneralHelpID"), 1u);
    EXPECT_GE(slots_->helpId, 4200);
    CRect r;
    lower->GetWindowRect(&r);
    view_->ScreenToClient(&r);
    const auto hit = [&](int x, int y) { return view_->SendMessage(WM_HELPHITTEST, 0, MAKELONG(x, y)); };
    EXPECT_EQ(hit(r.left + 5, r.top + 5), 9005);
    EXPECT_EQ(hit(100, 100), 0);
    // Keys to the view go to the lower window's object first: the panel's own is taken there.
    MSG key{view_->m_hWnd, WM_KEYDOWN, VK_F2, 0, 0, {0, 0}};
    EXPECT_TRUE(view_->PreTranslateMessage(&key));
    EXPECT_EQ(panelSaid(std::string(kCursors) + " takes F2"), 1u);
    key.wParam = VK_F3;
    EXPECT_FALSE(view_->PreTranslateMessage(&key));
    // A hidden control is not under the point.
    lower->ShowWindow(SW_HIDE);
    EXPECT_EQ(hit(r.left + 5, r.top + 5), 0);
}

// The "App" bar's press: every control window marked for closing, the outside
// application sent to its half of the screen, its button hidden.
TEST_F(SlotsTest, TheAppBarGivesTheScreenBackAndHidesItself)
{
    auto& table = fakeisdb::Table::instance();
    view_->ShowAppBar(1);
    EXPECT_EQ(table.longValue("extAppMgr_appButtonState", -1), ENUM_EXTAPPshow);
    floatOffScreen();
    for (int32_t c : {32817, 33301})
        ASSERT_EQ(openCommand(c), 1) << c;
    view_->EndSharedScreen();
    EXPECT_TRUE(slots_->closePending[0] && slots_->closePending[1]);
    EXPECT_EQ(table.longValue("extAppMgr_windowAppFullScreen", -1), ENUM_EXTAPPhalfScreen);
    EXPECT_EQ(table.longValue("extAppMgr_appButtonState", -1), ENUM_EXTAPPhide);
}

// The context menus as the graticule's popups show them: 171 and 172 with several
// zooms, the same items from 169 and 170 without.
TEST_F(SlotsTest, TheContextMenusHoldTheirCommandsInOrder)
{
    // Each item's id, a submenu as [its items].
    std::function<std::string(HMENU)> items = [&](HMENU m) {
        std::string out;
        for (int i = 0; i < GetMenuItemCount(m); ++i) {
            if (!out.empty()) out += ' ';
            if (HMENU sub = GetSubMenu(m, i))
                out += "[" + items(sub) + "]";
            else
                out += std::to_string(GetMenuItemID(m, i));
        }
        return out;
    };
    const std::string graticule =
        "40274 [40266 40267] 40275 [40268 40269] 40276 [40270 40271] 40277 [40272 40273] 33542 33458 "
        "[33459 40299 40300 40301 40302] 33466 33467 33468 33394";
    const std::string zoom =
        "[40290 40278 40279 40280 40291] [40292 40281 40282 40283 40293] [40294 40284 40285 40286 40295] "
        "[40296 40287 40289 40288 40297] 33541 33540 33466 33467 33468 33453";
    for (bool multiZoom : {true, false}) {
        SCOPED_TRACE(multiZoom);
        ASSERT_TRUE(view_->LoadContextMenus(multiZoom));
        ASSERT_NE(GetSubMenu(view_->ContextMenu(0).m_hMenu, 0), nullptr);
        EXPECT_EQ(items(GetSubMenu(view_->ContextMenu(0).m_hMenu, 0)), graticule);
        EXPECT_EQ(items(GetSubMenu(view_->ContextMenu(1).m_hMenu, 0)), zoom);
    }
}

}  // namespace
