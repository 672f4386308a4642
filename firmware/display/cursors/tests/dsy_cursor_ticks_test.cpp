// Cursor ticks: the level under a bar from 16-bit, float and pixmap waveforms and
// from an interpolated buffer, the measuring jobs and when they redraw, the tick
// glyphs (dashes at the area's edge, zoom and main areas), the read-outs sent up
// on the fast queue, and the segmented frame a tick measures.
#include "display/dsy_cursor_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "constraints/conversions/wfm_enum.h"
#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/tests/driver_board.h"
#include "display/dsy_cursor_readouts.h"
#include "display/dsy_cursor_tiles.h"
#include "display/dsy_cursors.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_markers.h"
#include "display/dsy_timers.h"
#include "display/dsy_trevanish_readout.h"
#include "display/records/dsy_acq_mode_record.h"
#include "display/dsy_tx.h"
#include "display/dsy_work_list.h"
#include "mapper/up_data_sender.h"
#include "trace_wfm_fixture.h"
#include "waveform/wfm_access.h"

namespace {

using namespace dsycursor;
using tracetest::Waveform;

// Drives the cursor tick code directly: a test fills the Exec records and transform entries,
// builds waveforms with a known value at each index, and runs the planning and measuring calls
// inside a driver task. Results are read back from three places: the measured levels in ExecCTD,
// the fields of the tick glyphs, and the values that arrive at a capturing sender installed on the
// fast queue. Order matters, because a request is first armed by dsyCheckWLAdds, then turned into
// work-list items for a given waveform, and reported only once the waveforms it waits for have
// been processed. The settings, records and queue are globals shared by the tests, so the fixture
// puts them back to a known state before each one.
constexpr uint32_t kOn = dsyenum::ON, kOff = dsyenum::OFF;
// Put into acqType to select segmented acquisition; the frame selection in the record counts only
// with this value.
constexpr uint32_t ACQtrevanish = 0x006B4004;
constexpr int32_t kReadOut1 = 0x0134C060, kReadOut2 = 0x01350060;
// The two Gmt ids carry whole seconds and the two Frac ids the fraction of a second, so one time
// stamp takes two messages.
constexpr int32_t kSelGmt = 0x01510054, kRefGmt = 0x01508054, kSelFrac = 0x0150C060, kRefFrac = 0x01504060;

// One captured message. Integers and doubles are both held as double, which represents each 32-bit
// integer exactly, so the tests can compare them with ==.
struct Sent {
    int32_t id;
    double value;
};
// Guards fastSent and fastBatches. The sender's callbacks and the test body both take it, so
// neither depends on which task the callbacks run in.
std::mutex sentLock;
std::vector<Sent> fastSent;
int32_t fastBatches = 0;   // ends of transmission seen

// Builds a sender whose receiver stores what arrives instead of passing it on. The payload size
// alone decides the decoding: 8 bytes are a double, 4 bytes a signed integer, and another size is
// recorded as 0 under its id.
MapperUpDataSender* fastCapture()
{
    auto* s = new MapperUpDataSender();
    s->registerReceiveData([](MapperUpDataReceiver*, int32_t id, int32_t, int32_t size, const void* data) {
        double v = 0;
        int32_t word = 0;
        if (size == 8) {
            // Copying the bytes avoids assuming that the payload is aligned for a double.
            std::memcpy(&v, data, sizeof v);
        } else if (size == 4) {
            std::memcpy(&word, data, sizeof word);
            v = word;
        }
        std::lock_guard<std::mutex> hold(sentLock);
        fastSent.push_back({id, v});
    });
    s->registerEndOfTransmission([](MapperUpDataReceiver*) {
        std::lock_guard<std::mutex> hold(sentLock);
        ++fastBatches;
    });
    return s;
}

// Runs the body in a driver task and then waits until semBlit counts 1 again, so a test looks at
// the results only after the blit semaphore is free. False means that the body did not complete or
// that the semaphore did not come back within 10 seconds. Bodies capture locals by reference, so
// the locals must outlive this call.
bool inTask(std::function<void()> body)
{
    if (!fwtest::runInTask(std::move(body), 20000))
        return false;
    return dsytest::eventually([] { return sem_count(semBlit) == 1; }, std::chrono::milliseconds(10000));
}

// The main entry of a trace: 50 rows a volt with 0 V at row 200, the record over
// the 500 columns.
void setMainEntry(int32_t trace)
{
    // The entry is read, changed and written back, which keeps the fields not set here.
    DsyTxEntry e = dsyTxGetEntry(trace, 0);
    // Rows grow downwards, hence the negative scale: 3 V is row 3 x -50 + 200 = 50.
    e.unitsToRowScale = -50.0;
    e.unitsToRowOffset = 200.0;
    e.horzPos = 50.0;
    e.samplesPerColPerPoint = 1.0;
    dsyTxPutEntry(trace, 0, e);
}

// Samples i at index i: 16-bit codes of 1/6400 V.
Waveform ramp(int32_t slot, uint32_t n, uint32_t frames = 1)
{
    Waveform w = tracetest::makeWaveform(slot, n, EXPLICIT_INT16, frames);
    // Frames differ by 100 codes at the same index, so a measured value tells which frame was
    // read: point 250 of frame 3 is 550. The largest code used here, 499 + 9900 = 10399, fits 16
    // bits.
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t i = 0; i < n; ++i)
            w.samples<int16_t>(f)[i] = static_cast<int16_t>(i + 100 * f);
    return w;
}

// Starts the board and installs the capture once for the suite, then resets the shared state for
// each test. Tests set cursors through cursors() and read the queue through sentUp().
class DsyTicksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(dsytest::startDriverOnBoard());
        UpMapperQueues[UPQ_FAST] = fastCapture();
    }
    void SetUp() override
    {
        // Settings and transform entries come first, so the glyph and read-out resets below
        // already run against the default state. Tests may therefore alter an entry without
        // restoring it.
        tracetest::resetSettings();
        for (int32_t t = 0; t < 12; ++t)
            setMainEntry(t);
        ASSERT_TRUE(inTask([] {
            dsyGlyphMgrEraseAll();
            dsyCursorsReset();
            dsyTrevanishReset();
        }));
        DsyAddToWorkList = WorkListAdditionFlags{};
        // Cleared after the resets have run, so that calls made by them do not count in a test's
        // dsyCallCount.
        dsyClearRecords();
        std::lock_guard<std::mutex> hold(sentLock);
        fastSent.clear();
        fastBatches = 0;
    }
    // Writes the executive records directly, without the sync path, so nothing is armed or drawn
    // until the test asks for it. The bars are percentages of the screen width, not of the record.
    static void cursors(uint32_t function, uint32_t source1, uint32_t source2, double bar1, double bar2)
    {
        ExecCGD.state = kOn;
        ExecCGD.function = function;
        ExecCGD.source1 = source1;
        ExecCGD.source2 = source2;
        ExecCGD.tickType = CURSORbarX;
        ExecCPD.vBar1 = bar1;
        ExecCPD.vBar2 = bar2;
    }
    static std::vector<Sent> sentUp()
    {
        // Returns a copy, so the caller can examine it without holding the lock.
        std::lock_guard<std::mutex> hold(sentLock);
        return fastSent;
    }
};

}  // namespace

// The position x is a fraction of the record, and the point is x times the number of points,
// rounded and held to the last one. With 1000 points, 0.3336 gives 333.6 and so point 334, while
// 1.0 gives 1000 and is held to 999. Outside 0 to 1 the status says so and the value is 0.
TEST_F(DsyTicksTest, TheLevelUnderABarFromEachSampleFormat)
{
    Waveform w16 = ramp(1, 1000);
    // The offset is in volts and is added after the code has been scaled: code 250 gives 250 /
    // 6400 + 0.5.
    wfmSetExplicitDimensionOffset(w16.get(), 0.5, 0, 0);
    Waveform wf = tracetest::makeWaveform(2, 100, EXPLICIT_FP32);
    for (int i = 0; i < 100; ++i)
        wf.samples<float>()[i] = 0.25f * i;
    struct Case {
        const char* what;
        const WfmFacade* w;
        double x;
        int32_t status;
        double value;
    } cases[] = {
        {"16-bit, scale and offset", w16.get(), 0.25, DSY_VOLT_VALID, 250 / 6400.0 + 0.5},
        {"16-bit, rounded to the nearest point", w16.get(), 0.3336, DSY_VOLT_VALID, 334 / 6400.0 + 0.5},
        {"the record's end is its last point", w16.get(), 1.0, DSY_VOLT_VALID, 999 / 6400.0 + 0.5},
        {"float samples as they are", wf.get(), 0.5, DSY_VOLT_VALID, 12.5},
        {"left of the record", w16.get(), -0.01, DSY_VOLT_OUTSIDE, 0.0},
        {"right of the record", wf.get(), 1.01, DSY_VOLT_OUTSIDE, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop, so a status left by the previous case cannot satisfy this one.
        int32_t status = 99;
        const double v = dsyCalculateVoltage(c.w, &status, c.x);
        EXPECT_EQ(status, c.status);
        EXPECT_NEAR(v, c.value, 1e-12);
    }
    // Two points a column: the fraction is taken about the centre first.
    DsyTxEntry e = dsyTxGetEntry(0, 0);
    // Slot 1 is trace 0, so this entry governs w16. 0.6 becomes (0.6 - 0.5) x 2 + 0.5 = 0.7, point
    // 700; 0.8 becomes 1.1, which is outside although the position passed in was not.
    e.samplesPerColPerPoint = 2.0;
    dsyTxPutEntry(0, 0, e);
    int32_t status = 99;
    EXPECT_NEAR(dsyCalculateVoltage(w16.get(), &status, 0.6), 700 / 6400.0 + 0.5, 1e-12);
    EXPECT_EQ(status, DSY_VOLT_VALID);
    EXPECT_NEAR(dsyCalculateVoltage(w16.get(), &status, 0.8), 0.0, 1e-12);
    EXPECT_EQ(status, DSY_VOLT_OUTSIDE) << "1.1 of the record after the widening";
}

// A pixmap holds 500 columns of 200 cells, column after column, so a cell is at column x 200 +
// row. The level comes from the lit cell with the highest row index, converted to a screen row and
// then through the inverse of the main transform.
TEST_F(DsyTicksTest, APixmapColumnGivesItsLowestLitPointAndAnEmptyOneRowZero)
{
    Waveform p = tracetest::makeWaveform(3, 500 * 200, EXPLICIT_UINT64);
    uint64_t* cells = p.samples<uint64_t>();
    // Column 100 (cells 20000-20199): rows 10 and 30 lit; column 101 empty.
    cells[100 * 200 + 10] = 5;
    // The smaller count is placed in the lower row on purpose: any non-zero cell is lit, and the
    // brighter one at row 10 must not win.
    cells[100 * 200 + 30] = 1;
    // 0.2005 x 500 = 100.25 selects column 100, and 0.2025 x 500 = 101.25 selects column 101. An
    // empty column is still reported as valid, with the level of row 0, which is 4 V here.
    int32_t status = 99;
    // Row 30 stands for screen row 62: (62 - 200) / -50 V.
    EXPECT_NEAR(dsyCalculateVoltage(p.get(), &status, 0.2005), (62 - 200) / -50.0, 1e-12);
    EXPECT_EQ(status, DSY_VOLT_VALID);
    EXPECT_NEAR(dsyCalculateVoltage(p.get(), &status, 0.2025), (0 - 200) / -50.0, 1e-12);
    EXPECT_EQ(status, DSY_VOLT_VALID);
    // The last column is read from its own cells, not past the end.
    cells[499 * 200 + 199] = 1;
    // Position 1.0 would be column 500 and is held to 499. Cell row 199 stands for screen row 400,
    // hence -4 V.
    EXPECT_NEAR(dsyCalculateVoltage(p.get(), &status, 1.0), (400 - 200) / -50.0, 1e-12);
}

// The waveform supplies only the sample format and scaling; the level is taken from the buffer,
// one entry a column. That is why column 499 is valid for a record of 100 points.
TEST_F(DsyTicksTest, TheLevelAtAColumnOfAnInterpolatedBuffer)
{
    Waveform w16 = ramp(1, 1000);
    Waveform wf = tracetest::makeWaveform(2, 100, EXPLICIT_FP32);
    std::vector<int16_t> codes(500, 640);
    // In a 16-bit buffer, -32768 marks a column without a sample, so it must not be scaled into a
    // voltage.
    codes[7] = -32768;
    std::vector<float> floats(500, 1.5f);
    int32_t status = 99;
    EXPECT_NEAR(dsyCalculateVoltageFromInterpBuf(w16.get(), codes.data(), 3, &status), 0.1, 1e-12);
    EXPECT_EQ(status, DSY_VOLT_VALID);
    EXPECT_EQ(dsyCalculateVoltageFromInterpBuf(w16.get(), codes.data(), 7, &status), 0.0);
    EXPECT_EQ(status, DSY_VOLT_OUTSIDE) << "no sample in that column";
    EXPECT_EQ(dsyCalculateVoltageFromInterpBuf(wf.get(), floats.data(), 499, &status), 1.5);
    EXPECT_EQ(status, DSY_VOLT_VALID);
    for (int32_t column : {-1, 500}) {
        dsyCalculateVoltageFromInterpBuf(wf.get(), floats.data(), column, &status);
        EXPECT_EQ(status, DSY_VOLT_OUTSIDE) << column;
    }
    dsyCalculateVoltageFromInterpBuf(w16.get(), nullptr, 3, &status);
    EXPECT_EQ(status, DSY_VOLT_OUTSIDE) << "no interpolated draw";
}

// dsyCheckWLAdds arms both cursors, the hook turns this into jobs for the waveform that is their
// source, and each job measures one cursor. The redraw waits for the second measurement, so the
// two ticks change together.
TEST_F(DsyTicksTest, PairedJobsMeasureTheSpannedRecordAndRedrawAfterTheSecond)
{
    // 250 points at one point a column-division: the record spans 5 divisions.
    Waveform w = ramp(1, 250);
    cursors(CURSORpaired, WFMch1, WFMch1, 60.0, 20.0);
    ASSERT_TRUE(inTask([&w] {
        dsyCheckWLAdds();
        DsyWorkList list;
        // The list is used in a fixed order: clear, add, cap off, reset to the start, then read
        // until -1.
        dsyWLClear(&list);
        dsyCursorTicksWorkListAddsHook(&list, w.get());
        dsyWLCapOff(&list);
        dsyWLReset(&list);
        EXPECT_EQ(dsyWLGet(&list), DSY_WL_CURSOR1_TICKS);
        EXPECT_EQ(dsyWLGet(&list), DSY_WL_CURSOR2_TICKS) << "both jobs go to the one source";
        EXPECT_EQ(dsyWLGet(&list), -1);
        // Without an interpolated buffer the level comes from the record's own samples.
        dsyCondRedrawCursorTicks(w.get(), 1, nullptr);
        EXPECT_EQ(dsyCallCount("dsyRedrawCursorTicks"), 0) << "cursor 2 is not measured yet";
        dsyCondRedrawCursorTicks(w.get(), 2, nullptr);
        EXPECT_EQ(dsyCallCount("dsyRedrawCursorTicks"), 1);
    }));
    // 60 % of the screen is (60 - 50) x 10 / 5 + 50 = 70 % of the record: point 175.
    EXPECT_NEAR(ExecCTD.value[0], 175 / 6400.0, 1e-12);
    // 20 %: (20 - 50) x 2 + 50 = -10 %: outside, NaN.
    EXPECT_TRUE(std::isnan(ExecCTD.value[1]));
    // Zero means that no measurement of the pair is outstanding; together with the cleared flags
    // it allows the next request to be armed.
    EXPECT_EQ(dsyCursorVoltUpdateNeeded, 0);
    EXPECT_EQ(DsyAddToWorkList.flag[DSY_WL_SW_CURSOR1_TICKS], 0u);
    EXPECT_EQ(DsyAddToWorkList.flag[DSY_WL_SW_CURSOR2_TICKS], 0u);
    // The slow timer sends both read-outs, the unmeasurable one as NaN, in one batch.
    ASSERT_TRUE(inTask([] { dsyUpmapCursorTicks(); }));
    const std::vector<Sent> up = sentUp();
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[0].id, kReadOut1);
    EXPECT_NEAR(up[0].value, 175 / 6400.0, 1e-12);
    EXPECT_EQ(up[1].id, kReadOut2);
    EXPECT_TRUE(std::isnan(up[1].value));
}

// A density of zero gives no span to compute, so the record is taken to fill the screen and a
// screen position equals the record position: 60 % of 250 points is point 150. With its density,
// the same waveform gives point 175.
TEST_F(DsyTicksTest, AWaveformWithoutPointDensityMeasuresAsTenDivisions)
{
    Waveform w = ramp(1, 250);
    wfmSetImplicitDimensionUserViewPointDensity(w.get(), 0, 0, 0);
    cursors(CURSORpaired, WFMch1, WFMch1, 60.0, 60.0);
    ASSERT_TRUE(inTask([&w] {
        dsyCheckWLAdds();
        dsyCondRedrawCursorTicks(w.get(), 1, nullptr);
        dsyCondRedrawCursorTicks(w.get(), 2, nullptr);
    }));
    EXPECT_NEAR(ExecCTD.value[0], 150 / 6400.0, 1e-12) << "60 % of the record";
}

// With two different live sources the redraw waits until both were measured, in whichever order
// they arrive. Cursor 2 is measured first here, as the opposite order would not show that cursor 1
// is waited for.
TEST_F(DsyTicksTest, SplitWaitsForALiveSourceButNotForAReference)
{
    Waveform ch1 = ramp(1, 500), ch2 = ramp(2, 500);
    cursors(CURSORsplit, WFMch1, WFMch2, 50.0, 50.0);
    ASSERT_TRUE(inTask([&] {
        dsyCheckWLAdds();
        dsyCondRedrawCursorTicks(ch2.get(), 2, nullptr);
        EXPECT_EQ(dsyCallCount("dsyRedrawCursorTicks"), 0) << "cursor 1's live source is still to come";
        dsyCondRedrawCursorTicks(ch1.get(), 1, nullptr);
        EXPECT_EQ(dsyCallCount("dsyRedrawCursorTicks"), 1);
    }));
    // Cursor 1 on a reference: it is drawn on request only, so cursor 2 redraws now.
    Waveform ref1 = ramp(9, 500);
    cursors(CURSORsplit, WFMref1, WFMch2, 50.0, 50.0);
    // Cleared so that the 1 expected below can only come from this dsyCheckWLAdds.
    dsyStaticWfmsReqd = 0;
    ASSERT_TRUE(inTask([&] {
        dsyCheckWLAdds();
        EXPECT_EQ(dsyStaticWfmsReqd, 1) << "the reference is asked to be drawn again";
        dsyCondRedrawCursorTicks(ch2.get(), 2, nullptr);
        // The count runs on from the first half of the test, so 2 means one further redraw.
        EXPECT_EQ(dsyCallCount("dsyRedrawCursorTicks"), 2);
    }));
    EXPECT_NEAR(ExecCTD.value[1], 250 / 6400.0, 1e-12);
    // Outside split and paired nothing is armed and nothing sent.
    ExecCGD.function = CURSORvbar;
    ASSERT_TRUE(inTask([] {
        // Flags left by the steps above are cleared first, so the zeros checked afterwards show
        // that dsyCheckWLAdds armed nothing for this function.
        DsyAddToWorkList = WorkListAdditionFlags{};
        dsyCheckWLAdds();
        dsyUpmapCursorTicks();
    }));
    EXPECT_EQ(DsyAddToWorkList.flag[DSY_WL_SW_CURSOR1_TICKS], 0u);
    EXPECT_TRUE(sentUp().empty());
}

// The position passed is a percentage of the record, followed by the level for the main area and
// the level for the zooms. A tick that would cross the area's edge becomes a dash held inside the
// clip, so that it is still drawn and shows on which side the level lies.
TEST_F(DsyTicksTest, ATickLeavingItsAreaIsADashPinnedToTheEdge)
{
    cursors(CURSORpaired, WFMch1, WFMch1, 50.0, 50.0);
    DsyGlyphSimple* c1 = dgsCursorXGlyphNexts;
    // 3 V above the centre is row 50: an X inside the area.
    dsyUpdateCursorXs(0, c1, 50.0, 3.0, 3.0);
    EXPECT_EQ(c1[0].g.state, kOn);
    EXPECT_EQ(c1[0].bits, DsyTickX);
    EXPECT_EQ(c1[0].g.y, 50);
    EXPECT_EQ(c1[0].g.x, 250);
    // 4.1 V is row -5: above the area, a one-row dash on its top edge.
    dsyUpdateCursorXs(0, c1, 50.0, 4.1, 4.1);
    const Rect clip = dsyGetValidClipRect(zoomUpperClip);
    EXPECT_EQ(c1[0].bits, DsyTickDash);
    EXPECT_EQ(c1[0].pExtent.y, 1);
    EXPECT_EQ(dsyGlyphTopLeft(&c1[0].g).y, clip.top);
    EXPECT_EQ(dsyTXGlyphClipped(&c1[0].g), 0);
    // At the record's right end the X would cross the right edge: pinned inside it.
    dsyUpdateCursorXs(0, c1, 100.0, 0.0, 0.0);
    EXPECT_EQ(c1[0].bits, DsyTickDash);
    EXPECT_EQ(dsyTXGlyphClipped(&c1[0].g), 0);
    EXPECT_EQ(dsyGlyphTopLeft(&c1[0].g).x + DSY_TICK_SIZE, clip.right - 1);
    // A level far off the screen is pinned too; no measurement, no tick.
    dsyUpdateCursorXs(0, c1, 50.0, -1e30, -1e30);
    EXPECT_EQ(c1[0].bits, DsyTickDash);
    EXPECT_EQ(dsyTXGlyphClipped(&c1[0].g), 0);
    // NaN is how an unmeasurable level reaches the glyphs; it switches the tick off instead of
    // pinning it.
    dsyUpdateCursorXs(0, c1, 50.0, std::nan(""), std::nan(""));
    EXPECT_EQ(c1[0].g.state, kOff);
}

// In a cursor's group, glyph 0 belongs to the main area and glyphs 1 to 4 to the zooms. A zoom's
// glyph shows only if zoom and that zoom area are on and the bar lies inside its box.
TEST_F(DsyTicksTest, ZoomTicksOnlyWithZoomAndNoMainTicksWhenTheZoomFillsTheScreen)
{
    cursors(CURSORpaired, WFMch1, WFMch1, 50.0, 50.0);
    DsyGlyphSimple* c1 = dgsCursorXGlyphNexts;
    dsyUpdateCursorXs(0, c1, 50.0, 1.0, 1.0);
    EXPECT_EQ(c1[0].g.state, kOn);
    for (int z = 1; z <= 4; ++z)
        EXPECT_EQ(c1[z].g.state, kOff) << "zoom off: zoom " << z;
    tracetest::setZoom(true, 100);
    dsyExecMultiZGD(0)->state = kOn;
    DsyTxEntry e = dsyTxGetEntry(0, 1);
    // Factor 2 about 50 % makes a box from 25 % to 75 % of the record, so the bar at 50 % is
    // inside and the one at 80 % below is not.
    e.horzPos = 50.0;
    e.horzZoom = 2.0;
    e.compression = 0.5;   // interpolated: the zoom tick takes the zoom value
    e.unitsToRowScale = -50.0;
    e.unitsToRowOffset = 200.0;
    e.zoomTraceNum = 7;
    dsyTxPutEntry(0, 1, e);
    dsyUpdateCursorXs(0, c1, 50.0, 1.0, 2.0);
    EXPECT_EQ(c1[0].g.state, kOff) << "the zoom takes the whole screen";
    EXPECT_EQ(c1[1].g.state, kOn);
    // The zoom level of 2 V gives 2 x -50 + 200 = 100; the main level of 1 V would give 150, as it
    // does once the zoom is compressed.
    EXPECT_EQ(c1[1].g.y, 100);
    EXPECT_EQ(c1[1].g.fg, 7);
    EXPECT_EQ(c1[2].g.state, kOff) << "zoom 2 is off";
    // A compressed zoom shows the main value; a bar outside the box has no zoom tick.
    e.compression = 1.0;
    dsyTxPutEntry(0, 1, e);
    dsyUpdateCursorXs(0, c1, 50.0, 1.0, 2.0);
    EXPECT_EQ(c1[1].g.y, 150);
    dsyUpdateCursorXs(0, c1, 80.0, 1.0, 2.0);
    EXPECT_EQ(c1[1].g.state, kOff);
}

// The selected frame is held to the last one of the waveform measured, and counts only in
// segmented acquisition and for a set with several records. Otherwise frame 0 is used, even with
// another frame selected.
TEST_F(DsyTicksTest, TheTickMeasuresTheFrameShownAndFrame120Of100IsThe99th)
{
    Waveform w = ramp(1, 500, 100);
    cursors(CURSORpaired, WFMch1, WFMch1, 50.0, 50.0);
    dsyExecAM()->selFrameLive = 120;
    EXPECT_EQ(dsyTrevanishNumber(w.get()), 0) << "not segmented acquisition";
    dsyExecAM()->acqType = ACQtrevanish;
    EXPECT_EQ(dsyTrevanishNumber(w.get()), 99);
    int32_t status = 99;
    // Point 250 of frame 99 holds 250 + 100 x 99 = 10150, which proves that the measurement uses
    // the limited frame number.
    EXPECT_NEAR(dsyCalculateVoltage(w.get(), &status, 0.5), (250 + 9900) / 6400.0, 1e-9);
    dsyExecAM()->selFrameLive = 3;
    EXPECT_EQ(dsyTrevanishNumber(w.get()), 3);
    Waveform single = ramp(2, 500);
    EXPECT_EQ(dsyTrevanishNumber(single.get()), 0) << "a set of one record";
}

namespace {

// Frame f of a segmented waveform stamped at GMT 1000 + f and fraction f / 1000.
void stamp(const Waveform& w, uint32_t frames)
{
    for (uint32_t f = 0; f < frames; ++f) {
        w.get()->setTimeStampGmtSeconds(static_cast<int32_t>(1000 + f), f, 0);
        w.get()->setTimeStampFractionalSeconds(f / 1000.0, f, 0);
    }
}

// Plans a waveform's read-out jobs and runs them, as the pipeline does.
void planAndRun(const WfmFacade* w)
{
    DsyWorkList list;
    dsyWLClear(&list);
    dsyTrevanishROWorkListAddsHook(&list, w);
    dsyWLCapOff(&list);
    dsyWLReset(&list);
    // A waveform for which no read-out is armed leaves the list empty, and the loop then does
    // nothing.
    for (int16_t item = dsyWLGet(&list); item != -1; item = dsyWLGet(&list))
        dsyCondUpmapTrevanishTSreadOut(w, item);
}

}  // namespace

// With the two read-outs tied, nothing is sent until one frame has handled both waveforms. A frame
// with only one of them leaves the request outstanding, so the pair is never made up from
// different frames.
TEST_F(DsyTicksTest, TimeStampsGoTogetherInTheFrameThatProcessedBothWaveforms)
{
    Waveform ch1 = ramp(1, 100, 50), ref2 = ramp(10, 100, 20);
    stamp(ch1, 50);
    stamp(ref2, 20);
    DsyAcqModeRecord* am = dsyExecAM();
    am->acqType = ACQtrevanish;
    am->selWfm = WFMch1;
    am->refWfm = WFMref2;
    am->selFrameLive = 7;
    // The limit comes from the reference's own 20 frames, not from the live waveform's 50.
    am->refFrame = 30;   // past the last acquired frame: the last one, 19
    dsyTrevanishReadOutSyncNecessary = 1;
    ASSERT_TRUE(inTask([&] {
        dsySyncTrevanishTSreadOut();
        dsyCheckWLAdds();
        planAndRun(ch1.get());   // a frame with the live waveform only
    }));
    EXPECT_TRUE(sentUp().empty()) << "the reference's time stamp is still to come";
    ASSERT_TRUE(inTask([&] {
        dsyCheckWLAdds();        // the pair is outstanding: not armed again
        planAndRun(ch1.get());
        planAndRun(ref2.get());
    }));
    const std::vector<Sent> up = sentUp();
    // Exactly four values, although the live waveform was run in both frames: the incomplete first
    // frame contributed none.
    ASSERT_EQ(up.size(), 4u);
    EXPECT_EQ(up[0].id, kSelGmt);
    EXPECT_EQ(up[0].value, 1007);
    EXPECT_EQ(up[1].id, kRefGmt);
    EXPECT_EQ(up[1].value, 1019);
    EXPECT_EQ(up[2].id, kSelFrac);
    EXPECT_DOUBLE_EQ(up[2].value, 0.007);
    EXPECT_EQ(up[3].id, kRefFrac);
    EXPECT_DOUBLE_EQ(up[3].value, 0.019);
    EXPECT_EQ(dsyTrevanishReadOutUpdateNeeded, 0);
}

// Untied, the live waveform alone brings out its time stamp; the reference is never run here.
// Selection 120 of 10 frames gives frame 9 and so 1009.
TEST_F(DsyTicksTest, TimeStampsApartWhenNotTiedAndNoneOutsideSegmentedAcquisition)
{
    Waveform ch1 = ramp(1, 100, 10);
    stamp(ch1, 10);
    DsyAcqModeRecord* am = dsyExecAM();
    am->acqType = ACQtrevanish;
    am->selWfm = WFMch1;
    am->refWfm = WFMref2;
    am->selFrameLive = 120;   // of 10: the last, 9
    dsyTrevanishReadOutSyncNecessary = 0;
    ASSERT_TRUE(inTask([&] {
        dsySyncTrevanishTSreadOut();
        dsyCheckWLAdds();
        planAndRun(ch1.get());
    }));
    std::vector<Sent> up = sentUp();
    ASSERT_EQ(up.size(), 4u);
    EXPECT_EQ(up[0].value, 1009);
    // Outside segmented acquisition nothing is read out.
    {
        // The lock is released before the next task runs, because the capture callback takes the
        // same mutex and would otherwise block on it.
        std::lock_guard<std::mutex> hold(sentLock);
        fastSent.clear();
    }
    am->acqType = 0x006C0004;
    EXPECT_EQ(dsyTrevanishNumber(ch1.get()), 0);
    ASSERT_TRUE(inTask([&] {
        // Drops requests armed under segmented acquisition, so the empty queue shows that nothing
        // new was armed.
        DsyAddToWorkList = WorkListAdditionFlags{};
        dsySyncTrevanishTSreadOut();
        dsyCheckWLAdds();
        planAndRun(ch1.get());
    }));
    EXPECT_TRUE(sentUp().empty());
}

TEST_F(DsyTicksTest, AReadOutArmedInSegmentedAcquisitionReadsFrameZeroOfAPixmap)
{
    // The waveform database leaves segmented acquisition; a read-out armed before
    // then meets the waveforms as pixmaps, which count no frames.
    struct Deleter {
        // A set from wfmCreateWaveformSet is handed back through wfmHdrDelete, not by a plain
        // delete.
        void operator()(WfmFacade* f) const { wfmHdrDelete(f); }
    };
    std::unique_ptr<WfmFacade, Deleter> ch1(wfmCreateWaveformSet(WFMSET_SINGLE, WFMDATA_PIXMAP, 1, 0));
    std::unique_ptr<WfmFacade, Deleter> ref2(wfmCreateWaveformSet(WFMSET_SINGLE, WFMDATA_PIXMAP, 1, 0));
    // Slots 1 and 10 are channel 1 and reference 2, which is how the jobs match these waveforms to
    // selWfm and refWfm.
    wfmSetSlotID(ch1.get(), 1);
    wfmSetSlotID(ref2.get(), 10);
    ref2->setTimeStampGmtSeconds(1234, 0, 0);
    DsyAcqModeRecord* am = dsyExecAM();
    am->acqType = ACQtrevanish;
    am->selWfm = WFMch1;
    am->refWfm = WFMref2;
    // Frame 5 is selected on both sides, yet only frame 0 was stamped, so reading 1234 shows that
    // the selection is ignored for a pixmap.
    am->selFrameLive = 5;
    am->refFrame = 5;
    dsyTrevanishReadOutSyncNecessary = 1;
    ASSERT_TRUE(inTask([&] {
        dsySyncTrevanishTSreadOut();
        dsyCheckWLAdds();
        planAndRun(ch1.get());
        planAndRun(ref2.get());
    }));
    const std::vector<Sent> up = sentUp();
    ASSERT_EQ(up.size(), 4u);
    EXPECT_EQ(up[1].id, kRefGmt);
    EXPECT_EQ(up[1].value, 1234) << "frame 0";
    // The request must complete even so; left outstanding, it would keep later ones from being
    // armed.
    EXPECT_EQ(dsyTrevanishReadOutUpdateNeeded, 0);
}
