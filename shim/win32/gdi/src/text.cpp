// Text through cairo on the faces the project's fontconfig file names: 96 dpi, no
// antialiasing, full hinting, so every text pixel is either the text colour or left
// alone. Narrow text is code page 1252, except the instrument faces' marks.
#include <algorithm>
#include <cairo-ft.h>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <map>
#include <mutex>

#include "base/errors.h"
#include "base/last_error.h"
#include "base/text.h"
#include "gdi_internal.h"

namespace win32::gdi {

struct FontFace {
    cairo_font_face_t* face = nullptr;
    cairo_scaled_font_t* scaled = nullptr;
    cairo_scaled_font_t* design = nullptr;  // unhinted: the face's own advance widths
    bool marks = false;  // an instrument face: the marks table applies
    int ascent = 0;
    int descent = 0;
    int em = 0;
    int aveWidth = 0;
    int maxWidth = 0;
    std::string family;
    FcCharSet* charset = nullptr;          // the characters the matched face has
    std::shared_ptr<FontFace> marksFace;   // an instrument face's marks it lacks
    std::mutex lock;  // a scaled font is used by one thread at a time
};

namespace {

std::mutex facesMutex;
std::map<std::string, std::shared_ptr<FontFace>> faces;

FcConfig* projectConfig()
{
    static FcConfig* config = [] {
        FcConfig* c = FcConfigCreate();
        if (!FcConfigParseAndLoad(c, reinterpret_cast<const FcChar8*>(MVL_FONT_CONFIG_FILE), FcTrue)
            || !FcConfigBuildFonts(c)) {
            std::fprintf(stderr, "win32 gdi: the font configuration %s cannot be read\n", MVL_FONT_CONFIG_FILE);
        }
        return c;
    }();
    return config;
}

bool instrumentFace(const char* name)
{
    std::string n = name;
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    return n == "mvl" || n == "mvl bold" || n == "mvlcondensed";
}

// The instrument faces' marks: bytes that stand for the scope's own symbols.
char32_t markOf(unsigned char b)
{
    switch (b) {
    case 0x87: return U'\u223F';  // AC coupling
    case 0x9A: return U'\u22A5';  // ground
    case 0xC0: return U'\u03A9';  // 50 ohm
    case 0xA5: return U'\u2194';  // deskew
    case 0xA2: return U'\u2229';  // bandwidth limit
    case 0xC5: return U'\u2195';  // invert
    case 0xA3: return U'\u2191';  // rising slope
    case 0xBD: return U'\u2193';  // falling slope
    case 0xA1: return U'\u0394';  // delta
    case 0xDF: return U'\u03A3';  // sigma
    case 0x97: return U'\u25CF';
    case 0xB2: return U'\u25B2';  // over-range
    case 0xB5: return U'\u00B5';  // micro
    default: return 0;
    }
}

// The face the marks come from where an instrument face has no glyph for one.
constexpr const char* kMarksFace = "DejaVu Sans";

std::shared_ptr<FontFace> build(const LOGFONTA& lf, const char* name, int weight);

std::shared_ptr<FontFace> resolve(const LOGFONTA& lf)
{
    const char* name = lf.lfFaceName[0] ? lf.lfFaceName : "MS Sans Serif";
    int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : static_cast<int>(lf.lfWeight);
    std::string key = std::string(name) + "|" + std::to_string(lf.lfHeight) + "|" + std::to_string(weight) + "|"
        + std::to_string(lf.lfItalic ? 1 : 0);
    std::lock_guard lock(facesMutex);
    if (auto it = faces.find(key); it != faces.end())
        return it->second;
    auto f = build(lf, name, weight);
    if (f->marks) {
        bool lacking = false;
        for (int b = 0x80; b <= 0xFF; ++b)
            if (char32_t m = markOf(static_cast<unsigned char>(b)); m && (!f->charset || !FcCharSetHasChar(f->charset, m)))
                lacking = true;
        if (lacking) {
            f->marksFace = build(lf, kMarksFace, weight);
            f->marksFace->marks = true;
        }
    }
    faces[key] = f;
    return f;
}

std::shared_ptr<FontFace> build(const LOGFONTA& lf, const char* name, int weight)
{
    FcConfig* config = projectConfig();
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    if (weight >= 600)
        FcPatternAddInteger(pat, FC_WEIGHT, FC_WEIGHT_BOLD);
    if (lf.lfItalic)
        FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ITALIC);
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(config, pat, &res);
    FcPatternDestroy(pat);

    auto f = std::make_shared<FontFace>();
    f->marks = instrumentFace(name);
    FcChar8* fam = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch)
        f->family = reinterpret_cast<const char*>(fam);
    FcCharSet* chars = nullptr;
    if (match != nullptr && FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch)
        f->charset = FcCharSetCopy(chars);
    // A stand-in face drawn smaller than the size asked for (the configuration's
    // "scale"), where the instrument's face it stands for was smaller in its em.
    double scale = 1.0;
    if (match == nullptr || FcPatternGetDouble(match, FC_SCALE, 0, &scale) != FcResultMatch || scale <= 0.0)
        scale = 1.0;
    // The match carries the file, so cairo loads exactly that face.
    f->face = cairo_ft_font_face_create_for_pattern(match);
    if (match != nullptr)
        FcPatternDestroy(match);

    cairo_font_options_t* opt = cairo_font_options_create();
    cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_ON);

    // A negative height is the em size; a positive one the cell (ascent + descent).
    double em = lf.lfHeight < 0 ? std::round(-lf.lfHeight * scale) : (lf.lfHeight == 0 ? 16 : lf.lfHeight);
    auto scaledFor = [&](double size) {
        cairo_matrix_t fm;
        cairo_matrix_t ctm;
        cairo_matrix_init_scale(&fm, size, size);
        cairo_matrix_init_identity(&ctm);
        return cairo_scaled_font_create(f->face, &fm, &ctm, opt);
    };
    f->scaled = scaledFor(em);
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(f->scaled, &fe);
    if (lf.lfHeight > 0 && fe.ascent + fe.descent > 0) {
        em = std::floor(em * lf.lfHeight / (fe.ascent + fe.descent));
        cairo_scaled_font_destroy(f->scaled);
        f->scaled = scaledFor(em);
        cairo_scaled_font_extents(f->scaled, &fe);
    }
    cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
    f->design = scaledFor(em);
    cairo_font_options_destroy(opt);
    f->em = static_cast<int>(em);
    f->ascent = static_cast<int>(std::ceil(fe.ascent));
    f->descent = static_cast<int>(std::ceil(fe.descent));
    f->maxWidth = static_cast<int>(std::ceil(fe.max_x_advance));
    cairo_text_extents_t te;
    cairo_scaled_font_text_extents(f->scaled, "x", &te);
    f->aveWidth = static_cast<int>(std::lround(te.x_advance));
    return f;
}

FontFace& faceOf(Font& font)
{
    if (!font.face)
        font.face = resolve(font.lf);
    return *font.face;
}

// The text as UTF-8 for cairo, in runs of one face each: code page 1252, or the
// marks of an instrument face, those it has no glyph for from the marks face.
std::vector<TextRun> toRuns(FontFace& f, const char* s, int n)
{
    std::vector<TextRun> runs;
    for (int i = 0; i < n; ++i) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t mark = f.marks ? markOf(b) : 0;
        bool lacking = mark && (!f.charset || !FcCharSetHasChar(f.charset, mark));
        FontFace* face = lacking && f.marksFace ? f.marksFace.get() : &f;
        if (runs.empty() || runs.back().face != face)
            runs.push_back(TextRun{face, {}});
        std::string& out = runs.back().utf8;
        if (mark == 0) {
            out += cp1252ToUtf8(std::string_view(s + i, 1));
            continue;
        }
        if (mark < 0x800) {
            out += static_cast<char>(0xC0 | (mark >> 6));
            out += static_cast<char>(0x80 | (mark & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (mark >> 12));
            out += static_cast<char>(0x80 | ((mark >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (mark & 0x3F));
        }
    }
    return runs;
}

double runAdvance(const TextRun& r)
{
    std::lock_guard lock(r.face->lock);
    cairo_text_extents_t te;
    cairo_scaled_font_text_extents(r.face->scaled, r.utf8.c_str(), &te);
    return te.x_advance;
}

}  // namespace

void fontMetrics(Font& font, TEXTMETRICA& tm)
{
    FontFace& f = faceOf(font);
    tm = TEXTMETRICA{};
    tm.tmAscent = f.ascent;
    tm.tmDescent = f.descent;
    tm.tmHeight = f.ascent + f.descent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - f.em);
    tm.tmAveCharWidth = f.aveWidth;
    tm.tmMaxCharWidth = f.maxWidth;
    tm.tmWeight = font.lf.lfWeight == FW_DONTCARE ? FW_NORMAL : font.lf.lfWeight;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = '?';
    tm.tmBreakChar = ' ';
    tm.tmItalic = font.lf.lfItalic;
    tm.tmPitchAndFamily = font.lf.lfPitchAndFamily;
    tm.tmCharSet = font.lf.lfCharSet;
}

TextExtent measureText(Font& font, const char* s, int n)
{
    FontFace& f = faceOf(font);
    double advance = 0;
    for (const TextRun& r : toRuns(f, s, n))
        advance += runAdvance(r);
    return TextExtent{static_cast<int>(std::lround(advance)), f.ascent + f.descent};
}

int designWidth(Font& font, const char* s, int n)
{
    FontFace& f = faceOf(font);
    double advance = 0;
    for (const TextRun& r : toRuns(f, s, n)) {
        std::lock_guard lock(r.face->lock);
        cairo_text_extents_t te;
        cairo_scaled_font_text_extents(r.face->design, r.utf8.c_str(), &te);
        advance += te.x_advance;
    }
    return static_cast<int>(std::lround(advance));
}

void drawText(Surface& s, const std::vector<RECT>& clip, Font& font, int x, int y, const char* text, int n,
              COLORREF fg)
{
    FontFace& f = faceOf(font);
    std::vector<TextRun> runs = toRuns(f, text, n);
    TextExtent ext = measureText(font, text, n);
    // Glyphs may reach beyond their advance: a margin of an em either side.
    int mx = f.em;
    int w = ext.width + 2 * mx;
    int h = ext.height;
    if (w <= 0 || h <= 0)
        return;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(mask);
    // One baseline for every run; each goes on where the one before it ended.
    cairo_move_to(cr, mx, f.ascent);
    for (const TextRun& r : runs) {
        std::lock_guard lock(r.face->lock);
        cairo_set_scaled_font(cr, r.face->scaled);
        cairo_show_text(cr, r.utf8.c_str());
    }
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    const unsigned char* data = cairo_image_surface_get_data(mask);
    int stride = cairo_image_surface_get_stride(mask);
    std::uint32_t px = toPixel(fg);
    for (int j = 0; j < h; ++j) {
        int sy = y + j;
        if (sy < 0 || sy >= s.height)
            continue;
        for (int i = 0; i < w; ++i) {
            if (data[j * stride + i] < 128)
                continue;
            int sx = x - mx + i;
            if (sx < 0 || sx >= s.width)
                continue;
            POINT p{sx, sy};
            if (std::any_of(clip.begin(), clip.end(), [&](const RECT& c) { return PtInRect(&c, p); }))
                s.row(sy)[sx] = px;
        }
    }
    cairo_surface_destroy(mask);
}

}  // namespace win32::gdi

namespace win32::gdi {

PageText makePageText(Font& font, const char* text, int n)
{
    FontFace& f = faceOf(font);
    PageText t;
    t.face = font.face;
    t.runs = toRuns(f, text, n);
    return t;
}

void showPageText(cairo_t* cr, const PageText& t)
{
    FontFace& f = *t.face;
    cairo_save(cr);
    for (const RECT& c : t.clip)
        cairo_rectangle(cr, c.left, c.top, c.right - c.left, c.bottom - c.top);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, GetRValue(t.color) / 255.0, GetGValue(t.color) / 255.0, GetBValue(t.color) / 255.0);
    cairo_move_to(cr, t.x, t.y + f.ascent);
    for (const TextRun& r : t.runs) {
        cairo_set_font_face(cr, r.face->face);
        cairo_set_font_size(cr, r.face->em);
        cairo_show_text(cr, r.utf8.c_str());
    }
    cairo_restore(cr);
}

}  // namespace win32::gdi
