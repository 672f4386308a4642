// Raster operations, one-bit bitmaps and their colour rules, DIB sections and rows,
// stretching and palettes, against values worked out by hand.
#include <gtest/gtest.h>

#include <cstring>

#include "base/errors.h"
#include "base/last_error.h"
#include "gdi/surface.h"
#include "pixel_canvas.h"

namespace {

using gditest::PixelCanvas;
using gditest::Pixels;

// BITMAPINFO with room for a 256-entry table.
struct Info {
    // The header must stay the first member with the table straight after it, because get() hands
    // out the struct's own address as a BITMAPINFO, whose declaration has room for just one table
    // entry.
    BITMAPINFOHEADER h{};
    RGBQUAD colors[256]{};
    BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

// A positive height asks for bottom-up rows. biClrUsed stays 0, which at 8 bits means a full
// 256-entry table, and BI_RGB at 16 bits means 5-5-5.
Info header(int w, int h, int bits)
{
    Info i;
    i.h.biSize = sizeof(BITMAPINFOHEADER);
    i.h.biWidth = w;
    i.h.biHeight = h;
    i.h.biPlanes = 1;
    i.h.biBitCount = static_cast<WORD>(bits);
    i.h.biCompression = BI_RGB;
    return i;
}

// The blit lands at (1, 1), so source pixel (2, 1) ends up at destination (3, 2). The 3 x 2 block
// leaves a border on each side, which must keep the ground colour.
TEST(GdiBlit, SrcPaintOrsTheSourceIntoTheDestinationAndOtherCodesChangeNothing)
{
    PixelCanvas src(3, 2, 32, RGB(1, 2, 4));
    PixelCanvas dst(5, 4, 32, RGB(8, 16, 32));
    SetPixel(src.dc, 2, 1, RGB(240, 0, 7));
    ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 3, 2, src.dc, 0, 0, SRCPAINT));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            bool in = x >= 1 && x < 4 && y >= 1 && y < 3;
            // Each channel is ORed by itself: 1|8, 2|16, 4|32 gives (9, 18, 36), and the odd pixel
            // gives 240|8, 0|16, 7|32, which is (248, 16, 39).
            COLORREF want = !in ? RGB(8, 16, 32) : (x == 3 && y == 2) ? RGB(248, 16, 39) : RGB(9, 18, 36);
            EXPECT_EQ(want, GetPixel(dst.dc, x, y)) << x << "," << y;
        }
    // Raster codes no caller uses: refused, nothing drawn.
    auto before = dst.all();
    for (DWORD rop : {0x008800C6u /* SRCAND */, 0x00660046u /* SRCINVERT */, 0x00F00021u /* PATCOPY */}) {
        // Cleared on each round, so that the error left by the previous code cannot pass for this
        // one's.
        SetLastError(0);
        EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 3, 2, src.dc, 0, 0, rop));
        EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_SUPPORTED), GetLastError());
        EXPECT_FALSE(StretchBlt(dst.dc, 0, 0, 5, 4, src.dc, 0, 0, 3, 2, rop));
    }
    EXPECT_EQ(before, dst.all());
}

TEST(GdiBlit, SrcPaintWorksTheSameOnWindowDibSectionAndOneBitSurfaces)
{
    PixelCanvas src(2, 1, 32, RGB(1, 2, 4));
    SetPixel(src.dc, 1, 0, RGB(0, 0, 0));
    // A window's surface at (3, 2), a 24-bit section, each on (8, 16, 32).
    auto s = std::make_shared<win32::gdi::Surface>(8, 6, 0x081020u);
    // DC point (0, 0) is surface point (3, 2), and the clip covers the whole surface, so it cuts
    // nothing off here.
    HDC window = win32::gdi::createSurfaceDC(s, POINT{3, 2}, {RECT{0, 0, 8, 6}});
    Info bi = header(4, 2, 24);
    HDC sdc = CreateCompatibleDC(nullptr);
    HBITMAP sec = CreateDIBSection(sdc, bi.get(), DIB_RGB_COLORS, nullptr, nullptr, 0);
    HGDIOBJ sold = SelectObject(sdc, sec);
    RECT all{0, 0, 4, 2};
    HBRUSH ground = CreateSolidBrush(RGB(8, 16, 32));
    // The section gets the same ground as the window's surface, so that one set of expected
    // colours serves both DCs in the loop.
    FillRect(sdc, &all, ground);
    for (HDC dst : {window, sdc}) {
        ASSERT_TRUE(BitBlt(dst, 0, 0, 2, 1, src.dc, 0, 0, SRCPAINT));
        EXPECT_EQ(RGB(9, 18, 36), GetPixel(dst, 0, 0));
        EXPECT_EQ(RGB(8, 16, 32), GetPixel(dst, 1, 0));  // black adds nothing
        EXPECT_EQ(RGB(8, 16, 32), GetPixel(dst, 2, 0));
    }
    // Surface pixels hold red in the high byte, while a COLORREF holds it in the low one: (9, 18,
    // 36) is 0x091224 here. Row 2, column 3 is the window's own (0, 0).
    EXPECT_EQ(0x091224u, s->row(2)[3]);
    // One bit: white ORs to white, black keeps what was there.
    PixelCanvas mono(2, 2, 1, RGB(0, 0, 0));
    SetPixel(mono.dc, 1, 1, RGB(255, 255, 255));
    PixelCanvas pat(2, 2, 1, RGB(0, 0, 0));
    SetPixel(pat.dc, 0, 1, RGB(255, 255, 255));
    ASSERT_TRUE(BitBlt(mono.dc, 0, 0, 2, 2, pat.dc, 0, 0, SRCPAINT));
    EXPECT_EQ((Pixels{{0, 1}, {1, 1}}), mono.with(RGB(255, 255, 255)));
    // The section leaves its DC before it is deleted, since Windows does not delete a bitmap that
    // is still selected.
    SelectObject(sdc, sold);
    DeleteObject(ground);
    DeleteObject(sec);
    DeleteDC(sdc);
    DeleteDC(window);
}

// Copying colour to one bit compares each source pixel with the source DC's background colour: an
// equal pixel becomes 1 and a different one 0, however bright it is. The way back uses the
// destination DC's two colours instead.
TEST(GdiBlit, ADibSectionCopiedToAOneBitBitmapKeepsItsBackgroundColourAsOne)
{
    // A 24-bit bottom-up section: background (10, 20, 30) with three other colours.
    Info bi = header(6, 4, 24);
    void* bits = nullptr;
    HDC sdc = CreateCompatibleDC(nullptr);
    HBITMAP sec = CreateDIBSection(sdc, bi.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(nullptr, sec);
    ASSERT_NE(nullptr, bits);
    HGDIOBJ sold = SelectObject(sdc, sec);
    const COLORREF bg = RGB(10, 20, 30);
    RECT all{0, 0, 6, 4};
    HBRUSH b = CreateSolidBrush(bg);
    FillRect(sdc, &all, b);
    DeleteObject(b);
    SetPixel(sdc, 1, 0, RGB(0, 0, 0));
    SetPixel(sdc, 4, 2, RGB(255, 255, 255));
    SetPixel(sdc, 5, 3, RGB(10, 20, 31));  // near the background is not the background
    // Set on the source DC, not on the one-bit one, because the source's background colour decides
    // which pixels become 1. It must be in place before the BitBlt.
    SetBkColor(sdc, bg);

    // A fresh memory DC's compatible bitmap is one bit.
    HDC mdc = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateCompatibleBitmap(mdc, 6, 4);
    BITMAP bm{};
    ASSERT_TRUE(GetObjectA(mono, sizeof bm, &bm));
    EXPECT_EQ(1, bm.bmBitsPixel);
    // Six one-bit pixels fit in one byte, and bitmap rows are padded to 16 bits, hence 2.
    EXPECT_EQ(2, bm.bmWidthBytes);
    HGDIOBJ mold = SelectObject(mdc, mono);
    ASSERT_TRUE(BitBlt(mdc, 0, 0, 6, 4, sdc, 0, 0, SRCCOPY));
    Pixels ones;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            COLORREF c = GetPixel(mdc, x, y);
            ASSERT_TRUE(c == RGB(0, 0, 0) || c == RGB(255, 255, 255));
            if (c == RGB(255, 255, 255))
                ones.insert({x, y});
        }
    Pixels expectOnes = gditest::box(0, 0, 6, 4);
    // White is among the zeros too: a conversion by brightness would have made it 1.
    for (auto p : {std::pair{1, 0}, {4, 2}, {5, 3}})
        expectOnes.erase(p);
    EXPECT_EQ(expectOnes, ones);

    // Back to colour: 0 takes the text colour, 1 the background colour.
    PixelCanvas back(6, 4);
    SetTextColor(back.dc, RGB(200, 0, 0));
    SetBkColor(back.dc, RGB(0, 0, 200));
    ASSERT_TRUE(BitBlt(back.dc, 0, 0, 6, 4, mdc, 0, 0, SRCCOPY));
    EXPECT_EQ(expectOnes, back.with(RGB(0, 0, 200)));
    EXPECT_EQ((Pixels{{1, 0}, {4, 2}, {5, 3}}), back.with(RGB(200, 0, 0)));

    // The section's own bits: bottom-up rows of 18 bytes padded to 20, blue first.
    GdiFlush();
    // The bits are read directly only after GdiFlush, since GDI may hold drawing back in a batch.
    const auto* p = static_cast<const BYTE*>(bits);
    // A row y is stored at index 3 - y, so row 0 starts at byte 60. Within a row, pixel x starts
    // at byte 3 * x.
    EXPECT_EQ(30, p[20 * 3 + 0]);  // (0, 0) is in the last stored row
    EXPECT_EQ(20, p[20 * 3 + 1]);
    EXPECT_EQ(10, p[20 * 3 + 2]);
    EXPECT_EQ(0, p[20 * 3 + 3]);  // (1, 0) black
    EXPECT_EQ(31, p[20 * 0 + 15]);  // (5, 3) in the first stored row
    DIBSECTION ds{};
    // Given room for a DIBSECTION, GetObject fills the whole structure for a section, and the
    // returned size confirms that it did.
    ASSERT_EQ(static_cast<int>(sizeof ds), GetObjectA(sec, sizeof ds, &ds));
    EXPECT_EQ(24, ds.dsBm.bmBitsPixel);
    EXPECT_EQ(20, ds.dsBm.bmWidthBytes);
    EXPECT_EQ(bits, ds.dsBm.bmBits);
    EXPECT_EQ(4, ds.dsBmih.biHeight);

    // What is written into the bits shows once the section is selected again.
    SelectObject(sdc, sold);
    std::memset(static_cast<BYTE*>(bits) + 20 * 3, 0xFF, 3);  // (0, 0) white
    SelectObject(sdc, sec);
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(sdc, 0, 0));

    SelectObject(mdc, mold);
    SelectObject(sdc, sold);
    DeleteObject(mono);
    DeleteObject(sec);
    DeleteDC(mdc);
    DeleteDC(sdc);
}

// The first half draws each table colour and expects its index back. The second half packs pixels
// into 16 bits and unpacks them again, which shows what the narrowing loses.
TEST(GdiDib, EightBitRowsMapEachTableColourToItsOwnIndexAndSixteenBitRowsAre555)
{
    // One pixel per colour of the fixed table, which GetDIBits hands back.
    PixelCanvas cv(256, 1);
    Info bi = header(256, 1, 8);
    // With no buffer for the rows, the call fills in only the description, and the colour table it
    // leaves in bi is what the loop below draws from.
    ASSERT_EQ(1, GetDIBits(cv.dc, cv.bmp, 0, 1, nullptr, bi.get(), DIB_RGB_COLORS));
    std::set<COLORREF> distinct;
    for (int i = 0; i < 256; ++i) {
        // An RGBQUAD stores blue first and a COLORREF red first, so the channels are moved over by
        // name.
        const RGBQUAD& q = bi.colors[i];
        distinct.insert(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
        SetPixel(cv.dc, i, 0, RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
    }
    // Two equal entries would make the index check below impossible to meet, as a colour could
    // come back as only one of them.
    EXPECT_EQ(256u, distinct.size());
    BYTE row[256];
    ASSERT_EQ(1, GetDIBits(cv.dc, cv.bmp, 0, 1, row, bi.get(), DIB_RGB_COLORS));
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(i, row[i]) << i;

    // 5-5-5: red in bits 10-14, green 5-9, blue 0-4; the low three bits drop.
    PixelCanvas c16(4, 2);
    const COLORREF in[4] = {RGB(255, 255, 255), RGB(16, 16, 16), RGB(248, 0, 7), RGB(0, 8, 255)};
    // For grey 16, each channel is 16 >> 3 = 2, and 2 << 10 | 2 << 5 | 2 is 0x0842. In (248, 0, 7)
    // the blue 7 drops to 0, leaving 0x7C00.
    const WORD want[4] = {0x7FFF, 0x0842, 0x7C00, 0x003F};
    for (int x = 0; x < 4; ++x)
        SetPixel(c16.dc, x, 1, in[x]);
    Info b16 = header(4, 2, 16);
    // Four 16-bit pixels take 8 bytes, already a multiple of 4, so the rows need no padding and a
    // plain array fits.
    WORD rows[2][4];
    ASSERT_EQ(2, GetDIBits(c16.dc, c16.bmp, 0, 2, rows, b16.get(), DIB_RGB_COLORS));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(want[x], rows[0][x]) << x;  // bottom-up: row 1 first
    // Row 0 was not drawn on and is still the canvas's white.
    EXPECT_EQ(0x7FFF, rows[1][0]);
    // And back: each 5-bit value widened with its top bits.
    ASSERT_EQ(2, SetDIBits(c16.dc, c16.bmp, 0, 2, rows, b16.get(), DIB_RGB_COLORS));
    // Widening v gives v << 3 | v >> 2: 31 becomes 255, 2 stays 16 and 1 stays 8. So (248, 0, 7)
    // returns as (255, 0, 0), while the grey survives unchanged.
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(c16.dc, 2, 1));
    EXPECT_EQ(RGB(16, 16, 16), GetPixel(c16.dc, 1, 1));
    EXPECT_EQ(RGB(0, 8, 255), GetPixel(c16.dc, 3, 1));
}

TEST(GdiDib, AnEightBitSectionDrawsItsNearestTableColour)
{
    Info bi = header(4, 4, 8);
    // Just three entries belong to the table, so a drawn colour has to settle on one of them.
    bi.h.biClrUsed = 3;
    bi.colors[0] = RGBQUAD{0, 0, 0, 0};
    bi.colors[1] = RGBQUAD{0, 0, 200, 0};      // red 200
    bi.colors[2] = RGBQUAD{100, 100, 100, 0};  // grey
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP sec = CreateDIBSection(dc, bi.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(nullptr, sec);
    HGDIOBJ old = SelectObject(dc, sec);
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 0, 0));
    // SetPixel returns the colour actually stored, not the one asked for. (255, 10, 0) is 55 and
    // 10 away from the red entry, and much further from grey or black.
    EXPECT_EQ(RGB(200, 0, 0), SetPixel(dc, 1, 1, RGB(255, 10, 0)));
    EXPECT_EQ(RGB(200, 0, 0), GetPixel(dc, 1, 1));
    EXPECT_EQ(RGB(100, 100, 100), SetPixel(dc, 2, 1, RGB(120, 90, 110)));
    GdiFlush();
    const auto* p = static_cast<const BYTE*>(bits);
    // Row 1 of 4 is stored at index 4 - 1 - 1 = 2, so pixel (1, 1) is byte 9 and holds table index
    // 1.
    EXPECT_EQ(1, p[4 * 2 + 1]);  // row 1 is stored third, rows of 4 bytes
    EXPECT_EQ(2, p[4 * 2 + 2]);
    SelectObject(dc, old);
    DeleteObject(sec);
    DeleteDC(dc);
}

TEST(GdiDib, AOneBitBitmapWithALogicalOriginReadsBackAsAOneBitDib)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 548, 448);
    HGDIOBJ old = SelectObject(dc, bmp);
    // Logical (0, 0) now lies at bitmap pixel (31, 24). The line's pixels 0..499 therefore fall on
    // 31..530, and logical (-31, -24) is the bitmap's corner.
    SetViewportOrgEx(dc, 31, 24, nullptr);
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    SelectObject(dc, white);
    MoveToEx(dc, 0, 0, nullptr);
    ASSERT_TRUE(LineTo(dc, 500, 0));
    EXPECT_EQ(RGB(255, 255, 255), SetPixel(dc, -31, -24, RGB(255, 255, 255)));
    Info bi = header(548, 448, 1);
    std::vector<BYTE> rows(72 * 448);  // (548 + 31) / 32 * 4 bytes a row
    // The rows come back in bitmap coordinates: the viewport origin shifted the drawing, but it
    // does not shift what is read here.
    ASSERT_EQ(448, GetDIBits(dc, bmp, 0, 448, rows.data(), bi.get(), DIB_RGB_COLORS));
    EXPECT_EQ(0, bi.colors[0].rgbRed);
    EXPECT_EQ(255, bi.colors[1].rgbRed);
    // Bitmap row 24 (stored 423rd from the start) holds pixels 31..530; row 0 pixel 0.
    std::vector<BYTE> lineRow(72, 0);
    // Pixel 31 is the last of byte 3, and the high bit is the leftmost pixel, so it is the low bit
    // that is set.
    lineRow[3] = 0x01;  // pixel 31
    for (int i = 4; i <= 65; ++i)
        lineRow[i] = 0xFF;  // 32..527
    lineRow[66] = 0xE0;     // 528..530
    std::vector<BYTE> topRow(72, 0);
    topRow[0] = 0x80;
    for (int r = 0; r < 448; ++r) {
        std::vector<BYTE> got(rows.begin() + 72 * r, rows.begin() + 72 * (r + 1));
        const std::vector<BYTE> none(72, 0);
        // Bottom-up storage puts bitmap row y at index 447 - y. The other rows must be all zero,
        // so a stray pixel anywhere fails the test.
        const auto& want = r == 447 - 24 ? lineRow : r == 447 ? topRow : none;
        ASSERT_EQ(want, got) << "stored row " << r;
    }
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, old);
    DeleteObject(white);
    DeleteObject(bmp);
    DeleteDC(dc);

    // CreateBitmap takes one-bit rows padded to 16 bits, the high bit leftmost.
    const BYTE pic[4] = {0xA0, 0x00, 0x40, 0x00};
    HBITMAP b = CreateBitmap(3, 2, 1, 1, pic);
    HDC m = CreateCompatibleDC(nullptr);
    SelectObject(m, b);
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(m, 0, 0));
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(m, 1, 0));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(m, 2, 0));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(m, 1, 1));
    EXPECT_EQ(RGB(0, 0, 0), SetPixel(m, 0, 1, RGB(90, 60, 40)));  // nearer black
    DeleteDC(m);
    DeleteObject(b);
    EXPECT_EQ(nullptr, CreateBitmap(3, 2, 1, 8, nullptr));
}

TEST(GdiDib, StretchBltTakesTheNearestSourcePixel)
{
    PixelCanvas src(2, 2);
    SetPixel(src.dc, 0, 0, RGB(1, 0, 0));
    SetPixel(src.dc, 1, 0, RGB(2, 0, 0));
    SetPixel(src.dc, 0, 1, RGB(3, 0, 0));
    SetPixel(src.dc, 1, 1, RGB(4, 0, 0));
    PixelCanvas dst(7, 5);
    ASSERT_TRUE(StretchBlt(dst.dc, 1, 1, 6, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 7; ++x) {
            // Whole-number division picks the source pixel: columns 1..3 take source column 0 and
            // 4..6 take column 1, while rows 1..2 and 3..4 split the same way.
            int sx = (x - 1) * 2 / 6;
            int sy = (y - 1) * 2 / 4;
            EXPECT_EQ(RGB(1 + sx + 2 * sy, 0, 0), GetPixel(dst.dc, x, y)) << x << "," << y;
        }
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dst.dc, 0, 0));
    // Shrinking: every second pixel.
    PixelCanvas small(1, 1);
    // The single target pixel takes the top left of the 6 x 4 area, dst (1, 1), which holds source
    // colour 1. Averaging would give another value.
    ASSERT_TRUE(StretchBlt(small.dc, 0, 0, 1, 1, dst.dc, 1, 1, 6, 4, SRCCOPY));
    EXPECT_EQ(RGB(1, 0, 0), GetPixel(small.dc, 0, 0));
    // A negative width, which asks Windows for a mirrored copy, is refused here.
    EXPECT_FALSE(StretchBlt(dst.dc, 0, 0, -2, 2, src.dc, 0, 0, 2, 2, SRCCOPY));
}

TEST(GdiPalette, PalettesAreKeptAndSelectedButTheScreenMapsNoEntries)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HPALETTE half = CreateHalftonePalette(dc);
    ASSERT_NE(nullptr, half);
    WORD n = 0;
    // For a palette, GetObject yields just a 16-bit entry count, so 2 is the size in bytes and n
    // the number of entries.
    EXPECT_EQ(2, GetObjectA(half, sizeof n, &n));
    EXPECT_EQ(256, n);
    // Matches the layout of LOGPALETTE, which declares only one entry, with room for two.
    struct {
        WORD version;
        WORD count;
        PALETTEENTRY e[2];
    } lp{0x300, 2, {{1, 2, 3, 0}, {4, 5, 6, 0}}};
    HPALETTE own = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
    ASSERT_NE(nullptr, own);
    GetObjectA(own, sizeof n, &n);
    EXPECT_EQ(2, n);
    // SelectPalette returns the palette it replaces, so the two calls show first the default and
    // then own.
    EXPECT_EQ(GetStockObject(DEFAULT_PALETTE), SelectPalette(dc, own, FALSE));
    EXPECT_EQ(own, SelectPalette(dc, half, TRUE));
    EXPECT_EQ(0u, RealizePalette(dc));
    EXPECT_EQ(static_cast<DWORD>(OBJ_PAL), GetObjectType(GetStockObject(DEFAULT_PALETTE)));
    EXPECT_EQ(0, GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
    // Only the version changes, so the refusal can come from nothing else; 0x300 was accepted
    // above.
    lp.version = 0x200;
    EXPECT_EQ(nullptr, CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp)));
    // Takes half out of the DC before both palettes are deleted.
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(own);
    DeleteObject(half);
    DeleteDC(dc);
}

}  // namespace
