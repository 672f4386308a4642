// Prints the style the client library fixed when it loaded, one "name value" a
// line, for ui_style_test: the scale factors follow the screen width at load, so
// each width needs a process of its own.
#include <cstdio>
#include <cstring>

#include "ui_style.h"

namespace {

void font(const char* name, int (*get)(LOGFONT*, CDC*))
{
    LOGFONT lf;
    std::memset(&lf, 0x5A, sizeof lf);
    const int result = get(&lf, nullptr);
    // Everything but the height and the face must be zero.
    bool zero = lf.lfWidth == 0 && lf.lfEscapement == 0 && lf.lfOrientation == 0 && lf.lfWeight == 0 &&
                lf.lfItalic == 0 && lf.lfUnderline == 0 && lf.lfStrikeOut == 0 && lf.lfCharSet == 0 &&
                lf.lfOutPrecision == 0 && lf.lfClipPrecision == 0 && lf.lfQuality == 0 && lf.lfPitchAndFamily == 0;
    for (size_t i = std::strlen(lf.lfFaceName); i < sizeof lf.lfFaceName; ++i)
        zero = zero && lf.lfFaceName[i] == 0;
    std::printf("%s %d %ld %s %s\n", name, result, static_cast<long>(lf.lfHeight), zero ? "clean" : "dirty",
                lf.lfFaceName);
}

void cfont(const char* name, BOOL (*get)(CFont*, CDC*))
{
    CFont f;
    const BOOL made = get(&f, nullptr);
    LOGFONT lf{};
    f.GetLogFont(&lf);
    std::printf("%s %d %ld %d %s\n", name, made ? 1 : 0, static_cast<long>(lf.lfHeight), lf.lfQuality, lf.lfFaceName);
}

}  // namespace

int main()
{
    std::printf("names %s|%s|%s\n", GetNormalFontName().GetString(), GetBoldFontName().GetString(),
                GetNarrowFontName().GetString());
    std::printf("sizes %.4f %.4f %.4f %.4f\n", GetNormalFontSize(), GetBoldFontSize(), GetNarrowFontSize(),
                GetBoldFontSizeForDlg());
    font("normal", GetNormalLogFont);
    font("bold", GetBoldLogFont);
    font("narrow", GetNarrowLogFont);
    cfont("cnormal", GetNormalCFont);
    cfont("cbold", GetBoldCFont);
    cfont("cnarrow", GetNarrowCFont);
    std::printf("units %ld %ld %ld\n", GetBaseUnits(), GetCharHeight(), GetHeapSize());
    return 0;
}
