// The display side of the mask on the simulated display controller: a user mask
// taken in through the syncs and drawn into the template, flat traces of channel 1
// (or a reference) applied through the trace pipeline as the display executor
// does, the moves autofit publishes checked against where the trace sits in the
// mask's rows, then the moved trace applied again; the autoset status, the hit
// highlights, the hardware gate of the count, the deferred reference move and the
// hit colour after a palette change.
#include "masks/dsy_mask_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_mask_hits.h"
#include "display/driver/dsy_palette.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_wait_hw.h"
#include "display/driver/tests/driver_board.h"
#include "display/dsy_acq_reset.h"
#include "display/dsy_draw.h"
#include "display/dsy_palette_sync.h"
#include "display/dsy_planes.h"
#include "display/dsy_sync.h"
#include "display/dsy_trace_pipeline.h"
#include "display/dsy_trace_sup.h"
#include "display/records/dsy_autoset_record.h"
#include "display/records/dsy_items.h"
#include "display/traces/tests/trace_wfm_fixture.h"
#include "dsy_sim.h"
#include "mapper/horiz_map_layer.h"
#include "masks/dsy_mask_count.h"
#include "masks/mask_autoset_flags.h"
#include "masks/mask_display.h"
#include "masks/mask_pass_fail.h"
#include "masks/tests/up_batch_recorder.h"
#include "masks/tests/user_mask_blocks.h"
#include "platform/tasks/tests/run_in_task.h"
#include "taskLib.h"

namespace {

using masktest::Batch;
using masktest::blockOf;
using masktest::Box;
using masktest::Recorder;
using masktest::Sent;
using tracetest::makeWaveform;
using tracetest::Waveform;

constexpr uint32_t ON = 0x00268004u, OFF = 0x00264004u;
constexpr uint32_t MASKpolarityPositive = 0x00CE0004u, MASKpolarityNegative = 0x00CDC004u;
constexpr uint32_t WFMch1 = 0x00448004u, WFMch2 = 0x0044C004u, WFMref1 = 0x004A0004u;
constexpr uint32_t AUTOSETrtlStart = 0x00BA8004u, AUTOSETrtlUndo = 0x01594004u;
constexpr int32_t signalPathMgr_position = 0x0055805C, refMgr_vertPosition = 0x00B20060,
                  tposMgr_mainHRef = 0x00D141E0, autosetMgr_autosetInProgress = 0x009001F0;
constexpr uint32_t kNormalPaletteSelection = 0x00560004;

bool inTask(std::function<void()> fn) { return fwtest::runInTask(std::move(fn), 20000); }

float asFloat(int64_t bits)
{
    const auto b = static_cast<uint32_t>(bits);
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}
double asDouble(int64_t bits)
{
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// The sends of all batches of a parameter.
std::vector<Sent> sendsOf(const std::vector<Batch>& batches, int32_t id)
{
    std::vector<Sent> out;
    for (const Batch& b : batches)
        for (const Sent& s : b)
            if (s.id == id)
                out.push_back(s);
    return out;
}

int hitMarks()
{
    int n = 0;
    for (UINT8 p : dsySimPlanePixels(DSY_SIM_TEXT1))
        n += (p & 2) != 0;
    return n;
}

// A flat trace at `volts` on a 1 V/div channel: row 200 - 50 * volts of the screen.
void flat(const Waveform& w, double volts, uint32_t n = 500)
{
    for (uint32_t k = 0; k < n; ++k)
        w.samples<int16_t>()[k] = static_cast<int16_t>(std::lround(volts * 6400.0));
}

// The box of the user mask in rows, 50 a volt: row 199 - 50 * volts at positive
// polarity, mirrored about the centre (row 201 + 50 * volts) at negative.
constexpr Box kBox{0.0f, 1.0f, 10.0f, 3.0f};

class MaskSupport : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(dsytest::startDriverOnBoard()); }

    void SetUp() override
    {
        ASSERT_TRUE(dsytest::eventually([] { return sem_count(semWfm) == 1 && sem_count(semBlit) == 1; }));
        Recorder::install();
        tracetest::resetSettings();
        for (int t = 0; t < 12; ++t)
            dsySetTraceOn(t, false);
        dsyWithinLiveFrame = 0;
        dsyAcqResetOccurred = 0;
        dsySkidIsOver = 1;
        ASSERT_TRUE(inTask([] { dsyTraceInit(); }));
        dsyExecGM()->persistence = dsyenum::OFF;
        dsyExecGM()->paletteInUse = kNormalPaletteSelection;
        dsyMaskCountCreate();
        maskLastMoveTime = 0;
        dsyHitTraceParams = {};
        dsyOneAutofitRequired = 0;
        dsyNeedTemplHitReset = 0;
        rtl_meta_inProgress = OFF;
        define = masktest::userSettings(ON);
        define.autoFitMode = ON;
        define.autoFitHorz = 0.0f;
        define.autoFitVert = 20.0f;   // 10 rows
        takeIn(kBox);
        // The pipeline's first frame of a trace applies nothing: a frame of each
        // trace the tests use, away from the mask.
        for (int32_t slot : {1, 9}) {
            Waveform w = makeWaveform(slot, 500);
            if (slot == 9)
                wfmMakeWfmSetStatic(w.get());
            apply(w);
            dsySetTraceOn(slot - 1, false);
        }
        Recorder::forget();
    }
    void TearDown() override
    {
        dsyMaskCountReset();
        Recorder::uninstall();
    }

    // The mask through the display's syncs, then drawn.
    void takeIn(const Box& box)
    {
        ASSERT_TRUE(inTask([&] {
            dsySyncMaskParams(DSY_MASK_DEFINE_ITEM, &define);
            for (int s = 0; s < 16; ++s) {
                DsyMaskBoundaryBlock b = s == 0 ? blockOf(box) : blockOf(std::vector<std::pair<float, float>>{});
                dsySyncMaskVertices(DSY_MASK_BND_BLK_FIRST_ITEM + s, &b);
            }
            dsyDrawRequestedMask(ptrMask);
        }));
        ASSERT_NE(ptrMask, nullptr);
    }
    void settings()
    {
        ASSERT_TRUE(inTask([&] {
            dsySyncMaskParams(DSY_MASK_DEFINE_ITEM, &define);
            dsyDrawRequestedMask(ptrMask);
        }));
    }

    // One new acquisition of the set drawn as the display executor does.
    void apply(const Waveform& w)
    {
        WfmFacade* f = w.get();
        const int32_t trace = wfmGetSlotID(f) - 1;
        dsySetTraceOn(trace, true);
        dsyWfmSetTable[dsyTraceIndexOf(f)] = f;
        wfmSetAcquisitionCounter(f, ++acquisitions);
        ASSERT_TRUE(inTask([&] {
            vtiCycles = vtiCycles + 1;
            dsyProcessWfmSet(1, &f);
            dsyLiveFrameEndHook();
            dsyWaitForHW();
        }));
        ASSERT_TRUE(dsytest::eventually([] { return (dsySimRegister(0x3B) & 0x04) == 0; }));
    }

    // The channel positions (divisions) the applications published.
    std::vector<float> positions()
    {
        std::vector<float> out;
        for (const Sent& s : sendsOf(Recorder::drain(), signalPathMgr_position)) {
            EXPECT_EQ(s.elem, 0);
            out.push_back(asFloat(s.value));
        }
        return out;
    }

    DsyMaskDefine define{};
    uint64_t acquisitions = 1;
};

// A trace k rows into the box from its outer edge is moved k rows (give or take
// the edge's own row) out of it, the other way at negative polarity, where the box
// is mirrored about the centre.
TEST_F(MaskSupport, AutofitMovesATraceOutOfTheMaskByTheRowsItIsIn)
{
    struct Case {
        uint32_t polarity;
        double edge;     // volts of the box edge the trace is nearest
        double inward;   // +1: into the box is up in volts
    } cases[] = {
        {MASKpolarityPositive, 1.0, +1.0},    // rows 49 to 149: the trace leaves downwards
        {MASKpolarityNegative, -1.0, -1.0},   // rows 251 to 351: it leaves upwards
    };
    define.autoFitVert = 40.0f;   // 20 rows
    for (const Case& c : cases) {
        SCOPED_TRACE(c.polarity == MASKpolarityPositive ? "positive" : "negative");
        define.invertMask = c.polarity;
        settings();
        float moved[2] = {};
        const int ks[2] = {10, 15};
        for (int i = 0; i < 2; ++i) {
            Waveform ch1 = makeWaveform(1, 500);
            flat(ch1, c.edge + c.inward * ks[i] / 50.0);
            maskLastMoveTime = 0;
            apply(ch1);
            const std::vector<float> p = positions();
            ASSERT_EQ(p.size(), 1u) << "k " << ks[i];
            moved[i] = p[0];
            EXPECT_NE(maskLastMoveTime.load(), 0u) << "a move opens the 3 s window";
            EXPECT_EQ(usTmpl0HitDetected, 0) << "the best shift leaves no hits";
            // Out of the box is down (a lower position) at positive polarity, up at
            // negative.
            EXPECT_LT(moved[i] * c.inward, 0.0f);
            EXPECT_NEAR(std::fabs(moved[i]) * 50.0, ks[i], 1.0 + 1e-4) << "k " << ks[i];
        }
        EXPECT_NEAR(moved[1] - moved[0], -c.inward * 5 / 50.0, 1e-6) << "five rows deeper, five rows more";
    }
}

// dsyAutofitTrace straight on a trace setup: the cases without a search or a move.
TEST_F(MaskSupport, AutofitWithoutRangesOrHitsMovesNothingAndAReferenceMovesOnlyVertically)
{
    DsyTraceSetup setup{};
    setup.wfmDataType = WFMDATA_VECTOR;
    struct Case {
        const char* what;
        int32_t slot;
        double volts;
        float horz, vert;
        bool moves;
    } cases[] = {
        {"ranges 0", 1, 1.1, 0.0f, 0.0f, false},
        {"already fits", 1, 0.0, 100.0f, 20.0f, false},
        {"reference, horizontal only", 9, 1.1, 100.0f, 0.0f, false},
        {"reference", 9, 1.1, 100.0f, 20.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        define.autoFitHorz = c.horz;
        define.autoFitVert = c.vert;
        settings();
        Waveform w = makeWaveform(c.slot, 500);
        flat(w, c.volts);
        setup.usTraceID = static_cast<uint16_t>(c.slot - 1);
        maskLastMoveTime = 0;
        dsyNeedTemplHitReset = 0;
        Recorder::forget();
        int16_t h = 0;
        double v = 0.0;
        ASSERT_TRUE(inTask([&] {
            DsyTxEntry entry = dsyTxGetEntry(setup.usTraceID, 0);
            dsyAutofitTrace(w.get(), &setup, &entry, &h, &v);
        }));
        const std::vector<Batch> sent = Recorder::drain();
        EXPECT_EQ(h, 0) << "never a horizontal shift here";
        EXPECT_TRUE(sendsOf(sent, tposMgr_mainHRef).empty());
        EXPECT_EQ(!sent.empty(), c.moves);
        EXPECT_EQ(maskLastMoveTime.load() != 0, c.moves) << "a time tag only with a move";
        EXPECT_EQ(dsyNeedTemplHitReset != 0, c.horz > 0.0f || c.vert > 0.0f) << "a search re-arms the detection";
        if (c.moves) {
            const std::vector<Sent> ref = sendsOf(sent, refMgr_vertPosition);
            ASSERT_EQ(ref.size(), 1u);
            EXPECT_EQ(ref[0].elem, 0);
            EXPECT_LT(asDouble(ref[0].value), 0.0) << "down, out of the box";
            EXPECT_NEAR(v, asDouble(ref[0].value), 1e-12);
        }
    }
}

// Half the trace can leave the box within reach, half cannot: the move still
// happens and the acquisition still touches the mask.
TEST_F(MaskSupport, ABestShiftWithHitsMovesAndStillTouches)
{
    Waveform ch1 = makeWaveform(1, 500);
    flat(ch1, 2.0);
    for (uint32_t k = 0; k < 250; ++k)
        ch1.samples<int16_t>()[k] = static_cast<int16_t>(std::lround((1.0 + 3 / 50.0) * 6400.0));
    DsyTraceSetup setup{};
    setup.wfmDataType = WFMDATA_VECTOR;
    int16_t h = 0;
    double v = 0.0;
    usTmpl0HitDetected = 1;
    ASSERT_TRUE(inTask([&] {
        DsyTxEntry entry = dsyTxGetEntry(0, 0);
        dsyAutofitTrace(ch1.get(), &setup, &entry, &h, &v);
    }));
    EXPECT_EQ(positions().size(), 1u);
    EXPECT_LT(v, 0.0);
    EXPECT_EQ(usTmpl0HitDetected, 1);
}

// A trace inside a narrow box only in its last ten columns before the box's right
// edge: the mask shifted left clears it, and the waveform moves right by that many
// columns through the horizontal reference (a fifth of a percent a column).
TEST_F(MaskSupport, AHorizontalFitMovesTheHorizontalReference)
{
    define.autoFitHorz = 100.0f;   // 50 columns
    define.autoFitVert = 0.0f;
    takeIn(Box{4.0f, 1.0f, 6.0f, 3.0f});   // columns 200 to 300
    Waveform ch1 = makeWaveform(1, 500);
    flat(ch1, 0.0);
    for (uint32_t k = 290; k < 300; ++k)
        ch1.samples<int16_t>()[k] = static_cast<int16_t>(2.0 * 6400);
    DsyTraceSetup setup{};
    setup.wfmDataType = WFMDATA_VECTOR;
    int16_t h = 0;
    double v = 0.0;
    ASSERT_TRUE(inTask([&] {
        DsyTxEntry entry = dsyTxGetEntry(0, 0);
        dsyAutofitTrace(ch1.get(), &setup, &entry, &h, &v);
    }));
    const std::vector<Batch> sent = Recorder::drain();
    EXPECT_TRUE(sendsOf(sent, signalPathMgr_position).empty()) << "no vertical range, no vertical move";
    const std::vector<Sent> ref = sendsOf(sent, tposMgr_mainHRef);
    ASSERT_EQ(ref.size(), 1u);
    EXPECT_NEAR(h, 10, 1) << "the ten columns, give or take the edge's own";
    EXPECT_NEAR(asDouble(ref[0].value), wfmGetHorizontalReference(ch1.get(), 0, 0) + h / 5.0, 1e-9);
    EXPECT_EQ(v, 0.0);
}

// Reaches past the tried-shifts map are clamped, not an assertion.
TEST_F(MaskSupport, RangesBeyondFiftyRowsOrColumnsAreClamped)
{
    define.autoFitHorz = 400.0f;   // 200 columns
    define.autoFitVert = 400.0f;   // 200 rows
    settings();
    Waveform ch1 = makeWaveform(1, 500);
    flat(ch1, 2.0);   // the middle of a box 100 rows high: no shift within 50 clears it
    DsyTraceSetup setup{};
    setup.wfmDataType = WFMDATA_VECTOR;
    int16_t h = 0;
    double v = 0.0;
    fwtest::LogCapture log;
    ASSERT_EQ(0, fwtest::runInTaskState([&] {
        DsyTxEntry entry = dsyTxGetEntry(0, 0);
        dsyAutofitTrace(ch1.get(), &setup, &entry, &h, &v);
    }));
    EXPECT_EQ(log.count("Assertion failed"), 0);
    EXPECT_LE(std::abs(h), 50);
    EXPECT_LE(std::fabs(v), 1.0 + 1e-9) << "50 rows are one division";
    for (int vv = -50; vv <= 50; vv += 10)
        for (int hh = -50; hh <= 50; hh += 10)
            EXPECT_TRUE((hh == 0 && vv == 0) || dsyIsAutofitPixeSet(static_cast<int16_t>(hh), static_cast<int16_t>(vv))) << hh << ", " << vv;
}

TEST_F(MaskSupport, AnAutosetWithOneAutofitFitsOnceAndAnUndoEndsAtOnce)
{
    define.autoFitMode = OFF;
    settings();
    DsyAutosetRecord status{};
    auto sync = [&](uint32_t progress, uint32_t once) {
        status.autosetInProgress = progress;
        status.oneAutofit = once;
        ASSERT_TRUE(inTask([&] { dsySyncAutosetStat(DSY_AUTOSET_ITEM, &status); }));
    };
    sync(AUTOSETrtlStart, ON);
    EXPECT_EQ(dsyOneAutofitRequired, 0) << "not before the autoset ends";
    dsyMaskAutosetCount = 0;
    sync(OFF, ON);
    EXPECT_EQ(dsyOneAutofitRequired, 1);
    EXPECT_EQ(dsyMaskAutosetCount, 2);
    waitingForAutofitOnce = 1;
    Recorder::forget();
    Waveform ch1 = makeWaveform(1, 500);
    flat(ch1, 1.1);
    apply(ch1);
    EXPECT_EQ(positions().size(), 1u) << "one autofit";
    EXPECT_EQ(dsyOneAutofitRequired, 0);
    EXPECT_EQ(waitingForAutofitOnce, 0) << "the autoset waits no longer";
    wfmSetExplicitDimensionUserViewOffset(ch1.get(), 0.5, 0, 0);   // touching again
    apply(ch1);
    EXPECT_TRUE(positions().empty()) << "and only one";

    // An undo: in progress OFF at once, the counter when it ends; no autofit.
    Recorder::forget();
    sync(AUTOSETrtlUndo, ON);
    const std::vector<Batch> sent = Recorder::drain();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 1u);
    EXPECT_EQ(sent[0][0].id, autosetMgr_autosetInProgress);
    EXPECT_EQ(sent[0][0].value, static_cast<int64_t>(OFF));
    dsyMaskAutosetCount = 0;
    sync(OFF, ON);
    EXPECT_EQ(dsyMaskAutosetCount, 2);
    EXPECT_EQ(dsyOneAutofitRequired, 0);
}

// Each autofit leaves the hit detection to be re-armed before the next rendering.
TEST_F(MaskSupport, TheApplicationAfterAnAutofitReArmsTheHitDetection)
{
    Waveform ch1 = makeWaveform(1, 500);
    flat(ch1, 1.1);
    apply(ch1);
    ASSERT_EQ(positions().size(), 1u);
    EXPECT_EQ(dsyNeedTemplHitReset, 1);
    // The next application, without autofit, re-arms it (dsyTemplHitEnable clears
    // the request) and leaves no new request.
    define.autoFitMode = OFF;
    settings();
    apply(ch1);
    EXPECT_EQ(dsyNeedTemplHitReset, 0);
    EXPECT_GT(dsyMaskCountTotalHits(), 0u) << "still applied and counted";
}

// The hardware's template hit gates the count: with the template cleared the
// trace inside the mask costs no count.
TEST_F(MaskSupport, AVectorTraceIsCountedOnlyAfterATemplateHit)
{
    define.autoFitMode = OFF;
    settings();
    Waveform ch1 = makeWaveform(1, 500);
    flat(ch1, 2.0);
    ASSERT_TRUE(inTask([] {
        dsyWaitForHW();
        dsyDisClearTemplate(DSYCLI_WT0);
    }));
    dsyMaskCountReset();
    apply(ch1);
    EXPECT_EQ(dsyMaskCountTotalHits(), 0u) << "no template hit, no count";
    takeIn(kBox);
    apply(ch1);
    EXPECT_GE(dsyMaskCountTotalHits(), 450u) << "every column in the box";
}

TEST_F(MaskSupport, AReferenceIsCountedAfreshEachTimeAChannelAddsUp)
{
    define.autoFitMode = OFF;
    for (uint32_t source : {WFMref1, WFMch1}) {
        define.source = source;
        settings();
        Waveform w = makeWaveform(source == WFMref1 ? 9 : 1, 500);
        if (source == WFMref1)
            wfmMakeWfmSetStatic(w.get());
        flat(w, 2.0);
        dsyMaskCountReset();
        apply(w);
        const uint64_t once = dsyMaskCountTotalHits();
        ASSERT_GT(once, 0u);
        apply(w);
        EXPECT_EQ(dsyMaskCountTotalHits(), source == WFMref1 ? once : 2 * once);
    }
}

// The highlights belong to the display transform they were drawn under.
TEST_F(MaskSupport, AChangedTransformOrFilterClearsTheHighlights)
{
    Waveform ch1 = makeWaveform(1, 500);
    flat(ch1, 0.0);
    DsyTraceSetup setup{};
    setup.wfmDataType = WFMDATA_VECTOR;
    auto* working = static_cast<DsyMaskDefineRecord*>(dsyWorkingRecord(DSY_MASK_DEFINE_ITEM));
    const uint32_t filter = working->filterOption;
    struct Case {
        const char* what;
        std::function<void()> change;
        bool clears;
    } cases[] = {
        {"unchanged", [] {}, false},
        {"vertical offset", [&] { wfmSetExplicitDimensionUserViewOffset(ch1.get(), 0.25, 0, 0); }, true},
        {"vertical scale", [&] { wfmSetExplicitDimensionUserViewScale(ch1.get(), 2.0, 0, 0); }, true},
        {"horizontal scale", [&] { wfmSetImplicitDimensionUserViewScale(ch1.get(), 100e-9, 0, 0); }, true},
        {"horizontal offset", [&] { wfmSetImplicitDimensionUserViewDsyFocusPoint(ch1.get(), 40.0, 0, 0); }, true},
        {"filter", [&] { working->filterOption = filter == ON ? OFF : ON; }, true},
        {"counts cleared by an acquisition reset", [] { dsyAcqReset_clearedMaskCounts = 1; }, true},
    };
    ASSERT_TRUE(inTask([&] { dsyClearMaskViolationHighlights(ch1.get(), &setup); }));
    for (const Case& c : cases) {
        ASSERT_TRUE(inTask([] { dsyHighlightMaskHit(100, 100, 0); }));
        ASSERT_TRUE(dsytest::eventually([] { return sem_count(semBlit) == 1; }));
        ASSERT_GT(hitMarks(), 0);
        c.change();
        ASSERT_TRUE(inTask([&] { dsyClearMaskViolationHighlights(ch1.get(), &setup); }));
        ASSERT_TRUE(dsytest::eventually([] { return sem_count(semBlit) == 1; }));
        EXPECT_EQ(hitMarks() == 0, c.clears) << c.what;
        EXPECT_EQ(dsyAcqReset_clearedMaskCounts, 0) << c.what;
        ASSERT_TRUE(inTask([] { dsyClearMaskHitDisplay(); }));
    }
    working->filterOption = filter;
}

// While a meta transaction runs a reference's move waits in one task; a newer
// move replaces the waiting value.
TEST_F(MaskSupport, AReferenceMoveDuringAMetaTransactionIsPublishedOnceItEnds)
{
    rtl_meta_inProgress = ON;
    ASSERT_TRUE(inTask([] {
        upmapRefVertPos(refMgr_vertPosition, 8, -0.25);
        upmapRefVertPos(refMgr_vertPosition, 8, -0.5);
        upmapRefVertPos(refMgr_vertPosition, 10, 0.75);
    }));
    taskDelay(45);
    EXPECT_TRUE(Recorder::drain().empty()) << "nothing while the transaction runs";
    EXPECT_TRUE(refVPosUpmapPending());
    EXPECT_EQ(maskLastMoveTime.load(), 0u);
    rtl_meta_inProgress = OFF;
    ASSERT_TRUE(dsytest::eventually([] { return !refVPosUpmapPending(); }));
    const std::vector<Batch> sent = Recorder::drain();
    ASSERT_EQ(sent.size(), 1u) << "one publication for both";
    const std::vector<Sent> ref = sendsOf(sent, refMgr_vertPosition);
    ASSERT_EQ(ref.size(), 2u);
    EXPECT_EQ(ref[0].elem, 0);
    EXPECT_EQ(asDouble(ref[0].value), -0.5) << "the newer value";
    EXPECT_EQ(ref[1].elem, 2);
    EXPECT_EQ(asDouble(ref[1].value), 0.75);
    EXPECT_NE(maskLastMoveTime.load(), 0u);
}

TEST_F(MaskSupport, APaletteChangeGivesTheMaskSourceItsHitColourAgain)
{
    for (uint32_t source : {WFMch1, WFMch2}) {
        define.source = source;
        settings();
        DsyRgb* hitEntry = &allRgbValues[DSY_RGB_TEXT1 + 2];
        *hitEntry = DsyRgb{1, 2, 3};
        ASSERT_TRUE(inTask([] { dsyUpdatePalette(); }));
        DsyHls colour{};
        dsySlotIdHitColor(&colour, source == WFMch1 ? 1 : 2);
        DsyRgb want{};
        dsyConvertHLStoRGB(&colour, &want);
        EXPECT_EQ(hitEntry->red, want.red);
        EXPECT_EQ(hitEntry->green, want.green);
        EXPECT_EQ(hitEntry->blue, want.blue);
    }
}

}  // namespace

// The hardware gates the count, so the template must catch every trace the count
// finds in the mask: flat traces in quarter rows across the box's upper and lower
// edges, on the full and on the upper half of a split graticule, are counted
// through the gate exactly as the ungated count (autofit's) counts them. The
// levels lie off the rows' boundaries: the count's limits take a boundary code
// in at both ends.
TEST_F(MaskSupport, TheTemplateCatchesEveryLevelTheCountFindsAtTheMasksEdges)
{
    define.autoFitMode = OFF;
    struct Restore {
        ~Restore()
        {
            dsyExecZGD()->state = OFF;
            dsyTxSetGratForZoom(false, 100);
        }
    } restore;
    for (int split : {0, 1}) {
        SCOPED_TRACE(split ? "split graticule" : "full graticule");
        if (split) {
            dsyExecZGD()->state = ON;
            dsyExecZGD()->windowSize = 50;
            dsyTxSetGratForZoom(true, 50);
        }
        settings();
        ASSERT_TRUE(inTask([] {
            ptrMask->RequestMaskRedraw();
            dsyDrawRequestedMask(ptrMask);
        }));
        const int codesPerRow = split ? 256 : 128;
        int inside = 0, outside = 0;
        for (int edge : {6400, 19200}) {   // 1 V and 3 V
            for (int k = -12; k < 12; ++k) {
                const int code = edge + k * codesPerRow / 4 + codesPerRow / 8;
                Waveform ch1 = makeWaveform(1, 500);
                for (uint32_t i = 0; i < 500; ++i)
                    ch1.samples<int16_t>()[i] = static_cast<int16_t>(code);
                dsyMaskCountReset();
                apply(ch1);
                const uint64_t gated = dsyMaskCountTotalHits();
                int16_t h = 0;
                double v = 0.0;
                int32_t counted = 0;
                ASSERT_TRUE(inTask([&] { counted = maskCountAutofitHits(ch1.get(), INT32_MAX, 0, 0, &h, &v, 0.0); }));
                EXPECT_EQ(gated, static_cast<uint64_t>(counted)) << "code " << code;
                ++(counted > 0 ? inside : outside);
            }
        }
        // Both edges were crossed: the levels were inside and outside the box.
        EXPECT_GE(inside, 16);
        EXPECT_GE(outside, 16);
    }
}
