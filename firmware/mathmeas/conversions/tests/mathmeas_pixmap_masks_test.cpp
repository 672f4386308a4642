// Mask spans and hit counts of pixmaps in the grid and the display forms, the
// highlighting count and its log, and the moving of counts from pixmap to
// pixmap, against sums taken cell by cell.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "mathmeas/conversions/mathmeas_screen_adaptor.h"
#include "measurements/mask_proxy.h"
#include "platform/time/sequence_tag.h"
#include "run_in_task.h"
#include "waveform/wfm_facade.h"

namespace pixmasktest {

// Returns how often the text was logged while the body ran. The body has to end in a stopped task;
// one that returns normally fails the expectation here.
int assertionsOf(const char* text, std::function<void()> body)
{
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState(std::move(body))) << "the task stops";
    return log.count(text);
}

struct Deleter {
    void operator()(Conversions_Strategy* s) const { delete s; }
};
using Strategy = std::unique_ptr<Conversions_Strategy, Deleter>;

// A pixmap of any count width; row 0 is the bottom row.
class Pixmap {
public:
    // The rows and columns given go to the facade only. The buffer, at() and the pattern keep to
    // 200 rows and 500 columns, so another size needs changes there too.
    explicit Pixmap(ExpFormatType format, uint32_t rows = 200, uint32_t columns = 500)
        : wfm(WFMDATA_PIXMAP, 1), format(format), bytes(500 * 200 * 8)
    {
        wfm.setPixMapBufferSizeValues(format, rows, columns, 0);
        wfm.setBegOfCurveStorage(bytes.data(), 0, 0);
        wfm.setImplicitDimensionScale(-0.01, 1, 0);
        wfm.setImplicitDimensionOffset(1.0, 1, 0);
    }
    // The top row comes first in each column: column 3, row 7 is element 3 * 200 + 192 = 792.
    size_t at(int column, int row) const { return static_cast<size_t>(column) * 200 + (199 - row); }
    void set(int column, int row, uint64_t count) { setAt(at(column, row), count); }
    uint64_t get(int column, int row) const { return getAt(at(column, row)); }
    // Takes the place in storage rather than a column and row, which lets a whole buffer be
    // compared element by element. A count too large for the format loses its high bits.
    void setAt(size_t i, uint64_t count)
    {
        switch (format) {
        case EXPLICIT_INT16: reinterpret_cast<uint16_t*>(bytes.data())[i] = static_cast<uint16_t>(count); break;
        case EXPLICIT_UINT32: reinterpret_cast<uint32_t*>(bytes.data())[i] = static_cast<uint32_t>(count); break;
        default: reinterpret_cast<uint64_t*>(bytes.data())[i] = count; break;
        }
    }
    // Reads every width as unsigned, so a 16-bit 40000 comes back as 40000 and not as a negative
    // number widened to 64 bits.
    uint64_t getAt(size_t i) const
    {
        switch (format) {
        case EXPLICIT_INT16: return reinterpret_cast<const uint16_t*>(bytes.data())[i];
        case EXPLICIT_UINT32: return reinterpret_cast<const uint32_t*>(bytes.data())[i];
        default: return reinterpret_cast<const uint64_t*>(bytes.data())[i];
        }
    }
    static uint64_t pattern(int c, int r) { return static_cast<uint64_t>((c * 5 + r * 3) % 7); }
    void fillPattern()
    {
        for (int c = 0; c < 500; ++c)
            for (int r = 0; r < 200; ++r)
                set(c, r, pattern(c, r));
    }
    Pixmap_Conversions_Strategy* strategy()
    {
        // Made at the first call and kept, so the pointers handed out stay good as long as the
        // pixmap lives, and repeated calls reach the same strategy.
        if (!s)
            s.reset(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0));
        return static_cast<Pixmap_Conversions_Strategy*>(s.get());
    }
    WfmFacade wfm;
    ExpFormatType format;
    std::vector<char> bytes;
    Strategy s;
};

constexpr ExpFormatType kWidths[] = {EXPLICIT_INT16, EXPLICIT_UINT32, EXPLICIT_UINT64};

MaskEnvelope envelopeOf(float top, float bottom)
{
    // Every column gets the same two limits, so the columns of a segment must all come out with
    // equal spans.
    MaskEnvelope e;
    for (MaskEnvelopeColumn& c : e.column)
        c = {.top = top, .bottom = bottom};
    return e;
}

TEST(PixmapMaskProxy, SpansClampToTheGridAndCountTheirCells)
{
    struct Case {
        const char* what;
        // The limits are cut to whole rows and clamped to 0 to 199 before the span is made. Limits
        // 178.8 and 188.1 become 178 and 188, so the span starts at row 199 - 188 = 11 and has 188
        // - 178 + 1 = 11 rows.
        float top, bottom;   // rows down from the top; first and count are grid rows up from the bottom
        int16_t first, count;
    } cases[] = {
        {"below and above the grid: the whole column", -51.0f, 202.0f, 0, 200},
        {"top under bottom: empty", 129.0f, 119.0f, 0, 0},
        {"fractions truncate", 178.8f, 188.1f, 11, 11},
        {"one row", 144.5f, 144.0f, 55, 1},
        {"all above the grid: the top row", -201.0f, -101.0f, 199, 1},
    };
    for (ExpFormatType width : kWidths)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", format " << width);
            Pixmap p(width);
            p.fillPattern();
            MaskProxy proxy;
            proxy.startIndexSet(100);
            proxy.indexCountSet(50);
            // Any value but 1 would do: the conversion has to set the factor to 1, which
            // maskCount() insists on.
            proxy.cfactorSet(7);
            const MaskEnvelope env = envelopeOf(c.top, c.bottom);
            // The spans belong to the proxy. The returned pointer is the proxy's own limits, and
            // maskCount(proxy) reads them from there.
            auto* spans = static_cast<PixmapRowSpan*>(p.strategy()->maskConvert(proxy, &env));
            ASSERT_EQ(spans, proxy.limitsGet());
            EXPECT_EQ(proxy.cfactorGet(), 1);
            uint64_t expected = 0;
            for (int col = 0; col < 500; ++col) {
                // Columns outside the segment get an empty span, so the array is defined for the
                // full width of the grid.
                const bool inside = col >= 100 && col < 150;
                ASSERT_EQ(spans[col].first, inside ? c.first : 0) << col;
                ASSERT_EQ(spans[col].count, inside ? c.count : 0) << col;
                if (inside)
                    for (int r = c.first; r < c.first + c.count; ++r)
                        expected += Pixmap::pattern(col, r);
            }
            EXPECT_EQ(p.strategy()->maskCount(proxy), static_cast<int64_t>(expected));
            // The spans are made once and reused.
            EXPECT_EQ(p.strategy()->maskConvert(proxy, &env), spans);
        }
}

TEST(PixmapMaskProxy, SegmentAtTheRightEdgeAndEmptySegments)
{
    Pixmap p(EXPLICIT_UINT32);
    p.fillPattern();
    MaskProxy proxy;
    proxy.startIndexSet(480);
    // The segment would end at column 580. Only the 20 columns from 480 to 499 exist and may be
    // counted.
    proxy.indexCountSet(100);   // runs past the grid
    const MaskEnvelope env = envelopeOf(0.0f, 199.0f);   // the whole column
    p.strategy()->maskConvert(proxy, &env);
    uint64_t expected = 0;
    for (int col = 480; col < 500; ++col)
        for (int r = 0; r < 200; ++r)
            expected += Pixmap::pattern(col, r);
    EXPECT_EQ(p.strategy()->maskCount(proxy), static_cast<int64_t>(expected));
    proxy.indexCountSet(0);
    // In the grid form a segment without columns returns zero before the factor is looked at, so 3
    // raises no assertion here. The display form does check it, as CountingNeedsOneColumnPerColumn
    // shows.
    proxy.cfactorSet(3);   // no columns: nothing to check
    EXPECT_EQ(p.strategy()->maskCount(proxy), 0);
}

TEST(PixmapDisplayMask, LinesBecomeDisplayRowSpans)
{
    struct Case {
        const char* what;
        float bottom, top;
        int16_t first, count;   // display rows: the lower one and the rows up from it
    } cases[] = {
        // upper -1, lower 198: the column but its bottom row.
        {"lines 0 to 399", 0.0f, 399.0f, 198, 199},
        {"lines 101 to 199", 101.0f, 199.0f, 148, 50},
        {"above the display", 500.0f, 600.0f, 0, 0},
        {"top under bottom", 200.0f, 100.0f, 0, 0},
        {"lines 2 and 3: one row", 2.0f, 3.0f, 197, 1},
    };
    for (ExpFormatType width : kWidths)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", format " << width);
            Pixmap p(width);
            p.fillPattern();
            MaskProxy proxy;
            proxy.startIndexSet(10);
            proxy.indexCountSet(20);
            // Filled with 77 so that the empty spans outside the segment must have been written by
            // the conversion, not found there.
            std::vector<PixmapRowSpan> dst(500, PixmapRowSpan{77, 77});
            int32_t bytes = 0, geometry = 0;
            const MaskEnvelope env = envelopeOf(c.top, c.bottom);
            EXPECT_EQ(p.strategy()->dsyMaskConvert(dst.data(), proxy, &env, bytes, 400, geometry), dst.data());
            // Four bytes of span for each of the 500 columns, whatever the length of the segment.
            EXPECT_EQ(bytes, 2000);
            EXPECT_EQ(proxy.cfactorGet(), 1);
            uint64_t expected = 0;
            for (int col = 0; col < 500; ++col) {
                const bool inside = col >= 10 && col < 30;
                ASSERT_EQ(dst[col].first, inside ? c.first : 0) << col;
                ASSERT_EQ(dst[col].count, inside ? c.count : 0) << col;
                // Display row d is row 199 - d.
                if (inside)
                    for (int d = c.first; d > c.first - c.count; --d)
                        expected += Pixmap::pattern(col, 199 - d);
            }
            // Counts from the caller's array, not from spans in the proxy, with the same height of
            // 400 and the same geometry variable that the conversion was given. Without a callback
            // it only adds up.
            EXPECT_EQ(p.strategy()->maskCount(proxy, dst.data(), 400, geometry, nullptr, 0),
                      static_cast<int64_t>(expected));
        }
}

std::vector<std::pair<int, int>>& highlighted()
{
    // The highlight callback is a plain function without a context argument, so it has to leave
    // its calls in a static list. Each test must clear the list before it counts.
    static std::vector<std::pair<int, int>> calls;
    return calls;
}
void recordHighlight(unsigned short column, unsigned short line) { highlighted().emplace_back(column, line); }

TEST(PixmapDisplayMask, HighlightsEachNonzeroCountInsideTheSpans)
{
    for (ExpFormatType width : kWidths) {
        SCOPED_TRACE(testing::Message() << "format " << width);
        Pixmap p(width);
        // Of these six cells three lie inside a span of the segment, with 3 + 1 + 2 = 6 hits. The
        // other three each miss for a different reason.
        p.set(20, 199 - 150, 3);   // display row 150
        p.set(20, 199 - 140, 1);   // display row 140
        p.set(21, 199 - 148, 2);   // display row 148
        p.set(21, 199 - 160, 9);   // below the span
        p.set(22, 199 - 120, 5);   // above the span
        p.set(40, 199 - 145, 8);   // outside the segment
        MaskProxy proxy;
        proxy.startIndexSet(20);
        proxy.indexCountSet(5);
        // Set by hand because no conversion has run on this proxy.
        proxy.cfactorSet(1);
        std::vector<PixmapRowSpan> spans(500, PixmapRowSpan{0, 0});
        // A span names its lowest display row and extends upward, so {150, 11} covers rows 150
        // down to 140 in number, both included.
        for (int col = 20; col < 25; ++col)
            spans[col] = {150, 11};   // display rows 150 up to 140
        // A full span outside columns 20 to 24, which must be ignored along with the 8 hits it
        // covers.
        spans[40] = {150, 11};
        int32_t geometry = 0;
        highlighted().clear();
        EXPECT_EQ(p.strategy()->maskCount(proxy, spans.data(), 400, geometry, recordHighlight, 1), 6);
        // One call for each cell that is not zero, however many hits it holds, column by column
        // and from the lower row up. The line is twice the display row plus one: row 150 gives
        // 301.
        const std::vector<std::pair<int, int>> expected = {{20, 301}, {20, 281}, {21, 297}};
        EXPECT_EQ(highlighted(), expected);
        highlighted().clear();
        // The last argument switches the highlighting. With 0 the callback is not called although
        // it is given, and the count stays the same.
        EXPECT_EQ(p.strategy()->maskCount(proxy, spans.data(), 400, geometry, recordHighlight, 0), 6);
        EXPECT_TRUE(highlighted().empty());
    }
}

TEST(PixmapDisplayMask, SliceSumsLogWhenSwitchedOn)
{
    Pixmap p(EXPLICIT_INT16);
    p.set(30, 199 - 100, 4);
    MaskProxy proxy;
    proxy.startIndexSet(30);
    proxy.indexCountSet(2);
    proxy.cfactorSet(1);
    std::vector<PixmapRowSpan> spans(500, PixmapRowSpan{0, 0});
    // Display rows 101, 100 and 99. The hit at row 100 lies in the middle, and column 31 has the
    // same span without any hits.
    spans[30] = {101, 3};
    spans[31] = {101, 3};
    Pixmap_Conversions_Strategy* s = p.strategy();
    int64_t hits = 0;
    {
        // The inner scope ends this capture before the quiet one below begins, so the lines of the
        // two runs stay apart.
        fwtest::LogCapture log;
        ASSERT_TRUE(fwtest::runInTask([&] {
            int32_t geometry = 0;
            // The switch is a global, so it is put back inside the same task. Left on, it would
            // make the second run log as well.
            dsyMaskSliceCount = 1;
            hits = s->maskCount(proxy, spans.data(), 400, geometry, recordHighlight, 1);
            dsyMaskSliceCount = 0;
        }));
        EXPECT_EQ(hits, 4);
        // One entry for each column of the segment, hits or not, but a highlight line only for the
        // cell with hits. Y=201 is 2 * 100 + 1.
        EXPECT_EQ(log.count("DsySumSlice ENTRY"), 2);
        EXPECT_EQ(log.count("  HighLight X=30  Vix=100  Y=201"), 1);
        EXPECT_EQ(log.count("HighLight"), 1);
        EXPECT_EQ(log.count("X=31  Vix=101  Step=-1  Count=3  Half=200"), 1);
    }
    fwtest::LogCapture quiet;
    ASSERT_TRUE(fwtest::runInTask([&] {
        int32_t geometry = 0;
        hits = s->maskCount(proxy, spans.data(), 400, geometry, recordHighlight, 1);
    }));
    EXPECT_EQ(hits, 4);
    EXPECT_EQ(quiet.count("DsySumSlice"), 0);
}

TEST(PixmapMasks, CountingNeedsOneColumnPerColumn)
{
    Pixmap p(EXPLICIT_UINT32);
    Pixmap_Conversions_Strategy* s = p.strategy();
    const char* text = "Assertion failed: maskProxy.cfactor() == 1";
    std::vector<PixmapRowSpan> spans(500, PixmapRowSpan{0, 0});
    MaskProxy proxy;
    // The proxy is given its spans so that the factor is the only thing wrong with the call.
    proxy.limitsMake();
    proxy.startIndexSet(0);
    proxy.indexCountSet(10);
    proxy.cfactorSet(2);
    EXPECT_EQ(assertionsOf(text, [&] { s->maskCount(proxy); }), 1);
    int32_t geometry = 0;
    EXPECT_EQ(assertionsOf(text, [&] { s->maskCount(proxy, spans.data(), 400, geometry, nullptr, 0); }), 1);
    // Even without columns the display form asserts, where the grid form returns zero.
    proxy.indexCountSet(0);
    EXPECT_EQ(assertionsOf(text, [&] { s->maskCount(proxy, spans.data(), 400, geometry, nullptr, 0); }), 1);
}

// ---- Pixmap into pixmap ----

template <typename D, typename S>
void checkPair()
{
    // The two constants are complements of each other. With equal widths every sum therefore comes
    // out with all the bits of its element set: 0xCDEF + 0x3210 = 0xFFFF.
    constexpr uint64_t kSource = 0xFEDCBA9876543210ull, kTarget = 0x0123456789ABCDEFull;
    // The widest type needs its own branch, as shifting a 64-bit one by 64 places is undefined.
    constexpr uint64_t dMask = sizeof(D) == 8 ? ~0ull : (1ull << (8 * sizeof(D))) - 1;
    constexpr uint64_t sMask = sizeof(S) == 8 ? ~0ull : (1ull << (8 * sizeof(S))) - 1;
    S src[3];
    // One element more than is copied, to catch a write past n.
    D dst[4];
    // Each element is the constant moved by one more hex digit, so elements that change places are
    // noticed: as 16 bits they are 0x3210, 0x4321 and 0x5432.
    for (int i = 0; i < 3; ++i)
        src[i] = static_cast<S>(kSource >> (4 * i));
    auto reset = [&] {
        for (int i = 0; i < 4; ++i)
            dst[i] = static_cast<D>(kTarget >> (4 * i));
    };
    reset();
    copy2Pix(dst, src, 3);
    // Two cuts in this order: first to what the source element can hold, then to what the target
    // keeps. From 16 into 64 bits the rest is zero; from 32 into 16 bits 0x76543210 leaves 0x3210.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<uint64_t>(dst[i]), ((kSource >> (4 * i)) & sMask) & dMask) << i;
    EXPECT_EQ(static_cast<uint64_t>(dst[3]), (kTarget >> 12) & dMask) << "past n";
    reset();
    sum2Pix(dst, src, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<uint64_t>(dst[i]), (((kTarget >> (4 * i)) & dMask) + ((kSource >> (4 * i)) & sMask)) & dMask)
            << i;
    EXPECT_EQ(static_cast<uint64_t>(dst[3]), (kTarget >> 12) & dMask) << "past n";
    // A length of zero or less must change nothing, so both functions run in a row on the same
    // target.
    for (int32_t n : {0, -1}) {
        reset();
        copy2Pix(dst, src, n);
        sum2Pix(dst, src, n);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(static_cast<uint64_t>(dst[i]), (kTarget >> (4 * i)) & dMask) << n;
    }
}

TEST(PixmapTransfer, NinePairsWidenWithZerosOrKeepTheLowBits)
{
    using U16 = unsigned short;
    using U32 = uint32_t;
    using U64 = unsigned long long;
    // The target type comes first, as in the order of the arguments to copy2Pix() and sum2Pix().
    checkPair<U64, U64>();
    checkPair<U64, U32>();
    checkPair<U64, U16>();
    checkPair<U32, U64>();
    checkPair<U32, U32>();
    checkPair<U32, U16>();
    checkPair<U16, U64>();
    checkPair<U16, U32>();
    checkPair<U16, U16>();
}

// The pixmap assignment's target.
class Target : public GenericResourceAdaptor {
public:
    // Keeps a reference, so the pixmap must outlive the target. Waveform, bytes and strategy all
    // come from that one pixmap and therefore agree.
    explicit Target(Pixmap& p) : pixmap(p) {}
    WfmFacade* pwfWfmFacadeGet() override { return &pixmap.wfm; }
    void* pvBaseAddressGet() override { return pixmap.bytes.data(); }
    Conversions_Strategy* pconvConversionGet() override { return pixmap.strategy(); }
    Pixmap& pixmap;
};

TEST(PixmapTransfer, LiveSourcesAddStaticOnesReplace)
{
    struct Case {
        const char* what;
        ExpFormatType source, target;
        int setKind;   // 0 live, 1 static, 2 live-persistent
        bool prepared;
    } cases[] = {
        {"live 32-bit into 16-bit", EXPLICIT_UINT32, EXPLICIT_INT16, 0, false},
        {"live 16-bit into 64-bit, prepared", EXPLICIT_INT16, EXPLICIT_UINT64, 0, true},
        {"static 32-bit into 16-bit", EXPLICIT_UINT32, EXPLICIT_INT16, 1, false},
        {"static 64-bit into 16-bit", EXPLICIT_UINT64, EXPLICIT_INT16, 1, false},
        {"live-persistent 64-bit into 32-bit", EXPLICIT_UINT64, EXPLICIT_UINT32, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pixmap src(c.source), dst(c.target);
        src.fillPattern();
        // Each value has bits that matter to its target. 40000 would turn negative if read as
        // signed 16 bits. 0x39C40 leaves 40000 in a 16-bit cell, and a second live call leaves
        // 80000 - 65536 = 14464. The 64-bit value leaves 0xCDEF in 16 bits and 0x90ABCDEF in 32.
        const uint64_t big = c.source == EXPLICIT_INT16 ? 40000 : (c.source == EXPLICIT_UINT32 ? 0x9C40u + 0x10000u * 3
                                                                                               : 0x1234567890ABCDEFull);
        src.set(3, 7, big);
        if (c.setKind == 1)
            src.wfm.makeWfmSetStatic();
        else if (c.setKind == 2)
            src.wfm.makeWfmSetLivePersistent();
        src.wfm.setAccumulatedWfmCnt(3, 0);
        src.wfm.setGeneralPurposeCounter(100, 0);
        src.wfm.setPixMapMaxValue(big, 0);
        // Differs from both results expected below, so the transfer has to write the maximum in
        // either case.
        dst.wfm.setPixMapMaxValue(77, 0);
        Target target(dst);
        const uint64_t mask = c.target == EXPLICIT_INT16 ? 0xFFFFu : (c.target == EXPLICIT_UINT32 ? 0xFFFFFFFFu : ~0ull);
        // Live-persistent sources replace the counts just as static ones do.
        const bool adds = c.setKind == 0;
        for (int call = 1; call <= 2; ++call) {
            MathMeas_Environment env;
            // The done bit set before does not stop the transfer; the other
            // bits but the kept one go.
            env.setStatusChangeInfo(c.prepared ? 0x2000 | 0x1000 | 0x4 : 0x2000, ~0u);
            ScreenAdaptor sa;
            // Cleared so that the tag found afterwards must come from this call.
            dst.wfm.setAcquisitionCounter(0);
            src.strategy()->addToPixmap(&target, &env, c.prepared ? &sa : nullptr);
            const uint64_t times = adds ? call : 1;
            // All 500 * 200 cells by their place in storage. The product is cut to the target's
            // width after multiplying, which equals adding with wraparound in the target.
            for (size_t i = 0; i < 100000; ++i)
                ASSERT_EQ(dst.getAt(i), (src.getAt(i) * times) & mask) << call << " element " << i;
            EXPECT_EQ(dst.wfm.getAccumulatedWfmCnt(0), 3u * times);
            EXPECT_EQ(dst.wfm.getGeneralPurposeCounter(0), 100u * times);
            // When counts are added, the source's maximum no longer describes the target, and zero
            // is stored. When they are replaced, the source's maximum is taken over in full, even
            // if the target's cells are too narrow for it.
            EXPECT_EQ(dst.wfm.getPixMapMaxValue(0), adds ? 0u : big);
            EXPECT_NE(dst.wfm.getAcquisitionCounter(), 0u);
            EXPECT_EQ(dst.wfm.getAcquisitionCounter(), lastSequenceTag(2));
            // A start of 0x3004 ends as 0x3000: bit 0x4 is dropped, while 0x1000 and 0x2000
            // remain.
            EXPECT_EQ(env.getStatusChangeInfo(), c.prepared ? 0x3000u : 0x2000u);
        }
    }
}

// A target strategy of another grid.
class OtherGrid : public Pixmap16_Strategy {
public:
    // Works on a real 16-bit waveform and only reports other sizes, so a size mismatch can be
    // shown without a pixmap of that size.
    OtherGrid(WfmFacade* w, int32_t rows, int32_t columns) : Pixmap16_Strategy(w, 0, 0), rows(rows), columns(columns) {}
    int32_t getVertSize() override { return rows; }
    int32_t getHorzSize() override { return columns; }
    int32_t rows, columns;
};

// Passes off the given strategy as the pixmap's own, while waveform and bytes still come from the
// pixmap. The strategy is not owned and must outlive the call.
class OtherTarget : public Target {
public:
    OtherTarget(Pixmap& p, Conversions_Strategy* s) : Target(p), strategy(s) {}
    Conversions_Strategy* pconvConversionGet() override { return strategy; }
    Conversions_Strategy* strategy;
};

TEST(PixmapTransfer, TargetsMustMatchInSizeStorageAndFormat)
{
    // Each case breaks one condition and leaves the others right, so that the expected assertion
    // is the one that stops the task.
    struct Case {
        const char* what;
        int32_t rows, columns;
        std::function<void(Pixmap&)> spoil;
        const char* text;
    } cases[] = {
        {"fewer rows", 100, 500, nullptr, "Assertion failed: getVertSize() == ppcs->getVertSize()"},
        {"fewer columns", 200, 400, nullptr, "Assertion failed: getHorzSize() == ppcs->getHorzSize()"},
        {"another storage", 200, 500,
         [](Pixmap& t) { t.wfm.setExplicitDimensionStorageType(EXPLICIT_VERT_HIST, 0, 0); },
         "Assertion failed: getStorageType() == ppcs->getStorageType()"},
        {"another format", 200, 500, [](Pixmap& t) { t.wfm.setExplicitDimensionFormat(EXPLICIT_FP32, 0, 0); },
         "Assertion failed: 0, file mathmeas/mathmeas_pixmap_conversions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pixmap src(EXPLICIT_UINT32), dst(EXPLICIT_INT16);
        src.wfm.makeWfmSetStatic();
        OtherGrid grid(&dst.wfm, c.rows, c.columns);
        // The grid strategy is made before the waveform is changed, so the change has to be
        // noticed during the transfer and not while the strategy is set up.
        if (c.spoil)
            c.spoil(dst);
        OtherTarget target(dst, &grid);
        MathMeas_Environment env;
        ScreenAdaptor sa;
        EXPECT_EQ(assertionsOf(c.text, [&] { src.strategy()->addToPixmap(&target, &env, &sa); }), 1);
    }
}

}  // namespace pixmasktest
