// The trace engine set-up and the sample loading on the simulated controller: the
// registers the mode set-up programs (compression, write counts, record sizes,
// formats, offset fix-ups, a column start off the graticule), the words the loaders
// send (clipping, nulls, floats, repeated writes, pseudo one-times pairs, XY pairs,
// the even word count), where the drawn pixels land, the same plane with DMA on and
// off, a stuck engine forced inactive and the load repeated, and a linked transfer
// whose first samples go by hand.
#include "display/driver/dsy_trace_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <cstdlib>
#include <limits>
#include <vector>

#include "display/driver/dsy_dma.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_sornel_tables.h"
#include "display/driver/dsy_trace_load.h"
#include "driver_board.h"
#include "platform/inventory/hw_account.h"
#include "vMemLib.h"

namespace {

using Words = std::vector<UINT16>;
using Samples = std::vector<int16_t>;

const DsyTracePosition kNormalPosition = {0, -51};   // the zoom-off layout's rows
const DsyTracePosition kSornelPosition = {0, 5};

// A YT record at one division per 6400 codes, code 0 on the graticule's centre row.
DsyTraceSetup ytSetup(uint32_t length, double compression)
{
    DsyTraceSetup s = NominalSampleTrace;
    s.ulWfmLen = s.ulRecordLength = length;
    s.points = length;
    s.dCompRatio = compression;
    s.wordsPerPoint = 1;
    s.xyRepeat = 1;
    s.vertMantissa = 0x4000;
    s.vertExponent = 1;
    s.vertOffsetWord = 0;
    s.topClipRow = 405;
    s.bottomClipRow = 5;
    s.lowClip = -0x7FFF;
    s.highClip = 0x7FFF;
    s.usTraceID = 2;
    s.usCSTraceVal = 15;
    s.position = &kNormalPosition;
    return s;
}

int updatePlane() { return dsySimDisplayedPlane() == DSY_SIM_WFM0 ? DSY_SIM_WFM1 : DSY_SIM_WFM0; }

class TraceEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dsytest::startDriverOnBoard());
        dsySimFillPlane(DSY_SIM_WFM0, 0);
        dsySimFillPlane(DSY_SIM_WFM1, 0);
        dsyEnableDMA = 1;
        DsyUnwedgeEnable = 1;
        dsyEnablePaiClip = -1;
        dsyPaiClipLastVal = 0;
    }
    void TearDown() override { dsySimStickTraceEngine(0); }

    static bool draw(DsyTraceSetup& s, const void* y, const void* x = nullptr)
    {
        return fwtest::runInTask([&] { dsyTRProcess(y, &s, x); }, 10000);
    }
    static bool modeSetup(DsyTraceSetup& s)
    {
        return fwtest::runInTask([&] { dsyTRModeSetup(&s); }, 10000);
    }
    static uint32_t recordWords()
    {
        return (static_cast<uint32_t>(dsySimRegister(0x70)) << 16 | dsySimRegister(0x71)) + 1;
    }
    // Rows of a column holding a non-zero pixel.
    static std::vector<int> litRows(int plane, int column)
    {
        std::vector<int> rows;
        for (int r = 0; r < dsySimPlaneHeight(plane); ++r)
            if (dsySimPixel(plane, column, r))
                rows.push_back(r);
        return rows;
    }
    static int litPixels(int plane)
    {
        int n = 0;
        for (UINT8 p : dsySimPlanePixels(plane))
            n += p != 0;
        return n;
    }
};

TEST_F(TraceEngine, CompressionSetsWriteCountsRatioAndRecordSize)
{
    struct Case {
        double compression;
        uint32_t length;
        uint16_t format, wordsPerPoint, xyRepeat;
        uint16_t writeCount;
        UINT16 ptComp;      // SORNELPtComp: 2 x ratio - 1 below ratio 5, else ratio - 1
        uint32_t words;     // record size the engine expects
        UINT16 hwFormat;    // TRFormat: 0 DOTYT, 1 VECTORYT, 2 DOTXY
    } cases[] = {
        {2.5, 1000, 0, 1, 1, 2, 4, 2000, 1},       // ratio 5, each sample twice
        {0.9, 500, 0, 1, 1, 1, 1, 1000, 1},        // 0.95 truncates to 0, raised to ratio 1: pseudo pairs
        {1.0, 500, 1, 1, 1, 1, 1, 1000, 0},        // dots
        {5.0, 501, 0, 1, 1, 1, 4, 501, 1},         // whole ratio, no repeats
        {100000.0, 60000, 0, 1, 1, 1, 49999, 60000, 1}, // above 65536 samples per column: 50000
        {10.0, 3, 0, 1, 1, 1, 5, 6, 1},            // a record shorter than the ratio sends its size (pairs)
        {1.0, 100, 2, 2, 4, 1, 1, 800, 2},         // XY: two words a point, four pairs each
    };
    for (const Case& c : cases) {
        DsyTraceSetup s = ytSetup(c.length, c.compression);
        s.usFormat = c.format;
        s.wordsPerPoint = c.wordsPerPoint;
        s.xyRepeat = c.xyRepeat;
        ASSERT_TRUE(modeSetup(s));
        EXPECT_EQ(c.writeCount, writeCounts) << c.compression;
        EXPECT_EQ(c.ptComp, dsySimRegister(0x21)) << c.compression;
        EXPECT_EQ(c.words, recordWords()) << c.compression;
        EXPECT_EQ(c.hwFormat, (dsySimRegister(0x60) >> 3) & 3) << c.compression;
    }
}

TEST_F(TraceEngine, ColumnStartBeyondTheGraticuleDrawsNothing)
{
    Samples samples(500, 0);
    for (uint16_t column : {500, 501}) {
        const DsyTracePosition at = {column, -51};
        DsyTraceSetup s = ytSetup(500, 5.0);
        s.position = &at;
        const unsigned drawn = dsySimTracesDrawn();
        ASSERT_TRUE(draw(s, samples.data()));
        EXPECT_EQ(column <= 500 ? 1 : 0, s.drawEnable) << column;
        EXPECT_EQ(column <= 500 ? 500u : 0u, s.ulRecordLength) << column;
        EXPECT_EQ(column, dsySimRegister(0x6E)) << column;
        // 500 still loads (its columns fall off the plane); 501 starts no load.
        EXPECT_EQ(drawn + (column <= 500 ? 1 : 0), dsySimTracesDrawn()) << column;
        EXPECT_FALSE(dsySimTraceActive());
    }
    EXPECT_EQ(0, litPixels(updatePlane()));
}

TEST_F(TraceEngine, RowOffsetsAndScalesPutCodesOnTheirRows)
{
    // Register values of the offset fix-up: a negative row offset moves the offset
    // word (row offset x 2^23 shifted right by the exponent), a positive one is TRRowOff.
    struct Fixup {
        int16_t rowOffset, exponent;
        int32_t word;
        UINT16 rowOff, upper, lower;
    } fixups[] = {{-51, 1, 0, 0, 0xF340, 0x0000},
                  {5, 1, 0x1234, 5, 0x0000, 0x1234},
                  {-6, 3, 0x10, 0, 0xFFA0, 0x0010},
                  // The register wraps: a sum and a product beyond 32 bits.
                  {-40, 0, -2038466560, 0, 0x727F, 0x7800},
                  {-300, 2, 0, 0, 0x1A80, 0x0000}};
    for (const Fixup& f : fixups) {
        const DsyTracePosition at = {0, f.rowOffset};
        DsyTraceSetup s = ytSetup(500, 1.0);
        s.position = &at;
        s.vertExponent = f.exponent;
        s.vertOffsetWord = f.word;
        ASSERT_TRUE(modeSetup(s));
        EXPECT_EQ(f.rowOff, dsySimRegister(0x6F)) << f.rowOffset;
        EXPECT_EQ(f.upper, dsySimRegister(0x6C)) << f.rowOffset;
        EXPECT_EQ(f.lower, dsySimRegister(0x6D)) << f.rowOffset;
    }

    // Normal traces (row offset -51) and Sornel traces (+5) put code 0 on plane row 200
    // and one division (6400 codes) 50 rows away; the Sornel pixels carry a step.
    struct Row {
        int16_t code;
        int row;
    } rows[] = {{0, 200}, {6400, 150}, {-6400, 250}, {12800, 100}};
    for (uint16_t type : {0, 1}) {
        for (const Row& r : rows) {
            dsySimFillPlane(updatePlane(), 0);
            DsyTraceSetup s = ytSetup(50, 5.0);
            s.usType = type;
            s.usFormat = 1;   // dots
            s.position = type ? &kSornelPosition : &kNormalPosition;
            Samples samples(50, r.code);
            ASSERT_TRUE(draw(s, samples.data()));
            EXPECT_EQ(std::vector<int>{r.row}, litRows(updatePlane(), 5)) << "type " << type << " code " << r.code;
            const UINT8 pixel = dsySimPixel(updatePlane(), 5, r.row);
            if (type == 0)
                EXPECT_EQ(0x2F, pixel);
            else
                EXPECT_TRUE((pixel & 0xF0) == 0x20 && (pixel & 0x0F) >= 1) << int(pixel);
            EXPECT_EQ(10, litPixels(updatePlane())) << "ten columns of five samples";
        }
    }

    // The shell's entry draws raw codes with the default record: code 0 on row 405 - 256.
    Samples raw(500, 0);
    dsySimFillPlane(updatePlane(), 0);
    int result = -1;
    ASSERT_TRUE(fwtest::runInTask([&] { result = dsyTracePut(raw.data()); }, 10000));
    EXPECT_EQ(0, result);
    EXPECT_EQ(std::vector<int>{149}, litRows(updatePlane(), 250));
    EXPECT_EQ(0x1F, dsySimPixel(updatePlane(), 250, 149));
}

TEST_F(TraceEngine, LoadersSendClippedCodesInTheirWordPatterns)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        double compression;
        uint16_t curveType;   // 0 16-bit, 4 float
        uint32_t storage;
        int16_t low, high;
        Samples samples;
        std::vector<float> floats;
        Words words;
    } cases[] = {
        // 0x8000 passes a narrow clip; others are ORed with 2 and clipped.
        // (At least 5 samples: a shorter record than the ratio goes as pairs.)
        {"narrow clip", 5.0, 0, 4, -10, 10, {int16_t(0x8000), 100, -100, 5, -5, 9}, {},
         {0x8000, 10, 0xFFF6, 7, 0xFFFB, 10}},
        {"equal clips", 5.0, 0, 4, 3, 3, {1, 2, 3, 4, 5, 6}, {}, {0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000}},
        // +inf on the high clip, -inf on the low clip, NaN not drawn; 1.5 x 1.5 x 6400 + 64.
        {"floats", 5.0, 4, 4, -20000, 20000, {}, {inf, -inf, nan, 1.5f, 0.0f, -1.0f},
         {20000, 0xB1E0, 0x8000, 14466, 66, 0xDAC2}},
        // Compression 2.5: each sample twice (four samples need ceil(4 / 2.5) x 5 = 10 words).
        {"repeats", 2.5, 0, 4, -0x7FFF, 0x7FFF, {8, 16, 24, 32}, {}, {10, 10, 18, 18, 26, 26, 34, 34, 0x8000, 0x8000}},
        // Pseudo one-times pairs: midpoint to the previous sample for vectors of storage 0.
        {"pairs", 1.0, 0, 0, -100, 100, {8, 16, 200, 40}, {}, {10, 10, 14, 18, 100, 100, 42, 42}},
        {"pairs, plain", 1.0, 0, 4, -100, 100, {8, 16}, {}, {10, 10, 18, 18}},
    };
    for (bool dma : {true, false}) {
        dsyEnableDMA = dma;
        for (const Case& c : cases) {
            const uint32_t n = c.curveType == 4 ? static_cast<uint32_t>(c.floats.size())
                                                : static_cast<uint32_t>(c.samples.size());
            DsyTraceSetup s = ytSetup(n, c.compression);
            s.curveDataType = c.curveType;
            s.curveStorageType = c.storage;
            s.lowClip = c.low;
            s.highClip = c.high;
            s.vertScale = 1.5;
            s.vertOffset = 0.01;
            const void* data = c.curveType == 4 ? static_cast<const void*>(c.floats.data()) : c.samples.data();
            ASSERT_TRUE(draw(s, data));
            Words got = dsySimTraceWords();
            ASSERT_GE(got.size(), c.words.size()) << c.what;
            got.resize(c.words.size());
            EXPECT_EQ(c.words, got) << c.what << (dma ? ", DMA" : ", register writes");
        }
    }
    // 501 samples go as 502 words: the engine's count raised to even.
    Samples odd(501, 64);
    DsyTraceSetup s = ytSetup(501, 5.0);
    ASSERT_TRUE(draw(s, odd.data()));
    EXPECT_EQ(502u, dsySimTraceWords().size());
    EXPECT_EQ(0x8000, dsySimTraceWords().back());
}

TEST_F(TraceEngine, EightBitXyDrawsFourPairsAPoint)
{
    Samples y = {0x0100, 0x0200, -0x0300}, x = {0x0000, 0x0A00, 0x1400};
    DsyTraceSetup s = ytSetup(3, 1.0);
    s.usType = 0;
    s.usFormat = 2;
    s.wordsPerPoint = 2;
    s.xyRepeat = 4;
    s.xMantissa = 0x4000;
    s.xExponent = 1;
    s.xOffsetWord = 0;
    s.xRowOffset = -6;
    // An XY record without X data draws nothing.
    const unsigned before = dsySimTracesDrawn();
    ASSERT_TRUE(draw(s, y.data(), nullptr));
    EXPECT_EQ(before, dsySimTracesDrawn());
    for (bool dma : {true, false}) {
        dsyEnableDMA = dma;
        dsySimFillPlane(updatePlane(), 0);
        ASSERT_TRUE(draw(s, y.data(), x.data()));
        const Words words = dsySimTraceWords();
        ASSERT_EQ(24u, words.size());
        // (X, Y), (X, Y'), (X', Y), (X', Y'), primes 0x7E further, all ORed with 2.
        EXPECT_EQ((Words{0x0002, 0x0102, 0x0002, 0x017E, 0x007E, 0x0102, 0x007E, 0x017E}),
                  Words(words.begin(), words.begin() + 8));
        // X 0 on the centre column 250, 128 codes a column; Y 0x100 two rows above row 200.
        const int plane = updatePlane();
        EXPECT_EQ(std::vector<int>{198}, litRows(plane, 250)) << dma;
        EXPECT_EQ(std::vector<int>{196}, litRows(plane, 270)) << dma;
        EXPECT_EQ(std::vector<int>{206}, litRows(plane, 290)) << dma;
        EXPECT_EQ(3, litPixels(plane)) << dma;
    }
}

TEST_F(TraceEngine, DmaOnAndOffDrawTheSamePlane)
{
    Samples wave(12000);
    std::vector<float> volts(700);
    for (size_t k = 0; k < wave.size(); ++k)
        wave[k] = static_cast<int16_t>(12000 * std::sin(k * 0.002));
    for (size_t k = 0; k < volts.size(); ++k)
        volts[k] = static_cast<float>(2.0 * std::cos(k * 0.02));
    volts[100] = std::numeric_limits<float>::infinity();
    std::vector<UINT8> planes[2];
    UINT32 dmaRuns[2];
    for (int dma : {1, 0}) {
        dsyEnableDMA = dma;
        dsySimFillPlane(updatePlane(), 0);
        const UINT32 runs = paiEvtCounts[1];
        DsyTraceSetup a = ytSetup(12000, 24.0);      // 500 columns, 12000 words in 3 blocks
        DsyTraceSetup b = ytSetup(700, 7.0);
        b.curveDataType = 4;
        b.vertScale = 1.0;
        b.usTraceID = 5;
        b.lowClip = -16000;
        b.highClip = 16000;
        ASSERT_TRUE(draw(a, wave.data()));
        ASSERT_TRUE(draw(b, volts.data()));
        planes[dma] = dsySimPlanePixels(updatePlane());
        dmaRuns[dma] = paiEvtCounts[1] - runs;
    }
    EXPECT_EQ(4u, dmaRuns[1]) << "DMA on sends 5000-word blocks by the bridge";
    EXPECT_EQ(0u, dmaRuns[0]) << "DMA off writes the data port";
    EXPECT_GT(litPixels(updatePlane()), 500);
    EXPECT_TRUE(planes[0] == planes[1]);
}

TEST_F(TraceEngine, StuckEngineIsForcedInactiveAndTheLoadRepeatedOnce)
{
    Samples wave(1000, 640);
    struct Case {
        int dma, unwedge;
    } cases[] = {{1, 1}, {0, 1}, {1, 0}};
    for (const Case& c : cases) {
        dsyEnableDMA = c.dma;
        DsyUnwedgeEnable = c.unwedge;
        dsySimFillPlane(updatePlane(), 0);
        const uint32_t late = dsyTeardownLate, forced = dsyTeardownForced;
        const unsigned drawn = dsySimTracesDrawn(), stopped = dsySimTracesStopped();
        dsySimStickTraceEngine(1);
        DsyTraceSetup s = ytSetup(1000, 5.0);
        ASSERT_TRUE(draw(s, wave.data()));
        EXPECT_EQ(late + 1, dsyTeardownLate) << c.dma;
        EXPECT_EQ(forced + 1, dsyTeardownForced) << c.dma;
        EXPECT_EQ(stopped + 1, dsySimTracesStopped()) << c.dma;
        EXPECT_EQ(drawn + c.unwedge, dsySimTracesDrawn()) << c.dma;
        EXPECT_EQ(c.unwedge ? 200 : 0, litPixels(updatePlane())) << c.dma << c.unwedge;
        EXPECT_FALSE(dsySimTraceActive());
    }
}

TEST_F(TraceEngine, LinkedTransferTwoBytesBeforeAPageEndWritesItsFirstSamplesByHand)
{
    // Bridge clipping sends the samples straight from memory with one linked transfer.
    auto* pages = static_cast<UINT8*>(std::aligned_alloc(VMEM_PAGE_SIZE, 4 * VMEM_PAGE_SIZE));
    auto* samples = reinterpret_cast<int16_t*>(pages + VMEM_PAGE_SIZE - 2);
    for (int k = 0; k < 1000; ++k)
        samples[k] = static_cast<int16_t>(k % 2 ? 6402 : -6398);
    dsyEnablePaiClip = 1;
    DsyTraceSetup s = ytSetup(1000, 5.0);
    ASSERT_TRUE(draw(s, samples));
    const Words words = dsySimTraceWords();
    ASSERT_EQ(1000u, words.size());
    for (int k = 0; k < 1000; ++k)
        ASSERT_EQ(static_cast<UINT16>(samples[k]), words[k]) << k;
    // Every column spans the division above and below the centre.
    const int plane = updatePlane();
    for (int column = 0; column < 200; ++column) {
        const std::vector<int> rows = litRows(plane, column);
        ASSERT_EQ(101u, rows.size()) << column;
        EXPECT_EQ(150, rows.front()) << column;
    }
    std::free(pages);
}

TEST_F(TraceEngine, BridgeClippingFollowsTheBoardRevisionAndEndsWithTheLoad)
{
    const int32_t saved = hwAccount.PAI_ASICRevision;
    constexpr int kClipLow = 8, kClipHigh = 9, kClipEnable = 10, kOrFixEnable = 12;
    struct Case {
        int32_t revision, enable, last;
        int result, after;
        UINT32 enableReg;
    } cases[] = {
        {0x40020, -1, 0, 0, 0, 0},   // no clipping registers: undecided becomes off
        {0x40021, -1, 0, 1, 1, 1},   // undecided becomes on and is written
        {0x40021, 0, 1, 0, 0, 0},    // a change is written
    };
    for (const Case& c : cases) {
        hwAccount.PAI_ASICRevision = c.revision;
        dsyEnablePaiClip = c.enable;
        dsyPaiClipLastVal = c.last;
        EXPECT_EQ(c.result, dsyPaiClip()) << c.revision;
        EXPECT_EQ(c.after, dsyEnablePaiClip) << c.revision;
        EXPECT_EQ(c.enableReg, paiSimRegister(kClipEnable) & 1) << c.revision;
        EXPECT_EQ(c.enableReg, paiSimRegister(kOrFixEnable) & 1) << c.revision;
    }
    // A load on such a board pushes its clips to the bridge and switches it off after.
    dsyEnablePaiClip = -1;
    dsyPaiClipLastVal = 0;
    Samples wave(1000, 64);
    DsyTraceSetup s = ytSetup(1000, 5.0);
    s.lowClip = -300;
    s.highClip = 400;
    ASSERT_TRUE(draw(s, wave.data()));
    EXPECT_EQ(0xFED4u, paiSimRegister(kClipLow) & 0xFFFF);
    EXPECT_EQ(400u, paiSimRegister(kClipHigh) & 0xFFFF);
    EXPECT_EQ(0u, paiSimRegister(kClipEnable) & 1);
    EXPECT_EQ(0, dsyPaiClipLastVal);
    EXPECT_EQ(200, litPixels(updatePlane()));
    hwAccount.PAI_ASICRevision = saved;
}

TEST_F(TraceEngine, OutOfRangeFieldsStopTheCallingTaskWithTheirCheck)
{
    static DsyTraceSetup bad;
    struct Case {
        std::string text;
        std::function<void(DsyTraceSetup&)> change;
        std::function<void()> call;
    } cases[] = {
        {"DSYMO_TY_SORNEL >= setup->usType", [](DsyTraceSetup& s) { s.usType = 2; }, nullptr},
        {"DSYMO_FO_XYDOT >= setup->usFormat", [](DsyTraceSetup& s) { s.usFormat = 3; }, nullptr},
        {"DSYMO_DA_HIR_AVG >= setup->usDataFormat", [](DsyTraceSetup& s) { s.usDataFormat = 3; }, nullptr},
        {"DSYMO_PR_OVER >= setup->usPriority", [](DsyTraceSetup& s) { s.usPriority = 4; }, nullptr},
        {"12 >= setup->usDestSpace", [](DsyTraceSetup& s) { s.usDestSpace = 13; }, nullptr},
        {"DSYDI_CS1 >= setup->usTraceID", [](DsyTraceSetup& s) { s.usTraceID = 14; }, nullptr},
        {"DSY_MAX_PIX_VAL >= setup->usCSTraceVal", [](DsyTraceSetup& s) { s.usCSTraceVal = 16; }, nullptr},
        {"( DSY_MAX_GRAT_ROW >= usTopClipRow ) && ( DSY_MAX_GRAT_ROW >= usBottomClipRow ) && "
         "( usTopClipRow >= usBottomClipRow )",
         nullptr, [] { dsyTRWindowSetup(406, 0); }},
        {"( DSY_MAX_GRAT_ROW >= usTopClipRow ) && ( DSY_MAX_GRAT_ROW >= usBottomClipRow ) && "
         "( usTopClipRow >= usBottomClipRow )",
         nullptr, [] { dsyTRWindowSetup(5, 10); }},
        {"3 >= usComboMode", nullptr, [] { dsyTRSetCustomPixCombTbl(4); }},
    };
    for (const Case& c : cases) {
        fwtest::LogCapture log;
        std::function<void()> call = c.call;
        if (c.change) {
            bad = ytSetup(500, 1.0);
            c.change(bad);
            call = [] { dsyTRModeSetup(&bad); };
        }
        EXPECT_EQ(1, fwtest::runInTaskState(call)) << c.text;
        const std::string text = "Assertion failed: " + c.text + ", file dsyDrTraceCtrl";
        EXPECT_TRUE(dsytest::eventually([&] { return log.count(text) == 1; })) << c.text;
    }
    // The checks come before the engine's lock.
    EXPECT_EQ(1, sem_count(semWfm));
    DsyTraceSetup good = ytSetup(500, 1.0);
    EXPECT_TRUE(modeSetup(good));
}

}  // namespace
