// The status line: the one way to show a short text to the user.
#pragma once

#include "mfc/string.h"

class CStatusLineWnd {
public:
    static void ShowMessage(const CString& text, int seconds);
    // The text shown last (empty when none), for whoever must know what the user saw.
    static CString LastMessage();
};
