// The display's mask hit counter (DsyMaskCount): for every record of the mask
// source the display applies to the mask, the samples inside each of the mask's
// 16 segments, as running totals per segment and over all, published to the
// database and, when highlighting is on, marked on the screen. The counting
// itself is the source record's conversion strategy's; this class prepares the
// segments for it (the shared slots maskData) and keeps the books. The display
// executor's task only.
#pragma once
#include <cstdint>

#include "measurements/mask_proxy.h"
#include "waveform/wfm_record_types.h"
#include "waveform/wfm_set.h"

class Conversions_Strategy;
class MaskDisplay;
class WfmFacade;

constexpr int32_t kMaskCountSegments = 16;
// Room for one segment's converted limits: the widest vector type's pairs.
constexpr int32_t LCL_BUF_SIZE = static_cast<int32_t>(MaskProxy::kLimitsBytes);

// One segment's slot: its columns and its limits as the strategy converted them.
struct MaskDataSlot {
    MaskProxy proxy;
    alignas(8) unsigned char limits[LCL_BUF_SIZE];
};
// Shared by every counter: whichever rebuilt them last defines the limits.
extern MaskDataSlot maskData[kMaskCountSegments];

class DsyMaskCount {
public:
    DsyMaskCount();
    virtual ~DsyMaskCount();
    DsyMaskCount(const DsyMaskCount&) = delete;
    DsyMaskCount& operator=(const DsyMaskCount&) = delete;

    // Counts one record; true when this call reset the counts. countingState ON
    // publishes the counts afterwards (when up-map is enabled).
    bool maskcount(WfmFacade* wfm, uint32_t countingState);
    void initMathMaskDefn(MaskDisplay* mask);
    void initMathMaskEnvelope(MaskDisplay* mask, unsigned short segment, MaskEnvelope* env, MaskProxy* proxy);
    static Conversions_Strategy* Mask_Select_Conversion_Strategy(WfmFacade* wfm);
    void initConversionStrategy(WfmFacade* wfm);
    // The slot of segment index + 1; null when it spans no column.
    MaskProxy* getMaskInfo(int32_t segment, void** limits);

    void resetCounts();
    void saveCounts();
    void restoreCounts();
    void reset_savedCounts();
    void upMapHitCounts();
    void hitCountUpMapON() { upMapEnabled = true; }
    void hitCountUpMapOFF() { upMapEnabled = false; }
    void setNewMask() { newMask = true; }
    void clearNewMask() { newMask = false; }
    void highlightHitsOn() { highlightHits = true; }
    void highlightHitsOff() { highlightHits = false; }
    bool highlightHitsState() const { return highlightHits; }
    uint64_t getTotalHits() const { return totalHits; }
    uint64_t getSegmentHits(int32_t index) const;
    WfmSlotIdType getSourceSlotID() const { return sourceSlot; }
    void setSourceSlotID(WfmSlotIdType id) { sourceSlot = id; }
    WfmDataType getWfmDataType() const { return dataType; }
    void setWfmDataType(WfmDataType t) { dataType = t; }
    int32_t gridRows() const { return rows; }
    bool newMaskState() const { return newMask; }

private:
    Conversions_Strategy* strategy = nullptr;
    WfmSlotIdType sourceSlot = 0;
    WfmDataType dataType = WFMDATA_INVALID;
    uint64_t totalHits = 0;
    uint64_t segmentHits[kMaskCountSegments] = {};
    uint64_t savedTotal = 0;
    uint64_t savedSegmentHits[kMaskCountSegments] = {};
    bool upMapEnabled = true;
    bool newMask = true;
    bool highlightHits = true;
    int32_t rows = 200;
    int32_t rowBand = 25;
    int32_t recordLength = 0;
    int32_t setType = 0;
    double viewOffset = 0.0;
    double viewScale = 0.0;
};

// The display's counter (made by the first mask test settings) and autofit's.
DsyMaskCount* dsyMaskCounter();
extern DsyMaskCount autofitMaskCount;
// Makes the display's counter when there is none yet.
DsyMaskCount* dsyMaskCountCreate();

bool dsyMaskCount(WfmFacade* wfm);
void dsyMaskCountReset();
void dsyMaskCountUpMapHitCounts();
void dsyMaskCountUpMapHitCountsON();
void dsyMaskCountUpMapHitCountsOFF();
uint64_t dsyMaskCountTotalHits();
uint64_t dsyMaskCountSegmentHits(int32_t index);
void dsyMaskCountSetNewMask();
void dsyMaskCountClearNewMask();
void dsyMaskCountHighlightHitsOn();
void dsyMaskCountHighlightHitsOff();
// dsyMaskCountHighlightHitsState() is declared with the mask display's entries.

// The hit counting state the display's counter publishes by (the engine's copy
// of the mask test settings).
uint32_t dsyMaskCountingState();
