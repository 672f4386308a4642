// Checksummed, field-by-field file I/O for saved waveform files. Each stream
// gets a large private buffer so the many 1-8 byte header reads and writes stay
// cheap. The running checksum is the caller's: an unsigned 64-bit byte sum kept
// as two 32-bit words, high word first, set to 0 before the first call.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Size of the private stream buffer srfopen/srfdopen allocate (1 MiB).
extern uint32_t BUFFER_SIZE;

// The checksum words: [0] high, [1] low.
constexpr int kCsumHigh = 0;
constexpr int kCsumLow = 1;
uint64_t srCsumValue(const uint32_t checksum[2]);
void srCsumAdd(uint32_t checksum[2], uint64_t amount);

// Reads count items of size bytes; with swap nonzero each 2-, 4- and 8-byte item
// is reversed (others are left as they are). Every byte of size * count bytes of
// the buffer is added to the checksum, read or not. Returns the items read.
size_t freadCsumByte(void* buffer, size_t size, size_t count, FILE* stream, uint32_t checksum[2],
                     int swap);
// Writes count items of size bytes unchanged and adds every byte of them to the
// checksum; the last argument is ignored (callers pass 0). Returns the items written.
size_t fwriteCsumByte(const void* buffer, size_t size, size_t count, FILE* stream, uint32_t checksum[2],
                      int unused);

// Opens a stream through the file shim (disk capacity and full-disk switch hold)
// and gives it a BUFFER_SIZE private buffer, whose address goes to *bufferHolder
// (null when none could be allocated: the stream then keeps default buffering).
// Null when the file cannot be opened; *bufferHolder is then left untouched.
FILE* srfopen(const char* path, const char* mode, void** bufferHolder);
// The same over a descriptor from the shim's vxfsOpen.
FILE* srfdopen(int fd, const char* mode, void** bufferHolder);
// Flushes and closes the stream, then frees *bufferHolder (and clears it).
// Returns the result of the close.
int srfclose(FILE* stream, void** bufferHolder);

// Shell tests of the waveform header objects (published to the shell); they print
// to the console and leave nothing behind.
intptr_t wfmTest_initWfmBufferVectorYT(intptr_t format, intptr_t recordLength, intptr_t initialValue);
intptr_t wfmTest_ImpDimAnyYT(intptr_t dataType, intptr_t displayFormat);
intptr_t reportSizeOfCurveObject();
intptr_t reportSizeOfWfmUpdateSpecObject();
