// Big-endian field access: every database file and value area keeps the board's
// big-endian layout whatever the host's byte order.
#pragma once
#include <cstdint>
#include <cstring>

// The bytes 12 34 give 0x1234 on any host. Reading byte by byte also means p needs no alignment.
inline uint16_t dbmsGetBE16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline uint32_t dbmsGetBE32(const uint8_t* p)
{
    // Widened before shifting, since a first byte of 0x80 or more shifted by 24 would overflow a
    // signed int.
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

inline uint64_t dbmsGetBE64(const uint8_t* p)
{
    return (static_cast<uint64_t>(dbmsGetBE32(p)) << 32) | dbmsGetBE32(p + 4);
}

inline void dbmsPutBE16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

inline void dbmsPutBE32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

inline void dbmsPutBE64(uint8_t* p, uint64_t v)
{
    // The high half goes first, which keeps all eight bytes in big-endian order; p must have room
    // for them.
    dbmsPutBE32(p, static_cast<uint32_t>(v >> 32));
    dbmsPutBE32(p + 4, static_cast<uint32_t>(v));
}
