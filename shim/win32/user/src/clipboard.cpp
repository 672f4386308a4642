// The clipboard across programs: "clipboard/lock" is held (flock) from OpenClipboard
// to CloseClipboard, and each format's data is the file "<format>.data", replaced by
// a rename so that a reader never sees half of one.
#include "user/clipboard.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "base/errors.h"
#include "base/last_error.h"
#include "base/settings.h"
#include "base/text.h"
#include "gdi/gdi.h"
#include "kernel/global_memory.h"
#include "kernel/thread.h"

// Keeps clipboard data in files shared by the programs that use the same runtime directory, and
// tracks in each process which thread has the clipboard open. SetClipboardData turns a handle into
// bytes and stores them, with text also handed to the X clipboard; GetClipboardData builds a new
// handle from the stored bytes. A thread opens the clipboard first, then empties, sets or gets,
// then closes; asking whether a format is available needs no open. The process's one ClipState is
// used under its mutex and holds the handles taken in and lent out until they are freed.
extern char** environ;

namespace {

constexpr DWORD kClipboardNotOpen = 1418;  // ERROR_CLIPBOARD_NOT_OPEN

struct ClipState {
    std::mutex m;
    // -1 while this process does not have the clipboard open, otherwise the descriptor holding the
    // flock.
    int lockFd = -1;
    // Other threads of the process are refused too, although the process as a whole holds the file
    // lock.
    DWORD thread = 0;
    HWND owner = nullptr;
    std::vector<HANDLE> taken;  // given to the clipboard: freed at the next empty
    std::vector<HGDIOBJ> takenBitmaps;
    std::vector<HANDLE> lent;  // given out by GetClipboardData: freed at the close
    std::vector<HGDIOBJ> lentBitmaps;
};

ClipState& state()
{
    static ClipState s;
    return s;
}

// Makes the directory on each call; one that exists already makes mkdir fail, which does no harm,
// so the result is not looked at.
std::string dir()
{
    std::string d = win32::runtimeDir() + "/clipboard";
    ::mkdir(d.c_str(), 0700);
    return d;
}

std::string dataPath(UINT format)
{
    return dir() + "/" + std::to_string(format) + ".data";
}

bool writeData(UINT format, const std::vector<BYTE>& bytes)
{
    std::string path = dataPath(format);
    // The process id keeps two programs from writing the same temporary file.
    std::string tmp = path + "." + std::to_string(::getpid()) + ".new";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A short write counts as a failure, so a truncated file is never renamed into place.
    bool ok = bytes.empty() || ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

// False only when the file cannot be opened; an empty file is a success with no bytes, as for an
// empty text.
bool readData(UINT format, std::vector<BYTE>& bytes)
{
    FILE* f = std::fopen(dataPath(format).c_str(), "rb");
    if (f == nullptr)
        return false;
    bytes.clear();
    BYTE buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

// Takes no lock itself: callers already hold the state's mutex, which a thread cannot lock twice.
bool openedHere()
{
    ClipState& s = state();
    return s.lockFd >= 0 && s.thread == GetCurrentThreadId();
}

// A bitmap as a packed DIB: the header, then 24-bit rows bottom-up.
std::vector<BYTE> packBitmap(HBITMAP bm)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    HDC dc = CreateCompatibleDC(nullptr);
    std::vector<BYTE> out;
    // With no buffer and a zero bit count, GetDIBits only fills in the header, which gives the
    // bitmap's size.
    if (GetDIBits(dc, bm, 0, 0, nullptr, &bi, DIB_RGB_COLORS) != 0 && bi.bmiHeader.biWidth > 0) {
        LONG w = bi.bmiHeader.biWidth;
        // A negative height means top-down rows; the positive one makes the second GetDIBits
        // deliver them bottom-up.
        LONG h = bi.bmiHeader.biHeight < 0 ? -bi.bmiHeader.biHeight : bi.bmiHeader.biHeight;
        BITMAPINFOHEADER hd{};
        hd.biSize = sizeof hd;
        hd.biWidth = w;
        hd.biHeight = h;
        hd.biPlanes = 1;
        hd.biBitCount = 24;
        hd.biCompression = BI_RGB;
        // Rows are padded to 4 bytes: a width of 5 gives (120 + 31) / 32 * 4 = 16 bytes for 15
        // bytes of pixels.
        DWORD stride = (static_cast<DWORD>(w) * 24 + 31) / 32 * 4;
        hd.biSizeImage = stride * static_cast<DWORD>(h);
        out.resize(sizeof hd + hd.biSizeImage);
        std::memcpy(out.data(), &hd, sizeof hd);
        BITMAPINFO get{};
        get.bmiHeader = hd;
        // Fewer rows than asked for empties the result, which SetClipboardData reports as an
        // invalid handle.
        if (GetDIBits(dc, bm, 0, static_cast<UINT>(h), out.data() + sizeof hd, &get, DIB_RGB_COLORS) != h)
            out.clear();
    }
    DeleteDC(dc);
    return out;
}

HBITMAP unpackBitmap(const std::vector<BYTE>& dib)
{
    if (dib.size() < sizeof(BITMAPINFOHEADER))
        return nullptr;
    BITMAPINFO bi{};
    std::memcpy(&bi.bmiHeader, dib.data(), sizeof(BITMAPINFOHEADER));
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bm != nullptr) {
        // The copy is bounded by both the bytes present and the image size in the header, so a
        // file cut short leaves the last rows as they were created.
        size_t n = std::min<size_t>(dib.size() - sizeof(BITMAPINFOHEADER), bi.bmiHeader.biSizeImage);
        std::memcpy(bits, dib.data() + sizeof(BITMAPINFOHEADER), n);
    }
    DeleteDC(dc);
    return bm;
}

// Copies bytes into a new global block. Stored text has no final zero, so terminate asks for one
// byte more and writes it there.
HGLOBAL blockOf(const BYTE* p, size_t n, bool terminate)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, n + (terminate ? 1 : 0));
    if (h == nullptr)
        return nullptr;
    BYTE* d = static_cast<BYTE*>(GlobalLock(h));
    if (n > 0)
        std::memcpy(d, p, n);
    if (terminate)
        d[n] = 0;
    GlobalUnlock(h);
    return h;
}

// The X clipboard's text, served by xclip once it has read it (it stays in the
// background until another program takes the selection).
void toXClipboard(const std::string& cp1252)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == 0)
        return;
    std::string text = win32::cp1252ToUtf8(cp1252);
    int fds[2];
    // Close-on-exec keeps the write end out of xclip; if xclip held it too, its input would never
    // end. The dup2 actions give it plain copies as its standard streams.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
    int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // The server stays behind: it must hold none of our output streams.
    if (devnull >= 0) {
        posix_spawn_file_actions_adddup2(&fa, devnull, 1);
        posix_spawn_file_actions_adddup2(&fa, devnull, 2);
    }
    char a0[] = "xclip", a1[] = "-selection", a2[] = "clipboard", a3[] = "-i";
    char* argv[] = {a0, a1, a2, a3, nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xclip", &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[0]);
    if (devnull >= 0)
        ::close(devnull);
    if (rc != 0) {
        static bool told = false;
        if (!told)
            std::fprintf(stderr, "win32 clipboard: xclip cannot be started; the X clipboard is not set\n");
        told = true;
        ::close(fds[1]);
        return;
    }
    // A pipe may take only part of the text at a time, so the loop goes on from what was written
    // and retries after a signal.
    size_t at = 0;
    while (at < text.size()) {
        ssize_t n = ::write(fds[1], text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        at += static_cast<size_t>(n);
    }
    ::close(fds[1]);
    // xclip's first process ends once it has the selection; its child serves it.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Runs when the clipboard is emptied: until then a handle passed to SetClipboardData stays valid,
// though its data is already in the file.
void freeTaken(ClipState& s)
{
    for (HANDLE h : s.taken)
        GlobalFree(h);
    for (HGDIOBJ b : s.takenBitmaps)
        DeleteObject(b);
    s.taken.clear();
    s.takenBitmaps.clear();
}

// Runs at the close, which ends the life of whatever GetClipboardData returned during this
// opening.
void freeLent(ClipState& s)
{
    for (HANDLE h : s.lent)
        GlobalFree(h);
    for (HGDIOBJ b : s.lentBitmaps)
        DeleteObject(b);
    s.lent.clear();
    s.lentBitmaps.clear();
}

}  // namespace

BOOL OpenClipboard(HWND newOwner)
{
    ClipState& s = state();
    std::lock_guard lock(s.m);
    if (s.lockFd >= 0) {
        // Opening again on the same thread succeeds and only changes the owner; nothing is
        // counted, so one close is enough.
        if (s.thread == GetCurrentThreadId()) {
            s.owner = newOwner;
            return TRUE;
        }
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A flock belongs to the open file, so a child that inherited the descriptor would keep the
    // clipboard locked after the close; xclip stays in the background, hence O_CLOEXEC. LOCK_NB
    // makes a busy clipboard fail at once instead of waiting.
    int fd = ::open((dir() + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0)
            ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    s.lockFd = fd;
    s.thread = GetCurrentThreadId();
    s.owner = newOwner;
    return TRUE;
}

BOOL CloseClipboard()
{
    ClipState& s = state();
    std::lock_guard lock(s.m);
    if (!openedHere()) {
        SetLastError(kClipboardNotOpen);
        return FALSE;
    }
    // Lent handles go while the clipboard is still locked; closing the descriptor then releases
    // the flock for other programs.
    freeLent(s);
    ::close(s.lockFd);
    s.lockFd = -1;
    s.thread = 0;
    return TRUE;
}

BOOL EmptyClipboard()
{
    ClipState& s = state();
    std::lock_guard lock(s.m);
    if (!openedHere()) {
        SetLastError(kClipboardNotOpen);
        return FALSE;
    }
    // Formats without a file are passed over silently, since unlink's result is ignored.
    for (UINT f : {CF_TEXT, CF_BITMAP, CF_DIB})
        ::unlink(dataPath(f).c_str());
    freeTaken(s);
    return TRUE;
}

// Takes the handle over only on success. On each failure it is not recorded, so it still belongs
// to the caller.
HANDLE SetClipboardData(UINT format, HANDLE mem)
{
    ClipState& s = state();
    std::lock_guard lock(s.m);
    if (!openedHere()) {
        SetLastError(kClipboardNotOpen);
        return nullptr;
    }
    // A DIB is only ever made from a bitmap here.
    if (mem == nullptr || (format != CF_TEXT && format != CF_BITMAP)) {
        SetLastError(mem == nullptr ? ERROR_INVALID_PARAMETER : ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    std::vector<BYTE> bytes;
    std::string text;
    if (format == CF_BITMAP) {
        bytes = packBitmap(static_cast<HBITMAP>(mem));
        if (bytes.empty()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
    } else {
        const BYTE* p = static_cast<const BYTE*>(GlobalLock(mem));
        if (p == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        size_t n = GlobalSize(mem);
        if (format == CF_TEXT) {
            // The text ends at its first zero, or at the end of the block when it has none.
            n = strnlen(reinterpret_cast<const char*>(p), n);
            text.assign(reinterpret_cast<const char*>(p), n);
        }
        bytes.assign(p, p + n);
        GlobalUnlock(mem);
    }
    // The file is written before the handle is recorded and before the X clipboard is set, so a
    // failed write changes neither.
    if (!writeData(format, bytes)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (format == CF_BITMAP)
        s.takenBitmaps.push_back(mem);
    else
        s.taken.push_back(mem);
    if (format == CF_TEXT)
        toXClipboard(text);
    return mem;
}

// Each call makes a new block or bitmap, valid until CloseClipboard. A format with nothing stored
// answers null without setting an error.
HANDLE GetClipboardData(UINT format)
{
    ClipState& s = state();
    std::lock_guard lock(s.m);
    if (!openedHere()) {
        SetLastError(kClipboardNotOpen);
        return nullptr;
    }
    std::vector<BYTE> bytes;
    // A bitmap's file already holds a packed DIB, so CF_DIB returns its bytes as they are, while
    // CF_BITMAP builds a bitmap from them.
    UINT stored = format == CF_DIB ? CF_BITMAP : format;
    if ((format != CF_TEXT && format != CF_BITMAP && format != CF_DIB) || !readData(stored, bytes))
        return nullptr;
    if (format == CF_BITMAP) {
        HBITMAP bm = unpackBitmap(bytes);
        if (bm != nullptr)
            s.lentBitmaps.push_back(bm);
        return bm;
    }
    HGLOBAL h = blockOf(bytes.data(), bytes.size(), format == CF_TEXT);
    if (h != nullptr)
        s.lent.push_back(h);
    return h;
}

// Looks only for the file, so the answer can change before the caller opens the clipboard.
BOOL IsClipboardFormatAvailable(UINT format)
{
    if (format != CF_TEXT && format != CF_BITMAP && format != CF_DIB)
        return FALSE;
    struct stat st{};
    return ::stat(dataPath(format == CF_DIB ? CF_BITMAP : format).c_str(), &st) == 0 ? TRUE : FALSE;
}
