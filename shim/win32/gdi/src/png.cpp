// Surfaces as PNG files (8-bit RGB), for screen captures.
#include <cstdio>
#include <png.h>

#include "gdi/surface.h"

namespace win32::gdi {

namespace {

// libpng reports failure by longjmp: nothing here changes after setjmp.
bool writeRows(std::FILE* f, const unsigned char* rgb, int w, int h)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // A null png leaves info null too, so setjmp runs on a live png. A libpng error in the calls
    // below jumps back here and takes the same cleanup.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Unfiltered rows: a capture is read back by simple tools.
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, rgb + static_cast<size_t>(y) * w * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePng(Surface& s, const std::string& path)
{
    std::vector<unsigned char> rgb;
    int w;
    int h;
    {
        // Size and pixels are copied under one lock so that they belong together; encoding and
        // file writing run after it is released.
        std::lock_guard lock(s.lock);
        w = s.width;
        h = s.height;
        rgb.resize(static_cast<size_t>(w) * h * 3);
        for (size_t i = 0; i < s.pixels.size(); ++i) {
            // Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0x123456 gives the
            // bytes 0x12, 0x34, 0x56.
            rgb[i * 3] = static_cast<unsigned char>(s.pixels[i] >> 16);
            rgb[i * 3 + 1] = static_cast<unsigned char>(s.pixels[i] >> 8);
            rgb[i * 3 + 2] = static_cast<unsigned char>(s.pixels[i]);
        }
    }
    if (w <= 0 || h <= 0)
        return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = writeRows(f, rgb.data(), w, h);
    // fclose stands first so the file is closed even when writeRows failed; a last flush that
    // fails there also gives false.
    return std::fclose(f) == 0 && ok;
}

}  // namespace win32::gdi
