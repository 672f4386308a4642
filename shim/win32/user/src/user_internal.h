// The state behind the message queues and windows of one process.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gdi/surface.h"
#include "kernel/object.h"
#include "user/menu_host.h"
#include "user/message.h"
#include "user/window.h"

namespace win32::user {

class ThreadQueue;

struct Queued {
    MSG msg;
    bool foreign;
    UINT hitTest = 0;  // input under the pointer: WM_SETCURSOR goes first when it is taken
    bool viaCapture = false;  // mouse input given to the window for its capture
};

// A send waiting for the receiving thread. A send from another process is
// answered by a reply frame to replyPid/replyTid.
struct Sent {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool foreign = false;
    std::shared_ptr<ThreadQueue> sender;
    long replyPid = 0;
    DWORD replyTid = 0;
    std::uint64_t serial = 0;
    std::atomic<bool> done{false};
    LRESULT result = 0;
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT period;
    TIMERPROC proc;
    long long due;  // monotonic ms
};

struct Watch {
    short events;
    std::function<bool(short)> ready;
};

class ThreadQueue : public KernelObject {
public:
    explicit ThreadQueue(DWORD tid);
    ~ThreadQueue() override;

    int waitFd() const override { return epFd; }
    Acquire acquire() override;
    const char* kind() const override { return "message queue"; }

    // Owner thread: reads its descriptors, turning them into queued input; true
    // when a watched descriptor's routine said it did what a wait may be for.
    bool pump();
    // Owner thread: whether input for the filter waits (after pump()).
    bool hasInput(UINT mask);
    void wake();
    // Any thread: false once the thread has ended.
    bool post(const MSG& m, bool foreign);
    bool postInput(const MSG& m, UINT hitTest, bool viaCapture = false);
    bool pushSent(const std::shared_ptr<Sent>& s);
    // Owner thread: serves every waiting send.
    bool serveSent();  // true when it delivered one
    void armTimer();
    void addWatch(int fd, short events, std::function<bool(short)> ready);
    void modWatch(int fd, short events);
    void delWatch(int fd);
    void end();

    const DWORD tid;
    HANDLE handle = nullptr;
    int wakeFd = -1;
    int epFd = -1;
    int timerFd = -1;
    int frameFd = -1;  // the cross-process endpoint
    std::string framePath;

    std::mutex m;
    std::deque<Queued> posted;
    std::deque<std::shared_ptr<Sent>> sent;
    bool quit = false;
    int quitCode = 0;
    bool alive = true;
    std::vector<Timer> timers;
    std::vector<HOOKPROC> hooks;
    std::vector<HOOKPROC> cbtHooks;
    std::map<int, Watch> watches;  // owner thread only

    // The filter of the wait in progress.
    UINT waitMask = QS_ALLINPUT;
    HWND waitHwnd = nullptr;
    UINT waitMin = 0;
    UINT waitMax = 0;
    bool foreignCurrent = false;
    int sendDepth = 0;
    bool ownsWindows = false;
    std::atomic<int> busy{0};  // a message or send being handled (for allQueuesIdle)
    std::atomic<int> waiting{0};  // in a wait for its messages alone (a nested loop's too)
    // A message taken off the queue and the thread not back at its queue yet: it is
    // being handled even before it reaches DispatchMessage (guarded by m).
    bool holding = false;
};

// The calling thread's queue, made on first use.
std::shared_ptr<ThreadQueue> currentQueue();
// The queue of a thread of this process, or null.
std::shared_ptr<ThreadQueue> queueOf(DWORD tid);

long long nowMs();
void logLine(const std::string& text);

struct WindowClass {
    ATOM atom;
    std::string name;
    WNDPROC proc;
    UINT style;
    int wndExtra;
    HINSTANCE instance;
    HANDLE background = nullptr;
    HANDLE cursor = nullptr;
};

struct Window {
    HWND hwnd;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc;
    DWORD tid;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    HWND owner = nullptr;
    bool messageOnly = false;
    HWND lastPopup = nullptr;
    std::string text;
    std::vector<HWND> children;
    int fileFd = -1;  // the runtime entry of a top-level window, locked while it lives
    bool destroying = false;
    RECT rect{0, 0, 0, 0};             // screen (top-level) or parent client pixels
    std::vector<RECT> update;          // client pixels waiting to be painted
    bool eraseWaiting = false;
    std::shared_ptr<gdi::Surface> surface;  // a top-level window's pixels
    HMENU menu = nullptr;  // a top-level window's bar
    int menuHeight = 0;    // the bar's height, laid out for the window's width
    bool fromTemplate = false;  // a dialog template's control: its rectangle there
    RECT templateRect{0, 0, 0, 0};
};

// Geometry (callers hold no lock; these take windowsMutex themselves).
std::recursive_mutex& windowsLock();
// The client rectangle within the window's own rectangle (0, 0 at its top-left).
RECT clientArea(const Window& w);
// The close box of a caption with WS_SYSMENU (window pixels); false without one.
bool closeBox(const Window& w, RECT& box);
// The window's rectangle and client origin in its top-level window's pixels.
RECT rectInTop(const Window& w);
POINT clientOriginInTop(const Window& w);
std::shared_ptr<Window> topOf(std::shared_ptr<Window> w);
// Visible here and in every ancestor.
bool reallyVisible(const Window& w);
// What of the client area shows, in top-level pixels: children and the siblings
// above the window and its ancestors are cut away.
std::vector<RECT> visibleClient(const Window& w);
void subtractRect(std::vector<RECT>& rs, const RECT& cut);
// Frame, caption and menu bar into the top-level surface.
void paintNonClient(Window& w);
// The bar's height again, for the window's width now; true when it changed.
bool layOutMenuBar(Window& w);
void paintMenuBar(Window& w);
win32::MenuHost* currentMenuHost();
// The last key-down this thread took (Alt alone opens the menu bar).
UINT lastKeyDownTaken();

// The paint cycle.
void invalidate(Window& w, const RECT* clientRect, bool erase, bool children);
// A window of the thread that waits to be painted (matching the filter), or null.
HWND paintWaiting(DWORD tid, HWND filter);

// This process's window, or null.
std::shared_ptr<Window> findLocal(HWND h);
// The top-level window above h (h itself for one).
HWND rootOf(HWND h);
void moveWithMouse(HWND h);
std::vector<std::shared_ptr<Window>> localWindows();
// Names compared without case, in code page 1252.
std::string foldCase(const char* s);
// Calls the window procedure on the calling (owner) thread.
LRESULT deliver(HWND h, UINT msg, WPARAM w, LPARAM l);
// The thread's WH_CBT hooks for a window being made; non-zero fails the creation.
LRESULT callCreateHooks(HWND h, CBT_CREATEWNDA* create);
void destroyThreadWindows(DWORD tid);

// The runtime's entries of top-level windows.
HWND allocateHandle();
int publishWindow(const Window& w);
void updatePublished(const Window& w);
void unpublishWindow(Window& w);
struct RemoteWindow {
    HWND hwnd;
    long pid;
    DWORD tid;
    std::string cls;
    std::string title;
};
// Every live top-level window of the runtime; stale entries are removed.
std::vector<RemoteWindow> runtimeWindows();
bool remoteWindow(HWND h, RemoteWindow& out);

// Frames between processes.
enum FrameKind : std::uint32_t { PostToWindow = 1, PostToThread = 2, SendToWindow = 3, Reply = 4 };
bool sendFrame(long pid, DWORD tid, FrameKind kind, HWND h, UINT msg, WPARAM w, LPARAM l,
               std::uint64_t serial);
void readFrames(ThreadQueue& q);
std::string framePathOf(long pid, DWORD tid);
// Binds the thread's endpoint in the runtime folder.
void bindEndpoint(ThreadQueue& q);
LRESULT sendRemote(const RemoteWindow& rw, UINT msg, WPARAM w, LPARAM l);
void deliverReply(std::uint64_t serial, LRESULT result);

// Process-wide descriptors every queue watches: SIGTERM and the runtime clock.
void watchProcessEvents(ThreadQueue& q);
bool sessionEndRequested();
void endSession();

// Messages the platform handles itself when a window of another thread or process
// is asked about (the procedure never sees them).
inline constexpr UINT kShowWindow = 0x03F0;
inline constexpr UINT kIsIconic = 0x03F1;
inline constexpr UINT kSetForeground = 0x03F2;
inline constexpr UINT kLastActivePopup = 0x03F3;
inline constexpr UINT kActivate = 0x03F4;
inline constexpr UINT kIsVisible = 0x03F5;
inline constexpr UINT kGetLong = 0x03F6;   // wParam the index
inline constexpr UINT kSetLong = 0x03F7;   // wParam the index, lParam the value
inline constexpr UINT kFrameChanged = 0x03F8;  // wParam the SetWindowPos flags

// Input: a destroyed window drops its capture, focus and activation.
void noteDestroyed(HWND h);
// GetKeyState follows the key and button messages a thread takes.
void noteInputTaken(const MSG& m);
// Mouse input given to a window for its capture and taken by its thread: false
// when the window still has the capture (the message is its own); else the input
// is routed again from its screen point, as it would have been had the capture
// gone before it came (the release that ended it was still in the queue).
bool rerouteIfCaptureGone(const MSG& m);
// A window of this thread that answers WM_NCHITTEST at the screen point with
// HTTRANSPARENT.
bool answersTransparent(const Window& w, POINT screen);
// Mouse input taken for a child that answers HTTRANSPARENT goes to the window below
// it (m and hit are changed); false when that window is another thread's, which
// got the input instead.
bool passOnIfTransparent(MSG& m, UINT& hit);

}  // namespace win32::user
