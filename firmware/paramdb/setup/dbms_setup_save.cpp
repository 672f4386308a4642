// Saving a set-up: the persistent values are saved first, then the set-up part of
// every table is taken from the new current-value file into a slot file or an
// exported file. A disk too full for the file fails the save cleanly: the partial
// file is removed and the instrument goes on.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "paramdb/dbms_byte_order.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_file_write.h"
#include "paramdb/dbms_setup_file.h"
#include "paramdb/dbms_value_types.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "vxfs.h"

namespace {

std::vector<uint8_t> readCurrValFile(const dbmsDbObject& db, FILE* currValFile)
{
    std::vector<uint8_t> file(static_cast<size_t>(db.internalSetupDBSize));
    std::rewind(currValFile);
    long status = static_cast<long>(std::fread(file.data(), file.size(), 1, currValFile));
    SYS_ASSERT(status == 1);
    return file;
}

dbmsNvTocEntryType entryOf(const std::vector<uint8_t>& file, int nv)
{
    return dbmsNvTocEntryType::decode(file.data() + DBMS_TOC_OFFSET + (nv - 1) * DBMS_NV_TOC_ENTRY_SIZE);
}

void putEntry(std::vector<uint8_t>* file, int nv, const dbmsNvTocEntryType& e)
{
    e.encode(file->data() + DBMS_TOC_OFFSET + (nv - 1) * DBMS_NV_TOC_ENTRY_SIZE);
}

void append(std::vector<uint8_t>* to, const std::vector<uint8_t>& from, uint64_t position, uint64_t bytes)
{
    bool insideFile = position + bytes <= from.size();
    SYS_ASSERT(insideFile);
    to->insert(to->end(), from.begin() + static_cast<long>(position),
               from.begin() + static_cast<long>(position + bytes));
}

// The set-up part of a table with an element size: behind its persistent-only part.
void appendSetupPart(const dbmsDbObject& db, const std::vector<uint8_t>& cv, int nv,
                     dbmsNvTocEntryType* e, std::vector<uint8_t>* file)
{
    uint32_t only = db.nvPersistentOnlySize[nv];
    append(file, cv, static_cast<uint64_t>(e->offset) + only, db.nvTableSize[nv] - only);
    e->numElements -= db.tocEntry(dbmsNvTableToTableType(nv)).numPersistentOnly;
}

// The set-up strings or blocks packed as {length, bytes} records, in header order.
uint32_t appendRecords(const std::vector<uint8_t>& cv, const dbmsNvTocEntryType& e,
                       const std::vector<uint32_t>& valueOffsets, int32_t onlyCount, int32_t count,
                       std::vector<uint8_t>* file)
{
    size_t before = file->size();
    for (int32_t j = onlyCount; j < count; ++j) {
        uint64_t record = static_cast<uint64_t>(e.offset) + valueOffsets[static_cast<size_t>(j)];
        bool recordInsideFile = record + 4 <= cv.size();
        SYS_ASSERT(recordInsideFile);
        append(file, cv, record, 4 + static_cast<uint64_t>(dbmsGetBE32(cv.data() + record)));
    }
    return static_cast<uint32_t>(file->size() - before);
}

std::vector<uint8_t> buildSlotFile(const dbmsDbObject& db, const std::vector<uint8_t>& cv)
{
    std::vector<uint8_t> file(cv.begin(), cv.begin() + DBMS_NV_FIRST_DATA_OFFSET);
    for (int nv = 1; nv <= DBMS_NUM_NV_VALUE_TABLES; ++nv) {
        dbmsNvTocEntryType e = entryOf(cv, nv);
        if (!(e.flags & DBMS_TBL_PRESENT))
            continue;
        uint32_t position = static_cast<uint32_t>(file.size());
        appendSetupPart(db, cv, nv, &e, &file);
        e.offset = position;
        putEntry(&file, nv, e);
    }
    dbmsPutBE32(file.data() + DBMS_HDR_SIZE, static_cast<uint32_t>(file.size()));
    return file;
}

std::vector<uint8_t> buildExportedFile(const dbmsDbObject& db, const std::vector<uint8_t>& cv)
{
    std::vector<uint8_t> file(cv.begin(), cv.begin() + DBMS_NV_FIRST_DATA_OFFSET);
    for (int nv = 1; nv <= DBMS_NUM_NV_VALUE_TABLES; ++nv) {
        dbmsNvTocEntryType e = entryOf(cv, nv);
        if (!(e.flags & DBMS_TBL_PRESENT))
            continue;
        uint32_t position = static_cast<uint32_t>(file.size());
        if (e.elementSize != 0)
            appendSetupPart(db, cv, nv, &e, &file);
        else if (nv == dbmsNvStringTbl)
            e.numElements = appendRecords(cv, e, db.persistentStringOffsets, db.numPersistentOnlyStrings,
                                          db.numPersistentStrings, &file);
        else if (nv == dbmsNvBlockTbl)
            e.numElements = appendRecords(cv, e, db.persistentBlockOffsets, db.numPersistentOnlyBlocks,
                                          db.numPersistentBlocks, &file);
        else
            SYS_ASSERT(0);
        e.offset = position;
        putEntry(&file, nv, e);
    }

    // The set-up hash table lets another definition find each value by identifier.
    dbmsNvTocEntryType hash = entryOf(cv, dbmsNvSetupHashTbl);
    hash.flags |= DBMS_TBL_PRESENT;
    hash.offset = static_cast<uint32_t>(file.size());
    hash.numElements = static_cast<uint32_t>(db.setupHashTable.size());
    putEntry(&file, dbmsNvSetupHashTbl, hash);
    for (const dbmsHashEntryType& h : db.setupHashTable) {
        uint8_t bytes[8];
        dbmsPutBE32(bytes, h.hashId);
        dbmsPutBE32(bytes + 4, h.nativeId);
        file.insert(file.end(), bytes, bytes + 8);
    }

    // The creation time in place of the stamp: an exported file is never taken
    // for one of the store's own files.
    dbmsPutBE32(file.data() + DBMS_HDR_SIZE, static_cast<uint32_t>(file.size()));
    dbmsPutBE32(file.data() + DBMS_HDR_STAMP, static_cast<uint32_t>(std::time(nullptr)));
    return file;
}

}  // namespace

int32_t dbmsDbObject::dbmsSaveSetupFile(const char* name, int32_t* statusOut)
{
    int32_t result;
    if (dbmsSavePersistentValues() != 0) {
        // The set-up is taken from the new current-value file, which does not hold
        // the committed values now.
        exitStatus = DBMS_CANT_WRITE_FILE;
        result = DBMS_PARTIAL;
    } else {
        int slot = dbmsSetupSlotOfName(name);
        result = slot >= 0 ? dbmsSaveSetupSlot(slot) : dbmsMakeExternalSetupDB(name, &currValNewFile);
    }
    *statusOut = result == 0 ? 0 : exitStatus;
    return result;
}

int32_t dbmsDbObject::dbmsSaveSetupSlot(int32_t slot)
{
    bool slotInRange = slot >= 0 && slot < DBMS_NUM_SETUP_SLOTS;
    SYS_ASSERT(slotInRange);
    FILE* setupSlotsFile = vxfsFopen(setupFilename[slot], "w+b");
    SYS_ASSERT(setupSlotsFile != NULL);
    std::vector<uint8_t> file = buildSlotFile(*this, readCurrValFile(*this, currValNewFile));

    bool written = dbmsWriteStampedFile(setupSlotsFile, setupFilename[slot], file);
    bool closed = std::fclose(setupSlotsFile) == 0;
    if (!written || !closed) {
        vxfsRemove(setupFilename[slot]);
        setupExists[slot] = false;
        SYS_logMsg("dbmsSaveSetupSlot: cannot write %s, the slot is empty\n",
                   reinterpret_cast<_Vx_usr_arg_t>(setupFilename[slot]));
        exitStatus = DBMS_CANT_WRITE_FILE;
        return DBMS_PARTIAL;
    }
    setupExists[slot] = true;
    return 0;
}

int32_t dbmsDbObject::dbmsMakeExternalSetupDB(const char* path, FILE** currValFile)
{
    // The name comes from the user: it may not replace the store's own files.
    if (dbmsIsStoreFileName(path)) {
        SYS_syncLogMsg("dbmsMakeExternalSetupDB: %s is the name of a database file, not written\n",
                       reinterpret_cast<_Vx_usr_arg_t>(path));
        exitStatus = DBMS_SETUP_FILE_NOT_CREATED;
        return DBMS_PARTIAL;
    }
    FILE* setupFile = vxfsFopen(path, "w+b");
    if (setupFile == nullptr) {
        exitStatus = DBMS_SETUP_FILE_NOT_CREATED;
        return DBMS_PARTIAL;
    }
    std::vector<uint8_t> file = buildExportedFile(*this, readCurrValFile(*this, *currValFile));
    bool written = dbmsWriteStampedFile(setupFile, path, file);
    bool closed = std::fclose(setupFile) == 0;
    if (!written || !closed) {
        vxfsRemove(path);
        exitStatus = DBMS_CANT_WRITE_FILE;
        return DBMS_PARTIAL;
    }
    return 0;
}
