// Members of the database object behind the pseudo-function manager: a parameter's
// function identifier, the function records of the definition (tables 52 to 61)
// and the pseudo change list.
#include <cstdlib>
#include <cstring>

#include "paramdb/dbms_byte_order.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/pseudo_func_manager.h"
#include "platform/sys_assert.h"

namespace {

enum {
    kFunctionIndexTbl = 52,
    kFunctionRecordTbl = 53,
    kSetDescriptorTbl = 54,
    kInputDescriptorTbl = 55,
    kShortConstTbl = 56,
    kLongConstTbl = 57,
    kLLongConstTbl = 58,
    kStringConstTbl = 59,
    kFloatConstTbl = 60,
    kDoubleConstTbl = 61,
    kRecordBytes = 24,
    kDescriptorBytes = 12,
};

uint32_t locIndex(uint32_t word) { return (word >> 7) & 0x1FFFFu; }

// Whether bytes [offset, offset + n) lie inside a present table.
bool inTable(const dbmsDbObject* db, int32_t table, uint32_t offset, uint32_t n)
{
    const dbmsTocEntryType& e = db->tocEntry(table);
    return e.present() && offset <= e.size() && n <= e.size() - offset;
}

const uint8_t* at(const dbmsDbObject* db, int32_t table, uint32_t offset)
{
    return db->areaImage(dbmsFactoryArea) + db->tablePosition(table, 0) + offset;
}

// The constant of an input descriptor, in host order, into a new buffer.
void readConstant(const dbmsDbObject* db, FunctionInfoType::InputDescriptor* d)
{
    uint32_t type = (d->paramId >> 2) & 0x1Fu;
    uint32_t entry = locIndex(d->paramId);
    switch (type) {
    case 20: {
        auto* v = static_cast<int16_t*>(std::malloc(2));
        SYS_ASSERT(v != NULL && inTable(db, kShortConstTbl, entry * 2, 2));
        const uint8_t* p = at(db, kShortConstTbl, entry * 2);
        *v = static_cast<int16_t>((p[0] << 8) | p[1]);
        d->constant = v;
        d->constantSize = 2;
        break;
    }
    case 21: case 23: {
        int32_t table = type == 21 ? kLongConstTbl : kFloatConstTbl;
        auto* v = static_cast<uint32_t*>(std::malloc(4));
        SYS_ASSERT(v != NULL && inTable(db, table, entry * 4, 4));
        *v = dbmsGetBE32(at(db, table, entry * 4));
        d->constant = v;
        d->constantSize = 4;
        break;
    }
    case 22: case 24: {
        int32_t table = type == 22 ? kLLongConstTbl : kDoubleConstTbl;
        auto* v = static_cast<uint64_t*>(std::malloc(8));
        SYS_ASSERT(v != NULL && inTable(db, table, entry * 8, 8));
        const uint8_t* p = at(db, table, entry * 8);
        *v = (uint64_t{dbmsGetBE32(p)} << 32) | dbmsGetBE32(p + 4);
        d->constant = v;
        d->constantSize = 8;
        break;
    }
    case 26: {
        auto* s = static_cast<dbmsNString*>(std::calloc(1, sizeof(dbmsNString)));
        SYS_ASSERT(s != NULL && inTable(db, kStringConstTbl, entry, 4));
        uint32_t n = dbmsGetBE32(at(db, kStringConstTbl, entry));
        if (n > DBMS_NSTRING_MAX_CHARS - 1)
            n = DBMS_NSTRING_MAX_CHARS - 1;
        SYS_ASSERT(inTable(db, kStringConstTbl, entry + 4, n));
        s->numChars = static_cast<int32_t>(n);
        std::memcpy(s->chars, at(db, kStringConstTbl, entry + 4), n);
        d->constant = s;
        d->constantSize = sizeof(dbmsNString);
        break;
    }
    default:
        SYS_ASSERT(0);
    }
}

}  // namespace

void dbmsFreeFunctionInfo(FunctionInfoType* info)
{
    if (info == nullptr)
        return;
    for (int32_t i = 0; i < info->numInputs; ++i)
        std::free(info->inputs[i].constant);
    std::free(info->inputs);
    std::free(info->sets);
    std::free(info);
}

int32_t dbmsDbObject::dbmsGetFunctionId(dbmsDbIdType paramId, uint32_t* out, int32_t elem)
{
    currentCmdInProgress = dbmsFunctionInfoCmd;
    dbmsParameterHeaderType header;
    int32_t status = dbmsGetParameterHeader(paramId, &header, elem);
    if (status == 0)
        *out = header.functionId;
    return status;
}

int32_t dbmsDbObject::dbmsGetFunctionInfo(uint32_t functionId, int32_t kind, int32_t attribute,
                                          FunctionInfoType** out)
{
    currentCmdInProgress = dbmsFunctionInfoCmd;
    *out = nullptr;
    uint32_t entry = locIndex(functionId) * 8;
    // A definition without function tables, or an identifier past them, has no record.
    if (!inTable(this, kFunctionIndexTbl, entry, 8))
        return 0;
    int32_t count = static_cast<int32_t>(dbmsGetBE32(at(this, kFunctionIndexTbl, entry)));
    uint32_t first = locIndex(dbmsGetBE32(at(this, kFunctionIndexTbl, entry + 4)));
    for (int32_t r = 0; r < count; ++r) {
        uint32_t offset = first + static_cast<uint32_t>(r) * kRecordBytes;
        if (!inTable(this, kFunctionRecordTbl, offset, kRecordBytes))
            return 0;
        const uint8_t* p = at(this, kFunctionRecordTbl, offset);
        int32_t recKind = static_cast<int16_t>((p[0] << 8) | p[1]);
        int32_t recAttr = static_cast<int16_t>((p[2] << 8) | p[3]);
        if (recKind != kind || !(recAttr == attribute || (attribute == 1 && recAttr == 73)))
            continue;

        auto* info = static_cast<FunctionInfoType*>(std::calloc(1, sizeof(FunctionInfoType)));
        SYS_ASSERT(info != NULL);
        info->kind = recKind;
        info->attribute = recAttr;
        info->functionIndex = static_cast<int32_t>(dbmsGetBE32(p + 4));
        int32_t numSets = static_cast<int32_t>(dbmsGetBE32(p + 8));
        uint32_t setStart = locIndex(dbmsGetBE32(p + 12));
        int32_t numInputs = static_cast<int32_t>(dbmsGetBE32(p + 16));
        uint32_t inputStart = locIndex(dbmsGetBE32(p + 20));
        bool descriptorsInTables =
            numSets >= 0 && numInputs >= 0 &&
            inTable(this, kSetDescriptorTbl, setStart * kDescriptorBytes,
                    static_cast<uint32_t>(numSets) * kDescriptorBytes) &&
            inTable(this, kInputDescriptorTbl, inputStart * kDescriptorBytes,
                    static_cast<uint32_t>(numInputs) * kDescriptorBytes);
        SYS_ASSERT(descriptorsInTables);
        info->sets = static_cast<FunctionInfoType::SetDescriptor*>(
            std::calloc(static_cast<size_t>(numSets) + 1, sizeof(FunctionInfoType::SetDescriptor)));
        info->inputs = static_cast<FunctionInfoType::InputDescriptor*>(
            std::calloc(static_cast<size_t>(numInputs) + 1, sizeof(FunctionInfoType::InputDescriptor)));
        SYS_ASSERT(info->sets != NULL && info->inputs != NULL);
        for (int32_t i = 0; i < numSets; ++i) {
            const uint8_t* d = at(this, kSetDescriptorTbl, (setStart + static_cast<uint32_t>(i)) * kDescriptorBytes);
            info->sets[i] = {static_cast<int32_t>(dbmsGetBE32(d)), dbmsGetBE32(d + 4),
                             static_cast<int32_t>(dbmsGetBE32(d + 8))};
        }
        info->numSets = numSets;
        for (int32_t i = 0; i < numInputs; ++i) {
            const uint8_t* d = at(this, kInputDescriptorTbl, (inputStart + static_cast<uint32_t>(i)) * kDescriptorBytes);
            FunctionInfoType::InputDescriptor& in = info->inputs[i];
            in = {static_cast<int32_t>(dbmsGetBE32(d)), dbmsGetBE32(d + 4),
                  static_cast<int32_t>(dbmsGetBE32(d + 8)), 0, nullptr};
            if (in.attribute == -1)
                readConstant(this, &in);
            info->numInputs = i + 1;
        }
        *out = info;
        return 0;
    }
    return 0;
}

int32_t dbmsDbObject::dbmsAddToPseudoChangeList(dbmsPseudoChangeListType entry)
{
    if (pseudoChangeListCount >= DBMS_PSEUDO_CHANGE_LIST_MAX)
        return 1;
    pseudoChangeList[pseudoChangeListCount++] = entry;
    return 0;
}

int32_t dbmsDbObject::dbmsGetPseudoChangeList(int32_t* count, dbmsPseudoChangeListType** out)
{
    currentCmdInProgress = dbmsPseudoChangeListCmd;
    size_t n = static_cast<size_t>(pseudoChangeListCount);
    auto* list = static_cast<dbmsPseudoChangeListType*>(
        std::malloc((n == 0 ? 1 : n) * sizeof(dbmsPseudoChangeListType)));
    SYS_ASSERT(list != NULL);
    std::memcpy(list, pseudoChangeList, n * sizeof(dbmsPseudoChangeListType));
    *count = pseudoChangeListCount;
    *out = list;
    pseudoChangeListCount = 0;
    return 0;
}
