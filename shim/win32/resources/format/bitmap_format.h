// The compiled form of a bitmap resource, written by tools/rescomp from a PNG file
// and read by LoadBitmap and LoadImage. Big-endian, versioned:
//   "MBMP" u16 version, u32 width, u32 height, then width * height u32 pixels
//   0xAARRGGBB, rows top-down.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace win32::bitmapformat {

constexpr std::uint16_t kVersion = 1;

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB
};

inline std::vector<std::uint8_t> write(const Picture& p)
{
    std::vector<std::uint8_t> out = {'M', 'B', 'M', 'P', 0, kVersion};
    auto u32 = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
    };
    u32(p.width);
    u32(p.height);
    for (std::uint32_t v : p.pixels) u32(v);
    return out;
}

// False for data that is not a whole picture of this version.
inline bool read(const std::uint8_t* data, std::size_t size, Picture& out)
{
    if (!data || size < 14 || std::memcmp(data, "MBMP", 4) != 0 || data[4] != 0 || data[5] != kVersion) return false;
    auto u32 = [&](std::size_t at) {
        return (static_cast<std::uint32_t>(data[at]) << 24) | (static_cast<std::uint32_t>(data[at + 1]) << 16)
            | (static_cast<std::uint32_t>(data[at + 2]) << 8) | data[at + 3];
    };
    std::uint32_t w = u32(6), h = u32(10);
    if (w == 0 || h == 0 || w > 16384 || h > 16384 || size != 14 + 4ull * w * h) return false;
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < out.pixels.size(); ++i) out.pixels[i] = u32(14 + 4 * i);
    return true;
}

}  // namespace win32::bitmapformat
