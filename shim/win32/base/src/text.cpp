// Code page 1252 by table: 0x80-0x9F hold the typographic characters, everything
// else is Latin-1. The five bytes 1252 leaves undefined map to the C1 controls of
// the same value, as Windows does, so every byte survives a round trip.
#include "base/text.h"

#include <array>
#include <cstring>
#include <unordered_map>

#include "base/errors.h"
#include "base/last_error.h"

namespace {

constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char16_t fromCp1252(unsigned char c)
{
    return c >= 0x80 && c <= 0x9F ? kHigh[c - 0x80] : static_cast<char16_t>(c);
}

// The byte of a UTF-16 unit in 1252, or -1.
int toCp1252(char16_t u)
{
    static const auto* reverse = [] {
        auto* m = new std::unordered_map<char16_t, unsigned char>;
        for (unsigned i = 0; i < kHigh.size(); ++i)
            (*m)[kHigh[i]] = static_cast<unsigned char>(0x80 + i);
        return m;
    }();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    auto it = reverse->find(u);
    return it == reverse->end() ? -1 : it->second;
}

bool isCp1252(UINT cp)
{
    return cp == CP_ACP || cp == CP_OEMCP || cp == 1252;
}

// Decodes one code point of UTF-8 at s[i], advancing i; U+FFFD for a bad sequence.
char32_t decodeUtf8(std::string_view s, size_t& i, bool& bad)
{
    auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80)
        return b;
    int n = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
    if (n < 0 || (b >= 0xF8)) {
        bad = true;
        return 0xFFFD;
    }
    char32_t cp = b & (0x3F >> n);
    for (int k = 0; k < n; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            bad = true;
            return 0xFFFD;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF))
        || (cp >= 0xD800 && cp <= 0xDFFF)) {
        bad = true;
        return 0xFFFD;
    }
    return cp;
}

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// Copies a converted string into the caller's buffer by the Win32 size rules.
template <class Out, class Str>
int deliver(const Str& s, Out* buf, int size)
{
    int n = static_cast<int>(s.size());
    if (size == 0)
        return n;
    if (buf == nullptr || size < n) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buf, s.data(), n * sizeof(Out));
    return n;
}

}  // namespace

namespace win32 {

std::u16string widen(std::string_view cp1252)
{
    std::u16string out;
    out.reserve(cp1252.size());
    for (char c : cp1252)
        out += fromCp1252(static_cast<unsigned char>(c));
    return out;
}

std::string narrow(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        int b = toCp1252(utf16[i]);
        // A surrogate pair is one character: one '?'.
        if (utf16[i] >= 0xD800 && utf16[i] < 0xDC00 && i + 1 < utf16.size()
            && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000)
            ++i;
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::string cp1252ToUtf8(std::string_view cp1252)
{
    std::string out;
    out.reserve(cp1252.size());
    for (char c : cp1252)
        appendUtf8(out, fromCp1252(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    bool bad = false;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = decodeUtf8(utf8, i, bad);
        int b = cp < 0x10000 ? toCp1252(static_cast<char16_t>(cp)) : -1;
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t u = utf16[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00
            && utf16[i + 1] < 0xE000) {
            u = 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            u = 0xFFFD;
        }
        appendUtf8(out, u);
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    bool bad = false;
    for (size_t i = 0; i < utf8.size();)
        appendUtf16(out, decodeUtf8(utf8, i, bad));
    return out;
}

}  // namespace win32

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar)
{
    if (lpMultiByteStr == nullptr || cbMultiByte == 0 || cchWideChar < 0
        || (!isCp1252(CodePage) && CodePage != CP_UTF8)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string_view in(lpMultiByteStr, cbMultiByte < 0 ? std::strlen(lpMultiByteStr) + 1
                                                        : static_cast<size_t>(cbMultiByte));
    std::u16string out;
    if (CodePage == CP_UTF8) {
        bool bad = false;
        for (size_t i = 0; i < in.size();)
            appendUtf16(out, decodeUtf8(in, i, bad));
        if (bad && (dwFlags & MB_ERR_INVALID_CHARS)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    } else {
        out = win32::widen(in);
    }
    return deliver(out, lpWideCharStr, cchWideChar);
}

int WideCharToMultiByte(UINT CodePage, DWORD, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar)
{
    if (lpWideCharStr == nullptr || cchWideChar == 0 || cbMultiByte < 0
        || (!isCp1252(CodePage) && CodePage != CP_UTF8)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t len = 0;
    if (cchWideChar < 0) {
        while (lpWideCharStr[len] != 0)
            ++len;
        ++len;
    } else {
        len = static_cast<size_t>(cchWideChar);
    }
    std::u16string_view in(lpWideCharStr, len);
    std::string out;
    bool usedDefault = false;
    if (CodePage == CP_UTF8) {
        out = win32::utf16ToUtf8(in);
    } else {
        char dflt = lpDefaultChar != nullptr ? *lpDefaultChar : '?';
        for (size_t i = 0; i < in.size(); ++i) {
            int b = toCp1252(in[i]);
            if (in[i] >= 0xD800 && in[i] < 0xDC00 && i + 1 < in.size() && in[i + 1] >= 0xDC00
                && in[i + 1] < 0xE000)
                ++i;
            if (b < 0) {
                usedDefault = true;
                out += dflt;
            } else {
                out += static_cast<char>(b);
            }
        }
    }
    if (lpUsedDefaultChar != nullptr)
        *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
    return deliver(out, lpMultiByteStr, cbMultiByte);
}

int lstrlenA(LPCSTR lpString)
{
    return lpString == nullptr ? 0 : static_cast<int>(std::strlen(lpString));
}

int lstrlenW(LPCWSTR lpString)
{
    int n = 0;
    if (lpString != nullptr)
        while (lpString[n] != 0)
            ++n;
    return n;
}
