#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"

#include <algorithm>
#include <cmath>

#include "mathmeas/runtime/mathmeas_assert.h"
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

// The histogram, slice, eye and mask operations of the grid come with the
// measurement and mask code.
TYPED_PIXMAP
void TYPED_PIXMAP_CLASS::makeHistogram(Mathmeas_Histogram&, int32_t, int32_t, int32_t, double, double)
{
    PIXMAP_ASSERT(0);
}
TYPED_PIXMAP
uint64_t TYPED_PIXMAP_CLASS::dsySumVertSlice(int32_t, int32_t, int32_t, int32_t,
                                             void (*)(unsigned short, unsigned short), unsigned char)
{
    return pixmapStub<uint64_t>();
}
TYPED_PIXMAP
uint64_t TYPED_PIXMAP_CLASS::doVertHistogram(uint64_t*, int32_t, int32_t, int32_t, int32_t, unsigned char)
{
    return pixmapStub<uint64_t>();
}
TYPED_PIXMAP
uint64_t TYPED_PIXMAP_CLASS::doHorzHistogram(uint64_t*, int32_t, int32_t, int32_t, int32_t, unsigned char)
{
    return pixmapStub<uint64_t>();
}
TYPED_PIXMAP
uint64_t TYPED_PIXMAP_CLASS::makeHistogram(uint64_t*, double, double, int32_t, int32_t, HistogramMode, unsigned char)
{
    return pixmapStub<uint64_t>();
}
TYPED_PIXMAP
void TYPED_PIXMAP_CLASS::sumToPixmap(GenericResourceAdaptor*) { PIXMAP_ASSERT(0); }
TYPED_PIXMAP
void TYPED_PIXMAP_CLASS::copyToPixmap(GenericResourceAdaptor*) { PIXMAP_ASSERT(0); }
TYPED_PIXMAP
void TYPED_PIXMAP_CLASS::computeJitterSlice(JitterSlice&, int32_t, int32_t, int32_t) { PIXMAP_ASSERT(0); }
TYPED_PIXMAP
void TYPED_PIXMAP_CLASS::computeNoiseSlice(JitterSlice&, int32_t, int32_t, int32_t, unsigned char)
{
    PIXMAP_ASSERT(0);
}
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
