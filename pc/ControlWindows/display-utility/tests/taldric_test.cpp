// The set-up dialogs on a window of the test: which dialog each kind shows, the
// end by CloseTaldric, the action button's command after the dialog has closed
// and the choices it leaves in the registry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <functional>
#include <vector>

#include "controls/controls.h"
#include "mfc/frame.h"
#include "registry/registry.h"
#include "taldric.h"
#include "user/message.h"
#include "user/window.h"

namespace {

class FolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* tmp = std::getenv("MVL_TEST_TMP");
        // The process ID keeps test runs at the same time apart, and a folder left by an earlier
        // process with that ID is removed first.
        root = std::filesystem::path(tmp ? tmp : "/tmp") / ("taldric." + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        for (const char* d : {"runtime", "registry", "c"})
            std::filesystem::create_directories(root / d);
        // Google Test runs this before the first test, so the registry and drive settings are in
        // place when a test makes its first call.
        setenv("MVL_WIN32_RUNTIME", (root / "runtime").c_str(), 1);
        setenv("MVL_REGISTRY_DIR", (root / "registry").c_str(), 1);
        setenv("MVL_DRIVES", ("C=" + (root / "c").string()).c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    std::filesystem::path root;
};
// Registered while the globals are initialised, ahead of the test run. Google Test takes over the
// object and deletes it.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new FolderEnvironment);

constexpr UINT kRun = WM_USER + 1;

class MainWindow : public CFrameWnd {
public:
    std::function<void()> action;
    std::vector<UINT> commands;
    // Filled in step with commands: entry k tells whether a dialog was still open when command k
    // arrived.
    std::vector<bool> dialogOpenAtCommand;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRun) {
            if (action)
                action();
            return 0;
        }
        // The limit separates the commands under test, 33424 and 57634, from lower control IDs
        // such as 28030, which go on to the frame.
        if (message == WM_COMMAND && LOWORD(wParam) >= 30000) {
            commands.push_back(LOWORD(wParam));
            dialogOpenAtCommand.push_back(openDialog() != nullptr);
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    HWND openDialog()
    {
        // With no popup open, GetLastActivePopup returns the window itself, which must not pass
        // for a dialog.
        HWND popup = ::GetLastActivePopup(m_hWnd);
        return popup && popup != m_hWnd ? popup : nullptr;
    }
};

CString regText(const char* path, const char* name)
{
    HKEY key = nullptr;
    char value[128] = {};
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return CString();
    DWORD size = sizeof value - 1, type = 0;
    RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return CString(value);
}

class Taldric : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A frame deletes itself when its window goes.
        mainWnd = new MainWindow;
        app.m_pMainWnd = mainWnd;
        ASSERT_TRUE(mainWnd->Create(nullptr, "main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    }
    void TearDown() override
    {
        mainWnd->DestroyWindow();
        app.m_pMainWnd = nullptr;
    }
    void pump()
    {
        MSG msg;
        // Takes what is queued and returns when nothing is left. A command posted while the dialog
        // closed may only be delivered here.
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    // Runs the action inside the dialog's own message loop.
    int open(eTaldricDlgTypeTag kind, UINT command, std::function<void(HWND dialog)> inside)
    {
        // kRun is posted before the dialog opens and so waits in the queue until the dialog's
        // modal loop dispatches it. The action then runs with the dialog up, on the same thread,
        // and gets its handle.
        mainWnd->action = [this, inside] { inside(mainWnd->openDialog()); };
        ::PostMessageA(mainWnd->m_hWnd, kRun, 0, 0);
        const int result = OpenTaldric(mainWnd, "", kind, command);
        pump();
        return result;
    }
    CWinApp app{"taldric test"};
    MainWindow* mainWnd = nullptr;
};

TEST_F(Taldric, CloseEndsTheOpenDialogWithCancelAndNothingOtherwise)
{
    // With nothing open this has to return without effect; the call at the end checks the same
    // after a dialog has come and gone.
    CloseTaldric();
    CString caption;
    const int result = open(eTaldricCopy, 57634, [&](HWND dialog) {
        ASSERT_NE(dialog, nullptr);
        char text[64] = {};
        ::GetWindowTextA(dialog, text, sizeof text);
        caption = text;
        // Called from inside the modal loop, so it also shows that OpenTaldric doesn't hold its
        // mutex while the dialog runs.
        CloseTaldric();
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(caption, "Copy Setup");
    EXPECT_TRUE(mainWnd->commands.empty());
    CloseTaldric();
}

TEST_F(Taldric, ActionButtonClosesAsOkThenPostsTheCommand)
{
    struct Case {
        eTaldricDlgTypeTag kind;
        UINT command;
        const char* caption;
        // The source button clicked before the action, never the first, so the stored text can't
        // be the default: 28101 has to leave "Waveform" and 28102 "Measurement".
        int sourceButton;
        const char* key;
        const char* value;
        const char* expected;
    } cases[] = {
        {eTaldricCopy, 57634, "Copy Setup", 28101, "Software\\Morvantel\\MvlScope\\Edit", "CopySource", "Waveform"},
        {eTaldricExport, 33424, "Export Setup", 28102, "Software\\Morvantel\\MvlScope\\File", "ExportSource",
         "Measurement"},
    };
    for (const Case& c : cases) {
        // The window serves both cases, so the records of the one before are dropped.
        mainWnd->commands.clear();
        mainWnd->dialogOpenAtCommand.clear();
        CString caption;
        const int result = open(c.kind, c.command, [&](HWND dialog) {
            ASSERT_NE(dialog, nullptr);
            char text[64] = {};
            ::GetWindowTextA(dialog, text, sizeof text);
            caption = text;
            ::SendMessageA(::GetDlgItem(dialog, c.sourceButton), BM_CLICK, 0, 0);
            ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(28030, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(dialog, 28030)));
        });
        EXPECT_EQ(result, IDOK) << c.caption;
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(mainWnd->commands, std::vector<UINT>{c.command}) << c.caption;
        // False proves the order: the command reached the main window only after the dialog had
        // gone.
        EXPECT_EQ(mainWnd->dialogOpenAtCommand, std::vector<bool>{false}) << c.caption;
        EXPECT_EQ(regText(c.key, c.value), c.expected) << c.caption;
    }
}

TEST_F(Taldric, DisabledActionClosesWithoutTheCommand)
{
    const int result = open(eTaldricExport, 33424, [&](HWND dialog) {
        ASSERT_NE(dialog, nullptr);
        // The click is sent to the dialog as a WM_COMMAND because a disabled button gives none of
        // its own. This reaches the dialog's own test of the enabled state: it still closes as OK,
        // but no command follows.
        HWND action = ::GetDlgItem(dialog, 28030);
        ::EnableWindow(action, FALSE);
        ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(28030, BN_CLICKED), reinterpret_cast<LPARAM>(action));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(mainWnd->commands.empty());
}

}  // namespace
