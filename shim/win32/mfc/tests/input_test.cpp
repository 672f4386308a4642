// Message-map entries of mouse, wheel, keys, focus and cursor, fed by injected input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfc/wnd.h"

namespace {

class CPad : public CWnd {
public:
    std::vector<std::string> seen;

protected:
    void OnLButtonDown(UINT flags, CPoint p) { seen.push_back("down " + std::to_string(flags) + " " + at(p)); }
    void OnLButtonDblClk(UINT, CPoint p) { seen.push_back("dbl " + at(p)); }
    void OnMouseMove(UINT, CPoint p) { seen.push_back("move " + at(p)); }
    BOOL OnMouseWheel(UINT flags, short delta, CPoint p)
    {
        seen.push_back("wheel " + std::to_string(flags) + " " + std::to_string(delta) + " " + at(p));
        return TRUE;
    }
    void OnKeyDown(UINT ch, UINT rep, UINT) { seen.push_back("key " + std::to_string(ch) + " " + std::to_string(rep)); }
    void OnChar(UINT ch, UINT, UINT) { seen.push_back(std::string("char ") + static_cast<char>(ch)); }
    void OnSetFocus(CWnd* old) { seen.push_back(old == nullptr ? "setfocus none" : "setfocus from known"); }
    void OnKillFocus(CWnd*) { seen.push_back("killfocus"); }
    BOOL OnSetCursor(CWnd* w, UINT hit, UINT msg)
    {
        seen.push_back("cursor " + std::string(w == this ? "self " : "other ") + std::to_string(hit) + " "
                       + std::to_string(msg));
        return TRUE;
    }
    static std::string at(CPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPad, CWnd)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

void drain()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

TEST(MfcInput, HandlersGetTheirDecodedArguments)
{
    CPad pad;
    ASSERT_TRUE(pad.CreateEx(0, nullptr, "pad", WS_POPUP | WS_VISIBLE, 50, 40, 100, 80, nullptr, nullptr));
    drain();
    EXPECT_EQ(nullptr, pad.SetFocus());
    EXPECT_EQ(&pad, CWnd::GetFocus());
    win32::injectMouseMove(POINT{52, 41});
    win32::injectKey(VK_CONTROL, true);
    win32::injectMouseWheel(WHEEL_DELTA, POINT{60, 45});
    win32::injectKey(VK_CONTROL, false);
    win32::injectKey('Q', true);
    win32::injectKey('Q', false);
    drain();
    std::vector<std::string> want = {"setfocus none", "cursor self 1 512", "move 2,1", "key 17 1", "wheel 8 120 60,45",
                                     "key 81 1", "char q"};
    EXPECT_EQ(want, pad.seen);

    {
        CWaitCursor wait;
        EXPECT_EQ(::LoadCursorA(nullptr, IDC_WAIT), ::GetCursor());
    }
    EXPECT_NE(::LoadCursorA(nullptr, IDC_WAIT), ::GetCursor());
    pad.DestroyWindow();
    EXPECT_EQ(nullptr, CWnd::GetFocus());
}

}  // namespace
