// The display thread: SDL2 on the X server named by DISPLAY. Window changes arrive
// as SDL user events (SDL_PushEvent is safe from any thread), so the thread that
// initialised SDL is the only one calling it otherwise.
#include <SDL.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "display/display.h"
#include "display_internal.h"
#include "user/display_sink.h"
#include "user/input.h"
#include "user/paint.h"

namespace win32::display {

namespace {

std::atomic<bool> running{false};
// Set once the program ends: the display never starts again (windows taken down
// by the libraries' teardown would start it).
std::atomic<bool> ended{false};
std::mutex startMutex;
std::thread thread;
// The display thread has quit SDL and is about to end.
std::mutex doneMutex;
std::condition_variable doneChanged;
bool threadDone = false;

// At the program's end the display thread stops and is joined before the
// libraries are torn down: a thread still drawing through SDL (and the X and GL
// libraries under it) while the process runs their exit handlers crashes it or
// hangs it. The thread leaves its loop and quits SDL itself. A thread held up
// longer (a send to a thread that no longer takes messages) is left behind, as
// the end must come.
void stopDisplay()
{
    ended = true;
    std::thread t;
    {
        std::lock_guard lock(startMutex);
        if (!thread.joinable())
            return;
        if (thread.get_id() == std::this_thread::get_id()) {
            // The end came from the display thread (the X server gone: Xlib ends the
            // program from there): nothing to wait for.
            thread.detach();
            return;
        }
        SDL_Event ev{};
        ev.type = SDL_QUIT;
        SDL_PushEvent(&ev);
        t = std::move(thread);
    }
    std::unique_lock lock(doneMutex);
    if (doneChanged.wait_for(lock, std::chrono::seconds(10), [] { return threadDone; })) {
        lock.unlock();
        t.join();
    } else {
        std::fprintf(stderr, "win32 display: the display thread did not stop in 10 s; the program ends without it\n");
        t.detach();
    }
}

// The process whose threads these are: a child forked from it that calls exit()
// has neither, and must not shut the parent's socket down.
std::atomic<pid_t> owner{0};

// The test socket's thread goes first: its command may be waiting on the display.
void stopAll()
{
    if (owner.load() != ::getpid())
        return;
    stopTestSocket();
    stopDisplay();
}

// The main thread's thread-local objects go first when a program ends (before any
// exit handler or static object), its message queue among them, which answers the
// display thread's pending sends; this one, made when the library loads, goes after
// those and stops the display and the test socket. An end from another thread stops
// them from the exit handler.
struct MainThreadEnd {
    ~MainThreadEnd() { stopAll(); }
};
std::atomic<Uint32> changeEvent{0};
// Changes told to the display thread, and how many of them its windows show.
std::atomic<std::uint64_t> changesPosted{0};
std::atomic<std::uint64_t> changesShown{0};
std::atomic<Uint32> warpEvent{0};

struct Shown {
    SDL_Window* window;
    RECT rect;
    unsigned long serial;  // the order shown
};

UINT vkOf(SDL_Keycode k)
{
    if (k >= SDLK_a && k <= SDLK_z)
        return static_cast<UINT>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<UINT>('0' + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<UINT>(VK_F1 + (k - SDLK_F1));
    switch (k) {
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_TAB: return VK_TAB;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    default: return 0;
    }
}

SDL_SystemCursor cursorOf(int shape)
{
    switch (shape) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
    case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    case 32650: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// Brings the SDL windows in line with the visible top-level windows.
void sync(std::map<HWND, Shown>& shown)
{
    std::set<HWND> live;
    for (HWND h : localTopLevels()) {
        // A minimised window is off the screen. (Its style read here, not IsIconic,
        // which would send to the window's thread and wait for it.)
        if (!IsWindowVisible(h) || (GetWindowLongA(h, GWL_STYLE) & WS_MINIMIZE))
            continue;
        RECT r;
        GetWindowRect(h, &r);
        int w = r.right - r.left;
        int hgt = r.bottom - r.top;
        if (w <= 0 || hgt <= 0)
            continue;
        live.insert(h);
        auto it = shown.find(h);
        if (it == shown.end()) {
            char title[256] = "";
            GetWindowTextA(h, title, sizeof title);
            SDL_Window* win = SDL_CreateWindow(title, r.left, r.top, w, hgt, SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
            if (win == nullptr)
                continue;
            static unsigned long serial = 0;
            it = shown.emplace(h, Shown{win, r, ++serial}).first;
        } else if (!EqualRect(&it->second.rect, &r)) {
            SDL_SetWindowPosition(it->second.window, r.left, r.top);
            SDL_SetWindowSize(it->second.window, w, hgt);
            it->second.rect = r;
        }
        auto pixels = captureWindow(h);
        if (pixels)
            mergeScreenOverlay(*pixels, POINT{r.left, r.top});
        SDL_Surface* dst = SDL_GetWindowSurface(it->second.window);
        if (!pixels || dst == nullptr)
            continue;
        SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(pixels->pixels.data(), pixels->width, pixels->height,
                                                             32, pixels->width * 4, SDL_PIXELFORMAT_RGB888);
        if (src != nullptr) {
            SDL_BlitSurface(src, nullptr, dst, nullptr);
            SDL_FreeSurface(src);
            SDL_UpdateWindowSurface(it->second.window);
        }
    }
    // Without a window manager SDL gives the keyboard to each window it shows and
    // the server to nobody when that one goes (a closed pop-up): the keyboard goes
    // to the last window shown that stays, before the others go.
    const Shown* keep = nullptr;
    bool going = false;
    for (auto& [h, s] : shown) {
        if (live.count(h) == 0)
            going = true;
        else if (!keep || s.serial > keep->serial)
            keep = &s;
    }
    if (going && keep)
        SDL_SetWindowInputFocus(keep->window);
    for (auto it = shown.begin(); it != shown.end();) {
        if (live.count(it->first) == 0) {
            SDL_DestroyWindow(it->second.window);
            it = shown.erase(it);
        } else {
            ++it;
        }
    }
}

HWND topOfSdl(const std::map<HWND, Shown>& shown, Uint32 id)
{
    SDL_Window* w = SDL_GetWindowFromID(id);
    for (auto& [h, s] : shown) {
        if (s.window == w)
            return h;
    }
    return nullptr;
}

void loop()
{
    std::map<HWND, Shown> shown;
    std::map<int, SDL_Cursor*> cursors;
    int cursorShown = 0;
    POINT last{0, 0};
    bool haveRoot = false;
    POINT root{0, 0};
    SDL_Window* held = nullptr;   // pressed in, the button still down
    for (;;) {
        SDL_Event ev;
        // While a button is held the server is asked where the pointer is (below):
        // SDL drops a motion that leaves the pointer where it was in its window,
        // which every motion of a window dragged under the pointer does, and clamps
        // one outside the window to its edge.
        if (SDL_WaitEventTimeout(&ev, held != nullptr ? 10 : 50) == 0) {
            // Cursor changes arrive without an event.
        } else if (ev.type == SDL_QUIT) {
            break;
        } else if (ev.type == changeEvent.load()) {
            SDL_Event more;
            while (SDL_PeepEvents(&more, 1, SDL_GETEVENT, changeEvent.load(), changeEvent.load()) > 0) {
            }
            // Counted after the drain: a change counted before it may have had its
            // event drained, and nothing would come to show it. One counted after
            // has drawn already (the count follows the drawing), so the sync shows
            // it; one after this load has its event still queued.
            std::uint64_t told = changesPosted.load();
            sync(shown);
            changesShown = told;
        } else if (ev.type == warpEvent.load()) {
            SDL_WarpMouseGlobal(ev.user.code, static_cast<int>(reinterpret_cast<std::intptr_t>(ev.user.data1)));
        } else if (ev.type == injectedEvent()) {
            auto* e = static_cast<InputEvent*>(ev.user.data1);
            handleInput(*e);
            delete e;
        } else {
            // The server's root position of the event when it came with one: the
            // window-relative point is relative to where the server had the window,
            // which lags behind a window the program moves (a drag).
            auto screenOf = [&](Uint32 id, int x, int y) {
                if (haveRoot) {
                    haveRoot = false;
                    return root;
                }
                HWND h = topOfSdl(shown, id);
                RECT r{0, 0, 0, 0};
                if (h != nullptr)
                    GetWindowRect(h, &r);
                return POINT{r.left + x, r.top + y};
            };
            switch (ev.type) {
            case SDL_SYSWMEVENT: {
                int x = 0;
                int y = 0;
                haveRoot = x11RootPoint(ev, x, y);
                root = POINT{x, y};
                break;
            }
            case SDL_MOUSEMOTION:
                if (held != nullptr)
                    break;   // the server's point comes below
                last = screenOf(ev.motion.windowID, ev.motion.x, ev.motion.y);
                handleInput(InputEvent{InputEvent::Move, last.x, last.y});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                last = screenOf(ev.button.windowID, ev.button.x, ev.button.y);
                int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
                InputEvent e{InputEvent::Button, last.x, last.y};
                e.button = b;
                e.down = ev.type == SDL_MOUSEBUTTONDOWN;
                held = e.down ? SDL_GetWindowFromID(ev.button.windowID) : nullptr;
                handleInput(e);
                break;
            }
            case SDL_MOUSEWHEEL: {
                InputEvent e{InputEvent::Wheel, last.x, last.y};
                e.delta = ev.wheel.y * WHEEL_DELTA;
                handleInput(e);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                InputEvent e{InputEvent::Key};
                e.vk = vkOf(ev.key.keysym.sym);
                e.down = ev.type == SDL_KEYDOWN;
                if (e.vk != 0)
                    handleInput(e);
                break;
            }
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_EXPOSED)
                    sync(shown);
                break;
            default: break;
            }
        }
        if (held != nullptr) {
            int x = 0;
            int y = 0;
            if (x11PointerRoot(held, x, y) && (x != last.x || y != last.y)) {
                last = POINT{x, y};
                handleInput(InputEvent{InputEvent::Move, last.x, last.y});
            }
        }
        int shape = currentCursorShape();
        if (shape != cursorShown) {
            auto& c = cursors[shape];
            if (c == nullptr)
                c = SDL_CreateSystemCursor(cursorOf(shape));
            if (c != nullptr)
                SDL_SetCursor(c);
            cursorShown = shape;
        }
    }
}

}  // namespace

bool onScreen()
{
    return running.load();
}

bool startDisplayThread()
{
    static bool failed = false;  // tried once without success: headless from then on
    std::lock_guard lock(startMutex);
    if (running)
        return true;
    if (failed || ended)
        return false;
    const char* d = std::getenv("DISPLAY");
    if (d == nullptr || *d == 0)
        return false;
    if (thread.joinable())
        thread.join();  // a loop that ended on SDL's own quit
    {
        std::lock_guard done(doneMutex);
        threadDone = false;
    }
    std::atomic<int> state{0};
    thread = std::thread([&state] {
        // The X server DISPLAY names, never a fall-back: left to choose, SDL took its
        // off-screen driver when the server refused it, and the windows showed
        // nowhere while the program believed them on screen.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // A click just after a window took the keyboard (a pop-up shown under the
        // pointer) is a click, as on Windows, not one SDL drops as focusing.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
        // The server's own image calls for the window surfaces. Left to choose, SDL
        // put a GL renderer behind a window's first surface and, for that, made the
        // window again: a click on the window first shown, already on the screen,
        // went to a window that was gone.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // The server now and then refuses a connection for a moment (seen on a busy
        // Xvfb: "x11 not available"); a few more tries over a second.
        // Before SDL, which keeps the handler it finds and calls it after its own.
        x11KeepErrorsNonFatal();
        bool started = false;
        for (int attempt = 0; attempt < 20 && !started; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            started = SDL_Init(SDL_INIT_VIDEO) == 0;
        }
        if (!started) {
            std::fprintf(stderr, "win32 display: SDL cannot start: %s\n", SDL_GetError());
            state = 2;
            return;
        }
        // The server's own pointer events carry the root position.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        Uint32 first = SDL_RegisterEvents(3);
        changeEvent = first;
        setInjectedEvent(first + 1);
        warpEvent = first + 2;
        running = true;
        state = 1;
        loop();
        running = false;
        SDL_Quit();
        std::lock_guard done(doneMutex);
        threadDone = true;
        doneChanged.notify_all();
    });
    while (state.load() == 0)
        std::this_thread::yield();
    if (state.load() == 2) {
        thread.join();
        failed = true;
        return false;
    }
    static bool exitHandler = false;
    if (!exitHandler) {
        exitHandler = true;
        std::atexit(stopAll);
    }
    return true;
}

void stopAtExit()
{
    std::atexit(stopAll);
}

void watchMainThreadEnd()
{
    owner = ::getpid();
    if (static_cast<pid_t>(::gettid()) == ::getpid()) {
        thread_local MainThreadEnd end;
        (void)end;
    }
}

void postWarp(POINT screen)
{
    if (!running)
        return;
    SDL_Event ev{};
    ev.type = warpEvent.load();
    ev.user.code = screen.x;
    ev.user.data1 = reinterpret_cast<void*>(static_cast<std::intptr_t>(screen.y));
    SDL_PushEvent(&ev);
}

void postChange(bool awaited)
{
    if (!running && !startDisplayThread())
        return;
    SDL_Event ev{};
    ev.type = changeEvent.load();
    if (awaited)
        ++changesPosted;
    SDL_PushEvent(&ev);
}

bool displayUpToDate()
{
    return !running || changesShown.load() >= changesPosted.load();
}

}  // namespace win32::display
