// A program for the dialog screen tests: runs the framework's test dialog (300)
// modal and writes what it returned and what data exchange gave:
// "result <n> text=<...> radio=<n> check=<n> combo=<...>". "ready" comes first, and
// "key <vk> down|up" for each key message the dialog's thread takes from its queue.
// With "layout" it shows the layout dialog instead (see layout()).
// Last, from an exit handler made after the dialog was shown (as a library's would
// be), "display at exit running|stopped": whether the display thread still ran then.
#include <cstdio>
#include <cstdlib>
#include <string>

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

// The layout fixture's control: its text drawn on a memory bitmap as wide as the
// text, of which only the left half is copied onto the window.
HGDIOBJ gMemFont = nullptr;

LRESULT CALLBACK memTextProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_SETFONT) {
        gMemFont = reinterpret_cast<HGDIOBJ>(w);
        return 0;
    }
    if (m == WM_GETFONT) return reinterpret_cast<LRESULT>(gMemFont);
    if (m != WM_PAINT) return DefWindowProcA(h, m, w, l);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    char text[64];
    int n = GetWindowTextA(h, text, sizeof text);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ oldFont = SelectObject(mem, gMemFont);
    SIZE size{};
    GetTextExtentPoint32A(mem, text, n, &size);
    HBITMAP bm = CreateCompatibleBitmap(dc, size.cx, size.cy);
    HGDIOBJ oldBm = SelectObject(mem, bm);
    RECT all{0, 0, size.cx, size.cy};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(mem, TRANSPARENT);
    TextOutA(mem, 0, 0, text, n);
    BitBlt(dc, 0, 0, size.cx / 2, size.cy, mem, 0, 0, SRCCOPY);
    SelectObject(mem, oldBm);
    SelectObject(mem, oldFont);
    DeleteObject(bm);
    DeleteDC(mem);
    EndPaint(h, &ps);
    return 0;
}

// "layout": the layout dialog (306) modeless; for each of its texts the widths of
// its prefixes in the control's font, measured by the program: "extent ID W1 ... Wn".
int layout()
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = memTextProc;
    wc.lpszClassName = "MemText";
    RegisterClassA(&wc);
    HWND dlg = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(306), nullptr, nullptr, 0);
    if (!dlg) return 1;
    for (int id : {130, 131, 132, 133}) {
        HWND c = GetDlgItem(dlg, id);
        char text[64];
        int n = GetWindowTextA(c, text, sizeof text);
        HDC dc = GetDC(c);
        HFONT font = reinterpret_cast<HFONT>(SendMessageA(c, WM_GETFONT, 0, 0));
        HGDIOBJ old = SelectObject(dc, font);
        std::printf("extent %d", id);
        for (int i = 1; i <= n; ++i) {
            SIZE s{};
            GetTextExtentPoint32A(dc, text, i, &s);
            std::printf(" %d", static_cast<int>(s.cx));
        }
        std::printf("\n");
        SelectObject(dc, old);
        ReleaseDC(c, dc);
    }
    ShowWindow(dlg, SW_SHOW);
    std::printf("ready\n");
    std::fflush(stdout);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "layout") return layout();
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
