// The one look of every panel, readout and control: three fonts whose sizes follow
// the screen, a fixed palette and the widget geometry in base units.
#pragma once

#include "gdi/gdi.h"
#include "mfc/gdi.h"
#include "mfc/string.h"

// Font faces and sizes in points (the sizes follow the display scale fixed when the
// library loads: 1.0 on a 640-pixel-wide screen, 1.2 on any other).
CString GetNormalFontName();
CString GetBoldFontName();
CString GetNarrowFontName();
double GetNormalFontSize();
double GetBoldFontSize();
double GetNarrowFontSize();
// 10 points times the screen width over 640.
double GetBoldFontSizeForDlg();

// Font descriptions at the context's vertical resolution (96 pixels per inch
// without one): all zero but the height and the face. Return 1.
int GetNormalLogFont(LOGFONT* font, CDC* dc = nullptr);
int GetBoldLogFont(LOGFONT* font, CDC* dc = nullptr);
int GetNarrowLogFont(LOGFONT* font, CDC* dc = nullptr);
// A new font attached to the caller's object (the caller owns it).
BOOL GetNormalCFont(CFont* font, CDC* dc = nullptr);
BOOL GetBoldCFont(CFont* font, CDC* dc = nullptr);
BOOL GetNarrowCFont(CFont* font, CDC* dc = nullptr);

// Pixels per layout unit and the character height, from the bold font on the desktop.
long GetBaseUnits();
long GetCharHeight();
long GetHeapSize();

// Colours (COLORREF).
unsigned long GetCvxButtonDepressedColor();
unsigned long GetCvxButtonDepressedShadowTopLeftColor();
unsigned long GetCvxButtonFaceBlueDepressedColor();
unsigned long GetCvxButtonFaceDepressedColor();
unsigned long GetCvxButtonLeftTopUndepressedColor();
unsigned long GetCvxButtonUndepressedShadowBottomRightColor();
unsigned long GetCvxEditFocusColor();
unsigned long GetCvxTextUnfocusedColor();
unsigned long GetCvxButtonDepressedShadowBottomRightColor();
unsigned long GetCvxButtonLeftTopDepressedColor();
unsigned long GetCvxButtonRightBottomUndepressedColor();
unsigned long GetCvxButtonTextDepressedColor();
unsigned long GetCvxButtonTextUndepressedColor();
unsigned long GetCvxButtonUndepressedShadowTopLeftColor();
unsigned long GetCvxEditShadowTopLeftColor();
unsigned long GetCvxTextFocusedColor();
unsigned long GetCvxButtonTextShadowUndepressedColor();
unsigned long GetCvxButtonFaceUndepressedColor();
unsigned long GetCvxButtonLeftTopInsetUndepressedColor();
unsigned long GetCvxButtonTextShadowDepressedColor();
unsigned long GetCvxButtonUndepressedColor();
unsigned long GetCvxButtonLeftTopInsetDepressedColor();
unsigned long GetCvxEditMPKUnselectedColor();
unsigned long GetCvxLabelColor();
unsigned long GetCvxButtonRightBottomDepressedColor();
unsigned long GetCvxAppButtonBarBackgroundColor();
unsigned long GetCvxButtonFaceBlueUndepressedColor();
unsigned long GetCvxEditUnfocusColor();
unsigned long GetCvxTabSelectedHilightColor();
unsigned long GetCvxTabUnselectedColor();
unsigned long GetCvxButtonLeftTopInsetBlueDepressedColor();
unsigned long GetCvxEditShadowBottomRightColor();
unsigned long GetCvxTabHilightColor();
unsigned long GetCvxUnfocusColor();
unsigned long GetCvxAppStatuaBarBackgroundColor();
unsigned long GetCvxBackgroundColor();
unsigned long GetCvxEditShadowTopLeftInsetColor();
unsigned long GetCvxMPKUnfocusColor();
unsigned long GetCvxTabSelectedColor();
unsigned long GetCvxAppBackgroundColor();
unsigned long GetCvxGraticuleColor();
unsigned long GetCvxEditMPKFocusColor();
unsigned long GetCvxEditMPKSelectedColor();
unsigned long GetCvxMPKFocusColor();
unsigned long GetCvxFocusColor();

// Geometry in base units ("MPK": the multipurpose-knob edit box; "SmallSize": its small form).
double GetCvxEnumListButtonHeight();
double GetCvxEnumListButtonWidth();
double GetCvxEnumListButtonYSeparationPlusText();
double GetCvxEnumListButtonTopMargin();
double GetCvxEnumListButtonBottomMargin();
double GetCvxEnumListButtonXSeparation();
double GetCvxEnumListButtonYSeparation();
double GetCvxEnumListButtonXMargin();
double GetCvxLabelTop();
double GetCvxEditMPKUpperTop();
double GetCvxEditMPKLowerTop();
double GetCvxEditBoxWidth();
double GetCvxEditBoxHeight();
double GetCvxEditBoxLeft();
double GetCvxEditBoxTop();
double GetCvxEditFocusBoxLeft();
double GetCvxEditFocusBoxTop();
double GetCvxEditFocusBoxWidth();
double GetCvxEditFocusBoxHeight();
double GetCvxEditMPKKnobDiameter();
double GetCvxEditMPKWidth();
double GetCvxEditSmallSizeFocusBoxBorder();
double GetCvxEditSmallSizeBoxLeft();
double GetCvxEditSmallSizeFocusBoxTop();
double GetCvxEditSmallSizeMPKSpacing();
double GetCvxEditSmallSizeBoxTop();
double GetCvxEditSmallSizeMPKKnobDiameter();
double GetCvxEditSmallSizeBoxWidth();
double GetCvxEditSmallSizeMPKWidth();
double GetCvxHeightNoIncDec();
double GetCvxEditPadHeight();
double GetCvxEditPadWidth();
double GetCvxEditIncrDecrButtonWidth();
double GetCvxEditIncrDecrButtonHeight();
double GetCvxEditIncrDecrButtonTop();
double GetCvxEditDecrButtonLeft();
double GetCvxEditIncrButtonLeft();
