// Start-up of the store: loads the definition file, validates or rebuilds the
// factory set-up file and the two current-value files, builds the working and
// check-point areas, validates the set-up slots and loads the hash tables.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "paramdb/dbms_byte_order.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_value_types.h"
#include "platform/nvram_config.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "vxfs.h"

namespace {

// Where an older (1.0.0) current-value file keeps the serial number.
const long kOldSerialPosition = 1974;
const uint32_t kMaxSerialLength = 16;

dbmsVersionType decodeVersion(const uint8_t* p)
{
    return {dbmsGetBE16(p), dbmsGetBE16(p + 2), dbmsGetBE16(p + 4)};
}

bool versionLater(const dbmsVersionType& a, const dbmsVersionType& b)
{
    if (a.major != b.major)
        return a.major > b.major;
    if (a.minor != b.minor)
        return a.minor > b.minor;
    return a.patch > b.patch;
}

FILE* openForUpdate(const char* path)
{
    return vxfsFopen(path, "r+b");
}

void closeFile(FILE* file)
{
    int status = std::fclose(file);
    SYS_ASSERT(status == 0);
}

}  // namespace

void dbmsDbObject::dbmsCompatiblityCheck(dbmsVersionType version,
                                         dbmsCompatCompareType* result) const
{
    auto cmp = [](uint16_t file, uint16_t store) { return file == store ? 2 : (store > file ? 1 : 0); };
    result->major = cmp(version.major, dbmsVersion.major);
    result->minor = cmp(version.minor, dbmsVersion.minor);
    result->patch = cmp(version.patch, dbmsVersion.patch);
}

std::vector<dbmsHashEntryType>* dbmsDbObject::hashTableFor(int32_t table)
{
    switch (table) {
    case dbmsParamHashTbl: return &paramHashTable;
    case dbmsEnumHashTbl: return &enumHashTable;
    case dbmsType9And10HashTbl: return &type9And10HashTable;
    }
    return nullptr;
}

int32_t dbmsDbObject::dbmsLoadHashTable(int32_t table)
{
    if (table >= 1 && table <= DBMS_NUM_TABLES && !toc[table - 1].present())
        return 0;
    std::vector<dbmsHashEntryType>* hash = hashTableFor(table);
    if (hash == nullptr) {
        exitStatus = DBMS_BAD_HASH_ID;
        return 1;
    }
    uint32_t count = toc[table - 1].numElements;
    hash->resize(count);
    const uint8_t* p = definitionImage + tablePosition(table, 0);
    for (uint32_t i = 0; i < count; ++i, p += 8)
        (*hash)[i] = {dbmsGetBE32(p), dbmsGetBE32(p + 4)};
    hashIndexFor(hash)->build(*hash);
    return 0;
}

void dbmsDbObject::dbmsMakeDirtyRamDB()
{
    uint32_t total = 0;
    for (int t = 1; t <= dbmsLastValueTypeTbl; ++t)
        total += toc[t - 1].size();

    uint8_t header[DBMS_HEADER_SIZE];
    uint8_t tocBytes[DBMS_NUM_TABLES * DBMS_TOC_ENTRY_SIZE];
    std::memcpy(header, definitionImage, DBMS_HEADER_SIZE);
    std::memcpy(tocBytes, definitionImage + dbmsGetBE32(header + DBMS_HDR_TOC_OFFSET),
                sizeof tocBytes);

    // Tables 52 to 94 stay in the factory area only; table 95 follows table 51.
    dbmsTocEntryType locations =
        dbmsTocEntryType::decode(tocBytes + (dbmsHeaderLocationTbl - 1) * DBMS_TOC_ENTRY_SIZE);
    uint32_t factoryLocationsOffset = locations.offset;
    uint32_t locationsSize = locations.size();
    locations.offset = DBMS_FIRST_TABLE_OFFSET + total;
    locations.encode(tocBytes + (dbmsHeaderLocationTbl - 1) * DBMS_TOC_ENTRY_SIZE);
    for (int t = dbmsFunctionIndexTbl; t < dbmsHeaderLocationTbl; ++t) {
        uint8_t* e = tocBytes + (t - 1) * DBMS_TOC_ENTRY_SIZE;
        dbmsPutBE16(e, static_cast<uint16_t>(dbmsGetBE16(e) & ~DBMS_TBL_PRESENT));
    }
    sizeOfRamDB = static_cast<int32_t>(DBMS_FIRST_TABLE_OFFSET + total + locationsSize);
    dbmsPutBE32(header + DBMS_HDR_SIZE, static_cast<uint32_t>(sizeOfRamDB));

    delete[] workingArea;
    workingArea = new uint8_t[sizeOfRamDB];
    std::memcpy(workingArea, header, DBMS_HEADER_SIZE);
    std::memcpy(workingArea + DBMS_HEADER_SIZE, tocBytes, sizeof tocBytes);
    std::memcpy(workingArea + DBMS_FIRST_TABLE_OFFSET,
                definitionImage + dbmsGetBE16(header + DBMS_HDR_FIRST_DATA), total);
    std::memcpy(workingArea + DBMS_FIRST_TABLE_OFFSET + total,
                definitionImage + databaseStartOffset + factoryLocationsOffset, locationsSize);
}

void dbmsDbObject::selectCurrentValueFiles()
{
    // Only the CRC check logs; a file with the right CRC fails only on its stamp.
    bool newCrcRight = currValNewFile && dbmsCheckCrc(&currValNewFile, false, 0) == 0;
    bool oldCrcRight = currValOldFile && dbmsCheckCrc(&currValOldFile, false, 0) == 0;
    bool newValid = newCrcRight && dbmsCheckCrc(&currValNewFile, true, 0) == 0;
    bool oldValid = oldCrcRight && dbmsCheckCrc(&currValOldFile, true, 0) == 0;

    if (newValid && !oldValid) {
        if (currValOldFile)
            closeFile(currValOldFile);
        currValOldFile = vxfsFopen(currValOldFilename, "w+b");
        SYS_ASSERT(currValOldFile != NULL);
        dbmsFileCopy(&currValNewFile, &currValOldFile);
        closeFile(currValOldFile);
        currValOldFile = openForUpdate(currValOldFilename);
        SYS_ASSERT(currValOldFile != NULL);
    } else if (!newValid && oldValid) {
        if (currValNewFile)
            closeFile(currValNewFile);
        currValNewFile = vxfsFopen(currValNewFilename, "w+b");
        SYS_ASSERT(currValNewFile != NULL);
        dbmsFileCopy(&currValOldFile, &currValNewFile);
        closeFile(currValNewFile);
        currValNewFile = openForUpdate(currValNewFilename);
        SYS_ASSERT(currValNewFile != NULL);
    } else if (!newValid && !oldValid) {
        // A first start has no values to lose and says nothing.
        if ((newCrcRight && !newValid) || (oldCrcRight && !oldValid))
            SYS_logMsg("dbmsStart: the current values belong to another definition, "
                       "values reset to factory\n");
        else if (currValNewFile || currValOldFile)
            SYS_logMsg("dbmsStart: no valid current-value file, values reset to factory\n");
        if (currValOldFile)
            closeFile(currValOldFile);
        if (currValNewFile)
            closeFile(currValNewFile);
        dbmsMakeInternalSetupDB(currValOldFilename, dbmsFactoryArea);
        dbmsMakeInternalSetupDB(currValNewFilename, dbmsFactoryArea);
        currValOldFile = openForUpdate(currValOldFilename);
        SYS_ASSERT(currValOldFile != NULL);
        currValNewFile = openForUpdate(currValNewFilename);
        SYS_ASSERT(currValNewFile != NULL);
    }
    int32_t status = dbmsCheckCrc(&currValNewFile, true, 0);
    SYS_ASSERT(status == EXIT_SUCCESS);
    status = dbmsCheckCrc(&currValOldFile, true, 0);
    SYS_ASSERT(status == EXIT_SUCCESS);
}

void dbmsDbObject::computeDerivedSizes()
{
    for (int t = 1; t <= DBMS_NUM_TABLES; ++t) {
        tableSize[t] = t <= dbmsLastValueTypeTbl ? toc[t - 1].size() : 0;
        persistentOnlySize[t] = 0;
    }
    for (int nv = 1; nv <= DBMS_NUMBER_OF_NV_TPRS; ++nv) {
        nvTableSize[nv] = nvToc[nv - 1].size();
        nvPersistentOnlySize[nv] = 0;
    }
    uint32_t persistentOnlyTotal = 0;
    for (int nv = 1; nv <= DBMS_NUM_NV_VALUE_TABLES; ++nv) {
        int t = dbmsNvTableToTableType(nv);
        uint32_t size = toc[t - 1].bytesOf(toc[t - 1].numPersistentOnly);
        persistentOnlySize[t] = size;
        nvPersistentOnlySize[nv] = size;
        persistentOnlyTotal += size;
    }
    internalSetupSlotSize = internalSetupDBSize - static_cast<int32_t>(persistentOnlyTotal);

    // Value offsets of the persistent strings and blocks, in header-table order.
    auto valueOffsets = [this](int headerTable, int locationOffset, int32_t* count,
                               int32_t* onlyCount, std::vector<uint32_t>* offsets) {
        const dbmsTocEntryType& e = toc[headerTable - 1];
        *count = static_cast<int32_t>(e.numPersistent);
        *onlyCount = static_cast<int32_t>(e.numPersistentOnly);
        offsets->assign(e.numPersistent, 0);
        for (uint32_t j = 0; j < e.numPersistent; ++j) {
            const uint8_t* rec = definitionImage + tablePosition(headerTable, j);
            (*offsets)[j] = DBMS_LOC_INDEX(dbmsGetBE32(rec + locationOffset));
        }
    };
    valueOffsets(dbmsStringHdrTbl, 24, &numPersistentStrings, &numPersistentOnlyStrings,
                 &persistentStringOffsets);
    valueOffsets(dbmsBlockHdrTbl, 28, &numPersistentBlocks, &numPersistentOnlyBlocks,
                 &persistentBlockOffsets);
}

void dbmsDbObject::checkSetupSlots()
{
    for (int n = 0; n < DBMS_NUM_SETUP_SLOTS; ++n) {
        FILE* slot = vxfsFopen(setupFilename[n], "rb");
        if (slot == nullptr)
            continue;
        setupExists[n] = dbmsCheckCrc(&slot, true, 0) == 0;
        closeFile(slot);
        if (!setupExists[n]) {
            SYS_logMsg(" removing %s...\n", reinterpret_cast<_Vx_usr_arg_t>(setupFilename[n]));
            vxfsRemove(setupFilename[n]);
        }
    }
    // Former places of slots 9 and 10.
    for (const char* former : {"/nvram/Qrs9.DBS", "/nvram/Qrs10.DBS"})
        if (vxfsExists(former))
            vxfsRemove(former);
}

int32_t dbmsDbObject::dbmsStart(uint32_t /*accessWord*/)
{
    currentCmdInProgress = dbmsStartCmd;
    if (!dbInitialized) {
        exitStatus = DBMS_NOT_INITIALIZED;
        return 1;
    }
    if (dbStarted) {
        exitStatus = DBMS_ALREADY_STARTED;
        return DBMS_PARTIAL;
    }

    FILE* dbFile = vxfsFopen(factoryDbFilename, "rb");
    if (dbFile == nullptr) {
        exitStatus = DBMS_CANT_OPEN_DB;
        return 1;
    }
    if (dbmsFindDbStart(&dbFile, &databaseStartOffset) != 0) {
        std::fclose(dbFile);
        exitStatus = DBMS_NO_DB_HEADER;
        return 1;
    }
    if (dbmsCheckCrc(&dbFile, false, databaseStartOffset) != 0) {
        std::fclose(dbFile);
        exitStatus = DBMS_DB_CRC_FAILED;
        return 1;
    }

    int status = std::fseek(dbFile, databaseStartOffset + DBMS_HDR_VERSION, SEEK_SET);
    SYS_ASSERT(status == 0);
    uint8_t versionBytes[6];
    status = static_cast<int>(std::fread(versionBytes, sizeof versionBytes, 1, dbFile));
    SYS_ASSERT(status == 1);
    dbVersion = decodeVersion(versionBytes);
    dbmsCompatCompareType compat;
    dbmsCompatiblityCheck(dbVersion, &compat);
    if (compat.major != 2) {
        SYS_logMsg("DBMS not compatible with factory DB\n");
        std::fclose(dbFile);
        exitStatus = DBMS_DB_INCOMPATIBLE;
        return 1;
    }

    // Header and table of contents, then the whole file into the factory area.
    uint8_t head[DBMS_FIRST_TABLE_OFFSET];
    status = std::fseek(dbFile, databaseStartOffset, SEEK_SET);
    SYS_ASSERT(status == 0);
    status = static_cast<int>(std::fread(head, sizeof head, 1, dbFile));
    SYS_ASSERT(status == 1);
    std::memcpy(databaseSignature, head + DBMS_HDR_SIGNATURE, DBMS_SIGNATURE_LEN);
    databaseSignature[DBMS_SIGNATURE_LEN] = '\0';
    std::memcpy(databaseID, head + DBMS_HDR_ID, DBMS_DBID_LEN);
    databaseID[DBMS_DBID_LEN] = '\0';
    databaseStamp = dbmsGetBE32(head + DBMS_HDR_STAMP);
    uint32_t size = dbmsGetBE32(head + DBMS_HDR_SIZE);
    delete[] definitionImage;
    definitionImage = new uint8_t[size < sizeof head ? sizeof head : size]();
    status = std::fseek(dbFile, databaseStartOffset, SEEK_SET);
    SYS_ASSERT(status == 0);
    status = static_cast<int>(std::fread(definitionImage, size, 1, dbFile));
    SYS_ASSERT(status == 1);
    std::fclose(dbFile);

    for (int t = 0; t < DBMS_NUM_TABLES; ++t)
        toc[t] = dbmsTocEntryType::decode(definitionImage + DBMS_TOC_OFFSET + t * DBMS_TOC_ENTRY_SIZE);
    const dbmsTocEntryType& setupHash = toc[dbmsSetupHashTbl - 1];
    setupHashTable.resize(setupHash.numElements);
    for (uint32_t i = 0; i < setupHash.numElements; ++i) {
        const uint8_t* p = definitionImage + tablePosition(dbmsSetupHashTbl, i);
        setupHashTable[i] = {dbmsGetBE32(p), dbmsGetBE32(p + 4)};
    }

    // Factory set-up file: rebuilt from the factory values when missing or damaged, or
    // when a definition that keeps the stamp of the stored values brings new factory
    // values (the file is only ever made from them).
    factorySetupFile = vxfsFopen(factorySetupFilename, "rb");
    if (factorySetupFile == nullptr || dbmsCheckCrc(&factorySetupFile, true, 0) != 0 ||
        !dbmsInternalSetupDBMatches(factorySetupFile, dbmsFactoryArea)) {
        if (factorySetupFile)
            std::fclose(factorySetupFile);
        dbmsMakeInternalSetupDB(factorySetupFilename, dbmsFactoryArea);
        factorySetupFile = openForUpdate(factorySetupFilename);
        SYS_ASSERT(factorySetupFile != NULL);
        status = dbmsCheckCrc(&factorySetupFile, true, 0);
        SYS_ASSERT(status == EXIT_SUCCESS);
    }
    uint8_t nvTocBytes[DBMS_NUMBER_OF_NV_TPRS * DBMS_NV_TOC_ENTRY_SIZE];
    std::fseek(factorySetupFile, DBMS_TOC_OFFSET, SEEK_SET);
    status = static_cast<int>(
        std::fread(nvTocBytes, DBMS_NV_TOC_ENTRY_SIZE, DBMS_NUMBER_OF_NV_TPRS, factorySetupFile));
    SYS_ASSERT(status == DBMS_NUMBER_OF_NV_TPRS);
    for (int i = 0; i < DBMS_NUMBER_OF_NV_TPRS; ++i)
        nvToc[i] = dbmsNvTocEntryType::decode(nvTocBytes + i * DBMS_NV_TOC_ENTRY_SIZE);

    // Current-value files; an empty new file counts as missing.
    currValNewFile = openForUpdate(currValNewFilename);
    currValOldFile = openForUpdate(currValOldFilename);
    if (currValNewFile) {
        int seekResult = std::fseek(currValNewFile, 0, SEEK_END);
        if (seekResult != 0) {
            SYS_logMsg("dbmsStart: Can't seek in file %s. Return Value = %ld\n",
                       reinterpret_cast<_Vx_usr_arg_t>(currValNewFilename), seekResult);
            bool cantSeek = false;
            SYS_ASSERT(cantSeek);
        }
        if (std::ftell(currValNewFile) == 0) {
            std::fclose(currValNewFile);
            currValNewFile = nullptr;
        }
    }

    // A file of version 1.0.0 carries the serial number; hand it to NVRAM.
    if (currValNewFile) {
        uint8_t fileVersionBytes[6];
        if (std::fseek(currValNewFile, DBMS_HDR_VERSION, SEEK_SET) == 0 &&
            std::fread(fileVersionBytes, sizeof fileVersionBytes, 1, currValNewFile) == 1) {
            dbmsVersionType fileVersion = decodeVersion(fileVersionBytes);
            const dbmsVersionType first = {1, 0, 0};
            bool isFirst = fileVersion.major == 1 && fileVersion.minor == 0 && fileVersion.patch == 0;
            uint8_t lengthBytes[4];
            if (versionLater(dbmsVersion, first) && isFirst &&
                std::fseek(currValNewFile, kOldSerialPosition, SEEK_SET) == 0 &&
                std::fread(lengthBytes, 4, 1, currValNewFile) == 1) {
                dbmsNString serial = {};
                uint32_t length = dbmsGetBE32(lengthBytes);
                if (length > kMaxSerialLength)
                    length = kMaxSerialLength;
                if (std::fread(serial.chars, 1, length, currValNewFile) == length) {
                    serial.numChars = static_cast<int32_t>(length);
                    nvramConfigCommitValue(NVRAM_SERIAL_NUMBER_ID, &serial);
                }
            }
        }
    }

    selectCurrentValueFiles();

    closeFile(factorySetupFile);
    factorySetupFile = nullptr;
    status = std::fseek(currValNewFile, 0, SEEK_END);
    SYS_ASSERT(status == 0);
    internalSetupDBSize = static_cast<int32_t>(std::ftell(currValNewFile));

    dbmsMakeDirtyRamDB();
    delete[] checkpointArea;
    checkpointArea = new uint8_t[sizeOfRamDB];
    std::memcpy(checkpointArea, workingArea, sizeOfRamDB);

    computeDerivedSizes();
    checkSetupSlots();

    const dbmsTocEntryType& dirEntry = toc[dbmsDirectoryTbl - 1];
    directory.resize(dirEntry.numElements);
    for (uint32_t d = 0; d < dirEntry.numElements; ++d) {
        const uint8_t* p = definitionImage + tablePosition(dbmsDirectoryTbl, d);
        directory[d] = {dbmsGetBE32(p), dbmsGetBE32(p + 4)};
    }
    const dbmsTocEntryType& locEntry = toc[dbmsHeaderLocationTbl - 1];
    headerLocations.resize(locEntry.size() / 4);
    for (size_t i = 0; i < headerLocations.size(); ++i)
        headerLocations[i] =
            dbmsGetBE32(definitionImage + tablePosition(dbmsHeaderLocationTbl, 0) + 4 * i);

    for (int table : {dbmsParamHashTbl, dbmsEnumHashTbl, dbmsType9And10HashTbl}) {
        status = dbmsLoadHashTable(table);
        SYS_ASSERT(status == EXIT_SUCCESS);
    }

    dbStarted = true;
    return 0;
}
