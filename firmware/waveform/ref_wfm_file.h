// Reference waveform files: the checksummed byte reads and writes, the label's
// place in a file and the byte-for-byte copy. A file's last 8 bytes hold the
// 64-bit sum of its other bytes (big-endian, as the board wrote it).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "waveform/sr_file_io.h"

// The byte offset of the 32-byte waveform label in a reference file.
inline long srWfmNumBytesToWfmLabel() { return 40; }
constexpr size_t srWfmLabelBytes = 32;

// Copies a file byte for byte; 0 when done, -1 when either file failed (the
// error reported, a partial copy removed). Defined with the save procedures.
int binFileCopy(const char* from, const char* to);

// The reference files' folder and the path of reference r (1-4); out holds 64.
constexpr const char* kRefWfmDirectory = "C:\\MvlScope\\Waveforms\\";
void srWfmRefFilePath(int32_t ref, char* out, size_t outSize);

// Reference r's (1-4) file that could not be read is set aside under its name
// with ".bad" appended (never over an older one), with a log line. 0 when it was
// renamed or there is no file, -1 when it stays where it is.
int32_t srWfmSetAsideUnreadableRefFile(int32_t ref);
