// The calls the main program makes to start, move and stop its overlay, shared by
// the tests and the fixture program: the key 16/16/16 in the screen's format, the
// incoming field cropped to (49, 75)-(573, 480) and prescaled to 524 x 405 (full
// height) or 524 x 203 (half height), shown from (0, 0) to the view's client
// origin + (0, 14 sy), 524 sx wide and 405 sy or 203 sy high.
#pragma once

#include <cstring>
#include <string>

#include "ddraw/chip.h"
#include "ddraw/ddraw.h"
#include "user/geometry.h"
#include "user/paint.h"

// start() fills these pointers one by one and leaves them set when a later step fails, so stop()
// has to be called after a failed start too. stop() sets them to null, and a null overlay makes
// changeMode() do nothing.
struct OverlayCalls {
    LPDIRECTDRAW2 dd = nullptr;
    LPDDVIDEOPORTCONTAINER container = nullptr;
    LPDIRECTDRAWVIDEOPORT port = nullptr;
    LPDIRECTDRAWSURFACE primary = nullptr;
    LPDIRECTDRAWSURFACE overlay = nullptr;
    bool win9x = false;      // the chip's registers through its ports, not the driver
    std::string failedStep;  // the step that failed last

    // The 5-6-5 layout that both createSurface() and the video port insist on.
    static DDPIXELFORMAT format()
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

    // The key colour as the program turns it into a surface value on Windows NT.
    static DWORD keyValue(int bits, int r = 16, int g = 16, int b = 16)
    {
        if (bits == 24)
            return static_cast<DWORD>(RGB(r, g, b));
        // Grey 16 gives 2 << 11 | 2 << 6 | 2 = 0x1082, the value screenValue() makes of the pixel
        // 0x101010 on a 16-bit screen, so the key matches the view's background.
        if (bits == 16)
            return static_cast<DWORD>(((b >> 3) << 11) | ((g >> 3) << 6) | (r >> 3));
        return 0;
    }

    static int scaled(int v, bool x)
    {
        // Layout numbers are for a 640 x 480 screen and the result is cut down to a whole pixel:
        // on 800 x 600, 14 becomes 17 (from 17.5) and 524 becomes 655.
        double s = x ? GetSystemMetrics(SM_CXSCREEN) / 640.0 : GetSystemMetrics(SM_CYSCREEN) / 480.0;
        return static_cast<int>(v * s);
    }

    static void place(HWND view, int mode, RECT& src, RECT& dst)
    {
        POINT o{0, 0};
        ClientToScreen(view, &o);
        int h = mode == 1 ? 405 : 203;
        src = RECT{0, 0, 524, h};
        // UpdateOverlay() refuses a rectangle that leaves the screen, so the view has to stand
        // where the whole overlay fits. On 800 x 600 with the view at (0, 0), full height gives
        // (0, 17)-(655, 523).
        dst.left = o.x;
        dst.top = o.y + scaled(14, false);
        dst.right = o.x + scaled(524, true);
        dst.bottom = dst.top + scaled(h, false);
    }

    static DDVIDEOPORTINFO videoInfo(DDPIXELFORMAT* f, int height)
    {
        DDVIDEOPORTINFO i{};
        i.dwSize = sizeof i;
        i.dwVPFlags = DDVP_CROP | DDVP_PRESCALE;
        // The crop is 573 - 49 = 524 wide and 480 - 75 = 405 high, so full height copies pixel for
        // pixel and half height only drops rows. f is kept as a pointer and must outlive the call
        // that uses the result.
        i.rCrop = RECT{49, 75, 573, 480};
        i.dwPrescaleWidth = 524;
        i.dwPrescaleHeight = static_cast<DWORD>(height);
        i.lpddpfInputFormat = f;
        return i;
    }

    HRESULT step(const char* name, HRESULT hr)
    {
        if (FAILED(hr))
            failedStep = name;
        return hr;
    }

    // Returns the failing step's result; DD_OK with an overlay shown.
    HRESULT start(HWND view)
    {
        HDC dc = GetDC(view);
        int bits = GetDeviceCaps(dc, BITSPIXEL);
        ReleaseDC(view, dc);
        LPDIRECTDRAW first = nullptr;
        HRESULT hr;
        if (FAILED(hr = step("DirectDrawCreate", DirectDrawCreate(nullptr, &first, nullptr))))
            return hr;
        hr = step("IDirectDraw2", first->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&dd)));
        // dd holds its own reference when the query succeeds, so first is released on both paths.
        first->Release();
        if (FAILED(hr))
            return hr;
        if (FAILED(hr = step("container", dd->QueryInterface(IID_IDDVideoPortContainer,
                                                             reinterpret_cast<void**>(&container)))))
            return hr;
        DDVIDEOPORTCONNECT conn[8]{};
        DWORD n = 8;
        if (FAILED(hr = step("GetVideoPortConnectInfo", container->GetVideoPortConnectInfo(0, &n, conn))))
            return hr;
        DDVIDEOPORTDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFieldWidth = 640;
        desc.dwVBIWidth = 0;
        desc.dwFieldHeight = 480;
        desc.dwMicrosecondsPerField = 16666;
        desc.dwMaxPixelsPerSecond = 25000000;
        desc.dwVideoPortID = 0;
        desc.VideoPortType.dwPortWidth = conn[win9x ? 4 : 7].dwPortWidth;
        desc.VideoPortType.guidTypeID = conn[win9x ? 4 : 7].guidTypeID;
        if (FAILED(hr = step("CreateVideoPort", container->CreateVideoPort(0, &desc, &port, nullptr))))
            return hr;
        if (FAILED(hr = step("SetCooperativeLevel", dd->SetCooperativeLevel(view, DDSCL_NORMAL))))
            return hr;
        DDSURFACEDESC sd{};
        sd.dwSize = sizeof sd;
        sd.dwFlags = DDSD_CAPS;
        sd.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOPORT;
        if (FAILED(hr = step("primary", dd->CreateSurface(&sd, &primary, nullptr))))
            return hr;
        DDSURFACEDESC od{};
        od.dwSize = sizeof od;
        od.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        // The surface is larger than the 524 x 405 picture, which the port writes at its top left
        // corner; place() picks just that part as the source.
        od.dwWidth = 640;
        od.dwHeight = 480;
        od.ddpfPixelFormat = format();
        od.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOPORT;
        if (FAILED(hr = step("overlay", dd->CreateSurface(&od, &overlay, nullptr))))
            return hr;
        DDCOLORKEY key{keyValue(bits), keyValue(bits)};
        // Has to come before UpdateOverlay(), which fails with DDERR_NOCOLORKEY when
        // DDOVER_KEYDEST is asked for and the primary has no key.
        if (FAILED(hr = step("SetColorKey", primary->SetColorKey(DDCKEY_DESTOVERLAY, &key))))
            return hr;
        // StartVideo() needs a target to check the placement against, so this goes before it.
        if (FAILED(hr = step("SetTargetSurface", port->SetTargetSurface(overlay, DDVPTARGET_VIDEO))))
            return hr;
        DDPIXELFORMAT f = format();
        DDVIDEOPORTINFO info = videoInfo(&f, 405);
        hr = port->StartVideo(&info);
        // One failure result is let through and the overlay is shown all the same; the others end
        // the start.
        if (FAILED(hr) && hr != static_cast<HRESULT>(0x88760091u))
            return step("StartVideo", hr);
        RECT src;
        RECT dst;
        place(view, 1, src, dst);
        dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
        if (FAILED(hr = step("UpdateOverlay",
                             overlay->UpdateOverlay(&src, primary, &dst, DDOVER_SHOW | DDOVER_KEYDEST, nullptr))))
            return hr;
        registers(view, 1);
        // A null window asks for all windows to be repainted, so the key colour is drawn anew.
        InvalidateRect(nullptr, nullptr, TRUE);
        return DD_OK;
    }

    HRESULT changeMode(HWND view, int mode)
    {
        if (overlay == nullptr)
            return DD_OK;
        HRESULT hr;
        // Hidden first, so the new picture size is not shown with the old rectangles. If a later
        // step fails the overlay stays hidden.
        if (FAILED(hr = step("hide", overlay->UpdateOverlay(nullptr, primary, nullptr, DDOVER_HIDE, nullptr))))
            return hr;
        DDPIXELFORMAT f = format();
        DDVIDEOPORTINFO info = videoInfo(&f, mode == 1 ? 405 : 203);
        if (FAILED(hr = step("UpdateVideo", port->UpdateVideo(&info))))
            return hr;
        RECT src;
        RECT dst;
        place(view, mode, src, dst);
        if (FAILED(hr = step("show", overlay->UpdateOverlay(&src, primary, &dst, DDOVER_SHOW | DDOVER_KEYDEST,
                                                            nullptr))))
            return hr;
        registers(view, mode);
        return DD_OK;
    }

    void chip(HWND view, int index, int value)
    {
        if (win9x) {
            _outp(0x3D2, index);
            _outp(0x3D3, value);
            return;
        }
        // The same index and value sent through the driver: the index goes in the upper half
        // beside the port number, so index 2 gives 0x000203D2.
        DWORD rec[7] = {1, static_cast<DWORD>(index << 16 | 0x3D2), static_cast<DWORD>(value), 0, 0, 0, 0};
        DWORD answer[7]{};
        HDC dc = GetDC(view);
        ExtEscape(dc, 0x494F, sizeof rec, reinterpret_cast<LPCSTR>(rec), sizeof answer,
                  reinterpret_cast<LPSTR>(answer));
        ReleaseDC(view, dc);
    }

    void registers(HWND view, int mode)
    {
        chip(view, 2, 197);
        chip(view, 30, 0);
        if (mode == 1) {
            chip(view, 3, 1);
        } else {
            chip(view, 3, 33);
            chip(view, 23, 128);
        }
    }

    void stop()
    {
        // The video stops before its surfaces go. The port holds a reference to the overlay, so
        // the port is released first and the overlay's own release can then be its last.
        if (port != nullptr)
            port->StopVideo();
        auto release = [](auto*& p) {
            if (p != nullptr)
                p->Release();
            p = nullptr;
        };
        release(port);
        release(container);
        release(overlay);
        release(primary);
        release(dd);
    }
};
