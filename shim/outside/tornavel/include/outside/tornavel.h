// The message-box library: a box of the text and caption, its buttons and icon
// from style as for MessageBox; returns when it is closed, with the button's id.
#pragma once

#include "base/types.h"
#include "user/window.h"

int Tornavel(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
