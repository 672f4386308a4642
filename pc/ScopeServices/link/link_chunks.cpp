#include "link_chunks.h"

#include <cstring>

#include "mfc/memfile.h"

namespace linkchunk {
namespace {

// Exactly n bytes, or 0 (the file held fewer).
int readBytes(CMemFile& f, void* out, UINT n)
{
    return f.Read(out, n) == n ? 1 : 0;
}

// Moves by n bytes when the file holds them.
int skip(CMemFile& f, ULONGLONG n)
{
    ULONGLONG at = f.GetPosition();
    if (at > f.GetLength() || f.GetLength() - at < n)
        return 0;
    f.Seek(static_cast<LONGLONG>(at + n), CFile::begin);
    return 1;
}

int header(CMemFile& f, uint32_t& t, uint32_t& size)
{
    return ReadRaw32(f, t) && ReadRaw32(f, size) ? 1 : 0;
}

}  // namespace

int ReadRaw32(CMemFile& f, uint32_t& value)
{
    uint8_t b[4];
    if (!readBytes(f, b, 4))
        return 0;
    value = (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
            (static_cast<uint32_t>(b[2]) << 8) | b[3];
    return 1;
}

int ReadRaw64(CMemFile& f, uint64_t& value)
{
    uint32_t hi = 0, lo = 0;
    if (!ReadRaw32(f, hi) || !ReadRaw32(f, lo))
        return 0;
    value = (static_cast<uint64_t>(hi) << 32) | lo;
    return 1;
}

int ReadHeader(CMemFile& f, uint32_t& tagOut, uint32_t& size)
{
    return header(f, tagOut, size);
}

int Read32(CMemFile& f, uint32_t& value)
{
    uint32_t t = 0, size = 0;
    if (!header(f, t, size) || (t != kIw && t != kUw) || size != 4)
        return 0;
    return ReadRaw32(f, value);
}

int Read32(CMemFile& f, int32_t& value)
{
    uint32_t v = 0;
    if (!Read32(f, v))
        return 0;
    value = static_cast<int32_t>(v);
    return 1;
}

int Read16(CMemFile& f, int16_t& value)
{
    uint32_t t = 0, size = 0;
    if (!header(f, t, size) || t != kIx || (size != 2 && size != 4))
        return 0;
    uint8_t b[2];
    if (!readBytes(f, b, 2))
        return 0;
    // The instrument sends the value in the high half of a 32-bit word.
    if (size == 4 && !skip(f, 2))
        return 0;
    value = static_cast<int16_t>((static_cast<uint16_t>(b[0]) << 8) | b[1]);
    return 1;
}

int Read64(CMemFile& f, uint64_t& value)
{
    uint32_t t = 0, size = 0;
    if (!header(f, t, size) || (t != kI64 && t != kU64) || size != 8)
        return 0;
    return ReadRaw64(f, value);
}

int Read64(CMemFile& f, int64_t& value)
{
    uint64_t v = 0;
    if (!Read64(f, v))
        return 0;
    value = static_cast<int64_t>(v);
    return 1;
}

int ReadFloat(CMemFile& f, float& value)
{
    uint32_t t = 0, size = 0, bits = 0;
    if (!header(f, t, size) || t != kSf || size != 4 || !ReadRaw32(f, bits))
        return 0;
    std::memcpy(&value, &bits, sizeof value);
    return 1;
}

int ReadDouble(CMemFile& f, double& value)
{
    uint32_t t = 0, size = 0;
    uint64_t bits = 0;
    if (!header(f, t, size) || t != kDf || size != 8 || !ReadRaw64(f, bits))
        return 0;
    std::memcpy(&value, &bits, sizeof value);
    return 1;
}

int ReadUnits(CMemFile& f, char (&units)[16])
{
    std::memset(units, 0, sizeof units);
    uint32_t t = 0, size = 0, length = 0;
    if (!header(f, t, size) || t != kStr || size > 16 || size < 4)
        return 0;
    ULONGLONG end = f.GetPosition() + size;
    if (end > f.GetLength())
        return 0;
    // A length the chunk does not hold is no text; 12 bytes at most fit, so the
    // field keeps its terminating zero.
    if (!ReadRaw32(f, length) || length > size - 4)
        return 0;
    if (!readBytes(f, units, length))
        return 0;
    f.Seek(static_cast<LONGLONG>(end), CFile::begin);
    return 1;
}

int ReadReplyHeader(CMemFile& f, uint32_t& status, uint32_t& id, uint32_t& index, uint32_t* length)
{
    status = id = index = 0;
    if (length)
        *length = 0;
    uint32_t kind = 0, len = 0;
    if (!ReadRaw32(f, kind) || !ReadRaw32(f, len))
        return 0;
    if (length)
        *length = len;
    if (kind != kRet && kind != kRetv)
        return 0;
    if (!Read32(f, status))
        return 0;
    if (kind == kRetv && (!Read32(f, id) || !Read32(f, index)))
        return 0;
    return 1;
}

}  // namespace linkchunk
