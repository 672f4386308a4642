// Tiles and line patterns of the vertical-limit markers and the measurement
// indicators: 16-bit rows, leftmost pixel in the most significant bit, padded to
// 16 rows (the half-screen doubling reads sixteen).
#pragma once
#include <cstdint>

// 7 x 6 brackets capping a channel's valid-input range: the upper one a full top
// row with two legs spreading downwards, the lower one its mirror image.
extern const uint16_t DsyTileUprVLimit[16];
extern const uint16_t DsyTileLwrVLimit[16];
// The range's connecting line: 2 on, 2 off.
extern const uint16_t DsyTileVLimit[16];
// Indicator bars: 2 on, 4 off, 4 on, 4 off, 2 on.
extern const uint16_t DsyIndLine[16];
// 11 x 6 triangle pointing up at a minimum, and its 6 x 6 left and right halves
// for the graticule's edges.
extern const uint16_t DsyIndUpArrow[16];
extern const uint16_t DsyIndUpLArrow[16];
extern const uint16_t DsyIndUpRArrow[16];
