// User masks for the tests: rectangles in seconds and volts (1 s and 1 V a
// division) as the big-endian boundary blocks the display receives, and the mask
// settings of such a mask on channel 1.
#pragma once
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "masks/mask_display.h"
#include "mask_test_enums.h"

namespace masktest {

constexpr uint32_t kMaskUser = 0x00828084u, kPolarityPositive = 0x00CE0004u, kDbmsTrue = 0x008B4004u,
                   kWfmCh1 = 0x00448004u;

inline void putBE(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

struct Box {
    float x0, y0, x1, y1;
};

inline DsyMaskBoundaryBlock blockOf(const std::vector<std::pair<float, float>>& vertices)
{
    DsyMaskBoundaryBlock b{};
    putBE(b.bytes, static_cast<uint32_t>(vertices.size()));
    for (size_t v = 0; v < vertices.size(); ++v) {
        uint32_t x, y;
        std::memcpy(&x, &vertices[v].first, 4);
        std::memcpy(&y, &vertices[v].second, 4);
        putBE(b.bytes + 4 + 8 * v, x);
        putBE(b.bytes + 8 + 8 * v, y);
    }
    return b;
}

inline DsyMaskBoundaryBlock blockOf(const Box& r)
{
    return blockOf({{r.x0, r.y0}, {r.x0, r.y1}, {r.x1, r.y1}, {r.x1, r.y0}});
}

inline DsyMaskDefine userSettings(uint32_t highlight)
{
    DsyMaskDefine d{};
    d.source = kWfmCh1;
    d.selection = kMaskUser;
    d.displayMask = kOn;
    d.marginMode = kOff;
    d.invertMask = kPolarityPositive;
    d.invertAllowed = kDbmsTrue;
    d.lockToWfm = kOff;
    d.autoFitMode = kOff;
    d.preHorzScale = 1.0;
    d.actHorzScale = 1.0;
    d.preVertScale = 1.0f;
    d.highlightHits = highlight;
    d.editorWindowOpen = kOff;
    d.filterOption = kOff;
    return d;
}

}  // namespace masktest
