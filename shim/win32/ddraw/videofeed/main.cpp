// videofeed NAME (FILE.png | --pattern [FIELD]): writes one frame into the shared
// video frame NAME (made when missing) and prints "frame <counter>". The PNG must
// be 640 x 480; grey, palette and alpha pictures are turned into 8-bit RGB. The
// pattern is the video port's own test pattern at field FIELD (0 by default).
#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <string>
#include <vector>

#include "video_frame.h"

namespace {

// libpng reports failure by longjmp: nothing here changes after setjmp but the rows.
bool readPng(const char* path, std::vector<std::uint8_t>& rgb, std::string& why)
{
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        why = "cannot open " + std::string(path);
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        why = std::string(path) + " is no readable PNG file";
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    if (w != win32::video::kWidth || h != win32::video::kHeight) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        why = std::string(path) + " is " + std::to_string(w) + " x " + std::to_string(h) + ", not 640 x 480";
        return false;
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    rgb.assign(win32::video::kPixelBytes, 0);
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = rgb.data() + static_cast<size_t>(y) * w * 3;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || (std::string(argv[2]) != "--pattern" && argc != 3) || argc > 4) {
        std::fprintf(stderr, "usage: videofeed NAME (FILE.png | --pattern [FIELD])\n");
        return 2;
    }
    std::vector<std::uint8_t> rgb;
    std::string why;
    if (std::string(argv[2]) == "--pattern") {
        char* end = nullptr;
        unsigned long field = argc == 4 ? std::strtoul(argv[3], &end, 10) : 0;
        if (argc == 4 && (end == argv[3] || *end != 0)) {
            std::fprintf(stderr, "videofeed: %s is no field number\n", argv[3]);
            return 2;
        }
        rgb.resize(win32::video::kPixelBytes);
        win32::video::pattern(static_cast<std::uint32_t>(field), rgb.data());
    } else if (!readPng(argv[2], rgb, why)) {
        std::fprintf(stderr, "videofeed: %s\n", why.c_str());
        return 1;
    }
    win32::video::FrameWriter out;
    if (!out.open(argv[1], why)) {
        std::fprintf(stderr, "videofeed: shared frame \"%s\": %s\n", argv[1], why.c_str());
        return 1;
    }
    std::printf("frame %u\n", out.write(rgb.data()));
    return 0;
}
