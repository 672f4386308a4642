// Printing: the spooler's printers, their stored default settings (DEVMODE), the
// printer DCs whose documents are PDF files, the printer device "PRN" and the
// printing of a text file on a printer named by name or port.
//
// The printers are MVL_PRINTERS ("name=driver,port[,roll width mm]" entries
// separated by ';', the first the default); their stored defaults live in the
// runtime folder, so every program of the runtime sees the same. A document goes
// to one PDF file in MVL_PRINT_DIR when it ends.
#pragma once

#include <string>

#include "base/types.h"
#include "gdi/gdi.h"

#define CCHDEVICENAME 32
#define CCHFORMNAME 32

// The 148-byte public part of the device settings, then dmDriverExtra private bytes.
struct DEVMODEA {
    BYTE dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength;  // tenths of a millimetre
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    BYTE dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
};
static_assert(sizeof(DEVMODEA) == 148);
using PDEVMODEA = DEVMODEA*;
using LPDEVMODEA = DEVMODEA*;
using DEVMODE = DEVMODEA;
using LPDEVMODE = DEVMODEA*;

#define DM_SPECVERSION 0x0401
#define DM_ORIENTATION 0x00000001
#define DM_PAPERSIZE 0x00000002
#define DM_PAPERLENGTH 0x00000004
#define DM_PAPERWIDTH 0x00000008
#define DM_SCALE 0x00000010
#define DM_COPIES 0x00000100
#define DM_DEFAULTSOURCE 0x00000200
#define DM_PRINTQUALITY 0x00000400
#define DM_COLOR 0x00000800
#define DM_DITHERTYPE 0x04000000

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMPAPER_LETTER 1
#define DMPAPER_A4 9
#define DMPAPER_USER 256
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2
#define DMDITHER_NONE 1
#define DMBIN_AUTO 7
#define DMBIN_MANUAL 4

// DocumentProperties modes.
#define DM_OUT_BUFFER 2
#define DM_IN_PROMPT 4
#define DM_IN_BUFFER 8

// Offsets in characters (bytes) from the block's start; the names follow.
struct DEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};
using LPDEVNAMES = DEVNAMES*;
#define DN_DEFAULTPRN 0x0001

struct PRINTER_INFO_2A {
    LPSTR pServerName;
    LPSTR pPrinterName;
    LPSTR pShareName;
    LPSTR pPortName;
    LPSTR pDriverName;
    LPSTR pComment;
    LPSTR pLocation;
    LPDEVMODEA pDevMode;
    LPSTR pSepFile;
    LPSTR pPrintProcessor;
    LPSTR pDatatype;
    LPSTR pParameters;
    LPVOID pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};
using PPRINTER_INFO_2A = PRINTER_INFO_2A*;
using LPPRINTER_INFO_2A = PRINTER_INFO_2A*;
using PRINTER_INFO_2 = PRINTER_INFO_2A;
using LPPRINTER_INFO_2 = PRINTER_INFO_2A*;

struct PRINTER_INFO_4A {
    LPSTR pPrinterName;
    LPSTR pServerName;
    DWORD Attributes;
};
using PPRINTER_INFO_4A = PRINTER_INFO_4A*;

struct PRINTER_DEFAULTSA {
    LPSTR pDatatype;
    LPDEVMODEA pDevMode;
    DWORD DesiredAccess;
};
using LPPRINTER_DEFAULTSA = PRINTER_DEFAULTSA*;
using PRINTER_DEFAULTS = PRINTER_DEFAULTSA;

#define PRINTER_ENUM_DEFAULT 0x00000001
#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040
#define PRINTER_ACCESS_USE 0x00000008
#define PRINTER_ALL_ACCESS 0x000F000C

BOOL EnumPrintersA(DWORD flags, LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                   LPDWORD returned);
BOOL OpenPrinterA(LPSTR printerName, LPHANDLE printer, LPPRINTER_DEFAULTSA defaults);
BOOL ClosePrinter(HANDLE printer);
// Level 2 only. SetPrinter stores pDevMode as the printer's defaults (command 0).
BOOL GetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
BOOL SetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD command);
// Mode 0: the size of the settings; DM_OUT_BUFFER copies the printer's defaults
// merged with the fields in marks (DM_IN_BUFFER) to out. IDOK, or a value below 0.
LONG DocumentPropertiesA(HWND window, HANDLE printer, LPSTR deviceName, PDEVMODEA out, PDEVMODEA in, DWORD mode);
// The default printer's name; FALSE (ERROR_FILE_NOT_FOUND) when there are no printers.
BOOL GetDefaultPrinterA(LPSTR buffer, LPDWORD size);

#define EnumPrinters EnumPrintersA
#define OpenPrinter OpenPrinterA
#define GetPrinter GetPrinterA
#define SetPrinter SetPrinterA
#define DocumentProperties DocumentPropertiesA
#define GetDefaultPrinter GetDefaultPrinterA

// Printer DCs: the device is a printer's name; the settings those given or the
// printer's defaults. Any other device gives null (ERROR_INVALID_PRINTER_NAME).
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* settings);
HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* settings);
#define CreateDC CreateDCA
#define CreateIC CreateICA

using ABORTPROC = BOOL (*)(HDC, int);
struct DOCINFOA {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
    LPCSTR lpszDatatype;
    DWORD fwType;
};
using DOCINFO = DOCINFOA;
using LPDOCINFOA = DOCINFOA*;

#define SP_ERROR (-1)
#define SP_APPABORT (-2)

// The job number (> 0), or SP_ERROR.
int StartDocA(HDC hdc, const DOCINFOA* info);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
// The file is in place when EndDoc returns.
int EndDoc(HDC hdc);
// Leaves no file.
int AbortDoc(HDC hdc);
// Asked at every StartPage and EndPage; FALSE aborts the job (SP_APPABORT).
int SetAbortProc(HDC hdc, ABORTPROC proc);
#define StartDoc StartDocA

// Prints a text file on the printer of that name or port ("lpt1" is the printer on
// "LPT1:"), as the operating system's print command does: 0 when printed, 1 for an
// unknown printer, 2 when the file cannot be read, 3 when the job failed.
int PrintTextFileA(LPCSTR printer, LPCSTR fileName);

namespace win32::print {

// The folder of finished documents (MVL_PRINT_DIR, default <data root>/print).
std::string printDir();

}  // namespace win32::print
