// Recalling a set-up from a slot or from an exported file written under this
// definition. The values go into the working area inside the caller's transaction;
// persistent-only values are never touched. Files are checked before use: a slot
// file must have this store's slot layout, an exported file is untrusted and must
// fit its own layout and this store's before any value is written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "paramdb/dbms_byte_order.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_setup_file.h"
#include "paramdb/dbms_value_types.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "vxfs.h"

namespace {

const int32_t kStringMaxLengthOffset = 20;   // in a string header record
const int32_t kBlockMaxLengthOffset = 24;    // in a block header record

// Persistent-only values lie first in each table, so this is what follows them: a table of 24
// bytes with 8 persistent-only bytes has 16 set-up bytes.
uint32_t setupBytes(const dbmsDbObject& db, int nv)
{
    return db.nvTableSize[nv] - db.nvPersistentOnlySize[nv];
}

// A slot file as this store writes it: every entry where the slot layout puts it.
bool slotLayoutMatches(const dbmsDbObject& db, const std::vector<uint8_t>& file)
{
    // The size field must equal the slot size, which is also the length of the buffer the caller
    // has read.
    if (dbmsGetBE32(file.data() + DBMS_HDR_SIZE) != static_cast<uint32_t>(db.internalSetupSlotSize))
        return false;
    // Tables must follow one another without gaps, so each expected offset is the sum of the
    // set-up parts before it.
    uint32_t position = DBMS_NV_FIRST_DATA_OFFSET;
    for (int nv = 1; nv <= DBMS_NUM_NV_VALUE_TABLES; ++nv) {
        dbmsNvTocEntryType e =
            dbmsNvTocEntryType::decode(file.data() + DBMS_TOC_OFFSET + (nv - 1) * DBMS_NV_TOC_ENTRY_SIZE);
        const dbmsNvTocEntryType& layout = db.nvToc[nv - 1];
        bool present = (layout.flags & DBMS_TBL_PRESENT) != 0;
        if (((e.flags & DBMS_TBL_PRESENT) != 0) != present)
            return false;
        if (!present)
            continue;
        uint32_t only = db.tocEntry(dbmsNvTableToTableType(nv)).numPersistentOnly;
        // The file counts only set-up elements: a table of 6 elements, 2 of them persistent-only,
        // must say 4 here.
        if (e.elementSize != layout.elementSize || e.offset != position ||
            e.numElements != layout.numElements - only)
            return false;
        position += setupBytes(db, nv);
    }
    // The recall copies straight from this buffer by these offsets, so the end of the last table
    // must lie inside it.
    return position <= file.size();
}

// Counts the pending change and writes the bytes at offset in the table of a
// value-file table.
void writeSetupBytes(dbmsDbObject* db, int nv, uint32_t offset, uint32_t length, const uint8_t* bytes)
{
    // The same offset serves both calls: here it is relative to the value-file table, below it is
    // added to the position of the table's first element.
    db->Set(static_cast<dbmsNvTableType>(nv), static_cast<int32_t>(offset), static_cast<int32_t>(length),
            bytes);
    db->Set(db->tablePosition(dbmsNvTableToTableType(nv), 0) + static_cast<int32_t>(offset),
            static_cast<int32_t>(length), bytes);
}

// The packed records of a native file against the set-up strings or blocks of this
// definition: not more records than set-up values, each within its value's room.
const char* checkNativeRecords(const dbmsDbObject& db, const dbmsSetupFileImage& image,
                               const std::vector<uint32_t>& records, int headerTable,
                               int32_t maxLengthOffset, int valueTable,
                               const std::vector<uint32_t>& valueOffsets, int32_t onlyCount,
                               int32_t count)
{
    // With 5 persistent values of which 2 are persistent-only, at most 3 records fit. Fewer are
    // accepted, and the values without a record keep what they hold.
    if (records.size() > static_cast<size_t>(count - onlyCount))
        return "more set-up strings or blocks than this database has";
    for (size_t k = 0; k < records.size(); ++k) {
        // Records carry no identifier. The save packs them in header order behind the
        // persistent-only ones, so with 2 of those, record 0 belongs to value 2.
        uint32_t j = static_cast<uint32_t>(onlyCount) + static_cast<uint32_t>(k);
        // The limit comes from this definition's header record, never from the file: a record of
        // 20 characters is refused for a parameter that allows 16.
        uint32_t maxLength =
            dbmsGetBE32(db.definitionImage + db.tablePosition(headerTable, j) + maxLengthOffset);
        uint32_t length = image.recordLength(records[k]);
        // The sum is kept in 64 bits, so a huge length cannot wrap round to a small end. The 4 is
        // the length word in front of the bytes.
        uint64_t end = static_cast<uint64_t>(valueOffsets[j]) + 4 + length;
        if (length > maxLength || end > db.tableSize[valueTable])
            return "string or block longer than its parameter allows";
    }
    return nullptr;
}

const char* checkNativeLayout(const dbmsDbObject& db, const dbmsSetupFileImage& image)
{
    // Tables the file lacks are skipped and may be smaller than here. With room for 4 elements of
    // 4 bytes, 5 elements make 20 bytes against 16 and are refused. The product is taken in 64
    // bits because 0x40000001 elements of 4 bytes would come out as 4 in 32 bits. Strings and
    // blocks have element size 0 and are checked record by record below.
    for (int nv = 1; nv <= DBMS_NUM_NV_VALUE_TABLES; ++nv) {
        const dbmsNvTocEntryType& e = image.entry[nv - 1];
        if (!(e.flags & DBMS_TBL_PRESENT))
            continue;
        if (!(db.nvToc[nv - 1].flags & DBMS_TBL_PRESENT))
            return "table this database does not keep";
        if (e.elementSize != 0 && static_cast<uint64_t>(e.numElements) * e.elementSize > setupBytes(db, nv))
            return "table larger than this database's set-up";
    }
    const char* why = checkNativeRecords(db, image, image.stringRecords, dbmsStringHdrTbl,
                                         kStringMaxLengthOffset, dbmsStringValueTbl,
                                         db.persistentStringOffsets, db.numPersistentOnlyStrings,
                                         db.numPersistentStrings);
    if (why == nullptr)
        why = checkNativeRecords(db, image, image.blockRecords, dbmsBlockHdrTbl, kBlockMaxLengthOffset,
                                 dbmsBlockValueTbl, db.persistentBlockOffsets,
                                 db.numPersistentOnlyBlocks, db.numPersistentBlocks);
    return why;
}

}  // namespace

// Shared with the foreign recall: a refused file changes nothing.
int32_t dbmsRefuseSetupFile(dbmsDbObject* db, const char* why)
{
    SYS_logMsg("set-up file refused: %s\n", reinterpret_cast<_Vx_usr_arg_t>(why));
    db->exitStatus = DBMS_SETUP_FILE_REFUSED;
    return DBMS_PARTIAL;
}

// The name chooses the source: a filled slot, the factory file for an empty slot, or an exported
// file for any other name. The result goes to both the return value and statusOut.
int32_t dbmsDbObject::dbmsRecallSetupFile(const char* name, int32_t* statusOut)
{
    // A failed save is logged there and repeated by the next commit.
    dbmsSavePersistentValues();
    // Set after the save, so that a status left by the save does not pass for the recall's.
    exitStatus = DBMS_OP_BEGUN;
    int32_t result;
    int slot = dbmsSetupSlotOfName(name);
    if (slot < 0) {
        result = dbmsRecallExternalSetupDB(name);
    } else if (setupExists[slot]) {
        result = dbmsRecallSetupSlot(slot);
    } else {
        // The other two branches publish the working area themselves, once their file has passed
        // its first checks.
        publishWorkingArea();
        int32_t status;
        result = dbmsRecallFactoryFile(&status);
    }
    *statusOut = result;
    return result;
}

// CRC, length and layout are all checked before the working area is published, so a slot file that
// fails them leaves it as it was. The caller comes here only for a slot marked as existing, hence
// the assertion rather than an error when the file does not open.
int32_t dbmsDbObject::dbmsRecallSetupSlot(int32_t slot)
{
    bool slotInRange = slot >= 0 && slot < DBMS_NUM_SETUP_SLOTS;
    SYS_ASSERT(slotInRange);
    FILE* setupSlotFile = vxfsFopen(setupFilename[slot], "rb");
    SYS_ASSERT(setupSlotFile != NULL);
    if (dbmsCheckCrc(&setupSlotFile, false, 0) != 0) {
        std::fclose(setupSlotFile);
        return DBMS_FILE_CRC_WRONG;
    }
    // The CRC alone does not tell a slot file from another file of the store (the
    // boot disk's slots can be replaced from outside): its layout must be a slot's.
    std::vector<uint8_t> file(static_cast<size_t>(internalSetupSlotSize));
    std::rewind(setupSlotFile);
    // Read as one item of the full slot size, so a file that is too short counts as a failed read.
    if (std::fread(file.data(), file.size(), 1, setupSlotFile) != 1 || !slotLayoutMatches(*this, file)) {
        std::fclose(setupSlotFile);
        return DBMS_FILE_CRC_WRONG;
    }
    publishWorkingArea();

    for (int nv = 1; nv <= DBMS_NUM_NV_VALUE_TABLES; ++nv) {
        if (!(nvToc[nv - 1].flags & DBMS_TBL_PRESENT))
            continue;
        // The second word of a contents entry is the table's offset, already proved by the layout
        // check to be the expected position.
        uint32_t offset =
            dbmsGetBE32(file.data() + DBMS_TOC_OFFSET + (nv - 1) * DBMS_NV_TOC_ENTRY_SIZE + 4);
        // A slot holds each table's set-up part unpacked, strings and blocks included, so one copy
        // behind the persistent-only part restores the table.
        writeSetupBytes(this, nv, nvPersistentOnlySize[nv], setupBytes(*this, nv), file.data() + offset);
    }
    int status = std::fclose(setupSlotFile);
    SYS_ASSERT(status == 0);
    return 0;
}

// Tests only that the file opens, its CRC holds and a whole header can be read. The tables are not
// examined, so a recall may still refuse a file that passes here.
int32_t dbmsDbObject::dbmsCheckForValidSetupDB(const char* path)
{
    FILE* setupFile = vxfsFopen(path, "rb");
    if (setupFile == nullptr)
        return DBMS_SETUP_FILE_MISSING;
    int32_t result = 0;
    uint8_t header[DBMS_HEADER_SIZE];
    if (dbmsCheckCrc(&setupFile, false, 0) != 0)
        result = DBMS_FILE_CRC_WRONG;
    else if (std::fseek(setupFile, 0, SEEK_SET) != 0 || std::fread(header, sizeof header, 1, setupFile) != 1)
        result = DBMS_CANT_READ_HEADER;
    std::fclose(setupFile);
    return result;
}

// Open, CRC and header errors return before anything is set or published; the table contents are
// checked later, by whichever recall is chosen.
int32_t dbmsDbObject::dbmsRecallExternalSetupDB(const char* path)
{
    FILE* recallFile = vxfsFopen(path, "rb");
    if (recallFile == nullptr)
        return DBMS_SETUP_FILE_MISSING;
    if (dbmsCheckCrc(&recallFile, false, 0) != 0) {
        std::fclose(recallFile);
        return DBMS_FILE_CRC_WRONG;
    }
    uint8_t header[DBMS_HEADER_SIZE];
    if (std::fseek(recallFile, 0, SEEK_SET) != 0 || std::fread(header, sizeof header, 1, recallFile) != 1) {
        std::fclose(recallFile);
        return DBMS_CANT_READ_HEADER;
    }

    dbmsInOutCurrValueDataType done;
    done.enumValue = DBMS_ENUM_DONE_ID;
    dbmsSet(ownAccessWord, DBMS_SETUP_RECALL_ID, &done, DBMS_SCALAR_ELEM);
    publishWorkingArea();

    dbmsVersionType version = {dbmsGetBE16(header + DBMS_HDR_VERSION), dbmsGetBE16(header + DBMS_HDR_VERSION + 2),
                               dbmsGetBE16(header + DBMS_HDR_VERSION + 4)};
    dbmsCompatCompareType compat;
    dbmsCompatiblityCheck(version, &compat);
    bool sameId = std::strncmp(reinterpret_cast<const char*>(header + DBMS_HDR_ID), databaseID, DBMS_DBID_LEN) == 0;
    bool sameVersion = version.major == dbVersion.major && version.minor == dbVersion.minor &&
                       version.patch == dbVersion.patch;
    // The native recall copies bytes by position, which needs identical tables, so identifier and
    // all three version numbers must match. A file of 1.0.1 read under 1.0.2 takes the foreign
    // way, where each value is found by its hash identifier.
    int32_t result = sameId && sameVersion && compat.major == 2 ? dbmsRecallNativeDB(&recallFile)
                                                                 : dbmsRecallForeignDB(&recallFile);
    if (result == 0) {
        int status = std::fclose(recallFile);
        SYS_ASSERT(status == 0);
        return 0;
    }
    // The result already tells of a failure, so the outcome of this close is not looked at.
    std::fclose(recallFile);
    return result;
}

// Both checks cover the whole file before the first write, so the loop below needs no bounds tests
// of its own.
int32_t dbmsDbObject::dbmsRecallNativeDB(FILE** file)
{
    dbmsSetupFileImage image;
    const char* why = dbmsReadSetupFileImage(*file, &image);
    if (why == nullptr)
        why = checkNativeLayout(*this, image);
    if (why != nullptr)
        return dbmsRefuseSetupFile(this, why);

    for (int nv = 1; nv <= DBMS_NUM_NV_VALUE_TABLES; ++nv) {
        const dbmsNvTocEntryType& e = image.entry[nv - 1];
        if (!(e.flags & DBMS_TBL_PRESENT))
            continue;
        if (nv == dbmsNvStringTbl || nv == dbmsNvBlockTbl) {
            bool strings = nv == dbmsNvStringTbl;
            const std::vector<uint32_t>& records = strings ? image.stringRecords : image.blockRecords;
            const std::vector<uint32_t>& offsets = strings ? persistentStringOffsets : persistentBlockOffsets;
            int32_t onlyCount = strings ? numPersistentOnlyStrings : numPersistentOnlyBlocks;
            // Packed records are spread out to their values' own places: "abc" is 7 bytes in the
            // file, a length of 3 and three characters, and is written with its length word at
            // that value's offset. Bytes behind it in the value's room are not touched.
            for (size_t k = 0; k < records.size(); ++k)
                writeSetupBytes(this, nv, offsets[static_cast<size_t>(onlyCount) + k],
                                4 + image.recordLength(records[k]), image.at(records[k]));
        } else {
            // The layout check bounds this product by the set-up part, so it neither wraps nor
            // runs into the next table. A shorter table leaves the remaining elements unchanged.
            writeSetupBytes(this, nv, nvPersistentOnlySize[nv], e.numElements * e.elementSize, image.at(e.offset));
        }
    }
    return 0;
}

int32_t dbmsDbObject::dbmsRecallAlienDB(FILE** file)
{
    bool recallFile = file != nullptr && *file != nullptr;
    SYS_ASSERT(recallFile);
    exitStatus = DBMS_SETUP_FILE_REFUSED;
    return DBMS_PARTIAL;
}
