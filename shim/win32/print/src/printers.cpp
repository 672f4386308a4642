// The printers and their stored defaults: one file per printer under the runtime
// folder's "printers/", replaced whole by a rename so that a reader in another
// process never sees half of it. Changes go to the journal.
#include "printers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/journal.h"
#include "base/settings.h"
#include "files/directory.h"
#include "files/file.h"
#include "kernel/handle.h"

namespace win32::print {

namespace {

// The lambda takes an unsigned char because isspace is undefined for negative values, which a
// plain char above 127 may give.
std::string trim(std::string s)
{
    auto sp = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!s.empty() && sp(s.back()))
        s.pop_back();
    size_t i = 0;
    while (i < s.size() && sp(s[i]))
        ++i;
    return s.substr(i);
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Used when MVL_PRINTERS is not set. The first entry has no roll width and so prints on sheets;
// the second gets rollMm 104.1. The order matters, as the first printer is the default.
constexpr const char* kDefaultPrinters = "MvlScope PDF=MvlPdf,LPT1:;FTP644 Thermal=FTP644,COM1:,104.1";

// Splits on ';' into entries, on the first '=' into name and the rest, and on ',' into driver,
// port and roll width. A bad entry is reported on stderr and skipped, so the others still work.
// Text with no usable entry gives an empty list, which callers must expect.
std::vector<Printer> parse(const char* text)
{
    std::vector<Printer> out;
    std::string all = text;
    size_t at = 0;
    while (at <= all.size()) {
        size_t end = all.find(';', at);
        std::string entry = trim(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
        // One past the size ends the loop after the last entry. Size itself is still a valid
        // start, so a trailing ';' only gives an empty entry, which is skipped.
        at = end == std::string::npos ? all.size() + 1 : end + 1;
        if (entry.empty())
            continue;
        size_t eq = entry.find('=');
        Printer p;
        p.name = trim(entry.substr(0, eq));
        std::vector<std::string> parts;
        if (eq != std::string::npos) {
            std::string rest = entry.substr(eq + 1);
            size_t k = 0;
            while (k <= rest.size()) {
                size_t c = rest.find(',', k);
                parts.push_back(trim(rest.substr(k, c == std::string::npos ? std::string::npos : c - k)));
                k = c == std::string::npos ? rest.size() + 1 : c + 1;
            }
        }
        p.driver = parts.size() > 0 ? parts[0] : "";
        p.port = parts.size() > 1 ? parts[1] : "";
        if (parts.size() > 2)
            p.rollMm = std::strtod(parts[2].c_str(), nullptr);
        // The name must be shorter than CCHDEVICENAME, because factoryDefaults copies it into
        // dmDeviceName without a length check and relies on a zero being left after it. The
        // negated comparison also rejects a NaN width, which "rollMm < 0" would let through.
        bool bad = p.name.empty() || p.name.size() >= CCHDEVICENAME || p.driver.empty() || p.port.empty()
            || !(p.rollMm >= 0) || p.name.find_first_of("/\\,") != std::string::npos;
        if (bad) {
            std::fprintf(stderr, "win32 print: MVL_PRINTERS entry \"%s\" is not name=driver,port[,roll mm]\n",
                         entry.c_str());
            continue;
        }
        out.push_back(p);
    }
    return out;
}

// The result of mkdir is ignored: normally the folder is there already, and a real failure shows
// when a file in it is opened.
std::string storeDir()
{
    std::string dir = runtimeDir() + "/printers";
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

// Characters other than letters and digits become '_', so "FTP644 Thermal" is kept in
// "FTP644_Thermal.devmode".
std::string storePath(const Printer& p)
{
    std::string n;
    for (unsigned char c : p.name)
        n += std::isalnum(c) ? static_cast<char>(c) : '_';
    return storeDir() + "/" + n + ".devmode";
}

// The thermal driver keeps its configuration in the Windows directory.
void driverFiles(const Printer& p)
{
    if (lower(p.driver) != "ftp644")
        return;
    char dir[MAX_PATH];
    if (GetWindowsDirectoryA(dir, sizeof dir) == 0)
        return;
    std::string path = std::string(dir) + "\\FtpI644.ini";
    // CREATE_NEW fails when the file exists, so settings already in it are not overwritten
    // although findPrinter comes here on each match.
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return;  // there already, or no Windows directory
    const char text[] = "[FTP644]\r\nSeries=0\r\n";
    DWORD done = 0;
    // The minus one keeps the literal's terminating zero out of the file.
    WriteFile(f, text, sizeof text - 1, &done, nullptr);
    CloseHandle(f);
}

// Builds the public DEVMODEA followed by kDriverExtra private bytes: the tag and the roll width,
// four bytes each. The sizes set here are the ones validSettings insists on, so a change of layout
// must be made in both.
std::vector<BYTE> factoryDefaults(const Printer& p)
{
    std::vector<BYTE> b(sizeof(DEVMODEA) + kDriverExtra, 0);
    DEVMODEA dm{};
    std::memcpy(dm.dmDeviceName, p.name.data(), p.name.size());
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmDriverVersion = 1;
    dm.dmSize = sizeof(DEVMODEA);
    dm.dmDriverExtra = kDriverExtra;
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR
        | DM_DITHERTYPE;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmCopies = 1;
    dm.dmPrintQuality = 300;
    dm.dmDitherType = DMDITHER_NONE;
    if (p.rollMm > 0) {
        dm.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
        dm.dmPaperSize = DMPAPER_USER;
        // Paper sizes are in tenths of a millimetre, and the 0.5 rounds to the nearest: 104.1 mm
        // becomes 1041.5 and is cut to 1041. The length of 2970 is 297 mm.
        dm.dmPaperWidth = static_cast<short>(p.rollMm * 10 + 0.5);
        dm.dmPaperLength = 2970;
        dm.dmDefaultSource = DMBIN_MANUAL;
        dm.dmColor = DMCOLOR_MONOCHROME;
    } else {
        dm.dmPaperSize = DMPAPER_A4;
        dm.dmDefaultSource = DMBIN_AUTO;
        dm.dmColor = DMCOLOR_COLOR;
    }
    std::memcpy(b.data(), &dm, sizeof dm);
    DWORD tag = kDriverTag;
    DWORD roll = static_cast<DWORD>(p.rollMm * 10 + 0.5);
    std::memcpy(b.data() + sizeof dm, &tag, 4);
    std::memcpy(b.data() + sizeof dm + 4, &roll, 4);
    return b;
}

// Compares sizes only; the paper values and the driver's private bytes are not looked at. The
// total is tested first so that the copy below cannot run past the vector.
bool validSettings(const std::vector<BYTE>& b)
{
    if (b.size() != sizeof(DEVMODEA) + kDriverExtra)
        return false;
    DEVMODEA dm;
    std::memcpy(&dm, b.data(), sizeof dm);
    return dm.dmSize == sizeof(DEVMODEA) && dm.dmDriverExtra == kDriverExtra;
}

}  // namespace

// The variable is read and parsed anew on each call; nothing is cached, and callers get their own
// copies.
std::vector<Printer> printers()
{
    const char* v = std::getenv("MVL_PRINTERS");
    return parse(v == nullptr ? kDefaultPrinters : v);
}

// Case is ignored, but the printer comes back with its configured spelling, so callers can compare
// names exactly afterwards. When two entries share a name, the first wins.
std::optional<Printer> findPrinter(const std::string& name)
{
    for (auto& p : printers())
        if (lower(p.name) == lower(name)) {
            driverFiles(p);
            return p;
        }
    return std::nullopt;
}

// A name match goes before a port match. For the port, case is ignored and a missing colon is
// added: "com1" becomes "com1:" and finds the printer on "COM1:". An empty name finds nothing,
// because parse accepts no entry with an empty port.
std::optional<Printer> findPrinterByNameOrPort(const std::string& name)
{
    if (auto p = findPrinter(name))
        return p;
    std::string port = lower(name);
    if (!port.empty() && port.back() != ':')
        port += ':';
    for (auto& p : printers())
        if (lower(p.port) == port)
            return p;
    return std::nullopt;
}

// Reading writes nothing: without a valid file the factory record is computed again on each call.
// The result is therefore a full record of fixed size in either case.
std::vector<BYTE> storedDefaults(const Printer& p)
{
    std::string path = storePath(p);
    std::vector<BYTE> b;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        // One byte more than a valid record, so that a file that is too long is read as the wrong
        // size and rejected instead of being silently cut.
        b.resize(sizeof(DEVMODEA) + kDriverExtra + 1);
        b.resize(std::fread(b.data(), 1, b.size(), f));
        std::fclose(f);
        if (validSettings(b))
            return b;
        std::fprintf(stderr, "win32 print: stored settings %s are damaged; the printer's own are used\n",
                     path.c_str());
    }
    return factoryDefaults(p);
}

// Writes a temporary file next to the real one, then renames it over. Both are in the same folder,
// so the rename stays within one file system and replaces the old settings in one step. On failure
// the temporary file is removed and the old settings stay.
bool storeDefaults(const Printer& p, const std::vector<BYTE>& devmode)
{
    if (!validSettings(devmode))
        return false;
    std::string path = storePath(p);
    // The process id keeps two processes that store the same printer from writing to one temporary
    // file.
    std::string tmp = path + "." + std::to_string(::getpid()) + ".new";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, devmode.data(), devmode.size()) == static_cast<ssize_t>(devmode.size());
    // close comes first in the expression so that the descriptor is closed even after a failed
    // write.
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    DEVMODEA dm;
    std::memcpy(&dm, devmode.data(), sizeof dm);
    journal("SetPrinter", p.name + " orientation=" + std::to_string(dm.dmOrientation) + " paper="
                + std::to_string(dm.dmPaperSize) + " length=" + std::to_string(dm.dmPaperLength) + " width="
                + std::to_string(dm.dmPaperWidth) + " dither=" + std::to_string(dm.dmDitherType));
    return true;
}

// Only fields flagged in in.dmFields are copied; the rest of into keeps its values. A new field
// needs its own test here and its flag in the mask at the end.
void mergeSettings(DEVMODEA& into, const DEVMODEA& in)
{
    DWORD f = in.dmFields;
    if (f & DM_ORIENTATION)
        into.dmOrientation = in.dmOrientation;
    if (f & DM_PAPERSIZE)
        into.dmPaperSize = in.dmPaperSize;
    if (f & DM_PAPERLENGTH)
        into.dmPaperLength = in.dmPaperLength;
    if (f & DM_PAPERWIDTH)
        into.dmPaperWidth = in.dmPaperWidth;
    if (f & DM_SCALE)
        into.dmScale = in.dmScale;
    if (f & DM_COPIES)
        into.dmCopies = in.dmCopies;
    if (f & DM_DEFAULTSOURCE)
        into.dmDefaultSource = in.dmDefaultSource;
    if (f & DM_PRINTQUALITY)
        into.dmPrintQuality = in.dmPrintQuality;
    if (f & DM_COLOR)
        into.dmColor = in.dmColor;
    if (f & DM_DITHERTYPE)
        into.dmDitherType = in.dmDitherType;
    // The mask lets through only the flags handled above, so into never claims a field that was
    // not copied.
    into.dmFields |= f & (DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE | DM_COPIES
                          | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR | DM_DITHERTYPE);
}

// Later steps override earlier ones: A4 or Letter, then the roll's width, then a user-defined
// size, and last the turn to landscape. For a 104.1 mm roll with factory settings the page is
// 104.1 by 297 mm; landscape makes it 297 by 104.1. Other paper codes fall back to A4.
win32::gdi::PageFormat pageFormat(const Printer& p, const DEVMODEA& dm)
{
    win32::gdi::PageFormat f;
    double w = 210, h = 297;
    if ((dm.dmFields & DM_PAPERSIZE) && dm.dmPaperSize == DMPAPER_LETTER) {
        w = 215.9;
        h = 279.4;
    }
    if (p.rollMm > 0)
        w = p.rollMm;
    if ((dm.dmFields & DM_PAPERSIZE) && dm.dmPaperSize == DMPAPER_USER) {
        if ((dm.dmFields & DM_PAPERWIDTH) && dm.dmPaperWidth > 0)
            w = dm.dmPaperWidth / 10.0;
        if ((dm.dmFields & DM_PAPERLENGTH) && dm.dmPaperLength > 0)
            h = dm.dmPaperLength / 10.0;
    }
    if ((dm.dmFields & DM_ORIENTATION) && dm.dmOrientation == DMORIENT_LANDSCAPE)
        std::swap(w, h);
    f.widthMm = w;
    f.heightMm = h;
    // Resolution and colour follow the printer, not the settings: dmPrintQuality and dmColor are
    // not read here.
    f.dpi = 300;
    f.mono = p.rollMm > 0;
    return f;
}

}  // namespace win32::print
