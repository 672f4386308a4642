// The program's video overlay against the platform's DirectDraw: the key in the
// screen's format, the chip's registers through the driver's escape (journal), the
// two screen modes, a minimised frame, a lost surface and no DirectDraw at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "PanelOperations.h"
#include "RemoteSnapshot.h"
#include "SharedDisplayData.h"
#include "ScreenMode.h"
#include "VideoOverlay.h"
#include "base/journal.h"
#include "ddraw/ddraw.h"
#include "mfc/frame.h"
#include "registry/registry.h"
#include "video_frame.h"

namespace {

// Draws nothing, so the view's pixels are those a test has painted itself, and no drawing calls
// RestoreVideoOverlay behind its back.
class BareView : public CView {
public:
    void OnDraw(CDC*) override {}
};

// The chip's writes in the journal since the test began.
size_t g_seen = 0;
// Collects both ways SetChipRegister can write, and only those of this process, as the journal may
// hold entries of others.
std::vector<std::string> allChipWrites()
{
    std::vector<std::string> out;
    for (const auto& e : win32::readJournal())
        if (e.pid == ::getpid() && (e.call == "ExtEscape" || e.call == "_outp")) out.push_back(e.detail);
    return out;
}
std::vector<std::string> chipWrites()
{
    std::vector<std::string> all = allChipWrites();
    // The start is held to the list's length, so a journal shorter than at SetUp gives an empty
    // list and not an iterator past the end.
    return std::vector<std::string>(all.begin() + static_cast<long>(std::min(g_seen, all.size())), all.end());
}

// The journal text expected for one SetChipRegister call on the Windows NT path, with the first
// three words of its record: escape(3, 33) ends in 0x000303D2 0x00000021.
std::string escape(int index, int value)
{
    char text[96];
    std::snprintf(text, sizeof text, "escape=0x494F words=0x00000001 0x%08X 0x%08X",
                  static_cast<unsigned>(index << 16 | 0x3D2), static_cast<unsigned>(value));
    return text;
}

// Gives each test a runtime directory, a frame and a view of its own, and checks after each that
// no DirectDraw object is left. The tests start the overlay themselves, because some must set the
// environment first.
class VideoOverlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("MVL_TEST_TMP");
        // Test name and process number together keep runs side by side out of each other's
        // directory.
        dir_ = std::filesystem::path(tmp ? tmp : "/tmp") /
               ("overlay-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        ::setenv("MVL_WIN32_RUNTIME", dir_.c_str(), 1);
        ::unsetenv("MVL_VIDEO_SOURCE");
        // Counted after the runtime directory is set and before the test acts, so chipWrites
        // returns this test's writes alone.
        g_seen = allChipWrites().size();
        // Neither window object is deleted here: in MFC, frames and views delete themselves once
        // their window is destroyed, which TearDown starts.
        frame_ = new CFrameWnd;
        // A popup without borders at 0, 0 puts the view's origin at the screen's, so view and
        // screen coordinates are the same in the checks.
        ASSERT_TRUE(frame_->Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 640, 480}));
        view_ = new BareView;
        ASSERT_TRUE(view_->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, RECT{0, 0, 640, 480}, frame_,
                                  AFX_IDW_PANE_FIRST));
    }
    void TearDown() override
    {
        // Harmless when the test made no overlay, and needed ahead of the count, which would
        // otherwise include a running overlay's objects.
        StopVideoOverlay();
        EXPECT_EQ(win32::ddraw::liveObjects(), 0);
        frame_->DestroyWindow();
        ::unsetenv("MVL_DDRAW");
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
    CFrameWnd* frame_ = nullptr;
    BareView* view_ = nullptr;
};

TEST_F(VideoOverlay, StartsShowsAndSwitchesHeightThroughTheChipRegisters)
{
    ASSERT_EQ(StartVideoOverlay(view_, true), 0);
    EXPECT_TRUE(VideoOverlayExists());
    // Full height makes three writes; register 23 is not among them.
    EXPECT_EQ(chipWrites(), (std::vector<std::string>{escape(2, 197), escape(30, 0), escape(3, 1)}));
    RECT src, dst;
    CalculateOverlay(view_, &src, &dst, 0);
    EXPECT_EQ(src.bottom, 203);
    EXPECT_EQ(dst.bottom - dst.top, 203);   // 640 x 480: one design pixel a pixel
    EXPECT_EQ(dst.top, 14);
    EXPECT_EQ(dst.right - dst.left, 524);
    ChangeScreenMode(view_, 0);
    EXPECT_EQ(VideoOverlayMode(), 0);
    // The list runs from SetUp on: three writes of the start, then four of the switch to half
    // height.
    EXPECT_EQ(chipWrites(), (std::vector<std::string>{escape(2, 197), escape(30, 0), escape(3, 1), escape(2, 197),
                                                      escape(30, 0), escape(3, 33), escape(23, 128)}));
    EXPECT_EQ(panelops::Log().back(), "ChangeScreenMode 0");
}

// Run at the screen depth of the test's setting (24 and 16 are both registered).
TEST_F(VideoOverlay, KeyFollowsTheScreenDepth)
{
    // Without the setting the 24-bit column is expected.
    const char* bpp = std::getenv("MVL_SCREEN_BPP");
    const bool sixteen = bpp && std::string(bpp) == "16";
    // The start reads the screen's depth; without it each colour would give 0.
    ASSERT_EQ(StartVideoOverlay(view_, true), 0);
    struct Case {
        COLORREF colour;
        DWORD at16, at24;
    };
    // At 16 bits, 255 becomes 31: red stays in the low bits as 0x1F, green moves up 6 to 0x7C0,
    // blue up 11 to 0xF800. At 24 bits the value is the COLORREF itself, with red in the low byte.
    const Case cases[] = {{RGB(16, 16, 16), 0x1082, 0x101010}, {RGB(255, 0, 0), 0x1F, 0x0000FF},
                          {RGB(0, 0, 255), 0xF800, 0xFF0000}, {RGB(0, 255, 0), 0x7C0, 0x00FF00}};
    for (const Case& c : cases)
        EXPECT_EQ(ColourToSurfaceValue(nullptr, c.colour), sixteen ? c.at16 : c.at24) << std::hex << c.colour;
}

TEST_F(VideoOverlay, AMinimisedFrameLeavesTheOverlayHiddenUntilTheNextDrawing)
{
    ASSERT_EQ(StartVideoOverlay(view_, true), 0);
    const size_t before = chipWrites().size();
    frame_->ShowWindow(SW_MINIMIZE);
    // Mode 0 is stored, but the call returns before it touches the overlay or the registers.
    ChangeScreenMode(view_, 0);
    EXPECT_FALSE(VideoOverlayShown());
    EXPECT_EQ(chipWrites().size(), before);   // left alone
    frame_->ShowWindow(SW_RESTORE);
    // No surface is lost here, so the layout number plays no part: half height comes from the
    // stored mode.
    EXPECT_EQ(RestoreVideoOverlay(view_, 1), 0);
    EXPECT_TRUE(VideoOverlayShown());
    EXPECT_EQ(VideoOverlayMode(), 0);
    // Register 23 as the last write proves the half-height branch was taken.
    EXPECT_EQ(chipWrites().back(), escape(23, 128));
}

TEST_F(VideoOverlay, ALostSurfaceIsMadeAgainForTheLayoutsHeight)
{
    ASSERT_EQ(StartVideoOverlay(view_, true), 0);
    win32::ddraw::loseSurfaces();
    const size_t before = chipWrites().size();
    EXPECT_EQ(RestoreVideoOverlay(view_, 1), 0);   // a lower window is open
    EXPECT_TRUE(VideoOverlayExists());
    const std::vector<std::string> after = chipWrites();
    // Four writes mean a start at half height; full height would have added three.
    ASSERT_EQ(after.size(), before + 4);
    EXPECT_EQ(after.back(), escape(23, 128));
}

TEST_F(VideoOverlay, WithoutDirectDrawTheProgramGoesOnWithoutOverlay)
{
    ::setenv("MVL_DDRAW", "0", 1);
    ::testing::internal::CaptureStdout();
    // A missing DirectDraw counts as success, so only the absent surface shows the difference.
    EXPECT_EQ(StartVideoOverlay(view_, true), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Could not open DirectDraw - check it is installed\n");
    EXPECT_FALSE(VideoOverlayExists());
    EXPECT_EQ(RestoreVideoOverlay(view_, 0), 1);
    // Returns at the missing surface, ahead of the register writes, which is why the journal stays
    // empty.
    ChangeScreenMode(view_, 1);
    EXPECT_TRUE(chipWrites().empty());
}

// The view's pixel as a GDI read of its window context sees it.
COLORREF windowPixel(CView* view, int x, int y)
{
    HDC dc = ::GetDC(view->m_hWnd);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(view->m_hWnd, dc);
    return c;
}

// A still picture of one colour from the video source, and a wait until the port
// has put it into the overlay surface (its pixel at the graticules' corner).
COLORREF surfacePixel()
{
    HDC dc = nullptr;
    // CLR_INVALID equals no RGB colour, so showFrame takes a busy surface as not yet there and
    // tries again.
    if (VideoOverlaySurface()->GetDC(&dc) != DD_OK) return CLR_INVALID;
    const COLORREF c = ::GetPixel(dc, 100, 100);
    VideoOverlaySurface()->ReleaseDC(dc);
    return c;
}
// The comparison is exact, so the colour must survive the surface's 5-6-5 format. 206 does: its
// top five bits are 25, which widen to 206 again. 205 would also come back as 206 and never match.
bool showFrame(win32::video::FrameWriter& source, COLORREF colour)
{
    std::vector<std::uint8_t> rgb(win32::video::kPixelBytes);
    for (size_t k = 0; k < rgb.size(); k += 3) {
        rgb[k] = GetRValue(colour);
        rgb[k + 1] = GetGValue(colour);
        rgb[k + 2] = GetBValue(colour);
    }
    source.write(rgb.data());
    // The port fills the surface in its own time; 500 tries with 10 ms between them allow about
    // five seconds.
    for (int tries = 0; tries < 500; ++tries) {
        if (surfacePixel() == colour) return true;
        ::usleep(10000);
    }
    return false;
}

TEST_F(VideoOverlay, TheSnapshotHoldsTheOverlaysPictureOfTheGraticulesForScreenCopyingPrograms)
{
    // Both scales are 1, so the layout's rectangles are in plain pixels of the 640 x 480 view.
    shareddisplay::BuildLayoutTable(g_sharedData, 1.0, 1.0);
    g_sharedData.DisplayLayout = 0;
    const LayoutRect upper = g_sharedData.layouts[0].upper;
    // The port's picture from a source of the test's own: it stays still.
    const std::string name = "mvl-snapshot-test-" + std::to_string(::getpid());
    win32::video::FrameWriter source;
    std::string why;
    ASSERT_TRUE(source.open(name, why)) << why;
    ::setenv("MVL_VIDEO_SOURCE", name.c_str(), 1);
    // As a destructor this also runs when a failed ASSERT leaves the test early, so neither the
    // variable nor the shared-memory file outlives it.
    struct Unlink {
        std::string name;
        ~Unlink()
        {
            ::unsetenv("MVL_VIDEO_SOURCE");
            std::filesystem::remove("/dev/shm/" + name);
        }
    } unlink{name};
    ASSERT_EQ(StartVideoOverlay(view_, true), 0);
    const COLORREF key = RGB(16, 16, 16), red = RGB(206, 0, 0);   // both exact in 5-6-5
    ASSERT_TRUE(showFrame(source, red));
    auto paintKey = [&] {
        HDC dc = ::GetDC(view_->m_hWnd);
        const RECT all{0, 0, 640, 480};
        HBRUSH brush = ::CreateSolidBrush(key);
        ::FillRect(dc, &all, brush);
        ::DeleteObject(brush);
        ::ReleaseDC(view_->m_hWnd, dc);
    };
    // The view's pixel (100, 114) therefore shows the surface's pixel (100, 100), the one
    // showFrame waits for.
    const int x = 100, y = 14 + 100;   // the overlay's row 0 lands on the view's row 14
    paintKey();
    EXPECT_EQ(windowPixel(view_, x, y), key);

    CRemoteSnapshot snapshot(view_);
    EXPECT_FALSE(IsSnapshotModeOn());
    EXPECT_EQ(snapshot.GetState(), 2);
    ASSERT_EQ(snapshot.Begin(), 1);
    EXPECT_TRUE(IsSnapshotModeOn());
    // Begin leaves the state at 2, so without a request the painting below would draw the bitmap
    // with nothing copied into it.
    RequestNewRemoteSnapshot();
    EXPECT_EQ(snapshot.GetState(), 0);

    // Taken into the bitmap, then drawn: the window holds the picture, the key
    // only outside the graticules.
    {
        CClientDC dc(view_);
        PaintRemoteSnapshot(&snapshot, &dc);
    }
    EXPECT_EQ(snapshot.GetState(), 2);
    EXPECT_EQ(windowPixel(view_, x, y), red);
    // The copy ends at the graticules' right edge and begins at row 14, so this column and row 5
    // must keep the key.
    EXPECT_EQ(windowPixel(view_, upper.right + 20, y), key);
    EXPECT_EQ(windowPixel(view_, x, 5), key);

    // A held snapshot is drawn again as it was, though the picture moved on.
    ASSERT_TRUE(showFrame(source, RGB(0, 0, 206)));
    paintKey();
    {
        CClientDC dc(view_);
        PaintRemoteSnapshot(&snapshot, &dc);
    }
    // The state is still 2, so this painting only drew the bitmap; a new copy would have been
    // blue.
    EXPECT_EQ(windowPixel(view_, x, y), red);

    // Straight onto a target the picture is or-ed with what is there.
    paintKey();
    {
        CClientDC dc(view_);
        snapshot.Take(&dc);
    }
    // The key's 16 stays in red and green, and in blue 206 | 16 gives 222.
    EXPECT_EQ(windowPixel(view_, x, y), RGB(16, 16, 206 | 16));   // the blue picture now

    snapshot.End();
    EXPECT_FALSE(IsSnapshotModeOn());
    RequestNewRemoteSnapshot();
    // RequestNewRemoteSnapshot finds no active snapshot and leaves the state alone.
    EXPECT_EQ(snapshot.GetState(), 2);   // no mode, no request
    paintKey();
    {
        CClientDC dc(view_);
        PaintRemoteSnapshot(&snapshot, &dc);
    }
    // With the mode off PaintRemoteSnapshot returns at once, even for a snapshot it is handed.
    EXPECT_EQ(windowPixel(view_, x, y), key);
}

TEST_F(VideoOverlay, WithoutAnOverlayTheSnapshotCopiesNothing)
{
    ::setenv("MVL_DDRAW", "0", 1);
    ::testing::internal::CaptureStdout();
    StartVideoOverlay(view_, true);
    ::testing::internal::GetCapturedStdout();
    // Its destructor ends the mode when the test returns, so s_active does not point to a dead
    // object in the next test.
    CRemoteSnapshot snapshot(view_);
    // Begin needs only the view's window, so it succeeds without an overlay surface.
    ASSERT_EQ(snapshot.Begin(), 1);
    HDC dc = ::GetDC(view_->m_hWnd);
    const RECT all{0, 0, 640, 480};
    HBRUSH brush = ::CreateSolidBrush(RGB(16, 16, 16));
    ::FillRect(dc, &all, brush);
    ::DeleteObject(brush);
    ::ReleaseDC(view_->m_hWnd, dc);
    {
        CClientDC target(view_);
        // Take returns at the missing surface, before it reaches the target.
        snapshot.Take(&target);
    }
    EXPECT_EQ(windowPixel(view_, 100, 114), RGB(16, 16, 16));
}

TEST_F(VideoOverlay, TheRemoteViewIsAvailableOnlyWithTheDwordOne)
{
    // A registry of the test's own.
    const char* before = std::getenv("MVL_REGISTRY_DIR");
    // Copied into a string, since the pointer from getenv may no longer hold once the variable is
    // set anew.
    const std::string kept = before ? before : "";
    ::setenv("MVL_REGISTRY_DIR", (dir_ / "registry").c_str(), 1);
    const char* path = "Software\\Morvantel\\MvlScope\\Internal";
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    auto setDword = [&](DWORD v) {
        ::RegSetValueExA(key, "VNCpcAnywhere", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    };
    ::RegDeleteValueA(key, "VNCpcAnywhere");
    // The value was deleted just before, so this is the case of a key without it.
    EXPECT_EQ(IsRemoteViewAvailable(), 0);
    setDword(1);
    EXPECT_EQ(IsRemoteViewAvailable(), 1);
    setDword(2);
    // Only exactly 1 counts, not any value other than zero.
    EXPECT_EQ(IsRemoteViewAvailable(), 0);
    ::RegSetValueExA(key, "VNCpcAnywhere", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2);
    // The string takes two bytes and fits the four-byte buffer, so the read itself succeeds. Its
    // type is refused, and its bytes 0x31 0x00 would give 49, not 1.
    EXPECT_EQ(IsRemoteViewAvailable(), 0);
    ::RegCloseKey(key);
    // The earlier setting comes back, or the variable goes if there was none, so later tests in
    // this process see the registry they expect.
    if (before) ::setenv("MVL_REGISTRY_DIR", kept.c_str(), 1);
    else ::unsetenv("MVL_REGISTRY_DIR");
}

}  // namespace
