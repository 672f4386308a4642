// The histogram objects behind the C entries of dsy_histogram.h: the bars of one
// histogram, their lengths as drawn, and where they go in the main window and in
// the zoom window (copies of the transforms taken at the last box redraw).
#pragma once
#include <cstdint>

#include "display/dsy_histogram.h"
#include "display/dsy_tx.h"
#include "platform/int_geometry.h"

class Histogram {
public:
    Histogram(uint8_t colour, float divisions, uint32_t displayType, Point offset, Point zoomOffset);
    virtual void SetDivisions(float divisions) = 0;
    virtual ~Histogram();
    virtual int32_t Type() const = 0;
    virtual void DrawLine(uint16_t length, uint16_t bin) = 0;
    virtual void EraseDisplay() = 0;
    virtual void Redraw() = 0;

    void Display(const uint32_t* counts);
    void Display(const uint64_t* counts);
    void Reset();
    void SetZoomValues(int32_t trace);
    bool ZoomChanged() const;
    double ArrayMax(const uint32_t* counts) const;
    double ArrayMax(const uint64_t* counts) const;
    void SetColor(uint8_t colour);
    void SetDisplayType(uint32_t displayType);
    static double SafeLog(double x);

    uint16_t GetZoomWinSize() const { return zoomWinSize_; }
    uint32_t GetZoomDispMode() const { return zoomDispMode_; }
    uint32_t DisplayType() const { return displayType_; }
    uint8_t Color() const { return colour_; }
    Point OffsetZoom() const { return zoomOffset_; }
    Point Offset() const { return offset_; }
    float Divisions() const { return divisions_; }
    uint16_t Length(uint16_t bin) const { return bin < bins_ ? lengths_[bin] : 0; }
    uint16_t Bins() const { return bins_; }

protected:
    template <typename T>
    void displayCounts(const T* counts);
    // Zeroes the lengths (the subclasses' constructors, before their first SetDivisions).
    void clearLengths();

    uint16_t* lengths_ = nullptr;
    uint16_t bins_ = 0;
    float divisions_ = 0.0f;
    uint32_t zoomDispMode_;
    uint16_t zoomWinSize_ = 0;
    int32_t trace_ = 0;
    DsyTxEntry mainTx_{};
    DsyTxEntry zoomTx_{};
    int32_t gratBottom_ = 442, gratHeight_ = 400, zoomGratHeight_ = 0;
    uint8_t colour_;
    uint32_t displayType_;
    Point offset_;
    Point zoomOffset_;
};

class HorizontalHistogram : public virtual Histogram {
public:
    static constexpr uint16_t kBins = 500;
    HorizontalHistogram(uint8_t colour, float divisions, uint32_t displayType, Point offset, Point zoomOffset);
    void SetDivisions(float divisions) override;
    ~HorizontalHistogram() override = default;
    int32_t Type() const override { return DSY_HIST_HORIZONTAL; }
    void DrawLine(uint16_t length, uint16_t bin) override;
    void EraseDisplay() override;
    void Redraw() override;

private:
    // The bar of a bin changing from one length to another (rule 3 grows, 4 erases).
    void change(uint16_t bin, uint16_t from, uint16_t to);
    uint16_t own_[kBins];
};

class VerticalHistogram : public virtual Histogram {
public:
    static constexpr uint16_t kBins = 200;
    VerticalHistogram(uint8_t colour, float divisions, uint32_t displayType, Point offset, Point zoomOffset,
                      uint16_t height);
    void SetDivisions(float divisions) override;
    ~VerticalHistogram() override = default;
    int32_t Type() const override { return DSY_HIST_VERTICAL; }
    void DrawLine(uint16_t length, uint16_t bin) override;
    void EraseDisplay() override;
    void Redraw() override;
    void SetHeight(uint16_t height);
    uint16_t Height() const { return height_; }

private:
    // Draws (rule 3) or erases (rule 4) columns first to first + length - 1 on the
    // rows of a bin; live: rows from the transforms now, else from the copies.
    void bar(uint16_t bin, int32_t first, int32_t length, int32_t rule, bool live);
    uint16_t own_[kBins];
    uint16_t height_;
};

// The box glyphs (main and zoom window) as last requested.
struct DsyGlyphOBox;
extern DsyGlyphOBox dgZBoxHist;
extern DsyGlyphOBox dgZBoxHistZoom;
