// Pictures from a module's resources: bitmaps compiled from PNG files by
// tools/rescomp. hInstance null: the program itself.
#pragma once

#include "gdi/gdi.h"
#include "kernel/resource.h"

#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)

using HICON = struct HICON__*;

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

// The system's warning sign, for a null module with no icon of that id.
#define IDI_WARNING MAKEINTRESOURCEA(32515)
#define IDI_EXCLAMATION IDI_WARNING
#define DI_NORMAL 0x0003

#define LR_DEFAULTCOLOR 0x0000
#define LR_LOADFROMFILE 0x0010
#define LR_DEFAULTSIZE 0x0040
#define LR_CREATEDIBSECTION 0x2000
#define LR_SHARED 0x8000

// A bitmap of the resource's own size; null (ERROR_RESOURCE_NAME_NOT_FOUND) when
// the module has none of that name.
HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);
// IMAGE_BITMAP (a DIB section is the same 32-bit bitmap here) or IMAGE_ICON; cx and
// cy other than 0 must be the picture's size. Files (LR_LOADFROMFILE) are not read.
HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad);

// An icon compiled from a PNG file: its pixels and its mask (transparent where the
// PNG's alpha is below half, or where it had the colour rescomp was told to leave
// out). Null (ERROR_RESOURCE_NAME_NOT_FOUND) when the module has none of that name.
HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
// Draws the icon's opaque pixels with their top-left corner at (x, y).
BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon);
// The same, stretched to cx x cy (0: the icon's own size); the step, brush and
// flags are not used here (icons are single pictures, drawn as with DI_NORMAL).
BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                HBRUSH hbrFlickerFreeDraw, UINT diFlags);
BOOL DestroyIcon(HICON hIcon);

#define LoadIcon LoadIconA
#define LoadBitmap LoadBitmapA

namespace win32 {

// The icon's size; false for no icon.
bool iconSize(HICON hIcon, SIZE& size);

}  // namespace win32
#define LoadImage LoadImageA
