// Table-level access to the value areas: byte reads and compare-before-write byte
// writes, the count of persistent-only changes, and the transfer of one table
// element to or from the field of the typed record it feeds. The areas keep the
// definition file's big-endian layout; records are in the host's order.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "paramdb/dbms_byte_order.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_value_types.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

namespace {

const int32_t kMaxStringChars = DBMS_NSTRING_MAX_CHARS - 1;

// Every typed record starts with its current value, so one element of a current-value
// table maps onto the start of the record whatever its type.
static_assert(offsetof(dbmsRWShortType, currentValue) == 0);
static_assert(offsetof(dbmsRWLongType, currentValue) == 0);
static_assert(offsetof(dbmsRWLLongType, currentValue) == 0);
static_assert(offsetof(dbmsRWFloatType, currentValue) == 0);
static_assert(offsetof(dbmsRWDoubleType, currentValue) == 0);
static_assert(offsetof(dbmsRWEnumListType, currentValue) == 0);
static_assert(offsetof(dbmsRWLongListType, currentValue) == 0);
static_assert(offsetof(dbmsRWFloatListType, currentValue) == 0);
static_assert(offsetof(dbmsRWDoubleListType, currentValue) == 0);

// Big-endian bytes of one value of 2, 4 or 8 bytes to the host's order and back;
// floating-point values travel as their bit patterns.
void fromBE(const uint8_t* p, void* value, int width)
{
    switch (width) {
    case 2: { uint16_t v = dbmsGetBE16(p); std::memcpy(value, &v, 2); break; }
    case 4: { uint32_t v = dbmsGetBE32(p); std::memcpy(value, &v, 4); break; }
    case 8: { uint64_t v = dbmsGetBE64(p); std::memcpy(value, &v, 8); break; }
    }
}

void toBE(const void* value, uint8_t* p, int width)
{
    switch (width) {
    case 2: { uint16_t v; std::memcpy(&v, value, 2); dbmsPutBE16(p, v); break; }
    case 4: { uint32_t v; std::memcpy(&v, value, 4); dbmsPutBE32(p, v); break; }
    case 8: { uint64_t v; std::memcpy(&v, value, 8); dbmsPutBE64(p, v); break; }
    }
}

// Where one table's element lands in a typed record: a run of count values of
// width bytes each (units: 8 characters).
struct FieldRun {
    void* field;
    int width;
    int32_t count;
};

enum FieldKind { kNone, kCurrent, kUnits, kRange, kResolution, kList, kResList, kMembers };

struct TableField {
    FieldKind kind;
    int width;
};

// Kind and value width of each table the element transfer knows (0: not one).
TableField tableField(int32_t table)
{
    switch (table) {
    case 5: return {kCurrent, 2};
    case 10: case 13: case 18: case 40: case 45: return {kCurrent, 4};
    case 25: case 30: case 50: return {kCurrent, 8};
    case 3: case 8: case 16: case 23: case 28: case 33: case 38: case 43: case 48:
        return {kUnits, DBMS_UNITS_LEN};
    case 4: return {kRange, 2};
    case 9: case 17: return {kRange, 4};
    case 24: case 29: return {kRange, 8};
    case 6: return {kResolution, 2};
    case 11: case 19: return {kResolution, 4};
    case 26: case 31: return {kResolution, 8};
    case 14: case 39: case 44: return {kList, 4};
    case 49: return {kList, 8};
    case 41: case 46: return {kResList, 4};
    case 51: return {kResList, 8};
    case 36: return {kMembers, 8};
    }
    return {kNone, 0};
}

char* unitsField(int32_t table, dbmsInOutAllDataType* r)
{
    switch (table) {
    case 3: return r->shortData.units;
    case 8: return r->longData.units;
    case 16: return r->floatData.units;
    case 23: return r->doubleData.units;
    case 28: return r->llongData.units;
    case 33: return r->blockData.units;
    case 38: return r->longListData.units;
    case 43: return r->floatListData.units;
    case 48: return r->doubleListData.units;
    }
    return nullptr;
}

// Minimum, maximum and resolution fields of the five numeric records.
struct NumericFields {
    void* minValue;
    void* maxValue;
    void* resolution;
};

NumericFields numericFields(int32_t table, dbmsInOutAllDataType* r)
{
    switch (table) {
    case 4: case 6: return {&r->shortData.minValue, &r->shortData.maxValue, &r->shortData.resolution};
    case 9: case 11: return {&r->longData.minValue, &r->longData.maxValue, &r->longData.resolution};
    case 17: case 19:
        return {&r->floatData.minValue, &r->floatData.maxValue, &r->floatData.resolution};
    case 24: case 26:
        return {&r->doubleData.minValue, &r->doubleData.maxValue, &r->doubleData.resolution};
    case 29: case 31:
        return {&r->llongData.minValue, &r->llongData.maxValue, &r->llongData.resolution};
    }
    return {nullptr, nullptr, nullptr};
}

// The value list or resolution list run of a list table, its count from the record.
FieldRun listRun(int32_t table, dbmsInOutAllDataType* r)
{
    switch (table) {
    case 14: return {r->enumData.list.values, 4, r->enumData.list.numValues};
    case 39: return {r->longListData.values, 4, r->longListData.numValues};
    case 44: return {r->floatListData.values, 4, r->floatListData.numValues};
    case 49: return {r->doubleListData.values, 8, r->doubleListData.numValues};
    case 41: return {r->longListData.resValues, 4, r->longListData.numResValues};
    case 46: return {r->floatListData.resValues, 4, r->floatListData.numResValues};
    case 51: return {r->doubleListData.resValues, 8, r->doubleListData.numResValues};
    }
    return {nullptr, 0, 0};
}

int32_t listCapacity(int32_t table)
{
    return table == 14 ? DBMS_MAX_ENUM_VALUES : DBMS_MAX_LIST_VALUES;
}

}  // namespace

void dbmsDbObject::Get(dbmsDbFileType area, int32_t position, int32_t length,
                       void* destination) const
{
    const auto lock = readLockOf(area);
    const uint8_t* image = areaImage(area);
    if (image == nullptr)
        SYS_ASSERT(0);
    std::memcpy(destination, image + position, static_cast<size_t>(length));
}

void dbmsDbObject::Set(int32_t position, int32_t length, const void* source)
{
    uint8_t* at = workingArea + position;
    if (std::memcmp(at, source, static_cast<size_t>(length)) == 0)
        return;
    if (exitStatus != DBMS_PSEUDO_WROTE)
        exitStatus = DBMS_VALUE_CHANGED;
    std::memcpy(at, source, static_cast<size_t>(length));
}

void dbmsDbObject::Set(dbmsNvTableType table, int32_t offset, int32_t length, const void* source)
{
    int t = dbmsNvTableToTableType(table);
    const uint8_t* at = workingArea + tablePosition(t, 0) + offset;
    if (std::memcmp(at, source, static_cast<size_t>(length)) == 0)
        return;
    if (exitStatus != DBMS_PSEUDO_WROTE)
        exitStatus = DBMS_VALUE_CHANGED;
    if (static_cast<uint32_t>(offset) < nvPersistentOnlySize[table])
        ++pendingNvChanges;
}

void dbmsDbObject::dbmsGetInternal(dbmsDbFileType area, int32_t table, int32_t index,
                                   dbmsInOutAllDataType* destination)
{
    const auto lock = readLockOf(area);
    const uint8_t* image = areaImage(area);
    if (image == nullptr || table < 1 || table > dbmsLastValueTypeTbl)
        SYS_ASSERT(0);
    const uint8_t* p = image + tablePosition(table, static_cast<uint32_t>(index));

    if (table == dbmsStringValueTbl) {
        auto* text = static_cast<dbmsNString*>(std::malloc(sizeof(dbmsNString)));
        SYS_ASSERT(text != NULL);
        int32_t length = static_cast<int32_t>(dbmsGetBE32(p));
        if (length < 0 || length > kMaxStringChars)
            length = kMaxStringChars;
        text->numChars = length;
        std::memcpy(text->chars, p + 4, static_cast<size_t>(length));
        text->chars[length] = '\0';
        destination->stringData.value = text;
        return;
    }
    if (table == dbmsBlockValueTbl) {
        dbmsBlock* block = destination->blockData.value;
        block->length = static_cast<int32_t>(dbmsGetBE32(p));
        std::memcpy(block->data, p + 4, static_cast<size_t>(block->length));
        return;
    }

    TableField f = tableField(table);
    switch (f.kind) {
    case kCurrent:
        fromBE(p, destination, f.width);
        return;
    case kUnits: {
        char* units = unitsField(table, destination);
        std::memcpy(units, p, DBMS_UNITS_LEN);
        units[DBMS_UNITS_LEN] = '\0';
        return;
    }
    case kRange: {
        NumericFields n = numericFields(table, destination);
        fromBE(p, n.minValue, f.width);
        fromBE(p + f.width, n.maxValue, f.width);
        return;
    }
    case kResolution:
        fromBE(p, numericFields(table, destination).resolution, f.width);
        return;
    case kList:
    case kResList: {
        FieldRun run = listRun(table, destination);
        SYS_ASSERT(run.count >= 0 && run.count <= listCapacity(table));
        for (int32_t k = 0; k < run.count; ++k)
            fromBE(p + k * run.width, static_cast<uint8_t*>(run.field) + k * run.width, run.width);
        return;
    }
    case kMembers: {
        dbmsRWAggType& agg = destination->aggData;
        SYS_ASSERT(agg.memberCount >= 0 && agg.memberCount <= DBMS_MAX_AGG_MEMBERS);
        for (int32_t k = 0; k < agg.memberCount; ++k) {
            agg.members[k].paramId = dbmsGetBE32(p + 8 * k);
            agg.members[k].elem = static_cast<int32_t>(dbmsGetBE32(p + 8 * k + 4));
        }
        return;
    }
    case kNone:
        break;
    }
    SYS_ASSERT(0);
}

void dbmsDbObject::dbmsSetInternal(int32_t table, int32_t index, dbmsInOutAllDataType* source)
{
    TableField f = tableField(table);
    bool writable = table == dbmsStringValueTbl || table == dbmsBlockValueTbl ||
                    (f.kind != kNone && f.kind != kMembers);
    int32_t position =
        table >= 1 && table <= DBMS_NUM_TABLES ? tablePosition(table, static_cast<uint32_t>(index)) : 0;
    if (!writable) {
        SYS_logMsg("Set request for info to table %d, position %ld\n", table, position);
        SYS_ASSERT(0);
    }

    if (table == dbmsStringValueTbl || table == dbmsBlockValueTbl) {
        dbmsNvTableType nv = table == dbmsStringValueTbl ? dbmsNvStringTbl : dbmsNvBlockTbl;
        int32_t length;
        const void* bytes;
        if (table == dbmsStringValueTbl) {
            length = source->stringData.value->numChars;
            bytes = source->stringData.value->chars;
        } else {
            length = source->blockData.value->length;
            bytes = source->blockData.value->data;
        }
        uint8_t lengthWord[4];
        dbmsPutBE32(lengthWord, static_cast<uint32_t>(length));
        Set(nv, index, 4, lengthWord);
        Set(nv, index + 4, length, bytes);
        Set(position, 4, lengthWord);
        Set(position + 4, length, bytes);
        return;
    }

    uint8_t bytes[2 * 8];
    switch (f.kind) {
    case kCurrent: {
        if (table == 13)
            dbmsMakeEnumNative(&source->enumData.currentValue);
        toBE(source, bytes, f.width);
        auto nv = static_cast<dbmsNvTableType>(dbmsTableTypeToNvTable(table));
        Set(nv, index * f.width, f.width, bytes);
        Set(position, f.width, bytes);
        return;
    }
    case kUnits:
        Set(position, DBMS_UNITS_LEN, unitsField(table, source));
        return;
    case kRange: {
        NumericFields n = numericFields(table, source);
        toBE(n.minValue, bytes, f.width);
        toBE(n.maxValue, bytes + f.width, f.width);
        Set(position, 2 * f.width, bytes);
        return;
    }
    case kResolution:
        toBE(numericFields(table, source).resolution, bytes, f.width);
        Set(position, f.width, bytes);
        return;
    case kList:
    case kResList: {
        FieldRun run = listRun(table, source);
        SYS_ASSERT(run.count >= 0 && run.count <= listCapacity(table));
        for (int32_t k = 0; k < run.count; ++k) {
            toBE(static_cast<uint8_t*>(run.field) + k * run.width, bytes, run.width);
            Set(position + k * run.width, run.width, bytes);
        }
        return;
    }
    case kMembers:
    case kNone:
        break;
    }
}
