// Pictures and strings from the program and an extension module: the program's
// own ids first, then the extension's; a missing id fails without a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/last_error.h"
#include "base/errors.h"
#include "kernel/module.h"
#include "mfc/gdi.h"
#include "mfc/resource.h"
#include "resources/image.h"

namespace {

// Every pixel of a bitmap is that colour, and it has that size.
void expectPicture(HBITMAP b, int w, int h, COLORREF colour, int transparentAt = -1)
{
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(b, nullptr);
    BITMAP bm{};
    ASSERT_TRUE(GetObjectA(b, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, w);
    EXPECT_EQ(bm.bmHeight, h);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    // transparentAt counts pixels row by row, so 3 in a 2 x 2 picture is (1, 1). The default -1
    // matches no pixel, and every one is checked.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (y * w + x != transparentAt) {
                EXPECT_EQ(GetPixel(dc, x, y), colour) << x << "," << y;
            }
    // The bitmap is taken out of the DC before the DC goes, which leaves it free for the caller to
    // delete.
    SelectObject(dc, old);
    DeleteDC(dc);
}

TEST(Pictures, LoadedAtTheirOwnSizeFromTheProgram)
{
    expectPicture(LoadBitmapA(nullptr, MAKEINTRESOURCEA(1)), 4, 3, RGB(255, 0, 0));
    // Zero for both sizes accepts the picture as it is, so the result must match the plain load
    // above.
    auto dib = static_cast<HBITMAP>(LoadImageA(nullptr, MAKEINTRESOURCEA(1), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    expectPicture(dib, 4, 3, RGB(255, 0, 0));
    DeleteObject(dib);

    // One row for each way LoadImageA refuses. The icon row names an icon that does load, and
    // fails only because its width is not 4.
    struct Refused {
        LPCSTR name;
        UINT type;
        int cx;
        UINT flags;
        DWORD error;
    } refused[] = {
        {MAKEINTRESOURCEA(2), IMAGE_BITMAP, 0, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCEA(1), IMAGE_BITMAP, 8, 0, ERROR_INVALID_PARAMETER},
        {MAKEINTRESOURCEA(1), IMAGE_CURSOR, 0, 0, ERROR_NOT_SUPPORTED},
        {MAKEINTRESOURCEA(1), IMAGE_ICON, 4, 0, ERROR_INVALID_PARAMETER},
        {"C:\\red.bmp", IMAGE_BITMAP, 0, LR_LOADFROMFILE, ERROR_NOT_SUPPORTED},
    };
    for (const Refused& r : refused) {
        // Cleared for each row, so that an error left by the row before cannot pass for this
        // one's.
        SetLastError(0);
        EXPECT_EQ(LoadImageA(nullptr, r.name, r.type, r.cx, 0, r.flags), nullptr);
        EXPECT_EQ(GetLastError(), r.error);
    }
    EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCEA(2)), nullptr);
}

TEST(Pictures, IconsDrawOnlyTheirOpaquePixels)
{
    std::vector<std::uint32_t> white(6 * 6, 0xFFFFFF);
    HBITMAP canvas = CreateBitmap(6, 6, 1, 32, white.data());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, canvas);
    HICON alpha = LoadIconA(nullptr, MAKEINTRESOURCEA(1));
    // Loaded through LoadImageA to cover its icon path; the handle is an ordinary icon handle and
    // is released with DestroyIcon.
    auto keyed = static_cast<HICON>(LoadImageA(nullptr, MAKEINTRESOURCEA(2), IMAGE_ICON, 0, 0, 0));
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(keyed, nullptr);
    // The icon covers columns 1 and 2 of rows 1 and 2. Its pixel (1, 1) is transparent, so the
    // canvas stays white at (2, 2) in the map below.
    EXPECT_TRUE(DrawIcon(dc, 1, 1, alpha));
    EXPECT_TRUE(DrawIcon(dc, 1, 3, keyed));
    std::string seen;
    // A '?' stands for any colour but pure blue or white, so a blended pixel would show up in the
    // comparison.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) seen += GetPixel(dc, x, y) == RGB(0, 0, 255) ? 'B' : GetPixel(dc, x, y) == RGB(255, 255, 255) ? '.' : '?';
    EXPECT_EQ(seen, "......"
                    ".BB..."
                    ".B...."
                    "......"
                    "......"
                    "......");
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(3)), nullptr);
    EXPECT_TRUE(DestroyIcon(alpha));
    // The first call took the handle out of the table, so both a second destroy and a draw must
    // fail at the lookup.
    EXPECT_FALSE(DestroyIcon(alpha));
    EXPECT_FALSE(DrawIcon(dc, 0, 0, alpha));
    DestroyIcon(keyed);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(canvas);
}

TEST(Pictures, IconsStretchWithDrawIconExAndTheWarningSignIsTheSystems)
{
    std::vector<std::uint32_t> white(12 * 12, 0xFFFFFF);
    HBITMAP canvas = CreateBitmap(12, 12, 1, 32, white.data());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, canvas);
    // Reads the canvas from (0, 0) as one letter per pixel, row after row without separators, so
    // pixel (x, y) is at y * w + x.
    auto seen = [&](int w, int h) {
        std::string s;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                COLORREF c = GetPixel(dc, x, y);
                s += c == RGB(0, 0, 255) ? 'B' : c == RGB(255, 255, 255) ? '.' : c == RGB(0, 0, 0) ? 'k' : c == RGB(255, 204, 0) ? 'y' : '?';
            }
        return s;
    };
    // The 2 x 2 icon (one pixel transparent) at twice its size, each pixel a 2 x 2 block.
    HICON alpha = LoadIconA(nullptr, MAKEINTRESOURCEA(1));
    ASSERT_NE(alpha, nullptr);
    // Target columns 0 and 1 take source column 0, columns 2 and 3 take column 1, and rows do
    // likewise. The transparent pixel thus becomes the clear block at the lower right; the fifth
    // row and column show that nothing is drawn past 4 x 4.
    EXPECT_TRUE(DrawIconEx(dc, 0, 0, alpha, 4, 4, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(seen(5, 5), "BBBB."
                          "BBBB."
                          "BB..."
                          "BB..."
                          ".....");
    DestroyIcon(alpha);

    // The warning sign, as a readout draws it: 10 x 11, a yellow triangle edged in black.
    HICON warning = LoadIconA(nullptr, IDI_WARNING);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(LoadIconA(nullptr, IDI_WARNING), warning);  // one shared handle
    // Success is reported although the shared icon stays, which the size query below confirms.
    EXPECT_TRUE(DestroyIcon(warning));
    SIZE size{};
    ASSERT_TRUE(win32::iconSize(warning, size));  // still there
    EXPECT_EQ(size.cx, 32);
    RECT all{0, 0, 12, 12};
    // Wipes out the blue blocks drawn before, which would upset the checks for clear corners and
    // margins. The right and bottom sides are exclusive, so 12 reaches the last row and column.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_TRUE(DrawIconEx(dc, 1, 1, warning, 10, 11, 0, nullptr, DI_NORMAL));
    std::string sign = seen(12, 12);
    EXPECT_EQ(sign.substr(0, 12), "............");  // nothing outside the box (rows 1-11, columns 1-10)
    for (int y = 0; y < 12; ++y) {
        EXPECT_EQ(sign[static_cast<size_t>(y) * 12], '.') << y;
        EXPECT_EQ(sign[static_cast<size_t>(y) * 12 + 11], '.') << y;
    }
    // The last target row samples source row 21 * 32 / 22 = 30, inside the black base. Its ten
    // columns sample source columns 1 to 30, which is exactly the sign's width in that row.
    EXPECT_EQ(sign.substr(11 * 12 + 1, 10), "kkkkkkkkkk");  // the base
    // The first target row samples source row 1, where only columns 15 and 16 are opaque; the
    // corners sample columns 1 and 30.
    EXPECT_EQ(sign[1 * 12 + 1], '.');                      // the corners beside the apex are clear
    EXPECT_EQ(sign[1 * 12 + 10], '.');
    EXPECT_NE(sign.find('y'), std::string::npos);
    // Nearest-pixel sampling copies colours without mixing them, so only white, black and the
    // sign's yellow may appear.
    EXPECT_EQ(sign.find('?'), std::string::npos);
    // No other system icon is there.
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(32516)), nullptr);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(canvas);
}

TEST(ResourceChain, ProgramFirstThenTheExtensionModule)
{
    CString s("unchanged");
    // String 2 is only in the extension, which is not loaded yet. The failed load must leave the
    // old text in place.
    EXPECT_FALSE(s.LoadString(2));
    EXPECT_STREQ(s, "unchanged");

    HMODULE ext = LoadLibraryA("mvlresext.dll");
    ASSERT_NE(ext, nullptr);
    AFX_EXTENSION_MODULE state;
    ASSERT_TRUE(AfxInitExtensionModule(state, ext));
    // Constructing this object puts the extension into the chain that resource lookups search;
    // deleting it takes the extension out again. It is on the heap so that the test can do so
    // midway.
    auto* library = new CDynLinkLibrary(state);

    // Both modules have a string 1, and the program's is found first while no other resource
    // handle is set.
    EXPECT_TRUE(s.LoadString(1));
    EXPECT_STREQ(s, "from the program");
    EXPECT_TRUE(s.LoadString(2));
    EXPECT_STREQ(s, "from the extension");
    EXPECT_FALSE(s.LoadString(3));
    EXPECT_STREQ(s, "from the extension");
    char buf[8];
    // Eight bytes hold seven characters and the terminating zero; the result counts the characters
    // only.
    EXPECT_EQ(AfxLoadString(2, buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "from th");  // cut to the buffer
    // Unlike CString::LoadString, a failed load here empties the buffer.
    EXPECT_EQ(AfxLoadString(3, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");

    CBitmap red, blue, none;
    ASSERT_TRUE(red.LoadBitmap(1));
    expectPicture(red, 4, 3, RGB(255, 0, 0));
    ASSERT_TRUE(blue.LoadBitmap(2));
    // The extension's bitmap has pixel 3 transparent, so its colour is left unchecked.
    expectPicture(blue, 2, 2, RGB(0, 0, 255), 3);
    EXPECT_FALSE(none.LoadBitmap(3));
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(2), RT_BITMAP), ext);

    // The extension named as the resource handle comes first.
    AfxSetResourceHandle(ext);
    EXPECT_TRUE(s.LoadString(1));
    EXPECT_STREQ(s, "the extension's one");
    // Restores the usual order, so the resource handle no longer names the extension when it is
    // freed.
    AfxSetResourceHandle(nullptr);

    // The extension leaves the chain before FreeLibrary, so no lookup can reach an unloaded
    // module. String 2 is then missing again, as at the start.
    delete library;
    EXPECT_FALSE(s.LoadString(2));
    FreeLibrary(ext);
}

}  // namespace
