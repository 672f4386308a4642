// The pixel patterns of the waveform markers (16 x 9 cells of 16-bit rows, most
// significant bit leftmost, 16 rows each with rows 9-15 clear).
#pragma once
#include <cstdint>

// Channel digit with an arrow head pointing right (normal), up or down (pinned).
extern const uint16_t DsyTileCh1Arrow[16], DsyTileCh1ArrowUp[16], DsyTileCh1ArrowDw[16];
extern const uint16_t DsyTileCh2Arrow[16], DsyTileCh2ArrowUp[16], DsyTileCh2ArrowDw[16];
extern const uint16_t DsyTileCh3Arrow[16], DsyTileCh3ArrowUp[16], DsyTileCh3ArrowDw[16];
extern const uint16_t DsyTileCh4Arrow[16], DsyTileCh4ArrowUp[16], DsyTileCh4ArrowDw[16];
// Labels of the math and reference markers.
extern const uint16_t DsyTileM1Left[16], DsyTileM2Left[16], DsyTileM3Left[16], DsyTileM4Left[16];
extern const uint16_t DsyTileR1Left[16], DsyTileR2Left[16], DsyTileR3Left[16], DsyTileR4Left[16];
// 6-pixel arrows drawn right of a label.
extern const uint16_t DsyArrowRt[16], DsyArrowUp[16], DsyArrowDw[16];
