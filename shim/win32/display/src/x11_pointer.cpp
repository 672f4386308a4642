// The X side of the display. The root position of an X pointer event, from the
// server's own event: SDL gives only the point relative to the window, and that
// window may have been moved since the server sent it (a window being dragged).
// And X errors, which must not end the program.
#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>

#include "display_internal.h"

namespace win32::display {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

int logXError(Display* d, XErrorEvent* e)
{
    static std::atomic<int> logged{0};
    if (logged.fetch_add(1) < 10) {
        char text[128] = "";
        XGetErrorText(d, e->error_code, text, sizeof text);
        std::fprintf(stderr, "win32 display: X error ignored: %s (request %d, resource 0x%lx)\n", text,
                     e->request_code, static_cast<unsigned long>(e->resourceid));
    }
    return 0;
}

}  // namespace
#endif

void x11KeepErrorsNonFatal()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    XSetErrorHandler(logXError);
#endif
}

bool x11RootPoint(const SDL_Event& ev, int& x, int& y)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (ev.type != SDL_SYSWMEVENT || ev.syswm.msg == nullptr || ev.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& xe = ev.syswm.msg->msg.x11.event;
    switch (xe.type) {
    case MotionNotify:
        x = xe.xmotion.x_root;
        y = xe.xmotion.y_root;
        return true;
    case ButtonPress:
    case ButtonRelease:
        x = xe.xbutton.x_root;
        y = xe.xbutton.y_root;
        return true;
    default: return false;
    }
#else
    (void)ev;
    (void)x;
    (void)y;
    return false;
#endif
}

bool x11PointerRoot(SDL_Window* window, int& x, int& y)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* d = info.info.x11.display;
    Window root = 0;
    Window child = 0;
    int wx = 0;
    int wy = 0;
    unsigned mask = 0;
    return XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask) != 0;
#else
    (void)window;
    (void)x;
    (void)y;
    return false;
#endif
}

}  // namespace win32::display
