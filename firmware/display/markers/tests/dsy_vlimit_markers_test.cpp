// Vertical-limit markers on the simulated display controller: the line, caps and
// message in text plane 0, the 120-tick extinction, the one message line per
// graticule, where the message goes near the bottom, no marker when the whole
// screen is inside the range, the half-screen and split-100 layouts.
#include "display/dsy_vlimit_markers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "display/driver/dsy_crc.h"
#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_text_plane.h"
#include "display/driver/tests/driver_board.h"
#include "display/driver/tests/up_capture.h"
#include "display/dsy_caret.h"
#include "display/dsy_markers.h"
#include "display/dsy_trig_level_markers.h"
#include "display/dsy_trig_t_markers.h"
#include "display/dsy_net_mgr.h"
#include "display/dsy_tx.h"
#include "tickLib.h"
#include "trace_wfm_fixture.h"

namespace {

constexpr uint32_t kOn = dsyenum::ON, kOff = dsyenum::OFF;
constexpr uint32_t kFullScreen = 0x00A08004, kHalfScreen = 0x00A0C004;

using dsytest::inTask;

uint8_t pixel(int x, int y) { return dsySimPlanePixels(DSY_SIM_TEXT0)[static_cast<size_t>(y) * 640 + x] & 0x0F; }

// Set pixels of a channel's colour in a box (right and bottom inclusive).
int countIn(int left, int top, int right, int bottom, uint8_t colour)
{
    const std::vector<UINT8> px = dsySimPlanePixels(DSY_SIM_TEXT0);
    int n = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            n += (px[static_cast<size_t>(y) * 640 + x] & 0x0F) == colour;
    return n;
}

// A dashed line in a column from screen row 193 to 290.
bool lineAt(int x, uint8_t colour) { return countIn(x, 193, x, 290, colour) >= 45; }

bool planeEmpty() { return countIn(0, 0, 639, 479, 0) == 640 * 480; }

class VLimit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dsytest::startDriverOnBoard());
        keptModes_ = DsyModesRTLPtr;
        std::memset(&modes_, 0, sizeof modes_);
        modes_.gratSize = kFullScreen;
        DsyModesRTLPtr = &modes_;
        tracetest::resetSettings();
        inTask([] {
            dsyGlyphMgrDeleteAllHandles();
            dsyMarkersReset();
            // The split change below reaches the trigger markers and the caret too.
            dsyTrigTMarkersReset();
            dsyTrigLevelMarkersReset();
            dsyCaretReset();
            dsyVLimitReset();
            dsyInitTraceVLimitMarkers();
            dsyTXClearTextPlane(FORM_DT_TEXT0);
        });
        // 10 rows a unit, 0 units on row 200 in every view: +5 is row 150, -5 row 250.
        for (int w = 0; w < 4; ++w)
            for (int v = 0; v < 2; ++v) {
                DsyTxEntry e = dsyTxGetEntry(w, v);
                e.unitsToRowScale = -10.0;
                e.unitsToRowOffset = 200.0;
                dsyTxPutEntry(w, v, e);
            }
    }
    void TearDown() override
    {
        inTask([] { dsyGlyphMgrDeleteAllHandles(); });
        DsyModesRTLPtr = keptModes_;
    }
    static void display(int32_t c) { dsyExecTD()->traceOn[c] = 1; }
    static void limits(int32_t c, int32_t upper, int32_t lower)
    {
        inTask([=] { dsyTestTraceVLimit(c, upper, lower); });
    }

    DsyGlobalModesRecord modes_{};
    DsyGlobalModesRecord* keptModes_ = nullptr;
};

TEST_F(VLimit, ALimitChangeShowsLineCapsAndMessageUntil120TicksHavePassed)
{
    display(0);
    limits(0, 50, -50);   // rows 150 and 250: screen rows 192 and 292
    // The line at screen column 39, 2 on and 2 off from the upper row down.
    int dashes = 0;
    for (int y = 194; y < 292; ++y)
        dashes += pixel(39, y) == 1;
    EXPECT_NEAR(49, dashes, 1);   // half of the 98 rows, whatever the phase
    // The caps across columns 36-42 at both ends, whole: the line's top pixel on the
    // upper cap's row and the line going on below it.
    for (int x = 36; x <= 42; ++x) {
        EXPECT_EQ(1, pixel(x, 192)) << x;
        EXPECT_EQ(1, pixel(x, 292)) << x;
    }
    EXPECT_EQ(1, pixel(39, 193));
    EXPECT_EQ(0, pixel(35, 192));
    EXPECT_EQ(0, pixel(43, 292));
    // The message beside the top, on the screen, holding the main graticule's line.
    EXPECT_GT(countIn(45, 192, 300, 215, 1), 50);
    EXPECT_EQ(0, sActiveText[0]);
    EXPECT_GT(dgmvlVLimitGlyph[0][0].dgtMsg.g.x, 0);
    EXPECT_NE(0u, DsyVLimitTick[0]);

    // The same limits again: nothing changed, no new 120 ticks.
    DsyVLimitTick[0] = 5;
    inTask([] { dsyUpdateTraceVLimitMarker(0); });
    EXPECT_EQ(5u, DsyVLimitTick[0]);

    // 119 ticks are not yet enough; 120 put it out and free the line.
    const uint32_t now = static_cast<uint32_t>(tickGet());
    DsyVLimitTick[0] = now - 100;
    inTask([] { dsyVLimitExtMarkers(); });
    EXPECT_FALSE(planeEmpty());
    DsyVLimitTick[0] = now - 120;
    inTask([] { dsyVLimitExtMarkers(); });
    EXPECT_TRUE(planeEmpty());
    EXPECT_EQ(0u, DsyVLimitTick[0]);
    EXPECT_EQ(-1, sActiveText[0]);
    EXPECT_LT(dgmvlVLimitGlyph[0][0].dgtMsg.g.x, 0);
    EXPECT_EQ(kOn, dgmvlVLimitGlyph[0][0].g.state);

    // A later move shows it again.
    limits(0, 40, -50);
    EXPECT_FALSE(planeEmpty());
    EXPECT_EQ(0, sActiveText[0]);
}

TEST_F(VLimit, OfTwoChannelsChangingTogetherOnlyTheFirstShowsTheMessage)
{
    display(0);
    display(1);
    limits(0, 50, -50);
    limits(1, 50, -50);
    EXPECT_EQ(0, sActiveText[0]);
    EXPECT_GT(dgmvlVLimitGlyph[0][0].dgtMsg.g.x, 0);
    EXPECT_LT(dgmvlVLimitGlyph[0][1].dgtMsg.g.x, 0);
    // Both lines: channel 2's at column 49.
    EXPECT_TRUE(lineAt(39, 1));
    EXPECT_TRUE(lineAt(49, 2));
    // Channel 1 goes out: the line is free, channel 2 takes it at its next change.
    inTask([] { dsyVLimitExtMarker(0); });
    EXPECT_EQ(-1, sActiveText[0]);
    limits(1, 45, -50);
    EXPECT_EQ(1, sActiveText[0]);
    EXPECT_GT(dgmvlVLimitGlyph[0][1].dgtMsg.g.x, 0);
}

TEST_F(VLimit, TheMessageMovesAboveTheLowerCapNearTheBottomAndVanishesWhenItCannot)
{
    display(0);
    const struct {
        int32_t upper, lower;   // tenths of a unit
        int32_t messageRow;     // graticule row, -100: not on the screen
        bool drawn;
    } cases[] = {
        {50, -50, 150 + 14, true},     // below the upper cap
        {-185, -195, 395 - 4, true},   // upper row 385, within 20 rows of the bottom (401)
        {250, -50, 250 - 4, true},     // upper row -50: above the graticule
        {-195, -220, -100, true},      // upper 395, lower 420: no place for it
        {250, -250, -100, false},      // rows -50 and 450: the whole screen is inside
    };
    for (const auto& c : cases) {
        limits(0, c.upper, c.lower);
        const DsyGlyphMetaVLimit& m = dgmvlVLimitGlyph[0][0];
        EXPECT_EQ(c.messageRow, m.dgtMsg.g.y) << c.upper << ".." << c.lower;
        EXPECT_EQ(c.drawn ? kOn : kOff, m.dglConLine.g.state) << c.upper << ".." << c.lower;
        EXPECT_EQ(c.drawn, !planeEmpty()) << c.upper << ".." << c.lower;
    }
}

TEST_F(VLimit, HalfScreenDrawsLinesAndCapsButNeverTheMessage)
{
    modes_.gratSize = kHalfScreen;
    display(0);
    limits(0, 50, -50);
    EXPECT_EQ(-1, sActiveText[0]);
    EXPECT_LT(dgmvlVLimitGlyph[0][0].dgtMsg.g.x, 0);
    EXPECT_TRUE(lineAt(39, 1));
    EXPECT_EQ(0, countIn(45, 180, 300, 230, 1));
}

TEST_F(VLimit, ZoomOverTheWholeHeightHidesTheMainMarkerAndShowsTheZoomOne)
{
    display(0);
    limits(0, 50, -50);
    EXPECT_EQ(kOn, dgmvlVLimitGlyph[0][0].g.state);
    EXPECT_EQ(kOff, dgmvlVLimitGlyph[1][0].g.state);
    tracetest::setZoom(true, 100);
    inTask([] {
        dsyToggleUpperLowerMarkers(kOn);
        dsyVLimitUpdateZoomState();
        dsyUpdateTraceVLimitMarker(0);
    });
    EXPECT_EQ(kOff, dgmvlVLimitGlyph[0][0].g.state);
    EXPECT_EQ(kOn, dgmvlVLimitGlyph[1][0].g.state);
    EXPECT_EQ(42, dgmvlVLimitGlyph[1][0].dglConLine.g.offY);
    // The zoom view's line where the main one was; the zoom view's own message line.
    EXPECT_TRUE(lineAt(39, 1));
    EXPECT_EQ(0, sActiveText[1]);
}

TEST_F(VLimit, AChannelNotDisplayedShowsNothingAndTheShellEntryIgnoresOtherChannels)
{
    limits(0, 50, -50);
    EXPECT_TRUE(planeEmpty());
    EXPECT_EQ(0u, DsyVLimitTick[0]);
    limits(7, 50, -50);   // no such channel: nothing written
    EXPECT_TRUE(planeEmpty());
}

}  // namespace
