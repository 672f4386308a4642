// Colours: the HLS conversion against hand-computed values, the grading of a colour
// set (both directions round the hue circle), the start-up colours in the palette
// RAM, a stored palette reaching the palette RAM at the next vertical interval, and
// a strip of every stored palette's 256 colours read back from the controller's
// screen picture (PNG, decoded here with libpng).
#include "display/driver/dsy_palette.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_sems.h"
#include "display/records/dsy_global_modes_record.h"
#include "driver_board.h"
#include "png_pixels.h"

namespace {

using dsytest::eventually;

using dsytest::Rgb;

Rgb convert(int16_t h, int16_t l, int16_t s)
{
    const DsyHls hls = {h, l, s};
    DsyRgb rgb;
    dsyConvertHLStoRGB(&hls, &rgb);
    return {rgb.red, rgb.green, rgb.blue};
}

Rgb of(const DsyRgb& c) { return {c.red, c.green, c.blue}; }

// What the palette RAM holds for an 8-bit colour: the top 6 bits of each channel.
Rgb ram(int index) { return {dsySimPaletteEntry(index), dsySimPaletteEntry(256 + index), dsySimPaletteEntry(512 + index)}; }
Rgb six(Rgb c) { return {c.r >> 2, c.g >> 2, c.b >> 2}; }

constexpr uint32_t DSYpalNormal = 0x00560004, DSYpalSpectral = 0x00564004, DSYpalGray = 0x00554004;

TEST(DsyColour, HlsTriplesConvertToRgb)
{
    struct Case {
        int16_t h, l, s;
        Rgb rgb;
    };
    const Case cases[] = {
        {0, 50, 100, {0, 0, 255}},       // blue at 0 degrees
        {120, 50, 100, {255, 0, 0}},     // red
        {240, 50, 100, {0, 255, 0}},     // green
        {180, 50, 100, {255, 255, 0}},   // yellow
        {300, 50, 100, {0, 255, 255}},   // cyan
        {60, 50, 100, {255, 0, 255}},    // magenta
        {45, 100, 0, {255, 255, 255}},   // 100 x 256 / 100 = 256 is held at 255
        {200, 50, 0, {128, 128, 128}},
        {77, 0, 100, {0, 0, 0}},         // lightness 0 is black at any hue
        {300, 0, 40, {0, 0, 0}},
        {360, 50, 100, {0, 0, 255}},     // a full turn is blue again
        {120, 20, 100, {102, 0, 0}},     // m2 = 40: (40 x 256 + 50) / 100
        {180, 36, 75, {161, 161, 23}},   // m1 = 9, m2 = 63
        {30, 50, 100, {128, 0, 255}},    // half-way up the first sixty degrees
        {255, 50, 100, {0, 255, 64}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rgb, convert(c.h, c.l, c.s)) << c.h << ", " << c.l << ", " << c.s;
}

TEST(DsyColour, AGradingRunsFromBlackThroughTheStartToTheEndColour)
{
    const DsyHls start = {180, 10, 100}, end = {180, 50, 100};
    DsyRgb set[16];
    convertHLSRangeToRGBArray(&start, &end, 1, 100, set, 16);
    EXPECT_EQ((Rgb{0, 0, 0}), of(set[0]));
    EXPECT_EQ(convert(180, 10, 100), of(set[1]));
    EXPECT_EQ((Rgb{255, 255, 0}), of(set[15]));
    for (int k = 2; k < 16; ++k)
        EXPECT_GE(set[k].red, set[k - 1].red) << "lightness rises, entry " << k;

    // Intensity scales the lightness of every entry: the end is lightness 25.
    convertHLSRangeToRGBArray(&start, &end, 1, 50, set, 16);
    EXPECT_EQ(convert(180, 25, 100), of(set[15]));
    EXPECT_EQ(convert(180, 5, 100), of(set[1]));
}

TEST(DsyColour, PaletteThreeGradesUpTheHueCircleTheOthersDown)
{
    // Palette 3's ranges run from 120 to 30: upwards through 255 and 360.
    dsyLoadHLSToPalette(3, 0, 0, 100);
    EXPECT_EQ((Rgb{255, 0, 0}), of(allRgbValues[1]));
    EXPECT_EQ((Rgb{0, 255, 64}), of(allRgbValues[8]));   // 120 + 135
    EXPECT_EQ((Rgb{128, 0, 255}), of(allRgbValues[15]));  // 120 + 270 - 360

    // The same two hues graded downwards pass 75 (magenta side) half way.
    const DsyHls start = {120, 50, 100}, end = {30, 50, 100};
    DsyRgb set[16];
    convertHLSRangeToRGBArray(&start, &end, 1, 100, set, 16);
    EXPECT_EQ(convert(120 - 45, 50, 100), of(set[8]));
    EXPECT_EQ((Rgb{128, 0, 255}), of(set[15]));

    // A range from 240 to 120 graded upwards passes 291, then 360 (blue, as 0 is),
    // and ends at 480 - 360.
    const DsyHls from = {240, 50, 100}, to = {120, 50, 100};
    convertHLSRangeToRGBArray(&from, &to, 0, 100, set, 16);
    EXPECT_EQ((Rgb{0, 255, 218}), of(set[4]));   // 240 + 51
    EXPECT_EQ((Rgb{0, 0, 255}), of(set[8]));     // 240 + 120
    EXPECT_EQ((Rgb{255, 0, 0}), of(set[15]));
}

TEST(DsyColour, TheStartUpColoursStayInThePaletteRamAfterThePaletteTaskLoads)
{
    ASSERT_TRUE(dsytest::startDriverOnBoard());
    // The task loads the whole table once when it starts, and again for the text
    // entries the start-up counted: neither may blank the graded colour sets.
    ASSERT_TRUE(eventually([] { return sem_count(semPalUpdt) == 0 && iDsyNeedPalupdate == 0; }));
    const unsigned vtis = dsySimVerticalIntervals();
    ASSERT_TRUE(eventually([&] { return dsySimVerticalIntervals() > vtis + 3; }));
    struct Case {
        int index;
        Rgb rgb;   // 8-bit, from the default triples at text 75 and traces 80
    };
    const Case cases[] = {
        {116, {102, 0, 0}},     // set 7 (120, 50, 100), gamma 51: lightness 20
        {7 * 16 + 15, {205, 0, 0}},   // gamma 100: lightness 40 -> m2 80
        {4 * 16 + 15, {0, 143, 0}},   // set 4 (240, 35, 100): lightness 28
        {0 * 16 + 9, {0, 0, 0}},      // set 0 is black
        {224, {0, 0, 0}},             // text colour 0
        {225, {161, 161, 23}},        // (180, 48, 75) at 75: lightness 36
        {241, {161, 161, 23}},        // text plane 1 the same
    };
    for (const Case& c : cases) {
        EXPECT_EQ(six(c.rgb), ram(c.index)) << "palette index " << c.index;
        EXPECT_EQ(c.rgb, of(allRgbValues[c.index])) << "colour table entry " << c.index;
    }
}

TEST(DsyColour, AStoredPaletteReachesThePaletteRamAtTheNextVerticalInterval)
{
    ASSERT_TRUE(dsytest::startDriverOnBoard());
    // The palette task's start-up loads are over, and no vertical interval comes
    // unless the test makes one.
    const auto quiet = [] { return sem_count(semPalUpdt) == 0 && iDsyNeedPalupdate == 0; };
    ASSERT_TRUE(eventually(quiet));
    dsySimRunVerticalInterval(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(eventually(quiet));
    dsySetWaveformPalette(2, 100, 100);
    EXPECT_GT(iDsyNeedPalupdate, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    bool changed = false;
    for (int k = 0; k < DSY_PALETTE_ENTRIES; ++k)
        changed = changed || ram(k) != six(of(allRgbValues[k]));
    ASSERT_TRUE(changed) << "the table already matched the palette RAM";

    dsySimVerticalInterval();
    const bool loaded = eventually([] {
        for (int k = 0; k < DSY_PALETTE_ENTRIES; ++k)
            if (ram(k) != six(of(allRgbValues[k])))
                return false;
        return true;
    });
    dsySimRunVerticalInterval(true);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(0, iDsyNeedPalupdate);
    // Palette 2, set 0: (0, 50, 100) graded to (120, 50, 100) downwards: blue, then red.
    EXPECT_EQ((Rgb{0, 0, 255}), of(allRgbValues[1]));
    EXPECT_EQ((Rgb{255, 0, 0}), of(allRgbValues[15]));
}

TEST(DsyColour, ReferenceSetsTakeTheirPaletteFromTheReferenceDimensions)
{
    DsyGlobalModesRecord modes{};
    modes.paletteInUse = DSYpalNormal;
    modes.palette[0] = DSYpalGray;
    modes.palette[1] = DSYpalSpectral;
    const int32_t dims[4] = {1, 2, 0, 3};
    for (int r = 0; r < 4; ++r)
        modes.refImpDimCnt[r] = dims[r];
    DsyGlobalModesRecord* was = DsyGlobalModesRTLPtr;
    DsyGlobalModesRTLPtr = &modes;
    EXPECT_EQ(5, dsyGetRefPalette(8));
    EXPECT_EQ(3, dsyGetRefPalette(9));   // a pixel map: the third selection
    EXPECT_EQ(5, dsyGetRefPalette(10));
    EXPECT_EQ(3, dsyGetRefPalette(11));

    dsySetWaveformPalette(0, 100, 100);
    // Reference 1 graded from the gray palette (0, 20, 0) to (0, 60, 0) and its
    // label in the gray palette's text colour; reference 2 from the spectral one.
    EXPECT_EQ((Rgb{153, 153, 153}), of(allRgbValues[8 * 16 + 15]));
    EXPECT_EQ((Rgb{166, 166, 166}), of(allRgbValues[DSY_RGB_TEXT0 + 9]));
    EXPECT_EQ((Rgb{128, 0, 255}), of(allRgbValues[9 * 16 + 15]));
    // Live sets and the other text colours stay with palette 0.
    EXPECT_EQ((Rgb{255, 255, 0}), of(allRgbValues[0 * 16 + 15]));
    EXPECT_EQ(convert(165, 50, 15), of(allRgbValues[DSY_RGB_TEXT0 + 13]));
    DsyGlobalModesRTLPtr = was;

    struct Sel {
        uint32_t selection;
        int16_t palette;
    };
    const Sel sels[] = {{DSYpalNormal, 0}, {0x00F80004, 1}, {0x00568004, 2}, {DSYpalSpectral, 3},
                        {0x00558004, 4},   {DSYpalGray, 5},  {0x00A94004, 0}};
    for (const Sel& s : sels)
        EXPECT_EQ(s.palette, dsyGetSpecPalette(s.selection)) << std::hex << s.selection;
}

TEST(DsyColour, AStripOfEveryStoredPaletteShowsOnTheScreenAtSixBitsPerChannel)
{
    ASSERT_TRUE(dsytest::startDriverOnBoard());
    const char* tmp = std::getenv("MVL_TEST_TMP");
    const std::string dir = tmp ? tmp : "/tmp";
    std::filesystem::create_directories(dir);
    // Colours typed from the stored palettes, each entry's first hand-checked value:
    // text plane 0 colour 1 and the end of colour set 0's range.
    struct Spot {
        Rgb text1, set0End;
    };
    const Spot spots[DSY_STORED_PALETTES] = {
        {convert(180, 48, 75), convert(180, 50, 100)},   {convert(250, 39, 100), convert(250, 50, 100)},
        {convert(180, 48, 75), convert(120, 50, 100)},   {convert(180, 48, 75), convert(30, 50, 100)},
        {convert(252, 48, 100), convert(240, 50, 100)},  {convert(0, 65, 0), convert(0, 60, 0)},
        {convert(0, 0, 0), convert(180, 50, 100)}};
    const int shown = dsySimDisplayedPlane();
    for (int p = 0; p < DSY_STORED_PALETTES; ++p) {
        dsySetWaveformPalette(static_cast<int16_t>(p), 100, 100);
        ASSERT_TRUE(eventually([] { return iDsyNeedPalupdate == 0; })) << p;
        ASSERT_TRUE(eventually([] {
            for (int k = 0; k < DSY_PALETTE_ENTRIES; ++k)
                if (ram(k) != six(of(allRgbValues[k])))
                    return false;
            return true;
        })) << p;
        EXPECT_EQ(spots[p].text1, of(allRgbValues[DSY_RGB_TEXT0 + 1])) << "palette " << p;
        EXPECT_EQ(spots[p].set0End, of(allRgbValues[15])) << "palette " << p;

        // Two rows of 128 entries, three columns and four rows each.
        for (int k = 0; k < DSY_PALETTE_ENTRIES; ++k)
            for (int dx = 0; dx < 3; ++dx)
                for (int dy = 0; dy < 4; ++dy)
                    dsySimSetPixel(shown, (k % 128) * 3 + dx, (k / 128) * 4 + dy, static_cast<UINT8>(k));
        const std::string path = dir + "/palette-" + std::to_string(p) + ".png";
        ASSERT_EQ(0, dsySimScreenPng(path.c_str()));
        int width = 0, height = 0;
        const std::vector<Rgb> pixels = dsytest::readPngPixels(path, &width, &height);
        ASSERT_EQ(640, width);
        ASSERT_EQ(480, height);
        ASSERT_EQ(static_cast<size_t>(640 * 480), pixels.size());
        for (int k = 0; k < DSY_PALETTE_ENTRIES; ++k) {
            const Rgb at = pixels[static_cast<size_t>(42 + (k / 128) * 4 + 1) * 640 + 24 + (k % 128) * 3 + 1];
            const Rgb want = six(of(allRgbValues[k]));
            EXPECT_EQ(want, six(at)) << "palette " << p << " entry " << k;
            // Six bits widen to eight by repeating the top bits.
            EXPECT_EQ((Rgb{want.r << 2 | want.r >> 4, want.g << 2 | want.g >> 4, want.b << 2 | want.b >> 4}), at);
        }
        std::remove(path.c_str());
    }
}

TEST(DsyColour, ContractViolationsStopTheCallingTask)
{
    ASSERT_TRUE(dsytest::startDriverOnBoard());
    struct Case {
        const char* text;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"Assertion failed: 256 >= (usStart + usCount)", [] { dsyLoadPaletteTFT(allRgbValues, 250, 7); }},
        {"Assertion failed: TEXT_PLANE == dPlane || HISTOGRAM_PLANE == dPlane",
         [] {
             const DsyHls white = {0, 100, 0};
             dsyLoadTextHLSToIdx(&white, 2, 0);
         }},
    };
    for (const Case& c : cases) {
        fwtest::LogCapture log;
        EXPECT_EQ(1, fwtest::runInTaskState(c.call)) << c.text;
        EXPECT_TRUE(eventually([&] { return log.count(c.text) == 1; })) << c.text;
    }
    // 250 + 6 is the last load that fits.
    EXPECT_EQ(0, fwtest::runInTaskState([] { dsyLoadPaletteTFT(allRgbValues, 250, 6); }));
}

}  // namespace
