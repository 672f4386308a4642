// Set-up files: the names of the eleven slots, the names an exported set-up may
// not take, and exported set-up files read whole and checked against their own
// layout before a single value is taken from them (they come from outside).
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "paramdb/dbms_file_format.h"
#include "paramdb/dbms_status.h"

// Set-up file codes kept in exitStatus (and the delete's status out).
constexpr int32_t DBMS_SETUP_FILE_REFUSED = DBMS_SETUP_ERROR_160;      // not a set-up this store takes
constexpr int32_t DBMS_SETUP_FILE_MISSING = DBMS_SETUP_ERROR_161;      // cannot be opened; not a slot
constexpr int32_t DBMS_SETUP_FILE_NOT_CREATED = DBMS_SETUP_ERROR_162;

// setupMgr_recall and its enumerator DONE: an exported recall marks it done.
#define DBMS_SETUP_RECALL_ID 0x00500070u
#define DBMS_ENUM_DONE_ID 0x000B8004u

// Set-up hash table entry location word: table, first element, element count.
#define DBMS_SETUP_LOC_TABLE(w) ((static_cast<uint32_t>(w) >> 27) & 0x1Fu)
#define DBMS_SETUP_LOC_INDEX(w) ((static_cast<uint32_t>(w) >> 10) & 0x1FFFFu)
#define DBMS_SETUP_LOC_COUNT(w) ((static_cast<uint32_t>(w) >> 2) & 0xFFu)
#define DBMS_SETUP_LOC_SCALAR 255u

// Larger than the set-up of any definition; a bigger file is not read into memory.
#define DBMS_MAX_SETUP_FILE_BYTES (2L * 1024 * 1024)

// Slot 0 to 10 of a bare slot file name ("Qrs0.DBS" to "Qrs10.DBS"), else -1.
int dbmsSetupSlotOfName(const char* name);

// True when a file of this path would take the name of one of the store's own
// files ("MvlScope.DBF", "Qrs5100.CV*", the slot files) in any folder, whatever
// the case, as the DOS disks match names.
bool dbmsIsStoreFileName(const char* path);

// Element size of a value-file table 1 to 11 (0: byte-addressed) and the type
// code of the parameters it keeps.
uint16_t dbmsNvElementSize(int nvTable);
uint32_t dbmsNvTypeCode(int nvTable);

// An exported set-up file in memory with its table of contents, and the start of
// every packed string and block record (a 32-bit length, then the bytes).
struct dbmsSetupFileImage {
    std::vector<uint8_t> bytes;
    dbmsNvTocEntryType entry[DBMS_NUMBER_OF_NV_TPRS];
    std::vector<uint32_t> stringRecords;
    std::vector<uint32_t> blockRecords;

    uint32_t recordLength(uint32_t start) const;
    const uint8_t* at(uint32_t position) const { return bytes.data() + position; }
};

// Reads the whole file from its start and checks what every later access relies
// on: header fields, each present table inside the file with its own element
// size, string and block records inside their table (strings of at most 127
// characters) and the set-up hash table inside the file. Null when the file is
// usable, else the reason it is refused.
const char* dbmsReadSetupFileImage(FILE* file, dbmsSetupFileImage* image);

class dbmsDbObject;
// Logs why an exported file is refused as a whole; exitStatus 160, result 256.
int32_t dbmsRefuseSetupFile(dbmsDbObject* db, const char* why);
