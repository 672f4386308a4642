// Screen pictures read back with libpng, independently of the code that wrote them.
#pragma once
#include <png.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace dsytest {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << '(' << c.r << ", " << c.g << ", " << c.b << ')';
}

// The 8-bit RGB file's pixels row by row with its size; empty when the file is
// missing or of another kind.
inline std::vector<Rgb> readPngPixels(const std::string& path, int* width, int* height)
{
    std::vector<Rgb> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return {};
    }
    png_init_io(png, f);
    png_read_info(png, info);
    *width = static_cast<int>(png_get_image_width(png, info));
    *height = static_cast<int>(png_get_image_height(png, info));
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return {};
    }
    std::vector<png_byte> row(static_cast<size_t>(*width) * 3);
    for (int y = 0; y < *height; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < *width; ++x)
            out.push_back({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return out;
}

}  // namespace dsytest
