/*
 * Brings the video port's picture into an overlay surface and shows it over the screen pixels that
 * hold the key colour. The functions share one static Overlay record, which StartVideoOverlay
 * fills object by object and StopVideoOverlay empties. ChangeScreenMode hides the overlay, sets
 * the port to the new number of lines, shows it again and then writes the chip's registers.
 * RestoreVideoOverlay rebuilds a lost surface with a stop and a start, and repeats a mode change
 * that a minimised frame held up.
 */
#include "VideoOverlay.h"

#include <cstdio>
#include <string>

#include "PanelOperations.h"
#include "ScreenMode.h"
#include "ScreenScale.h"
#include "controls/dialog.h"
#include "ddraw/chip.h"
#include "ddraw/ddraw.h"
#include "kernel/system.h"
#include "mfc/frame.h"

namespace {

// The interface pointers are owned here and are null until made, so a null surface is the test for
// having no overlay.
struct Overlay {
    LPDIRECTDRAW2 dd = nullptr;
    LPDDVIDEOPORTCONTAINER container = nullptr;
    LPDIRECTDRAWVIDEOPORT port = nullptr;
    LPDIRECTDRAWSURFACE primary = nullptr;
    LPDIRECTDRAWSURFACE surface = nullptr;
    // 573 - 49 = 524 columns and 480 - 75 = 405 lines, the size of the full-height picture.
    RECT crop{49, 75, 573, 480};
    int fieldWidth = 640, fieldHeight = 480;
    // Turns false only when ChangeScreenMode meets a minimised frame. It is true before any start
    // too, so it does not tell whether a surface exists.
    bool shown = true;
    int mode = 1;
    // Read from the window's context at each start; ColourToSurfaceValue gives 0 until then.
    int bitsPerPixel = 0;
    std::string diagnostic;   // the last failing step, never shown
};

Overlay& overlay()
{
    static Overlay o;
    return o;
}

// Its top bit is set, so SUCCEEDED would take it for a failure; StartVideoOverlay compares with it
// first and goes on.
constexpr HRESULT kStartedAnyway = static_cast<HRESULT>(0x88760091u);
constexpr int kChipEscape = 0x494F;

// 5-6-5 with red in the high bits. The overlay surface and the port's input both use it, so the
// two agree on the pixel layout.
DDPIXELFORMAT overlayFormat()
{
    DDPIXELFORMAT f{};
    f.dwSize = sizeof f;
    f.dwFlags = DDPF_RGB;
    f.dwRGBBitCount = 16;
    f.dwRBitMask = 0xF800;
    f.dwGBitMask = 0x07E0;
    f.dwBBitMask = 0x001F;
    return f;
}

// Only the pointer to the format is stored, so the caller's format must live until StartVideo or
// UpdateVideo has returned. The prescale brings the 405 cropped lines to the height asked for: 405
// leaves them as they are, 203 is half of them rounded up.
DDVIDEOPORTINFO videoInfo(DDPIXELFORMAT* format, int height)
{
    DDVIDEOPORTINFO i{};
    i.dwSize = sizeof i;
    i.dwOriginX = 0;
    i.dwOriginY = 0;
    i.dwVPFlags = DDVP_CROP | DDVP_PRESCALE;
    i.rCrop = overlay().crop;
    i.dwPrescaleWidth = 524;
    i.dwPrescaleHeight = static_cast<DWORD>(height);
    i.lpddpfInputFormat = format;
    return i;
}

// A failed step is kept as a diagnostic text only: the user sees nothing of it.
bool failed(const char* step, HRESULT hr)
{
    if (SUCCEEDED(hr)) return false;
    char text[128];
    std::snprintf(text, sizeof text, "%s failed: 0x%08X", step, static_cast<unsigned>(hr));
    // A later failure replaces the text of an earlier one.
    overlay().diagnostic = text;
    return true;
}

// Clearing the pointer lets StopVideoOverlay run twice and makes the null tests elsewhere hold
// after a stop.
template <typename T>
void release(T*& p)
{
    if (p) p->Release();
    p = nullptr;
}

// A null window is usable by the callers: GetDC then gives the context of the whole screen.
HWND viewWindow(CView* view) { return view ? view->m_hWnd : nullptr; }

// Needs a surface, and the key already set on the primary surface, since DDOVER_KEYDEST shows the
// picture only where that key is found.
void showOverlay(CView* view, int mode)
{
    Overlay& o = overlay();
    RECT source{}, destination{};
    CalculateOverlay(view, &source, &destination, mode);
    failed("UpdateOverlay",
           o.surface->UpdateOverlay(&source, o.primary, &destination, DDOVER_SHOW | DDOVER_KEYDEST, nullptr));
}

}  // namespace

// Expects an empty record: pointers from an earlier start would be overwritten without a release,
// so RestoreVideoOverlay stops first. After a failing step the objects made so far stay in the
// record until StopVideoOverlay. The port and the overlay begin at 405 lines either way;
// fullHeight only chooses the registers.
HRESULT StartVideoOverlay(CView* view, bool fullHeight)
{
    Overlay& o = overlay();
    const HWND wnd = viewWindow(view);
    HDC dc = ::GetDC(wnd);
    o.bitsPerPixel = ::GetDeviceCaps(dc, BITSPIXEL);
    ::ReleaseDC(wnd, dc);

    LPDIRECTDRAW first = nullptr;
    if (FAILED(DirectDrawCreate(nullptr, &first, nullptr))) {
        std::printf("Could not open DirectDraw - check it is installed\n");
        std::fflush(stdout);
        ::InvalidateRect(nullptr, nullptr, TRUE);
        return 0;
    }
    HRESULT hr = first->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&o.dd));
    // The second interface holds a reference of its own, and releasing here, ahead of the test,
    // covers the failure path as well.
    first->Release();
    if (failed("QueryInterface IDirectDraw2", hr)) return hr;
    if (failed("QueryInterface container", hr = o.dd->QueryInterface(IID_IDDVideoPortContainer,
                                                                     reinterpret_cast<void**>(&o.container))))
        return hr;
    DDVIDEOPORTCONNECT connections[8]{};
    // DirectDraw checks dwSize in the structures it is given, so each entry has it set before the
    // call.
    for (auto& c : connections) c.dwSize = sizeof c;
    DWORD count = 8;
    if (failed("GetVideoPortConnectInfo", hr = o.container->GetVideoPortConnectInfo(0, &count, connections)))
        return hr;
    DDVIDEOPORTDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFieldWidth = static_cast<DWORD>(o.fieldWidth);
    desc.dwVBIWidth = 0;
    desc.dwFieldHeight = static_cast<DWORD>(o.fieldHeight);
    // 1000000 / 16666 is about 60 fields a second; 640 x 480 at that rate is some 18.4 million
    // pixels a second, below the limit on the next line.
    desc.dwMicrosecondsPerField = 16666;
    desc.dwMaxPixelsPerSecond = 25000000;
    desc.dwVideoPortID = 0;
    const DDVIDEOPORTCONNECT& chosen = connections[IsWindows9x() ? 4 : 7];
    desc.VideoPortType.dwSize = sizeof desc.VideoPortType;
    desc.VideoPortType.dwPortWidth = chosen.dwPortWidth;
    desc.VideoPortType.guidTypeID = chosen.guidTypeID;
    if (failed("CreateVideoPort", hr = o.container->CreateVideoPort(0, &desc, &o.port, nullptr))) return hr;
    // Must come before the first CreateSurface, which DirectDraw refuses without a cooperative
    // level.
    if (failed("SetCooperativeLevel", hr = o.dd->SetCooperativeLevel(wnd, DDSCL_NORMAL))) return hr;
    DDSURFACEDESC primary{};
    primary.dwSize = sizeof primary;
    primary.dwFlags = DDSD_CAPS;
    primary.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOPORT;
    if (failed("CreateSurface primary", hr = o.dd->CreateSurface(&primary, &o.primary, nullptr))) return hr;
    DDSURFACEDESC surface{};
    surface.dwSize = sizeof surface;
    surface.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    surface.dwWidth = 640;
    surface.dwHeight = 480;
    surface.ddpfPixelFormat = overlayFormat();
    surface.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOPORT;
    if (failed("CreateSurface overlay", hr = o.dd->CreateSurface(&surface, &o.surface, nullptr))) return hr;
    // Only now do both surfaces exist, without which this call does nothing; the key must be in
    // place before the overlay is first shown.
    SetOverlayColourKey(RGB(16, 16, 16));
    if (failed("SetTargetSurface", hr = o.port->SetTargetSurface(o.surface, DDVPTARGET_VIDEO))) return hr;
    DDPIXELFORMAT format = overlayFormat();
    DDVIDEOPORTINFO info = videoInfo(&format, 405);
    hr = o.port->StartVideo(&info);
    if (hr != kStartedAnyway && failed("StartVideo", hr)) return hr;
    RECT source{}, destination{};
    CalculateOverlay(view, &source, &destination, 1);
    // The overlay is switched on at the start of a vertical blank, between two pictures.
    o.dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
    if (failed("UpdateOverlay", hr = o.surface->UpdateOverlay(&source, o.primary, &destination,
                                                              DDOVER_SHOW | DDOVER_KEYDEST, nullptr)))
        return hr;
    SetOverlayRegisters(view, fullHeight ? 1 : 0);
    ::InvalidateRect(nullptr, nullptr, TRUE);
    return 0;
}

// The video is stopped while its port and target surface still exist, and the DirectDraw object
// goes last, after what it made. The stored mode and shown flag are kept.
void StopVideoOverlay()
{
    Overlay& o = overlay();
    if (o.port) o.port->StopVideo();
    release(o.port);
    release(o.container);
    release(o.surface);
    release(o.primary);
    release(o.dd);
}

int RestoreVideoOverlay(CView* view, int layout)
{
    Overlay& o = overlay();
    if (!o.surface) return 1;
    if (o.surface->IsLost() == DDERR_SURFACELOST) {
        StopVideoOverlay();
        StartVideoOverlay(view, layout % 2 == 0);
    }
    // If the frame is still minimised, this leaves shown false again and the next drawing tries
    // once more.
    if (!o.shown) ChangeScreenMode(view, o.mode);
    return 0;
}

void ChangeScreenMode(CView* view, int mode)
{
    panelops::Record("ChangeScreenMode " + std::to_string(mode));
    Overlay& o = overlay();
    o.shown = true;
    // Stored before the early returns, so that RestoreVideoOverlay can apply a mode asked for
    // while the frame was minimised.
    o.mode = mode;
    CFrameWnd* frame = view && view->m_hWnd ? view->GetParentFrame() : nullptr;
    if (frame && ::IsIconic(frame->m_hWnd)) {
        o.shown = false;
        return;
    }
    if (!o.surface) return;
    // Hidden first, so that the port's change of height is not seen.
    failed("UpdateOverlay hide", o.surface->UpdateOverlay(nullptr, o.primary, nullptr, DDOVER_HIDE, nullptr));
    DDPIXELFORMAT format = overlayFormat();
    DDVIDEOPORTINFO info = videoInfo(&format, mode == 1 ? 405 : 203);
    failed("UpdateVideo", o.port ? o.port->UpdateVideo(&info) : DDERR_INVALIDOBJECT);
    showOverlay(view, mode);
    SetOverlayRegisters(view, mode);
}

// The destination is in screen coordinates, as the primary surface needs. With the view at (10,
// 20) on a 640 x 480 screen, mode 0 gives left 10, top 34, right 534 and bottom 237.
void CalculateOverlay(CView* view, RECT* source, RECT* destination, int mode)
{
    POINT origin{0, 0};
    if (const HWND wnd = viewWindow(view)) ::ClientToScreen(wnd, &origin);
    const int lines = mode == 1 ? 405 : 203;
    *source = RECT{0, 0, 524, lines};
    destination->left = origin.x;
    destination->top = origin.y + ScaleY(14);
    destination->right = origin.x + ScaleX(524);
    destination->bottom = destination->top + ScaleY(lines);
}

void SetOverlayColourKey(COLORREF colour)
{
    Overlay& o = overlay();
    if (!o.surface || !o.primary) return;
    const DWORD value = ColourToSurfaceValue(o.primary, colour);
    // Equal ends make the key one single colour, not a range.
    DDCOLORKEY key{value, value};
    failed("SetColorKey", o.primary->SetColorKey(DDCKEY_DESTOVERLAY, &key));
}

// On Windows 95/98 the value is read back from a surface that was drawn on, which
// needs surface locking: this platform keys as Windows NT does.
DWORD ColourToSurfaceValue(void*, COLORREF colour)
{
    const int bits = overlay().bitsPerPixel;
    const DWORD r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    if (bits == 24) return static_cast<DWORD>(colour);
    // Each part keeps its top five bits, blue highest and red lowest: RGB(16, 16, 16) gives 0x1000
    // + 0x80 + 2 = 0x1082. Depths other than 16 and 24 give 0.
    if (bits == 16) return ((b >> 3) << 11) | ((g >> 3) << 6) | (r >> 3);
    return 0;
}

void SetChipRegister(CView* view, int index, int value)
{
    if (IsWindows9x()) {
        // The first port selects the register that the second one then writes, so the order
        // matters.
        _outp(0x3D2, index);
        _outp(0x3D3, value);
        return;
    }
    // Register number and port share one word: index 3 gives 0x000303D2. The driver answers into
    // the same record.
    DWORD record[7] = {1, static_cast<DWORD>(index << 16 | 0x3D2), static_cast<DWORD>(value), 0, 0, 0, 0};
    const HWND wnd = viewWindow(view);
    HDC dc = ::GetDC(wnd);
    const int answer = ExtEscape(dc, kChipEscape, sizeof record, reinterpret_cast<LPCSTR>(record), sizeof record,
                                 reinterpret_cast<LPSTR>(record));
    ::ReleaseDC(wnd, dc);
    if (answer < 0)
        ::MessageBoxA(nullptr, "Error occured in graphics driver ExtEscape", "", MB_OK);
    else if (answer == 0)
        ::MessageBoxA(nullptr, "Not implemented graphics driver ExtEscape", "", MB_OK);
}

void SetOverlayRegisters(CView* view, int mode)
{
    SetChipRegister(view, 2, 197);
    SetChipRegister(view, 30, 0);
    // Register 23 is written for half height only, so a full-height switch makes three writes and
    // a half-height one four.
    if (mode == 1) {
        SetChipRegister(view, 3, 1);
    } else {
        SetChipRegister(view, 3, 33);
        SetChipRegister(view, 23, 128);
    }
}

int IsWindows9x()
{
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!::GetVersionExA(&info)) {
        ::MessageBoxA(nullptr, "GetVersionEX failed, Can not determine OS version ", "", MB_OK);
        // Neither test below matches this, so a second message follows and the answer is 1.
        info.dwPlatformId = 0xFFFFFFFFu;   // counts as not recognised
    }
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return 1;
    if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) return 0;
    ::MessageBoxA(nullptr, "Platform ID not recognized, Can not determine OS version ", "", MB_OK);
    return 1;
}

bool VideoOverlayExists() { return overlay().surface != nullptr; }
bool VideoOverlayShown() { return overlay().shown; }
int VideoOverlayMode() { return overlay().mode; }
LPDIRECTDRAWSURFACE VideoOverlaySurface() { return overlay().surface; }
