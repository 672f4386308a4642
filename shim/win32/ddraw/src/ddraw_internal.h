// Between the DirectDraw objects, the surfaces, the video port and the compositor.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "ddraw/ddraw.h"
#include "gdi/surface.h"

namespace win32::ddraw {

// Every object counts itself here while it lives (liveObjects).
void objectMade();
void objectGone();

// Reference counting shared by the objects; an object deletes itself at 0.
template <class... Interfaces>
class ComObject : public Interfaces... {
public:
    ComObject() { objectMade(); }
    virtual ~ComObject() { objectGone(); }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }

private:
    std::atomic<ULONG> refs_{1};
};

// What a surface is, kept apart from its COM object so that the port and the
// compositor can hold it. The flags, key and placement are guarded by stateMutex();
// the pixels (overlay only: 5-6-5 values widened to 0x00RRGGBB) by their own lock.
struct SurfaceState {
    bool primary = false;
    int width = 0;
    int height = 0;
    std::shared_ptr<gdi::Surface> pixels;
    std::atomic<bool> lost{false};
    // Primary: its destination-overlay key.
    bool hasKey = false;
    DDCOLORKEY key{};
    // Overlay: where it shows.
    bool shown = false;
    bool keyed = false;
    RECT src{};
    RECT dst{};
    std::shared_ptr<SurfaceState> onto;
};

std::mutex& stateMutex();
// Every surface made (for loseSurfaces), and the one overlay surface there may be.
void registerSurface(const std::shared_ptr<SurfaceState>& s);
// False when an overlay surface exists already.
bool claimOverlay(const std::shared_ptr<SurfaceState>& s);
void releaseOverlay(const SurfaceState* s);

// The state of a surface object of this module (null for anything else).
std::shared_ptr<SurfaceState> stateOf(IDirectDrawSurface* s);
HRESULT createSurface(const DDSURFACEDESC& desc, LPDIRECTDRAWSURFACE* out);
HRESULT createVideoPort(const DDVIDEOPORTDESC& desc, LPDIRECTDRAWVIDEOPORT* out);

// The 5-6-5 value of a colour (0x00RRGGBB) widened back to eight bits a component.
std::uint32_t through565(std::uint32_t rgb);

}  // namespace win32::ddraw
