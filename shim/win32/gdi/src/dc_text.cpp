// The DC's text calls: alignment, background and clipping around drawText.
#include <algorithm>
#include <cstring>

#include "base/errors.h"
#include "base/last_error.h"
#include "gdi/text_record.h"
#include "gdi_internal.h"

using namespace win32;
using namespace win32::gdi;

namespace {

// A negative count means the string ends at its NUL. A count of zero or more is taken as given, so
// the string then needs no terminator.
int lengthOf(LPCSTR s, int c)
{
    return c < 0 ? static_cast<int>(std::strlen(s)) : c;
}

// The DC's clip in surface pixels, cut to bounds (logical) when given.
std::vector<RECT> clipOf(Dc& dc, const RECT* bounds)
{
    // clipAll stands for the whole surface; otherwise the DC's own rectangles are used, which are
    // already in surface pixels.
    std::vector<RECT> clip = dc.clipAll ? std::vector<RECT>{RECT{0, 0, dc.surface->width, dc.surface->height}} : dc.clip;
    if (bounds != nullptr) {
        RECT b = *bounds;
        // With an offset of (10, 5), logical bounds of {0, 0, 50, 20} become {10, 5, 60, 25}, the
        // units the clip list uses.
        OffsetRect(&b, dc.offset().x, dc.offset().y);
        std::vector<RECT> cut;
        for (auto& c : clip) {
            RECT r;
            // Pieces with no overlap are dropped, so the result can be an empty list, and then
            // nothing is painted.
            if (IntersectRect(&r, &c, &b))
                cut.push_back(r);
        }
        clip.swap(cut);
    }
    return clip;
}

// Paints r, in surface pixels, once through each clip rectangle. It writes the rows directly and
// takes no lock, so the caller must hold the surface's lock.
void fillClipped(Surface& s, const std::vector<RECT>& clip, RECT r, COLORREF color)
{
    std::uint32_t px = toPixel(color);
    for (auto& c : clip) {
        RECT i;
        if (!IntersectRect(&i, &c, &r))
            continue;
        for (int y = std::max<int>(i.top, 0); y < std::min<int>(i.bottom, s.height); ++y)
            std::fill(s.row(y) + std::max<int>(i.left, 0), s.row(y) + std::min<int>(i.right, s.width), px);
    }
}

}  // namespace

// Turns the reference point into a top left corner, records the output if recording is on, then
// fills and draws under the surface's lock. The last argument is unnamed and has no effect on
// spacing.
BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c, const INT*)
{
    auto dc = lookupDc(hdc);
    if (!dc || !dc->surface) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A null string is accepted with a count of zero, which lets a caller use ETO_OPAQUE just to
    // fill a rectangle.
    if (lpString == nullptr && c != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int n = static_cast<int>(c);
    Font& font = *dc->st.font;
    TextExtent ext = n > 0 ? measureText(font, lpString, n) : TextExtent{0, 0};
    TEXTMETRICA tm;
    fontMetrics(font, tm);
    UINT align = dc->st.textAlign;
    // In this mode the caller's x and y are ignored and the DC's current position is used.
    if (align & TA_UPDATECP) {
        x = dc->st.pos.x;
        y = dc->st.pos.y;
    }
    int left = x;
    // TA_CENTER contains the TA_RIGHT bit, so it must be compared whole and tested first. With x =
    // 100 and a width of 40, left is 80 when centred and 60 when right-aligned.
    if ((align & TA_CENTER) == TA_CENTER)
        left = x - ext.width / 2;
    else if (align & TA_RIGHT)
        left = x - ext.width;
    int top = y;
    // TA_BASELINE likewise contains the TA_BOTTOM bit, so the order of these tests matters too.
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = y - tm.tmAscent;
    else if (align & TA_BOTTOM)
        top = y - tm.tmHeight;
    // Left-aligned text moves the position right by its width and right-aligned text moves it
    // left, so that successive calls join up. The vertical position stays.
    if (align & TA_UPDATECP)
        dc->st.pos.x = (align & TA_RIGHT) && (align & TA_CENTER) != TA_CENTER ? x - ext.width : x + ext.width;

    if (textRecording() && (options & ETO_OPAQUE) && lprect != nullptr) {
        RECT r = *lprect;
        OffsetRect(&r, dc->offset().x, dc->offset().y);
        recordFill(*dc, r);
    }
    // The start point is passed in surface pixels, but the clip rectangle is still in logical
    // units.
    if (n > 0 && textRecording())
        recordText(*dc, (options & ETO_CLIPPED) && lprect != nullptr ? lprect : nullptr, left + dc->offset().x,
                   top + dc->offset().y, lpString, n);
    Surface& s = *dc->surface;
    std::lock_guard lock(s.lock);
    std::vector<RECT> clip = clipOf(*dc, (options & ETO_CLIPPED) && lprect != nullptr ? lprect : nullptr);
    // This fill needs only the DC's clip, because cutting by lprect would not change a fill of
    // lprect itself.
    if ((options & ETO_OPAQUE) && lprect != nullptr) {
        RECT r = *lprect;
        OffsetRect(&r, dc->offset().x, dc->offset().y);
        fillClipped(s, clipOf(*dc, nullptr), r, dc->st.bkColor);
    }
    // The exit comes after the fill, so an empty string still paints its opaque rectangle.
    if (n == 0)
        return TRUE;
    int sx = left + dc->offset().x;
    int sy = top + dc->offset().y;
    // The background mode is separate from ETO_OPAQUE: it fills just the text's own cell, and must
    // do so before the glyphs are drawn over it.
    if (dc->st.bkMode == OPAQUE)
        fillClipped(s, clip, RECT{sx, sy, sx + ext.width, sy + ext.height}, dc->st.bkColor);
    if (dc->page)
        pageText(*dc, clip, font, sx, sy, lpString, n, dc->st.textColor);
    else
        drawText(s, clip, font, sx, sy, lpString, n, dc->st.textColor);
    return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c)
{
    // The count must be checked while it is signed, since the cast below would turn -1 into a huge
    // length.
    if (c < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOutA(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return FALSE;
    if (psizl == nullptr || c < 0 || (lpString == nullptr && c > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // An empty string succeeds with a height of zero as well as a width of zero.
    if (c == 0) {
        *psizl = SIZE{0, 0};
        return TRUE;
    }
    TextExtent e = measureText(*dc->st.font, lpString, c);
    *psizl = SIZE{e.width, e.height};
    return TRUE;
}

// Returns -1 for a bad DC or bad arguments, so that failure differs from the 0 of an empty string.
int win32::designTextWidth(HDC hdc, const char* s, int n)
{
    auto dc = lookupDc(hdc);
    if (!dc || n < 0 || (s == nullptr && n > 0))
        return -1;
    return n > 0 ? designWidth(*dc->st.font, s, n) : 0;
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return FALSE;
    if (lptm == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    fontMetrics(*dc->st.font, *lptm);
    return TRUE;
}

int GetTextFaceA(HDC hdc, int c, LPSTR lpName)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return 0;
    const char* name = dc->st.font->lf.lfFaceName;
    int len = static_cast<int>(std::strlen(name));
    // A null buffer asks for the size needed, terminator included. For a five-letter name that is
    // 6, while a copy into a large enough buffer returns 5.
    if (lpName == nullptr)
        return len + 1;
    // Without this check c - 1 could be negative and reach memcpy as an enormous size.
    if (c <= 0)
        return 0;
    int k = std::min(len, c - 1);
    std::memcpy(lpName, name, k);
    lpName[k] = 0;
    return k;
}

// Removes prefix marks and notes which character the first single one marked. "&Save && Exit"
// gives "Save & Exit" with underline 0; a lone mark at the end is dropped.
win32::PrefixedText win32::stripPrefix(const char* s, int n)
{
    PrefixedText p;
    for (int k = 0; k < n; ++k) {
        if (s[k] == '&') {
            if (++k >= n)
                break;
            // The index counts characters already output, so it refers to the stripped text and
            // not to s.
            if (s[k] != '&' && p.underline < 0)
                p.underline = static_cast<int>(p.text.size());
        }
        p.text += s[k];
    }
    return p;
}

void win32::drawPrefixUnderline(HDC hdc, int x, int y, const std::string& text, int index, const RECT* clip)
{
    if (index < 0 || index >= static_cast<int>(text.size()))
        return;
    auto dc = lookupDc(hdc);
    if (!dc || !dc->surface)
        return;
    TEXTMETRICA tm;
    fontMetrics(*dc->st.font, tm);
    // The line spans the difference between two measured prefixes. If the text before the index is
    // 7 wide and the text through it 13, the line runs from x + 7 to x + 13, one pixel high.
    int before = index > 0 ? measureText(*dc->st.font, text.data(), index).width : 0;
    int through = measureText(*dc->st.font, text.data(), index + 1).width;
    RECT line{x + before, y + tm.tmAscent + 1, x + through, y + tm.tmAscent + 2};
    // The clip is logical, so it has to be applied before the line is shifted to surface pixels.
    if (clip != nullptr && !IntersectRect(&line, &line, clip))
        return;
    OffsetRect(&line, dc->offset().x, dc->offset().y);
    Surface& s = *dc->surface;
    std::lock_guard lock(s.lock);
    fillClipped(s, clipOf(*dc, nullptr), line, dc->st.textColor);
}

// Lays the whole string out as one line and returns the font's height, or 0 on failure.
// DT_SINGLELINE only enables the vertical placement flags.
int DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return 0;
    if (lpchText == nullptr || lprc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int n = lengthOf(lpchText, cchText);
    win32::PrefixedText shown;
    if (!(format & DT_NOPREFIX)) {
        shown = win32::stripPrefix(lpchText, n);
        if (format & DT_HIDEPREFIX)
            shown.underline = -1;
        // From here lpchText points into shown, which must stay unchanged until the drawing is
        // done.
        lpchText = shown.text.c_str();
        n = static_cast<int>(shown.text.size());
    }
    TEXTMETRICA tm;
    fontMetrics(*dc->st.font, tm);
    int width = n > 0 ? measureText(*dc->st.font, lpchText, n).width : 0;
    int height = tm.tmHeight;
    // Measuring only moves the right and bottom edges and draws nothing.
    if (format & DT_CALCRECT) {
        lprc->right = lprc->left + width;
        lprc->bottom = lprc->top + height;
        return height;
    }
    int x = lprc->left;
    if (format & DT_CENTER)
        x = (lprc->left + lprc->right - width) / 2;
    else if (format & DT_RIGHT)
        x = lprc->right - width;
    int y = lprc->top;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        y = (lprc->top + lprc->bottom - height) / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        y = lprc->bottom - height;
    UINT oldAlign = dc->st.textAlign;
    // x and y are already the top left corner, so the DC's alignment must not shift them again.
    // This also clears TA_UPDATECP, which would replace them with the current position.
    dc->st.textAlign = TA_LEFT | TA_TOP;
    BOOL ok = TRUE;
    // DT_PREFIXONLY leaves out the text and keeps the underline, unless DT_NOPREFIX says there are
    // no prefixes at all.
    if (!(format & DT_PREFIXONLY) || (format & DT_NOPREFIX))
        ok = ExtTextOutA(hdc, x, y, (format & DT_NOCLIP) ? 0 : ETO_CLIPPED, lprc, lpchText, static_cast<UINT>(n),
                         nullptr);
    dc->st.textAlign = oldAlign;
    if (ok && shown.underline >= 0)
        win32::drawPrefixUnderline(hdc, x, y, shown.text, shown.underline, (format & DT_NOCLIP) ? nullptr : lprc);
    return ok ? height : 0;
}
