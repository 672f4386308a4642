// BSTR: [4 bytes unused][4-byte byte count][characters][zero unit]; the pointer
// is to the characters, 8-byte aligned.
#include "com/oleauto.h"

#include <cstdlib>
#include <cstring>

#include "base/text.h"

namespace {

constexpr size_t kHeader = 8;

BSTR allocBytes(const void* data, size_t bytes)
{
    if (bytes > 0x7FFFFFF0u) return nullptr;
    auto* block = static_cast<char*>(std::malloc(kHeader + bytes + sizeof(OLECHAR) + 1));
    if (!block) return nullptr;
    DWORD count = static_cast<DWORD>(bytes);
    std::memcpy(block + 4, &count, 4);
    char* chars = block + kHeader;
    if (data)
        std::memcpy(chars, data, bytes);
    else
        std::memset(chars, 0, bytes);
    // A zero unit after the bytes, even for an odd byte count.
    std::memset(chars + bytes, 0, sizeof(OLECHAR) + 1);
    return reinterpret_cast<BSTR>(chars);
}

}  // namespace

BSTR SysAllocString(const OLECHAR* psz)
{
    if (!psz) return nullptr;
    return SysAllocStringLen(psz, static_cast<UINT>(std::char_traits<char16_t>::length(psz)));
}

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui)
{
    return allocBytes(strIn, static_cast<size_t>(ui) * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(LPCSTR psz, UINT len)
{
    return allocBytes(psz, len);
}

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz)
{
    if (!pbstr) return FALSE;
    BSTR fresh = psz ? SysAllocString(psz) : nullptr;
    if (psz && !fresh) return FALSE;
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len)
{
    if (!pbstr) return FALSE;
    BSTR fresh = SysAllocStringLen(psz, len);
    if (!fresh) return FALSE;
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

void SysFreeString(BSTR bstrString)
{
    if (bstrString) std::free(reinterpret_cast<char*>(bstrString) - kHeader);
}

UINT SysStringByteLen(BSTR bstr)
{
    if (!bstr) return 0;
    DWORD count;
    std::memcpy(&count, reinterpret_cast<char*>(bstr) - 4, 4);
    return count;
}

UINT SysStringLen(BSTR pbstr)
{
    return SysStringByteLen(pbstr) / sizeof(OLECHAR);
}

namespace win32 {

BSTR bstrFromAnsi(std::string_view cp1252)
{
    std::u16string wide = widen(cp1252);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string ansiFromBstr(BSTR bstr)
{
    return narrow(bstrView(bstr));
}

std::u16string_view bstrView(BSTR bstr)
{
    return bstr ? std::u16string_view(bstr, SysStringLen(bstr)) : std::u16string_view();
}

}  // namespace win32
