// The self-painted push button of the enumeration buttons (the toggle and the
// select button): its place from a row of the layout table, its face, label,
// icon and focus frame. Header code, compiled into each module that draws it.
#pragma once

#include "mfc/gdi.h"
#include "ui_style.h"

namespace buttonface {

// One size variant, in character units.
struct Layout {
    double width, xMargin, topMargin, height;
};

// The standard button of the enumeration lists.
inline Layout standard()
{
    return {GetCvxEnumListButtonWidth(), GetCvxEnumListButtonXMargin(), GetCvxEnumListButtonTopMargin(),
            GetCvxEnumListButtonHeight()};
}

inline long px(double units) { return static_cast<long>(units * GetBaseUnits()); }

// Centred across the bounds; the top below extra pixels (the caption's height,
// or none); topAtTwo puts the top 2 pixels below the bounds' top instead.
inline CRect place(const CRect& bounds, const Layout& k, long extra, bool topAtTwo)
{
    const long x0 = static_cast<long>((bounds.Width() - px(2 * k.xMargin + k.width)) / 2.0 + bounds.left);
    CRect r;
    r.left = x0 + px(k.xMargin);
    r.right = x0 + px(k.xMargin + k.width);
    r.top = topAtTwo ? bounds.top + 2 : bounds.top + px(k.topMargin) + extra;
    r.bottom = r.top + px(k.height);
    return r;
}

inline void line(CDC& dc, COLORREF c, std::initializer_list<POINT> points)
{
    CPen pen(PS_SOLID, 1, c);
    CPen* old = dc.SelectObject(&pen);
    bool first = true;
    for (POINT p : points) {
        if (first) dc.MoveTo(p.x, p.y);
        else dc.LineTo(p.x, p.y);
        first = false;
    }
    dc.SelectObject(old);
}

inline void face(CDC& dc, const CRect& b, bool pressed)
{
    if (pressed) {
        dc.FillSolidRect(&b, GetCvxButtonFaceDepressedColor());
        line(dc, GetCvxButtonLeftTopInsetDepressedColor(), {{b.left + 1, b.top + 1}, {b.right, b.top + 1}});
        line(dc, GetCvxButtonLeftTopInsetDepressedColor(), {{b.left + 1, b.top + 1}, {b.left + 1, b.bottom}});
        dc.Draw3dRect(b.left, b.top, b.Width(), b.Height(), GetCvxButtonLeftTopDepressedColor(),
                      GetCvxButtonRightBottomDepressedColor());
    } else {
        dc.FillSolidRect(&b, GetCvxButtonFaceUndepressedColor());
        line(dc, RGB(154, 154, 154), {{b.left, b.bottom - 2}, {b.right - 2, b.bottom - 2}, {b.right - 2, b.top}});
        dc.Draw3dRect(b.left, b.top, b.Width(), b.Height(), GetCvxButtonLeftTopUndepressedColor(),
                      GetCvxButtonRightBottomUndepressedColor());
    }
}

// The label in black over its grey shadow, bottom-centred at centre, clipped to the face.
inline void label(CDC& dc, const CRect& b, long centre, const CString& text)
{
    const int saved = dc.SaveDC();
    ::IntersectClipRect(dc.m_hDC, b.left + 1, b.top + 1, b.right - 1, b.bottom - 1);
    dc.SetTextAlign(TA_BOTTOM | TA_CENTER);
    const long y = b.bottom - (b.Height() - GetCharHeight()) / 2;
    dc.SetTextColor(RGB(154, 154, 154));
    dc.TextOut(static_cast<int>(centre + 1), static_cast<int>(y + 1), text);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(static_cast<int>(centre), static_cast<int>(y), text);
    dc.RestoreDC(saved);
}

// Icon id (released) or id + 1 (pressed) of the module, 32 by 32, centred and
// clipped to the face; false when the module has no such icon.
inline bool icon(CDC& dc, const CRect& b, HINSTANCE module, long id, bool pressed)
{
    if (id == 0) return false;
    HICON h = ::LoadIconA(module, MAKEINTRESOURCEA(id + (pressed ? 1 : 0)));
    if (!h) return false;
    const int saved = dc.SaveDC();
    ::IntersectClipRect(dc.m_hDC, b.left + 1, b.top + 2, b.right - 1, b.bottom - 4);
    ::DrawIcon(dc.m_hDC, b.left + (b.Width() - 32) / 2, b.top + (b.Height() - 32) / 2, h);
    dc.RestoreDC(saved);
    ::DestroyIcon(h);
    return true;
}

inline void focusFrame(CDC& dc, const CRect& b)
{
    line(dc, GetCvxFocusColor(),
         {{b.left - 2, b.top - 2}, {b.right, b.top - 2}, {b.right, b.bottom}, {b.left - 2, b.bottom}, {b.left - 2, b.top - 3}});
}

}  // namespace buttonface
