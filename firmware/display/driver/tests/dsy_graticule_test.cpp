// Graticules on the simulated display controller: each style drawn with XOR into
// cleared text planes, the screen saved as a PNG and decoded here with libpng, and
// a few telling pixels probed in the text colour 13; the separator bands in text
// plane 1; the label bitmaps against their texts.
#include "display/driver/dsy_graticule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_palette.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_text_plane.h"
#include "driver_board.h"
#include "png_pixels.h"

namespace {

using dsytest::eventually;

using dsytest::Rgb;

// The screen's pixels; empty unless the picture is 640 x 480.
std::vector<Rgb> readPng(const std::string& path)
{
    int width = 0, height = 0;
    std::vector<Rgb> out = dsytest::readPngPixels(path, &width, &height);
    return width == 640 && height == 480 ? out : std::vector<Rgb>{};
}

struct Probe {
    int x, y;
};

struct StyleCase {
    const char* what;
    int32_t style, split, ratio;
    std::vector<Probe> on;    // show graticule colour 13
    std::vector<Probe> off;   // do not
};

std::string tmpDir()
{
    const char* t = std::getenv("MVL_TEST_TMP");
    std::string dir = t != nullptr ? t : "/tmp";
    std::filesystem::create_directories(dir);
    return dir;
}

DsyGlyphGrat gratGlyph(int32_t style, int32_t split, int32_t ratio)
{
    DsyGlyphGrat g;
    std::memset(&g, 0, sizeof g);
    g.usType = DSY_GL_GRAT;
    g.style = style;
    g.split = split;
    g.splitRatio = ratio;
    return g;
}

// Draws the glyph into cleared planes and waits for the engine.
void drawAlone(const DsyGlyphGrat& g)
{
    ASSERT_TRUE(fwtest::runInTask(
        [&] {
            dsyTXClearTextPlane(FORM_DT_TEXT0);
            dsyTXClearTextPlane(FORM_DT_TEXT1);
            dsyTXDrawGratGlyph(FORM_DT_TEXT0, DSY_RULE_XOR, reinterpret_cast<const DsyGlyph*>(&g));
        },
        30000));
    ASSERT_TRUE(eventually([] { return sem_count(semBlit) == 1; }, std::chrono::milliseconds(10000)));
}

TEST(DsyGraticule, EachStyleShowsItsMarksOnTheScreen)
{
    ASSERT_TRUE(dsytest::startDriverOnBoard());
    // Single graticule: x0 24, y0 42, 500 x 400, 50 a division; centre (274, 242).
    const StyleCase cases[] = {
        {"0: nothing", 0, 0, 100, {}, {{24, 42}, {274, 242}, {74, 92}}},
        {"1: frame with edge ticks",
         1,
         0,
         100,
         {{24, 42}, {523, 42}, {24, 442}, {524, 442}, {24, 300}, {524, 300}, {34, 43}, {44, 45}, {74, 47}, {25, 52}},
         {{35, 43}, {34, 47}, {74, 92}, {274, 242}, {26, 242}}},
        // Major dots at every interior crossing but row 4 and column 5, where the
        // centre cross's period-2 dots show alone (XOR would cancel a double).
        {"2: crosshair",
         2,
         0,
         100,
         {{74, 92}, {474, 392}, {324, 142}, {74, 242}, {274, 92}, {26, 242}, {274, 44}, {34, 241}},
         {{84, 92}, {74, 93}, {31, 242}, {274, 51}, {124, 97}}},
        // Both graticules of the 80/20 split carry the full minor grid.
        {"3: grid on the 80/20 split",
         3,
         1,
         80,
         {{24, 42}, {24, 122}, {34, 52}, {74, 46}, {24, 126}, {24, 446}, {34, 166}, {74, 134}, {74, 142}},
         {{35, 52}, {74, 49}, {74, 135}, {300, 124}}},
        // Minor dots everywhere but row 4 and column 5, where the centre cross's
        // period-2 dots show alone.
        {"4: full grid",
         4,
         0,
         100,
         {{34, 92}, {74, 102}, {26, 242}, {274, 44}, {284, 92}, {274, 102}, {34, 242}},
         {{35, 92}, {274, 103}, {31, 242}, {75, 242}}},
        // IRE: B 13; 110 IRE at row 55, 100 IRE labelled at 80 and shortened by 20;
        // 0 IRE at row 288 (y 330); the set-up line at 256 + 13 (y 311).
        {"5: first video graticule",
         5,
         0,
         100,
         {{25, 55}, {523, 55}, {45, 80}, {503, 80}, {26, 330}, {28, 330}, {25, 311}},
         {{504, 80}, {27, 330}, {300, 56}, {300, 92}}},
        // On a 50/50 half only the odd levels: B 6, 100 IRE at row 18 (y 60), not
        // 110 IRE at row 6 (y 48) nor 90 IRE at row 31 (y 73).
        {"5: first video graticule on the 50/50 split",
         5,
         1,
         50,
         {{45, 60}, {300, 60}},
         {{300, 48}, {300, 73}}},
        // Volts: s 35, B 8; 0.8 V labelled at row 8 (y 50), 0 V at row 288 (y 330),
        // 0.35 V dashed at row 157 + 8 (y 207).
        {"6: second video graticule",
         6,
         0,
         100,
         {{45, 50}, {523, 50}, {45, 85}, {26, 330}, {25, 207}},
         {{44, 60}, {27, 330}, {300, 51}}},
    };
    // The palette task loads the start-up colours after dsyInit, the table and then the
    // text entries; a colour read halfway has new reds with old greens and blues.
    ASSERT_TRUE(eventually([] { return sem_count(semPalUpdt) == 0 && iDsyNeedPalupdate == 0; }));
    const unsigned vtis = dsySimVerticalIntervals();
    ASSERT_TRUE(eventually([&] { return dsySimVerticalIntervals() > vtis + 3; }));
    const int text13 = dsySimPaletteColor(DSY_RGB_TEXT0 + 13);
    const Rgb c13 = {(text13 >> 16) & 0xFF, (text13 >> 8) & 0xFF, text13 & 0xFF};
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.what);
        drawAlone(gratGlyph(c.style, c.split, c.ratio));
        const std::string path = tmpDir() + "/graticule-" + std::to_string(c.style) + "-" + std::to_string(c.ratio) + ".png";
        ASSERT_EQ(0, dsySimScreenPng(path.c_str()));
        const std::vector<Rgb> screen = readPng(path);
        std::remove(path.c_str());
        ASSERT_EQ(640u * 480u, screen.size());
        for (const Probe& p : c.on)
            EXPECT_EQ(c13, screen[static_cast<size_t>(p.y) * 640 + p.x]) << "(" << p.x << ", " << p.y << ") not drawn";
        for (const Probe& p : c.off)
            EXPECT_FALSE(c13 == screen[static_cast<size_t>(p.y) * 640 + p.x]) << "(" << p.x << ", " << p.y << ") drawn";
    }
}

TEST(DsyGraticule, ASplitFillsItsBandInTextPlaneOneAndTheOtherBandIsErased)
{
    ASSERT_TRUE(dsytest::startDriverOnBoard());
    struct Case {
        int32_t split, ratio;
        int bandTop;   // -1: no band
    };
    const Case cases[] = {{1, 80, 123}, {1, 50, 243}, {1, 100, -1}, {0, 80, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        drawAlone(gratGlyph(1, c.split, c.ratio));
        for (int band : {123, 243}) {
            const bool filled = band == c.bandTop;
            for (int y = band - 1; y <= band + 3; ++y)
                for (int x : {23, 24, 300, 524, 525}) {
                    const bool inside = filled && y >= band && y < band + 3 && x >= 24 && x < 525;
                    EXPECT_EQ(inside ? DSY_GRAT_BAND_COLOUR : 0, dsySimPixel(DSY_SIM_TEXT1, x, y) & 0x0F)
                        << "(" << x << ", " << y << ")";
                }
        }
    }
    // A graticule drawn over a band left by the other split erases it first.
    ASSERT_TRUE(fwtest::runInTask([] {
        DsyGlyphGrat g = gratGlyph(1, 1, 50);
        dsyTXDrawGratGlyph(FORM_DT_TEXT0, DSY_RULE_XOR, reinterpret_cast<const DsyGlyph*>(&g));
        g.splitRatio = 80;
        dsyTXDrawGratGlyph(FORM_DT_TEXT0, DSY_RULE_XOR, reinterpret_cast<const DsyGlyph*>(&g));
    }, 30000));
    ASSERT_TRUE(eventually([] { return sem_count(semBlit) == 1; }, std::chrono::milliseconds(10000)));
    EXPECT_EQ(0, dsySimPixel(DSY_SIM_TEXT1, 300, 244) & 0x0F);
    EXPECT_EQ(DSY_GRAT_BAND_COLOUR, dsySimPixel(DSY_SIM_TEXT1, 300, 124) & 0x0F);
}

TEST(DsyGraticule, LabelBitmapsFollowTheirTextsAndAreEmptyWhereThereIsNone)
{
    for (int k = 0; k < DSY_NTSC_LABELS; ++k) {
        bool any = false;
        for (int row = 0; row < 16; ++row) {
            any = any || NTSCLabelGlyphs[k][row] != 0;
            if (row >= 5) {
                EXPECT_EQ(0, NTSCLabelGlyphs[k][row]) << k;
            }
        }
        EXPECT_EQ(ntscLabels[k][0] != '\0', any) << k;
    }
    for (int k = 0; k < DSY_PAL_LABELS; ++k) {
        bool any = false;
        for (int row = 0; row < 5; ++row)
            any = any || PALLabelGlyphs[k][row] != 0;
        EXPECT_EQ(palLabels[k][0] != '\0', any) << k;
    }
    // Different texts, different pictures.
    EXPECT_NE(0, std::memcmp(PALLabelGlyphs[0], PALLabelGlyphs[1], sizeof PALLabelGlyphs[0]));
    EXPECT_NE(0, std::memcmp(DsyNZP7, DsyNP35, sizeof DsyNZP7));
}

}  // namespace
