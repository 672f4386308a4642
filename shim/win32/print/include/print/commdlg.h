// The print common dialog's record and its no-dialog form: the default printer's
// settings and names as global blocks (PD_RETURNDEFAULT), and its DC.
#pragma once

#include "print/print.h"

struct PRINTDLGA {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    void* lpfnPrintHook;
    void* lpfnSetupHook;
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
};
using PRINTDLG = PRINTDLGA;
using LPPRINTDLGA = PRINTDLGA*;
using LPPRINTDLG = PRINTDLGA*;

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_RETURNDC 0x00000100
#define PD_RETURNIC 0x00000200
#define PD_RETURNDEFAULT 0x00000400
#define PD_ENABLEPRINTHOOK 0x00001000
#define PD_ENABLEPRINTTEMPLATE 0x00004000
#define PD_USEDEVMODECOPIES 0x00040000

#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_INITIALIZATION 0x0002
#define PDERR_NODEFAULTPRN 0x1008

struct PAGESETUPDLGA {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    DWORD Flags;
    POINT ptPaperSize;
    RECT rtMinMargin;
    RECT rtMargin;  // thousandths of an inch
    HINSTANCE hInstance;
    LPARAM lCustData;
    void* lpfnPageSetupHook;
    void* lpfnPagePaintHook;
    LPCSTR lpPageSetupTemplateName;
    HGLOBAL hPageSetupTemplate;
};
using PAGESETUPDLG = PAGESETUPDLGA;
using LPPAGESETUPDLGA = PAGESETUPDLGA*;

#define PSD_DEFAULTMINMARGINS 0x00000000
#define PSD_MINMARGINS 0x00000001
#define PSD_MARGINS 0x00000002
#define PSD_INTHOUSANDTHSOFINCHES 0x00000004
#define PSD_INHUNDREDTHSOFMILLIMETERS 0x00000008
#define PSD_ENABLEPAGESETUPTEMPLATE 0x00008000

// With PD_RETURNDEFAULT (hDevMode and hDevNames null): the default printer's
// stored settings and its names, and with PD_RETURNDC its DC; FALSE without
// printers (PDERR_NODEFAULTPRN). The dialog itself is not shown by this call.
BOOL PrintDlgA(LPPRINTDLGA pd);
DWORD CommDlgExtendedError();
#define PrintDlg PrintDlgA

namespace win32::print {

// Movable blocks: the names (driver, device, port, in that order after the four
// offsets) and a copy of the printer's stored settings; null for an unknown printer.
HGLOBAL makeDevNames(LPCSTR printerName);
HGLOBAL makeDevMode(LPCSTR printerName);
// A printer DC from the two blocks (a DC of the device the names give, with the settings).
HDC printerDcFrom(HGLOBAL devNames, HGLOBAL devMode);

}  // namespace win32::print
