// Drawing: device contexts on windows, the screen and memory bitmaps, pens,
// brushes, fonts and bitmaps. Lines, rectangles and pixels go through the
// platform's own 1-pixel rasteriser; text is drawn by cairo without antialiasing.
//
// Pixel rules: a line leaves out its end point (Bresenham); a rectangle holds its
// left and top edges, not its right and bottom ones. A pen wider than one pixel
// draws every pixel of the 1-pixel path as a square of its width whose top-left
// corner is width / 2 up and left of that pixel; Rectangle's outline is the path
// (left, top) - (right - 1, top) - (right - 1, bottom - 1) - (left, bottom - 1), so
// a frame of width w reaches w / 2 pixels outside the rectangle.
//
// Styled pens (PS_DASH .. PS_DASHDOTDOT) are 1 pixel wide; their pattern (on and
// off runs in pixels: dash 18/6, dot 3/3, dash-dot 9/6/3/6, dash-dot-dot
// 9/3/3/3/3/3) starts at MoveToEx and at the first point of a Polyline, Polygon or
// Rectangle and runs on across segments and LineTo calls. Off pixels take the
// background colour in OPAQUE mode and are left alone in TRANSPARENT mode.
//
// Polygons and polygon regions hold the pixels whose centre (x + 0.5, y + 0.5) lies
// inside by the fill mode; a centre on a left or top edge is inside, on a right or
// bottom edge outside. An ellipse holds the pixels whose centre lies inside or on
// the ellipse that fits its rectangle; its outline (the pen) is those pixels with a
// horizontal or vertical neighbour outside. A rounded rectangle is its rectangle
// with each corner cut to the quarter of an ellipse of the given width and height.
//
// Coordinates: the mapping mode is MM_TEXT; device = logical - window origin +
// viewport origin. Clip regions are in device units.
#pragma once

#include "base/geometry.h"

using HDC = struct HDC__*;
using HGDIOBJ = void*;
using HPEN = struct HPEN__*;
using HBRUSH = struct HBRUSH__*;
using HFONT = struct HFONT__*;
using HBITMAP = struct HBITMAP__*;
using HRGN = struct HRGN__*;
using HPALETTE = struct HPALETTE__*;

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};

#define LF_FACESIZE 32
struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};
using LOGFONT = LOGFONTA;
using LPLOGFONTA = LOGFONTA*;

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
using TEXTMETRIC = TEXTMETRICA;
using LPTEXTMETRICA = TEXTMETRICA*;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define BS_SOLID 0
#define BS_NULL 1

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_PALETTE 15
#define DEFAULT_GUI_FONT 17

#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

// The only raster operations: any other is refused (ERROR_NOT_SUPPORTED).
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u

#define ALTERNATE 1
#define WINDING 2

#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR

#define MM_TEXT 1
#define GDI_ERROR 0xFFFFFFFFu

#define CLR_INVALID 0xFFFFFFFFu

#define TRANSPARENT 1
#define OPAQUE 2

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_TOP 0x0000
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_SINGLELINE 0x0020
#define DT_NOCLIP 0x0100
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define NONANTIALIASED_QUALITY 3
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_SWISS 0x20
#define FF_MODERN 0x30

#define TECHNOLOGY 2
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define RC_PALETTE 0x0100

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // positive: rows bottom-up
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
using LPBITMAPINFO = BITMAPINFO*;

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

#define BI_RGB 0
#define DIB_RGB_COLORS 0

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};

// Stock objects are never deleted (DeleteObject answers TRUE and keeps them).
HGDIOBJ GetStockObject(int i);
// An object selected into a DC stays usable there until it is replaced, even when
// its handle is deleted meanwhile; the handle itself is gone at once.
BOOL DeleteObject(HGDIOBJ ho);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
DWORD GetObjectType(HGDIOBJ h);
int GetObjectA(HANDLE h, int c, LPVOID pv);

HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* plpen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush);
HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName);
HFONT CreateFontIndirectA(const LOGFONTA* lplf);
// A memory DC's bitmap gives its own kind (a fresh memory DC has a one-bit one);
// a window or screen DC gives colour of the screen's depth (GetDeviceCaps BITSPIXEL).
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// 32 bits a pixel (rows top-down, each pixel 0x00RRGGBB) or 1 (rows top-down,
// padded to 16 bits, the high bit leftmost, 1 white). Copies between a one-bit and
// a colour bitmap: to one bit, the source DC's background colour becomes 1 and
// every other colour 0; to colour, 0 takes the destination DC's text colour and 1
// its background colour.
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const VOID* lpBits);
// 24 or 32 bits a pixel, or 8 with its colour table. The bits are a copy that the
// drawing calls bring up to date at GdiFlush and when the section leaves a DC; what
// is written into them is taken when the section is selected into a DC.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, VOID** ppvBits, HANDLE hSection,
                         DWORD offset);
BOOL GdiFlush();
// Rows of 1, 8 (through the fixed 256-colour table, which GetDIBits writes as the
// colour table), 16 (5-5-5), 24 or 32 bits; lpvBits null only completes the header.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage);
int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const VOID* lpBits, const BITMAPINFO* lpbmi,
              UINT ColorUse);

HPALETTE CreatePalette(const LOGPALETTE* plpal);
// The fixed 256-colour table.
HPALETTE CreateHalftonePalette(HDC hdc);
// The screen has no palette: a selected palette changes no drawing, and realising
// it maps no entry (0).
HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
UINT RealizePalette(HDC hdc);

HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
HRGN CreateRectRgnIndirect(const RECT* lprect);
HRGN CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode);
BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);
BOOL PtInRegion(HRGN hrgn, int x, int y);
int GetRgnBox(HRGN hrgn, LPRECT lprc);
// A copy of the region becomes the clip (null: none); the window's own clip stays.
int SelectClipRgn(HDC hdc, HRGN hrgn);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
// Logical units.
int GetClipBox(HDC hdc, LPRECT lprect);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);

HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// Keeps objects, colours, modes, position, origins, clip and fill mode.
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int nSavedDC);
int SetMapMode(HDC hdc, int iMode);
int GetMapMode(HDC hdc);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppoint);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppoint);
BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c);
BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c);
int GetDeviceCaps(HDC hdc, int index);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* apt, int cpt);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Polygon(HDC hdc, const POINT* apt, int cpt);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
// A one-bit or palette surface answers its nearest colour.
COLORREF GetPixel(HDC hdc, int x, int y);
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
// Nearest pixel; sizes must be positive.
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop);

COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c,
                 const INT* lpDx);
// One line; DT_CALCRECT only measures (the rectangle's right and bottom grow or
// shrink to the text). Unless DT_NOPREFIX, "&x" shows x underlined and "&&" one
// "&"; DT_HIDEPREFIX leaves the underline out, DT_PREFIXONLY draws only it.
int DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format);
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm);
int GetTextFaceA(HDC hdc, int c, LPSTR lpName);

#define CreateFont CreateFontA
#define CreateFontIndirect CreateFontIndirectA
#define GetObject GetObjectA
#define TextOut TextOutA
#define ExtTextOut ExtTextOutA
#define DrawText DrawTextA
#define GetTextExtentPoint32 GetTextExtentPoint32A
#define GetTextMetrics GetTextMetricsA
#define GetTextFace GetTextFaceA

#include <string>

namespace win32 {
// A control text's mnemonic prefixes taken out: "&x" is x, to be underlined (the
// first one only), "&&" one "&", a last lone "&" nothing.
struct PrefixedText {
    std::string text;
    int underline = -1;  // index in text, -1: none
};
PrefixedText stripPrefix(const char* s, int n);
// The underline under text[index] for text drawn with its top-left at (x, y), in
// the text colour; nothing outside clip when given (logical coordinates).
void drawPrefixUnderline(HDC dc, int x, int y, const std::string& text, int index, const RECT* clip = nullptr);
// The width of the text in the DC's font from the face's own (unhinted) advance
// widths; -1 for a bad DC. Screen text is hinted narrower than that.
int designTextWidth(HDC dc, const char* s, int n);
}  // namespace win32
