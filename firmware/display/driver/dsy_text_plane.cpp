/*
 * Draws pattern fills and lines into two text planes by programming a block-transfer engine. A
 * fill goes from its rectangle to dsyTXCopyTile, which gets a tile register for the pattern from a
 * four-entry cache, then to dsyTXPerformTile, which sets the raster operations and starts the
 * engine. A tile load takes and gives semBlit itself, so it has to come before dsyTXPerformTile
 * takes that semaphore. The last strip is still running when dsyTXPerformTile returns. Two
 * memories make repeated draws cheap: the tile cache, keyed by pattern address, and the last
 * colours and rule programmed.
 */
#include "display/driver/dsy_text_plane.h"

#include <algorithm>

#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_port_copy.h"
#include "display/driver/dsy_sems.h"
#include "display/dsy_net_mgr.h"
#include "display/records/dsy_global_modes_record.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"

namespace {

constexpr uint32_t kEnable = 1, kDisable = 0;
constexpr uint32_t kIncr = 0, kActive = 1;
constexpr uint32_t kHalfScreen = 0x00A0C004;   // EXTAPPhalfScreen

// The code of a rule between the colour-expanded pattern bit and the destination,
// as a function of the pattern bit S and the destination D, for one (fg, bg) pair.
constexpr uint8_t ruleCode(int rule, int fgBit, int bgBit)
{
    // The rule is a truth table over colour bit c and destination d, with its bit 3 for c=0, d=0
    // and its bit 0 for c=1, d=1. The result has the same layout with S in place of c. Rule 3
    // copies c, so fg=1, bg=0 sets the two S=1 places and gives 3, while fg=0, bg=1 gives 12.
    int code = 0;
    for (int s = 0; s < 2; ++s)
        for (int d = 0; d < 2; ++d) {
            const int c = s ? fgBit : bgBit;
            const int result = (rule >> (3 - 2 * c - d)) & 1;
            code |= result << (3 - 2 * s - d);
        }
    return static_cast<uint8_t>(code);
}

// A struct, because a constexpr function cannot return a bare array.
struct RuleTable {
    uint8_t codes[16][4];
};

constexpr RuleTable makeRules()
{
    // The column number is the foreground bit plus twice the background bit; dsySetupBlitROps
    // builds the same index.
    RuleTable t{};
    for (int rule = 0; rule < 16; ++rule) {
        t.codes[rule][0] = ruleCode(rule, 0, 0);
        t.codes[rule][1] = ruleCode(rule, 1, 0);
        t.codes[rule][2] = ruleCode(rule, 0, 1);
        t.codes[rule][3] = ruleCode(rule, 1, 1);
    }
    return t;
}

constexpr RuleTable kRules = makeRules();
static_assert(kRules.codes[3][0] == 0 && kRules.codes[3][1] == 3 && kRules.codes[3][2] == 12 && kRules.codes[3][3] == 15);
// For XOR the four codes mean D, S xor D, its inverse, and not D: where both colour bits are 1 the
// pattern no longer matters.
static_assert(kRules.codes[6][0] == 5 && kRules.codes[6][1] == 6 && kRules.codes[6][2] == 9 && kRules.codes[6][3] == 10);
static_assert(kRules.codes[7][0] == 5 && kRules.codes[7][1] == 7 && kRules.codes[7][2] == 13 && kRules.codes[7][3] == 15);

// The last (fg, bg, rule) programmed; -1: none since load or reset.
int32_t lastFg = -1, lastBg = -1, lastRule = -1;

// One raster operation register for each of the four colour bits, indexed by bit number.
const DsyRegisterIndex kRasOps[4] = {DSY_BLTRasOp0, DSY_BLTRasOp1, DSY_BLTRasOp2, DSY_BLTRasOp3};

// A text plane has no bits in memory; dsyTXPerformTile tells the two planes apart by the device
// type.
DsyBlitForm textForm(int32_t device)
{
    return DsyBlitForm{nullptr, DSY_MAX_TEXT_COLUMN, DSY_MAX_TEXT_ROW, 0, 0, 0, device, 0, 0};
}

// The rotated pattern of the last vertical line (a reused buffer: always a forced load).
uint16_t rotatedPattern[16];

}  // namespace

const uint8_t blitRules[16][4] = {
#define ROW(r) {kRules.codes[r][0], kRules.codes[r][1], kRules.codes[r][2], kRules.codes[r][3]}
    ROW(0), ROW(1), ROW(2),  ROW(3),  ROW(4),  ROW(5),  ROW(6),  ROW(7),
    ROW(8), ROW(9), ROW(10), ROW(11), ROW(12), ROW(13), ROW(14), ROW(15),
#undef ROW
};

// Entry k of both arrays belongs together: a pattern address and the tile register that holds it.
// The indices stay a permutation of 0 to 3, since they are moved but never copied over one another
// for good.
const void* dsyTileSrcs[DSY_TILE_LIST_SIZE] = {};
int32_t dsyTileIndices[DSY_TILE_LIST_SIZE] = {0, 1, 2, 3};
int32_t dsyTileManagerInitd = 0;
uint16_t usDoubleHiTile[32] = {};

DsyBlitForm DsyText0Form = textForm(FORM_DT_TEXT0);
DsyBlitForm DsyText1Form = textForm(FORM_DT_TEXT1);

const uint16_t DsyFormOnes[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                  0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
const uint16_t DsyTileOnes[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                  0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
const uint16_t DsyTileFirstOn[16] = {0x8000};
// Three on, three off: with period 6 only the first six bits count.
const uint16_t DsyTileThreeOn[16] = {0xE38E};
const uint16_t DsyTileX[16] = {0x8001, 0x4002, 0x2004, 0x1008, 0x0810, 0x0420, 0x0240, 0x0180,
                               0x0180, 0x0240, 0x0420, 0x0810, 0x1008, 0x2004, 0x4002, 0x8001};

// ---- Tiles ----

void dsyTXLoadTileReg(const uint16_t* pattern, int32_t tile)
{
    // The cast turns a negative tile into a large number, so the one comparison refuses both ends
    // of the range.
    const uint32_t pulIndex = static_cast<uint32_t>(tile);
    SYS_ASSERT(pulIndex < 4);
    // dsyTXPerformTile leaves semBlit taken when it starts its last strip, so this wait keeps a
    // tile from being rewritten under a running blit.
    vx_sem_wait(semBlit);
    dsyRegWrite(DSY_TLUpdSel, pulIndex);
    dsyRegWrite(DSY_TLUPAcc, kEnable);
    dsyRegWrite(DSY_TLIndex, 0);
    dsyCopyToPort(dsyPortAddress(DSY_TLData), pattern, 16);
    dsyRegWrite(DSY_TLUPAcc, kDisable);
    vx_sem_post(semBlit);
}

void dsyTXManageTileInit()
{
    // Clearing the addresses makes each pattern load again at its next use, whatever the tile
    // registers hold.
    for (int k = 0; k < DSY_TILE_LIST_SIZE; ++k) {
        dsyTileSrcs[k] = nullptr;
        dsyTileIndices[k] = k;
    }
    dsyTileManagerInitd = 1;
}

// Moves one entry to the front and shifts those before it down by one; later entries keep their
// place. With ulIndex 3, tiles {0, 1, 2, 3} become {3, 0, 1, 2}.
void dsyTXShuffleTileToTop(uint32_t ulIndex)
{
    SYS_ASSERT(ulIndex < DSY_TILE_LIST_SIZE);
    const void* src = dsyTileSrcs[ulIndex];
    const int32_t tile = dsyTileIndices[ulIndex];
    for (uint32_t k = ulIndex; k > 0; --k) {
        dsyTileSrcs[k] = dsyTileSrcs[k - 1];
        dsyTileIndices[k] = dsyTileIndices[k - 1];
    }
    dsyTileSrcs[0] = src;
    dsyTileIndices[0] = tile;
}

// Compares addresses, not contents: a buffer rewritten in place still counts as found, which is
// why such buffers need the forced path. The entry is left untouched when nothing matches.
int32_t dsyTXFindTileInList(const uint16_t* pattern, uint32_t* entry)
{
    for (uint32_t k = 0; k < DSY_TILE_LIST_SIZE; ++k)
        if (dsyTileSrcs[k] == pattern) {
            *entry = k;
            return 1;
        }
    return 0;
}

namespace {

int32_t manageTile(const uint16_t* pattern, bool forced)
{
    // The list sets itself up on first use, so callers need no start-up call.
    if (!dsyTileManagerInitd)
        dsyTXManageTileInit();
    uint32_t entry = 0;
    if (dsyTXFindTileInList(pattern, &entry)) {
        // After the shuffle the pattern is at entry 0, so its tile is read from there, not from
        // the entry that was found.
        if (entry != 0)
            dsyTXShuffleTileToTop(entry);
        if (forced)
            dsyTXLoadTileReg(pattern, dsyTileIndices[0]);
        return dsyTileIndices[0];
    }
    // On a miss the least recently used entry gives up its tile. From a fresh list, pattern A gets
    // tile 3 and then B gets tile 2; asking for A again finds it at entry 1 and returns tile 3
    // without a load.
    dsyTXShuffleTileToTop(DSY_TILE_LIST_SIZE - 1);
    dsyTileSrcs[0] = pattern;
    dsyTXLoadTileReg(pattern, dsyTileIndices[0]);
    return dsyTileIndices[0];
}

}  // namespace

int32_t dsyTXManageTile(const uint16_t* pattern) { return manageTile(pattern, false); }

int32_t dsyTXManageTileForced(const uint16_t* pattern) { return manageTile(pattern, true); }

// ---- Raster operations ----

void dsySetupBlitROps(uint8_t fg, uint8_t bg, int32_t rule)
{
    // The exchange comes before the comparison below, so the remembered values are those really
    // programmed, and a plain XOR with the colours already exchanged is recognised as the same
    // set-up.
    if (rule == DSY_RULE_XOR_REVERSE) {
        std::swap(fg, bg);
        rule = DSY_RULE_XOR;
    }
    SYS_ASSERT(rule >= 0 && rule < 16);
    // The registers are trusted to hold what was written last; code that changes them by another
    // way must call dsyForgetBlitROps, or this return leaves them wrong.
    if (fg == lastFg && bg == lastBg && rule == lastRule)
        return;
    lastFg = fg;
    lastBg = bg;
    lastRule = rule;
    for (int k = 3; k >= 0; --k) {
        // With fg 5 and bg 3, bits 3 to 0 give the pairs 0, 1, 2 and 3; under the copy rule the
        // registers then get 0, 3, 12 and 15.
        const int pair = ((fg >> k) & 1) | (((bg >> k) & 1) << 1);
        dsyRegWrite(kRasOps[k], blitRules[rule][pair]);
    }
}

void dsyForgetBlitROps()
{
    lastFg = lastBg = lastRule = -1;
}

// ---- Tile blits ----

void dsyTXPerformTile(DsyBlitParams* blit)
{
    int32_t width = std::min(blit->width, DSY_MAX_TEXT_COLUMN - 1 - blit->destX);
    const int32_t height = blit->height;
    // Leaving before semBlit is taken matters: no blit would be started to have it given back.
    if (width < 1 || height < 1)
        return;
    // Without a colour form the pattern is drawn in colour 15 on 0.
    uint8_t fg = 15, bg = 0;
    if (blit->colorForm && blit->colorForm->deviceType == FORM_DT_COLOR) {
        fg = blit->colorForm->fg;
        bg = blit->colorForm->bg;
    }
    const DsyBlitForm* source = blit->sourceForm;
    const DsyBlitForm* dest = blit->destForm;
    SYS_ASSERT((dest->deviceType == FORM_DT_TEXT0) || (dest->deviceType == FORM_DT_TEXT1));
    SYS_ASSERT((source->deviceType >= FORM_DT_TILE0) && (source->deviceType <= FORM_DT_TILE3));
    vx_sem_wait(semBlit);
    dsySetupBlitROps(fg, bg, blit->rule);
    dsyRegWrite(DSY_BLTHDir, kIncr);
    dsyRegWrite(DSY_BLTVDir, kIncr);
    dsyRegWrite(DSY_BLTDest, dest->deviceType == FORM_DT_TEXT0 ? 0 : 1);
    // Source codes 3 to 6 select tiles 0 to 3, so the form must already carry a tile device type;
    // dsyTXCopyTile sets it.
    dsyRegWrite(DSY_BLTSrc, static_cast<uint32_t>(3 + source->deviceType - FORM_DT_TILE0));
    dsyRegWrite(DSY_BLTHT, kDisable);
    dsyRegWrite(DSY_BLTStrtSrcCol, 0);
    dsyRegWrite(DSY_BLTStrtSrcRow, 0);
    // The form's height is the vertical period of the pattern, written less one.
    dsyRegWrite(DSY_BLTVRep, static_cast<uint32_t>(source->height - 1));
    dsyRegWrite(DSY_BLTStrtDestRow, static_cast<uint32_t>(blit->destY));
    dsyRegWrite(DSY_BLTLines, static_cast<uint32_t>(height));
    // Strips are as wide as the pattern's horizontal period, so the pattern starts afresh in each.
    // A width of 20 with period 6 goes out as 6, 6, 6 and 2. The lower limit of 1 keeps a form of
    // width 0 from looping forever.
    const int32_t step = std::max<int32_t>(1, source->width);
    int32_t x = blit->destX;
    while (width > 0) {
        const int32_t strip = std::min(width, step);
        dsyRegWrite(DSY_BLTStrtDestCol, static_cast<uint32_t>(x));
        dsyRegWrite(DSY_BLTPixels, static_cast<uint32_t>(strip));
        // The skew depends on the column's offset within 16 pixels: x = 35 has offset 3, and -3
        // masked to five bits is 29; x = 32 gives 0.
        dsyRegWrite(DSY_BLTStrtSrcSkew, static_cast<uint32_t>(-(x % 16)) & 0x1F);
        width -= strip;
        x += strip;
        if (width > 0) {
            // The done interrupt of this strip gives semSubBlit; semBlit stays held.
            usGiveSubBlit = 1;
            dsyRegWrite(DSY_BLTStrt, kActive);
            vx_sem_wait(semSubBlit);
        } else {
            // Nobody waits for the last strip here; the next user of the engine blocks on semBlit
            // instead.
            usGiveSubBlit = 0;
            dsyRegWrite(DSY_BLTStrt, kActive);
        }
    }
}

void dsyTXCopyTile(DsyBlitForm* patternForm, DsyBlitParams* blit, int32_t forced)
{
    const uint16_t* bits = static_cast<const uint16_t*>(patternForm->bits);
    const int32_t tile = forced ? dsyTXManageTileForced(bits) : dsyTXManageTile(bits);
    // The caller's form is changed: its device type now names the tile. The type is set again on
    // each call, so one form can serve several draws even if its tile has changed between them.
    patternForm->deviceType = FORM_DT_TILE0 + tile;
    blit->sourceForm = patternForm;
    dsyTXPerformTile(blit);
}

// Transposes the pattern, so that its first row becomes the leftmost column. A first row of 0xE38E
// sets the top bit in rows 0 to 2, 6 to 8 and 12 to 14. The two buffers must not overlap, because
// source rows are still read after the first result is stored.
void dsyTXRotatePat(const uint16_t* pattern, uint16_t* rotated)
{
    for (int k = 0; k < 16; ++k) {
        uint16_t row = 0;
        for (int j = 0; j < 16; ++j)
            if (pattern[j] & (0x8000u >> k))
                row |= static_cast<uint16_t>(0x8000u >> j);
        rotated[k] = row;
    }
}

// Fills the one shared 32-row buffer, each source row twice, so a later call replaces the previous
// result at the same address.
void dsyMakeDoubleHi(const uint16_t* bits)
{
    for (int k = 0; k < 16; ++k)
        usDoubleHiTile[2 * k] = usDoubleHiTile[2 * k + 1] = bits[k];
}

// ---- Modes and clips ----

bool dsyTXHalfScreen()
{
    // Before the modes record exists the answer is false, so lines are drawn without doubling.
    return DsyModesRTLPtr != nullptr && DsyModesRTLPtr->gratSize == kHalfScreen;
}

int32_t dsyTXValidClipRect(const Rect* clip)
{
    // Right and bottom are exclusive: 640 and 480 are accepted, and an empty rectangle is refused.
    return clip != nullptr && clip->left < clip->right && clip->top < clip->bottom && clip->left >= 0 &&
           clip->top >= 0 && clip->right <= DSY_MAX_TEXT_COLUMN && clip->bottom <= DSY_MAX_TEXT_ROW;
}

// An invalid clip is replaced, not trimmed: {600, 0, 700, 10} reaches past column 640 and yields
// the whole text area.
Rect dsyGetValidClipRect(const Rect* clip)
{
    if (dsyTXValidClipRect(clip))
        return *clip;
    return Rect{0, 0, DSY_MAX_TEXT_COLUMN, DSY_MAX_TEXT_ROW};
}

// ---- Fills and lines ----

void dsyFillRectPatternRule(int32_t plane, const Rect* rect, DsyBlitForm* patternForm, uint8_t fg, uint8_t bg,
                            int32_t rule, int32_t forced)
{
    DsyBlitForm colours{nullptr, 0, 0, 0, 0, 0, FORM_DT_COLOR, fg, bg};
    // Exchanged here already, so the rule handed down is plain XOR and dsySetupBlitROps does not
    // exchange the colours a second time.
    if (rule == DSY_RULE_XOR_REVERSE) {
        colours.fg = bg;
        colours.bg = fg;
        rule = DSY_RULE_XOR;
    }
    DsyBlitParams blit{};
    blit.sourceForm = patternForm;
    SYS_ASSERT((plane == FORM_DT_TEXT0) || (plane == FORM_DT_TEXT1));
    blit.destForm = plane == FORM_DT_TEXT0 ? &DsyText0Form : &DsyText1Form;
    // The blit and its colours may live on the stack: dsyTXPerformTile has read them by the time
    // it returns, even though the engine may still be drawing.
    blit.colorForm = &colours;
    blit.rule = rule;
    blit.destX = rect->left;
    blit.destY = rect->top;
    blit.width = rect->right - rect->left;
    blit.height = rect->bottom - rect->top;
    blit.clip = Rect{0, 0, DSY_MAX_TEXT_COLUMN, DSY_MAX_TEXT_ROW};
    dsyTXCopyTile(patternForm, &blit, forced);
}

void dsyFillRect(int32_t plane, const Rect* rect, uint8_t colour)
{
    // The form is new on each call, but the cache looks at the address of its bits, so repeated
    // solid fills find their tile loaded.
    DsyBlitForm ones{DsyFormOnes, 16, 16, 0, 0, 2, FORM_DT_MEMORY, 0, 0};
    dsyFillRectPatternRule(plane, rect, &ones, colour, 0, DSY_RULE_COPY, 0);
}

namespace {

// The shell's entries take the plane as typed: anything but a text plane is refused.
bool textPlane(int32_t plane, const char* entry)
{
    // Checked here because dsyFillRectPatternRule would meet a wrong plane with an assertion.
    if (plane == FORM_DT_TEXT0 || plane == FORM_DT_TEXT1)
        return true;
    SYS_logMsg("%s: plane %d is not a text plane (15 or 16)\n", reinterpret_cast<_Vx_usr_arg_t>(entry), plane);
    return false;
}

}  // namespace

void dsyTXClearTextPlane(int32_t plane)
{
    if (!textPlane(plane, "dsyTXClearTextPlane"))
        return;
    const Rect all{0, 0, DSY_MAX_TEXT_COLUMN, DSY_MAX_TEXT_ROW};
    dsyFillRect(plane, &all, 0);
}

namespace {

const uint16_t kFormZeros[16] = {};

// Bit k of a line pattern: the pattern's words in order, most significant bit first.
int patternBit(const uint16_t* pattern, int32_t k) { return (pattern[k / 16] >> (15 - k % 16)) & 1; }

// A period longer than the tile whose bits past the first 16 are not all clear: the
// engine reads nothing past a tile's sixteenth column. Patterns are tiles, 256 bits.
bool longPattern(const uint16_t* pattern, int32_t period)
{
    // Up to 16 the tile itself holds the whole period. Above 256 the bits would lie past the
    // pattern's sixteen words, so they are not read.
    if (period <= 16 || period > 256)
        return false;
    for (int32_t k = 16; k < period; ++k)
        if (patternBit(pattern, k) != 0)
            return true;
    return false;
}

// Such a line goes out as its runs: solid fills for the set bits, clear fills for
// the rest, so every pixel is drawn once and an XOR draw still undoes itself.
void hLineRuns(int32_t plane, int32_t x, int32_t y, int32_t length, uint8_t fg, uint8_t bg, const uint16_t* pattern,
               int32_t period, int32_t rule)
{
    DsyBlitForm ones{DsyFormOnes, 16, 16, 0, 0, 2, FORM_DT_MEMORY, 0, 0};
    // Clear bits are drawn too, from an all-zero tile, so they take the background bits under the
    // same rule. Both tiles have fixed contents and need no forced load.
    DsyBlitForm zeros{kFormZeros, 16, 16, 0, 0, 2, FORM_DT_MEMORY, 0, 0};
    int32_t k = 0;
    while (k < length) {
        const int bit = patternBit(pattern, k % period);
        int32_t end = k + 1;
        // The position is reduced by the period at each step, so a run may cross a repeat. With
        // period 20, bits 0 to 17 set and length 30, the runs are 0 to 17, 18 to 19 and 20 to 29.
        while (end < length && patternBit(pattern, end % period) == bit)
            ++end;
        const Rect run{x + k, y, x + end, y + 1};
        dsyFillRectPatternRule(plane, &run, bit != 0 ? &ones : &zeros, fg, bg, rule, 0);
        k = end;
    }
}

}  // namespace

void dsyDrawHLinePatternRule(int32_t plane, int32_t x, int32_t y, int32_t length, uint8_t fg, uint8_t bg,
                             const uint16_t* pattern, int32_t period, int32_t rule, int32_t forced, int32_t noDouble)
{
    const bool runs = longPattern(pattern, period);
    // The width is the period, which makes dsyTXPerformTile restart the pattern every period
    // pixels.
    DsyBlitForm form{pattern, period, period / 16 + 1, 0, 0, 2, FORM_DT_MEMORY, 0, 0};
    const Rect line{x, y, x + length, y + 1};
    if (runs)
        hLineRuns(plane, x, y, length, fg, bg, pattern, period, rule);
    else
        dsyFillRectPatternRule(plane, &line, &form, fg, bg, rule, forced);
    if (!noDouble && dsyTXHalfScreen()) {
        // A half-height screen drops every other row: a second row keeps the line.
        const Rect below{x, y + 1, x + length, y + 2};
        if (runs)
            hLineRuns(plane, x, y + 1, length, fg, 0, pattern, period, rule);
        else
            dsyFillRectPatternRule(plane, &below, &form, fg, 0, rule, forced);
    }
}

void dsyDrawVLinePatternRule(int32_t plane, int32_t x, int32_t y, int32_t length, uint8_t fg, uint8_t bg,
                             const uint16_t* pattern, int32_t period, int32_t rule)
{
    // The engine repeats the one-pixel-wide form downwards every period rows, so the pattern's
    // first row has to be turned into a column.
    dsyTXRotatePat(pattern, rotatedPattern);
    DsyBlitForm form{rotatedPattern, 1, period, 0, 0, 2, FORM_DT_MEMORY, 0, 0};
    const Rect line{x, y, x + 1, y + length};
    // Forced, since each vertical line reuses the same buffer address and the cache would
    // otherwise take the new pattern for the old one.
    dsyFillRectPatternRule(plane, &line, &form, fg, bg, rule, 1);
}

void dsyDrawHLinePattern(int32_t plane, int32_t x, int32_t y, int32_t length, uint8_t fg, uint8_t bg,
                         const uint16_t* pattern, int32_t period)
{
    // The load is not forced, so a pattern changed in place must go through
    // dsyDrawHLinePatternRule with forced set. The last 0 allows the second row on a half screen.
    dsyDrawHLinePatternRule(plane, x, y, length, fg, bg, pattern, period, DSY_RULE_COPY, 0, 0);
}

void dsyDrawVLinePattern(int32_t plane, int32_t x, int32_t y, int32_t length, uint8_t fg, uint8_t bg,
                         const uint16_t* pattern, int32_t period)
{
    dsyDrawVLinePatternRule(plane, x, y, length, fg, bg, pattern, period, DSY_RULE_COPY);
}


void dsyDrawHLine(int32_t plane, int32_t x, int32_t y, int32_t length, int32_t colour)
{
    if (!textPlane(plane, "dsyDrawHLine"))
        return;
    // The colour is cut to 8 bits and its low four reach the raster registers, so 17 draws as 1.
    dsyDrawHLinePatternRule(plane, x, y, length, static_cast<uint8_t>(colour), 0, DsyFormOnes, 16, DSY_RULE_COPY, 0, 0);
}

void dsyDrawVLine(int32_t plane, int32_t x, int32_t y, int32_t length, int32_t colour)
{
    if (!textPlane(plane, "dsyDrawVLine"))
        return;
    dsyDrawVLinePatternRule(plane, x, y, length, static_cast<uint8_t>(colour), 0, DsyFormOnes, 16, DSY_RULE_COPY);
}

SHELL_FUNC(dsyTXClearTextPlane);
SHELL_FUNC(dsyDrawHLine);
SHELL_FUNC(dsyDrawVLine);
