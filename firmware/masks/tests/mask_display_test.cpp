// The mask display model on the simulated display controller: the answers without
// a mask, the standard and user transforms against hand-computed pixels, the life
// cycle of a mask taken in from its blocks, the lock to the waveform, polarity and
// invert, the zoom and split graticule, the bounds of segment and column, and every
// standard mask filled into a template through its transform.
#include "masks/mask_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "display/driver/dsy_mask_hits.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_tmpl_fill.h"
#include "display/driver/dsy_trace_setup.h"
#include "display/driver/tests/driver_board.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_tx.h"
#include "display/records/dsy_zoom_records.h"
#include "masks/standard_masks.h"
#include "platform/tests/run_in_task.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_record_types.h"

namespace {

constexpr uint32_t ON = 0x00268004u, OFF = 0x00264004u;
constexpr uint32_t MASKuser = 0x00828084u, MASKOC1 = 0x007FC084u;
constexpr uint32_t Pos = 0x00CE0004u, Neg = 0x00CDC004u;
constexpr uint32_t DBMStrue = 0x008B4004u, DBMSfalse = 0x008B0004u;
constexpr uint32_t WFMch1 = 0x00448004u;

void putBE(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

DsyMaskBoundaryBlock blockOf(const std::vector<std::pair<float, float>>& vertices)
{
    DsyMaskBoundaryBlock b{};
    putBE(b.bytes, static_cast<uint32_t>(vertices.size()));
    for (size_t v = 0; v < vertices.size(); ++v) {
        uint32_t x, y;
        std::memcpy(&x, &vertices[v].first, 4);
        std::memcpy(&y, &vertices[v].second, 4);
        putBE(b.bytes + 4 + 8 * v, x);
        putBE(b.bytes + 8 + 8 * v, y);
    }
    return b;
}

// The blocks of a standard mask's segments, as the map layer hands them over.
std::vector<DsyMaskBoundaryBlock> standardBlocks(int32_t id)
{
    const float* const* arrays = nullptr;
    rd_stan_mask_field(id, stanFieldSegments, &arrays);
    std::vector<DsyMaskBoundaryBlock> blocks;
    for (int32_t s = 0; s < kStanMaskMaxSegments && arrays[s] != nullptr; ++s) {
        std::vector<std::pair<float, float>> v;
        for (int32_t k = 0; k < static_cast<int32_t>(arrays[s][0]); ++k)
            v.emplace_back(arrays[s][2 + 2 * k], arrays[s][3 + 2 * k]);
        blocks.push_back(blockOf(v));
    }
    return blocks;
}

DsyMaskDefine settings(uint32_t selection, double tdiv)
{
    DsyMaskDefine d{};
    d.source = WFMch1;
    d.selection = selection;
    d.displayMask = ON;
    d.marginMode = OFF;
    d.invertMask = Pos;
    d.invertAllowed = DBMStrue;
    d.lockToWfm = OFF;
    d.autoFitMode = OFF;
    d.preHorzScale = tdiv;
    d.actHorzScale = tdiv;
    d.highlightHits = OFF;
    d.editorWindowOpen = OFF;
    d.filterOption = OFF;
    return d;
}

class MaskDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dsytest::startDriverOnBoard());
        ASSERT_TRUE(dsytest::eventually([] { return sem_count(semWfm) == 1 && sem_count(semBlit) == 1; }));
        dsyTxSetGratForZoom(false, 100);
        savedZoom = *dsyExecZGD();
        dsyExecZGD()->state = OFF;
        mask = GetMaskDisplay();
        ASSERT_NE(mask, nullptr);
    }
    void TearDown() override
    {
        DeleteMaskDisplay(mask);
        *dsyExecZGD() = savedZoom;
        dsyTxSetGratForZoom(false, 100);
    }
    // Runs f in a kernel task, as the display executor would.
    template <typename F>
    void inTask(F f)
    {
        ASSERT_TRUE(fwtest::runInTask(f, 20000));
    }
    void takeIn(const DsyMaskDefine& d, const std::vector<DsyMaskBoundaryBlock>& blocks, int total = 16)
    {
        inTask([&] {
            dsyDownmapMaskParameters(mask, &d);
            const DsyMaskBoundaryBlock empty = blockOf({});
            for (int s = 0; s < total; ++s)
                dsyDownmapMaskVertices(mask, s, s < static_cast<int>(blocks.size()) ? &blocks[s] : &empty);
            dsyDrawRequestedMask(mask);
        });
    }
    double column(double x) const { return x * mask->Xform().xScale + mask->Xform().xOffset; }
    double row(double y) const { return y * mask->Xform().yScale + mask->Xform().yOffset; }

    MaskDisplay* mask = nullptr;
    ZoomGeneralRecord savedZoom{};
};

}  // namespace

TEST(MaskDisplayEntries, NullMaskAnswersAsTabled)
{
    EXPECT_EQ(DeleteMaskDisplay(nullptr), 0);
    EXPECT_TRUE(std::isnan(dsyMarginPercent(nullptr)));
    EXPECT_TRUE(std::isnan(dsyMaskAutofitHorzRange(nullptr)));
    EXPECT_TRUE(std::isnan(dsyMaskAutofitVertRange(nullptr)));
    for (int32_t v : {dsyMarginMode(nullptr), dsyMaskSource(nullptr), dsyMaskSelection(nullptr),
                      dsyMaskDisplayState(nullptr), dsyMaskInvertState(nullptr), dsyLockToWfmState(nullptr),
                      dsyMaskAutofitMode(nullptr), dsyMaskSegmentCount(nullptr), dsyGetSegmentVertexCount(nullptr, 0)})
        EXPECT_EQ(v, -1);
    EXPECT_EQ(dsyGetMaskSegment(nullptr, 0), nullptr);
    EXPECT_EQ(dsyGetSegmentLine(nullptr, 0, 0), nullptr);
    EXPECT_FALSE(dsyInitializeAutofit(nullptr));
    // The rest do nothing.
    DsyMaskDefine d{};
    DsyMaskBoundaryBlock b{};
    int16_t ignore = 1;
    dsyDownmapMaskParameters(nullptr, &d);
    dsyDownmapMaskVertices(nullptr, 0, &b);
    dsyDrawRequestedMask(nullptr);
    dsyDrawLockedMask(nullptr, nullptr, nullptr, &ignore);
    dsyRequestMaskRedraw(nullptr);
    dsyAutofitInitialized(nullptr);
    EXPECT_EQ(ignore, 1);
    EXPECT_TRUE(dsyEnumIsMath(0x00484004u));
    EXPECT_TRUE(dsyEnumIsMath(0x006AC004u));
    EXPECT_FALSE(dsyEnumIsMath(WFMch1));
    EXPECT_FALSE(dsyEnumIsMath(0x004A0004u));   // a reference
}

TEST_F(MaskDisplayTest, StandardMaskFillsTheGraticuleAtEqualScales)
{
    const double tdiv = getStanMaskTimePerDiv(1);
    takeIn(settings(MASKOC1, tdiv), standardBlocks(1));
    EXPECT_EQ(mask->SegmentCount(), 3);
    EXPECT_EQ(mask->SegmentVertexCount(0), 4);
    EXPECT_EQ(mask->SegmentVertexCount(1), 6);
    EXPECT_EQ(mask->BlocksReceived(), 0);   // taken in and transformed
    // The regions to +-1,000,000 leave the extents at the finite box.
    const MaskDisplay::Transform t = mask->Xform();
    EXPECT_DOUBLE_EQ(t.xScale, 500.0);
    EXPECT_DOUBLE_EQ(t.xOffset, 249.0);
    EXPECT_NEAR(column(-0.5), -1.0, 1e-9);
    EXPECT_NEAR(column(0.5), 499.0, 1e-9);
    EXPECT_NEAR(row(1.2), 49.0, 1e-4);
    EXPECT_NEAR(row(-0.2), 349.0, 1e-4);
    EXPECT_EQ(mask->BottomRow(), 400);
    const segInfoStruct* seg = dsyGetMaskSegment(mask, 0);
    ASSERT_NE(seg, nullptr);
    EXPECT_FLOAT_EQ(static_cast<float>(seg->yMax), 1.2f);
    EXPECT_FLOAT_EQ(static_cast<float>(seg->yMin), 1.2f);
    EXPECT_EQ(dsyMaskDisplayState(mask), static_cast<int32_t>(ON));
    EXPECT_EQ(dsyMaskSource(mask), static_cast<int32_t>(WFMch1));

    // Negative polarity mirrors the rows: yMax at (399 - 199) + 150, yMin 150 above it.
    DsyMaskDefine d = settings(MASKOC1, tdiv);
    d.invertMask = Neg;
    inTask([&] {
        dsyDownmapMaskParameters(mask, &d);
        dsyDrawRequestedMask(mask);
    });
    EXPECT_EQ(mask->InvertState(), Neg);
    EXPECT_NEAR(row(1.2), 350.0, 1e-4);
    EXPECT_NEAR(row(-0.2), 50.0, 1e-4);
    // Not allowed to invert: positive whatever arrives.
    d.invertAllowed = DBMSfalse;
    inTask([&] { dsyDownmapMaskParameters(mask, &d); });
    EXPECT_EQ(mask->InvertState(), Pos);
}

TEST_F(MaskDisplayTest, UserMaskInSecondsAndVoltsKeepsItsOwnTimeBase)
{
    DsyMaskDefine d = settings(MASKuser, 1e-6);
    d.preHorzPosition = 0.5f;
    d.preVertScale = 1.0f;
    takeIn(d, {blockOf({{-1e-6f, -1.0f}, {0.0f, 1.0f}, {1e-6f, -1.0f}})});
    EXPECT_EQ(mask->SegmentCount(), 1);
    EXPECT_NEAR(column(0.0), 250.0, 1e-9);
    EXPECT_NEAR(column(1e-6) - column(0.0), 50.0, 1e-6);
    EXPECT_NEAR(row(0.0), 199.0, 1e-9);
    EXPECT_NEAR(row(1.0), 149.0, 1e-9);
    EXPECT_FLOAT_EQ(MaskScalesUserInitHPos, 0.5f);
    // The main time base changes, the selection stays: the mask keeps 1 us/div.
    d.actHorzScale = 2e-6;
    inTask([&] { dsyDownmapMaskParameters(mask, &d); });
    EXPECT_EQ(mask->HorzScaleInEffect(), 1e-6);
    // A standard mask follows the main time base.
    DsyMaskDefine s = settings(MASKOC1, 1e-6);
    s.actHorzScale = 2e-6;
    inTask([&] { dsyDownmapMaskParameters(mask, &s); });
    EXPECT_EQ(mask->HorzScaleInEffect(), 2e-6);
}

TEST_F(MaskDisplayTest, SixteenEmptyBlocksRemoveTheMaskFewerMakeANewOne)
{
    takeIn(settings(MASKOC1, getStanMaskTimePerDiv(1)), standardBlocks(1));
    ASSERT_EQ(mask->SegmentCount(), 3);
    sDisplayTempl0 = 1;
    // Fewer than 16 blocks, even empty ones, are a new mask.
    takeIn(settings(MASKOC1, getStanMaskTimePerDiv(1)), {}, 15);
    EXPECT_EQ(mask->BlocksReceived(), -1);
    // 16 empty blocks: no mask, no template.
    takeIn(settings(MASKOC1, getStanMaskTimePerDiv(1)), standardBlocks(1));
    takeIn(settings(MASKOC1, getStanMaskTimePerDiv(1)), {});
    EXPECT_EQ(mask->SegmentCount(), 0);
    EXPECT_EQ(mask->BlocksReceived(), 0);
    EXPECT_EQ(sDisplayTempl0, 0);
    ASSERT_TRUE(dsytest::eventually([] { return sem_count(semWfm) == 1; }));
}

TEST_F(MaskDisplayTest, DegenerateExtentsKeepThePreviousTransform)
{
    takeIn(settings(MASKOC1, getStanMaskTimePerDiv(1)), standardBlocks(1));
    const MaskDisplay::Transform before = mask->Xform();
    // Only beyond-edge coordinates, then a zero-width segment.
    takeIn(settings(MASKOC1, getStanMaskTimePerDiv(1)), {blockOf({{-1e6f, 1e6f}, {1e6f, 1e6f}, {1e6f, -1e6f}})});
    EXPECT_EQ(mask->Xform().xScale, before.xScale);
    EXPECT_EQ(mask->Xform().yOffset, before.yOffset);
    takeIn(settings(MASKOC1, getStanMaskTimePerDiv(1)), {blockOf({{0.1f, 0.0f}, {0.1f, 1.0f}, {0.1f, 0.5f}})});
    EXPECT_EQ(mask->Xform().xScale, before.xScale);
    EXPECT_TRUE(std::isfinite(mask->Xform().xOffset));
}

TEST_F(MaskDisplayTest, ZoomAtFullSizeHidesTheMaskASplitGraticuleHalvesIt)
{
    const double tdiv = getStanMaskTimePerDiv(1);
    takeIn(settings(MASKOC1, tdiv), standardBlocks(1));
    const MaskDisplay::Transform full = mask->Xform();
    dsyTxSetGratForZoom(true, 50);
    inTask([&] {
        mask->RequestMaskRedraw();
        dsyDrawRequestedMask(mask);
    });
    EXPECT_DOUBLE_EQ(mask->Xform().yScale, full.yScale / 2);
    EXPECT_DOUBLE_EQ(mask->Xform().yOffset, full.yOffset / 2);
    EXPECT_DOUBLE_EQ(mask->Xform().xScale, full.xScale);
    EXPECT_EQ(mask->BottomRow(), 200);
    dsyExecZGD()->state = ON;
    dsyExecZGD()->windowSize = 100;
    dsyTxSetGratForZoom(true, 100);
    inTask([&] {
        mask->RequestMaskRedraw();
        dsyDrawRequestedMask(mask);
    });
    EXPECT_EQ(mask->Xform().yScale, 0.0);
    EXPECT_EQ(mask->Xform().yOffset, 0.0);
    EXPECT_EQ(mask->BottomRow(), 1);
}

TEST_F(MaskDisplayTest, LockedMaskFollowsTheWaveformsTimeBase)
{
    const double tdiv = getStanMaskTimePerDiv(1);
    DsyMaskDefine d = settings(MASKOC1, tdiv);
    d.lockToWfm = ON;
    takeIn(d, standardBlocks(1));
    WfmFacade wfm(WFMDATA_VECTOR, 1);
    wfm.setImplicitDimensionUserViewScale(500 * 1e-9, 0, 0);   // 10 ns a column
    wfm.setImplicitDimensionUserViewOffset(0.0, 0, 0);
    wfm.setTriggerDelay(0.0, 0, 0);
    wfm.setImplicitDimensionUserViewDsyFocusPoint(50.0, 0, 0);
    wfm.setExplicitDimensionUserViewScale(1.0, 0, 0);
    wfm.setExplicitDimensionScale(1.0, 0, 0);
    DsyTraceSetup trace{};
    trace.wfmDataType = WFMDATA_VECTOR;
    int16_t ignore = 0;
    inTask([&] { dsyDrawLockedMask(mask, &wfm, &trace, &ignore); });   // captures the references
    EXPECT_EQ(mask->LockState().hFactor, 1.0);
    const double shiftBefore = mask->LockState().hShift;
    // The time/div halves: the factor doubles, the shift stays.
    wfm.setImplicitDimensionUserViewScale(250 * 1e-9, 0, 0);
    inTask([&] { dsyDrawLockedMask(mask, &wfm, &trace, &ignore); });
    EXPECT_DOUBLE_EQ(mask->LockState().hFactor, 2.0);
    EXPECT_EQ(mask->LockState().hShift, shiftBefore);
    // A pure position change moves the shift by as many columns.
    wfm.setImplicitDimensionUserViewOffset(250 * 1e-9 / 50 * 10, 0, 0);   // 10 columns
    inTask([&] { dsyDrawLockedMask(mask, &wfm, &trace, &ignore); });
    EXPECT_NEAR(mask->LockState().hShift, shiftBefore + 10.0, 1e-9);
    // With the ignore count set, a position change does not redraw.
    ignore = 2;
    wfm.setImplicitDimensionUserViewOffset(0.0, 0, 0);
    inTask([&] { dsyDrawLockedMask(mask, &wfm, &trace, &ignore); });
    EXPECT_NEAR(mask->LockState().hShift, shiftBefore + 10.0, 1e-9);
    EXPECT_EQ(ignore, 1);
    // Polarity toggled while locked: the flag waits for the next lock adjustment.
    d.invertMask = Neg;
    inTask([&] { dsyDownmapMaskParameters(mask, &d); });
    EXPECT_TRUE(mask->LockedPolarityFlag());
}

TEST_F(MaskDisplayTest, SegmentsAndColumnsOutOfRangeHaveNoEffect)
{
    takeIn(settings(MASKOC1, getStanMaskTimePerDiv(1)), standardBlocks(1));
    const DsyMaskBoundaryBlock b = blockOf({{0, 0}, {1, 1}, {1, 0}});
    inTask([&] {
        dsyDownmapMaskVertices(mask, 16, &b);
        dsyDownmapMaskVertices(mask, -1, &b);
    });
    EXPECT_EQ(mask->BlocksReceived(), 0);
    EXPECT_EQ(dsyGetSegmentLine(mask, 16, 0), nullptr);
    EXPECT_EQ(dsyGetSegmentLine(mask, 0, 500), nullptr);
    EXPECT_NE(dsyGetSegmentLine(mask, 15, 499), nullptr);
    EXPECT_EQ(dsyGetMaskSegment(mask, 16), nullptr);
    EXPECT_NE(fwtest::runInTaskState([&] { dsyGetSegmentVertexCount(mask, 16); }, 20000), 0);
    // A block that claims more vertices than it holds is read to 51.
    DsyMaskBoundaryBlock big{};
    putBE(big.bytes, 1000);
    inTask([&] { dsyDownmapMaskVertices(mask, 3, &big); });
    EXPECT_EQ(mask->SegmentVertexCount(3), 51);
}

// Every standard mask's segments, through the transform at equal scales, fill the
// template inside the mask's box (regions to +-1,000,000 up to the template edge).
TEST_F(MaskDisplayTest, EveryStandardMaskFillsInsideItsBox)
{
    for (int32_t id = 1; id <= kStanMaskMaxIndex; ++id) {
        SCOPED_TRACE(id);
        const std::vector<DsyMaskBoundaryBlock> blocks = standardBlocks(id);
        takeIn(settings(standardMaskId(id), getStanMaskTimePerDiv(id)), blocks);
        float box[4];
        for (int f = 0; f < 4; ++f)
            rd_stan_mask_field(id, stanFieldXMin + f, &box[f]);
        int colLo = static_cast<int>(std::floor(column(box[0]))), colHi = static_cast<int>(std::ceil(column(box[1])));
        int rowLo = static_cast<int>(std::floor(row(box[3]))), rowHi = static_cast<int>(std::ceil(row(box[2])));
        const float* const* arrays = nullptr;
        rd_stan_mask_field(id, stanFieldSegments, &arrays);
        dsySimFillPlane(DSY_SIM_TMPL0, 0);
        fwtest::LogCapture log;
        for (int32_t s = 0; arrays[s] != nullptr && s < kStanMaskMaxSegments; ++s) {
            std::vector<uint32_t> words;
            for (int32_t k = 0; k < static_cast<int32_t>(arrays[s][0]); ++k) {
                const float x = arrays[s][2 + 2 * k], y = arrays[s][3 + 2 * k];
                if (y >= 1e6f)
                    rowLo = 0;
                if (y <= -1e6f)
                    rowHi = 399;
                const double c = std::clamp(std::round(column(x)), -32768.0, 32767.0);
                const double r = std::clamp(std::round(399.0 - row(y)), -32768.0, 32767.0);
                words.push_back(dsyTmplVertex(static_cast<int32_t>(c), static_cast<int32_t>(r)));
            }
            int32_t result = 0;
            inTask([&] { result = templatePolygonFill(DSY_TMPL0, static_cast<int32_t>(words.size()), words.data()); });
            EXPECT_EQ(result, 1) << "segment " << s + 1;
        }
        EXPECT_EQ(log.count("templatePolygonFill"), 0);
        const std::vector<UINT8> pixels = dsySimPlanePixels(DSY_SIM_TMPL0);
        int lit = 0, outside = 0;
        for (int pr = 0; pr < 406; ++pr)
            for (int c = 0; c < 500; ++c)
                if (pixels[static_cast<size_t>(pr) * 500 + static_cast<size_t>(c)] != 0) {
                    ++lit;
                    const int r = pr - 6;   // rows from the top of the graticule
                    if (c < colLo - 1 || c > colHi + 1 || r < rowLo - 1 || r > rowHi + 1)
                        ++outside;
                }
        EXPECT_GT(lit, 0);
        EXPECT_EQ(outside, 0);
    }
}
