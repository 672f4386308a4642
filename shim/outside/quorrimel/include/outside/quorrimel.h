// The numeric key pad library.
#pragma once

#include "mfc/string.h"
#include "mfc/wnd.h"

// The key pad's configuration: a word, three preset values, the minimum, the
// maximum and the presets' three labels (empty when not set).
struct Configs {
    LONG word = 0;
    CString preset1;
    CString preset2;
    CString preset3;
    CString minimum;
    CString maximum;
    CString label1;
    CString label2;
    CString label3;
};

// Edits a copy of text under prompt. 1: accepted, text then holds the entered
// text; any other result leaves text as it was. flags 0xFFFFFFFF puts the caret at
// the end; otherwise it is a selection (start low 16 bits, end high 16 bits).
UINT ShowQuorrimel(CWnd* parent, CString prompt, CString& text, DWORD flags, Configs configuration);
// Closes an open key pad (its call then returns IDCANCEL); nothing otherwise.
void EndQuorrimelDlg();
