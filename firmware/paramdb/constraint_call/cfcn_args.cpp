// Building the argument buffers of a setting function from its descriptors.
#include <cstdlib>
#include <cstring>

#include "paramdb/cfcn_attributes.h"
#include "paramdb/cfcn_call.h"
#include "paramdb/dbms_db_object.h"
#include "platform/sys_assert.h"

namespace {

// Always false, so asserting one of them always fails; the name tells the reader which fault it
// was.
const bool illegalAttributeType = false;
const bool illegalParamType = false;
const bool cantGetArrayNumElems = false;

// Allocates with malloc because cfcnFreeArgs releases with free. A size of 0 still takes one byte,
// since malloc(0) may return null and trip the assertion. A null source gives a zeroed buffer.
void* newCopy(const void* source, size_t size)
{
    void* p = std::malloc(size ? size : 1);
    SYS_ASSERT(p != NULL);
    if (source)
        std::memcpy(p, source, size);
    else
        std::memset(p, 0, size);
    return p;
}

// Frees only what hangs off the record: one buffer for a string (26), data and then header for a
// block (27). Other types own nothing here, and the record itself belongs to the caller.
void freeGetterBuffers(uint32_t type, dbmsInOutAllDataType* record)
{
    if (type == 26) {
        std::free(record->stringData.value);
    } else if (type == 27 && record->blockData.value) {
        std::free(record->blockData.value->data);
        std::free(record->blockData.value);
    }
}

// A private copy of a block: room bytes of buffer (at least the length).
dbmsBlock* newBlockCopy(const dbmsBlock* source, int32_t room)
{
    dbmsBlock* b = static_cast<dbmsBlock*>(newCopy(nullptr, sizeof(dbmsBlock)));
    b->length = source->length;
    // The buffer starts zeroed, so bytes between length and room read as 0: length 10 in a room of
    // 100 leaves 90 zeros.
    b->data = static_cast<uint8_t*>(newCopy(nullptr, static_cast<size_t>(room)));
    std::memcpy(b->data, source->data, static_cast<size_t>(source->length));
    return b;
}

// Returns 1 in either mode, so callers can pass the result straight on; only cfcnIllegalAsserts
// also raises the assertion, and typeFault chooses which one.
int32_t fail(CfcnIllegalAction illegal, bool typeFault)
{
    if (illegal == cfcnIllegalAsserts) {
        if (typeFault)
            SYS_ASSERT(illegalParamType);
        else
            SYS_ASSERT(illegalAttributeType);
    }
    return 1;
}

// When the saved list is full, p is freed here, so a false return leaves the caller nothing to
// release. A null p counts as kept.
bool keep(CfcnArgList* list, void* p)
{
    if (cfcnSavePointer(list, p) == 0)
        return true;
    std::free(p);
    return false;
}

// The field argument of a string or block value or record: one private copy,
// with nested buffers listed in the saved pointers. Blocks get room bytes.
void* privateCopy(CfcnArgList* list, uint32_t type, int32_t field, dbmsInOutAllDataType* rec,
                  int32_t room, bool* ok)
{
    *ok = true;
    if (type == 26) {
        dbmsNString* s = static_cast<dbmsNString*>(newCopy(rec->stringData.value, sizeof(dbmsNString)));
        // As the value itself the string becomes the argument and is freed as such; inside a
        // record only the record is the argument, so the string must go to the saved pointers.
        if (field == cfcnFieldValue)
            return s;
        dbmsRWStringType* r = static_cast<dbmsRWStringType*>(newCopy(nullptr, sizeof *r));
        r->value = s;
        *ok = keep(list, s);
        return r;
    }
    const dbmsBlock* src = rec->blockData.value;
    // The room is raised to the block's own length when it is smaller, which is what newBlockCopy
    // requires.
    dbmsBlock* b = newBlockCopy(src, room < src->length ? src->length : room);
    // The block header is the argument here, so only its data needs saving.
    if (field == cfcnFieldValue) {
        *ok = keep(list, b->data);
        return b;
    }
    dbmsRWBlockType* r = static_cast<dbmsRWBlockType*>(newCopy(&rec->blockData, sizeof *r));
    // Until this line the copied record still points at the getter's block, which the callers free
    // soon after.
    r->value = b;
    *ok = keep(list, b->data) && keep(list, b);
    return r;
}

// One body for all element types, as the getters take a typed pointer. An area that is neither
// working nor factory is read as the checkpoint.
template <typename T>
int32_t readArray(dbmsDbObject* db, uint32_t aw, int32_t area, uint32_t id, int32_t* count, void** out)
{
    T* values = nullptr;
    int32_t r;
    if (area == dbmsWorkingArea)
        r = db->dbmsGetArrayCurrentValue(aw, id, count, &values, dbmsWorkingArea);
    else if (area == dbmsFactoryArea)
        r = db->dbmsGetArrayFactoryValue(aw, id, count, &values);
    else
        r = db->dbmsGetArrayCheckpointValue(aw, id, count, &values);
    *out = values;
    // The pointer is handed over on a failed status too, null if the getter set none, so the
    // caller can free it in every case.
    return r;
}

// Types that share a C type share a case, such as 21 and 29 as int32_t. Type 25 lies in the
// accepted range of 20 to 31 but has no case, so typeOk turns false and lets the caller tell an
// unsupported type from a failed read.
int32_t readTypedArray(dbmsDbObject* db, uint32_t aw, int32_t area, uint32_t type, uint32_t id,
                       int32_t* count, void** out, bool* typeOk)
{
    *typeOk = true;
    switch (type) {
    case 20: return readArray<int16_t>(db, aw, area, id, count, out);
    case 21: case 29: return readArray<int32_t>(db, aw, area, id, count, out);
    case 22: return readArray<int64_t>(db, aw, area, id, count, out);
    case 23: case 30: return readArray<float>(db, aw, area, id, count, out);
    case 24: case 31: return readArray<double>(db, aw, area, id, count, out);
    case 26: return readArray<dbmsNString>(db, aw, area, id, count, out);
    case 27: return readArray<dbmsBlock>(db, aw, area, id, count, out);
    case 28: return readArray<uint32_t>(db, aw, area, id, count, out);
    }
    *typeOk = false;
    return 1;
}

int32_t readAllArray(dbmsDbObject* db, uint32_t aw, int32_t area, uint32_t id,
                     dbmsInOutAllArrayDataType** out)
{
    *out = nullptr;
    if (area == dbmsWorkingArea)
        return db->dbmsGetAllArrayCurrent(aw, id, out);
    if (area == dbmsFactoryArea)
        return db->dbmsGetAllArrayFactory(aw, id, out);
    return db->dbmsGetAllArrayCheckpoint(aw, id, out);
}

// The getter's buffers nested in a whole-array record go with the arguments.
bool keepAllArrayBuffers(CfcnArgList* list, uint32_t type, dbmsInOutAllArrayDataType* rec)
{
    // The call to keep stands left of && ok throughout, so it still runs after an earlier failure
    // and each buffer ends up either saved or freed.
    bool ok = true;
    for (int32_t i = 0; rec->values && i < rec->count; ++i) {
        if (type == 26) {
            ok = keep(list, rec->values[i].stringData.value) && ok;
        } else if (type == 27 && rec->values[i].blockData.value) {
            ok = keep(list, rec->values[i].blockData.value->data) && ok;
            ok = keep(list, rec->values[i].blockData.value) && ok;
        }
    }
    // The values array is saved, but not rec, which becomes the argument itself.
    if (rec->values)
        ok = keep(list, rec->values) && ok;
    return ok;
}

// Gives 0 for a type without an array form here, 25 among them.
size_t elementSize(uint32_t type)
{
    switch (type) {
    case 20: return 2;
    case 21: case 23: case 28: case 29: case 30: return 4;
    case 22: case 24: case 31: return 8;
    case 26: return sizeof(dbmsNString);
    case 27: return sizeof(dbmsBlock);
    }
    return 0;
}

}  // namespace

size_t cfcnArrayElementSize(uint32_t type) { return elementSize(type); }

int32_t cfcnReadParameter(dbmsDbObject* db, uint32_t* accessWord, int32_t attribute,
                          uint32_t paramId, int32_t elem, dbmsInOutAllDataType* record,
                          unsigned char skipComputed)
{
    // Nested pointers start as null in case the getter fails before filling them.
    std::memset(record, 0, sizeof *record);
    int32_t area = cfcnAttributeArea(attribute);
    *accessWord = DBMS_AREA_ACCESS_WORD(*accessWord, dbmsWorkingArea);
    if (area == dbmsFactoryArea)
        return db->dbmsGetAllFactory(*accessWord, paramId, record, elem);
    if (area == dbmsCheckpointArea)
        return db->dbmsGetAllCheckpoint(*accessWord, paramId, record, elem);
    if (attribute != cfcnAttrValue)
        return db->dbmsGetAll(*accessWord, paramId, record, elem, skipComputed);
    // Only the plain value attribute is read with this setting at 1. It goes to 0xFFFFFFFF
    // afterwards even when the read failed, which is why the status waits in r.
    db->dbmsSetValueEnable(*accessWord, 1);
    int32_t r = db->dbmsGetAll(*accessWord, paramId, record, elem, skipComputed);
    db->dbmsSetValueEnable(*accessWord, 0xFFFFFFFFu);
    return r;
}

// Takes ownership of both buffers whatever the outcome: a full list frees them, so the caller must
// not touch them after a 1. An elementCount of -1 marks an argument that is not an array.
int32_t cfcnAddArgument(CfcnArgList* list, void* arg, void* savedArg, int32_t elementCount)
{
    if (list->argCount >= list->maxArgs) {
        std::free(arg);
        std::free(savedArg);
        return 1;
    }
    list->args[list->argCount] = arg;
    list->savedArgs[list->argCount] = savedArg;
    list->argElementCounts[list->argCount] = elementCount;
    ++list->argCount;
    return 0;
}

// Unlike cfcnAddArgument, a full list leaves the buffer with the caller. Null takes no slot.
int32_t cfcnSavePointer(CfcnArgList* list, void* buffer)
{
    if (buffer == nullptr)
        return 0;
    if (list->savedPointerCount >= list->maxSavedPointers)
        return 1;
    list->savedPointers[list->savedPointerCount++] = buffer;
    return 0;
}

// Arguments below firstOwned are not freed: with 5 arguments and firstOwned 2, entries 2, 3 and 4
// go. The frees are shallow, so nested buffers are released only through the saved pointers. Both
// counts end at 0, which makes a second call harmless.
void cfcnFreeArgs(CfcnArgList* list, int32_t firstOwned)
{
    for (int32_t i = firstOwned; i < list->argCount; ++i) {
        std::free(list->args[i]);
        std::free(list->savedArgs[i]);
        list->args[i] = nullptr;
        list->savedArgs[i] = nullptr;
        list->argElementCounts[i] = -1;
    }
    list->argCount = 0;
    for (int32_t i = 0; i < list->savedPointerCount; ++i) {
        std::free(list->savedPointers[i]);
        list->savedPointers[i] = nullptr;
    }
    list->savedPointerCount = 0;
}

// Tries the cases in turn: constant, array of values, array of records, then a single field.
// Inputs get no saved copy, hence the null savedArg throughout.
int32_t cfcnAddInput(CfcnArgList* list, dbmsDbObject* db, uint32_t* accessWord,
                     dbmsInputDescriptorType* input, CfcnIllegalAction illegal)
{
    if (input->attribute == CFCN_CONSTANT_INPUT) {
        // The constant's buffer moves into the list and the descriptor is cleared, so it has one
        // owner. A descriptor without a constant, or one used again, yields four zero bytes.
        void* arg = input->constData ? input->constData : newCopy(nullptr, 4);
        input->constData = nullptr;
        input->constSize = 0;
        return cfcnAddArgument(list, arg, nullptr, -1);
    }
    uint32_t type = DBMS_GET_ID_TYPE(input->paramId);
    if (type < 20 || type > 31)
        return fail(illegal, true);
    CfcnAttrInfo info = cfcnAttrInfo(input->attribute);
    if (info.field == cfcnFieldArrayValues) {
        int32_t count = 0;
        void* values = nullptr;
        bool typeOk;
        int32_t status = readTypedArray(db, *accessWord, info.area, type, input->paramId, &count,
                                        &values, &typeOk);
        if (status != 0) {
            std::free(values);
            // An unsupported type follows the caller's choice of illegal action, while a database
            // failure keeps its own status.
            return typeOk ? status : fail(illegal, true);
        }
        bool ok = true;
        // Only blocks carry a separately allocated data buffer here; for other types the array
        // alone is the whole allocation.
        for (int32_t i = 0; type == 27 && i < count; ++i)
            ok = keep(list, static_cast<dbmsBlock*>(values)[i].data) && ok;
        // Adding comes before the test of ok, so after a failed save the array is already in the
        // list for cfcnFreeArgs, or freed if there was no slot.
        if (cfcnAddArgument(list, values, nullptr, count) != 0 || !ok)
            return 1;
        return 0;
    }
    if (info.field == cfcnFieldArrayRecords) {
        dbmsInOutAllArrayDataType* rec;
        int32_t status = readAllArray(db, *accessWord, info.area, input->paramId, &rec);
        if (status != 0)
            return status;
        bool ok = keepAllArrayBuffers(list, type, rec);
        if (cfcnAddArgument(list, rec, nullptr, rec->count) != 0 || !ok)
            return 1;
        return 0;
    }
    // A negative size means the type lacks this attribute; checking first avoids a needless read.
    if (cfcnFieldSize(type, input->attribute) < 0)
        return fail(illegal, false);
    dbmsInOutAllDataType rec;
    int32_t status =
        cfcnReadParameter(db, accessWord, input->attribute, input->paramId, input->elem, &rec, 0);
    if (status != 0)
        return status;
    return cfcnAddFieldInput(list, type, input->attribute, &rec);
}

// Consumes the buffers nested in rec: they are freed on success and failure alike, so the caller
// must not use them afterwards.
int32_t cfcnAddFieldInput(CfcnArgList* list, uint32_t type, int32_t attribute,
                          dbmsInOutAllDataType* rec)
{
    int32_t size = cfcnFieldSize(type, attribute);
    CfcnFieldKind field = cfcnAttrInfo(attribute).field;
    void* arg;
    bool ok = true;
    // These two fields hold pointers and need a deep copy; any other field is flat bytes, even for
    // strings and blocks.
    if ((type == 26 || type == 27) && (field == cfcnFieldValue || field == cfcnFieldWhole)) {
        // An input gets just its own length, whereas an output gets room to grow.
        int32_t room = type == 27 ? rec->blockData.value->length : 0;
        arg = privateCopy(list, type, field, rec, room, &ok);
    } else {
        arg = newCopy(cfcnFieldOf(rec, type, attribute), static_cast<size_t>(size));
    }
    // Has to follow the copying above, which reads from these buffers.
    freeGetterBuffers(type, rec);
    if (cfcnAddArgument(list, arg, nullptr, -1) != 0 || !ok)
        return 1;
    return 0;
}

// Expects copy to be a bytewise duplicate whose nested pointers still equal those of source. Each
// is replaced by a private buffer, since shared ones would be freed twice and a write through one
// record would show in the other.
int32_t cfcnSaveStringAndBlockAllArrayPtrs(CfcnArgList* list, uint32_t type,
                                           dbmsInOutAllArrayDataType* copy,
                                           const dbmsInOutAllArrayDataType* source)
{
    bool ok = true;
    for (int32_t i = 0; i < copy->count; ++i) {
        if (type == 26) {
            copy->values[i].stringData.value = static_cast<dbmsNString*>(
                newCopy(source->values[i].stringData.value, sizeof(dbmsNString)));
            ok = keep(list, copy->values[i].stringData.value) && ok;
        } else if (type == 27) {
            const dbmsBlock* src = source->values[i].blockData.value;
            if (src->length > CFCN_MAX_BLOCK_BYTES) {
                // Cleared so that the copy does not share the source's block. The loop goes on,
                // giving later elements their own buffers although the result is already a
                // failure.
                copy->values[i].blockData.value = nullptr;
                ok = false;
                continue;
            }
            dbmsBlock* b = newBlockCopy(src, CFCN_MAX_BLOCK_BYTES);
            copy->values[i].blockData.value = b;
            ok = keep(list, b->data) && ok;
            ok = keep(list, b) && ok;
        }
    }
    return ok ? 0 : 1;
}

// Adds two separately allocated copies of the current value: the argument, and a second one that
// keeps the value as read. Array fields of another area than the working one fall through to the
// refusal of the single-field path.
int32_t cfcnAddOutput(CfcnArgList* list, dbmsDbObject* db, uint32_t* accessWord,
                      const dbmsSetDescriptorType* output, CfcnIllegalAction illegal)
{
    uint32_t type = DBMS_GET_ID_TYPE(output->paramId);
    if (type < 20 || type > 31)
        return cfcnAddArgument(list, nullptr, nullptr, -1);
    CfcnAttrInfo info = cfcnAttrInfo(output->attribute);
    if (info.field == cfcnFieldArrayValues && info.area == dbmsWorkingArea) {
        int32_t count = 0;
        void* values = nullptr;
        bool typeOk;
        int32_t status = readTypedArray(db, *accessWord, info.area, type, output->paramId, &count,
                                        &values, &typeOk);
        if (status != 0) {
            std::free(values);
            return status;
        }
        size_t bytes = static_cast<size_t>(count) * elementSize(type);
        // A bytewise duplicate: for blocks its data pointers equal the original's until the loop
        // replaces them.
        void* saved = newCopy(values, bytes);
        bool ok = true;
        for (int32_t i = 0; type == 27 && i < count; ++i) {
            dbmsBlock* original = &static_cast<dbmsBlock*>(values)[i];
            dbmsBlock* copy = &static_cast<dbmsBlock*>(saved)[i];
            ok = keep(list, original->data) && ok;
            if (original->length > CFCN_MAX_BLOCK_BYTES) {
                copy->data = nullptr;
                ok = false;
                continue;
            }
            copy->data = static_cast<uint8_t*>(newCopy(nullptr, CFCN_MAX_BLOCK_BYTES));
            std::memcpy(copy->data, original->data, static_cast<size_t>(original->length));
            ok = keep(list, copy->data) && ok;
        }
        if (cfcnAddArgument(list, values, saved, count) != 0 || !ok)
            return 1;
        return 0;
    }
    if (info.field == cfcnFieldArrayRecords && info.area == dbmsWorkingArea) {
        dbmsInOutAllArrayDataType* rec;
        int32_t status = readAllArray(db, *accessWord, info.area, output->paramId, &rec);
        if (status != 0)
            return status;
        bool ok = keepAllArrayBuffers(list, type, rec);
        dbmsInOutAllArrayDataType* saved =
            static_cast<dbmsInOutAllArrayDataType*>(newCopy(rec, sizeof *rec));
        // The second record needs its own values array, which is saved separately because freeing
        // the record does not reach it.
        saved->values = static_cast<dbmsInOutAllDataType*>(
            newCopy(rec->values, static_cast<size_t>(rec->count) * sizeof(dbmsInOutAllDataType)));
        ok = keep(list, saved->values) && ok;
        ok = cfcnSaveStringAndBlockAllArrayPtrs(list, type, saved, rec) == 0 && ok;
        if (cfcnAddArgument(list, rec, saved, rec->count) != 0 || !ok)
            return 1;
        return 0;
    }
    int32_t size = cfcnFieldSize(type, output->attribute);
    // Only the working area can be an output, so factory and checkpoint attributes are refused
    // before any read.
    if (size < 0 || info.area != dbmsWorkingArea)
        return fail(illegal, false);
    dbmsInOutAllDataType rec;
    int32_t status =
        cfcnReadParameter(db, accessWord, output->attribute, output->paramId, output->elem, &rec, 0);
    if (status != 0)
        return status;
    void* arg;
    void* saved;
    bool ok = true;
    if ((type == 26 || type == 27) && (info.field == cfcnFieldValue || info.field == cfcnFieldWhole)) {
        if (type == 27 && rec.blockData.value->length > CFCN_MAX_BLOCK_BYTES) {
            // A stored block longer than an output buffer cannot be an output.
            freeGetterBuffers(type, &rec);
            return 1;
        }
        // privateCopy sets its flag to true on entry, so one flag shared by both calls would lose
        // a failure of the first.
        bool ok2 = true;
        arg = privateCopy(list, type, info.field, &rec, CFCN_MAX_BLOCK_BYTES, &ok);
        saved = privateCopy(list, type, info.field, &rec, CFCN_MAX_BLOCK_BYTES, &ok2);
        ok = ok && ok2;
    } else {
        // The field lies inside the local rec, so both buffers must be copies that outlive this
        // call.
        void* field = cfcnFieldOf(&rec, type, output->attribute);
        arg = newCopy(field, static_cast<size_t>(size));
        saved = newCopy(field, static_cast<size_t>(size));
    }
    freeGetterBuffers(type, &rec);
    if (cfcnAddArgument(list, arg, saved, -1) != 0 || !ok)
        return 1;
    return 0;
}

int32_t cfcnAddForceSet(CfcnArgList* list, dbmsDbObject* db,
                        const dbmsForceSetDescriptorType* forceSet)
{
    int32_t count = 0;
    if (db->dbmsGetArrayNumElems(forceSet->paramId, &count) != 0)
        SYS_ASSERT(cantGetArrayNumElems);
    // Every element gets a zeroed int32_t. With elem -1 and count 5 that is 20 bytes and a
    // reported count of 5; with elem -1 and count 0, one integer and a count of 0; with elem 3,
    // one integer and -1.
    int32_t n = (forceSet->elem == -1 && count > 0) ? count : 1;
    size_t bytes = static_cast<size_t>(n) * sizeof(int32_t);
    return cfcnAddArgument(list, newCopy(nullptr, bytes), newCopy(nullptr, bytes),
                           n > 1 || forceSet->elem == -1 ? count : -1);
}
