// Result and status codes of the parameter store, its value areas and command codes.
#pragma once
#include <cstdint>

// Operation results: 0 success, 1 failure (code in exitStatus), 256 refused or partial.
enum {
    DBMS_SUCCESS = 0,
    DBMS_FAILURE = 1,
    DBMS_PARTIAL = 0x100,
};

// Codes kept in exitStatus.
enum dbmsExitStatusCode : int32_t {
    DBMS_OP_BEGUN = 200,            // begun, nothing changed yet
    DBMS_VALUE_CHANGED = 201,       // a stored value changed
    DBMS_PSEUDO_WROTE = 202,        // a pseudo function wrote other parameters
    DBMS_ALREADY_STARTED = 113,
    DBMS_ENUM_DISABLED = 132,       // list-index set on a disabled position
    DBMS_ENUM_NOT_IN_LIST = 133,
    DBMS_SETUP_ERROR_160 = 160,
    DBMS_SETUP_ERROR_161 = 161,
    DBMS_SETUP_ERROR_162 = 162,
    DBMS_NO_PSEUDO_FUNCTION = 180,
    DBMS_BAD_TYPE = -107,           // no header record for the type, or wrong type
    DBMS_BAD_ELEMENT = -109,        // element index not legal for the parameter
    DBMS_BAD_HASH_ID = -110,        // not in hash form, or type code without hash table
    DBMS_HASH_NOT_FOUND = -111,
    DBMS_LIST_RANGE = -116,
    DBMS_CANT_OPEN_DB = -120,
    DBMS_DB_CRC_FAILED = -121,
    DBMS_FILE_CRC_WRONG = -123,
    DBMS_NO_DB_HEADER = -124,
    DBMS_DB_INCOMPATIBLE = -125,
    DBMS_NOT_INITIALIZED = -126,
    DBMS_CANT_READ_HEADER = -130,
    DBMS_CANT_WRITE_FILE = -131,
};

// The three value areas, selected by bits 2-6 of an access word.
enum dbmsDbFileType {
    dbmsCheckpointArea = 9,   // the last committed values
    dbmsWorkingArea = 10,     // the transaction in progress
    dbmsFactoryArea = 11,     // the definition file as read
};

// Access word of an area: the caller's word with bits 2-6 replaced.
#define DBMS_AREA_ACCESS_WORD(word, area) \
    ((static_cast<uint32_t>(word) & 0xFFFFFF83u) | (static_cast<uint32_t>(area) << 2))
#define DBMS_ACCESS_AREA(word) ((static_cast<uint32_t>(word) >> 2) & 0x1Fu)
#define DBMS_ACCESS_KEY(word) (static_cast<uint32_t>(word) & 0x7FFFC000u)

// Operation in progress (currentCmdInProgress): each operation stores its code on entry.
enum dbmsCmdType {
    dbmsNoCmd = 0,
    dbmsStartCmd = 1,
    dbmsBeginCmd = 2,
    dbmsCommitCmd = 3,
    dbmsRollbackCmd = 4,
    dbmsGetCmd = 20,
    dbmsGetAllCmd = 21,
    dbmsSetCmd = 22,
    dbmsSetAllCmd = 23,
    dbmsFullNameCmd = 24,
    dbmsAbbrNameCmd = 25,
    dbmsIconNameCmd = 26,
    dbmsAggNotifyCmd = 52,
    dbmsChangeListCmd = 53,
    dbmsConstraintIdCmd = 60,
    dbmsConstraintNodeCmd = 61,
    dbmsPseudoChangeListCmd = 62,
    dbmsConstraintQueueCmd = 63,
    dbmsFunctionInfoCmd = 70,
};
