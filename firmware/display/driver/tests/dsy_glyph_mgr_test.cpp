// The glyph manager on the simulated display controller: updates against a model
// of the text plane (solid blocks XORed in), the hysteresis, OFF glyphs, the
// position up-map captured at the immediate queue's sender, the handle list with
// its memory, and erase-all followed by update-all restoring both planes.
#include "display/driver/dsy_glyph_mgr.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <limits>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "display/driver/dsy_crc.h"
#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_graticule.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_text_plane.h"
#include "display/dsy_draw.h"
#include "driver_board.h"
#include "up_capture.h"

namespace {

using dsytest::eventually;

// ---- The immediate queue's values, captured at its sender ----
using Sent = dsytest::Sent<int16_t>;
using Capture = dsytest::UpCapture<int16_t>;
// Drops the captured values and end-of-transmission counts gathered so far, so that the next step
// can check exact numbers instead of totals.
void forgetSent() { Capture::forget(); }
using dsytest::inTask;
using dsytest::planeCrc;

// Left, top, right, bottom in text-plane pixels: the 500 x 400 graticule from (24, 42). Glyphs
// store its address, not its values, so it has to outlive them.
const Rect kGratClip = {24, 42, 524, 442};

struct Block {
    int x, y, w, h;   // text-plane pixels
    // 0 to 15 only: planeDiffers masks the plane's pixels to their low four bits, so a larger
    // value could not match.
    uint8_t colour;
};

// Text plane 0 (or 1) holds exactly the blocks, XORed over 0: the first differing
// pixel, or "" when all agree.
std::string planeDiffers(int plane, const std::vector<Block>& blocks)
{
    std::vector<UINT8> model(640 * 480, 0);
    // XOR makes overlapping blocks mix and equal ones cancel, as on the plane itself. The index is
    // not range-checked: a block has to lie inside 640 x 480, and one crossing the right edge
    // would run on into the next row.
    for (const Block& b : blocks)
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x)
                model[static_cast<size_t>(y) * 640 + x] ^= b.colour;
    const std::vector<UINT8> got = dsySimPlanePixels(plane);
    // k runs row by row, so k = 91004 is pixel (91004 % 640, 91004 / 640) = (124, 142). The
    // comparison takes the low four bits, while the message prints the whole byte read.
    for (size_t k = 0; k < model.size(); ++k)
        if ((got[k] & 0x0F) != model[k]) {
            std::ostringstream os;
            os << "pixel (" << k % 640 << ", " << k / 640 << ") is " << int(got[k]) << ", expected "
               << int(model[k]);
            return os.str();
        }
    return "";
}

// A solid w x h simple glyph at graticule position (x, y), offset (24, 42),
// up-mapped as a waveform marker at element 3.
DsyGlyphSimple solid(int32_t x, int32_t y, uint8_t fg, int32_t hyst = 0)
{
    DsyGlyphSimple s;
    // Fields not set below stay zero, among them hotX, which one up-map case sets itself.
    std::memset(&s, 0, sizeof s);
    s.g.usType = DSY_GL_SIMPLE;
    s.g.state = DSY_GL_ON;
    s.g.x = x;
    s.g.y = y;
    s.g.offX = 24;
    s.g.offY = 42;
    s.g.clip = &kGratClip;
    s.g.fg = fg;
    s.g.upmapKind = 1;
    s.g.upmapIndex = 3;
    s.bits = DsyTileOnes;
    s.hystX = hyst;
    s.hystY = hyst;
    // Eight by eight is the size the expected blocks in the tests use; a change here has to be
    // made there too.
    s.pExtent = {8, 8};
    return s;
}

// The ids expected for the X and Y position of an up-map kind 1 glyph, which is what solid()
// builds.
constexpr int32_t kWfmPosX = 0x015A4050, kWfmPosY = 0x015A8050;

// The handle list and both text planes outlast a single test, so SetUp brings them to a known
// empty state and TearDown frees whatever handles a test left linked, also after a failed ASSERT.
class GlyphMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dsytest::startDriverOnBoard());
        Capture::install();
        inTask([] {
            dsyGlyphMgrDeleteAllHandles();
            dsyTXClearTextPlane(FORM_DT_TEXT0);
            dsyTXClearTextPlane(FORM_DT_TEXT1);
        });
        // Comes after the clean-up, so nothing sent while deleting handles or clearing planes
        // counts towards the test.
        forgetSent();
    }
    void TearDown() override
    {
        inTask([] { dsyGlyphMgrDeleteAllHandles(); });
    }
    static std::vector<Sent> taken() { return Capture::taken(); }
    static int eotCount() { return Capture::endsOfTransmission(); }
};

// Needs neither board nor fixture: the check works on the two glyphs alone.
TEST(GlyphHysteresis, PositionsAtTheEndsOfTheRangeAreFarApart)
{
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        int32_t x1, y1, x2, y2;
        int32_t within;
    };
    // Differences that do not fit in 32 bits must not pass as small ones: kMax - kMin would wrap
    // to -1, and 0 - kMin to kMin, whose negation is negative again. The last two cases are truly
    // near, by 2 and by 3, and count as within 3 even at the ends of the range.
    const Case cases[] = {
        {0, 0, kMin, 0, 0}, {kMin, 0, 0, 0, 0}, {kMax, 0, kMin, 0, 0}, {0, kMin, 0, 0, 0},
        {kMin, 0, kMin + 2, 0, 1}, {kMax, kMax, kMax - 3, kMax, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " against " << c.x2 << "," << c.y2);
        DsyGlyphSimple a = solid(c.x1, c.y1, 5, 3), b = solid(c.x2, c.y2, 5, 3);
        EXPECT_EQ(c.within, dsyGlyphHysteresisCheck(&a.g, &b.g));
    }
}

TEST_F(GlyphMgrTest, AnUpdateDrawsAndReportsOnlyWhatMovedBeyondTheHysteresisOrChanged)
{
    struct Case {
        const char* what;
        int32_t hyst, dx, dy;
        uint8_t fg;
        bool redrawn;
    };
    // The limit is inclusive: 3 within 3 stays, 4 is redrawn. One axis beyond it is enough, as in
    // (1, 4), and a new colour forces a redraw however small the move.
    const Case cases[] = {
        {"identical, no hysteresis", 0, 0, 0, 5, false},
        {"moved 2 within 3", 3, 2, 0, 5, false},
        {"moved 3 within 3", 3, 0, -3, 5, false},
        {"moved 4 beyond 3", 3, 4, 0, 5, true},
        {"moved 4 down beyond 3", 3, 1, 4, 5, true},
        {"colour changed within 3", 3, 1, 0, 9, true},
        {"moved 1 without hysteresis", 0, 1, 0, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DsyGlyphMgrHandle* h = nullptr;
        inTask([&] {
            h = dsyGlyphMgrCreateHandle();
            // This glyph ends with the lambda, yet the update in the next task is compared against
            // it, so the manager has to work from its own copy.
            DsyGlyphSimple first = solid(100, 100, 5, c.hyst);
            EXPECT_EQ(0, dsyGlyphMgrUpdate(h, &first.g));
        });
        // Graticule (100, 100) plus the offset (24, 42) gives (124, 142), which is also the
        // position reported below.
        ASSERT_EQ("", planeDiffers(DSY_SIM_TEXT0, {{124, 142, 8, 8, 5}}));
        std::vector<Sent> firstSent = taken();
        ASSERT_EQ(2u, firstSent.size());
        EXPECT_EQ(kWfmPosX, firstSent[0].id);
        EXPECT_EQ(3, firstSent[0].elem);
        EXPECT_EQ(124, firstSent[0].value);
        EXPECT_EQ(kWfmPosY, firstSent[1].id);
        EXPECT_EQ(142, firstSent[1].value);
        EXPECT_EQ(1, eotCount());
        forgetSent();

        inTask([&] {
            DsyGlyphSimple next = solid(100 + c.dx, 100 + c.dy, c.fg, c.hyst);
            EXPECT_EQ(0, dsyGlyphMgrUpdate(h, &next.g));
        });
        if (c.redrawn) {
            EXPECT_EQ("", planeDiffers(DSY_SIM_TEXT0, {{124 + c.dx, 142 + c.dy, 8, 8, c.fg}}));
            const std::vector<Sent> s = taken();
            ASSERT_EQ(2u, s.size());
            EXPECT_EQ(124 + c.dx, s[0].value);
            EXPECT_EQ(142 + c.dy, s[1].value);
            EXPECT_EQ(1, eotCount());
        } else {
            // The old block stays where it was drawn, not where the request asked for it, and the
            // report is held back with it: the reported position matches the picture.
            EXPECT_EQ("", planeDiffers(DSY_SIM_TEXT0, {{124, 142, 8, 8, 5}}));
            EXPECT_TRUE(taken().empty());
            EXPECT_EQ(0, eotCount());
        }
        // Erase first, then delete: the empty plane expected afterwards shows that the XOR erase
        // removed the block where it was last drawn, and the next case starts clean.
        inTask([&] {
            EXPECT_EQ(0, dsyGlyphMgrErase(h));
            EXPECT_EQ(0, dsyGlyphMgrDeleteHandle(h));
        });
        EXPECT_EQ("", planeDiffers(DSY_SIM_TEXT0, {}));
        forgetSent();
    }
}

TEST_F(GlyphMgrTest, AnOffGlyphErasesAndReportsMinusOneOnceThenNothing)
{
    DsyGlyphMgrHandle* h = nullptr;
    inTask([&] {
        h = dsyGlyphMgrCreateHandle();
        DsyGlyphSimple shown = solid(200, 50, 7);
        dsyGlyphMgrUpdate(h, &shown.g);
    });
    ASSERT_EQ("", planeDiffers(DSY_SIM_TEXT0, {{224, 92, 8, 8, 7}}));
    forgetSent();
    inTask([&] {
        DsyGlyphSimple off = solid(200, 50, 7);
        off.g.state = DSY_GL_OFF;
        EXPECT_EQ(0, dsyGlyphMgrUpdate(h, &off.g));
    });
    EXPECT_EQ("", planeDiffers(DSY_SIM_TEXT0, {}));
    std::vector<Sent> s = taken();
    ASSERT_EQ(2u, s.size());
    EXPECT_EQ(kWfmPosX, s[0].id);
    EXPECT_EQ(3, s[0].elem);
    // The value is a signed 16-bit -1. Both sides are cast because it would otherwise be promoted
    // to int -1 and differ from 65535.
    EXPECT_EQ(static_cast<uint16_t>(0xFFFF), static_cast<uint16_t>(s[0].value));
    EXPECT_EQ(static_cast<uint16_t>(0xFFFF), static_cast<uint16_t>(s[1].value));
    forgetSent();
    // A second OFF glyph, even elsewhere, equals the first: nothing drawn or sent.
    inTask([&] {
        DsyGlyphSimple off = solid(300, 80, 2);
        off.g.state = DSY_GL_OFF;
        EXPECT_EQ(0, dsyGlyphMgrUpdate(h, &off.g));
    });
    EXPECT_EQ("", planeDiffers(DSY_SIM_TEXT0, {}));
    EXPECT_TRUE(taken().empty());
    EXPECT_EQ(0, eotCount());
}

// Calls the up-map directly, without a handle or any drawing, so only the kind, the position and
// the clip decide what is sent.
TEST_F(GlyphMgrTest, ThePositionUpMapReportsByKindAndOnlyInsideTheClip)
{
    // Ends at row 247, above the full graticule's 442. A glyph at y 250 lands on row 292: outside
    // this clip but still within the graticule, which separates kind 1 from kind 4.
    const Rect upperZoom = {24, 42, 524, 247};
    struct Case {
        const char* what;
        uint32_t kind;
        int32_t x, y, hotX;
        bool reported;
        int32_t idX, idY, elem;   // elem -1: not indexed
        int16_t rx, ry;
    };
    // Kind 4 is still reported below the clip but not to its right, where x is 600 + 24 = 624. The
    // hot spot of 5 leaves the reported x at 100 + 24 = 124. The caret sends element -1 although
    // solid() sets index 3.
    const Case cases[] = {
        {"marker inside", 1, 100, 100, 0, true, kWfmPosX, kWfmPosY, 3, 124, 142},
        {"marker below its clip", 1, 100, 250, 0, false, 0, 0, 0, 0, 0},
        {"zoomed cursor below its clip", 4, 100, 250, 0, true, 0x015AC0D0, 0x015B00D0, 3, 124, 292},
        {"zoomed cursor right of its clip", 4, 600, 250, 0, false, 0, 0, 0, 0, 0},
        {"cursor with a hot spot reports its reference point", 3, 100, 100, 5, true, 0x014A4050, 0x015A0050, 3, 124,
         142},
        {"caret, not indexed", 5, 10, 20, 0, true, 0x00180050, 0x011C8050, -1, 34, 62},
        {"kind 16 is none", 16, 100, 100, 0, false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forgetSent();
        inTask([&] {
            DsyGlyphSimple g = solid(c.x, c.y, 3);
            g.g.clip = &upperZoom;
            g.g.upmapKind = c.kind;
            g.g.hotX = c.hotX;
            dsyGlyphPositionUpmap(&g.g);
        });
        const std::vector<Sent> s = taken();
        // A glyph that is not reported must not send an end of transmission either.
        if (!c.reported) {
            EXPECT_TRUE(s.empty());
            EXPECT_EQ(0, eotCount());
            continue;
        }
        ASSERT_EQ(2u, s.size());
        EXPECT_EQ(c.idX, s[0].id);
        EXPECT_EQ(c.idY, s[1].id);
        EXPECT_EQ(c.elem, s[0].elem);
        EXPECT_EQ(c.elem, s[1].elem);
        EXPECT_EQ(c.rx, s[0].value);
        EXPECT_EQ(c.ry, s[1].value);
        EXPECT_EQ(1, eotCount());
    }
}

TEST_F(GlyphMgrTest, DeletingUnlinksAndFreesTheHandleWithItsGlyphCopies)
{
    inTask([] {
        DsyGlyphMgrHandle* a = dsyGlyphMgrCreateHandle();
        DsyGlyphMgrHandle* b = dsyGlyphMgrCreateHandle();
        // New handles go in at the head, so b, created last, comes first and points on to a.
        EXPECT_EQ(b, FirstGlyphMgrListItem);
        EXPECT_EQ(a, b->next);
        EXPECT_EQ(0, dsyGlyphMgrDeleteHandle(b));
        EXPECT_EQ(a, FirstGlyphMgrListItem);
        EXPECT_EQ(nullptr, a->prev);
        // Lives on the stack and was never linked: the delete has to find it missing from the list
        // and return -1 without freeing it.
        DsyGlyphMgrHandle stranger = {};
        EXPECT_EQ(-1, dsyGlyphMgrDeleteHandle(&stranger));
        EXPECT_EQ(0, dsyGlyphMgrDeleteHandle(a));
        EXPECT_EQ(nullptr, FirstGlyphMgrListItem);
    });
    // Owners that create and delete handles at run time must not leak the copies:
    // 4000 handles with a requested and a drawn copy each (OFF: nothing drawn).
    size_t before = 0, after = 0;
    inTask([&] {
        before = mallinfo2().uordblks;
        for (int k = 0; k < 4000; ++k) {
            DsyGlyphMgrHandle* h = dsyGlyphMgrCreateHandle();
            DsyGlyphSimple g = solid(k % 400, 10, 1);
            g.g.state = DSY_GL_OFF;
            g.g.upmapKind = 0;
            dsyGlyphMgrUpdate(h, &g.g);
            // Makes sure the drawn copy exists even for an OFF glyph; otherwise the memory check
            // below would cover only the requested one.
            EXPECT_NE(nullptr, h->drawn);
            dsyGlyphMgrDeleteHandle(h);
        }
        after = mallinfo2().uordblks;
    });
    const size_t copies = 4000 * 2 * sizeof(DsyGlyphSimple);
    // The margin is an eighth of all copies, 1000 of 8000. Leaking just one of the two copies per
    // handle would leave 4000 behind and fail, while small allocator noise passes.
    EXPECT_LT(after, before + copies / 8) << "grew by " << after - before << " bytes";
}

TEST_F(GlyphMgrTest, EraseAllThenUpdateAllRestoresBothTextPlanes)
{
    DsyGlyphMgrHandle* first = nullptr;
    inTask([&] {
        first = dsyGlyphMgrCreateHandle();
        DsyGlyphSimple a = solid(100, 100, 5);
        dsyGlyphMgrUpdate(first, &a.g);
        // Lands on (128, 145) and shares 4 x 5 pixels with a, which hold 5 ^ 6 = 3. Erasing or
        // redrawing either glyph an odd number of times too many would show in the checksum.
        DsyGlyphSimple b = solid(104, 103, 6);   // overlaps a: XOR
        dsyGlyphMgrUpdate(dsyGlyphMgrCreateHandle(), &b.g);
        DsyGlyphLine line;
        std::memset(&line, 0, sizeof line);
        line.g.usType = DSY_GL_LINE;
        line.g.state = DSY_GL_ON;
        line.g.x = 0;
        line.g.y = 300;
        line.g.offX = 24;
        line.g.offY = 42;
        line.g.clip = &kGratClip;
        line.g.fg = 11;
        line.bits = DsyTileOnes;
        line.period = 16;
        line.length = 200;
        line.orientation = 0;
        line.device = FORM_DT_TEXT0;
        dsyGlyphMgrUpdate(dsyGlyphMgrCreateHandle(), &line.g);
        DsyGlyphGrat grat;
        std::memset(&grat, 0, sizeof grat);
        // The manager receives a plain DsyGlyph pointer through the cast below, so this type field
        // is what marks the glyph as a graticule.
        grat.usType = DSY_GL_GRAT;
        grat.style = DSY_GRAT_FULL;
        grat.split = 1;
        grat.splitRatio = 80;
        dsyGlyphMgrUpdate(dsyGlyphMgrCreateHandle(), reinterpret_cast<DsyGlyph*>(&grat));
        dsyGlyphMgrCreateHandle();   // a handle with nothing requested is skipped
    });
    const uint16_t crc0 = planeCrc(DSY_SIM_TEXT0), crc1 = planeCrc(DSY_SIM_TEXT1);
    // Without this check an empty plane 1 would satisfy the checksum comparisons below trivially.
    ASSERT_NE(0, dsySimPixel(DSY_SIM_TEXT1, 300, 124)) << "the 80/20 band is in text plane 1";
    const int32_t indicatorRedraws = dsyCallCount("UpdateMeasIndicators");

    inTask([] { dsyGlyphMgrEraseAll(); });
    EXPECT_EQ("", planeDiffers(DSY_SIM_TEXT0, {}));
    // Erase-all empties plane 0 but leaves the graticule's band standing in plane 1.
    EXPECT_EQ(crc1, planeCrc(DSY_SIM_TEXT1));
    for (DsyGlyphMgrHandle* h = FirstGlyphMgrListItem; h != nullptr; h = h->next)
        EXPECT_EQ(nullptr, h->drawn);

    // Only the forced handle comes back.
    inTask([&] { EXPECT_EQ(0, dsyGlyphMgrForceUpdate(first)); });
    EXPECT_EQ("", planeDiffers(DSY_SIM_TEXT0, {{124, 142, 8, 8, 5}}));

    int32_t result = -1;
    inTask([&] { result = dsyGlyphMgrUpdateAll(); });
    EXPECT_EQ(0, result);
    // The first glyph is already back on the plane when update-all runs. One more XOR would wipe
    // it out, so equal checksums also show that it was not simply drawn over itself.
    EXPECT_EQ(crc0, planeCrc(DSY_SIM_TEXT0));
    EXPECT_EQ(crc1, planeCrc(DSY_SIM_TEXT1));
    EXPECT_EQ(indicatorRedraws + 1, dsyCallCount("UpdateMeasIndicators"));
}

TEST_F(GlyphMgrTest, TextPlaneOneUpdatesCopyTheNewGlyphAndClearTheOld)
{
    DsyGlyphMgrHandle* h = nullptr;
    auto bar = [](int32_t x) {
        DsyGlyphSimple s = solid(x, 200, 9);
        s.g.upmapKind = 0;
        return s;
    };
    inTask([&] {
        h = dsyGlyphMgrCreateHandle();
        DsyGlyphSimple g = bar(50);
        dsyGlyphMgrUpdateTxt1(h, &g.g);
    });
    EXPECT_EQ("", planeDiffers(DSY_SIM_TEXT1, {{74, 242, 8, 8, 9}}));
    EXPECT_EQ("", planeDiffers(DSY_SIM_TEXT0, {}));
    // The same request again copies once more: still one bar, not XORed away.
    inTask([&] {
        DsyGlyphSimple g = bar(50);
        dsyGlyphMgrUpdateTxt1(h, &g.g);
    });
    EXPECT_EQ("", planeDiffers(DSY_SIM_TEXT1, {{74, 242, 8, 8, 9}}));
    inTask([&] {
        DsyGlyphSimple g = bar(54);
        dsyGlyphMgrUpdateTxt1(h, &g.g);
    });
    // Moving by 4 makes the old and new bars share columns 78 to 81. These must keep colour 9,
    // where XOR would leave 0, and columns 74 to 77 must be cleared.
    EXPECT_EQ("", planeDiffers(DSY_SIM_TEXT1, {{78, 242, 8, 8, 9}}));
}

}  // namespace
