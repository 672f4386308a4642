#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"

#include <algorithm>
#include <cmath>

#include "mathmeas/conversions/mathmeas_accumulation_impl.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "measurements/meas_histogram.h"
#include "memLib.h"
#include "waveform/wfm_facade.h"

#define PIXMAP_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_pixmap_conversions", expr)

namespace {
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
    setRowMapping();
}

void Pixmap_Conversions_Strategy::setRowMapping()
{
    // The vertical dimension describes the rows from the top; row 0 is the bottom.
    const double s = getYScale();
    const double o = getYOffset();
    unitsPerSample = -s;
    samplesPerUnit = 1.0 / -s;
    offsetInSamples = (ROWS_IN_PIXMAP_GRID - 1) + o / s;
}

void Pixmap_Conversions_Strategy::refresh(WfmFacade* w)
{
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
    const uint64_t total = makeHistogram(static_cast<uint64_t*>(target->pvBaseAddressGet()), sa->topRow,
                                         sa->bottomRow, sa->leftColumn, sa->rightColumn, mode, add ? 1 : 0);
    pwfTarget->setGeneralPurposeCounter(total, 0);
    pwfTarget->setAcquisitionCounter(newSequenceTag(2));
    const uint32_t mine = wfm->getAccumulatedWfmCnt(0);
    pwfTarget->setAccumulatedWfmCnt(add ? mine + pwfTarget->getAccumulatedWfmCnt(0) : mine, 0);
    putStatus(env, (env->getStatusChangeInfo() & (kKeep | kDone)) | kDone);
}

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

uint64_t Pixmap_Conversions_Strategy::binaccumGet(int32_t, int32_t) { return pixmapStub<uint64_t>(); }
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
#define TYPED_PIXMAP_CLASS Typed_Pixmap_Conversions_Strategy<T, Cols, Rows, ColStride, RowStride>

TYPED_PIXMAP
void* TYPED_PIXMAP_CLASS::getBaseAdrs(unsigned char, uint32_t record) const
{
    return wfm->getBegOfCurveStorage(0, record);
}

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
                    band = k;
                    high = top - k;
                    highColumn = c - first;
                    break;
                }
            }
        }
    }
    if (high < 0) {
        minRow = maxRow = nullSample();
        return SC_NULL;
    }
    // Lowest occupied row: the same upwards, never into the row already found.
    int32_t low = -1, lowColumn = 0;
    for (int32_t bottom = 0; low < 0; bottom += kBand) {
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
    const int32_t highRow = rows > 0 ? row + rows - 1 : row;
    PIXMAP_ASSERT((column >= 0) && (columns >= 0) && (column + columns <= Cols));
    PIXMAP_ASSERT((rows == 0) || ((lowRow >= 0) && (highRow < Rows)));
    const int32_t count = rows > 0 ? rows : -rows;
    const int32_t dir = rows > 0 ? 1 : -1;
    int32_t binLow = Rows, binHigh = -1;
    uint64_t total = 0;
    for (int32_t k = 0, r = row; k < count; ++k, r += dir) {
        const int32_t bin = rows > 0 ? r : Rows - 1 - r;
        const uint64_t sum = sumSlice(column, r, ColStride, columns);
        hist[bin] = accumulate ? hist[bin] + sum : sum;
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

TYPED_PIXMAP
void TYPED_PIXMAP_CLASS::makeHistogram(Mathmeas_Histogram& h, int32_t fancyFlags, int32_t firstColumn,
                                       int32_t lastColumn, double minRow, double maxRow)
{
    int32_t n = lastColumn - firstColumn + 1;
    h.firstIndex = firstColumn;
    if (n < 1) {
        n = 1;
        lastColumn = firstColumn;
    }
    h.lastIndex = lastColumn;
    // A row is its own bin.
    h.scale = 1.0;
    h.offset = 0.0;
    h.highestInRangeBin = h.lowestInRangeBin() + 198;
    h.unitsPerBin = unitsPerSample;
    h.unitsOffset = samplesToUnits(1.0) - unitsPerSample;
    // An empty pixmap has NaN rows, which no integer holds.
    auto binOf = [&h](double row) { return conversionsFpCode(row) == SC_NULL ? 0 : h.samplesToBins(row); };
    h.firstBin = binOf(minRow);
    h.lastBin = binOf(maxRow);
    uint64_t total = 0;
    if ((fancyFlags & SC_VALID) && conversionsFpCode(minRow) != SC_NULL)
        total += makeHistogram(h.bins, maxRow, minRow, firstColumn, lastColumn, HISTmode_vertical, 0);
    if (fancyFlags & SC_UNDER) {
        const uint64_t c = sumHorzSlice(firstColumn, 0, n);
        total += c;
        h.bins[h.underRangeBin] = c;
    }
    if (fancyFlags & SC_OVER) {
        const uint64_t c = sumHorzSlice(firstColumn, Rows - 1, n);
        total += c;
        h.bins[h.overRangeBin] = c;
    }
    h.sampleCount = total;
}

TYPED_PIXMAP
void TYPED_PIXMAP_CLASS::computeJitterSlice(JitterSlice& slice, int32_t firstColumn, int32_t lastColumn,
                                            int32_t row)
{
    PIXMAP_ASSERT((row >= 0) && (row < Rows));
    PIXMAP_ASSERT((firstColumn >= 0) && (lastColumn < Cols));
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

TYPED_PIXMAP
uint64_t TYPED_PIXMAP_CLASS::dsySumVertSlice(int32_t, int32_t, int32_t, int32_t,
                                             void (*)(unsigned short, unsigned short), unsigned char)
{
    return pixmapStub<uint64_t>();
}
TYPED_PIXMAP
void TYPED_PIXMAP_CLASS::sumToPixmap(GenericResourceAdaptor*) { PIXMAP_ASSERT(0); }
TYPED_PIXMAP
void TYPED_PIXMAP_CLASS::copyToPixmap(GenericResourceAdaptor*) { PIXMAP_ASSERT(0); }
TYPED_PIXMAP
void TYPED_PIXMAP_CLASS::updateVectorSurrogate(Conversions_Strategy*, Measurements*, int32_t&) { PIXMAP_ASSERT(0); }
TYPED_PIXMAP
Qual TYPED_PIXMAP_CLASS::findRZRefLevels(int32_t, int32_t, double, double, double&, double&, double&)
{
    return pixmapStub<Qual>();
}

template class Typed_Pixmap_Conversions_Strategy<unsigned short, 500, 200, 200, -1>;
template class Typed_Pixmap_Conversions_Strategy<uint32_t, 500, 200, 200, -1>;
template class Typed_Pixmap_Conversions_Strategy<unsigned long long, 500, 200, 200, -1>;
