// Trigger-point and trigger-level markers, the horizontal-reference caret and the
// inherited colours of math and reference waveforms, on the simulated display
// controller: what text plane 0 holds (a pixel model of the tiles), where the
// glyph records sit, and what the palette's colour table holds.
#include "display/dsy_trig_level_markers.h"
#include "display/dsy_trig_t_markers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "constraints/conversions/wfm_enum.h"
#include "display/driver/dsy_crc.h"
#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_palette.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_text_plane.h"
#include "display/driver/tests/driver_board.h"
#include "display/driver/tests/up_capture.h"
#include "display/dsy_caret.h"
#include "display/dsy_color_sources.h"
#include "display/dsy_draw.h"
#include "display/dsy_markers.h"
#include "display/dsy_net_mgr.h"
#include "display/dsy_palette_sync.h"
#include "display/dsy_sync.h"
#include "display/dsy_trig_tiles.h"
#include "display/records/dsy_items.h"
#include "display/records/dsy_trig_level_record.h"
#include "trace_wfm_fixture.h"

namespace {

using tracetest::Waveform;

constexpr uint32_t kOn = dsyenum::ON, kOff = dsyenum::OFF;
constexpr uint32_t kFullScreen = 0x00A08004, kHalfScreen = 0x00A0C004;
constexpr uint32_t kBarShort = 0x002E4004, kBarLong = 0x002E0004;
constexpr uint32_t kInherit = 0x00A94004, kDefault = 0x00A90004;

// ---- The immediate queue's values, captured at its sender ----
using Sent = dsytest::Sent<int16_t>;
using Capture = dsytest::UpCapture<int16_t>;
using dsytest::inTask;

// ---- A model of text plane 0: tiles XORed over 0 ----
struct Model {
    // Row-major pixels of the whole 640 by 480 screen, so row r, column c is at r * 640 + c, the
    // same layout planeRow reads from the simulated plane.
    std::vector<uint8_t> px = std::vector<uint8_t>(640 * 480, 0);
    // Each element of bits is one tile row with bit 15 leftmost, so width may be at most 16. Set
    // bits XOR fg into the screen: two tiles of one colour cancel where they overlap, and drawing
    // the same tile twice leaves nothing. There is no clipping; left and top are screen
    // coordinates and the caller must keep the tile on the screen.
    void tile(int left, int top, const uint16_t* bits, int width, int height, uint8_t fg)
    {
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                if ((bits[r] >> (15 - c)) & 1)
                    px[static_cast<size_t>(top + r) * 640 + left + c] ^= fg;
    }
};

// An empty string means the plane matches the model pixel for pixel, hence the EXPECT_EQ("", ...)
// form throughout; otherwise the text goes into the failure message.
std::string planeDiffers(const Model& m) { return dsytest::textPlaneDiffers(m.px); }

using dsytest::planeCrc;

// Text plane 0's pixels of one screen row, 0 where clear.
std::vector<uint8_t> planeRow(int row)
{
    const std::vector<UINT8> got = dsySimPlanePixels(DSY_SIM_TEXT0);
    std::vector<uint8_t> r(640);
    // The low four bits hold the colour number, which the tests compare with values such as 1 for
    // channel 1 and 15 for the caret.
    for (int c = 0; c < 640; ++c)
        r[c] = got[static_cast<size_t>(row) * 640 + c] & 0x0F;
    return r;
}

// Gives a reference into the working record itself, so an assignment through trig() changes the
// settings in place; the display hears of it when a test calls one of the update functions.
DsyTrigLevelRecord& trig() { return *static_cast<DsyTrigLevelRecord*>(dsyWorkingRecord(DSY_TRIG_LEVEL_ITEM)); }

class TrigMarkers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes googletest skip the test body, so no test runs against a
        // board that did not start.
        ASSERT_TRUE(dsytest::startDriverOnBoard());
        Capture::install();
        keptModes_ = DsyModesRTLPtr;
        std::memset(&modes_, 0, sizeof modes_);
        modes_.gratSize = kFullScreen;
        // The global now points into the fixture, so a test changes the graticule size by writing
        // modes_.gratSize; TearDown must put the kept pointer back before modes_ goes away with
        // the fixture.
        DsyModesRTLPtr = &modes_;
        tracetest::resetSettings();
        // Clears the levels and references left by an earlier test. The style, delay mode and
        // sources then get the explicit off value, so nothing here depends on zero meaning off.
        std::memset(&trig(), 0, sizeof(DsyTrigLevelRecord));
        trig().trigBarStyle = kOff;
        trig().mainDelayMode = kOff;
        for (uint32_t& s : trig().mainSource)
            s = kOff;
        trig().delaySource = kOff;
        // Trigger at the middle of the record; value v at row 200 - 20 v in every view.
        for (int w = 0; w < 12; ++w)
            for (int v = 0; v < 5; ++v)
                transform(w, v, 50.0, 0.0, -20.0, 200.0);
        resetOverlays();
        // Taken after the planes are cleared, so this is the checksum of an empty text plane 0.
        // Later comparisons with it mean that nothing at all is drawn.
        emptyCrc_ = planeCrc();
    }
    void TearDown() override
    {
        // The handles go while DsyModesRTLPtr still points to the fixture's record.
        inTask([] { dsyGlyphMgrDeleteAllHandles(); });
        DsyModesRTLPtr = keptModes_;
    }
    // Brings glyph handles, marker modules and both text planes back to an empty start. Table
    // tests call it per case: a marker left from the case before could stay put through the
    // hysteresis, or its pixels could XOR with the new ones.
    void resetOverlays()
    {
        inTask([] {
            dsyGlyphMgrDeleteAllHandles();
            dsyMarkersReset();
            dsyTrigTMarkersReset();
            dsyTrigLevelMarkersReset();
            dsyCaretReset();
            dsyTXClearTextPlane(FORM_DT_TEXT0);
            dsyTXClearTextPlane(FORM_DT_TEXT1);
        });
    }
    // Reads the entry, changes the listed fields and writes it back, so the others survive; the
    // first test relies on this when it sets colOffset before calling here. A percentage p lands
    // on column 5 * p, so 50 % is column 250, and a value v on row unitsOffset + unitsScale * v.
    static void transform(int w, int view, double horzPos, double trigPos, double unitsScale, double unitsOffset)
    {
        DsyTxEntry e = dsyTxGetEntry(w, view);
        e.horzPos = horzPos;
        e.trigPos = trigPos;
        e.samplesPerColPerPoint = 1.0;
        e.pctToColScale = 500.0;
        e.pctToColOffset = 0.0;
        e.secPerColumn = 1.0;
        e.unitsToRowScale = unitsScale;
        e.unitsToRowOffset = unitsOffset;
        dsyTxPutEntry(w, view, e);
    }
    static void display(int32_t w, bool on) { dsyExecTD()->traceOn[w] = on ? 1 : 0; }
    // Waveform w's record, every sample at value volts (6400 codes a volt).
    static Waveform record(int32_t w, double volts)
    {
        // Waveform indices count from 0 but makeWaveform takes slot numbers from 1, so index 8,
        // reference 1, becomes slot 9.
        Waveform r = tracetest::makeWaveform(w + 1, 100);
        int16_t* s = r.samples<int16_t>();
        for (int k = 0; k < 100; ++k)
            s[k] = static_cast<int16_t>(volts * 6400);
        return r;
    }

    // Stands in for the global modes record during a test; it has to live as long as
    // DsyModesRTLPtr points to it.
    DsyGlobalModesRecord modes_{};
    DsyGlobalModesRecord* keptModes_ = nullptr;
    uint16_t emptyCrc_ = 0;
};

// ---- Trigger-point markers ----

TEST_F(TrigMarkers, TheMainSourceAndEveryReferenceCarryATAtTheirTriggerPointInEachShownView)
{
    dsyExecGM()->trigTState = kOn;
    trig().mainSource[0] = WFMch1;
    for (int w : {0, 1, 4, 8})
        display(w, true);
    tracetest::setZoom(true, 50);
    dsyExecMultiZGD(0)->state = kOn;
    dsyExecMultiZGD(1)->state = kOn;
    // Channel 1 and reference 1 get their own zoom transforms. With offset 100 in both zoom views,
    // 2.5 V falls on row 50 and 1 V on row 80, while the main view keeps rows 150 and 180.
    for (int w : {0, 8}) {
        DsyTxEntry e = dsyTxGetEntry(w, 1);
        e.colOffset = 100;   // trigger time 0 at zoom column 100, and 300 in zoom 2
        dsyTxPutEntry(w, 1, e);
        e = dsyTxGetEntry(w, 2);
        e.colOffset = 300;
        dsyTxPutEntry(w, 2, e);
        transform(w, 1, 50.0, 0.0, -20.0, 100.0);
        transform(w, 2, 50.0, 0.0, -20.0, 100.0);
    }
    // Channel 1 sits at a different voltage from the others, so its marker cannot hide one drawn
    // for the wrong waveform.
    const Waveform ch1 = record(0, 2.5), ch2 = record(1, 1.0), math1 = record(4, 1.0), ref1 = record(8, 1.0);
    inTask([&] {
        dsyToggleUpperLowerMarkers(kOn);
        UpdateTrigTMarkers();
        // The work list plans the item for the main source and references only.
        for (const Waveform* r : {&ch1, &math1, &ref1})
            UpdateTrigTPosition(r->get());
    });
    // Column 250 (50 %), screen 250 + 24 - 3; rows 150 and 180, zoom rows 50 and 80.
    Model m;
    m.tile(271, 150 + 42 - 3, DsyTileTrigT, 6, 6, 1);
    m.tile(271, 180 + 42 - 3, DsyTileTrigT, 6, 6, 9);
    // Zoom graticules start at screen row 246 instead of 42. The column offset of 21 is the
    // graticule's 24 less 3 to centre the six-pixel tile, so column 100 begins at screen column
    // 121.
    for (int column : {100, 300}) {
        m.tile(column + 21, 50 + 246 - 3, DsyTileTrigT, 6, 6, 1);
        m.tile(column + 21, 80 + 246 - 3, DsyTileTrigT, 6, 6, 9);
    }
    EXPECT_EQ("", planeDiffers(m)) << "channel 2 is no source, math never has a T";

    // A reference keeps its T whatever the source; the former source loses it.
    trig().mainSource[0] = WFMch2;
    inTask([] { UpdateTrigTMarkers(); });
    // In this array the main view's glyphs are indexed by waveform: 0 and 1 are channels 1 and 2,
    // 4 is math 1 and 8 is reference 1.
    EXPECT_EQ(kOff, psUpperTTGlyphs[0].g.state);
    EXPECT_EQ(kOn, psUpperTTGlyphs[8].g.state);
    EXPECT_EQ(kOn, psUpperTTGlyphs[1].g.state);
    EXPECT_EQ(kOff, psUpperTTGlyphs[4].g.state);

    // Display off: the markers of all five views go.
    dsyExecGM()->trigTState = kOff;
    inTask([] { UpdateTrigTMarkers(); });
    // The checksum covers the whole plane, so a marker left in either zoom view would show up here
    // as well.
    EXPECT_EQ(emptyCrc_, planeCrc());
}

TEST_F(TrigMarkers, ATriggerOutsideTheVisibleRecordFreezesTheMarkerAtThatEdgeOnTheRowOfZero)
{
    dsyExecGM()->trigTState = kOn;
    trig().mainSource[0] = WFMch1;
    display(0, true);
    // Column = 5 * percent: -0.2 % is column -1 and already takes the left arrow, while 99.4 % is
    // column 497 and keeps the T. At 99.8 % the T would start at screen column 520 and run to 525,
    // past the graticule's last column 524, so the right arrow replaces it.
    const struct {
        const char* what;
        double percent;    // trigger position on the screen
        int left;          // expected screen column of the tile; -1: at the trigger
        const uint16_t* tile;
        int width;
        bool atZero;
    } cases[] = {
        {"far left", -30.0, 25, DsyTrigTLeft, 10, true},
        {"one column left of the graticule", -0.2, 25, DsyTrigTLeft, 10, true},
        {"near the left edge", 1.0, -1, DsyTileTrigT, 6, false},
        {"last column that fits", 99.4, -1, DsyTileTrigT, 6, false},
        {"crossing the right edge", 99.8, 514, DsyTrigTRight, 10, true},
        {"far right", 130.0, 514, DsyTrigTRight, 10, true},
    };
    const Waveform ch1 = record(0, 2.5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetOverlays();
        transform(0, 0, c.percent, 0.0, -20.0, 200.0);
        inTask([&] { UpdateTrigTPosition(ch1.get()); });
        Model m;
        // The record is at 2.5 V, row 150, but a frozen marker is expected on the row of value 0,
        // which this transform puts at 200.
        const int row = c.atZero ? 200 : 150;
        // The same mapping as the transform: 1 % gives column 5, so the T starts at screen column
        // 5 + 24 - 3 = 26.
        const int left = c.left >= 0 ? c.left : static_cast<int>(500.0 * (c.percent / 100.0)) + 24 - 3;
        m.tile(left, row + 42 - 3, c.tile, c.width, 6, 1);
        EXPECT_EQ("", planeDiffers(m));
    }
}

TEST_F(TrigMarkers, AMarkerMovedWithinItsHysteresisStaysWhereItIsDrawn)
{
    dsyExecGM()->trigTState = kOn;
    trig().mainSource[0] = WFMch1;
    display(0, true);
    // With 20 rows a volt, these three records lie on rows 150, 152 and 160.
    const Waveform at = record(0, 2.5), near = record(0, 2.4), far = record(0, 2.0);
    inTask([&] { UpdateTrigTPosition(at.get()); });
    const uint16_t drawn = planeCrc();
    inTask([&] { UpdateTrigTPosition(near.get()); });   // 2 rows: not redrawn
    // Equal checksums mean the T is still drawn at row 150, although the record now asks for 152.
    EXPECT_EQ(drawn, planeCrc());
    inTask([&] { UpdateTrigTPosition(far.get()); });    // 10 rows
    Model m;
    // Ten rows exceed the hysteresis, so the marker is redrawn at the exact new row. The model
    // holds one tile, so the old T at row 150 must have been erased.
    m.tile(271, 160 + 42 - 3, DsyTileTrigT, 6, 6, 1);
    EXPECT_EQ("", planeDiffers(m));
}

// ---- Trigger-level markers ----

TEST_F(TrigMarkers, LevelMarkersTakeTheirFormAndPinToTheEdgesOfTheGraticule)
{
    // Full graticule: rows 42-442, width 501, height 401; value v at row 200 - 20 v.
    struct Case {
        const char* what;
        uint32_t style;
        bool delay;
        bool half;
        float level;
        int32_t x, y;                // glyph column and row
        const uint16_t* bits;        // short form only
        int32_t hotX, hotY;
    };
    // Rows come from 200 - 20 * level: 9.8 gives 4 and keeps the left arrow, 9.85 gives 3 and
    // turns into the up arrow. On the half screen the guard is wider, so 9.7, row 6, is already an
    // up arrow and 9.6, row 8, is not. Long lines have no guard and are clamped: the main line at
    // 10.05 would be row -1 and stays at 0, and the delay line stops one row earlier at the
    // bottom, at 399.
    const Case cases[] = {
        {"short inside", kBarShort, false, false, 2.5f, 488, 150, DsyTileLArrow, 0, 3},
        {"short 4 rows below the top", kBarShort, false, false, 9.8f, 488, 4, DsyTileLArrow, 0, 3},
        {"short 3 rows below the top", kBarShort, false, false, 9.85f, 496, 1, DsyTileUArrow, 8, 0},
        {"short above", kBarShort, false, false, 30.0f, 496, 1, DsyTileUArrow, 8, 0},
        {"short below", kBarShort, false, false, -30.0f, 496, 400, DsyTileDArrow, 8, 12},
        {"short just above the bottom guard", kBarShort, false, false, -9.8f, 488, 396, DsyTileLArrow, 0, 3},
        {"short in the bottom guard", kBarShort, false, false, -9.85f, 496, 400, DsyTileDArrow, 8, 12},
        {"half screen: 8 rows guard", kBarShort, false, true, 9.7f, 496, 1, DsyTileUArrow, 8, 0},
        {"half screen: 8 rows below the top", kBarShort, false, true, 9.6f, 488, 8, DsyTileLArrow, 0, 3},
        {"delay short inside", kBarShort, true, false, 2.5f, 482, 150, DsyTileLArrow, 0, 3},
        {"delay short above", kBarShort, true, false, 30.0f, 490, 1, DsyTileUArrow, 8, 0},
        {"delay short below", kBarShort, true, false, -30.0f, 490, 399, DsyTileDArrow, 8, 12},
        {"long inside", kBarLong, false, false, 2.5f, 25, 150, nullptr, 0, 0},
        {"long above", kBarLong, false, false, 10.05f, 25, 0, nullptr, 0, 0},
        {"long on the last row", kBarLong, false, false, -10.0f, 25, 400, nullptr, 0, 0},
        {"long below", kBarLong, false, false, -10.05f, 25, 400, nullptr, 0, 0},
        {"delay long on its last row", kBarLong, true, false, -9.95f, 25, 399, nullptr, 0, 0},
        {"delay long below", kBarLong, true, false, -10.0f, 25, 399, nullptr, 0, 0},
    };
    display(0, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the glyphs of the previous case, whose style, source or graticule size may
        // differ.
        resetOverlays();
        // The transform does not change with the graticule size, so a half-screen case differs
        // from a full-screen one in the guard alone.
        modes_.gratSize = c.half ? kHalfScreen : kFullScreen;
        trig().trigBarStyle = c.style;
        // One source is on and the other off, so a single marker is expected and the pixel model
        // needs a single tile.
        trig().mainSource[0] = c.delay ? kOff : WFMch1;
        trig().delaySource = c.delay ? WFMch1 : kOff;
        inTask([&] {
            if (c.delay)
                dsyUpdateDelayTLevelPos(WFMch1, c.level);
            else
                dsyUpdateMainTLevelPos(WFMch1, 0, c.level);
            UpdateTriggerLevelMarkers();
        });
        const bool isShort = c.style == kBarShort;
        // Element 0 of each array is event 0 in the main view; main and delay, short and long each
        // have their own array.
        const DsyGlyph* g = c.delay ? (isShort ? &psDelayTLSGlyph[0].g : &psDelayTLLGlyph[0].g)
                                    : (isShort ? &psMainTLSGlyph[0].g : &psMainTLLGlyph[0].g);
        EXPECT_EQ(kOn, g->state);
        EXPECT_EQ(1, g->fg);
        EXPECT_EQ(c.x, g->x);
        EXPECT_EQ(c.y, g->y);
        if (isShort) {
            // The tile pointer and extent belong to the simple glyph that holds g. The cast needs
            // g to be the first member of that structure.
            const auto* s = reinterpret_cast<const DsyGlyphSimple*>(g);
            EXPECT_EQ(c.bits, s->bits);
            EXPECT_EQ(c.hotX, g->hotX);
            EXPECT_EQ(c.hotY, g->hotY);
            if (!c.half) {
                Model m;
                // The hot spot is the point of the tile placed on x, y, so the corner is the
                // position less the hot spot. For the up arrow that is 496 - 8 = 488, the same
                // left column as the plain arrow; the down arrow's corner is 12 rows above its y.
                m.tile(c.x + 24 - c.hotX, c.y + 42 - c.hotY, c.bits, 12, s->pExtent.y, 1);
                EXPECT_EQ("", planeDiffers(m));
            }
        }
    }
    modes_.gratSize = kFullScreen;
}

TEST_F(TrigMarkers, TheLongLineIsDashedInItsOwnPatternAcrossTheGraticule)
{
    display(0, true);
    // The main period is 19 pixels with an even number of runs, ending in a gap. The delay's is 28
    // with an odd number, ending lit, so its last 4 pixels join the first 8 of the next period
    // into one run of 12.
    const struct {
        bool delay;
        std::vector<int> runs;   // on, off, on, ... from the line's first column
    } cases[] = {
        {false, {5, 3, 3, 3, 2, 3}},
        // Longer than a tile row: the period's last 12 pixels are drawn too.
        {true, {8, 4, 8, 4, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay ? "delay" : "main");
        resetOverlays();
        trig().trigBarStyle = kBarLong;
        trig().mainSource[0] = c.delay ? kOff : WFMch1;
        trig().delaySource = c.delay ? WFMch1 : kOff;
        inTask([&] {
            if (c.delay)
                dsyUpdateDelayTLevelPos(WFMch1, 2.5f);
            else
                dsyUpdateMainTLevelPos(WFMch1, 0, 2.5f);
            UpdateTriggerLevelMarkers();
        });
        const std::vector<uint8_t> row = planeRow(150 + 42);
        int period = 0;
        for (int r : c.runs)
            period += r;
        // Screen columns 49 to 497 (449 pixels): the pattern from its first bit, repeated.
        std::vector<uint8_t> want(640, 0);
        // Column 49 is the glyph's x of 25 plus the graticule's 24. For the delay, 449 pixels are
        // 16 whole periods and one more pixel, so the line's last pixel is lit again.
        for (int x = 49; x < 49 + 449; ++x) {
            // k is the position within the period and on flips with each run passed. For the main
            // line at x = 55, k is 6: past the first run of 5 leaves 1, which falls in the gap of
            // 3, so the pixel is clear.
            int k = (x - 49) % period, on = 1;
            for (int r : c.runs) {
                if (k < r)
                    break;
                k -= r;
                on ^= 1;
            }
            want[x] = on ? 1 : 0;
        }
        // Turns a row into text such as "off 49 on 5 off 3", so a failure shows the lengths that
        // differ. Colour is ignored; clear or not is what counts.
        auto runs = [](const std::vector<uint8_t>& r) {
            std::ostringstream os;
            for (size_t x = 0; x < r.size();) {
                size_t e = x;
                // The inner loop takes at least one pixel, because e starts at x and matches
                // itself, so the outer loop moves on without an increment of its own.
                while (e < r.size() && (r[e] != 0) == (r[x] != 0))
                    ++e;
                os << (r[x] != 0 ? "on " : "off ") << e - x << ' ';
                x = e;
            }
            return os.str();
        };
        EXPECT_EQ(runs(want), runs(row));
    }
}

TEST_F(TrigMarkers, StyleOffHidesEveryMarkerWhileLevelsStillMoveTheHiddenGlyphs)
{
    display(0, true);
    display(1, true);
    // Events 0 and 2 are used and event 1 stays off, so the checks by event number below would
    // notice sources packed together.
    trig().mainSource[0] = WFMch1;
    trig().mainSource[2] = WFMch2;
    trig().delaySource = WFMch1;
    trig().trigBarStyle = kBarShort;
    inTask([] {
        dsyUpdateMainTLevelPos(WFMch1, 0, 2.5f);
        dsyUpdateMainTLevelPos(WFMch2, 2, 5.0f);
        dsyUpdateDelayTLevelPos(WFMch1, 2.5f);
        UpdateTriggerLevelMarkers();
    });
    // Main and delay at the same level: the delay's arrow 6 columns to the left.
    Model shorts;
    // The main and delay arrows are 12 wide and 6 apart, so they overlap in six columns; the model
    // XORs them there just as the plane does.
    shorts.tile(488 + 24, 150 + 42 - 3, DsyTileLArrow, 12, 7, 1);
    shorts.tile(482 + 24, 150 + 42 - 3, DsyTileLArrow, 12, 7, 1);
    shorts.tile(488 + 24, 100 + 42 - 3, DsyTileLArrow, 12, 7, 2);
    EXPECT_EQ("", planeDiffers(shorts));

    // Long: the short arrows go, lines come at the current rows.
    trig().trigBarStyle = kBarLong;
    inTask([] { UpdateTriggerLevelMarkers(); });
    for (int e : {0, 2})
        EXPECT_EQ(kOff, psMainTLSGlyph[e].g.state) << e;
    EXPECT_EQ(kOn, psMainTLLGlyph[0].g.state);
    EXPECT_EQ(kOn, psMainTLLGlyph[2].g.state);
    EXPECT_EQ(kOn, psDelayTLLGlyph[0].g.state);
    // Column 49 is the first pixel of the line and the main pattern starts lit, so this one pixel
    // is enough to show that the line is there.
    EXPECT_NE(0, planeRow(100 + 42)[49]) << "channel 2's line";

    trig().trigBarStyle = kOff;
    inTask([] { UpdateTriggerLevelMarkers(); });
    EXPECT_EQ(emptyCrc_, planeCrc());
    // A level change while hidden moves the glyph and draws nothing.
    trig().mainLevel[0] = -2.5f;
    inTask([] {
        dsyUpdateMainTLevelPos(WFMch1, 0, -2.5f);
        UpdateMainTrigLevel(0);
    });
    EXPECT_EQ(emptyCrc_, planeCrc());
    // Level -2.5 is row 250. Both the long and the short glyph have moved, so whichever style is
    // switched on next starts at the right row.
    EXPECT_EQ(250, psMainTLLGlyph[0].g.y);
    EXPECT_EQ(250, psMainTLSGlyph[0].g.y);

    trig().trigBarStyle = kBarShort;
    inTask([] { UpdateTriggerLevelMarkers(); });
    Model moved;
    // Event 0's arrow has moved to row 250, while the delay and channel 2 return at their old rows
    // 150 and 100.
    moved.tile(488 + 24, 250 + 42 - 3, DsyTileLArrow, 12, 7, 1);
    moved.tile(482 + 24, 150 + 42 - 3, DsyTileLArrow, 12, 7, 1);
    moved.tile(488 + 24, 100 + 42 - 3, DsyTileLArrow, 12, 7, 2);
    EXPECT_EQ("", planeDiffers(moved));
}

// The factory set-up: all four main events and the delay on channel 1 at one level.
TEST_F(TrigMarkers, EventsOnOneSourceAndLevelShowOneMarkerAndTheOthersComeBackWhenTheyPart)
{
    display(0, true);
    for (int e = 0; e < 4; ++e)
        trig().mainSource[e] = WFMch1;
    trig().delaySource = WFMch1;
    for (uint32_t style : {kBarShort, kBarLong}) {
        SCOPED_TRACE(style == kBarShort ? "short" : "long");
        resetOverlays();
        trig().trigBarStyle = style;
        inTask([] {
            for (int e = 0; e < 4; ++e)
                dsyUpdateMainTLevelPos(WFMch1, e, 2.5f);
            dsyUpdateDelayTLevelPos(WFMch1, 2.5f);
            UpdateTriggerLevelMarkers();
        });
        if (style == kBarShort) {
            // Four identical arrows XORed on one spot would cancel to nothing, so the main events
            // must be reduced to one drawn marker. The delay's arrow lies six columns away and
            // stays separate.
            Model both;
            both.tile(488 + 24, 150 + 42 - 3, DsyTileLArrow, 12, 7, 1);
            both.tile(482 + 24, 150 + 42 - 3, DsyTileLArrow, 12, 7, 1);
            EXPECT_EQ("", planeDiffers(both)) << "one main arrow beside the delay's";
        } else {
            // Main and delay lines XOR on one row: some pixel of it is set.
            const std::vector<uint8_t> row = planeRow(150 + 42);
            int lit = 0;
            for (int x = 49; x < 49 + 449; ++x)
                lit += row[x] != 0 ? 1 : 0;
            EXPECT_GT(lit, 0);
        }
        // Among events with the same source and level, the lowest numbered is the one shown; the
        // others have their glyphs switched off.
        EXPECT_EQ(kOn, (style == kBarShort ? psMainTLSGlyph[0].g : psMainTLLGlyph[0].g).state);
        for (int e = 1; e < 4; ++e)
            EXPECT_EQ(kOff, (style == kBarShort ? psMainTLSGlyph[e].g : psMainTLLGlyph[e].g).state) << e;
    }

    // Event 0 moves away: event 1 shows at the level the others still share.
    trig().trigBarStyle = kBarShort;
    resetOverlays();
    inTask([] {
        for (int e = 0; e < 4; ++e)
            dsyUpdateMainTLevelPos(WFMch1, e, 2.5f);
        dsyUpdateDelayTLevelPos(WFMch1, 2.5f);
        UpdateTriggerLevelMarkers();
        // After this, events 1 to 3 still share row 150 and event 0 is alone on row 250.
        // UpdateMainTrigLevel(0) is called for event 0, yet it must also bring event 1 back.
        dsyUpdateMainTLevelPos(WFMch1, 0, -2.5f);
        UpdateMainTrigLevel(0);
    });
    Model parted;
    parted.tile(488 + 24, 250 + 42 - 3, DsyTileLArrow, 12, 7, 1);
    parted.tile(488 + 24, 150 + 42 - 3, DsyTileLArrow, 12, 7, 1);
    parted.tile(482 + 24, 150 + 42 - 3, DsyTileLArrow, 12, 7, 1);
    EXPECT_EQ("", planeDiffers(parted));
    EXPECT_EQ(kOn, psMainTLSGlyph[1].g.state);
    EXPECT_EQ(kOff, psMainTLSGlyph[2].g.state);
}

TEST_F(TrigMarkers, ASourceSwitchedOffLosesItsMarkersAndGetsThemBackAtTheCurrentLevel)
{
    display(0, true);
    trig().mainSource[0] = WFMch1;
    trig().trigBarStyle = kBarShort;
    trig().mainLevel[0] = 2.5f;
    inTask([] {
        dsyUpdateMainTLevelPos(WFMch1, 0, 2.5f);
        UpdateMainTrigLevels();
    });
    EXPECT_NE(emptyCrc_, planeCrc());
    display(0, false);
    inTask([] { UpdateMainTrigLevels(); });
    EXPECT_EQ(emptyCrc_, planeCrc());

    // Meanwhile the trace moved: the work list's item finds the new row when it comes back.
    transform(0, 0, 50.0, 0.0, -20.0, 260.0);
    display(0, true);
    const Waveform ch1 = record(0, 0.0);
    inTask([&] { dsyUpdateTrigLevelPos(ch1.get()); });
    Model m;
    m.tile(488 + 24, 210 + 42 - 3, DsyTileLArrow, 12, 7, 1);
    EXPECT_EQ("", planeDiffers(m));

    // An auxiliary source is no waveform: nothing shown.
    trig().mainSource[0] = 0x0001C004;   // AUXtrigSrc
    inTask([] { UpdateMainTrigLevels(); });
    EXPECT_EQ(emptyCrc_, planeCrc());
}

TEST_F(TrigMarkers, ZoomViewsShowTheLevelInTheZoomGraticuleOnlyWhileTheirViewIsOn)
{
    display(0, true);
    trig().mainSource[0] = WFMch1;
    trig().trigBarStyle = kBarShort;
    tracetest::setZoom(true, 50);
    // The zoom list counts from 0 and the views from 1, with 0 as the main view, so entry 1 is
    // view 2. View 2 gets offset 100, which puts level 2.5 on row 50.
    dsyExecMultiZGD(1)->state = kOn;
    transform(0, 2, 50.0, 0.0, -20.0, 100.0);
    inTask([] {
        dsyToggleUpperLowerMarkers(kOn);
        dsyUpdateMainTLevelPos(WFMch1, 0, 2.5f);
        UpdateMainTrigLevels();
    });
    // Main view in the upper half (rows 42-242), zoom 2 in the lower (246-446).
    EXPECT_EQ(kOn, psMainTLSGlyph[4 * 2].g.state);
    EXPECT_EQ(kOff, psMainTLSGlyph[4 * 1].g.state);
    EXPECT_EQ(7u, psMainTLSGlyph[4 * 2].g.upmapKind);
    EXPECT_EQ(4, psMainTLSGlyph[4 * 2].g.upmapIndex);
    Model m;
    m.tile(488 + 24, 150 + 42 - 3, DsyTileLArrow, 12, 7, 1);
    m.tile(488 + 24, 50 + 246 - 3, DsyTileLArrow, 12, 7, 1);
    EXPECT_EQ("", planeDiffers(m));
    // The value sent is the main view's tile row, 189; the zoom view's arrow, at screen row 293,
    // must not replace it.
    EXPECT_EQ(150 + 42 - 3, Capture::last(0x019D80D0, 0, -2)) << "dsyMgr_dmiTrigALevPosY";
}

// ---- Caret ----

TEST_F(TrigMarkers, TheCaretIsWholeInsideTheGraticuleAndAHalfAtTheEdgeItWouldCross)
{
    // The whole caret is 11 wide and centred, so it starts at column + 24 - 5. Column 5 gives 24,
    // the graticule's first screen column; column 4 would give 23, so the left half is used at its
    // fixed place. On the right, column 494 is still whole and column 495 switches to the right
    // half.
    const struct {
        double reference;   // percent
        const uint16_t* tile;
        int left;            // screen column
        int width;
    } cases[] = {
        {50.0, DsyTileCaret, 250 + 19, 11},
        {1.0, DsyTileCaret, 24, 11},       // column 5
        {0.8, DsyTileCaretLeft, 25, 6},    // column 4
        {0.0, DsyTileCaretLeft, 25, 6},
        {-20.0, DsyTileCaretLeft, 25, 6},  // drawn as 0 %
        {98.8, DsyTileCaret, 513, 11},     // column 494
        {99.0, DsyTileCaretRt, 518, 6},    // column 495
        {150.0, DsyTileCaretRt, 518, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        // No reset between cases: each UpdateCaret has to erase the caret before it, or the old
        // pixels would remain and differ from the model.
        trig().mainHRef = c.reference;
        inTask([] { UpdateCaret(); });
        Model m;
        m.tile(c.left, 42 + 2, c.tile, c.width, 6, 15);
        EXPECT_EQ("", planeDiffers(m));
        EXPECT_EQ(c.left, Capture::last(0x00180050, -1, -2)) << "dsyMgr_dmiCaretPosX";
    }
}

TEST_F(TrigMarkers, TheCaretFollowsTheDelayedReferenceAndTheFirstDisplayedWaveformsTransform)
{
    // Channel 1's transform when nothing is displayed; then math 2's, the first shown.
    DsyTxEntry e = dsyTxGetEntry(5, 0);
    // Waveform 5 now maps percentages 100 columns further right than the others do, so the caret's
    // column tells whose transform was used.
    e.pctToColOffset = 100.0;
    dsyTxPutEntry(5, 0, e);
    display(5, true);
    display(9, true);   // references do not count
    trig().mainHRef = 10.0;
    trig().mainDelayHRef = 40.0;
    trig().mainDelayMode = kOn;
    inTask([] { UpdateCaret(); });
    Model m;
    // The delayed reference gives 40 % * 5 + 100 = column 300. The plain reference would have
    // given 150, and channel 1's transform 200.
    m.tile(300 + 19, 44, DsyTileCaret, 11, 6, 15);
    EXPECT_EQ("", planeDiffers(m));

    display(5, false);
    trig().mainDelayMode = kOff;
    inTask([] { UpdateCaret(); });
    Model first;
    // With delay mode off the reference is 10 % again, and without the offset of 100 that is
    // column 50.
    first.tile(50 + 19, 44, DsyTileCaret, 11, 6, 15);
    EXPECT_EQ("", planeDiffers(first));
    EXPECT_EQ(5u, psCaretGlyph.g.upmapKind);
}

// ---- Colour sources ----

TEST_F(TrigMarkers, AnInheritingMathTakesItsSourcesColoursAtItsNextCycleAndOnlyWhenTheSourceChanged)
{
    // Copies the colour set of waveform s, counted from 0, out of the live table, so a set saved
    // now can be compared after the palette has changed.
    const auto set = [](int s) {
        return std::vector<DsyRgb>(allRgbValues + s * DSY_COLOR_SET_ENTRIES,
                                   allRgbValues + (s + 1) * DSY_COLOR_SET_ENTRIES);
    };
    // Text colours are indexed by slot number, from 1: math 2 is text 6 although its colour set is
    // number 5.
    const auto text = [](int i) { return allRgbValues[DSY_RGB_TEXT0 + i]; };
    const auto same = [](const DsyRgb& a, const DsyRgb& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const auto sameSet = [&](const std::vector<DsyRgb>& a, const std::vector<DsyRgb>& b) {
        return std::memcmp(a.data(), b.data(), a.size() * sizeof(DsyRgb)) == 0;
    };
    dsyExecGM()->paletteInUse = 0x00560004;   // DSYpalNormal
    inTask([] {
        dsyInitPalette();
        InitializeSourceSlots();
        dsySetWaveformPalette(dsyGetPalette(), 100, 100);
    });
    // Saved before any inheriting takes place; later comparisons against these tell whether a
    // waveform's colours were replaced.
    const std::vector<DsyRgb> ownMath2 = set(5), ownRef1 = set(8);
    const DsyRgb ownMath2Text = text(6);
    ASSERT_FALSE(sameSet(ownMath2, set(2))) << "the test needs distinct colours";

    struct Case {
        const char* what;
        uint32_t mathColor, refColor;
        int32_t mathSource, refSource;   // slot ids, 0 none
        bool mathInherits, refInherits;
    };
    // In the last case math 2 has a source but the setting is its own colour, so the source must
    // be recorded while the colours stay.
    const Case cases[] = {
        {"math 2 from channel 3", kInherit, kInherit, 3, 0, true, false},
        {"reference 1 from channel 2", kInherit, kInherit, 0, 2, false, true},
        {"math colour of its own", kDefault, kInherit, 3, 2, false, true},
    };
    Waveform math2 = tracetest::makeWaveform(6, 100), ref1 = tracetest::makeWaveform(9, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the own colours and empty source slots, so what one case inherited does not
        // carry over into the next.
        inTask([] {
            InitializeSourceSlots();
            dsySetWaveformPalette(dsyGetPalette(), 100, 100);
        });
        dsyExecGM()->mathColor = c.mathColor;
        dsyExecGM()->refColor = c.refColor;
        wfmSetSourceSlotID(math2.get(), c.mathSource);
        wfmSetSourceSlotID(ref1.get(), c.refSource);
        inTask([&] {
            UpdateSourceSlots(math2.get());
            UpdateSourceSlots(ref1.get());
        });
        // Source slots are stored from 0, with -1 for none, so slot id 3 reads back as 2. Entry 1
        // is math 2 and entry 4 is reference 1: the maths come first, then the references.
        EXPECT_EQ(c.mathSource - 1, dsySourceSlot(1));
        EXPECT_EQ(c.refSource - 1, dsySourceSlot(4));
        // With no source the index falls back to 5 and the first comparison is trivially true; the
        // second is then false because math 2 still has its own colours, so the whole says "not
        // inherited" as it should.
        EXPECT_EQ(c.mathInherits, sameSet(set(5), set(c.mathSource - 1 < 0 ? 5 : c.mathSource - 1)) &&
                                      !sameSet(set(5), ownMath2));
        EXPECT_EQ(c.mathInherits, !same(text(6), ownMath2Text));
        if (c.mathInherits) {
            EXPECT_TRUE(same(text(6), text(c.mathSource)));
        }
        EXPECT_EQ(c.refInherits, !sameSet(set(8), ownRef1));
    }

    // The same source again reloads nothing; a channel record has no source slot.
    dsyClearRecords();
    Waveform ch1 = tracetest::makeWaveform(1, 100);
    // A source id is set on the channel on purpose, so that an update which did not check the kind
    // of waveform would act on it.
    wfmSetSourceSlotID(ch1.get(), 4);
    inTask([&] {
        UpdateSourceSlots(math2.get());
        UpdateSourceSlots(ref1.get());
        UpdateSourceSlots(ch1.get());
    });
    EXPECT_TRUE(dsyCalls().empty());
}

}  // namespace
