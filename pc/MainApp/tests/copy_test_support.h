// What the copy and export tests share: the settings keys, a value written or read
// back, and the clipboard's bitmap read as a DIB.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/global_memory.h"
#include "registry/registry.h"
#include "user/clipboard.h"

namespace copytest {

inline constexpr char kCopyKey[] = "Software\\Morvantel\\MvlScope\\Edit";
inline constexpr char kExportKey[] = "Software\\Morvantel\\MvlScope\\File";

inline void setValue(const char* key, const char* name, const char* value)
{
    HKEY k = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                     static_cast<DWORD>(std::strlen(value) + 1));
    ::RegCloseKey(k);
}

// "<no key>" or "<missing>" when there is nothing to read.
inline std::string stringValue(const char* key, const char* name, DWORD* typeOut = nullptr)
{
    HKEY k = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return "<no key>";
    char buffer[256] = {};
    DWORD size = sizeof buffer - 1, type = 0;
    const LONG r = ::RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    ::RegCloseKey(k);
    if (typeOut) *typeOut = type;
    return r == ERROR_SUCCESS ? std::string(buffer) : "<missing>";
}

// The clipboard's bitmap as a 24-bit DIB: its size and the pixel at (x, y) from the top.
struct ClipImage {
    bool present = false;
    int width = 0, height = 0;
    std::vector<uint8_t> dib;
    COLORREF Pixel(int x, int y) const
    {
        const int stride = (width * 3 + 3) & ~3;
        const size_t row = static_cast<size_t>(height - 1 - y);
        const uint8_t* p = dib.data() + sizeof(BITMAPINFOHEADER) + row * stride + static_cast<size_t>(x) * 3;
        return RGB(p[2], p[1], p[0]);
    }
};

// With empty set, the clipboard is emptied after the read.
inline ClipImage clipboardImage(bool empty = false)
{
    ClipImage out;
    if (!::OpenClipboard(nullptr)) return out;
    if (HANDLE h = ::GetClipboardData(CF_DIB)) {
        const auto* b = static_cast<const uint8_t*>(::GlobalLock(h));
        BITMAPINFOHEADER info;
        std::memcpy(&info, b, sizeof info);
        out.present = true;
        out.width = info.biWidth;
        out.height = std::abs(info.biHeight);
        out.dib.assign(b, b + ::GlobalSize(h));
        ::GlobalUnlock(h);
    }
    if (empty) ::EmptyClipboard();
    ::CloseClipboard();
    return out;
}

}  // namespace copytest
