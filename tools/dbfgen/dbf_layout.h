// Lays a parsed definition out as the bytes of a definition file.
#pragma once

#include <cstdint>
#include <vector>

#include "dbf_source.h"

namespace dbfgen {

constexpr uint32_t kMagic = 0xDB10ADEDu;
constexpr uint32_t kHeaderSize = 64;
constexpr uint32_t kTocEntrySize = 20;
constexpr uint32_t kTocEntries = 96;
constexpr uint32_t kFirstTableOffset = kHeaderSize + kTocEntrySize * kTocEntries;  // 1984

// Table types the generator writes besides the value-type tables 2-51.
enum TableType : int {
    kDirectoryTable = 1,
    kParamHashTable = 62,
    kEnumHashTable = 63,
    kNameRecordTable = 64,
    kFullNameTable = 65,
    kAbbrNameTable = 66,
    kIconNameTable = 67,
    kChangeListTable = 81,
    kAggNotifyTable = 87,
    kOtherHashTable = 88,
    kLocationTable = 95,
    kSetupHashTable = 96,
};

// Builds the whole file with stamp and CRC; throws SourceError when the
// definition does not fit the record fields.
std::vector<uint8_t> buildDefinitionFile(const Definition& def);

uint32_t crc32Update(const uint8_t* data, size_t length, uint32_t crc);

// CRC of the bytes that say where value files keep each stored value.
uint32_t valueLayoutCrc(const std::vector<uint8_t>& bytes);

}  // namespace dbfgen
