/*
 * Works on pixmaps, grids of hit counts per column and row. A selector picks the strategy from the
 * cell format; its shared layer keeps the mapping between rows and vertical units, renewed on
 * refresh, and updates a target's counters after each accumulation. The typed layer walks the
 * cells to build histograms, moments per column or row, and mask hits. Mask counting needs spans
 * made beforehand by the matching convert method, which also sets the proxy's factor to 1. A
 * window search over the column moments feeds the 500-point surrogate and the RZ reference levels.
 */
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "mathmeas/conversions/mathmeas_accumulation_impl.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "measurements/mask_proxy.h"
#include "measurements/mathmeas_histogrm.h"
#include "measurements/meas_library.h"
#include "measurements/mathmeas_statcross.h"
#include "memLib.h"
#include "platform/log/sys_log.h"
#include "shellSym.h"
#include "waveform/wfm_facade.h"

#define PIXMAP_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_pixmap_conversions", expr)
#define PIXMAP_ASSERT_AS(expr, text)                                                                \
    ((expr) ? static_cast<void>(0)                                                                  \
            : __assert("Assertion failed: " text ", file mathmeas/mathmeas_pixmap_conversions, line " \
                       SYS_ASSERT_STR(__LINE__) "\n"))

// Acts as a switch and not as a count: the code here only reads it, and any nonzero value makes
// dsySumSlice log its calls and highlights.
int32_t dsyMaskSliceCount = 0;
SHELL_VAR(dsyMaskSliceCount);

namespace {
// Body of operations that the shared layer cannot perform: it asserts and returns a
// value-initialized R, so the caller gets a defined result if execution goes on.
template <typename R>
R pixmapStub()
{
    PIXMAP_ASSERT(0);
    return R();
}
}  // namespace

// ---- Selection ----

Conversions_Strategy* Pixmap_Conversions_Strategy::Select_Conversion_Strategy(WfmFacade* w, PART_ID partition,
                                                                              unsigned char mode, uint32_t record)
{
    // The allocation is the object's own size: the typed layer is larger than
    // the base layer on a 64-bit host.
    switch (w->getExplicitDimensionFormat(0, 0)) {
    case EXPLICIT_INT16: return new (partition) Pixmap16_Strategy(w, mode, record);
    case EXPLICIT_INT32:
    case EXPLICIT_UINT32: return new (partition) Pixmap32_Strategy(w, mode, record);
    case EXPLICIT_UINT64: return new (partition) Pixmap64_Strategy(w, mode, record);
    default: PIXMAP_ASSERT(0); return nullptr;
    }
}

Conversions_Strategy* Pixmap_Conversions_Strategy::Select_Conversion_Strategy(WfmFacade* w, unsigned char mode,
                                                                              uint32_t record)
{
    return Select_Conversion_Strategy(w, nullptr, mode, record);
}

// ---- The shared layer ----

Pixmap_Conversions_Strategy::Pixmap_Conversions_Strategy(WfmFacade* w, unsigned char mode, uint32_t record)
    : Conversions_Strategy(w, mode, record)
{
    // getYScale and getYOffset read wfm, so the base constructor must have run first; calls made
    // during construction also resolve to this class's own versions.
    setRowMapping();
}

void Pixmap_Conversions_Strategy::setRowMapping()
{
    // The vertical dimension describes the rows from the top; row 0 is the bottom.
    const double s = getYScale();
    // Row r stands for o + s * (199 - r) units on a grid of 200 rows. With s -0.01 and o 1.0,
    // unitsPerSample is 0.01 and offsetInSamples 99: row 99 is 0 units and row 199 is 1.0. s is a
    // divisor twice and must not be zero.
    const double o = getYOffset();
    unitsPerSample = -s;
    samplesPerUnit = 1.0 / -s;
    offsetInSamples = (ROWS_IN_PIXMAP_GRID - 1) + o / s;
}

void Pixmap_Conversions_Strategy::refresh(WfmFacade* w)
{
    // The mapping is derived from wfm, so it is recomputed after the base class has dealt with the
    // new facade; without that, rows would still be converted with the previous scale.
    Conversions_Strategy::refresh(w);
    setRowMapping();
}

void Pixmap_Conversions_Strategy::adjustEndpts(IntegrandCode, double, double, int32_t&, int32_t&, double&, double&,
                                               int32_t&)
{
    PIXMAP_ASSERT(0);
}
void Pixmap_Conversions_Strategy::integrateX(int32_t, int32_t, int32_t, double&, int32_t&) { PIXMAP_ASSERT(0); }
void Pixmap_Conversions_Strategy::integrateXSq(int32_t, int32_t, int32_t, double&, double&, int32_t&)
{
    PIXMAP_ASSERT(0);
}
int32_t Pixmap_Conversions_Strategy::getHorzSize() { return static_cast<int32_t>(wfm->getImplicitDimensionSize(0, 0)); }
double Pixmap_Conversions_Strategy::getY_UnitsPerDL() { return std::fabs(getYScale()); }
double Pixmap_Conversions_Strategy::getYOffset() { return wfm->getImplicitDimensionOffset(1, 0); }
double Pixmap_Conversions_Strategy::getYScale() { return wfm->getImplicitDimensionScale(1, 0); }
void Pixmap_Conversions_Strategy::makeHistogram(Mathmeas_Histogram&, int32_t, int32_t, int32_t, double, double)
{
    PIXMAP_ASSERT(0);
}

ScreenAdaptor* Pixmap_Conversions_Strategy::prepForHistogram(GenericResourceAdaptor* target,
                                                             MathMeas_Environment* env, ScreenAdaptor* sa,
                                                             unsigned char force)
{
    return accumulation::prepare<false>(this, target, env, sa, force);
}

namespace {
// Decides between replacing and adding: these waveform sets overwrite what the target holds, as
// they carry the whole accumulation themselves, while other sets are added to it on each call.
bool accumulatesByItself(WfmFacade* w) { return w->isWfmSetStatic() || w->isWfmSetLivePersistent(); }
}  // namespace

void Pixmap_Conversions_Strategy::histogramOfBox(GenericResourceAdaptor* target, MathMeas_Environment* env,
                                                 ScreenAdaptor* sa, bool add)
{
    using namespace accumulation;
    WfmFacade* pwfTarget = target->pwfWfmFacadeGet();
    ScreenAdaptor local;
    if (sa == nullptr)
        sa = prepForHistogram(target, env, &local, 1);
    // A vertical screen histogram holds the top row in bin 0.
    const HistogramMode mode = pwfTarget->getExplicitDimensionStorageType(0, 0) == EXPLICIT_HOR_HIST
                                   ? HISTmode_horizontal
                                   : HISTmode_verticalTopDown;
    // The upper row and left column go first, the order makeHistogram needs: its box collapses to
    // a single row or column when they are swapped.
    const uint64_t total = makeHistogram(static_cast<uint64_t*>(target->pvBaseAddressGet()), sa->topRow,
                                         sa->bottomRow, sa->leftColumn, sa->rightColumn, mode, add ? 1 : 0);
    pwfTarget->setGeneralPurposeCounter(total, 0);
    pwfTarget->setAcquisitionCounter(newSequenceTag(2));
    const uint32_t mine = wfm->getAccumulatedWfmCnt(0);
    // When adding, the target's own count goes in too: 30 waveforms onto a target with 120 give
    // 150. When replacing, the target's 120 is dropped.
    pwfTarget->setAccumulatedWfmCnt(add ? mine + pwfTarget->getAccumulatedWfmCnt(0) : mine, 0);
    putStatus(env, (env->getStatusChangeInfo() & (kKeep | kDone)) | kDone);
}

// makeHistogram and addToHistogram hand over to each other on opposite tests of
// accumulatesByItself, so at most one handover happens, and both end on the same path for a given
// waveform.
void Pixmap_Conversions_Strategy::makeHistogram(GenericResourceAdaptor* target, MathMeas_Environment* env,
                                                ScreenAdaptor* sa)
{
    if (!accumulatesByItself(wfm)) {
        addToHistogram(target, env, sa);
        return;
    }
    histogramOfBox(target, env, sa, false);
}

void Pixmap_Conversions_Strategy::addToHistogram(GenericResourceAdaptor* target, MathMeas_Environment* env,
                                                 ScreenAdaptor* sa)
{
    if (accumulatesByItself(wfm)) {
        makeHistogram(target, env, sa);
        return;
    }
    histogramOfBox(target, env, sa, true);
}

ScreenAdaptor* Pixmap_Conversions_Strategy::prepForPixmap(GenericResourceAdaptor* target, MathMeas_Environment* env,
                                                          ScreenAdaptor* sa, unsigned char force)
{
    return accumulation::prepare<true>(this, target, env, sa, force);
}

// Moves the whole grid into the target, cell by cell, either summing or replacing, then sets the
// target's counters. The target must itself have a pixmap strategy, because its conversion is cast
// without a check.
void Pixmap_Conversions_Strategy::addToPixmap(GenericResourceAdaptor* target, MathMeas_Environment* env,
                                              ScreenAdaptor* sa)
{
    using namespace accumulation;
    auto* ppcs = static_cast<Pixmap_Conversions_Strategy*>(target->pconvConversionGet());
    // Cells are matched by position alone, so both grids need the same rows, columns and storage
    // type.
    PIXMAP_ASSERT(getVertSize() == ppcs->getVertSize());
    PIXMAP_ASSERT(getHorzSize() == ppcs->getHorzSize());
    PIXMAP_ASSERT(getStorageType() == ppcs->getStorageType());
    ScreenAdaptor local;
    if (sa == nullptr)
        prepForPixmap(target, env, &local, 1);
    WfmFacade* pwfTarget = target->pwfWfmFacadeGet();
    // The source's counters are the starting point. The replacing branch passes them on as they
    // are, and the summing branch adds the target's, which must be read before the setters below
    // overwrite them.
    uint32_t n = wfm->getAccumulatedWfmCnt(0);
    uint64_t g = wfm->getGeneralPurposeCounter(0);
    uint64_t max;
    if (!accumulatesByItself(wfm)) {
        sumToPixmap(target);
        n += pwfTarget->getAccumulatedWfmCnt(0);
        g += pwfTarget->getGeneralPurposeCounter(0);
        // The sums may pass any maximum known so far.
        max = 0;
    } else {
        copyToPixmap(target);
        max = wfm->getPixMapMaxValue(0);
    }
    pwfTarget->setAcquisitionCounter(newSequenceTag(2));
    pwfTarget->setAccumulatedWfmCnt(n, 0);
    pwfTarget->setPixMapMaxValue(max, 0);
    pwfTarget->setGeneralPurposeCounter(g, 0);
    putStatus(env, (env->getStatusChangeInfo() & (kKeep | kDone)) | kDone);
}

uint64_t Pixmap_Conversions_Strategy::binaccumGet(int32_t, int32_t) { return pixmapStub<uint64_t>(); }
// Element 0 is the top row, 199, and element 199 the bottom row, 0; element 200 starts the next
// column at row 199 again.
int32_t Pixmap_Conversions_Strategy::getBinAt(uint32_t index)
{
    // A pixmap has no samples to read: the element's position in its column is
    // its row.
    return samplesToBins(ROWS_IN_PIXMAP_GRID - 1.0 - static_cast<double>(index % ROWS_IN_PIXMAP_GRID));
}
int32_t Pixmap_Conversions_Strategy::unitsToBins(double) { return pixmapStub<int32_t>(); }
double Pixmap_Conversions_Strategy::binsToUnits(int32_t) { return pixmapStub<double>(); }
int32_t Pixmap_Conversions_Strategy::samplesToBins(double) { return pixmapStub<int32_t>(); }
double Pixmap_Conversions_Strategy::binsToSamples(int32_t) { return pixmapStub<double>(); }
int32_t Pixmap_Conversions_Strategy::getVertSize() { return static_cast<int32_t>(wfm->getImplicitDimensionSize(1, 0)); }
uint64_t Pixmap_Conversions_Strategy::sumHorzSlice(int32_t, int32_t, int32_t) { return pixmapStub<uint64_t>(); }
uint64_t Pixmap_Conversions_Strategy::sumVertSlice(int32_t, int32_t, int32_t) { return pixmapStub<uint64_t>(); }
uint64_t Pixmap_Conversions_Strategy::dsySumVertSlice(int32_t, int32_t, int32_t, int32_t,
                                                      void (*)(unsigned short, unsigned short), unsigned char)
{
    return pixmapStub<uint64_t>();
}
uint64_t Pixmap_Conversions_Strategy::doVertHistogram(uint64_t*, int32_t, int32_t, int32_t, int32_t, unsigned char)
{
    return pixmapStub<uint64_t>();
}
uint64_t Pixmap_Conversions_Strategy::doHorzHistogram(uint64_t*, int32_t, int32_t, int32_t, int32_t, unsigned char)
{
    return pixmapStub<uint64_t>();
}
void Pixmap_Conversions_Strategy::horzLimits(int32_t&, int32_t&) { PIXMAP_ASSERT(0); }
void Pixmap_Conversions_Strategy::vertLimits(int32_t&, int32_t&) { PIXMAP_ASSERT(0); }
uint64_t Pixmap_Conversions_Strategy::makeHistogram(uint64_t*, double, double, int32_t, int32_t, HistogramMode,
                                                    unsigned char)
{
    return pixmapStub<uint64_t>();
}
void Pixmap_Conversions_Strategy::sumToPixmap(GenericResourceAdaptor*) { PIXMAP_ASSERT(0); }
void Pixmap_Conversions_Strategy::copyToPixmap(GenericResourceAdaptor*) { PIXMAP_ASSERT(0); }
void Pixmap_Conversions_Strategy::computeJitterSlice(JitterSlice&, int32_t, int32_t, int32_t) { PIXMAP_ASSERT(0); }
void Pixmap_Conversions_Strategy::computeNoiseSlice(JitterSlice&, int32_t, int32_t, int32_t, unsigned char)
{
    PIXMAP_ASSERT(0);
}
void Pixmap_Conversions_Strategy::updateVectorSurrogate(Conversions_Strategy*, Measurements*, int32_t&)
{
    PIXMAP_ASSERT(0);
}
Qual Pixmap_Conversions_Strategy::findRZRefLevels(int32_t, int32_t, double, double, double&, double&, double&)
{
    return pixmapStub<Qual>();
}

// ---- The typed layer ----

#define TYPED_PIXMAP template <typename T, int32_t Cols, int32_t Rows, int32_t ColStride, int32_t RowStride>
// Cells are addressed through strides, not as a two-dimensional array. With ColStride 200 and
// RowStride -1 a column is 200 consecutive counts, top row first, so one row up is one element
// back.
#define TYPED_PIXMAP_CLASS Typed_Pixmap_Conversions_Strategy<T, Cols, Rows, ColStride, RowStride>

TYPED_PIXMAP
void* TYPED_PIXMAP_CLASS::getBaseAdrs(unsigned char, uint32_t record) const
{
    return wfm->getBegOfCurveStorage(0, record);
}

// Finds the highest and lowest rows with a count in columns first to last, and a column holding
// each. Cells are read in bands of 16 rows across the columns, so each search ends with the first
// band that has a count instead of reading whole columns.
TYPED_PIXMAP
int32_t TYPED_PIXMAP_CLASS::dominmax(int32_t first, int32_t last, double& minRow, int32_t& minColumn,
                                     double& maxRow, int32_t& maxColumn)
{
    constexpr int32_t kBand = 16;
    // Highest occupied row: bands of rows downwards; a column with a count
    // narrows the band to the rows above it.
    int32_t high = -1, highColumn = 0;
    for (int32_t top = Rows - 1; top >= 0 && high < 0; top -= kBand) {
        int32_t band = std::min(kBand, top + 1);
        for (int32_t c = first; c <= last && band > 0; ++c) {
            const T* p = getBinAdrs(c, top);
            for (int32_t k = 0; k < band; ++k, p -= RowStride) {
                if (*p != 0) {
                    // Later columns need to be read only above this row. A hit at k 5 under top
                    // 199 sets high to 194 and leaves rows 199 to 195; an equal row further right
                    // is not seen, so the leftmost column wins.
                    band = k;
                    high = top - k;
                    highColumn = c - first;
                    break;
                }
            }
        }
    }
    if (high < 0) {
        // With no counts both rows become null, and minColumn and maxColumn keep the caller's
        // values, so the result must be checked before they are used.
        minRow = maxRow = nullSample();
        return SC_NULL;
    }
    // Lowest occupied row: the same upwards, never into the row already found.
    int32_t low = -1, lowColumn = 0;
    for (int32_t bottom = 0; low < 0; bottom += kBand) {
        // The row high is known to be occupied, so reaching it ends the search. With all counts in
        // row 100 the bands up to row 99 find nothing, and low takes high's row and column.
        if (bottom >= high) {
            low = high;
            lowColumn = highColumn;
            break;
        }
        int32_t band = std::min(kBand, high - bottom);
        for (int32_t c = first; c <= last && band > 0; ++c) {
            const T* p = getBinAdrs(c, bottom);
            for (int32_t k = 0; k < band; ++k, p += RowStride) {
                if (*p != 0) {
                    band = k;
                    low = bottom + k;
                    lowColumn = c - first;
                    break;
                }
            }
        }
    }
    minRow = low;
    maxRow = high;
    minColumn = lowColumn + first;
    maxColumn = highColumn + first;
    return SC_VALID;
}

// ---- Histograms and slices ----

TYPED_PIXMAP
uint64_t TYPED_PIXMAP_CLASS::doVertHistogram(uint64_t* hist, int32_t column, int32_t row, int32_t columns,
                                             int32_t rows, unsigned char accumulate)
{
    // Rows run up from row (rows > 0) or down from it (rows <= 0, bins top first).
    const int32_t lowRow = rows > 0 ? row : row + rows + 1;
    // For rows -50 from row 149 the box is rows 100 to 149. With rows 0 there is no box, which is
    // why the range check below lets it through.
    const int32_t highRow = rows > 0 ? row + rows - 1 : row;
    PIXMAP_ASSERT((column >= 0) && (columns >= 0) && (column + columns <= Cols));
    PIXMAP_ASSERT((rows == 0) || ((lowRow >= 0) && (highRow < Rows)));
    const int32_t count = rows > 0 ? rows : -rows;
    const int32_t dir = rows > 0 ? 1 : -1;
    // Starting values that put each bin outside the box: if the loop does not run, the clearing at
    // the end zeroes the whole histogram.
    int32_t binLow = Rows, binHigh = -1;
    uint64_t total = 0;
    for (int32_t k = 0, r = row; k < count; ++k, r += dir) {
        const int32_t bin = rows > 0 ? r : Rows - 1 - r;
        const uint64_t sum = sumSlice(column, r, ColStride, columns);
        hist[bin] = accumulate ? hist[bin] + sum : sum;
        // Summed after the update, so when accumulating the total takes in what the touched bins
        // already held, but not the bins outside the box.
        total += hist[bin];
        binLow = std::min(binLow, bin);
        binHigh = std::max(binHigh, bin);
    }
    if (!accumulate)
        for (int32_t b = 0; b < Rows; ++b)
            if (b < binLow || b > binHigh)
                hist[b] = 0;
    return total;
}

TYPED_PIXMAP
uint64_t TYPED_PIXMAP_CLASS::doHorzHistogram(uint64_t* hist, int32_t column, int32_t row, int32_t columns,
                                             int32_t rows, unsigned char accumulate)
{
    PIXMAP_ASSERT((column >= 0) && (columns >= 0) && (column + columns <= Cols));
    PIXMAP_ASSERT((row >= 0) && (rows >= 0) && (row + rows <= Rows));
    uint64_t total = 0;
    for (int32_t c = column; c < column + columns; ++c) {
        const uint64_t sum = sumSlice(c, row, RowStride, rows);
        hist[c] = accumulate ? hist[c] + sum : sum;
        total += hist[c];
    }
    if (!accumulate)
        for (int32_t b = 0; b < Cols; ++b)
            if (b < column || b >= column + columns)
                hist[b] = 0;
    return total;
}

TYPED_PIXMAP
uint64_t TYPED_PIXMAP_CLASS::makeHistogram(uint64_t* hist, double rowA, double rowB, int32_t columnA,
                                           int32_t columnB, HistogramMode mode, unsigned char accumulate)
{
    // The box runs from the lower row up to rowA and from the left column to
    // columnB: callers pass the upper row and the left column first.
    const auto a = static_cast<int32_t>(boundedVert(std::trunc(rowA)));
    // The rows are truncated first: rowA 150.7 and rowB 100.2 give a 150, low 100 and 51 rows. If
    // rowA is the lower one, low equals a and one row is left.
    const auto b = static_cast<int32_t>(boundedVert(std::trunc(rowB)));
    const int32_t low = std::min(a, b);
    const int32_t rows = a - low + 1;
    const int32_t left = std::min(boundedHorz(columnA), boundedHorz(columnB));
    const int32_t columns = boundedHorz(columnB) - left + 1;
    switch (mode) {
    case HISTmode_horizontal: return doHorzHistogram(hist, left, low, columns, rows, accumulate);
    case HISTmode_vertical: return doVertHistogram(hist, left, low, columns, rows, accumulate);
    case HISTmode_verticalTopDown: return doVertHistogram(hist, left, a, columns, -rows, accumulate);
    default: PIXMAP_ASSERT(0); return 0;
    }
}

// Fills a histogram object whose bins are rows, for the codes that fancyFlags asks for: SC_VALID
// takes the rows between minRow and maxRow, SC_UNDER the bottom row and SC_OVER the top row.
TYPED_PIXMAP
void TYPED_PIXMAP_CLASS::makeHistogram(Mathmeas_Histogram& h, int32_t fancyFlags, int32_t firstColumn,
                                       int32_t lastColumn, double minRow, double maxRow)
{
    int32_t n = lastColumn - firstColumn + 1;
    h.startIndex = firstColumn;
    if (n < 1) {
        n = 1;
        lastColumn = firstColumn;
    }
    h.endIndex = lastColumn;
    // A row is its own bin.
    h.binScale = 1.0;
    h.binOffset = 0.0;
    // Rows 0..199 are the bins a hit can occupy.
    h.underCodeBin = h.underRangeBin;
    h.overCodeBin = h.underRangeBin + 1 + 198;
    h.unitsPerBin = unitsPerSample;
    h.unitsAtBinZero = samplesToUnits(1.0) - unitsPerSample;
    // An empty pixmap has NaN rows, which no integer holds.
    auto binOf = [&h](double row) { return conversionsFpCode(row) == SC_NULL ? 0 : h.samplesToBins(row); };
    h.firstBin = binOf(minRow);
    h.lastBin = binOf(maxRow);
    uint64_t total = 0;
    // Runs before the range bins are set because, with accumulate 0, it zeroes bins outside its
    // rows. The null test keeps NaN rows from being used as a box.
    if ((fancyFlags & SC_VALID) && conversionsFpCode(minRow) != SC_NULL)
        total += makeHistogram(h.counts, maxRow, minRow, firstColumn, lastColumn, HISTmode_vertical, 0);
    if (fancyFlags & SC_UNDER) {
        const uint64_t c = sumHorzSlice(firstColumn, 0, n);
        total += c;
        h.counts[h.underRangeBin] = c;
    }
    if (fancyFlags & SC_OVER) {
        const uint64_t c = sumHorzSlice(firstColumn, Rows - 1, n);
        total += c;
        h.counts[h.overRangeBin] = c;
    }
    h.sampleTotal = total;
}

// Gathers the hit count and the first and second moments of one row over a range of columns. With
// 2 hits in column 10 and 3 in column 12, totalHits is 5, sumX 56 and sumX2 632, so the mean is 56
// / 5 = 11.2.
TYPED_PIXMAP
void TYPED_PIXMAP_CLASS::computeJitterSlice(JitterSlice& slice, int32_t firstColumn, int32_t lastColumn,
                                            int32_t row)
{
    PIXMAP_ASSERT((row >= 0) && (row < Rows));
    PIXMAP_ASSERT((firstColumn >= 0) && (lastColumn < Cols));
    // Trims empty columns from both ends, so lowIndex and highIndex are the outermost occupied
    // ones. In an empty row firstColumn ends one past lastColumn, the later loops do not run, and
    // the sums stay zero.
    while (firstColumn <= lastColumn && *getBinAdrs(firstColumn, row) == 0)
        ++firstColumn;
    while (lastColumn > firstColumn && *getBinAdrs(lastColumn, row) == 0)
        --lastColumn;
    uint64_t total = 0;
    double sumX = 0.0, sumX2 = 0.0, x = lastColumn;
    for (int32_t c = lastColumn; c >= firstColumn; --c, x -= 1.0) {
        const T count = *getBinAdrs(c, row);
        if (count == 0)
            continue;
        const auto weight = static_cast<double>(count);
        total += count;
        sumX += weight * x;
        sumX2 += weight * x * x;
    }
    slice.totalHits = total;
    slice.lowIndex = firstColumn;
    slice.highIndex = lastColumn;
    slice.sumX = sumX;
    slice.sumX2 = sumX2;
}

// The column counterpart of computeJitterSlice, with maxHits besides. inUnits chooses whether the
// moments are taken in vertical units or in rows; searchWindows uses rows.
TYPED_PIXMAP
void TYPED_PIXMAP_CLASS::computeNoiseSlice(JitterSlice& slice, int32_t topRow, int32_t bottomRow, int32_t column,
                                           unsigned char inUnits)
{
    PIXMAP_ASSERT((column >= 0) && (column < Cols));
    PIXMAP_ASSERT((bottomRow >= 0) && (topRow < Rows));
    while (bottomRow <= topRow && *getBinAdrs(column, bottomRow) == 0)
        ++bottomRow;
    while (topRow > bottomRow && *getBinAdrs(column, topRow) == 0)
        --topRow;
    uint64_t total = 0, most = 0;
    double sumX = 0.0, sumX2 = 0.0;
    if (bottomRow <= topRow) {
        double y = inUnits ? binsToUnits(topRow) : topRow;
        const double step = inUnits ? unitsPerSample : 1.0;
        for (int32_t r = topRow; r >= bottomRow; --r, y -= step) {
            const T count = *getBinAdrs(column, r);
            if (count == 0)
                continue;
            const auto weight = static_cast<double>(count);
            most = std::max<uint64_t>(most, count);
            total += count;
            sumX += weight * y;
            sumX2 += weight * y * y;
        }
    }
    slice.totalHits = total;
    slice.maxHits = most;
    slice.lowIndex = bottomRow;
    slice.highIndex = topRow;
    slice.sumX = sumX;
    slice.sumX2 = sumX2;
}

// ---- Mask spans and hit counting ----

namespace {
// The columns of the segment that lie on the grid.
void segmentColumns(const MaskProxy& proxy, int32_t& from, int32_t& to)
{
    from = std::max(proxy.startIndexGet(), 0);
    to = std::min(proxy.startIndexGet() + proxy.indexCountGet(), COLUMNS_IN_PIXMAP_GRID);
}

// An envelope row (down from the top) as the grid's row (up from the bottom).
int32_t gridRow(float position)
{
    // Position 0 is row 199 and position 199 is row 0. Position 250.9 gives -51 and is held at row
    // 0; -3 gives 202 and is held at row 199.
    const double v = ROWS_IN_PIXMAP_GRID - 1 - std::trunc(static_cast<double>(position));
    // A NaN fails both tests and lands on row 0.
    if (!(v > 0.0))
        return 0;
    if (v >= ROWS_IN_PIXMAP_GRID)
        return ROWS_IN_PIXMAP_GRID - 1;
    return static_cast<int32_t>(v);
}
}  // namespace

TYPED_PIXMAP
void* TYPED_PIXMAP_CLASS::maskConvert(MaskProxy& proxy, const MaskEnvelope* envelope)
{
    auto* spans = static_cast<PixmapRowSpan*>(proxy.limitsMake());
    int32_t from, to;
    segmentColumns(proxy, from, to);
    for (int32_t c = 0; c < Cols; ++c) {
        spans[c] = {0, 0};
        if (c < from || c >= to)
            continue;
        const int32_t lo = gridRow(envelope->column[c].bottom);
        const int32_t hi = gridRow(envelope->column[c].top);
        // A bottom at 150.4 and a top at 100.9 give rows 49 and 99, so the span is 51 rows from
        // row 49 up. With the top below the bottom, the zero span stays and the column counts
        // nothing.
        if (hi >= lo)
            spans[c] = {static_cast<int16_t>(lo), static_cast<int16_t>(hi - lo + 1)};
    }
    proxy.cfactorSet(1);
    return spans;
}

TYPED_PIXMAP
int64_t TYPED_PIXMAP_CLASS::maskCount(const MaskProxy& proxy)
{
    if (proxy.indexCountGet() <= 0)
        return 0;
    PIXMAP_ASSERT_AS(proxy.cfactorGet() == 1, "maskProxy.cfactor() == 1");
    const auto* spans = static_cast<const PixmapRowSpan*>(proxy.limitsGet());
    PIXMAP_ASSERT(spans != nullptr);
    int32_t from, to;
    segmentColumns(proxy, from, to);
    uint64_t total = 0;
    for (int32_t c = from; c < to; ++c)
        total += sumVertSlice(c, spans[c].first, spans[c].count);
    return static_cast<int64_t>(total);
}

// Makes spans for a display with two lines per grid row, in dst, which the caller provides with
// room for all columns. Rows here count down from the top, unlike those of maskConvert, so the
// spans suit dsySumVertSlice and not sumVertSlice.
TYPED_PIXMAP
void* TYPED_PIXMAP_CLASS::dsyMaskConvert(void* dst, MaskProxy& proxy, const MaskEnvelope* envelope,
                                         int32_t& bytesWritten, int32_t displayLines, int32_t&)
{
    auto* spans = static_cast<PixmapRowSpan*>(dst);
    const int32_t h = displayLines;
    int32_t from, to;
    segmentColumns(proxy, from, to);
    auto line = [](float v) {
        const double t = std::trunc(static_cast<double>(v));
        return t != t ? 0 : static_cast<int32_t>(std::clamp(t, -1.0e6, 1.0e6));
    };
    for (int32_t c = 0; c < Cols; ++c) {
        spans[c] = {0, 0};
        if (c < from || c >= to)
            continue;
        const int32_t b = line(envelope->column[c].bottom);
        const int32_t t = line(envelope->column[c].top);
        // Two display lines to a row: line L from the bottom is display row (H - L - 1) / 2 - 1.
        int32_t upper = (h - (t + 1)) / 2 - 1;
        // With 400 lines, t 300 gives upper 48 and b 100 gives lower 148, so the span is {148,
        // 101}: it starts at the lower edge and runs up to row 48.
        int32_t lower = (h - (b + 1)) / 2 - 1;
        if ((upper > h - 1 && lower > h - 1) || (upper < 0 && lower < 0) || upper > lower)
            continue;
        // Keeps a partly visible span within the rows of the grid, because dsySumSlice indexes the
        // cells without a range check.
        upper = std::clamp(upper, 0, Rows - 1);
        lower = std::clamp(lower, 0, Rows - 1);
        spans[c] = {static_cast<int16_t>(lower), static_cast<int16_t>(lower - upper + 1)};
    }
    proxy.cfactorSet(1);
    bytesWritten = static_cast<int32_t>(COLUMNS_IN_PIXMAP_GRID * sizeof(PixmapRowSpan));
    return dst;
}

TYPED_PIXMAP
int64_t TYPED_PIXMAP_CLASS::maskCount(const MaskProxy& proxy, const void* limits, int32_t displayLines,
                                      int32_t&, void (*highlight)(unsigned short, unsigned short),
                                      unsigned char doHighlight)
{
    PIXMAP_ASSERT_AS(proxy.cfactorGet() == 1, "maskProxy.cfactor() == 1");
    const auto* spans = static_cast<const PixmapRowSpan*>(limits);
    int32_t from, to;
    segmentColumns(proxy, from, to);
    uint64_t total = 0;
    for (int32_t c = from; c < to; ++c)
        total += dsySumVertSlice(c, spans[c].first, spans[c].count, displayLines / 2, highlight, doHighlight);
    return static_cast<int64_t>(total);
}

TYPED_PIXMAP
uint64_t TYPED_PIXMAP_CLASS::dsySumVertSlice(int32_t column, int32_t displayRow, int32_t count, int32_t halfLines,
                                             void (*highlight)(unsigned short, unsigned short),
                                             unsigned char doHighlight)
{
    return dsySumSlice(column, displayRow, -1, count, halfLines, highlight, doHighlight);
}

TYPED_PIXMAP
uint64_t TYPED_PIXMAP_CLASS::dsySumSlice(int32_t column, int32_t displayRow, int32_t step, int32_t count,
                                         int32_t halfLines, void (*highlight)(unsigned short, unsigned short),
                                         unsigned char doHighlight)
{
    const bool log = dsyMaskSliceCount != 0;
    if (log) {
        SYS_syncLogMsg("DsySumSlice ENTRY\n");
        SYS_syncLogMsg("  X=%ld  Vix=%ld  Step=%ld  Count=%ld  Half=%ld\n", column, displayRow, step, count,
                       halfLines);
    }
    // Display row r of the column is r elements below its top row.
    const T* col = static_cast<const T*>(baseAdrs) + column * ColStride;
    uint64_t sum = 0;
    for (int32_t k = 0, r = displayRow; k < count; ++k, r += step) {
        // With RowStride -1 the index is simply r, as the top row is the column's first element. r
        // must lie on the grid.
        const T n = col[r * -RowStride];
        sum += n;
        if (n != 0 && doHighlight && highlight != nullptr) {
            const int32_t y = 2 * r + 1;
            highlight(static_cast<unsigned short>(column), static_cast<unsigned short>(y));
            if (log)
                SYS_syncLogMsg("  HighLight X=%ld  Vix=%ld  Y=%ld\n", column, r, y);
        }
    }
    return sum;
}

// ---- Pixmap into pixmap ----

namespace {
template <bool Sum, typename D, typename S>
void moveCounts(void* dst, const S* src, int32_t n)
{
    if constexpr (Sum)
        sum2Pix(static_cast<D*>(dst), src, n);
    else
        copy2Pix(static_cast<D*>(dst), src, n);
}

template <bool Sum, typename S>
void moveToPixmap(GenericResourceAdaptor* target, const S* src, int32_t n)
{
    void* dst = target->pvBaseAddressGet();
    // The target's format sets the destination cell type, so a 16-bit pixmap can be summed into a
    // 64-bit one.
    switch (target->pwfWfmFacadeGet()->getExplicitDimensionFormat(0, 0)) {
    case EXPLICIT_INT16: moveCounts<Sum, unsigned short>(dst, src, n); break;
    case EXPLICIT_INT32:
    case EXPLICIT_UINT32: moveCounts<Sum, uint32_t>(dst, src, n); break;
    case EXPLICIT_UINT64: moveCounts<Sum, unsigned long long>(dst, src, n); break;
    default: PIXMAP_ASSERT(0); break;
    }
}
}  // namespace

TYPED_PIXMAP
void TYPED_PIXMAP_CLASS::sumToPixmap(GenericResourceAdaptor* target)
{
    // The grid is handled as a single run of 500 * 200 = 100000 cells, which works because the
    // columns follow one another without gaps.
    moveToPixmap<true>(target, static_cast<const T*>(baseAdrs), Cols * Rows);
}
TYPED_PIXMAP
void TYPED_PIXMAP_CLASS::copyToPixmap(GenericResourceAdaptor* target)
{
    moveToPixmap<false>(target, static_cast<const T*>(baseAdrs), Cols * Rows);
}

// ---- Eye levels and the 500-point surrogate ----

namespace {
constexpr int32_t STAT_MOV_AVG_N = 5;
constexpr double kWindowHits = 1.0;
constexpr double kCrossingFactor = 0.125;
constexpr auto kHiBit = static_cast<MathMeas_MeasName>(102);
constexpr auto kLoBit = static_cast<MathMeas_MeasName>(103);
constexpr uint32_t kGatingOn = 0x268004;

// With noEye no window was chosen. With noCrossing the window means differ too much for the
// largest spread found, and the levels come from those means. With eye they come from the
// histogram of the chosen window.
enum class EyeOutcome { noEye, noCrossing, eye };

// Means and variance are in rows, but high and low are in units. peak is the last column of the
// chosen window, not its middle, and stays -1 while none is chosen.
struct WindowSearch {
    EyeOutcome outcome = EyeOutcome::noEye;
    double largestMean = 0.0, smallestMean = 0.0, largestVariance = 0.0;
    int32_t peak = -1;
    double high = 0.0, low = 0.0;   // units, for an eye
    uint64_t highHits = 0, lowHits = 0;
};

// Slices of columns first..last (indexed by column) and the window of w
// columns whose hits spread most.
WindowSearch searchWindows(Pixmap_Conversions_Strategy* s, std::vector<JitterSlice>& slices, int32_t first,
                           int32_t last, int32_t w, int32_t top, int32_t bottom)
{
    WindowSearch ws;
    if (w < 1 || last < first)
        return ws;
    // slices is indexed by grid column, so it needs at least last + 1 entries. They outlive the
    // search: updateVectorSurrogate reuses them for its column means.
    for (int32_t c = first; c <= last; ++c)
        s->computeNoiseSlice(slices[c], top, bottom, c, 0);
    double n = 0.0, s1 = 0.0, s2 = 0.0;
    // The first window is summed in full, so w must not exceed the number of columns; the callers
    // see to that.
    for (int32_t c = first; c < first + w; ++c) {
        n += static_cast<double>(slices[c].totalHits);
        s1 += slices[c].sumX;
        s2 += slices[c].sumX2;
    }
    for (int32_t end = first + w - 1; end <= last; ++end) {
        // Slides by one column: with w 5, going to end 5 adds column 5 and drops column 0, so a
        // step costs the same whatever w is.
        if (end > first + w - 1) {
            const JitterSlice& in = slices[end];
            const JitterSlice& out = slices[end - w];
            n += static_cast<double>(in.totalHits) - static_cast<double>(out.totalHits);
            s1 += in.sumX - out.sumX;
            s2 += in.sumX2 - out.sumX2;
        }
        if (!(n > kWindowHits))
            continue;
        const double mean = s1 / n;
        // Sample variance from the running moments. Five hits at row 50 and five at row 60 give s1
        // 550, s2 30500 and mean 55, so the variance is 250 / 9, about 27.8. More than one hit is
        // needed for the divisor n - 1.
        const double variance = (s2 - s1 * mean) / (n - 1.0);
        if (end == first + w - 1) {
            ws.largestMean = ws.smallestMean = mean;
            ws.largestVariance = variance;
            ws.peak = end;
            continue;
        }
        if (mean > ws.largestMean)
            ws.largestMean = mean;
        if (mean < ws.smallestMean)
            ws.smallestMean = mean;
        if (variance > ws.largestVariance) {
            ws.largestVariance = variance;
            ws.peak = end;
        }
    }
    if (ws.peak < 0)
        return ws;
    // For a largest variance of 27.8 the deviation is about 5.3 rows, so window means more than
    // about 42 rows apart rule out an eye.
    if (std::sqrt(ws.largestVariance) < kCrossingFactor * (ws.largestMean - ws.smallestMean)) {
        ws.outcome = EyeOutcome::noCrossing;
        return ws;
    }
    ws.outcome = EyeOutcome::eye;
    Statware_Histogram h(s);
    h.makeHistogram(ws.peak - w + 1, ws.peak, s->samplesToUnits(top), s->samplesToUnits(bottom), 1,
                    HISTmode_vertical);
    // The minimum m splits the window's histogram: rows from m up give the high level and rows up
    // to m the low one, each as a mean weighted by hits.
    const int32_t m = h.findMinima(bottom, top, '?');
    double sum = 0.0, sumSq = 0.0;
    h.doSumStuff(2, m, top, ws.highHits, sum, sumSq);
    ws.high = ws.highHits != 0 ? sum / static_cast<double>(ws.highHits) : dblNAN();
    h.doSumStuff(2, bottom, m, ws.lowHits, sum, sumSq);
    ws.low = ws.lowHits != 0 ? sum / static_cast<double>(ws.lowHits) : dblNAN();
    return ws;
}
}  // namespace

// Fills null gaps in place: leading and trailing nulls take the nearest valid value, and inner
// ones are put on a straight line. With N for null, N 2 N N 8 N becomes 2 2 4 6 8 8. An array of
// nulls alone is left unchanged.
void wfmInterpNulls(float* values, int32_t n)
{
    auto isNull = [](float v) { return conversionsFpCode(static_cast<double>(v)) == SC_NULL; };
    int32_t first = 0;
    while (first < n && isNull(values[first]))
        ++first;
    if (first >= n)
        return;
    int32_t last = n - 1;
    while (isNull(values[last]))
        --last;
    for (int32_t i = 0; i < first; ++i)
        values[i] = values[first];
    for (int32_t i = last + 1; i < n; ++i)
        values[i] = values[last];
    int32_t p = first;
    for (int32_t q = first + 1; q <= last; ++q) {
        if (isNull(values[q]))
            continue;
        if (q - p >= 2) {
            const double step = (static_cast<double>(values[q]) - values[p]) / (q - p);
            double v = values[p];
            for (int32_t i = p + 1; i < q; ++i) {
                v += step;
                values[i] = static_cast<float>(v);
            }
        }
        p = q;
    }
}

// Writes one value per column into the surrogate's float buffer. A plain signal gets each column's
// mean; otherwise an eye search also sets the high and low level measurements, and its outcome
// decides how the values are made.
TYPED_PIXMAP
void TYPED_PIXMAP_CLASS::updateVectorSurrogate(Conversions_Strategy* surrogate, Measurements* meas,
                                               int32_t& codes)
{
    auto* values = static_cast<float*>(surrogate->getBaseAdrs());
    PIXMAP_ASSERT((surrogate->getHorzSize() >= COLUMNS_IN_PIXMAP_GRID) && (COLUMNS_IN_PIXMAP_GRID > STAT_MOV_AVG_N));
    const float null = std::numeric_limits<float>::quiet_NaN();
    const bool plain = meas->getSignalType() == 0;
    auto noEye = [&] {
        meas->setMeasurement(kHiBit, dblNAN(), QUAL_NULL_WAVEFORM);
        meas->setMeasurement(kLoBit, dblNAN(), QUAL_NULL_WAVEFORM);
        std::fill(values, values + Cols, null);
        // Overwrites the codes, whereas the other paths add to what the caller passed in.
        codes = SC_NULL;
    };
    double minRow, maxRow;
    int32_t minColumn, maxColumn;
    if (dominmax(0, Cols - 1, minRow, minColumn, maxRow, maxColumn) == SC_NULL) {
        if (plain) {
            std::fill(values, values + Cols, null);
            codes |= SC_NULL;
        } else {
            noEye();
        }
        return;
    }
    const auto bottom = static_cast<int32_t>(minRow);
    const auto top = static_cast<int32_t>(maxRow);
    if (plain) {
        const double bottomUnits = samplesToUnits(bottom);
        for (int32_t c = 0; c < Cols; ++c) {
            uint64_t count = 0;
            double acc = 0.0, units = bottomUnits;
            // Each cell weighs its row's value: 3 hits at 1.0 and 1 hit at 2.0 give 1.25. Only
            // rows between the outermost occupied ones are read, as the others add nothing.
            for (int32_t r = bottom; r <= top; ++r, units += unitsPerSample) {
                const T n = *getBinAdrs(c, r);
                count += n;
                acc += static_cast<double>(n) * units;
            }
            if (count > 0) {
                values[c] = static_cast<float>(acc / static_cast<double>(count));
                codes |= SC_VALID;
            } else {
                values[c] = null;
                codes |= SC_NULL;
            }
        }
        return;
    }
    std::vector<JitterSlice> slices(Cols);
    const WindowSearch ws = searchWindows(this, slices, 0, Cols - 1, STAT_MOV_AVG_N, top, bottom);
    switch (ws.outcome) {
    case EyeOutcome::noEye: noEye(); return;
    case EyeOutcome::noCrossing:
        // Levels in units, as an eye's are.
        meas->setMeasurement(kHiBit, samplesToUnits(ws.largestMean), QUAL_NO_WAVEFORM);
        meas->setMeasurement(kLoBit, samplesToUnits(ws.smallestMean), QUAL_NO_WAVEFORM);
        for (int32_t c = 0; c < Cols; ++c) {
            const JitterSlice& sl = slices[c];
            if (sl.totalHits > 0) {
                values[c] = static_cast<float>(samplesToUnits(sl.sumX / static_cast<double>(sl.totalHits)));
            } else {
                values[c] = null;
                codes |= SC_NULL;
            }
        }
        codes |= SC_VALID;
        // Interpolation leaves no null, so the flag is taken back. At least one column has hits
        // here, or the search would have ended as noEye.
        if (codes & SC_NULL) {
            wfmInterpNulls(values, Cols);
            codes &= ~SC_NULL;
        }
        return;
    case EyeOutcome::eye: break;
    }
    MathMeas_Environment* env = meas->environmentGet();
    // With gating on, the levels are reported only if the window's last column lies strictly
    // between the gates; the column values are written either way.
    bool report = env == nullptr || env->getGating() != kGatingOn;
    if (!report) {
        int32_t start = 0, end = 0;
        meas->getStartGateIndex(start);
        meas->getEndGateIndex(end);
        report = ws.peak > start && ws.peak < end;
    }
    uint64_t windowHits = 0;
    for (int32_t c = ws.peak - STAT_MOV_AVG_N + 1; c <= ws.peak; ++c)
        windowHits += slices[c].totalHits;
    if (report) {
        meas->setMeasurement(kHiBit, ws.high, QUAL_GOOD);
        meas->setMeasurement(kLoBit, ws.low, QUAL_GOOD);
    }
    // The share of the window's hits at or below the valley comes out of each
    // column's mean.
    const double r = static_cast<double>(ws.lowHits) / static_cast<double>(windowHits);
    const double lowRow = unitsToSamples(ws.low);
    for (int32_t c = 0; c < Cols; ++c) {
        const JitterSlice& sl = slices[c];
        if (sl.totalHits > 0) {
            const auto t = static_cast<double>(sl.totalHits);
            values[c] = static_cast<float>(samplesToUnits((sl.sumX - r * lowRow * t) / (t * (1.0 - r))));
        } else {
            values[c] = null;
            codes |= SC_NULL;
        }
    }
    codes |= SC_VALID;
}

// Finds the two levels within a column range and a vertical band, by the same window search as the
// surrogate. ratio is set only for an eye, so with another result it keeps the caller's value.
TYPED_PIXMAP
Qual TYPED_PIXMAP_CLASS::findRZRefLevels(int32_t firstColumn, int32_t lastColumn, double high, double low,
                                         double& highLevel, double& lowLevel, double& ratio)
{
    // The slices are kept per column of the grid.
    firstColumn = std::max(firstColumn, 0);
    lastColumn = std::min(lastColumn, Cols - 1);
    const int32_t top = unitsToBins(high);
    const int32_t bottom = unitsToBins(low);
    // A range of 3 columns uses a window of 3. A range with none gives w below 1, and the search
    // returns noEye before reading a slice.
    const int32_t w = std::min(STAT_MOV_AVG_N, lastColumn - firstColumn + 1);
    std::vector<JitterSlice> slices(Cols);
    const WindowSearch ws = searchWindows(this, slices, firstColumn, lastColumn, w, top, bottom);
    switch (ws.outcome) {
    case EyeOutcome::noEye: highLevel = lowLevel = dblNAN(); return QUAL_NULL_WAVEFORM;
    case EyeOutcome::noCrossing:
        highLevel = samplesToUnits(ws.largestMean);
        lowLevel = samplesToUnits(ws.smallestMean);
        return QUAL_NO_WAVEFORM;
    case EyeOutcome::eye: break;
    }
    highLevel = ws.high;
    lowLevel = ws.low;
    ratio = static_cast<double>(ws.highHits) / static_cast<double>(ws.lowHits);
    return QUAL_GOOD;
}

// The member definitions are in a source file, so the cell types other code can use are those
// instantiated here. Each grid is 500 columns by 200 rows.
template class Typed_Pixmap_Conversions_Strategy<unsigned short, 500, 200, 200, -1>;
template class Typed_Pixmap_Conversions_Strategy<uint32_t, 500, 200, 200, -1>;
template class Typed_Pixmap_Conversions_Strategy<unsigned long long, 500, 200, 200, -1>;
