// The call through the function table and the write-back of changed outputs.
#include <cstdlib>
#include <cstring>

#include "paramdb/cfcn_attributes.h"
#include "paramdb/cfcn_call.h"
#include "paramdb/dbms_db_object.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

size_t cfcnArrayElementSize(uint32_t type);

namespace {

const bool tooFewCFcnInputArgs = false;
const bool tooManyCFcnInputArgs = false;
const bool emptyCFunctionEntry = false;
const bool illegalAttributeType = false;
const bool illegalParamType = false;
const bool blockOutputTooLong = false;

bool stringsDiffer(const dbmsNString* a, const dbmsNString* b)
{
    if (a->numChars != b->numChars)
        return true;
    int32_t n = a->numChars;
    if (n < 0 || n > DBMS_NSTRING_MAX_CHARS)
        return true;
    return std::memcmp(a->chars, b->chars, static_cast<size_t>(n)) != 0;
}

void checkBlock(const dbmsBlock* b)
{
    if (b->length < 0 || b->length > CFCN_MAX_BLOCK_BYTES)
        SYS_ASSERT(blockOutputTooLong);
}

bool blocksDiffer(const dbmsBlock* a, const dbmsBlock* b)
{
    checkBlock(a);
    return a->length != b->length ||
           std::memcmp(a->data, b->data, static_cast<size_t>(a->length)) != 0;
}

bool accepted(int32_t r) { return r == 0 || r == 0x100; }

template <typename T>
int32_t setArray(dbmsDbObject* db, uint32_t aw, uint32_t id, int32_t n, void* values)
{
    T* v = static_cast<T*>(values);
    return db->dbmsSetArray(aw, id, n, &v);
}

int32_t setTypedArray(dbmsDbObject* db, uint32_t aw, uint32_t type, uint32_t id, int32_t n, void* v)
{
    switch (type) {
    case 20: return setArray<int16_t>(db, aw, id, n, v);
    case 21: case 29: return setArray<int32_t>(db, aw, id, n, v);
    case 22: return setArray<int64_t>(db, aw, id, n, v);
    case 23: case 30: return setArray<float>(db, aw, id, n, v);
    case 24: case 31: return setArray<double>(db, aw, id, n, v);
    case 26: return setArray<dbmsNString>(db, aw, id, n, v);
    case 27: return setArray<dbmsBlock>(db, aw, id, n, v);
    case 28: return setArray<uint32_t>(db, aw, id, n, v);
    }
    SYS_ASSERT(illegalParamType);
    return 1;
}

template <typename T>
int32_t setNumericField(dbmsDbObject* db, uint32_t aw, uint32_t id, CfcnFieldKind field, void* p,
                        int32_t elem)
{
    const T* v = static_cast<const T*>(p);
    switch (field) {
    case cfcnFieldValue: return db->dbmsSetCurrentValue(aw, id, v, elem);
    case cfcnFieldMin: return db->dbmsSetCurrentMinValue(aw, id, v, elem);
    case cfcnFieldMax: return db->dbmsSetCurrentMaxValue(aw, id, v, elem);
    default: return db->dbmsSetCurrentResolution(aw, id, v, elem);
    }
}

template <typename ListT, typename ValueT>
int32_t setListField(dbmsDbObject* db, uint32_t aw, uint32_t id, CfcnFieldKind field, void* p,
                     int32_t elem)
{
    switch (field) {
    case cfcnFieldValue: return db->dbmsSetCurrentValue(aw, id, static_cast<const ValueT*>(p), elem);
    case cfcnFieldList: return db->dbmsSetCurrentList(aw, id, static_cast<const ListT*>(p), elem);
    case cfcnFieldResList: return db->dbmsSetCurrentResList(aw, id, static_cast<const ListT*>(p), elem);
    case cfcnFieldRangeStart:
        return db->dbmsSetCurrentListSubrangeStart(aw, id, static_cast<const int32_t*>(p), elem);
    case cfcnFieldRangeEnd:
        return db->dbmsSetCurrentListSubrangeEnd(aw, id, static_cast<const int32_t*>(p), elem);
    case cfcnFieldResRangeStart:
        return db->dbmsSetCurrentResListSubrangeStart(aw, id, static_cast<const int32_t*>(p), elem);
    case cfcnFieldResRangeEnd:
        return db->dbmsSetCurrentResListSubrangeEnd(aw, id, static_cast<const int32_t*>(p), elem);
    case cfcnFieldUnits:
        return db->dbmsSetUnits(aw, id, static_cast<const unsigned char*>(p), elem);
    case cfcnFieldWhole:
        return db->dbmsSetAll(aw, id, static_cast<dbmsInOutAllDataType*>(p), elem);
    default:
        SYS_ASSERT(illegalAttributeType);
        return 1;
    }
}

// Writes one field output; the result of the set operation.
int32_t writeField(dbmsDbObject* db, uint32_t aw, uint32_t type, CfcnFieldKind field,
                   const dbmsSetDescriptorType* d, void* arg, void* saved)
{
    uint32_t id = d->paramId;
    int32_t elem = d->elem;
    switch (type) {
    case 20: case 21: case 22: case 23: case 24:
        if (field == cfcnFieldWhole)
            return db->dbmsSetAll(aw, id, static_cast<dbmsInOutAllDataType*>(arg), elem);
        if (field == cfcnFieldUnits)
            return db->dbmsSetUnits(aw, id, static_cast<const unsigned char*>(arg), elem);
        switch (type) {
        case 20: return setNumericField<int16_t>(db, aw, id, field, arg, elem);
        case 21: return setNumericField<int32_t>(db, aw, id, field, arg, elem);
        case 22: return setNumericField<int64_t>(db, aw, id, field, arg, elem);
        case 23: return setNumericField<float>(db, aw, id, field, arg, elem);
        default: return setNumericField<double>(db, aw, id, field, arg, elem);
        }
    case 26:
        if (field == cfcnFieldWhole)
            return db->dbmsSetAll(aw, id, static_cast<dbmsRWStringType*>(arg), elem);
        return db->dbmsSetCurrentValue(aw, id, static_cast<dbmsNString*>(arg), elem);
    case 27:
        if (field == cfcnFieldWhole)
            return db->dbmsSetAll(aw, id, static_cast<dbmsRWBlockType*>(arg), elem);
        if (field == cfcnFieldUnits)
            return db->dbmsSetUnits(aw, id, static_cast<const unsigned char*>(arg), elem);
        return db->dbmsSetCurrentValue(aw, id, static_cast<dbmsBlock*>(arg), elem);
    case 28: {
        if (field == cfcnFieldEnableMask) {
            SYS_ASSERT(illegalAttributeType);
            return 1;
        }
        if (field == cfcnFieldEnumList)
            return db->dbmsSetCurrentList(aw, id, static_cast<const dbmsEnumList*>(arg), elem);
        if (field == cfcnFieldValue)
            return db->dbmsSetCurrentValue(aw, id, static_cast<const uint32_t*>(arg), elem);
        // Whole record: the value, then the list, each when it differs.
        auto* now = static_cast<dbmsRWEnumListType*>(arg);
        auto* before = static_cast<dbmsRWEnumListType*>(saved);
        int32_t r = 0;
        if (now->currentValue != before->currentValue) {
            r = db->dbmsSetCurrentValue(aw, id, &now->currentValue, elem);
            if (!accepted(r))
                return r;
        }
        if (std::memcmp(&now->list, &before->list, sizeof now->list) != 0) {
            int32_t status = db->exitStatus;
            int32_t r2 = db->dbmsSetCurrentList(aw, id, &now->list, elem);
            if (!accepted(r2))
                return r2;
            if (db->exitStatus == 200 && status != 200)
                db->exitStatus = status;
            if (r == 0)
                r = r2;
        }
        return r;
    }
    case 29: return setListField<dbmsLongList, int32_t>(db, aw, id, field, arg, elem);
    case 30: return setListField<dbmsFloatList, float>(db, aw, id, field, arg, elem);
    case 31: return setListField<dbmsDoubleList, double>(db, aw, id, field, arg, elem);
    }
    SYS_ASSERT(illegalParamType);
    return 1;
}

bool fieldDiffers(uint32_t type, CfcnFieldKind field, void* arg, void* saved, int32_t size)
{
    if (type == 26 && field == cfcnFieldValue)
        return stringsDiffer(static_cast<dbmsNString*>(arg), static_cast<dbmsNString*>(saved));
    if (type == 26 && field == cfcnFieldWhole)
        return stringsDiffer(static_cast<dbmsRWStringType*>(arg)->value,
                             static_cast<dbmsRWStringType*>(saved)->value);
    if (type == 27 && field == cfcnFieldValue)
        return blocksDiffer(static_cast<dbmsBlock*>(arg), static_cast<dbmsBlock*>(saved));
    if (type == 27 && field == cfcnFieldWhole) {
        auto* a = static_cast<dbmsRWBlockType*>(arg);
        auto* b = static_cast<dbmsRWBlockType*>(saved);
        return std::memcmp(a->units, b->units, sizeof a->units) != 0 || blocksDiffer(a->value, b->value);
    }
    return std::memcmp(arg, saved, static_cast<size_t>(size)) != 0;
}

bool arrayDiffers(uint32_t type, int32_t count, void* arg, void* saved)
{
    if (type == 27) {
        for (int32_t i = 0; i < count; ++i)
            if (blocksDiffer(&static_cast<dbmsBlock*>(arg)[i], &static_cast<dbmsBlock*>(saved)[i]))
                return true;
        return false;
    }
    return std::memcmp(arg, saved, static_cast<size_t>(count) * cfcnArrayElementSize(type)) != 0;
}

bool recordsDiffer(uint32_t type, const dbmsInOutAllArrayDataType* a,
                   const dbmsInOutAllArrayDataType* b)
{
    if (a->count != b->count)
        return true;
    for (int32_t i = 0; i < a->count; ++i) {
        const dbmsInOutAllDataType& x = a->values[i];
        const dbmsInOutAllDataType& y = b->values[i];
        if (type == 26) {
            if (stringsDiffer(x.stringData.value, y.stringData.value))
                return true;
        } else if (type == 27) {
            if (std::memcmp(x.blockData.units, y.blockData.units, sizeof x.blockData.units) != 0 ||
                blocksDiffer(x.blockData.value, y.blockData.value))
                return true;
        }
    }
    if (type == 26 || type == 27)
        return false;
    return std::memcmp(a->values, b->values,
                       static_cast<size_t>(a->count) * sizeof(dbmsInOutAllDataType)) != 0;
}

int32_t reportChangedElements(dbmsDbObject* db, uint32_t id, int32_t attribute,
                              CfcnWriteBackSink* sink)
{
    for (int32_t i = 0; i < db->numChangedElems; ++i)
        if (sink->outputChanged(id, db->changedElems[i], attribute) != 0)
            return 1;
    sink->pseudoWrote();
    return 0;
}

}  // namespace

const char* cfcnFunctionName(int32_t functionIndex)
{
    if (functionIndex < 0 || functionIndex >= DBMS_NUM_CFUNCTIONS || !DbCFunctionStrings[functionIndex])
        return "?";
    return DbCFunctionStrings[functionIndex];
}

int32_t cfcnCallFunction(int32_t functionIndex, int32_t argCount, void** args, int32_t maxArgs,
                         const char* kind)
{
    if (argCount == 0) {
        SYS_ASSERT(tooFewCFcnInputArgs);
        return 1;
    }
    if (argCount > maxArgs) {
        SYS_ASSERT(tooManyCFcnInputArgs);
        return 1;
    }
    if (functionIndex <= 0 || functionIndex >= DBMS_NUM_CFUNCTIONS ||
        dbmsCFunctionJumpTable[functionIndex] == nullptr) {
        SYS_logMsg("%s function %ld (%s) is not built\n", reinterpret_cast<_Vx_usr_arg_t>(kind),
                   static_cast<_Vx_usr_arg_t>(functionIndex),
                   reinterpret_cast<_Vx_usr_arg_t>(cfcnFunctionName(functionIndex)));
        SYS_ASSERT(emptyCFunctionEntry);
        return 1;
    }
    return dbmsCFunctionJumpTable[functionIndex](argCount, args);
}

int32_t cfcnWriteOutput(CfcnArgList* list, dbmsDbObject* db, uint32_t accessWord,
                        int32_t position, const dbmsSetDescriptorType* d,
                        CfcnWriteBackSink* sink, int32_t* written)
{
    *written = 0;
    uint32_t type = DBMS_GET_ID_TYPE(d->paramId);
    void* arg = list->args[position];
    void* saved = list->savedArgs[position];
    CfcnAttrInfo info = cfcnAttrInfo(d->attribute);
    int32_t result = 0;

    if (info.field == cfcnFieldArrayValues) {
        db->numChangedElems = 0;
        int32_t count = list->argElementCounts[position];
        if (arg == nullptr || !arrayDiffers(type, count, arg, saved))
            return 0;
        result = setTypedArray(db, accessWord, type, d->paramId, count, arg);
        if (!accepted(result))
            return result;
        if (db->exitStatus != 200) {
            *written = 1;
            if (reportChangedElements(db, d->paramId, d->attribute, sink) != 0)
                return 1;
        }
        return result;
    }
    if (info.field == cfcnFieldArrayRecords) {
        auto* now = static_cast<dbmsInOutAllArrayDataType*>(arg);
        auto* before = static_cast<dbmsInOutAllArrayDataType*>(saved);
        db->numChangedElems = 0;
        if (now == nullptr)
            return 0;
        if (type == 28 && now->count == before->count) {
            bool any = false;
            for (int32_t i = 0; i < now->count; ++i) {
                dbmsRWEnumListType& x = now->values[i].enumData;
                dbmsRWEnumListType& y = before->values[i].enumData;
                if (x.currentValue != y.currentValue) {
                    int32_t r = db->dbmsSetCurrentValue(accessWord, d->paramId, &x.currentValue, i);
                    if (!accepted(r))
                        return r;
                    any = true;
                }
                if (std::memcmp(&x.list, &y.list, sizeof x.list) != 0) {
                    int32_t r = db->dbmsSetCurrentList(accessWord, d->paramId, &x.list, i);
                    if (!accepted(r))
                        return r;
                    any = true;
                }
            }
            if (!any)
                return 0;
            // Every element counts as changed once any was written.
            for (int32_t i = 0; i < now->count && i < DBMS_MAX_CHANGED_ELEMS; ++i)
                db->changedElems[i] = static_cast<uint8_t>(i);
            db->numChangedElems = now->count < DBMS_MAX_CHANGED_ELEMS ? now->count : DBMS_MAX_CHANGED_ELEMS;
            db->exitStatus = 201;
        } else {
            if (!recordsDiffer(type, now, before))
                return 0;
            result = db->dbmsSetAllArray(accessWord, d->paramId, now);
            if (!accepted(result))
                return result;
        }
        if (db->exitStatus != 200) {
            *written = 1;
            if (reportChangedElements(db, d->paramId, d->attribute, sink) != 0)
                return 1;
        }
        return result;
    }

    if (type < 20 || type > 31) {
        SYS_ASSERT(illegalParamType);
        return 1;
    }
    if (type == 25) {
        SYS_ASSERT(illegalParamType);
        return 1;
    }
    int32_t size = cfcnFieldSize(type, d->attribute);
    if (size < 0) {
        SYS_ASSERT(illegalAttributeType);
        return 1;
    }
    if (!fieldDiffers(type, info.field, arg, saved, size))
        return 0;
    result = writeField(db, accessWord, type, info.field, d, arg, saved);
    if (!accepted(result))
        return result;
    if (db->exitStatus != 200) {
        *written = 1;
        if (sink->outputChanged(d->paramId, d->elem, d->attribute) != 0)
            return 1;
        if (db->exitStatus == 202)
            sink->pseudoWrote();
    }
    return result;
}
