// Text: narrow strings are code page 1252, wide strings UTF-16 (WCHAR). The host's
// own names (files, arguments) are UTF-8; the helpers convert at that boundary.
#pragma once

#include <string>
#include <string_view>

#include "base/types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001
#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_NO_BEST_FIT_CHARS 0x00000400

// Both return the number of units written (or needed, when the output size is 0),
// and count the terminating zero when the input length is -1. CP_ACP, CP_OEMCP and
// 1252 are code page 1252; CP_UTF8 is UTF-8.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar);

int lstrlenA(LPCSTR lpString);
int lstrlenW(LPCWSTR lpString);

namespace win32 {

// Code page 1252 <-> UTF-16; a character 1252 lacks becomes '?'.
std::u16string widen(std::string_view cp1252);
std::string narrow(std::u16string_view utf16);

// Code page 1252 <-> UTF-8 (the host's names); a character 1252 lacks becomes '?'.
std::string cp1252ToUtf8(std::string_view cp1252);
std::string utf8ToCp1252(std::string_view utf8);

// UTF-16 <-> UTF-8; an unpaired surrogate or a malformed sequence becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);
std::u16string utf8ToUtf16(std::string_view utf8);

}  // namespace win32
