// The overlay as the main program drives it, headless: what the display would show
// (the composed screen with the overlay merged, as `save screen` saves it) against
// pixels worked out here from the test pattern's and the view's definitions, GDI
// reads of the screen, the capture with the overlay's DC OR-merged, lost surfaces,
// shared frames good and bad, the connections, refusals and the chip's journal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base/journal.h"
#include "overlay_calls.h"
#include "user/display_sink.h"
#include "video_frame.h"

namespace {

constexpr std::uint32_t kKey = 0x101010;
constexpr int kTop = 14;  // the destination rectangle's top; its left is 0

// The view: the key everywhere, then a status strip, three blocks of other colours
// (one of them next to the key) inside the destination rectangle, and black to the
// right of x 530 and below y 430, so that key pixels lie outside it too.
std::uint32_t viewPixel(int x, int y)
{
    if (x >= 530 || y >= 430)
        return 0;
    if (y < 6 && x < 524)
        return 0x004080;
    if (x >= 100 && x < 180 && y >= 100 && y < 120)
        return 0xFFFF00;
    if (x >= 300 && x < 340 && y >= 300 && y < 330)
        return 0x0F0F0F;
    if (x >= 400 && x < 420 && y >= 50 && y < 60)
        return 0x181818;
    return kKey;
}

LRESULT CALLBACK viewProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m != WM_PAINT)
        return DefWindowProcA(h, m, w, l);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            SetPixelV(dc, x, y, win32::gdi::toColor(viewPixel(x, y)));
    EndPaint(h, &ps);
    return 0;
}

std::uint32_t q565(std::uint32_t rgb)
{
    std::uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    r >>= 3;
    g >>= 2;
    b >>= 3;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// A 640 x 480 field as 0x00RRGGBB.
using Field = std::vector<std::uint32_t>;

// The documented test pattern at marker step k.
Field patternField(int k)
{
    Field f(640 * 480);
    auto e5 = [](unsigned v) { return v << 3 | v >> 2; };
    auto e6 = [](unsigned v) { return v << 2 | v >> 4; };
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            unsigned rb = y / 30, cb = x / 40;
            bool marker = x >= 64 + 4 * k && x < 80 + 4 * k && y >= 232 && y < 248;
            f[y * 640 + x] = marker ? 0xFFFFFF
                                    : e5(2 * rb) << 16 | e6(4 * cb) << 8 | e5((rb + cb) % 2 ? 24 : 8);
        }
    return f;
}

// A picture with every kind of low bits, and a second one.
Field picture(int variant)
{
    Field f(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            f[y * 640 + x] = variant == 0 ? ((x * 7 + y) & 0xFF) << 16 | ((x ^ y) & 0xFF) << 8 | ((y * 3) & 0xFF)
                                          : ((x + y * 5) & 0xFF) << 16 | ((x * y) & 0xFF) << 8 | ((x * 2) & 0xFF);
    return f;
}

std::vector<std::uint8_t> rgbOf(const Field& f)
{
    std::vector<std::uint8_t> out;
    for (std::uint32_t p : f) {
        out.push_back(static_cast<std::uint8_t>(p >> 16));
        out.push_back(static_cast<std::uint8_t>(p >> 8));
        out.push_back(static_cast<std::uint8_t>(p));
    }
    return out;
}

// What the video shows at screen (x, y) of the destination rectangle for a
// prescale height.
std::uint32_t videoAt(const Field& f, int height, int x, int y)
{
    int row = 75 + (y - kTop) * 405 / height;
    return q565(f[row * 640 + 49 + x]);
}

// The screen as the display shows it.
std::vector<std::uint32_t> shown()
{
    auto s = win32::composeScreen();
    win32::gdi::Surface copy(s->width, s->height);
    {
        std::lock_guard lock(s->lock);
        copy.pixels = s->pixels;
    }
    win32::mergeScreenOverlay(copy, POINT{0, 0});
    return copy.pixels;
}

// Differences from the view with `field` in its key pixels of the destination
// rectangle (height rows); `video` says what a key pixel there becomes.
int differences(const std::vector<std::uint32_t>& px, int height,
                const std::function<std::uint32_t(int, int)>& video, std::string& first)
{
    int bad = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            std::uint32_t v = viewPixel(x, y);
            bool inside = x < 524 && y >= kTop && y < kTop + height;
            std::uint32_t want = inside && v == kKey ? video(x, y) : v;
            if (px[y * 640 + x] != want && bad++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    return bad;
}

// The pattern's marker step seen in the screen (its white top-left corner).
int stepShown(const std::vector<std::uint32_t>& px, int height)
{
    for (int y = kTop; y < kTop + height; ++y)
        for (int x = 0; x < 524; ++x)
            if (px[y * 640 + x] == 0xFFFFFF && viewPixel(x, y) == kKey)
                return (x + 49 - 64) / 4;
    return -1;
}

// The pattern at whatever step the screen shows: its differences.
int patternDifferences(const std::vector<std::uint32_t>& px, int height, std::string& first)
{
    int k = stepShown(px, height);
    if (k < 0) {
        first = "no marker";
        return -1;
    }
    Field f = patternField(k);
    return differences(px, height, [&](int x, int y) { return videoAt(f, height, x, y); }, first);
}

bool waitFor(const std::function<bool()>& pred)
{
    for (int i = 0; i < 1000; ++i) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class Overlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("MVL_TEST_TMP");
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(tmp ? tmp : "/tmp")
               / (std::string("ddraw-") + info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        ::setenv("MVL_WIN32_RUNTIME", dir_.c_str(), 1);
        ::unsetenv("MVL_VIDEO_SOURCE");
        ::unsetenv("MVL_DDRAW");
        frameName_ = "mvl-ddraw-test-" + std::to_string(::getpid());
        WNDCLASSA c{};
        c.lpfnWndProc = viewProc;
        c.lpszClassName = "DdrawTestView";
        RegisterClassA(&c);
        view_ = CreateWindowExA(0, "DdrawTestView", "view", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_NE(view_, nullptr);
        UpdateWindow(view_);
    }

    void TearDown() override
    {
        calls_.stop();
        EXPECT_EQ(win32::ddraw::liveObjects(), 0);
        DestroyWindow(view_);
        ::shm_unlink(("/" + frameName_).c_str());
        std::filesystem::remove_all(dir_);
    }

    void useFrame(const Field& f)
    {
        win32::video::FrameWriter w;
        std::string why;
        ASSERT_TRUE(w.open(frameName_, why)) << why;
        w.write(rgbOf(f).data());
    }

    // A frame object of its own making: header words (big-endian) and a size.
    void rawFrame(const char* magic, std::uint32_t w, std::uint32_t h, std::uint32_t format, size_t size)
    {
        int fd = ::shm_open(("/" + frameName_).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        std::vector<std::uint8_t> head(32, 0);
        std::memcpy(head.data(), magic, 4);
        auto be = [&](size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                head[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
        };
        be(4, w);
        be(8, h);
        be(12, format);
        be(16, 1);
        be(20, 1);
        ASSERT_EQ(::pwrite(fd, head.data(), std::min<size_t>(size, 32), 0), static_cast<ssize_t>(std::min<size_t>(size, 32)));
        ::close(fd);
    }

    std::filesystem::path dir_;
    std::string frameName_;
    HWND view_ = nullptr;
    OverlayCalls calls_;
};

TEST_F(Overlay, PatternShowsExactlyInTheKeyPixelsOfItsRectangle)
{
    ASSERT_EQ(calls_.start(view_), DD_OK) << calls_.failedStep;
    std::string first;
    auto px = shown();
    EXPECT_EQ(patternDifferences(px, 405, first), 0) << "first at " << first;
    // The marker moves on its own, fields later.
    int k = stepShown(px, 405);
    EXPECT_TRUE(waitFor([&] { return stepShown(shown(), 405) != k; }));
    px = shown();
    EXPECT_EQ(patternDifferences(px, 405, first), 0) << "first at " << first;

    // GDI reads of the screen and the window hold the key, never the video.
    HDC screen = GetDC(nullptr);
    HDC window = GetDC(view_);
    for (POINT p : {POINT{10, 20}, POINT{200, 200}, POINT{523, 418}}) {
        EXPECT_EQ(GetPixel(screen, p.x, p.y), RGB(16, 16, 16));
        EXPECT_EQ(GetPixel(window, p.x, p.y), RGB(16, 16, 16));
    }
    ReleaseDC(view_, window);

    // The capture: key pixels set to black, then the overlay's DC OR-merged over
    // the destination rectangle: the pattern in the key pixels, the other pixels
    // OR the video.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD pad[3];
    } bi{};
    bi.h.biSize = sizeof bi.h;
    bi.h.biWidth = 640;
    bi.h.biHeight = 480;
    bi.h.biPlanes = 1;
    bi.h.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, dib);
    ASSERT_TRUE(BitBlt(mem, 0, 0, 640, 480, screen, 0, 0, SRCCOPY));
    for (int y = kTop; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (GetPixel(mem, x, y) == RGB(16, 16, 16))
                SetPixelV(mem, x, y, RGB(0, 0, 0));
    HDC odc = nullptr;
    ASSERT_EQ(calls_.overlay->GetDC(&odc), DD_OK);
    HDC again = nullptr;
    EXPECT_EQ(calls_.overlay->GetDC(&again), DDERR_DCALREADYCREATED);
    ASSERT_TRUE(BitBlt(mem, 0, kTop, 524, 405, odc, 0, 0, SRCPAINT));
    EXPECT_EQ(calls_.overlay->ReleaseDC(odc), DD_OK);
    std::vector<std::uint32_t> cap(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            cap[y * 640 + x] = win32::gdi::toPixel(GetPixel(mem, x, y));
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(dib);
    ReleaseDC(nullptr, screen);
    int kc = stepShown(cap, 405);
    ASSERT_GE(kc, 0);
    Field f = patternField(kc);
    int bad = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            std::uint32_t v = viewPixel(x, y);
            std::uint32_t want = v;
            if (y >= kTop && v == kKey)
                want = 0;
            if (x < 524 && y >= kTop && y < kTop + 405)
                want |= videoAt(f, 405, x, y);
            if (cap[y * 640 + x] != want && bad++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    EXPECT_EQ(bad, 0) << "first at " << first;
}

TEST_F(Overlay, HalfHeightPrescaleAndBack)
{
    ASSERT_EQ(calls_.start(view_), DD_OK) << calls_.failedStep;
    ASSERT_EQ(calls_.changeMode(view_, 0), DD_OK) << calls_.failedStep;
    std::string first;
    // The bands at half their rows; below row 217 the key colour shows.
    EXPECT_EQ(patternDifferences(shown(), 203, first), 0) << "first at " << first;
    ASSERT_EQ(calls_.changeMode(view_, 1), DD_OK) << calls_.failedStep;
    EXPECT_EQ(patternDifferences(shown(), 405, first), 0) << "first at " << first;
}

TEST_F(Overlay, SourceStretchedToTheDestinationKeyedOrNot)
{
    Field one = picture(0);
    useFrame(one);
    ::setenv("MVL_VIDEO_SOURCE", frameName_.c_str(), 1);
    ASSERT_EQ(calls_.start(view_), DD_OK) << calls_.failedStep;
    // A quarter of the prescaled field doubled both ways over the same rectangle.
    RECT src{100, 50, 362, 252};
    RECT dst{0, kTop, 524, kTop + 404};
    ASSERT_EQ(calls_.overlay->UpdateOverlay(&src, calls_.primary, &dst, DDOVER_SHOW | DDOVER_KEYDEST, nullptr), DD_OK);
    auto doubled = [&](int x, int y) {
        int ox = 100 + x / 2;
        int oy = 50 + (y - kTop) / 2;  // a line of the overlay, 405 lines prescaled from 405: itself
        return q565(one[(75 + oy) * 640 + 49 + ox]);
    };
    std::string first;
    EXPECT_EQ(differences(shown(), 404, doubled, first), 0) << "first at " << first;
    // Without the key the whole rectangle shows the video, whatever the view holds.
    ASSERT_EQ(calls_.overlay->UpdateOverlay(&src, calls_.primary, &dst, DDOVER_SHOW, nullptr), DD_OK);
    auto px = shown();
    int bad = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            bool inside = x < 524 && y >= kTop && y < kTop + 404;
            if (px[y * 640 + x] != (inside ? doubled(x, y) : viewPixel(x, y)))
                ++bad;
        }
    EXPECT_EQ(bad, 0);
}

TEST_F(Overlay, LostSurfacesUntilStoppedAndStarted)
{
    ASSERT_EQ(calls_.start(view_), DD_OK) << calls_.failedStep;
    win32::ddraw::loseSurfaces();
    EXPECT_EQ(calls_.overlay->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(calls_.primary->IsLost(), DDERR_SURFACELOST);
    HDC dc = nullptr;
    EXPECT_EQ(calls_.overlay->GetDC(&dc), DDERR_SURFACELOST);
    EXPECT_EQ(calls_.changeMode(view_, 0), DDERR_SURFACELOST);
    std::string first;
    // Nothing shows: the view as it is.
    EXPECT_EQ(differences(shown(), 405, [](int, int) { return kKey; }, first), 0) << first;
    EXPECT_EQ(calls_.overlay->IsLost(), DDERR_SURFACELOST);
    calls_.stop();
    EXPECT_EQ(win32::ddraw::liveObjects(), 0);
    ASSERT_EQ(calls_.start(view_), DD_OK) << calls_.failedStep;
    EXPECT_EQ(calls_.overlay->IsLost(), DD_OK);
    EXPECT_EQ(patternDifferences(shown(), 405, first), 0) << "first at " << first;
}

TEST_F(Overlay, SharedFrameShowsCroppedPrescaledAndEachNewCounter)
{
    Field one = picture(0);
    useFrame(one);
    ::setenv("MVL_VIDEO_SOURCE", frameName_.c_str(), 1);
    ASSERT_EQ(calls_.start(view_), DD_OK) << calls_.failedStep;
    std::string first;
    EXPECT_EQ(differences(shown(), 405, [&](int x, int y) { return videoAt(one, 405, x, y); }, first), 0)
        << "first at " << first;
    ASSERT_EQ(calls_.changeMode(view_, 0), DD_OK);
    EXPECT_EQ(differences(shown(), 203, [&](int x, int y) { return videoAt(one, 203, x, y); }, first), 0)
        << "first at " << first;
    // Pixels changed in place without a new counter are no new field: several
    // fields later the first picture still shows.
    {
        int fd = ::shm_open(("/" + frameName_).c_str(), O_RDWR, 0);
        ASSERT_GE(fd, 0);
        void* m = ::mmap(nullptr, 32 + 640 * 480 * 3, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        ASSERT_NE(m, MAP_FAILED);
        std::memset(static_cast<std::uint8_t*>(m) + 32, 0xFF, 640 * 480 * 3);
        ::munmap(m, 32 + 640 * 480 * 3);
        for (int i = 0; i < 4; ++i)
            calls_.dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
        EXPECT_EQ(differences(shown(), 203, [&](int x, int y) { return videoAt(one, 203, x, y); }, first), 0)
            << "first at " << first;
    }
    Field two = picture(1);
    useFrame(two);
    EXPECT_TRUE(waitFor([&] {
        return differences(shown(), 203, [&](int x, int y) { return videoAt(two, 203, x, y); }, first) == 0;
    })) << "first at " << first;
}

// A board still running from before must not write into another board's frame:
// while one writer holds the frame a second is refused, and the port shows the
// first writer's picture only; once the first is gone the frame is free again.
TEST_F(Overlay, ASharedFrameTakesOneWriterAtATime)
{
    Field one = picture(0);
    Field two = picture(1);
    auto first = std::make_unique<win32::video::FrameWriter>();
    std::string why;
    ASSERT_TRUE(first->open(frameName_, why)) << why;
    first->write(rgbOf(one).data());
    {
        win32::video::FrameWriter second;
        EXPECT_FALSE(second.open(frameName_, why));
        EXPECT_NE(why.find("another display"), std::string::npos) << why;
    }
    ::setenv("MVL_VIDEO_SOURCE", frameName_.c_str(), 1);
    ASSERT_EQ(calls_.start(view_), DD_OK) << calls_.failedStep;
    std::string at;
    EXPECT_EQ(differences(shown(), 405, [&](int x, int y) { return videoAt(one, 405, x, y); }, at), 0) << "first at " << at;
    first.reset();
    win32::video::FrameWriter next;
    ASSERT_TRUE(next.open(frameName_, why)) << why;
    next.write(rgbOf(two).data());
    EXPECT_TRUE(waitFor([&] {
        return differences(shown(), 405, [&](int x, int y) { return videoAt(two, 405, x, y); }, at) == 0;
    })) << "first at " << at;
}

TEST_F(Overlay, BadSharedFramesGiveThePatternWithALogLine)
{
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* log;
    };
    const size_t full = 32 + 640 * 480 * 3;
    std::vector<Case> cases = {
        {"missing", [] {}, "no shared frame"},
        {"wrong size", [&] { rawFrame("MVLV", 320, 240, 1, 32 + 320 * 240 * 3); }, "is 320 x 240, not 640 x 480"},
        {"wrong format", [&] { rawFrame("MVLV", 640, 480, 2, full); }, "has format 2"},
        {"not a frame", [&] { rawFrame("ABCD", 640, 480, 1, full); }, "does not start with"},
        {"short", [&] { rawFrame("MVLV", 640, 480, 1, full - 1); }, "less than a 640 x 480 RGB frame"},
        {"bad name", [] { ::setenv("MVL_VIDEO_SOURCE", "../etc/frame", 1); }, "is no frame name"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::setenv("MVL_VIDEO_SOURCE", frameName_.c_str(), 1);
        ::shm_unlink(("/" + frameName_).c_str());
        c.make();
        ::testing::internal::CaptureStderr();
        HRESULT hr = calls_.start(view_);
        std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(hr, DD_OK) << calls_.failedStep;
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        EXPECT_NE(log.find("the test pattern shows"), std::string::npos) << log;
        std::string first;
        EXPECT_EQ(patternDifferences(shown(), 405, first), 0) << "first at " << first;
        calls_.stop();
    }
}

TEST_F(Overlay, AFrameThatShrinksIsRefusedForThePattern)
{
    Field one = picture(0);
    useFrame(one);
    ::setenv("MVL_VIDEO_SOURCE", frameName_.c_str(), 1);
    ASSERT_EQ(calls_.start(view_), DD_OK) << calls_.failedStep;
    std::string first;
    EXPECT_EQ(differences(shown(), 405, [&](int x, int y) { return videoAt(one, 405, x, y); }, first), 0);
    ::testing::internal::CaptureStderr();
    int fd = ::shm_open(("/" + frameName_).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 1000), 0);
    ::close(fd);
    EXPECT_TRUE(waitFor([&] { return patternDifferences(shown(), 405, first) == 0; })) << first;
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("holds 1000 bytes, less than a 640 x 480 RGB frame; the test pattern shows"), std::string::npos)
        << log;
}

TEST_F(Overlay, WithoutDirectDrawTheKeyShows)
{
    ::setenv("MVL_DDRAW", "0", 1);
    LPDIRECTDRAW dd = reinterpret_cast<LPDIRECTDRAW>(this);
    EXPECT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DDERR_NODIRECTDRAWHW);
    EXPECT_EQ(dd, nullptr);
    EXPECT_EQ(calls_.start(view_), DDERR_NODIRECTDRAWHW);
    std::string first;
    EXPECT_EQ(differences(shown(), 405, [](int, int) { return kKey; }, first), 0) << first;
    // Any other value is logged and DirectDraw is there.
    ::setenv("MVL_DDRAW", "yes", 1);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("MVL_DDRAW=yes"), std::string::npos);
    dd->Release();
}

TEST_F(Overlay, ObjectsInterfacesAndOneOfEach)
{
    ASSERT_EQ(calls_.start(view_), DD_OK) << calls_.failedStep;
    // One DirectDraw object (three interfaces), the port and two surfaces.
    EXPECT_EQ(win32::ddraw::liveObjects(), 4);
    // The DirectDraw object answers its three interfaces with one count.
    void* p = nullptr;
    EXPECT_EQ(calls_.container->QueryInterface(IID_IDirectDraw2, &p), S_OK);
    EXPECT_EQ(p, static_cast<void*>(calls_.dd));
    static_cast<IUnknown*>(p)->Release();
    EXPECT_EQ(calls_.dd->QueryInterface(IID_IDirectDrawSurface, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    // One overlay surface and one port at a time.
    DDSURFACEDESC od{};
    od.dwSize = sizeof od;
    od.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    od.dwWidth = 640;
    od.dwHeight = 480;
    od.ddpfPixelFormat = OverlayCalls::format();
    od.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOPORT;
    LPDIRECTDRAWSURFACE second = nullptr;
    EXPECT_EQ(calls_.dd->CreateSurface(&od, &second, nullptr), DDERR_CURRENTLYNOTAVAIL);
    DDVIDEOPORTCONNECT conn[8]{};
    DWORD n = 8;
    ASSERT_EQ(calls_.container->GetVideoPortConnectInfo(0, &n, conn), DD_OK);
    DDVIDEOPORTDESC d{sizeof d, 640, 0, 480, 16666, 25000000, 0, 0, conn[7], 0, 0};
    LPDIRECTDRAWVIDEOPORT port = nullptr;
    EXPECT_EQ(calls_.container->CreateVideoPort(0, &d, &port, nullptr), DDERR_CURRENTLYNOTAVAIL);
    // Released in any order, everything goes; the port keeps its target meanwhile.
    calls_.overlay->Release();
    calls_.overlay = nullptr;
    calls_.dd->Release();
    calls_.dd = nullptr;
    EXPECT_EQ(win32::ddraw::liveObjects(), 4);  // the port holds the overlay, the container the object
    calls_.stop();
    EXPECT_EQ(win32::ddraw::liveObjects(), 0);
    ASSERT_EQ(calls_.start(view_), DD_OK) << calls_.failedStep;
}

TEST_F(Overlay, ConnectionsAndRefusedPorts)
{
    LPDIRECTDRAW dd1 = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd1, nullptr), DD_OK);
    LPDDVIDEOPORTCONTAINER c = nullptr;
    ASSERT_EQ(dd1->QueryInterface(IID_IDDVideoPortContainer, reinterpret_cast<void**>(&c)), S_OK);
    dd1->Release();
    DWORD n = 0;
    ASSERT_EQ(c->GetVideoPortConnectInfo(0, &n, nullptr), DD_OK);
    EXPECT_EQ(n, 8u);
    DDVIDEOPORTCONNECT conn[8]{};
    n = 3;
    EXPECT_EQ(c->GetVideoPortConnectInfo(0, &n, conn), DDERR_MOREDATA);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(c->GetVideoPortConnectInfo(1, &n, conn), DDERR_INVALIDPARAMS);
    n = 8;
    ASSERT_EQ(c->GetVideoPortConnectInfo(0, &n, conn), DD_OK);
    for (DWORD i = 0; i < 8; ++i) {
        EXPECT_EQ(conn[i].dwSize, sizeof(DDVIDEOPORTCONNECT));
        EXPECT_EQ(conn[i].dwPortWidth, i % 2 ? 16u : 8u);
    }
    const DDVIDEOPORTDESC good{sizeof good, 640, 0, 480, 16666, 25000000, 0, 0, conn[4], 0, 0};
    struct Case {
        const char* what;
        std::function<void(DDVIDEOPORTDESC&)> change;
        HRESULT want;
    };
    std::vector<Case> cases = {
        {"size", [](DDVIDEOPORTDESC& d) { d.dwSize = 8; }, DDERR_INVALIDPARAMS},
        {"field width", [](DDVIDEOPORTDESC& d) { d.dwFieldWidth = 720; }, DDERR_INVALIDPARAMS},
        {"field height", [](DDVIDEOPORTDESC& d) { d.dwFieldHeight = 576; }, DDERR_INVALIDPARAMS},
        {"VBI lines", [](DDVIDEOPORTDESC& d) { d.dwVBIWidth = 640; }, DDERR_INVALIDPARAMS},
        {"port", [](DDVIDEOPORTDESC& d) { d.dwVideoPortID = 1; }, DDERR_INVALIDPARAMS},
        {"too fast", [](DDVIDEOPORTDESC& d) { d.dwMaxPixelsPerSecond = 18000000; }, DDERR_INVALIDPARAMS},
        {"no time", [](DDVIDEOPORTDESC& d) { d.dwMicrosecondsPerField = 0; }, DDERR_INVALIDPARAMS},
        {"width", [](DDVIDEOPORTDESC& d) { d.VideoPortType.dwPortWidth = 32; }, DDERR_INVALIDPARAMS},
        {"type", [](DDVIDEOPORTDESC& d) { d.VideoPortType.guidTypeID = IID_IUnknown; }, DDERR_INVALIDPARAMS},
        {"as described", [](DDVIDEOPORTDESC&) {}, DD_OK},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        DDVIDEOPORTDESC d = good;
        k.change(d);
        LPDIRECTDRAWVIDEOPORT port = nullptr;
        EXPECT_EQ(c->CreateVideoPort(0, &d, &port, nullptr), k.want);
        EXPECT_EQ(port != nullptr, k.want == DD_OK);
        if (port != nullptr)
            port->Release();
    }
    c->Release();
}

TEST_F(Overlay, RefusedSurfacesAndCalls)
{
    LPDIRECTDRAW dd1 = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd1, nullptr), DD_OK);
    LPDIRECTDRAW2 dd = nullptr;
    ASSERT_EQ(dd1->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&dd)), S_OK);
    dd1->Release();
    DDSURFACEDESC prim{};
    prim.dwSize = sizeof prim;
    prim.dwFlags = DDSD_CAPS;
    prim.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    LPDIRECTDRAWSURFACE s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&prim, &s, nullptr), DDERR_NOCOOPERATIVELEVELSET);
    EXPECT_EQ(dd->SetCooperativeLevel(view_, 0x11), DDERR_INVALIDPARAMS);
    ASSERT_EQ(dd->SetCooperativeLevel(view_, DDSCL_NORMAL), DD_OK);
    EXPECT_EQ(dd->WaitForVerticalBlank(2, nullptr), DDERR_UNSUPPORTED);
    EXPECT_EQ(dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);
    struct Case {
        const char* what;
        std::function<void(DDSURFACEDESC&)> change;
        HRESULT want;
    };
    std::vector<Case> cases = {
        {"sized primary", [](DDSURFACEDESC& d) { d.dwFlags |= DDSD_WIDTH; }, DDERR_INVALIDPARAMS},
        {"plain surface", [](DDSURFACEDESC& d) { d.ddsCaps.dwCaps = 0; }, DDERR_INVALIDCAPS},
        {"both", [](DDSURFACEDESC& d) { d.ddsCaps.dwCaps |= DDSCAPS_OVERLAY; }, DDERR_INVALIDCAPS},
        {"24-bit overlay",
         [](DDSURFACEDESC& d) {
             d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
             d.dwWidth = 640;
             d.dwHeight = 480;
             d.ddpfPixelFormat = OverlayCalls::format();
             d.ddpfPixelFormat.dwRGBBitCount = 24;
             d.ddsCaps.dwCaps = DDSCAPS_OVERLAY;
         },
         DDERR_INVALIDPIXELFORMAT},
        {"overlay without size",
         [](DDSURFACEDESC& d) {
             d.dwFlags = DDSD_CAPS | DDSD_PIXELFORMAT;
             d.ddpfPixelFormat = OverlayCalls::format();
             d.ddsCaps.dwCaps = DDSCAPS_OVERLAY;
         },
         DDERR_INVALIDPARAMS},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        DDSURFACEDESC d = prim;
        k.change(d);
        EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), k.want);
        EXPECT_EQ(s, nullptr);
    }
    LPDIRECTDRAWSURFACE primary = nullptr;
    ASSERT_EQ(dd->CreateSurface(&prim, &primary, nullptr), DD_OK);
    DDSURFACEDESC od = prim;
    od.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    od.dwWidth = 640;
    od.dwHeight = 480;
    od.ddpfPixelFormat = OverlayCalls::format();
    od.ddsCaps.dwCaps = DDSCAPS_OVERLAY;
    LPDIRECTDRAWSURFACE overlay = nullptr;
    ASSERT_EQ(dd->CreateSurface(&od, &overlay, nullptr), DD_OK);
    // Keyed before a key, rectangles outside either surface, a hidden overlay's key.
    RECT src{0, 0, 524, 405};
    RECT dst{0, 14, 524, 419};
    EXPECT_EQ(overlay->UpdateOverlay(&src, primary, &dst, DDOVER_SHOW | DDOVER_KEYDEST, nullptr), DDERR_NOCOLORKEY);
    RECT wide{0, 0, 641, 405};
    EXPECT_EQ(overlay->UpdateOverlay(&wide, primary, &dst, DDOVER_SHOW, nullptr), DDERR_INVALIDRECT);
    RECT low{0, 100, 524, 481};
    EXPECT_EQ(overlay->UpdateOverlay(&src, primary, &low, DDOVER_SHOW, nullptr), DDERR_INVALIDRECT);
    EXPECT_EQ(overlay->UpdateOverlay(&src, overlay, &dst, DDOVER_SHOW, nullptr), DDERR_INVALIDPARAMS);
    DDCOLORKEY key{kKey, kKey};
    EXPECT_EQ(overlay->SetColorKey(DDCKEY_DESTOVERLAY, &key), DDERR_INVALIDCAPS);
    EXPECT_EQ(primary->SetColorKey(2, &key), DDERR_UNSUPPORTED);
    // A port refuses a start without a target and a prescale that enlarges.
    LPDDVIDEOPORTCONTAINER c = nullptr;
    ASSERT_EQ(dd->QueryInterface(IID_IDDVideoPortContainer, reinterpret_cast<void**>(&c)), S_OK);
    DDVIDEOPORTCONNECT conn[8]{};
    DWORD n = 8;
    ASSERT_EQ(c->GetVideoPortConnectInfo(0, &n, conn), DD_OK);
    DDVIDEOPORTDESC d{sizeof d, 640, 0, 480, 16666, 25000000, 0, 0, conn[7], 0, 0};
    LPDIRECTDRAWVIDEOPORT port = nullptr;
    ASSERT_EQ(c->CreateVideoPort(0, &d, &port, nullptr), DD_OK);
    DDPIXELFORMAT f = OverlayCalls::format();
    DDVIDEOPORTINFO info = OverlayCalls::videoInfo(&f, 405);
    EXPECT_EQ(port->StartVideo(&info), DDERR_INVALIDPARAMS);
    EXPECT_EQ(port->SetTargetSurface(primary, DDVPTARGET_VIDEO), DDERR_INVALIDPARAMS);
    ASSERT_EQ(port->SetTargetSurface(overlay, DDVPTARGET_VIDEO), DD_OK);
    EXPECT_EQ(port->UpdateVideo(&info), DDERR_VIDEONOTACTIVE);
    info.dwPrescaleHeight = 406;
    EXPECT_EQ(port->StartVideo(&info), DDERR_INVALIDPARAMS);
    info.dwPrescaleHeight = 405;
    info.rCrop.bottom = 481;
    EXPECT_EQ(port->StartVideo(&info), DDERR_INVALIDRECT);
    info.rCrop.bottom = 480;
    info.dwOriginY = 100;  // 405 lines from there leave the surface
    EXPECT_EQ(port->StartVideo(&info), DDERR_INVALIDPARAMS);
    info.dwOriginY = 0;
    EXPECT_EQ(port->StartVideo(&info), DD_OK);
    EXPECT_EQ(port->StartVideo(&info), DDERR_CURRENTLYNOTAVAIL);
    port->Release();  // running: stops
    c->Release();
    overlay->Release();
    primary->Release();
    dd->Release();
}

TEST(OverlayScreenValue, ScreenPixelFormats)
{
    struct Case {
        std::uint32_t pixel;
        int bits;
        DWORD want;
    };
    // 5-6-5 worked by hand: 16/16/16 is 00010 000100 00010.
    const Case cases[] = {
        {0x101010, 24, 0x101010}, {0x101010, 16, 0x1082}, {0x111111, 16, 0x1082}, {0x111111, 24, 0x111111},
        {0x0F0F0F, 16, 0x0861},   {0x181818, 16, 0x18C3}, {0xFF1008, 16, 0xF881}, {0xFFFFFF, 16, 0xFFFF},
        {0xFF1008, 24, 0xFF1008},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win32::ddraw::screenValue(c.pixel, c.bits), c.want) << std::hex << c.pixel << " " << c.bits;
    EXPECT_EQ(win32::ddraw::screenValue(0x101010, 16), OverlayCalls::keyValue(16));
}

TEST_F(Overlay, ChipWritesGoToTheJournalOnly)
{
    for (bool win9x : {false, true}) {
        OverlayCalls c;
        c.win9x = win9x;
        c.registers(view_, 0);
    }
    DWORD rec[7] = {1, 2 << 16 | 0x3D2, 197, 0, 0, 0, 0};
    DWORD answer[7]{};
    HDC dc = GetDC(view_);
    EXPECT_EQ(ExtEscape(dc, 0x494F, sizeof rec, reinterpret_cast<LPCSTR>(rec), sizeof answer,
                        reinterpret_cast<LPSTR>(answer)),
              1);
    EXPECT_EQ(std::memcmp(rec, answer, sizeof rec), 0);
    EXPECT_EQ(ExtEscape(dc, 0x1234, sizeof rec, reinterpret_cast<LPCSTR>(rec), 0, nullptr), 0);
    ReleaseDC(view_, dc);
    std::vector<std::string> lines;
    for (auto& e : win32::readJournal())
        lines.push_back(e.call + " " + e.detail);
    const std::vector<std::string> want = {
        "ExtEscape escape=0x494F words=0x00000001 0x000203D2 0x000000C5",
        "ExtEscape escape=0x494F words=0x00000001 0x001E03D2 0x00000000",
        "ExtEscape escape=0x494F words=0x00000001 0x000303D2 0x00000021",
        "ExtEscape escape=0x494F words=0x00000001 0x001703D2 0x00000080",
        "_outp port=0x3D2 value=0x02", "_outp port=0x3D3 value=0xC5",
        "_outp port=0x3D2 value=0x1E", "_outp port=0x3D3 value=0x00",
        "_outp port=0x3D2 value=0x03", "_outp port=0x3D3 value=0x21",
        "_outp port=0x3D2 value=0x17", "_outp port=0x3D3 value=0x80",
        "ExtEscape escape=0x494F words=0x00000001 0x000203D2 0x000000C5",
    };
    EXPECT_EQ(lines, want);
}

}  // namespace
