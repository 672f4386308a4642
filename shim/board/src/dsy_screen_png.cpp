// The display controller's composed screen as a 640 x 480 RGB PNG (libpng), for tests
// through the back door and for the shell's boardsimScreenPng.
#include <png.h>

#include <cstdio>
#include <mutex>
#include <vector>

#include "dsy_sim.h"
#include "dsy_sim_internal.h"
#include "shellSym.h"

namespace {

// The screen's rows as RGB bytes, taken in one go under the controller's lock.
std::vector<png_byte> screenRgb()
{
    dsySimInstall();
    dsysim::Controller& c = dsysim::controller();
    std::lock_guard<std::mutex> hold(c.m);
    const std::vector<UINT8> indices = dsysim::screenIndices(c);
    // Three bytes per palette index: 640 x 480 pixels give 921600 bytes.
    std::vector<png_byte> rgb(indices.size() * 3);
    for (size_t k = 0; k < indices.size(); ++k)
        dsysim::paletteRgb(c, indices[k], &rgb[3 * k], &rgb[3 * k + 1], &rgb[3 * k + 2]);
    return rgb;
}

}  // namespace

int dsySimScreenPng(const char* path)
{
    if (!path || !*path)
        return -1;
    // The pixels are copied out before the file is opened, so the controller's lock is not held
    // during the slow file writing.
    const std::vector<png_byte> rgb = screenRgb();
    FILE* out = std::fopen(path, "wb");
    if (!out)
        return -1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null info stands for either creation failing; the destroy call accepts a null png.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(out);
        std::remove(path);
        return -1;
    }
    // Built before setjmp, so that a jump back cannot skip the vector's construction or its
    // destructor.
    std::vector<png_bytep> rows(dsysim::kTextRows);
    // Row r starts r * 640 * 3 bytes in, row 2 at byte 3840.
    for (int r = 0; r < dsysim::kTextRows; ++r)
        rows[r] = const_cast<png_bytep>(rgb.data()) + static_cast<size_t>(r) * dsysim::kTextColumns * 3;
    if (setjmp(png_jmpbuf(png))) {   // libpng reports write errors by jumping here
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        std::remove(path);
        return -1;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, dsysim::kTextColumns, dsysim::kTextRows, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may show up only here; the
    // incomplete file is removed.
    if (std::fclose(out) != 0) {
        std::remove(path);
        return -1;
    }
    return 0;
}

extern "C" int boardsimScreenPng(const char* path)
{
    return dsySimScreenPng(path);
}

extern "C" int dsySimPaletteColor(int index)
{
    // The index wraps to its low eight bits in dsySimPaletteRgb, so 256 reads entry 0.
    UINT8 r = 0, g = 0, b = 0;
    dsySimPaletteRgb(index, &r, &g, &b);
    // Packed with red highest: 255, 128, 0 gives 0xFF8000.
    return r << 16 | g << 8 | b;
}

SHELL_FUNC(boardsimScreenPng);
SHELL_FUNC(dsySimPaletteColor);
