// Drives the print module from the command line, one call sequence per command, so
// that the tests run each as its own process and check the files with outside tools.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/last_error.h"
#include "files/file.h"
#include "kernel/handle.h"
#include "gdi/gdi.h"
#include "print/print.h"

namespace {

std::vector<BYTE> settingsOf(const char* printer)
{
    HANDLE h = nullptr;
    if (!OpenPrinterA(const_cast<LPSTR>(printer), &h, nullptr))
        return {};
    LONG size = DocumentPropertiesA(nullptr, h, const_cast<LPSTR>(printer), nullptr, nullptr, 0);
    std::vector<BYTE> b(size > 0 ? size : 0);
    if (size <= 0 || DocumentPropertiesA(nullptr, h, const_cast<LPSTR>(printer), reinterpret_cast<PDEVMODEA>(b.data()),
                                         nullptr, DM_OUT_BUFFER) != 1)
        b.clear();
    ClosePrinter(h);
    return b;
}

// Settings from "orientation paper length width" arguments (0: leave).
void apply(DEVMODEA& dm, int argc, char** argv, int at)
{
    int v[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4 && at + k < argc; ++k)
        v[k] = std::atoi(argv[at + k]);
    if (v[0]) {
        dm.dmOrientation = static_cast<short>(v[0]);
        dm.dmFields |= DM_ORIENTATION;
    }
    if (v[1]) {
        dm.dmPaperSize = static_cast<short>(v[1]);
        dm.dmFields |= DM_PAPERSIZE;
    }
    if (v[2]) {
        dm.dmPaperLength = static_cast<short>(v[2]);
        dm.dmFields |= DM_PAPERLENGTH;
    }
    if (v[3]) {
        dm.dmPaperWidth = static_cast<short>(v[3]);
        dm.dmFields |= DM_PAPERWIDTH;
    }
    dm.dmDitherType = DMDITHER_NONE;
    dm.dmFields |= DM_DITHERTYPE;
}

HDC printerDc(const char* printer, int argc, char** argv, int at)
{
    std::vector<BYTE> b = settingsOf(printer);
    if (b.empty())
        return nullptr;
    auto* dm = reinterpret_cast<DEVMODEA*>(b.data());
    apply(*dm, argc, argv, at);
    return CreateDCA("WINSPOOL", printer, nullptr, dm);
}

// A 640 x 480 picture: four quadrants red, green, blue, yellow, and a black frame.
HBITMAP picture(HDC like)
{
    HDC mem = CreateCompatibleDC(like);
    HBITMAP bm = CreateCompatibleBitmap(like, 640, 480);
    HGDIOBJ old = SelectObject(mem, bm);
    const COLORREF colours[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
    for (int q = 0; q < 4; ++q) {
        RECT r{(q % 2) * 320, (q / 2) * 240, (q % 2) * 320 + 320, (q / 2) * 240 + 240};
        HBRUSH br = CreateSolidBrush(colours[q]);
        FillRect(mem, &r, br);
        DeleteObject(br);
    }
    SelectObject(mem, old);
    DeleteDC(mem);
    return bm;
}

int pages(int argc, char** argv)
{
    // pages PRINTER COUNT ABORT_AFTER [orientation paper length width]
    const char* printer = argv[2];
    int count = std::atoi(argv[3]);
    int abortAfter = std::atoi(argv[4]);
    HDC dc = printerDc(printer, argc, argv, 5);
    if (dc == nullptr)
        return 10;
    DOCINFOA di{static_cast<int>(sizeof(DOCINFOA)), "Pages", nullptr, nullptr, 0};
    if (StartDocA(dc, &di) <= 0)
        return 11;
    HBITMAP bm = picture(dc);
    HFONT font = CreateFontA(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    for (int p = 1; p <= count; ++p) {
        if (StartPage(dc) <= 0)
            return 12;
        SelectObject(dc, font);
        std::string text = "Page " + std::to_string(p);
        TextOutA(dc, 300, 100, text.c_str(), static_cast<int>(text.size()));
        if (p == 1) {
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, bm);
            StretchBlt(dc, 300, 300, 1920, 1440, mem, 0, 0, 640, 480, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        if (p == 2) {
            // A 2 x 2 DIB section, bottom-up: magenta, cyan above black, white.
            BITMAPINFO bi{};
            bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            bi.bmiHeader.biWidth = 2;
            bi.bmiHeader.biHeight = 2;
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            void* bits = nullptr;
            HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
            const std::uint32_t px[4] = {0x000000, 0xFFFFFF, 0xFF00FF, 0x00FFFF};
            std::memcpy(bits, px, sizeof px);
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, dib);
            StretchBlt(dc, 300, 300, 400, 400, mem, 0, 0, 2, 2, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
            DeleteObject(dib);
        }
        if (EndPage(dc) <= 0)
            return 13;
        if (p == abortAfter) {
            AbortDoc(dc);
            DeleteDC(dc);
            return 0;
        }
    }
    if (EndDoc(dc) <= 0)
        return 14;
    DeleteDC(dc);
    return 0;
}

int caps(int argc, char** argv)
{
    // caps PRINTER [orientation paper length width]: one page, and the capabilities
    HDC dc = printerDc(argv[2], argc, argv, 3);
    if (dc == nullptr)
        return 10;
    std::printf("HORZSIZE %d VERTSIZE %d HORZRES %d VERTRES %d LOGPIXELSX %d LOGPIXELSY %d NUMCOLORS %d\n",
                GetDeviceCaps(dc, HORZSIZE), GetDeviceCaps(dc, VERTSIZE), GetDeviceCaps(dc, HORZRES),
                GetDeviceCaps(dc, VERTRES), GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY),
                GetDeviceCaps(dc, NUMCOLORS));
    DOCINFOA di{static_cast<int>(sizeof(DOCINFOA)), "Caps", nullptr, nullptr, 0};
    if (StartDocA(dc, &di) <= 0 || StartPage(dc) <= 0)
        return 11;
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, 0, 600, nullptr);
    LineTo(dc, GetDeviceCaps(dc, HORZRES), 600);
    SelectObject(dc, old);
    if (EndPage(dc) <= 0 || EndDoc(dc) <= 0)
        return 12;
    DeleteDC(dc);
    return 0;
}

int setDefaults(int argc, char** argv)
{
    // setdefaults PRINTER orientation paper length width: the driver merges, the spooler stores
    HANDLE h = nullptr;
    if (!OpenPrinterA(argv[2], &h, nullptr))
        return 10;
    DWORD need = 0;
    GetPrinterA(h, 2, nullptr, 0, &need);
    std::vector<BYTE> info(need);
    if (!GetPrinterA(h, 2, info.data(), need, &need))
        return 11;
    auto* pi = reinterpret_cast<PRINTER_INFO_2A*>(info.data());
    if (pi->pDevMode == nullptr)
        return 12;
    apply(*pi->pDevMode, argc, argv, 3);
    if (DocumentPropertiesA(nullptr, h, argv[2], pi->pDevMode, pi->pDevMode, DM_IN_BUFFER | DM_OUT_BUFFER) != 1)
        return 13;
    if (!SetPrinterA(h, 2, info.data(), 0))
        return 14;
    ClosePrinter(h);
    return 0;
}

int getDefaults(char** argv)
{
    HANDLE h = nullptr;
    if (!OpenPrinterA(argv[2], &h, nullptr))
        return 10;
    DWORD need = 0;
    if (GetPrinterA(h, 2, nullptr, 0, &need) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return 11;
    std::vector<BYTE> info(need);
    if (!GetPrinterA(h, 2, info.data(), need, &need))
        return 12;
    auto* pi = reinterpret_cast<PRINTER_INFO_2A*>(info.data());
    const DEVMODEA& dm = *pi->pDevMode;
    std::printf("name %s port %s driver %s orientation %d paper %d length %d width %d dither %d extra %d\n",
                pi->pPrinterName, pi->pPortName, pi->pDriverName, dm.dmOrientation, dm.dmPaperSize,
                dm.dmPaperLength, dm.dmPaperWidth, static_cast<int>(dm.dmDitherType), dm.dmDriverExtra);
    ClosePrinter(h);
    return 0;
}

int enumerate()
{
    DWORD need = 0, n = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &need, &n);
    std::vector<BYTE> b(need);
    if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, b.data(), need, &need, &n))
        return 10;
    auto* pi = reinterpret_cast<PRINTER_INFO_2A*>(b.data());
    for (DWORD k = 0; k < n; ++k)
        std::printf("%s|%s|%s|%d|%s\n", pi[k].pPrinterName, pi[k].pDriverName, pi[k].pPortName,
                    (pi[k].Attributes & PRINTER_ATTRIBUTE_DEFAULT) ? 1 : 0,
                    reinterpret_cast<const char*>(pi[k].pDevMode->dmDeviceName));
    char def[64];
    DWORD size = sizeof def;
    std::printf("default %s\n", GetDefaultPrinterA(def, &size) ? def : "(none)");
    return 0;
}

int prn()
{
    // Forty lines, a form feed, ten lines.
    HANDLE f = CreateFileA("PRN", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return 10;
    std::string text;
    for (int k = 1; k <= 40; ++k)
        text += "first " + std::to_string(k) + "\r\n";
    text += "\f";
    for (int k = 1; k <= 10; ++k)
        text += "second " + std::to_string(k) + "\r\n";
    DWORD done = 0;
    // In pieces, so that lines cross writes.
    for (size_t at = 0; at < text.size(); at += 7) {
        DWORD n = static_cast<DWORD>(std::min<size_t>(7, text.size() - at));
        if (!WriteFile(f, text.data() + at, n, &done, nullptr) || done != n)
            return 11;
    }
    CloseHandle(f);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "pages" && argc >= 5)
        return pages(argc, argv);
    if (cmd == "caps" && argc >= 3)
        return caps(argc, argv);
    if (cmd == "setdefaults" && argc >= 3)
        return setDefaults(argc, argv);
    if (cmd == "getdefaults" && argc >= 3)
        return getDefaults(argv);
    if (cmd == "open" && argc >= 3) {
        HANDLE h = nullptr;
        BOOL ok = OpenPrinterA(argv[2], &h, nullptr);
        std::printf("%d %u\n", ok ? 1 : 0, ok ? 0u : static_cast<unsigned>(GetLastError()));
        if (ok)
            ClosePrinter(h);
        return 0;
    }
    if (cmd == "dc" && argc >= 3) {
        HDC dc = CreateDCA("WINSPOOL", argv[2], nullptr, nullptr);
        std::printf("%d\n", dc != nullptr ? 1 : 0);
        return 0;
    }
    if (cmd == "enum")
        return enumerate();
    if (cmd == "prn")
        return prn();
    if (cmd == "printfile" && argc >= 4)
        return PrintTextFileA(argv[2], argv[3]);
    std::fprintf(stderr, "usage: printfixture pages|caps|setdefaults|getdefaults|open|dc|enum|prn|printfile ...\n");
    return 2;
}
