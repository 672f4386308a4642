// The drawn-text record: a solid fill drawn after a text hides it only where it
// covers the whole of it.
#include <gtest/gtest.h>

#include <vector>

#include "gdi/gdi.h"
#include "gdi/text_record.h"

namespace {

using win32::gdi::textsOf;

struct Case {
    const char* what;
    RECT fill;         // relative to the text's extent
    bool byFillRect;   // else an opaque ExtTextOut (CDC::FillSolidRect)
    size_t left;       // texts still recorded
};

TEST(TextRecord, AFillHidesOnlyTheTextsItWhollyCovers)
{
    const Case cases[] = {
        {"box over the caption", {-4, -2, 4, 2}, false, 0},
        {"brush fill over the caption", {-1, -1, 1, 1}, true, 0},
        {"fill over its left half", {-4, -2, -1000, 2}, false, 1},
        {"fill beside it", {1000, 0, 1040, 0}, true, 1},
    };
    win32::gdi::setTextRecording(true);
    for (const Case& c : cases) {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bmp = CreateBitmap(200, 60, 1, 32, nullptr);
        HGDIOBJ old = SelectObject(dc, bmp);
        const HWND owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7100));
        win32::gdi::tagWindowDC(dc, owner, {RECT{0, 0, 200, 60}});
        SetBkMode(dc, TRANSPARENT);
        TextOutA(dc, 50, 20, "Area", 4);
        std::vector<win32::gdi::DrawnText> before = textsOf(owner);
        ASSERT_EQ(before.size(), 1u) << c.what;
        const RECT f = before[0].full;
        RECT r{f.left + c.fill.left, f.top + c.fill.top, f.right + c.fill.right, f.bottom + c.fill.bottom};
        if (c.fill.right == -1000)
            r.right = (f.left + f.right) / 2;
        if (c.fill.left == 1000)
            r = RECT{f.right + 2, f.top, f.right + 40, f.bottom};
        if (c.byFillRect) {
            HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
            FillRect(dc, &r, b);
            DeleteObject(b);
        } else {
            SetBkColor(dc, RGB(1, 2, 3));
            ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
        }
        EXPECT_EQ(textsOf(owner).size(), c.left) << c.what;
        // A text drawn with its own opaque background stays: the fill is under it.
        ExtTextOutA(dc, 50, 40, ETO_OPAQUE, &r, "Zoom 1", 6, nullptr);
        bool zoom = false;
        for (const auto& t : textsOf(owner))
            zoom = zoom || t.text == "Zoom 1";
        EXPECT_TRUE(zoom) << c.what;
        win32::gdi::forgetTexts(owner);
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    win32::gdi::setTextRecording(false);
}

}  // namespace
