// The host link's tagged chunks as the PC reads them from a memory file: tag
// and size (big-endian 32-bit each), then the value, big-endian. Each reader
// returns 1 or 0; after a failure the position is after what was consumed, and
// nothing past the file's length is read.
#pragma once

#include <cstdint>

class CMemFile;

namespace linkchunk {

constexpr uint32_t tag(char a, char b, char c, char d)
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(d));
}

// Chunk tags.
constexpr uint32_t kIw = tag('i', 'w', 0, 0);
constexpr uint32_t kUw = tag('u', 'w', 0, 0);
constexpr uint32_t kIx = tag('i', 'x', 0, 0);
constexpr uint32_t kUx = tag('u', 'x', 0, 0);
constexpr uint32_t kI64 = tag('i', '6', '4', 0);
constexpr uint32_t kU64 = tag('u', '6', '4', 0);
constexpr uint32_t kSf = tag('s', 'f', 0, 0);
constexpr uint32_t kDf = tag('d', 'f', 0, 0);
constexpr uint32_t kStr = tag('s', 't', 'r', 0);
constexpr uint32_t kBlk = tag('b', 'l', 'k', 0);
constexpr uint32_t kI8 = tag('i', '8', 0, 0);
constexpr uint32_t kU8 = tag('u', '8', 0, 0);

// Attribute blocks and their inner headers.
constexpr uint32_t kSifo = tag('s', 'i', 'f', 'o');
constexpr uint32_t kLifo = tag('l', 'i', 'f', 'o');
constexpr uint32_t kLlio = tag('l', 'l', 'i', 'o');
constexpr uint32_t kFifo = tag('f', 'i', 'f', 'o');
constexpr uint32_t kDifo = tag('d', 'i', 'f', 'o');
constexpr uint32_t kEifo = tag('e', 'i', 'f', 'o');
constexpr uint32_t kElfo = tag('e', 'l', 'f', 'o');
constexpr uint32_t kLa = tag('l', 'a', 0, 0);
constexpr uint32_t kLlif = tag('l', 'l', 'i', 'f');
constexpr uint32_t kLl = tag('l', 'l', 0, 0);
constexpr uint32_t kFlif = tag('f', 'l', 'i', 'f');
constexpr uint32_t kFloo = tag('f', 'l', 'o', 'o');
constexpr uint32_t kFaoo = tag('f', 'a', 'o', 'o');
constexpr uint32_t kDlif = tag('d', 'l', 'i', 'f');
constexpr uint32_t kDloo = tag('d', 'l', 'o', 'o');
constexpr uint32_t kDaoo = tag('d', 'a', 'o', 'o');

// Message kinds.
constexpr uint32_t kRet = tag('r', 'e', 't', 0);
constexpr uint32_t kRetv = tag('r', 'e', 't', 'v');

// Raw big-endian values without tag or size.
int ReadRaw32(CMemFile& f, uint32_t& value);
int ReadRaw64(CMemFile& f, uint64_t& value);
// Tag and size.
int ReadHeader(CMemFile& f, uint32_t& tagOut, uint32_t& size);

// 'iw' or 'uw', size 4.
int Read32(CMemFile& f, int32_t& value);
int Read32(CMemFile& f, uint32_t& value);
// 'ix': size 2, or size 4 with the value in the first two bytes.
int Read16(CMemFile& f, int16_t& value);
// 'i64\0' or 'u64\0', size 8.
int Read64(CMemFile& f, int64_t& value);
int Read64(CMemFile& f, uint64_t& value);
int ReadFloat(CMemFile& f, float& value);    // 'sf', size 4
int ReadDouble(CMemFile& f, double& value);  // 'df', size 8
// 'str\0' of size at most 16: the text into units (16 bytes, zeroed first, stays
// NUL-terminated); the position moves to the chunk's end.
int ReadUnits(CMemFile& f, char (&units)[16]);

// A reply or change record's header: kind and length, then for 'ret\0' and
// 'retv' the status, and for 'retv' the parameter id and element index. The
// outputs start at 0; 1 when the kind is one of the two and its fields were read.
// length, when given, receives the message's body length (0 when not read).
int ReadReplyHeader(CMemFile& f, uint32_t& status, uint32_t& id, uint32_t& index, uint32_t* length = nullptr);

}  // namespace linkchunk
