// The display's hit counter on the simulated display controller: per-segment hits
// of a float record drawn through rectangles of a user mask against a count made
// here from the volts, empty segments and the 16 published elements, highlighting
// on and off, the up-map switch, an accumulating pixel map counted twice, the
// resets by a changed source or a new mask, and the records it does not count.
#include "masks/dsy_mask_count.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "display/driver/dsy_mask_hits.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/tests/driver_board.h"
#include "display/driver/tests/up_capture.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_tx.h"
#include "display/records/dsy_acq_mode_record.h"
#include "display/records/dsy_zoom_records.h"
#include "masks/mask_display.h"
#include "masks/mask_pass_fail.h"
#include "masks/tests/user_mask_blocks.h"
#include "platform/time/time_tag.h"
#include "platform/tests/run_in_task.h"
#include "waveform/wfm_facade.h"

namespace {

using masktest::blockOf;
using masktest::Box;
using masktest::userSettings;

constexpr uint32_t ON = 0x00268004u, OFF = 0x00264004u;
constexpr int32_t kHitsOnTheSource = 0x01858058, kHitsPerSegment = 0x01860058;

// A float record in volts over the screen's ten seconds, shown at 1 V a division
// about 0 V.
struct Record {
    explicit Record(uint32_t points) : wfm(WFMDATA_VECTOR, 1), volts(points + 2, 0.0f)
    {
        wfm.setWaveformSizeAndOffsets(EXPLICIT_FP32, 0, points, 2, 0, 0, 0, 0);
        wfm.setBegOfCurveStorage(volts.data(), 0, 0);
        wfm.setExplicitDimensionScale(1.0, 0, 0);
        wfm.setExplicitDimensionOffset(0.0, 0, 0);
        wfm.setExplicitDimensionUserViewScale(1.0, 0, 0);
        wfm.setExplicitDimensionUserViewOffset(0.0, 0, 0);
        wfm.setWfmSetSlotID(1);
    }
    // A sine of 1.5 V; no sample within 0.05 V of a rectangle's edge, so that
    // inside and outside are plain.
    void sine(double cycles, const std::vector<Box>& rects)
    {
        const auto n = static_cast<uint32_t>(volts.size() - 2);
        for (uint32_t i = 0; i < n; ++i) {
            double v = 1.5 * std::sin(2 * M_PI * cycles * i / n);
            for (const Box& r : rects)
                for (double edge : {r.y0, r.y1})
                    if (std::fabs(v - edge) < 0.05)
                        v = edge + (v < edge ? -0.05 : 0.05);
            volts[i] = static_cast<float>(v);
        }
    }
    // Samples inside the rectangle: column by the sample's share of the record
    // (50 columns a second), volts inclusive.
    int64_t inside(const Box& r) const
    {
        const auto n = static_cast<uint32_t>(volts.size() - 2);
        int64_t hits = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t column = static_cast<uint32_t>(uint64_t{i} * 500 / n);
            if (column >= r.x0 * 50 && column <= r.x1 * 50 && volts[i] >= r.y0 && volts[i] <= r.y1)
                ++hits;
        }
        return hits;
    }
    WfmFacade wfm;
    std::vector<float> volts;
};

int markedPixels()
{
    int marked = 0;
    for (UINT8 p : dsySimPlanePixels(DSY_SIM_TEXT1))
        marked += p != 0;
    return marked;
}

class MaskCountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dsytest::startDriverOnBoard());
        ASSERT_TRUE(dsytest::eventually([] { return sem_count(semWfm) == 1 && sem_count(semBlit) == 1; }));
        dsytest::UpCapture<int64_t>::install();
        dsyTxSetGratForZoom(false, 100);
        savedZoom = *dsyExecZGD();
        dsyExecZGD()->state = OFF;
        savedMask = ptrMask;
        mask = GetMaskDisplay();
        ASSERT_NE(mask, nullptr);
        ptrMask = mask;
    }
    void TearDown() override
    {
        ptrMask = savedMask;
        DeleteMaskDisplay(mask);
        *dsyExecZGD() = savedZoom;
        dsytest::UpCapture<int64_t>::forget();
    }
    // The mask of these segments (empty ones left out), drawn.
    void takeIn(const std::vector<std::pair<int, Box>>& segments, uint32_t highlight = OFF)
    {
        ASSERT_TRUE(fwtest::runInTask(
            [&] {
                const DsyMaskDefine d = userSettings(highlight);
                dsyDownmapMaskParameters(mask, &d);
                for (int s = 0; s < 16; ++s) {
                    DsyMaskBoundaryBlock b = blockOf(std::vector<std::pair<float, float>>{});
                    for (const auto& [index, r] : segments)
                        if (index == s)
                            b = blockOf(r);
                    dsyDownmapMaskVertices(mask, s, &b);
                }
                dsyDrawRequestedMask(mask);
            },
            20000));
    }
    // Counts in a kernel task, as the display executor does.
    bool count(DsyMaskCount& counter, WfmFacade& wfm, uint32_t state = ON)
    {
        bool reset = false;
        EXPECT_TRUE(fwtest::runInTask([&] { reset = counter.maskcount(&wfm, state); }, 20000));
        return reset;
    }

    MaskDisplay* mask = nullptr;
    MaskDisplay* savedMask = nullptr;
    ZoomGeneralRecord savedZoom{};
};

}  // namespace

TEST_F(MaskCountTest, SegmentHitsAreTheSamplesInsideTheirRectangles)
{
    const Box one{2.0f, -1.0f, 4.0f, 1.0f}, five{6.0f, 0.5f, 8.5f, 3.0f};
    takeIn({{0, one}, {4, five}});
    for (uint32_t points : {500u, 1000u, 10000u}) {
        SCOPED_TRACE(points);
        Record r(points);
        r.sine(3.0, {one, five});
        ASSERT_GT(r.inside(one), 0);
        ASSERT_GT(r.inside(five), 0);
        DsyMaskCount counter;
        dsytest::UpCapture<int64_t>::forget();
        EXPECT_TRUE(count(counter, r.wfm)) << "a first record resets";
        EXPECT_EQ(counter.getSegmentHits(0), static_cast<uint64_t>(r.inside(one)));
        EXPECT_EQ(counter.getSegmentHits(4), static_cast<uint64_t>(r.inside(five)));
        for (int s : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})
            EXPECT_EQ(counter.getSegmentHits(s), 0u) << s;
        EXPECT_EQ(counter.getTotalHits(), static_cast<uint64_t>(r.inside(one) + r.inside(five)));
        EXPECT_EQ(counter.gridRows(), 400);

        // One batch: the total, then all 16 elements.
        const auto sent = dsytest::UpCapture<int64_t>::drain();
        ASSERT_EQ(sent.size(), 17u);
        EXPECT_EQ(sent[0].id, kHitsOnTheSource);
        EXPECT_EQ(sent[0].value, r.inside(one) + r.inside(five));
        for (int e = 0; e < 16; ++e) {
            EXPECT_EQ(sent[1 + e].id, kHitsPerSegment);
            EXPECT_EQ(sent[1 + e].elem, e);
            EXPECT_EQ(sent[1 + e].value, e == 0 ? r.inside(one) : e == 4 ? r.inside(five) : 0);
        }

        // The next record adds; counting OFF publishes nothing.
        EXPECT_FALSE(count(counter, r.wfm, OFF));
        EXPECT_EQ(counter.getSegmentHits(0), 2u * static_cast<uint64_t>(r.inside(one)));
        EXPECT_TRUE(dsytest::UpCapture<int64_t>::taken().empty());
    }
}

TEST_F(MaskCountTest, HighlightingMarksTheHitsAndChangesNoCount)
{
    const Box one{1.0f, -1.0f, 9.0f, 1.0f};
    Record r(1000);
    r.sine(2.0, {one});
    uint64_t hits[2] = {};
    int marks[2] = {};
    for (uint32_t highlight : {OFF, ON}) {
        takeIn({{0, one}}, highlight);
        ASSERT_EQ(markedPixels(), 0) << "a new mask clears the marks";
        DsyMaskCount counter;
        if (highlight == OFF)
            counter.highlightHitsOff();
        count(counter, r.wfm);
        hits[highlight == ON] = counter.getTotalHits();
        ASSERT_TRUE(dsytest::eventually([] { return sem_count(semBlit) == 1; }));
        marks[highlight == ON] = markedPixels();
    }
    EXPECT_EQ(hits[0], static_cast<uint64_t>(r.inside(one)));
    EXPECT_EQ(hits[1], hits[0]);
    EXPECT_EQ(marks[0], 0);
    EXPECT_GT(marks[1], 0);
}

TEST_F(MaskCountTest, TheMaskDisplayKeepsTheDisplaysCounterInformed)
{
    DsyMaskCount* counter = dsyMaskCountCreate();
    ASSERT_EQ(counter, dsyMaskCountCreate()) << "made once";
    EXPECT_EQ(pdmcMaskCount, counter);
    counter->clearNewMask();
    takeIn({{0, Box{1.0f, -1.0f, 9.0f, 1.0f}}}, ON);
    EXPECT_TRUE(counter->newMaskState()) << "a new drawing";
    EXPECT_EQ(dsyMaskCountHighlightHitsState(), 1);
    takeIn({{0, Box{1.0f, -1.0f, 9.0f, 1.0f}}}, OFF);
    EXPECT_EQ(dsyMaskCountHighlightHitsState(), 0);
}

TEST_F(MaskCountTest, UpMapDisabledNeverPublishes)
{
    takeIn({{0, Box{1.0f, -1.0f, 9.0f, 1.0f}}});
    Record r(500);
    r.sine(1.0, {});
    DsyMaskCount counter;
    counter.hitCountUpMapOFF();
    dsytest::UpCapture<int64_t>::forget();
    count(counter, r.wfm, ON);
    EXPECT_GT(counter.getTotalHits(), 0u);
    EXPECT_TRUE(dsytest::UpCapture<int64_t>::taken().empty());
    counter.hitCountUpMapON();
    count(counter, r.wfm, ON);
    EXPECT_EQ(dsytest::UpCapture<int64_t>::taken().size(), 17u);
}

// Any change of slot, length, vertical view or a new mask rebuilds the slots and
// starts the counts again; the same record again only adds.
TEST_F(MaskCountTest, AChangedSourceOrMaskResetsTheCounts)
{
    const Box one{0.0f, -1.0f, 10.0f, 1.0f};
    takeIn({{0, one}});
    Record r(500);
    r.sine(1.0, {one});
    const auto once = static_cast<uint64_t>(r.inside(one));
    DsyMaskCount counter;
    EXPECT_TRUE(count(counter, r.wfm));
    EXPECT_FALSE(count(counter, r.wfm));
    EXPECT_EQ(counter.getTotalHits(), 2 * once);

    // Half a division down: the record's volts land 25 rows lower; recounted
    // from zero.
    r.wfm.setExplicitDimensionUserViewOffset(-0.5, 0, 0);
    EXPECT_TRUE(count(counter, r.wfm));
    int64_t moved = 0;
    for (uint32_t i = 0; i < 500; ++i)
        moved += r.volts[i] - 0.5f >= -1.0f && r.volts[i] - 0.5f <= 1.0f;
    EXPECT_EQ(counter.getTotalHits(), static_cast<uint64_t>(moved));

    r.wfm.setExplicitDimensionUserViewScale(2.0, 0, 0);
    EXPECT_TRUE(count(counter, r.wfm));
    r.wfm.setExplicitDimensionUserViewScale(1.0, 0, 0);
    r.wfm.setExplicitDimensionUserViewOffset(0.0, 0, 0);
    EXPECT_TRUE(count(counter, r.wfm));
    EXPECT_EQ(counter.getTotalHits(), once);
    r.wfm.setWfmSetSlotID(2);
    EXPECT_TRUE(count(counter, r.wfm));
    EXPECT_EQ(counter.getSourceSlotID(), 2u);
    EXPECT_EQ(counter.getTotalHits(), once);

    counter.setNewMask();
    EXPECT_TRUE(count(counter, r.wfm));
    EXPECT_FALSE(counter.newMaskState());
    EXPECT_EQ(counter.getTotalHits(), once);
}

TEST_F(MaskCountTest, ASegmentedAcquisitionCountsOnlyTheShownFrame)
{
    constexpr uint32_t ACQtrevanish = 0x006B4004u;
    const Box one{0.0f, -1.0f, 10.0f, 1.0f};
    takeIn({{0, one}});
    // Three frames of one sine each, the shown one with a third of the samples
    // moved 2 V up out of the rectangle, so that each frame counts differently.
    Record shape(500);
    shape.sine(1.0, {one});
    WfmFacade frames(3u);
    std::vector<std::vector<float>> data(3, shape.volts);
    for (uint32_t f = 0; f < 3; ++f) {
        for (uint32_t i = 0; i < 500; i += 1 + f)
            data[f][i] += 2.0f;
        frames.setWaveformSizeAndOffsets(EXPLICIT_FP32, 0, 500, 2, 0, 0, f, 0);
        frames.setBegOfCurveStorage(data[f].data(), f, 0);
    }
    frames.setExplicitDimensionScale(1.0, 0, 0);
    frames.setExplicitDimensionOffset(0.0, 0, 0);
    frames.setExplicitDimensionUserViewScale(1.0, 0, 0);
    frames.setExplicitDimensionUserViewOffset(0.0, 0, 0);
    frames.setNumberOfAcquiredTrevanishs(3);
    frames.setWfmSetSlotID(1);
    auto insideOf = [&](uint32_t f) {
        Record r(500);
        r.volts = data[f];
        return static_cast<uint64_t>(r.inside(one));
    };
    ASSERT_NE(insideOf(0), insideOf(1));
    ASSERT_NE(insideOf(1), insideOf(2));
    DsyAcqModeRecord* am = dsyExecAM();
    const DsyAcqModeRecord saved = *am;
    am->acqType = ACQtrevanish;
    for (int32_t shown : {1, 2, 0}) {
        am->selFrameLive = shown;
        DsyMaskCount counter;
        count(counter, frames);
        EXPECT_EQ(counter.getTotalHits(), insideOf(static_cast<uint32_t>(shown))) << "frame " << shown;
    }
    *am = saved;
}

TEST_F(MaskCountTest, WithinThreeSecondsOfAMoveAChangedPositionOrMaskKeepsTheCounts)
{
    measurePPCtimebase();
    const uint64_t perSecond = ppcTixPerSec;
    ASSERT_GT(perSecond, 0u);
    const Box one{0.0f, -1.0f, 10.0f, 1.0f};
    takeIn({{0, one}});
    Record r(500);
    // No sample near the box's edges at either view offset.
    r.sine(1.0, {one, Box{0.0f, -1.5f, 10.0f, 0.5f}});
    // The hits at a view offset (divisions of 1 V): the volts land that much higher.
    auto hitsAt = [&](double offset) {
        uint64_t n = 0;
        for (uint32_t i = 0; i < 500; ++i)
            n += r.volts[i] + offset >= -1.0f && r.volts[i] + offset <= 1.0f;
        return n;
    };
    DsyMaskCount counter;
    EXPECT_TRUE(count(counter, r.wfm));
    struct Case {
        const char* what;
        bool moved;
        double secondsAgo;
        bool kept;
    } cases[] = {
        {"no move yet", false, 0.0, false},
        {"moved just now", true, 0.0, true},
        {"moved 2.5 s ago", true, 2.5, true},
        {"moved 3.5 s ago", true, 3.5, false},
    };
    // The time base counts from the start: wait until a move 3.5 s ago can be told.
    while (timetag() < 4 * perSecond)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    double offset = 0.0;
    for (const Case& c : cases) {
        maskLastMoveTime = c.moved ? timetag() - static_cast<uint64_t>(c.secondsAgo * static_cast<double>(perSecond)) : 0;
        EXPECT_EQ(autofitJustChangedPos() != 0, c.kept) << c.what;
        const uint64_t before = counter.getTotalHits();
        offset = offset == 0.0 ? 0.5 : 0.0;
        r.wfm.setExplicitDimensionUserViewOffset(offset, 0, 0);
        EXPECT_EQ(count(counter, r.wfm), !c.kept) << c.what;
        EXPECT_EQ(counter.getTotalHits(), (c.kept ? before : 0) + hitsAt(offset)) << c.what;
        // A new mask keeps the counts inside the window as well.
        const uint64_t afterMove = counter.getTotalHits();
        counter.setNewMask();
        EXPECT_EQ(count(counter, r.wfm), !c.kept) << c.what << ", new mask";
        EXPECT_EQ(counter.getTotalHits(), (c.kept ? afterMove : 0) + hitsAt(offset)) << c.what << ", new mask";
    }
    maskLastMoveTime = 0;
}

// Pixel maps of a 500 x 200 grid, row 0 at the bottom.
struct Pixmap {
    Pixmap() : wfm(WFMDATA_PIXMAP, 1), cells(500 * 200, 0)
    {
        wfm.setPixMapBufferSizeValues(EXPLICIT_UINT64, 200, 500, 0);
        wfm.setBegOfCurveStorage(cells.data(), 0, 0);
        wfm.setImplicitDimensionScale(-0.01, 1, 0);
        wfm.setImplicitDimensionOffset(1.0, 1, 0);
        wfm.setWfmSetSlotID(1);
        for (int c = 0; c < 500; ++c)
            for (int row = 0; row < 200; ++row)
                cells[static_cast<size_t>(c) * 200 + (199 - row)] = static_cast<uint64_t>((c + row) % 3);
    }
    WfmFacade wfm;
    std::vector<uint64_t> cells;
};

TEST_F(MaskCountTest, AnAccumulatingPixmapCountedTwiceKeepsItsCounts)
{
    takeIn({{0, Box{1.0f, -1.0f, 9.0f, 1.0f}}});
    for (bool accumulating : {true, false}) {
        SCOPED_TRACE(accumulating);
        Pixmap p;
        if (accumulating)
            p.wfm.makeWfmSetStatic();
        DsyMaskCount counter;
        counter.highlightHitsOff();   // a mark per hit of a full map takes long
        count(counter, p.wfm);
        const uint64_t first = counter.getTotalHits();
        ASSERT_GT(first, 0u);
        count(counter, p.wfm);
        EXPECT_EQ(counter.getTotalHits(), accumulating ? first : 2 * first);
        // What was saved before a clearing is counted on top.
        counter.saveCounts();
        count(counter, p.wfm);
        EXPECT_EQ(counter.getTotalHits(), accumulating ? 2 * first : 3 * first);
        counter.reset_savedCounts();
    }
}

TEST_F(MaskCountTest, ScalarsAndMissingRecordsAreNotCounted)
{
    takeIn({{0, Box{1.0f, -1.0f, 9.0f, 1.0f}}});
    DsyMaskCount counter;
    WfmFacade measurement(WFMDATA_SCALAR_MEAS, 1), constant(WFMDATA_SCALAR_CONST, 1);
    fwtest::LogCapture log;
    EXPECT_FALSE(count(counter, measurement));
    EXPECT_FALSE(count(counter, constant));
    bool none = true;
    ASSERT_TRUE(fwtest::runInTask([&] { none = counter.maskcount(nullptr, ON); }, 20000));
    EXPECT_FALSE(none);
    EXPECT_EQ(counter.getTotalHits(), 0u);
    EXPECT_EQ(counter.getWfmDataType(), WFMDATA_INVALID);
    EXPECT_LE(log.count("is not counted"), 1);
}
