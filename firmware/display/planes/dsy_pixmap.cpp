/*
 * Draws a pixmap of hit counts into waveform memory as intensity levels. dsyCookPixmap prepares
 * the trace setup and passes the counts to dsyTRProcessPixmap, whose first pass finds the
 * non-empty rows and the range of counts. Break points made from that range turn each count into a
 * level in a second pass. processRowAsPixel then cuts each row into bursts, and processBurst
 * merges them with the plane under the update or the reference rule. The tables and row buffers
 * are globals shared by these steps, so two pixmaps must not be processed at once.
 */
#include "display/dsy_pixmap.h"

#include <algorithm>

#include "display/driver/dsy_access.h"
#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_trace_engine.h"
#include "display/driver/dsy_trace_setup.h"
#include "display/dsy_cook.h"
#include "display/dsy_planes.h"
#include "display/dsy_prellux.h"
#include "platform/log/sys_log.h"
#include "shellSym.h"
#include "tickLib.h"
#include "waveform/wfm_access.h"

int32_t dsyPMBurstGap = 3;
uint16_t usRowBins[DSY_PIXMAP_ROWS];
uint32_t ulNarrowBPts[DSY_PIXMAP_LEVELS];
uint64_t ullBPts[DSY_PIXMAP_LEVELS];
uint8_t ucAddIn[DSY_PIXMAP_COLS];
DsyRefSlice dsyRefSlice;
uint8_t ucAccum[2 * DSY_PIXMAP_COLS];
uint64_t ullDsyTimehacks[DSY_TIMEHACKS];

namespace {

constexpr int32_t kDisplayRows = 2 * DSY_PIXMAP_ROWS;
constexpr uint16_t kPriorityOver = 3;
constexpr uint16_t kFirstReferenceId = 8;
constexpr uint32_t kBreakPointMax = 0x7FFFF;

void timehack(int n) { ullDsyTimehacks[n] = vxTimeBase64(); }

// The count of a cell: row r, column c in the record's storage order.
uint64_t cellOf(const uint64_t* pixmap, bool rowMajor, int32_t row, int32_t column)
{
    // Row 2, column 5 is element 2 * DSY_PIXMAP_COLS + 5 in row-major order and 2 + 5 *
    // DSY_PIXMAP_ROWS otherwise.
    return rowMajor ? pixmap[row * DSY_PIXMAP_COLS + column] : pixmap[row + column * DSY_PIXMAP_ROWS];
}

// Break points from the range of counts; true when the 64-bit search is needed.
bool computeBreakPoints(int32_t intensity, uint64_t min, uint64_t max)
{
    int32_t points[DSY_PIXMAP_LEVELS];
    // A low count past the highest break point gives an empty range either way;
    // held there, it never wraps to a negative int (a set with no counts has
    // its minimum at the top).
    if (max <= 0xFFFFFFFFull) {
        calculateBreakPoints(points, intensity, static_cast<int32_t>(std::min<uint64_t>(min, kBreakPointMax + 1)),
                             static_cast<int32_t>(std::min<uint64_t>(max, kBreakPointMax)));
        for (int i = 0; i < DSY_PIXMAP_LEVELS; ++i)
            ulNarrowBPts[i] = static_cast<uint32_t>(points[i]);
        return false;
    }
    // Counts beyond 32 bits: the break points of the range scaled into 32 bits,
    // scaled back up.
    const double s = static_cast<double>(max / 0xFFFFFFFFull);
    // The scale is at least 1 here, since max is above 0xFFFFFFFF, so this never divides by zero.
    // A max of 0x1FFFFFFFE gives a scale of 2.
    const double lowScaled = static_cast<double>(min) / s;
    const double highScaled = std::min(static_cast<double>(max) / s, static_cast<double>(kBreakPointMax));
    calculateBreakPoints(points, intensity,
                         static_cast<int32_t>(std::min(lowScaled, static_cast<double>(kBreakPointMax + 1))),
                         static_cast<int32_t>(highScaled));
    for (int i = 0; i < DSY_PIXMAP_LEVELS; ++i) {
        ulNarrowBPts[i] = static_cast<uint32_t>(points[i]);
        // With a scale of 2, break point 100 becomes 200, which the search can compare with
        // unscaled counts.
        ullBPts[i] = static_cast<uint64_t>(static_cast<double>(ulNarrowBPts[i]) * s);
    }
    return true;
}

// Binary search for the first break point above the count; the points must ascend. With points[2]
// = 10 and points[3] = 20, a count of 15 gives 3, and so does 10, because an equal count belongs
// to the upper level. points[0] is never read and the result is never below 2, so it cannot be
// taken for level 0, which means no count.
template <typename T>
int32_t levelSearch(const T* points, T count)
{
    int32_t low = 1, high = DSY_PIXMAP_LEVELS;
    while (high - low > 1) {
        const int32_t middle = (low + high) / 2;
        if (points[middle] <= count)
            low = middle;
        else
            high = middle;
    }
    return high;
}

}  // namespace

int32_t brightAdj(uint32_t countHigh, uint32_t countLow)
{
    return levelSearch<uint64_t>(ullBPts, (static_cast<uint64_t>(countHigh) << 32) | countLow);
}

int32_t brightAdjUL(uint32_t count) { return levelSearch<uint32_t>(ulNarrowBPts, count); }

// Columns the burst bridged (level 0) keep their pixels: the burst was read so that
// they could.
void processUpdateRule(uint8_t* accum, const uint8_t* levels, int32_t width, uint8_t idBits, int32_t force)
{
    // The buffer holds two display rows one after the other, and both take the same row of levels.
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t c = 0; c < width; ++c) {
            uint8_t& pixel = accum[pass * width + c];
            if (levels[c] == 0)
                continue;
            // The low four bits of a pixel are its level, the high four its trace id. Without
            // force, an empty pixel or one of the same or a higher id is replaced: for id bits
            // 0x20, pixel 0x35 gives way and 0x15 stays.
            if (force != 0 || (pixel & 0x0F) == 0 || (pixel & 0xF0) >= idBits)
                pixel = static_cast<uint8_t>(levels[c] | idBits);
        }
}

void processRefRule(uint8_t* accum, const uint8_t* levels, int32_t width, uint8_t idBits, int32_t force)
{
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t c = 0; c < width; ++c) {
            uint8_t& pixel = accum[pass * width + c];
            if (levels[c] == 0)
                continue;
            // Without force a reference fills only pixels whose level is 0, whatever their id. The
            // top two bits of the old pixel survive: level 5 with id bits 0x10 over 0x80 gives
            // 0x95.
            if (force != 0 || (pixel & 0x0F) == 0)
                pixel = static_cast<uint8_t>(levels[c] | idBits | (pixel & 0xC0));
        }
}

void processBurst(int32_t displayRow, int32_t first, int32_t last, int32_t gaps, const uint8_t* levels, uint8_t idBits,
                  int32_t force, DsyPixmapRule rule)
{
    DsyRefSlice& slice = dsyRefSlice;
    slice.firstColumn = first;
    slice.endColumn = last + 1;
    // Display rows count from the opposite end of the plane: display row 0 covers the last two
    // plane rows. End row and end column are exclusive.
    slice.firstRow = DSY_WFM_ROWS - 2 - displayRow;
    slice.endRow = DSY_WFM_ROWS - displayRow;
    const int32_t width = last + 1 - first;
    const DsyArea area{{slice.firstColumn, slice.firstRow}, {slice.endColumn, slice.endRow}, slice.space};
    const auto count = static_cast<uint32_t>(2 * width);
    dsyPASetCustomAccess(&area, DSY_SCAN_NORMAL);
    // Forced over everything with no gap to keep: what is there does not matter.
    if (force == 0 || gaps != 0)
        dsyPARead(ucAccum, count, nullptr);
    // The offset lines up the levels with the buffer, whose first pixel is the burst's first
    // column.
    rule(ucAccum, levels + first, width, idBits, force);
    dsyPASetCustomAccess(&area, DSY_SCAN_NORMAL);
    dsyPAWrite(ucAccum, count, nullptr);
}

// Groups the non-empty columns into bursts, bridging short gaps so that neighbours share one
// access. With a burst gap of 3, levels at columns 2, 3 and 6 form one burst from 2 to 6 with two
// gap columns; if nothing follows, column 9 ends it.
void processRowAsPixel(const uint8_t* levels, int32_t displayRow, int32_t force, uint8_t idBits, DsyPixmapRule rule)
{
    int32_t first = -1, last = -1, gaps = 0;
    for (int32_t c = 0; c < DSY_PIXMAP_COLS; ++c) {
        if (levels[c] != 0) {
            if (first < 0)
                first = c;
            else
                gaps += c - last - 1;
            last = c;
        } else if (first >= 0 && c - last >= dsyPMBurstGap) {
            processBurst(displayRow, first, last, gaps, levels, idBits, force, rule);
            first = -1;
            gaps = 0;
        }
    }
    // A burst that reaches the end of the row, or stops just short of it, has met no gap wide
    // enough to close it.
    if (first >= 0)
        processBurst(displayRow, first, last, gaps, levels, idBits, force, rule);
}

void dsyTRProcessPixmap(DsyTraceSetup* setup, const uint64_t* pixmap)
{
    timehack(0);
    const bool rowMajor = setup->curveStorageType == DSY_PIXMAP_ROW_MAJOR;
    // Without automatic brightness the range depends only on the accumulated count, not on the
    // cells: an accumulatedCount of 10 gives 1 to 150.
    uint64_t min = 1, max = 15ull * setup->accumulatedCount;
    if (setup->autoBright != 0) {
        // Starts inverted, so that the first count found sets both ends. An empty pixmap leaves it
        // inverted, which computeBreakPoints allows for.
        min = ~0ull;
        max = 0;
    }
    for (int32_t r = 0; r < DSY_PIXMAP_ROWS; ++r) {
        uint16_t bins = 0;
        for (int32_t c = 0; c < DSY_PIXMAP_COLS; ++c) {
            const uint64_t count = cellOf(pixmap, rowMajor, r, c);
            if (count == 0)
                continue;
            // Only zero or not zero matters later: the drawing pass skips rows without counts.
            ++bins;
            if (setup->autoBright != 0) {
                min = std::min(min, count);
                max = std::max(max, count);
            }
        }
        usRowBins[r] = bins;
    }
    timehack(1);
    const bool wide = computeBreakPoints(setup->intensity, min, max);
    dsyTRModeSetup(setup);
    timehack(2);

    const bool reference = setup->usTraceID >= kFirstReferenceId;
    const DsyPixmapRule rule = reference ? processRefRule : processUpdateRule;
    // The id goes into the high four bits, and references count from 0 again: trace 2 gives 0x20,
    // reference 9 gives 0x10.
    const auto idBits =
        static_cast<uint8_t>((reference ? setup->usTraceID - kFirstReferenceId : setup->usTraceID) * 16);
    dsyRefSlice.space = reference ? DSYPI_REF : DSYPI_WU;
    const int32_t force = setup->usPriority == kPriorityOver ? 1 : 0;
    // Each pixmap row is drawn two display rows high, hence the step of 2.
    for (int32_t displayRow = 0; displayRow < kDisplayRows; displayRow += 2) {
        const int32_t r = displayRow / 2;
        if (usRowBins[r] == 0)
            continue;
        for (int32_t c = 0; c < DSY_PIXMAP_COLS; ++c) {
            const uint64_t count = cellOf(pixmap, rowMajor, r, c);
            if (count == 0)
                ucAddIn[c] = 0;
            else if (wide)
                ucAddIn[c] = static_cast<uint8_t>(brightAdj(static_cast<uint32_t>(count >> 32),
                                                            static_cast<uint32_t>(count)));
            else
                ucAddIn[c] = static_cast<uint8_t>(brightAdjUL(static_cast<uint32_t>(count)));
        }
        processRowAsPixel(ucAddIn, displayRow, force, idBits, rule);
    }
    timehack(3);
}

void dsyCookPixmap(const WfmFacade* wfm, DsyTraceSetup* setup, DsyTxEntry* entry, int32_t zoom)
{
    const auto zoomed = static_cast<int16_t>(zoom != 0 ? 1 : 0);
    dsySetupHorzTraceParams(wfm, setup, entry, zoomed, 0);
    dsySetupVertTraceParams(wfm, setup, entry, zoomed, 0.0);
    if (setup->drawEnable == 1) {
        const void* data = dsyFrameData(wfm, 0);
        if (data != nullptr)
            dsyTRProcessPixmap(setup, static_cast<const uint64_t*>(data));
        // The flag is raised even when the frame has no data, and dsyVAInUpdate below even when
        // drawing is disabled.
        if (wfmIsSlotAReference(wfm))
            dsyVAInStatic = 1;
        else
            dsyVAInLive = 1;
    }
    dsyVAInUpdate = 1;
}

// Merges a row of levels into two full-width plane rows by DMA, without looking for bursts.
void processRowAsLine(const uint8_t* levels, int32_t displayRow, int32_t force, uint8_t idBits)
{
    const DsyArea area{{0, DSY_WFM_ROWS - 2 - displayRow}, {DSY_PIXMAP_COLS, DSY_WFM_ROWS - displayRow}, DSYPI_WU};
    uint16_t words[2 * DSY_PIXMAP_COLS];
    uint8_t pixels[2 * DSY_PIXMAP_COLS];
    dsyPASetCustomAccess(&area, DSY_SCAN_NORMAL);
    dsyPAReadDMA(words, 2 * DSY_PIXMAP_COLS, nullptr);
    for (int32_t i = 0; i < 2 * DSY_PIXMAP_COLS; ++i) {
        // The index wraps after the first display row, so the second one reuses the same levels.
        const uint8_t level = levels[i % DSY_PIXMAP_COLS];
        auto pixel = static_cast<uint8_t>(words[i]);
        // Only the low six bits are replaced: level 3 with id bits 0x10 over 0xC0 gives 0xD3.
        if (level != 0 && (force != 0 || (pixel & 0x0F) == 0))
            pixel = static_cast<uint8_t>((pixel & ~0x3F) | ((level | idBits) & 0x3F));
        pixels[i] = pixel;
    }
    dsyPASetCustomAccess(&area, DSY_SCAN_NORMAL);
    dsyPAWriteDMA(pixels, 2 * DSY_PIXMAP_COLS, nullptr);
}

extern "C" void dsyDumpTimehacks()
{
    // Entry 0 is the start that the others are measured from, so the times are totals since the
    // start and not the length of each stage. An entry of 0 was never stamped.
    for (int n = 1; n < DSY_TIMEHACKS; ++n) {
        if (ullDsyTimehacks[n] == 0)
            continue;
        // Taken as signed, so a stamp left from an earlier run, older than the current start,
        // prints as a negative time and not as a huge one.
        const double seconds =
            static_cast<double>(static_cast<int64_t>(ullDsyTimehacks[n] - ullDsyTimehacks[0])) / TIME_BASE_HZ;
        SYS_logMsg("%d: %.10g\n", n, seconds);
    }
}

SHELL_FUNC(dsyDumpTimehacks);
SHELL_VAR(dsyPMBurstGap);
