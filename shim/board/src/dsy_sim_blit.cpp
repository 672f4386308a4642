// The simulated block-transfer engine and pattern tiles of the display controller
// (dsy_sim.h describes what the engine does). Transfers with their own source run
// to the end when started; a HOST transfer draws each data word as it arrives.
#include <mutex>

#include "dsy_sim.h"
#include "dsy_sim_internal.h"

namespace dsysim {

namespace {

constexpr size_t kBlitLogLimit = 4096;

int skewOf(const Controller& c)
{
    const int raw = c.field(kBlitSkew, 0, 5);
    return raw >= 16 ? raw - 32 : raw;
}

// Bit k of the combined pixel from the raster operation of S and D.
UINT8 combine(const Controller& c, UINT8 dest, int sourceBit, UINT8 sourcePixel, bool planeSource)
{
    UINT8 out = 0;
    for (int k = 0; k < 4; ++k) {
        const int code = (c.regs[kBlitRasOps] >> (4 * k)) & 0xF;
        const int s = planeSource ? (sourcePixel >> k) & 1 : sourceBit;
        const int d = (dest >> k) & 1;
        out |= static_cast<UINT8>(((code >> (3 - 2 * s - d)) & 1) << k);
    }
    return out;
}

Plane& destPlane(Controller& c)
{
    return c.planes[DSY_SIM_TEXT0 + c.field(kBlitControl, 7, 1)];
}

void drawPixel(Controller& c, int i, int j, int sourceBit, UINT8 sourcePixel, bool planeSource)
{
    Plane& p = destPlane(c);
    const int col = c.field(kBlitDestCol, 0, 10) + i, row = c.field(kBlitDestRow, 0, 9) + j;
    if (p.inside(col, row))
        p.set(col, row, combine(c, p.get(col, row), sourceBit, sourcePixel, planeSource));
}

// Where the pixel at offset i of a row starts reading its source word.
int alignment(const Controller& c)
{
    return (c.field(kBlitDestCol, 0, 10) + skewOf(c)) & 15;
}

void finish(Controller& c)
{
    c.blit.waiting = false;
    if (!c.blits.empty())
        c.blits.back().hostWords = c.blit.words;
    raise(c, DSY_SIM_BLIT_DONE);
}

// The data stream of a HOST row: the pixel at offset i takes stream bit
// i + alignment, so the first alignment bits of each row are skipped.
void hostRowStart(Controller& c)
{
    c.blit.column = 0;
    c.blit.bitsLeft = 0;
    c.blit.window = 0;
}

}  // namespace

void blitPowerOn(Controller& c)
{
    for (auto& tile : c.tiles)
        for (UINT16& row : tile)
            row = 0;
    c.blit = BlitJob{};
    c.blits.clear();
}

bool blitBusy(const Controller& c)
{
    return c.blit.waiting;
}

bool blitStart(Controller& c, UINT16 value)
{
    c.regs[kBlitStart] = value;   // reads back as written; every write of ACTIVE starts
    if (!(value & 1))
        return false;
    const int source = c.field(kBlitControl, 0, 3);
    const int pixels = c.field(kBlitPixels, 0, 10), lines = c.field(kBlitLines, 0, 9);
    if (c.blits.size() >= kBlitLogLimit)
        c.blits.erase(c.blits.begin(), c.blits.begin() + static_cast<std::ptrdiff_t>(kBlitLogLimit / 2));
    c.blits.push_back({source, c.field(kBlitControl, 7, 1), c.field(kBlitDestCol, 0, 10), c.field(kBlitDestRow, 0, 9),
                       pixels, lines, skewOf(c), c.regs[kBlitRasOps], 0});
    c.blit = BlitJob{};
    if (source == 1) {   // HOST: wait for the data words
        if (pixels > 0 && lines > 0) {
            c.blit.waiting = true;
            hostRowStart(c);
            return false;
        }
        finish(c);
        return true;
    }
    if (source == 0) {   // INT: the other (or the same) text plane is the source
        const Plane& src = c.planes[DSY_SIM_TEXT0 + c.field(kBlitControl, 6, 1)];
        const Plane before = src;   // a copy within one plane reads the original
        const int sc = c.field(kBlitSrcCol, 0, 10), sr = c.field(kBlitSrcRow, 0, 9);
        for (int j = 0; j < lines; ++j)
            for (int i = 0; i < pixels; ++i)
                drawPixel(c, i, j, 0, before.get(sc + i, sr + j), true);
    } else if (source >= 3 && source <= 6) {
        const UINT16* tile = c.tiles[source - 3];
        const int period = c.field(kBlitVRep, 0, 8) + 1, sr = c.field(kBlitSrcRow, 0, 9);
        const int align = alignment(c);
        // Tile columns and rows past the sixteenth read 0, so a pattern period
        // longer than the tile leaves the rest of each period clear.
        for (int j = 0; j < lines; ++j) {
            const int tileRow = (sr + j) % period;
            const UINT16 bits = tileRow < kTileRows ? tile[tileRow] : 0;
            for (int i = 0; i < pixels; ++i) {
                const int b = i + align;
                drawPixel(c, i, j, b < 16 ? (bits >> (15 - b)) & 1 : 0, 0, false);
            }
        }
    }
    finish(c);
    return true;
}

bool blitData(Controller& c, UINT16 value)
{
    c.regs[kBlitData] = value;
    BlitJob& b = c.blit;
    if (!b.waiting)
        return false;
    ++b.words;
    const int pixels = c.field(kBlitPixels, 0, 10), lines = c.field(kBlitLines, 0, 9);
    // The window holds the unused bits of the row's stream, the next one highest.
    b.window |= static_cast<UINT32>(value) << (16 - b.bitsLeft);
    b.bitsLeft += 16;
    if (b.column == 0 && b.bitsLeft == 16) {   // a row's first word: skip to the alignment
        const int align = alignment(c);
        b.window <<= align;
        b.bitsLeft -= align;
    }
    while (b.bitsLeft > 0 && b.column < pixels) {
        drawPixel(c, b.column, b.row, static_cast<int>(b.window >> 31), 0, false);
        b.window <<= 1;
        --b.bitsLeft;
        ++b.column;
    }
    // A row ends with the word that holds its last pixel; the words per row are
    // ceil(pixels / 16) when the skew starts the source at the first pixel.
    if (b.column >= pixels) {
        ++b.row;
        hostRowStart(c);
        if (b.row >= lines) {
            finish(c);
            return true;
        }
    }
    return false;
}

void tileData(Controller& c, UINT16 value)
{
    c.regs[kTileData] = value;
    const UINT16 index = c.regs[kTileIndex];
    if (!(index & (1u << 4)))   // TLUPAcc
        return;
    const int tile = c.field(kTileSelect, 0, 2), row = index & 0xF;
    c.tiles[tile][row] = static_cast<UINT16>(value << 8 | value >> 8);
    c.regs[kTileIndex] = static_cast<UINT16>((index & ~0xFu) | ((row + 1) & 0xF));
}

}  // namespace dsysim

using dsysim::Controller;

std::vector<DsySimBlit> dsySimBlits()
{
    dsySimInstall();
    Controller& c = dsysim::controller();
    std::lock_guard<std::mutex> hold(c.m);
    return c.blits;
}

void dsySimClearBlits()
{
    dsySimInstall();
    Controller& c = dsysim::controller();
    std::lock_guard<std::mutex> hold(c.m);
    c.blits.clear();
}

UINT16 dsySimTileRow(int tile, int row)
{
    dsySimInstall();
    Controller& c = dsysim::controller();
    std::lock_guard<std::mutex> hold(c.m);
    return tile >= 0 && tile < dsysim::kTiles && row >= 0 && row < dsysim::kTileRows ? c.tiles[tile][row] : 0;
}
