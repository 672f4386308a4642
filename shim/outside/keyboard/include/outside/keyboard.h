// The on-screen keyboard library.
#pragma once

#include "mfc/string.h"
#include "mfc/wnd.h"

// Edits a copy of text under title, the caret or selection from selection (start
// in the low 16 bits, end in the high 16 bits). 1: accepted, text then holds the
// edited text; any other result leaves text as it was.
UINT ShowKeyBoard(CWnd* parent, CString title, CString& text, DWORD selection);
// Closes an open keyboard (its call then returns IDCANCEL); nothing otherwise.
void EndKeyBoardDlg();
