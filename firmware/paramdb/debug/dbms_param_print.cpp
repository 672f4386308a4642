#include "paramdb/dbms_param_print.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "paramdb/dbms_byte_order.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/dbms_value_types.h"
#include "shellSym.h"

namespace {

// Offsets in the header records of the words this print follows.
struct RecordLayout {
    int units;   // -1: none
    int range;
    int value;
};

RecordLayout layoutFor(uint32_t type)
{
    switch (type) {
    case evalShort: case evalLong: case evalLongLong: case evalFloat: case evalDouble:
        return {20, 24, 28};
    case evalNString: return {-1, -1, 24};
    case evalBlock: return {20, -1, 28};
    case evalEnumList: return {-1, -1, 20};
    case evalLongList: case evalFloatList: case evalDoubleList: return {56, -1, 52};
    }
    return {-1, -1, -1};
}

std::string fullName(const dbmsDbObject* db, uint32_t native)
{
    const dbmsTocEntryType& names = db->tocEntry(dbmsNameRecordTbl);
    uint32_t d = DBMS_GET_DIR_INDEX(native);
    if (!names.present() || d >= names.numElements)
        return "";
    const uint8_t* rec = db->definitionImage + db->tablePosition(dbmsNameRecordTbl, d);
    uint32_t length = dbmsGetBE32(rec);
    if (length == 0)
        return "";
    const uint8_t* text =
        db->definitionImage + db->tablePosition(dbmsFullNameTbl, DBMS_LOC_INDEX(dbmsGetBE32(rec + 4)));
    return std::string(reinterpret_cast<const char*>(text), length);
}

// One number of the type at p (big-endian), as text.
std::string number(uint32_t type, const uint8_t* p)
{
    char buf[64];
    switch (type) {
    case evalShort:
        std::snprintf(buf, sizeof buf, "%d", static_cast<int16_t>(dbmsGetBE16(p)));
        break;
    case evalLong: case evalLongList:
        std::snprintf(buf, sizeof buf, "%" PRId32, static_cast<int32_t>(dbmsGetBE32(p)));
        break;
    case evalLongLong:
        std::snprintf(buf, sizeof buf, "%" PRId64, static_cast<int64_t>(dbmsGetBE64(p)));
        break;
    case evalFloat: case evalFloatList: {
        uint32_t bits = dbmsGetBE32(p);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        std::snprintf(buf, sizeof buf, "%.9g", f);
        break;
    }
    case evalDouble: case evalDoubleList: {
        uint64_t bits = dbmsGetBE64(p);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        std::snprintf(buf, sizeof buf, "%.17g", d);
        break;
    }
    default:
        buf[0] = '\0';
    }
    return buf;
}

int numberWidth(uint32_t type)
{
    switch (type) {
    case evalShort: return 2;
    case evalLongLong: case evalDouble: case evalDoubleList: return 8;
    }
    return 4;
}

std::string valueText(const dbmsDbObject* db, uint32_t type, uint32_t location)
{
    if (location == 0)
        return "computed";
    const auto lock = db->readLockOf(dbmsCheckpointArea);
    const uint8_t* p = db->checkpointArea +
                       db->tablePosition(static_cast<int32_t>(DBMS_LOC_TABLE(location)),
                                         DBMS_LOC_INDEX(location));
    char buf[200];
    switch (type) {
    case evalNString: {
        uint32_t n = dbmsGetBE32(p);
        if (n > 127)
            n = 127;
        return "\"" + std::string(reinterpret_cast<const char*>(p + 4), n) + "\"";
    }
    case evalBlock:
        std::snprintf(buf, sizeof buf, "%" PRIu32 " bytes", dbmsGetBE32(p));
        return buf;
    case evalEnumList:
        std::snprintf(buf, sizeof buf, "enumerator 0x%08" PRIx32, dbmsGetBE32(p));
        return buf;
    }
    return number(type, p);
}

void printElement(const dbmsDbObject* db, uint32_t type, int32_t position, int32_t elem)
{
    const uint8_t* rec = db->definitionImage + position;
    if (type == evalAggregate) {
        std::printf("  [%" PRId32 "] constraint 0x%" PRIx32 " members %" PRIu32 "\n", elem,
                    dbmsGetBE32(rec), dbmsGetBE32(rec + 8));
        return;
    }
    std::printf("  [%" PRId32 "] attributes 0x%08" PRIx32 " constraint 0x%" PRIx32
                " word3 0x%" PRIx32 " function 0x%" PRIx32 " aggNotify 0x%" PRIx32 "\n",
                elem, dbmsGetBE32(rec), dbmsGetBE32(rec + 4), dbmsGetBE32(rec + 8),
                dbmsGetBE32(rec + 12), dbmsGetBE32(rec + 16));
    RecordLayout layout = layoutFor(type);
    std::string line = "       value " + valueText(db, type, dbmsGetBE32(rec + layout.value));
    if (layout.range >= 0 && dbmsGetBE32(rec + layout.range) != 0) {
        uint32_t w = dbmsGetBE32(rec + layout.range);
        const uint8_t* p = db->definitionImage +
                           db->tablePosition(static_cast<int32_t>(DBMS_LOC_TABLE(w)), DBMS_LOC_INDEX(w));
        line += " range " + number(type, p) + " .. " + number(type, p + numberWidth(type));
    }
    if (layout.units >= 0 && dbmsGetBE32(rec + layout.units) != 0) {
        uint32_t w = dbmsGetBE32(rec + layout.units);
        const uint8_t* p = db->definitionImage +
                           db->tablePosition(static_cast<int32_t>(DBMS_LOC_TABLE(w)), DBMS_LOC_INDEX(w));
        std::string units(reinterpret_cast<const char*>(p), DBMS_UNITS_LEN);
        units.resize(std::strlen(units.c_str()));
        line += " units \"" + units + "\"";
    }
    if (type == evalNString)
        line += " maxLength " + std::to_string(dbmsGetBE32(rec + 20));
    std::printf("%s\n", line.c_str());
}

}  // namespace

int32_t dbmsPrintParamDefinition(dbmsDbObject* db, uint32_t paramId)
{
    if (db == nullptr || !db->dbStarted) {
        std::printf("parameter database not started\n");
        return 1;
    }
    dbmsDbIdType native = paramId;
    int32_t count;
    if (db->dbmsGetArrayNumElems(native, &count) != 0) {
        std::printf("paramId %#" PRIx32 ": not found, exitStatus %" PRId32 "\n", paramId,
                    db->exitStatus);
        return 1;
    }
    if (DBMS_IS_HASH_TAG(native))
        db->dbmsHashLookup(native, &native);
    uint32_t type = DBMS_GET_ID_TYPE(native);
    const dbmsValueTypeInfo* info = dbmsValueTypeInfoFor(type);
    std::printf("%s: paramId 0x%08" PRIx32 " native 0x%08" PRIx32 " %s, ",
                fullName(db, native).c_str(), paramId, native, info ? info->name : "?");
    if (count < 0)
        std::printf("scalar\n");
    else
        std::printf("%" PRId32 " elements\n", count);
    for (int32_t elem = count < 0 ? -1 : 0; elem < (count < 0 ? 0 : count); ++elem) {
        dbmsDbIdType id = native;
        int32_t position;
        if (db->dbmsGetHdrRecLocation(&id, elem, &position) != 0) {
            std::printf("  [%" PRId32 "] no header record\n", elem);
            continue;
        }
        printElement(db, type, position, elem);
    }
    std::fflush(stdout);
    return 0;
}

int32_t dbmsShowParam(uint32_t paramId)
{
    return dbmsPrintParamDefinition(DbmsInterfaceLibPtr, paramId);
}

SHELL_FUNC(dbmsShowParam);
