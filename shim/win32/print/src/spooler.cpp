// The spooler's calls on the printers, printer DCs and their jobs.
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "base/errors.h"
#include "base/last_error.h"
#include "base/settings.h"
#include "printers.h"

using namespace win32::print;

namespace {

struct OpenPrinterEntry {
    Printer printer;
};

// Guards openPrinters, nextPrinterHandle and jobs. It is not recursive, so it must be released
// before calling another function here that takes it, such as AbortDoc.
std::mutex tableMutex;
std::map<std::uintptr_t, OpenPrinterEntry> openPrinters;
// Only counts up, so a closed handle is not given out again and stays invalid.
std::uintptr_t nextPrinterHandle = 0x7100;

// The state kept for a printer DC. started is true between a successful StartDocA and EndDoc or
// AbortDoc; abort stays null until SetAbortProc.
struct Job {
    Printer printer;
    ABORTPROC abort = nullptr;
    int id = 0;
    bool started = false;
};
std::map<HDC, Job> jobs;  // printer DCs made here
std::atomic<int> jobCounter{0};

// Returns a copy, so callers work without the lock and a ClosePrinter on another thread cannot
// pull the entry away. Sets the last error itself, so callers just return.
std::optional<Printer> printerOf(HANDLE h)
{
    std::lock_guard lock(tableMutex);
    auto it = openPrinters.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == openPrinters.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return std::nullopt;
    }
    return it->second.printer;
}

// Lays strings out after a fixed part: each call gives the string's place.
struct Packer {
    std::vector<BYTE>& out;
    LPSTR put(const std::string& s)
    {
        size_t at = out.size();
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
        return reinterpret_cast<LPSTR>(at);  // an offset until fixed up
    }
};

// Turns an offset from Packer::put into an address within the block at base.
LPSTR fix(BYTE* base, LPSTR offset)
{
    return reinterpret_cast<LPSTR>(base + reinterpret_cast<std::uintptr_t>(offset));
}

// Level 2 of one printer: the fixed part, the settings, the strings.
std::vector<BYTE> info2(const Printer& p, bool isDefault, BYTE* placeAt)
{
    std::vector<BYTE> b(sizeof(PRINTER_INFO_2A), 0);
    PRINTER_INFO_2A i{};
    std::vector<BYTE> dm = storedDefaults(p);
    size_t dmAt = b.size();
    b.insert(b.end(), dm.begin(), dm.end());
    // Padding after the settings keeps the strings starting at a multiple of 8.
    while (b.size() % 8)
        b.push_back(0);
    Packer pk{b};
    i.pServerName = nullptr;
    i.pPrinterName = pk.put(p.name);
    i.pShareName = pk.put("");
    i.pPortName = pk.put(p.port);
    i.pDriverName = pk.put(p.driver);
    i.pComment = pk.put(p.rollMm > 0 ? "Thermal roll" : "PDF file");
    i.pLocation = pk.put("");
    i.pSepFile = pk.put("");
    i.pPrintProcessor = pk.put("WinPrint");
    i.pDatatype = pk.put("RAW");
    i.pParameters = pk.put("");
    i.Attributes = PRINTER_ATTRIBUTE_LOCAL | (isDefault ? PRINTER_ATTRIBUTE_DEFAULT : 0);
    i.Priority = 1;
    if (placeAt != nullptr) {
        // Each string field filled above must be in this list, or the caller would get a bare
        // offset instead of a pointer.
        for (LPSTR* s : {&i.pPrinterName, &i.pShareName, &i.pPortName, &i.pDriverName, &i.pComment, &i.pLocation,
                         &i.pSepFile, &i.pPrintProcessor, &i.pDatatype, &i.pParameters})
            *s = fix(placeAt, *s);
        i.pDevMode = reinterpret_cast<LPDEVMODEA>(placeAt + dmAt);
    }
    std::memcpy(b.data(), &i, sizeof i);
    return b;
}

bool isDefaultPrinter(const Printer& p)
{
    auto all = printers();
    return !all.empty() && all.front().name == p.name;
}

// Copies at most dmSize bytes, so a caller's shorter record is not read past its end; the fields
// it lacks are zero.
std::optional<DEVMODEA> publicPart(const DEVMODEA* dm)
{
    if (dm == nullptr)
        return std::nullopt;
    DEVMODEA d{};
    std::memcpy(&d, dm, std::min<size_t>(dm->dmSize, sizeof d));
    return d;
}

}  // namespace

// Works in two passes: the first measures each printer's tail and reports the total, the second
// fills the buffer. PRINTER_ENUM_DEFAULT goes before the other flags and keeps the first printer
// only. An empty list succeeds even without a buffer.
BOOL EnumPrintersA(DWORD flags, LPSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned)
{
    if (needed == nullptr || returned == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *returned = 0;
    if (level != 2 && level != 4) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    auto all = printers();
    if (flags & PRINTER_ENUM_DEFAULT)
        all.resize(std::min<size_t>(all.size(), 1));
    else if ((flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS)) == 0)
        all.clear();
    size_t fixed = level == 2 ? sizeof(PRINTER_INFO_2A) : sizeof(PRINTER_INFO_4A);
    // First the fixed parts of all, then each one's strings and settings.
    std::vector<std::vector<BYTE>> tails;
    size_t total = fixed * all.size();
    for (size_t k = 0; k < all.size(); ++k) {
        std::vector<BYTE> t;
        if (level == 2) {
            t = info2(all[k], k == 0, nullptr);
            // Only the part after the fixed record is measured here, as the fixed parts are
            // already counted in total.
            t.erase(t.begin(), t.begin() + sizeof(PRINTER_INFO_2A));
        } else {
            t.assign(all[k].name.begin(), all[k].name.end());
            t.push_back(0);
        }
        // Tails are padded so that the next one begins at a multiple of 8 from the end of the
        // previous: "MvlScope PDF" with its zero is 13 bytes and takes 16 at level 4.
        while (t.size() % 8)
            t.push_back(0);
        total += t.size();
        tails.push_back(std::move(t));
    }
    *needed = static_cast<DWORD>(total);
    if (total > 0 && (buffer == nullptr || size < total)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    size_t at = fixed * all.size();
    for (size_t k = 0; k < all.size(); ++k) {
        BYTE* tail = buffer + at;
        if (level == 2) {
            // Rebuild so that pointers land in the caller's buffer.
            std::vector<BYTE> whole = info2(all[k], k == 0, tail - sizeof(PRINTER_INFO_2A));
            std::memcpy(buffer + k * fixed, whole.data(), sizeof(PRINTER_INFO_2A));
            std::memcpy(tail, whole.data() + sizeof(PRINTER_INFO_2A), whole.size() - sizeof(PRINTER_INFO_2A));
        } else {
            PRINTER_INFO_4A i{};
            std::memcpy(tail, tails[k].data(), tails[k].size());
            i.pPrinterName = reinterpret_cast<LPSTR>(tail);
            i.Attributes = PRINTER_ATTRIBUTE_LOCAL | (k == 0 ? PRINTER_ATTRIBUTE_DEFAULT : 0);
            std::memcpy(buffer + k * fixed, &i, sizeof i);
        }
        // Advances by the padded size from the first pass, so the layout matches what was reported
        // in needed.
        at += tails[k].size();
    }
    *returned = static_cast<DWORD>(all.size());
    return TRUE;
}

// The entry holds a copy of the printer as configured now; later calls on the handle use that copy
// but read the stored settings afresh. The defaults argument is ignored.
BOOL OpenPrinterA(LPSTR printerName, LPHANDLE printer, LPPRINTER_DEFAULTSA)
{
    if (printer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *printer = nullptr;
    auto p = printerName ? findPrinter(printerName) : std::nullopt;
    if (!p) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    std::lock_guard lock(tableMutex);
    std::uintptr_t h = nextPrinterHandle++;
    openPrinters[h] = OpenPrinterEntry{*p};
    *printer = reinterpret_cast<HANDLE>(h);
    return TRUE;
}

BOOL ClosePrinter(HANDLE printer)
{
    std::lock_guard lock(tableMutex);
    if (openPrinters.erase(reinterpret_cast<std::uintptr_t>(printer)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// The record is built in full to learn its size, so needed is set on success and on a short buffer
// alike. Its pointers already refer to the caller's buffer, which makes the final copy a plain
// one.
BOOL GetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    auto p = printerOf(printer);
    if (!p)
        return FALSE;
    if (level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    if (needed == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<BYTE> b = info2(*p, isDefaultPrinter(*p), buffer);
    *needed = static_cast<DWORD>(b.size());
    if (buffer == nullptr || size < b.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, b.data(), b.size());
    return TRUE;
}

// Stores only the DEVMODE; the other fields of the record are not read.
BOOL SetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD command)
{
    auto p = printerOf(printer);
    if (!p)
        return FALSE;
    if (level != 2 || command != 0) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buffer);
    // Both sizes must match exactly, since the copy below takes that many bytes from the caller's
    // memory whatever the record says.
    if (info == nullptr || info->pDevMode == nullptr || info->pDevMode->dmSize != sizeof(DEVMODEA)
        || info->pDevMode->dmDriverExtra != kDriverExtra) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const BYTE* dm = reinterpret_cast<const BYTE*>(info->pDevMode);
    std::vector<BYTE> settings(dm, dm + sizeof(DEVMODEA) + kDriverExtra);
    if (!storeDefaults(*p, settings)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

// Mode 0 returns the size in bytes that out must have, private part included. Otherwise the stored
// settings are the base, in is merged over them and the result goes to out. Nothing is saved; that
// takes SetPrinterA.
LONG DocumentPropertiesA(HWND, HANDLE printer, LPSTR, PDEVMODEA out, PDEVMODEA in, DWORD mode)
{
    auto p = printerOf(printer);
    if (!p)
        return -1;
    std::vector<BYTE> settings = storedDefaults(*p);
    if (mode == 0)
        return static_cast<LONG>(settings.size());
    if (mode & DM_IN_PROMPT) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return -1;
    }
    if ((mode & DM_IN_BUFFER) && in != nullptr) {
        if (in->dmSize != sizeof(DEVMODEA)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        // Merging happens in a local copy, so in and out may be the same buffer. The driver's
        // private bytes stay as stored.
        DEVMODEA dm;
        std::memcpy(&dm, settings.data(), sizeof dm);
        mergeSettings(dm, *in);
        std::memcpy(settings.data(), &dm, sizeof dm);
    }
    if (mode & DM_OUT_BUFFER) {
        if (out == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        std::memmove(out, settings.data(), settings.size());
    }
    return 1;  // IDOK
}

BOOL GetDefaultPrinterA(LPSTR buffer, LPDWORD size)
{
    auto all = printers();
    if (size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (all.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Counts the terminating zero: "MvlScope PDF" needs 13. The size is written back both on
    // success and when the buffer is too small.
    DWORD need = static_cast<DWORD>(all.front().name.size() + 1);
    if (buffer == nullptr || *size < need) {
        *size = need;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, all.front().name.c_str(), need);
    *size = need;
    return TRUE;
}

namespace {

// The stored defaults come first and the caller's flagged fields go over them, so null settings
// give the printer's defaults. The DC is then entered in jobs, which the document calls depend on.
HDC makePrinterDC(LPCSTR device, const DEVMODEA* settings)
{
    auto p = device ? findPrinter(device) : std::nullopt;
    if (!p) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    std::vector<BYTE> stored = storedDefaults(*p);
    DEVMODEA dm;
    std::memcpy(&dm, stored.data(), sizeof dm);
    if (auto given = publicPart(settings))
        mergeSettings(dm, *given);
    HDC dc = win32::gdi::createPageDC(pageFormat(*p, dm));
    if (dc == nullptr)
        return nullptr;
    std::lock_guard lock(tableMutex);
    // Assigning replaces an old entry if the handle value of a deleted DC is used again.
    jobs[dc] = Job{*p};
    return dc;
}

// The caller must hold tableMutex, and the pointer is good only while it does. Entries of deleted
// DCs are dropped here, when they are next looked up.
Job* jobOf(HDC dc)
{
    auto it = jobs.find(dc);
    if (it == jobs.end())
        return nullptr;
    if (!win32::gdi::isPageDC(dc)) {  // deleted since
        jobs.erase(it);
        return nullptr;
    }
    return &it->second;
}

// The callback is fetched under the lock but called outside it, so it may call back into these
// functions without a deadlock. No callback counts as "go on"; a return of 0 asks to abort.
bool askAbort(HDC dc)
{
    ABORTPROC proc = nullptr;
    {
        std::lock_guard lock(tableMutex);
        if (Job* j = jobOf(dc))
            proc = j->abort;
    }
    return proc != nullptr && !proc(dc, 0);
}

}  // namespace

namespace win32::print {

std::string printDir()
{
    return setting("MVL_PRINT_DIR", dataRoot() + "/print");
}

}  // namespace win32::print

HDC CreateDCA(LPCSTR, LPCSTR device, LPCSTR, const DEVMODEA* settings)
{
    return makePrinterDC(device, settings);
}

// An information context is the same kind of DC as CreateDCA gives, also entered in jobs.
HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* settings)
{
    return CreateDCA(driver, device, port, settings);
}

int SetAbortProc(HDC hdc, ABORTPROC proc)
{
    std::lock_guard lock(tableMutex);
    Job* j = jobOf(hdc);
    if (j == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    j->abort = proc;
    return 1;
}

// Returns the job number, which is also part of the file name: the first job on "MvlScope PDF" in
// process 1234 goes to "MvlScope_PDF-1234-1.pdf". The process id keeps numbers from different
// processes apart.
int StartDocA(HDC hdc, const DOCINFOA*)
{
    std::string name;
    int id = 0;
    {
        std::lock_guard lock(tableMutex);
        Job* j = jobOf(hdc);
        // A second StartDocA on the same DC is refused until EndDoc or AbortDoc has cleared
        // started.
        if (j == nullptr || j->started) {
            SetLastError(j == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
            return SP_ERROR;
        }
        id = ++jobCounter;
        for (unsigned char c : j->printer.name)
            name += std::isalnum(c) ? static_cast<char>(c) : '_';
        j->id = id;
    }
    std::string dir = printDir();
    ::mkdir(dir.c_str(), 0755);
    std::string path = dir + "/" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(id) + ".pdf";
    if (!win32::gdi::pageBeginDocument(hdc, path))
        return SP_ERROR;
    std::lock_guard lock(tableMutex);
    // Looked up again because the lock was released meanwhile and the earlier pointer may be
    // stale.
    if (Job* j = jobOf(hdc))
        j->started = true;
    return id;
}

// The abort callback is asked before a page begins and again after it ends, so a program can stop
// between pages. AbortDoc has then already been called.
int StartPage(HDC hdc)
{
    if (askAbort(hdc)) {
        AbortDoc(hdc);
        return SP_APPABORT;
    }
    return win32::gdi::pageBegin(hdc) ? 1 : SP_ERROR;
}

int EndPage(HDC hdc)
{
    if (!win32::gdi::pageEnd(hdc))
        return SP_ERROR;
    if (askAbort(hdc)) {
        AbortDoc(hdc);
        return SP_APPABORT;
    }
    return 1;
}

int EndDoc(HDC hdc)
{
    {
        std::lock_guard lock(tableMutex);
        Job* j = jobOf(hdc);
        if (j == nullptr || !j->started) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return SP_ERROR;
        }
        // Cleared before the document is ended, so a failure there also leaves the DC ready for a
        // new StartDocA.
        j->started = false;
    }
    return win32::gdi::pageEndDocument(hdc) ? 1 : SP_ERROR;
}

// Does not require a started document, so it can be called on any live printer DC made here.
int AbortDoc(HDC hdc)
{
    std::lock_guard lock(tableMutex);
    Job* j = jobOf(hdc);
    if (j == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    j->started = false;
    win32::gdi::pageAbortDocument(hdc);
    return 1;
}
