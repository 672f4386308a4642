// The simulated controller's trace engine driven through its registers: a trace of
// record size + 1 words from the data port or the bridge DMA, rows from the scale and
// offset registers, compression into columns, vectors and dots, the clip window,
// priority and pixel combination, XY dots, intensity accumulation, the done source
// 0x40, and a stop (or a stuck engine) that ends the trace undrawn.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "dsy_sim.h"
#include "pai_sim.h"
#include "sysLib.h"
#include "vMemLib.h"

namespace {

using namespace std::chrono_literals;
using Words = std::vector<UINT16>;
using Bytes = std::vector<UINT8>;

UINT16 reg(int word) { return static_cast<UINT16>(__builtin_bswap32(sysBusRead32(DSY_SIM_BASE + 4 * word))); }
void setReg(int word, UINT16 v) { sysBusWrite32(DSY_SIM_BASE + 4 * word, __builtin_bswap32(v)); }
void portWrite(int word, UINT16 v) { sysBusWrite16(DSY_SIM_BASE + 4 * word, __builtin_bswap16(v)); }

template <typename F>
bool eventually(F cond)
{
    for (int k = 0; k < 5000 && !cond(); ++k)
        std::this_thread::sleep_for(1ms);
    return cond();
}

constexpr int kMode = 0x60, kId = 0x61, kCtrl = 0x75, kData = 0x76, kPtComp = 0x21;
constexpr UINT8 kDone = 0x40;
enum { DOTYT = 0, VECTORYT = 1, DOTXY = 2 };
enum { UNDER = 0, PRIORALU = 1, PRIORONLY = 2, OVER = 3 };

// A trace set-up: scale 1 row per 128 codes, code 0 on engine row 256 (plane row
// 149), no clipping, one word a column from column 10, into WFM0.
struct Trace {
    int format = DOTYT, priority = OVER, plane = 0, sornel = 0;
    UINT16 id = 0x3A, columnStart = 10, wordsPerColumn = 1, top = 405, bottom = 0, comb = 2;
    UINT16 rowOffset = 0;
    UINT32 offsetWord = 0;

    void program(size_t words) const
    {
        setReg(kMode, static_cast<UINT16>(priority | format << 3 | plane << 5 | sornel << 9));
        setReg(kId, id);
        setReg(0x67, 0x4000);   // X and Y mantissa 1.0, exponents 1
        setReg(0x68, 0x4000);
        setReg(0x69, 0x11);
        setReg(0x6A, 0);
        setReg(0x6B, 0);
        setReg(0x6C, static_cast<UINT16>(offsetWord >> 16));
        setReg(0x6D, static_cast<UINT16>(offsetWord));
        setReg(0x6E, columnStart);
        setReg(0x6F, rowOffset);
        setReg(0x70, static_cast<UINT16>((words - 1) >> 16));
        setReg(0x71, static_cast<UINT16>(words - 1));
        setReg(0x72, top);
        setReg(0x73, bottom);
        setReg(0x74, comb);
        setReg(kPtComp, static_cast<UINT16>(wordsPerColumn - 1));
    }
    void send(const Words& words) const
    {
        program(words.size());
        setReg(kCtrl, 1);
        for (UINT16 w : words)
            portWrite(kData, w);
    }
};

std::vector<int> litRows(int plane, int column)
{
    std::vector<int> rows;
    for (int r = 0; r < dsySimPlaneHeight(plane); ++r)
        if (dsySimPixel(plane, column, r))
            rows.push_back(r);
    return rows;
}

class DsySimTrace : public ::testing::Test {
protected:
    void SetUp() override
    {
        paiSimReset();
        dsySimReset();
    }
};

TEST_F(DsySimTrace, TakesItsWordsDrawsDotsAndRaisesDone)
{
    Trace t;
    t.program(5);
    setReg(kCtrl, 1);
    EXPECT_EQ(1, reg(kCtrl));
    EXPECT_EQ(0x02, reg(0x04) & 0x02) << "PTASTTrace while it takes words";
    const Words words = {0, 128, 256, 0x8000, static_cast<UINT16>(-128)};
    for (size_t k = 0; k < words.size(); ++k) {
        EXPECT_EQ(0, dsySimPendingSources() & kDone) << k;
        portWrite(kData, words[k]);
    }
    EXPECT_EQ(kDone, dsySimPendingSources() & kDone);
    EXPECT_EQ(0, reg(kCtrl));
    EXPECT_EQ(0, reg(0x04) & 0x02);
    const std::vector<int> expected[] = {{149}, {148}, {147}, {}, {150}};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(expected[k], litRows(DSY_SIM_WFM0, 10 + k)) << k;
    EXPECT_EQ(0x3A, dsySimPixel(DSY_SIM_WFM0, 10, 149));
    // A word after the end is counted with the trace, not drawn, and kept as words
    // without a trace are.
    EXPECT_TRUE(paiSimDisplayData().empty());
    portWrite(kData, 0x0102);
    EXPECT_EQ(6u, dsySimTraceWords().size());
    EXPECT_EQ((Bytes{0x02, 0x01}), paiSimDisplayData());
    EXPECT_EQ(1u, dsySimTracesDrawn());
    EXPECT_TRUE(litRows(DSY_SIM_WFM0, 15).empty());
}

TEST_F(DsySimTrace, RowsFollowScaleOffsetAndRowOffsetInsideTheClipWindow)
{
    // Engine row 256 + (code x mantissa / 2^22 + word / 2^23) x 2^exponent + TRRowOff;
    // plane row 405 - engine row.
    struct Case {
        UINT16 rowOffset;
        UINT32 offsetWord;
        UINT16 code;
        int row;   // plane row, -1 for none
    } cases[] = {
        {0, 0, 0, 149},
        {7, 0, 0, 142},                     // TRRowOff raises
        {0, 0xFF800000u, 0, 151},           // word -2^23: -1 x 2 rows
        {0, 0x00800000u, 6400, 97},         // (25 + 1) x 2 rows
        {0, 0, 200 * 128, -1},              // engine row 456, above the top clip row 405
    };
    for (const Case& c : cases) {
        dsySimFillPlane(DSY_SIM_WFM0, 0);
        Trace t;
        t.rowOffset = c.rowOffset;
        t.offsetWord = c.offsetWord;
        t.send({c.code});
        EXPECT_EQ(c.row < 0 ? std::vector<int>{} : std::vector<int>{c.row}, litRows(DSY_SIM_WFM0, 10))
            << c.code << " offset " << c.offsetWord;
    }
}

TEST_F(DsySimTrace, VectorsSpanTheirColumnAndTheStepFromThePreviousColumnWithinTheClips)
{
    Trace t;
    t.format = VECTORYT;
    t.wordsPerColumn = 3;
    t.top = 262;
    t.bottom = 250;
    // Column 10 at row 0; column 11 at +10 rows (clipped at 262); a null breaks the
    // vector so column 12 starts afresh at +2; column 13 compresses -20..+1.
    t.send({0, 0, 0, 1280, 1280, 1280, 0x8000, 256, 256, static_cast<UINT16>(-2560), 128, 128});
    const int base = 405 - 256;
    EXPECT_EQ((std::vector<int>{base}), litRows(DSY_SIM_WFM0, 10));
    std::vector<int> col11, col13;
    for (int r = 405 - 262; r <= base; ++r)
        col11.push_back(r);
    EXPECT_EQ(col11, litRows(DSY_SIM_WFM0, 11));
    EXPECT_EQ((std::vector<int>{base - 2}), litRows(DSY_SIM_WFM0, 12));
    for (int r = base - 2; r <= 405 - 250; ++r)   // from +2 down to the bottom clip
        col13.push_back(r);
    EXPECT_EQ(col13, litRows(DSY_SIM_WFM0, 13));

    // Dots: every word of a column.
    dsySimFillPlane(DSY_SIM_WFM0, 0);
    t.format = DOTYT;
    t.top = 405;
    t.bottom = 0;
    t.send({0, 640, 1280});
    EXPECT_EQ((std::vector<int>{base - 10, base - 5, base}), litRows(DSY_SIM_WFM0, 10));
}

TEST_F(DsySimTrace, PriorityAndPixelCombination)
{
    struct Case {
        int priority;
        UINT16 comb;
        UINT8 old, pixel, result;
    } cases[] = {
        {UNDER, 2, 0x00, 0x37, 0x37},     {UNDER, 2, 0x25, 0x37, 0x25},
        {OVER, 2, 0x55, 0x37, 0x37},      {PRIORONLY, 2, 0x55, 0x37, 0x55},
        {PRIORONLY, 2, 0x25, 0x37, 0x37}, {PRIORONLY, 2, 0x3F, 0x37, 0x37},
        {PRIORALU, 0, 0x39, 0x37, 0x3F},  {PRIORALU, 1, 0x39, 0x37, 0x38},
        {PRIORALU, 2, 0x39, 0x37, 0x39},  {PRIORALU, 3, 0x39, 0x37, 0x37},
        {PRIORALU, 0, 0x55, 0x37, 0x55},  {PRIORALU, 0, 0x00, 0x37, 0x37},
    };
    for (const Case& c : cases) {
        dsySimSetPixel(DSY_SIM_WFM0, 10, 149, c.old);
        Trace t;
        t.priority = c.priority;
        t.comb = c.comb;
        t.id = c.pixel;
        t.send({0});
        EXPECT_EQ(c.result, dsySimPixel(DSY_SIM_WFM0, 10, 149)) << "priority " << c.priority << " comb " << c.comb
                                                                << " old " << int(c.old);
    }
}

TEST_F(DsySimTrace, PlaneSelectsXyDotsAndTheBridgeDma)
{
    // UPDATE is the plane not shown.
    Trace t;
    t.plane = 8;
    t.send({0});
    EXPECT_EQ(0x3A, dsySimPixel(DSY_SIM_WFM1, 10, 149));
    EXPECT_EQ(0, dsySimPixel(DSY_SIM_WFM0, 10, 149));

    // XY: X, Y pairs; column 256 + X / 128.
    t.plane = 0;
    t.format = DOTXY;
    t.send({0, 0, static_cast<UINT16>(-1280), 640});
    EXPECT_EQ(0x3A, dsySimPixel(DSY_SIM_WFM0, 256, 149));
    EXPECT_EQ(0x3A, dsySimPixel(DSY_SIM_WFM0, 246, 144));

    // The same words by DMA into TRACE_WT, low byte first; the count is in words.
    dsySimFillPlane(DSY_SIM_WFM0, 0);
    t.format = DOTYT;
    t.program(4);
    setReg(0x01, 0);
    setReg(0x02, 4);
    setReg(0x00, 5 | 1u << 3);
    setReg(kCtrl, 1);
    static Bytes buffer = {0x00, 0x00, 0x80, 0x00, 0x00, 0x01, 0x00, 0x80};
    UINT32 phys = 0;
    ASSERT_EQ(OK, vMemVirtToPhys(buffer.data(), static_cast<UINT32>(buffer.size()), &phys));
    auto set = [](int word, UINT32 v) { sysBusWrite32(PAI_SIM_BASE + 4 * word, __builtin_bswap32(v)); };
    set(20, 2);
    set(21, phys);
    set(5, 1);
    ASSERT_TRUE(eventually([] { return (paiSimRegister(5) & 1) == 0; }));
    EXPECT_EQ(0, reg(0x02));
    EXPECT_EQ(kDone, dsySimPendingSources() & kDone);
    EXPECT_EQ((std::vector<int>{149}), litRows(DSY_SIM_WFM0, 10));
    EXPECT_EQ((std::vector<int>{148}), litRows(DSY_SIM_WFM0, 11));
    EXPECT_EQ((std::vector<int>{147}), litRows(DSY_SIM_WFM0, 12));
    EXPECT_TRUE(litRows(DSY_SIM_WFM0, 13).empty());
    EXPECT_TRUE(paiSimDisplayData().empty());
}

// The Sornel tables through their ports: weight 4 for every slew but the last, which
// weighs `lastWeight`; break points first, first + spacing, ... (15 of them).
void loadSornelTables(UINT16 first, UINT16 spacing, UINT16 lastWeight = 4)
{
    setReg(0x28, 0x100);
    for (int k = 0; k < 256; ++k)
        setReg(0x29, k == 255 ? lastWeight : 4);
    setReg(0x26, 0);
    for (int k = 0; k < 15; ++k) {
        setReg(0x27, 0);
        setReg(0x27, static_cast<UINT16>(first + spacing * k));
    }
}

TEST_F(DsySimTrace, SornelTracesAccumulateWeightsIntoSteps)
{
    loadSornelTables(1, 4);   // break points 1, 5, 9, ..., 57
    Trace t;
    t.sornel = 1;
    t.id = 0x5F;
    t.wordsPerColumn = 3;
    t.send({0, 0, 0, 0, 0x8000, 0x8000});   // column 10: three hits, column 11: one
    const int row = 405 - 200;
    EXPECT_EQ(0x50 | 3, dsySimPixel(DSY_SIM_WFM0, 10, row)) << "count 12 reaches 1, 5, 9";
    EXPECT_EQ(0x50 | 1, dsySimPixel(DSY_SIM_WFM0, 11, row)) << "count 4 reaches 1";
    EXPECT_EQ(0u, dsySimSornelCount(10, row)) << "the pass ended with the trace";
    EXPECT_EQ(4, reg(0x23));
    EXPECT_EQ(12, reg(0x25));
    EXPECT_EQ(kDone, dsySimPendingSources() & (kDone | DSY_SIM_SORNEL_DONE));
}

TEST_F(DsySimTrace, ASornelPassEndsAtEachHitPixelOnceWithTheMapAsItStandsAtTheEnd)
{
    const int row = 405 - 200;
    loadSornelTables(1, 4, 0);
    // Summed with the plane (PRIORALU, SUM): a pixel the end of the pass visited twice
    // would add its step twice.
    dsySimSetPixel(DSY_SIM_WFM0, 10, row, 0x52);
    dsySimSetPixel(DSY_SIM_WFM0, 11, row, 0x51);
    dsySimSetPixel(DSY_SIM_WFM0, 12, row, 0x57);
    Trace t;
    t.sornel = 1;
    t.priority = PRIORALU;
    t.comb = 0;
    t.id = 0x50;
    t.wordsPerColumn = 3;
    t.send({0, 0, 0, 0x8000, 0x8000, 0});   // column 10: three hits, column 11: one
    EXPECT_EQ(0x52 + 3, dsySimPixel(DSY_SIM_WFM0, 10, row));
    EXPECT_EQ(0x51 + 1, dsySimPixel(DSY_SIM_WFM0, 11, row));
    EXPECT_EQ(0x57, dsySimPixel(DSY_SIM_WFM0, 12, row)) << "not hit: untouched";
    EXPECT_EQ(4, reg(0x23));
    EXPECT_EQ(12, reg(0x25));
    // The next pass hits other pixels only: the last pass's stay as they are.
    dsySimSetPixel(DSY_SIM_WFM0, 10, row, 0x11);
    t.columnStart = 20;
    t.send({0, 0, 0});
    EXPECT_EQ(0x11, dsySimPixel(DSY_SIM_WFM0, 10, row));
    EXPECT_EQ(0x50 | 3, dsySimPixel(DSY_SIM_WFM0, 20, row));
    EXPECT_EQ(12, reg(0x23)) << "minimum of this pass only";

    // Through the back door: the frame's corners, and a break-point change while the
    // pass runs, which its end follows (1, 2, ..., 15: count 12 is step 12, not 3).
    const int update = dsySimDisplayedPlane() == DSY_SIM_WFM0 ? DSY_SIM_WFM1 : DSY_SIM_WFM0;
    for (int k = 0; k < 3; ++k) {
        dsySimSornelHit(0, 0, 0);
        dsySimSornelHit(499, 404, 0);
    }
    dsySimSornelHit(499, 0, 0);
    dsySimSornelHit(0, 404, 255);   // weighs 0: no hit
    dsySimSetPixel(update, 0, 404, 0x44);
    loadSornelTables(1, 1, 0);
    dsySimSornelEndPass(2);
    EXPECT_EQ(0x20 | 12, dsySimPixel(update, 0, 0));
    EXPECT_EQ(0x20 | 12, dsySimPixel(update, 499, 404));
    EXPECT_EQ(0x20 | 4, dsySimPixel(update, 499, 0));
    EXPECT_EQ(0x44, dsySimPixel(update, 0, 404));
    EXPECT_EQ(4, dsySimRegister(0x23));
    EXPECT_EQ(12, dsySimRegister(0x25));

    // A pass of weightless hits only, and one cut short by a reset, hit nothing.
    dsySimSornelHit(5, 5, 255);
    dsySimSornelEndPass(2);
    EXPECT_EQ(0, dsySimRegister(0x23));
    EXPECT_EQ(0, dsySimRegister(0x25));
    dsySimSornelHit(6, 6, 0);
    dsySimReset();
    dsySimSetPixel(update, 6, 6, 0x33);
    dsySimSornelEndPass(2);
    EXPECT_EQ(0x33, dsySimPixel(update, 6, 6));
    EXPECT_EQ(0, dsySimRegister(0x25));
}

TEST_F(DsySimTrace, ASornelStepCountsTheBreakPointsReachedInAnyOrderOfTheMap)
{
    struct Case {
        const char* map;
        UINT32 points[15];
        std::vector<std::pair<UINT32, int>> steps;   // count, step
    } cases[] = {
        {"ascending", {1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 45, 49, 53, 57},
         {{0, 0}, {1, 1}, {4, 1}, {12, 3}, {57, 15}, {0x7FFFF, 15}}},
        {"descending", {57, 53, 49, 45, 41, 37, 33, 29, 25, 21, 17, 13, 9, 5, 1},
         {{0, 0}, {1, 1}, {12, 3}, {56, 14}, {57, 15}}},
        {"mixed, repeated, beyond 19 bits", {9, 0x80001, 3, 9, 0x7FFFF, 3, 3, 100, 9, 2, 0x7FFFF, 50, 9, 3, 7},
         {{0, 0}, {1, 1}, {2, 2}, {3, 6}, {9, 11}, {100, 13}, {0x7FFFE, 13}, {0x7FFFF, 15}}},
    };
    for (const Case& c : cases) {
        setReg(0x26, 0);
        for (UINT32 point : c.points) {
            setReg(0x27, static_cast<UINT16>(point >> 16));
            setReg(0x27, static_cast<UINT16>(point));
        }
        for (auto [count, step] : c.steps)
            EXPECT_EQ(step, dsySimSornelStep(count)) << c.map << ", count " << count;
    }
}

TEST_F(DsySimTrace, StopEndsATraceUndrawnAndAStuckEngineWaitsForIt)
{
    Trace t;
    t.program(3);
    setReg(kCtrl, 1);
    portWrite(kData, 0);
    setReg(kCtrl, 0);
    EXPECT_EQ(kDone, dsySimPendingSources() & kDone);
    EXPECT_EQ(1u, dsySimTracesStopped());
    EXPECT_EQ(0u, dsySimTracesDrawn());
    EXPECT_TRUE(litRows(DSY_SIM_WFM0, 10).empty());

    dsySimWithdrawSources(kDone);
    dsySimStickTraceEngine(1);
    t.send({0, 0, 0});
    EXPECT_EQ(1, reg(kCtrl));
    EXPECT_TRUE(dsySimTraceActive());
    EXPECT_EQ(0, dsySimPendingSources() & kDone);
    setReg(kCtrl, 0);
    EXPECT_EQ(kDone, dsySimPendingSources() & kDone);
    EXPECT_EQ(2u, dsySimTracesStopped());
    // The next trace is drawn again.
    t.send({0, 0, 0});
    EXPECT_EQ(1u, dsySimTracesDrawn());
    EXPECT_EQ((std::vector<int>{149}), litRows(DSY_SIM_WFM0, 10));
}

}  // namespace
