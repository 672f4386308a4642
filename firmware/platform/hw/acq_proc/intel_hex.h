// Reading an Intel-HEX program file into an image buffer of one 16-bit entry per
// address (0xFFFF: no data from the file, 0x00-0xFF: the file's byte).
#pragma once
#include <cstdint>

// Fills the buffer's entries with 0xFFFF, then stores the bytes of the file's data
// records (type 00) at their 16-bit addresses; other record types are skipped, and
// so is a data record with a bad checksum. Returns the number of data bytes read,
// or 0 when the file cannot be read, a line is not an Intel-HEX record, or a record
// would store outside the buffer.
int getDataFromHexfile(const char* fileName, uint16_t* buffer, int entries);
