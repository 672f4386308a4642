// Cursor bars and gate markers on the simulated display controller, read back from
// the screen picture with libpng: which bars each cursor function and tick type
// draws and which glyphs the PC picks, the coincident-glyph rule, the zoom boxes,
// the measurement gates' tiles, the spectral gates and their transaction rule, and
// the redraw countdown of the work list.
#include "display/dsy_cursors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "constraints/conversions/wfm_enum.h"
#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_palette.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_text_plane.h"
#include "display/driver/tests/driver_board.h"
#include "display/driver/tests/up_capture.h"
#include "display/driver/tests/png_pixels.h"
#include "display/dsy_acq_reset.h"
#include "display/dsy_caret.h"
#include "display/dsy_cursor_ticks.h"
#include "display/dsy_cursor_tiles.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_markers.h"
#include "display/dsy_net_mgr.h"
#include "display/dsy_sync.h"
#include "display/dsy_timers.h"
#include "display/dsy_trace_sup.h"
#include "display/dsy_trig_level_markers.h"
#include "display/dsy_trig_t_markers.h"
#include "display/dsy_tx.h"
#include "display/dsy_work_list.h"
#include "display/records/dsy_zoom_records.h"
#include "trace_wfm_fixture.h"
#include "waveform/wfm_access.h"

namespace {

using namespace dsycursor;
using dsytest::Rgb;
using tracetest::Waveform;

constexpr uint32_t kOn = dsyenum::ON, kOff = dsyenum::OFF;
constexpr int32_t kCursorPosX = 0x014A4050, kCursorPosY = 0x015A0050;
constexpr int kLeft = 24, kTop = 42;   // screen position of the waveform area

// ---- The immediate queue's values, captured at its sender ----
using Sent = dsytest::Sent<int16_t>;
using Capture = dsytest::UpCapture<int16_t>;
using dsytest::inTask;

// ---- The screen picture ----
struct Screen {
    std::vector<Rgb> px;
    // Pixels of the colour in columns [x0, x1] and rows [y0, y1] of the screen.
    int count(const Rgb& c, int x0, int x1, int y0, int y1) const
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (px[static_cast<size_t>(y) * 640 + x] == c)
                    ++n;
        return n;
    }
    int column(const Rgb& c, int x, int y0 = kTop, int y1 = kTop + 399) const { return count(c, x, x, y0, y1); }
    int row(const Rgb& c, int y) const { return count(c, kLeft, kLeft + 499, y, y); }
};

Screen shot()
{
    const char* t = std::getenv("MVL_TEST_TMP");
    const std::string dir = t != nullptr ? t : "/tmp";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/dsy-cursors-" + std::to_string(::getpid()) + ".png";
    Screen s;
    if (dsySimScreenPng(path.c_str()) != 0)
        return s;
    int width = 0, height = 0;
    s.px = dsytest::readPngPixels(path, &width, &height);
    std::remove(path.c_str());
    if (width != 640 || height != 480)
        s.px.clear();
    return s;
}

// The screen colour of text colour c.
Rgb textColour(int c)
{
    const int v = dsySimPaletteColor(DSY_RGB_TEXT0 + c);
    return {(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF};
}

CursorGeneralRecord general(uint32_t function, uint32_t tickType = CURSORbarLong,
                            uint32_t screenTickType = CURSORbarLong, uint32_t source2 = WFMch1)
{
    return CursorGeneralRecord(kOn, function, WFMch1, source2, MEASgatingOff, 0.0, 0.0, tickType, screenTickType);
}

class Cursors : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dsytest::startDriverOnBoard());
        ASSERT_TRUE(dsytest::eventually([] { return sem_count(semPalUpdt) == 0 && iDsyNeedPalupdate == 0; }));
        ch1 = textColour(1);
        Capture::install();
        tracetest::resetSettings();
        dsyCursorUpdateNeeded = 0;
        inTask([] {
            dsyGlyphMgrDeleteAllHandles();
            dsyCursorsReset();
            dsyMarkersReset();
            // The trigger markers' handles went with the list too.
            dsyTrigTMarkersReset();
            dsyTrigLevelMarkersReset();
            dsyCaretReset();
            dsyTXClearTextPlane(FORM_DT_TEXT0);
            dsyTXClearTextPlane(FORM_DT_TEXT1);
        });
        dsySetTraceOn(0, true);
        {
            Capture::forget();
        }
        empty_ = shot();
        ASSERT_EQ(empty_.px.size(), 640u * 480u);
    }
    void TearDown() override
    {
        inTask([] { dsyGlyphMgrDeleteAllHandles(); });
        dsyCursorUpdateNeeded = 0;
    }

    static void sync(const CursorGeneralRecord& r)
    {
        CursorGeneralRecord copy = r;
        inTask([&] { dsySyncCursorGen(DSY_CURSOR_GENERAL_ITEM, &copy); });
    }
    static void positions(double h1, double h2, double v1, double v2)
    {
        CursorPosRecord p(h1, h2, v1, v2);
        inTask([&] { dsySyncCursorPos(DSY_CURSOR_POS_ITEM, &p); });
    }
    static void zoom(int32_t size, std::initializer_list<int> areasOn)
    {
        tracetest::setZoom(true, size);
        for (int z : areasOn)
            dsyExecMultiZGD(z - 1)->state = kOn;
        inTask([] { dsyToggleUpperLowerMarkers(kOn); });
    }
    // Zoom area's view of every trace: factor and centre (percent of the record).
    static void zoomView(int32_t area, double factor, double centre)
    {
        for (int t = 0; t < DSY_TX_WAVEFORMS; ++t) {
            DsyTxEntry e = dsyTxGetEntry(t, area);
            e.horzZoom = factor;
            e.horzPos = centre;
            dsyTxPutEntry(t, area, e);
        }
    }
    static std::vector<Sent> taken()
    {
        return Capture::taken();
    }
    bool screenIsEmpty() const
    {
        const Screen now = shot();
        return now.px == empty_.px;
    }

    Screen empty_;
    Rgb ch1{};   // channel 1's text colour, once the palette is loaded
};

// ---- Functions and tick types ----
TEST_F(Cursors, TheFunctionAndTickTypeDecideTheBarsDrawnAndThePickedGlyphs)
{
    struct Case {
        const char* what;
        uint32_t function, tickType, screenTickType;
        bool vertical, horizontal;   // bars drawn
        uint32_t barKind, mainTickKind, zoomTickKind;
        // Line ticks crossing each vertical bar (XOR takes the pixel out): paired
        // lines stand at the measured level 0, row 0 of the unset transform, the
        // screen function's on the horizontal bars' rows 100 and 300.
        int tickLines = 0;
        bool ticksOnBarRows = false;
        bool xTicksOnCrossings = false;   // the screen function's X marks: 2 pixels a row and column
    };
    const Case cases[] = {
        {"horizontal bars", CURSORhbar, CURSORbarX, CURSORbarLong, false, true, 3, 0, 0},
        {"vertical bars", CURSORvbar, CURSORbarX, CURSORbarLong, true, false, 3, 0, 0},
        {"paired, lines", CURSORpaired, CURSORbarLong, CURSORbarLong, true, false, 0, 3, 4, 1},
        {"paired, X only", CURSORpaired, CURSORbarX, CURSORbarLong, false, false, 0, 3, 4},
        {"split, line and X", CURSORsplit, CURSORbarShort, CURSORbarLong, true, false, 3, 0, 0},
        {"split, X only", CURSORsplit, CURSORbarX, CURSORbarLong, false, false, 0, 3, 4},
        {"screen, lines", CURSORscreen, CURSORbarX, CURSORbarLong, true, false, 0, 3, 4, 2, true},
        {"screen, X only", CURSORscreen, CURSORbarLong, CURSORbarX, false, false, 0, 3, 4, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        sync(general(c.function, c.tickType, c.screenTickType, WFMch1));
        positions(25, 75, 20, 70);   // rows 100 and 300, columns 100 and 350
        const Screen s = shot();
        ASSERT_EQ(s.px.size(), 640u * 480u);
        // A bar's column or row, where the other cursor's bar crosses it once.
        const int column = c.xTicksOnCrossings ? 2 : (c.vertical ? 400 : c.horizontal ? 2 : 0) - c.tickLines;
        const int row = c.xTicksOnCrossings ? 2 : c.ticksOnBarRows ? 500 - 2 : c.horizontal ? 500 : c.vertical ? 2 : 0;
        EXPECT_EQ(s.column(ch1, kLeft + 100), column);
        EXPECT_EQ(s.column(ch1, kLeft + 350), column);
        EXPECT_EQ(s.row(ch1, kTop + 100), row);
        EXPECT_EQ(s.row(ch1, kTop + 300), row);

        EXPECT_EQ(dgsCursor1GlyphNext.g.upmapKind, c.barKind);
        EXPECT_EQ(dgsCursor2GlyphNext.g.upmapKind, c.barKind);
        for (int k = 0; k < DSY_TICK_GLYPHS; ++k) {
            const int area = k % DSY_TICK_GROUP;
            const uint32_t want = area == 0 ? c.mainTickKind : area <= 4 ? c.zoomTickKind : 0;
            EXPECT_EQ(dgsCursorXGlyphNexts[k].g.upmapKind, want) << "X tick " << k;
            EXPECT_EQ(dgsCursorLineGlyphNexts[k].g.upmapKind, want) << "line tick " << k;
        }
        // The picked bars report where they are.
        const std::vector<Sent> got = taken();
        auto reported = [&](Sent want) { return std::find(got.begin(), got.end(), want) != got.end(); };
        if (c.barKind == 3 && c.vertical) {
            EXPECT_TRUE(reported({kCursorPosX, 0, kLeft + 100}));
            EXPECT_TRUE(reported({kCursorPosX, 1, kLeft + 350}));
        }
        if (c.barKind == 3 && c.horizontal) {
            EXPECT_TRUE(reported({kCursorPosY, 0, kTop + 100}));
            EXPECT_TRUE(reported({kCursorPosY, 1, kTop + 300}));
        }
        // The screen function's ticks stand on the bars' columns and report them.
        if (c.barKind == 0 && c.function != CURSORscreen) {
            for (const Sent& x : got)
                EXPECT_FALSE(x.id == kCursorPosX && x.value >= 0) << "a bar is reported though the ticks are picked";
        }

        // Off: nothing of either cursor stays on the screen.
        CursorGeneralRecord off = general(c.function, c.tickType, c.screenTickType);
        off.state = kOff;
        sync(off);
        EXPECT_TRUE(screenIsEmpty());
        TearDown();
    }
}

TEST_F(Cursors, ChangingFromVerticalToHorizontalBarsMovesTheSameGlyphs)
{
    sync(general(CURSORvbar));
    positions(25, 75, 20, 70);
    sync(general(CURSORhbar));
    inTask([] { dsyRedrawCursors(1); });   // the work list's job
    const Screen s = shot();
    EXPECT_EQ(s.column(ch1, kLeft + 100, kTop, kTop + 99), 0) << "the vertical bar is gone";
    EXPECT_EQ(s.row(ch1, kTop + 100), 500);
    EXPECT_EQ(s.row(ch1, kTop + 300), 500);
}

// ---- Coincident glyphs ----
TEST_F(Cursors, HorizontalBarsOnOneRowShowOnlyCursorOnesBarInTheMainGraticuleAndEveryZoom)
{
    zoom(50, {1, 2, 3});
    sync(general(CURSORhbar));
    positions(25, 25, 0, 0);
    // 50 % split: main rows 42-241, the zoom area from row 246; 25 % of 200 rows is 50.
    const int mainRow = kTop + 50, zoomRow = lLowerGlyphOffset + 50;
    const Screen s = shot();
    // Drawn twice with XOR the rows would be empty.
    EXPECT_EQ(s.row(ch1, mainRow), 500);
    EXPECT_EQ(s.row(ch1, zoomRow), 500);
    EXPECT_EQ(dgsCursor1GlyphNext.g.state, kOn);
    EXPECT_EQ(dgsCursor2GlyphNext.g.state, kOff);
    EXPECT_EQ(dgsCursorZoom1GlyphNext[0].g.state, kOn);
    for (int z = 0; z < 4; ++z) {
        EXPECT_EQ(dgsCursorZoom2GlyphNext[z].g.state, kOff) << "zoom " << z + 1;
        if (z > 0) {
            EXPECT_EQ(dgsCursorZoom1GlyphNext[z].g.state, kOff) << "zoom " << z + 1 << " repeats zoom 1";
        }
    }

    // Apart, both show in the main graticule and in zoom 1 only.
    positions(25, 50, 0, 0);
    const Screen apart = shot();
    EXPECT_EQ(apart.row(ch1, kTop + 100), 500);
    EXPECT_EQ(apart.row(ch1, lLowerGlyphOffset + 100), 500);
    EXPECT_EQ(dgsCursorZoom2GlyphNext[0].g.state, kOn);
    EXPECT_EQ(dgsCursorZoom2GlyphNext[1].g.state, kOff);
}

// ---- Zoom boxes ----
TEST_F(Cursors, AVerticalBarOutsideAZoomsBoxIsAbsentFromThatZoom)
{
    zoom(50, {1, 2});
    zoomView(1, 4, 50);   // box 37.5 % to 62.5 %
    zoomView(2, 2, 25);   // box 0 % to 50 %
    sync(general(CURSORvbar));
    positions(0, 0, 40, 62.5);
    const Screen s = shot();
    const int lowerTop = 246, lowerBottom = 445;
    // The main bars, 200 rows long above the zoom area.
    EXPECT_EQ(s.column(ch1, kLeft + 200, kTop, 241), 200);
    EXPECT_EQ(s.column(ch1, kLeft + 312, kTop, 241), 200);
    // Cursor 1 is inside both boxes: zoom 1 column (40 - 37.5) x 20 = 50, zoom 2 400.
    EXPECT_EQ(s.column(ch1, kLeft + 50, lowerTop, lowerBottom), 200);
    EXPECT_EQ(s.column(ch1, kLeft + 400, lowerTop, lowerBottom), 200);
    // Cursor 2 sits on zoom 1's right edge (column 500, still inside the clip) and
    // outside zoom 2's box: in neither zoom.
    EXPECT_EQ(s.column(ch1, kLeft + 500, lowerTop, lowerBottom), 0);
    EXPECT_EQ(dgsCursorZoom1GlyphNext[0].g.state, kOn);
    EXPECT_EQ(dgsCursorZoom1GlyphNext[1].g.state, kOn);
    EXPECT_EQ(dgsCursorZoom2GlyphNext[0].g.state, kOff);
    EXPECT_EQ(dgsCursorZoom2GlyphNext[1].g.state, kOff);
}

// ---- Measurement gates ----
TEST_F(Cursors, EachMeasurementGateMarkerPointsIntoTheGatedSpan)
{
    struct Case {
        double start, end;
    };
    for (const Case& c : {Case{20, 60}, Case{60, 20}}) {
        SCOPED_TRACE(c.start);
        SetUp();
        CursorGeneralRecord g = general(CURSORvbar);
        g.gating = MEASgatingCursor;
        g.gateStart = c.start;
        g.gateEnd = c.end;
        sync(g);
        const Screen s = shot();
        const int row = kTop + 50;   // one division down
        const int startCol = kLeft + static_cast<int>(c.start * 5), endCol = kLeft + static_cast<int>(c.end * 5);
        auto rightOf = [&](int col) { return s.count(ch1, col, col + 15, row, row + 15); };
        auto leftOf = [&](int col) { return s.count(ch1, col - 16, col - 1, row, row + 15); };
        const bool startFirst = c.start < c.end;
        // A marker lies on the span's side of its position.
        EXPECT_GT(startFirst ? leftOf(startCol) : rightOf(startCol), 0) << "start marker";
        EXPECT_EQ(startFirst ? rightOf(startCol) : leftOf(startCol), 0) << "start marker";
        EXPECT_GT(startFirst ? rightOf(endCol) : leftOf(endCol), 0) << "end marker";
        EXPECT_EQ(startFirst ? leftOf(endCol) : rightOf(endCol), 0) << "end marker";
        EXPECT_EQ(dgsMeasGate1GlyphNext.bits, startFirst ? DsyTileMeasGateRight : DsyTileMeasGateLeft);
        EXPECT_EQ(dgsMeasGate2GlyphNext.bits, startFirst ? DsyTileMeasGateLeft : DsyTileMeasGateRight);

        g.gating = MEASgatingOff;
        sync(g);
        EXPECT_TRUE(screenIsEmpty()) << "gating off removes both markers";
        TearDown();
    }
}

// ---- Spectral gates ----
SpectralGateRecord gates(uint32_t state, int32_t source)
{
    return SpectralGateRecord(state, source, WFMmath2, {0, 200, 0, 0}, {0, 100, 0, 0}, state == kOn ? 1 : 0, 0);
}

TEST_F(Cursors, SpectralGatesShowOnlyWhileTheirMathTraceIsOnAndWaitForANewEnoughWaveform)
{
    // Math 2 (trace 5) at one second per column: edges at columns 150 and 250.
    TheDsyRtlDataList.updateTransactionId(0x700);
    SpectralGateRecord r = gates(kOn, 6);
    inTask([&] { dsySyncSpectralGates(DSY_SPECTRAL_GATE_ITEM, &r); });
    EXPECT_EQ(ExecSGD.state, kOff) << "the math trace is off";
    EXPECT_TRUE(screenIsEmpty());

    dsySetTraceOn(5, true);
    inTask([&] { dsySyncSpectralGates(DSY_SPECTRAL_GATE_ITEM, &r); });
    const Rgb math2 = textColour(6);
    const Screen s = shot();
    EXPECT_GT(s.column(math2, kLeft + 150), 100);
    EXPECT_GT(s.column(math2, kLeft + 250), 100);
    EXPECT_EQ(s.column(math2, kLeft + 200), 0);
    EXPECT_TRUE(dsySpectralGatesPending());

    // Job 12: a waveform from before the settings leaves the flag set.
    Waveform old = tracetest::makeWaveform(6, 100);
    wfmSetTransactionId(old.get(), 0x6FF);
    inTask([&] { dsyCondRedrawSpectralGates(old.get()); });
    EXPECT_TRUE(dsySpectralGatesPending());
    Waveform fresh = tracetest::makeWaveform(6, 100);
    wfmSetTransactionId(fresh.get(), 0x700);
    inTask([&] { dsyCondRedrawSpectralGates(fresh.get()); });
    EXPECT_FALSE(dsySpectralGatesPending());
    EXPECT_EQ(shot().px, s.px) << "the redraw leaves the gates where they are";

    SpectralGateRecord off = gates(kOff, 6);
    inTask([&] { dsySyncSpectralGates(DSY_SPECTRAL_GATE_ITEM, &off); });
    EXPECT_TRUE(screenIsEmpty());
}

// ---- Redraw countdown ----
TEST_F(Cursors, AfterACursorChangeJob13GoesOnlyToTheSourcesListsTwiceAndThenStops)
{
    struct Case {
        const char* what;
        uint32_t function;
        std::vector<int> jobsPerFrame;   // by waveform index 0-3, summed over frames
    };
    const Case cases[] = {
        // Channel 1 is both sources of the vertical bars; split adds channel 3.
        {"vertical bars", CURSORvbar, {2, 0, 0, 0}},
        {"split", CURSORsplit, {2, 0, 2, 0}},
    };
    std::vector<Waveform> waveforms;
    for (int slot = 1; slot <= 4; ++slot)
        waveforms.push_back(tracetest::makeWaveform(slot, 100));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (int t = 0; t < 4; ++t)
            dsySetTraceOn(t, true);
        sync(general(c.function, CURSORbarShort, CURSORbarLong, WFMch3));
        ASSERT_EQ(dsyCursorUpdateNeeded, 2);
        std::vector<int> jobs(4, 0);
        for (int frame = 0; frame < 4; ++frame)
            for (int t = 0; t < 4; ++t) {
                DsyWorkList list;
                dsyWLClear(&list);
                dsyCursorWorkListAddsHook(&list, waveforms[t].get());
                for (int k = 0; k < list.index; ++k)
                    if (list.item[k] == DSY_WL_ALL_CURSORS)
                        ++jobs[t];
            }
        EXPECT_EQ(jobs, c.jobsPerFrame);
        EXPECT_EQ(dsyCursorUpdateNeeded, 0);
        TearDown();
    }
}

TEST_F(Cursors, TheNextPassStartsOnlyWhenBothSplitSourcesWereSeen)
{
    for (int t = 0; t < 4; ++t)
        dsySetTraceOn(t, true);
    sync(general(CURSORsplit, CURSORbarShort, CURSORbarLong, WFMch3));
    Waveform ch1w = tracetest::makeWaveform(1, 100), ch3w = tracetest::makeWaveform(3, 100);
    auto jobs = [](const Waveform& w) {
        DsyWorkList list;
        dsyWLClear(&list);
        dsyCursorWorkListAddsHook(&list, w.get());
        return list.index > 0 && list.item[0] == DSY_WL_ALL_CURSORS ? list.index : 0;
    };
    EXPECT_EQ(jobs(ch1w), 1);
    EXPECT_EQ(jobs(ch1w), 0) << "channel 3 not seen yet: no second pass";
    EXPECT_EQ(dsyCursorUpdateNeeded, 2);
    EXPECT_EQ(jobs(ch3w), 1);
    EXPECT_EQ(dsyCursorUpdateNeeded, 1);
    EXPECT_EQ(jobs(ch1w), 1);
}

}  // namespace
