// The trace pipeline on the simulated display controller: which jobs a waveform
// plans, how frames of a segmented record are drawn, the frame's settings CRC, the
// update plane's preparation by persistence mode, and plane swaps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "acquisition/interp/interp_lib.h"
#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_plane_ops.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_trace_load.h"
#include "display/driver/dsy_wait_hw.h"
#include "display/driver/tests/driver_board.h"
#include "display/dsy_draw.h"
#include "display/dsy_histogram.h"
#include "display/dsy_trace_sup.h"
#include "display/dsy_acq_reset.h"
#include "display/dsy_planes.h"
#include "display/dsy_sync.h"
#include "display/dsy_trace_pipeline.h"
#include "display/dsy_work_list.h"
#include "display/dsy_zoom_box.h"
#include "display/records/dsy_histo_mode_record.h"
#include "display/records/dsy_items.h"
#include "display/tests/trace_wfm_fixture.h"
#include "dsy_sim.h"
#include "intLib.h"
#include "up_queues.h"

using tracetest::makeWaveform;
using tracetest::Waveform;

namespace {

constexpr uint32_t kHardcopyReady = 0x00C2C004;
constexpr uint32_t kHardcopyExportStart = 0x01714004;

bool inTask(std::function<void()> fn) { return fwtest::runInTask(std::move(fn), 20000); }

// Reads the item array directly and leaves the index alone, so looking at a plan does not consume
// it. The bound on k ends the walk after 28 items if no end marker is found.
std::vector<uint16_t> plannedItems()
{
    std::vector<uint16_t> items;
    for (int k = 0; k < DSY_WL_MAX && DsyWList.item[k] != DSY_WL_END; ++k)
        items.push_back(DsyWList.item[k]);
    return items;
}

// A ramp through the screen: codes -12800 to 12800 (rows 100 to 300 at 1 V/div).
void fillRamp(const Waveform& w, uint32_t n, uint32_t frame = 0)
{
    // The quotient is unsigned, so it is made signed before the negative start is added. With n =
    // 500, sample 0 is -12800, sample 250 is 0 and sample 499 is 25548 - 12800 = 12748, just short
    // of the top.
    for (uint32_t k = 0; k < n; ++k)
        w.samples<int16_t>(frame)[k] = static_cast<int16_t>(-12800 + static_cast<int32_t>(25600 * k / n));
}

// Mean plane row of the pixels of one trace id (high nibble), -1 without any.
double meanRow(const std::vector<uint8_t>& plane, int traceId, int* count = nullptr)
{
    // The plane is a flat array of 500-pixel rows, so k / 500 is the row: pixel 1003 lies in row
    // 2. Unlit pixels have to be skipped explicitly, because a zero byte would otherwise count as
    // trace id 0, which is channel 1.
    double sum = 0;
    int n = 0;
    for (size_t k = 0; k < plane.size(); ++k)
        if (plane[k] != 0 && (plane[k] >> 4) == traceId) {
            sum += static_cast<double>(k / 500);
            ++n;
        }
    if (count != nullptr)
        *count = n;
    return n == 0 ? -1.0 : sum / n;
}

// From here on no vertical interval reaches the handler: the clock stops, the
// handler takes the one already raised, and a handler still running (it holds
// intLock) finishes before this returns.
void stopVerticalIntervals()
{
    // The order matters: taking the interrupt lock proves that no handler is running only once
    // nothing is pending any more. A failed assertion returns from this helper alone, so callers
    // wrap it in ASSERT_NO_FATAL_FAILURE, and they start the clock again when they are done.
    dsySimRunVerticalInterval(false);
    ASSERT_TRUE(dsytest::eventually([] { return (dsySimPendingSources() & DSY_SIM_VTI) == 0; }));
    ASSERT_TRUE(inTask([] { intUnlock(intLock()); }));
}

// The board is started once for the whole suite, while SetUp puts the pipeline's global switches
// back before each test. A test that loops over independent cases may call SetUp again between
// them.
class DsyPipelineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Every test draws through the driver, so a board that does not start ends the suite here.
        // Quiet up queues are installed only when there are none, which leaves queues set up
        // earlier in place.
        ASSERT_TRUE(dsytest::startDriverOnBoard());
        // The markers the work list moves send their positions up.
        if (UpMapperQueues[UPQ_IMMEDIATE] == nullptr)
            uptest::installQuietUpQueues();
    }

    void SetUp() override
    {
        tracetest::resetSettings();
        for (int t = 0; t < 12; ++t)
            dsySetTraceOn(t, false);
        // Index 21 belongs to slot 22, the histogram's, and lies outside the loop's range of 0 to
        // 11.
        dsySetTraceOn(21, false);
        DsyEnableTraceDrawOptimize = 1;
        dsyEnableDMA = 1;
        dsyWithinLiveFrame = 0;
        dsyRefRedrawInProcess = 0;
        dsyAcqResetOccurred = 0;
        dsySkidIsOver = 1;
        // Without a CRC kept from the test before, the first planned frame counts as changed and
        // the main traces are drawn even with the optimisation on.
        dsyClearFrameCRC();
        ASSERT_TRUE(inTask([] { dsyTraceInit(); }));
        // The init's persistence off stands; these tests set their own.
        dsyExecGM()->persistence = dsyenum::OFF;
    }

    // Draws one set as the display executor does: the set, then the frame end.
    void drawFrame(std::vector<WfmFacade*> set)
    {
        ASSERT_TRUE(inTask([&] {
            // A preparation that finds vtiCycles at 0 leaves the update plane untouched, so one
            // interval is counted by hand before the set is processed.
            vtiCycles = vtiCycles + 1;
            dsyProcessWfmSet(static_cast<int32_t>(set.size()), set.data());
            dsyLiveFrameEndHook();
            dsyWaitForHW();
        }));
        // The swap happens at the next vertical interval.
        ASSERT_TRUE(dsytest::eventually([] { return (dsySimRegister(0x3B) & 0x04) == 0; }));
    }

    // Asks which plane is displayed at the moment of the call, so it gives the new frame only
    // after drawFrame has seen the swap happen.
    std::vector<uint8_t> shownPlane() { return dsySimPlanePixels(dsySimDisplayedPlane()); }
};

TEST_F(DsyPipelineTest, UnchangedSettingsSkipOnlyTheMainDrawsOfChannelsAndMath)
{
    Waveform ch1 = makeWaveform(1, 500);
    Waveform math1 = makeWaveform(5, 500);
    Waveform ref1 = makeWaveform(9, 500);
    wfmMakeWfmSetStatic(ref1.get());
    for (int t : {0, 4, 8})
        dsySetTraceOn(t, true);
    WfmFacade* set[] = {ch1.get(), math1.get(), ref1.get()};
    // The table is indexed by trace index, not by position in the set: slots 1, 5 and 9 go to
    // entries 0, 4 and 8.
    for (int k = 0; k < 3; ++k)
        dsyWfmSetTable[dsyTraceIndexOf(set[k])] = set[k];

    // Element 0 is the redraw-all flag: dsyPlanPrepWork updates it in place from the frame CRC,
    // and dsySetupWfm later takes the same pair as input.
    int16_t redraw[2] = {1, 1};
    dsyPlanPrepWork(redraw);
    EXPECT_EQ(redraw[0], 1) << "a new frame CRC redraws everything";
    dsyPlanPrepWork(redraw);
    EXPECT_EQ(redraw[0], 0) << "the same settings and counters: nothing changed";
    wfmSetAcquisitionCounter(ch1.get(), 2);
    redraw[0] = 1;
    dsyPlanPrepWork(redraw);
    EXPECT_EQ(redraw[0], 1) << "a new acquisition changes the frame CRC";

    tracetest::setZoom(true, 80);
    // Slots 0 and 2 are zooms 1 and 3. The draw-trace job is 0 with the zoom number in bits 4 to
    // 7, so they appear as 0x10 and 0x30 in the lists below, the higher zoom first.
    dsyExecMultiZGD(0)->state = dsyenum::ON;
    dsyExecMultiZGD(2)->state = dsyenum::ON;
    struct Case {
        const WfmFacade* w;
        int16_t redrawAll;
        std::vector<uint16_t> items;
    } cases[] = {
        {ch1.get(), 0, {0x30, 0x10, DSY_WL_MARKERS}},
        {ch1.get(), 1, {DSY_WL_DRAW_TRACE, 0x30, 0x10, DSY_WL_MARKERS}},
        {math1.get(), 0, {0x30, 0x10, DSY_WL_MARKERS, DSY_WL_MATH_REF_SOURCES}},
        {ref1.get(), 0, {DSY_WL_DRAW_TRACE, 0x30, 0x10, DSY_WL_MARKERS, DSY_WL_MATH_REF_SOURCES}},
    };
    // With redraw-all at 0 the channel and the math trace lose their main draw but keep both zoom
    // draws. The reference keeps its main draw as well, and math and reference end with the job
    // for their sources.
    for (const Case& c : cases) {
        const int16_t flags[2] = {c.redrawAll, 1};
        dsySetupWfm(c.w, flags);
        EXPECT_EQ(plannedItems(), c.items) << "slot " << wfmGetSlotID(c.w) << " redraw-all " << c.redrawAll;
    }
    DsyEnableTraceDrawOptimize = 0;
    const int16_t unchanged[2] = {0, 1};
    dsySetupWfm(ch1.get(), unchanged);
    EXPECT_EQ(plannedItems(), (std::vector<uint16_t>{DSY_WL_DRAW_TRACE, 0x30, 0x10, DSY_WL_MARKERS}))
        << "without the optimisation the main trace is always drawn";
}

// The planner walks every slot of the multi-zoom copy, zoom 8 first.
TEST_F(DsyPipelineTest, ZoomDrawsArePlannedForAllEightZoomSlots)
{
    Waveform ch1 = makeWaveform(1, 500);
    dsySetTraceOn(0, true);
    tracetest::setZoom(true, 80);
    for (int32_t slot : {0, 3, 4, 7})
        ExecMultiZGD[slot].state = dsyenum::ON;
    const int16_t flags[2] = {0, 1};
    dsySetupWfm(ch1.get(), flags);
    // Slots 7, 4, 3 and 0 give zooms 8, 5, 4 and 1. Redraw-all is 0, so no main draw comes before
    // them.
    EXPECT_EQ(plannedItems(), (std::vector<uint16_t>{0x80, 0x50, 0x40, 0x10, DSY_WL_MARKERS}));
    for (int32_t slot = 0; slot < DSY_ZOOM_SLOTS; ++slot)
        ExecMultiZGD[slot].state = dsyenum::OFF;
    tracetest::setZoom(false, 80);
}

TEST_F(DsyPipelineTest, HistogramPlansOnlyItsBoxAndAnEmptyRecordNothing)
{
    Waveform histo = makeWaveform(22, 500);
    DsyHistoModeRecord* mode = dsyExecHM();
    mode->state = dsyenum::ON;
    mode->displayState = dsyenum::ON;
    const int16_t flags[2] = {1, 1};
    dsySetupWfm(histo.get(), flags);
    EXPECT_EQ(plannedItems(), (std::vector<uint16_t>{DSY_WL_HISTOGRAM}));
    // The histogram's state stays ON here; switching off its display alone is enough to leave the
    // list empty.
    mode->displayState = dsyenum::OFF;
    dsySetupWfm(histo.get(), flags);
    EXPECT_TRUE(plannedItems().empty());

    // After a channel's list of several jobs, an empty record's list is read from
    // its start: its end, not the jobs left behind it.
    Waveform channel = makeWaveform(1, 500);
    dsySetTraceOn(0, true);
    dsySetupWfm(channel.get(), flags);
    // Makes sure that old jobs really lie in the array, as the checks on the empty record below
    // would otherwise prove little.
    ASSERT_GE(plannedItems().size(), 2u);
    Waveform empty = makeWaveform(1, 0);
    dsySetupWfm(empty.get(), flags);
    EXPECT_TRUE(plannedItems().empty());
    EXPECT_EQ(dsyBogusHeader, empty.get());
    // plannedItems ignores the index, so this check reads through it. At position 0 the end marker
    // 0xFFFF comes back as -1, whereas an index left further along would return one of the
    // channel's old jobs.
    EXPECT_EQ(dsyWLGet(&DsyWList), -1);
}

TEST_F(DsyPipelineTest, XYPartnerOnlyFromTheSameSet)
{
    Waveform ch1 = makeWaveform(1, 500);
    Waveform ch2 = makeWaveform(2, 500);
    Waveform ch3 = makeWaveform(3, 500);
    Waveform fl = makeWaveform(4, 500, EXPLICIT_FP32);
    // The table outlives a test and may still point to waveforms of an earlier one, so each entry
    // is cleared before the first lookup.
    for (WfmFacade*& e : dsyWfmSetTable)
        e = nullptr;
    dsyWfmSetTable[1] = ch2.get();
    EXPECT_EQ(dsyGetWfmPtrX(ch2.get()), nullptr) << "channel 1 not in the set";
    dsyWfmSetTable[0] = ch1.get();
    EXPECT_EQ(dsyGetWfmPtrX(ch2.get()), ch1.get());
    EXPECT_EQ(dsyGetWfmPtrX(ch1.get()), nullptr) << "channel 1 is no Y trace";
    // Slot 3 is put in the table first, so the null result for slot 4 comes from its float format
    // and not from an absent channel.
    dsyWfmSetTable[2] = ch3.get();
    dsyWfmSetTable[3] = fl.get();
    EXPECT_EQ(dsyGetWfmPtrX(fl.get()), nullptr) << "float data has no X partner";
}

TEST_F(DsyPipelineTest, InXYChannelTwoIsDrawnAgainstChannelOneOfTheSameSet)
{
    Waveform ch1 = makeWaveform(1, 500);
    Waveform ch2 = makeWaveform(2, 500);
    // At 6400 codes a division and 50 rows a division a row is 128 codes, so the radius of 12800
    // codes is 100 rows. The added 0x11 moves the circle by 17 codes, about 0.13 row, far inside
    // the tolerance of 10 rows.
    for (int k = 0; k < 500; ++k) {   // a circle of 2 divisions' radius
        ch1.samples<int16_t>()[k] = static_cast<int16_t>(12800 * std::cos(k * 2 * M_PI / 500));
        ch2.samples<int16_t>()[k] = static_cast<int16_t>(12800 * std::sin(k * 2 * M_PI / 500) + 0x11);
    }
    dsySetTraceOn(0, true);
    dsySetTraceOn(1, true);
    dsyExecGM()->format = dsyenum::XY_FORMAT;
    auto lit = [this] {
        int n = 0;
        for (uint8_t p : shownPlane())
            n += p != 0 ? 1 : 0;
        return n;
    };
    drawFrame({ch2.get()});
    EXPECT_EQ(lit(), 0) << "channel 2 without channel 1 has no X";
    drawFrame({ch1.get(), ch2.get()});
    const std::vector<uint8_t> plane = shownPlane();
    int n = 0;
    // Looks for id 0, because the XY drawing carries the X channel's identifier although channel 2
    // supplies the rows.
    const double row = meanRow(plane, 0, &n);
    EXPECT_GT(n, 200) << "the circle is drawn with channel 1's identifier";
    EXPECT_NEAR(row, 200.0, 10.0) << "centred on the plane's centre row";
}

TEST_F(DsyPipelineTest, SegmentedOverlayDrawsTheLiveRangeThenTheShownFrameHighlighted)
{
    Waveform seg = makeWaveform(1, 500, EXPLICIT_INT16, 5);
    for (uint32_t f = 0; f < 5; ++f)
        fillRamp(seg, 500, f);
    DsyAcqModeRecord* am = dsyExecAM();
    am->multipleFrames = dsyenum::ON;
    // A range of 10 frames from frame 1 runs past the end of the 5-frame record, so it stops at
    // frame 4. The shown frame 0 is drawn after it, which gives the order 1, 2, 3, 4, 0.
    am->startFrameLive = 1;
    am->numFramesLive = 10;
    dsySetTraceOn(0, true);
    struct Case {
        const char* what;
        uint32_t multiple;
        uint32_t persistence;
        std::vector<int32_t> frames;
        int32_t highlighted;
    } cases[] = {
        {"overlay, persistence off", dsyenum::ON, dsyenum::OFF, {1, 2, 3, 4, 0}, 1},
        {"overlay, infinite persistence", dsyenum::ON, dsyenum::INFINITE_PERSISTENCE, {1, 2, 3, 4, 0}, 0},
        {"no overlay", dsyenum::OFF, dsyenum::OFF, {0}, 0},
    };
    for (const Case& c : cases) {
        am->multipleFrames = c.multiple;
        dsyExecGM()->persistence = c.persistence;
        const int16_t flags[2] = {1, 1};
        ASSERT_TRUE(inTask([&] {
            // The set-up has to run first, since dsyCookTrace works on the dsyTraceMode it is
            // handed and the set-up prepares that for this waveform.
            dsySetupWfm(seg.get(), flags);
            dsyCookTrace(seg.get(), &dsyTraceMode, 0, 0, 0.0, nullptr);
            dsyWaitForHW();
        }));
        // Only the first dsyFramesDrawnCount entries belong to this draw, so the comparison stops
        // there.
        EXPECT_EQ(std::vector<int32_t>(dsyFramesDrawn, dsyFramesDrawn + dsyFramesDrawnCount), c.frames) << c.what;
        EXPECT_EQ(dsyLastFrameHighlighted, c.highlighted) << c.what;
        EXPECT_EQ(dsyTraceMode.usTraceID, 0) << c.what << ": the trace id is restored";
    }
}

TEST_F(DsyPipelineTest, FullHeightZoomHidesTheMainTraceButTheFrameHasSomethingToShow)
{
    Waveform ch1 = makeWaveform(1, 500);
    dsySetTraceOn(0, true);
    tracetest::setZoom(true, 100);
    const int16_t flags[2] = {1, 1};
    // Cleared beforehand, so that the 1 expected below must come from this set-up and cook,
    // although they draw no frame.
    dsyVAInUpdate = 0;
    ASSERT_TRUE(inTask([&] {
        dsySetupWfm(ch1.get(), flags);
        dsyCookTrace(ch1.get(), &dsyTraceMode, 0, 0, 0.0, nullptr);
    }));
    EXPECT_EQ(dsyFramesDrawnCount, 0);
    EXPECT_EQ(dsyVAInUpdate, 1);
    // The same cook call is repeated without a new set-up. Only the zoom size differs, so the one
    // frame drawn now shows that the full-height graticule was what suppressed it.
    tracetest::setZoom(true, 80);
    ASSERT_TRUE(inTask([&] {
        dsyCookTrace(ch1.get(), &dsyTraceMode, 0, 0, 0.0, nullptr);
        dsyWaitForHW();
    }));
    EXPECT_EQ(dsyFramesDrawnCount, 1);
}

TEST_F(DsyPipelineTest, TheSameFramesLeaveTheSamePlaneWithOrWithoutOptimisationAndDMA)
{
    Waveform ch1 = makeWaveform(1, 500);
    // 100 ns a division is 2 ns a column, so at 1 ns a sample this trace puts 2 samples in each
    // column while channel 1 has one.
    Waveform ch2 = makeWaveform(2, 1000, EXPLICIT_INT16, 1, 1e-9, 100e-9);
    fillRamp(ch1, 500);
    for (int k = 0; k < 1000; ++k)
        ch2.samples<int16_t>()[k] = static_cast<int16_t>(6400 * std::sin(k / 40.0));
    dsySetTraceOn(0, true);
    dsySetTraceOn(1, true);
    std::vector<uint8_t> reference;
    // The first pass, with both switches on, supplies the reference plane, and the other three
    // passes have to match it pixel for pixel.
    for (int optimise : {1, 0})
        for (int dma : {1, 0}) {
            SCOPED_TRACE(::testing::Message() << "optimisation " << optimise << ", DMA " << dma);
            DsyEnableTraceDrawOptimize = optimise;
            dsyEnableDMA = dma;
            dsyClearFrameCRC();
            // A new acquisition, then the same one again (the acquisition stopped).
            wfmSetAcquisitionCounter(ch1.get(), 10 + 2 * optimise + dma);
            // The counters 13, 12, 11 and 10 differ from pass to pass, so this frame is a new
            // acquisition each time.
            drawFrame({ch1.get(), ch2.get()});
            // Nothing has changed since the frame before, so with the optimisation on the main
            // draws can be skipped. The plane swapped in must still show both traces.
            drawFrame({ch1.get(), ch2.get()});
            const std::vector<uint8_t> shown = shownPlane();
            int lit = 0;
            for (uint8_t p : shown)
                lit += p != 0 ? 1 : 0;
            EXPECT_GT(lit, 500) << "both traces are on the plane";
            if (reference.empty())
                reference = shown;
            else
                EXPECT_TRUE(shown == reference) << "the shown plane differs";
        }
}

TEST_F(DsyPipelineTest, EachTraceLandsOnTheRowsItsPositionGives)
{
    // Flat traces at code 0 (0.0 for the float math): row 200 of the plane at
    // position 0, 50 rows a division up for a positive position.
    struct Trace {
        int32_t slot;
        ExpFormatType format;
        double position;
    } traces[] = {{1, EXPLICIT_INT16, 3.0}, {2, EXPLICIT_INT16, 1.0}, {3, EXPLICIT_INT16, -1.0},
                  {4, EXPLICIT_INT16, -3.0}, {5, EXPLICIT_FP32, 2.0}, {9, EXPLICIT_INT16, -2.0}};
    std::vector<Waveform> waves;
    std::vector<WfmFacade*> live;
    for (const Trace& t : traces) {
        waves.push_back(makeWaveform(t.slot, 500, t.format));
        wfmSetExplicitDimensionUserViewOffset(waves.back().get(), t.position, 0, 0);
        dsySetTraceOn(t.slot - 1, true);
        // The reference is made static and kept out of the live set, because it is drawn on the
        // reference plane in a set of its own.
        if (t.slot == 9)
            wfmMakeWfmSetStatic(waves.back().get());
        else
            live.push_back(waves.back().get());
    }
    // Relies on slot 9 being the last entry of traces; a trace added after it would be taken for
    // the reference here.
    WfmFacade* ref = waves.back().get();
    ASSERT_TRUE(inTask([ref] {
        dsyPrepRefPlane();
        dsyWaitForHW();
        WfmFacade* set[] = {ref};
        dsyProcessWfmSet(1, set);
        dsyLiveFrameEndHook();
        dsyWaitForHW();
    }));
    drawFrame(live);
    const std::vector<uint8_t> shown = shownPlane();
    const std::vector<uint8_t> refPlane = dsySimPlanePixels(DSY_SIM_REF);
    for (const Trace& t : traces) {
        int n = 0;
        // The id in the pixels is slot - 1, so slot 9 is looked up as 8. Its row follows the same
        // rule as the live traces: position -2 gives 200 + 100 = 300, and slot 1 at position 3
        // gives 50.
        const double row = meanRow(t.slot == 9 ? refPlane : shown, t.slot - 1, &n);
        EXPECT_GE(n, 400) << "slot " << t.slot << " drew " << n << " pixels";
        EXPECT_NEAR(row, 200.0 - 50.0 * t.position, 1.5) << "slot " << t.slot;
    }
}

// Fewer samples than columns: the draw is interpolated through the shared record,
// whose pointers name the buffers of the curve's kind, and the trace is loaded
// from its valid output, 100 samples into the output buffer.
TEST_F(DsyPipelineTest, AnInterpolatedDrawLoadsTheTraceFromTheRecordsValidOutput)
{
    struct Case {
        int32_t slot;
        ExpFormatType format;
        const void* input;
        const void* valid;
    } cases[] = {
        {1, EXPLICIT_INT16, interpInBuf, interpOutBuf + 100},
        {5, EXPLICIT_FP32, interpInBufFloat, interpOutBufFloat + 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "slot " << c.slot);
        // Both cases run in one test, so the fixture is reset by hand to keep the first case's
        // trace from being on during the second.
        SetUp();
        // 100 samples over the 500 columns, a flat half division (row 175).
        Waveform w = makeWaveform(c.slot, 100, c.format, 1, 1e-9, 10e-9);
        // 10 ns a division is 0.2 sample a column, so each sample spreads over 5 columns. The
        // level is half a division in both formats: 3200 of 6400 codes, or 0.5 at 1 V/div, which
        // is 25 rows above row 200.
        for (int k = 0; k < 100; ++k) {
            if (c.format == EXPLICIT_FP32)
                w.samples<float>()[k] = 0.5f;
            else
                w.samples<int16_t>()[k] = 3200;
        }
        dsySetTraceOn(c.slot - 1, true);
        drawFrame({w.get()});
        EXPECT_EQ(1, interpArgs.isInterp);
        EXPECT_EQ(c.input, static_cast<const void*>(interpArgs.inputPtr));
        // An ASSERT and not an EXPECT, because the expected buffer is read just below and says
        // nothing about this draw if the record points elsewhere.
        ASSERT_EQ(c.valid, static_cast<const void*>(interpArgs.validOutputPtr));
        const double first = c.format == EXPLICIT_FP32 ? reinterpret_cast<const float*>(c.valid)[250]
                                                       : reinterpret_cast<const int16_t*>(c.valid)[250];
        // Sample 250 is the middle of the 500 interpolated columns. The tolerances stay within
        // about one row: 100 codes are 0.8 row and 0.02 division is 1 row.
        EXPECT_NEAR(c.format == EXPLICIT_FP32 ? 0.5 : 3200.0, first, c.format == EXPLICIT_FP32 ? 0.02 : 100.0);
        int n = 0;
        const double row = meanRow(shownPlane(), c.slot - 1, &n);
        EXPECT_GE(n, 400) << "an interpolated column each";
        EXPECT_NEAR(175.0, row, 1.5);
    }
}

TEST_F(DsyPipelineTest, VariablePersistenceDecaysByTheElapsedStepsAndCarriesTheRest)
{
    DsyGlobalModesRecord* gm = dsyExecGM();
    gm->persistence = dsyenum::VARIABLE_PERSISTENCE;
    // 1.5 s over 15 decay steps makes a step of 0.1 s, and 60 intervals are one second. So 9
    // intervals are 0.15 s: one step, with 0.05 s carried. 120 intervals would be 20 steps, which
    // is limited to 15 and drops the rest.
    gm->persistenceTime = 1.5f;
    iDsySkipDecayThisCycle = 0;
    struct Case {
        uint32_t intervals;
        float carriedBefore;
        int32_t decay;
        float carriedAfter;
    } cases[] = {
        {9, 0.0f, 1, 0.05f},      // 0.15 s: one step of 0.1 s
        {6, 0.05f, 1, 0.05f},     // 0.1 s + 0.05 s carried
        {120, 0.0f, 15, 0.0f},    // 2 s: all 15 steps, nothing carried
        {0, 0.0f, -1, 0.0f},      // no interval since the last preparation
    };
    // Each case sets vtiCycles itself, so the interval handler has to be quiet before the first
    // one.
    ASSERT_NO_FATAL_FAILURE(stopVerticalIntervals());
    for (const Case& c : cases) {
        fAccumTime = c.carriedBefore;
        // -1 marks that no decay was started; the case without intervals expects to find it
        // unchanged.
        dsyLastDecayAmount = -1;
        const int32_t preps = dsyPrepCount;
        ASSERT_TRUE(inTask([&] {
            dsyWaitForHW();
            vtiCycles = c.intervals;
            const int16_t flags[2] = {1, 1};
            dsyPrepWfmPlane(flags);
            dsyWaitForHW();
        }));
        EXPECT_EQ(dsyLastDecayAmount, c.decay) << c.intervals << " intervals";
        EXPECT_NEAR(fAccumTime, c.carriedAfter, 1e-4) << c.intervals << " intervals";
        // A preparation without an interval is not counted either, so the counter moves by 0 there
        // and by 1 in the other cases.
        EXPECT_EQ(dsyPrepCount - preps, c.intervals == 0 ? 0 : 1);
    }
    // Planes are swapped at vertical intervals, so drawFrame in a later test would time out if the
    // clock stayed stopped.
    dsySimRunVerticalInterval(true);
}

TEST_F(DsyPipelineTest, NoVerticalIntervalLeavesTheUpdatePlaneUntouched)
{
    ASSERT_NO_FATAL_FAILURE(stopVerticalIntervals());
    // The update plane is whichever of the two waveform planes is not on screen. With the clock
    // stopped no swap can exchange them during the test.
    const int update = dsySimDisplayedPlane() == DSY_SIM_WFM0 ? DSY_SIM_WFM1 : DSY_SIM_WFM0;
    // Lets earlier drawing finish first, so that nothing still in progress writes over the fill
    // value checked below.
    ASSERT_TRUE(inTask([] { dsyWaitForHW(); }));
    dsySimFillPlane(update, 0x35);
    ASSERT_TRUE(inTask([] {
        vtiCycles = 0;
        const int16_t flags[2] = {1, 1};
        dsyPrepWfmPlane(flags);
        dsyWaitForHW();
    }));
    EXPECT_EQ(dsySimPixel(update, 100, 100), 0x35);
    // SetUp leaves persistence off, so a preparation that does run wipes the plane instead of
    // decaying it, and the fill value becomes 0.
    ASSERT_TRUE(inTask([] {
        vtiCycles = 1;
        const int16_t flags[2] = {1, 1};
        dsyPrepWfmPlane(flags);
        dsyWaitForHW();
    }));
    EXPECT_EQ(dsySimPixel(update, 100, 100), 0) << "one interval later the plane is cleared";
    dsySimRunVerticalInterval(true);
}

TEST_F(DsyPipelineTest, AfterAnAcquisitionResetPersistenceIsOffUntilTheSkidEnds)
{
    dsyExecGM()->persistence = dsyenum::INFINITE_PERSISTENCE;
    // The reset, in an acquisition task, reads the mapper's persistence mode.
    DsyGlobalModesRecord mapperModes = *dsyExecGM();
    // The mapper's pointer is aimed at a local copy for the one call and put back straight after
    // it, since it would dangle once this test returns.
    DsyGlobalModesRecord* const keptModes = DsyGlobalModesRTLPtr;
    DsyGlobalModesRTLPtr = &mapperModes;
    dsyAcqReset(0);
    DsyGlobalModesRTLPtr = keptModes;
    int preps = 0;
    int skidOverAt = 0;
    // The limit of 40 ends the loop if the reset is never cleared; the count of 32 expected below
    // then fails instead of the test hanging.
    while (dsyAcqResetOccurred != 0 && preps < 40) {
        ++preps;
        ASSERT_TRUE(inTask([] {
            vtiCycles = vtiCycles + 1;
            const int16_t flags[2] = {1, 1};
            dsyPrepWfmPlane(flags);
            dsyWaitForHW();
        }));
        if (dsySkidIsOver != 0 && skidOverAt == 0)
            skidOverAt = preps;
        // A DsyWUStatus of 2 stands for a decay here. Preparation 31 is still covered by this
        // check, because the skid ends there while the reset flag stays up for one more
        // preparation.
        if (dsyAcqResetOccurred != 0) {
            EXPECT_NE(DsyWUStatus, 2) << "preparation " << preps << " decayed during the skid";
        }
    }
    EXPECT_EQ(skidOverAt, 31) << "no newer acquisition came: the skid runs its 31 preparations";
    EXPECT_EQ(preps, 32) << "the preparation after the skid clears the reset";
    EXPECT_EQ(dsySkidIsOver, 1);
    // The first preparation with the reset cleared beforehand has to bring the decay back without
    // persistence being set again.
    ASSERT_TRUE(inTask([] {
        vtiCycles = vtiCycles + 1;
        const int16_t flags[2] = {1, 1};
        dsyPrepWfmPlane(flags);
        dsyWaitForHW();
    }));
    EXPECT_EQ(DsyWUStatus, 2) << "infinite persistence decays again";
}

TEST_F(DsyPipelineTest, NoSwapDuringAHardCopyButTheFactoryReadyStateHoldsNothing)
{
    // Requests one swap and reports whether the displayed plane changed within 300 ms. When it did
    // not, the semaphore count must equal the one taken before, so a refused swap may not leave
    // semWfm taken.
    auto flipChangesThePlane = [] {
        // An earlier operation still running could change the plane by itself, so the hardware is
        // idle before the displayed plane is noted.
        EXPECT_TRUE(inTask([] { dsyWaitForHW(); }));
        const int shown = dsySimDisplayedPlane();
        const int semBefore = sem_count(semWfm);
        EXPECT_TRUE(inTask([] {
            dsyFlipVisible();
            dsyWaitForHW();
        }));
        if (dsytest::eventually([shown] { return dsySimDisplayedPlane() != shown; }, std::chrono::milliseconds(300)))
            return true;
        EXPECT_EQ(sem_count(semWfm), semBefore) << "a held swap keeps nothing";
        return false;
    };
    // The steps depend on their order: kHardcopyReady allows a swap before any start but blocks it
    // after kHardcopyExportStart, and DONE lifts the block. Reordering the rows would change the
    // expected results.
    struct Step {
        uint32_t toggle;
        bool swaps;
    } steps[] = {
        {kHardcopyReady, true},        // the database's power-up value: no copy started
        {kHardcopyExportStart, false},
        {kHardcopyReady, false},       // the display answered the start: the copy runs
        {dsyenum::DONE, true},
    };
    for (const Step& step : steps) {
        dsyExecGM()->hardcopyToggle = step.toggle;
        EXPECT_EQ(flipChangesThePlane(), step.swaps) << std::hex << step.toggle;
    }
}

}  // namespace
