// Writing a whole database file (value file, set-up slot, exported set-up) at once.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

// Puts the CRC into the header (at 0) from the bytes themselves, writes them at the
// start of the open file, flushes and makes the file durable on its disk (path is
// the file's name there). False when the header's size does not fit the bytes or a
// step fails: the caller then holds a partial file.
bool dbmsWriteStampedFile(FILE* file, const char* path, std::vector<uint8_t>& bytes);

// Puts the CRC into the header (at 0) from the bytes themselves; false when the
// header's size does not fit the bytes.
bool dbmsStampBytes(std::vector<uint8_t>& bytes);
