#include "platform/str_utils.h"

#include <cstdlib>
#include <cstring>

#include "platform/sys_assert.h"

char* strClone(const char* text)
{
    size_t len = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(len));
    SYS_ASSERT(NULL != copy);
    std::memcpy(copy, text, len);
    return copy;
}

namespace instfw {

int strnlen(const char* text, int most)
{
    if (text == nullptr || most <= 0)
        return 0;
    int n = 0;
    while (n < most && text[n] != '\0')
        ++n;
    return n;
}

static unsigned char foldUpper(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

int strncasecmp(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; ++i) {
        unsigned char ca = foldUpper(static_cast<unsigned char>(a[i]));
        unsigned char cb = foldUpper(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return static_cast<int>(ca) - static_cast<int>(cb);
        if (ca == '\0')
            return 0;
    }
    return 0;
}

}  // namespace instfw
