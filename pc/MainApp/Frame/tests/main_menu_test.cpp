// The main menu of a model, built from the program's resources: what each
// feature takes out or puts in, the simpler Measure and Math menus, the registry
// switches, the bar's picture and the items every model loses.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "MainMenu.h"
#include "gdi/gdi.h"

namespace {

// Codes by which a menu model is asked for its features. Each is a single bit, but they are passed
// one at a time and looked up as whole numbers in a set, so two codes joined with OR would match
// nothing.
constexpr unsigned long kFour = 0x2000000, kXy = 0x40000, kAdvMath = 0x800000, kRoll = 0x10000, kFast = 0x4000,
                        kSegmented = 0x20000, kSerial = 64, kCommMask = 32, kCommMeas = 8192, kCommTrig = 4096;

// The lambda holds its own copy of the set, so the model stays usable after the argument is gone
// and later changes to the caller's set do not reach it. The remaining members keep the defaults
// of MenuModel.
MenuModel model(std::set<unsigned long> features)
{
    MenuModel m;
    m.feature = [features](unsigned long code) { return features.count(code) != 0; };
    return m;
}

// Builds the menu on construction and keeps the bitmap beside it, because a bitmap item in a menu
// refers to its bitmap without owning it. Anything a test wants to change in the model must be set
// before this object is made.
struct Built {
    CMenu menu;
    CBitmap bitmap;
    int channels = 0;
    bool ok = false;
    explicit Built(const MenuModel& m) { ok = BuildMainMenu(menu, bitmap, m, channels); }
    // A search by command goes down into the submenus too, so this answers for the whole menu.
    // GetMenuState returns -1 for an item it cannot find.
    bool has(UINT id) const { return ::GetMenuState(menu.m_hMenu, id, MF_BYCOMMAND) != static_cast<UINT>(-1); }
    std::string title(int pos) const
    {
        // Zeroed so that a position without text gives an empty string. Longer titles would be cut
        // to 63 characters.
        char text[64] = {};
        ::GetMenuStringA(menu.m_hMenu, static_cast<UINT>(pos), text, sizeof text, MF_BYPOSITION);
        return text;
    }
    HMENU popup(int pos) const { return ::GetSubMenu(menu.m_hMenu, pos); }
    // Searches from one popup downwards, which shows where an item sits and not merely that the
    // menu has it somewhere.
    static bool inPopup(HMENU popup, UINT id) { return ::GetMenuState(popup, id, MF_BYCOMMAND) != static_cast<UINT>(-1); }
};

// Leaves out kCommMask and kCommMeas. Masks would put another menu in front of Math and move it
// from position 8 to 9, so the tests that need these two add them.
const std::set<unsigned long> kFull = {kFour, kXy, kAdvMath, kRoll, kFast, kSegmented, kSerial, kCommTrig};

TEST(MainMenu, AFullFourChannelModel)
{
    Built b(model(kFull));
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.channels, 4);
    // The titles tell the variants apart: the full Measure and Math menus end without spaces,
    // while the simpler ones end with two.
    EXPECT_EQ(b.title(7), "Mea&sure");
    EXPECT_EQ(b.title(8), "&Math");
    // Items of the small series only, and items no model keeps.
    for (UINT gone : {40170u, 32827u, 40145u, 40146u, 57665u, 40151u, 40164u, 40150u, 40238u, 33297u})
        EXPECT_FALSE(b.has(gone)) << gone;
    for (UINT kept : {33226u, 33236u, 32805u, 33401u, 33404u, 32809u, 33498u, 40172u, 32828u, 40171u, 33412u, 32899u})
        EXPECT_TRUE(b.has(kept)) << kept;
    EXPECT_EQ(::GetMenuState(b.menu.m_hMenu, 33330, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    // The picture closes the bar.
    const int last = ::GetMenuItemCount(b.menu.m_hMenu) - 1;
    // GetMenuItemID gives -1 for an entry that opens a submenu, so this also shows that the
    // picture is an ordinary item.
    EXPECT_EQ(::GetMenuItemID(b.menu.m_hMenu, last), kMenuBitmapItem);
    EXPECT_NE(::GetMenuState(b.menu.m_hMenu, static_cast<UINT>(last), MF_BYPOSITION) & MF_BITMAP, 0u);
    // The palette submenu keeps its name with fast acquisition.
    char text[64] = {};
    bool found = false;
    // An entry that opens a submenu has no command number to search for, so the palette is found
    // by its text.
    for (int k = 0; k < ::GetMenuItemCount(b.popup(5)); ++k) {
        ::GetMenuStringA(b.popup(5), static_cast<UINT>(k), text, sizeof text, MF_BYPOSITION);
        found = found || std::string(text) == "&Hastlume/ZizIR Palette";
    }
    EXPECT_TRUE(found);
}

TEST(MainMenu, EachMissingFeatureTakesItsItems)
{
    struct Case {
        unsigned long feature;
        std::set<UINT> gone;
    } cases[] = {
        {kXy, {33236}},
        {kRoll, {32805}},
        {kFast, {33401}},
        {kSegmented, {33404, 32809}},
        {kSerial, {33498, 40172}},
        {kCommTrig, {32828, 40171}},
    };
    // Each round takes a single feature out of the full set. Without kRoll, for instance, 32805
    // must be gone while 33236, 33401 and the items of the other rows remain.
    for (const Case& c : cases) {
        std::set<unsigned long> features = kFull;
        features.erase(c.feature);
        Built b(model(features));
        ASSERT_TRUE(b.ok);
        for (UINT id : c.gone)
            EXPECT_FALSE(b.has(id)) << "feature " << c.feature << " item " << id;
        // Only those: the others of the table stay.
        for (const Case& other : cases) {
            if (other.feature == c.feature)
                continue;
            for (UINT id : other.gone) {
                EXPECT_TRUE(b.has(id)) << "feature " << c.feature << " took " << id;
            }
        }
    }
}

TEST(MainMenu, WithoutFastAcquisitionThePaletteIsRenamed)
{
    std::set<unsigned long> features = kFull;
    features.erase(kFast);
    Built b(model(features));
    ASSERT_TRUE(b.ok);
    // The texts are gathered first so that the new name can be required and the old one ruled out.
    // Being a set it holds equal texts once, so a count of 1 means that the name occurs.
    std::set<std::string> texts;
    char text[64];
    for (int k = 0; k < ::GetMenuItemCount(b.popup(5)); ++k) {
        ::GetMenuStringA(b.popup(5), static_cast<UINT>(k), text, sizeof text, MF_BYPOSITION);
        texts.insert(text);
    }
    EXPECT_EQ(texts.count("ZizIR Palette"), 1u);
    EXPECT_EQ(texts.count("&Hastlume/ZizIR Palette"), 0u);
    // Still the submenu of the second palette.
    EXPECT_TRUE(Built::inPopup(b.popup(5), 40225));
}

TEST(MainMenu, WithoutAdvancedMathTheSimpleMeasureAndMathMenus)
{
    // Runs without and with the communication features. With them Masks takes position 8 and Math
    // moves to 9, while Measure stays at 7 in both rounds.
    for (bool commMask : {false, true}) {
        std::set<unsigned long> features = {kFour, kXy, kRoll, kFast, kSegmented, kSerial, kCommTrig};
        if (commMask)
            features.insert({kCommMask, kCommMeas});
        Built b(model(features));
        ASSERT_TRUE(b.ok);
        const int math = commMask ? 9 : 8;
        EXPECT_EQ(b.title(math), "&Math  ") << commMask;
        EXPECT_EQ(b.title(7), "Mea&sure  ") << commMask;
        // Resource 161's Math has no equation editor, 158's Measure no histograms.
        EXPECT_FALSE(Built::inPopup(b.popup(math), 32899));
        EXPECT_TRUE(Built::inPopup(b.popup(math), 32893));
        EXPECT_FALSE(Built::inPopup(b.popup(7), 33412));
        EXPECT_TRUE(Built::inPopup(b.popup(7), 32856));
        if (commMask) {
            EXPECT_EQ(b.title(8), "M&asks");
        }
    }
}

TEST(MainMenu, TwoChannelsWithAdvancedMath)
{
    std::set<unsigned long> features = kFull;
    // This Math menu is a third variant: it has the two trailing spaces of the simple one but
    // keeps the equation editor, 32899, and lacks 32893. Measure remains the full one because
    // advanced math is still there.
    features.erase(kFour);
    Built b(model(features));
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.channels, 2);
    EXPECT_EQ(b.title(8), "&Math  ");
    EXPECT_TRUE(Built::inPopup(b.popup(8), 32899));
    EXPECT_FALSE(Built::inPopup(b.popup(8), 32893));
    EXPECT_EQ(b.title(7), "Mea&sure");
    // Without four channels there is no X-Y-Z, whatever the displays.
    EXPECT_FALSE(b.has(33236));
}

TEST(MainMenu, CommunicationMaskTesting)
{
    std::set<unsigned long> features = kFull;
    features.insert(kCommMask);
    {
        Built b(model(features));
        ASSERT_TRUE(b.ok);
        EXPECT_EQ(b.title(8), "M&asks");
        EXPECT_EQ(b.title(9), "&Math");
        EXPECT_TRUE(b.has(33500));
        // Without the communication measurements their group goes.
        EXPECT_FALSE(b.has(33486));
    }
    // The set already holds kCommMask, so this adds the measurements on top of the masks. Their
    // group must then be inside Measure at position 7.
    features.insert(kCommMeas);
    Built b(model(features));
    EXPECT_TRUE(b.has(33486));
    EXPECT_TRUE(Built::inPopup(b.popup(7), 33486));
}

TEST(MainMenu, RegistrySwitchesAndTheSmallSeries)
{
    // The full model has neither 57665 nor 40238. With both switches set they have to appear.
    MenuModel m = model(kFull);
    m.debugMenus = true;
    m.remoteDisplay = true;
    {
        Built b(m);
        EXPECT_TRUE(b.has(57665));
        EXPECT_TRUE(b.has(40238));
    }
    // Changes the same model, so the two switches stay on. The small series loses 33226 and gains
    // the items that the full model test expects to be absent, but 33297 is missing here as well.
    m.smallSeries = true;
    Built b(m);
    EXPECT_FALSE(b.has(33226));
    for (UINT kept : {40170u, 32827u, 40145u, 40146u, 57665u, 40151u, 40164u, 40150u})
        EXPECT_TRUE(b.has(kept)) << kept;
    EXPECT_FALSE(b.has(33297));
}

TEST(MainMenu, ThePictureFollowsTheScreenHeight)
{
    // 480 lines use picture 133, or 175 on Windows 9x. 768 and 1024 have their own pictures, and a
    // height without one, such as 600, falls back to 133.
    struct Case {
        int height;
        bool win9x;
        UINT picture;
    } cases[] = {{480, false, 133}, {480, true, 175}, {768, false, 172}, {1024, false, 173}, {600, false, 133}};
    for (const Case& c : cases) {
        MenuModel m = model(kFull);
        m.screenHeight = c.height;
        m.windows9x = c.win9x;
        Built b(m);
        // A second load of the expected resource has a handle of its own, so the pictures are
        // compared by width and height.
        CBitmap want;
        ASSERT_TRUE(want.LoadBitmap(c.picture));
        BITMAP got{}, expected{};
        ASSERT_NE(GetObjectA(static_cast<HBITMAP>(b.bitmap), sizeof got, &got), 0);
        ASSERT_NE(GetObjectA(static_cast<HBITMAP>(want), sizeof expected, &expected), 0);
        EXPECT_EQ(got.bmWidth, expected.bmWidth) << c.height;
        EXPECT_EQ(got.bmHeight, expected.bmHeight) << c.height;
    }
}

}  // namespace
