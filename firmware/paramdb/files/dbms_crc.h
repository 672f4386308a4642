// CRC routines over files and memory: CRC-CCITT (0x1021) and CRC-32 (0x04C11DB7),
// most significant bit first, no reflection, no final exclusive-or. The caller
// chooses the start value (0xFFFFFFFF gives CRC-32/MPEG-2, 0xFFFF CRC-16/CCITT-FALSE).
// Each returns 0, or 1 with the caller's CRC unchanged.
#pragma once
#include <cstdint>
#include <cstdio>

extern const uint16_t crc_ccitt_tbl[256];
extern const uint32_t crc_32_tbl[256];

// File positions first to last inclusive (count: last = first + count - 1).
int crcCcittAddressAddress(const char* path, int32_t first, int32_t last, uint16_t* crc);
int crcCcittAddressCount(const char* path, int32_t first, int32_t count, uint16_t* crc);
int crc32AddressAddress(const char* path, int32_t first, int32_t last, uint32_t* crc);
int crc32AddressCount(const char* path, int32_t first, int32_t count, uint32_t* crc);

// An open file: leaves it open and positioned after last.
int crc32AddressAddressFp(FILE** file, int32_t first, int32_t last, uint32_t* crc);

// Memory bytes first to last inclusive.
int crc32AddressAddressMem(const unsigned char* first, const unsigned char* last, uint32_t* crc);
