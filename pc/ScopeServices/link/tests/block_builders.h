// Attribute blocks and chunks as the instrument writes them, for the decoder's tests.
#pragma once

#include <cstring>
#include <vector>

#include "link_chunks.h"
#include "mfc/memfile.h"
#include "param_info_record.h"
#include "scripted_peer.h"

namespace blocks {

using linkpeer::Bytes;
using linkpeer::be16;
using linkpeer::be32;
using linkpeer::be64;
using linkpeer::chunk;
using linkpeer::strChunk;
using linkpeer::u32Chunk;
using linkpeer::operator+;

// The 16-bit value fills the high half of the word and zeros the low half: -10 becomes FF F6 00
// 00.
inline Bytes ix(int16_t v)   // as the instrument sends it: size 4, the value first
{
    return chunk(linkchunk::kIx, be16(static_cast<uint16_t>(v)) + Bytes{0, 0});
}
inline Bytes iw(int32_t v) { return u32Chunk(linkchunk::kIw, static_cast<uint32_t>(v)); }
inline Bytes uw(uint32_t v) { return u32Chunk(linkchunk::kUw, v); }
inline Bytes i64(int64_t v) { return chunk(linkchunk::kI64, be64(static_cast<uint64_t>(v))); }
inline Bytes u64(uint64_t v) { return chunk(linkchunk::kU64, be64(v)); }
// Copying the bytes yields the bit pattern without converting the number: 1.25f gives 0x3FA00000,
// where a cast would give 1.
inline uint32_t floatBits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
inline uint64_t doubleBits(double d)
{
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}
inline Bytes sf(float v) { return chunk(linkchunk::kSf, be32(floatBits(v))); }
inline Bytes df(double v) { return chunk(linkchunk::kDf, be64(doubleBits(v))); }

// An array header with its raw entries; size can be given apart from the entries.
inline Bytes array32(uint32_t tag, const std::vector<uint32_t>& values, long size = -1)
{
    // A negative size means the true one, 4 bytes per entry. A given size changes the header word
    // only, so 772 over 192 entries claims one entry that is not there.
    Bytes out = be32(tag) + be32(size < 0 ? static_cast<uint32_t>(4 * values.size()) : static_cast<uint32_t>(size));
    for (uint32_t v : values)
        out = out + be32(v);
    return out;
}
inline Bytes array64(uint32_t tag, const std::vector<uint64_t>& values)
{
    Bytes out = be32(tag) + be32(static_cast<uint32_t>(8 * values.size()));
    for (uint64_t v : values)
        out = out + be64(v);
    return out;
}
// Gives n consecutive numbers, so counting(3, 10) is 10, 11, 12 and an entry read from the wrong
// place is noticed.
inline std::vector<uint32_t> counting(size_t n, uint32_t from = 1)
{
    std::vector<uint32_t> v(n);
    for (size_t k = 0; k < n; ++k)
        v[k] = from + static_cast<uint32_t>(k);
    return v;
}

inline Bytes lifo(int32_t value, const std::string& units = "mV")
{
    // The maximum is deliberately an unsigned chunk among signed ones, since the decoder must take
    // both tags for a 32-bit field.
    return chunk(linkchunk::kLifo, iw(value) + iw(-100) + uw(100) + iw(2) + strChunk(units));
}
inline Bytes eifo(size_t entries, long laSize = -1)
{
    // The first three words are the valid masks and the last three the gray masks, each group
    // starting with the lowest list positions.
    Bytes inner = u64(1) + u64(2) + u64(3) + u64(4) + u64(5) + u64(6);
    return chunk(linkchunk::kEifo, uw(0x4004) + chunk(linkchunk::kElfo, inner) +
                                      array32(linkchunk::kLa, counting(entries, 0x4000), laSize));
}
inline Bytes llif(size_t values, size_t resolutions)
{
    // The word after the list tag is 0 even though the range and array follow, so it cannot be
    // used to find the list's end. The value range ends at the last index, 191 for 192 values; the
    // resolution range stays 1 to 2 whatever the count.
    Bytes v = be32(linkchunk::kLl) + be32(0) + iw(0) + iw(static_cast<int32_t>(values) - 1) +
              array32(linkchunk::tag('l', 'a', 0, 0), counting(values, 10));
    Bytes r = be32(linkchunk::kLl) + be32(0) + iw(1) + iw(2) + array32(linkchunk::tag('l', 'a', 0, 0), counting(resolutions, 1));
    return chunk(linkchunk::kLlif, iw(11) + v + r + strChunk("s"));
}
inline Bytes flif(size_t values, size_t resolutions)
{
    std::vector<uint32_t> vs, rs;
    // Multiples of 0.5 and 0.25 are exact in a float, so the tests can compare with plain
    // equality.
    for (size_t k = 0; k < values; ++k)
        vs.push_back(floatBits(0.5f * static_cast<float>(k)));
    for (size_t k = 0; k < resolutions; ++k)
        rs.push_back(floatBits(0.25f * static_cast<float>(k + 1)));
    // The bounds 3, 4, 5 and 6 all differ, which exposes a start taken for an end or a value range
    // taken for a resolution range.
    Bytes v = be32(linkchunk::kFloo) + be32(0) + iw(3) + iw(4) + array32(linkchunk::kFaoo, vs);
    Bytes r = be32(linkchunk::kFloo) + be32(0) + iw(5) + iw(6) + array32(linkchunk::kFaoo, rs);
    return chunk(linkchunk::kFlif, sf(1.5f) + v + r + strChunk("V"));
}
inline Bytes dlif(size_t values, size_t resolutions)
{
    std::vector<uint64_t> vs, rs;
    for (size_t k = 0; k < values; ++k)
        vs.push_back(doubleBits(1e-9 * static_cast<double>(k)));
    for (size_t k = 0; k < resolutions; ++k)
        rs.push_back(doubleBits(1e-3 * static_cast<double>(k + 1)));
    Bytes v = be32(linkchunk::kDloo) + be32(0) + iw(7) + iw(8) + array64(linkchunk::kDaoo, vs);
    Bytes r = be32(linkchunk::kDloo) + be32(0) + iw(9) + iw(10) + array64(linkchunk::kDaoo, rs);
    return chunk(linkchunk::kDlif, df(2.5e-6) + v + r + strChunk("s"));
}

// Decodes bytes that sit in a heap buffer of exactly their size, so that a read
// past them is one past the allocation.
inline int decode(const Bytes& b, ParamInfoRecord& rec, ULONGLONG* position = nullptr)
{
    // The decoder expects a zeroed record; clearing it here also lets tests reuse one record and
    // see which fields were never stored.
    std::memset(&rec, 0, sizeof rec);
    std::vector<BYTE> exact(b.begin(), b.end());
    // An empty block is passed as a null pointer with size 0, so the decoder can be tried on no
    // bytes at all.
    CMemFile f(exact.empty() ? nullptr : exact.data(), static_cast<UINT>(exact.size()));
    int r = DecodeAttributeBlock(f, rec);
    // The position is handed back after a failure as well, where it tells how far reading got.
    if (position)
        *position = f.GetPosition();
    return r;
}

}  // namespace blocks
