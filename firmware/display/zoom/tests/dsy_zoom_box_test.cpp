// The zoom display: transform entries from the zoom settings (zoom on zoom, the
// ripple to dependants, sources in a circle, factors of zero), the auto-scroll steps
// written back on the immediate queue, the lock positions, the box job of the work
// list, and the zoom boxes and sliders as the glyph manager is asked to draw them.
#include "display/dsy_zoom_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/tests/driver_board.h"
#include "display/driver/tests/up_capture.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_markers.h"
#include "display/dsy_sync.h"
#include "display/dsy_tx.h"
#include "display/dsy_work_list.h"
#include "display/dsy_vlimit_markers.h"
#include "display/meas_ind_place.h"
#include "display/meas_ind_update.h"
#include "display/records/dsy_acq_mode_record.h"
#include "trace_wfm_fixture.h"

namespace {

constexpr uint32_t kOn = dsyenum::ON, kOff = dsyenum::OFF;
constexpr uint32_t kHorzPos = 0x006500DC;
constexpr uint32_t kFwd = dsyzoom::SCROLLforward, kFastFwd = dsyzoom::SCROLLfastForward;
constexpr uint32_t kRev = dsyzoom::SCROLLreverse, kStop = dsyzoom::SCROLLstop;

// ---- The immediate queue's float values, captured at its sender ----
using Sent = dsytest::Sent<float>;
using Capture = dsytest::UpCapture<float>;

// The immediate queue goes to the capture (zoom positions, the slider's up-map).
void captureImmediateQueue() { Capture::install(); }

std::vector<Sent> takeSent() { return Capture::drain(); }

// One zoom waveform record through its sync, and one zoom's horizontal setting into
// all twelve (as the mapper copies it).
void syncWfm(int32_t slot, int32_t trace, int32_t horzScale, float horzPos, float vertScale = 1.0f,
             double vertPos = 0.0)
{
    ZoomWaveformRecord r{horzScale, horzPos, vertScale, vertPos};
    const int32_t id = DSY_ZOOM_WAVEFORM_FIRST_ITEM + slot * DSY_ZOOM_TRACES + trace;
    dsySyncZmWfm(id, &r);
}
void syncZoom(int32_t slot, int32_t horzScale, float horzPos)
{
    for (int32_t t = 0; t < DSY_ZOOM_TRACES; ++t)
        syncWfm(slot, t, horzScale, horzPos);
}
void syncMulti(int32_t slot, uint32_t state, int32_t source, uint32_t lock = kOff)
{
    ZoomMultiRecord m{state, lock, source, 0};
    dsySyncZmMulti(DSY_ZOOM_MULTI_FIRST_ITEM + slot, &m);
}

class ZoomTransforms : public ::testing::Test {
protected:
    void SetUp() override
    {
        tracetest::resetSettings();
        for (int32_t s = 0; s < 4; ++s) {
            syncMulti(s, kOff, -1);
            syncZoom(s, 1, 50.0f);
        }
        dsyRedrawZoomBox = 0;
    }
};

TEST_F(ZoomTransforms, AZoomOnAZoomComposesWithItsSourceAndFollowsItsChanges)
{
    syncMulti(0, kOn, -1);
    syncZoom(0, 4, 50.0f);
    syncMulti(1, kOn, 0);   // zoom 2 shows zoom 1
    syncZoom(1, 2, 25.0f);
    for (int32_t t : {0, 7, 11}) {
        const DsyTxEntry e = dsyTxGetEntry(t, 2);
        EXPECT_DOUBLE_EQ(e.horzZoom, 8.0) << "trace " << t;
        EXPECT_DOUBLE_EQ(e.horzPos, 43.75) << "trace " << t;   // 37.5 + 25 x 0.25
        EXPECT_DOUBLE_EQ(e.shownPos, 43.75) << "trace " << t;
    }
    EXPECT_EQ(dsyObjInMultiZoomBox(0, 2, 43.0), 1);
    EXPECT_EQ(dsyObjInMultiZoomBox(0, 2, 43.75 + 6.25), 0) << "the box is an open interval";
    EXPECT_EQ(dsyIsZoomBox1InZoomBox2(2, 1, 0), 0) << "zoom 2's box shares zoom 1's left edge";
    syncZoom(1, 2, 50.0f);
    EXPECT_EQ(dsyIsZoomBox1InZoomBox2(2, 1, 0), 1);
    EXPECT_EQ(dsyIsZoomBox1InZoomBox2(1, 2, 0), 0);
    syncZoom(1, 2, 25.0f);

    // Zoom 1's factor alone changes: zoom 2 is re-derived through the ripple.
    syncZoom(0, 2, 50.0f);
    EXPECT_DOUBLE_EQ(dsyTxGetEntry(0, 2).horzZoom, 4.0);
    EXPECT_DOUBLE_EQ(dsyTxGetEntry(0, 2).horzPos, 37.5);   // 25 + 50 x 0.25

    // Vertical: position = factor x parent position + position; factors multiply.
    syncWfm(0, 3, 2, 50.0f, 2.0f, 1.5);
    syncWfm(1, 3, 2, 25.0f, 4.0f, -0.5);
    EXPECT_FLOAT_EQ(dsyTxGetEntry(3, 2).vertZoom, 8.0f);
    EXPECT_DOUBLE_EQ(dsyTxGetEntry(3, 2).vertPos, 4.0 * 1.5 - 0.5);

    // Zoom 2 back on the acquisition: its own settings.
    syncMulti(1, kOn, -1);
    EXPECT_DOUBLE_EQ(dsyTxGetEntry(0, 2).horzZoom, 2.0);
    EXPECT_DOUBLE_EQ(dsyTxGetEntry(0, 2).horzPos, 25.0);
    EXPECT_EQ(dsyRedrawZoomBox, 1);
}

TEST_F(ZoomTransforms, SourcesInACircleAndFactorsOfZeroNeitherHangNorCrash)
{
    syncMulti(0, kOn, 1);   // zoom 1 shows zoom 2 ...
    syncMulti(1, kOn, 0);   // ... which shows zoom 1
    syncZoom(0, 2, 50.0f);
    syncZoom(1, 2, 50.0f);
    const DsyTxEntry e = dsyTxGetEntry(0, 1);
    EXPECT_TRUE(std::isfinite(e.horzZoom) && e.horzZoom >= 2.0) << e.horzZoom;   // a few steps deep, then stopped

    syncMulti(0, kOn, -1);
    syncMulti(1, kOn, -1);
    syncWfm(0, 0, 0, 30.0f, 0.0f, 1.0);   // a remote client's zero factors
    const DsyTxEntry z = dsyTxGetEntry(0, 1);
    EXPECT_DOUBLE_EQ(z.horzZoom, 1.0);
    EXPECT_FLOAT_EQ(z.vertZoom, 1.0f);
    EXPECT_EQ(dsyObjInMultiZoomBox(0, 1, 60.0), 1);
    EXPECT_EQ(dsyTxPctToScreenColumn(0, 1, 0.30), 250);
}

TEST_F(ZoomTransforms, TheBoxJobIsAddedOnceWhenARedrawIsWanted)
{
    dsyWLClear(&DsyWList);
    syncZoom(0, 2, 40.0f);
    EXPECT_EQ(dsyRedrawZoomBox, 0) << "zoom is off";
    tracetest::setZoom(true, 50);
    syncZoom(0, 2, 45.0f);
    ASSERT_EQ(dsyRedrawZoomBox, 1);
    dsyZoomBoxWorkListAddsHook(&DsyWList, nullptr);
    dsyZoomBoxWorkListAddsHook(&DsyWList, nullptr);
    dsyWLCapOff(&DsyWList);
    dsyWLReset(&DsyWList);
    EXPECT_EQ(dsyWLGet(&DsyWList), DSY_WL_ZOOM_BOX);
    EXPECT_EQ(dsyWLGet(&DsyWList), -1);
    EXPECT_EQ(dsyRedrawZoomBox, 0);
}

TEST_F(ZoomTransforms, LockPositionsAreCapturedWhenScrollingIsLockedOrAfterARecall)
{
    syncZoom(0, 2, 20.0f);
    syncZoom(1, 2, 40.0f);
    syncZoom(2, 2, 60.0f);
    syncZoom(3, 2, 80.0f);
    ZoomGeneralRecord g = ExecZGD;
    g.scrollState = ExecZGD.scrollState == kOn ? kOff : kOn;
    dsySyncZmGen(DSY_ZOOM_GENERAL_ITEM, &g);
    EXPECT_FLOAT_EQ(ExecMultiZGD[0].lockPos, 20.0f);
    EXPECT_FLOAT_EQ(ExecMultiZGD[3].lockPos, 80.0f);

    syncZoom(0, 2, 25.0f);
    dsySyncZmGen(DSY_ZOOM_GENERAL_ITEM, &g);   // nothing changed: kept
    EXPECT_FLOAT_EQ(ExecMultiZGD[0].lockPos, 20.0f);
    dsyRefreshLockPos = 1;
    dsySyncZmGen(DSY_ZOOM_GENERAL_ITEM, &g);
    EXPECT_FLOAT_EQ(ExecMultiZGD[0].lockPos, 25.0f);
    EXPECT_EQ(dsyRefreshLockPos, 0);

    syncZoom(1, 2, 45.0f);
    syncMulti(1, kOn, -1, kOn);   // a lock switched on
    EXPECT_FLOAT_EQ(ExecMultiZGD[1].lockPos, 45.0f);
}

class AutoScroll : public ZoomTransforms {
protected:
    void SetUp() override
    {
        ZoomTransforms::SetUp();
        captureImmediateQueue();
        takeSent();
        tracetest::setZoom(true, 50);
        ExecZGD.scrollState = kOff;
        dsyPrevScrollDirection = kStop;
    }
    // One plane flip's check with the speed and direction; the positions sent.
    static std::vector<Sent> flip(int32_t speed, uint32_t direction)
    {
        ExecZGD.scrollSpeed = speed;
        ExecZGD.scrollDirection = direction;
        zoomCheckAutoScroll();
        return takeSent();
    }
};

TEST_F(AutoScroll, EachFlipPostsTheNextPositionOfTheScrolledZoom)
{
    syncMulti(0, kOn, -1);
    syncZoom(0, 10, 30.0f);
    struct Case {
        const char* name;
        int32_t speed;
        uint32_t direction;
        double moved;   // percent of the record per frame
    };
    const Case cases[] = {
        {"speed 10 forward at x10", 10, kFwd, 10.0},
        {"fast forward: five times", 10, kFastFwd, 50.0},
        {"speed 1 reverse", 1, kRev, -0.02},
        {"speed 5", 5, kFwd, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dsyPrevScrollDirection = c.direction;
        const std::vector<Sent> got = flip(c.speed, c.direction);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].id, static_cast<int32_t>(kHorzPos));
        EXPECT_EQ(got[0].elem, 0);
        EXPECT_NEAR(got[0].value, 30.0 + c.moved, 1e-4);
    }
    // A speed outside 1-10 or an unknown direction scrolls by 0.
    for (const Sent& x : flip(11, kFwd))
        EXPECT_FLOAT_EQ(x.value, 30.0f) << "speed 11";
    for (const Sent& x : flip(3, 0x12345678u))
        EXPECT_FLOAT_EQ(x.value, 30.0f) << "unknown direction";
    EXPECT_FALSE(dsyZoomScrollStopped());

    // Stopping sends the position reached once, then nothing.
    dsyPrevScrollDirection = kFwd;
    const std::vector<Sent> stop = flip(3, kStop);
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_FLOAT_EQ(stop[0].value, 30.0f);
    EXPECT_TRUE(flip(3, kStop).empty());
    EXPECT_TRUE(dsyZoomScrollStopped());
}

TEST_F(AutoScroll, TheHighestLockedAcquisitionZoomScrollsElseTheLastActivated)
{
    syncMulti(0, kOn, -1);
    syncMulti(2, kOn, -1, kOn);
    syncZoom(0, 10, 30.0f);
    syncZoom(2, 10, 60.0f);
    dsyPrevScrollDirection = kFwd;
    // Scrolling not locked: the last activated zoom (zoom 1 here).
    std::vector<Sent> got = flip(10, kFwd);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].elem, 0);
    // Locked: zoom 3, locked and on the acquisition.
    ExecZGD.scrollState = kOn;
    got = flip(10, kFwd);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].elem, 2);
    EXPECT_FLOAT_EQ(got[0].value, 70.0f);
    // A zoom on a zoom does not qualify.
    syncMulti(2, kOn, 0, kOn);
    got = flip(10, kFwd);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].elem, 0);
}

// ---- Boxes and sliders, through the glyph manager on the simulated controller ----
using dsytest::inTask;

class ZoomBoxes : public ZoomTransforms {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dsytest::startDriverOnBoard());
        captureImmediateQueue();
        ZoomTransforms::SetUp();
        dsySetTraceOn(0, true);
        tracetest::setZoom(true, 50);
        inTask([] {
            dsyGlyphMgrDeleteAllHandles();
            // The indicators' and limit markers' handles went with the list.
            measIndPlaceReset();
            measIndUpdateReset();
            dsyVLimitReset();
            dsyToggleUpperLowerMarkers(kOn);
        });
        for (DsyGlyphMgrHandle*& h : zoomBoxHandle)
            h = nullptr;
        for (DsyGlyphMgrHandle*& h : zoomSliderHandle)
            h = nullptr;
    }
    void TearDown() override { inTask([] { dsyGlyphMgrDeleteAllHandles(); }); }
    static const DsyGlyphBox& box(int slot)
    {
        return *reinterpret_cast<const DsyGlyphBox*>(zoomBoxHandle[slot]->requested);
    }
    static const DsyGlyphOBox& slider(int slot)
    {
        return *reinterpret_cast<const DsyGlyphOBox*>(zoomSliderHandle[slot]->requested);
    }
};

TEST_F(ZoomBoxes, BoxesAndSlidersKeepTheirLeastSizesAndStayOnTheScreen)
{
    struct Case {
        const char* name;
        int32_t factor;
        float position;
        int boxWidth, boxColumn, sliderWidth, sliderAnchor;
    };
    const Case cases[] = {
        {"x5 at 31 %", 5, 31.0f, 100, 155, 100, 51},
        {"x1000: 2 columns, slider 11", 1000, 50.0f, 2, 250, 11, 6},
        // a slider at the left edge loses what would stick out: a = 0 - 1.1
        {"at the left edge", 1000, 0.2f, 2, 1, 6, 1},
        // at the right edge: b = 100 + 1.1
        {"at the right edge", 1000, 99.8f, 2, 499, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        syncMulti(0, kOn, -1);
        syncZoom(0, c.factor, c.position);
        inTask([] { dsyRedrawZmBox(); });
        ASSERT_NE(zoomBoxHandle[0], nullptr);
        ASSERT_NE(zoomSliderHandle[0], nullptr);
        EXPECT_EQ(box(0).g.state, kOn);
        EXPECT_EQ(box(0).width, c.boxWidth);
        EXPECT_EQ(box(0).height, 2 * lUpperYLocation);
        EXPECT_EQ(box(0).g.x, c.boxColumn);
        EXPECT_EQ(box(0).g.clip, zoomUpperClip);
        EXPECT_EQ(slider(0).width, c.sliderWidth);
        EXPECT_EQ(slider(0).g.hotX, c.sliderAnchor);
        EXPECT_EQ(slider(0).g.x, c.boxColumn + 1);
        EXPECT_EQ(slider(0).g.upmapKind, dsyzoom::UPMAP_ZOOM_SLIDER);
        EXPECT_EQ(slider(0).g.upmapIndex, 0);
        const int left = slider(0).g.x - slider(0).g.hotX, right = left + slider(0).width;
        EXPECT_GE(left, 0);
        EXPECT_LE(right, 501);
        EXPECT_EQ(box(1).g.state, kOff) << "zoom 2 is off";
    }
    // A zoom on a zoom: its box in the zoom area, its slider above it.
    syncMulti(0, kOn, -1);
    syncZoom(0, 2, 50.0f);
    syncMulti(1, kOn, 0);
    syncZoom(1, 4, 50.0f);
    inTask([] { dsyRedrawZmBox(); });
    EXPECT_EQ(box(1).g.clip, zoomLowerClip);
    EXPECT_EQ(box(1).width, 2 * 500 / 8);
    EXPECT_EQ(box(1).g.x, 250);
    EXPECT_EQ(slider(1).g.y, lLowerGlyphOffset - 41);
    // Zoom off: every box and slider off.
    tracetest::setZoom(false, 50);
    inTask([] { dsyRedrawZmBox(); });
    EXPECT_EQ(box(0).g.state, kOff);
    EXPECT_EQ(slider(1).g.state, kOff);
}

}  // namespace
