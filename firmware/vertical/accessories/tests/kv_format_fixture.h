// Building accessory description bytes by hand for the format tests.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kvtest {

using Bytes = std::vector<uint8_t>;

inline uint8_t runningChecksum(const Bytes& bytes)
{
    uint8_t s = 0;
    for (uint8_t b : bytes)
        s = static_cast<uint8_t>(b + static_cast<uint8_t>((s << 1) | (s >> 7)));
    return s;
}

// A block of records shorter than 126 bytes: one-byte size, the records, and
// the byte that brings the running checksum to 0xAA.
inline Bytes block(const Bytes& records)
{
    Bytes out{static_cast<uint8_t>(records.size() + 2)};
    out.insert(out.end(), records.begin(), records.end());
    const uint8_t s = runningChecksum(out);
    out.push_back(static_cast<uint8_t>(0xAA - static_cast<uint8_t>((s << 1) | (s >> 7))));
    return out;
}

// A record shorter than 128 bytes of a tag below 128.
inline Bytes record(uint8_t tag, const Bytes& parameters)
{
    Bytes out{static_cast<uint8_t>(parameters.size() + 2), tag};
    out.insert(out.end(), parameters.begin(), parameters.end());
    return out;
}

inline Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace kvtest
