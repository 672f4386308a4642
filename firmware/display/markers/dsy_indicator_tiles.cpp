// The vertical-limit and measurement-indicator tiles (dsy_indicator_tiles.h).
#include "display/dsy_indicator_tiles.h"

namespace {

// One row written as pixels: '#' set, anything else clear.
constexpr uint16_t r(const char (&pixels)[17])
{
    uint16_t bits = 0;
    for (int c = 0; c < 16; ++c)
        if (pixels[c] == '#')
            bits = static_cast<uint16_t>(bits | (0x8000u >> c));
    return bits;
}

// A line pattern repeated in every row, so a rotated copy reads the same.
constexpr uint16_t kLimitDash = 0xCCCC;   // 11001100...
constexpr uint16_t kIndDash = 0xC3C3;     // 11 0000 1111 0000 11

}  // namespace

// The connecting line starts on the cap's top row with a set pixel, and the members
// are XORed: the cap leaves that pixel to the line, so the row shows whole.
const uint16_t DsyTileUprVLimit[16] = {
    r("###.###........."),
    r("#.....#........."),
    r("#.....#........."),
    r("#.....#........."),
    r("#.....#........."),
    r("#.....#........."),
};

const uint16_t DsyTileLwrVLimit[16] = {
    r("#.....#........."),
    r("#.....#........."),
    r("#.....#........."),
    r("#.....#........."),
    r("#.....#........."),
    r("#######........."),
};

const uint16_t DsyTileVLimit[16] = {kLimitDash, kLimitDash, kLimitDash, kLimitDash, kLimitDash, kLimitDash,
                                    kLimitDash, kLimitDash, kLimitDash, kLimitDash, kLimitDash, kLimitDash,
                                    kLimitDash, kLimitDash, kLimitDash, kLimitDash};

const uint16_t DsyIndLine[16] = {kIndDash, kIndDash, kIndDash, kIndDash, kIndDash, kIndDash, kIndDash, kIndDash,
                                 kIndDash, kIndDash, kIndDash, kIndDash, kIndDash, kIndDash, kIndDash, kIndDash};

const uint16_t DsyIndUpArrow[16] = {
    r(".....#.........."),
    r("....###........."),
    r("...#####........"),
    r("..#######......."),
    r(".#########......"),
    r("###########....."),
};

const uint16_t DsyIndUpLArrow[16] = {
    r(".....#.........."),
    r("....##.........."),
    r("...###.........."),
    r("..####.........."),
    r(".#####.........."),
    r("######.........."),
};

const uint16_t DsyIndUpRArrow[16] = {
    r("#..............."),
    r("##.............."),
    r("###............."),
    r("####............"),
    r("#####..........."),
    r("######.........."),
};
