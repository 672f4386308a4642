// Primary and overlay surfaces, and the compositor that shows a shown overlay on
// the display wherever the screen holds the key.
#include <algorithm>
#include <vector>

#include "ddraw_internal.h"
#include "user/display_sink.h"
#include "user/geometry.h"

namespace win32::ddraw {

namespace {

std::atomic<int> live{0};
// Weak pointers, so loseSurfaces() can reach the living surfaces without the list keeping a
// released one alive.
std::vector<std::weak_ptr<SurfaceState>> allSurfaces;  // under stateMutex
std::weak_ptr<SurfaceState> theOverlay;                 // under stateMutex

// Refuses empty and inverted rectangles as well as those past the edges. merge() divides by the
// width and height of dst, so this check is what keeps those divisors above zero.
bool validRect(const RECT& r, int w, int h)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= w && r.bottom <= h;
}

class SurfaceObject : public ComObject<IDirectDrawSurface> {
public:
    explicit SurfaceObject(std::shared_ptr<SurfaceState> s) : state_(std::move(s)) {}
    ~SurfaceObject() override
    {
        if (dc_ != nullptr)
            DeleteDC(dc_);
        bool wasShown = false;
        {
            // The overlay is hidden under the lock first, then its claim is dropped, then the
            // display is told. stateMutex is not recursive and both releaseOverlay() and
            // Compositor::merge() take it, so neither may be reached with it held.
            std::lock_guard lock(stateMutex());
            wasShown = state_->shown;
            state_->shown = false;
            state_->onto.reset();
        }
        // A merge may still hold a reference to this state, so the claim is dropped here rather
        // than left to lapse with the last reference.
        if (!state_->primary)
            releaseOverlay(state_.get());
        if (wasShown)
            screenOverlayChanged();
    }

    const std::shared_ptr<SurfaceState>& state() const { return state_; }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDirectDrawSurface) {
            *ppv = static_cast<IDirectDrawSurface*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT GetDC(HDC* lphDC) override
    {
        if (lphDC == nullptr)
            return DDERR_INVALIDPARAMS;
        *lphDC = nullptr;
        if (state_->lost)
            return DDERR_SURFACELOST;
        if (state_->primary)
            return DDERR_UNSUPPORTED;  // the screen is drawn through the window layer
        std::lock_guard lock(dcMutex_);
        if (dc_ != nullptr)
            return DDERR_DCALREADYCREATED;
        dc_ = gdi::createSurfaceDC(state_->pixels, POINT{0, 0}, {RECT{0, 0, state_->width, state_->height}});
        if (dc_ == nullptr)
            return DDERR_OUTOFMEMORY;
        *lphDC = dc_;
        return DD_OK;
    }

    HRESULT ReleaseDC(HDC hDC) override
    {
        std::lock_guard lock(dcMutex_);
        // dc_ is null while no DC is out, so a null handle would match it without its own test.
        if (hDC == nullptr || hDC != dc_)
            return DDERR_INVALIDPARAMS;
        DeleteDC(dc_);
        dc_ = nullptr;
        return DD_OK;
    }

    HRESULT IsLost() override { return state_->lost ? DDERR_SURFACELOST : DD_OK; }

    HRESULT SetColorKey(DWORD dwFlags, LPDDCOLORKEY key) override
    {
        if (dwFlags != DDCKEY_DESTOVERLAY)
            return DDERR_UNSUPPORTED;
        if (!state_->primary)
            return DDERR_INVALIDCAPS;
        if (state_->lost)
            return DDERR_SURFACELOST;
        {
            std::lock_guard lock(stateMutex());
            // A null key removes the colour key. An overlay shown with DDOVER_KEYDEST then
            // disappears from the display, since merge() gives up when the key is gone, and
            // returns once a key is set again.
            state_->hasKey = key != nullptr;
            if (key != nullptr)
                state_->key = *key;
        }
        screenOverlayChanged();
        return DD_OK;
    }

    HRESULT UpdateOverlay(LPRECT lpSrcRect, LPDIRECTDRAWSURFACE dest, LPRECT lpDestRect, DWORD dwFlags,
                          void*) override
    {
        if (state_->primary)
            return DDERR_INVALIDCAPS;
        // SHOW and HIDE exclude each other. With neither, the call moves the overlay or changes
        // its keying and leaves its visibility as it was.
        if ((dwFlags & ~(DDOVER_SHOW | DDOVER_HIDE | DDOVER_KEYDEST)) != 0
            || (dwFlags & (DDOVER_SHOW | DDOVER_HIDE)) == (DDOVER_SHOW | DDOVER_HIDE))
            return DDERR_INVALIDPARAMS;
        auto onto = stateOf(dest);
        if (!onto || !onto->primary)
            return DDERR_INVALIDPARAMS;
        if (state_->lost || onto->lost)
            return DDERR_SURFACELOST;
        {
            std::lock_guard lock(stateMutex());
            if (dwFlags & DDOVER_HIDE) {
                state_->shown = false;
            } else {
                RECT src = lpSrcRect ? *lpSrcRect : RECT{0, 0, state_->width, state_->height};
                RECT dst = lpDestRect ? *lpDestRect : RECT{0, 0, onto->width, onto->height};
                // Both rectangles and the key are checked before anything is stored, so a refused
                // call leaves the old placement working.
                if (!validRect(src, state_->width, state_->height) || !validRect(dst, onto->width, onto->height))
                    return DDERR_INVALIDRECT;
                if ((dwFlags & DDOVER_KEYDEST) && !onto->hasKey)
                    return DDERR_NOCOLORKEY;
                state_->src = src;
                state_->dst = dst;
                state_->keyed = (dwFlags & DDOVER_KEYDEST) != 0;
                state_->onto = onto;
                if (dwFlags & DDOVER_SHOW)
                    state_->shown = true;
            }
        }
        screenOverlayChanged();
        return DD_OK;
    }

private:
    std::shared_ptr<SurfaceState> state_;
    std::mutex dcMutex_;
    HDC dc_ = nullptr;
};

// Merges the shown overlay into what the display shows.
class Compositor : public ScreenOverlay {
public:
    void merge(gdi::Surface& px, POINT origin) override
    {
        std::shared_ptr<SurfaceState> ov;
        RECT src;
        RECT dst;
        bool keyed;
        DDCOLORKEY key{};
        {
            // Takes a snapshot under stateMutex, and ov keeps the pixels alive, so the slow loop
            // below runs without blocking the calls that change the overlay.
            std::lock_guard lock(stateMutex());
            ov = theOverlay.lock();
            if (!ov || !ov->shown || ov->lost || !ov->onto || ov->onto->lost)
                return;
            src = ov->src;
            dst = ov->dst;
            keyed = ov->keyed;
            if (keyed) {
                if (!ov->onto->hasKey)
                    return;
                key = ov->onto->key;
            }
        }
        int bits = gdi::screenBits();
        // px is the piece of the screen whose top left corner lies at origin, and the loops cover
        // its overlap with dst. With origin.x 100, px 200 wide and dst from 0 to 524, x runs from
        // 100 to 299. Without overlap nothing is drawn.
        int x0 = std::max<int>(dst.left, origin.x);
        int x1 = std::min<int>(dst.right, origin.x + px.width);
        int y0 = std::max<int>(dst.top, origin.y);
        int y1 = std::min<int>(dst.bottom, origin.y + px.height);
        long sw = src.right - src.left;
        long shh = src.bottom - src.top;
        long dw = dst.right - dst.left;
        long dh = dst.bottom - dst.top;
        gdi::Surface& o = *ov->pixels;
        // The video port writes the picture under the same lock, so a half-written field is not
        // merged.
        std::lock_guard lock(o.lock);
        for (int y = y0; y < y1; ++y) {
            // Nearest row, rounded down: with src 203 rows high and dst 406, the last screen row
            // 405 reads 405 * 203 / 406 = 202, the last source row, so sy stays below src.bottom.
            int sy = static_cast<int>(src.top + (y - dst.top) * shh / dh);
            std::uint32_t* row = px.row(y - origin.y);
            const std::uint32_t* from = o.row(sy);
            for (int x = x0; x < x1; ++x) {
                std::uint32_t& p = row[x - origin.x];
                if (keyed) {
                    // The key is in the screen's own format, so the pixel is converted before the
                    // compare. Both ends of the range belong to the key; a pixel outside it keeps
                    // what was drawn there.
                    DWORD v = screenValue(p, bits);
                    if (v < key.dwColorSpaceLowValue || v > key.dwColorSpaceHighValue)
                        continue;
                }
                p = from[src.left + (x - dst.left) * sw / dw];
            }
        }
    }
};

struct Install {
    Install()
    {
        static Compositor c;
        setScreenOverlay(&c);
    }
};
Install install;

}  // namespace

void objectMade()
{
    ++live;
}

void objectGone()
{
    --live;
}

int liveObjects()
{
    return live.load();
}

std::mutex& stateMutex()
{
    static std::mutex m;
    return m;
}

void registerSurface(const std::shared_ptr<SurfaceState>& s)
{
    std::lock_guard lock(stateMutex());
    std::erase_if(allSurfaces, [](const std::weak_ptr<SurfaceState>& w) { return w.expired(); });
    allSurfaces.push_back(s);
}

bool claimOverlay(const std::shared_ptr<SurfaceState>& s)
{
    std::lock_guard lock(stateMutex());
    // Test and claim happen under one lock, so two threads cannot both get the overlay.
    if (!theOverlay.expired())
        return false;
    theOverlay = s;
    return true;
}

void releaseOverlay(const SurfaceState* s)
{
    std::lock_guard lock(stateMutex());
    if (theOverlay.lock().get() == s)
        theOverlay.reset();
}

std::shared_ptr<SurfaceState> stateOf(IDirectDrawSurface* s)
{
    // Gives null for a null pointer and for a surface of another implementation; callers take that
    // as an invalid parameter.
    auto* o = dynamic_cast<SurfaceObject*>(s);
    return o != nullptr ? o->state() : nullptr;
}

void loseSurfaces()
{
    {
        std::lock_guard lock(stateMutex());
        for (auto& w : allSurfaces)
            if (auto s = w.lock())
                s->lost = true;
    }
    screenOverlayChanged();
}

DWORD screenValue(std::uint32_t pixel, int bits)
{
    std::uint32_t r = (pixel >> 16) & 0xFF;
    std::uint32_t g = (pixel >> 8) & 0xFF;
    std::uint32_t b = pixel & 0xFF;
    // 5-6-5 for a 16-bit screen: 0x101010 becomes 2 << 11 | 4 << 5 | 2 = 0x1082. At other depths
    // the value is the plain 24-bit colour.
    if (bits == 16)
        return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    return pixel & 0xFFFFFF;
}

std::uint32_t through565(std::uint32_t rgb)
{
    // Keeps the bits a 5-6-5 pixel can hold and widens them again by repeating the top bits below,
    // so full white stays full. 0xFF8040 gives 31, 32 and 8, which come back as 0xFF8242.
    std::uint32_t r = (rgb >> 19) & 0x1F;
    std::uint32_t g = (rgb >> 10) & 0x3F;
    std::uint32_t b = (rgb >> 3) & 0x1F;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

HRESULT createSurface(const DDSURFACEDESC& d, LPDIRECTDRAWSURFACE* out)
{
    const DWORD caps = d.ddsCaps.dwCaps;
    if ((d.dwFlags & DDSD_CAPS) == 0)
        return DDERR_INVALIDPARAMS;
    // Comparing the two tests for equality refuses both caps together and neither;
    // DDSCAPS_VIDEOPORT may come with either.
    if ((caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_OVERLAY | DDSCAPS_VIDEOPORT)) != 0
        || ((caps & DDSCAPS_PRIMARYSURFACE) != 0) == ((caps & DDSCAPS_OVERLAY) != 0))
        return DDERR_INVALIDCAPS;  // only the screen and overlays are built
    auto s = std::make_shared<SurfaceState>();
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        if (d.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT))
            return DDERR_INVALIDPARAMS;  // the screen has its own size and format
        s->primary = true;
        s->width = GetSystemMetrics(SM_CXSCREEN);
        s->height = GetSystemMetrics(SM_CYSCREEN);
    } else {
        const DWORD need = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        if ((d.dwFlags & need) != need || d.dwWidth == 0 || d.dwHeight == 0 || d.dwWidth > 2048
            || d.dwHeight > 2048)
            return DDERR_INVALIDPARAMS;
        const DDPIXELFORMAT& f = d.ddpfPixelFormat;
        if (f.dwSize != sizeof(DDPIXELFORMAT) || f.dwFlags != DDPF_RGB || f.dwRGBBitCount != 16
            || f.dwRBitMask != 0xF800 || f.dwGBitMask != 0x07E0 || f.dwBBitMask != 0x001F || f.dwRGBAlphaBitMask != 0)
            return DDERR_INVALIDPIXELFORMAT;
        s->width = static_cast<int>(d.dwWidth);
        s->height = static_cast<int>(d.dwHeight);
        // Only overlays get a pixel buffer here, so code that uses pixels has to rule out the
        // primary first, as GetDC() and SetTargetSurface() do.
        s->pixels = std::make_shared<gdi::Surface>(s->width, s->height);
        s->pixels->bits = 16;
        // The claim comes last, when the request is known to be valid. If it fails, s is dropped
        // without having been registered and the existing overlay is untouched.
        if (!claimOverlay(s))
            return DDERR_CURRENTLYNOTAVAIL;  // one overlay
    }
    registerSurface(s);
    *out = new SurfaceObject(s);
    return DD_OK;
}

}  // namespace win32::ddraw
