// A picture file as the tests expect it on the screen: the PNG read with libpng
// itself, apart from the resource compiler's reading of it.
#pragma once

#include <png.h>

#include <string>
#include <vector>

#include "base/geometry.h"

struct PngFile {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    explicit PngFile(const std::string& path)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) return;
        image.format = PNG_FORMAT_RGB;
        std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
            png_image_free(&image);
            return;
        }
        width = static_cast<int>(image.width);
        height = static_cast<int>(image.height);
        for (size_t i = 0; i + 2 < bytes.size(); i += 3) pixels.push_back(RGB(bytes[i], bytes[i + 1], bytes[i + 2]));
    }
    COLORREF at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // The pixels of a drawing (any at(x, y) taker) that differ from the file placed at (left, top).
    template <class Drawing>
    int differences(const Drawing& d, int left, int top) const
    {
        int bad = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) bad += d.at(left + x, top + y) != at(x, y);
        return bad;
    }
};
