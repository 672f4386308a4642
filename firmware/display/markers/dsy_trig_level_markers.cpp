/*
 * Draws the trigger level marks of four main events and one delay event, each as a short arrow at
 * the right or a long line, in the main graticule and four zoom views. A level change first goes
 * through the position functions, which write rows into both forms, and then through the update
 * functions, which set state, colour and clip and draw the form chosen by the bar style. The
 * update functions read the layout variables of the waveform markers, so a new split must be
 * stored there before they run. Main events are processed in ascending order, because a mark that
 * would coincide with a lower event's is kept off.
 */
#include "display/dsy_trig_level_markers.h"

#include <cstring>

#include "display/driver/dsy_blit.h"
#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_text_plane.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_markers.h"
#include "display/dsy_sync.h"
#include "display/dsy_trig_tiles.h"
#include "display/dsy_tx.h"
#include "display/records/dsy_items.h"
#include "display/records/dsy_trig_level_record.h"
#include "display/records/dsy_zoom_records.h"
#include "platform/sys_assert.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_slot_interface.h"

// Main marks are stored at 4 * view + event, where view 0 is the main graticule and views 1-4 are
// zooms 0-3: event 2 in zoom 1 is entry 10. Delay marks need the view alone.
DsyGlyphSimple psMainTLSGlyph[20];
DsyGlyphLine psMainTLLGlyph[20];
DsyGlyphSimple psDelayTLSGlyph[5];
DsyGlyphLine psDelayTLLGlyph[5];
DsyGlyphMgrHandle* pMainTLSHandle[20];
DsyGlyphMgrHandle* pMainTLLHandle[20];
DsyGlyphMgrHandle* pDelayTLSHandle[5];
DsyGlyphMgrHandle* pDelayTLLHandle[5];

namespace {

constexpr uint32_t kOn = dsyenum::ON;
constexpr uint32_t kOff = dsyenum::OFF;
constexpr uint32_t kBarShort = 0x002E4004;   // TRIGbarShort
constexpr int32_t kViews = 5;
constexpr int32_t kEvents = 4;

const DsyTrigLevelRecord* trigRecord()
{
    // The cast is unchecked, so the item number and the record type have to be kept in step.
    return static_cast<const DsyTrigLevelRecord*>(dsyWorkingRecord(DSY_TRIG_LEVEL_ITEM));
}

DsyGlyph header(uint16_t type, int32_t view, int32_t column, int32_t hotY, uint32_t upmapKind, int32_t upmapIndex)
{
    DsyGlyph g{};
    g.usType = type;
    g.state = kOff;
    g.x = column;
    g.y = 0;
    g.hotX = 0;
    g.hotY = hotY;
    // Columns and rows in these glyphs count from the graticule's corner; 24 is the graticule's
    // left screen column.
    g.offX = 24;
    g.offY = view == 0 ? 42 : 246;
    g.clip = view == 0 ? &DsySglGrClipRect : &DsyDualGrLwClipRect;
    g.upmapKind = upmapKind;
    g.upmapIndex = upmapIndex;
    return g;
}

DsyGlyphSimple shortGlyph(int32_t view, int32_t column, int32_t height, uint32_t kind, int32_t index)
{
    DsyGlyphSimple s;
    // Clears the members not set below. The type has to stay trivially copyable for this to be
    // valid.
    std::memset(&s, 0, sizeof s);
    s.g = header(DSY_GL_SIMPLE, view, column, 4, kind, index);
    s.bits = DsyTileLArrow;
    s.pExtent = Point{12, height};
    return s;
}

DsyGlyphLine longGlyph(int32_t view, const uint16_t* pattern, int32_t period, uint32_t kind, int32_t index)
{
    DsyGlyphLine l;
    std::memset(&l, 0, sizeof l);
    l.g = header(DSY_GL_LINE, view, 25, 0, kind, index);
    l.bits = pattern;
    l.period = period;
    l.length = 449;
    l.orientation = 0;
    l.device = FORM_DT_TEXT0;
    return l;
}

void initRecords()
{
    for (int32_t v = 0; v < kViews; ++v) {
        for (int32_t e = 0; e < kEvents; ++e) {
            const uint32_t kind = v == 0 ? 6 : 7;
            // The upmap index counts zoom marks separately from main ones, so it differs from the
            // array index: view 2, event 3 has upmap index 4 * 1 + 3 = 7 but array entry 11.
            const int32_t index = v == 0 ? e : 4 * (v - 1) + e;
            psMainTLSGlyph[4 * v + e] = shortGlyph(v, 486, 12, kind, index);
            psMainTLLGlyph[4 * v + e] = longGlyph(v, DsyTileTrigMain, DSY_TRIG_MAIN_PERIOD, kind, index);
        }
        const uint32_t kind = v == 0 ? 8 : 9;
        const int32_t index = v == 0 ? 0 : v - 1;
        psDelayTLSGlyph[v] = shortGlyph(v, 482, 7, kind, index);
        psDelayTLLGlyph[v] = longGlyph(v, DsyTileTrigDelay, DSY_TRIG_DELAY_PERIOD, kind, index);
    }
}

[[maybe_unused]] const bool recordsReady = (initRecords(), true);

void draw(DsyGlyphMgrHandle* handle, const DsyGlyph* glyph)
{
    if (handle != nullptr)
        dsyGlyphMgrUpdate(handle, glyph);
}

void putOut(DsyGlyph* glyph, DsyGlyphMgrHandle* handle)
{
    // A mark that is already off is not drawn again, which makes the turn-off functions cheap to
    // call repeatedly. This depends on the state in the record matching what was last drawn.
    if (glyph->state != kOn)
        return;
    glyph->state = kOff;
    draw(handle, glyph);
}

bool sameForm(const DsyGlyph* a, const DsyGlyph* b)
{
    if (a->usType != b->usType)
        return false;
    // Line glyphs pass without comparing patterns. That holds because the caller compares glyphs
    // of one family, and initRecords gives all lines of a family the same pattern and period.
    if (a->usType != DSY_GL_SIMPLE)
        return true;
    const auto* sa = reinterpret_cast<const DsyGlyphSimple*>(a);
    const auto* sb = reinterpret_cast<const DsyGlyphSimple*>(b);
    return sa->bits == sb->bits && sa->pExtent.x == sb->pExtent.x && sa->pExtent.y == sb->pExtent.y;
}

// Two events' markers on the same pixels in the same colour would cancel under XOR
// (the factory set-up gives all four events one source and level): the lower event
// shows the marker, the higher one stays off.
bool coversLowerEvent(DsyGlyph* (*glyphOf)(int32_t view, int32_t event), int32_t view, int32_t event,
                      const DsyGlyph* g)
{
    // Event 0 has no lower event and is never covered; the delay marks are passed as event 0 and
    // so skip the loop too.
    for (int32_t e = 0; e < event; ++e) {
        const DsyGlyph* o = glyphOf(view, e);
        // Only a mark that is on can cover another. When the lower event is turned off or moved,
        // the higher one must be updated again to reappear.
        if (o != g && o->state == kOn && o->x == g->x && o->y == g->y && o->hotX == g->hotX &&
            o->hotY == g->hotY && o->offX == g->offX && o->offY == g->offY && o->fg == g->fg &&
            o->clip == g->clip && sameForm(o, g))
            return true;
    }
    return false;
}

// Algorithm shared by the four forms: state, colour, layout of a level's glyph
// in each view, then drawn.
void updateLevel(uint32_t source, DsyGlyph* (*glyphOf)(int32_t view, int32_t event),
                 DsyGlyphMgrHandle** (*handleOf)(int32_t view, int32_t event), int32_t event)
{
    // Any style but OFF counts as on here; whether the short or long form is meant was decided by
    // the caller through the two function pointers.
    const uint32_t state = trigRecord()->trigBarStyle == kOff ? kOff : kOn;
    const int32_t w = ChannelToSlotId(source);
    // Leaves the marks untouched for a source that is no waveform; the callers within this code
    // turn them off in that case.
    if (w < 0)
        return;
    for (int32_t v = 0; v < kViews; ++v) {
        DsyGlyphMgrHandle** handle = handleOf(v, event);
        if (*handle == nullptr)
            *handle = dsyGlyphMgrCreateHandle();
        DsyGlyph* g = glyphOf(v, event);
        if (v == 0) {
            // The main view's colour is the waveform index plus one, so index 2 gets colour 3;
            // zoom views take theirs from the view's transform entry.
            g->fg = static_cast<uint8_t>(w + 1);
            g->state = state;
            g->clip = zoomUpperClip;
        } else {
            g->fg = static_cast<uint8_t>(dsyTxGetEntry(w, v).zoomTraceNum);
            // View v belongs to zoom v - 1, so view 1 asks for the state of zoom 0.
            g->state = state == kOn && dsyZoomOn() && dsyExecMultiZGD(v - 1)->state == kOn ? kOn : kOff;
            g->clip = zoomLowerClip;
            g->offY = lLowerGlyphOffset;
        }
        // Has to follow the colour, clip and offset settings above, since all of them are
        // compared.
        if (g->state == kOn && coversLowerEvent(glyphOf, v, event, g))
            g->state = kOff;
        // Drawn in either state, so that a mark which has just gone off is removed as well.
        draw(*handle, g);
    }
}

DsyGlyph* mainShort(int32_t v, int32_t e) { return &psMainTLSGlyph[4 * v + e].g; }
DsyGlyph* mainLong(int32_t v, int32_t e) { return &psMainTLLGlyph[4 * v + e].g; }
// The unnamed event parameter gives the delay accessors the same signature as the main ones, so
// updateLevel can take either.
DsyGlyph* delayShort(int32_t v, int32_t) { return &psDelayTLSGlyph[v].g; }
DsyGlyph* delayLong(int32_t v, int32_t) { return &psDelayTLLGlyph[v].g; }
DsyGlyphMgrHandle** mainShortHandle(int32_t v, int32_t e) { return &pMainTLSHandle[4 * v + e]; }
DsyGlyphMgrHandle** mainLongHandle(int32_t v, int32_t e) { return &pMainTLLHandle[4 * v + e]; }
DsyGlyphMgrHandle** delayShortHandle(int32_t v, int32_t) { return &pDelayTLSHandle[v]; }
DsyGlyphMgrHandle** delayLongHandle(int32_t v, int32_t) { return &pDelayTLLHandle[v]; }

// The short arrow at a row: a left arrow inside, an up or down arrow within the
// guard band of an edge. inset: columns left of the right edge; lowest: rows
// above the clip's bottom the down arrow ends on.
void placeShort(DsyGlyphSimple* s, int32_t row, int32_t inset, int32_t lowest)
{
    // Uses the clip and offset stored in the glyph by its last update, not the current layout
    // variables.
    const Rect clip = *s->g.clip;
    const int32_t width = clip.right - clip.left;
    const int32_t height = clip.bottom - clip.top;
    // The guard band doubles in half screen. With the full clip it takes rows 0 to 3 at the top
    // and 397 onwards at the bottom, or rows 0 to 7 and 393 onwards in half screen.
    const int32_t guard = dsyTXHalfScreen() ? 8 : 4;
    const int32_t screen = row + s->g.offY;
    if (screen < clip.top + guard) {
        s->g.y = 1;
        // The hot spot moves 8 columns into the tile, so x moves 8 to the right to compensate.
        // With width 501 and inset 13, x is 496 and the tile still starts at column 488, like the
        // left arrow.
        s->g.x = width - (inset - 8);
        s->bits = DsyTileUArrow;
        s->g.hotX = 8;
        s->g.hotY = 0;
        s->pExtent.y = 12;
    } else if (screen >= clip.bottom - guard) {
        // With the hot row at 12, the 12-row arrow lies just above this row: for height 401 and
        // lowest 1, y is 400 and the arrow fills rows 388 to 399.
        s->g.y = height - lowest;
        s->g.x = width - (inset - 8);
        s->bits = DsyTileDArrow;
        s->g.hotX = 8;
        s->g.hotY = 12;
        s->pExtent.y = 12;
    } else {
        s->g.y = row;
        s->g.x = width - inset;
        s->bits = DsyTileLArrow;
        s->g.hotX = 0;
        s->g.hotY = 3;
        s->pExtent.y = 7;
    }
}

void placeLong(DsyGlyphLine* l, int32_t row, int32_t lowest)
{
    // Unlike the short arrow, the line has no guard band and moves only when it would leave the
    // clip. In the full clip with lowest 1, row 400 stays and row 401 becomes 443 - 42 - 1 = 400.
    const Rect clip = *l->g.clip;
    const int32_t screen = row + l->g.offY;
    if (screen < clip.top)
        l->g.y = 0;
    else if (clip.bottom < screen + lowest)
        l->g.y = clip.bottom - clip.top - lowest;
    else
        l->g.y = row;
}

bool displayedSource(uint32_t source)
{
    const int32_t w = ChannelToSlotId(source);
    // The index is tested first, so that -1 is not passed on to the trace query.
    return w >= 0 && dsyTraceDisplayed(w);
}

bool shortStyle() { return trigRecord()->trigBarStyle == kBarShort; }

}  // namespace

// Forgets the handles without releasing them; updateLevel creates a new one for each mark when it
// next needs it.
void dsyTrigLevelMarkersReset()
{
    initRecords();
    for (int32_t i = 0; i < 20; ++i)
        pMainTLSHandle[i] = pMainTLLHandle[i] = nullptr;
    for (int32_t v = 0; v < kViews; ++v)
        pDelayTLSHandle[v] = pDelayTLLHandle[v] = nullptr;
}

void UpdateShortMainTrigLevel(int32_t event, uint32_t source) { updateLevel(source, mainShort, mainShortHandle, event); }
void UpdateLongMainTrigLevel(int32_t event, uint32_t source) { updateLevel(source, mainLong, mainLongHandle, event); }
void UpdateShortDelayTrigLevel(uint32_t source) { updateLevel(source, delayShort, delayShortHandle, 0); }
void UpdateLongDelayTrigLevel(uint32_t source) { updateLevel(source, delayLong, delayLongHandle, 0); }

namespace {

void updateMainEvent(int32_t event)
{
    const uint32_t source = trigRecord()->mainSource[event];
    if (source != kOff && displayedSource(source)) {
        // Only the form in use is updated, so after a style change the other one has to be turned
        // off separately, as UpdateTriggerLevelMarkers does. With style OFF the long branch is
        // taken and updateLevel sets the state off.
        if (shortStyle())
            UpdateShortMainTrigLevel(event, source);
        else
            UpdateLongMainTrigLevel(event, source);
    } else {
        // Both forms are put out, so this works whichever style was last drawn.
        TurnOffShortMainUpperTLevelMarker(event);
        TurnOffLongMainUpperTLevelMarker(event);
    }
}

}  // namespace

void UpdateMainTrigLevel(int32_t event)
{
    dsyRecordCall("UpdateMainTrigLevel", event);
    SYS_ASSERT(0 <= event && event < kEvents);
    // The higher events follow: whether they share this event's marker may have changed.
    for (int32_t e = event; e < kEvents; ++e)
        updateMainEvent(e);
}

void UpdateMainTrigLevels()
{
    // Goes upwards because each event checks the states of those below it, which must already be
    // current.
    for (int32_t event = 0; event < kEvents; ++event) {
        dsyRecordCall("UpdateMainTrigLevel", event);
        updateMainEvent(event);
    }
}

void UpdateDelayTrigLevel()
{
    dsyRecordCall("UpdateDelayTrigLevel");
    const uint32_t source = trigRecord()->delaySource;
    if (source != kOff && displayedSource(source)) {
        if (shortStyle())
            UpdateShortDelayTrigLevel(source);
        else
            UpdateLongDelayTrigLevel(source);
    } else {
        TurnOffShortDelayUpperTLevelMarker();
        TurnOffLongDelayUpperTLevelMarker();
    }
}

void UpdateTriggerLevelMarkers()
{
    dsyRecordCall("UpdateTriggerLevelMarkers");
    const uint32_t style = trigRecord()->trigBarStyle;
    if (style == kOff) {
        TurnOffShortTriggerLevelMarkers();
        TurnOffLongTriggerLevelMarkers();
        return;
    }
    // The unused form is cleared before the chosen one is drawn, so a style switch leaves no marks
    // of the old form behind.
    if (style == kBarShort)
        TurnOffLongTriggerLevelMarkers();
    else
        TurnOffShortTriggerLevelMarkers();
    UpdateMainTrigLevels();
    UpdateDelayTrigLevel();
}

// Inset 13 puts the arrow at column 501 - 13 = 488 of the graticule; the delay's 19 gives 482.
void dsyUpMTLShortPos(int32_t view, int32_t event, int32_t row) { placeShort(&psMainTLSGlyph[4 * view + event], row, 13, 1); }
void dsyUpMTLLongPos(int32_t view, int32_t event, int32_t row) { placeLong(&psMainTLLGlyph[4 * view + event], row, 1); }
// The delay's marks sit 6 columns left of the main ones and one row higher at the bottom.
void dsyUpDTLShortPos(int32_t view, int32_t row) { placeShort(&psDelayTLSGlyph[view], row, 19, 2); }
void dsyUpDTLLongPos(int32_t view, int32_t row) { placeLong(&psDelayTLLGlyph[view], row, 2); }

void dsyUpdateMainTLevelPos(uint32_t source, int32_t event, float level)
{
    dsyRecordCall("dsyUpdateMainTLevelPos", event);
    SYS_ASSERT(0 <= event && event < kEvents);
    const int32_t w = ChannelToSlotId(source);
    if (w < 0)
        return;
    // Both forms are placed in every view whatever the style, so switching the style needs no new
    // row calculation. This changes records only; UpdateMainTrigLevel does the drawing.
    for (int32_t v = 0; v < kViews; ++v) {
        const int32_t row = dsyTxVUnitsToRow(w, v, level);
        dsyUpMTLShortPos(v, event, row);
        dsyUpMTLLongPos(v, event, row);
    }
}

void dsyUpdateDelayTLevelPos(uint32_t source, float level)
{
    dsyRecordCall("dsyUpdateDelayTLevelPos");
    const int32_t w = ChannelToSlotId(source);
    if (w < 0)
        return;
    for (int32_t v = 0; v < kViews; ++v) {
        const int32_t row = dsyTxVUnitsToRow(w, v, level);
        dsyUpDTLShortPos(v, row);
        dsyUpDTLLongPos(v, row);
    }
}

void dsyUpdateTrigLevelPos(const WfmFacade* record)
{
    if (!wfmIsSlotAChannel(record))
        return;
    const uint32_t wfm = slotIdToDbWfmEnum(wfmGetSlotID(record));
    const DsyTrigLevelRecord* tl = trigRecord();
    for (int32_t e = 0; e < kEvents; ++e) {
        if (tl->mainSource[e] == wfm) {
            // The row has to be set before the update, which compares rows with the lower events
            // and draws. If events 0 and 1 share this channel, the first pass redraws event 1 at
            // its old row and the second pass moves it.
            dsyUpdateMainTLevelPos(tl->mainSource[e], e, tl->mainLevel[e]);
            UpdateMainTrigLevel(e);
        }
    }
    if (tl->delaySource == wfm) {
        dsyUpdateDelayTLevelPos(tl->delaySource, tl->delayLevel);
        UpdateDelayTrigLevel();
    }
}

void TurnOffShortMainLowerTLevelMarker(int32_t event)
{
    // View 0 is skipped: these Lower functions put out the zoom views' marks and leave the main
    // graticule's alone.
    for (int32_t v = 1; v < kViews; ++v)
        putOut(mainShort(v, event), pMainTLSHandle[4 * v + event]);
}

void TurnOffLongMainLowerTLevelMarker(int32_t event)
{
    for (int32_t v = 1; v < kViews; ++v)
        putOut(mainLong(v, event), pMainTLLHandle[4 * v + event]);
}

// Despite the word Upper, this puts out the event's short marks in all five views, the zoom ones
// through the call at the end. The long form and the delay work the same way.
void TurnOffShortMainUpperTLevelMarker(int32_t event)
{
    putOut(mainShort(0, event), pMainTLSHandle[event]);
    TurnOffShortMainLowerTLevelMarker(event);
}

void TurnOffLongMainUpperTLevelMarker(int32_t event)
{
    putOut(mainLong(0, event), pMainTLLHandle[event]);
    TurnOffLongMainLowerTLevelMarker(event);
}

void TurnOffShortMainUpperTLevelMarkers()
{
    for (int32_t e = 0; e < kEvents; ++e)
        TurnOffShortMainUpperTLevelMarker(e);
}

void TurnOffLongMainUpperTLevelMarkers()
{
    for (int32_t e = 0; e < kEvents; ++e)
        TurnOffLongMainUpperTLevelMarker(e);
}

void TurnOffShortDelayLowerTLevelMarker()
{
    for (int32_t v = 1; v < kViews; ++v)
        putOut(delayShort(v, 0), pDelayTLSHandle[v]);
}

void TurnOffLongDelayLowerTLevelMarker()
{
    for (int32_t v = 1; v < kViews; ++v)
        putOut(delayLong(v, 0), pDelayTLLHandle[v]);
}

void TurnOffShortDelayUpperTLevelMarker()
{
    putOut(delayShort(0, 0), pDelayTLSHandle[0]);
    TurnOffShortDelayLowerTLevelMarker();
}

void TurnOffLongDelayUpperTLevelMarker()
{
    putOut(delayLong(0, 0), pDelayTLLHandle[0]);
    TurnOffLongDelayLowerTLevelMarker();
}

// Covers both the four main events and the delay, in every view, for the short form alone.
void TurnOffShortTriggerLevelMarkers()
{
    TurnOffShortMainUpperTLevelMarkers();
    TurnOffShortDelayUpperTLevelMarker();
}

void TurnOffLongTriggerLevelMarkers()
{
    TurnOffLongMainUpperTLevelMarkers();
    TurnOffLongDelayUpperTLevelMarker();
}
