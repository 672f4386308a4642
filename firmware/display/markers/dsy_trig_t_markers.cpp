/*
 * Keeps one main-view and four zoom-view glyph records for each waveform and passes them to the
 * glyph manager. Two paths feed the same records: UpdateTrigTMarker decides the on/off states and
 * the zoom colours, while UpdateTrigTPosition computes columns, rows and the tile and can switch
 * markers on as well. dsyTrigTMarkersSplit changes clips, offsets and zoom states, and draws only
 * when zoom goes off. These three first make sure that the waveform's handles exist, because a
 * record without a handle is silently left undrawn.
 */
#include "display/dsy_trig_t_markers.h"

#include <cstring>

#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/dsy_cook.h"
#include "display/dsy_cursor_ticks.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_markers.h"
#include "display/dsy_sync.h"
#include "display/dsy_trig_tiles.h"
#include "display/dsy_tx.h"
#include "display/records/dsy_global_modes_record.h"
#include "display/records/dsy_items.h"
#include "display/records/dsy_trig_level_record.h"
#include "display/records/dsy_zoom_records.h"
#include "platform/sys_assert.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_slot_interface.h"

DsyGlyphSimple psUpperTTGlyphs[12];
DsyGlyphSimple psLowerTTGlyphs[4][12];
DsyGlyphMgrHandle* pUpperTTHandle[12];
DsyGlyphMgrHandle* pLowerTTHandle[4][12];

namespace {

constexpr uint32_t kOn = dsyenum::ON;
constexpr uint32_t kOff = dsyenum::OFF;
constexpr int32_t kZooms = 4;

// Builds one marker in its start state: OFF, with the 6 x 6 T hung on its middle by the hot spot
// (3, 3). The foreground is the waveform index plus one, so waveform 8 starts with colour 9;
// UpdateTrigTMarker later replaces it in the zoom markers.
DsyGlyphSimple tGlyph(int32_t waveform, int32_t rowOffset, const Rect* clip)
{
    DsyGlyphSimple s;
    std::memset(&s, 0, sizeof s);
    s.g.usType = DSY_GL_SIMPLE;
    s.g.state = kOff;
    s.g.hotX = 3;
    s.g.hotY = 3;
    s.g.offX = 24;
    s.g.offY = rowOffset;
    s.g.clip = clip;
    s.g.fg = static_cast<uint8_t>(waveform + 1);
    s.bits = DsyTileTrigT;
    // Only these markers ride on a moving trace: small moves are not redrawn.
    s.hystX = 3;
    s.hystY = 3;
    s.pExtent = Point{6, 6};
    return s;
}

void initRecords()
{
    for (int32_t w = 0; w < 12; ++w) {
        psUpperTTGlyphs[w] = tGlyph(w, 42, &DsySglGrClipRect);
        for (int32_t z = 0; z < kZooms; ++z)
            psLowerTTGlyphs[z][w] = tGlyph(w, 246, &DsyDualGrLwClipRect);
    }
}

// Runs initRecords during static initialisation; the comma expression yields true only to give the
// constant a value. The clip rectangles are taken by address, so their own initialisation order
// does not matter.
[[maybe_unused]] const bool recordsReady = (initRecords(), true);

// The main-view handle stands for the whole set of five: once it exists, the zoom handles are
// taken to exist too. The reset therefore has to clear both tables together, or cleared zoom
// handles would never be created again.
void ensureHandles(int32_t w)
{
    if (pUpperTTHandle[w] != nullptr)
        return;
    pUpperTTHandle[w] = dsyGlyphMgrCreateHandle();
    for (int32_t z = 0; z < kZooms; ++z)
        pLowerTTHandle[z][w] = dsyGlyphMgrCreateHandle();
}

void draw(DsyGlyphMgrHandle* handle, const DsyGlyph* glyph)
{
    if (handle != nullptr)
        dsyGlyphMgrUpdate(handle, glyph);
}

void drawAll(int32_t w)
{
    draw(pUpperTTHandle[w], &psUpperTTGlyphs[w].g);
    for (int32_t z = 0; z < kZooms; ++z)
        draw(pLowerTTHandle[z][w], &psLowerTTGlyphs[z][w].g);
}

bool isReference(int32_t w) { return w >= 8; }
bool isMath(int32_t w) { return w >= 4 && w < 8; }

const DsyTrigLevelRecord* trigRecord()
{
    return static_cast<const DsyTrigLevelRecord*>(dsyWorkingRecord(DSY_TRIG_LEVEL_ITEM));
}

// Looks at entry 0 of the main sources only. An enumerator that is no channel, math or reference
// gives -1, and then no waveform matches.
bool isMainTrigSource(int32_t w)
{
    const int32_t source = ChannelToSlotId(trigRecord()->mainSource[0]);
    return source >= 0 && source == w;
}

bool trigTShown() { return dsyExecGM()->trigTState == kOn; }

// Zoom marker z follows zoom view z while zoom is on.
void zoomStatesFromViews(int32_t w)
{
    for (int32_t z = 0; z < kZooms; ++z)
        psLowerTTGlyphs[z][w].g.state = dsyExecMultiZGD(z)->state == kOn ? kOn : kOff;
}

void allOff(int32_t w)
{
    psUpperTTGlyphs[w].g.state = kOff;
    for (int32_t z = 0; z < kZooms; ++z)
        psLowerTTGlyphs[z][w].g.state = kOff;
}

double valueAt(const WfmFacade* record, double f)
{
    int32_t status = 0;
    return dsyCalculateVoltage(record, &status, f);
}

}  // namespace

void dsyTrigTMarkersReset()
{
    initRecords();
    for (int32_t w = 0; w < 12; ++w) {
        pUpperTTHandle[w] = nullptr;
        for (int32_t z = 0; z < kZooms; ++z)
            pLowerTTHandle[z][w] = nullptr;
    }
}

void UpdateTrigTMarker(int32_t w)
{
    dsyRecordCall("UpdateTrigTMarker", w);
    SYS_ASSERT(0 <= w && w < 12);
    if (isMath(w))
        return;
    ensureHandles(w);
    if (trigTShown()) {
        // A displayed reference always qualifies, a displayed channel only while it is the main
        // trigger source. When the condition stops holding, the main marker is still ON from
        // before, and that is what triggers putting out all five.
        if (dsyTraceDisplayed(w) && (isReference(w) || isMainTrigSource(w))) {
            psUpperTTGlyphs[w].g.state = kOn;
            if (dsyExecZGD()->state != kOff)
                zoomStatesFromViews(w);
        } else if (psUpperTTGlyphs[w].g.state == kOn) {
            allOff(w);
        }
    } else {
        allOff(w);
    }
    // Entry 0 of a waveform's view table is the main view, so zoom marker z reads entry z + 1:
    // marker 2 takes the trace colour of view 3.
    for (int32_t z = 0; z < kZooms; ++z)
        psLowerTTGlyphs[z][w].g.fg = static_cast<uint8_t>(dsyTxGetEntry(w, z + 1).zoomTraceNum);
    drawAll(w);
}

void UpdateTrigTMarkers()
{
    dsyRecordCall("UpdateTrigTMarkers");
    for (int32_t w = 0; w < 12; ++w)
        UpdateTrigTMarker(w);
}

// The glyph passed must be the header of a DsyGlyphSimple, since the cast reaches the tile and the
// extent. With hot spot 3 the column becomes 4, which puts the tile's first screen column at 4 +
// 24 - 3 = 25.
void dsyFreezeTrigTLf(DsyGlyph* glyph, int32_t w)
{
    auto* s = reinterpret_cast<DsyGlyphSimple*>(glyph);
    s->bits = DsyTrigTLeft;
    glyph->x = glyph->hotX + 1;
    s->pExtent = Point{10, 6};
    glyph->y = dsyTxVUnitsToRow(w, 0, 0.0);
}

void dsyFreezeTrigTRt(DsyGlyph* glyph, int32_t w)
{
    auto* s = reinterpret_cast<DsyGlyphSimple*>(glyph);
    s->bits = DsyTrigTRight;
    const Rect clip = *glyph->clip;
    // For a clip 500 columns wide this gives 500 + 3 - 11 = 492, so the ten-pixel tile covers
    // screen columns 513 to 522.
    glyph->x = (clip.right - clip.left) + glyph->hotX - 11;
    s->pExtent = Point{10, 6};
    glyph->y = dsyTxVUnitsToRow(w, 0, 0.0);
}

void UpdateTrigTPosition(const WfmFacade* record)
{
    if (!wfmIsSlotAChannel(record) && !wfmIsSlotAReference(record))
        return;
    const int32_t w = slotIdToWaveformIndex(wfmGetSlotID(record));
    if (w < 0 || w >= 12)
        return;
    ensureHandles(w);

    DsyGlyphSimple& main = psUpperTTGlyphs[w];
    const double p = dsyTxTimeToPct(w, 0, 0.0);
    double f = p / 100.0;
    const int32_t column = dsyTxPctToColumn(w, 0, f);
    // Screen column of the tile's first pixel: column 200 gives 200 + 24 - 3 = 221. The right-edge
    // test below adds the extent left by the previous call, so a frozen marker is tested with 10
    // pixels and a free one with 6.
    const int32_t s = column + main.g.offX - main.g.hotX;
    const Rect clip = *main.g.clip;
    // A record of data type 5 drawn from few points is stretched over the
    // screen: the trigger point moves towards the middle with it.
    if (static_cast<int32_t>(wfmGetWaveformDataType(record, 0)) == 5) {
        const uint32_t points = dsyTxGetEntry(w, 0).points;
        if (points <= 400) {
            const int32_t o = static_cast<int32_t>(points / 500.0 * 10.0);
            // With 200 points o is 4, and a fraction of 0.1 becomes (0.1 - 0.5) * 4 / 10 + 0.5 =
            // 0.34. The column was taken before this step; the new fraction only selects the value
            // that sets the row.
            f = (f - 0.5) * o / 10.0 + 0.5;
        }
    }
    if (s < clip.left) {
        dsyFreezeTrigTLf(&main.g, w);
    } else if (s + main.pExtent.x >= clip.right) {
        dsyFreezeTrigTRt(&main.g, w);
    } else {
        // Tile and extent are set again on each free placement because the freeze functions
        // replace both.
        main.bits = DsyTileTrigT;
        main.pExtent = Point{6, 6};
        main.g.x = column;
        main.g.y = dsyTxVUnitsToRow(w, 0, valueAt(record, f));
    }
    if (trigTShown())
        main.g.state = kOn;

    // With an interpolated buffer the value is read at the column that zoom view 1 gives time 0;
    // otherwise the record itself is sampled. The one value then serves all four zoom views, each
    // converting it to its own row.
    const void* interp = dsyInterpOutput(record);
    double zoomValue = 0.0;
    if (interp != nullptr) {
        int32_t status = 0;
        zoomValue = dsyCalculateVoltageFromInterpBuf(record, interp, dsyTxTimeToColumn(w, 1, 0.0), &status);
    } else {
        zoomValue = valueAt(record, f);
    }
    for (int32_t z = 0; z < kZooms; ++z) {
        DsyGlyphSimple& g = psLowerTTGlyphs[z][w];
        g.g.x = dsyTxTimeToColumn(w, z + 1, 0.0);
        g.g.y = dsyTxVUnitsToRow(w, z + 1, zoomValue);
    }
    if (trigTShown() && dsyExecZGD()->state != kOff)
        zoomStatesFromViews(w);
    drawAll(w);
}

void dsyTrigTMarkersSplit(uint32_t zoomState)
{
    dsyRecordCall("dsyTrigTMarkersSplit");
    for (int32_t w = 0; w < 12; ++w) {
        if (isMath(w))
            continue;
        ensureHandles(w);
        // Zoom markers are erased at once when zoom goes off. In the other case the new layout is
        // only stored, and shows at the next UpdateTrigTMarker or UpdateTrigTPosition.
        if (zoomState == kOff) {
            for (int32_t z = 0; z < kZooms; ++z) {
                psLowerTTGlyphs[z][w].g.state = kOff;
                draw(pLowerTTHandle[z][w], &psLowerTTGlyphs[z][w].g);
            }
        } else if (isReference(w) || isMainTrigSource(w)) {
            for (int32_t z = 0; z < kZooms; ++z) {
                psLowerTTGlyphs[z][w].g.clip = zoomLowerClip;
                psLowerTTGlyphs[z][w].g.offY = lLowerGlyphOffset;
            }
            if (psUpperTTGlyphs[w].g.state == kOn)
                zoomStatesFromViews(w);
        }
        psUpperTTGlyphs[w].g.clip = zoomUpperClip;
    }
}
