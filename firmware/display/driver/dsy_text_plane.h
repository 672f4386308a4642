// The text planes: the block-transfer engine's four tile registers with their
// cache, the per-bit raster operations for two colours and a rule, pattern fills
// and patterned lines, with the half-screen doubling of horizontal lines.
// Everything runs in the display executor's task; semBlit serialises the engine.
#pragma once
#include <cstdint>

#include "display/driver/dsy_blit.h"
#include "platform/int_geometry.h"

constexpr int DSY_TILE_LIST_SIZE = 4;
constexpr int32_t DSY_MAX_TEXT_COLUMN = 640;
constexpr int32_t DSY_MAX_TEXT_ROW = 480;

// Combination rules used by name.
enum DsyRule : int32_t {
    DSY_RULE_COPY = 3,
    DSY_RULE_ERASE = 4,       // clear the glyph's colour bits
    DSY_RULE_XOR = 6,
    DSY_RULE_INVERT = 10,
    DSY_RULE_XOR_REVERSE = 16,   // XOR with foreground and background exchanged
};

// For every rule and (fg bit, bg bit) pair (00, 10, 01, 11), the raster
// operation code of the pattern bit S and the destination D.
extern const uint8_t blitRules[16][4];

// Tile cache: pattern addresses, most recently used first, and their tiles.
extern const void* dsyTileSrcs[DSY_TILE_LIST_SIZE];
extern int32_t dsyTileIndices[DSY_TILE_LIST_SIZE];
extern int32_t dsyTileManagerInitd;

// Patterns (16 rows of 16 bits, most significant bit leftmost).
extern const uint16_t DsyFormOnes[16];
extern const uint16_t DsyTileOnes[16];
extern const uint16_t DsyTileFirstOn[16];   // one pixel on, the rest off
extern const uint16_t DsyTileThreeOn[16];   // three on, three off (period 6)
extern const uint16_t DsyTileX[16];         // a 16 x 16 cross

// ---- Tiles and engine ----
void dsyTXLoadTileReg(const uint16_t* pattern, int32_t tile);
int32_t dsyTXManageTile(const uint16_t* pattern);
int32_t dsyTXManageTileForced(const uint16_t* pattern);
void dsyTXShuffleTileToTop(uint32_t entry);
int32_t dsyTXFindTileInList(const uint16_t* pattern, uint32_t* entry);   // 1 when found
void dsyTXManageTileInit();
void dsySetupBlitROps(uint8_t fg, uint8_t bg, int32_t rule);
// Forgets the remembered (fg, bg, rule) so the next set-up writes the registers.
void dsyForgetBlitROps();
void dsyTXCopyTile(DsyBlitForm* patternForm, DsyBlitParams* blit, int32_t forced);
void dsyTXPerformTile(DsyBlitParams* blit);
void dsyTXRotatePat(const uint16_t* pattern, uint16_t* rotated);
extern uint16_t usDoubleHiTile[32];
void dsyMakeDoubleHi(const uint16_t* bits);

// ---- Half-screen mode ----
// True when the display's graticule size is the half-screen value.
bool dsyTXHalfScreen();

// ---- Clip rectangles ----
// 1 when the rectangle exists, its origin is above and left of its corner and it
// lies within the text area.
int32_t dsyTXValidClipRect(const Rect* clip);
// The clip, or the whole text area when it is not valid.
Rect dsyGetValidClipRect(const Rect* clip);

// ---- Fills and lines (plane 15 or 16, colours 4-bit) ----
void dsyFillRectPatternRule(int32_t plane, const Rect* rect, DsyBlitForm* patternForm, uint8_t fg, uint8_t bg,
                            int32_t rule, int32_t forced);
void dsyFillRect(int32_t plane, const Rect* rect, uint8_t colour);
extern "C" void dsyTXClearTextPlane(int32_t plane);
extern "C" void dsyDrawHLine(int32_t plane, int32_t x, int32_t y, int32_t length, int32_t colour);
extern "C" void dsyDrawVLine(int32_t plane, int32_t x, int32_t y, int32_t length, int32_t colour);
void dsyDrawHLinePatternRule(int32_t plane, int32_t x, int32_t y, int32_t length, uint8_t fg, uint8_t bg,
                             const uint16_t* pattern, int32_t period, int32_t rule, int32_t forced, int32_t noDouble);
void dsyDrawVLinePatternRule(int32_t plane, int32_t x, int32_t y, int32_t length, uint8_t fg, uint8_t bg,
                             const uint16_t* pattern, int32_t period, int32_t rule);
void dsyDrawHLinePattern(int32_t plane, int32_t x, int32_t y, int32_t length, uint8_t fg, uint8_t bg,
                         const uint16_t* pattern, int32_t period);
void dsyDrawVLinePattern(int32_t plane, int32_t x, int32_t y, int32_t length, uint8_t fg, uint8_t bg,
                         const uint16_t* pattern, int32_t period);
