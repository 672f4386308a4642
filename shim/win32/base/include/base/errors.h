// Win32 error codes and HRESULTs, defined once in error_codes.def.
#pragma once

#include "base/types.h"

#define WIN32_ERROR(name, value, text) inline constexpr DWORD name = static_cast<DWORD>(value);
#define WIN32_HRESULT(name, value, text) inline constexpr HRESULT name = static_cast<HRESULT>(value);
#include "base/error_codes.def"
#undef WIN32_ERROR
#undef WIN32_HRESULT

inline constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}

inline constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

inline constexpr HRESULT HRESULT_FROM_WIN32(DWORD err)
{
    return err == 0 || static_cast<HRESULT>(err) <= 0
               ? static_cast<HRESULT>(err)
               : static_cast<HRESULT>((err & 0x0000FFFFu) | 0x80070000u);
}

#define HRESULT_CODE(hr) ((hr) & 0xFFFF)

namespace win32 {

// The name ("ERROR_FILE_NOT_FOUND") and message of a code, or null for a code the
// table does not hold. Error codes and HRESULTs are looked up apart, since S_FALSE
// and ERROR_INVALID_FUNCTION share the value 1.
const char* errorName(DWORD code);
const char* errorText(DWORD code);
const char* hresultName(HRESULT hr);
const char* hresultText(HRESULT hr);

}  // namespace win32
