/*
 * Moves a read position through a text that stays the caller's. Each init sets start, position and
 * length together, and reading, stepping back and copying check themselves against these three.
 */
#include "remote/parser/buffer_stream_srun.h"

#include <cstring>

#include "platform/sys_assert.h"

namespace {

void copyBounded(char* dst, int len, const char* from, long available)
{
    SYS_ASSERT(dst != nullptr && len > 0);
    // One place is kept for the zero: with len 4 and 10 characters available, 3 are copied and
    // dst[3] ends them.
    const long n = available < len - 1 ? available : len - 1;
    std::memcpy(dst, from, static_cast<size_t>(n));
    dst[n] = '\0';
}

}  // namespace

BufferStreamSrun::BufferStreamSrun(const char* text, int length)
{
    init(text, length);
}

BufferStreamSrun::BufferStreamSrun(const char* text)
{
    init(text);
}

BufferStreamSrun::BufferStreamSrun(BufferStreamSrun& other)
{
    init(other);
}

void BufferStreamSrun::init(const char* text, int length)
{
    SYS_ASSERT(text != nullptr && length >= 0);
    buffer = text;
    currentPointer = text;
    bufSize = length;
}

void BufferStreamSrun::init(const char* text)
{
    SYS_ASSERT(text != nullptr);
    init(text, static_cast<int>(std::strlen(text)));
}

void BufferStreamSrun::init(BufferStreamSrun& other)
{
    // Both cursors now share the text but move independently.
    buffer = other.buffer;
    currentPointer = other.currentPointer;
    bufSize = other.bufSize;
}

char BufferStreamSrun::getChar()
{
    SYS_ASSERT(!isEmpty());
    return *currentPointer++;
}

char BufferStreamSrun::peekChar() const
{
    SYS_ASSERT(!isEmpty());
    return *currentPointer;
}

void BufferStreamSrun::skipBackOne()
{
    // The position must be past the start, so a step back can undo a getChar but not leave the
    // text.
    SYS_ASSERT(currentPointer > buffer);
    --currentPointer;
}

void BufferStreamSrun::copyReadPart(char* dst, int len) const
{
    copyBounded(dst, len, buffer, currentPointer - buffer);
}

void BufferStreamSrun::copyUnreadPart(char* dst, int len) const
{
    copyBounded(dst, len, currentPointer, buffer + bufSize - currentPointer);
}

void BufferStreamSrun::selfCheck() const
{
    SYS_ASSERT(buffer != nullptr);
    SYS_ASSERT(currentPointer != nullptr && currentPointer >= buffer);
    // A text of length 0 passes init but not this check.
    SYS_ASSERT(bufSize > 0);
}
