// Value files (current values, factory set-up, set-up slots): a 64-byte header, 12
// table-of-contents entries and the persistent elements of the eleven current-value
// tables, all big-endian, written from one value area.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "paramdb/dbms_byte_order.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_file_write.h"
#include "paramdb/dbms_value_types.h"
#include "platform/sys_assert.h"
#include "vxfs.h"

namespace {

// The whole file in memory: header, entries and data.
std::vector<uint8_t> buildValueFile(const dbmsDbObject& db, const uint8_t* image)
{
    std::vector<uint8_t> file(DBMS_NV_FIRST_DATA_OFFSET, 0);
    uint8_t* entries = file.data() + DBMS_TOC_OFFSET;
    for (int nv = 1; nv <= DBMS_NUM_NV_VALUE_TABLES; ++nv) {
        int t = dbmsNvTableToTableType(nv);
        const dbmsTocEntryType& e = db.tocEntry(t);
        dbmsNvTocEntryType entry = {};
        if (e.flags & DBMS_TBL_PERSISTENT) {
            uint32_t bytes = e.bytesOf(e.numPersistent);
            const uint8_t* from = image + db.tablePosition(t, 0);
            entry = {DBMS_TBL_PRESENT, e.elementSize, static_cast<uint32_t>(file.size()),
                     e.numPersistent, 0};
            file.insert(file.end(), from, from + bytes);
            entries = file.data() + DBMS_TOC_OFFSET;   // the insert may move the buffer
        }
        entry.encode(entries + (nv - 1) * DBMS_NV_TOC_ENTRY_SIZE);
    }
    uint32_t size = static_cast<uint32_t>(file.size());
    dbmsNvTocEntryType setupHash = {0, 8, size, db.tocEntry(dbmsSetupHashTbl).numElements, 0};
    setupHash.encode(entries + (DBMS_NUMBER_OF_NV_TPRS - 1) * DBMS_NV_TOC_ENTRY_SIZE);

    uint8_t* header = file.data();
    dbmsPutBE32(header + DBMS_HDR_MAGIC, DBMS_MAGIC);
    dbmsPutBE16(header + DBMS_HDR_FIRST_DATA, DBMS_NV_FIRST_DATA_OFFSET);
    dbmsPutBE16(header + DBMS_HDR_FILE_KIND, 1);
    dbmsPutBE16(header + DBMS_HDR_VERSION, db.dbVersion.major);
    dbmsPutBE16(header + DBMS_HDR_VERSION + 2, db.dbVersion.minor);
    dbmsPutBE16(header + DBMS_HDR_VERSION + 4, db.dbVersion.patch);
    dbmsPutBE32(header + DBMS_HDR_SIZE, size);
    dbmsPutBE32(header + DBMS_HDR_STAMP, db.databaseStamp);
    dbmsPutBE32(header + DBMS_HDR_TOC_OFFSET, DBMS_TOC_OFFSET);
    header[DBMS_HDR_TOC_ENTRY_SIZE] = DBMS_NV_TOC_ENTRY_SIZE;
    dbmsPutBE16(header + DBMS_HDR_TOC_ENTRIES, DBMS_NUMBER_OF_NV_TPRS);
    std::memcpy(header + DBMS_HDR_SIGNATURE, db.databaseSignature, DBMS_SIGNATURE_LEN);
    std::memcpy(header + DBMS_HDR_ID, db.databaseID, DBMS_DBID_LEN);
    return file;
}

// Taken whole under the area's read lock, so a commit never lands half in a file.
std::vector<uint8_t> snapshotValueFile(const dbmsDbObject& db, dbmsDbFileType area,
                                       const uint8_t* image)
{
    const auto lock = db.readLockOf(area);
    return buildValueFile(db, image);
}

}  // namespace

void dbmsDbObject::dbmsMakeInternalSetupDB(const char* path, dbmsDbFileType area)
{
    FILE* newDbFilePtr = vxfsFopen(path, "w+b");
    SYS_ASSERT(newDbFilePtr != NULL);
    const uint8_t* image = areaImage(area);
    if (image == nullptr)
        SYS_ASSERT(0);
    std::vector<uint8_t> file = snapshotValueFile(*this, area, image);
    const uint8_t* entries = file.data() + DBMS_TOC_OFFSET;
    const uint8_t* data = file.data() + DBMS_NV_FIRST_DATA_OFFSET;
    size_t dataBytes = file.size() - DBMS_NV_FIRST_DATA_OFFSET;

    long status = static_cast<long>(std::fwrite(file.data(), DBMS_HEADER_SIZE, 1, newDbFilePtr));
    SYS_ASSERT(status == 1);
    status = static_cast<long>(
        std::fwrite(entries, DBMS_NV_TOC_ENTRY_SIZE, DBMS_NUMBER_OF_NV_TPRS, newDbFilePtr));
    SYS_ASSERT(status == DBMS_NUMBER_OF_NV_TPRS);
    if (dataBytes != 0) {
        status = static_cast<long>(std::fwrite(data, dataBytes, 1, newDbFilePtr));
        SYS_ASSERT(status == 1);
    }
    status = dbmsStampCrc(&newDbFilePtr, 0);
    SYS_ASSERT(status == EXIT_SUCCESS);
    status = std::fclose(newDbFilePtr);
    SYS_ASSERT(status == 0);
}

int32_t dbmsDbObject::dbmsWriteInternalSetupDB(const char* path, dbmsDbFileType area)
{
    const uint8_t* image = areaImage(area);
    if (image == nullptr)
        SYS_ASSERT(0);
    FILE* newDbFilePtr = vxfsFopen(path, "w+b");
    if (newDbFilePtr == nullptr)
        return DBMS_CANT_WRITE_FILE;
    std::vector<uint8_t> file = snapshotValueFile(*this, area, image);
    // Durable before it counts as saved: a power loss afterwards keeps it.
    bool written = dbmsWriteStampedFile(newDbFilePtr, path, file);
    bool closed = std::fclose(newDbFilePtr) == 0;
    return written && closed ? 0 : DBMS_CANT_WRITE_FILE;
}

bool dbmsDbObject::dbmsInternalSetupDBMatches(FILE* file, dbmsDbFileType area) const
{
    const uint8_t* image = areaImage(area);
    if (image == nullptr || file == nullptr)
        return false;
    std::vector<uint8_t> expected = snapshotValueFile(*this, area, image);
    if (!dbmsStampBytes(expected) || std::fseek(file, 0, SEEK_END) != 0)
        return false;
    long length = std::ftell(file);
    if (length < 0 || static_cast<size_t>(length) != expected.size())
        return false;
    std::vector<uint8_t> held(expected.size());
    std::rewind(file);
    return std::fread(held.data(), held.size(), 1, file) == 1 && held == expected;
}

void dbmsDbObject::dbmsFileCopy(FILE** source, FILE** destination)
{
    int status = std::fseek(*source, 0, SEEK_END);
    SYS_ASSERT(status == 0);
    long length = std::ftell(*source);
    std::vector<uint8_t> bytes(length > 0 ? static_cast<size_t>(length) : 0);
    std::rewind(*source);
    if (!bytes.empty()) {
        bool cantReadFile = std::fread(bytes.data(), bytes.size(), 1, *source) == 1;
        SYS_ASSERT(cantReadFile);
    }
    std::rewind(*destination);
    if (!bytes.empty()) {
        bool cantWriteFile = std::fwrite(bytes.data(), bytes.size(), 1, *destination) == 1;
        SYS_ASSERT(cantWriteFile);
    }
    if (std::fflush(*destination) != 0)
        SYS_ASSERT(0);
}
