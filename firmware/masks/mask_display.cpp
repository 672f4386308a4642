/*
 * Turns mask settings and vertex blocks into per-column row spans and draws them into the display
 * template. Received settings are compared with the stored ones and mostly just request a redraw;
 * vertex blocks collect until the next draw takes them in as one mask. A draw then computes the
 * transform, applies the margin to a working copy of the vertices, cuts segments into trapezoids
 * and fills the columns. Locked drawing feeds the waveform's scale and offset changes into the
 * same transform as factors and shifts. Autofit reuses the generation step with a displacement,
 * without drawing.
 */
#include "masks/mask_display.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "display/dsy_cook.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_markers.h"
#include "display/dsy_sync.h"
#include "display/dsy_tx.h"
#include "display/driver/dsy_diag.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_mask_hits.h"
#include "display/driver/dsy_text_plane.h"
#include "display/driver/dsy_trace_setup.h"
#include "display/driver/dsy_wait_hw.h"
#include "display/records/dsy_autoset_record.h"
#include "display/records/dsy_items.h"
#include "display/markers/dsy_markers.h"
#include "display/planes/dsy_planes.h"
#include "display/records/dsy_zoom_records.h"
#include "mapper/up_data/up_data_sender.h"
#include "masks/dsy_mask_count.h"
#include "masks/mask_pass_fail.h"
#include "masks/standard_masks.h"
#include "platform/sys_assert.h"
#include "platform/time/time_tag.h"
#include "shellSym.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_record_types.h"

// Null until a mask sync creates the object; the C entry points below accept null and answer with
// a neutral value.
MaskDisplay* ptrMask = nullptr;
// These two tell whether the mask template and the selected-segment template hold something to
// show; they are zeroed before a template is cleared and set after it is redrawn.
int16_t sDisplayTempl0 = 0;
int16_t sDisplayTempl1 = 0;
void* pdmcMaskCount = nullptr;
int16_t dsyOneAutofitRequired = 0;
// Locked draws left until the mask is redrawn after an autoset; counted down in MaskAutosetRedraw.
int16_t dsyMaskAutosetCount = 0;
// Locked draws during which offset changes are ignored, so that the mask does not follow autofit's
// own move.
int16_t dsyMaskIgnoreOffsetCount = 0;
float MaskScalesUserInitHPos = 0.0f;
// Trapezoids done for the segment being cut. With the column ranges below it is shared between
// MaskTrapzGen and MaskTrapzDraw, so two generations must not run at once.
int32_t trapCnt = 0;
// First and last column of the latest trapezoid and of the one before it, used to keep the column
// of a vertical edge.
int32_t lineT1x1 = 0, lineT1x2 = 0, lineT2x1 = 0, lineT2x2 = 0;

namespace {

constexpr uint32_t ON = 0x00268004u;
constexpr uint32_t OFF = 0x00264004u;
constexpr uint32_t MASKuser = 0x00828084u;
constexpr uint32_t MASKpolarityPositive = 0x00CE0004u;
constexpr uint32_t MASKpolarityNegative = 0x00CDC004u;
// Differs from OFF: the permission to invert is compared with this value, while the switches use
// ON and OFF.
constexpr uint32_t DBMSfalse = 0x008B0004u;
constexpr uint32_t WFMmath1 = 0x00484004u, WFMmath2 = 0x00488004u, WFMmath3 = 0x0048C004u,
                   WFMmath4 = 0x006AC004u;
constexpr uint32_t WFMref1 = 0x004A0004u, WFMref2 = 0x004A4004u, WFMref3 = 0x004A8004u,
                   WFMref4 = 0x004AC004u;
constexpr uint32_t mask_marginPercentage = 0x017E405C;
// A coordinate this large or larger marks a region that runs off the screen; it stays out of the
// segment extents.
constexpr double kBeyond = 1000000.0;
constexpr int32_t kNoMask = -1;
constexpr uint16_t kCopyNone = 5;   // DSCpySel: no static plane
constexpr int32_t kTemplatePlaneBottom = 405;   // the plane row of template row 0

bool onScreen(double v) { return std::fabs(v) < kBeyond; }

// Assembles the bytes by value, so the result does not depend on the processor's byte order or on
// alignment.
uint32_t be32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

float beFloat(const uint8_t* p)
{
    const uint32_t bits = be32(p);
    float f;
    // Copies the bits instead of casting the pointer, which would break the aliasing rules.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A missing trace counts as a vector trace, so the scale helpers still choose a getter.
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

MaskDisplay::MaskDisplay() : vertexMarker(DsyTileX, 2, Point{8, 8}, Point{16, 16})
{
    polarity = MASKpolarityPositive;
    for (int32_t s = 0; s < MASKS_MAX_NUM_MASKS; ++s) {
        // The segment's vertex list is the working copy, the one that margins move; the received
        // vertices stay unchanged.
        info[s].vertices = working[s];
        // A top of -1 marks a column the segment does not cover; drawing and overlap tests skip
        // it.
        for (segmentLine& l : lines[s])
            l = {-1, -1};
    }
}

// Each setting is compared with its stored value before that value is replaced, so the order
// matters: most stores wait until step 9. A setting stored earlier would no longer look changed in
// the steps after it.
void MaskDisplay::DownmapMaskParameters(const DsyMaskDefine* in)
{
    if (in == nullptr)
        return;
    // The marker is drawn after step 9, since it depends on the vertex and editor fields stored
    // there.
    bool markSelected = false;
    // 1. Display.
    if (in->displayMask != display) {
        if (in->displayMask == OFF) {
            vertexMarker.EraseVertex();
            sDisplayTempl0 = 0;
            sDisplayTempl1 = 0;
            dsyVAInTemplate = 1;
            // The hardware finishes its current work before the template is taken out of the
            // copying.
            dsyWaitForHW();
            dsyWRCpySel(kCopyNone);   // no template copied into the next frames
            dsyClearMaskHitDisplay();
        } else if (in->displayMask == ON) {
            redraw = true;
        }
        // Stored here already, so that step 5 treats a mask just switched on as shown.
        display = in->displayMask;
    }
    // 2. Source: the hits shown were the old source's.
    if (in->source != source) {
        dsyClearMaskHitDisplay();
        const int32_t slot = ChannelToSlotId(in->source);
        // A source without a slot keeps the earlier hit colour.
        if (slot >= 0)
            dsyAssignMaskHitColor(slot + 1);
        source = in->source;
    }
    // 3. A mask that may not be inverted keeps positive polarity.
    invertAllowed = in->invertAllowed;
    // Resolved once, so that the comparison below sees the polarity in effect; a change of the
    // invert setting on a mask that forbids it causes no redraw.
    const uint32_t inPolarity = invertAllowed == DBMSfalse ? MASKpolarityPositive : in->invertMask;
    // 4. Lock and margin switched on.
    if (in->lockToWfm == ON && lockToWfm != ON)
        lockStart = true;
    // Makes the next draw treat a margin that does not fit as a failed start, not as a change to
    // fall back from.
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
            // The vertical lock shift was measured for the other polarity; the next locked redraw
            // negates it once.
            if (in->lockToWfm == ON)
                lockedPolarity = true;
        }
        if (in->preHorzScale != maskHorzScale)
            redraw = true;
        if (in->preVertScale != maskVertScale)
            currentVertScale = 0.0;   // taken from the waveform at the next locked draw
        if (in->actHorzScale != mainHorzScale)
            redraw = true;
        if (in->autoFitMode == ON && autofitMode != ON) {
            autofitStart = true;
            // A static source is drawn again so that autofit sees it.
            if (isRefWaveform(in->source) || dsyEnumIsMath(in->source)) {
                // A static waveform brings no new acquisitions, so without this request the fit
                // would wait.
                dsyResetWfmState(ChannelToSlotId(in->source));
                dsyReqStaticWfmRedraw();
            }
        }
        if (in->editorWindowOpen != editing) {
            redraw = true;
            // No hits are marked over a mask being edited.
            if (in->editorWindowOpen == ON) {
                dsyMaskCountHighlightHitsOff();
                dsyClearMaskHitDisplay();
            } else {
                // Highlighting returns after editing just if the setting asks for it.
                if (in->highlightHits == ON)
                    dsyMaskCountHighlightHitsOn();
                vertexMarker.EraseVertex();
            }
        }
        if (in->selectedSegment != selectedSegment && in->editorWindowOpen == ON) {
            redraw = true;
            selectedSegment = in->selectedSegment;
            // Only a change of segment draws the marker from here; the selected vertex number is
            // merely stored in step 9.
            markSelected = true;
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
    if (in->highlightHits != highlightHits && in->highlightHits == OFF)
        dsyMaskCountHighlightHitsOff();
    // Highlighting switched on while the editor is open stays off until the editor closes.
    if (in->highlightHits != highlightHits && in->highlightHits == ON && in->editorWindowOpen == OFF)
        dsyMaskCountHighlightHitsOn();
    // 8. Filter and editor.
    if (in->filterOption != filterOption)
        dsyZeroLockXfrm();
    // Decided while the old editor state is still stored, hence ahead of step 9.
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
    mainHorzScale = in->actHorzScale;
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
    if (markSelected)
        DrawSelectedVertex();
}

// A block is a 4-byte count followed by pairs of big-endian floats. It is stored per segment, and
// the block count, vertex total and extents build up until the next draw.
void MaskDisplay::DownmapMaskVertices(int segment, const DsyMaskBoundaryBlock* block)
{
    if (segment < 0 || segment >= MASKS_MAX_NUM_MASKS || block == nullptr)
        return;
    const int32_t raw = static_cast<int32_t>(be32(block->bytes));
    // The count comes from the record, so a negative one becomes 0 and a large one is cut to the
    // block's capacity before it bounds the loop.
    const int32_t count = raw < 0 ? 0 : raw > kMaskBlockVertices ? kMaskBlockVertices : raw;
    // Blocks after a new mask that never got drawn start the next one.
    if (blocksReceived < 0)
        blocksReceived = 0;
    // Counts arrivals, not distinct segments; a full set without vertices is how an empty mask is
    // recognised.
    ++blocksReceived;
    verticesReceived += count;
    const bool user = selection == MASKuser;
    for (int32_t v = 0; v < count; ++v) {
        // Vertex 2 has its x at byte 20 and its y at byte 24.
        const double x = beFloat(block->bytes + 4 + 8 * v);
        const double y = beFloat(block->bytes + 8 + 8 * v);
        received[segment][v] = {x, y};
        // A standard mask is scaled by its on-screen extents, so off-screen markers must stay out.
        // A user mask lets them in, and its vertical limits are replaced when the mask is taken
        // in.
        if (user || (x > -kBeyond && x < kBeyond)) {
            runXMin = std::fmin(runXMin, x);
            runXMax = std::fmax(runXMax, x);
        }
        if (user || (y > -kBeyond && y < kBeyond)) {
            runYMin = std::fmin(runYMin, y);
            runYMax = std::fmax(runYMax, y);
        }
    }
    // Finds the segment's walking order from the received vertices and prepares the working list
    // for the margins.
    MaskSetSegmentInfo(count, segment, received[segment], working[segment]);
    redraw = true;
}

// Finds where the outline's two chains start and end: the forward chain climbs the indices from
// the leftmost to the rightmost vertex, the backward chain descends them. On a vertical side the
// chains start or end at its two corners. The rectangle (0,0), (0,1), (1,1), (1,0) gives backStart
// 0, fwdStart 1, fwdEnd 2 and backEnd 3.
void MaskDisplay::MaskSetSegmentInfo(int count, int segment, const pntStruct* in, pntStruct* out)
{
    if (segment < 0 || segment >= MASKS_MAX_NUM_MASKS)
        return;
    segInfoStruct& s = info[segment];
    s.vertices = out;
    s.count = count;
    // An empty segment keeps zeros here and inverted extents; the generator leaves it before using
    // them.
    s.backStart = s.fwdStart = s.backEnd = s.fwdEnd = 0;
    if (count > 0) {
        double minimum = in[0].x, maximum = in[0].x;
        for (int32_t i = 1; i < count; ++i) {
            const double x = in[i].x;
            if (x < minimum) {
                minimum = x;
                s.backStart = s.fwdStart = i;
            } else if (x == minimum) {
                // Neighbouring vertices at the minimum form a left side going up the list, so the
                // forward chain starts at the later one. The other case is a side that wraps from
                // the last index to 0.
                if (i == s.fwdStart + 1)
                    s.fwdStart = i;
                else if (s.backStart == 0)
                    s.backStart = i;
            }
            if (x > maximum) {
                maximum = x;
                s.backEnd = s.fwdEnd = i;
            } else if (x == maximum) {
                // The mirror of the left side: walking backward reaches the higher index first, so
                // the backward chain ends there.
                if (i == s.backEnd + 1)
                    s.backEnd = i;
                else if (s.fwdEnd == 0)
                    s.fwdEnd = i;
            }
        }
    }
    findExtents(static_cast<unsigned short>(segment));
}

// Measures the received vertices, not the working ones, so that margins are computed from the
// original shape however often they are tried.
void MaskDisplay::findExtents(unsigned short segment)
{
    if (segment >= MASKS_MAX_NUM_MASKS)
        return;
    segInfoStruct& s = info[segment];
    // Inverted limits: a segment without an on-screen coordinate keeps its minimum above its
    // maximum.
    s.xMin = s.yMin = kBeyond;
    s.xMax = s.yMax = -kBeyond;
    for (int32_t i = 0; i < s.count; ++i) {
        const pntStruct& p = received[segment][i];
        // The axes are judged separately; a vertex at a normal x and an off-screen y still widens
        // the horizontal extent.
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

// Maps the extents of a standard mask onto columns: the smallest x lands on the left edge, the
// largest on the right, the rest linearly between them.
bool MaskDisplay::dsyMaskXXfrm(int16_t dx)
{
    const double width = snapXMax - snapXMin;
    // Written as negated comparisons so that NaN is refused as well as zero or negative values.
    if (!(width > 0.0) || !(snapHorzInEffect > 0.0) || !std::isfinite(width))
        return false;
    // Half the mask's width. Equal scales and a factor of 1 give 250 columns; twice the time per
    // division in effect gives 125.
    const double half = 500.0 * snapHorzScale * hFactor / snapHorzInEffect / 2.0;
    // Scaling is about the reference offset, not the screen centre: reference 149 with factor 2
    // puts the centre at 149 + 100 * 2 = 349.
    const double centre = refHorzOffset + (249.0 - refHorzOffset) * hFactor - dx;
    const double left = centre - half + hShift;
    const double right = centre + half + hShift;
    xScale = (right - left) / width;
    xOffset = left - snapXMin * xScale;
    return true;
}

// Fits the mask's height to 300 rows, 150 either side of the centre, when the scales agree. Here a
// is the row of the largest y and b that of the smallest.
bool MaskDisplay::dsyMaskYXfrm(int16_t dy)
{
    const double height = snapYMax - snapYMin;
    // A current scale of 0 is still to be taken from the waveform; the reference scale stands in,
    // so that the mask can be drawn.
    const double vu = vertScaleCur != 0.0 ? vertScaleCur : vertScaleRef;
    if (!(height > 0.0) || !(vu != 0.0) || !std::isfinite(height))
        return false;
    const double half = 150.0 * vertScaleRef * vFactor / vu;
    const double centre = refVertOffset + (199.0 - refVertOffset) * vFactor - dy;
    double a, b;
    // Inversion mirrors the rows about 199.5 and swaps the ends. A centre at 199 gives a 350 and b
    // 50, so yScale turns positive and larger values lie lower.
    if (polarity == MASKpolarityNegative) {
        a = (399.0 - centre) + half + vShift;
        b = (399.0 - centre) - half + vShift;
    } else {
        a = centre - half + vShift;
        b = centre + half + vShift;
    }
    yScale = -(b - a) / height;
    // Chosen so that the largest y lands on row a; the slope then brings the smallest to row b.
    yOffset = a - snapYMax * yScale;
    return true;
}

bool MaskDisplay::dsyUserMaskXXfrm(int16_t dx)
{
    if (!(snapHorzInEffect > 0.0) || hFactor == 0.0)
        return false;
    // A user mask keeps its own units: 50 columns a division, widened by the lock factor, with no
    // fitting to its extents.
    xScale = 50.0 / (snapHorzInEffect / hFactor);
    // The position is a fraction of the 500 columns, so 0.5 puts time zero at column 250.
    xOffset = maskHorzPosition * 500.0 + hShift - dx;
    return true;
}

bool MaskDisplay::dsyUserMaskYXfrm(int16_t dy)
{
    const double r = vertScaleCur != 0.0 ? vertScaleCur / vertScaleRef : 1.0;
    // The scale at which the mask was taken in is stretched by what has changed since. A lock
    // factor of 0 makes the result infinite, which is refused below.
    const double d = vertScaleCur == 0.0 ? vertScaleRef : userInitVertScale * r / vFactor;
    if (!(d != 0.0) || !std::isfinite(d))
        return false;
    if (polarity == MASKpolarityNegative) {
        // Inverted, rows grow with the value, and the base row 201 mirrors 199 about 200; the
        // displacement changes sign with it.
        yScale = 50.0 / d;
        yOffset = maskVertPosition * 50.0 + 201.0 + maskVertOffset * yScale + vShift + dy;
    } else {
        // At 0.5 a division this is -100, so a vertex 1.0 higher lies 100 rows further up.
        yScale = -50.0 / d;
        yOffset = 199.0 - maskVertPosition * 50.0 - maskVertOffset * yScale + vShift - dy;
    }
    return true;
}

// Computes the horizontal and the vertical mapping as a pair. The displacement moves the mask left
// by dx and, at positive polarity, up by dy.
bool MaskDisplay::dsyMaskXForm(int16_t dx, int16_t dy)
{
    // The horizontal half may succeed before the vertical one fails; restoring the saved values
    // avoids a mix of two transforms.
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
        // A scale of 0 is a state later code must expect: the margin rules test for it before
        // dividing.
        yScale = 0.0;
        yOffset = 0.0;
        bottomRow = 1;   // nothing of the mask in the main graticule
    } else {
        const int32_t height = dsyTxGetGrat(DSY_GRAT_MAIN).height;
        // The mapping is worked out for 400 rows. A 200-row graticule halves slope and offset
        // alike, which keeps the mask in the same place relative to the divisions.
        yScale *= height / 400.0;
        yOffset *= height / 400.0;
        bottomRow = static_cast<int16_t>(height);
    }
    return true;
}

// Closes a run of vertex blocks and makes it the current mask. The extents and scales are frozen
// here, so later settings do not rescale vertices that belong to the earlier ones.
void MaskDisplay::takeInNewMask()
{
    // A complete set of blocks without a vertex removes the mask; the templates are cleared here
    // because DrawMask draws nothing when there are no segments.
    if (blocksReceived == MASKS_MAX_NUM_MASKS && verticesReceived == 0) {
        segmentCount = 0;
        blocksReceived = 0;
        verticesReceived = 0;
        sDisplayTempl0 = 0;
        sDisplayTempl1 = 0;
        dsyDisClearTemplate(DSYCLI_WT0_WT1);
        dsyVAInTemplate = 1;
        runXMax = runYMax = -kBeyond;
        runXMin = runYMin = kBeyond;
        return;
    }
    // Counts filled segments. The margin rules then address them by index from 0, so they rely on
    // the filled ones coming first.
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
    // Back to inverted limits, so that the next run of blocks starts its extents afresh.
    runXMax = runYMax = -kBeyond;
    runXMin = runYMin = kBeyond;
    // A new mask starts without the factors and shifts that the lock gathered for the previous
    // one.
    dsyZeroLockXfrm();
    currentVertScale = maskVertScale;
    vertScaleRef = maskVertScale != 0.0f ? maskVertScale : 1.0;
    if (selection == MASKuser) {
        userInitVertScale = maskVertScale;
        MaskScalesUserInitHPos = maskHorzPosition;
        // Regions beyond the screen edge end at the screen edge in volts.
        if (snapYMin <= -kBeyond)
            snapYMin = (-4.0 - maskVertPosition) * maskVertScale + maskVertOffset;
        // The screen ends 4 divisions from its centre: at position 1, scale 0.5 and offset 0 the
        // upper limit becomes 1.5.
        if (snapYMax >= kBeyond)
            snapYMax = (4.0 - maskVertPosition) * maskVertScale + maskVertOffset;
    }
    lastGoodMargin = marginPercent;
    // The next locked draw takes the waveform's present scale and offset as the starting point
    // instead of comparing with the old mask's.
    lockCapture = true;
    // Stays -1 until the mask is drawn or given up, which lets a failed margin on a new mask be
    // told from one on a mask already shown.
    blocksReceived = -1;
    verticesReceived = 0;
}

// Redraws now, whatever the request flag says. Lines are generated before the template is touched,
// so when a margin does not fit, the mask drawn earlier stays.
void MaskDisplay::DrawMask()
{
    // Taken in before anything else, since the segment count, extents and scales used below come
    // from it.
    if (blocksReceived > 0) {
        takeInNewMask();
        if (segmentCount == 0 && editing == ON)
            vertexMarker.EraseVertex();
    }
    redraw = false;
    if (segmentCount > 0) {
        if (GenerateSegmentLines(0, 0)) {
            // The show flags drop first and the hardware is waited for after the clearing, so the
            // new lines go into an idle, empty template.
            sDisplayTempl0 = 0;
            sDisplayTempl1 = 0;
            dsyDisClearTemplate(DSYCLI_WT0_WT1);
            dsyWaitForHW();
            unsigned char maskDrawn = 0, selectedDrawn = 0;
            DrawMaskLines(maskDrawn, selectedDrawn);
            dsyVAInTemplate = 1;
            // The template is filled even with the display off; the flags alone keep it from being
            // shown.
            if (display == ON) {
                sDisplayTempl0 = maskDrawn;
                sDisplayTempl1 = selectedDrawn;
            }
            if (blocksReceived < 0)
                blocksReceived = 0;
            lastGoodMargin = marginPercent;
            marginStart = false;
        } else if (unscalable) {
            // The previous transform is kept, but the mask in it is not this one.
            sDisplayTempl0 = 0;
            sDisplayTempl1 = 0;
            dsyDisClearTemplate(DSYCLI_WT0_WT1);
            dsyVAInTemplate = 1;
            for (auto& segment : lines)
                for (segmentLine& l : segment)
                    l = {-1, -1};
        } else if (blocksReceived < 0 || marginStart) {
            // Not even the smallest margin fits: the database goes back to none.
            blocksReceived = 0;
            // Sends the value to the database; the margin stored in this object is not changed
            // here.
            sendMarginUp(0.0f);
            lastGoodMargin = 0.0f;
            marginStart = false;
        } else if (blocksReceived == 0) {
            // A margin changed on a mask already drawn goes back to the last one that was drawn;
            // the lines on the screen still match it.
            sendMarginUp(lastGoodMargin);
        }
    }
    // Told whether or not lines were generated, so that the counter does not go on with a mask
    // that has changed.
    dsyMaskCountSetNewMask();
    if (highlightHits == OFF)
        dsyMaskCountHighlightHitsOff();
    else if (editing == OFF)
        dsyMaskCountHighlightHitsOn();
    // Marks found against the earlier outline would mislead over the new one.
    dsyClearMaskHitDisplay();
}

// Several settings and vertex blocks can arrive before this call; the flag folds them into one
// drawing.
void MaskDisplay::DrawRequestedMask()
{
    if (redraw)
        DrawMask();
}

void MaskDisplay::sendMarginUp(float percent)
{
    // Without a queue the value is dropped, with nothing kept for a later attempt.
    MapperUpDataSender* sender = UpMapperQueues[UPQ_IMMEDIATE];
    if (sender == nullptr)
        return;
    // The lock covers the value and the end of transaction, so that another sender's data does not
    // fall between them.
    sender->lock(1);
    sender->sendFloat(mask_marginPercentage, percent);
    sender->sendEot();
    sender->unlock(1);
}

// Does the work common to drawing and autofit. The transform must come first, because the margins
// use its scales, and the lines last, because they need the moved vertices.
bool MaskDisplay::GenerateSegmentLines(int16_t dx, int16_t dy)
{
    vertScaleRef = maskVertScale != 0.0f ? maskVertScale : 1.0;
    // Takes the current scale, 1.0 without a mask scale.
    unscalable = !dsyMaskXForm(dx, dy);
    // The flag tells DrawMask why this returned false: a transform that cannot be built empties
    // the mask, while a margin that does not fit keeps the earlier lines.
    if (unscalable)
        return false;
    const bool ok = findGoodMargin();
    if (ok)
        for (int32_t s = 0; s < MASKS_MAX_NUM_MASKS; ++s) {
            // Fewer than three vertices enclose nothing.
            if (info[s].count > 2) {
                MaskTrapzGen(s, lines[s]);
            } else {
                // No area: none of an earlier mask's columns stay drawn or tested.
                for (segmentLine& l : lines[s])
                    l = {-1, -1};
            }
        }
    return ok;
}

bool MaskDisplay::findGoodMargin()
{
    // A requested margin that fits is used as it is, and nothing is sent up.
    if (CalculateMargins())
        return true;
    const float requested = marginPercent;
    // Works in tenths of a percent, rounded to the nearest: 2.5 becomes 25.
    int32_t failing = static_cast<int32_t>(std::floor(10.0 * requested + 0.5));
    int32_t passing = -1;   // -0.1 % is taken to fit
    do {
        const int32_t mid = (failing + passing) / 2;
        marginPercent = static_cast<float>(mid) / 10.0f;
        if (CalculateMargins()) {
            if (passing - failing == 1) {
                sendMarginUp(marginPercent);
                lastGoodMargin = marginPercent;
                return true;
            }
            passing = mid;
        } else {
            failing = mid;
        }
    } while (failing < passing);
    // The requested percentage is put back, so that a failure leaves the stored setting as it was
    // received.
    marginPercent = requested;
    return false;
}

void MaskDisplay::CopyMaskPntsToTemp()
{
    // Each attempt starts again from the received vertices; otherwise the margins of successive
    // attempts and redraws would add up.
    std::memcpy(working, received, sizeof working);
}

// Picks the rule for the mask's layout. The standard masks listed have their own; others go by
// segment count, two or three. A layout without a rule keeps its vertices and counts as fitting.
bool MaskDisplay::CalculateMargins()
{
    CopyMaskPntsToTemp();
    // The copy above has already put the vertices back, so switching the margin off needs no
    // further step.
    if (marginMode != ON)
        return true;
    if (selection == MASKuser) {
        if (segmentCount == 2)
            return CalculatePulseMargins();
        if (segmentCount == 3)
            return CalculateEyeMargins();
        return true;
    }
    switch (stanMaskIdtoEnum(selection)) {
    case 23: case 24: case 27: case 28:
        return Calculate4EyeMargins();
    case 25:
        return CalculateSTS1Margins();
    case 61: case 62:
        return CalculateE100Margins();
    default:
        break;
    }
    if (segmentCount == 2)
        return CalculatePulseMargins();
    if (segmentCount == 3)
        return CalculateEyeMargins();
    return true;
}

bool MaskDisplay::CalculatePulseMargins()
{
    // Avoids the division below while the mask is hidden by a full-size zoom window.
    if (yScale == 0.0)
        return true;
    const double p = marginPercent / 100.0;
    // A percentage of the graticule height in vertical units: 10 percent of 400 rows at -100 rows
    // per unit is -0.4, so segment 0 moves down by 0.4 and segment 1 up by 0.4.
    double d = p * vFactor * (bottomRow - topRow) / yScale;
    // Inversion also turned the sign of yScale; negating cancels that, so the segments move the
    // same way in vertical units.
    if (polarity == MASKpolarityNegative)
        d = -d;
    for (int32_t s = 0; s < segmentCount && s < MASKS_MAX_NUM_MASKS; ++s) {
        for (int32_t v = 0; v < info[s].count; ++v)
            working[s][v].y += d;
        d = -d;
    }
    return true;
}

// The first segment lies above the opening, so a positive amount lowers it; the last segment is
// raised in the matching function below.
void MaskDisplay::adjust1stSegYForEyes(double d)
{
    for (int32_t v = 0; v < info[0].count; ++v)
        working[0][v].y -= d;
}

void MaskDisplay::adjustLastSegYForEyes(unsigned short s, double d)
{
    if (s >= MASKS_MAX_NUM_MASKS)
        return;
    for (int32_t v = 0; v < info[s].count; ++v)
        working[s][v].y += d;
}

// Grows a middle segment away from its centre: vertices above move up, those below move down. It
// fails when a vertex would reach or cross the centre, which takes a negative amount. Vertices
// moved before the failure are put back by the next attempt's copy.
bool MaskDisplay::adjustSegYForEyes(unsigned short s, double up, double down)
{
    if (s >= MASKS_MAX_NUM_MASKS)
        return true;
    const double centre = (info[s].yMin + info[s].yMax) / 2.0;
    // Two rows in vertical units, 0.02 at 100 rows per unit. Vertices this close to the centre are
    // the side tips and stay at their height.
    const double band = yScale != 0.0 ? 2.0 / std::fabs(yScale) : 0.0;
    for (int32_t v = 0; v < info[s].count; ++v) {
        double& y = working[s][v].y;
        if (y > centre + band) {
            if (y + up <= centre)
                return false;
            y += up;
        }
        if (y < centre - band) {
            if (y - down >= centre)
                return false;
            y -= down;
        }
    }
    return true;
}

// The horizontal counterpart: it widens the segment about its centre, leaves vertices within two
// columns of the centre alone and fails when one would cross over.
bool MaskDisplay::adjustSegXForEyes(unsigned short s, double left, double right)
{
    if (s >= MASKS_MAX_NUM_MASKS)
        return true;
    const double centre = (info[s].xMin + info[s].xMax) / 2.0;
    const double band = xScale != 0.0 ? 2.0 / std::fabs(xScale) : 0.0;
    for (int32_t v = 0; v < info[s].count; ++v) {
        double& x = working[s][v].x;
        if (x < centre - band) {
            if (x - left >= centre)
                return false;
            x -= left;
        }
        if (x > centre + band) {
            if (x + right <= centre)
                return false;
            x += right;
        }
    }
    return true;
}

// Differs from the general version in two ways: a vertex that would cross the centre stays where
// it is instead of failing, and the first vertex near the centre ends the walk, leaving the later
// ones unmoved. The result is therefore true throughout.
bool MaskDisplay::adjustSegXForSTS1Eyes(unsigned short s, double left, double right)
{
    if (s >= MASKS_MAX_NUM_MASKS)
        return true;
    const double centre = (info[s].xMin + info[s].xMax) / 2.0;
    const double band = xScale != 0.0 ? 2.0 / std::fabs(xScale) : 0.0;
    for (int32_t v = 0; v < info[s].count; ++v) {
        double& x = working[s][v].x;
        if (x >= centre - band && x <= centre + band)
            break;
        if (x < centre - band && x - left < centre)
            x -= left;
        if (x > centre + band && x + right > centre)
            x += right;
    }
    return true;
}

// The distance from the bottom of a to the top of b, taken from the received extents, so margins
// already applied do not change it.
double MaskDisplay::findVerticalOpening(unsigned short a, unsigned short b) const
{
    if (a >= MASKS_MAX_NUM_MASKS || b >= MASKS_MAX_NUM_MASKS)
        return 0.0;
    return std::fabs(info[b].yMax - info[a].yMin);
}

double MaskDisplay::findHorizontalOpening(unsigned short a, unsigned short b) const
{
    if (a >= MASKS_MAX_NUM_MASKS || b >= MASKS_MAX_NUM_MASKS)
        return 0.0;
    // Measured between the two right edges, not across a gap.
    return std::fabs(info[a].xMax - info[b].xMax);
}

// Measures the gap column by column, for outlines whose extremes do not face each other. It works
// on the vertices as moved so far, so the moment of the call within a margin rule affects the
// result.
double MaskDisplay::CalculateMinSegVerticalGap(unsigned short a, unsigned short b)
{
    if (a >= MASKS_MAX_NUM_MASKS || b >= MASKS_MAX_NUM_MASKS || yScale == 0.0)
        return 0.0;
    // Static to keep two full-width arrays off the stack; their contents are overwritten at each
    // call.
    static segmentLine first[kMaskColumns], second[kMaskColumns];
    MaskTrapzGen(a, first);
    MaskTrapzGen(b, second);
    // Where the segments share no column, the full 400 rows stand as the gap.
    int32_t gap = 400;
    for (int32_t c = 0; c < kMaskColumns; ++c)
        if (first[c].top != -1 && second[c].top != -1)
            gap = std::min(gap, std::abs(first[c].bottom - second[c].top));
    // Back from rows to vertical units: 20 rows at 100 rows per unit are 0.2.
    return std::fabs(gap / yScale);
}

bool MaskDisplay::CalculateEyeMargins()
{
    const double p = marginPercent / 100.0;
    // Both sides of the opening move, so each takes half: at 10 percent an opening of 1.0 loses
    // 0.05 from above and 0.05 from below.
    const double a = p * findVerticalOpening(0, 1) / 2.0;
    const double c = p * findVerticalOpening(1, 2) / 2.0;
    adjust1stSegYForEyes(a);
    if (!adjustSegYForEyes(1, a, c))
        return false;
    // Not halved, since the outer segments do not move sideways and the middle one takes the whole
    // amount.
    if (!adjustSegXForEyes(1, p * findHorizontalOpening(0, 1), p * findHorizontalOpening(1, 2)))
        return false;
    adjustLastSegYForEyes(2, c);
    return true;
}

// The rule for two segments side by side between an upper and a lower one.
bool MaskDisplay::Calculate4EyeMargins()
{
    const double p = marginPercent / 100.0;
    const double a = p * findVerticalOpening(0, 1) / 2.0;
    adjust1stSegYForEyes(a);
    const double b = p * findVerticalOpening(1, 3) / 2.0;
    if (!adjustSegYForEyes(1, a, b) || !adjustSegYForEyes(2, a, b))
        return false;
    // The gap between the two middle segments is shared, so each takes half; their outer sides
    // take a full percentage of the distance to the edge of segment 0.
    const double m = p * std::fabs(info[1].xMax - info[2].xMin) / 2.0;
    if (!adjustSegXForEyes(1, p * std::fabs(info[0].xMin - info[1].xMin), m))
        return false;
    if (!adjustSegXForEyes(2, m, p * std::fabs(info[0].xMax - info[2].xMax)))
        return false;
    adjustLastSegYForEyes(3, b);
    return true;
}

bool MaskDisplay::CalculateSTS1Margins()
{
    const double p = marginPercent / 100.0;
    // Measured before segment 0 moves, as the gap is read from the working vertices.
    const double a = p * CalculateMinSegVerticalGap(0, 1) / 2.0;
    adjust1stSegYForEyes(a);
    const double c = p * findVerticalOpening(1, 2) / 2.0;
    if (!adjustSegYForEyes(1, a, c))
        return false;
    const double r = p * std::fabs(info[0].xMin - info[1].xMin);
    const double t = p * std::fabs(info[0].xMax - info[1].xMax);
    adjustSegXForSTS1Eyes(1, r, t);
    // Must come before segments 2 and 3 move, for the same reason.
    const double g = CalculateMinSegVerticalGap(2, 3);
    adjustSegXForSTS1Eyes(2, r, t);
    const double u = p * g / 2.0;
    if (!adjustSegYForEyes(2, c, u))
        return false;
    adjustLastSegYForEyes(3, u);
    return true;
}

// The rule for ten segments. An amount computed for an opening goes to the segments on both sides
// of it, halved where both move, so neighbours must be given the same value.
bool MaskDisplay::CalculateE100Margins()
{
    const double p = marginPercent / 100.0;
    const double a = p * findVerticalOpening(0, 1) * 0.5;
    adjust1stSegYForEyes(a);
    const double b = p * findVerticalOpening(1, 3) * 0.5;
    if (!adjustSegYForEyes(1, a, b) || !adjustSegYForEyes(2, a, b))
        return false;
    // Segment 5 lies over segment 6: this amount is the lower one for 5 and the upper one for 6.
    const double c = p * findVerticalOpening(5, 6) * 0.5;
    if (!adjustSegYForEyes(5, a, c) || !adjustSegYForEyes(6, c, b))
        return false;
    const double h1 = p * std::fabs(info[0].xMin - info[1].xMin);
    const double h2 = p * std::fabs(info[2].xMin - info[1].xMax) * 0.5;
    if (!adjustSegXForEyes(1, h1, h2) || !adjustSegXForEyes(3, h1, h2))
        return false;
    // The four inner segments have neighbours on both sides and use the shared half gap for left
    // and right.
    for (unsigned short s : {5, 6, 7, 8})
        if (!adjustSegXForEyes(s, h2, h2))
            return false;
    const double d = p * findVerticalOpening(3, 9) * 0.5;
    if (!adjustSegYForEyes(3, b, d) || !adjustSegYForEyes(4, b, d))
        return false;
    const double e = p * findVerticalOpening(7, 8) * 0.5;
    if (!adjustSegYForEyes(7, b, e) || !adjustSegYForEyes(8, e, d))
        return false;
    // Unhalved, because it is measured towards the outer edge, where no other segment moves in
    // return.
    const double f = p * findHorizontalOpening(0, 2);
    if (!adjustSegXForEyes(2, h2, f) || !adjustSegXForEyes(4, h2, f))
        return false;
    adjustLastSegYForEyes(9, d);
    return true;
}

// Walks the forward and the backward chain from the left side to the right and cuts the outline at
// each vertex, giving trapezoids with vertical sides. Each one is turned into columns at once. The
// outline must be simple enough for one upper and one lower edge per column.
void MaskDisplay::MaskTrapzGen(int segment, segmentLine* out)
{
    // Comes before the early return, so an empty segment leaves no columns of an earlier mask.
    for (int32_t c = 0; c < kMaskColumns; ++c)
        out[c] = {-1, -1};
    if (segment < 0 || segment >= MASKS_MAX_NUM_MASKS || info[segment].count <= 0)
        return;
    const segInfoStruct& s = info[segment];
    const pntStruct* v = working[segment];
    const int32_t n = s.count;
    // The vertex list is closed: going back from 0 leads to the last vertex, going forward from
    // the last leads to 0.
    auto prev = [n](int32_t i) { return i == 0 ? n - 1 : i - 1; };
    auto next = [n](int32_t i) { return i == n - 1 ? 0 : i + 1; };
    trapCnt = 0;
    int32_t b = s.backStart, a = s.fwdStart;
    int32_t bn = prev(b), an = next(a);
    trapzStruct t{};
    t.x1 = v[a].x;
    t.fwdY1 = v[a].y;
    t.backY1 = v[b].y;
    // A vertical edge has no slope; 0 avoids the division.
    auto slope = [](const pntStruct& p, const pntStruct& q) { return q.x != p.x ? (q.y - p.y) / (q.x - p.x) : 0.0; };
    // Each step passes a vertex of one chain; a list not walkable as two chains stops.
    for (int32_t guard = 0; !(bn == s.backEnd && an == s.fwdEnd) && guard < 2 * n; ++guard) {
        const double xa = v[an].x, xb = v[bn].x;
        // The nearer next vertex ends the trapezoid and the other edge is interpolated there: an
        // edge from (0,0) to (4,8) cut at x 1 has y 2.
        if (xa < xb) {
            t.x2 = xa;
            t.fwdY2 = v[an].y;
            t.backY2 = t.backY1 + (t.x2 - t.x1) * slope(v[b], v[bn]);
            a = an;
            // A chain that has arrived waits at its end vertex while the other catches up.
            if (an != s.fwdEnd)
                an = next(an);
        } else if (xb < xa) {
            t.x2 = xb;
            t.backY2 = v[bn].y;
            t.fwdY2 = t.fwdY1 + (t.x2 - t.x1) * slope(v[a], v[an]);
            b = bn;
            if (bn != s.backEnd)
                bn = prev(bn);
        } else {
            t.x2 = xa;
            t.fwdY2 = v[an].y;
            t.backY2 = v[bn].y;
            a = an;
            b = bn;
            if (an != s.fwdEnd)
                an = next(an);
            if (bn != s.backEnd)
                bn = prev(bn);
        }
        // Saved before drawing, because drawing replaces the latest range with its own.
        lineT2x1 = lineT1x1;
        lineT2x2 = lineT1x2;
        MaskTrapzDraw(static_cast<unsigned short>(segment), &t, out);
        ++trapCnt;
        // The end of one trapezoid is the start of the next, so the outline has no gaps.
        t.x1 = t.x2;
        t.fwdY1 = t.fwdY2;
        t.backY1 = t.backY2;
    }
    // The piece up to the right side remains, as the loop stops when both chains point at their
    // end vertices. A triangle without another vertex between is drawn entirely here.
    t.x2 = v[an].x;
    t.fwdY2 = v[an].y;
    t.backY2 = v[bn].y;
    lineT2x1 = lineT1x1;
    lineT2x2 = lineT1x2;
    MaskTrapzDraw(static_cast<unsigned short>(segment), &t, out);
    ++trapCnt;
}

// Fills the columns of one trapezoid by stepping both edges in 16.16 fixed point, after cutting
// off what lies outside the screen.
void MaskDisplay::MaskTrapzDraw(unsigned short, const trapzStruct* t, segmentLine* out)
{
    double c1 = t->x1 * xScale + xOffset + 0.5;
    double c2 = t->x2 * xScale + xOffset + 0.5;
    auto rowOf = [this](double y) {
        const double r = y * yScale + yOffset + 0.5;
        // Rows are limited to the 16-bit range, since off-screen markers give values far beyond
        // it.
        return std::fmax(-32768.0, std::fmin(32767.0, std::trunc(r)));
    };
    double f1 = rowOf(t->fwdY1), b1 = rowOf(t->backY1);
    double f2 = rowOf(t->fwdY2), b2 = rowOf(t->backY2);
    const double lo = std::fmin(c1, c2), hi = std::fmax(c1, c2);
    // Drops pieces wholly to one side. Clamping them instead would pile them up on the edge
    // column.
    if (hi < 0.0 || lo > kMaskColumns - 1.0 || !std::isfinite(lo) || !std::isfinite(hi))
        return;
    // An end beyond the screen moves to its edge along the two edges.
    auto clipEnd = [&](double& c, double& f, double& b, double edge) {
        const double span = c2 - c1;
        // Interpolates from the unclipped ends, so that clipping one end does not disturb the
        // other: from column -100 to 100, the edge at 0 lies halfway.
        const double k = span != 0.0 ? (edge - c1) / span : 0.0;
        f = f1 + (f2 - f1) * k;
        b = b1 + (b2 - b1) * k;
        c = edge;
    };
    double nc1 = c1, nf1 = f1, nb1 = b1, nc2 = c2, nf2 = f2, nb2 = b2;
    if (c1 < 0.0)
        clipEnd(nc1, nf1, nb1, 0.0);
    else if (c1 > kMaskColumns - 1.0)
        clipEnd(nc1, nf1, nb1, kMaskColumns - 1.0);
    if (c2 < 0.0)
        clipEnd(nc2, nf2, nb2, 0.0);
    else if (c2 > kMaskColumns - 1.0)
        clipEnd(nc2, nf2, nb2, kMaskColumns - 1.0);
    const int32_t first = std::clamp(static_cast<int32_t>(nc1), 0, kMaskColumns - 1);
    const int32_t last = std::clamp(static_cast<int32_t>(nc2), 0, kMaskColumns - 1);
    // The ends may come in either order; stepping backward keeps each edge with its own rows.
    const int32_t step = last >= first ? 1 : -1;
    const int32_t steps = std::abs(last - first);
    auto fixed = [](double r) {
        return static_cast<int64_t>(std::fmax(-32768.0, std::fmin(32767.0, std::trunc(r)))) * 65536;
    };
    int64_t fwd = fixed(nf1), back = fixed(nb1);
    if (steps == 0) {
        // One column (a vertical edge): it spans both ends of its edges.
        fwd = fixed(std::fmin(std::fmin(nf1, nf2), std::fmin(nb1, nb2)));
        back = fixed(std::fmax(std::fmax(nf1, nf2), std::fmax(nb1, nb2)));
    }
    // Rows 100 to 200 over 50 columns step by 2.0, which is 131072 in fixed point.
    const int64_t fwdInc = steps != 0 ? (fixed(nf2) - fwd) / steps : 0;
    const int64_t backInc = steps != 0 ? (fixed(nb2) - back) / steps : 0;
    for (int32_t col = first;; col += step) {
        // Adding half a unit before the shift rounds to the nearest row.
        const int32_t rf = static_cast<int32_t>((fwd + 32768) >> 16);
        const int32_t rb = static_cast<int32_t>((back + 32768) >> 16);
        int32_t top = std::min(rf, rb);
        // Both edge rows belong to the mask, hence the extra one.
        int32_t count = std::max(rf, rb) - top + 1;
        if (top < topRow) {
            // The rows cut off above are taken from the length too, so the lower end stays in
            // place. The result may be zero or less, which the test below drops.
            count -= topRow - top;
            top = topRow;
        }
        if (top + count > bottomRow)
            count = bottomRow - top;
        if (count > 0) {
            // After a vertical edge that filled a single column, the next trapezoid starts in that
            // same column with a shorter span. Skipping it keeps the full height. The trapezoid
            // count guards against ranges left by an earlier segment.
            const bool afterOneColumn = trapCnt >= 1 && lineT1x1 == lineT1x2 && lineT1x2 == lineT2x1 &&
                                        lineT2x1 == lineT2x2;
            if (!(afterOneColumn && col != last))
                saveSegmentLine(col, top, count, out);
            // Set after the test above, so the skip applies to the first column alone.
            lineT1x1 = first;
            lineT1x2 = last;
        }
        if (col == last)
            break;
        fwd += fwdInc;
        back += backInc;
    }
}

// Stores a span whose bottom row is exclusive; a later trapezoid's span for the same column
// replaces the earlier one.
void MaskDisplay::saveSegmentLine(int column, int top, int count, segmentLine* out) const
{
    if (column < 0 || column >= kMaskColumns)
        return;
    const int32_t t = std::max(top, 0);
    const int32_t bottom = std::min(top + count, static_cast<int32_t>(bottomRow));
    out[column].top = static_cast<int16_t>(t);
    out[column].bottom = static_cast<int16_t>(bottom);
}

void MaskDisplay::DrawMaskLines(unsigned char& maskDrawn, unsigned char& selectedDrawn)
{
    // The two flags are kept apart because the selected segment is drawn in its own colour and
    // shown through the other template.
    maskDrawn = 0;
    selectedDrawn = 0;
    for (int32_t s = 0; s < MASKS_MAX_NUM_MASKS; ++s) {
        if (info[s].count <= 0)
            continue;
        uint16_t color = kMaskSegmentColor;
        // The selected segment is numbered from 1.
        if (editing == ON && s + 1 == selectedSegment) {
            color = kMaskSelectedColor;
            selectedDrawn = 1;
        } else {
            maskDrawn = 1;
        }
        for (int32_t c = 0; c < kMaskColumns; ++c) {
            const segmentLine& l = lines[s][c];
            if (l.top == -1)
                continue;
            // Template row r is plane row 405 - r, counted up as the trace
            // engine's rows are. The trace engine puts the level of segment row
            // g on plane row g + 1 (0 V of row 199 on the graticule's centre
            // line, plane row 200), where the hit count also finds it, so row g
            // is template row 404 - g. Its 400 rows stop at segment row 5.
            const int32_t top = std::max<int32_t>(l.top, kTemplatePlaneBottom - 1 - MAX_DISPLAY_LINE);
            // A span wholly above the template's last row has nothing left to draw.
            if (l.bottom <= top)
                continue;
            // The vertical order is reversed, so the exclusive bottom gives the start: rows 100 to
            // 109 begin at 405 - 110 = 295 and are 10 long.
            dsyTmplDrawVLine(color, static_cast<uint16_t>(c), static_cast<uint16_t>(kTemplatePlaneBottom - l.bottom),
                             static_cast<uint16_t>(l.bottom - top));
            // Paces the writes; each drawn column adds at least this delay.
            wasteMicroseconds(10);
        }
    }
}

void MaskDisplay::DrawSelectedVertex()
{
    const int32_t s = selectedSegment, v = selectedVertex;
    // Both selections count from 1, so 0 fails the test and erases the marker. The position comes
    // from the working vertices, which places the marker on the outline with its margin.
    if (display == ON && editing == ON && s >= 1 && s <= MASKS_MAX_NUM_MASKS && v >= 1 && v <= info[s - 1].count)
        vertexMarker.DrawVertex(working[s - 1][v - 1].x, working[s - 1][v - 1].y, *this);
    else
        vertexMarker.EraseVertex();
}

bool MaskDisplay::DetectLineOverlap(segmentLine p, segmentLine q)
{
    if (p.top == -1 || q.top == -1)
        return false;
    // Bottom rows are exclusive, so spans 10 to 20 and 20 to 30 touch without overlapping.
    return p.top < q.bottom && q.top < p.bottom;
}

// Compares the spans of the two segments column by column, so edges that cross between vertices
// are found as well. It regenerates both, which overwrites the shared trapezoid state.
bool MaskDisplay::DetectSegOverlap(unsigned short a, unsigned short b)
{
    static segmentLine first[kMaskColumns], second[kMaskColumns];
    MaskTrapzGen(a, first);
    MaskTrapzGen(b, second);
    for (int32_t c = 0; c < kMaskColumns; ++c)
        if (DetectLineOverlap(first[c], second[c]) || DetectLineOverlap(second[c], first[c]))
            return true;
    return false;
}

MaskVertex::MaskVertex(const uint16_t* bitmap, uint8_t color, Point hotspot, Point extent)
{
    ulHandle = dsyGlyphMgrCreateHandle();
    glyph.g.usType = DSY_GL_BLT_SIMPLE;
    // Starts hidden; nothing is sent to the glyph manager until a vertex is drawn.
    glyph.g.state = DSY_GL_OFF;
    glyph.g.hotX = hotspot.x;
    glyph.g.hotY = hotspot.y;
    glyph.g.offX = 24;
    glyph.g.offY = 42;
    glyph.g.clip = &DsySglGrClipRect;
    glyph.g.fg = color;
    glyph.g.bg = 14;
    glyph.g.upmapKind = 0;
    glyph.bits = bitmap;
    glyph.width = extent.x;
    glyph.height = extent.y;
    glyph.background = 0;
    glyph.device = 15;
    glyph.rule = 6;
}

MaskVertex::~MaskVertex()
{
    // The handle may be missing if its creation failed.
    if (ulHandle != nullptr)
        dsyGlyphMgrDeleteHandle(ulHandle);
}

void MaskVertex::DrawVertex(double x, double y, const MaskDisplay& display)
{
    if (ulHandle == nullptr)
        __assert("Assertion failed: ulHandle, file ../src/MaskDisplay, line 2321");
    const MaskDisplay::Transform t = display.Xform();
    glyph.g.state = DSY_GL_ON;
    // With fewer than 400 rows the mask is in the upper of two graticules, and the marker is
    // clipped to that one.
    glyph.g.clip = display.BottomRow() == 400 ? &DsySglGrClipRect : &DsyDualGrUpClipRect;
    const double column = std::trunc(x * t.xScale + t.xOffset + 0.5);
    // Mask row g appears on plane row g + 1, so the marker moves down by one to sit on the
    // outline.
    const double row = std::trunc(y * t.yScale + t.yOffset + 0.5) + 1.0;
    // A vertex off the screen is marked at the nearest edge instead of vanishing.
    glyph.g.x = static_cast<int32_t>(std::fmax(0.0, std::fmin(kMaskColumns - 1.0, column)));
    glyph.g.y = static_cast<int32_t>(std::fmax(display.TopRow(), std::fmin(display.BottomRow(), row)));
    dsyGlyphMgrUpdate(ulHandle, &glyph.g);
}

void MaskVertex::EraseVertex()
{
    if (ulHandle == nullptr)
        __assert("Assertion failed: ulHandle, file ../src/MaskDisplay, line 2343");
    // Erasing a hidden marker sends no update, so callers may do it freely.
    if (glyph.g.state == DSY_GL_ON) {
        glyph.g.state = DSY_GL_OFF;
        dsyGlyphMgrUpdate(ulHandle, &glyph.g);
    }
}

// Called with the waveform in use, this keeps a locked mask on it. One case applies per call, in
// this order: adopting a vertical scale, capturing a starting point, finishing an autoset,
// following a change.
void MaskDisplay::DrawLockedMask(const WfmFacade* wfm, const DsyTraceSetup* trace, int16_t* ignoreOffsetCount)
{
    if (wfm == nullptr)
        return;
    // A mask scale changed by the settings left the current one at 0; the waveform supplies it
    // here, and the mask is redrawn with it.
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
            // The first draw after a new mask just records the waveform, so no change is seen
            // until the next call.
            lockCapture = false;
        } else if (dsyMaskAutosetCount > 0) {
            MaskAutosetRedraw(wfm, trace);
        } else if (LockParamChange(wfm, trace, ignoreOffsetCount != nullptr ? *ignoreOffsetCount : 0)) {
            MaskLockRedraw(wfm, trace);
        }
        // Recorded even when the lock is off, so that switching it on later does not replay older
        // changes.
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
    // A change of scale is followed even while offsets are ignored, as autofit's move changes
    // offsets alone.
    if (dsyUnZoomedHorzScale(wfm) != lastHorzScale || dsyUnZoomedVertScale(wfm, trace) != lastVertScale)
        return true;
    if (ignoreOffsets != 0)
        return false;
    return dsyUnZoomedHorzOffset(wfm) != lastHorzOffset || dsyUnZoomedVertOffset(wfm, trace) != lastVertOffset;
}

// Accumulates the change since the last draw into a factor and a shift, then redraws with them.
// The last values are updated by the caller afterwards, so they must still be the old ones here.
void MaskDisplay::MaskLockRedraw(const WfmFacade* wfm, const DsyTraceSetup* trace)
{
    const double horzScale = dsyUnZoomedHorzScale(wfm);
    const double horzOffset = dsyUnZoomedHorzOffset(wfm);
    // The first change after the lock is switched on starts from the waveform's present place,
    // dropping shifts from an earlier lock.
    if (lockStart) {
        hShift = 0.0;
        refHorzOffset = horzOffset;
        vShift = 0.0;
        const double view = vertUserViewScale(wfm, trace);
        const double reference = isPixmap(trace) ? wfm->getHorizontalReference(1, 0) : wfm->getHorizontalReference(0, 0);
        // Converts the reference into rows at 50 a division and takes it off; a zero view scale
        // leaves it out.
        refVertOffset = dsyUnZoomedVertOffset(wfm, trace) - (view != 0.0 ? 50.0 * reference / view : 0.0);
        lockStart = false;
    }
    if (horzScale != 0.0)
        hFactor *= lastHorzScale / horzScale;
    // Offsets are compared only at an unchanged scale; in columns of different duration their
    // difference means nothing.
    if (horzScale == lastHorzScale)
        hShift += horzOffset - lastHorzOffset;
    dsyUpdateLockVXfrm(wfm, trace);
    DrawMask();
}

void MaskDisplay::MaskAutosetRedraw(const WfmFacade* wfm, const DsyTraceSetup* trace)
{
    // Draws before the countdown ends are passed over, while the caller goes on recording the
    // waveform's values.
    if (--dsyMaskAutosetCount != 0)
        return;
    const auto* status = static_cast<const DsyAutosetRecord*>(dsyWorkingRecord(DSY_AUTOSET_ITEM));
    if (status != nullptr) {
        // Each part of the lock is reset only if the autoset reports having set that control; the
        // others keep what they had.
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
    // Redraws even without a status record, with the lock factors then unchanged.
    DrawMask();
}

// The vertical half of the capture: the present waveform becomes the reference, with no stretch
// and no shift.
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
    // A polarity change turns the gathered shift over once. The offset change of that draw is not
    // added, which keeps it from being taken in the wrong direction.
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

// Back to the mask's own place and size; the reference offsets stay, but have no effect at a
// factor of 1.
void MaskDisplay::dsyZeroLockXfrm()
{
    dsyZeroLockHXfrm();
    dsyZeroLockVXfrm();
}

int32_t MaskDisplay::SegmentVertexCount(unsigned short usSegId) const
{
    // An index out of range is an assertion here, while the accessors below answer with null.
    SYS_ASSERT(usSegId < MASKS_MAX_NUM_MASKS);
    return info[usSegId].count;
}

segmentLine* MaskDisplay::SegmentLines(unsigned short segment, unsigned short column)
{
    if (segment >= MASKS_MAX_NUM_MASKS || column >= kMaskColumns)
        return nullptr;
    // Points to the first requested column within the object, so a caller can step on through the
    // rest of that segment.
    return &lines[segment][column];
}

segInfoStruct* MaskDisplay::GetMaskSegment(unsigned short segment)
{
    return segment < MASKS_MAX_NUM_MASKS ? &info[segment] : nullptr;
}

// The vertices without margin, unlike the list in the segment information.
const pntStruct* MaskDisplay::ReceivedVertices(unsigned short segment) const
{
    return segment < MASKS_MAX_NUM_MASKS ? received[segment] : nullptr;
}

bool MaskDisplay::InitializeAutofit()
{
    // Reads the flag without clearing it; the caller reports completion separately.
    return autofitStart;
}

// ---- C entry points ----

MaskDisplay* GetMaskDisplay() { return new (std::nothrow) MaskDisplay; }

int32_t DeleteMaskDisplay(MaskDisplay* mask)
{
    // The caller's pointer, and ptrMask if it names this object, are not reset here.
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

void dsyDrawMaskSelectedVertex(MaskDisplay* mask)
{
    if (mask != nullptr)
        mask->DrawSelectedVertex();
}

// Displaces the generated lines but not the drawn mask, so a caller must finish with 0, 0. False
// means no mask, or one whose transform or margin failed.
bool dsyWiggleMask(MaskDisplay* mask, int16_t dx, int16_t dy)
{
    return mask != nullptr && mask->GenerateSegmentLines(dx, dy);
}

void dsyRequestMaskRedraw(MaskDisplay* mask)
{
    if (mask != nullptr)
        mask->RequestMaskRedraw();
}

float dsyMarginPercent(MaskDisplay* mask)
{
    // NaN stands for no mask and fails ordered comparisons, so a range test such as greater than 0
    // rejects it.
    return mask != nullptr ? mask->MarginPercent() : std::numeric_limits<float>::quiet_NaN();
}
// The integer getters answer -1 without a mask, which matches none of the setting values used
// here.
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
    // Seconds or other units per column, at 50 columns a division.
    return wfm->getImplicitDimensionUserViewScale(0, 0) / 50.0;
}

double dsyUnZoomedHorzOffset(const WfmFacade* wfm)
{
    const double scale = dsyUnZoomedHorzScale(wfm);
    const double column = scale != 0.0
                              ? (wfm->getImplicitDimensionUserViewOffset(0, 0) + wfm->getTriggerDelay(0, 0)) / scale
                              : 0.0;
    // The focus point is a percentage of the 500 columns: 50 leaves the centre column 250, and 10
    // with no offset or delay gives column 50.
    return column + 250.0 + (wfm->getImplicitDimensionUserViewDsyFocusPoint(0, 0) - 50.0) * 5.0;
}

double dsyUnZoomedVertScale(const WfmFacade* wfm, const DsyTraceSetup* trace)
{
    const bool pixmap = isPixmap(trace);
    const double scale = pixmap ? wfm->getImplicitDimensionScale(1, 0) : wfm->getExplicitDimensionScale(0, 0);
    const double view = vertUserViewScale(wfm, trace);
    // Passes both the requested view scale and the actual one to the adjustment; without a trace
    // the curve type is 0.
    return dsyAdjustVReqScale(trace != nullptr ? trace->curveDataType : 0, view, scale);
}

double dsyUnZoomedVertOffset(const WfmFacade* wfm, const DsyTraceSetup* trace)
{
    const double offset = isPixmap(trace) ? wfm->getImplicitDimensionUserViewOffset(1, 0)
                                          : wfm->getExplicitDimensionUserViewOffset(0, 0);
    // Rows grow downwards from the centre row 200: an offset of 2 divisions up gives row 100.
    return 200.0 - 50.0 * offset;
}

// Tells whether a position change seen now may be autofit's own, judged by time alone.
int32_t autofitJustChangedPos()
{
    constexpr double kMoveWindowSeconds = 3.0;
    // Read once, as the task that publishes reference moves can change it at the same time.
    const uint64_t last = maskLastMoveTime.load();
    if (last == 0)
        return 0;   // nothing moved yet
    const uint64_t now = timetag();
    // tagdelta takes intervals modulo 2^32 ticks: a move that long ago is old.
    if (now < last || now - last >= (uint64_t{1} << 32))
        return 0;
    return tagdelta(last, now) <= kMoveWindowSeconds ? 1 : 0;
}

SHELL_VAR(ptrMask);
SHELL_VAR(sDisplayTempl0);
SHELL_VAR(sDisplayTempl1);
SHELL_FUNC(dsyMaskSource);
SHELL_FUNC(dsyMaskDisplayState);
SHELL_FUNC(dsyMaskSelection);
SHELL_FUNC(dsyMaskSegmentCount);
SHELL_FUNC(dsyGetSegmentVertexCount);
