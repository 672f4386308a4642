// The display module installs itself when its library loads.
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
        static Sink sink;
        watchMainThreadEnd();
        setDisplaySink(&sink);
        startTestSocket();
    }
};
Start start;

}  // namespace

}  // namespace win32::display
