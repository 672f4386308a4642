#include "StatusLine.h"

namespace {
CString s_last;
}

// Until the status line is drawn the text is kept for its first paint.
void CStatusLineWnd::ShowMessage(const CString& text, int) { s_last = text; }
CString CStatusLineWnd::LastMessage() { return s_last; }
