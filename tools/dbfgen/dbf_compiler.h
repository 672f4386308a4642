// Compiler from the readable database definition source to the binary
// definition file ("MvlScope.DBF") that the firmware's parameter store loads.
// The source format is described in tools/dbfgen/README.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Compiles sourceText (named sourceName in messages) into the bytes of a
// definition file with its CRC stamped. On failure returns false, leaves
// dbfOut empty and sets error to "sourceName:line: message".
bool dbfCompile(const std::string& sourceText, const std::string& sourceName,
                std::vector<uint8_t>& dbfOut, std::string& error);

// Writes bytes to path through a temporary file in the same folder and a
// rename, so a reader never sees a half-written file.
bool dbfWriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes,
                        std::string& error);

// CRC-32/MPEG-2 step over a buffer: polynomial 0x04C11DB7, most significant
// bit first, no reflection, no final inversion; start from 0xFFFFFFFF.
uint32_t dbfCrc32(const uint8_t* data, std::size_t length, uint32_t crc = 0xFFFFFFFFu);
