// Layout of the database files: the definition file ("MvlScope.DBF") and the value
// files (current values, factory set-up, set-up slots) share one 64-byte header.
#pragma once
#include <cstdint>

#define DBMS_MAGIC 0xDB10ADEDu
#define DBMS_HEADER_SIZE 64
#define DBMS_TOC_OFFSET 64              // table of contents, from the header
#define DBMS_NUM_TABLES 96
#define DBMS_TOC_ENTRY_SIZE 20
#define DBMS_FIRST_TABLE_OFFSET 1984    // header and table of contents
#define DBMS_MAGIC_SEARCH_LIMIT 128     // the header starts within the first bytes

// Value files: 12 entries of 16 bytes, data from 256.
#define DBMS_NUMBER_OF_NV_TPRS 12
#define DBMS_NV_TOC_ENTRY_SIZE 16
#define DBMS_NV_FIRST_DATA_OFFSET 256
#define DBMS_NUM_NV_VALUE_TABLES 11

// Header field offsets.
enum {
    DBMS_HDR_MAGIC = 0,
    DBMS_HDR_FIRST_DATA = 4,
    DBMS_HDR_FILE_KIND = 6,
    DBMS_HDR_VERSION = 8,      // major, minor, patch: 16 bits each
    DBMS_HDR_RESERVED14 = 14,
    DBMS_HDR_SIZE = 16,        // bytes from the header on
    DBMS_HDR_CRC = 20,
    DBMS_HDR_STAMP = 24,       // identifies the definition
    DBMS_HDR_TOC_OFFSET = 28,
    DBMS_HDR_RESERVED32 = 32,
    DBMS_HDR_TOC_ENTRY_SIZE = 33,
    DBMS_HDR_TOC_ENTRIES = 34,
    DBMS_HDR_SIGNATURE = 36,   // 8 characters
    DBMS_HDR_ID = 44,          // 16 characters
    DBMS_HDR_RESERVED60 = 60,
};

#define DBMS_SIGNATURE_LEN 8
#define DBMS_DBID_LEN 16

// Table-of-contents flags.
#define DBMS_TBL_PRESENT 0x8000u
#define DBMS_TBL_PERSISTENT 0x4000u

struct dbmsVersionType {
    uint16_t major;
    uint16_t minor;
    uint16_t patch;
};

// Result of comparing a file's version with the store's: per field 2 equal,
// 1 the store's greater, 0 the store's smaller.
struct dbmsCompatCompareType {
    int32_t major;
    int32_t minor;
    int32_t patch;
};

// One table-of-contents entry of the definition file (20 bytes on file).
struct dbmsTocEntryType {
    uint16_t flags;
    uint16_t elementSize;       // 0: addressed in bytes, counts are byte counts
    uint32_t offset;            // from the header
    uint32_t numElements;
    uint32_t numPersistent;     // leading elements kept in the value files
    uint32_t numPersistentOnly; // leading ones among those not part of a set-up

    bool present() const { return (flags & DBMS_TBL_PRESENT) != 0; }
    // Bytes of n elements (n itself when byte-addressed).
    uint32_t bytesOf(uint32_t n) const { return elementSize == 0 ? n : n * elementSize; }
    uint32_t size() const { return bytesOf(numElements); }

    static dbmsTocEntryType decode(const uint8_t* p);
    void encode(uint8_t* p) const;
};

// One table-of-contents entry of a value file (16 bytes on file).
struct dbmsNvTocEntryType {
    uint16_t flags;
    uint16_t elementSize;
    uint32_t offset;       // position of the data in the file
    uint32_t numElements;
    uint32_t reserved;

    uint32_t size() const { return elementSize == 0 ? numElements : numElements * elementSize; }

    static dbmsNvTocEntryType decode(const uint8_t* p);
    void encode(uint8_t* p) const;
};

// Parameter directory entry (table 1, 8 bytes), indexed by directory index.
struct dbmsDirectoryEntryType {
    uint32_t word0;   // bit 31 array; bits 0-7 number of elements of an array
    uint32_t word1;   // bits 9-23 index of the first location word in table 95

    bool isArray() const { return (word0 & 0x80000000u) != 0; }
    int32_t numElements() const { return static_cast<int32_t>(word0 & 0xFFu); }
    uint32_t firstLocation() const { return (word1 >> 9) & 0x7FFFu; }
};

// Hash table entry (tables 62, 63, 88; set-up hash table 96 has the same shape).
struct dbmsHashEntryType {
    uint32_t hashId;
    uint32_t nativeId;
};
