/*
 * Supplies the shared look of the client: fonts, two measures taken from the bold font, colours
 * and the geometry of edit and list controls. Two scale factors fixed at load feed the point
 * sizes, which are turned into a pixel height for the given device context and then into a font
 * object. Colours and geometry are plain constants or small sums of one another, and do not depend
 * on the screen.
 */
#include "ui_style.h"

#include <cstring>

#include "user/geometry.h"
#include "user/paint.h"

namespace {

// Fixed when the library loads: a 640-pixel-wide screen is the instrument's own
// panel, anything wider gets larger text.
const int kScreenWidth = GetSystemMetrics(SM_CXSCREEN);
// Tests for exactly 640, so 800 and 1024 get the same 1.2. The width must be defined above both
// scales, because statics in one file are initialised in order.
const double kDisplayScale = kScreenWidth == 640 ? 1.0 : 1.2;
// Unlike the display scale, this grows with the width: 1024 gives 1.6 and thus a 16-point dialog
// font, 800 gives 1.25 and 12.5 points.
const double kDialogScale = kScreenWidth / 640.0;

constexpr const char* kNormalFace = "Mvl";
constexpr const char* kBoldFace = "Mvl Bold";
constexpr const char* kNarrowFace = "MvlCondensed";

constexpr unsigned long rgb(unsigned r, unsigned g, unsigned b)
{
    // Red sits in the low byte, as COLORREF wants: (116, 195, 242) becomes 0x00F2C374. Components
    // are not masked, so each must stay within 0 to 255.
    return r | (g << 8) | (b << 16);
}

int pixelsPerInch(HDC dc)
{
    // Without a context the usual screen resolution is assumed; a printer context yields its own,
    // and the font height follows it.
    return dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
}

void describe(LOGFONT* font, double points, bool rounded, HDC dc, const char* face)
{
    // Zeroing leaves weight, width and quality at their defaults, and also guarantees the
    // terminator after the face name, since strncpy below writes at most LF_FACESIZE - 1
    // characters.
    std::memset(font, 0, sizeof *font);
    // A point is 1/72 inch: 10.8 points at 96 dpi are 14.4 pixels, truncated to 14. With rounding,
    // 11.7 points are 15.6 + 0.5 = 16.1, giving 16.
    double pixels = points * pixelsPerInch(dc) / 72.0;
    if (rounded)
        pixels += 0.5;
    // A negative lfHeight asks for that character height, without internal leading; a positive one
    // would mean the whole cell. The minus is applied after truncation, so the size is cut toward
    // zero.
    font->lfHeight = -static_cast<LONG>(pixels);
    std::strncpy(font->lfFaceName, face, LF_FACESIZE - 1);
}

HDC hdcOf(CDC* dc)
{
    return dc ? dc->GetSafeHdc() : nullptr;
}

void boldDescription(LOGFONT* font, HDC dc)
{
    describe(font, GetBoldFontSize(), true, dc, kBoldFace);
    // Set only here and not in GetBoldLogFont, so a bold font object is made without antialiasing
    // while the public description keeps the default quality.
    font->lfQuality = NONANTIALIASED_QUALITY;
}

// The bold font's metrics on the desktop, each call with its own font and context.
TEXTMETRICA desktopBoldMetrics()
{
    // Zeroed so that a failed metrics call yields zero measures instead of stray values.
    TEXTMETRICA tm{};
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    LOGFONT lf;
    boldDescription(&lf, dc);
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    GetTextMetrics(dc, &tm);
    // The previous font goes back first, because a font still selected into a context must not be
    // deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(desktop, dc);
    return tm;
}

}  // namespace

CString GetNormalFontName() { return kNormalFace; }
CString GetBoldFontName() { return kBoldFace; }
CString GetNarrowFontName() { return kNarrowFace; }
double GetNormalFontSize() { return 9.0 * kDisplayScale; }
double GetBoldFontSize() { return 9.75 * kDisplayScale; }
double GetNarrowFontSize() { return 9.0 * kDisplayScale; }
double GetBoldFontSizeForDlg() { return 10.0 * kDialogScale; }

int GetNormalLogFont(LOGFONT* font, CDC* dc)
{
    describe(font, GetNormalFontSize(), false, hdcOf(dc), kNormalFace);
    return 1;
}

int GetBoldLogFont(LOGFONT* font, CDC* dc)
{
    describe(font, GetBoldFontSize(), true, hdcOf(dc), kBoldFace);
    return 1;
}

int GetNarrowLogFont(LOGFONT* font, CDC* dc)
{
    // Rounded, unlike the normal font of the same point size. At 96 dpi both give 14 for 10.8
    // points, but at 144 dpi 21.6 pixels become 21 for normal and 22 for narrow.
    describe(font, GetNarrowFontSize(), true, hdcOf(dc), kNarrowFace);
    return 1;
}

BOOL GetNormalCFont(CFont* font, CDC* dc)
{
    LOGFONT lf;
    GetNormalLogFont(&lf, dc);
    return font->CreateFontIndirect(&lf);
}

BOOL GetBoldCFont(CFont* font, CDC* dc)
{
    LOGFONT lf;
    // Uses boldDescription and not GetBoldLogFont, to get the non-antialiased quality.
    boldDescription(&lf, hdcOf(dc));
    return font->CreateFontIndirect(&lf);
}

BOOL GetNarrowCFont(CFont* font, CDC* dc)
{
    LOGFONT lf;
    GetNarrowLogFont(&lf, dc);
    return font->CreateFontIndirect(&lf);
}

long GetBaseUnits()
{
    const TEXTMETRICA tm = desktopBoldMetrics();
    // Height of the letters above the baseline. The font is already sized with kDisplayScale and
    // the measure is scaled once more: a height of 16, descent 3 and leading 2 give 11 * 1.2 =
    // 13.2, returned as 13.
    return static_cast<long>((tm.tmHeight - tm.tmDescent - tm.tmInternalLeading) * kDisplayScale);
}

long GetCharHeight()
{
    // Takes the full cell height, descent and leading included, so it is not interchangeable with
    // the base unit.
    return static_cast<long>(desktopBoldMetrics().tmHeight * kDisplayScale);
}

long GetHeapSize() { return 0; }

// Each element has a getter of its own even where colours coincide, so one can be changed without
// touching the others.
unsigned long GetCvxButtonDepressedColor() { return rgb(255, 255, 255); }
unsigned long GetCvxButtonDepressedShadowTopLeftColor() { return rgb(255, 255, 255); }
unsigned long GetCvxButtonFaceBlueDepressedColor() { return rgb(255, 255, 255); }
unsigned long GetCvxButtonFaceDepressedColor() { return rgb(255, 255, 255); }
unsigned long GetCvxButtonLeftTopUndepressedColor() { return rgb(255, 255, 255); }
unsigned long GetCvxButtonUndepressedShadowBottomRightColor() { return rgb(255, 255, 255); }
unsigned long GetCvxEditFocusColor() { return rgb(255, 255, 255); }
unsigned long GetCvxTextUnfocusedColor() { return rgb(255, 255, 255); }
unsigned long GetCvxButtonDepressedShadowBottomRightColor() { return rgb(0, 0, 0); }
unsigned long GetCvxButtonLeftTopDepressedColor() { return rgb(0, 0, 0); }
unsigned long GetCvxButtonRightBottomUndepressedColor() { return rgb(0, 0, 0); }
unsigned long GetCvxButtonTextDepressedColor() { return rgb(0, 0, 0); }
unsigned long GetCvxButtonTextUndepressedColor() { return rgb(0, 0, 0); }
unsigned long GetCvxButtonUndepressedShadowTopLeftColor() { return rgb(0, 0, 0); }
unsigned long GetCvxEditShadowTopLeftColor() { return rgb(0, 0, 0); }
unsigned long GetCvxTextFocusedColor() { return rgb(0, 0, 0); }
unsigned long GetCvxButtonTextShadowUndepressedColor() { return rgb(154, 154, 154); }
unsigned long GetCvxButtonFaceUndepressedColor() { return rgb(192, 192, 192); }
unsigned long GetCvxButtonLeftTopInsetUndepressedColor() { return rgb(192, 192, 192); }
unsigned long GetCvxButtonTextShadowDepressedColor() { return rgb(192, 192, 192); }
unsigned long GetCvxButtonUndepressedColor() { return rgb(192, 192, 192); }
unsigned long GetCvxButtonLeftTopInsetDepressedColor() { return rgb(228, 228, 228); }
unsigned long GetCvxEditMPKUnselectedColor() { return rgb(228, 228, 228); }
unsigned long GetCvxLabelColor() { return rgb(228, 228, 228); }
unsigned long GetCvxButtonRightBottomDepressedColor() { return rgb(174, 198, 220); }
unsigned long GetCvxAppButtonBarBackgroundColor() { return rgb(54, 108, 161); }
unsigned long GetCvxButtonFaceBlueUndepressedColor() { return rgb(54, 108, 161); }
unsigned long GetCvxEditUnfocusColor() { return rgb(54, 108, 161); }
unsigned long GetCvxTabSelectedHilightColor() { return rgb(54, 108, 161); }
unsigned long GetCvxTabUnselectedColor() { return rgb(54, 108, 161); }
unsigned long GetCvxButtonLeftTopInsetBlueDepressedColor() { return rgb(125, 162, 197); }
unsigned long GetCvxEditShadowBottomRightColor() { return rgb(125, 162, 197); }
unsigned long GetCvxTabHilightColor() { return rgb(125, 162, 197); }
unsigned long GetCvxUnfocusColor() { return rgb(125, 162, 197); }
unsigned long GetCvxAppStatuaBarBackgroundColor() { return rgb(39, 78, 117); }
unsigned long GetCvxBackgroundColor() { return rgb(39, 78, 117); }
unsigned long GetCvxEditShadowTopLeftInsetColor() { return rgb(39, 78, 117); }
unsigned long GetCvxMPKUnfocusColor() { return rgb(39, 78, 117); }
unsigned long GetCvxTabSelectedColor() { return rgb(39, 78, 117); }
unsigned long GetCvxAppBackgroundColor() { return rgb(17, 34, 51); }
unsigned long GetCvxGraticuleColor() { return rgb(17, 34, 51); }
unsigned long GetCvxEditMPKFocusColor() { return rgb(85, 255, 24); }
unsigned long GetCvxEditMPKSelectedColor() { return rgb(85, 255, 24); }
unsigned long GetCvxMPKFocusColor() { return rgb(85, 255, 24); }
unsigned long GetCvxFocusColor() { return rgb(116, 195, 242); }

double GetCvxEnumListButtonHeight() { return 2.7; }
double GetCvxEnumListButtonWidth() { return 4.59; }
double GetCvxEnumListButtonYSeparationPlusText() { return 1.71; }
double GetCvxEnumListButtonTopMargin() { return 0.9; }
double GetCvxEnumListButtonBottomMargin() { return 1.06; }
double GetCvxEnumListButtonXSeparation() { return 1.06; }
double GetCvxEnumListButtonYSeparation() { return 1.06; }
double GetCvxEnumListButtonXMargin() { return 0.8; }
double GetCvxLabelTop() { return 1.0; }
double GetCvxEditMPKUpperTop() { return 1.0; }
double GetCvxEditMPKLowerTop() { return 2.67; }
double GetCvxEditBoxWidth() { return 7.0; }
double GetCvxEditBoxHeight() { return 2.0; }
double GetCvxEditBoxLeft() { return 1.2; }
double GetCvxEditBoxTop() { return 2.9; }
double GetCvxEditFocusBoxLeft() { return 0.8; }
double GetCvxEditFocusBoxTop() { return 0.66; }
// Tied to the edit box, so changing the box's width of 7.0 also moves this (7.7), the MPK width
// (10.0) and the small-size widths (4.9).
double GetCvxEditFocusBoxWidth() { return GetCvxEditBoxWidth() + 0.7; }
double GetCvxEditFocusBoxHeight() { return 4.6; }
double GetCvxEditMPKKnobDiameter() { return 0.97; }
double GetCvxEditMPKWidth() { return GetCvxEditBoxWidth() + 3.0; }
double GetCvxEditSmallSizeFocusBoxBorder() { return 0.2; }
double GetCvxEditSmallSizeBoxLeft() { return GetCvxEditSmallSizeFocusBoxBorder(); }
double GetCvxEditSmallSizeFocusBoxTop() { return 0.1; }
double GetCvxEditSmallSizeMPKSpacing() { return 0.1; }
double GetCvxEditSmallSizeBoxTop() { return 0.4; }
double GetCvxEditSmallSizeMPKKnobDiameter() { return 0.4; }
double GetCvxEditSmallSizeBoxWidth() { return GetCvxEditBoxWidth() * 0.7; }
double GetCvxEditSmallSizeMPKWidth() { return GetCvxEditSmallSizeBoxWidth(); }
double GetCvxHeightNoIncDec() { return 5.25; }
double GetCvxEditPadHeight() { return 2.2; }
double GetCvxEditPadWidth() { return 1.6; }
double GetCvxEditIncrDecrButtonWidth() { return 3.0; }
double GetCvxEditIncrDecrButtonHeight() { return 2.0; }
// Places the button row below the edit box: 2.9 + 2.0 + 1.15 = 6.05. The 2.0 is the button height,
// which equals the box height at present; changing one does not change the other.
double GetCvxEditIncrDecrButtonTop() { return GetCvxEditBoxTop() + GetCvxEditIncrDecrButtonHeight() + 1.15; }
double GetCvxEditDecrButtonLeft() { return 1.15; }
// Lines the button up from the right: 7.0 + 1.15 - 3.0 = 5.15. The decrement button spans 1.15 to
// 4.15, leaving a gap of 1.0 between the two.
double GetCvxEditIncrButtonLeft() { return GetCvxEditBoxWidth() + 1.15 - GetCvxEditIncrDecrButtonWidth(); }
