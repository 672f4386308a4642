// Write-back of a pseudo function's outputs: its own parameter's field into the
// caller's record, other parameters through the ordinary sets when the function
// changed them, recorded in the pseudo change list.
#include <cstdlib>
#include <cstring>

#include "paramdb/dbms_db_object.h"
#include "paramdb/pseudo_func_fields.h"
#include "paramdb/pseudo_func_manager.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

namespace {

bool sameString(const dbmsNString* a, const dbmsNString* b)
{
    return a->numChars == b->numChars &&
           std::memcmp(a->chars, b->chars, static_cast<size_t>(a->numChars)) == 0;
}

bool sameBlock(const dbmsBlock* a, const dbmsBlock* b)
{
    return a->length == b->length &&
           (a->length <= 0 || std::memcmp(a->data, b->data, static_cast<size_t>(a->length)) == 0);
}

bool sameField(dbmsPseudoField f, uint32_t type, const void* a, const void* b)
{
    if (type == evalNString && f == dbmsPseudoField::value)
        return sameString(static_cast<const dbmsNString*>(a), static_cast<const dbmsNString*>(b));
    if (type == evalNString && f == dbmsPseudoField::whole)
        return sameString(static_cast<const dbmsRWStringType*>(a)->value,
                          static_cast<const dbmsRWStringType*>(b)->value);
    if (type == evalBlock && f == dbmsPseudoField::value)
        return sameBlock(static_cast<const dbmsBlock*>(a), static_cast<const dbmsBlock*>(b));
    if (type == evalBlock && f == dbmsPseudoField::whole) {
        auto* ra = static_cast<const dbmsRWBlockType*>(a);
        auto* rb = static_cast<const dbmsRWBlockType*>(b);
        return std::memcmp(ra->units, rb->units, sizeof ra->units) == 0 && sameBlock(ra->value, rb->value);
    }
    return std::memcmp(a, b, dbmsPseudoFieldSize(f, type)) == 0;
}

}  // namespace

int32_t dbmsPseudoFcnMgr::writeOwn(int32_t attribute, const void* value)
{
    Level& lv = levels[level];
    dbmsInOutAllDataType* r = lv.callerRecord;
    const uint32_t type = DBMS_GET_ID_TYPE(lv.paramId);
    const dbmsPseudoAttr a = dbmsPseudoClassify(attribute, type);
    if (a.area != dbmsWorkingArea || a.field == dbmsPseudoField::whole ||
        a.field == dbmsPseudoField::invalid || a.field == dbmsPseudoField::allValues ||
        a.field == dbmsPseudoField::allRecords)
        return 1;
    if (type == evalNString && a.field == dbmsPseudoField::value) {
        std::memcpy(r->stringData.value, value, sizeof(dbmsNString));
        return 0;
    }
    if (type == evalBlock && a.field == dbmsPseudoField::value) {
        auto* b = static_cast<const dbmsBlock*>(value);
        r->blockData.value->length = b->length;
        if (b->length > 0)
            std::memcpy(r->blockData.value->data, b->data, static_cast<size_t>(b->length));
        return 0;
    }
    dbmsPseudoFieldIn(a.field, type, r, value);
    return 0;
}

// One output of another parameter: compared with its saved copy, written when the
// function changed it. 0, or 1 when a set or the change list refused.
int32_t dbmsPseudoFcnMgr::writeOther(const FunctionInfoType::SetDescriptor& d, void* value,
                                     void* saved, int32_t elemCount, bool* changed)
{
    const uint32_t type = DBMS_GET_ID_TYPE(d.paramId);
    const dbmsPseudoAttr a = dbmsPseudoClassify(d.attribute, type);
    bool legalParamType = type >= evalShort && type <= evalDoubleList;
    SYS_ASSERT(legalParamType);
    if (value == nullptr || saved == nullptr)
        return 0;
    const uint32_t aw = DBMS_AREA_ACCESS_WORD(accessWord, dbmsWorkingArea);
    const uint32_t id = d.paramId;
    const int32_t elem = d.elem;

    if (a.field == dbmsPseudoField::allValues) {
        size_t bytes = dbmsPseudoArrayElemSize(type) * static_cast<size_t>(elemCount);
        if (std::memcmp(value, saved, bytes) == 0)
            return 0;
        database->numChangedElems = 0;
        int32_t status;
        switch (type) {
        case evalShort: { auto* v = static_cast<int16_t*>(value); status = database->dbmsSetArray(aw, id, elemCount, &v); break; }
        case evalLong: case evalLongList: { auto* v = static_cast<int32_t*>(value); status = database->dbmsSetArray(aw, id, elemCount, &v); break; }
        case evalLongLong: { auto* v = static_cast<int64_t*>(value); status = database->dbmsSetArray(aw, id, elemCount, &v); break; }
        case evalFloat: case evalFloatList: { auto* v = static_cast<float*>(value); status = database->dbmsSetArray(aw, id, elemCount, &v); break; }
        case evalDouble: case evalDoubleList: { auto* v = static_cast<double*>(value); status = database->dbmsSetArray(aw, id, elemCount, &v); break; }
        case evalEnumList: { auto* v = static_cast<uint32_t*>(value); status = database->dbmsSetArray(aw, id, elemCount, &v); break; }
        default: status = 1; break;
        }
        if (status != 0)
            return 1;
        *changed = true;
        if (database->exitStatus != DBMS_OP_BEGUN)
            for (int32_t k = 0; k < database->numChangedElems; ++k)
                if (database->dbmsAddToPseudoChangeList({id, database->changedElems[k], 1}) != 0)
                    return 1;
        return 0;
    }

    if (sameField(a.field, type, value, saved))
        return 0;
    bool illegalParamType = type == evalAggregate;
    SYS_ASSERT(!illegalParamType);
    bool illegalAttributeType = a.field == dbmsPseudoField::enableMask;
    SYS_ASSERT(!illegalAttributeType);

    auto* r = static_cast<dbmsInOutAllDataType*>(value);
    int32_t status = 1;
    switch (a.field) {
    case dbmsPseudoField::whole:
        if (type == evalEnumList) {
            auto* s = static_cast<dbmsInOutAllDataType*>(saved);
            status = 0;
            if (r->enumData.currentValue != s->enumData.currentValue)
                status = database->dbmsSetCurrentValue(aw, id, &r->enumData.currentValue, elem);
            if (status == 0 && std::memcmp(&r->enumData.list, &s->enumData.list, sizeof(dbmsEnumList)) != 0)
                status = database->dbmsSetCurrentList(aw, id, &r->enumData.list, elem);
        } else {
            status = database->dbmsSetAll(aw, id, r, elem);
        }
        break;
    case dbmsPseudoField::value:
        switch (type) {
        case evalShort: status = database->dbmsSetCurrentValue(aw, id, static_cast<const int16_t*>(value), elem); break;
        case evalLong: case evalLongList: status = database->dbmsSetCurrentValue(aw, id, static_cast<const int32_t*>(value), elem); break;
        case evalLongLong: status = database->dbmsSetCurrentValue(aw, id, static_cast<const int64_t*>(value), elem); break;
        case evalFloat: case evalFloatList: status = database->dbmsSetCurrentValue(aw, id, static_cast<const float*>(value), elem); break;
        case evalDouble: case evalDoubleList: status = database->dbmsSetCurrentValue(aw, id, static_cast<const double*>(value), elem); break;
        case evalEnumList: status = database->dbmsSetCurrentValue(aw, id, static_cast<const uint32_t*>(value), elem); break;
        case evalNString: status = database->dbmsSetCurrentValue(aw, id, static_cast<dbmsNString*>(value), elem); break;
        case evalBlock: status = database->dbmsSetCurrentValue(aw, id, static_cast<dbmsBlock*>(value), elem); break;
        }
        break;
    case dbmsPseudoField::minValue:
    case dbmsPseudoField::maxValue:
    case dbmsPseudoField::resolution: {
#define DBMS_SET_NUMERIC(T)                                                                              \
    {                                                                                                    \
        auto* v = static_cast<const T*>(value);                                                          \
        status = a.field == dbmsPseudoField::minValue   ? database->dbmsSetCurrentMinValue(aw, id, v, elem) \
                 : a.field == dbmsPseudoField::maxValue ? database->dbmsSetCurrentMaxValue(aw, id, v, elem) \
                                                        : database->dbmsSetCurrentResolution(aw, id, v, elem); \
        break;                                                                                           \
    }
        switch (type) {
        case evalShort: DBMS_SET_NUMERIC(int16_t)
        case evalLong: DBMS_SET_NUMERIC(int32_t)
        case evalLongLong: DBMS_SET_NUMERIC(int64_t)
        case evalFloat: DBMS_SET_NUMERIC(float)
        case evalDouble: DBMS_SET_NUMERIC(double)
        }
#undef DBMS_SET_NUMERIC
        break;
    }
    case dbmsPseudoField::units:
        status = database->dbmsSetUnits(aw, id, static_cast<const unsigned char*>(value), elem);
        break;
    case dbmsPseudoField::enumList:
        status = database->dbmsSetCurrentList(aw, id, static_cast<const dbmsEnumList*>(value), elem);
        break;
    case dbmsPseudoField::list:
    case dbmsPseudoField::resList: {
        bool res = a.field == dbmsPseudoField::resList;
        switch (type) {
        case evalLongList: {
            auto* l = static_cast<const dbmsLongList*>(value);
            status = res ? database->dbmsSetCurrentResList(aw, id, l, elem) : database->dbmsSetCurrentList(aw, id, l, elem);
            break;
        }
        case evalFloatList: {
            auto* l = static_cast<const dbmsFloatList*>(value);
            status = res ? database->dbmsSetCurrentResList(aw, id, l, elem) : database->dbmsSetCurrentList(aw, id, l, elem);
            break;
        }
        default: {
            auto* l = static_cast<const dbmsDoubleList*>(value);
            status = res ? database->dbmsSetCurrentResList(aw, id, l, elem) : database->dbmsSetCurrentList(aw, id, l, elem);
            break;
        }
        }
        break;
    }
    case dbmsPseudoField::listStart:
        status = database->dbmsSetCurrentListSubrangeStart(aw, id, static_cast<const int32_t*>(value), elem);
        break;
    case dbmsPseudoField::listEnd:
        status = database->dbmsSetCurrentListSubrangeEnd(aw, id, static_cast<const int32_t*>(value), elem);
        break;
    case dbmsPseudoField::resStart:
        status = database->dbmsSetCurrentResListSubrangeStart(aw, id, static_cast<const int32_t*>(value), elem);
        break;
    case dbmsPseudoField::resEnd:
        status = database->dbmsSetCurrentResListSubrangeEnd(aw, id, static_cast<const int32_t*>(value), elem);
        break;
    default:
        status = 1;
        break;
    }
    // Any refusal, a refused enumerator included, fails the evaluation.
    if (status != 0)
        return 1;
    if (database->exitStatus != DBMS_OP_BEGUN) {
        *changed = true;
        if (database->dbmsAddToPseudoChangeList({id, elem, d.attribute}) != 0)
            return 1;
    }
    return 0;
}

int32_t dbmsPseudoFcnMgr::doDbmsSets(FunctionInfoType* info)
{
    Level& lv = levels[level];
    bool changed = false;
    for (int32_t i = 0; i < info->numSets; ++i) {
        const FunctionInfoType::SetDescriptor& d = info->sets[i];
        if (isOwnParameter(d.paramId, d.elem, d.attribute)) {
            if (writeOwn(d.attribute == 73 ? 1 : d.attribute, lv.args[i]) != 0)
                return 1;
            continue;
        }
        if (lv.kind == dbmsGetFcn) {
            SYS_logMsg("Pseudo Alert!  This get function should NOT be setting params other than its own param\n");
            SYS_logMsg(" Pseudo Param %#lx, Element %ld, Function Index %ld\n",
                       static_cast<_Vx_usr_arg_t>(d.paramId), static_cast<_Vx_usr_arg_t>(d.elem),
                       static_cast<_Vx_usr_arg_t>(info->functionIndex));
            continue;
        }
        if (writeOther(d, lv.args[i], lv.savedCopies[i], lv.elemCounts[i], &changed) != 0)
            return 1;
    }
    if (changed)
        database->exitStatus = DBMS_PSEUDO_WROTE;
    return 0;
}

void dbmsPseudoFcnMgr::saveStringAndBlockAllArrayPtrs(uint32_t typeCode, dbmsInOutAllArrayDataType* copy,
                                                      dbmsInOutAllArrayDataType* source)
{
    if (typeCode != evalNString && typeCode != evalBlock)
        return;
    for (int32_t k = 0; k < copy->count; ++k) {
        if (typeCode == evalNString) {
            void* s = std::malloc(sizeof(dbmsNString));
            SYS_ASSERT(s != NULL);
            std::memcpy(s, source->values[k].stringData.value, sizeof(dbmsNString));
            copy->values[k].stringData.value = static_cast<dbmsNString*>(s);
            savePointer(source->values[k].stringData.value);
            savePointer(s);
        } else {
            const dbmsBlock* from = source->values[k].blockData.value;
            auto* b = static_cast<dbmsBlock*>(std::malloc(sizeof(dbmsBlock)));
            auto* bytes = static_cast<uint8_t*>(std::calloc(1, 8192));
            SYS_ASSERT(b != NULL && bytes != NULL);
            int32_t n = from->length < 0 ? 0 : (from->length > 8192 ? 8192 : from->length);
            std::memcpy(bytes, from->data, static_cast<size_t>(n));
            b->length = n;
            b->data = bytes;
            copy->values[k].blockData.value = b;
            savePointer(from->data);
            savePointer(const_cast<dbmsBlock*>(from));
            savePointer(b);
            savePointer(bytes);
        }
    }
}
