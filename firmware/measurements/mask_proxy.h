// A mask segment as the strategies convert and count it: its polygon turned
// into the rows it covers per screen column, per column the segment's limits
// in the record's own sample codes, the columns it spans, how many samples
// fall in a column and the hits counted so far. The proxies of one mask form a
// list sorted by name that shares the counts of waveforms and samples tested.
#pragma once
#include <cstdint>

#include "mathmeas/compiler/mathmeas_meas_names.h"
#include "measurements/screen_proxy.h"

class Conversions_Strategy;
struct MathMeas_RTL_MaskBoundaries;

constexpr int32_t MASK_COLUMNS = 500;

// The rows of one column of a segment. maskConvert takes rows counted down
// from the top of the screen (top <= bottom); the display's conversion counts
// them up from the bottom of its own grid (top >= bottom).
struct MaskEnvelopeColumn {
    float top;
    float bottom;
};

// A segment's polygon as the rows it covers in each screen column.
struct MaskEnvelope {
    MaskEnvelopeColumn column[MASK_COLUMNS];
};

class MaskProxy : public ScreenProxy {
public:
    // Room for 500 (upper, lower) pairs of the widest sample type, so that one
    // proxy serves strategies of any type.
    static constexpr uint32_t kLimitsBytes = MASK_COLUMNS * 2 * sizeof(double);
    static constexpr int32_t kMaxSegments = 16;

    // Segment 1, counting into its own counters.
    MaskProxy();
    // Segment 1, counting into the caller's counters.
    MaskProxy(unsigned long long& waveforms, unsigned long long& samples);
    // Segment name (2 to 16), linked into member's list in name order.
    MaskProxy(MathMeas_MeasName name, MaskProxy& member);
    // Takes the whole list with it.
    ~MaskProxy() override;
    MaskProxy(const MaskProxy&) = delete;
    MaskProxy& operator=(const MaskProxy&) = delete;

    // The list's proxy of name, made (from the heap) when create is set.
    MaskProxy* getMaskInfo(MathMeas_MeasName name, unsigned char create);
    // The list's proxy of name built from the segment's vertices: the polygon's
    // rows per column, converted by conv into its limits. A segment without a
    // polygon (no or an odd number of values) is marked empty, and only found,
    // not made.
    MaskProxy* maskConstruct(MathMeas_MeasName name, Conversions_Strategy* conv, const MathMeas_RTL_MaskBoundaries& b);
    void markMaskAsEmpty();

    MathMeas_MeasName nameGet() const { return mnName; }
    unsigned long long hitsGet() const { return ullHits; }
    void hitsSet(unsigned long long hits) { ullHits = hits; }
    unsigned long long& waveforms() const { return *pullWaveforms; }
    unsigned long long& samples() const { return *pullSamples; }
    MaskProxy* nextGet() const { return pmpNext; }
    MaskProxy* prevGet() const { return pmpPrev; }

    // The limits, made zeroed on first use (the platform library's calloc).
    void* limitsGet() const { return pvLimits; }
    void* limitsMake();

    // Samples per column (> 0) or minus columns per sample, as the last
    // conversion found for the record.
    int32_t cfactorGet() const { return lCfactor; }
    void cfactorSet(int32_t cfactor) { lCfactor = cfactor; }
    int32_t startIndexGet() const { return lStartIndex; }
    void startIndexSet(int32_t first) { lStartIndex = first; }
    int32_t indexCountGet() const { return lIndexCount; }
    void indexCountSet(int32_t count) { lIndexCount = count; }

    // A mask pixel (x the screen column, y the row up from the bottom, 0..197) as
    // the envelope's column 0..499 and row down from the top; the mask area's
    // bottom and top edges land on the outermost rows 199 and 0.
    static int32_t maskPixelToXCoord(double x);
    static int32_t maskPixelToYCoord(double y);
    double sourceBias(Conversions_Strategy*) const { return 0.0; }

private:
    MathMeas_MeasName mnName = MEAS_MASKCOUNT1;
    unsigned long long ullHits = 0;
    unsigned long long* pullWaveforms;
    unsigned long long* pullSamples;
    void* pvLimits = nullptr;
    MaskProxy* pmpNext = nullptr;
    MaskProxy* pmpPrev = nullptr;
    int32_t lCfactor = 0;
    int32_t lStartIndex = 0;
    int32_t lIndexCount = 0;
    unsigned long long ullOwnWaveforms = 0;
    unsigned long long ullOwnSamples = 0;
};

// The scan conversion of a segment's vertices into env (rows down from the
// top); false for a segment without a polygon. A polygon listed the other way
// round is walked reversed: both orders give one envelope.
bool maskEnvelopeBuild(const MathMeas_RTL_MaskBoundaries& b, MaskEnvelope& env, int32_t& startIndex,
                       int32_t& indexCount);

// The scan conversion's working types and steps.
namespace maskscan {
struct XYData {
    int16_t x;
    int16_t y;
};
struct Vertex {
    int16_t x;
    int16_t y;
    int32_t index;
};
struct Scoreboard {
    int32_t n;
    int32_t fwdStart, fwdEnd;
    int32_t bwdStart, bwdEnd;
    XYData pts[51];
};
// Column first, then row; qsort's contract.
int sortFn(const void* a, const void* b);
// From idx, the vertices of its column walking by dir up to stop: the start of
// the next edge rising in x (idx then its end), or the starting idx when the
// chain does not rise (idx back on the last vertex of the column).
int32_t findNextSeg(int32_t& idx, const XYData* pts, int32_t dir, int32_t stop, int32_t n);
// Moves on the chain whose end lies in v's column.
void scoreBoard(Scoreboard& sb, const Vertex& v);
// The row of edge a-b at column x, and its rows per column.
double slopeIntercept(double& slope, const XYData& a, const XYData& b, int32_t x);
// Columns x0..x1 between the two chains' edges; returns x1.
int32_t buildEnvelope(MaskEnvelope& env, const Scoreboard& sb, int32_t x0, int32_t x1);
}  // namespace maskscan
