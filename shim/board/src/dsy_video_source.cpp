// The simulated display's video output: at every vertical interval the composed
// screen, coloured through the palette RAM as dsySimScreenPng colours it, goes into
// (when it changed) the shared video frame the PC's video port reads (MVL_VIDEO_SOURCE). The picture
// is moved by (48, 33) in the 640 x 480 field, so that the waveform window at its
// power-on place (24, 42) lies at (72, 75): inside the PC's crop rectangle, 23
// columns in, where the view's graticule begins.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dsy_sim.h"
#include "dsy_sim_internal.h"
#include "video_frame.h"

namespace dsysim {

namespace {

// The longest rest after a field: a frame still comes at least 4 times a second.
constexpr std::chrono::milliseconds kMostRest{250};

struct Publisher {
    std::mutex m;
    std::condition_variable wake;
    win32::video::FrameWriter* writer = nullptr;
    unsigned intervals = 0;   // vertical intervals seen
    unsigned frames = 0;      // frames written
    unsigned opened = 0;      // writers opened: a new one gets a frame at once
    bool running = false;
};

Publisher& publisher()
{
    static Publisher* p = new Publisher;   // outlives the detached thread
    return *p;
}

std::vector<UINT8> fieldRgb()
{
    Controller& c = controller();
    std::vector<UINT8> rgb;
    std::vector<UINT8> screen(static_cast<size_t>(kTextColumns) * kTextRows * 3);
    {
        std::lock_guard<std::mutex> hold(c.m);
        const std::vector<UINT8> indices = screenIndices(c);
        for (size_t k = 0; k < indices.size() && 3 * k + 2 < screen.size(); ++k)
            paletteRgb(c, indices[k], &screen[3 * k], &screen[3 * k + 1], &screen[3 * k + 2]);
    }
    rgb.assign(win32::video::kPixelBytes, 0);
    for (int row = 0; row + kVideoRowShift < win32::video::kHeight && row < kTextRows; ++row) {
        const int columns = std::min(kTextColumns, win32::video::kWidth - kVideoColumnShift);
        std::memcpy(&rgb[(static_cast<size_t>(row + kVideoRowShift) * win32::video::kWidth + kVideoColumnShift) * 3],
                    &screen[static_cast<size_t>(row) * kTextColumns * 3], static_cast<size_t>(columns) * 3);
    }
    return rgb;
}

[[noreturn]] void publish()
{
    Publisher& p = publisher();
    unsigned done = 0;
    std::vector<UINT8> last;   // the picture of the last frame written
    unsigned lastOpened = 0;
    std::chrono::steady_clock::duration rest{};
    for (;;) {
        std::this_thread::sleep_for(rest);
        win32::video::FrameWriter* writer = nullptr;
        unsigned opened = 0;
        {
            std::unique_lock<std::mutex> lk(p.m);
            p.wake.wait(lk, [&] { return p.writer && p.intervals != done; });
            done = p.intervals;   // intervals that came while a frame was written merge into the next
            writer = p.writer;
            opened = p.opened;
        }
        // Composing holds the controller, which every display access of the
        // firmware needs. On a slow host (a sanitizer build, a loaded machine) one
        // field can take longer than a vertical interval, and composing back to
        // back would hold it nearly always: the board's own display work (its
        // start-up first) then crawls. So the video takes at most a quarter of the
        // time: after a field that took T it rests 3 T (once the frame is out),
        // and the frames come less often on such a host instead.
        const auto began = std::chrono::steady_clock::now();
        std::vector<UINT8> rgb = fieldRgb();
        const auto took = std::chrono::steady_clock::now() - began;
        rest = std::min<std::chrono::steady_clock::duration>(3 * took, kMostRest);
        std::lock_guard<std::mutex> lk(p.m);
        // An unchanged screen is no new frame: the reader's port redraws only
        // when the counter moves, so a still picture costs neither side.
        if (opened == p.opened && (opened != lastOpened || rgb != last)) {
            writer->write(rgb.data());
            ++p.frames;
            last = std::move(rgb);
            lastOpened = opened;
        }
    }
}

}  // namespace

void videoSourceInterval()
{
    Publisher& p = publisher();
    std::lock_guard<std::mutex> lk(p.m);
    if (!p.writer)
        return;
    ++p.intervals;
    p.wake.notify_one();
}

void videoSourceFromSetting()
{
    const char* name = std::getenv("MVL_VIDEO_SOURCE");
    if (name && *name && dsySimPublishVideo(name) != 0)
        std::fprintf(stderr, "dsysim: MVL_VIDEO_SOURCE \"%s\" cannot be written: no video output\n", name);
}

}  // namespace dsysim

int dsySimPublishVideo(const char* name)
{
    dsysim::Publisher& p = dsysim::publisher();
    win32::video::FrameWriter* writer = nullptr;
    if (name && *name) {
        if (!win32::video::validName(name))
            return -1;
        {
            // The writer before lets go of its frame first: it may be the same one,
            // whose lock would refuse the new writer.
            std::lock_guard<std::mutex> lk(p.m);
            delete p.writer;   // the publisher holds p.m while it writes
            p.writer = nullptr;
            ++p.opened;
        }
        writer = new win32::video::FrameWriter;
        std::string why;
        if (!writer->open(name, why)) {
            std::fprintf(stderr, "dsysim: video frame \"%s\": %s\n", name, why.c_str());
            delete writer;
            return -1;
        }
    }
    std::lock_guard<std::mutex> lk(p.m);
    delete p.writer;   // the publisher holds p.m while it writes
    p.writer = writer;
    ++p.opened;
    if (writer && !p.running) {
        p.running = true;
        std::thread(dsysim::publish).detach();
    }
    if (writer) {
        ++p.intervals;   // the screen as it is now, without waiting for an interval
        p.wake.notify_one();
    }
    return 0;
}

unsigned dsySimVideoFrames()
{
    dsysim::Publisher& p = dsysim::publisher();
    std::lock_guard<std::mutex> lk(p.m);
    return p.frames;
}
