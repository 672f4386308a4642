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
#include <random>
#include <vector>

#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_mask_hits.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_tmpl_fill.h"
#include "display/driver/dsy_trace_setup.h"
#include "display/driver/tests/driver_board.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_tx.h"
#include "display/markers/dsy_markers.h"
#include "display/planes/dsy_planes.h"
#include "display/records/dsy_zoom_records.h"
#include "display/traces/dsy_draw.h"
#include "display/traces/dsy_trace_pipeline.h"
#include "mapper/up_data/up_data_sender.h"
#include "masks/dsy_mask_count.h"
#include "masks/mask_segments.h"
#include "masks/standard_masks.h"
#include "masks/tests/user_mask_blocks.h"
#include "platform/tests/run_in_task.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_record_types.h"
#include "mask_scales_view.h"

namespace {

constexpr uint32_t ON = 0x00268004u, OFF = 0x00264004u;
constexpr uint32_t MASKuser = 0x00828084u, MASKOC1 = 0x007FC084u;
constexpr uint32_t Pos = 0x00CE0004u, Neg = 0x00CDC004u;
constexpr uint32_t DBMStrue = 0x008B4004u, DBMSfalse = 0x008B0004u;
constexpr uint32_t WFMch1 = 0x00448004u;

using masktest::blockOf;
using masktest::putBE;
using Vertices = std::vector<std::pair<float, float>>;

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
            const DsyMaskBoundaryBlock empty = blockOf(Vertices{});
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
    EXPECT_FALSE(dsyWiggleMask(nullptr, 1, 1));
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
    // The main time base changes, the selection stays: the mask keeps 1 us/div and
    // the change redraws it.
    d.actHorzScale = 2e-6;
    inTask([&] { dsyDownmapMaskParameters(mask, &d); });
    EXPECT_EQ(mask->HorzScaleInEffect(), 1e-6);
    EXPECT_TRUE(mask->RedrawRequested());
    inTask([&] { dsyDrawRequestedMask(mask); });
    ASSERT_FALSE(mask->RedrawRequested());
    // Another setting changes while the main time base stays different: no redraw.
    d.highlightHits = ON;
    inTask([&] { dsyDownmapMaskParameters(mask, &d); });
    EXPECT_FALSE(mask->RedrawRequested());
    d.actHorzScale = 5e-6;
    inTask([&] { dsyDownmapMaskParameters(mask, &d); });
    EXPECT_TRUE(mask->RedrawRequested());
    EXPECT_EQ(mask->HorzScaleInEffect(), 1e-6);
    // A standard mask follows the main time base.
    DsyMaskDefine s = settings(MASKOC1, 1e-6);
    s.actHorzScale = 2e-6;
    inTask([&] { dsyDownmapMaskParameters(mask, &s); });
    EXPECT_EQ(mask->HorzScaleInEffect(), 2e-6);
}

// A standard mask copied into the user mask under a delayed time base lands on
// the columns and rows the standard was drawn at (the user mask shown at the
// delayed reference), as the same copy without the delay does.
TEST_F(MaskDisplayTest, AStandardCopiedUnderADelayStaysWhereItWasDrawn)
{
    using namespace masktest;
    const double tdiv = 1e-6;
    ScalesView view;
    ScalesView::Installed installed(view);
    view.put(maskCount_source, masktest::WFMch1);
    view.put(signalPathMgr_gain, 1.0);
    view.put(horzCmdr_mainTDiv, tdiv);
    view.put(tposMgr_mainDelayMode, kOn);
    view.put(tposMgr_mainDelayHRef, 30.0);
    view.put(tposMgr_mainHRef, 70.0);
    view.put(horzCmdr_mainDTPos, 5e-6);

    const std::vector<DsyMaskBoundaryBlock> standard = standardBlocks(1);
    takeIn(settings(MASKOC1, tdiv), standard);
    std::vector<std::pair<double, double>> drawn;   // column, row of each finite vertex
    std::vector<std::pair<float, float>> normalized;
    const float* const* arrays = nullptr;
    rd_stan_mask_field(1, stanFieldSegments, &arrays);
    std::vector<std::vector<uint8_t>> bytes(kMaskSegments, std::vector<uint8_t>(kMaskSegmentBytes));
    dbmsBlock blocks[kMaskSegments];
    for (int s = 0; s < kMaskSegments; ++s) {
        blocks[s] = {4, bytes[s].data()};
        setMaskSegmentCount(blocks[s], 0);
    }
    for (int32_t s = 0; s < kStanMaskMaxSegments && arrays[s] != nullptr; ++s) {
        loadStandardSegment(arrays[s], blocks[s]);
        for (int32_t k = 0; k < static_cast<int32_t>(arrays[s][0]); ++k) {
            const float x = arrays[s][2 + 2 * k], y = arrays[s][3 + 2 * k];
            if (std::fabs(x) < 1e6f && std::fabs(y) < 1e6f) {
                normalized.emplace_back(x, y);
                drawn.emplace_back(column(x), row(y));
            }
        }
    }
    ASSERT_GE(normalized.size(), 6u);

    ASSERT_TRUE(initMaskXforms(blocks, 1.0, tdiv));
    DsyMaskDefine d = settings(MASKuser, tdiv);
    d.preHorzPosition = 0.3f;
    d.preVertScale = 1.0f;
    std::vector<std::pair<float, float>> user;
    for (const auto& v : normalized)
        user.emplace_back(static_cast<float>(convertNXToTime(v.first)), static_cast<float>(convertNYToVolts(v.second)));
    takeIn(d, {blockOf(user)});
    // The user transform puts the centre time at column 250, the standard one
    // its centre at 249: one column apart at any delay.
    for (size_t i = 0; i < user.size(); ++i) {
        EXPECT_NEAR(column(user[i].first) - 1.0, drawn[i].first, 1e-3) << i;
        EXPECT_NEAR(row(user[i].second), drawn[i].second, 0.01) << i;
    }
    // The same copy without the delay: the same times.
    view.put(tposMgr_mainDelayMode, kOff);
    view.put(tposMgr_mainHRef, 30.0);
    ASSERT_TRUE(initMaskXforms(blocks, 1.0, tdiv));
    for (size_t i = 0; i < user.size(); ++i)
        EXPECT_EQ(static_cast<float>(convertNXToTime(normalized[i].first)), user[i].first) << i;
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

TEST_F(MaskDisplayTest, SwitchingTheDisplayOffTakesTheTemplatesOutOfTheFrames)
{
    DsyMaskDefine d = settings(MASKOC1, getStanMaskTimePerDiv(1));
    dsyVAInTemplate = 0;
    takeIn(d, standardBlocks(1));
    EXPECT_NE(sDisplayTempl0, 0);
    EXPECT_EQ(dsyVAInTemplate, 1);   // the drawn template changed
    dsyVAInTemplate = 0;
    dsyRegWrite(DSY_DSCpySel, 0);
    d.displayMask = OFF;
    inTask([&] { dsyDownmapMaskParameters(mask, &d); });
    EXPECT_EQ(sDisplayTempl0, 0);
    EXPECT_EQ(sDisplayTempl1, 0);
    EXPECT_EQ(dsyVAInTemplate, 1);
    EXPECT_EQ(dsyRegRead(DSY_DSCpySel), 5u);   // no static plane copied along
    EXPECT_EQ(mask->DisplayState(), OFF);
    EXPECT_FALSE(mask->RedrawRequested());
    // Back on: redrawn into the template and shown again.
    d.displayMask = ON;
    inTask([&] {
        dsyDownmapMaskParameters(mask, &d);
        dsyDrawRequestedMask(mask);
    });
    EXPECT_NE(sDisplayTempl0, 0);
    ASSERT_TRUE(dsytest::eventually([] { return sem_count(semWfm) == 1; }));
}

TEST_F(MaskDisplayTest, HitsAreHighlightedOnlyWhileAskedForAndNotWhileEditing)
{
    ASSERT_NE(dsyMaskCountCreate(), nullptr);
    DsyMaskDefine d = settings(MASKOC1, getStanMaskTimePerDiv(1));
    takeIn(d, standardBlocks(1));
    inTask([&] { dsyDrawRequestedMask(mask); });
    ASSERT_EQ(dsyMaskCountHighlightHitsState(), 0);
    // Each row: the editor and highlight settings taken in, the highlighting after
    // them, and after the mask is drawn again (which tells the counter "new mask").
    struct Step {
        const char* what;
        uint32_t editing, highlight;
        uint8_t after, drawn;
    } steps[] = {
        {"highlight on", OFF, ON, 1, 1},
        {"editor opened", ON, ON, 0, 0},
        {"highlight off while editing", ON, OFF, 0, 0},
        {"highlight on while editing", ON, ON, 0, 0},
        {"editor closed", OFF, ON, 1, 1},
        {"highlight off", OFF, OFF, 0, 0},
        {"editor opened and closed without highlight", ON, OFF, 0, 0},
        {"closed without highlight", OFF, OFF, 0, 0},
    };
    for (const Step& step : steps) {
        d.editorWindowOpen = step.editing;
        d.highlightHits = step.highlight;
        inTask([&] { dsyDownmapMaskParameters(mask, &d); });
        EXPECT_EQ(dsyMaskCountHighlightHitsState(), step.after) << step.what;
        inTask([&] { mask->DrawMask(); });
        EXPECT_EQ(dsyMaskCountHighlightHitsState(), step.drawn) << step.what << ", drawn";
    }
    d.highlightHits = OFF;
    inTask([&] { dsyDownmapMaskParameters(mask, &d); });
}

TEST_F(MaskDisplayTest, AutofitSwitchedOnDrawsAStaticSourceAgain)
{
    constexpr uint32_t WFMref1 = 0x004A0004u, WFMmath2 = 0x00488004u;
    struct Case {
        uint32_t source;
        int slot;
        bool again;
    } cases[] = {{WFMref1, 8, true}, {WFMmath2, 5, true}, {WFMch1, 0, false}};
    for (const Case& c : cases) {
        DsyMaskDefine d = settings(MASKOC1, getStanMaskTimePerDiv(1));
        d.source = c.source;
        inTask([&] { dsyDownmapMaskParameters(mask, &d); });
        theDsyWfmStateCache.acqCount[c.slot] = 7;
        dsyStaticWfmsReqd = 0;
        d.autoFitMode = ON;
        inTask([&] { dsyDownmapMaskParameters(mask, &d); });
        EXPECT_TRUE(dsyInitializeAutofit(mask)) << c.slot;
        EXPECT_EQ(theDsyWfmStateCache.acqCount[c.slot] == 0, c.again) << c.slot;
        EXPECT_EQ(dsyStaticWfmsReqd != 0, c.again) << c.slot;
        theDsyWfmStateCache.acqCount[c.slot] = 0;
        dsyStaticWfmsReqd = 0;
    }
}

TEST_F(MaskDisplayTest, ASegmentWithoutAreaCoversNoColumnsOfTheMaskBefore)
{
    const double tdiv = getStanMaskTimePerDiv(1);
    takeIn(settings(MASKOC1, tdiv), standardBlocks(1));
    const auto covered = [this](unsigned short s) {
        int n = 0;
        for (unsigned short c = 0; c < 500; ++c)
            n += dsyGetSegmentLine(mask, s, c)->top != -1 ? 1 : 0;
        return n;
    };
    ASSERT_GT(covered(1), 0);
    ASSERT_GT(covered(2), 0);
    // The next mask keeps segment 0, has a two-vertex segment 1 and no segment 2.
    std::vector<DsyMaskBoundaryBlock> next = standardBlocks(1);
    next[1] = blockOf({{-0.2f, 0.5f}, {0.2f, 0.5f}});
    next.pop_back();
    takeIn(settings(MASKOC1, tdiv), next);
    EXPECT_EQ(mask->SegmentCount(), 2);
    EXPECT_GT(covered(0), 0);
    EXPECT_EQ(covered(1), 0);
    EXPECT_EQ(covered(2), 0);
    ASSERT_TRUE(dsytest::eventually([] { return sem_count(semWfm) == 1; }));
}

TEST_F(MaskDisplayTest, DegenerateExtentsKeepThePreviousTransform)
{
    const auto linesDrawn = [this] {
        int n = 0;
        for (unsigned short s = 0; s < 16; ++s)
            for (unsigned short c = 0; c < 500; ++c)
                n += dsyGetSegmentLine(mask, s, c)->top != -1 ? 1 : 0;
        return n;
    };
    const std::vector<std::vector<DsyMaskBoundaryBlock>> degenerate = {
        {blockOf({{-1e6f, 1e6f}, {1e6f, 1e6f}, {1e6f, -1e6f}})},   // only beyond the edges
        {blockOf({{0.1f, 0.0f}, {0.1f, 1.0f}, {0.1f, 0.5f}})},      // zero width
        {blockOf({{0.0f, 0.5f}, {0.5f, 0.5f}, {1.0f, 0.5f}})},      // zero height
    };
    for (size_t k = 0; k < degenerate.size(); ++k) {
        takeIn(settings(MASKOC1, getStanMaskTimePerDiv(1)), standardBlocks(1));
        const MaskDisplay::Transform before = mask->Xform();
        ASSERT_GT(linesDrawn(), 0);
        ASSERT_NE(sDisplayTempl0, 0);
        takeIn(settings(MASKOC1, getStanMaskTimePerDiv(1)), degenerate[k]);
        EXPECT_EQ(mask->Xform().xScale, before.xScale) << k;
        EXPECT_EQ(mask->Xform().xOffset, before.xOffset) << k;
        EXPECT_EQ(mask->Xform().yScale, before.yScale) << k;
        EXPECT_EQ(mask->Xform().yOffset, before.yOffset) << k;
        // Nothing of the old mask stays drawn or tested under the new one.
        EXPECT_EQ(linesDrawn(), 0) << k;
        EXPECT_EQ(sDisplayTempl0, 0) << k;
        EXPECT_EQ(sDisplayTempl1, 0) << k;
        EXPECT_FALSE(dsyWiggleMask(mask, 1, 0)) << k;
    }
    ASSERT_TRUE(dsytest::eventually([] { return sem_count(semWfm) == 1; }));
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

// ---- Fill, margins, drawing and the vertex marker ----

namespace {

using Polygon = std::vector<std::pair<float, float>>;

// A user mask on 1 s/div and 1 V/div: x 0..10 s over the columns (50 a second),
// y +-4 V over the rows (row 199 at 0 V, 50 a volt).
DsyMaskDefine userSettings()
{
    DsyMaskDefine d = settings(MASKuser, 1.0);
    d.preVertScale = 1.0f;
    return d;
}

Polygon rectangle(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};   // from the lower left, clockwise
}

// Rows whose centres lie inside the polygon at the centre of each column (even-odd).
struct Span {
    int top = -1, last = -1;
};
std::vector<Span> scanConvert(const std::vector<pntStruct>& poly, const MaskDisplay::Transform& t, int bottom,
                              double shift = 0.0)
{
    std::vector<Span> spans(500);
    for (int c = 0; c < 500; ++c) {
        const double x = (c + shift - t.xOffset) / t.xScale;
        for (int r = 0; r < bottom; ++r) {
            const double y = (r - t.yOffset) / t.yScale;
            bool inside = false;
            for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
                const pntStruct& a = poly[i];
                const pntStruct& b = poly[j];
                if ((a.x > x) != (b.x > x) && y < a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x))
                    inside = !inside;
            }
            if (inside) {
                if (spans[c].top < 0)
                    spans[c].top = r;
                spans[c].last = r;
            }
        }
    }
    return spans;
}

// Every column where both have rows agrees within one row; where only one has
// rows it is the polygon's first or last column.
void expectFillMatchesScan(MaskDisplay* mask, int segment)
{
    const segInfoStruct* seg = dsyGetMaskSegment(mask, static_cast<unsigned short>(segment));
    std::vector<pntStruct> poly(seg->vertices, seg->vertices + seg->count);
    const std::vector<Span> want = scanConvert(poly, mask->Xform(), mask->BottomRow());
    const std::vector<Span> leftEdge = scanConvert(poly, mask->Xform(), mask->BottomRow(), -0.49);
    const std::vector<Span> rightEdge = scanConvert(poly, mask->Xform(), mask->BottomRow(), 0.49);
    int mismatchedEdges = 0;
    for (int c = 0; c < 500; ++c) {
        const segmentLine* l = dsyGetSegmentLine(mask, static_cast<unsigned short>(segment), static_cast<unsigned short>(c));
        const bool have = l->top != -1, expect = want[c].top >= 0;
        if (have && expect) {
            // Within two rows of what the scan finds across the column's width (an
            // edge steeper than a row a column moves by more within it; the fill
            // rounds its end rows and columns before it interpolates).
            int topLo = want[c].top, topHi = want[c].top, lastLo = want[c].last, lastHi = want[c].last;
            for (const std::vector<Span>* side : {&leftEdge, &rightEdge})
                if ((*side)[c].top >= 0) {
                    topLo = std::min(topLo, (*side)[c].top);
                    topHi = std::max(topHi, (*side)[c].top);
                    lastLo = std::min(lastLo, (*side)[c].last);
                    lastHi = std::max(lastHi, (*side)[c].last);
                }
            EXPECT_TRUE(l->top >= topLo - 2 && l->top <= topHi + 2)
                << "segment " << segment << " column " << c << " top " << l->top << " scan " << want[c].top;
            EXPECT_TRUE(l->bottom - 1 >= lastLo - 2 && l->bottom - 1 <= lastHi + 2)
                << "segment " << segment << " column " << c << " last " << l->bottom - 1 << " scan " << want[c].last;
        } else if (have != expect) {
            ++mismatchedEdges;
        }
    }
    EXPECT_LE(mismatchedEdges, 2) << "segment " << segment;
}

struct Sent {
    uint32_t id;
    float value;
};
std::vector<Sent> sentUp;
int sentEots = 0;

void recordUpData()
{
    if (UpMapperQueues[UPQ_IMMEDIATE] == nullptr) {
        UpMapperQueues[UPQ_IMMEDIATE] = new MapperUpDataSender();
        UpMapperQueues[UPQ_IMMEDIATE]->registerEndOfTransmission([](MapperUpDataReceiver*) { ++sentEots; });
        UpMapperQueues[UPQ_IMMEDIATE]->registerReceiveData(
            [](MapperUpDataReceiver*, int32_t id, int32_t, int32_t size, const void* data) {
                float v = 0;
                if (size == 4)
                    std::memcpy(&v, data, 4);
                sentUp.push_back({static_cast<uint32_t>(id), v});
            });
    }
    sentUp.clear();
    sentEots = 0;
}

// Keeps every margin percentage the search tries.
class TriedMargins : public MaskDisplay {
public:
    bool CalculateMargins() override
    {
        tried.push_back(MarginPercent());
        return MaskDisplay::CalculateMargins();
    }
    std::vector<float> tried;
};

constexpr uint32_t kMarginPercentageId = 0x017E405C;

}  // namespace

TEST_F(MaskDisplayTest, StandardMasksFillLikeAnIndependentScanConversion)
{
    for (int32_t id : {1, 6, 23}) {
        SCOPED_TRACE(id);
        takeIn(settings(standardMaskId(id), getStanMaskTimePerDiv(id)), standardBlocks(id));
        for (int s = 0; s < mask->SegmentCount(); ++s)
            expectFillMatchesScan(mask, s);
    }
    // OC-1's upper region runs from x -0.5 (column -1) to 0.5 (499) and from the
    // screen top to y 1.2 (row 49): every column, rows 0 to 49 or 50.
    takeIn(settings(MASKOC1, getStanMaskTimePerDiv(1)), standardBlocks(1));
    for (unsigned short c : {0, 250, 499}) {
        const segmentLine* l = dsyGetSegmentLine(mask, 0, c);
        EXPECT_EQ(l->top, 0) << c;
        EXPECT_NEAR(l->bottom, 50, 1) << c;
    }
    const segmentLine* lower = dsyGetSegmentLine(mask, 2, 250);
    EXPECT_NEAR(lower->top, 349, 1);
    EXPECT_EQ(lower->bottom, 400);   // to -1,000,000: the screen's edge

    std::mt19937 random(198);
    std::uniform_real_distribution<float> xs(-1.0f, 11.0f), ys(-3.5f, 3.5f);
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<float> x(6);
        for (float& v : x)
            v = xs(random);
        std::sort(x.begin(), x.end());
        Polygon p;
        std::vector<float> lowY(x.size()), highY(x.size());
        for (size_t i = 0; i < x.size(); ++i) {
            const float a = ys(random), b = ys(random);
            lowY[i] = std::min(a, b) - 0.05f;
            highY[i] = std::max(a, b) + 0.05f;
        }
        p.emplace_back(x[0], lowY[0]);
        for (size_t i = 0; i < x.size(); ++i)
            p.emplace_back(x[i], highY[i]);
        for (size_t i = x.size() - 1; i > 0; --i)
            p.emplace_back(x[i], lowY[i]);
        takeIn(userSettings(), {blockOf(p)});
        expectFillMatchesScan(mask, 0);
    }
}

TEST_F(MaskDisplayTest, TrapezoidsFillTheirColumnsAndClipAtTheScreen)
{
    // One trapezoid: columns 100-200, rows of y 1 (149) to y -1 (249).
    takeIn(userSettings(), {blockOf(rectangle(2.0f, -1.0f, 4.0f, 1.0f))});
    EXPECT_EQ(trapCnt, 1);
    for (int c = 0; c < 500; ++c) {
        const segmentLine* l = dsyGetSegmentLine(mask, 0, static_cast<unsigned short>(c));
        if (c < 100 || c > 200) {
            EXPECT_EQ(l->top, -1) << c;
        } else {
            EXPECT_EQ(l->top, 149) << c;
            EXPECT_EQ(l->bottom, 250) << c;
        }
    }
    // To +-1,000,000 V: the whole height.
    takeIn(userSettings(), {blockOf(rectangle(2.0f, -1e6f, 4.0f, 1e6f))});
    EXPECT_EQ(dsyGetSegmentLine(mask, 0, 150)->top, 0);
    EXPECT_EQ(dsyGetSegmentLine(mask, 0, 150)->bottom, 400);
    // Wholly left or right of the screen: nothing; straddling column 0: from there.
    for (const Polygon& p : {rectangle(-5.0f, -1.0f, -1.0f, 1.0f), rectangle(10.5f, -1.0f, 14.0f, 1.0f)}) {
        takeIn(userSettings(), {blockOf(p)});
        for (int c = 0; c < 500; ++c)
            ASSERT_EQ(dsyGetSegmentLine(mask, 0, static_cast<unsigned short>(c))->top, -1) << c;
    }
    takeIn(userSettings(), {blockOf({{-2.0f, -1.0f}, {-2.0f, 1.0f}, {2.0f, 3.0f}, {2.0f, -1.0f}})});
    // The upper edge rises 2 V over 4 s: at column 0 (x 0) it is at 2 V, row 99.
    EXPECT_NEAR(dsyGetSegmentLine(mask, 0, 0)->top, 99, 1);
    EXPECT_EQ(dsyGetSegmentLine(mask, 0, 0)->bottom, 250);
    EXPECT_NEAR(dsyGetSegmentLine(mask, 0, 100)->top, 49, 1);
    EXPECT_EQ(dsyGetSegmentLine(mask, 0, 101)->top, -1);
    // Autofit's trial shift: 3 columns left, 5 rows up.
    bool wiggled = false;
    inTask([&] { wiggled = dsyWiggleMask(mask, 3, 5); });
    EXPECT_TRUE(wiggled);
    EXPECT_EQ(dsyGetSegmentLine(mask, 0, 97)->bottom, 245);
    EXPECT_EQ(dsyGetSegmentLine(mask, 0, 98)->top, -1);
    // A step down in the upper edge at x 4 (column 200): the vertical edge is a
    // one-column trapezoid whose full span the next one keeps.
    takeIn(userSettings(), {blockOf({{2.0f, -1.0f}, {2.0f, 2.0f}, {4.0f, 2.0f}, {4.0f, 1.0f}, {6.0f, 1.0f},
                                     {6.0f, -1.0f}})});
    EXPECT_EQ(dsyGetSegmentLine(mask, 0, 199)->top, 99);
    EXPECT_EQ(dsyGetSegmentLine(mask, 0, 200)->top, 99);
    EXPECT_EQ(dsyGetSegmentLine(mask, 0, 201)->top, 149);
    EXPECT_EQ(dsyGetSegmentLine(mask, 0, 200)->bottom, 250);
}

TEST_F(MaskDisplayTest, TheDrawnTemplateHoldsTheSegmentLines)
{
    takeIn(settings(MASKOC1, getStanMaskTimePerDiv(1)), standardBlocks(1));
    EXPECT_EQ(sDisplayTempl0, 1);
    EXPECT_EQ(sDisplayTempl1, 0);
    const std::vector<UINT8> pixels = dsySimPlanePixels(DSY_SIM_TMPL0);
    // A segment row lies one plane row lower, where the trace engine draws its
    // level (0 V of row 199 on the centre line, plane row 200): a column lights
    // plane rows top + 1 to bottom (none above segment row 5, out of the
    // template's reach).
    for (unsigned short c : {0, 120, 250, 499})
        for (int r = 0; r < 406; ++r) {
            bool covered = false;
            for (unsigned short s = 0; s < 3; ++s) {
                const segmentLine* l = dsyGetSegmentLine(mask, s, c);
                covered |= l->top != -1 && r > std::max<int>(l->top, 5) && r <= l->bottom;
            }
            EXPECT_EQ(pixels[static_cast<size_t>(r) * 500u + c] != 0, covered) << "column " << c << " row " << r;
        }
    // Between the upper region and the centre polygon the eye stays open.
    const int upperEnd = dsyGetSegmentLine(mask, 0, 249)->bottom, centreTop = dsyGetSegmentLine(mask, 1, 249)->top;
    ASSERT_GT(centreTop, upperEnd + 2);
    EXPECT_EQ(pixels[static_cast<unsigned>(upperEnd + centreTop) / 2u * 500u + 249u], 0);
    EXPECT_EQ(pixels[static_cast<unsigned>(upperEnd + 1) * 500u + 249u], 0);
    // The segment selected for editing goes to the other template.
    DsyMaskDefine d = settings(MASKOC1, getStanMaskTimePerDiv(1));
    d.editorWindowOpen = ON;
    d.selectedSegment = 2;
    inTask([&] {
        dsyDownmapMaskParameters(mask, &d);
        dsyDrawRequestedMask(mask);
    });
    EXPECT_EQ(sDisplayTempl0, 1);
    EXPECT_EQ(sDisplayTempl1, 1);
    const segmentLine* eye = dsyGetSegmentLine(mask, 1, 249);
    ASSERT_NE(eye->top, -1);
    EXPECT_NE(dsySimPlanePixels(DSY_SIM_TMPL1)[(eye->top + 1u) * 500u + 249u], 0);
    EXPECT_EQ(dsySimPlanePixels(DSY_SIM_TMPL0)[(eye->top + 1u) * 500u + 249u], 0);
}

TEST_F(MaskDisplayTest, PulseMarginsMoveBothRegionsTowardsEachOther)
{
    const std::vector<DsyMaskBoundaryBlock> blocks = {blockOf(rectangle(0.0f, 2.0f, 10.0f, 3.0f)),
                                                      blockOf(rectangle(0.0f, -3.0f, 10.0f, -2.0f))};
    takeIn(userSettings(), blocks);
    const segmentLine upper = *dsyGetSegmentLine(mask, 0, 250), lower = *dsyGetSegmentLine(mask, 1, 250);
    DsyMaskDefine d = userSettings();
    d.marginMode = ON;
    d.marginPercentage = 10.0f;
    takeIn(d, blocks);
    // 10 % of 400 rows.
    EXPECT_EQ(dsyGetSegmentLine(mask, 0, 250)->top, upper.top + 40);
    EXPECT_EQ(dsyGetSegmentLine(mask, 0, 250)->bottom, upper.bottom + 40);
    EXPECT_EQ(dsyGetSegmentLine(mask, 1, 250)->top, lower.top - 40);
    EXPECT_EQ(dsyGetSegmentLine(mask, 1, 250)->bottom, lower.bottom - 40);
    // The received vertices never move.
    EXPECT_FLOAT_EQ(static_cast<float>(mask->ReceivedVertices(0)[0].y), 2.0f);
}

TEST_F(MaskDisplayTest, ANegativeMarginThatCollapsesTheEyeIsSearchedInTenths)
{
    recordUpData();
    DeleteMaskDisplay(mask);
    auto* tried = new TriedMargins;
    mask = tried;
    // The eye's upper and lower vertices are 0.4505 V from its centre and its
    // neighbours 2 V beyond them: -45.0 % fits, -45.1 % collapses it.
    const std::vector<DsyMaskBoundaryBlock> eye = {
        blockOf(rectangle(0.0f, 2.4505f, 10.0f, 3.0f)),
        blockOf({{2.0f, 0.0f}, {5.0f, 0.4505f}, {8.0f, 0.0f}, {5.0f, -0.4505f}}),
        blockOf(rectangle(0.0f, -3.0f, 10.0f, -2.4505f))};
    DsyMaskDefine d = userSettings();
    d.marginMode = ON;
    d.marginPercentage = -60.0f;
    takeIn(d, eye);
    const std::vector<float> want = {-60.0f, -30.0f, -45.0f, -52.5f, -48.7f, -46.8f,
                                     -45.9f, -45.4f, -45.2f, -45.1f, -45.0f};
    ASSERT_EQ(tried->tried.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_FLOAT_EQ(tried->tried[i], want[i]) << i;
    ASSERT_EQ(sentUp.size(), 1u);
    EXPECT_EQ(sentUp[0].id, kMarginPercentageId);
    EXPECT_FLOAT_EQ(sentUp[0].value, -45.0f);
    EXPECT_EQ(sentEots, 1);
    EXPECT_FLOAT_EQ(mask->LastGoodMargin(), -45.0f);
    EXPECT_NE(dsyGetSegmentLine(mask, 1, 250)->top, -1);

    // A region almost 1,000,000 V up: not even -0.1 % fits.
    const std::vector<DsyMaskBoundaryBlock> far = {blockOf(rectangle(0.0f, 999000.0f, 10.0f, 999999.0f)), eye[1],
                                                   eye[2]};
    d.marginMode = OFF;
    takeIn(d, far);
    for (const auto& [percent, expected] :
         std::vector<std::pair<float, std::vector<float>>>{{-5.0f, {-5.0f, -2.5f, -1.3f, -0.7f, -0.4f, -0.2f, -0.1f}},
                                                           {-0.1f, {-0.1f, -0.1f}}}) {
        SCOPED_TRACE(percent);
        d.marginMode = ON;
        d.marginPercentage = percent;
        tried->tried.clear();
        recordUpData();
        bool found = true;
        inTask([&] {
            dsyDownmapMaskParameters(mask, &d);
            found = mask->findGoodMargin();
        });
        EXPECT_FALSE(found);
        ASSERT_EQ(tried->tried.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_FLOAT_EQ(tried->tried[i], expected[i]) << i;
        EXPECT_FLOAT_EQ(mask->MarginPercent(), percent);
        EXPECT_TRUE(sentUp.empty());
    }
    // Drawn that way as a new mask: the lines stay, the database goes back to 0.
    const segmentLine kept = *dsyGetSegmentLine(mask, 1, 250);
    recordUpData();
    takeIn(d, far);
    ASSERT_EQ(sentUp.size(), 1u);
    EXPECT_FLOAT_EQ(sentUp[0].value, 0.0f);
    EXPECT_EQ(dsyGetSegmentLine(mask, 1, 250)->top, kept.top);
    EXPECT_EQ(mask->BlocksReceived(), 0);
}

TEST_F(MaskDisplayTest, TheSelectedVertexIsMarkedOnlyWhileEditingAValidVertex)
{
    DsyMaskDefine d = userSettings();
    d.editorWindowOpen = ON;
    d.selectedSegment = 1;
    d.selectedVertex = 3;   // (4 s, 1 V): column 200, row 149 + 1
    takeIn(d, {blockOf(rectangle(2.0f, -1.0f, 4.0f, 1.0f))});
    inTask([&] { dsyDrawMaskSelectedVertex(mask); });
    ASSERT_TRUE(mask->VertexMarker().Shown());
    EXPECT_EQ(mask->VertexMarker().Glyph().g.x, 200);
    EXPECT_EQ(mask->VertexMarker().Glyph().g.y, 150);
    EXPECT_EQ(mask->VertexMarker().Glyph().g.usType, DSY_GL_BLT_SIMPLE);
    EXPECT_EQ(mask->VertexMarker().Glyph().g.clip, &DsySglGrClipRect);
    // Beyond the segment's vertices: no marker.
    d.selectedVertex = 5;
    inTask([&] {
        dsyDownmapMaskParameters(mask, &d);
        dsyDrawMaskSelectedVertex(mask);
    });
    EXPECT_FALSE(mask->VertexMarker().Shown());
    // Split graticule: the upper graticule's clip.
    d.selectedVertex = 3;
    dsyTxSetGratForZoom(true, 50);
    inTask([&] {
        dsyDownmapMaskParameters(mask, &d);
        mask->RequestMaskRedraw();
        dsyDrawRequestedMask(mask);
        dsyDrawMaskSelectedVertex(mask);
    });
    ASSERT_TRUE(mask->VertexMarker().Shown());
    EXPECT_EQ(mask->VertexMarker().Glyph().g.clip, &DsyDualGrUpClipRect);
    EXPECT_LE(mask->VertexMarker().Glyph().g.y, 200);
    // Editing switched off takes it away and draws none.
    d.editorWindowOpen = OFF;
    inTask([&] {
        dsyDownmapMaskParameters(mask, &d);
        EXPECT_FALSE(mask->VertexMarker().Shown());
        dsyDrawMaskSelectedVertex(mask);
    });
    EXPECT_FALSE(mask->VertexMarker().Shown());
}
