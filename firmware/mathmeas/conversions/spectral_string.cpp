/*
 * Keeps a heap copy of a text together with its length; buffers have one extra char for the NUL,
 * and the destructor frees them.
 */
#include "mathmeas/conversions/spectral_string.h"

#include <cstring>

// buffer is sized from the member length, which is declared, and so initialised, first.
String::String(const char* text) : length(static_cast<int32_t>(std::strlen(text))), buffer(new char[length + 1])
{
    std::memcpy(buffer, text, static_cast<size_t>(length) + 1);
}

String::String(int n) : length(n), buffer(new char[static_cast<size_t>(n) + 1])
{
    buffer[0] = '\0';
}

String::~String() { delete[] buffer; }

void String::store(const char* text)
{
    // Copied before the old buffer goes: text may be the held text itself.
    const size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    delete[] buffer;
    buffer = copy;
    length = static_cast<int32_t>(n);
}

bool String::equals(const char* text) const
{
    return std::strcmp(buffer != nullptr ? buffer : "", text) == 0;
}
