// The pixel patterns of the trigger markers and the caret (16 rows of 16-bit
// words, most significant bit leftmost, unused rows clear), and the dash patterns
// of the long trigger-level lines (read from the most significant bit on).
#pragma once
#include <cstdint>

// Trigger point: a T 6 x 6; frozen at the left or right edge, 10 x 6 with an
// arrow head pointing out of the screen.
extern const uint16_t DsyTileTrigT[16], DsyTrigTLeft[16], DsyTrigTRight[16];
// Trigger level: 12-pixel arrow heads pointing left (7 rows), up and down (12 rows).
extern const uint16_t DsyTileLArrow[16], DsyTileUArrow[16], DsyTileDArrow[16];
// Dashes of the long level lines, repeated every period: main 19 pixels (5 on,
// 3 off, 3 on, 3 off, 2 on, 3 off); delay 28 (8 on, 4 off, 8 on, 4 off, 4 on), of
// which a 16-pixel tile row holds the first 16 (the text plane's tiles are 16 wide).
extern const uint16_t DsyTileTrigMain[16], DsyTileTrigDelay[16];
constexpr int32_t DSY_TRIG_MAIN_PERIOD = 19;
constexpr int32_t DSY_TRIG_DELAY_PERIOD = 28;
// Caret: a triangle pointing down 11 x 6, and its left and right halves 6 x 6.
extern const uint16_t DsyTileCaret[16], DsyTileCaretLeft[16], DsyTileCaretRt[16];
