// The graphics chip's register writes: journaled, never carried out.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/journal.h"
#include "ddraw/chip.h"

namespace {

constexpr int kChipEscape = 0x494F;

std::string hex(unsigned v, int digits)
{
    char b[16];
    std::snprintf(b, sizeof b, "0x%0*X", digits, v);
    return b;
}

}  // namespace

int ExtEscape(HDC, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData)
{
    if (iEscape != kChipEscape)
        return 0;
    // Twelve bytes are the three 32-bit words the journal line needs; a shorter record answers -1
    // and is not journaled.
    if (cjInput < 12 || lpInData == nullptr || cjOutput < 0 || (cjOutput > 0 && lpOutData == nullptr))
        return -1;
    // The record's first words: the operation, (register << 16) | port, the value.
    std::uint32_t w[3];
    // Copied rather than cast, since a char pointer promises no alignment for 32-bit words.
    std::memcpy(w, lpInData, sizeof w);
    win32::journal("ExtEscape", "escape=" + hex(kChipEscape, 4) + " words=" + hex(w[0], 8) + " " + hex(w[1], 8) + " "
                                    + hex(w[2], 8));
    // The smaller size bounds the copy: 12 bytes in and room for 4 copies 4.
    if (cjOutput > 0)
        std::memcpy(lpOutData, lpInData, static_cast<size_t>(std::min(cjInput, cjOutput)));
    return 1;
}

int _outp(unsigned short port, int databyte)
{
    // Only the low byte counts: 0x1FF is journaled as 0xFF and returned as 255.
    win32::journal("_outp", "port=" + hex(port, 3) + " value=" + hex(static_cast<unsigned>(databyte) & 0xFF, 2));
    return databyte & 0xFF;
}
