// The image library's BMP and JPEG files, read back by python3-pil (not by us).
#include <array>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "outside/selvarrow.h"

namespace {

// What PIL reads: "W H MODE" and the pixels as "r,g,b" words.
std::string pilRead(const std::string& path)
{
    std::string cmd = "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                      "im.load(); rgb = im.convert('RGB'); "
                      "print(im.format, im.size[0], im.size[1], ' '.join('%d,%d,%d' % rgb.getpixel((x, y)) "
                      "for y in range(im.size[1]) for x in range(im.size[0])))\" '" + path + "' 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    while (p && fgets(buf, sizeof buf, p))
        out += buf;
    if (p)
        pclose(p);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

struct Picture : ::testing::Test {
    std::filesystem::path dir;
    HBITMAP bitmap = nullptr;
    // Six distinct colours, row by row from the top.
    const std::array<COLORREF, 6> colours{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                                          RGB(12, 34, 56), RGB(255, 255, 255), RGB(200, 100, 50)};

    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("selvarrow-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = 3;
        bi.bmiHeader.biHeight = 2;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        for (int i = 0; i < 6; ++i)
            SetPixel(dc, i % 3, i / 3, colours[static_cast<size_t>(i)]);
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    void TearDown() override
    {
        DeleteObject(bitmap);
        std::filesystem::remove_all(dir);
    }
    std::string expectedPixels() const
    {
        std::string s;
        for (COLORREF c : colours)
            s += (s.empty() ? "" : " ") + std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + ","
                 + std::to_string(GetBValue(c));
        return s;
    }
};

TEST_F(Picture, BmpKeepsEveryPixel)
{
    HGLOBAL dib = BitmapToDIB(bitmap, nullptr);
    ASSERT_NE(dib, nullptr);
    std::string path = (dir / "three.bmp").string();
    EXPECT_TRUE(SaveDIB(dib, path.c_str()));
    GlobalFree(dib);
    EXPECT_EQ(pilRead(path), "BMP 3 2 " + expectedPixels());
}

TEST_F(Picture, JpegAtFullQualityDecodesAtItsSize)
{
    HGLOBAL dib = BitmapToDIB(bitmap, nullptr);
    ASSERT_NE(dib, nullptr);
    std::string path = (dir / "three.jpg").string();
    CString error("stale");
    EXPECT_TRUE(JpegFromDib(dib, 100, path.c_str(), error));
    EXPECT_TRUE(error.IsEmpty()) << LPCSTR(error);
    GlobalFree(dib);
    std::string got = pilRead(path);
    // Chroma is shared between neighbours, so six contrasting pixels blend: the
    // size is what must hold.
    ASSERT_EQ(got.substr(0, 9), "JPEG 3 2 ") << got;
}

TEST_F(Picture, QualityOutOfRangeGivesAnErrorAndNoFile)
{
    HGLOBAL dib = BitmapToDIB(bitmap, nullptr);
    ASSERT_NE(dib, nullptr);
    for (int quality : {101, -1}) {
        std::string path = (dir / ("q" + std::to_string(quality) + ".jpg")).string();
        CString error;
        EXPECT_FALSE(JpegFromDib(dib, quality, path.c_str(), error));
        EXPECT_NE(std::string(LPCSTR(error)).find(std::to_string(quality)), std::string::npos) << LPCSTR(error);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    GlobalFree(dib);
}

TEST(Dib, NoBitmapOrNoDibIsRefused)
{
    EXPECT_EQ(BitmapToDIB(nullptr, nullptr), nullptr);
    EXPECT_FALSE(SaveDIB(nullptr, "/tmp/never.bmp"));
    HGLOBAL junk = GlobalAlloc(GHND, 8);
    CString error;
    EXPECT_FALSE(JpegFromDib(junk, 50, "/tmp/never.jpg", error));
    EXPECT_FALSE(error.IsEmpty());
    GlobalFree(junk);
}

}  // namespace
