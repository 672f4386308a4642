// The display's model of the mask (MaskDisplay): the settings and the segment
// vertices taken from the mask-definition and boundary records, the transform from
// mask units (unit intervals and normalized amplitude for a standard mask, seconds
// and volts for a user mask) to the 500 x 400 graticule (rows from the top), the
// lock to the source waveform, and the C entry points the display calls, which do
// nothing on a null mask and answer as tabled below. The display executor's task
// only.
#pragma once
#include <cstdint>

#include "display/driver/dsy_glyph.h"
#include "display/records/dsy_mask_boundary_record.h"
#include "display/records/dsy_mask_define_record.h"

class WfmFacade;
struct DsyTraceSetup;

constexpr int32_t MASKS_MAX_NUM_MASKS = 16;
constexpr int32_t kMaskDisplayVertices = 102;   // room a segment; a block brings 51 at most
constexpr int32_t kMaskBlockVertices = 51;
constexpr int32_t kMaskColumns = 500;

struct pntStruct {
    double x;
    double y;
};

// One column of one segment: rows top up to, not including, bottom; top -1: none.
struct segmentLine {
    int16_t top;
    int16_t bottom;
};

struct segInfoStruct {
    pntStruct* vertices;   // the working vertices
    int32_t count;
    int32_t backStart, fwdStart;   // at the leftmost vertices
    int32_t backEnd, fwdEnd;       // at the rightmost vertices
    double xMin, xMax, yMin, yMax;   // of the finite received vertices
};

using DsyMaskDefine = DsyMaskDefineRecord;

// One vertical trapezoid between two chain edges (mask units).
struct trapzStruct {
    double x1, fwdY1, backY1;
    double x2, fwdY2, backY2;
};

// Template colours: a segment, the segment selected for editing.
constexpr uint16_t kMaskSegmentColor = 11;
constexpr uint16_t kMaskSelectedColor = 12;

// Walk state shared by every fill (the display executor's task only).
extern int32_t trapCnt;
extern int32_t lineT1x1, lineT1x2, lineT2x1, lineT2x2;

class MaskDisplay;
struct DsyGlyphMgrHandle;

// The marker on the vertex selected for editing: a glyph of its own.
class MaskVertex {
public:
    MaskVertex(const uint16_t* bitmap, uint8_t color, Point hotspot, Point extent);
    ~MaskVertex();
    MaskVertex(const MaskVertex&) = delete;
    MaskVertex& operator=(const MaskVertex&) = delete;

    void DrawVertex(double x, double y, const MaskDisplay& display);
    void EraseVertex();
    bool Shown() const { return glyph.g.state == DSY_GL_ON; }
    const DsyGlyphBltSimple& Glyph() const { return glyph; }

private:
    DsyGlyphMgrHandle* ulHandle = nullptr;
    DsyGlyphBltSimple glyph{};
};

class MaskDisplay {
public:
    MaskDisplay();
    virtual ~MaskDisplay() = default;
    MaskDisplay(const MaskDisplay&) = delete;
    MaskDisplay& operator=(const MaskDisplay&) = delete;

    void DownmapMaskParameters(const DsyMaskDefine* in);
    // A segment outside 0-15 is ignored.
    void DownmapMaskVertices(int segment, const DsyMaskBoundaryBlock* block);
    void MaskSetSegmentInfo(int count, int segment, const pntStruct* received, pntStruct* working);
    void findExtents(unsigned short segment);

    // The transform shifted by dx columns and dy rows; false (the previous transform
    // kept) when the mask's extents or scales leave nothing to scale by.
    bool dsyMaskXForm(int16_t dx, int16_t dy);
    bool dsyMaskXXfrm(int16_t dx);
    bool dsyMaskYXfrm(int16_t dy);
    bool dsyUserMaskXXfrm(int16_t dx);
    bool dsyUserMaskYXfrm(int16_t dy);

    // Takes in the blocks received since the last draw as a new mask (or removes
    // the mask), applies the margins, fills and draws; the redraw request is served.
    void DrawMask();
    void DrawRequestedMask();

    // Transform shifted by (dx, dy), margins, fill; false when the margins do not fit
    // or the mask cannot be scaled to the graticule (nothing filled then).
    bool GenerateSegmentLines(int16_t dx, int16_t dy);
    bool findGoodMargin();
    virtual bool CalculateMargins();
    void CopyMaskPntsToTemp();
    bool CalculatePulseMargins();
    bool CalculateEyeMargins();
    bool Calculate4EyeMargins();
    bool CalculateSTS1Margins();
    bool CalculateE100Margins();
    void adjust1stSegYForEyes(double d);
    void adjustLastSegYForEyes(unsigned short segment, double d);
    bool adjustSegYForEyes(unsigned short segment, double up, double down);
    bool adjustSegXForEyes(unsigned short segment, double left, double right);
    bool adjustSegXForSTS1Eyes(unsigned short segment, double left, double right);
    double findVerticalOpening(unsigned short a, unsigned short b) const;
    double findHorizontalOpening(unsigned short a, unsigned short b) const;
    double CalculateMinSegVerticalGap(unsigned short a, unsigned short b);
    // Fills a segment's working vertices into 500 column spans.
    void MaskTrapzGen(int segment, segmentLine* out);
    void MaskTrapzDraw(unsigned short segment, const trapzStruct* trapezoid, segmentLine* out);
    void saveSegmentLine(int column, int top, int count, segmentLine* out) const;
    void DrawMaskLines(unsigned char& maskDrawn, unsigned char& selectedDrawn);
    void DrawSelectedVertex();
    bool DetectSegOverlap(unsigned short a, unsigned short b);
    static bool DetectLineOverlap(segmentLine p, segmentLine q);
    const MaskVertex& VertexMarker() const { return vertexMarker; }
    float LastGoodMargin() const { return lastGoodMargin; }
    int32_t TopRow() const { return topRow; }
    uint32_t EditingState() const { return editing; }

    void DrawLockedMask(const WfmFacade* wfm, const DsyTraceSetup* trace, int16_t* ignoreOffsetCount);
    bool LockParamChange(const WfmFacade* wfm, const DsyTraceSetup* trace, int16_t ignoreOffsets) const;
    void MaskLockRedraw(const WfmFacade* wfm, const DsyTraceSetup* trace);
    void MaskAutosetRedraw(const WfmFacade* wfm, const DsyTraceSetup* trace);
    void dsyInitLockVXfrm(const WfmFacade* wfm, const DsyTraceSetup* trace);
    void dsyUpdateLockVXfrm(const WfmFacade* wfm, const DsyTraceSetup* trace);
    void dsyZeroLockHXfrm();
    void dsyZeroLockVXfrm();
    void dsyZeroLockXfrm();

    int32_t SegmentCount() const { return segmentCount; }
    // A segment of 16 or more is an assertion.
    int32_t SegmentVertexCount(unsigned short segment) const;
    // Null outside segments 0-15 and columns 0-499.
    segmentLine* SegmentLines(unsigned short segment, unsigned short column);
    segInfoStruct* GetMaskSegment(unsigned short segment);
    const pntStruct* ReceivedVertices(unsigned short segment) const;

    uint32_t MaskSelection() const { return selection; }
    uint32_t DisplayState() const { return display; }
    uint32_t InvertState() const { return polarity; }
    uint32_t LockToWfmState() const { return lockToWfm; }
    uint32_t MaskSource() const { return source; }
    uint32_t MarginMode() const { return marginMode; }
    uint32_t AutofitMode() const { return autofitMode; }
    float MarginPercent() const { return marginPercent; }
    float AutofitHorzRange() const { return autofitHorz; }
    float AutofitVertRange() const { return autofitVert; }
    uint32_t InvertAllowed() const { return invertAllowed; }
    double HorzScaleInEffect() const { return horzScaleInEffect; }
    int16_t SelectedSegment() const { return selectedSegment; }
    int16_t SelectedVertex() const { return selectedVertex; }
    int32_t BlocksReceived() const { return blocksReceived; }
    int32_t BottomRow() const { return bottomRow; }
    double CurrentVertScale() const { return currentVertScale; }
    bool RedrawRequested() const { return redraw; }
    bool LockedPolarityFlag() const { return lockedPolarity; }

    void RequestMaskRedraw() { redraw = true; }
    bool InitializeAutofit();
    void AutofitInitialized() { autofitStart = false; }

    struct Transform {
        double xScale, xOffset, yScale, yOffset;
    };
    Transform Xform() const { return {xScale, xOffset, yScale, yOffset}; }
    struct Lock {
        double hFactor, hShift, vFactor, vShift;
        double refHorzOffset, refVertOffset;
    };
    Lock LockState() const { return {hFactor, hShift, vFactor, vShift, refHorzOffset, refVertOffset}; }

private:
    void takeInNewMask();
    void sendMarginUp(float percent);

    pntStruct received[MASKS_MAX_NUM_MASKS][kMaskDisplayVertices]{};
    pntStruct working[MASKS_MAX_NUM_MASKS][kMaskDisplayVertices]{};
    segmentLine lines[MASKS_MAX_NUM_MASKS][kMaskColumns]{};
    segInfoStruct info[MASKS_MAX_NUM_MASKS]{};

    uint32_t source = 0, selection = 0, display = 0, marginMode = 0, polarity = 0, invertAllowed = 0,
             lockToWfm = 0, autofitMode = 0;
    float autofitHorz = 0, autofitVert = 0, marginPercent = 0;
    double maskHorzScale = 0, horzScaleInEffect = 0;
    // The main time base of the last settings: a user mask on its own time base
    // keeps a different scale in effect, and only a change of the main one redraws.
    double mainHorzScale = 0;
    float maskHorzPosition = 0, maskVertScale = 0, maskVertPosition = 0, maskVertOffset = 0;
    double currentVertScale = 0;
    int16_t selectedSegment = 0, selectedVertex = 0;
    uint32_t highlightHits = 0, editing = 0, filterOption = 0;
    int32_t topRow = 0;
    int16_t bottomRow = 400;
    int32_t segmentCount = 0;
    int32_t blocksReceived = 0, verticesReceived = 0;
    double snapHorzScale = 0, snapHorzInEffect = 0, snapXMin = 0, snapXMax = 0, snapYMin = 0, snapYMax = 0;
    double vertScaleRef = 1.0, vertScaleCur = 1.0;
    double userInitVertScale = 0;
    float lastGoodMargin = 0;
    double xScale = 0, xOffset = 0, yScale = 0, yOffset = 0;
    double refHorzScale = 0, refHorzOffset = 0, refVertScale = 0, refVertOffset = 0;
    double lastHorzScale = 0, lastHorzOffset = 0, lastVertScale = 0, lastVertOffset = 0;
    double hFactor = 1, hShift = 0, vFactor = 1, vShift = 0;
    double runXMax = -1000000.0, runXMin = 1000000.0, runYMax = -1000000.0, runYMin = 1000000.0;
    bool redraw = false, lockedPolarity = false, lockCapture = false, autofitStart = false, marginStart = false,
         lockStart = false;
    bool unscalable = false;   // the last transform failed: nothing drawn or tested
    MaskVertex vertexMarker;
};

// The mask display object; null: no mask settings have arrived yet.
extern MaskDisplay* ptrMask;
// Mask template planes 0 and 1 shown (0: not shown).
extern int16_t sDisplayTempl0;
extern int16_t sDisplayTempl1;
// The mask hit counter object; null: none.
extern void* pdmcMaskCount;
extern int16_t dsyOneAutofitRequired;
// Autoset passes still to wait before the lock is re-based (set by the autoset side).
extern int16_t dsyMaskAutosetCount;
// Locked draws that ignore a pure position change (autofit moves the waveform).
extern int16_t dsyMaskIgnoreOffsetCount;
// The user mask's horizontal position when it was taken in.
extern float MaskScalesUserInitHPos;

MaskDisplay* GetMaskDisplay();
int32_t DeleteMaskDisplay(MaskDisplay* mask);
void dsyDownmapMaskParameters(MaskDisplay* mask, const DsyMaskDefine* in);
void dsyDownmapMaskVertices(MaskDisplay* mask, int segment, const DsyMaskBoundaryBlock* block);
void dsyDrawRequestedMask(MaskDisplay* mask);
void dsyDrawLockedMask(MaskDisplay* mask, const WfmFacade* wfm, const DsyTraceSetup* trace, int16_t* ignoreOffsetCount);
void dsyDrawMaskSelectedVertex(MaskDisplay* mask);
// The segment lines again at a trial shift of dx columns and dy rows (autofit);
// false without a mask or when the margins do not fit.
bool dsyWiggleMask(MaskDisplay* mask, int16_t dx, int16_t dy);
void dsyRequestMaskRedraw(MaskDisplay* mask);
float dsyMarginPercent(MaskDisplay* mask);    // NaN without a mask
int32_t dsyMarginMode(MaskDisplay* mask);     // -1 without a mask, as the enumerator answers below
int32_t dsyMaskSource(MaskDisplay* mask);
int32_t dsyMaskSelection(MaskDisplay* mask);
int32_t dsyMaskDisplayState(MaskDisplay* mask);
int32_t dsyMaskInvertState(MaskDisplay* mask);
int32_t dsyLockToWfmState(MaskDisplay* mask);
int32_t dsyMaskAutofitMode(MaskDisplay* mask);
float dsyMaskAutofitHorzRange(MaskDisplay* mask);   // NaN without a mask
float dsyMaskAutofitVertRange(MaskDisplay* mask);
int32_t dsyMaskSegmentCount(MaskDisplay* mask);
int32_t dsyGetSegmentVertexCount(MaskDisplay* mask, unsigned short segment);
segInfoStruct* dsyGetMaskSegment(MaskDisplay* mask, unsigned short segment);   // null
segmentLine* dsyGetSegmentLine(MaskDisplay* mask, unsigned short segment, unsigned short column);
bool dsyInitializeAutofit(MaskDisplay* mask);   // false without a mask
void dsyAutofitInitialized(MaskDisplay* mask);

bool dsyEnumIsMath(uint32_t waveform);
// The waveform's own (not zoomed) display transform: seconds per column, the
// column of time zero, the vertical scale, the row of the waveform's zero.
double dsyUnZoomedHorzScale(const WfmFacade* wfm);
double dsyUnZoomedHorzOffset(const WfmFacade* wfm);
double dsyUnZoomedVertScale(const WfmFacade* wfm, const DsyTraceSetup* trace);
double dsyUnZoomedVertOffset(const WfmFacade* wfm, const DsyTraceSetup* trace);

// Whether hits are highlighted: never without a hit counter.
uint8_t dsyMaskCountHighlightHitsState();
// Whether autofit moved the waveform within the last 3 s: never without a mask.
int32_t autofitJustChangedPos();
