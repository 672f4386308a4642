// Waveform markers on the simulated display controller: what text plane 0 holds
// (a pixel model of the tiles) and what the glyph manager reports on the immediate
// queue, for the main view, the zoom views and the split layouts; edge pinning,
// the zoom overlap rule, the selected waveform drawn reversed, and the waveform
// index of the waveform enumerators.
#include "display/dsy_markers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "constraints/conversions/wfm_enum.h"
#include "display/driver/dsy_crc.h"
#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_text_plane.h"
#include "display/driver/tests/driver_board.h"
#include "display/driver/tests/up_capture.h"
#include "display/dsy_caret.h"
#include "display/dsy_marker_tiles.h"
#include "display/dsy_net_mgr.h"
#include "display/dsy_trig_level_markers.h"
#include "display/dsy_trig_t_markers.h"
#include "trace_wfm_fixture.h"

namespace {

using tracetest::Waveform;

constexpr uint32_t kOn = dsyenum::ON, kOff = dsyenum::OFF;
constexpr uint32_t kFullScreen = 0x00A08004, kHalfScreen = 0x00A0C004;
constexpr int32_t kWfmPosX = 0x015A4050, kWfmPosY = 0x015A8050;
constexpr int32_t kZoomWfmPosX = 0x015B40D0, kZoomWfmPosY = 0x015B80D0;

// ---- The immediate queue's values, captured at its sender ----
using Sent = dsytest::Sent<int16_t>;
using Capture = dsytest::UpCapture<int16_t>;
using dsytest::inTask;

// ---- A model of text plane 0: tiles XORed over 0 ----
struct Model {
    // One byte per pixel of a 640 x 480 plane, holding the colour. A fresh Model is blank, so each
    // test builds the complete picture it expects and any leftover marker shows up as a
    // difference.
    std::vector<uint8_t> px = std::vector<uint8_t>(640 * 480, 0);
    // A tile of width x height at (left, top); reverse colours the clear bits.
    void tile(int left, int top, const uint16_t* bits, int width, int height, uint8_t fg, bool reverse = false)
    {
        // Bit 15 of a row word is the leftmost pixel. Since colours are XORed in, the order of
        // tiles does not matter, but drawing the same tile twice at one place erases it again.
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                if (((bits[r] >> (15 - c)) & 1) != (reverse ? 1 : 0))
                    px[static_cast<size_t>(top + r) * 640 + left + c] ^= fg;
    }
    // Channel markers are a single tile 16 wide and 9 high at screen column 8, in colour index +
    // 1.
    void channel(int c, int top, const uint16_t* bits, bool reverse = false)
    {
        tile(8, top, bits, 16, 9, static_cast<uint8_t>(c + 1), reverse);
    }
    // Math and reference markers are two tiles side by side: the 16-pixel label at column 2 and
    // the 6-pixel arrow directly after it at 2 + 16 = 18. Reversing applies to both.
    void labelled(int w, int top, const uint16_t* label, const uint16_t* arrow, bool reverse = false)
    {
        tile(2, top, label, 16, 9, static_cast<uint8_t>(w + 1), reverse);
        tile(18, top, arrow, 6, 9, static_cast<uint8_t>(w + 1), reverse);
    }
};

std::string planeDiffers(const Model& m) { return dsytest::textPlaneDiffers(m.px); }

using dsytest::planeCrc;

// Fixture that gives each test blank text planes, marker records at their start values, and a
// display modes record of its own. Code that touches the markers goes through inTask, because the
// records belong to the display executor's task.
class Markers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dsytest::startDriverOnBoard());
        Capture::install();
        // The global pointer is redirected to a member of this fixture, so TearDown must restore
        // it before the object goes away.
        keptModes_ = DsyModesRTLPtr;
        std::memset(&modes_, 0, sizeof modes_);
        modes_.gratSize = kFullScreen;
        DsyModesRTLPtr = &modes_;
        tracetest::resetSettings();
        inTask([] {
            // The handles are deleted first and the resets then forget the pointers. Without the
            // resets the trigger-point module, for one, would find a non-null handle and go on
            // using a deleted one.
            dsyGlyphMgrDeleteAllHandles();
            dsyMarkersReset();
            // The trigger markers' handles went with the list too.
            dsyTrigTMarkersReset();
            dsyTrigLevelMarkersReset();
            dsyCaretReset();
            dsyTXClearTextPlane(FORM_DT_TEXT0);
            dsyTXClearTextPlane(FORM_DT_TEXT1);
        });
        // Taken after both planes are cleared, this checksum is the reference for a blank screen.
        // What was sent during the set-up is dropped next, so that taken() returns only the test's
        // own values.
        emptyCrc_ = planeCrc();
        forgetSent();
    }
    void TearDown() override
    {
        inTask([] { dsyGlyphMgrDeleteAllHandles(); });
        DsyModesRTLPtr = keptModes_;
    }

    static void forgetSent()
    {
        Capture::forget();
    }
    static std::vector<Sent> taken()
    {
        return Capture::taken();
    }
    // Sets only the flag that says the trace is displayed. A test still has to call one of the
    // toggle functions before the markers take it over.
    static void display(int32_t w, bool on) { dsyExecTD()->traceOn[w] = on ? 1 : 0; }
    static void zoomViews(std::initializer_list<int> on)
    {
        // All four views are switched off first, so the list given is the complete set of views
        // that are on.
        for (int z = 0; z < 4; ++z)
            dsyExecMultiZGD(z)->state = kOff;
        for (int z : on)
            dsyExecMultiZGD(z)->state = kOn;
    }
    // Rows by view: units-to-row (1, offset) so that a value v is row v + offset.
    static void rowOffset(int32_t w, int32_t view, double offset)
    {
        DsyTxEntry e = dsyTxGetEntry(w, view);
        e.unitsToRowScale = 1.0;
        e.unitsToRowOffset = offset;
        dsyTxPutEntry(w, view, e);
    }
    // A waveform record of index w whose vertical reference is value.
    static Waveform record(int32_t w, double value)
    {
        // Waveform numbers start at 1 and indexes at 0, hence w + 1: index 9 is made as number 10.
        Waveform r = tracetest::makeWaveform(w + 1, 100);
        wfmSetVerticalPosition(r.get(), value);
        return r;
    }
    static void update(const Waveform& r)
    {
        inTask([&] { dsyUpdateMarker(r.get()); });
    }

    DsyGlobalModesRecord modes_{};
    DsyGlobalModesRecord* keptModes_ = nullptr;
    uint16_t emptyCrc_ = 0;
};

// Enumerators that are not a channel 1-4, math or reference must give -1. The trigger-point
// markers rely on this to find that no waveform is the trigger source.
TEST(ChannelToSlotId, GivesTheWaveformIndexOfChannelsMathsAndReferencesOnly)
{
    const struct {
        uint32_t enumeration;
        int32_t index;
    } cases[] = {
        {WFMch1, 0},   {WFMch2, 1},   {WFMch3, 2},   {WFMch4, 3},   {WFMmath1, 4},     {WFMmath2, 5},
        {WFMmath3, 6}, {WFMmath4, 7}, {WFMref1, 8},  {WFMref2, 9},  {WFMref3, 10},     {WFMref4, 11},
        {kOff, -1},    {WFMnone, -1}, {0x002B8004 /* WFMch5 */, -1}, {MEAShistogram, -1}, {0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.index, ChannelToSlotId(c.enumeration)) << std::hex << c.enumeration;
}

TEST_F(Markers, EachDisplayedWaveformShowsItsTileAtItsReferenceAndReportsWhereItIs)
{
    for (int w : {0, 7, 9})
        display(w, true);
    const Waveform ch1 = record(0, 150), math4 = record(7, 300), ref2 = record(9, 50);
    inTask([] { dsyToggleChannelMarkers(); });
    for (const Waveform* r : {&ch1, &math4, &ref2})
        update(*r);

    Model m;
    // Each top row is value + row offset - hot-spot row. For channel 1 that is 150 + 42 - 4 = 188,
    // the same number expected below as its reported Y position.
    m.channel(0, 150 + 42 - 4, DsyTileCh1Arrow);
    m.labelled(7, 300 + 41 - 4, DsyTileM4Left, DsyArrowRt);   // Math 4 sits one row higher
    m.labelled(9, 50 + 42 - 4, DsyTileR2Left, DsyArrowRt);
    EXPECT_EQ("", planeDiffers(m));
    const std::vector<Sent> s = taken();
    // A report carries the identifier, the waveform index and the screen position of the tile's
    // corner: Math 4 at column 2 and row 300 + 41 - 4 = 337. The search accepts reports in any
    // order and among others.
    for (const Sent& want : {Sent{kWfmPosX, 0, 8}, Sent{kWfmPosY, 0, 188}, Sent{kWfmPosX, 7, 2},
                             Sent{kWfmPosY, 7, 337}, Sent{kWfmPosX, 9, 2}, Sent{kWfmPosY, 9, 88}})
        EXPECT_NE(std::find(s.begin(), s.end(), want), s.end()) << want;
    // Zoom positions may be reported even though no zoom marker is on, but then only as -1.
    for (const Sent& got : s) {
        if (got.id == kZoomWfmPosX || got.id == kZoomWfmPosY) {
            EXPECT_EQ(-1, got.value) << "no zoom marker shown: " << got;
        }
    }

    // The marker follows the reference; a waveform switched off loses its marker.
    const Waveform moved = record(0, 90);
    update(moved);
    display(7, false);
    display(9, false);
    inTask([] {
        dsyToggleChannelMarker(7, kOff);
        dsyToggleChannelMarker(9, kOff);
    });
    // Built from scratch with channel 1 alone, so the comparison also proves that its old tile at
    // row 188 and both labelled markers have been erased.
    Model after;
    after.channel(0, 90 + 42 - 4, DsyTileCh1Arrow);
    EXPECT_EQ("", planeDiffers(after));
    display(0, false);
    inTask([] { dsyToggleChannelMarker(0, kOff); });
    // With the last marker gone the plane must be back to the checksum of the blank screen, so
    // nothing was left behind by an unmatched XOR.
    EXPECT_EQ(emptyCrc_, planeCrc());
}

TEST_F(Markers, AMarkerOutsideItsClipIsPinnedToTheEdgeWithTheUpOrDownTile)
{
    // Full graticule margin: clip rows 42 to 442 (exclusive); height 9, hot-spot row 4.
    struct Case {
        const char* what;
        int32_t w;
        double value;
        bool half;
        int32_t top;                 // screen row of the glyph's first row
        const uint16_t* expected;    // channel tile or arrow
    };
    // The pairs of neighbouring values fix the exact limits. Value 4 gives row 4 + 42 - 4 = 42 and
    // still fits, while 3 gives 41 and is pinned to 42. Value 395 gives 433, the last row that
    // fits, and 396 gives 434 and is pinned back to 433 with the down tile.
    const Case cases[] = {
        {"channel above", 1, -30, false, 42, DsyTileCh2ArrowUp},
        {"channel at the top edge", 1, 4, false, 42, DsyTileCh2Arrow},
        {"channel one row above", 1, 3, false, 42, DsyTileCh2ArrowUp},
        {"channel below", 1, 500, false, 443 - 1 - 9, DsyTileCh2ArrowDw},
        {"channel last row inside", 1, 395, false, 433, DsyTileCh2Arrow},
        {"channel one row lower", 1, 396, false, 443 - 1 - 9, DsyTileCh2ArrowDw},
        {"math below", 5, 1000, false, 443 - 1 - 9, DsyArrowDw},
        {"reference above", 10, -1, false, 42, DsyArrowUp},
        {"reference inside", 10, 200, false, 200 + 42 - 4, DsyArrowRt},
        // Half screen: drawn double-high, height 18 and hot-spot row 8.
        {"half screen, channel above", 1, -30, true, 42, DsyTileCh2ArrowUp},
        {"half screen, channel below", 1, 500, true, 443 - 1 - 18, DsyTileCh2ArrowDw},
        {"half screen, channel inside", 1, 200, true, 200 + 42 - 8, DsyTileCh2Arrow},
        {"half screen, math below", 4, 420, true, 443 - 1 - 18, DsyArrowDw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modes_.gratSize = c.half ? kHalfScreen : kFullScreen;
        display(c.w, true);
        const Waveform r = record(c.w, c.value);
        // The marker is switched on before the update that places it; both use the graticule size
        // set just above.
        inTask([&] {
            dsyToggleChannelMarker(c.w, kOn);
            dsyUpdateMarker(r.get());
        });
        const DsyGlyph* g = dsyUpperMarkerGlyph(c.w);
        // At half screen the tile is drawn at double height, so the hot spot counts twice: row 4
        // becomes 8. For the value 200 the top is then 200 + 42 - 8 = 234.
        const int32_t m = c.half ? 2 : 1;
        EXPECT_EQ(c.top, g->y + g->offY - m * g->hotY);
        // Channels are simple glyphs whose one tile changes at the edge. Maths and references are
        // double glyphs, where the label stays and only the right-hand arrow changes.
        if (c.w < 4)
            EXPECT_EQ(c.expected, reinterpret_cast<const DsyGlyphSimple*>(g)->bits);
        else
            EXPECT_EQ(c.expected, reinterpret_cast<const DsyGlyphDouble*>(g)->rightBits);
        // The model draws single-height tiles only, so the pixels are compared for full-screen
        // channels; the other cases rest on the glyph record.
        if (!c.half && c.w < 4) {
            Model model;
            model.channel(c.w, c.top, c.expected);
            EXPECT_EQ("", planeDiffers(model)) << "drawn whole inside the margin";
        }
        // Switching the marker off and checking for a blank plane lets the next case start clean,
        // as all cases share one set-up.
        display(c.w, false);
        inTask([&] { dsyToggleChannelMarker(c.w, kOff); });
        EXPECT_EQ(emptyCrc_, planeCrc());
    }
}

TEST_F(Markers, OnlyTheSelectedWaveformsMarkersAreReversedAndSelectingAnotherRedrawsThem)
{
    tracetest::setZoom(true, 50);
    zoomViews({0});
    for (int w : {0, 2, 4})
        display(w, true);
    // The selection is in place before the first toggle, so the markers are reversed from their
    // first drawing.
    dsyExecAM()->lastSelectedWfm = WFMch3;
    const Waveform ch1 = record(0, 100), ch3 = record(2, 150), math1 = record(4, 60);
    inTask([] {
        dsyToggleUpperLowerMarkers(kOn);
        dsyToggleChannelMarkers();
    });
    for (const Waveform* r : {&ch1, &ch3, &math1})
        update(*r);
    // Split 50: main markers in rows 42-242 at offset 42, zoom markers at offset 246.
    auto expect = [](bool ch3Selected, bool math1Selected) {
        // Each waveform appears twice, once per graticule: channel 1 at 100 + 42 - 4 = 138 and at
        // 100 + 246 - 4 = 342. Only the reversal depends on the arguments.
        Model m;
        m.channel(0, 100 + 42 - 4, DsyTileCh1Arrow);
        m.channel(0, 100 + 246 - 4, DsyTileCh1Arrow);
        m.channel(2, 150 + 42 - 4, DsyTileCh3Arrow, ch3Selected);
        m.channel(2, 150 + 246 - 4, DsyTileCh3Arrow, ch3Selected);
        m.labelled(4, 60 + 42 - 4, DsyTileM1Left, DsyArrowRt, math1Selected);
        m.labelled(4, 60 + 246 - 4, DsyTileM1Left, DsyArrowRt, math1Selected);
        return m;
    };
    EXPECT_EQ("", planeDiffers(expect(true, false)));

    dsyExecAM()->lastSelectedWfm = WFMmath1;
    // No waveform is updated after the new selection, so the toggle alone has to redraw both the
    // old and the new selected markers, and at the rows they already have.
    inTask([] { dsyToggleChannelMarkers(); });
    EXPECT_EQ("", planeDiffers(expect(false, true)));
}

TEST_F(Markers, TheSplitSetsTheLayoutAndMovesTheZoomMarkersIntoTheZoomMargin)
{
    // The rows agree with the middle of each part of a 400-row graticule: split 80 leaves 80 rows
    // above and 320 below, hence 40 and 160. The zoom offset follows the upper part with a gap of
    // 4, 42 + 80 + 4 = 126, except at split 100, where the zoom part takes the main offset 42.
    const struct {
        int32_t split;
        int32_t upperRow, lowerRow, lowerOffset;
        const Rect *upperClip, *lowerClip, *upperLM, *lowerLM;
    } cases[] = {
        {50, 100, 100, 246, &DsyDualGrUpClipRect, &DsyDualGrLwClipRect, &DsyDualLMarUpClipRect, &DsyDualLMarLwClipRect},
        {80, 40, 160, 126, &DsyDualGr20ClipRect, &DsyDualGr80ClipRect, &DsyDualLMar20ClipRect, &DsyDualLMar80ClipRect},
        {100, 0, 200, 42, &DsyDualGr0ClipRect, &DsySglGrClipRect, &DsyDualLMar0ClipRect, &DsySglLMarClipRect},
    };
    display(1, true);
    zoomViews({0, 2});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.split);
        tracetest::setZoom(true, c.split);
        // No waveform update follows, so the markers are expected exactly on the rows that the
        // layout itself assigns.
        inTask([] { dsyToggleUpperLowerMarkers(kOn); });
        EXPECT_EQ(c.upperRow, lUpperYLocation);
        EXPECT_EQ(c.lowerRow, lLowerYLocation);
        EXPECT_EQ(c.lowerOffset, lLowerGlyphOffset);
        EXPECT_EQ(c.upperClip, zoomUpperClip);
        EXPECT_EQ(c.lowerClip, zoomLowerClip);
        EXPECT_EQ(c.upperLM, zoomUpperLMClip);
        EXPECT_EQ(c.lowerLM, zoomLowerLMClip);
        const DsyGlyph* upper = dsyUpperMarkerGlyph(1);
        EXPECT_EQ(c.upperLM, upper->clip);
        EXPECT_EQ(c.upperRow, upper->y);
        EXPECT_EQ(c.split == 100 ? kOff : kOn, upper->state) << "no main view at 100 %";
        for (int z = 0; z < 4; ++z) {
            const DsyGlyph* lower = dsyLowerMarkerGlyph(z, 1);
            EXPECT_EQ(c.lowerLM, lower->clip);
            EXPECT_EQ(c.lowerOffset, lower->offY);
            EXPECT_EQ(c.lowerRow, lower->y);
            EXPECT_EQ(z == 0 || z == 2 ? kOn : kOff, lower->state) << "zoom " << z;
        }
    }
    // Any other split leaves the layout alone.
    tracetest::setZoom(true, 70);
    inTask([] { dsyToggleUpperLowerMarkers(kOn); });
    // The last valid case was split 100, so these are its values: the full margin and offset 42.
    EXPECT_EQ(&DsySglLMarClipRect, zoomLowerLMClip);
    EXPECT_EQ(42, lLowerGlyphOffset);
}

TEST_F(Markers, AtSplit100NoUpperMarkerIsDrawnAndZoomMarkersUseTheFullMargin)
{
    tracetest::setZoom(true, 100);
    zoomViews({0});
    display(0, true);
    const Waveform ch1 = record(0, 120);
    inTask([] {
        dsyToggleUpperLowerMarkers(kOn);
        dsyToggleChannelMarkers();
    });
    update(ch1);
    Model m;
    m.channel(0, 120 + 42 - 4, DsyTileCh1Arrow);   // only the zoom marker, offset 42
    EXPECT_EQ("", planeDiffers(m));
    EXPECT_EQ(&DsySglLMarClipRect, dsyLowerMarkerGlyph(0, 0)->clip);
    EXPECT_EQ(kOff, dsyUpperMarkerGlyph(0)->state);
    const std::vector<Sent> s = taken();
    // The expected row is 120 + 42 - 4 = 158. Index 0 stands for zoom view 0 and waveform 0.
    EXPECT_NE(std::find(s.begin(), s.end(), Sent{kZoomWfmPosY, 0, 158}), s.end());
    for (const Sent& got : s) {
        if (got.id == kWfmPosX || got.id == kWfmPosY) {
            EXPECT_EQ(-1, got.value) << "no main marker shown: " << got;
        }
    }

    // Zoom off erases the zoom marker at once; the main marker returns at the next update.
    tracetest::setZoom(false, 100);
    inTask([] { dsyToggleUpperLowerMarkers(kOff); });
    // Only the toggle has run at this point, so the blank plane shows that the main marker is not
    // yet back.
    EXPECT_EQ(emptyCrc_, planeCrc());
    EXPECT_EQ(200, lUpperYLocation);
    update(ch1);
    Model main;
    main.channel(0, 120 + 42 - 4, DsyTileCh1Arrow);
    EXPECT_EQ("", planeDiffers(main));
    EXPECT_EQ(&DsySglLMarClipRect, dsyUpperMarkerGlyph(0)->clip);
}

TEST_F(Markers, ZoomViewsShowingAWaveformAtOneRowDrawOnlyTheLowestNumbered)
{
    tracetest::setZoom(true, 80);
    zoomViews({1, 2, 3});
    display(8, true);
    // Zoom views 2 and 4 (1 and 3) at the same row, view 3 (2) elsewhere.
    rowOffset(8, 2, 0);
    rowOffset(8, 3, 30);
    rowOffset(8, 4, 0);
    for (int v = 1; v <= 4; ++v) {
        // The entry is read back before its colour is changed, which keeps the row offsets set
        // above.
        DsyTxEntry e = dsyTxGetEntry(8, v);
        e.zoomTraceNum = 12 + v;   // the colour the view draws reference 1 in
        dsyTxPutEntry(8, v, e);
    }
    const Waveform ref1 = record(8, 100);
    inTask([] { dsyToggleUpperLowerMarkers(kOn); });
    update(ref1);
    EXPECT_EQ(kOff, dsyLowerMarkerGlyph(0, 8)->state) << "zoom 1 is off";
    EXPECT_EQ(kOn, dsyLowerMarkerGlyph(1, 8)->state);
    EXPECT_EQ(kOn, dsyLowerMarkerGlyph(2, 8)->state);
    EXPECT_EQ(kOff, dsyLowerMarkerGlyph(3, 8)->state) << "hidden under zoom 2's marker";

    // Split 80: main markers in rows 42-122 (offset 42), zoom markers offset 126.
    Model m;
    const auto zoomMarker = [&](int top, uint8_t colour) {
        m.tile(2, top, DsyTileR1Left, 16, 9, colour);
        m.tile(18, top, DsyArrowRt, 6, 9, colour);
    };
    // Main row 100 lies below the 20 % graticule (clip bottom 123): pinned down.
    m.labelled(8, 123 - 1 - 9, DsyTileR1Left, DsyArrowDw);
    // Zoom 1 is view 2 and so has colour 12 + 2 = 14 and row 222; zoom 2 has colour 15 and row
    // 252. Zoom 3 adds nothing, and if it were drawn as well its tile would XOR with zoom 1's and
    // the planes would differ.
    zoomMarker(100 + 126 - 4, 14);
    zoomMarker(130 + 126 - 4, 15);
    EXPECT_EQ("", planeDiffers(m));
    const std::vector<Sent> s = taken();
    // Zoom reports are indexed by 12 x zoom + waveform: reference 1 has index 8, so zoom 1 reports
    // at 20 and zoom 2 at 32.
    EXPECT_NE(std::find(s.begin(), s.end(), Sent{kZoomWfmPosY, 12 * 1 + 8, 222}), s.end());
    EXPECT_NE(std::find(s.begin(), s.end(), Sent{kZoomWfmPosY, 12 * 2 + 8, 252}), s.end());
}

TEST_F(Markers, TheXyFormatsTurnTheChannelsZoomMarkersOffButKeepTheirMainMarkers)
{
    tracetest::setZoom(true, 50);
    zoomViews({0});
    // One channel and one math waveform are displayed, so the test can tell the channels' zoom
    // markers from those that must stay on.
    display(3, true);
    display(5, true);
    inTask([] {
        dsyToggleUpperLowerMarkers(kOn);
        dsyToggleChannelMarkers();
        dsyTurnOffAcqMarkers();
    });
    EXPECT_EQ(kOn, dsyUpperMarkerGlyph(3)->state);
    EXPECT_EQ(kOff, dsyLowerMarkerGlyph(0, 3)->state);
    EXPECT_EQ(kOn, dsyLowerMarkerGlyph(0, 5)->state) << "math markers are not the acquisition's";
    inTask([] { dsyTurnOnAcqMarkers(); });
    // Switching back on restores the marker of the displayed channel only, and needs no further
    // toggle call.
    EXPECT_EQ(kOn, dsyLowerMarkerGlyph(0, 3)->state);
    EXPECT_EQ(kOff, dsyLowerMarkerGlyph(0, 2)->state) << "channel 3 is not displayed";
}

}  // namespace
