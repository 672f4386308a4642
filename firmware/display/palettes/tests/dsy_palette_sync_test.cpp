// The user palette rewritten from the user colours (placement, grading ranges,
// copies), made current only when a palette element selects it, and the stored
// palette of each palette selection. Memory only: no controller runs here, so the
// palette-update count is not taken by an interrupt.
#include "display/dsy_palette_sync.h"

#include <gtest/gtest.h>

#include <cstring>

#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_palette.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_net_mgr.h"
#include "display/records/dsy_global_modes_record.h"
#include "display/records/dsy_user_palette_record.h"

// Found by argument-dependent lookup: the colour type lives in the global namespace.
bool operator==(const DsyHls& a, const DsyHls& b)
{
    return a.hue == b.hue && a.lightness == b.lightness && a.saturation == b.saturation;
}
std::ostream& operator<<(std::ostream& os, const DsyHls& c)
{
    return os << '(' << c.hue << ", " << c.lightness << ", " << c.saturation << ')';
}

namespace {

constexpr uint32_t DSYpalNormal = 0x00560004, DSYpalUser = 0x00F80004, DSYpalTemperature = 0x00568004,
                   DSYpalSpectral = 0x00564004, DSYpalGreen = 0x00558004, DSYpalGray = 0x00554004;

class UserPalette : public ::testing::Test {
protected:
    void SetUp() override
    {
        dsyInitPalette();
        std::memcpy(keptPalette_, DsyColorPalettes[1], sizeof keptPalette_);
        // Every colour distinct: general colours 0-5, waveform colours 6-17.
        for (int k = 0; k < DSY_USER_PALETTE_COLORS; ++k) {
            colours_.hue[k] = static_cast<int16_t>(10 * k + 5);
            colours_.lightness[k] = static_cast<int16_t>(20 + 4 * k);
            colours_.saturation[k] = static_cast<int16_t>(30 + k);
        }
        DsyUserPaletteRTLPtr = &colours_;
        DsyGlobalModesRecord* gm = dsyExecGM();
        std::memset(gm, 0, sizeof *gm);
        gm->paletteInUse = gm->palette[0] = gm->palette[1] = DSYpalNormal;
    }
    void TearDown() override
    {
        std::memcpy(DsyColorPalettes[1], keptPalette_, sizeof keptPalette_);
        DsyUserPaletteRTLPtr = nullptr;
    }
    DsyHls colour(int k) const { return DsyHls{colours_.hue[k], colours_.lightness[k], colours_.saturation[k]}; }
    static const DsyHls& user(int triple) { return DsyColorPalettes[1][triple]; }

    DsyUserPaletteRecord colours_{};
    DsyHls keptPalette_[DSY_PALETTE_TRIPLES];
};

TEST_F(UserPalette, WaveformColoursFillTextColoursAndGradingRangesStartingFortyDarker)
{
    // Lightness of waveform colour w -> the start of its grading range.
    const struct {
        int w;
        int16_t lightness, start;
    } grading[] = {{0, 30, 0}, {1, 70, 30}, {2, 40, 0}, {3, 41, 1}, {4, 100, 60}, {11, 0, 0}};
    for (const auto& g : grading)
        colours_.lightness[6 + g.w] = g.lightness;
    dsyUpdateUserPaletteColors();

    for (const auto& g : grading) {
        SCOPED_TRACE(g.w);
        EXPECT_EQ(g.start, user(DSY_PAL_RANGES + 2 * g.w).lightness);
        EXPECT_EQ(g.lightness, user(DSY_PAL_RANGES + 2 * g.w + 1).lightness);
    }
    for (int w = 0; w < 12; ++w) {
        SCOPED_TRACE(w);
        const DsyHls c = colour(6 + w);
        EXPECT_EQ(c, user(DSY_PAL_TEXT0 + w + 1));
        EXPECT_EQ(c, user(DSY_PAL_RANGES + 2 * w + 1));
        const DsyHls start = user(DSY_PAL_RANGES + 2 * w);
        EXPECT_EQ(c.hue, start.hue);
        EXPECT_EQ(c.saturation, start.saturation);
    }
}

TEST_F(UserPalette, GeneralColoursAndTheirCopiesLandInTheirPlaces)
{
    const DsyHls untouchedText0 = user(DSY_PAL_TEXT0 + 14), untouchedSet12 = user(DSY_PAL_SET12 + 2),
                 untouchedSet13 = user(DSY_PAL_SET13 + 13), untouchedText1 = user(DSY_PAL_TEXT1 + 4);
    dsyUpdateUserPaletteColors();
    const struct {
        int triple;
        int general;
    } placed[] = {
        {DSY_PAL_TEXT0 + 0, 0},  {DSY_PAL_TEXT0 + 13, 1}, {DSY_PAL_TEXT0 + 15, 3}, {DSY_PAL_TEXT1 + 1, 2},
        {DSY_PAL_TEXT1 + 2, 5},  {DSY_PAL_SET12 + 13, 4},
        // Copies of text plane 0 colour 0 and text plane 1 colour 1.
        {DSY_PAL_TEXT1 + 0, 0},  {DSY_PAL_TEXT1 + 3, 2},  {DSY_PAL_SET12 + 0, 0}, {DSY_PAL_SET12 + 1, 0},
        {DSY_PAL_SET13 + 0, 0},  {DSY_PAL_SET13 + 1, 0},
    };
    for (const auto& p : placed)
        EXPECT_EQ(colour(p.general), user(p.triple)) << "triple " << p.triple;
    EXPECT_EQ(untouchedText0, user(DSY_PAL_TEXT0 + 14));
    EXPECT_EQ(untouchedSet12, user(DSY_PAL_SET12 + 2));
    EXPECT_EQ(untouchedSet13, user(DSY_PAL_SET13 + 13));
    EXPECT_EQ(untouchedText1, user(DSY_PAL_TEXT1 + 4));
}

TEST_F(UserPalette, ColoursReloadTheHardwareOnlyWhenAPaletteElementSelectsTheUserPalette)
{
    // Neither element: palette 1 rewritten, the colour table and its count untouched.
    DsyRgb before[DSY_PALETTE_ENTRIES];
    std::memcpy(before, allRgbValues, sizeof before);
    const int32_t updates = iDsyNeedPalupdate;
    dsyUpdateUserPaletteColors();
    EXPECT_EQ(colour(6), user(DSY_PAL_TEXT0 + 1));
    EXPECT_EQ(updates, iDsyNeedPalupdate);
    EXPECT_EQ(0, std::memcmp(before, allRgbValues, sizeof before));

    // Either element selecting it makes the user palette current.
    for (int element : {0, 1}) {
        SCOPED_TRACE(element);
        dsyInitPalette();
        DsyGlobalModesRecord* gm = dsyExecGM();
        gm->palette[0] = gm->palette[1] = DSYpalNormal;
        gm->palette[element] = gm->paletteInUse = DSYpalUser;
        const int32_t counted = iDsyNeedPalupdate;
        dsyUpdateUserPaletteColors();
        EXPECT_GT(iDsyNeedPalupdate, counted);
        DsyRgb loaded[DSY_PALETTE_ENTRIES];
        std::memcpy(loaded, allRgbValues, sizeof loaded);
        // What is current is the rewritten palette 1, not the normal one.
        dsySetWaveformPalette(0, 100, 100);
        EXPECT_NE(0, std::memcmp(loaded, allRgbValues, sizeof loaded));
        dsySetWaveformPalette(1, 100, 100);
        EXPECT_EQ(0, std::memcmp(loaded, allRgbValues, sizeof loaded));
    }
}

TEST(PaletteSelection, NamesItsStoredPalette)
{
    const struct {
        uint32_t selection;
        int16_t palette;
    } cases[] = {{DSYpalNormal, 0},   {DSYpalUser, 1},  {DSYpalTemperature, 2},
                 {DSYpalSpectral, 3}, {DSYpalGreen, 4}, {DSYpalGray, 5}};
    for (const auto& c : cases) {
        dsyExecGM()->paletteInUse = c.selection;
        EXPECT_EQ(c.palette, dsyGetPalette()) << std::hex << c.selection;
    }
}

}  // namespace
