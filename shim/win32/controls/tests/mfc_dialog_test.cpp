// The framework's dialogs: notifications reflected to the control that sent them,
// command and colour entries of the dialog's map, and data exchange refusing a
// number it cannot read.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "../../user/tests/watchdog.h"
#include "mfc/dialog.h"
#include "user/display_sink.h"

namespace {

class CountingEdit : public CEdit {
public:
    int changes = 0;

protected:
    void OnChange() { ++changes; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingEdit, CEdit)
    ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
END_MESSAGE_MAP()

class ViewsDialog : public CDialog {
public:
    ViewsDialog() : CDialog(303) {}
    CountingEdit m_edit;
    int m_number = 5;
    int parentChanges131 = 0;
    int parentChanges132 = 0;
    UINT staticColour = 99;
    CWnd* colourFor = nullptr;
    HBRUSH brush = CreateSolidBrush(RGB(39, 78, 117));
    ~ViewsDialog() override { DeleteObject(brush); }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, 132, m_edit);
        DDX_Text(pDX, 132, m_number);
    }
    void OnChange131() { ++parentChanges131; }
    void OnChange132() { ++parentChanges132; }
    HBRUSH OnCtlColor(CDC*, CWnd* pWnd, UINT nCtlColor)
    {
        if (nCtlColor == 6 /* static */ && pWnd == nullptr) staticColour = nCtlColor;
        if (pWnd == &m_edit) colourFor = pWnd;
        return brush;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ViewsDialog, CDialog)
    ON_EN_CHANGE(131, OnChange131)
    ON_EN_CHANGE(132, OnChange132)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

void paintNow()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

TEST(FrameworkDialog, NotificationsGoBackToTheControlAndColoursToTheMap)
{
    ViewsDialog dlg;
    ASSERT_TRUE(dlg.Create(303));
    EXPECT_EQ(CWnd::FromHandlePermanent(dlg.m_hWnd), &dlg);
    EXPECT_EQ(dlg.m_edit.GetDlgCtrlID(), 132);
    char text[16];
    GetDlgItemTextA(dlg.m_hWnd, 132, text, sizeof text);
    EXPECT_STREQ(text, "5");  // OnInitDialog exchanged the variables into the controls
    int before = dlg.m_edit.changes;
    SetDlgItemTextA(dlg.m_hWnd, 132, "7");
    SetDlgItemTextA(dlg.m_hWnd, 131, "x");
    EXPECT_EQ(dlg.m_edit.changes, before + 1);  // the reflection ate it ...
    EXPECT_EQ(dlg.parentChanges132, 0);         // ... before the dialog's own entry
    EXPECT_EQ(dlg.parentChanges131, 1);         // a control without one: the dialog's entry
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_number, 7);

    dlg.ShowWindow(SW_SHOW);
    paintNow();
    EXPECT_EQ(dlg.staticColour, 6u);  // the label (not a framework window) asked as a static
    EXPECT_EQ(dlg.colourFor, &dlg.m_edit);
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.m_edit.m_hWnd, nullptr);
}

TEST(FrameworkDialog, ExchangeRefusesTextThatIsNoNumber)
{
    ViewsDialog dlg;
    ASSERT_TRUE(dlg.Create(303));
    dlg.ShowWindow(SW_SHOW);
    SetDlgItemTextA(dlg.m_hWnd, 132, "4x");
    // The complaint is a message box; Enter answers it.
    std::atomic<bool> shown{false};
    std::thread answer([&] {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        HWND box = nullptr;
        while (!(box = FindWindowA(nullptr, "MvlScope")) || !IsWindowVisible(box)) {
            if (std::chrono::steady_clock::now() > until) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        shown = true;
        while (!win32::allQueuesIdle()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        win32::injectKey(VK_RETURN, true);
        win32::injectKey(VK_RETURN, false);
    });
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    answer.join();
    EXPECT_TRUE(shown.load());
    EXPECT_EQ(dlg.m_number, 5);  // unchanged
    EXPECT_EQ(GetFocus(), dlg.m_edit.m_hWnd);  // pointed at the faulty control
    dlg.DestroyWindow();
}

}  // namespace
