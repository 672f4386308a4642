// Printer pages: a printer DC draws each page on a raster at the printer's
// resolution through the ordinary GDI calls, while its text stays text; the pages
// of a document go to one PDF file. The spooler's side (which printer, which file)
// is the print module's.
#pragma once

#include <string>

#include "gdi/gdi.h"

namespace win32::gdi {

struct PageFormat {
    double widthMm = 210;  // the page as it lies (orientation applied)
    double heightMm = 297;
    int dpi = 300;
    bool mono = false;  // a two-colour device: black and white
};

// A printer DC for pages of that format; no document is open yet.
HDC createPageDC(const PageFormat& format);
bool isPageDC(HDC hdc);
// Opens the document's file (written in full at the end); false when it cannot be made.
bool pageBeginDocument(HDC hdc, const std::string& path);
// A new, blank page; false without an open document.
bool pageBegin(HDC hdc);
// Puts the page drawn since pageBegin into the document.
bool pageEnd(HDC hdc);
// Ends the document (a page still open is put in first); false when the file could
// not be written, and then no file is left.
bool pageEndDocument(HDC hdc);
// Drops the document: no file is left. Also what deleting the DC does to an open one.
void pageAbortDocument(HDC hdc);
// Pages put into the open document so far.
int pageCount(HDC hdc);

}  // namespace win32::gdi
