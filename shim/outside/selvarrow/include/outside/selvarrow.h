// The image library: bitmaps into packed device-independent bitmaps (a
// BITMAPINFOHEADER and 24-bit rows, bottom-up, in global memory) and those into
// BMP and JPEG files. The caller frees the memory with GlobalFree.
#pragma once

#include "gdi/gdi.h"
#include "kernel/global_memory.h"
#include "mfc/string.h"

// Null when bitmap is no bitmap. palette is not needed (24-bit rows) and may be null.
HGLOBAL BitmapToDIB(HBITMAP bitmap, HPALETTE palette);
// Nonzero when the BMP file was written.
BOOL SaveDIB(HGLOBAL dib, LPCSTR path);
// Nonzero when the JPEG file was written at quality 0..100; otherwise error says why
// and no file is made.
BOOL JpegFromDib(HGLOBAL dib, int quality, CString path, CString& error);
