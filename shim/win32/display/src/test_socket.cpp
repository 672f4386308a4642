// The test socket (MVL_TEST_SOCKET, a Unix-socket path; off when unset): one line
// per command, one answer each. Commands:
//   windows                      every window: handle class "text" id l t r b visible enabled, then "end"
//   move X Y | down B X Y | up B X Y | click B X Y | wheel DELTA X Y | key VK down|up
//   idle [MS]                    waits until every queue is empty with nothing to paint
//   presses                      how many button and key events reached the window layer
//   save screen|HWND PATH        a PNG of the screen (as the display shows it, overlay
//                                included) or of a window's own pixels
//   menu                         the menu bars and open pop-ups: "bar HWND" or "popup LEVEL HWND", then a
//                                line per item: item ID "text" enabled popup checked l t r b (screen);
//                                a pop-up taller than the screen first gives its arrow strips, "scroll
//                                up|down l t r b more" (more: 1 while it can scroll that way), and its
//                                items where they are scrolled to (one not shown lies outside the strips)
//   enables HWND                 the window's enabling record: every change of its enabled
//                                state since its first "enables" (which starts the record),
//                                "<CLOCK_MONOTONIC ns> 0|1" a line, then "end"
//   texts [HWND]                 the texts drawn on each window (or that one) as its latest paint left
//                                them: "window HWND", then a line per text: text "..." l t r b vl vt vr vb
//                                chars cut (screen pixels: the whole extent as drawn, from the font's
//                                metrics and the call's alignment; the bounding box of what shows
//                                through the DC's clip, a clipped call's rectangle, the window's
//                                visible client area and the screen, 0 0 0 0 for nothing; the
//                                characters other than blanks and how many of them are not wholly
//                                shown), then "end". Texts drawn on a memory bitmap count where it is
//                                copied; '"', '\' and control bytes are written \" \\ \xNN
//   templates                    every child window: HWND PARENT id and, for a control made from a
//                                dialog template (dialogs, form views, ActiveX items the control
//                                container placed), l t r b, its template rectangle in pixels of the
//                                parent's client area ("none" for another), then "end"
// and whatever the program's own handler answers (setTestCommandHandler).
// Input goes as SDL events when SDL runs (the path of real input), else straight to
// the same handler. The socket is the owner's only (mode 0600).
#include <SDL.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base/local_socket.h"
#include "base/settings.h"
#include "display/display.h"
#include "display_internal.h"
#include "gdi/surface.h"
#include "gdi/text_record.h"
#include "kernel/process.h"
#include "kernel/thread.h"
#include "user/display_sink.h"
#include "user/geometry.h"
#include "user/menu_host.h"
#include "user/message.h"
#include "user/paint.h"
#include "user/window.h"

namespace win32::display {

namespace {

std::atomic<std::uint32_t> injectedType{0};
std::atomic<TestCommandHandler> programHandler{nullptr};
std::atomic<TestCommandHandler> libraryHandlers[8]{};

// The socket's thread and what the program's end needs to stop it: the listener,
// the connection being served, whether a command is being answered. Made on first
// use and never destroyed: the socket starts from another file's static object,
// which may come before this file's (one unity batch), and is stopped by exit
// handlers.
struct Server {
    std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;
    int listenFd = -1;
    int clientFd = -1;
    bool busy = false;
    bool stopping = false;
    bool done = false;
};

Server& srv()
{
    static Server* s = new Server;
    return *s;
}

// The enabling records. A window's WM_ENABLE comes on its own thread when its state
// changes, so the record is a subclass put in on that thread: the socket posts a
// WM_TIMER whose procedure installs it, and each WM_ENABLE is stamped as it comes
// (the host's monotonic clock, which other processes of a test read too).
struct EnableRecord {
    WNDPROC previous = nullptr;
    bool installed = false;
    std::vector<std::string> lines;
};
std::mutex enableMutex;
std::condition_variable enableInstalled;
std::map<HWND, EnableRecord> enableRecords;

LRESULT CALLBACK recordEnabling(HWND h, UINT m, WPARAM w, LPARAM l)
{
    WNDPROC previous = nullptr;
    {
        std::lock_guard lock(enableMutex);
        EnableRecord& r = enableRecords[h];
        if (m == WM_ENABLE) {
            struct timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            r.lines.push_back(std::to_string(static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec) +
                              (w ? " 1" : " 0"));
        }
        previous = r.previous;
    }
    LRESULT result = CallWindowProcA(previous, h, m, w, l);
    if (m == WM_NCDESTROY) {
        // The handle may come back for another window, which has no record.
        std::lock_guard lock(enableMutex);
        enableRecords.erase(h);
    }
    return result;
}

VOID CALLBACK installEnableRecord(HWND h, UINT, UINT_PTR, DWORD)
{
    std::lock_guard lock(enableMutex);
    EnableRecord& r = enableRecords[h];
    if (r.installed)
        return;
    r.previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&recordEnabling)));
    r.installed = true;
    enableInstalled.notify_all();
}

std::string enablingRecord(HWND h)
{
    std::unique_lock lock(enableMutex);
    auto it = enableRecords.find(h);
    if (it == enableRecords.end() || !it->second.installed) {
        lock.unlock();
        DWORD pid = 0;
        if (!IsWindow(h) || GetWindowThreadProcessId(h, &pid) == 0 || pid != GetCurrentProcessId())
            return "error no such window";
        if (!PostMessageA(h, WM_TIMER, 0, reinterpret_cast<LPARAM>(&installEnableRecord)))
            return "error the window takes no messages";
        lock.lock();
        // A window whose thread takes no messages never gets its record.
        if (!enableInstalled.wait_for(lock, std::chrono::seconds(20), [h] { return enableRecords[h].installed; }))
            return "error the window's thread did not take the record";
        return "end";
    }
    std::string out;
    for (const std::string& line : it->second.lines)
        out += line + "\n";
    return out + "end";
}

void deliverInput(const InputEvent& e)
{
    std::uint32_t type = injectedType.load();
    if (onScreen() && type != 0) {
        SDL_Event ev{};
        ev.type = type;
        ev.user.data1 = new InputEvent(e);
        if (SDL_PushEvent(&ev) == 1)
            return;
        delete static_cast<InputEvent*>(ev.user.data1);
    }
    handleInput(e);
}

BOOL CALLBACK collect(HWND h, LPARAM l)
{
    reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
    return TRUE;
}

std::string describe(HWND h)
{
    char cls[128] = "";
    char text[256] = "";
    if (GetClassNameA(h, cls, sizeof cls) == 0)
        return "";   // destroyed meanwhile
    GetWindowTextA(h, text, sizeof text);
    RECT r{};
    GetWindowRect(h, &r);
    char line[600];
    std::snprintf(line, sizeof line, "%llx %s \"%s\" %d %d %d %d %d %d %d",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(h)), cls, text, GetDlgCtrlID(h),
                  static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
                  static_cast<int>(r.bottom), IsWindowVisible(h) ? 1 : 0, IsWindowEnabled(h) ? 1 : 0);
    return line;
}

std::string hexOf(HWND h)
{
    char b[32];
    std::snprintf(b, sizeof b, "%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(h)));
    return b;
}

std::string quoted(const std::string& t)
{
    std::string out = "\"";
    for (unsigned char c : t) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            out += b;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string drawnTexts(HWND only)
{
    std::vector<HWND> ws = only != nullptr ? std::vector<HWND>{only} : gdi::windowsWithTexts();
    std::string out;
    for (HWND h : ws) {
        if (!IsWindow(h))
            continue;
        POINT o{0, 0};
        ClientToScreen(h, &o);
        out += "window " + hexOf(h) + "\n";
        for (const gdi::DrawnText& t : gdi::textsOf(h)) {
            RECT f = t.full;
            RECT v = t.visible;
            OffsetRect(&f, o.x, o.y);
            if (IsRectEmpty(&v))
                v = RECT{0, 0, 0, 0};
            else
                OffsetRect(&v, o.x, o.y);
            char line[160];
            std::snprintf(line, sizeof line, " %d %d %d %d %d %d %d %d %d %d\n", static_cast<int>(f.left),
                          static_cast<int>(f.top), static_cast<int>(f.right), static_cast<int>(f.bottom),
                          static_cast<int>(v.left), static_cast<int>(v.top), static_cast<int>(v.right),
                          static_cast<int>(v.bottom), t.chars, t.cut);
            out += "text " + quoted(t.text) + line;
        }
    }
    return out + "end";
}

std::string templateRects()
{
    std::string out;
    for (HWND t : localTopLevels()) {
        std::vector<HWND> kids;
        EnumChildWindows(t, collect, reinterpret_cast<LPARAM>(&kids));
        for (HWND k : kids) {
            RECT r{};
            char line[160];
            if (templateRectOf(k, r))
                std::snprintf(line, sizeof line, " %d %d %d %d %d\n", GetDlgCtrlID(k), static_cast<int>(r.left),
                              static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom));
            else
                std::snprintf(line, sizeof line, " %d none\n", GetDlgCtrlID(k));
            out += hexOf(k) + " " + hexOf(GetParent(k)) + line;
        }
    }
    return out + "end";
}

bool waitIdle(int ms)
{
    // Idle twice in a row, a little apart: a message just taken is not yet busy.
    int seen = 0;
    for (int waited = 0; waited <= ms; waited += 10) {
        {
            std::lock_guard lock(srv().mutex);
            if (srv().stopping)
                return false;
        }
        // The program idle and the server showing what it drew.
        seen = allQueuesIdle() && displayUpToDate() ? seen + 1 : 0;
        if (seen >= 3)
            return true;
        ::usleep(10000);
    }
    return false;
}

// One connection: false once the program is ending.
bool serveConnection(int c)
{
    Server& st = srv();
    std::string buf;
    char chunk[512];
    for (;;) {
        ssize_t n = ::read(c, chunk, sizeof chunk);
        if (n <= 0)
            return true;
        buf.append(chunk, static_cast<size_t>(n));
        size_t nl;
        while ((nl = buf.find('\n')) != std::string::npos) {
            std::string line = buf.substr(0, nl);
            buf.erase(0, nl + 1);
            {
                std::lock_guard lock(st.mutex);
                if (st.stopping)
                    return false;
                st.busy = true;
            }
            std::string answer = testCommand(line) + "\n";
            ssize_t w = ::write(c, answer.data(), answer.size());
            (void)w;
            std::lock_guard lock(st.mutex);
            st.busy = false;
            st.changed.notify_all();
            if (st.stopping)
                return false;
        }
    }
}

void serve(int listener)
{
    Server& st = srv();
    for (;;) {
        int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        {
            std::lock_guard lock(st.mutex);
            if (st.stopping) {
                if (c >= 0)
                    ::close(c);
                break;
            }
            if (c < 0)
                continue;
            st.clientFd = c;
        }
        bool more = serveConnection(c);
        {
            std::lock_guard lock(st.mutex);
            st.clientFd = -1;
        }
        ::close(c);
        if (!more)
            break;
    }
    std::lock_guard lock(st.mutex);
    st.done = true;
    st.changed.notify_all();
}

}  // namespace

std::uint32_t injectedEvent()
{
    return injectedType.load();
}

void setInjectedEvent(std::uint32_t type)
{
    injectedType = type;
}

std::vector<HWND> localTopLevels()
{
    std::vector<HWND> all;
    EnumWindows(collect, reinterpret_cast<LPARAM>(&all));
    std::vector<HWND> mine;
    for (HWND h : all) {
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        if (pid == GetCurrentProcessId())
            mine.push_back(h);
    }
    return mine;
}

std::string testCommand(const std::string& line)
{
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    if (cmd == "windows") {
        // A window another thread destroys meanwhile has no class any more: left out.
        auto line = [](HWND h) {
            std::string d = describe(h);
            return d.empty() ? d : d + "\n";
        };
        std::string out;
        for (HWND t : localTopLevels()) {
            out += line(t);
            std::vector<HWND> kids;
            EnumChildWindows(t, collect, reinterpret_cast<LPARAM>(&kids));
            for (HWND k : kids)
                out += line(k);
        }
        return out + "end";
    }
    if (cmd == "move" || cmd == "down" || cmd == "up" || cmd == "click") {
        int b = 0;
        int x = 0;
        int y = 0;
        if (cmd != "move" && !(in >> b))
            return "error button expected";
        if (!(in >> x >> y) || b < 0 || b > 2)
            return "error bad arguments";
        if (cmd == "move") {
            deliverInput(InputEvent{InputEvent::Move, x, y});
            return "ok";
        }
        InputEvent e{InputEvent::Button, x, y};
        e.button = b;
        if (cmd != "up") {
            e.down = true;
            deliverInput(e);
        }
        if (cmd != "down") {
            e.down = false;
            deliverInput(e);
        }
        return "ok";
    }
    if (cmd == "wheel") {
        InputEvent e{InputEvent::Wheel};
        if (!(in >> e.delta >> e.x >> e.y))
            return "error bad arguments";
        deliverInput(e);
        return "ok";
    }
    if (cmd == "key") {
        InputEvent e{InputEvent::Key};
        std::string dir;
        if (!(in >> e.vk >> dir) || (dir != "down" && dir != "up") || e.vk == 0 || e.vk > 0xFF)
            return "error bad arguments";
        e.down = dir == "down";
        deliverInput(e);
        return "ok";
    }
    if (cmd == "menu") {
        // The menu bars of the program's windows and its open pop-ups.
        MenuHost* host = installedMenuHost();
        return (host ? host->describe(localTopLevels()) : std::string()) + "end";
    }
    if (cmd == "texts") {
        std::string what;
        HWND only = nullptr;
        if (in >> what) {
            only = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(what.c_str(), nullptr, 16)));
            if (!IsWindow(only))
                return "error no such window";
        }
        return drawnTexts(only);
    }
    if (cmd == "templates")
        return templateRects();
    if (cmd == "presses")
        return std::to_string(pressesHandled());
    if (cmd == "idle") {
        int ms = 10000;
        in >> ms;
        return waitIdle(ms) ? "ok" : "error still busy";
    }
    if (cmd == "save") {
        std::string what;
        std::string path;
        if (!(in >> what >> path))
            return "error bad arguments";
        std::shared_ptr<gdi::Surface> s;
        if (what == "screen") {
            // What the display shows: a copy with the overlay, which the screen's
            // own pixels (GDI reads) never hold.
            auto screen = composeScreen();
            {
                std::lock_guard lock(screen->lock);
                s = std::make_shared<gdi::Surface>(screen->width, screen->height);
                s->pixels = screen->pixels;
            }
            mergeScreenOverlay(*s, POINT{0, 0});
        } else {
            unsigned long long v = std::strtoull(what.c_str(), nullptr, 16);
            s = captureWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(v)));
        }
        if (!s)
            return "error no such window";
        return gdi::writePng(*s, path) ? "ok" : "error cannot write " + path;
    }
    if (cmd == "enables") {
        std::string what;
        if (!(in >> what))
            return "error bad arguments";
        const unsigned long long v = std::strtoull(what.c_str(), nullptr, 16);
        return enablingRecord(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(v)));
    }
    std::string answer;
    if (TestCommandHandler h = programHandler.load(); h != nullptr && h(line, answer))
        return answer;
    for (auto& slot : libraryHandlers) {
        if (TestCommandHandler h = slot.load(); h != nullptr && h(line, answer))
            return answer;
    }
    return "error unknown command";
}

void setTestCommandHandler(TestCommandHandler handler)
{
    programHandler = handler;
}

void addTestCommandHandler(TestCommandHandler handler)
{
    for (auto& slot : libraryHandlers) {
        TestCommandHandler none = nullptr;
        if (slot.compare_exchange_strong(none, handler))
            return;
    }
}

void startTestSocket()
{
    std::string path = setting("MVL_TEST_SOCKET", "");
    if (path.empty())
        return;
    // The socket is this program's: a program it starts must not take the path over.
    ::unsetenv("MVL_TEST_SOCKET");
    gdi::setTextRecording(true);
    // A deep test folder makes a path longer than a socket address holds.
    LocalSocketAddress addr(path);
    if (!addr.ok()) {
        std::fprintf(stderr, "win32 display: test socket path cannot be reached: %s\n", path.c_str());
        return;
    }
    int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::unlink(path.c_str());
    mode_t old = ::umask(0177);
    bool ok = ::bind(s, addr.get(), addr.size()) == 0 && ::listen(s, 4) == 0;
    ::umask(old);
    if (!ok) {
        std::fprintf(stderr, "win32 display: test socket %s cannot be opened\n", path.c_str());
        ::close(s);
        return;
    }
    Server& st = srv();
    std::lock_guard lock(st.mutex);
    st.listenFd = s;
    st.thread = std::thread(serve, s);
    stopAtExit();
}

void stopTestSocket()
{
    Server& st = srv();
    std::unique_lock lock(st.mutex);
    if (!st.thread.joinable())
        return;
    st.stopping = true;
    if (st.thread.get_id() == std::this_thread::get_id()) {
        // A command of the program's own ended it from the socket's thread.
        st.thread.detach();
        return;
    }
    // The listener and an idle connection wake up at once; a command being
    // answered is finished first, so its answer still goes out.
    ::shutdown(st.listenFd, SHUT_RDWR);
    if (st.clientFd >= 0 && !st.busy)
        ::shutdown(st.clientFd, SHUT_RD);
    if (st.changed.wait_for(lock, std::chrono::seconds(10), [&st] { return st.done; })) {
        lock.unlock();
        st.thread.join();
        ::close(st.listenFd);
    } else {
        std::fprintf(stderr, "win32 display: the test socket did not stop in 10 s; the program ends without it\n");
        st.thread.detach();
    }
}

}  // namespace win32::display
