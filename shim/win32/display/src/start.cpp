// The display module installs itself when its library loads.
#include <cstdlib>

#include "display/display.h"
#include "display_internal.h"
#include "user/display_sink.h"

namespace win32::display {

namespace {

class Sink : public DisplaySink {
public:
    // A video overlay tells of every new field (null): the test socket's idle
    // does not wait for those, or it would wait for ever.
    void topLevelChanged(HWND h) override { postChange(h != nullptr); }
    void pointerSet(POINT p) override { postWarp(p); }
};

struct Start {
    Start()
    {
        // SDL's video start looks for an input method on the session bus. With no
        // bus named, the bus library starts one itself: it forks from the display
        // thread and waits for the child to report, and a child forked from a busy
        // multi-threaded program can hang before it does, the display thread (and
        // every window waiting for it) with it. No bus is looked for. Set here,
        // while the program has one thread, as the environment is no thread's to
        // change later.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
        static Sink sink;
        watchMainThreadEnd();
        setDisplaySink(&sink);
        startTestSocket();
    }
};
Start start;

}  // namespace

}  // namespace win32::display
