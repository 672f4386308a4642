#include "masks/mask_display.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "display/dsy_cook.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_markers.h"
#include "display/dsy_sync.h"
#include "display/dsy_tx.h"
#include "display/driver/dsy_mask_hits.h"
#include "display/driver/dsy_trace_setup.h"
#include "display/driver/dsy_wait_hw.h"
#include "display/records/dsy_autoset_record.h"
#include "display/records/dsy_items.h"
#include "display/records/dsy_zoom_records.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_record_types.h"

MaskDisplay* ptrMask = nullptr;
int16_t sDisplayTempl0 = 0;
int16_t sDisplayTempl1 = 0;
void* pdmcMaskCount = nullptr;
int16_t dsyOneAutofitRequired = 0;
int16_t dsyMaskAutosetCount = 0;
int16_t dsyMaskIgnoreOffsetCount = 0;
float MaskScalesUserInitHPos = 0.0f;

namespace {

constexpr uint32_t ON = 0x00268004u;
constexpr uint32_t OFF = 0x00264004u;
constexpr uint32_t MASKuser = 0x00828084u;
constexpr uint32_t MASKpolarityPositive = 0x00CE0004u;
constexpr uint32_t MASKpolarityNegative = 0x00CDC004u;
constexpr uint32_t DBMSfalse = 0x008B0004u;
constexpr uint32_t WFMmath1 = 0x00484004u, WFMmath2 = 0x00488004u, WFMmath3 = 0x0048C004u,
                   WFMmath4 = 0x006AC004u;
constexpr uint32_t WFMref1 = 0x004A0004u, WFMref2 = 0x004A4004u, WFMref3 = 0x004A8004u,
                   WFMref4 = 0x004AC004u;
constexpr double kBeyond = 1000000.0;
constexpr int32_t kNoMask = -1;

bool onScreen(double v) { return std::fabs(v) < kBeyond; }

uint32_t be32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

float beFloat(const uint8_t* p)
{
    const uint32_t bits = be32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

bool isPixmap(const DsyTraceSetup* trace)
{
    return trace != nullptr && (trace->wfmDataType == WFMDATA_PIXMAP || trace->wfmDataType == WFMDATA_ZIZIR);
}

bool isRefWaveform(uint32_t w) { return w == WFMref1 || w == WFMref2 || w == WFMref3 || w == WFMref4; }

// User view scale of the waveform's vertical axis.
double vertUserViewScale(const WfmFacade* wfm, const DsyTraceSetup* trace)
{
    return isPixmap(trace) ? wfm->getImplicitDimensionUserViewScale(1, 0)
                           : wfm->getExplicitDimensionUserViewScale(0, 0);
}

}  // namespace

MaskDisplay::MaskDisplay()
{
    polarity = MASKpolarityPositive;
    for (int32_t s = 0; s < MASKS_MAX_NUM_MASKS; ++s) {
        info[s].vertices = working[s];
        for (segmentLine& l : lines[s])
            l = {-1, -1};
    }
}

void MaskDisplay::DownmapMaskParameters(const DsyMaskDefine* in)
{
    if (in == nullptr)
        return;
    // 1. Display.
    if (in->displayMask != display) {
        if (in->displayMask == OFF) {
            sDisplayTempl0 = 0;
            sDisplayTempl1 = 0;
            dsyWaitForHW();
            dsyClearMaskHitDisplay();
        } else if (in->displayMask == ON) {
            redraw = true;
        }
        display = in->displayMask;
    }
    // 2. Source: the hits shown were the old source's.
    if (in->source != source) {
        dsyClearMaskHitDisplay();
        const int32_t slot = ChannelToSlotId(in->source);
        if (slot >= 0)
            dsyAssignMaskHitColor(slot + 1);
        source = in->source;
    }
    // 3. A mask that may not be inverted keeps positive polarity.
    invertAllowed = in->invertAllowed;
    const uint32_t inPolarity = invertAllowed == DBMSfalse ? MASKpolarityPositive : in->invertMask;
    // 4. Lock and margin switched on.
    if (in->lockToWfm == ON && lockToWfm != ON)
        lockStart = true;
    if (in->marginMode == ON && marginMode != ON)
        marginStart = true;
    // 5. What changes the drawn mask while it is shown.
    if (display == ON) {
        if (in->marginMode != marginMode)
            redraw = true;
        if (in->marginPercentage != marginPercent && in->marginMode == ON)
            redraw = true;
        if (inPolarity != polarity) {
            redraw = true;
            if (in->lockToWfm == ON)
                lockedPolarity = true;
        }
        if (in->preHorzScale != maskHorzScale)
            redraw = true;
        if (in->preVertScale != maskVertScale)
            currentVertScale = 0.0;   // taken from the waveform at the next locked draw
        if (in->actHorzScale != horzScaleInEffect)
            redraw = true;
        if (in->autoFitMode == ON && autofitMode != ON) {
            autofitStart = true;
            if (isRefWaveform(in->source) || dsyEnumIsMath(in->source))
                dsyReqStaticWfmRedraw();
        }
        if (in->editorWindowOpen != editing) {
            redraw = true;
            if (in->editorWindowOpen == ON)
                dsyClearMaskHitDisplay();
        }
        if (in->selectedSegment != selectedSegment && in->editorWindowOpen == ON) {
            redraw = true;
            selectedSegment = in->selectedSegment;
        }
    }
    // 6. A user mask keeps its own time base while its selection stays.
    if (selection == MASKuser && in->selection == MASKuser && in->actHorzScale != in->preHorzScale)
        horzScaleInEffect = in->preHorzScale;
    else
        horzScaleInEffect = in->actHorzScale;
    // 7. Highlighting switched off takes the marks away.
    if (in->highlightHits != highlightHits && in->highlightHits == OFF)
        dsyClearMaskHitDisplay();
    // 8. Filter and editor.
    if (in->filterOption != filterOption)
        dsyZeroLockXfrm();
    if (in->editorWindowOpen != editing)
        dsyChangeTmpl1Color(in->editorWindowOpen);
    // 9. The rest.
    marginMode = in->marginMode;
    marginPercent = in->marginPercentage;
    polarity = inPolarity;
    autofitMode = in->autoFitMode;
    autofitHorz = in->autoFitHorz;
    autofitVert = in->autoFitVert;
    maskHorzScale = in->preHorzScale;
    maskVertScale = in->preVertScale;
    lockToWfm = in->lockToWfm;
    selection = in->selection;
    selectedSegment = in->selectedSegment;
    selectedVertex = in->selectedVertex;
    highlightHits = in->highlightHits;
    filterOption = in->filterOption;
    editing = in->editorWindowOpen;
    maskHorzPosition = in->preHorzPosition;
    maskVertPosition = in->preVertPosition;
    maskVertOffset = in->preVertOffset;
}

void MaskDisplay::DownmapMaskVertices(int segment, const DsyMaskBoundaryBlock* block)
{
    if (segment < 0 || segment >= MASKS_MAX_NUM_MASKS || block == nullptr)
        return;
    const int32_t raw = static_cast<int32_t>(be32(block->bytes));
    const int32_t count = raw < 0 ? 0 : raw > kMaskBlockVertices ? kMaskBlockVertices : raw;
    // Blocks after a new mask that never got drawn start the next one.
    if (blocksReceived < 0)
        blocksReceived = 0;
    ++blocksReceived;
    verticesReceived += count;
    const bool user = selection == MASKuser;
    for (int32_t v = 0; v < count; ++v) {
        const double x = beFloat(block->bytes + 4 + 8 * v);
        const double y = beFloat(block->bytes + 8 + 8 * v);
        received[segment][v] = {x, y};
        if (user || (x > -kBeyond && x < kBeyond)) {
            runXMin = std::fmin(runXMin, x);
            runXMax = std::fmax(runXMax, x);
        }
        if (user || (y > -kBeyond && y < kBeyond)) {
            runYMin = std::fmin(runYMin, y);
            runYMax = std::fmax(runYMax, y);
        }
    }
    MaskSetSegmentInfo(count, segment, received[segment], working[segment]);
    redraw = true;
}

void MaskDisplay::MaskSetSegmentInfo(int count, int segment, const pntStruct* in, pntStruct* out)
{
    if (segment < 0 || segment >= MASKS_MAX_NUM_MASKS)
        return;
    segInfoStruct& s = info[segment];
    s.vertices = out;
    s.count = count;
    s.backStart = s.fwdStart = s.backEnd = s.fwdEnd = 0;
    if (count > 0) {
        double minimum = in[0].x, maximum = in[0].x;
        for (int32_t i = 1; i < count; ++i) {
            const double x = in[i].x;
            if (x < minimum) {
                minimum = x;
                s.backStart = s.fwdStart = i;
            } else if (x == minimum) {
                if (i == s.fwdStart + 1)
                    s.fwdStart = i;
                else if (s.backStart == 0)
                    s.backStart = i;
            }
            if (x > maximum) {
                maximum = x;
                s.backEnd = s.fwdEnd = i;
            } else if (x == maximum) {
                if (i == s.backEnd + 1)
                    s.backEnd = i;
                else if (s.fwdEnd == 0)
                    s.fwdEnd = i;
            }
        }
    }
    findExtents(static_cast<unsigned short>(segment));
}

void MaskDisplay::findExtents(unsigned short segment)
{
    if (segment >= MASKS_MAX_NUM_MASKS)
        return;
    segInfoStruct& s = info[segment];
    s.xMin = s.yMin = kBeyond;
    s.xMax = s.yMax = -kBeyond;
    for (int32_t i = 0; i < s.count; ++i) {
        const pntStruct& p = received[segment][i];
        if (onScreen(p.x)) {
            s.xMin = std::fmin(s.xMin, p.x);
            s.xMax = std::fmax(s.xMax, p.x);
        }
        if (onScreen(p.y)) {
            s.yMin = std::fmin(s.yMin, p.y);
            s.yMax = std::fmax(s.yMax, p.y);
        }
    }
}

bool MaskDisplay::dsyMaskXXfrm(int16_t dx)
{
    const double width = snapXMax - snapXMin;
    if (!(width > 0.0) || !(snapHorzInEffect > 0.0) || !std::isfinite(width))
        return false;
    const double half = 500.0 * snapHorzScale * hFactor / snapHorzInEffect / 2.0;
    const double centre = refHorzOffset + (249.0 - refHorzOffset) * hFactor - dx;
    const double left = centre - half + hShift;
    const double right = centre + half + hShift;
    xScale = (right - left) / width;
    xOffset = left - snapXMin * xScale;
    return true;
}

bool MaskDisplay::dsyMaskYXfrm(int16_t dy)
{
    const double height = snapYMax - snapYMin;
    const double vu = vertScaleCur != 0.0 ? vertScaleCur : vertScaleRef;
    if (!(height > 0.0) || !(vu != 0.0) || !std::isfinite(height))
        return false;
    const double half = 150.0 * vertScaleRef * vFactor / vu;
    const double centre = refVertOffset + (199.0 - refVertOffset) * vFactor - dy;
    double a, b;
    if (polarity == MASKpolarityNegative) {
        a = (399.0 - centre) + half + vShift;
        b = (399.0 - centre) - half + vShift;
    } else {
        a = centre - half + vShift;
        b = centre + half + vShift;
    }
    yScale = -(b - a) / height;
    yOffset = a - snapYMax * yScale;
    return true;
}

bool MaskDisplay::dsyUserMaskXXfrm(int16_t dx)
{
    if (!(snapHorzInEffect > 0.0) || hFactor == 0.0)
        return false;
    xScale = 50.0 / (snapHorzInEffect / hFactor);
    xOffset = maskHorzPosition * 500.0 + hShift - dx;
    return true;
}

bool MaskDisplay::dsyUserMaskYXfrm(int16_t dy)
{
    const double r = vertScaleCur != 0.0 ? vertScaleCur / vertScaleRef : 1.0;
    const double d = vertScaleCur == 0.0 ? vertScaleRef : userInitVertScale * r / vFactor;
    if (!(d != 0.0) || !std::isfinite(d))
        return false;
    if (polarity == MASKpolarityNegative) {
        yScale = 50.0 / d;
        yOffset = maskVertPosition * 50.0 + 201.0 + maskVertOffset * yScale + vShift + dy;
    } else {
        yScale = -50.0 / d;
        yOffset = 199.0 - maskVertPosition * 50.0 - maskVertOffset * yScale + vShift - dy;
    }
    return true;
}

bool MaskDisplay::dsyMaskXForm(int16_t dx, int16_t dy)
{
    const Transform kept = Xform();
    const int16_t keptBottom = bottomRow;
    // The scale the transform is based on: 1.0 each while the mask has no vertical scale.
    vertScaleCur = maskVertScale != 0.0f ? currentVertScale : 1.0;
    const bool user = selection == MASKuser;
    const bool ok = user ? dsyUserMaskXXfrm(dx) && dsyUserMaskYXfrm(dy) : dsyMaskXXfrm(dx) && dsyMaskYXfrm(dy);
    if (!ok) {
        xScale = kept.xScale;
        xOffset = kept.xOffset;
        yScale = kept.yScale;
        yOffset = kept.yOffset;
        bottomRow = keptBottom;
        return false;
    }
    const ZoomGeneralRecord* zoom = dsyExecZGD();
    if (zoom != nullptr && zoom->state == ON && zoom->windowSize == 100) {
        yScale = 0.0;
        yOffset = 0.0;
        bottomRow = 1;   // nothing of the mask in the main graticule
    } else {
        const int32_t height = dsyTxGetGrat(DSY_GRAT_MAIN).height;
        yScale *= height / 400.0;
        yOffset *= height / 400.0;
        bottomRow = static_cast<int16_t>(height);
    }
    return true;
}

void MaskDisplay::takeInNewMask()
{
    if (blocksReceived == MASKS_MAX_NUM_MASKS && verticesReceived == 0) {
        segmentCount = 0;
        blocksReceived = 0;
        verticesReceived = 0;
        sDisplayTempl0 = 0;
        sDisplayTempl1 = 0;
        dsyDisClearTemplate(DSYCLI_WT0_WT1);
        runXMax = runYMax = -kBeyond;
        runXMin = runYMin = kBeyond;
        return;
    }
    segmentCount = 0;
    for (const segInfoStruct& s : info)
        if (s.count > 0)
            ++segmentCount;
    snapHorzScale = maskHorzScale;
    snapHorzInEffect = horzScaleInEffect;
    snapXMin = runXMin;
    snapXMax = runXMax;
    snapYMin = runYMin;
    snapYMax = runYMax;
    runXMax = runYMax = -kBeyond;
    runXMin = runYMin = kBeyond;
    dsyZeroLockXfrm();
    currentVertScale = maskVertScale;
    vertScaleRef = maskVertScale != 0.0f ? maskVertScale : 1.0;
    if (selection == MASKuser) {
        userInitVertScale = maskVertScale;
        MaskScalesUserInitHPos = maskHorzPosition;
        // Regions beyond the screen edge end at the screen edge in volts.
        if (snapYMin <= -kBeyond)
            snapYMin = (-4.0 - maskVertPosition) * maskVertScale + maskVertOffset;
        if (snapYMax >= kBeyond)
            snapYMax = (4.0 - maskVertPosition) * maskVertScale + maskVertOffset;
    }
    lastGoodMargin = marginPercent;
    lockCapture = true;
    blocksReceived = -1;
    verticesReceived = 0;
}

void MaskDisplay::DrawMask()
{
    if (blocksReceived > 0)
        takeInNewMask();
    redraw = false;
    if (segmentCount == 0)
        return;
    // A new mask counts as drawn once it has a transform.
    if (dsyMaskXForm(0, 0) && blocksReceived < 0)
        blocksReceived = 0;
}

void MaskDisplay::DrawRequestedMask()
{
    if (redraw)
        DrawMask();
}

void MaskDisplay::DrawLockedMask(const WfmFacade* wfm, const DsyTraceSetup* trace, int16_t* ignoreOffsetCount)
{
    if (wfm == nullptr)
        return;
    if (maskVertScale != 0.0f && currentVertScale == 0.0) {
        currentVertScale = dsyUnZoomedVertScale(wfm, trace);
        DrawMask();
    } else {
        if (lockCapture) {
            refHorzScale = lastHorzScale = dsyUnZoomedHorzScale(wfm);
            refHorzOffset = lastHorzOffset = dsyUnZoomedHorzOffset(wfm);
            hFactor = 1.0;
            hShift = 0.0;
            dsyInitLockVXfrm(wfm, trace);
            lockCapture = false;
        } else if (dsyMaskAutosetCount > 0) {
            MaskAutosetRedraw(wfm, trace);
        } else if (LockParamChange(wfm, trace, ignoreOffsetCount != nullptr ? *ignoreOffsetCount : 0)) {
            MaskLockRedraw(wfm, trace);
        }
        lastHorzScale = dsyUnZoomedHorzScale(wfm);
        lastHorzOffset = dsyUnZoomedHorzOffset(wfm);
        lastVertScale = dsyUnZoomedVertScale(wfm, trace);
        lastVertOffset = dsyUnZoomedVertOffset(wfm, trace);
    }
    if (ignoreOffsetCount != nullptr && *ignoreOffsetCount > 0)
        --*ignoreOffsetCount;
}

bool MaskDisplay::LockParamChange(const WfmFacade* wfm, const DsyTraceSetup* trace, int16_t ignoreOffsets) const
{
    if (lockToWfm != ON)
        return false;
    if (dsyUnZoomedHorzScale(wfm) != lastHorzScale || dsyUnZoomedVertScale(wfm, trace) != lastVertScale)
        return true;
    if (ignoreOffsets != 0)
        return false;
    return dsyUnZoomedHorzOffset(wfm) != lastHorzOffset || dsyUnZoomedVertOffset(wfm, trace) != lastVertOffset;
}

void MaskDisplay::MaskLockRedraw(const WfmFacade* wfm, const DsyTraceSetup* trace)
{
    const double horzScale = dsyUnZoomedHorzScale(wfm);
    const double horzOffset = dsyUnZoomedHorzOffset(wfm);
    if (lockStart) {
        hShift = 0.0;
        refHorzOffset = horzOffset;
        vShift = 0.0;
        const double view = vertUserViewScale(wfm, trace);
        const double reference = isPixmap(trace) ? wfm->getHorizontalReference(1, 0) : wfm->getHorizontalReference(0, 0);
        refVertOffset = dsyUnZoomedVertOffset(wfm, trace) - (view != 0.0 ? 50.0 * reference / view : 0.0);
        lockStart = false;
    }
    if (horzScale != 0.0)
        hFactor *= lastHorzScale / horzScale;
    if (horzScale == lastHorzScale)
        hShift += horzOffset - lastHorzOffset;
    dsyUpdateLockVXfrm(wfm, trace);
    DrawMask();
}

void MaskDisplay::MaskAutosetRedraw(const WfmFacade* wfm, const DsyTraceSetup* trace)
{
    if (--dsyMaskAutosetCount != 0)
        return;
    const auto* status = static_cast<const DsyAutosetRecord*>(dsyWorkingRecord(DSY_AUTOSET_ITEM));
    if (status != nullptr) {
        if (status->horzScale == ON)
            hFactor = 1.0;
        if (status->horzPosition == ON) {
            hShift = 0.0;
            refHorzOffset = dsyUnZoomedHorzOffset(wfm);
        }
        if (status->vertScale == ON)
            vFactor = 1.0;
        if (status->vertPosition == ON) {
            vShift = 0.0;
            refVertOffset = dsyUnZoomedVertOffset(wfm, trace);
        }
    }
    DrawMask();
}

void MaskDisplay::dsyInitLockVXfrm(const WfmFacade* wfm, const DsyTraceSetup* trace)
{
    refVertScale = lastVertScale = dsyUnZoomedVertScale(wfm, trace);
    refVertOffset = lastVertOffset = dsyUnZoomedVertOffset(wfm, trace);
    vFactor = 1.0;
    vShift = 0.0;
}

void MaskDisplay::dsyUpdateLockVXfrm(const WfmFacade* wfm, const DsyTraceSetup* trace)
{
    const double vertScale = dsyUnZoomedVertScale(wfm, trace);
    if (vertScale != 0.0)
        vFactor *= lastVertScale / vertScale;
    if (lockedPolarity) {
        vShift = -vShift;
        lockedPolarity = false;
    } else if (vertScale == lastVertScale) {
        vShift += dsyUnZoomedVertOffset(wfm, trace) - lastVertOffset;
    }
}

void MaskDisplay::dsyZeroLockHXfrm()
{
    hFactor = 1.0;
    hShift = 0.0;
}

void MaskDisplay::dsyZeroLockVXfrm()
{
    vFactor = 1.0;
    vShift = 0.0;
}

void MaskDisplay::dsyZeroLockXfrm()
{
    dsyZeroLockHXfrm();
    dsyZeroLockVXfrm();
}

int32_t MaskDisplay::SegmentVertexCount(unsigned short usSegId) const
{
    SYS_ASSERT(usSegId < MASKS_MAX_NUM_MASKS);
    return info[usSegId].count;
}

segmentLine* MaskDisplay::SegmentLines(unsigned short segment, unsigned short column)
{
    if (segment >= MASKS_MAX_NUM_MASKS || column >= kMaskColumns)
        return nullptr;
    return &lines[segment][column];
}

segInfoStruct* MaskDisplay::GetMaskSegment(unsigned short segment)
{
    return segment < MASKS_MAX_NUM_MASKS ? &info[segment] : nullptr;
}

const pntStruct* MaskDisplay::ReceivedVertices(unsigned short segment) const
{
    return segment < MASKS_MAX_NUM_MASKS ? received[segment] : nullptr;
}

bool MaskDisplay::InitializeAutofit()
{
    return autofitStart;
}

// ---- C entry points ----

MaskDisplay* GetMaskDisplay() { return new (std::nothrow) MaskDisplay; }

int32_t DeleteMaskDisplay(MaskDisplay* mask)
{
    delete mask;
    return 0;
}

void dsyDownmapMaskParameters(MaskDisplay* mask, const DsyMaskDefine* in)
{
    if (mask != nullptr)
        mask->DownmapMaskParameters(in);
}

void dsyDownmapMaskVertices(MaskDisplay* mask, int segment, const DsyMaskBoundaryBlock* block)
{
    if (mask != nullptr)
        mask->DownmapMaskVertices(segment, block);
}

void dsyDrawRequestedMask(MaskDisplay* mask)
{
    if (mask != nullptr)
        mask->DrawRequestedMask();
}

void dsyDrawLockedMask(MaskDisplay* mask, const WfmFacade* wfm, const DsyTraceSetup* trace, int16_t* ignoreOffsetCount)
{
    if (mask != nullptr)
        mask->DrawLockedMask(wfm, trace, ignoreOffsetCount);
}

void dsyDrawMaskSelectedVertex(MaskDisplay*) {}

void dsyRequestMaskRedraw(MaskDisplay* mask)
{
    if (mask != nullptr)
        mask->RequestMaskRedraw();
}

float dsyMarginPercent(MaskDisplay* mask)
{
    return mask != nullptr ? mask->MarginPercent() : std::numeric_limits<float>::quiet_NaN();
}
int32_t dsyMarginMode(MaskDisplay* mask) { return mask != nullptr ? static_cast<int32_t>(mask->MarginMode()) : kNoMask; }
int32_t dsyMaskSource(MaskDisplay* mask) { return mask != nullptr ? static_cast<int32_t>(mask->MaskSource()) : kNoMask; }
int32_t dsyMaskSelection(MaskDisplay* mask)
{
    return mask != nullptr ? static_cast<int32_t>(mask->MaskSelection()) : kNoMask;
}
int32_t dsyMaskDisplayState(MaskDisplay* mask)
{
    return mask != nullptr ? static_cast<int32_t>(mask->DisplayState()) : kNoMask;
}
int32_t dsyMaskInvertState(MaskDisplay* mask)
{
    return mask != nullptr ? static_cast<int32_t>(mask->InvertState()) : kNoMask;
}
int32_t dsyLockToWfmState(MaskDisplay* mask)
{
    return mask != nullptr ? static_cast<int32_t>(mask->LockToWfmState()) : kNoMask;
}
int32_t dsyMaskAutofitMode(MaskDisplay* mask)
{
    return mask != nullptr ? static_cast<int32_t>(mask->AutofitMode()) : kNoMask;
}
float dsyMaskAutofitHorzRange(MaskDisplay* mask)
{
    return mask != nullptr ? mask->AutofitHorzRange() : std::numeric_limits<float>::quiet_NaN();
}
float dsyMaskAutofitVertRange(MaskDisplay* mask)
{
    return mask != nullptr ? mask->AutofitVertRange() : std::numeric_limits<float>::quiet_NaN();
}
int32_t dsyMaskSegmentCount(MaskDisplay* mask) { return mask != nullptr ? mask->SegmentCount() : kNoMask; }
int32_t dsyGetSegmentVertexCount(MaskDisplay* mask, unsigned short segment)
{
    return mask != nullptr ? mask->SegmentVertexCount(segment) : kNoMask;
}
segInfoStruct* dsyGetMaskSegment(MaskDisplay* mask, unsigned short segment)
{
    return mask != nullptr ? mask->GetMaskSegment(segment) : nullptr;
}
segmentLine* dsyGetSegmentLine(MaskDisplay* mask, unsigned short segment, unsigned short column)
{
    return mask != nullptr ? mask->SegmentLines(segment, column) : nullptr;
}
bool dsyInitializeAutofit(MaskDisplay* mask) { return mask != nullptr && mask->InitializeAutofit(); }
void dsyAutofitInitialized(MaskDisplay* mask)
{
    if (mask != nullptr)
        mask->AutofitInitialized();
}

bool dsyEnumIsMath(uint32_t waveform)
{
    return waveform == WFMmath1 || waveform == WFMmath2 || waveform == WFMmath3 || waveform == WFMmath4;
}

double dsyUnZoomedHorzScale(const WfmFacade* wfm)
{
    return wfm->getImplicitDimensionUserViewScale(0, 0) / 50.0;
}

double dsyUnZoomedHorzOffset(const WfmFacade* wfm)
{
    const double scale = dsyUnZoomedHorzScale(wfm);
    const double column = scale != 0.0
                              ? (wfm->getImplicitDimensionUserViewOffset(0, 0) + wfm->getTriggerDelay(0, 0)) / scale
                              : 0.0;
    return column + 250.0 + (wfm->getImplicitDimensionUserViewDsyFocusPoint(0, 0) - 50.0) * 5.0;
}

double dsyUnZoomedVertScale(const WfmFacade* wfm, const DsyTraceSetup* trace)
{
    const bool pixmap = isPixmap(trace);
    const double scale = pixmap ? wfm->getImplicitDimensionScale(1, 0) : wfm->getExplicitDimensionScale(0, 0);
    const double view = vertUserViewScale(wfm, trace);
    return dsyAdjustVReqScale(trace != nullptr ? trace->curveDataType : 0, view, scale);
}

double dsyUnZoomedVertOffset(const WfmFacade* wfm, const DsyTraceSetup* trace)
{
    const double offset = isPixmap(trace) ? wfm->getImplicitDimensionUserViewOffset(1, 0)
                                          : wfm->getExplicitDimensionUserViewOffset(0, 0);
    return 200.0 - 50.0 * offset;
}

uint8_t dsyMaskCountHighlightHitsState() { return 0; }
int32_t autofitJustChangedPos() { return 0; }

SHELL_VAR(ptrMask);
SHELL_VAR(sDisplayTempl0);
SHELL_VAR(sDisplayTempl1);
SHELL_FUNC(dsyMaskSource);
SHELL_FUNC(dsyMaskDisplayState);
SHELL_FUNC(dsyMaskSelection);
SHELL_FUNC(dsyMaskSegmentCount);
SHELL_FUNC(dsyGetSegmentVertexCount);
