// The window layer's link to the menus (controls/): a top-level window may carry a
// menu bar in its non-client area, between the caption and the client area. The
// window layer keeps which menu a window has and the bar's height; the menus module
// lays the bar out, draws it and runs the menu loop, and installs itself when it loads.
#pragma once

#include <string>
#include <vector>

#include "user/window.h"

#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212

#define HTMENU 5
#define SC_KEYMENU 0xF100

namespace win32 {

class MenuHost {
public:
    virtual ~MenuHost() = default;
    virtual bool isMenu(HMENU menu) = 0;
    // The height of hMenu's bar laid out across width pixels (0 for no menu).
    virtual int barHeight(HMENU menu, int width) = 0;
    // Draws the bar of hWnd's menu into dc, whose origin is the bar's top-left.
    virtual void paintBar(HWND hWnd, HMENU menu, HDC dc, int width, int height) = 0;
    // The window's menu loop, on the window's thread: started by a press at a screen
    // point of the bar (mouse true), or from the keyboard with an access character
    // (0: the bar's first item, no pop-up open).
    virtual void trackBar(HWND hWnd, HMENU menu, POINT screen, bool mouse, UINT ch) = 0;
    // For the test socket: the bars of these windows and every pop-up on screen,
    // a line each with their items (id, text, state, screen rectangle).
    virtual std::string describe(const std::vector<HWND>& windows) = 0;
};

void setMenuHost(MenuHost* host);
// The installed menus module, or null.
MenuHost* installedMenuHost();

// A top-level window made with a menu (CreateWindowEx's hMenu) shows it from the start.
// The menu of a top-level window (null detaches); false for a child window or no
// window. The client area shrinks or grows by the bar (WM_SIZE when it changes).
bool attachMenu(HWND hWnd, HMENU menu);
HMENU windowMenu(HWND hWnd);
// The bar is laid out and drawn again (its menu changed).
void menuBarChanged(HWND hWnd);
// The bar's rectangle on the screen; false when the window shows no bar.
bool menuBarRect(HWND hWnd, RECT& screen);

}  // namespace win32
