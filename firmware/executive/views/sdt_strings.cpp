/*
 * Converts plain C strings to marker-prefixed state-machine strings and back, each call returning
 * a new xAlloc cell.
 */
#include "executive/views/sdt_views.h"

#include <cstring>

SdtCharString CStar2CString(const char* s)
{
    const size_t length = s ? std::strlen(s) : 0;
    // Room for the marker in front and the zero behind: "ab" takes 4 bytes, T, a, b and 0.
    auto* out = static_cast<char*>(xAlloc(length + 2));
    out[0] = SDT_STRING_TEMPORARY;
    if (length) std::memcpy(out + 1, s, length);
    out[length + 1] = '\0';
    return out;
}

char* CString2CStar(SdtCharString s)
{
    // A string without even its marker reads as empty.
    const size_t length = s && s[0] ? std::strlen(s + 1) : 0;
    auto* out = static_cast<char*>(xAlloc(length + 1));
    if (length) std::memcpy(out, s + 1, length);
    out[length] = '\0';
    // Released after the copy, which reads from it.
    if (s && s[0] == SDT_STRING_TEMPORARY) {
        void* temporary = s;
        xFree(&temporary);
    }
    return out;
}
