/*
 * Converts hue, lightness and saturation triples to RGB and gets them into the palette hardware.
 * The setters scale stored colours by brightness, write them to allRgbValues and then raise
 * iDsyNeedPalupdate, on which the palette task loads the table after a vertical interval. The
 * table has to be filled before the count is raised, or a load could miss the change. The start-up
 * waveform colours and the poke functions write the hardware directly instead.
 */
#include "display/driver/dsy_palette.h"

#include <cstdio>

#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_intr.h"
#include "display/records/dsy_global_modes_record.h"
#include "platform/log/sys_assert.h"
#include "shellSym.h"

// The working copy of the palette in 8-bit components. Colour set n starts at entry n *
// DSY_COLOR_SET_ENTRIES, and the text planes start at DSY_RGB_TEXT0 and DSY_RGB_TEXT1.
DsyRgb allRgbValues[DSY_PALETTE_ENTRIES];
// Nonzero makes dsyLoadPaletteTFT blank the display for the length of each load.
uint8_t dsyTFTPalBlink = 0;
DsyTextWfmInten dsyTextWfmInten = {75, 80};

const DsyTextWfmInten dsyDefaultTextWfmIntensity = {75, 80};
// Percentage of a colour's lightness for each level of a set. It climbs fastest at the low end,
// with level 1 at 22 and level 8 at 73, and level 0 is 0, so that level is black in any hue.
const int16_t dsyGammaCurve[16] = {0, 22, 34, 43, 51, 57, 63, 68, 73, 77, 82, 86, 89, 93, 97, 100};

#define DSY_DEFAULT_TEXT                                                                                           \
    {0, 0, 0}, {180, 48, 75}, {300, 48, 75}, {60, 48, 75}, {240, 35, 100}, {120, 50, 100}, {120, 50, 100},         \
        {120, 50, 100}, {120, 50, 100}, {0, 90, 0}, {0, 90, 0}, {0, 90, 0}, {0, 90, 0}, {165, 50, 15},             \
        {320, 50, 100}, {150, 50, 100}
// The same sixteen triples twice: the first half colours the text planes, and the second half
// supplies one triple for each waveform set.
const DsyHls dsyDefaultHLSValues[32] = {DSY_DEFAULT_TEXT, DSY_DEFAULT_TEXT};
#undef DSY_DEFAULT_TEXT

namespace {

// Palette selections of the display settings (database enumerators).
constexpr uint32_t DSYpalNormal = 0x00560004, DSYpalUser = 0x00F80004, DSYpalTemperature = 0x00568004,
                   DSYpalSpectral = 0x00564004, DSYpalGreen = 0x00558004, DSYpalGray = 0x00554004;
constexpr int16_t kReversedPalette = 3;   // graded the other way round the hue circle
constexpr uint16_t kHwAccessOn = 1, kHwAccessOff = 0;
constexpr uint32_t kBlankAll = 3, kBlankNone = 0;
constexpr int kWfmSets = 12;

using Triples16 = DsyHls[16];

// Text plane 0 colours.
constexpr Triples16 kText0Normal = {{0, 0, 0},      {180, 48, 75},  {300, 48, 75},  {60, 48, 75},
                                    {240, 35, 100}, {160, 50, 100}, {40, 60, 100},  {120, 60, 100},
                                    {195, 50, 100}, {0, 90, 0},     {0, 80, 100},   {60, 80, 100},
                                    {240, 80, 100}, {165, 50, 15},  {0, 0, 0},      {150, 50, 100}};
constexpr Triples16 kText0User = {{0, 0, 0},      {250, 39, 100}, {0, 60, 100},  {108, 45, 100},
                                  {180, 48, 100}, {300, 50, 100}, {44, 50, 100}, {165, 50, 35},
                                  {180, 80, 75},  {145, 62, 99},  {0, 100, 0},   {165, 65, 15},
                                  {79, 80, 100},  {31, 28, 100},  {0, 0, 0},     {150, 50, 100}};
constexpr Triples16 kText0Green = {{0, 0, 0},      {252, 48, 100}, {252, 48, 100}, {252, 48, 100},
                                   {252, 48, 100}, {252, 48, 100}, {252, 48, 100}, {252, 48, 100},
                                   {252, 48, 100}, {252, 48, 100}, {252, 48, 100}, {252, 48, 100},
                                   {252, 48, 100}, {165, 50, 15},  {0, 0, 0},      {150, 50, 100}};
constexpr Triples16 kText0Gray = {{0, 0, 0},    {0, 65, 0},    {0, 65, 0}, {0, 65, 0}, {0, 65, 0}, {0, 65, 0},
                                  {0, 65, 0},   {0, 65, 0},    {0, 65, 0}, {0, 65, 0}, {0, 65, 0}, {0, 65, 0},
                                  {0, 65, 0},   {165, 50, 15}, {0, 0, 0},  {150, 50, 100}};
constexpr Triples16 kText0Six = {{0, 100, 0},    {0, 0, 0},     {240, 50, 100}, {120, 50, 100},
                                 {300, 50, 100}, {0, 50, 100},  {60, 50, 100},  {0, 0, 0},
                                 {0, 100, 0},    {120, 50, 100}, {120, 50, 100}, {0, 0, 0},
                                 {0, 60, 30},    {60, 50, 100}, {0, 0, 0},      {150, 50, 100}};
// Text plane 1 colours, the same in every palette.
constexpr Triples16 kText1 = {{0, 0, 0},     {320, 50, 100}, {180, 80, 100}, {320, 50, 100},
                              {0, 0, 0},     {150, 50, 100}, {60, 75, 100},  {60, 75, 100},
                              {60, 75, 100}, {60, 75, 100},  {60, 75, 100},  {60, 75, 100},
                              {60, 75, 100}, {60, 75, 100},  {60, 75, 100},  {60, 75, 100}};
// Colour set 12, the same in every palette.
constexpr Triples16 kSet12 = {{0, 0, 0},     {0, 0, 0},     {0, 25, 75},   {40, 25, 75},
                              {240, 35, 100}, {120, 50, 100}, {120, 50, 100}, {120, 50, 100},
                              {120, 50, 100}, {0, 90, 0},     {0, 90, 0},     {0, 90, 0},
                              {0, 90, 0},     {0, 25, 75},   {0, 25, 75},   {140, 50, 100}};
// Colour set 13: a ramp of lightness, or of hue for the temperature and spectral palettes.
constexpr Triples16 kSet13Ramp = {{0, 0, 100},  {0, 12, 100}, {0, 15, 100}, {0, 18, 100},
                                  {0, 20, 100}, {0, 23, 100}, {0, 26, 100}, {0, 28, 100},
                                  {0, 31, 100}, {0, 34, 100}, {0, 36, 100}, {0, 39, 100},
                                  {0, 42, 100}, {0, 44, 100}, {0, 47, 100}, {0, 50, 100}};
constexpr Triples16 kSet13Temperature = {{0, 50, 100},   {0, 50, 100},   {342, 50, 100}, {325, 50, 100},
                                         {308, 50, 100}, {291, 50, 100}, {274, 50, 100}, {257, 50, 100},
                                         {240, 50, 100}, {222, 50, 100}, {205, 50, 100}, {188, 50, 100},
                                         {171, 50, 100}, {154, 50, 100}, {137, 50, 100}, {120, 50, 100}};
constexpr Triples16 kSet13Spectral = {{120, 50, 100}, {120, 50, 100}, {139, 50, 100}, {158, 50, 100},
                                      {177, 50, 100}, {197, 50, 100}, {216, 50, 100}, {235, 50, 100},
                                      {255, 50, 100}, {274, 50, 100}, {293, 50, 100}, {312, 50, 100},
                                      {332, 50, 100}, {351, 50, 100}, {10, 50, 100},  {30, 50, 100}};

using Ranges = DsyHls[32];   // sixteen (start, end) pairs

// Entries 2n and 2n + 1 are the start and end of range n. Range 0, for example, is hue 180
// (yellow) rising from lightness 10 to 50.
constexpr Ranges kRangesNormal = {
    {180, 10, 100}, {180, 50, 100}, {300, 10, 100}, {300, 50, 100}, {60, 10, 100},  {60, 50, 100},
    {240, 10, 100}, {240, 50, 100}, {160, 10, 60},  {160, 50, 100}, {40, 10, 60},   {40, 60, 100},
    {120, 10, 60},  {120, 60, 100}, {195, 10, 60},  {195, 50, 100}, {0, 50, 0},     {0, 90, 0},
    {0, 50, 0},     {0, 90, 100},   {60, 50, 0},    {60, 90, 100},  {240, 50, 0},   {240, 90, 100},
    {60, 80, 30},   {60, 0, 30},    {300, 80, 50},  {300, 0, 50},   {150, 87, 30},  {150, 0, 30},
    {0, 0, 0},      {0, 0, 0}};
constexpr Ranges kRangesUser = {
    {250, 10, 100}, {250, 50, 100}, {0, 10, 100},   {0, 50, 100},   {108, 10, 100}, {108, 50, 100},
    {180, 10, 100}, {180, 50, 100}, {300, 10, 100}, {300, 50, 100}, {300, 10, 100}, {300, 50, 100},
    {300, 10, 100}, {300, 50, 100}, {300, 10, 100}, {300, 50, 100}, {44, 10, 100},  {44, 50, 100},
    {44, 10, 100},  {44, 50, 100},  {44, 10, 100},  {44, 50, 100},  {44, 10, 100},  {44, 50, 100},
    {150, 67, 30},  {150, 0, 30},   {120, 40, 100}, {120, 0, 100},  {180, 80, 30},  {180, 0, 30},
    {130, 80, 55},  {130, 0, 55}};
// Ranges 0 to 5 start at lightness 100, which is white in any hue, and fall to the pure colour at
// 50; the same ranges of the normal palette rise from dark instead.
constexpr Ranges kRangesSix = {
    {180, 100, 100}, {180, 50, 100}, {300, 100, 100}, {300, 50, 100}, {60, 100, 100},  {60, 50, 100},
    {240, 100, 100}, {240, 50, 100}, {0, 100, 100},   {0, 50, 100},   {60, 100, 100},  {60, 50, 100},
    {150, 67, 30},   {150, 100, 30}, {120, 40, 100},  {120, 100, 100}, {180, 80, 30},  {180, 100, 30},
    {130, 80, 55},   {130, 100, 55}, {230, 75, 45},   {230, 100, 45},  {330, 80, 55},  {330, 100, 55},
    {60, 80, 30},    {60, 100, 30},  {300, 80, 50},   {300, 100, 50},  {150, 87, 30},  {150, 100, 30},
    {0, 100, 0},     {0, 100, 0}};

// Palettes 2 to 5 grade ranges 0 to 14 alike; range 15 ends them.
struct UniformRanges {
    DsyHls start, end, lastStart, lastEnd;
};
constexpr UniformRanges kUniform[4] = {
    {{0, 50, 100}, {120, 50, 100}, {0, 0, 100}, {0, 0, 0}},     // 2 temperature
    {{120, 50, 100}, {30, 50, 100}, {0, 0, 0}, {0, 0, 0}},      // 3 spectral
    {{240, 10, 100}, {240, 50, 100}, {0, 0, 0}, {0, 0, 0}},     // 4 green
    {{0, 20, 0}, {0, 60, 0}, {0, 0, 0}, {0, 0, 0}}};            // 5 gray

void copy16(DsyHls* to, const DsyHls* from)
{
    for (int k = 0; k < 16; ++k)
        to[k] = from[k];
}

// The stored palettes as they are at load.
void loadStoredPalettes(DsyHls (*p)[DSY_PALETTE_TRIPLES])
{
    // The position in these three arrays is the palette index that dsyGetSpecPalette returns. A
    // null range table selects the uniform grading below.
    const DsyHls* text0[DSY_STORED_PALETTES] = {kText0Normal, kText0User, kText0Normal, kText0Normal,
                                                kText0Green,  kText0Gray, kText0Six};
    const DsyHls* set13[DSY_STORED_PALETTES] = {kSet13Ramp, kSet13Ramp, kSet13Temperature, kSet13Spectral,
                                                kSet13Ramp, kSet13Ramp, kSet13Ramp};
    const DsyHls* ranges[DSY_STORED_PALETTES] = {kRangesNormal, kRangesUser, nullptr, nullptr,
                                                 nullptr,       nullptr,     kRangesSix};
    for (int n = 0; n < DSY_STORED_PALETTES; ++n) {
        copy16(p[n] + DSY_PAL_TEXT0, text0[n]);
        copy16(p[n] + DSY_PAL_TEXT1, kText1);
        copy16(p[n] + DSY_PAL_SET12, kSet12);
        copy16(p[n] + DSY_PAL_SET13, set13[n]);
        for (int k = 0; k < 32; ++k) {
            if (ranges[n]) {
                p[n][DSY_PAL_RANGES + k] = ranges[n][k];
                continue;
            }
            // Only palettes 2 to 5 have a null range table, so n - 2 stays within the four entries
            // of kUniform. A new palette with a null entry would need its own row there.
            const UniformRanges& u = kUniform[n - 2];
            const bool last = k >= 30;
            // Even k is the start of a range and odd k its end; k 30 and 31 are the pair of range
            // 15.
            p[n][DSY_PAL_RANGES + k] = (k & 1) ? (last ? u.lastEnd : u.end) : (last ? u.lastStart : u.start);
        }
    }
}

uint8_t channel(int16_t m1, int16_t m2, int16_t hue)
{
    // Percent to 8 bits, with 50 added to round to nearest: 84 gives 215. A full 100 gives 256,
    // which would wrap to 0 in a byte, hence the limit of 255.
    const int32_t v = (dsyGetRGBvalue(m1, m2, hue) * 256 + 50) / 100;
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A hue of exactly 360 is left as it is; dsyGetRGBvalue yields the same components for it as for
// 0.
int16_t wrapHue(int32_t hue)
{
    while (hue < 0)
        hue += 360;
    while (hue > 360)
        hue -= 360;
    return static_cast<int16_t>(hue);
}

void countUpdate() { iDsyNeedPalupdate = iDsyNeedPalupdate + 1; }

void assertPalette(int16_t palette) { SYS_ASSERT((0 <= palette) && (palette < DSY_STORED_PALETTES)); }

}  // namespace

// The user palette and the mask-hit colour rewrite parts of these later.
DsyHls DsyColorPalettes[DSY_STORED_PALETTES][DSY_PALETTE_TRIPLES];
namespace {
// The initialiser runs the loader during static initialisation. It reads constexpr tables only, so
// it doesn't depend on other initialisers, but one in another source file may run earlier and
// would still find zeros in DsyColorPalettes.
const bool palettesLoaded = (loadStoredPalettes(DsyColorPalettes), true);
}  // namespace

// One colour component, in percent, as a function of hue: it climbs from m1 to m2 over 0 to 60
// degrees, holds m2 until 180, falls back to m1 by 240 and stays there. Fractions are cut off.
int16_t dsyGetRGBvalue(int16_t m1, int16_t m2, int16_t hue)
{
    float h = hue;
    // One added turn is enough, because dsyConvertHLStoRGB subtracts at most 240 from a hue of 0
    // to 360.
    if (h < 0)
        h += 360;
    float value;
    if (h < 60)
        value = m1 + (m2 - m1) * h / 60.0f;
    else if (h < 180)
        value = m2;
    else if (h < 240)
        value = m1 + (m2 - m1) * (240 - h) / 60.0f;
    else
        value = m1;
    return static_cast<int16_t>(value);
}

void dsyConvertHLStoRGB(const DsyHls* hls, DsyRgb* rgb)
{
    const int32_t l = hls->lightness, s = hls->saturation;
    // m2 is the largest and m1 the smallest component in percent, lying equally far above and
    // below the lightness. For {180, 48, 75}, m2 is 48 * 175 / 100 = 84 and m1 is 96 - 84 = 12.
    const int32_t m2 = l <= 50 ? l * (s + 100) / 100 : l + s - l * s / 100;
    const int32_t m1 = 2 * l - m2;
    // Without saturation the hue has no effect and all three components are equal: lightness 90
    // gives 230, and 100 gives 256, held to 255.
    if (s == 0) {
        const int32_t grey = l * 256 / 100;
        const auto g = static_cast<uint8_t>(grey >= 256 ? 255 : grey < 0 ? 0 : grey);
        *rgb = {g, g, g};
        return;
    }
    const auto lo = static_cast<int16_t>(m1), hi = static_cast<int16_t>(m2);
    // The three components read the same curve 120 degrees apart, which puts pure blue at hue 0,
    // red at 120 and green at 240. This differs from the common convention with red at 0, so hues
    // from elsewhere need shifting. {180, 48, 75} becomes 215, 215, 31, a yellow.
    rgb->red = channel(lo, hi, hls->hue);
    rgb->green = channel(lo, hi, static_cast<int16_t>(hls->hue - 120));
    rgb->blue = channel(lo, hi, static_cast<int16_t>(hls->hue - 240));
}

// Fills one colour set: entry 0 is black, and the rest are graded from start to end. A nonzero
// direction walks down the hue circle, zero walks up. The count has to be above 2, since the step
// sizes divide by count - 2.
void convertHLSRangeToRGBArray(const DsyHls* start, const DsyHls* end, int16_t direction, int16_t intensity,
                               DsyRgb* rgb, int16_t count)
{
    float span = direction ? static_cast<float>(start->hue - end->hue) : static_cast<float>(end->hue - start->hue);
    // A negative span means the walk passes through hue 0. Going down from 0 to 120 gives -120, so
    // 240 degrees from blue through cyan, green and yellow to red; going up from 120 to 30 gives
    // -90, so 270.
    while (span < 0)
        span += 360;
    // With 16 entries, one is black and 15 are graded, which leaves 14 steps between the first and
    // last graded entry.
    const float steps = static_cast<float>(count - 2);
    const float hueStep = span / steps;
    const float lightStep = static_cast<float>(end->lightness - start->lightness) / steps;
    const float satStep = static_cast<float>(end->saturation - start->saturation) / steps;
    const DsyHls black = {0, 0, 0};
    dsyConvertHLStoRGB(&black, &rgb[0]);
    for (int i = 0; i + 1 < count; ++i) {
        const float fi = static_cast<float>(i);
        // The move is cut to whole degrees before it is applied. For a span of 240 over 14 steps,
        // i = 1 moves 17 degrees, so a downward walk from hue 0 reaches -17, which wrapHue turns
        // into 343.
        const auto hueMove = static_cast<int32_t>(hueStep * fi);
        DsyHls hls;
        hls.hue = wrapHue(direction ? start->hue - hueMove : start->hue + hueMove);
        // Brightness is applied after the interpolation and touches lightness alone: 50 at an
        // intensity of 80 becomes 40.
        hls.lightness =
            static_cast<int16_t>((start->lightness + static_cast<int32_t>(lightStep * fi)) * intensity / 100);
        hls.saturation = static_cast<int16_t>(start->saturation + static_cast<int32_t>(satStep * fi));
        dsyConvertHLStoRGB(&hls, &rgb[i + 1]);
    }
}

// Palette, range and set are independent, so a range of one palette can grade a set while the
// other sets follow another palette; dsySetWaveformPalette uses this for the references.
void dsyLoadHLSToPalette(int16_t palette, int16_t range, int16_t set, float intensity)
{
    assertPalette(palette);
    SYS_ASSERT((0 <= range) && (range < 16) && (0 <= set) && (set < 14));
    const DsyHls* pair = &DsyColorPalettes[palette][DSY_PAL_RANGES + 2 * range];
    // The spectral palette is the one that walks up the hue circle. The intensity loses its
    // fraction here, so 79.9 counts as 79.
    convertHLSRangeToRGBArray(pair, pair + 1, palette == kReversedPalette ? 0 : 1, static_cast<int16_t>(intensity),
                              &allRgbValues[set * DSY_COLOR_SET_ENTRIES], DSY_COLOR_SET_ENTRIES);
    countUpdate();
}

// Takes the lightness as stored, so the sets loaded this way don't follow the text or trace
// brightness.
void dsySetColorSetPalette(const DsyHls* triples, uint16_t first)
{
    SYS_ASSERT(first + DSY_COLOR_SET_ENTRIES <= DSY_PALETTE_ENTRIES);
    for (int k = 0; k < DSY_COLOR_SET_ENTRIES; ++k)
        dsyConvertHLStoRGB(&triples[k], &allRgbValues[first + k]);
    countUpdate();
}

void dsyVIDApplyPaletteText(const DsyHls* triples, DsyTextWfmInten intensity, int16_t dPlane)
{
    SYS_ASSERT(TEXT_PLANE == dPlane || HISTOGRAM_PLANE == dPlane);
    DsyRgb* to = &allRgbValues[dPlane == TEXT_PLANE ? DSY_RGB_TEXT0 : DSY_RGB_TEXT1];
    for (int k = 0; k < 16; ++k) {
        DsyHls hls = triples[k];
        // Works on a copy, which leaves the stored palette at full lightness for the next
        // brightness change: 48 at a text intensity of 75 becomes 36.
        hls.lightness = static_cast<int16_t>(hls.lightness * intensity.text / 100);
        dsyConvertHLStoRGB(&hls, &to[k]);
    }
    countUpdate();
}

// The start-up grading goes straight into the hardware. The colour table keeps the
// same entries: the palette-load task loads the whole table when it starts and at
// every later update, and would otherwise blank the twelve colour sets.
void dsyVIDApplyPaletteWfm(const DsyHls* triples, DsyTextWfmInten intensity)
{
    for (int set = 0; set < kWfmSets; ++set) {
        DsyRgb* entries = &allRgbValues[set * DSY_COLOR_SET_ENTRIES];
        for (int j = 0; j < DSY_COLOR_SET_ENTRIES; ++j) {
            DsyHls hls = triples[set];
            // Curve and brightness are both percentages, hence the 10000. Lightness 48 at level 8
            // (73) and trace intensity 80 gives 280320 / 10000 = 28. Dividing once at the end
            // avoids rounding twice.
            hls.lightness =
                static_cast<int16_t>(int32_t{hls.lightness} * dsyGammaCurve[j] * intensity.trace / 10000);
            dsyConvertHLStoRGB(&hls, &entries[j]);
        }
        dsyLoadPaletteTFT(entries, static_cast<uint16_t>(set * DSY_COLOR_SET_ENTRIES), DSY_COLOR_SET_ENTRIES);
    }
}

// Expects at least 28 triples: 0 to 15 go to both text planes, and 16 to 27 give one base colour
// to each of the twelve waveform sets. Sets 12 and 13 keep whatever the table holds.
void dsyVIDHLSSetCustomPalette(const DsyHls* triples, DsyTextWfmInten intensity)
{
    dsyVIDApplyPaletteText(triples, intensity, TEXT_PLANE);
    dsyVIDApplyPaletteText(triples, intensity, HISTOGRAM_PLANE);
    dsyVIDApplyPaletteWfm(triples + 16, intensity);
}

// Uses the built-in intensities, not dsyTextWfmInten, so a brightness stored earlier doesn't
// affect the start-up colours.
void dsyInitPalette() { dsyVIDHLSSetCustomPalette(dsyDefaultHLSValues, dsyDefaultTextWfmIntensity); }

int16_t dsyGetSpecPalette(uint32_t selection)
{
    switch (selection) {
    case DSYpalUser: return 1;
    case DSYpalTemperature: return 2;
    case DSYpalSpectral: return 3;
    case DSYpalGreen: return 4;
    case DSYpalGray: return 5;
    // An unknown selection falls back to the normal palette, so the result can index
    // DsyColorPalettes directly. Palette 6 has no selection value and is reached only by passing
    // its index.
    case DSYpalNormal:
    default: return 0;
    }
}

// Waveforms count from 0 here, with the references at 8 to 11, whereas dsySlotIdHitColor counts
// from 1. Waveform 8 therefore reads refImpDimCnt[0].
int16_t dsyGetRefPalette(int16_t waveform)
{
    SYS_ASSERT((8 <= waveform) && (waveform < 12));
    const DsyGlobalModesRecord* modes = DsyGlobalModesRTLPtr;
    if (!modes)
        return 0;   // no display settings mapped yet
    // A pixel-map reference (more than one implicit dimension) takes the third selection.
    const uint32_t selection = modes->refImpDimCnt[waveform - 8] > 1 ? modes->palette[1] : modes->palette[0];
    return dsyGetSpecPalette(selection);
}

void dsyLoadTextPaletteIdx(int16_t palette, int16_t triple, int16_t index)
{
    assertPalette(palette);
    SYS_ASSERT((0 <= triple) && (triple < DSY_PALETTE_TRIPLES) && (0 <= index) && (index < 16));
    // The triple counts from the start of the whole stored palette, not from one of its text
    // blocks, and it is converted without brightness scaling.
    dsyConvertHLStoRGB(&DsyColorPalettes[palette][triple], &allRgbValues[DSY_RGB_TEXT0 + index]);
    countUpdate();
}

// Sets a single text entry from a colour that needn't belong to a stored palette. The next
// dsyVIDApplyPaletteText on that plane replaces it.
void dsyLoadTextHLSToIdx(const DsyHls* hls, int16_t dPlane, int16_t index)
{
    SYS_ASSERT(TEXT_PLANE == dPlane || HISTOGRAM_PLANE == dPlane);
    SYS_ASSERT((0 <= index) && (index < 16));
    dsyConvertHLStoRGB(hls, &allRgbValues[(dPlane == TEXT_PLANE ? DSY_RGB_TEXT0 : DSY_RGB_TEXT1) + index]);
    countUpdate();
}

// Rebuilds both text planes and colour sets 0 to 13 in the table. It writes no hardware itself:
// the helpers raise the update count as they go, and the colours appear with a later load.
// Intensities are percentages, and dsyTextWfmInten isn't consulted.
void dsySetWaveformPalette(int16_t palette, float textIntensity, float traceIntensity)
{
    assertPalette(palette);
    const DsyTextWfmInten intensity = {static_cast<uint16_t>(textIntensity), static_cast<uint16_t>(traceIntensity)};
    dsyVIDApplyPaletteText(&DsyColorPalettes[palette][DSY_PAL_TEXT0], intensity, TEXT_PLANE);
    dsyVIDApplyPaletteText(&DsyColorPalettes[palette][DSY_PAL_TEXT1], intensity, HISTOGRAM_PLANE);
    for (int16_t set = 0; set < 8; ++set)
        dsyLoadHLSToPalette(palette, set, set, traceIntensity);
    // Each reference may follow a different palette from the other waveforms. Set 8, for example,
    // takes range 8 of its own palette and then overwrites text entry 9, so this loop has to come
    // after the text plane was filled above, or the label colours would be lost.
    for (int16_t set = 8; set < kWfmSets; ++set) {
        const int16_t ref = dsyGetRefPalette(set);
        dsyLoadHLSToPalette(ref, set, set, traceIntensity);
        // The reference labels take the reference palette's text colour.
        dsyLoadTextPaletteIdx(ref, static_cast<int16_t>(set + 1), static_cast<int16_t>(set + 1));
    }
    dsySetColorSetPalette(&DsyColorPalettes[palette][DSY_PAL_SET12], DSY_RGB_SET12);
    dsySetColorSetPalette(&DsyColorPalettes[palette][DSY_PAL_SET13], DSY_RGB_SET13);
}

void dsyLoadPaletteTFT(const DsyRgb* rgb, uint16_t usStart, uint16_t usCount)
{
    // The hardware index holds 256 entries for each component, one block after another. A load
    // running past 255 would spill its reds into the greens.
    SYS_ASSERT(256 >= (usStart + usCount));
    if (dsyTFTPalBlink)
        dsyRegWrite(DSY_VGABlCtrl, kBlankAll);
    // Palette access is switched on for the transfer and off again at the end; an early return
    // between the two would leave it on.
    dsyRegWrite(DSY_TFTUPAcc, kHwAccessOn);
    // The index is written once for each component and the data follow in a stream, so the
    // sequence relies on the hardware advancing the index. Another load cutting in halfway would
    // send the remaining values to the wrong entries.
    dsyRegWrite(DSY_TFTIndx, usStart);
    // The palette takes 6 bits a component, so 255 becomes 63 and values that differ only in the
    // low two bits look the same.
    for (uint16_t k = 0; k < usCount; ++k)
        dsyRegWrite(DSY_TFTData, rgb[k].red >> 2u);
    dsyRegWrite(DSY_TFTIndx, usStart + 256u);
    for (uint16_t k = 0; k < usCount; ++k)
        dsyRegWrite(DSY_TFTData, rgb[k].green >> 2u);
    dsyRegWrite(DSY_TFTIndx, usStart + 512u);
    for (uint16_t k = 0; k < usCount; ++k)
        dsyRegWrite(DSY_TFTData, rgb[k].blue >> 2u);
    dsyRegWrite(DSY_TFTUPAcc, kHwAccessOff);
    if (dsyTFTPalBlink)
        dsyRegWrite(DSY_VGABlCtrl, kBlankNone);
}

void dsyLoadPalette(const DsyRgb* rgb, uint16_t first, uint16_t count) { dsyLoadPaletteTFT(rgb, first, count); }

// These two only store the percentage. The table isn't recalculated and no update is counted, so
// the visible colours stay until a palette is applied with the new intensity.
void dsyVIDTextBrightness(uint16_t value) { dsyTextWfmInten.text = value; }
void dsyVIDTraceBrightness(uint16_t value) { dsyTextWfmInten.trace = value; }

// Writes one hardware entry at once and leaves allRgbValues alone, so the next load of the table
// by the palette task undoes it. Components are cut to 8 bits, so 256 becomes 0.
void dsyRgbPoke(int32_t red, int32_t green, int32_t blue, int32_t index)
{
    const DsyRgb rgb = {static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)};
    dsyLoadPaletteTFT(&rgb, static_cast<uint16_t>(index), 1);
}

// The same direct, temporary write as dsyRgbPoke, with hue 0 meaning blue and no brightness or
// curve applied.
void dsyHlsPoke(int32_t hue, int32_t lightness, int32_t saturation, int32_t index)
{
    const DsyHls hls = {static_cast<int16_t>(hue), static_cast<int16_t>(lightness), static_cast<int16_t>(saturation)};
    DsyRgb rgb;
    dsyConvertHLStoRGB(&hls, &rgb);
    dsyLoadPaletteTFT(&rgb, static_cast<uint16_t>(index), 1);
}

// Changes neither table nor hardware, which makes it a way to check a triple before storing it:
// 180, 48, 75 prints R = 215, G = 215, B = 31.
void dsyPrintHLSRGB(int32_t hue, int32_t lightness, int32_t saturation)
{
    const DsyHls hls = {static_cast<int16_t>(hue), static_cast<int16_t>(lightness), static_cast<int16_t>(saturation)};
    DsyRgb rgb;
    dsyConvertHLStoRGB(&hls, &rgb);
    std::printf("R = %d, G = %d, B = %d\n", rgb.red, rgb.green, rgb.blue);
}

SHELL_FUNC(dsySetWaveformPalette);
SHELL_FUNC(dsyLoadPaletteTFT);
SHELL_FUNC(dsyRgbPoke);
SHELL_FUNC(dsyHlsPoke);
SHELL_FUNC(dsyPrintHLSRGB);
SHELL_FUNC(dsyVIDTextBrightness);
SHELL_FUNC(dsyVIDTraceBrightness);
SHELL_FUNC(dsyInitPalette);
SHELL_VAR(dsyTFTPalBlink);
SHELL_VAR(allRgbValues);
