// A program for the dialog screen tests: runs the framework's test dialog (300)
// modal and writes what it returned and what data exchange gave:
// "result <n> text=<...> radio=<n> check=<n> combo=<...>". "ready" comes first, and
// "key <vk> down|up" for each key message the dialog's thread takes from its queue.
// Last, from an exit handler made after the dialog was shown (as a library's would
// be), "display at exit running|stopped": whether the display thread still ran then.
#include <cstdio>
#include <cstdlib>

#include "display/display.h"
#include "mfc/dialog.h"

namespace {

class TestDialog : public CDialog {
public:
    TestDialog() : CDialog(300) {}
    CString m_text = "old";
    int m_radio = 2;
    int m_check = 0;
    CString m_combo = "C";

protected:
    BOOL OnInitDialog() override
    {
        CComboBox combo;
        combo.SubclassDlgItem(106, this);
        for (const char* s : {"C", "A", "B"}) combo.AddString(s);
        combo.UnsubclassWindow();
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, 101, m_text);
        DDX_Radio(pDX, 102, m_radio);
        DDX_Check(pDX, 105, m_check);
        DDX_CBString(pDX, 106, m_combo);
    }
};

LRESULT CALLBACK keyHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        std::printf("key %d %s\n", static_cast<int>(wParam), (lParam & 0x80000000) ? "up" : "down");
        std::fflush(stdout);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void atExit()
{
    std::printf("display at exit %s\n", win32::display::onScreen() ? "running" : "stopped");
    std::fflush(stdout);
}

}  // namespace

int main()
{
    SetWindowsHookExA(WH_KEYBOARD, keyHook, nullptr, GetCurrentThreadId());
    std::printf("ready\n");
    std::fflush(stdout);
    TestDialog dlg;
    INT_PTR r = dlg.DoModal();
    std::printf("result %d text=%s radio=%d check=%d combo=%s\n", static_cast<int>(r), static_cast<LPCSTR>(dlg.m_text),
                dlg.m_radio, dlg.m_check, static_cast<LPCSTR>(dlg.m_combo));
    std::fflush(stdout);
    std::atexit(atExit);
    return 0;
}
