/*
 * Feeds the pseudo driver from a block of memory, one byte per call, and reports its end as -1.
 */
#include "remote/parser/buffer_driver_srun.h"

#include <cstring>

#include "platform/sys_assert.h"

BufferDriverSrun::BufferDriverSrun(DriverSrun* primary, const char* buffer, int32_t length,
                                   TranslationModeSrun mode, BoolSrun eofOnFlush)
    : PseudoDriverSrun(primary, nullptr, mode, eofOnFlush), buffer(buffer), length(length)
{
    SYS_ASSERT(buffer != nullptr);
    if (length < 0)
        this->length = static_cast<int32_t>(std::strlen(buffer));
}

int BufferDriverSrun::nextRawChar()
{
    if (position >= length)
        return -1;
    // The cast keeps bytes above 127 positive, so 0xFF arrives as 255 and is not mistaken for the
    // end.
    return static_cast<unsigned char>(buffer[position++]);
}
