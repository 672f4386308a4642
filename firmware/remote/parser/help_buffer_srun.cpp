#include "remote/parser/help_buffer_srun.h"

#include <cstdio>
#include <cstring>

#include "platform/sys_assert.h"

void HelpBufferSrun::reset()
{
    pos = 0;
    data[0] = '\0';
    overflowed = FalseSrun;
}

void HelpBufferSrun::selfCheck() const
{
    SYS_ASSERT(pos >= 0 && pos < MAX_HELP_BUFFER_SIZE_SRUN);
    SYS_ASSERT(data[pos] == '\0');
}

BoolSrun HelpBufferSrun::checkLimit(int n) const
{
    return pos + n <= MAX_HELP_BUFFER_SIZE_SRUN - 1 ? TrueSrun : FalseSrun;
}

void HelpBufferSrun::append(const char* text, int length)
{
    selfCheck();
    if (overflowed == TrueSrun)
        return;
    if (checkLimit(length) == TrueSrun) {
        std::memcpy(data + pos, text, static_cast<size_t>(length));
        pos += length;
        data[pos] = '\0';
        selfCheck();
    } else {
        overflowed = TrueSrun;
    }
}

HelpBufferSrun& HelpBufferSrun::operator<<(char c)
{
    append(&c, 1);
    return *this;
}

HelpBufferSrun& HelpBufferSrun::operator<<(const char* text)
{
    SYS_ASSERT(text != nullptr);
    // Anything longer than the whole buffer cannot fit; the bound keeps the count small.
    append(text, static_cast<int>(strnlen(text, MAX_HELP_BUFFER_SIZE_SRUN)));
    return *this;
}

HelpBufferSrun& HelpBufferSrun::operator<<(unsigned int number)
{
    // Unsigned: a number above the signed range must not read as a negative one.
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%u", number);
    append(text, n);
    return *this;
}
