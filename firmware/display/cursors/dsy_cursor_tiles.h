// The pixel patterns of the cursor bars and the gate markers (16 rows of 16 bits,
// most significant bit leftmost).
#pragma once
#include <cstdint>

// A solid line: horizontal and vertical bars, line ticks.
extern const uint16_t DsyTileCursor1[16];
// Measurement gate markers, 16 x 16: an edge line with a flag pointing into the
// gated span. Right: the edge in column 15, drawn left of its anchor (16); left:
// the edge in column 0, drawn right of it (anchor 0).
extern const uint16_t DsyTileMeasGateRight[16];
extern const uint16_t DsyTileMeasGateLeft[16];
constexpr int32_t DSY_MEAS_GATE_TILE_SIZE = 16;
// Spectral gate edges: a vertical line of 4 on, 2 off.
extern const uint16_t DsyTileSpectralGate[16];
// Cursor ticks: a 12 x 12 X mark (anchors 6, 6), and the one-row dash of 12 columns
// that stands for a tick pinned to the edge of its area.
extern const uint16_t DsyTickX[16];
extern const uint16_t DsyTickDash[16];
constexpr int32_t DSY_TICK_SIZE = 12;
