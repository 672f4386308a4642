// The clipboard, one for every program of the runtime: its formats are files in the
// runtime folder's "clipboard/", and whoever opens it holds that folder's lock until
// it closes it. CF_TEXT, CF_BITMAP and CF_DIB only; a bitmap is kept as a 24-bit DIB,
// so CF_DIB is offered for CF_BITMAP and the other way round. With a display
// (DISPLAY set) CF_TEXT also goes to the X clipboard, through xclip.
#pragma once

#include "base/types.h"

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_DIB 8

// FALSE (ERROR_ACCESS_DENIED) while another program or thread has it open.
BOOL OpenClipboard(HWND newOwner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// CF_TEXT or CF_BITMAP. The clipboard takes the data: the bitmap is deleted, the
// text's block freed, when this program next empties the clipboard.
HANDLE SetClipboardData(UINT format, HANDLE mem);
// The clipboard's handle (not the caller's to free), valid until CloseClipboard; null
// when the format is not there.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
