// DirectDraw as the PC programs use it: one keyed video overlay fed by a video
// port. DirectDrawCreate gives the display driver's object; its IDirectDraw2 makes
// the primary surface (the screen) and one 5-6-5 RGB overlay surface, and its
// IDDVideoPortContainer the video port, whose fields (640 x 480 RGB, from the
// shared frame named by MVL_VIDEO_SOURCE or the built-in test pattern) are cropped
// and prescaled into the overlay surface. A shown overlay appears on the display
// and in `save screen` captures inside its destination rectangle wherever the
// screen pixel, in the screen's pixel format, equals the primary's destination
// colour key; GDI reads of the screen never see it. MVL_DDRAW=0 makes
// DirectDrawCreate fail, as on a PC without DirectDraw.
#pragma once

#include "com/unknown.h"
#include "gdi/gdi.h"

#define MAKE_DDHRESULT(code) MAKE_HRESULT(1, 0x876, code)
#define DD_OK S_OK
#define DDERR_GENERIC E_FAIL
#define DDERR_INVALIDPARAMS E_INVALIDARG
#define DDERR_UNSUPPORTED E_NOTIMPL
#define DDERR_OUTOFMEMORY E_OUTOFMEMORY
#define DDERR_INVALIDOBJECT MAKE_DDHRESULT(130)
#define DDERR_INVALIDCAPS MAKE_DDHRESULT(100)
#define DDERR_INVALIDPIXELFORMAT MAKE_DDHRESULT(301)
#define DDERR_INVALIDRECT MAKE_DDHRESULT(150)
#define DDERR_NOCOLORKEY MAKE_DDHRESULT(215)
#define DDERR_CURRENTLYNOTAVAIL MAKE_DDHRESULT(40)
#define DDERR_SURFACELOST MAKE_DDHRESULT(450)
#define DDERR_NODIRECTDRAWHW MAKE_DDHRESULT(565)
#define DDERR_INVALIDDIRECTDRAWGUID MAKE_DDHRESULT(561)
#define DDERR_NOCOOPERATIVELEVELSET MAKE_DDHRESULT(562)
#define DDERR_DCALREADYCREATED MAKE_DDHRESULT(620)
#define DDERR_MOREDATA MAKE_DDHRESULT(690)
#define DDERR_VIDEONOTACTIVE MAKE_DDHRESULT(695)

// SetCooperativeLevel: only the normal (windowed) level.
#define DDSCL_NORMAL 0x00000008u

// DDSURFACEDESC.dwFlags
#define DDSD_CAPS 0x00000001u
#define DDSD_HEIGHT 0x00000002u
#define DDSD_WIDTH 0x00000004u
#define DDSD_PIXELFORMAT 0x00001000u
// DDSCAPS.dwCaps
#define DDSCAPS_OVERLAY 0x00000080u
#define DDSCAPS_PRIMARYSURFACE 0x00000200u
#define DDSCAPS_VIDEOPORT 0x08000000u
// DDPIXELFORMAT.dwFlags
#define DDPF_RGB 0x00000040u

// SetColorKey: only the destination-overlay key.
#define DDCKEY_DESTOVERLAY 0x00000004u

// UpdateOverlay
#define DDOVER_HIDE 0x00000200u
#define DDOVER_KEYDEST 0x00000400u
#define DDOVER_SHOW 0x00004000u

// WaitForVerticalBlank: only waiting for the next blank to begin.
#define DDWAITVB_BLOCKBEGIN 0x00000001u

// DDVIDEOPORTINFO.dwVPFlags
#define DDVP_CROP 0x00000002u
#define DDVP_PRESCALE 0x00000200u
// SetTargetSurface
#define DDVPTARGET_VIDEO 0x00000001u

struct DDCOLORKEY {
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};
using LPDDCOLORKEY = DDCOLORKEY*;

struct DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    DWORD dwRGBBitCount;
    DWORD dwRBitMask;
    DWORD dwGBitMask;
    DWORD dwBBitMask;
    DWORD dwRGBAlphaBitMask;
};
using LPDDPIXELFORMAT = DDPIXELFORMAT*;

struct DDSCAPS {
    DWORD dwCaps;
};

struct DDSURFACEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    LONG lPitch;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
};
using LPDDSURFACEDESC = DDSURFACEDESC*;

// One way the video port can be connected: port width in bits and connection type.
struct DDVIDEOPORTCONNECT {
    DWORD dwSize;
    DWORD dwPortWidth;
    GUID guidTypeID;
    DWORD dwFlags;
    ULONG_PTR dwReserved1;
};
using LPDDVIDEOPORTCONNECT = DDVIDEOPORTCONNECT*;

struct DDVIDEOPORTDESC {
    DWORD dwSize;
    DWORD dwFieldWidth;
    DWORD dwVBIWidth;
    DWORD dwFieldHeight;
    DWORD dwMicrosecondsPerField;
    DWORD dwMaxPixelsPerSecond;
    DWORD dwVideoPortID;
    DWORD dwReserved1;
    DDVIDEOPORTCONNECT VideoPortType;
    ULONG_PTR dwReserved2;
    ULONG_PTR dwReserved3;
};
using LPDDVIDEOPORTDESC = DDVIDEOPORTDESC*;

struct DDVIDEOPORTINFO {
    DWORD dwSize;
    DWORD dwOriginX;
    DWORD dwOriginY;
    DWORD dwVPFlags;
    RECT rCrop;
    DWORD dwPrescaleWidth;
    DWORD dwPrescaleHeight;
    LPDDPIXELFORMAT lpddpfInputFormat;
};
using LPDDVIDEOPORTINFO = DDVIDEOPORTINFO*;

// The connection types the port describes (GetVideoPortConnectInfo): external
// syncs with either reference polarity, CCIR 656 and the Brooktree interface.
inline constexpr GUID DDVPTYPE_E_HREFH_VREFH = {0xA14E47AD, 0x2EC2, 0x4D68, {0x98, 0x31, 0xF1, 0xFD, 0x69, 0x91, 0xE2, 0x7B}};
inline constexpr GUID DDVPTYPE_E_HREFL_VREFL = {0x4B408FA9, 0x57C3, 0x4F58, {0x87, 0xDF, 0x97, 0x76, 0x7C, 0x95, 0x4F, 0x55}};
inline constexpr GUID DDVPTYPE_CCIR656 = {0xA3764621, 0x35FB, 0x485F, {0xA2, 0x9B, 0x21, 0x9B, 0x68, 0xC3, 0xF5, 0xDA}};
inline constexpr GUID DDVPTYPE_BROOKTREE = {0xFC35D8A3, 0x2823, 0x4B14, {0xBF, 0xCA, 0x2E, 0x7B, 0xDB, 0xAA, 0x1F, 0xB9}};

inline constexpr IID IID_IDirectDraw = {0x3C2E73C6, 0x2577, 0x4236, {0xA3, 0x2D, 0x9C, 0x82, 0xF0, 0xD1, 0xD8, 0x58}};
inline constexpr IID IID_IDirectDraw2 = {0xFB86EE5A, 0xF039, 0x473A, {0x9F, 0x24, 0x07, 0x63, 0x2B, 0x66, 0xB5, 0xB1}};
inline constexpr IID IID_IDDVideoPortContainer = {0x30CA0832, 0xC851, 0x4D0E, {0xB0, 0xE2, 0x30, 0x26, 0x12, 0x45, 0xD5, 0x13}};
inline constexpr IID IID_IDirectDrawSurface = {0x8F7E5702, 0x1518, 0x4841, {0xA0, 0xC2, 0xDD, 0xA3, 0xB6, 0xCA, 0xC3, 0x4D}};
inline constexpr IID IID_IDirectDrawVideoPort = {0xDF1FC17C, 0x766C, 0x47E9, {0xAB, 0x4F, 0xB0, 0x77, 0x67, 0xCE, 0x8E, 0x15}};

struct IDirectDrawSurface;
using LPDIRECTDRAWSURFACE = IDirectDrawSurface*;

// The object DirectDrawCreate gives; its members are reached through IDirectDraw2.
struct IDirectDraw : IUnknown {};
using LPDIRECTDRAW = IDirectDraw*;

struct IDirectDraw2 : IUnknown {
    virtual HRESULT CreateSurface(LPDDSURFACEDESC lpDDSurfaceDesc, LPDIRECTDRAWSURFACE* lplpDDSurface,
                                  IUnknown* pUnkOuter) = 0;
    // hWnd: the window the program draws its key colour in (null allowed).
    virtual HRESULT SetCooperativeLevel(HWND hWnd, DWORD dwFlags) = 0;
    // Blocks until the display's next vertical blank begins (60 per second).
    virtual HRESULT WaitForVerticalBlank(DWORD dwFlags, HANDLE hEvent) = 0;
};
using LPDIRECTDRAW2 = IDirectDraw2*;

struct IDirectDrawSurface : IUnknown {
    // The overlay surface's DC shows the field the port wrote last; one at a time.
    virtual HRESULT GetDC(HDC* lphDC) = 0;
    virtual HRESULT ReleaseDC(HDC hDC) = 0;
    virtual HRESULT IsLost() = 0;
    // Primary surface, DDCKEY_DESTOVERLAY; null removes the key. The values are in
    // the screen's pixel format: 0x00RRGGBB at 24 bits, 5-6-5 at 16.
    virtual HRESULT SetColorKey(DWORD dwFlags, LPDDCOLORKEY lpDDColorKey) = 0;
    // Overlay surface onto the primary: DDOVER_SHOW (with DDOVER_KEYDEST: only where
    // the primary's key is) from lpSrcRect (null: the whole overlay) to lpDestRect
    // (null: the whole screen), stretched to the nearest pixel; DDOVER_HIDE.
    virtual HRESULT UpdateOverlay(LPRECT lpSrcRect, LPDIRECTDRAWSURFACE lpDDDestSurface, LPRECT lpDestRect,
                                  DWORD dwFlags, void* lpDDOverlayFx) = 0;
};

struct IDirectDrawVideoPort : IUnknown {
    // DDVPTARGET_VIDEO; the port holds a reference to its target.
    virtual HRESULT SetTargetSurface(LPDIRECTDRAWSURFACE lpDDSurface, DWORD dwFlags) = 0;
    // Writes the field at once and then each field that brings a new picture: the
    // crop rectangle (DDVP_CROP; else the whole field) shrunk to the prescale size
    // (DDVP_PRESCALE, nearest line and column; else the crop's size) at the origin of
    // the target.
    virtual HRESULT StartVideo(LPDDVIDEOPORTINFO lpVideoInfo) = 0;
    virtual HRESULT StopVideo() = 0;
    virtual HRESULT UpdateVideo(LPDDVIDEOPORTINFO lpVideoInfo) = 0;
};
using LPDIRECTDRAWVIDEOPORT = IDirectDrawVideoPort*;

struct IDDVideoPortContainer : IUnknown {
    // One port (id 0) at a time; the connection must be one GetVideoPortConnectInfo
    // describes, the field 640 x 480.
    virtual HRESULT CreateVideoPort(DWORD dwFlags, LPDDVIDEOPORTDESC lpDDVideoPortDesc,
                                    LPDIRECTDRAWVIDEOPORT* lplpDDVideoPort, IUnknown* pUnkOuter) = 0;
    // The port's eight connections: null lpConnectInfo gives their count.
    virtual HRESULT GetVideoPortConnectInfo(DWORD dwPortId, LPDWORD lpNumEntries,
                                            LPDDVIDEOPORTCONNECT lpConnectInfo) = 0;
};
using LPDDVIDEOPORTCONTAINER = IDDVideoPortContainer*;

WIN32_DECLARE_IID(IDirectDraw, IID_IDirectDraw)
WIN32_DECLARE_IID(IDirectDraw2, IID_IDirectDraw2)
WIN32_DECLARE_IID(IDDVideoPortContainer, IID_IDDVideoPortContainer)
WIN32_DECLARE_IID(IDirectDrawSurface, IID_IDirectDrawSurface)
WIN32_DECLARE_IID(IDirectDrawVideoPort, IID_IDirectDrawVideoPort)

// lpGUID null: the primary display driver.
HRESULT DirectDrawCreate(GUID* lpGUID, LPDIRECTDRAW* lplpDD, IUnknown* pUnkOuter);

namespace win32::ddraw {

// For tests: every surface that exists is lost (as after a display mode change);
// they answer DDERR_SURFACELOST and show nothing until released and made anew.
void loseSurfaces();
// DirectDraw objects, surfaces and video ports not yet released.
int liveObjects();
// A screen pixel (0x00RRGGBB) in the pixel format of a screen of `bits` per pixel.
DWORD screenValue(std::uint32_t pixel, int bits);

}  // namespace win32::ddraw
