// Recalling a set-up exported under another definition of the database: the file's
// set-up hash table names every value by its hash identifier, and each is set with
// the typed set, so values are clipped, rounded and checked as any set. Parameters
// this definition does not have, and elements it does not have, are skipped.
// Every table index, record and element the file names is checked before the first
// value is set: a bad file is refused as a whole.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "paramdb/dbms_absolute_set.h"
#include "paramdb/dbms_byte_order.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_setup_file.h"
#include "platform/sys_log.h"

namespace {

struct SetupEntry {
    dbmsDbIdType hashId;
    int nvTable;
    uint32_t first;   // element in the table, or record ordinal for strings and blocks
    uint32_t count;
    bool scalar;
};

bool isVersion100File(const dbmsSetupFileImage& image)
{
    const uint8_t* header = image.at(0);
    return std::memcmp(header + DBMS_HDR_SIGNATURE, "00000000", DBMS_SIGNATURE_LEN) == 0 &&
           dbmsGetBE16(header + DBMS_HDR_VERSION) == 1 && dbmsGetBE16(header + DBMS_HDR_VERSION + 2) == 0 &&
           dbmsGetBE16(header + DBMS_HDR_VERSION + 4) == 0;
}

const char* readSetupHashTable(const dbmsSetupFileImage& image, std::vector<SetupEntry>* entries)
{
    const dbmsNvTocEntryType& table = image.entry[dbmsNvSetupHashTbl - 1];
    if (!(table.flags & DBMS_TBL_PRESENT))
        return isVersion100File(image)
                   ? "version 1.0.0 set-up files carry no set-up hash table and cannot be recalled"
                   : "no set-up hash table";
    for (uint32_t i = 0; i < table.numElements; ++i) {
        const uint8_t* p = image.at(table.offset + 8 * i);
        uint32_t location = dbmsGetBE32(p + 4);
        SetupEntry e;
        e.hashId = dbmsGetBE32(p);
        e.nvTable = static_cast<int>(DBMS_SETUP_LOC_TABLE(location));
        e.first = DBMS_SETUP_LOC_INDEX(location);
        uint32_t count = DBMS_SETUP_LOC_COUNT(location);
        e.scalar = count == DBMS_SETUP_LOC_SCALAR;
        e.count = e.scalar ? 1 : count;
        if (e.nvTable < 1 || e.nvTable > DBMS_NUM_NV_VALUE_TABLES)
            return "set-up hash table names a table that holds no set-up values";
        const dbmsNvTocEntryType& values = image.entry[e.nvTable - 1];
        if (!(values.flags & DBMS_TBL_PRESENT))
            return "set-up hash table names a table the file does not hold";
        // The value is read as the table's type: the identifier must be of that type.
        if (DBMS_GET_ID_TYPE(e.hashId) != dbmsNvTypeCode(e.nvTable))
            return "set-up hash table entry of another type than its table";
        uint64_t available = e.nvTable == dbmsNvStringTbl  ? image.stringRecords.size()
                             : e.nvTable == dbmsNvBlockTbl ? image.blockRecords.size()
                                                           : values.numElements;
        if (static_cast<uint64_t>(e.first) + e.count > available)
            return "set-up hash table entry outside its table";
        entries->push_back(e);
    }
    return nullptr;
}

// Element k of an entry as the typed set takes it. A string is copied into
// string, a block into a new buffer the caller frees.
dbmsInOutCurrValueDataType valueOf(const dbmsSetupFileImage& image, const SetupEntry& e, uint32_t k,
                                   dbmsNString* string, dbmsBlock* block)
{
    dbmsInOutCurrValueDataType v;
    std::memset(&v, 0, sizeof v);
    const dbmsNvTocEntryType& table = image.entry[e.nvTable - 1];
    if (e.nvTable == dbmsNvStringTbl || e.nvTable == dbmsNvBlockTbl) {
        bool isString = e.nvTable == dbmsNvStringTbl;
        uint32_t start = (isString ? image.stringRecords : image.blockRecords)[e.first + k];
        uint32_t length = image.recordLength(start);
        if (isString) {
            string->numChars = static_cast<int32_t>(length);
            std::memcpy(string->chars, image.at(start + 4), length);
            string->chars[length] = '\0';
            v.stringValue = string;
        } else {
            block->length = static_cast<int32_t>(length);
            block->data = static_cast<uint8_t*>(std::malloc(length ? length : 1));
            std::memcpy(block->data, image.at(start + 4), length);
            v.blockValue = block;
        }
        return v;
    }
    const uint8_t* p = image.at(table.offset + (e.first + k) * table.elementSize);
    switch (e.nvTable) {
    case dbmsNvShortTbl: v.shortValue = static_cast<int16_t>(dbmsGetBE16(p)); break;
    case dbmsNvLongTbl:
    case dbmsNvLongListTbl: v.longValue = static_cast<int32_t>(dbmsGetBE32(p)); break;
    case dbmsNvEnumTbl: v.enumValue = dbmsGetBE32(p); break;
    case dbmsNvFloatTbl:
    case dbmsNvFloatListTbl: {
        uint32_t bits = dbmsGetBE32(p);
        std::memcpy(&v.floatValue, &bits, sizeof bits);
        break;
    }
    case dbmsNvDoubleTbl:
    case dbmsNvDoubleListTbl: {
        uint64_t bits = dbmsGetBE64(p);
        std::memcpy(&v.doubleValue, &bits, sizeof bits);
        break;
    }
    case dbmsNvLLongTbl: v.llongValue = static_cast<int64_t>(dbmsGetBE64(p)); break;
    }
    return v;
}

}  // namespace

int32_t dbmsDbObject::dbmsRecallForeignDB(FILE** file)
{
    dbmsSetupFileImage image;
    std::vector<SetupEntry> entries;
    const char* why = dbmsReadSetupFileImage(*file, &image);
    if (why == nullptr)
        why = readSetupHashTable(image, &entries);
    if (why != nullptr)
        return dbmsRefuseSetupFile(this, why);
    if (!image.blockRecords.empty())
        SYS_logMsg("recalling BLOCKS!!!!\n");

    foreignRecallInProgress = 1;
    bool failed = false;
    for (const SetupEntry& e : entries) {
        if (e.nvTable == dbmsNvBlockTbl)
            SYS_logMsg("recalling block param %#lx\n", static_cast<_Vx_usr_arg_t>(e.hashId));
        // A parameter whose type changed cannot take the old value.
        dbmsDbIdType nativeId;
        if (dbmsHashLookup(e.hashId, &nativeId) == 0 && DBMS_GET_ID_TYPE(nativeId) != DBMS_GET_ID_TYPE(e.hashId)) {
            exitStatus = DBMS_BAD_TYPE;
            failed = true;
            continue;
        }
        for (uint32_t k = 0; k < e.count; ++k) {
            dbmsNString string;
            dbmsBlock block = {0, nullptr};
            dbmsInOutCurrValueDataType value = valueOf(image, e, k, &string, &block);
            int32_t elem = e.scalar ? DBMS_SCALAR_ELEM : static_cast<int32_t>(k);
            int32_t status = dbmsSet(ownAccessWord, e.hashId, &value, elem);
            std::free(block.data);
            if (status != 0 && exitStatus != DBMS_HASH_NOT_FOUND && exitStatus != DBMS_BAD_ELEMENT)
                failed = true;
        }
    }
    foreignRecallInProgress = 0;
    return failed ? DBMS_PARTIAL : 0;
}
