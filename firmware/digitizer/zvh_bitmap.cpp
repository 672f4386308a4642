/*
 * Takes fast raster bitmaps from a ring of buffers and unpacks them into the pixel maps of
 * waveform slots. The display side fills the buffer the counter points at, and a probe of its
 * first row notes which streams are blank. Unpacking always reads one fixed buffer, which the ring
 * steps over while it is locked. moveZvhAcq finds a channel's streams from the digitizer set-up,
 * then replaces or accumulates pixels depending on persistence. Geometry and format come from
 * zvhState and tSetup, so the blank list, the stream count and the buffer must belong to the same
 * acquisition.
 */
#include "digitizer/zvh_bitmap.h"

#include <cstdio>

#include "acquisition/horizontal/acq_setup_records.h"
#include "digitizer/zvh_state.h"
#include "platform/hw/zvh_hw.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "taskLib.h"
#include "waveform/wfm_curve_state.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_record_types.h"

alignas(4096) uint8_t bitMapBuffers[ZVH_BITMAP_BUFFERS][ZVH_BITMAP_BYTES];
int32_t zvhBitMapBufferCounter = 0;
// One row per buffer, one entry per stream: 1 means blank. The entries start at 0, so a stream
// counts as carrying data until its buffer is probed.
int16_t zvhBlankList[ZVH_BITMAP_BUFFERS][ZVH_STREAMS] = {};
int32_t zvhEnableSlotUpdate = 1;
std::atomic<int32_t> zvhMoveBufferLocked{0};
int32_t zvhSkippedLockedBuf = 0;
int32_t zvhXYdelayCount = 5;
int32_t zvhXYdelayCount1 = 5;
int32_t zvhXYZdelayCount = 7;
int32_t zvhXYZdelayCount1 = 7;
int32_t zvhBlankDebug = 0;

namespace {

// The one buffer that is unpacked; geometryOf and blankStream read this row of the blank list too.
constexpr int32_t kUnpackBuffer = 2;
constexpr int32_t kYt = 0x000E0004;
constexpr int32_t kXy = 0x000DC004;
constexpr int32_t kXyz = 0x0058C004;
constexpr int32_t kInfPersist = 0x000C4004;
constexpr uint16_t kBlankBits = 0x7F0F;
constexpr uint16_t kDataBits = 0xFE0F;
// A row is one header word plus its data words; with tags, one tag word per data word follows.
constexpr int32_t kRowWords = 1 + ZVH_ROW_DATA_WORDS;
constexpr int32_t kTagRowWords = kRowWords + ZVH_ROW_DATA_WORDS;

std::atomic<int32_t> moves{0};
// Per channel: lit entries of the slot's pixel map after the last move.
std::atomic<int32_t> litPixels[4] = {};
std::atomic<int32_t> due{0};
std::atomic<int32_t> cut{0};

// Word n of a map as stored (big-endian).
uint16_t wordAt(const uint8_t* map, int32_t n)
{
    // Built from single bytes, so the result does not depend on the processor's byte order: 0x12,
    // 0x34 gives 0x1234.
    return static_cast<uint16_t>(map[2 * n] << 8 | map[2 * n + 1]);
}

// The nibbles of a data word that belong to the channel: with tags only those whose
// tag nibble holds the channel's bit in its demux (a channel without one keeps none).
uint16_t channelNibbles(uint16_t w, uint16_t tag, int32_t tags, int32_t channel)
{
    if (!tags)
        return w;
    const int32_t mask = channel >= 0 && channel < 4 ? zvhChanChanIdMap[channel] & 0xF : 0;
    // With mask 2, data 0x1234 and tags 0x2121 keep the first and third nibbles, giving 0x1030.
    uint16_t kept = 0;
    for (int k = 0; k < 4; ++k) {
        const int shift = 12 - 4 * k;
        if (mask != 0 && (((tag >> shift) & mask) == mask))
            kept |= static_cast<uint16_t>(w & (0xF << shift));
    }
    return kept;
}

void addCount(ZvhPixel& p, uint32_t n)
{
    const uint32_t low = p.low + n;
    // The pixel count is split in two 32-bit halves. A sum smaller than before means the low half
    // wrapped, so the carry goes into the high half.
    if (low < p.low)
        ++p.high;
    p.low = low;
}

// One stream into the pixel map; add: accumulate instead of replacing.
bool unpack(const void* mapBytes, ZvhPixel* pixels, int32_t a, int32_t b, int32_t c, int32_t e, int32_t tags,
            int32_t channel, bool add)
{
    const auto* map = static_cast<const uint8_t*>(mapBytes);
    const int32_t rowWords = tags ? kTagRowWords : kRowWords;
    // Here a is the data streams before this one, b all other data streams, c the blank ones
    // before and e all other blank ones. Bounding them first keeps the offsets below small and
    // non-negative.
    if (a < 0 || b < 0 || c < 0 || e < 0 || a > ZVH_STREAMS || b > ZVH_STREAMS || c > ZVH_STREAMS || e > ZVH_STREAMS) {
        ++cut;
        return false;
    }
    // Streams are interleaved row by row: a data stream takes rowWords, a blank one a single word.
    // For the last of three streams behind one data and one blank stream, the start is rowWords +
    // 1 and each step is 2 x rowWords + 1.
    int32_t p = (a > 0 || c > 0) ? rowWords * a + c : 0;
    const int32_t skip = (b > 0 || e > 0) ? rowWords * b + e : 0;
    for (int r = 0; r < ZVH_MAP_ROWS; ++r, p += rowWords + skip) {
        // Geometry comes from the hardware's headers: a row that would leave the
        // buffer ends the unpack.
        if (p + rowWords > ZVH_BITMAP_WORDS) {
            ++cut;
            return false;
        }
        const int32_t data = p + 1;
        for (int j = 0; j < ZVH_ROW_DATA_WORDS; ++j) {
            uint16_t w = wordAt(map, data + j);
            // The pixel map is stored column by column and a word covers four columns, so word 2,
            // nibble 1 lands in column 9 at row r.
            ZvhPixel* column = pixels + (4 * j) * ZVH_MAP_ROWS + r;
            // An empty word needs no tag lookup. Replacing must still zero its four entries, or
            // the previous picture would show through; accumulating leaves them alone.
            if (w == 0) {
                if (!add)
                    for (int k = 0; k < 4; ++k)
                        column[k * ZVH_MAP_ROWS] = ZvhPixel{0, 0};
                continue;
            }
            const uint16_t tag = tags ? wordAt(map, data + ZVH_ROW_DATA_WORDS + j) : 0;
            w = channelNibbles(w, tag, tags, channel);
            for (int k = 0; k < 4; ++k) {
                // The highest nibble is the leftmost of the four columns.
                const uint32_t nibble = (w >> (12 - 4 * k)) & 0xF;
                ZvhPixel& entry = column[k * ZVH_MAP_ROWS];
                if (add)
                    addCount(entry, nibble);
                else
                    entry = ZvhPixel{0, nibble};
            }
        }
    }
    return true;
}

struct StreamGeometry {
    int32_t blanksBefore, dataBefore, blanksOther, dataOther;
};

StreamGeometry geometryOf(int32_t stream, int32_t streams)
{
    StreamGeometry g{0, 0, 0, 0};
    for (int i = 0; i < streams; ++i) {
        if (i == stream)
            continue;
        // Blank and data streams are counted apart because they take up different lengths in the
        // buffer. The "other" totals include streams on both sides of this one, the "before"
        // totals only those ahead of it.
        const bool blank = zvhBlankList[kUnpackBuffer][i] != 0;
        (blank ? g.blanksOther : g.dataOther) += 1;
        if (i < stream)
            (blank ? g.blanksBefore : g.dataBefore) += 1;
    }
    return g;
}

int32_t streamCount()
{
    const int32_t n = zvhState.demuxCount;
    // Held between 1 and ZVH_STREAMS, so a demultiplexer count of 0 still describes one stream.
    return n < 1 ? 1 : n > ZVH_STREAMS ? ZVH_STREAMS : n;
}

bool blankStream(int32_t stream)
{
    // A stream number outside the list counts as blank, so callers skip it instead of indexing
    // past the end.
    return stream < 0 || stream >= ZVH_STREAMS || zvhBlankList[kUnpackBuffer][stream] != 0;
}

// Ends before the stream would be read: the streams of every identifier of the
// channels before it.
int32_t firstStreamOf(int32_t channel)
{
    int32_t first = 0;
    // A zero identifier ends a channel's list. With lists {1, 2} and {4} for the first two
    // channels, the third channel starts at stream 3.
    for (int c = 0; c < channel && c < TSETUP_CHANNELS; ++c)
        for (int j = 0; j < TSETUP_DEMUX_IDS && tSetup.chanDemuxIds[c][j] != 0; ++j)
            ++first;
    return first;
}

bool unpackStream(ZvhPixel* pixels, int32_t stream, int32_t tags, int32_t channel, bool replace)
{
    const StreamGeometry g = geometryOf(stream, streamCount());
    const void* map = zvhGetUnpackBitMapPtr();
    return replace ? zvhMoveBitMapToSlot(map, pixels, g.dataBefore, g.dataOther, g.blanksBefore, g.blanksOther, tags,
                                         channel)
                   : zvhAddBitMapToSlot(map, pixels, g.dataBefore, g.dataOther, g.blanksBefore, g.blanksOther, tags,
                                        channel);
}

bool reportedSmallSlot = false;

}  // namespace

void* zvhGetBitMapBufPtr() { return bitMapBuffers[zvhBitMapBufferCounter % ZVH_BITMAP_BUFFERS]; }
void* zvhGetUnpackBitMapPtr() { return bitMapBuffers[kUnpackBuffer]; }
int32_t zvhGetUnpackBitMapIndex() { return kUnpackBuffer; }
int32_t zvhGetNumberOfRasters() { return zvhState.demuxCount; }
int32_t zvhTagsActive() { return tSetup.chop == 2 ? 1 : 0; }

int32_t zvhGetMapWords()
{
    // Every stream is counted with full rows, blank or not, and the result is capped at the size
    // of one buffer.
    const int32_t words = streamCount() * ZVH_MAP_ROWS * (zvhTagsActive() ? kTagRowWords : kRowWords);
    return words < ZVH_BITMAP_WORDS ? words : ZVH_BITMAP_WORDS;
}
void zvhInitBitMapBufferCounter() { zvhBitMapBufferCounter = kUnpackBuffer; }

void zvhCycleBitMapBuffers()
{
    // While input is still pending the counter stays, so the buffer being filled remains the
    // current one.
    if (zvhState.inputPending)
        return;
    int32_t next = (zvhBitMapBufferCounter + 1) % ZVH_BITMAP_BUFFERS;
    // A locked unpack buffer is still being read, so the ring steps past it to keep new input from
    // overwriting it, and the skip is counted.
    if (next == kUnpackBuffer && zvhMoveBufferLocked.load()) {
        ++zvhSkippedLockedBuf;
        next = (next + 1) % ZVH_BITMAP_BUFFERS;
    }
    zvhBitMapBufferCounter = next;
}

int32_t zvhTimeToUnpackBitMap()
{
    // Unpacking is due only when no input is pending, slot updates are enabled and the counter
    // stands on the unpack buffer.
    if (zvhState.inputPending == 0 && zvhEnableSlotUpdate && zvhBitMapBufferCounter == kUnpackBuffer)
        return 1;
    if (zvhState.inputPending == 0) {
        if (zvhState.dsyMode == kXy && zvhXYdelayCount > 0) {
            // The first count applies while the counter is 0, the second at any other buffer. The
            // calling task sleeps for that count times numXys ticks, so a return of 0 can come
            // late.
            const int32_t count = zvhBitMapBufferCounter == 0 ? zvhXYdelayCount : zvhXYdelayCount1;
            taskDelay(count * zvhState.numXys);
        } else if (zvhState.dsyMode == kXyz && zvhXYdelayCount > 0) {
            taskDelay(zvhBitMapBufferCounter == 0 ? zvhXYZdelayCount : zvhXYZdelayCount1);
        }
    }
    return 0;
}

void zvhLockMoveBitMap()
{
    // Has to be paired with zvhUnlockMoveBitMap after the moves; until then the ring skips the
    // unpack buffer.
    zvhMoveBufferLocked = 1;
    ++due;
}

void zvhUnlockMoveBitMap() { zvhMoveBufferLocked = 0; }

int32_t zvhNumberOfBlankMapsProbeBuffers(const void* firstRow, int32_t streams)
{
    const auto* map = static_cast<const uint8_t*>(firstRow);
    // The findings go to the row of the buffer the counter points at now, so the probe must run
    // before the ring is cycled.
    const int32_t row = zvhBitMapBufferCounter % ZVH_BITMAP_BUFFERS;
    const int32_t rowWords = zvhTagsActive() ? kTagRowWords : kRowWords;
    int32_t blanks = 0;
    bool bad = false;
    int32_t p = 0;
    for (int i = 0; i < streams && i < ZVH_STREAMS; ++i) {
        // Past the end of the buffer the header reads as 0, which matches neither pattern and so
        // counts as bad.
        const uint16_t w = p < ZVH_BITMAP_WORDS ? wordAt(map, p) : 0;
        // The blank pattern is tested first, so a word holding both patterns, such as 0xFFFF, is
        // blank. A blank stream is one word long, hence the step of 1.
        if ((w & kBlankBits) == kBlankBits) {
            zvhBlankList[row][i] = 1;
            ++blanks;
            p += 1;
        } else if ((w & kDataBits) == kDataBits) {
            zvhBlankList[row][i] = 0;
            p += rowWords;
        } else {
            // A bad header is listed as blank so that its stream is not unpacked. The scan goes
            // on, but the result becomes -1 instead of the count.
            zvhBlankList[row][i] = 1;
            p += 1;
            bad = true;
            if (zvhBlankDebug)
                SYS_syncLogMsg("Bad header %d\n", w);
        }
    }
    if (zvhBlankDebug)
        SYS_syncLogMsg("#blanks: %ld\n", static_cast<long>(blanks));
    return bad ? -1 : blanks;
}

bool zvhMoveBitMapToSlot(const void* map, ZvhPixel* pixels, int32_t a, int32_t b, int32_t c, int32_t e, int32_t tags,
                         int32_t channel)
{
    return unpack(map, pixels, a, b, c, e, tags, channel, false);
}

bool zvhAddBitMapToSlot(const void* map, ZvhPixel* pixels, int32_t a, int32_t b, int32_t c, int32_t e, int32_t tags,
                        int32_t channel)
{
    return unpack(map, pixels, a, b, c, e, tags, channel, true);
}

void zvhClearBitMapSlot(ZvhPixel* pixels)
{
    for (int32_t i = 0; i < ZVH_PIXEL_ENTRIES; ++i)
        pixels[i] = ZvhPixel{0, 0};
}

void moveZvhAcq(int32_t channel, WfmFacade* waveform)
{
    if (waveform == nullptr || channel < 0 || channel >= TSETUP_CHANNELS)
        return;
    auto* start = static_cast<uint8_t*>(waveform->getCurveBufferStartPtr());
    auto* end = static_cast<uint8_t*>(waveform->getCurveBufferEndPtr());
    // The slot must hold the whole pixel map, as unpacking writes without further checks on the
    // slot; a smaller one is left untouched and reported once only.
    if (start == nullptr || end < start ||
        static_cast<size_t>(end - start) < sizeof(ZvhPixel) * static_cast<size_t>(ZVH_PIXEL_ENTRIES)) {
        if (!reportedSmallSlot)
            SYS_logMsg("moveZvhAcq: channel %d slot holds no 500 x 200 pixel map; nothing moved\n", channel + 1);
        reportedSmallSlot = true;
        return;
    }
    auto* pixels = reinterpret_cast<ZvhPixel*>(start);
    const int32_t tags = zvhTagsActive();

    WfmCurveStateFlags state = waveform->getCurveState(0);
    // Clears the top byte and keeps the other 24 bits before the flags are set.
    state.word &= 0x00FFFFFF;
    state.setFlagOver(WFM_CURVEFLAG_MAYBE);
    state.setFlagUnder(WFM_CURVEFLAG_MAYBE);
    state.setFlagValid(WFM_CURVEFLAG_YES);
    state.setFlagNulls(WFM_CURVEFLAG_NO);
    waveform->setCurveState(state, 0);

    const bool infinite = zvhState.persistMode == kInfPersist;
    if (infinite)
        waveform->makeWfmSetLivePersistent();
    else
        waveform->makeWfmSetNonPersistent();

    const bool xyFormat = zvhState.dsyMode == kXy || zvhState.dsyMode == kXyz;
    // The XY formats never combine several streams for one channel, whatever factor the state
    // holds.
    const int32_t brusk = xyFormat ? 1 : zvhState.bruskBy;
    // Starts as the number of maps expected and drops by one for each blank stream; what remains
    // goes into the accumulated count.
    int32_t maps = tags ? 1 : brusk;
    // Old pixels survive only under infinite persistence, and even then not when a reset of the
    // accumulation is requested.
    const bool replace = acqSetup.accumResetRequest == 1 || !infinite;

    if (!tags && brusk > 1) {
        const int32_t first = firstStreamOf(channel);
        bool moved = false;
        for (int32_t s = first; s < first + brusk; ++s) {
            if (blankStream(s)) {
                --maps;
                continue;
            }
            // Only the first stream that carries data may replace; the rest add to it. With a
            // factor of 2 and the first stream blank, the second one replaces and maps ends at 1.
            unpackStream(pixels, s, tags, channel, replace && !moved);
            moved = true;
        }
    } else if (!xyFormat) {
        int32_t stream = 0;
        for (int c = 0; c < channel; ++c)
            if (tSetup.chanDemuxIds[c][0] != 0)
                ++stream;
        if (blankStream(stream))
            --maps;
        else
            unpackStream(pixels, stream, tags, channel, replace);
    } else {
        int32_t a = 0;
        int32_t b = 0;
        // Two XY channels mean two interleaved maps: channel indexes 2 and 3 read the second, the
        // others the first, and each step skips the other map's row.
        if (zvhState.dsyMode == kXy && zvhState.chanCount == 2) {
            a = channel == 2 || channel == 3 ? 1 : 0;
            b = 1;
        }
        if (blankStream(0)) {
            --maps;
        } else {
            const void* map = zvhGetUnpackBitMapPtr();
            if (replace)
                zvhMoveBitMapToSlot(map, pixels, a, b, 0, 0, tags, channel);
            else
                zvhAddBitMapToSlot(map, pixels, a, b, 0, 0, tags, channel);
        }
    }
    // If all streams were blank the count stays as it was, as do the pixels. Otherwise it restarts
    // at maps when replacing, or grows by maps.
    if (maps >= 1)
        waveform->setAccumulatedCount(replace ? static_cast<uint32_t>(maps)
                                              : static_cast<uint32_t>(maps) + waveform->accumulatedCount());
    int32_t lit = 0;
    for (int32_t i = 0; i < ZVH_PIXEL_ENTRIES; ++i)
        lit += (pixels[i].low | pixels[i].high) != 0;
    litPixels[channel] = lit;
    ++moves;
}

int32_t zvhBitmapMoves() { return moves.load(); }
int32_t zvhDueBuffers() { return due.load(); }
int32_t zvhUnpacksCut() { return cut.load(); }
int32_t zvhSlotLitPixels(int32_t channel) { return channel >= 0 && channel < 4 ? litPixels[channel].load() : -1; }

namespace {

// The fast raster's share of the display side (zvh_hw.h), registered at load.
const bool registered = [] {
    // The hooks are filled by position, so their order must follow the fields of ZvhHwHooks. The
    // constant exists only to make this call run during static initialisation.
    zvhHwRegister(ZvhHwHooks{zvhGetNumberOfRasters, zvhGetMapWords, zvhGetBitMapBufPtr, ZVH_BITMAP_BYTES,
                             zvhNumberOfBlankMapsProbeBuffers, zvhGetChanCount});
    return true;
}();

}  // namespace

SHELL_FUNC(zvhGetBitMapBufPtr);
SHELL_FUNC(zvhGetUnpackBitMapPtr);
SHELL_FUNC(zvhGetUnpackBitMapIndex);
SHELL_FUNC(zvhGetNumberOfRasters);
SHELL_FUNC(zvhTagsActive);
SHELL_FUNC(zvhGetMapWords);
SHELL_FUNC(zvhInitBitMapBufferCounter);
SHELL_FUNC(zvhCycleBitMapBuffers);
SHELL_FUNC(zvhTimeToUnpackBitMap);
SHELL_FUNC(zvhLockMoveBitMap);
SHELL_FUNC(zvhUnlockMoveBitMap);
SHELL_FUNC(zvhNumberOfBlankMapsProbeBuffers);
SHELL_FUNC(zvhClearBitMapSlot);
SHELL_FUNC(zvhBitmapMoves);
SHELL_FUNC(zvhDueBuffers);
SHELL_FUNC(zvhUnpacksCut);
SHELL_FUNC(zvhSlotLitPixels);
SHELL_VAR(zvhBitMapBufferCounter);
SHELL_VAR(zvhEnableSlotUpdate);
SHELL_VAR(zvhSkippedLockedBuf);
SHELL_VAR(zvhXYdelayCount);
SHELL_VAR(zvhXYdelayCount1);
SHELL_VAR(zvhXYZdelayCount);
SHELL_VAR(zvhXYZdelayCount1);
SHELL_VAR(zvhBlankDebug);
SHELL_VAR(zvhMoveBufferLocked);
