// The video port: a thread per started port takes a field every period, from the
// shared frame (MVL_VIDEO_SOURCE, read again when its counter moves) or the test
// pattern (a new picture when its marker steps), crops and prescales it into the
// target overlay surface and tells the display.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "ddraw_internal.h"
#include "user/display_sink.h"
#include "video_frame.h"

namespace win32::ddraw {

namespace {

std::atomic<bool> portInUse{false};

// Ports whose video runs: stopped when the program ends, before the libraries
// their thread calls are torn down.
std::mutex runningMutex;
// Not counted references: StopVideo(), which the destructor also calls, takes a port out before it
// dies.
std::vector<IDirectDrawVideoPort*> runningPorts;

void stopAtExit()
{
    std::vector<IDirectDrawVideoPort*> ports;
    {
        std::lock_guard lock(runningMutex);
        // Works on a copy, because StopVideo() ends in running(), which takes runningMutex again.
        ports = runningPorts;
    }
    for (auto* p : ports)
        p->StopVideo();
}

void running(IDirectDrawVideoPort* p, bool on)
{
    static bool registered = false;
    std::lock_guard lock(runningMutex);
    if (!registered)
        std::atexit(stopAtExit);
    registered = true;
    std::erase(runningPorts, p);
    if (on)
        runningPorts.push_back(p);
}

// The input of the port: the shared frame when it holds a good frame, else the pattern.
class Source {
public:
    void start()
    {
        name_ = setting("MVL_VIDEO_SOURCE", "");
        reader_.close();
        counter_ = 0;
        // Clearing fromFrame_ and step_ makes the next take() fill rgb_, from the frame or the
        // pattern, so render() has a picture to read.
        fromFrame_ = false;
        step_ = ~0u;
        nextTry_ = {};
    }

    // Brings rgb() up to the field; true when it holds a new picture.
    bool take(std::uint32_t field)
    {
        if (!name_.empty() && takeFrame())
            return true;
        // The frame stays the source while it is good: without a newer one the last picture is
        // kept, not replaced by the pattern.
        if (fromFrame_)
            return false;
        std::uint32_t step = video::patternStep(field);
        if (step == step_)
            return false;
        step_ = step;
        rgb_.resize(video::kPixelBytes);
        video::pattern(field, rgb_.data());
        return true;
    }

    const std::vector<std::uint8_t>& rgb() const { return rgb_; }

private:
    // Once a second while the frame is missing or refused: it may come later.
    bool takeFrame()
    {
        std::string why;
        if (!reader_.isOpen()) {
            auto now = std::chrono::steady_clock::now();
            if (now < nextTry_)
                return false;
            nextTry_ = now + std::chrono::seconds(1);
            auto r = reader_.open(name_, why);
            if (r != video::FrameReader::Open::Ok) {
                log(r == video::FrameReader::Open::Missing ? "no shared frame \"" + name_ + "\" (" + why + ")"
                                                           : "shared frame \"" + name_ + "\" refused: it " + why);
                return usePattern();
            }
        }
        std::uint32_t c = 0;
        // An empty why means a passing state: the reader stays open and the old picture stays. A
        // reason means the frame is refused, so the reader is closed and opened afresh later.
        if (!reader_.counter(c, why)) {
            if (why.empty())
                return false;  // a frame is being written: the next field takes it
            log("shared frame \"" + name_ + "\" refused: it " + why);
            reader_.close();
            return usePattern();
        }
        // The counter is compared only while the frame is the source. If frame 7 was shown, then
        // refused and the pattern took over, frame 7 is taken again when the reader reopens.
        if (c == 0 || (fromFrame_ && c == counter_))
            return false;  // nothing written yet, or no new frame
        std::vector<std::uint8_t> copy;
        if (!reader_.copy(c, copy))
            return false;
        rgb_ = std::move(copy);
        counter_ = c;
        fromFrame_ = true;
        logged_.clear();
        return true;
    }

    // Returns false so that take() goes on to the pattern in the same field. Without the reset of
    // step_, a marker at the step last drawn would count as unchanged and the old frame would
    // stay.
    bool usePattern()
    {
        if (fromFrame_)
            step_ = ~0u;  // the pattern comes back at once
        fromFrame_ = false;
        return false;
    }

    void log(const std::string& what)
    {
        // A failing open is retried every second, so a message equal to the last one is not
        // printed again.
        if (what == logged_)
            return;
        logged_ = what;
        std::fprintf(stderr, "win32 ddraw: %s; the test pattern shows\n", what.c_str());
    }

    std::string name_;
    video::FrameReader reader_;
    std::uint32_t counter_ = 0;
    bool fromFrame_ = false;
    std::uint32_t step_ = ~0u;
    std::vector<std::uint8_t> rgb_;
    std::chrono::steady_clock::time_point nextTry_{};
    std::string logged_;
};

struct Placement {
    DWORD originX = 0;
    DWORD originY = 0;
    RECT crop{};
    int width = 0;   // prescaled
    int height = 0;
};

// m_ guards the fields below against the field thread, which holds it except while it waits for
// the next field. The calls therefore run between two fields.
class VideoPort : public ComObject<IDirectDrawVideoPort> {
public:
    explicit VideoPort(const DDVIDEOPORTDESC& d) : period_(d.dwMicrosecondsPerField) {}
    ~VideoPort() override
    {
        // The thread uses this object, and a std::thread destroyed while joinable ends the
        // program, so it is joined first. portInUse is cleared last, when a new port can be made
        // without two of them running.
        StopVideo();
        if (target_ != nullptr)
            target_->Release();
        portInUse = false;
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDirectDrawVideoPort) {
            *ppv = static_cast<IDirectDrawVideoPort*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT SetTargetSurface(LPDIRECTDRAWSURFACE s, DWORD dwFlags) override
    {
        auto state = stateOf(s);
        if (dwFlags != DDVPTARGET_VIDEO || !state || state->primary)
            return DDERR_INVALIDPARAMS;
        if (state->lost)
            return DDERR_SURFACELOST;
        // The new reference is taken before the old one is dropped, so setting the same surface
        // again cannot destroy it.
        s->AddRef();
        std::lock_guard lock(m_);
        if (running_ && !fits(place_, *state)) {
            s->Release();
            return DDERR_INVALIDPARAMS;
        }
        if (target_ != nullptr)
            target_->Release();
        target_ = s;
        targetState_ = state;
        // The new target has no picture yet and the source may have none newer, so the thread is
        // told to draw at the next field anyway.
        dirty_ = true;
        return DD_OK;
    }

    HRESULT StartVideo(LPDDVIDEOPORTINFO info) override
    {
        std::unique_lock lock(m_);
        if (running_)
            return DDERR_CURRENTLYNOTAVAIL;
        if (!targetState_)
            return DDERR_INVALIDPARAMS;
        Placement p;
        if (HRESULT hr = placementOf(info, p); FAILED(hr))
            return hr;
        if (targetState_->lost)
            return DDERR_SURFACELOST;
        place_ = p;
        source_.start();
        start_ = std::chrono::steady_clock::now();
        // The first picture is drawn before the call returns, so an overlay shown next does not
        // start with an empty surface.
        source_.take(0);
        render();
        running_ = true;
        stop_ = false;
        thread_ = std::thread([this] { run(); });
        running(this, true);
        return DD_OK;
    }

    HRESULT StopVideo() override
    {
        std::unique_lock lock(m_);
        if (!running_ || stop_)
            return DD_OK;  // stopped, or being stopped by another thread
        stop_ = true;
        wake_.notify_all();
        // run() needs m_ to leave its wait, so joining with it held would never end. running_
        // stays true meanwhile: StartVideo() is refused and cannot assign over a thread that is
        // not yet joined.
        lock.unlock();
        thread_.join();
        lock.lock();
        running_ = false;
        running(this, false);
        return DD_OK;
    }

    HRESULT UpdateVideo(LPDDVIDEOPORTINFO info) override
    {
        std::lock_guard lock(m_);
        if (!running_)
            return DDERR_VIDEONOTACTIVE;
        Placement p;
        if (HRESULT hr = placementOf(info, p); FAILED(hr))
            return hr;
        place_ = p;
        // Draws the last picture again at the new size at once, so a caller can show the overlay
        // right after this returns.
        render();
        return DD_OK;
    }

private:
    static bool fits(const Placement& p, const SurfaceState& s)
    {
        return static_cast<long>(p.originX) + p.width <= s.width && static_cast<long>(p.originY) + p.height <= s.height;
    }

    // Checked against the field (640 x 480) and the target; under m_.
    HRESULT placementOf(const DDVIDEOPORTINFO* info, Placement& p) const
    {
        if (info == nullptr || info->dwSize != sizeof(DDVIDEOPORTINFO)
            || (info->dwVPFlags & ~(DDVP_CROP | DDVP_PRESCALE)) != 0)
            return DDERR_INVALIDPARAMS;
        if (const DDPIXELFORMAT* f = info->lpddpfInputFormat) {
            if (f->dwSize != sizeof(DDPIXELFORMAT) || f->dwFlags != DDPF_RGB || f->dwRGBBitCount != 16
                || f->dwRBitMask != 0xF800 || f->dwGBitMask != 0x07E0 || f->dwBBitMask != 0x001F)
                return DDERR_INVALIDPIXELFORMAT;
        }
        p.originX = info->dwOriginX;
        p.originY = info->dwOriginY;
        p.crop = RECT{0, 0, video::kWidth, video::kHeight};
        if (info->dwVPFlags & DDVP_CROP) {
            const RECT& c = info->rCrop;
            if (c.left < 0 || c.top < 0 || c.left >= c.right || c.top >= c.bottom || c.right > video::kWidth
                || c.bottom > video::kHeight)
                return DDERR_INVALIDRECT;
            p.crop = c;
        }
        p.width = p.crop.right - p.crop.left;
        p.height = p.crop.bottom - p.crop.top;
        // A prescaled size of zero is refused too, as render() divides by it.
        if (info->dwVPFlags & DDVP_PRESCALE) {
            // The prescaler only shrinks.
            if (info->dwPrescaleWidth == 0 || info->dwPrescaleHeight == 0
                || info->dwPrescaleWidth > static_cast<DWORD>(p.width)
                || info->dwPrescaleHeight > static_cast<DWORD>(p.height))
                return DDERR_INVALIDPARAMS;
            p.width = static_cast<int>(info->dwPrescaleWidth);
            p.height = static_cast<int>(info->dwPrescaleHeight);
        }
        // targetState_ is set here: StartVideo() tests it, UpdateVideo() goes on only after a
        // start, and nothing sets it back to null.
        if (!fits(p, *targetState_))
            return DDERR_INVALIDPARAMS;
        return DD_OK;
    }

    // Writes the source's picture into the target; under m_.
    void render()
    {
        dirty_ = false;
        auto t = targetState_;
        if (!t || t->lost || !fits(place_, *t))
            return;
        const auto& rgb = source_.rgb();
        const Placement& p = place_;
        long cw = p.crop.right - p.crop.left;
        long ch = p.crop.bottom - p.crop.top;
        {
            std::lock_guard lock(t->pixels->lock);
            for (int i = 0; i < p.height; ++i) {
                // Nearest row, rounded down. With the crop from 75 to 480 and 203 rows out, row 1
                // reads 75 + 405 / 203 = 76, row 2 reads 78 and row 202 reads 478.
                long sy = p.crop.top + i * ch / p.height;
                std::uint32_t* out = t->pixels->row(static_cast<int>(p.originY) + i) + p.originX;
                for (int j = 0; j < p.width; ++j) {
                    long sx = p.crop.left + j * cw / p.width;
                    const std::uint8_t* s = rgb.data() + (sy * video::kWidth + sx) * 3;
                    out[j] = through565(static_cast<std::uint32_t>(s[0]) << 16 | s[1] << 8 | s[2]);
                }
            }
        }
        // Told after the pixel lock is released, since merge() takes that lock.
        screenOverlayChanged();
    }

    void run()
    {
        std::unique_lock lock(m_);
        auto fieldNow = [this] { return (std::chrono::steady_clock::now() - start_) / period_; };
        while (!stop_) {
            // Each due time is counted from start_, so delays do not add up and fields missed by a
            // slow drawing are skipped. With a period of 16666 microseconds, 40000 after the start
            // is in field 2 and the next is due at 49998.
            auto due = start_ + (fieldNow() + 1) * period_;
            if (wake_.wait_until(lock, due, [this] { return stop_; }))
                break;
            // take() comes first so that the source moves on even when dirty_ alone would call for
            // a drawing.
            if (source_.take(static_cast<std::uint32_t>(fieldNow())) || dirty_)
                render();
        }
    }

    std::chrono::microseconds period_;
    std::mutex m_;
    std::condition_variable wake_;
    bool running_ = false;
    bool stop_ = false;
    bool dirty_ = false;
    std::thread thread_;
    std::chrono::steady_clock::time_point start_;
    Placement place_;
    Source source_;
    LPDIRECTDRAWSURFACE target_ = nullptr;
    std::shared_ptr<SurfaceState> targetState_;
};

}  // namespace

HRESULT createVideoPort(const DDVIDEOPORTDESC& d, LPDIRECTDRAWVIDEOPORT* out)
{
    // A period of zero would divide by zero below and in run().
    if (d.dwVideoPortID != 0 || d.dwFieldWidth != video::kWidth || d.dwFieldHeight != video::kHeight
        || d.dwVBIWidth != 0 || d.dwMicrosecondsPerField == 0)
        return DDERR_INVALIDPARAMS;
    // The port has to keep up with the field: its pixels in its time.
    double rate = double(video::kWidth) * video::kHeight * 1e6 / d.dwMicrosecondsPerField;
    // 640 x 480 pixels in 16666 microseconds need about 18.4 million a second, so a port described
    // with 25 million passes.
    if (rate > d.dwMaxPixelsPerSecond)
        return DDERR_INVALIDPARAMS;
    // Claimed after the checks, so a refused description does not leave the port marked as in use.
    // The destructor of VideoPort gives it back.
    if (portInUse.exchange(true))
        return DDERR_CURRENTLYNOTAVAIL;
    *out = new VideoPort(d);
    return DD_OK;
}

}  // namespace win32::ddraw
