// Dialog units against the dialog's own font: a template laid out in known units,
// its pixels checked against base units measured here with FreeType on the very
// face file the font configuration names (no GDI text call involved).
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <string>

#include "controls/controls.h"
#include "controls/dialog.h"
#include "mfc/dialog.h"

namespace {

struct Units {
    int x = 0;
    int y = 0;
};

// The face file behind a family name, as the platform's font configuration maps it.
std::string faceFile(const char* family, int& index)
{
    static FcConfig* config = [] {
        FcConfig* c = FcConfigCreate();
        FcConfigParseAndLoad(c, reinterpret_cast<const FcChar8*>(MVL_TEST_FONT_CONFIG), FcTrue);
        FcConfigBuildFonts(c);
        return c;
    }();
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(config, pat, &res);
    FcPatternDestroy(pat);
    std::string file;
    FcChar8* f = nullptr;
    index = 0;
    if (match && FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch) file = reinterpret_cast<const char*>(f);
    if (match) FcPatternGetInteger(match, FC_INDEX, 0, &index);
    if (match) FcPatternDestroy(match);
    return file;
}

// Horizontal: the average width of the 52 letters, (cx / 26 + 1) / 2, from the face's
// unhinted advances; vertical: the cell height of the glyphs hinted for one-bit
// drawing, as the screen draws them.
Units measuredUnits(const char* family, int pointSize)
{
    int index = 0;
    std::string file = faceFile(family, index);
    EXPECT_FALSE(file.empty()) << family;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    Units u;
    if (FT_Init_FreeType(&lib) != 0) return u;
    if (FT_New_Face(lib, file.c_str(), index, &face) == 0) {
        const int em = (pointSize * 96 + 36) / 72;
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
        double advance = 0;
        for (const char* c = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"; *c; ++c) {
            FT_Load_Char(face, static_cast<FT_ULong>(*c), FT_LOAD_NO_HINTING);
            advance += face->glyph->linearHoriAdvance / 65536.0;
        }
        const long width = std::lround(advance);
        const long ascent = (face->size->metrics.ascender + 63) >> 6;
        const long descent = (-face->size->metrics.descender + 63) >> 6;
        u.x = static_cast<int>((width / 26 + 1) / 2);
        u.y = static_cast<int>(ascent + descent);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return u;
}

// The platform's rounding: half away from zero.
int scaled(int v, int base, int div)
{
    return (v * base + div / 2) / div;
}

struct Item {
    int id;
    RECT du;  // left, top, right, bottom in dialog units
};
constexpr Item kItems[] = {
    {311, {7, 9, 47, 17}}, {312, {61, 7, 164, 19}}, {313, {123, 75, 173, 89}}, {314, {7, 27, 173, 68}}};

RECT childRect(HWND dlg, int id)
{
    RECT r{};
    GetWindowRect(GetDlgItem(dlg, id), &r);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void expectLaidOut(HWND h, Units u, const char* what)
{
    RECT client{};
    GetClientRect(h, &client);
    EXPECT_EQ(client.right, scaled(180, u.x, 4)) << what;
    EXPECT_EQ(client.bottom, scaled(96, u.y, 8)) << what;
    int bx = 0, by = 0;
    ASSERT_TRUE(win32::dialogBaseUnits(h, bx, by)) << what;
    EXPECT_EQ(bx, u.x) << what;
    EXPECT_EQ(by, u.y) << what;
    for (const Item& item : kItems) {
        RECT got = childRect(h, item.id);
        EXPECT_EQ(got.left, scaled(item.du.left, u.x, 4)) << what << " " << item.id;
        EXPECT_EQ(got.right, scaled(item.du.right, u.x, 4)) << what << " " << item.id;
        EXPECT_EQ(got.top, scaled(item.du.top, u.y, 8)) << what << " " << item.id;
        EXPECT_EQ(got.bottom, scaled(item.du.bottom, u.y, 8)) << what << " " << item.id;
        RECT mapped = item.du;
        ASSERT_TRUE(MapDialogRect(h, &mapped));
        EXPECT_TRUE(EqualRect(&mapped, &got)) << what << " " << item.id;
    }
}

TEST(DialogUnits, TemplatesInEachFaceAndSizeMapThroughTheirOwnFontsBaseUnits)
{
    struct Case {
        int dialog;
        const char* face;
        int points;
    } cases[] = {{310, "Mvl", 10}, {320, "Mvl", 9}, {330, "MS Sans Serif", 8}, {340, "Arial", 8}};
    for (const Case& c : cases) {
        Units u = measuredUnits(c.face, c.points);
        ASSERT_GT(u.x, 3) << c.face;
        ASSERT_GT(u.y, 8) << c.face;
        HWND h = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(c.dialog), nullptr, nullptr, 0);
        ASSERT_NE(h, nullptr) << c.dialog;
        expectLaidOut(h, u, c.face);
        DestroyWindow(h);
    }
    // The classic dialog face keeps the classic units: 6 by 13 pixels at 8 points.
    Units classic = measuredUnits("MS Sans Serif", 8);
    EXPECT_EQ(classic.x, 6);
    EXPECT_EQ(classic.y, 13);
}

TEST(DialogUnits, FrameworkDialogsMapTheSameWay)
{
    // A framework dialog is made from the same template through the framework.
    CDialog dlg(310);
    ASSERT_TRUE(dlg.Create(310));
    expectLaidOut(dlg.GetSafeHwnd(), measuredUnits("Mvl", 10), "CDialog");
    dlg.DestroyWindow();
}

}  // namespace
