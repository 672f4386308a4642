// The strategy of pixmap records: a persistence image of 500 columns by 200
// rows of hit counts, read through the strategy interface so that math,
// measurements and mask testing treat it like a record. A sample here is a row:
// row 0 is the bottom row, 199 the top one, and the units of a row are the
// vertical value it shows. The counts lie column after column, each column
// beginning with its top row.
#pragma once
#include <cstdint>

#include "mathmeas/conversions/mathmeas_conversions.h"

class Measurements;

constexpr int32_t COLUMNS_IN_PIXMAP_GRID = 500;
constexpr int32_t ROWS_IN_PIXMAP_GRID = 200;

// Directions of a box sum over the grid.
enum HistogramMode : int32_t {
    HISTmode_horizontal = 0,
    HISTmode_vertical = 1,
    HISTmode_verticalTopDown = 2,
};

// Statistics of one row or one column of the grid.
struct JitterSlice {
    uint64_t totalHits;
    uint64_t maxHits;
    int32_t lowIndex;
    int32_t highIndex;
    double sumX;
    double sumX2;
};

class Pixmap_Conversions_Strategy : public Conversions_Strategy {
public:
    // The strategy of the record's count width, or null after an assertion.
    static Conversions_Strategy* Select_Conversion_Strategy(WfmFacade* wfm, PART_ID partition,
                                                            unsigned char accessMode, uint32_t recordIndex);
    static Conversions_Strategy* Select_Conversion_Strategy(WfmFacade* wfm, unsigned char accessMode,
                                                            uint32_t recordIndex);

    Pixmap_Conversions_Strategy(WfmFacade* wfm, unsigned char accessMode, uint32_t recordIndex);

    // Every pixmap operation counts rows from the bottom: a refresh keeps that
    // mapping instead of the plain vector one.
    void refresh(WfmFacade* w) override;
    int32_t possibleFancyPoints() const override { return SC_UNDER | SC_OVER; }
    // A pixel map integrates through its library's column sums.
    void adjustEndpts(IntegrandCode code, double from, double to, int32_t& first, int32_t& last, double& partial,
                      double& partialOfSquares, int32_t& mask) override;
    void integrateX(int32_t possibleKinds, int32_t first, int32_t last, double& sum, int32_t& mask) override;
    void integrateXSq(int32_t possibleKinds, int32_t first, int32_t last, double& sumOfSquares, double& valueSum,
                      int32_t& mask) override;
    int32_t getHorzSize() override;
    double getY_UnitsPerDL() override;
    double getYOffset() override;
    double getYScale() override;
    void makeHistogram(Mathmeas_Histogram& histogram, int32_t fancyFlags, int32_t first, int32_t last, double min,
                       double max) override;
    // The screen histogram of the grid's box into a histogram target: rebuilt
    // from a source that accumulates by itself (static or live-persistent),
    // added to the target's bins otherwise.
    ScreenAdaptor* prepForHistogram(GenericResourceAdaptor* target, MathMeas_Environment* env, ScreenAdaptor* sa,
                                    unsigned char force) override;
    void addToHistogram(GenericResourceAdaptor* target, MathMeas_Environment* env, ScreenAdaptor* sa) override;
    void makeHistogram(GenericResourceAdaptor* target, MathMeas_Environment* env, ScreenAdaptor* sa) override;
    ScreenAdaptor* prepForPixmap(GenericResourceAdaptor* target, MathMeas_Environment* env, ScreenAdaptor* sa,
                                 unsigned char force) override;
    // Adds a live source's counts to the target pixmap; a static or persistent
    // source replaces them.
    void addToPixmap(GenericResourceAdaptor* target, MathMeas_Environment* env, ScreenAdaptor* sa) override;

    // ---- Operations of the grid, in slot order.
    virtual uint64_t binaccumGet(int32_t column, int32_t row);
    // The row that element index of the count array belongs to.
    virtual int32_t getBinAt(uint32_t index);
    virtual int32_t unitsToBins(double units);
    virtual double binsToUnits(int32_t bin);
    virtual int32_t samplesToBins(double row);
    virtual double binsToSamples(int32_t bin);
    virtual int32_t getVertSize();
    virtual uint64_t sumHorzSlice(int32_t column, int32_t row, int32_t count);
    virtual uint64_t sumVertSlice(int32_t column, int32_t row, int32_t count);
    virtual uint64_t dsySumVertSlice(int32_t column, int32_t displayRow, int32_t count, int32_t halfLines,
                                     void (*highlight)(unsigned short, unsigned short), unsigned char doHighlight);
    virtual uint64_t doVertHistogram(uint64_t* hist, int32_t column, int32_t row, int32_t columns, int32_t rows,
                                     unsigned char accumulate);
    virtual uint64_t doHorzHistogram(uint64_t* hist, int32_t column, int32_t row, int32_t columns, int32_t rows,
                                     unsigned char accumulate);
    virtual void horzLimits(int32_t& first, int32_t& last);
    virtual void vertLimits(int32_t& first, int32_t& last);
    virtual uint64_t makeHistogram(uint64_t* hist, double rowA, double rowB, int32_t columnA, int32_t columnB,
                                   HistogramMode mode, unsigned char accumulate);
    virtual void sumToPixmap(GenericResourceAdaptor* target);
    virtual void copyToPixmap(GenericResourceAdaptor* target);
    virtual void computeJitterSlice(JitterSlice& slice, int32_t firstColumn, int32_t lastColumn, int32_t row);
    virtual void computeNoiseSlice(JitterSlice& slice, int32_t topRow, int32_t bottomRow, int32_t column,
                                   unsigned char inUnits);
    virtual bool is_NullBin(int32_t) { return false; }
    virtual bool is_OverBin(int32_t) { return false; }
    virtual bool is_UnderBin(int32_t) { return false; }
    virtual void updateVectorSurrogate(Conversions_Strategy* surrogate, Measurements* meas, int32_t& codes);
    virtual Qual findRZRefLevels(int32_t firstColumn, int32_t lastColumn, double high, double low,
                                 double& highLevel, double& lowLevel, double& ratio);

private:
    void setRowMapping();
    void histogramOfBox(GenericResourceAdaptor* target, MathMeas_Environment* env, ScreenAdaptor* sa, bool add);
};

// Cols columns of Rows rows; ColStride elements from a column to the next,
// RowStride from a row to the one above.
template <typename T, int32_t Cols, int32_t Rows, int32_t ColStride, int32_t RowStride>
class Typed_Pixmap_Conversions_Strategy : public Pixmap_Conversions_Strategy {
public:
    Typed_Pixmap_Conversions_Strategy(WfmFacade* w, unsigned char mode, uint32_t record)
        : Pixmap_Conversions_Strategy(w, mode, record)
    {
        baseAdrs = Typed_Pixmap_Conversions_Strategy::getBaseAdrs(accessMode, recordIndex);
    }

    int32_t dominmax(int32_t first, int32_t last, double& minRow, int32_t& minColumn, double& maxRow,
                     int32_t& maxColumn) override;
    int32_t getHorzSize() override { return Cols; }
    void setupSamplePtr(GenericSamplePtr&) const override {}
    double boundedVert(double row) override
    {
        // A NaN fails the comparison and counts as below.
        if (!(static_cast<double>(static_cast<int64_t>(row)) > 0.0))
            return 0.0;
        if (row >= Rows - 1)
            return Rows - 1.0;
        return row;
    }
    int32_t boundedHorz(int32_t column) override { return column < 0 ? 0 : (column > Cols - 1 ? Cols - 1 : column); }
    void makeHistogram(Mathmeas_Histogram& histogram, int32_t fancyFlags, int32_t first, int32_t last, double min,
                       double max) override;
    using Pixmap_Conversions_Strategy::makeHistogram;
    void* getBaseAdrs() const override { return baseAdrs; }
    void* getBaseAdrs(unsigned char mode, uint32_t record) const override;

    uint64_t binaccumGet(int32_t column, int32_t row) override { return *getBinAdrs(column, row); }
    int32_t unitsToBins(double units) override { return samplesToBins(unitsToSamples(units)); }
    double binsToUnits(int32_t bin) override { return samplesToUnits(binsToSamples(bin)); }
    int32_t samplesToBins(double row) override
    {
        if (!(row > 0.0))
            return 0;
        if (row >= Rows - 1)
            return Rows - 1;
        return static_cast<int32_t>(row);
    }
    double binsToSamples(int32_t bin) override { return bin < 0 ? 0.0 : (bin > Rows - 1 ? Rows - 1.0 : bin); }
    int32_t getVertSize() override { return Rows; }
    uint64_t sumHorzSlice(int32_t column, int32_t row, int32_t count) override
    {
        return sumSlice(column, row, ColStride, count);
    }
    uint64_t sumVertSlice(int32_t column, int32_t row, int32_t count) override
    {
        return sumSlice(column, row, RowStride, count);
    }
    uint64_t dsySumVertSlice(int32_t column, int32_t displayRow, int32_t count, int32_t halfLines,
                             void (*highlight)(unsigned short, unsigned short), unsigned char doHighlight) override;
    uint64_t doVertHistogram(uint64_t* hist, int32_t column, int32_t row, int32_t columns, int32_t rows,
                             unsigned char accumulate) override;
    uint64_t doHorzHistogram(uint64_t* hist, int32_t column, int32_t row, int32_t columns, int32_t rows,
                             unsigned char accumulate) override;
    void horzLimits(int32_t& first, int32_t& last) override
    {
        first = 0;
        last = Cols - 1;
    }
    void vertLimits(int32_t& first, int32_t& last) override
    {
        first = 0;
        last = Rows - 1;
    }
    uint64_t makeHistogram(uint64_t* hist, double rowA, double rowB, int32_t columnA, int32_t columnB,
                           HistogramMode mode, unsigned char accumulate) override;
    void sumToPixmap(GenericResourceAdaptor* target) override;
    void copyToPixmap(GenericResourceAdaptor* target) override;
    void computeJitterSlice(JitterSlice& slice, int32_t firstColumn, int32_t lastColumn, int32_t row) override;
    void computeNoiseSlice(JitterSlice& slice, int32_t topRow, int32_t bottomRow, int32_t column,
                           unsigned char inUnits) override;
    void updateVectorSurrogate(Conversions_Strategy* surrogate, Measurements* meas, int32_t& codes) override;
    Qual findRZRefLevels(int32_t firstColumn, int32_t lastColumn, double high, double low, double& highLevel,
                         double& lowLevel, double& ratio) override;
    void* maskConvert(MaskProxy& proxy, const MaskEnvelope* envelope) override;
    int64_t maskCount(const MaskProxy& proxy) override;
    void* dsyMaskConvert(void* dst, MaskProxy& proxy, const MaskEnvelope* envelope, int32_t& bytesWritten,
                         int32_t displayLines, int32_t& displayGeometry) override;
    int64_t maskCount(const MaskProxy& proxy, const void* spans, int32_t displayLines, int32_t& displayGeometry,
                      void (*highlight)(unsigned short, unsigned short), unsigned char doHighlight) override;

    // ---- Non-virtual members.
    // Count counts of the column from display row displayRow on, step display
    // rows apart (-1: upwards).
    uint64_t dsySumSlice(int32_t column, int32_t displayRow, int32_t step, int32_t count, int32_t halfLines,
                         void (*highlight)(unsigned short, unsigned short), unsigned char doHighlight);
    T undersample() const { return 0; }
    T oversample() const { return Rows - 1; }
    T* getBinAdrs(int32_t column, int32_t row) const
    {
        return static_cast<T*>(baseAdrs) + column * ColStride + (Rows - 1) * -RowStride + row * RowStride;
    }
    static uint64_t sumSlice(const T* p, int32_t stride, int32_t count)
    {
        uint64_t sum = 0;
        for (int32_t k = 0; k < count; ++k, p += stride)
            sum += *p;
        return sum;
    }
    uint64_t sumSlice(int32_t column, int32_t row, int32_t stride, int32_t count) const
    {
        return sumSlice(getBinAdrs(column, row), stride, count);
    }
};

// One column's rows of a mask segment: the first row and the number of rows.
struct PixmapRowSpan {
    int16_t first;
    int16_t count;
};

// Nonzero: the display slice sums log their work (set from the shell).
extern int32_t dsyMaskSliceCount;

// Counts of one width into counts of another: widened with zeros or cut to the
// low bits; the sums wrap in the destination's width.
template <typename D, typename S>
void copy2Pix(D* dst, const S* src, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] = static_cast<D>(src[i]);
}
template <typename D, typename S>
void sum2Pix(D* dst, const S* src, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] = static_cast<D>(dst[i] + static_cast<D>(src[i]));
}

// Fills the NaN points of values: the ends with the nearest value, inner runs
// on the straight line between their neighbours.
void wfmInterpNulls(float* values, int32_t n);

using Pixmap16_Strategy = Typed_Pixmap_Conversions_Strategy<unsigned short, 500, 200, 200, -1>;
using Pixmap32_Strategy = Typed_Pixmap_Conversions_Strategy<uint32_t, 500, 200, 200, -1>;
using Pixmap64_Strategy = Typed_Pixmap_Conversions_Strategy<unsigned long long, 500, 200, 200, -1>;

extern template class Typed_Pixmap_Conversions_Strategy<unsigned short, 500, 200, 200, -1>;
extern template class Typed_Pixmap_Conversions_Strategy<uint32_t, 500, 200, 200, -1>;
extern template class Typed_Pixmap_Conversions_Strategy<unsigned long long, 500, 200, 200, -1>;
