// The simulated display controller's raster engine and scan line (dsy_sim_raster.h).
// Its state sits beside the controller's and is guarded by the controller's lock.
#include "dsy_sim_raster.h"

#include <algorithm>
#include <chrono>

#include "acqboard_internal.h"
#include "dsy_sim_internal.h"

namespace dsysim {

namespace {

constexpr int kRasterRows = 200, kRasterColumns = 500, kDataWords = 125;
constexpr int kPlainRowWords = 1 + kDataWords, kTaggedRowWords = kPlainRowWords + kDataWords;
constexpr UINT16 kBlankBits = 0x7F0F;
constexpr int kPositions = 4;
constexpr UINT16 kPrelluxWrite = 6, kSelNone = 0;
constexpr UINT16 kDmaEnableBit = 1u << 3;
constexpr int kDiagIndex = 0xC5, kDiagData = 0xCA;
constexpr UINT16 kScanLineIndex = 0x105;
constexpr int kLinesPerFrame = 525;
constexpr long kFrameMicroseconds = 16667;
constexpr size_t kQueueLimit = 4u << 20;
constexpr size_t kKeptLimit = 32u << 20;   // as the controller keeps its other bytes

// Raster registers (acqboard_dsy_regs.h).
constexpr int kDecayInterval = 0x10, kRasterSetup = 0x11, kIds = 0x12, kTemplateModes = 0x13, kOffsets = 0x14;
constexpr int kPixComb = 0x18;

struct Raster {
    std::vector<UINT8> queue;   // bytes that came before the engine took them
    int oddByte = -1;           // the upper half of a word whose lower half is to come
    bool loaded = false;        // a transfer count is loaded and not yet used up
    UINT32 left = 0;            // its words still to come
    int row = 0, image = 0;     // where in the set the next raster row goes
    int word = -1;              // -1: the row's first word; then data and tag words
    UINT16 data[kDataWords] = {};
    UINT16 tags[kDataWords] = {};
    unsigned sets = 0, rows = 0, setsSinceDecay = 0;
    int heldLine = -1;
    bool splitDone = false;     // a transfer's end raises 0x04 alone ...
    bool ccdOwed = false;       // ... and 0x10 at the next vertical interval
    UINT16 select = 0;          // DMASel as last written
};

Raster& raster()
{
    static auto* r = new Raster;   // outlives firmware tasks at exit
    return *r;
}

UINT16 portSelect(const Controller& c) { return c.regs[kPortControl] & 7; }

bool enabled(const Controller& c)
{
    return portSelect(c) == kPrelluxWrite && (c.regs[kPortControl] & kDmaEnableBit) && raster().loaded;
}

int imagesPerSet(const Controller& c)
{
    return c.field(kRasterSetup, 2, 3) + 1;   // ONE..EIGHT: the count less one
}

bool tagged(const Controller& c) { return c.field(kRasterSetup, 5, 1) != 0; }

int rowWords(const Controller& c) { return tagged(c) ? kTaggedRowWords : kPlainRowWords; }

void writeCount(Controller& c, UINT32 left)
{
    c.regs[kDmaCountHi] = static_cast<UINT16>(left >> 16);
    c.regs[kDmaCountLo] = static_cast<UINT16>(left);
}

void decay(Controller& c)
{
    const UINT16 select = c.field(0x35, 0, 12);
    const int amount = c.field(0x35, 12, 4);
    Plane& update = c.planes[c.displayed == DSY_SIM_WFM0 ? DSY_SIM_WFM1 : DSY_SIM_WFM0];
    for (UINT8& p : update.pixels) {
        const int set = p >> 4, intensity = p & 0xF;
        if (set < 12 && (select >> set & 1) && intensity > 0)
            p = static_cast<UINT8>((p & 0xF0) | (intensity > amount ? intensity - amount : 0));
    }
}

UINT8 combine(int rule, int old, int value)
{
    switch (rule) {
    case 0: return static_cast<UINT8>(std::min(15, old + value));   // SUM
    case 1: return static_cast<UINT8>((old + value + 1) / 2);       // AVG
    case 2: return static_cast<UINT8>(std::max(old, value));        // MAX
    default: return static_cast<UINT8>(value);                      // NEW
    }
}

void drawPixel(Controller& c, int position, int x, int r, int value)
{
    if (value == 0 || position >= kPositions || c.field(kRasterSetup, 8 + position, 1) != 0)
        return;   // nothing lit, or the position's display switch is off
    const int column = x + c.field(kOffsets + position, 0, 10);
    if (column >= kRasterColumns)
        return;
    const UINT8 id = static_cast<UINT8>(c.field(kIds, 4 * position, 4));
    const bool priority = c.field(kRasterSetup, 0, 2) == position;
    Plane& update = c.planes[c.displayed == DSY_SIM_WFM0 ? DSY_SIM_WFM1 : DSY_SIM_WFM0];
    for (int k = 0; k < 2; ++k) {
        const int row = 2 * r + k;
        const UINT8 old = update.get(column, row);
        const int oldIntensity = old & 0xF;
        if ((old >> 4) != id && oldIntensity != 0 && !priority)
            continue;
        const int base = (old >> 4) == id ? oldIntensity : 0;
        update.set(column, row, static_cast<UINT8>(id << 4 | combine(c.field(kPixComb, 0, 2), base, value)));
        if (const int mode = c.field(kTemplateModes, 2 * position, 2))
            templateTest(c, mode, column, row, position);
    }
}

void drawRow(Controller& c, const Raster& s)
{
    const int images = imagesPerSet(c);
    const int active = c.field(kRasterSetup, 6, 2) + 1;
    const bool tags = tagged(c);
    const int position = images <= active ? s.image : s.image * active / images;
    for (int j = 0; j < kDataWords; ++j) {
        for (int n = 0; n < 4; ++n) {
            const int shift = 12 - 4 * n;
            const int value = (s.data[j] >> shift) & 0xF;
            if (!tags) {
                drawPixel(c, position, 4 * j + n, s.row, value);
                continue;
            }
            const int bits = (s.tags[j] >> shift) & 0xF;
            for (int p = 0; p < kPositions; ++p)
                if (bits & (1 << p))
                    drawPixel(c, p, 4 * j + n, s.row, value);
        }
    }
}

// The end of one raster row (drawn or blank); true when the transfer ended.
bool rowDone(Controller& c, Raster& s)
{
    ++s.rows;
    s.word = -1;
    if (++s.image >= imagesPerSet(c)) {
        s.image = 0;
        if (++s.row >= kRasterRows) {
            s.row = 0;
            ++s.sets;
        }
    }
    const UINT32 words = static_cast<UINT32>(rowWords(c));
    s.left = s.left > words ? s.left - words : 0;
    writeCount(c, s.left);
    if (s.left != 0)
        return false;
    s.loaded = false;
    if (s.splitDone) {
        raise(c, DSY_SIM_PRELLUX_DONE);
        s.ccdOwed = true;
    } else {
        raise(c, DSY_SIM_PRELLUX_DONE | DSY_SIM_CCD_DONE);
    }
    return true;
}

// One word of the set; true when the transfer ended with it.
bool takeWord(Controller& c, Raster& s, UINT16 w)
{
    if (s.word < 0) {
        if (s.row == 0 && s.image == 0) {
            templateArm(c);   // each set is one pass of the template test
            if (s.setsSinceDecay >= c.field(kDecayInterval, 0, 8)) {
                decay(c);
                s.setsSinceDecay = 0;
            } else {
                ++s.setsSinceDecay;
            }
        }
        if ((w & kBlankBits) == kBlankBits)
            return rowDone(c, s);
        s.word = 0;   // a header: its data follow
        return false;
    }
    if (s.word < kDataWords)
        s.data[s.word] = w;
    else
        s.tags[s.word - kDataWords] = w;
    if (++s.word < rowWords(c) - 1)
        return false;
    drawRow(c, s);
    return rowDone(c, s);
}

// Bytes to the running engine: big-endian words; the rest after its end is dropped.
bool take(Controller& c, const UINT8* bytes, size_t count)
{
    Raster& s = raster();
    bool ended = false;
    for (size_t k = 0; k < count && s.loaded; ++k) {
        if (s.oddByte < 0) {
            s.oddByte = bytes[k];
            continue;
        }
        const UINT16 w = static_cast<UINT16>(s.oddByte << 8 | bytes[k]);
        s.oddByte = -1;
        ended = takeWord(c, s, w) || ended;
    }
    return ended;
}

void queue(const UINT8* bytes, size_t count)
{
    Raster& s = raster();
    if (s.queue.size() + count > kQueueLimit)
        s.queue.clear();   // nobody took them: a stale set
    s.queue.insert(s.queue.end(), bytes, bytes + count);
}

bool drain(Controller& c)
{
    Raster& s = raster();
    if (!enabled(c) || s.queue.empty())
        return false;
    std::vector<UINT8> waiting;
    waiting.swap(s.queue);
    return take(c, waiting.data(), waiting.size());
}

void forget()
{
    Raster& s = raster();
    s.queue.clear();
    s.oddByte = -1;
}

int scanLine(const Raster& s)
{
    if (s.heldLine >= 0)
        return s.heldLine;
    const long us = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count() %
                                      kFrameMicroseconds);
    return static_cast<int>(us * kLinesPerFrame / kFrameMicroseconds);
}

}  // namespace

void rasterPowerOn(Controller&)
{
    const int held = raster().heldLine;
    raster() = Raster{};
    raster().heldLine = held;   // a test's scan line outlasts the reset it makes
}

bool rasterInput(Controller& c, const UINT8* bytes, size_t count)
{
    if (!enabled(c)) {
        queue(bytes, count);
        return false;
    }
    return take(c, bytes, count);
}

bool rasterRegisterWritten(Controller& c, int word)
{
    Raster& s = raster();
    if (word == kPortControl) {
        // Setting NONE ends the engine's transfer; other bits written while NONE
        // stands keep what waits for the next one.
        const UINT16 before = s.select;
        s.select = portSelect(c);
        if (s.select == kSelNone && before != kSelNone) {
            forget();
            s.loaded = false;
            return false;
        }
    }
    if (word == kDmaCountLo && portSelect(c) == kPrelluxWrite) {
        // A new transfer: the set starts from its first row.
        s.left = static_cast<UINT32>(c.regs[kDmaCountHi]) << 16 | c.regs[kDmaCountLo];
        s.loaded = s.left != 0;
        s.row = s.image = 0;
        s.word = -1;
        s.oddByte = -1;
    }
    return (word == kPortControl || word == kDmaCountLo) && drain(c);
}

void rasterAtVti(Controller& c)
{
    Raster& s = raster();
    // Once the transfer's end was taken: pending with it, 0x10 would pair again.
    if (!s.ccdOwed || (c.pending & DSY_SIM_PRELLUX_DONE))
        return;
    s.ccdOwed = false;
    raise(c, DSY_SIM_CCD_DONE);
}

UINT16 diagDataRead(const Controller& c)
{
    if ((c.regs[kDiagIndex] & 0xFFF) == kScanLineIndex)
        return static_cast<UINT16>(scanLine(raster()));
    return c.regs[kDiagData];
}

}  // namespace dsysim

using dsysim::Controller;

namespace acqboard {

void dsyTeeStart()
{
    dsySimInstall();
    Controller& c = dsysim::controller();
    std::lock_guard<std::mutex> hold(c.m);
    dsysim::forget();
}

void dsyTeeInput(const UINT8* bytes, size_t count)
{
    dsySimInstall();
    Controller& c = dsysim::controller();
    std::lock_guard<std::mutex> hold(c.m);
    if (dsysim::portSelect(c) == dsysim::kPrelluxWrite) {
        dsysim::rasterInput(c, bytes, count);
        return;
    }
    // Before the transfer is set up: kept for the engine, and with the bytes no
    // engine takes.
    dsysim::queue(bytes, count);
    if (c.unconsumed.size() + count > dsysim::kKeptLimit)
        c.unconsumed.erase(c.unconsumed.begin(),
                           c.unconsumed.begin() + static_cast<std::ptrdiff_t>(c.unconsumed.size() / 2));
    c.unconsumed.insert(c.unconsumed.end(), bytes, bytes + count);
}

}  // namespace acqboard

void dsySimSetScanLine(int line)
{
    dsySimInstall();
    Controller& c = dsysim::controller();
    std::lock_guard<std::mutex> hold(c.m);
    dsysim::raster().heldLine = line >= 0 && line < dsysim::kLinesPerFrame ? line : -1;
}

unsigned dsySimRasterSets()
{
    dsySimInstall();
    Controller& c = dsysim::controller();
    std::lock_guard<std::mutex> hold(c.m);
    return dsysim::raster().sets;
}

unsigned dsySimRasterRows()
{
    dsySimInstall();
    Controller& c = dsysim::controller();
    std::lock_guard<std::mutex> hold(c.m);
    return dsysim::raster().rows;
}

unsigned dsySimRasterQueuedWords()
{
    dsySimInstall();
    Controller& c = dsysim::controller();
    std::lock_guard<std::mutex> hold(c.m);
    return static_cast<unsigned>(dsysim::raster().queue.size() / 2);
}

void dsySimSplitRasterDone(bool split)
{
    dsySimInstall();
    Controller& c = dsysim::controller();
    std::lock_guard<std::mutex> hold(c.m);
    dsysim::raster().splitDone = split;
}

extern "C" int dsySimRasterSetCount() { return static_cast<int>(dsySimRasterSets()); }

extern "C" int dsySimRasterDoneSplit(int split)
{
    dsySimSplitRasterDone(split != 0);
    return split != 0 ? 1 : 0;
}

extern "C" int dsySimScanLineHold(int line)
{
    dsySimSetScanLine(line);
    return line;
}
