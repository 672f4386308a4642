// Bitmaps from resources.
#include "resources/image.h"

#include "base/errors.h"
#include "base/last_error.h"
#include "bitmap_format.h"

HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName)
{
    HRSRC r = FindResourceA(hInstance, lpBitmapName, RT_BITMAP);
    if (!r) return nullptr;
    win32::bitmapformat::Picture p;
    auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(hInstance, r)));
    // Data that cannot be read as a picture gets a different error from a name that is not found.
    if (!win32::bitmapformat::read(data, SizeofResource(hInstance, r), p)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // An opaque red 0xFFFF0000 becomes 0x00FF0000; transparent pixels keep just their colour bits.
    for (std::uint32_t& v : p.pixels) v &= 0x00FFFFFFu;  // the platform's bitmaps have no alpha
    return CreateBitmap(static_cast<int>(p.width), static_cast<int>(p.height), 1, 32, p.pixels.data());
}

HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad)
{
    // Refused before anything is loaded, so there is nothing to release.
    if ((type != IMAGE_BITMAP && type != IMAGE_ICON) || (fuLoad & LR_LOADFROMFILE)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (type == IMAGE_ICON) {
        HICON icon = LoadIconA(hInst, name);
        SIZE size{};
        if (icon && win32::iconSize(icon, size) && ((cx != 0 && cx != size.cx) || (cy != 0 && cy != size.cy))) {
            // For the shared warning sign this leaves the handle alive: asking for it at 16 x 16
            // fails, yet later loads still work. The error is set after the release, so that call
            // cannot replace it.
            DestroyIcon(icon);
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return icon;
    }
    HBITMAP b = LoadBitmapA(hInst, name);
    if (!b) return nullptr;
    BITMAP bm{};
    GetObjectA(b, sizeof bm, &bm);
    // Each side is checked alone: a 4 x 3 bitmap passes for (0, 0) or (4, 0) and fails for (8, 0).
    if ((cx != 0 && cx != bm.bmWidth) || (cy != 0 && cy != bm.bmHeight)) {
        DeleteObject(b);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return b;
}
