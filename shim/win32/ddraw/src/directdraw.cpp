// The DirectDraw object: IDirectDraw, IDirectDraw2 and the video-port container
// are one object with one reference count.
#include <chrono>
#include <cstdio>
#include <thread>

#include "base/settings.h"
#include "ddraw_internal.h"
#include "user/window.h"

namespace win32::ddraw {

namespace {

// The display's refresh: a vertical blank begins every 1/60 s.
constexpr std::chrono::microseconds kRefresh{16666};

// Only "0" turns DirectDraw off. Any other value but "1" is reported on stderr once per process
// and then treated as "1".
bool ddrawAvailable()
{
    std::string v = setting("MVL_DDRAW", "1");
    if (v == "0")
        return false;
    if (v != "1") {
        static bool logged = false;
        if (!logged)
            std::fprintf(stderr, "win32 ddraw: MVL_DDRAW=%s is neither 0 nor 1; 1 is kept\n", v.c_str());
        logged = true;
    }
    return true;
}

const DDVIDEOPORTCONNECT* connections(DWORD& count)
{
    // Static, so the pointer handed out stays valid after the return. Both the port's description
    // and the check in CreateVideoPort read this table, so a connection added here is offered and
    // accepted alike.
    static const DDVIDEOPORTCONNECT all[] = {
        {sizeof(DDVIDEOPORTCONNECT), 8, DDVPTYPE_E_HREFH_VREFH, 0, 0},
        {sizeof(DDVIDEOPORTCONNECT), 16, DDVPTYPE_E_HREFH_VREFH, 0, 0},
        {sizeof(DDVIDEOPORTCONNECT), 8, DDVPTYPE_E_HREFL_VREFL, 0, 0},
        {sizeof(DDVIDEOPORTCONNECT), 16, DDVPTYPE_E_HREFL_VREFL, 0, 0},
        {sizeof(DDVIDEOPORTCONNECT), 8, DDVPTYPE_CCIR656, 0, 0},
        {sizeof(DDVIDEOPORTCONNECT), 16, DDVPTYPE_CCIR656, 0, 0},
        {sizeof(DDVIDEOPORTCONNECT), 8, DDVPTYPE_BROOKTREE, 0, 0},
        {sizeof(DDVIDEOPORTCONNECT), 16, DDVPTYPE_BROOKTREE, 0, 0},
    };
    count = sizeof all / sizeof all[0];
    return all;
}

class DirectDraw : public ComObject<IDirectDraw, IDirectDraw2, IDDVideoPortContainer> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        // Each base has its own address within the object, so the casts matter. IUnknown is
        // reached through IDirectDraw every time, which gives callers one pointer to compare for
        // identity.
        if (riid == IID_IUnknown || riid == IID_IDirectDraw)
            *ppv = static_cast<IDirectDraw*>(this);
        else if (riid == IID_IDirectDraw2)
            *ppv = static_cast<IDirectDraw2*>(this);
        else if (riid == IID_IDDVideoPortContainer)
            *ppv = static_cast<IDDVideoPortContainer*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* out, IUnknown* outer) override
    {
        if (out == nullptr)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC))
            return DDERR_INVALIDPARAMS;
        // A surface needs an earlier successful SetCooperativeLevel on this same object; the video
        // port below asks for no such step.
        if (!cooperating_)
            return DDERR_NOCOOPERATIVELEVELSET;
        return createSurface(*desc, out);
    }

    HRESULT SetCooperativeLevel(HWND hWnd, DWORD dwFlags) override
    {
        // The window is only checked for existence and not kept; null passes.
        if (dwFlags != DDSCL_NORMAL || (hWnd != nullptr && !IsWindow(hWnd)))
            return DDERR_INVALIDPARAMS;
        cooperating_ = true;
        return DD_OK;
    }

    HRESULT WaitForVerticalBlank(DWORD dwFlags, HANDLE hEvent) override
    {
        if (dwFlags != DDWAITVB_BLOCKBEGIN || hEvent != nullptr)
            return DDERR_UNSUPPORTED;
        auto since = std::chrono::steady_clock::now().time_since_epoch();
        // Blanks lie on multiples of 16666 µs of the steady clock, so callers in different threads
        // wake for the same one. At 50000 µs, 50000 / 16666 = 3, the next blank is 4 * 16666 =
        // 66664, and the sleep is 16664 µs. Exactly on a blank, the + 1 waits for the following
        // one.
        std::this_thread::sleep_for((since / kRefresh + 1) * kRefresh - since);
        return DD_OK;
    }

    HRESULT CreateVideoPort(DWORD dwFlags, LPDDVIDEOPORTDESC desc, LPDIRECTDRAWVIDEOPORT* out,
                            IUnknown* outer) override
    {
        if (out == nullptr)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        if (dwFlags != 0 || desc == nullptr || desc->dwSize != sizeof(DDVIDEOPORTDESC))
            return DDERR_INVALIDPARAMS;
        DWORD n = 0;
        const DDVIDEOPORTCONNECT* all = connections(n);
        bool known = false;
        // Width and type must match in the same entry; the connection's other members are not
        // compared.
        for (DWORD i = 0; i < n; ++i)
            known = known
                    || (all[i].dwPortWidth == desc->VideoPortType.dwPortWidth
                        && all[i].guidTypeID == desc->VideoPortType.guidTypeID);
        if (!known)
            return DDERR_INVALIDPARAMS;
        return createVideoPort(*desc, out);
    }

    HRESULT GetVideoPortConnectInfo(DWORD dwPortId, LPDWORD lpNumEntries, LPDDVIDEOPORTCONNECT info) override
    {
        if (dwPortId != 0 || lpNumEntries == nullptr)
            return DDERR_INVALIDPARAMS;
        DWORD n = 0;
        const DDVIDEOPORTCONNECT* all = connections(n);
        if (info == nullptr) {
            *lpNumEntries = n;
            return DD_OK;
        }
        // On entry the count is the room in the caller's array, on return the number of entries
        // filled. Room for 3 of the 8 gives 3 and DDERR_MOREDATA; room for 8 or more gives 8 and
        // DD_OK.
        DWORD room = *lpNumEntries;
        for (DWORD i = 0; i < n && i < room; ++i)
            info[i] = all[i];
        *lpNumEntries = std::min(room, n);
        return room < n ? DDERR_MOREDATA : DD_OK;
    }

private:
    // Set by SetCooperativeLevel and not cleared again while the object lives.
    bool cooperating_ = false;
};

}  // namespace

}  // namespace win32::ddraw

using namespace win32::ddraw;

// The new object starts with a count of 1, which becomes the caller's reference, so no AddRef is
// made here. The result pointer is nulled before the other checks, so those failures leave null in
// it.
HRESULT DirectDrawCreate(GUID* lpGUID, LPDIRECTDRAW* lplpDD, IUnknown* pUnkOuter)
{
    if (lplpDD == nullptr)
        return DDERR_INVALIDPARAMS;
    *lplpDD = nullptr;
    if (pUnkOuter != nullptr)
        return CLASS_E_NOAGGREGATION;
    if (lpGUID != nullptr)
        return DDERR_INVALIDDIRECTDRAWGUID;  // only the primary display driver
    if (!ddrawAvailable())
        return DDERR_NODIRECTDRAWHW;
    *lplpDD = static_cast<IDirectDraw*>(new DirectDraw);
    return DD_OK;
}
