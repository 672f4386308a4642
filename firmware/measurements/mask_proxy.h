// A mask segment as the strategies convert and count it: per screen column the
// segment's limits in the record's own sample codes, the columns it spans and
// how many samples fall in a column.
#pragma once
#include <cstdint>

constexpr int32_t MASK_COLUMNS = 500;

// The rows of one column of a segment, counted from the bottom of the screen.
struct MaskEnvelopeColumn {
    float bottom;
    float top;
};

// A segment's polygon as the rows it covers in each screen column.
struct MaskEnvelope {
    MaskEnvelopeColumn column[MASK_COLUMNS];
};

class MaskProxy {
public:
    // Room for 500 (upper, lower) pairs of the widest sample type, so that one
    // proxy serves strategies of any type.
    static constexpr uint32_t kLimitsBytes = MASK_COLUMNS * 2 * sizeof(double);

    MaskProxy() = default;
    virtual ~MaskProxy();
    MaskProxy(const MaskProxy&) = delete;
    MaskProxy& operator=(const MaskProxy&) = delete;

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

private:
    void* pvLimits = nullptr;
    int32_t lCfactor = 0;
    int32_t lStartIndex = 0;
    int32_t lIndexCount = 0;
};
