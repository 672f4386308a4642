// Icons: a picture and its mask, kept in a table behind the handle.
#include <map>
#include <memory>
#include <mutex>

#include "base/errors.h"
#include "base/last_error.h"
#include "bitmap_format.h"
#include "resources/image.h"

namespace {

struct Icon {
    win32::bitmapformat::Picture picture;  // alpha 0: transparent
};

std::mutex iconsLock;
std::map<HICON, std::shared_ptr<Icon>> icons;
std::uintptr_t nextIcon = 0x10000;

std::shared_ptr<Icon> find(HICON h)
{
    std::lock_guard lock(iconsLock);
    auto it = icons.find(h);
    return it == icons.end() ? nullptr : it->second;
}

}  // namespace

HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
    HRSRC r = FindResourceA(hInstance, lpIconName, RT_GROUP_ICON);
    if (!r) return nullptr;
    auto icon = std::make_shared<Icon>();
    auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(hInstance, r)));
    if (!win32::bitmapformat::read(data, SizeofResource(hInstance, r), icon->picture)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard lock(iconsLock);
    auto h = reinterpret_cast<HICON>(nextIcon++);
    icons[h] = icon;
    return h;
}

BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon)
{
    auto icon = find(hIcon);
    if (!icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const auto& p = icon->picture;
    for (std::uint32_t y = 0; y < p.height; ++y)
        for (std::uint32_t x = 0; x < p.width; ++x) {
            std::uint32_t v = p.pixels[static_cast<size_t>(y) * p.width + x];
            if ((v >> 24) >= 128)
                SetPixel(hDC, X + static_cast<int>(x), Y + static_cast<int>(y),
                         RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
        }
    return TRUE;
}

BOOL DestroyIcon(HICON hIcon)
{
    std::lock_guard lock(iconsLock);
    if (icons.erase(hIcon) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

bool win32::iconSize(HICON hIcon, SIZE& size)
{
    auto icon = find(hIcon);
    if (!icon) return false;
    size.cx = static_cast<LONG>(icon->picture.width);
    size.cy = static_cast<LONG>(icon->picture.height);
    return true;
}
