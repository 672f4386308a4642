// The framework's frame, view and document made by a single-document template:
// the order commands and command-UI updates go through view, document, frame and
// application, the check that drops a disabled command, a pop-up's updates with
// the recent-file entries put in place of their placeholder, and the list kept in
// the application's registry profile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/errors.h"
#include "mfc/doc.h"
#include "registry/registry.h"

namespace frametest {

// The handlers below add their names here in the order they run. The tests clear it before a step
// and compare the whole list after it, so an extra call fails as much as a missing one.
std::vector<std::string> trail;

// Empties the queue so that nothing reaches the next test in the same process. WM_QUIT is taken
// out but not dispatched, as it belongs to no window.
void drain()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message != WM_QUIT)
            DispatchMessageA(&m);
    }
}

// Every level answers some of the commands 1 to 4 (1 all of them, 4 only the
// application); 6 is disabled by the document's update, 7's update is passed on
// by the view and disabled by the frame.
class CRouteApp : public CWinApp {
protected:
    // Answers 1, 2 and 3, so "app 1" in the trail would show that a command got past a level that
    // should have taken it.
    void OnOne() { trail.push_back("app 1"); }
    void OnFour() { trail.push_back("app 4"); }
    // Leaves the item's state alone; the entry in the trail shows how often the update was asked
    // for.
    void OnUpdateExit(CCmdUI* ui) { trail.push_back("update " + std::to_string(ui->m_nID)); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRouteApp, CWinApp)
ON_COMMAND(1, OnOne)
ON_COMMAND(2, OnOne)
ON_COMMAND(3, OnOne)
ON_COMMAND(4, OnFour)
ON_UPDATE_COMMAND_UI(ID_APP_EXIT, OnUpdateExit)
END_MESSAGE_MAP()

class CRouteDoc : public CDocument {
    DECLARE_DYNCREATE(CRouteDoc)
public:
    // Lets the test see that the document is deleted, and that this happens once.
    ~CRouteDoc() override { trail.push_back("document gone"); }

protected:
    void OnCmd() { trail.push_back("doc"); }
    void OnUpdateSix(CCmdUI* ui) { ui->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteDoc, CDocument)
BEGIN_MESSAGE_MAP(CRouteDoc, CDocument)
ON_COMMAND(1, OnCmd)
ON_COMMAND(2, OnCmd)
ON_UPDATE_COMMAND_UI(6, OnUpdateSix)
END_MESSAGE_MAP()

class CRouteFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CRouteFrame)
protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        CFrameWnd::PreCreateWindow(cs);
        // A pop-up without caption or border has its client area at the window's own corner, so
        // the test can expect the view at (10, 20).
        cs.style = WS_POPUP | WS_VISIBLE;
        cs.x = 10;
        cs.y = 20;
        cs.cx = 300;
        cs.cy = 200;
        cs.lpszClass = "RouteFrameClass";  // registered with DefWindowProc as its procedure
        return TRUE;
    }
    int OnCreate(LPCREATESTRUCT cs)
    {
        // Recorded ahead of the base class, whose creation work leads to the entries that follow.
        trail.push_back("frame create");
        return CFrameWnd::OnCreate(cs);
    }
    void RecalcLayout(BOOL bNotify) override
    {
        trail.push_back("layout");
        CFrameWnd::RecalcLayout(bNotify);
    }
    void OnCmd() { trail.push_back("frame"); }
    // Reached because the view passes the update on. It disables the command, so the view's own
    // OnSeven must not run.
    void OnUpdateSeven(CCmdUI* ui) { ui->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CRouteFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND(1, OnCmd)
ON_COMMAND(2, OnCmd)
ON_COMMAND(3, OnCmd)
ON_UPDATE_COMMAND_UI(7, OnUpdateSeven)
END_MESSAGE_MAP()

class CRouteView : public CView {
    DECLARE_DYNCREATE(CRouteView)
protected:
    void OnDraw(CDC*) override {}
    void OnInitialUpdate() override { trail.push_back("initial update"); }
    void OnCmd() { trail.push_back("view"); }
    void OnSix() { trail.push_back("view 6"); }
    void OnSeven() { trail.push_back("view 7"); }
    // Without this call the update would count as answered by the view, and command 7 would stay
    // enabled.
    void OnUpdateSeven(CCmdUI* ui) { ui->ContinueRouting(); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteView, CView)
BEGIN_MESSAGE_MAP(CRouteView, CView)
ON_COMMAND(1, OnCmd)
ON_COMMAND(6, OnSix)
ON_COMMAND(7, OnSeven)
ON_UPDATE_COMMAND_UI(7, OnUpdateSeven)
END_MESSAGE_MAP()

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory can be chosen from outside. Test name and process id make it unique, so
        // tests running side by side don't share a registry or runtime directory.
        const char* tmp = std::getenv("MVL_TEST_TMP");
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(tmp ? tmp : "/tmp")
            / (std::string("frame-") + info->name() + "-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left, so each test starts
        // with an empty registry.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        ::setenv("MVL_REGISTRY_DIR", (dir_ / "registry").c_str(), 1);
        ::setenv("MVL_WIN32_RUNTIME", (dir_ / "runtime").c_str(), 1);
        // The environment is set above, before the test's first window or registry call. In a
        // process that runs several tests the later registrations fail as duplicates, and the
        // class from the first stays in use.
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "RouteFrameClass";
        RegisterClassA(&wc);
        trail.clear();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
};

TEST_F(FrameTest, TheTemplateMakesDocumentFrameAndViewAndCommandsGoViewDocumentFrameApplication)
{
    CRouteApp app;
    app.AddDocTemplate(new CSingleDocTemplate(4711, RUNTIME_CLASS(CRouteDoc), RUNTIME_CLASS(CRouteFrame),
                                              RUNTIME_CLASS(CRouteView)));
    CCommandLineInfo info;
    // No WinMain starts this application object, so the test supplies the command line before
    // ParseCommandLine reads it.
    app.m_lpCmdLine = const_cast<LPSTR>("");
    app.ParseCommandLine(info);
    ASSERT_EQ(info.m_nShellCommand, CCommandLineInfo::FileNew);
    ASSERT_TRUE(app.ProcessShellCommand(info));
    auto* frame = static_cast<CFrameWnd*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    // The frame's own class has DefWindowProc as its procedure: its object still
    // sees WM_CREATE, which made the view.
    EXPECT_EQ(trail, (std::vector<std::string>{"frame create", "layout", "initial update"}));
    CView* view = frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->GetDocument()->IsKindOf(RUNTIME_CLASS(CRouteDoc)));
    EXPECT_EQ(frame->GetActiveDocument(), view->GetDocument());
    RECT client, inside;
    frame->GetClientRect(&client);
    view->GetWindowRect(&inside);
    // The view fills the client area exactly: same corner as the 300 x 200 frame, same width and
    // height.
    EXPECT_EQ(inside.left, 10);
    EXPECT_EQ(inside.top, 20);
    EXPECT_EQ(inside.right - inside.left, client.right);
    EXPECT_EQ(inside.bottom - inside.top, client.bottom);

    // A menu bar put on and taken off: the layout follows the client area.
    CMenu bar;
    bar.CreateMenu();
    bar.AppendMenu(MF_STRING, 1, "&One");
    // The first round puts the bar on and the second takes it off; each must cause exactly one
    // layout.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        trail.clear();
        frame->SetMenu(on ? &bar : nullptr);
        frame->GetClientRect(&client);
        POINT origin{0, 0};
        frame->ClientToScreen(&origin);
        view->GetWindowRect(&inside);
        EXPECT_EQ(trail, std::vector<std::string>{"layout"});
        EXPECT_EQ(inside.top, origin.y);
        EXPECT_EQ(inside.bottom - inside.top, client.bottom);
        // With the bar the client area starts below the frame's top at 20; without it, it starts
        // at 20 again, so the comparison must be false.
        EXPECT_EQ(on, origin.y > 20);
    }

    // Each case sends one command and lists the handlers expected to run. Command 2 has no handler
    // in the view and stops at the document; command 5 has none anywhere and leaves the trail
    // empty.
    struct Case {
        WPARAM wParam;
        bool fromControl;
        std::vector<std::string> ran;
    } cases[] = {
        {1, false, {"view"}},
        {2, false, {"doc"}},
        {3, false, {"frame"}},
        {4, false, {"app 4"}},
        {5, false, {}},
        {(1u << 16) | 1u, false, {"view"}},  // an accelerator's
        {6, false, {}},                       // disabled by the document's update
        {6, true, {"view 6"}},                // a control's notification is not checked
        {7, false, {}},                       // the view passed the update on to the frame
    };
    // Its handle serves as a non-zero lParam, which makes a WM_COMMAND count as a control's
    // notification.
    HWND child = CreateWindowExA(0, "RouteFrameClass", "", WS_CHILD, 0, 0, 5, 5, frame->m_hWnd, nullptr, nullptr,
                                 nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.wParam);
        trail.clear();
        frame->SendMessage(WM_COMMAND, k.wParam, k.fromControl ? reinterpret_cast<LPARAM>(child) : 0);
        EXPECT_EQ(trail, k.ran);
    }

    // The document goes with its last view; the main window's end ends the loop.
    trail.clear();
    // The frame object deletes itself with its window, so the pointer must not be used after this.
    frame->DestroyWindow();
    EXPECT_EQ(trail, std::vector<std::string>{"document gone"});
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    MSG m;
    // The filter lets just WM_QUIT through; taking it out here also keeps it from ending a later
    // message loop.
    EXPECT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    drain();
}

TEST_F(FrameTest, APopupsUpdatePutsTheRecentFilesInPlaceOfThePlaceholder)
{
    CRouteApp app;
    app.SetRegistryKey("Local AppWizard-Generated Applications");
    app.LoadStdProfileSettings(4);
    CRecentFileList& list = *app.m_pRecentFileList;
    // The size is the number of slots: four, though no name has been added yet.
    ASSERT_EQ(list.GetSize(), 4);
    CFrameWnd* frame = new CFrameWnd;
    RECT r{0, 0, 200, 100};
    ASSERT_TRUE(frame->Create(nullptr, "mru", WS_POPUP, r));
    CMenu file;
    file.CreatePopupMenu();
    file.AppendMenu(MF_STRING, 100, "&Open");
    // The placeholder stands between other items, so the cases also show that what comes before
    // and after it keeps its place.
    file.AppendMenu(MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, "Recent File");
    file.AppendMenu(MF_SEPARATOR);
    file.AppendMenu(MF_STRING, ID_APP_EXIT, "E&xit");
    // Lists the menu's texts with a mark for grey items; a separator appears as an empty text.
    auto items = [&] {
        std::vector<std::string> out;
        for (UINT k = 0; k < file.GetMenuItemCount(); ++k) {
            CString s;
            file.GetMenuString(k, s, MF_BYPOSITION);
            bool grey = file.GetMenuState(k, MF_BYPOSITION) & MF_GRAYED;
            out.push_back(std::string(grey ? "(grey) " : "") + static_cast<LPCSTR>(s));
        }
        return out;
    };
    // The cases build on each other, as list and menu are carried over. In remove, -1 takes
    // nothing out, 0 empties the list and another number is the index to remove.
    struct Case {
        const char* what;
        std::vector<const char*> add;
        int remove;
        std::vector<std::string> shown;
    } cases[] = {
        {"empty", {}, -1, {"&Open", "(grey) Recent File", "", "E&xit"}},
        {"two", {"C:\\a.set", "C:\\x & y.set"}, -1, {"&Open", "&1 C:\\x && y.set", "&2 C:\\a.set", "", "E&xit"}},
        {"again, other case", {"c:\\A.SET"}, -1, {"&Open", "&1 c:\\A.SET", "&2 C:\\x && y.set", "", "E&xit"}},
        {"five", {"C:\\1", "C:\\2", "C:\\3"}, -1,
         {"&Open", "&1 C:\\3", "&2 C:\\2", "&3 C:\\1", "&4 c:\\A.SET", "", "E&xit"}},
        {"the second removed", {}, 1, {"&Open", "&1 C:\\3", "&2 C:\\1", "&3 c:\\A.SET", "", "E&xit"}},
        {"all removed", {}, 0, {"&Open", "(grey) Recent File", "", "E&xit"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (const char* name : k.add)
            app.AddToRecentFileList(name);
        if (k.remove == 0) {
            // Remove moves the rest up, so taking out entry 0 until it is empty clears the list.
            while (!list[0].IsEmpty())
                list.Remove(0);
        } else if (k.remove > 0) {
            list.Remove(k.remove);
        }
        trail.clear();
        // The message a menu sends when it is about to open; sending it by hand runs the updates
        // without showing anything.
        frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file.m_hMenu), 0);
        EXPECT_EQ(items(), k.shown);
        // The items after the entries are updated once, whatever was put in.
        EXPECT_EQ(trail, std::vector<std::string>{"update " + std::to_string(ID_APP_EXIT)});
    }
    frame->DestroyWindow();
    drain();
}

TEST_F(FrameTest, TheListIsKeptInTheApplicationsProfile)
{
    {
        // The inner scope ends this object before the second one is made, so the names can reach
        // that one through the registry alone.
        CRouteApp app;
        app.m_pszAppName = "Scope";
        // No registry key: nothing is read or written.
        EXPECT_FALSE(app.WriteProfileString("Recent File List", "File1", "C:\\lost"));
        EXPECT_EQ(app.GetProfileString("Recent File List", "File1", "none"), CString("none"));
        app.SetRegistryKey("Local AppWizard-Generated Applications");
        app.LoadStdProfileSettings(4);
        // Five names for four slots: "C:\one" drops out and the order becomes five, four, three,
        // two.
        for (const char* name : {"C:\\one", "C:\\two", "C:\\three", "C:\\four", "C:\\five"})
            app.AddToRecentFileList(name);
        // Written back at the end.
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER,
                            "Software\\Local AppWizard-Generated Applications\\Scope\\Recent File List", 0, KEY_READ,
                            &key),
              ERROR_SUCCESS);
    // Gives "-" for a value that is missing, is not a string or doesn't fit the 64 bytes, so one
    // comparison covers both text and absence.
    auto value = [&](const char* name) {
        char buf[64] = "";
        DWORD size = sizeof buf;
        DWORD type = 0;
        LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
        return rc == ERROR_SUCCESS && type == REG_SZ ? std::string(buf) : std::string("-");
    };
    EXPECT_EQ(value("File1"), "C:\\five");
    EXPECT_EQ(value("File4"), "C:\\two");
    EXPECT_EQ(value("File5"), "-");

    // Read back by another application object; a shorter list written back drops
    // the values it no longer has.
    CRouteApp again;
    // Name and key must be the same as the first object's, as together they form the registry
    // path.
    again.m_pszAppName = "Scope";
    again.SetRegistryKey("Local AppWizard-Generated Applications");
    again.LoadStdProfileSettings(4);
    CRecentFileList& list = *again.m_pRecentFileList;
    EXPECT_EQ(list[3], CString("C:\\two"));
    // Entry 0 is removed twice because the rest moves up: five goes, then four, which leaves three
    // and two.
    list.Remove(0);
    list.Remove(0);
    list.WriteList();
    // The key opened earlier is still in use, so these reads also show that the values were
    // deleted and not left with old text.
    EXPECT_EQ(value("File1"), "C:\\three");
    EXPECT_EQ(value("File2"), "C:\\two");
    EXPECT_EQ(value("File3"), "-");
    EXPECT_EQ(value("File4"), "-");
    RegCloseKey(key);
}

}  // namespace frametest
