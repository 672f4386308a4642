// The status line: the one way to show a short text to the user, and its window
// across the top of the graticule (its readouts come with their own work; until
// then it shows its ground colour and keeps the last text).
#pragma once

#include "mfc/string.h"
#include "mfc/wnd.h"

class CStatusLineWnd : public CWnd {
public:
    static void ShowMessage(const CString& text, int seconds);
    // The text shown last (empty when none), for whoever must know what the user saw.
    static CString LastMessage();

    // The window in the view: (0, 0), 524 x 14 on the design grid, no id.
    BOOL Create(CWnd* view);
    // Set by the view after it starts the one-second timer; killed with the window.
    UINT_PTR timerId = 0;

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()
};

// The status line's ground colour.
constexpr COLORREF kStatusLineGround = RGB(39, 78, 117);
