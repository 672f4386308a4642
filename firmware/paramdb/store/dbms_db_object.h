// The parameter database object: the definition tables read from the definition
// file, the factory, working and check-point value areas, the open current-value
// files and the bookkeeping around them. The transaction manager's task is its only
// writer; other tasks read the check-point area, under checkpointLock.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <shared_mutex>
#include <vector>

#include "paramdb/change_notify_registry.h"
#include "paramdb/dbms_error_db.h"
#include "paramdb/dbms_file_format.h"
#include "paramdb/dbms_ids.h"
#include "paramdb/dbms_key_index.h"
#include "paramdb/dbms_nv_table.h"
#include "paramdb/dbms_records.h"
#include "paramdb/dbms_set_cmd_type.h"
#include "paramdb/dbms_status.h"
#include "paramdb/pseudo_func_manager.h"

#define DBMS_PATH_LEN 128
#define DBMS_NUM_SETUP_SLOTS 11
#define DBMS_MAX_VALUE_ENABLES 50
#define DBMS_MAX_CHANGED_ELEMS 255

struct dbmsValueEnableType {
    uint32_t accessWord;
    uint32_t mask;
};

class dbmsDbObject {
public:
    dbmsDbObject(const char* ramPath, const char* flashPath, const char* sramPath,
                 const char* floppyPath, uint32_t accessWord);
    ~dbmsDbObject();

    // Start-up from the definition file: 0, 1 (code in exitStatus), 256 when started.
    int32_t dbmsStart(uint32_t accessWord);
    int32_t dbmsFindDbStart(FILE** file, int32_t* position);
    int32_t dbmsCheckCrc(FILE** file, bool checkStamp, int32_t headerPosition);
    int32_t dbmsStampCrc(FILE** file, int32_t headerPosition);
    void dbmsCompatiblityCheck(dbmsVersionType version, dbmsCompatCompareType* result) const;
    int32_t dbmsLoadHashTable(int32_t table);
    void dbmsMakeDirtyRamDB();

    // Value files and file copy.
    void dbmsMakeInternalSetupDB(const char* path, dbmsDbFileType area);
    void dbmsFileCopy(FILE** source, FILE** destination);

    // Identifier look-ups.
    static uint32_t dbmsGetParameterType(dbmsDbIdType id) { return DBMS_GET_ID_TYPE(id); }
    static int dbmsHashCompare(const void* a, const void* b);
    int32_t dbmsHashLookup(dbmsDbIdType id, dbmsDbIdType* nativeId);
    void dbmsMakeParamNative(dbmsDbIdType* paramId);
    void dbmsMakeEnumNative(dbmsDbIdType* enumId);
    void dbmsDbmsIdLookup(dbmsDbIdType nativeId, dbmsDbIdType* hashId);

    // Definitions of parameter elements.
    int32_t dbmsGetHdrRecLocation(dbmsDbIdType* id, int32_t elem, int32_t* position);
    int32_t dbmsGetParameterHeaderInfo(dbmsDbIdType id, int32_t elem,
                                       dbmsParameterHeaderType* header);
    int32_t dbmsGetParameterHeader(dbmsDbIdType id, dbmsParameterHeaderType* header, int32_t elem);
    int32_t dbmsGetParameterAttributes(dbmsDbIdType id, uint32_t* attributes, int32_t elem);
    int32_t dbmsGetSaveAttribute(dbmsDbIdType id, uint32_t* save, int32_t elem);
    int32_t dbmsGetArrayNumElems(dbmsDbIdType id, int32_t* count);
    int32_t dbmsGetStringMaxLen(dbmsDbIdType paramId, int32_t elem);
    int32_t dbmsGetBlockMaxLen(dbmsDbIdType paramId, int32_t elem);

    // Value-enable masks, keyed by bits 14-30 of the access word.
    void dbmsSetValueEnable(uint32_t accessWord, uint32_t mask);
    uint32_t dbmsGetValueEnable(uint32_t accessWord) const;

    void dbmsPrintDbmsDbObject() const;
    int32_t dbmsSelfCheck() const;

    // Area image of a value area (null for any other code) and the position of
    // element k of table t in every area.
    const uint8_t* areaImage(dbmsDbFileType area) const;
    // A commit copies the whole working area over the check-point area while other
    // tasks read it: a read of the check-point area holds this lock shared and the
    // copy holds it alone, so no read sees half of one commit and half of the last.
    // The working and factory areas need none (no other task reads the one, no one
    // writes the other).
    std::shared_lock<std::shared_mutex> readLockOf(dbmsDbFileType area) const;
    // The working area copied over the check-point area (sizeOfRamDB bytes).
    void publishWorkingArea();
    int32_t tablePosition(int32_t table, uint32_t k) const;
    const dbmsTocEntryType& tocEntry(int32_t table) const { return toc[table - 1]; }

    // Status.
    int32_t exitStatus;
    // Every read stores its code here too, and reads come from any task.
    std::atomic<dbmsCmdType> currentCmdInProgress;
    bool dbInitialized;
    bool dbStarted;
    bool dbmsTransactionInProgress;
    int32_t currentTransactionId;

    // Versions.
    dbmsVersionType dbmsVersion;   // the store's own
    dbmsVersionType dbVersion;     // the definition file's

    // Definition file facts.
    int32_t databaseStartOffset;
    uint32_t databaseStamp;
    char databaseSignature[DBMS_SIGNATURE_LEN + 1];
    char databaseID[DBMS_DBID_LEN + 1];
    dbmsTocEntryType toc[DBMS_NUM_TABLES];

    // Paths and file names.
    char ramPath[DBMS_PATH_LEN];
    char flashPath[DBMS_PATH_LEN];
    char sramPath[DBMS_PATH_LEN];
    char floppyPath[DBMS_PATH_LEN];
    char factoryDbFilename[DBMS_PATH_LEN];
    char factorySetupFilename[DBMS_PATH_LEN];
    char currValNewFilename[DBMS_PATH_LEN];
    char currValOldFilename[DBMS_PATH_LEN];
    char setupFilename[DBMS_NUM_SETUP_SLOTS][DBMS_PATH_LEN];

    // Value areas.
    uint8_t* definitionImage;
    uint8_t* workingArea;
    uint8_t* checkpointArea;
    mutable std::shared_mutex checkpointLock;
    int32_t sizeOfRamDB;
    int32_t internalSetupDBSize;
    int32_t internalSetupSlotSize;

    // Open files: the current-value files from start-up on, the factory set-up
    // file during start-up only.
    FILE* currValNewFile;
    FILE* currValOldFile;
    FILE* factorySetupFile;

    // Derived sizes (by table type 1 to 51, and by value-file table 1 to 12).
    uint32_t tableSize[DBMS_NUM_TABLES + 1];
    uint32_t persistentOnlySize[DBMS_NUM_TABLES + 1];
    uint32_t nvPersistentOnlySize[DBMS_NUMBER_OF_NV_TPRS + 1];
    dbmsNvTocEntryType nvToc[DBMS_NUMBER_OF_NV_TPRS];
    uint32_t nvTableSize[DBMS_NUMBER_OF_NV_TPRS + 1];

    // Persistent string and block parameters: counts and value offsets in 21 / 34.
    int32_t numPersistentStrings;
    int32_t numPersistentOnlyStrings;
    std::vector<uint32_t> persistentStringOffsets;
    int32_t numPersistentBlocks;
    int32_t numPersistentOnlyBlocks;
    std::vector<uint32_t> persistentBlockOffsets;

    // Resident copies of the directory, the header locations, the set-up hash
    // table and the three hash tables.
    std::vector<dbmsDirectoryEntryType> directory;
    std::vector<uint32_t> headerLocations;
    std::vector<dbmsHashEntryType> setupHashTable;
    std::vector<dbmsHashEntryType> paramHashTable;
    std::vector<dbmsHashEntryType> enumHashTable;
    std::vector<dbmsHashEntryType> type9And10HashTable;
    // Look-up indexes of the three, built when each is loaded.
    dbmsKeyIndex paramHashIndex;
    dbmsKeyIndex enumHashIndex;
    dbmsKeyIndex type9And10HashIndex;

    bool setupExists[DBMS_NUM_SETUP_SLOTS];
    int32_t pendingNvChanges;

    // Changed elements of the last array set.
    uint8_t changedElems[DBMS_MAX_CHANGED_ELEMS];
    int32_t numChangedElems;

    dbmsValueEnableType valueEnables[DBMS_MAX_VALUE_ENABLES];
    int32_t numValueEnables;

    dbmsPseudoFcnMgr* pseudoFcnMgr;
    dbmsPseudoChangeListType pseudoChangeList[DBMS_PSEUDO_CHANGE_LIST_MAX];
    int32_t pseudoChangeListCount;

    ChangeNotifyRegistry* mapperRegistry;
    ChangeNotifyRegistry* uiRegistry;
    ChangeNotifyRegistry* gpibRegistry;

    uint32_t ownAccessWord;

    // ---- transactions and persistent values ----
    // One transaction at a time, enforced by assertion; the access word is not used.
    int32_t dbmsBegin(uint32_t accessWord, int32_t* transId);
    int32_t dbmsCommit(uint32_t accessWord, int32_t transId, unsigned char saveFlag);
    int32_t dbmsRollback(uint32_t accessWord, int32_t transId);
    // Work that must not be seen before the transaction's values are: an operation
    // reported complete while its values are still uncommitted lets the waiting
    // client read the old ones. Runs at the commit, after the copy, in order; a
    // rollback drops it; outside a transaction it runs at once.
    using dbmsAfterCommitFn = void (*)(intptr_t);
    void dbmsAfterCommit(dbmsAfterCommitFn fn, intptr_t arg);
    static constexpr int kMaxAfterCommit = 8;
    struct { dbmsAfterCommitFn fn; intptr_t arg; } afterCommit[kMaxAfterCommit] = {};
    int32_t afterCommitCount = 0;
    // Rewrites both current-value files from the check-point area. 0, or
    // DBMS_CANT_WRITE_FILE when a file could not be written: the save stops there,
    // the other file keeps the last saved values and pendingNvChanges stays.
    int32_t dbmsSavePersistentValues();
    // Power-up: the new current-value file into the working area, then the serial number.
    void dbmsRecallCurrValNewDB();
    // Factory set-up values into the working area (persistent-only values stay); 0.
    int32_t dbmsRecallFactoryFile(int32_t* status);
    // dbmsMakeInternalSetupDB (above) asserts on any I/O failure; this writer of a
    // value file reports it (DBMS_CANT_WRITE_FILE) instead.
    int32_t dbmsWriteInternalSetupDB(const char* path, dbmsDbFileType area);
    // True when the open file holds exactly what the area's value file would.
    bool dbmsInternalSetupDBMatches(FILE* file, dbmsDbFileType area) const;

    // Table-level access. Positions count from the area start.
    void Get(dbmsDbFileType area, int32_t position, int32_t length, void* destination) const;
    // Working-area write: copies only when the bytes differ (exitStatus 201 then).
    void Set(int32_t position, int32_t length, const void* source);
    // Counts a change of persistent-only bytes at offset in the value-file table;
    // does not write. Call it before the working-area write of the same bytes.
    void Set(dbmsNvTableType table, int32_t offset, int32_t length, const void* source);
    // One element of a table to or from the field of the typed record it feeds. A
    // string read hands over a malloc'ed dbmsNString (released with free).
    void dbmsGetInternal(dbmsDbFileType area, int32_t table, int32_t index,
                         dbmsInOutAllDataType* destination);
    void dbmsSetInternal(int32_t table, int32_t index, dbmsInOutAllDataType* source);

    // The current-value file that a failed save left damaged, rewritten first by the
    // next save so the valid one is never the file being rewritten.
    enum dbmsCurrValFileState { dbmsCurrValFilesValid, dbmsCurrValOldDamaged, dbmsCurrValNewDamaged };
    dbmsCurrValFileState currValFileState = dbmsCurrValFilesValid;
    // From the power-up recall to the first commit the check-point area still holds
    // the factory values, older than the files: a save then writes nothing.
    bool checkpointBehindFiles = false;
    // ---- end of transactions and persistent values ----

    // ---- typed reads, accessors and absolute sets ----
    // Reads: 0, 1 with exitStatus, or a pseudo function's result passed on.
    int32_t dbmsGet(uint32_t accessWord, dbmsDbIdType paramId, dbmsInOutCurrValueDataType* value,
                    int32_t elem);
    int32_t dbmsGetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsInOutAllDataType* record,
                       int32_t elem, unsigned char skipComputed);
    int32_t dbmsGetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWShortType* record,
                       int32_t elem, unsigned char skipComputed);
    int32_t dbmsGetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWLongType* record,
                       int32_t elem, unsigned char skipComputed);
    int32_t dbmsGetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWLLongType* record,
                       int32_t elem, unsigned char skipComputed);
    int32_t dbmsGetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWFloatType* record,
                       int32_t elem, unsigned char skipComputed);
    int32_t dbmsGetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWDoubleType* record,
                       int32_t elem, unsigned char skipComputed);
    int32_t dbmsGetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWStringType* record,
                       int32_t elem, unsigned char skipComputed);
    int32_t dbmsGetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWBlockType* record,
                       int32_t elem, unsigned char skipComputed);
    int32_t dbmsGetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWEnumListType* record,
                       int32_t elem, unsigned char skipComputed);
    int32_t dbmsGetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWLongListType* record,
                       int32_t elem, unsigned char skipComputed);
    int32_t dbmsGetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWFloatListType* record,
                       int32_t elem, unsigned char skipComputed);
    int32_t dbmsGetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWDoubleListType* record,
                       int32_t elem, unsigned char skipComputed);
    int32_t dbmsGetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWAggType* record,
                       int32_t elem);
    int32_t dbmsGetFullName(uint32_t accessWord, dbmsDbIdType paramId, unsigned char* text);
    int32_t dbmsGetAbbreviatedName(uint32_t accessWord, dbmsDbIdType paramId, unsigned char* text);
    int32_t dbmsGetIconName(uint32_t accessWord, dbmsDbIdType paramId, unsigned char* text);
    int32_t dbmsGetErrorDBAttributes(uint32_t accessWord, uint32_t errorId, dbmsErrorDbType* out);

    // Whole-record getters of the working, check-point and factory areas.
    int32_t dbmsGetAllCurrent(uint32_t accessWord, dbmsDbIdType paramId,
                              dbmsInOutAllDataType* record, int32_t elem,
                              unsigned char skipComputed);
    int32_t dbmsGetAllCheckpoint(uint32_t accessWord, dbmsDbIdType paramId,
                                 dbmsInOutAllDataType* record, int32_t elem);
    int32_t dbmsGetAllFactory(uint32_t accessWord, dbmsDbIdType paramId,
                              dbmsInOutAllDataType* record, int32_t elem);

    // Value getters; unsigned long is an enumeration's enumerator identifier. The
    // long, float and double forms leave out untouched for another type (result 0).
    int32_t dbmsGetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId, int16_t* out, int32_t elem);
    int32_t dbmsGetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId, int32_t* out, int32_t elem);
    int32_t dbmsGetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId, int64_t* out, int32_t elem);
    int32_t dbmsGetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId, float* out, int32_t elem);
    int32_t dbmsGetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId, double* out, int32_t elem);
    int32_t dbmsGetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId, uint32_t* out, int32_t elem);
    int32_t dbmsGetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId, dbmsNString* out, int32_t elem);
    int32_t dbmsGetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId, dbmsBlock* out, int32_t elem);
    int32_t dbmsGetCheckpointValue(uint32_t accessWord, dbmsDbIdType paramId, int16_t* out, int32_t elem);
    int32_t dbmsGetCheckpointValue(uint32_t accessWord, dbmsDbIdType paramId, int32_t* out, int32_t elem);
    int32_t dbmsGetCheckpointValue(uint32_t accessWord, dbmsDbIdType paramId, int64_t* out, int32_t elem);
    int32_t dbmsGetCheckpointValue(uint32_t accessWord, dbmsDbIdType paramId, float* out, int32_t elem);
    int32_t dbmsGetCheckpointValue(uint32_t accessWord, dbmsDbIdType paramId, double* out, int32_t elem);
    int32_t dbmsGetCheckpointValue(uint32_t accessWord, dbmsDbIdType paramId, uint32_t* out, int32_t elem);
    int32_t dbmsGetCheckpointValue(uint32_t accessWord, dbmsDbIdType paramId, dbmsNString* out, int32_t elem);
    int32_t dbmsGetCheckpointValue(uint32_t accessWord, dbmsDbIdType paramId, dbmsBlock* out, int32_t elem);
    int32_t dbmsGetFactoryValue(uint32_t accessWord, dbmsDbIdType paramId, int16_t* out, int32_t elem);
    int32_t dbmsGetFactoryValue(uint32_t accessWord, dbmsDbIdType paramId, int32_t* out, int32_t elem);
    int32_t dbmsGetFactoryValue(uint32_t accessWord, dbmsDbIdType paramId, int64_t* out, int32_t elem);
    int32_t dbmsGetFactoryValue(uint32_t accessWord, dbmsDbIdType paramId, float* out, int32_t elem);
    int32_t dbmsGetFactoryValue(uint32_t accessWord, dbmsDbIdType paramId, double* out, int32_t elem);
    int32_t dbmsGetFactoryValue(uint32_t accessWord, dbmsDbIdType paramId, uint32_t* out, int32_t elem);
    int32_t dbmsGetFactoryValue(uint32_t accessWord, dbmsDbIdType paramId, dbmsNString* out, int32_t elem);
    int32_t dbmsGetFactoryValue(uint32_t accessWord, dbmsDbIdType paramId, dbmsBlock* out, int32_t elem);

    // Range, minimum, maximum and resolution getters of the five numeric types, per area.
#define DBMS_NUMERIC_ATTRIBUTE_GETTERS(T)                                                        \
    int32_t dbmsGetCurrentRange(uint32_t accessWord, dbmsDbIdType paramId, T* minValue,          \
                                T* maxValue, int32_t elem);                                      \
    int32_t dbmsGetCheckpointRange(uint32_t accessWord, dbmsDbIdType paramId, T* minValue,       \
                                   T* maxValue, int32_t elem);                                   \
    int32_t dbmsGetFactoryRange(uint32_t accessWord, dbmsDbIdType paramId, T* minValue,          \
                                T* maxValue, int32_t elem);                                      \
    int32_t dbmsGetCurrentMinValue(uint32_t accessWord, dbmsDbIdType paramId, T* out, int32_t elem);    \
    int32_t dbmsGetCheckpointMinValue(uint32_t accessWord, dbmsDbIdType paramId, T* out, int32_t elem); \
    int32_t dbmsGetFactoryMinValue(uint32_t accessWord, dbmsDbIdType paramId, T* out, int32_t elem);    \
    int32_t dbmsGetCurrentMaxValue(uint32_t accessWord, dbmsDbIdType paramId, T* out, int32_t elem);    \
    int32_t dbmsGetCheckpointMaxValue(uint32_t accessWord, dbmsDbIdType paramId, T* out, int32_t elem); \
    int32_t dbmsGetFactoryMaxValue(uint32_t accessWord, dbmsDbIdType paramId, T* out, int32_t elem);    \
    int32_t dbmsGetCurrentResolution(uint32_t accessWord, dbmsDbIdType paramId, T* out, int32_t elem);  \
    int32_t dbmsGetCheckpointResolution(uint32_t accessWord, dbmsDbIdType paramId, T* out,       \
                                        int32_t elem);                                           \
    int32_t dbmsGetFactoryResolution(uint32_t accessWord, dbmsDbIdType paramId, T* out, int32_t elem);
    DBMS_NUMERIC_ATTRIBUTE_GETTERS(int16_t)
    DBMS_NUMERIC_ATTRIBUTE_GETTERS(int32_t)
    DBMS_NUMERIC_ATTRIBUTE_GETTERS(int64_t)
    DBMS_NUMERIC_ATTRIBUTE_GETTERS(float)
    DBMS_NUMERIC_ATTRIBUTE_GETTERS(double)
#undef DBMS_NUMERIC_ATTRIBUTE_GETTERS

    // Units (8 characters and a terminator) of numeric, list and block parameters.
    int32_t dbmsGetCurrentUnits(uint32_t accessWord, dbmsDbIdType paramId, unsigned char* out, int32_t elem);
    int32_t dbmsGetCheckpointUnits(uint32_t accessWord, dbmsDbIdType paramId, unsigned char* out,
                                   int32_t elem);
    int32_t dbmsGetFactoryUnits(uint32_t accessWord, dbmsDbIdType paramId, unsigned char* out, int32_t elem);

    // Setters: every set writes the working area.
    int32_t dbmsSetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId, const int16_t* value, int32_t elem);
    int32_t dbmsSetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId, const int32_t* value, int32_t elem);
    int32_t dbmsSetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId, const int64_t* value, int32_t elem);
    int32_t dbmsSetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId, const float* value, int32_t elem);
    int32_t dbmsSetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId, const double* value, int32_t elem);
    int32_t dbmsSetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId, const uint32_t* value, int32_t elem);
    int32_t dbmsSetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId, dbmsNString* value, int32_t elem);
    int32_t dbmsSetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId, dbmsBlock* value, int32_t elem);
#define DBMS_NUMERIC_ATTRIBUTE_SETTERS(T)                                                        \
    int32_t dbmsSetCurrentRange(uint32_t accessWord, dbmsDbIdType paramId, const T* minValue,    \
                                const T* maxValue, int32_t elem);                                \
    int32_t dbmsSetCurrentMinValue(uint32_t accessWord, dbmsDbIdType paramId, const T* value,    \
                                   int32_t elem);                                                \
    int32_t dbmsSetCurrentMaxValue(uint32_t accessWord, dbmsDbIdType paramId, const T* value,    \
                                   int32_t elem);                                                \
    int32_t dbmsSetCurrentResolution(uint32_t accessWord, dbmsDbIdType paramId, const T* value,  \
                                     int32_t elem);
    DBMS_NUMERIC_ATTRIBUTE_SETTERS(int16_t)
    DBMS_NUMERIC_ATTRIBUTE_SETTERS(int32_t)
    DBMS_NUMERIC_ATTRIBUTE_SETTERS(int64_t)
    DBMS_NUMERIC_ATTRIBUTE_SETTERS(float)
    DBMS_NUMERIC_ATTRIBUTE_SETTERS(double)
#undef DBMS_NUMERIC_ATTRIBUTE_SETTERS
    int32_t dbmsSetUnits(uint32_t accessWord, dbmsDbIdType paramId, const unsigned char* units,
                         int32_t elem);

    // Absolute set of one element's value: clipped, rounded, fitted to its list or
    // cut to its maximum length. 0, 1 with exitStatus, 256 for a refused enumerator
    // (exitStatus 133 when not in the list); after a set exitStatus is 200 or 201.
    int32_t dbmsSet(uint32_t accessWord, dbmsDbIdType paramId, dbmsInOutCurrValueDataType* value,
                    int32_t elem);
    // Writes the fields selected by the access word's value-enable mask.
    int32_t dbmsSetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsInOutAllDataType* record,
                       int32_t elem);
    int32_t dbmsSetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWShortType* record, int32_t elem);
    int32_t dbmsSetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWLongType* record, int32_t elem);
    int32_t dbmsSetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWLLongType* record, int32_t elem);
    int32_t dbmsSetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWFloatType* record, int32_t elem);
    int32_t dbmsSetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWDoubleType* record, int32_t elem);
    int32_t dbmsSetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWStringType* record, int32_t elem);
    int32_t dbmsSetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWBlockType* record, int32_t elem);
    int32_t dbmsSetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWEnumListType* record, int32_t elem);
    int32_t dbmsSetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWLongListType* record, int32_t elem);
    int32_t dbmsSetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWFloatListType* record, int32_t elem);
    int32_t dbmsSetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWDoubleListType* record,
                       int32_t elem);

    // Rounding to a resolution (halfway up), clipping to a range, fitting to a list.
    void dbmsRoundToRes(int16_t* value, int16_t resolution);
    void dbmsRoundToRes(int32_t* value, int32_t resolution);
    void dbmsRoundToRes(int64_t* value, int64_t resolution);
    void dbmsRoundToRes(float* value, float resolution);
    void dbmsRoundToRes(double* value, double resolution);
    void dbmsRoundToRange(int16_t* value, int16_t minValue, int16_t maxValue);
    void dbmsRoundToRange(int32_t* value, int32_t minValue, int32_t maxValue);
    void dbmsRoundToRange(int64_t* value, int64_t minValue, int64_t maxValue);
    void dbmsRoundToRange(float* value, float minValue, float maxValue);
    void dbmsRoundToRange(double* value, double minValue, double maxValue);
    void dbmsRoundToList(int32_t* value, dbmsLongList list, dbmsLongList resList);
    void dbmsRoundToList(float* value, dbmsFloatList list, dbmsFloatList resList);
    void dbmsRoundToList(double* value, dbmsDoubleList list, dbmsDoubleList resList);
    // 1 when the enumerator may be set; 0 (exitStatus 133 when not in the list).
    unsigned char dbmsEnumExists(uint32_t enumId, dbmsEnumList list);
    // ---- end of typed reads, accessors and absolute sets ----

    // ---- change-notification look-ups (the access word is not used) ----
    // Every registry holding the pair, in registry-list order, in a malloc'ed array
    // the caller frees; null and count 0 when none. 0.
    int32_t dbmsGetClientsToNotify(uint32_t accessWord, uint32_t paramId, int32_t* numberOfClients,
                                   uint32_t** clients, int32_t elem);
    // All pairs of the first registry of notifyClient's client number, malloc'ed;
    // null and count 0 when no registry matches or it is empty. 0.
    int32_t dbmsGetParametersNotifyingClient(uint32_t accessWord, uint32_t notifyClient,
                                             int32_t* count, dbmsParameterChangeNoticeType** list);
    // The aggregates naming the element, malloc'ed (null and count 0 for none);
    // the header look-up's status on failure.
    int32_t dbmsGetAggregatesToNotify(uint32_t accessWord, uint32_t paramId, int32_t* count,
                                      uint32_t** aggregates, int32_t elem);
    // The definition's parameter change list; a null out gives the count only. 0.
    int32_t dbmsGetParameterChangeList(uint32_t accessWord, int32_t* count,
                                       dbmsParameterChangeListType* out);
    // ---- end of change-notification look-ups ----

    // ---- set-up files and slots ----
    // A slot is named by its bare file name, "Qrs0.DBS" to "Qrs10.DBS"; any other
    // name is the path of an exported set-up file. Recalls write the working area
    // only, inside the caller's transaction; persistent-only values stay.
    // Save: 0, or 256 with the status out = exitStatus (162 not creatable or a name
    // of the store's own files, -131 not completely written: no file is left).
    int32_t dbmsSaveSetupFile(const char* name, int32_t* status);
    // The slot's set-up (the factory set-up for an empty slot) or an exported file;
    // the status out is the result.
    int32_t dbmsRecallSetupFile(const char* name, int32_t* status);
    // Clears a slot's flag (status 0) and keeps its file; any other name: status 161.
    void dbmsDeleteSetupFile(const char* name, int32_t* status);
    void dbmsDeleteAllSetupFiles(int32_t* status);
    // Factory set-up into the working area, then every slot file zero-filled.
    void dbmsMvlsecureFiles(int32_t* status);
    // 0; 256 with exitStatus -131 when the slot file could not be written (it is
    // removed and the slot is empty).
    int32_t dbmsSaveSetupSlot(int32_t slot);
    // 0; -123 when the slot file's CRC is wrong or its layout is not this store's.
    int32_t dbmsRecallSetupSlot(int32_t slot);
    // 0; 256 with exitStatus 162 (not creatable) or -131 (not written, removed).
    int32_t dbmsMakeExternalSetupDB(const char* path, FILE** currValFile);
    // 0 valid; 161 cannot be opened; -123 wrong CRC; -130 header unreadable.
    int32_t dbmsCheckForValidSetupDB(const char* path);
    // 0, 161, -123, -130, or the native or foreign recall's result.
    int32_t dbmsRecallExternalSetupDB(const char* path);
    // 0; 256 with exitStatus 160 for a file that does not fit its own layout or
    // this store's (nothing is written then).
    int32_t dbmsRecallNativeDB(FILE** file);
    // 0; 256 when some value could not be set, or with exitStatus 160 for a file
    // refused as a whole (bad layout, no set-up hash table: nothing is written).
    int32_t dbmsRecallForeignDB(FILE** file);
    // Refuses any file: exitStatus 160, 256.
    int32_t dbmsRecallAlienDB(FILE** file);
    // ---- end of set-up files and slots ----

    // ---- pseudo-parameter functions ----
    // Header word 3 of the element into out; the header look-up's status.
    int32_t dbmsGetFunctionId(dbmsDbIdType paramId, uint32_t* out, int32_t elem);
    // The function's record for the kind and attribute (a value request also takes a
    // record for all element values) with its descriptors, malloc'ed (release with
    // dbmsFreeFunctionInfo); null when there is none. 0.
    int32_t dbmsGetFunctionInfo(uint32_t functionId, int32_t kind, int32_t attribute,
                                FunctionInfoType** out);
    // 0, or 1 when the list is full.
    int32_t dbmsAddToPseudoChangeList(dbmsPseudoChangeListType entry);
    // Every entry in a new array the caller frees; the list is then empty. 0.
    int32_t dbmsGetPseudoChangeList(int32_t* count, dbmsPseudoChangeListType** out);
    // ---- end of pseudo-parameter functions ----

    // ---- arrays, lists, aggregates and relative sets ----
    // Whole arrays. Getters allocate (malloc) what they hand over: the record and its
    // holders or full records, the typed vector, the byte buffers of block elements;
    // the caller frees them. A parameter that is not an array gives count -1 and no
    // vector from the holder and full-record getters, -109 from the typed getters.
    int32_t dbmsGetArrayCurrentValue(uint32_t accessWord, dbmsDbIdType paramId,
                                     dbmsInOutCurrValueArrayDataType** out);
    int32_t dbmsGetArrayCheckpointValue(uint32_t accessWord, dbmsDbIdType paramId,
                                        dbmsInOutCurrValueArrayDataType** out);
    int32_t dbmsGetArrayFactoryValue(uint32_t accessWord, dbmsDbIdType paramId,
                                     dbmsInOutCurrValueArrayDataType** out);
#define DBMS_TYPED_ARRAY_ACCESSORS(T)                                                            \
    int32_t dbmsGetArrayCurrentValue(uint32_t accessWord, dbmsDbIdType paramId, int32_t* count, \
                                     T** values, dbmsDbFileType area);                          \
    int32_t dbmsGetArrayCheckpointValue(uint32_t accessWord, dbmsDbIdType paramId,              \
                                        int32_t* count, T** values);                            \
    int32_t dbmsGetArrayFactoryValue(uint32_t accessWord, dbmsDbIdType paramId, int32_t* count, \
                                     T** values);                                               \
    int32_t dbmsSetArray(uint32_t accessWord, dbmsDbIdType paramId, int32_t n, T** values);
    DBMS_TYPED_ARRAY_ACCESSORS(int16_t)
    DBMS_TYPED_ARRAY_ACCESSORS(int32_t)
    DBMS_TYPED_ARRAY_ACCESSORS(int64_t)
    DBMS_TYPED_ARRAY_ACCESSORS(float)
    DBMS_TYPED_ARRAY_ACCESSORS(double)
    DBMS_TYPED_ARRAY_ACCESSORS(uint32_t)
    DBMS_TYPED_ARRAY_ACCESSORS(dbmsNString)
    DBMS_TYPED_ARRAY_ACCESSORS(dbmsBlock)
#undef DBMS_TYPED_ARRAY_ACCESSORS
    int32_t dbmsGetAllArrayCurrent(uint32_t accessWord, dbmsDbIdType paramId,
                                   dbmsInOutAllArrayDataType** out);
    int32_t dbmsGetAllArrayCheckpoint(uint32_t accessWord, dbmsDbIdType paramId,
                                      dbmsInOutAllArrayDataType** out);
    int32_t dbmsGetAllArrayFactory(uint32_t accessWord, dbmsDbIdType paramId,
                                   dbmsInOutAllArrayDataType** out);
    // Setters list the elements whose stored value changed in changedElems.
    int32_t dbmsSetArray(uint32_t accessWord, dbmsDbIdType paramId,
                         dbmsInOutCurrValueArrayDataType* values);
    int32_t dbmsSetAllArray(uint32_t accessWord, dbmsDbIdType paramId,
                            dbmsInOutAllArrayDataType* records);
    // The committed values or full records of every element, into the caller's holder.
    int32_t dbmsGetArray(uint32_t accessWord, dbmsDbIdType paramId,
                         dbmsInOutCurrValueArrayDataType* holder);
    int32_t dbmsGetAllArray(uint32_t accessWord, dbmsDbIdType paramId,
                            dbmsInOutAllArrayDataType* holder);

    // Value lists, resolution lists and enumeration lists, per area; setters write
    // the working area. Counts above 62 (192 for an enumeration) are refused (-116).
#define DBMS_LIST_GETTERS(Area)                                                                  \
    int32_t dbmsGet##Area##List(uint32_t accessWord, dbmsDbIdType paramId, dbmsLongList* out,   \
                                int32_t elem);                                                  \
    int32_t dbmsGet##Area##List(uint32_t accessWord, dbmsDbIdType paramId, dbmsFloatList* out,  \
                                int32_t elem);                                                  \
    int32_t dbmsGet##Area##List(uint32_t accessWord, dbmsDbIdType paramId, dbmsDoubleList* out, \
                                int32_t elem);                                                  \
    int32_t dbmsGet##Area##List(uint32_t accessWord, dbmsDbIdType paramId, dbmsEnumList* out,   \
                                int32_t elem);                                                  \
    int32_t dbmsGet##Area##ListValues(uint32_t accessWord, dbmsDbIdType paramId,                \
                                      int32_t** values, int32_t elem);                          \
    int32_t dbmsGet##Area##ListValues(uint32_t accessWord, dbmsDbIdType paramId, float** values, \
                                      int32_t elem);                                            \
    int32_t dbmsGet##Area##ListValues(uint32_t accessWord, dbmsDbIdType paramId,                \
                                      double** values, int32_t elem);                           \
    int32_t dbmsGet##Area##ListValues(uint32_t accessWord, dbmsDbIdType paramId,                \
                                      uint32_t** values, int32_t elem);                         \
    int32_t dbmsGet##Area##ListNumberOfValues(uint32_t accessWord, dbmsDbIdType paramId,        \
                                              int32_t* out, int32_t elem);                      \
    int32_t dbmsGet##Area##ListSubrangeStart(uint32_t accessWord, dbmsDbIdType paramId,         \
                                             int32_t* out, int32_t elem);                       \
    int32_t dbmsGet##Area##ListSubrangeEnd(uint32_t accessWord, dbmsDbIdType paramId,           \
                                           int32_t* out, int32_t elem);                         \
    int32_t dbmsGet##Area##ListMask(uint32_t accessWord, dbmsDbIdType paramId,                  \
                                    dbmsEnumMaskType* out, int32_t elem);                       \
    int32_t dbmsGet##Area##ResList(uint32_t accessWord, dbmsDbIdType paramId, dbmsLongList* out, \
                                   int32_t elem);                                               \
    int32_t dbmsGet##Area##ResList(uint32_t accessWord, dbmsDbIdType paramId,                   \
                                   dbmsFloatList* out, int32_t elem);                           \
    int32_t dbmsGet##Area##ResList(uint32_t accessWord, dbmsDbIdType paramId,                   \
                                   dbmsDoubleList* out, int32_t elem);                          \
    int32_t dbmsGet##Area##ResListValues(uint32_t accessWord, dbmsDbIdType paramId,             \
                                         int32_t** values, int32_t elem);                       \
    int32_t dbmsGet##Area##ResListValues(uint32_t accessWord, dbmsDbIdType paramId,             \
                                         float** values, int32_t elem);                         \
    int32_t dbmsGet##Area##ResListValues(uint32_t accessWord, dbmsDbIdType paramId,             \
                                         double** values, int32_t elem);                        \
    int32_t dbmsGet##Area##ResListNumberOfValues(uint32_t accessWord, dbmsDbIdType paramId,     \
                                                 int32_t* out, int32_t elem);                   \
    int32_t dbmsGet##Area##ResListSubrangeStart(uint32_t accessWord, dbmsDbIdType paramId,      \
                                                int32_t* out, int32_t elem);                    \
    int32_t dbmsGet##Area##ResListSubrangeEnd(uint32_t accessWord, dbmsDbIdType paramId,        \
                                              int32_t* out, int32_t elem);
    DBMS_LIST_GETTERS(Current)
    DBMS_LIST_GETTERS(Checkpoint)
    DBMS_LIST_GETTERS(Factory)
#undef DBMS_LIST_GETTERS
    int32_t dbmsSetCurrentList(uint32_t accessWord, dbmsDbIdType paramId, const dbmsLongList* list,
                               int32_t elem);
    int32_t dbmsSetCurrentList(uint32_t accessWord, dbmsDbIdType paramId, const dbmsFloatList* list,
                               int32_t elem);
    int32_t dbmsSetCurrentList(uint32_t accessWord, dbmsDbIdType paramId,
                               const dbmsDoubleList* list, int32_t elem);
    int32_t dbmsSetCurrentList(uint32_t accessWord, dbmsDbIdType paramId, const dbmsEnumList* list,
                               int32_t elem);
    int32_t dbmsSetCurrentListValues(uint32_t accessWord, dbmsDbIdType paramId, const int32_t* count,
                                     const int32_t** values, int32_t elem);
    int32_t dbmsSetCurrentListValues(uint32_t accessWord, dbmsDbIdType paramId, const int32_t* count,
                                     const float** values, int32_t elem);
    int32_t dbmsSetCurrentListValues(uint32_t accessWord, dbmsDbIdType paramId, const int32_t* count,
                                     const double** values, int32_t elem);
    int32_t dbmsSetCurrentListValues(uint32_t accessWord, dbmsDbIdType paramId, const int32_t* count,
                                     const uint32_t** values, int32_t elem);
    // The subrange setters return -107 themselves for a type other than a list.
    int32_t dbmsSetCurrentListSubrangeStart(uint32_t accessWord, dbmsDbIdType paramId,
                                            const int32_t* position, int32_t elem);
    int32_t dbmsSetCurrentListSubrangeEnd(uint32_t accessWord, dbmsDbIdType paramId,
                                          const int32_t* position, int32_t elem);
    int32_t dbmsSetCurrentListMask(uint32_t accessWord, dbmsDbIdType paramId,
                                   const dbmsEnumMaskType* mask, int32_t elem);
    int32_t dbmsSetCurrentResList(uint32_t accessWord, dbmsDbIdType paramId,
                                  const dbmsLongList* list, int32_t elem);
    int32_t dbmsSetCurrentResList(uint32_t accessWord, dbmsDbIdType paramId,
                                  const dbmsFloatList* list, int32_t elem);
    int32_t dbmsSetCurrentResList(uint32_t accessWord, dbmsDbIdType paramId,
                                  const dbmsDoubleList* list, int32_t elem);
    int32_t dbmsSetCurrentResListValues(uint32_t accessWord, dbmsDbIdType paramId,
                                        const int32_t* count, const int32_t** values, int32_t elem);
    int32_t dbmsSetCurrentResListValues(uint32_t accessWord, dbmsDbIdType paramId,
                                        const int32_t* count, const float** values, int32_t elem);
    int32_t dbmsSetCurrentResListValues(uint32_t accessWord, dbmsDbIdType paramId,
                                        const int32_t* count, const double** values, int32_t elem);
    int32_t dbmsSetCurrentResListSubrangeStart(uint32_t accessWord, dbmsDbIdType paramId,
                                               const int32_t* position, int32_t elem);
    int32_t dbmsSetCurrentResListSubrangeEnd(uint32_t accessWord, dbmsDbIdType paramId,
                                             const int32_t* position, int32_t elem);
    // Member count and members of an aggregate (always from the factory area).
    int32_t dbmsGetAggregateList(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWAggType* out,
                                 int32_t elem);

    // Knob steps: clicks of type setRelative, setRelativeFine or setRelativeNoWrap
    // turned into a new value that the absolute set stores. Other types are counted
    // in bad_set_Relative and refused with 0.
    int32_t dbmsSetRelative(uint32_t accessWord, dbmsDbIdType paramId, int32_t clicks,
                            DbmsSetCmdType type, int32_t elem);
    // A position in the parameter's enumeration or value list, clamped to the list.
    int32_t dbmsSetListByIndex(uint32_t accessWord, dbmsDbIdType paramId, int32_t position,
                               int32_t elem);
    // A step toward zero from within one resolution of it (the range holding zero).
    unsigned char atPrecisionBoundary(const dbmsRWFloatType& record, float step) const;
    unsigned char atPrecisionBoundary(const dbmsRWDoubleType& record, double step) const;
    // ---- end of arrays, lists, aggregates and relative sets ----

private:
    std::vector<dbmsHashEntryType>* hashTableFor(int32_t table);
    dbmsKeyIndex* hashIndexFor(const std::vector<dbmsHashEntryType>* table);
    void selectCurrentValueFiles();
    void computeDerivedSizes();
    void checkSetupSlots();
};

// C-callable dump for the kernel shell.
void dbmsDumpDbms(dbmsDbObject* object);
