// The graticule redraw on the simulated display controller: the style of each
// graticule type, the zoom split it follows, what reaches text plane 0, and the
// assertion for a type that is no style.
#include <gtest/gtest.h>

#include <cstring>

#include "display/driver/dsy_crc.h"
#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_graticule.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_text_plane.h"
#include "display/driver/tests/driver_board.h"
#include "display/dsy_palette_sync.h"
#include "platform/tasks/tests/run_in_task.h"
#include "trace_wfm_fixture.h"

namespace {

// The display code keeps its own copy of these in an unnamed namespace, so both sets have to hold
// the same values.
constexpr uint32_t GRATcrossHair = 0x00134004, GRATframe = 0x00138004, GRATfull = 0x0013C004,
                   GRATgrid = 0x00140004, GRATntsc = 0x00144084, GRATpal = 0x00148104;

// Runs the body in a task, then waits up to ten seconds for semBlit to count 1 again, so that a
// test does not read the planes while a blit is still under way. A failed assertion here leaves
// only this helper, not the test that called it.
void inTask(std::function<void()> body)
{
    ASSERT_TRUE(fwtest::runInTask(std::move(body), 20000));
    ASSERT_TRUE(dsytest::eventually([] { return sem_count(semBlit) == 1; }, std::chrono::milliseconds(10000)));
}

using dsytest::planeCrc;

class GratRedraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dsytest::startDriverOnBoard());
        tracetest::resetSettings();
        inTask([] {
            dsyGlyphMgrDeleteAllHandles();
            // The handle was deleted with all the others; left in place, the pointer would make
            // the next redraw update a deleted handle.
            gratGlyphHandle = nullptr;
            dsyTXClearTextPlane(FORM_DT_TEXT0);
            dsyTXClearTextPlane(FORM_DT_TEXT1);
        });
        // Taken right after both text planes are cleared, this is the value that stands for
        // nothing drawn.
        emptyCrc_ = planeCrc();
    }
    void TearDown() override
    {
        inTask([] { dsyGlyphMgrDeleteAllHandles(); });
        gratGlyphHandle = nullptr;
    }
    static void redraw(uint32_t type)
    {
        dsyExecGM()->gratType = type;
        inTask([] { dsyRedrawGrat(); });
    }
    static DsyGlyphGrat requested()
    {
        // Stays all zero when there is no handle or no request yet.
        DsyGlyphGrat g{};
        if (gratGlyphHandle != nullptr && gratGlyphHandle->requested != nullptr)
            std::memcpy(&g, gratGlyphHandle->requested, sizeof g);
        return g;
    }
    uint16_t emptyCrc_ = 0;
};

TEST_F(GratRedraw, EachGraticuleTypeRequestsItsStyleWithTheZoomSplit)
{
    const struct {
        uint32_t type;
        int32_t style;
        bool zoom;
        int32_t size;
    } cases[] = {
        {dsyenum::OFF, DSY_GRAT_OFF, true, 80}, {GRATframe, DSY_GRAT_FRAME, false, 80},
        {GRATcrossHair, DSY_GRAT_CROSSHAIR, true, 50}, {GRATgrid, DSY_GRAT_GRID, false, 50},
        {GRATfull, DSY_GRAT_FULL, true, 100}, {GRATntsc, DSY_GRAT_NTSC, false, 100},
        {GRATpal, DSY_GRAT_PAL, true, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        tracetest::setZoom(c.zoom, c.size);
        redraw(c.type);
        const DsyGlyphGrat g = requested();
        EXPECT_EQ(DSY_GL_GRAT, g.usType);
        EXPECT_EQ(c.style, g.style);
        EXPECT_EQ(c.zoom ? 1 : 0, g.split);
        // The size is expected in the glyph even with zoom off, as in the grid case with split 0
        // and ratio 50.
        EXPECT_EQ(c.size, g.splitRatio);
    }
}

TEST_F(GratRedraw, TheGridIsDrawnAndOffLeavesTheGraticuleAreaEmpty)
{
    redraw(GRATgrid);
    const uint16_t grid = planeCrc();
    EXPECT_NE(emptyCrc_, grid);
    // Inside the graticule, between divisions: a grid has dots where a frame has none.
    const std::vector<UINT8> withGrid = dsySimPlanePixels(DSY_SIM_TEXT0);
    redraw(GRATframe);
    const std::vector<UINT8> withFrame = dsySimPlanePixels(DSY_SIM_TEXT0);
    auto inner = [](const std::vector<UINT8>& px) {
        int set = 0;
        // Rows are 640 pixels long, so the first pixel looked at, x 34 and y 52, is element 33314.
        // A pixel counts as set when its low four bits are not zero.
        for (int y = 52; y < 432; ++y)
            for (int x = 34; x < 514; ++x)
                set += (px[static_cast<size_t>(y) * 640 + x] & 0x0F) != 0;
        return set;
    };
    EXPECT_GT(inner(withGrid), inner(withFrame));
    redraw(dsyenum::OFF);
    EXPECT_EQ(emptyCrc_, planeCrc());
    // Drawn again after off, the grid must give the same checksum, which shows that nothing of the
    // frame or of the first grid was left behind.
    redraw(GRATgrid);
    EXPECT_EQ(grid, planeCrc()) << "the same grid again";
}

TEST_F(GratRedraw, AGraticuleTypeThatIsNoStyleStopsTheTask)
{
    dsyExecGM()->gratType = 0x00448004;   // a waveform enumerator
    fwtest::LogCapture log;
    // The assertion stops the task, so the body never finishes as inTask would require; the state
    // of the task is checked instead.
    EXPECT_EQ(1, fwtest::runInTaskState([] { dsyRedrawGrat(); }));
    EXPECT_EQ(1, log.count("Assertion failed: FALSE, file sdtDsySupport"));
}

}  // namespace
