// GUID text forms: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include "com/guid.h"

#include <cstdio>

#include "base/errors.h"
#include "base/text.h"

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads n hex digits at text[pos].
bool readHex(std::string_view text, size_t pos, int n, unsigned long long& out)
{
    out = 0;
    for (int i = 0; i < n; ++i) {
        int d = hexDigit(text[pos + i]);
        if (d < 0) return false;
        out = out << 4 | static_cast<unsigned>(d);
    }
    return true;
}

HRESULT fromWide(LPCOLESTR text, GUID* out)
{
    if (!out) return E_INVALIDARG;
    *out = GUID_NULL;
    if (!text) return CO_E_CLASSSTRING;
    std::u16string_view w(text);
    std::string narrow;
    for (char16_t c : w) {
        if (c > 0x7F) return CO_E_CLASSSTRING;
        narrow.push_back(static_cast<char>(c));
    }
    return win32::parseGuid(narrow, *out) ? S_OK : CO_E_CLASSSTRING;
}

}  // namespace

namespace win32 {

bool parseGuid(std::string_view t, GUID& out)
{
    if (t.size() != 38 || t[0] != '{' || t[37] != '}' || t[9] != '-' || t[14] != '-' || t[19] != '-'
        || t[24] != '-')
        return false;
    unsigned long long v;
    GUID g{};
    if (!readHex(t, 1, 8, v)) return false;
    g.Data1 = static_cast<DWORD>(v);
    if (!readHex(t, 10, 4, v)) return false;
    g.Data2 = static_cast<WORD>(v);
    if (!readHex(t, 15, 4, v)) return false;
    g.Data3 = static_cast<WORD>(v);
    static constexpr size_t kPos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!readHex(t, kPos[i], 2, v)) return false;
        g.Data4[i] = static_cast<BYTE>(v);
    }
    out = g;
    return true;
}

std::string guidText(REFGUID g)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

}  // namespace win32

HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid)
{
    return fromWide(lpsz, pclsid);
}

HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid)
{
    return fromWide(lpsz, lpiid);
}

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax)
{
    if (!lpsz || cchMax < 39) return 0;
    std::string text = win32::guidText(rguid);
    for (size_t i = 0; i < text.size(); ++i) lpsz[i] = static_cast<OLECHAR>(text[i]);
    lpsz[38] = 0;
    return 39;
}
