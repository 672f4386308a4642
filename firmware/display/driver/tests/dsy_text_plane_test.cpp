// Drawing into the text planes on the simulated controller: fills in tile-wide
// strips with their right-edge clip, the tile cache's eviction, the raster
// operations of the rules read back as pixels, patterned and doubled lines, the
// glyph drawers (clip, line clipping, half-screen doubling, XOR erase of every
// type), strings with the substitute character, and the general block transfer
// (clipping, host words, sources, refused memory forms).
#include "display/driver/dsy_text_plane.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/driver/dsy_blit.h"
#include "display/driver/dsy_crc.h"
#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_sems.h"
#include "display/dsy_net_mgr.h"
#include "display/records/dsy_global_modes_record.h"
#include "driver_board.h"

namespace {

using dsytest::eventually;

// Draws through the text plane calls on the simulated controller and checks what arrives there:
// pixels read back, the log of transfers, tile contents and interrupt counters. A test issues a
// call, waits in settle() until the done interrupt has given semBlit back, and then reads the
// plane; reading earlier could catch a transfer halfway. Planes, transfer log, tile cache and
// remembered raster operations outlive a test, so the fixture resets them before each one.
// Half-screen mode reaches the drawers through a modes record that the fixture puts in place of
// the driver's own and takes out again afterwards.
constexpr int T0 = FORM_DT_TEXT0, T1 = FORM_DT_TEXT1;
constexpr uint32_t kHalfScreen = 0x00A0C004;

// Any plane number other than T0 reads text plane 1.
UINT8 px(int plane, int x, int y) { return dsySimPixel(plane == T0 ? DSY_SIM_TEXT0 : DSY_SIM_TEXT1, x, y); }

// The columns of one row that hold a non-zero pixel.
std::vector<int> litColumns(int plane, int y)
{
    // The whole row is scanned in ascending order, so comparing the result with an exact list also
    // catches stray pixels outside the drawn shape.
    std::vector<int> cols;
    for (int x = 0; x < 640; ++x)
        if (px(plane, x, y))
            cols.push_back(x);
    return cols;
}

// Ascending like litColumns(), so the two compare directly; range(100, 120) is 100 to 119, and the
// result is empty when to is not above from.
std::vector<int> range(int from, int to)   // from <= c < to
{
    std::vector<int> v;
    for (int c = from; c < to; ++c)
        v.push_back(c);
    return v;
}

// Returns a copy of all pixels, so a snapshot taken before drawing stays valid for comparison
// afterwards.
std::vector<UINT8> plane(int p) { return dsySimPlanePixels(p == T0 ? DSY_SIM_TEXT0 : DSY_SIM_TEXT1); }

class TextPlane : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dsytest::startDriverOnBoard());
        // Must come before the clears: a transfer still running would leave its pixels or its log
        // entry behind them. The assertion inside settle() returns from settle() alone, so after a
        // timeout the caller goes on with the failure recorded.
        settle();
        dsySimFillPlane(DSY_SIM_TEXT0, 0);
        dsySimFillPlane(DSY_SIM_TEXT1, 0);
        dsySimClearBlits();
        // The eviction test depends on the order in which patterns were used, so the cache has to
        // start from its initial state and not from what an earlier test drew.
        dsyTXManageTileInit();
        dsyForgetBlitROps();
        modes = DsyGlobalModesRecord{};
        // The driver's record is kept first, because TearDown() has to put it back: modes is a
        // member of the fixture and its address is dead once the test object is destroyed.
        saved = DsyModesRTLPtr;
        DsyModesRTLPtr = &modes;
    }
    void TearDown() override
    {
        // Waits before the modes pointer changes back, so the test's last transfer ends while its
        // own record is still in place.
        settle();
        DsyModesRTLPtr = saved;
    }
    // The last transfer's done interrupt has given the engine back.
    static void settle() { ASSERT_TRUE(eventually([] { return sem_count(semBlit) == 1; })); }
    void halfScreen(bool on) { modes.gratSize = on ? kHalfScreen : 0; }

    DsyGlobalModesRecord modes{};
    DsyGlobalModesRecord* saved = nullptr;
};

// ---- Fills ----

TEST_F(TextPlane, AFillWiderThanItsTileRunsInPiecesWaitingOnAllButTheLast)
{
    // The counters run on from test to test, so only their increase over these starting values is
    // compared.
    const uint32_t subBefore = dsyIntCounts[DSY_STAT_SBLIT_DONE], doneBefore = dsyIntCounts[DSY_STAT_BLIT_DONE];
    // Right and bottom are exclusive: 120 - 100 = 20 columns and 52 - 50 = 2 rows. With tiles 16
    // wide this gives a strip of 16 at column 100 and one of 4 at 116.
    const Rect r{100, 50, 120, 52};
    dsyFillRect(T0, &r, 7);
    settle();
    const std::vector<DsySimBlit> blits = dsySimBlits();
    ASSERT_EQ(2u, blits.size());
    EXPECT_EQ(100, blits[0].column);
    EXPECT_EQ(16, blits[0].pixels);
    EXPECT_EQ(116, blits[1].column);
    EXPECT_EQ(4, blits[1].pixels);
    EXPECT_EQ(2, blits[1].lines);
    EXPECT_EQ(subBefore + 1, dsyIntCounts[DSY_STAT_SBLIT_DONE]);   // the first strip, waited on
    EXPECT_EQ(doneBefore + 1, dsyIntCounts[DSY_STAT_BLIT_DONE]);   // the last, released by the interrupt
    EXPECT_EQ(range(100, 120), litColumns(T0, 50));
    EXPECT_EQ(range(100, 120), litColumns(T0, 51));
    EXPECT_TRUE(litColumns(T0, 52).empty());
    EXPECT_EQ(7, px(T0, 119, 51));
}

TEST_F(TextPlane, FillsClipAtColumn639AndEmptyFillsDrawNothing)
{
    struct Case {
        Rect r;
        std::vector<int> cols;
    };
    const Case cases[] = {
        {{630, 10, 670, 11}, range(630, 639)},   // 639 - 630 = 9 columns
        {{0, 10, 640, 11}, range(0, 639)},       // even the whole plane stops before 639
        {{200, 10, 200, 11}, {}},                // no width
        {{200, 10, 300, 10}, {}},                // no height
    };
    for (const Case& c : cases) {
        // All cases look at row 10, so without this an empty fill would find the pixels of the
        // case before it.
        dsySimFillPlane(DSY_SIM_TEXT1, 0);
        dsyFillRect(T1, &c.r, 9);
        settle();
        EXPECT_EQ(c.cols, litColumns(T1, 10)) << c.r.left << ".." << c.r.right;
    }
}

TEST_F(TextPlane, TheTileCacheEvictsTheLeastRecentPatternAndReloadsIntoItsTile)
{
    static const uint16_t A[16] = {0xA000}, B[16] = {0xB000}, C[16] = {0xC000}, D[16] = {0xD000}, E[16] = {0xE000};
    const Rect r{0, 0, 16, 1};
    int tileOf[5] = {};
    const uint16_t* patterns[5] = {A, B, C, D, E};
    for (int k = 0; k < 5; ++k) {
        DsyBlitForm f{patterns[k], 16, 16, 0, 0, 2, FORM_DT_MEMORY, 0, 0};
        dsyFillRectPatternRule(T0, &r, &f, 1, 0, DSY_RULE_COPY, 0);
        settle();
        // After a fill, entry 0 names the tile that this fill used; the row read back from that
        // tile proves the pattern was really loaded there.
        tileOf[k] = dsyTileIndices[0];
        EXPECT_EQ(patterns[k][0], dsySimTileRow(tileOf[k], 0)) << k;
    }
    // A to D occupy four entries, so the fifth pattern has to push one out, and A has gone unused
    // the longest. From most to least recent the cache then holds E, D, C, B, which makes B the
    // next to go.
    EXPECT_EQ(tileOf[0], tileOf[4]) << "E takes the tile A held";
    uint32_t entry = 0;
    EXPECT_EQ(0, dsyTXFindTileInList(A, &entry));
    // A again: not cached any more, so it goes into the least recent entry, B's tile.
    DsyBlitForm fa{A, 16, 16, 0, 0, 2, FORM_DT_MEMORY, 0, 0};
    dsyFillRectPatternRule(T0, &r, &fa, 1, 0, DSY_RULE_COPY, 0);
    settle();
    EXPECT_EQ(tileOf[1], dsyTileIndices[0]);
    EXPECT_EQ(0xA000, dsySimTileRow(tileOf[1], 0));
    EXPECT_EQ(0, dsyTXFindTileInList(B, &entry));
    // The pixels are A's: bits 0 and 2 of the row.
    EXPECT_EQ((std::vector<int>{0, 2}), litColumns(T0, 0));
}

TEST_F(TextPlane, RulesCombineTheColouredPatternWithTheDestinationBitByBit)
{
    // Pattern: column 0 on, column 1 off. Destination 0xA under both.
    static const uint16_t onOff[16] = {0x8000};
    struct Case {
        int rule;
        uint8_t fg, bg;
        UINT8 on, off;   // resulting pixels under the on and the off bit
    };
    // The on column combines with fg and the off column with bg. XOR with fg 5 gives 0xA ^ 5 = 0xF
    // and, with bg 0, leaves 0xA; rule 16 swaps the two results. Rule 4 with fg 2 gives 0xA & ~2 =
    // 0x8. Copy is opaque: the off column takes bg, be it 0 or 3. Rules 0, 10 and 15 ignore the
    // pattern, so both columns end alike.
    const Case cases[] = {
        {3, 5, 0, 0x5, 0x0},      // copy
        {3, 5, 3, 0x5, 0x3},      // copy, background coloured
        {6, 5, 0, 0xF, 0xA},      // XOR
        {16, 5, 0, 0xA, 0xF},     // XOR with the colours exchanged
        {7, 5, 0, 0xF, 0xA},      // OR
        {4, 2, 0, 0x8, 0xA},      // clear the colour's bits where the pattern is on
        {10, 5, 0, 0x5, 0x5},     // invert the destination
        {0, 5, 9, 0x0, 0x0},
        {15, 5, 9, 0xF, 0xF},
    };
    for (const Case& c : cases) {
        // Set again for each case, because the rule before has overwritten both destination
        // pixels.
        dsySimSetPixel(DSY_SIM_TEXT0, 40, 20, 0xA);
        dsySimSetPixel(DSY_SIM_TEXT0, 41, 20, 0xA);
        const Rect r{40, 20, 42, 21};
        DsyBlitForm f{onOff, 16, 16, 0, 0, 2, FORM_DT_MEMORY, 0, 0};
        dsyFillRectPatternRule(T0, &r, &f, c.fg, c.bg, c.rule, 0);
        settle();
        EXPECT_EQ(c.on, px(T0, 40, 20)) << "rule " << c.rule;
        EXPECT_EQ(c.off, px(T0, 41, 20)) << "rule " << c.rule;
    }
    // Rule 16 with fg 5, bg 0 is rule 6 with fg 0, bg 5 in the registers.
    dsySimClearBlits();
    // Forgotten before each of the two fills, so that neither can take over raster operations
    // remembered from an earlier one and the logged values are each fill's own.
    dsyForgetBlitROps();
    const Rect r{0, 0, 1, 1};
    DsyBlitForm f{onOff, 16, 16, 0, 0, 2, FORM_DT_MEMORY, 0, 0};
    dsyFillRectPatternRule(T0, &r, &f, 5, 0, 16, 0);
    settle();
    dsyForgetBlitROps();
    dsyFillRectPatternRule(T0, &r, &f, 0, 5, 6, 0);
    settle();
    const std::vector<DsySimBlit> blits = dsySimBlits();
    ASSERT_EQ(2u, blits.size());
    EXPECT_EQ(blits[1].rasOps, blits[0].rasOps);
}

// ---- Lines ----

TEST_F(TextPlane, PatternedLinesRepeatTheirPeriodFromTheirFirstPixel)
{
    dsyDrawHLinePatternRule(T0, 30, 100, 45, 3, 0, DsyTileFirstOn, 10, DSY_RULE_COPY, 0, 0);
    settle();
    EXPECT_EQ((std::vector<int>{30, 40, 50, 60, 70}), litColumns(T0, 100));
    // Fourteen pixels from column 5 end at 18, so the third group of three is cut after 17 and 18.
    // Column 5 is no multiple of 6: the period counts from the line's start, not from the plane's
    // edge.
    dsyDrawHLinePatternRule(T0, 5, 101, 14, 3, 0, DsyTileThreeOn, 6, DSY_RULE_COPY, 0, 0);
    settle();
    EXPECT_EQ((std::vector<int>{5, 6, 7, 11, 12, 13, 17, 18}), litColumns(T0, 101));
    // A period longer than the tile: one dot every 50 rows.
    dsyDrawVLinePatternRule(T0, 300, 10, 120, 4, 0, DsyTileFirstOn, 50, DSY_RULE_COPY);
    settle();
    std::vector<int> rows;
    for (int y = 0; y < 480; ++y)
        if (px(T0, 300, y))
            rows.push_back(y);
    // The line covers rows 10 to 129, so the dot due at row 160 falls outside it.
    EXPECT_EQ((std::vector<int>{10, 60, 110}), rows);
}

TEST_F(TextPlane, HalfScreenDoublesHorizontalLinesUnlessTold)
{
    halfScreen(true);
    dsyDrawHLine(T0, 10, 200, 20, 6);
    // The last argument, 1, turns the doubling off for this call; the pattern calls elsewhere pass
    // 0.
    dsyDrawHLinePatternRule(T0, 10, 300, 20, 6, 0, DsyTileOnes, 16, DSY_RULE_COPY, 0, 1);
    dsyDrawVLine(T0, 500, 200, 5, 6);
    settle();
    std::vector<int> doubled = range(10, 30);
    doubled.push_back(500);   // the vertical line crosses both rows
    EXPECT_EQ(doubled, litColumns(T0, 200));
    EXPECT_EQ(doubled, litColumns(T0, 201));
    EXPECT_EQ(range(10, 30), litColumns(T0, 300));
    EXPECT_TRUE(litColumns(T0, 301).empty());
    EXPECT_EQ(6, px(T0, 500, 204));
    EXPECT_EQ(0, px(T0, 500, 205)) << "vertical lines keep their length";
    halfScreen(false);
    // Plane 1 is still blank here, so a lit pixel in row 401 could come only from a doubled line.
    dsyDrawHLine(T1, 10, 400, 20, 6);
    settle();
    EXPECT_TRUE(litColumns(T1, 401).empty());
}

TEST_F(TextPlane, ShellEntriesRefuseAnythingButATextPlane)
{
    dsyDrawHLine(7, 10, 10, 20, 6);
    dsyTXClearTextPlane(0);
    settle();
    // The transfer log is checked instead of the pixels, so a transfer into any plane at all would
    // show.
    EXPECT_TRUE(dsySimBlits().empty());
}

// ---- Glyphs ----

DsyGlyph header(uint16_t type, int32_t x, int32_t y, const Rect* clip = nullptr)
{
    // The clip is stored as a pointer, so the Rect has to outlive the glyph. The state is ON
    // because the drawers skip a glyph that is OFF.
    DsyGlyph g{};
    g.usType = type;
    g.state = DSY_GL_ON;
    g.x = x;
    g.y = y;
    g.clip = clip;
    g.fg = 5;
    return g;
}

DsyGlyphSimple simple(int32_t x, int32_t y, const uint16_t* bits, int w, int h, const Rect* clip = nullptr)
{
    // The bits are pointed to, not copied, and must stay in place until the glyph has been drawn.
    DsyGlyphSimple s{};
    s.g = header(DSY_GL_SIMPLE, x, y, clip);
    s.bits = bits;
    s.pExtent = Point{w, h};
    return s;
}

TEST_F(TextPlane, ASimpleGlyphIsDrawnOnlyWhenItsCornerLiesInsideTheClip)
{
    static const Rect clip{100, 100, 300, 300};
    struct Case {
        int32_t left;
        bool drawn;
    };
    // A simple glyph appears whole or not at all. Its right corner, left + 16, has to stay below
    // the clip's right edge: 283 + 16 = 299 is drawn, 284 + 16 = 300 is not. On the left, the
    // clip's own column 100 still counts as inside.
    const Case cases[] = {{300 - 16, false}, {300 - 17, true}, {100, true}, {99, false}};
    for (const Case& c : cases) {
        dsySimFillPlane(DSY_SIM_TEXT0, 0);
        DsyGlyphSimple s = simple(c.left, 150, DsyFormOnes, 16, 16, &clip);
        EXPECT_EQ(c.drawn ? 0 : 1, dsyTXGlyphClipped(&s.g));
        dsyTXDrawSimpleGlyph(T0, DSY_RULE_XOR, &s.g);
        settle();
        EXPECT_EQ(c.drawn ? range(c.left, c.left + 16) : std::vector<int>{}, litColumns(T0, 150)) << c.left;
    }
}

TEST_F(TextPlane, LineGlyphsAreCutAtTheirClip)
{
    DsyGlyphLine l{};
    l.g = header(DSY_GL_LINE, -5, 60);
    l.bits = DsyTileOnes;
    l.period = 16;
    l.length = 20;
    l.device = T0;
    dsyTXDrawLineGlyph(T1, DSY_RULE_XOR, &l.g);   // the glyph's own device wins
    settle();
    // Twenty pixels from -5 reach column 14; the five left of the plane are dropped and the other
    // fifteen keep their places.
    EXPECT_EQ(range(0, 15), litColumns(T0, 60));
    // Vertical, reaching the clip's bottom edge: stops one row above it.
    static const Rect clip{0, 0, 640, 100};
    l.g = header(DSY_GL_LINE, 50, 90, &clip);
    l.orientation = 1;
    dsyTXDrawLineGlyph(T0, DSY_RULE_XOR, &l.g);
    settle();
    // From row 90 a length of 20 would run to row 109. With the clip's bottom at 100, nine rows
    // remain, 90 to 98.
    EXPECT_EQ(5, px(T0, 50, 98));
    EXPECT_EQ(0, px(T0, 50, 99));
}

TEST_F(TextPlane, HalfScreenDrawsEveryGlyphRowTwiceInTilesOfSixteen)
{
    halfScreen(true);
    uint16_t bits[16] = {};
    for (int k = 0; k < 12; ++k)
        bits[k] = static_cast<uint16_t>(0x8000u >> k);   // a diagonal
    DsyGlyphSimple s = simple(200, 100, bits, 16, 12);
    dsyTXDrawSimpleGlyph(T0, DSY_RULE_XOR, &s.g);
    settle();
    const std::vector<DsySimBlit> blits = dsySimBlits();
    ASSERT_EQ(2u, blits.size());
    EXPECT_EQ(16, blits[0].lines);
    EXPECT_EQ(100, blits[0].row);
    EXPECT_EQ(8, blits[1].lines);
    EXPECT_EQ(116, blits[1].row);
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ((std::vector<int>{200 + k}), litColumns(T0, 100 + 2 * k)) << k;
        EXPECT_EQ((std::vector<int>{200 + k}), litColumns(T0, 101 + 2 * k)) << k;
    }
    EXPECT_TRUE(litColumns(T0, 124).empty());
}

TEST_F(TextPlane, DrawingAnyGlyphTwiceRestoresThePlane)
{
    // Something under the glyphs, so XOR has to give it back.
    for (int y = 0; y < 480; y += 3)
        for (int x = 0; x < 640; x += 5)
            dsySimSetPixel(DSY_SIM_TEXT0, x, y, static_cast<UINT8>((x + y) & 15));
    // Every glyph below is compared with this one snapshot, so each must restore the plane before
    // the next is drawn.
    const std::vector<UINT8> before = plane(T0);

    DsyGlyphSimple s = simple(60, 60, DsyTileX, 16, 16);
    DsyGlyphDouble d{};
    d.g = header(DSY_GL_DOUBLE, 120, 60);
    d.leftBits = DsyTileX;
    d.rightBits = DsyTileFirstOn;
    d.width = 28;
    d.height = 10;
    DsyGlyphBox b{};
    b.g = header(DSY_GL_BOX, 200, 80);
    b.bits = DsyTileOnes;
    b.period = 16;
    b.height = 30;
    b.width = 40;
    DsyGlyphOBox o{};
    o.g = header(DSY_GL_OBOX, 300, 80);
    o.bits = DsyTileThreeOn;
    o.period = 6;
    o.height = 20;
    o.width = 25;
    o.device = T0;
    DsyGlyphLine l{};
    l.g = header(DSY_GL_LINE, 10, 300);
    l.bits = DsyTileFirstOn;
    l.period = 4;
    l.length = 200;
    l.device = T0;
    DsyGlyphText t{};
    t.g = header(DSY_GL_TEXT, 400, 200);
    t.font = &font_std;
    std::strcpy(t.text, "Ch1 2.50V");
    DsyGlyphBltSimple bs{};
    bs.g = header(DSY_GL_BLT_SIMPLE, 500, 300);
    bs.bits = DsyTileX;
    bs.width = 16;
    bs.height = 16;
    bs.device = T0;
    // The glyph carries a rule of its own; it matches the XOR passed to the drawer, so the second
    // drawing undoes the first.
    bs.rule = DSY_RULE_XOR;
    const DsyGlyph* glyphs[] = {&s.g, &d.g, &b.g, &o.g, &l.g, &t.g, &bs.g};
    for (const DsyGlyph* g : glyphs) {
        // The type in the header picks the drawer, which receives just a pointer to that embedded
        // header. Type and enclosing struct therefore have to agree.
        drawingFunction[g->usType](T0, DSY_RULE_XOR, g);
        settle();
        // A drawer that did nothing would also leave the plane restored, so the first drawing has
        // to change it.
        EXPECT_NE(before, plane(T0)) << "type " << g->usType << " drew nothing";
        drawingFunction[g->usType](T0, DSY_RULE_XOR, g);
        settle();
        EXPECT_EQ(before, plane(T0)) << "type " << g->usType;
    }
    // An OFF glyph draws nothing.
    s.g.state = DSY_GL_OFF;
    dsyTXDrawSimpleGlyph(T0, DSY_RULE_XOR, &s.g);
    settle();
    EXPECT_EQ(before, plane(T0));
}

TEST_F(TextPlane, ABoxIsFourEdgesAroundItsHotSpot)
{
    DsyGlyphBox b{};
    b.g = header(DSY_GL_BOX, 100, 100);
    b.bits = DsyTileOnes;
    b.period = 16;
    b.height = 10;
    b.width = 20;
    dsyTXDrawBoxGlyph(T1, DSY_RULE_XOR, &b.g);   // boxes go to text plane 0
    settle();
    // Hot spot (10, 5): top-left (90, 95); edges at rows 95 and 105, columns 90 and 109.
    EXPECT_EQ(range(90, 110), litColumns(T0, 95));
    // The lower edge lies the full height below the upper one, 95 + 10 = 105, so the box covers
    // eleven rows but exactly twenty columns. Under XOR a corner drawn by two edges would vanish;
    // the unbroken rows show that the edges do not overlap there.
    EXPECT_EQ(range(90, 110), litColumns(T0, 105));
    EXPECT_EQ((std::vector<int>{90, 109}), litColumns(T0, 100));
    EXPECT_TRUE(litColumns(T1, 95).empty());
}

// ---- Strings ----

TEST_F(TextPlane, CharactersTheFontLacksShowCharacter30)
{
    const DsyFont* fonts[] = {&font_std, &font_anno, &font_anno2};
    for (const DsyFont* f : fonts) {
        // '{' is past font_std's last character; '~' is in the annotation fonts' range
        // but not drawn in them.
        const char* lacking = f == &font_std ? "1{" : "1~";
        DsyTextRecord r{f, lacking, 100, 100, nullptr, 5, 0};
        dsySimFillPlane(DSY_SIM_TEXT0, 0);
        dsyCharScan(&r);
        settle();
        const std::vector<UINT8> withLacking = plane(T0);
        dsySimFillPlane(DSY_SIM_TEXT0, 0);
        // 0x1E is 30, the substitute. Font, position and the leading 1 stay the same, so the two
        // planes can differ only in the second character.
        r.text = "1\x1e";
        dsyCharScan(&r);
        settle();
        EXPECT_EQ(plane(T0), withLacking) << f->height;
        // Two blank planes would compare equal as well, so something must have been drawn.
        EXPECT_NE(std::vector<UINT8>(640 * 480, 0), withLacking) << f->height;
    }
}

TEST_F(TextPlane, AStringAt630IsCutBeforeColumn639)
{
    DsyTextRecord r{&font_std, "WWWWWW", 630, 100, nullptr, 5, 0};
    dsyCharScan(&r);
    settle();
    // Stays -1 when nothing is lit, which then fails the check against 630.
    int last = -1;
    for (int y = 0; y < 480; ++y)
        for (int x : litColumns(T0, y))
            last = std::max(last, x);
    EXPECT_GE(last, 630);
    EXPECT_LT(last, 639);
    // Lit pixels cannot show a strip that writes zeros past the edge, so the extent of each
    // transfer is checked too.
    for (const DsySimBlit& b : dsySimBlits())
        EXPECT_LE(b.column + b.pixels, 639);
}

// ---- Block transfer ----

// A 32 x 2 memory source whose bit k of row 0 is set when k is a multiple of 3.
struct Source {
    uint8_t bytes[8] = {};
    Source()
    {
        // The leftmost pixel is the highest bit of its byte: k = 9 sets 0x40 in byte 1. Row 0 is
        // the first four bytes; row 1 stays zero.
        for (int k = 0; k < 32; k += 3)
            bytes[k / 8] |= static_cast<uint8_t>(0x80 >> (k % 8));
    }
    bool bit(int k) const { return k % 3 == 0; }
};

DsyBlitParams params(DsyBlitForm* src, DsyBlitForm* dst, DsyBlitForm* colours, int32_t rule, int32_t x, int32_t y,
                     int32_t w, int32_t h, Rect clip)
{
    // The three forms are kept as pointers and have to live until the transfer is done. The tests
    // pass null for a source the rule does not need and for colours left at their default.
    DsyBlitParams b{};
    b.sourceForm = src;
    b.destForm = dst;
    b.colorForm = colours;
    b.rule = rule;
    b.destX = x;
    b.destY = y;
    b.width = w;
    b.height = h;
    b.clip = clip;
    return b;
}

TEST_F(TextPlane, ATransferLeftOfTheClipStartsAtTheClipWithTheSourceMovedOn)
{
    Source s;
    DsyBlitForm src{s.bytes, 32, 2, 0, 0, 4, FORM_DT_MEMORY, 0, 0};
    DsyBlitForm colours{nullptr, 0, 0, 0, 0, 0, FORM_DT_COLOR, 6, 0};
    for (int x0 : {93, 200}) {   // any alignment of the destination
        dsySimFillPlane(DSY_SIM_TEXT0, 0);
        DsyBlitParams b = params(&src, &DsyText0Form, &colours, DSY_RULE_COPY, x0 - 10, 30, 25, 1,
                                 Rect{x0, 0, 640, 480});
        ASSERT_EQ(0, scopeBitBlt(&b));
        settle();
        // Ten of the 25 columns lie left of the clip, so 15 remain and the first takes source bit
        // 10. The first lit one is bit 12, at x0 + 2: column 95 for x0 = 93.
        std::vector<int> want;
        for (int i = 0; i < 15; ++i)
            if (s.bit(10 + i))
                want.push_back(x0 + i);
        EXPECT_EQ(want, litColumns(T0, 30)) << x0;
        EXPECT_EQ(15, dsySimBlits().back().pixels);
    }
}

TEST_F(TextPlane, HostTransfersPushWholeWordsPerRow)
{
    Source s;
    DsyBlitForm src{s.bytes, 32, 2, 0, 0, 4, FORM_DT_MEMORY, 0, 0};
    DsyBlitParams b = params(&src, &DsyText1Form, nullptr, DSY_RULE_COPY, 300, 40, 17, 2, Rect{0, 0, 640, 480});
    ASSERT_EQ(0, scopeBitBlt(&b));
    settle();
    const DsySimBlit last = dsySimBlits().back();
    EXPECT_EQ(1, last.source);   // HOST
    // Seventeen pixels need two 16-bit words, and each row starts on a fresh word, so two rows
    // take 2 x 2 = 4.
    EXPECT_EQ(4u, last.hostWords);
    EXPECT_EQ(1, px(T1, 300, 40)) << "without a colour form the foreground is 1";
    EXPECT_EQ(1, px(T1, 315, 40));
    EXPECT_EQ(0, px(T1, 316, 40));
}

TEST_F(TextPlane, RulesWithoutSourceRunInsideThePlanes)
{
    dsySimSetPixel(DSY_SIM_TEXT1, 50, 50, 0x3);
    // The four columns 50 to 53 are inverted within their four bits: 0x3 becomes 0xC and the blank
    // ones 0xF, while column 54 keeps its 0.
    DsyBlitParams b = params(nullptr, &DsyText1Form, nullptr, DSY_RULE_INVERT, 50, 50, 4, 1, Rect{0, 0, 640, 480});
    ASSERT_EQ(0, scopeBitBlt(&b));
    settle();
    EXPECT_EQ(0, dsySimBlits().back().source);   // INT
    EXPECT_EQ(0xC, px(T1, 50, 50));
    EXPECT_EQ(0xF, px(T1, 53, 50));
    EXPECT_EQ(0, px(T1, 54, 50));
}

TEST_F(TextPlane, TransfersIntoMemoryAreRefusedAndReleaseTheEngine)
{
    Source s;
    uint8_t target[8] = {};
    DsyBlitForm src{s.bytes, 32, 2, 0, 0, 4, FORM_DT_MEMORY, 0, 0};
    DsyBlitForm dst{target, 32, 2, 0, 0, 4, FORM_DT_MEMORY, 0, 0};
    DsyBlitParams b = params(&src, &dst, nullptr, DSY_RULE_XOR, 0, 0, 16, 1, Rect{0, 0, 32, 2});
    EXPECT_EQ(-1, scopeBitBlt(&b));
    // Checked without settle(): no transfer was started, so no done interrupt will give the
    // semaphore back, and the call itself must have done so before returning. Otherwise the next
    // drawing call would wait for it in vain.
    EXPECT_EQ(1, sem_count(semBlit));
    EXPECT_EQ(std::vector<uint8_t>(8, 0), std::vector<uint8_t>(target, target + 8));
    // Clipped to nothing: the engine is released at once too.
    DsyBlitParams none = params(&src, &DsyText0Form, nullptr, DSY_RULE_XOR, 700, 0, 16, 1, Rect{0, 0, 640, 480});
    // Column 700 lies right of the clip's edge at 640, so nothing is left to draw. That counts as
    // success, 0, unlike the refused memory form with its -1.
    EXPECT_EQ(0, scopeBitBlt(&none));
    EXPECT_EQ(1, sem_count(semBlit));
    EXPECT_TRUE(dsySimBlits().empty());
}

}  // namespace
