// The measurement gate markers (start and end of the gated span, main graticule and
// zoom 1) and the spectral gate edges of a math waveform (main graticule and zoom 1).
#include <cstring>

#include "constraints/conversions/wfm_enum.h"
#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_text_plane.h"
#include "display/dsy_cursor_tiles.h"
#include "display/dsy_cursors.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_markers.h"
#include "display/dsy_net_mgr.h"
#include "display/dsy_sync.h"
#include "display/dsy_trace_sup.h"
#include "display/dsy_tx.h"
#include "display/dsy_zoom_box.h"
#include "display/records/dsy_acq_mode_record.h"
#include "mathmeas/compiler/meas_settings.h"
#include "platform/sys_assert.h"
#include "waveform/wfm_access.h"

using namespace dsycursor;

// Places the measurement gate markers and the spectral gate edges as glyphs. Both redraws work
// alike: switch the four glyphs off, switch on and position those that the settings call for, then
// send all four to the glyph manager, so a gate that no longer applies is erased. The measurement
// gates read ExecCGD and ExecCPD, which the cursor code fills. The spectral gates read ExecSGD,
// which dsySyncSpectralGates fills and stamps with a transaction id; dsyCondRedrawSpectralGates
// compares that stamp with a waveform's id before it draws again.
DsyGlyphSimple dgsMeasGate1GlyphNext, dgsMeasGate2GlyphNext;
DsyGlyphSimple dgsMeasGate1ZoomGlyphNext, dgsMeasGate2ZoomGlyphNext;
DsyGlyphMgrHandle *dgsMeasGate1GlyphHandle, *dgsMeasGate2GlyphHandle;
DsyGlyphMgrHandle *dgsMeasGate1ZoomGlyphHandle, *dgsMeasGate2ZoomGlyphHandle;
DsyGlyphLine dgsSpectralGate1GlyphNext, dgsSpectralGate2GlyphNext;
DsyGlyphLine dgsSpectralGateZoom1GlyphNext, dgsSpectralGateZoom2GlyphNext;
DsyGlyphMgrHandle *spectralGate1GlyphHandle, *spectralGate2GlyphHandle;
DsyGlyphMgrHandle *spectralGateZoom1GlyphHandle, *spectralGateZoom2GlyphHandle;

// dsy_cursors.h does not declare this function, and dsy_cursors.cpp has its own copy of the
// declaration, so a changed signature must be changed in both places.
void dsyGatesReset();

namespace {

constexpr uint32_t kOn = dsyenum::ON;
constexpr uint32_t kOff = dsyenum::OFF;
constexpr double kGateRowFraction = 0.125;   // one division below the graticule's top
constexpr uint16_t kGateLength = 400;

void resetMeasGate(DsyGlyphSimple& s)
{
    std::memset(&s, 0, sizeof s);
    s.g.usType = DSY_GL_SIMPLE;
    s.g.state = kOff;
    s.g.offX = 24;
    s.g.offY = 42;
    s.bits = DsyTileMeasGateRight;
    s.pExtent = Point{DSY_MEAS_GATE_TILE_SIZE, DSY_MEAS_GATE_TILE_SIZE};
}

// Orientation 1 makes the line vertical. Clip and colour stay zero here, which does no harm while
// the state is off, because placeEdge sets both when it switches the edge on.
void resetSpectralGate(DsyGlyphLine& l)
{
    std::memset(&l, 0, sizeof l);
    l.g.usType = DSY_GL_LINE;
    l.g.state = kOff;
    l.g.offX = 24;
    l.g.offY = 42;
    l.bits = DsyTileSpectralGate;
    l.period = 16;
    l.length = kGateLength;
    l.orientation = 1;
    l.device = FORM_DT_TEXT0;
}

void resetAll()
{
    for (DsyGlyphSimple* s : {&dgsMeasGate1GlyphNext, &dgsMeasGate2GlyphNext, &dgsMeasGate1ZoomGlyphNext,
                              &dgsMeasGate2ZoomGlyphNext})
        resetMeasGate(*s);
    for (DsyGlyphLine* l : {&dgsSpectralGate1GlyphNext, &dgsSpectralGate2GlyphNext, &dgsSpectralGateZoom1GlyphNext,
                            &dgsSpectralGateZoom2GlyphNext})
        resetSpectralGate(*l);
    dgsMeasGate1GlyphHandle = dgsMeasGate2GlyphHandle = nullptr;
    dgsMeasGate1ZoomGlyphHandle = dgsMeasGate2ZoomGlyphHandle = nullptr;
    spectralGate1GlyphHandle = spectralGate2GlyphHandle = nullptr;
    spectralGateZoom1GlyphHandle = spectralGateZoom2GlyphHandle = nullptr;
}

// Runs the reset while globals are initialised. C++ leaves the order between source files open, so
// resetAll writes nothing but the glyphs and handles defined in this file.
[[maybe_unused]] const bool gatesReady = (resetAll(), true);

// The handle is taken by reference so that the one created on first use is kept in the caller's
// global; a copy would create a new handle on every redraw.
void updateCreating(DsyGlyphMgrHandle*& handle, const DsyGlyph& glyph)
{
    if (handle == nullptr)
        handle = dsyGlyphMgrCreateHandle();
    dsyGlyphMgrUpdate(handle, &glyph);
}

// The marker's flag points into the gated span: a start left of its end points right.
void setGateTile(DsyGlyphSimple& s, bool pointsRight)
{
    s.bits = pointsRight ? DsyTileMeasGateRight : DsyTileMeasGateLeft;
    // The hot spot moves with the tile: the tile's full width for the right-pointing flag, 0 for
    // the left-pointing one. Changing the bits alone would shift the marker away from its column.
    s.g.hotX = pointsRight ? DSY_MEAS_GATE_TILE_SIZE : 0;
}

// Always switches the marker on. For the zoom markers the caller tests the zoom box afterwards and
// switches it off again if needed.
void placeGate(DsyGlyphSimple& s, int32_t column, int32_t row, const Rect* clip, int32_t colour, bool pointsRight)
{
    s.g.state = kOn;
    s.g.x = column;
    s.g.y = row;
    s.g.clip = clip;
    s.g.fg = static_cast<uint8_t>(colour);
    setGateTile(s, pointsRight);
}

void placeEdge(DsyGlyphLine& l, int32_t column, int32_t row, int32_t length, const Rect* clip, int32_t colour)
{
    l.g.state = kOn;
    l.g.x = column;
    l.g.y = row;
    l.length = static_cast<uint16_t>(length);
    l.g.clip = clip;
    l.g.fg = static_cast<uint8_t>(colour);
}

int32_t whichMathIndex(uint32_t whichMath)
{
    const uint32_t maths[4] = {WFMmath1, WFMmath2, WFMmath3, WFMmath4};
    for (int32_t g = 0; g < 4; ++g)
        if (whichMath == maths[g])
            return g;
    // An enumerator that is none of the four maths fails the assertion. Should that return, index
    // 0 still keeps the reads of position and width in range.
    SYS_ASSERT(0);
    return 0;
}

}  // namespace

void dsyGatesReset() { resetAll(); }

// ---- Measurement gates ----
void dsyRedrawMeasGates()
{
    const double a = ExecCGD.gateStart / 100.0, b = ExecCGD.gateEnd / 100.0;
    const uint32_t gating = ExecCGD.gating;
    int32_t t1 = 0, t2 = 0, zoomIndex = 0;
    if (gating == MEASgatingCursor) {
        t1 = dsyGetChanIdx(ExecCGD.source1);
        // Only with split can the two gates lie on different traces, and each then takes its
        // position scale and colour from its own.
        t2 = ExecCGD.function == CURSORsplit ? dsyGetChanIdx(ExecCGD.source2) : t1;
    } else if (measGatingToBoolAndIdx(gating, &zoomIndex)) {
        // Without cursor gating both gates belong to the waveform selected last. Only the yes or
        // no of the conversion matters here, not the zoom index.
        t1 = t2 = dsyGetChanIdx(dsyExecAM()->lastSelectedWfm);
    } else {
        SYS_ASSERT(gating == MEASgatingOff);
    }
    DsyGlyphSimple* gates[4] = {&dgsMeasGate1GlyphNext, &dgsMeasGate2GlyphNext, &dgsMeasGate1ZoomGlyphNext,
                                &dgsMeasGate2ZoomGlyphNext};
    for (DsyGlyphSimple* s : gates)
        s->g.state = kOff;
    if (gating != MEASgatingOff) {
        // Compares the gate positions, not the cursor numbers: with 20 % and 70 % the start flag
        // points right and the end flag left, and with 70 % and 20 % both turn round. Equal
        // positions count as reversed.
        const bool startPointsRight = a < b;
        placeGate(dgsMeasGate1GlyphNext, dsyTxPctToScreenColumn(t1, 0, a), dsyTxGratPctToRow(t1, 0, kGateRowFraction),
                  zoomUpperClip, t1 + 1, startPointsRight);
        placeGate(dgsMeasGate2GlyphNext, dsyTxPctToScreenColumn(t2, 0, b), dsyTxGratPctToRow(t2, 0, kGateRowFraction),
                  zoomUpperClip, t2 + 1, !startPointsRight);
        // The zoom markers exist for cursor gating alone and are placed in zoom 1.
        if (dsyZoomOn() && gating == MEASgatingCursor) {
            placeGate(dgsMeasGate1ZoomGlyphNext, dsyTxPctToScreenColumn(t1, 1, a),
                      dsyTxGratPctToRow(t1, 1, kGateRowFraction), zoomLowerClip, t1 + 1, startPointsRight);
            // The box test takes the cursor's position in percent from ExecCPD, while the column
            // above comes from the gate start as a fraction.
            if (dsyObjInZoomBox(t1, ExecCPD.vBar1) == 0)
                dgsMeasGate1ZoomGlyphNext.g.state = kOff;
            placeGate(dgsMeasGate2ZoomGlyphNext, dsyTxPctToScreenColumn(t2, 1, b),
                      dsyTxGratPctToRow(t2, 1, kGateRowFraction), zoomLowerClip, t2 + 1, !startPointsRight);
            if (dsyObjInZoomBox(t2, ExecCPD.vBar2) == 0)
                dgsMeasGate2ZoomGlyphNext.g.state = kOff;
        }
    }
    updateCreating(dgsMeasGate1GlyphHandle, dgsMeasGate1GlyphNext.g);
    updateCreating(dgsMeasGate2GlyphHandle, dgsMeasGate2GlyphNext.g);
    updateCreating(dgsMeasGate1ZoomGlyphHandle, dgsMeasGate1ZoomGlyphNext.g);
    updateCreating(dgsMeasGate2ZoomGlyphHandle, dgsMeasGate2ZoomGlyphNext.g);
}

// ---- Spectral gates ----
void dsySyncSpectralGates(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncSpectralGates", identifier);
    const auto& r = *static_cast<const SpectralGateRecord*>(received);
    // Copied field by field because reserved is the display's own: it takes the current
    // transaction id below, not the received value.
    ExecSGD.gateOn = r.gateOn;
    ExecSGD.source = r.source;
    ExecSGD.state = r.state;
    ExecSGD.whichMath = r.whichMath;
    std::memcpy(ExecSGD.position, r.position, sizeof ExecSGD.position);
    std::memcpy(ExecSGD.width, r.width, sizeof ExecSGD.width);
    // The source number is one-based, so a source of 0 gives -1 and counts as not displayed.
    const int32_t t = ExecSGD.source - 1;
    const bool displayed = 0 <= t && t < DSY_EXEC_TRACES && ExecTD.traceOn[t] != 0;
    if (ExecSGD.state == kOn && !displayed)
        ExecSGD.state = kOff;
    ExecSGD.reserved = static_cast<int64_t>(getDsyTransactionId());
    dsyRedrawSpectralGates();
}

void dsyRedrawSpectralGates()
{
    DsyGlyphLine* edges[4] = {&dgsSpectralGate1GlyphNext, &dgsSpectralGate2GlyphNext, &dgsSpectralGateZoom1GlyphNext,
                              &dgsSpectralGateZoom2GlyphNext};
    for (DsyGlyphLine* l : edges)
        l->g.state = kOff;
    if (ExecSGD.state == kOn) {
        const int32_t g = whichMathIndex(ExecSGD.whichMath);
        const int32_t t = ExecSGD.source - 1;
        SYS_ASSERT(0 <= t && t < DSY_EXEC_TRACES);
        // The gate is stored as centre and width for each math waveform: a position of 2.0 and a
        // width of 1.0 give edges at 1.5 and 2.5.
        const double times[2] = {ExecSGD.position[g] - ExecSGD.width[g] * 0.5,
                                 ExecSGD.position[g] + ExecSGD.width[g] * 0.5};
        const bool zoom = dsyZoomOn();
        const int32_t length = zoom ? 2 * lUpperYLocation : kGateLength;
        const Rect* clip = zoom ? zoomUpperClip : &DsySglGrClipRect;
        const DsyTxEntry z1 = dsyTxGetEntry(t, 1);
        const int32_t centre = dsyTxPctToScreenColumn(t, 0, z1.horzPos / 100.0);
        const int32_t factor = static_cast<int32_t>(z1.horzZoom);
        // Half the width of zoom 1's box in main-screen columns, from a graticule 500 wide. At x10
        // it is 25, so with the centre at 250 the main edge must lie in columns 226-274. A factor
        // below 1 becomes 0 when truncated and counts as 1, which also avoids a division by zero.
        const int32_t half = 250 / (factor > 0 ? factor : 1);
        for (int32_t e = 0; e < 2; ++e) {
            const int32_t column = dsyTxTimeToColumn(t, 0, times[e]);
            placeEdge(*edges[e], column, dsyTxGratPctToRow(t, 0, 0.0), length, clip, t + 1);
            // The zoom edge only where zoom 1's box on the main screen holds the main edge.
            if (zoom && centre - half < column && column < centre + half)
                placeEdge(*edges[2 + e], dsyTxTimeToColumn(t, 1, times[e]), dsyTxGratPctToRow(t, 1, 0.0),
                          2 * lLowerYLocation, zoomLowerClip, t + 1);
            // The colour is set even when the zoom edge stays off, so the descriptor does not keep
            // the colour of an earlier trace.
            edges[2 + e]->g.fg = static_cast<uint8_t>(t + 1);
        }
    }
    updateCreating(spectralGate1GlyphHandle, dgsSpectralGate1GlyphNext.g);
    updateCreating(spectralGate2GlyphHandle, dgsSpectralGate2GlyphNext.g);
    updateCreating(spectralGateZoom1GlyphHandle, dgsSpectralGateZoom1GlyphNext.g);
    updateCreating(spectralGateZoom2GlyphHandle, dgsSpectralGateZoom2GlyphNext.g);
}

void dsyCondRedrawSpectralGates(const WfmFacade* waveform)
{
    // A waveform acquired before the gate settings changed does not show them yet.
    if (wfmGetTransactionId(waveform) < static_cast<uint64_t>(ExecSGD.reserved))
        return;
    dsyRedrawSpectralGates();
    ExecSGD.gateOn = 0;
}

// gateOn doubles as the request flag: the sync takes it from the received record, and
// dsyCondRedrawSpectralGates clears it after its redraw. The direct redraw in the sync leaves it
// set.
bool dsySpectralGatesPending() { return ExecSGD.gateOn != 0; }
