#include "paramdb/pseudo_func_manager.h"

#include <cstdlib>
#include <cstring>

#include "constraints/cfunction_jump_table.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/pseudo_func_fields.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

int32_t PseudoTrace = 0;
int32_t DbFunctionTrace = 0;

namespace {

constexpr size_t kBlockOutputBytes = 8192;

void* allocCopy(const void* source, size_t n)
{
    void* p = std::malloc(n == 0 ? 1 : n);
    SYS_ASSERT(p != NULL);
    if (source != nullptr)
        std::memcpy(p, source, n);
    else
        std::memset(p, 0, n == 0 ? 1 : n);
    return p;
}

uint32_t typeOf(uint32_t id) { return DBMS_GET_ID_TYPE(id); }

// What a stored string or block read handed over.
void releaseNested(uint32_t type, dbmsInOutAllDataType* r)
{
    if (type == evalNString) {
        std::free(r->stringData.value);
    } else if (type == evalBlock && r->blockData.value != nullptr) {
        std::free(r->blockData.value->data);
        std::free(r->blockData.value);
    }
}

}  // namespace

dbmsPseudoFcnMgr::dbmsPseudoFcnMgr(uint32_t accessWordArg, dbmsDbObject* db)
    : pendingSetType(0), pendingClicks(0), database(db), depth(0), level(0),
      accessWord(accessWordArg), levels(new Level[DBMS_PSEUDO_MAX_DEPTH]),
      evaluationLock(semMCreate(SEM_Q_PRIORITY | SEM_INVERSION_SAFE))
{
    for (int l = 0; l < DBMS_PSEUDO_MAX_DEPTH; ++l) {
        Level& lv = levels[l];
        lv = Level{};
        for (int i = 0; i < DBMS_PSEUDO_MAX_ARGS; ++i)
            lv.elemCounts[i] = -1;
    }
}

dbmsPseudoFcnMgr::~dbmsPseudoFcnMgr()
{
    freeMemory();
    delete[] levels;
    semDelete(evaluationLock);
}

void dbmsPseudoFcnMgr::freeMemory()
{
    Level& lv = levels[level < 0 ? 0 : level];
    for (int32_t i = 0; i < lv.argCount; ++i) {
        std::free(lv.args[i]);
        std::free(lv.savedCopies[i]);
        lv.args[i] = nullptr;
        lv.savedCopies[i] = nullptr;
        lv.elemCounts[i] = -1;
    }
    for (int32_t i = 0; i < lv.savedPtrCount; ++i) {
        std::free(lv.savedPtrs[i]);
        lv.savedPtrs[i] = nullptr;
    }
    lv.argCount = 0;
    lv.savedPtrCount = 0;
}

int32_t dbmsPseudoFcnMgr::evaluateFunction(uint32_t paramId, int32_t elem, paramFcnType kind,
                                           int32_t attribute, dbmsInOutAllDataType* record,
                                           uint32_t functionId)
{
    semTake(evaluationLock, WAIT_FOREVER);
    int32_t result = runEvaluation(paramId, elem, kind, attribute, record, functionId);
    semGive(evaluationLock);
    return result;
}

int32_t dbmsPseudoFcnMgr::runEvaluation(uint32_t paramId, int32_t elem, paramFcnType kind,
                                        int32_t attribute, dbmsInOutAllDataType* record,
                                        uint32_t functionId)
{
    ++depth;
    level = depth - 1;
    bool tooManyRecursivePseudos = depth > DBMS_PSEUDO_MAX_DEPTH;
    if (tooManyRecursivePseudos) {
        --depth;
        level = depth - 1;
        SYS_ASSERT(!tooManyRecursivePseudos);
    }
    Level& lv = levels[level];
    lv.argCount = 0;
    lv.savedPtrCount = 0;

    FunctionInfoType* info = nullptr;
    int32_t result = 0;
    auto finish = [&](int32_t r) {
        freeMemory();
        dbmsFreeFunctionInfo(info);
        --depth;
        level = depth - 1;
        return r;
    };

    uint32_t native = paramId;
    if ((paramId & 3u) == 0) {
        int32_t status = database->dbmsHashLookup(paramId, &native);
        if (status != 0)
            return finish(status);
    }
    lv.paramId = native;
    lv.elem = elem;
    lv.attribute = attribute;
    lv.kind = kind;
    lv.callerRecord = record;

    if (functionId == 0) {
        int32_t status = database->dbmsGetFunctionId(native, &functionId, elem);
        if (status != 0)
            return finish(status);
    }
    database->dbmsGetFunctionInfo(functionId, kind, attribute, &info);
    if (info == nullptr) {
        database->exitStatus = DBMS_NO_PSEUDO_FUNCTION;
        return finish(0);
    }

    // More descriptors than argument slots: the call refuses them, nothing is built.
    if (info->numSets + info->numInputs <= DBMS_PSEUDO_MAX_ARGS) {
        int32_t position = 0;
        int32_t status = getSetsParameters(info, &position);
        if (status == 0)
            status = getInputParameters(info, &position);
        if (status != 0)
            return finish(status);
    }

    int32_t r = execFunction(info);
    if (r == 0) {
        int32_t w = doDbmsSets(info);
        if (w == 0) {
            result = 0;
        } else {
            int32_t status = w;
            SYS_ASSERT(status == EXIT_FAILURE);
            result = DBMS_PSEUDO_FCN_FAILED;
        }
    } else {
        int32_t status = r;
        SYS_ASSERT(status == EXIT_FAILURE);
        result = DBMS_PSEUDO_FCN_FAILED;
    }
    return finish(result);
}

uint32_t dbmsPseudoFcnMgr::getThisPseudoParamsId()
{
    if (depth == 0)
        return 0;
    dbmsDbIdType hashId = 0;
    database->dbmsDbmsIdLookup(levels[level].paramId, &hashId);
    return hashId;
}

int32_t dbmsPseudoFcnMgr::getThisPseudoParamsElem()
{
    return depth == 0 ? 0 : levels[level].elem;
}

int32_t dbmsPseudoFcnMgr::getThisPseudoParamsAttrib()
{
    return depth == 0 ? 0 : levels[level].attribute;
}

bool dbmsPseudoFcnMgr::isOwnParameter(uint32_t paramId, int32_t elem, int32_t attribute) const
{
    const Level& lv = levels[level];
    return paramId == lv.paramId && (elem == lv.elem || attribute == 73);
}

uint32_t dbmsPseudoFcnMgr::readAccessWord() const
{
    return DBMS_AREA_ACCESS_WORD(accessWord, dbmsWorkingArea);
}

int32_t dbmsPseudoFcnMgr::addArgument(int32_t* position, void* arg, void* saved, int32_t elemCount)
{
    Level& lv = levels[level];
    if (*position >= DBMS_PSEUDO_MAX_ARGS) {
        std::free(arg);
        std::free(saved);
        return 1;
    }
    lv.args[*position] = arg;
    lv.savedCopies[*position] = saved;
    lv.elemCounts[*position] = elemCount;
    ++*position;
    lv.argCount = *position;
    return 0;
}

// Nested buffers beyond the level's room are refused (and released) rather than
// written past the array.
int32_t dbmsPseudoFcnMgr::savePointer(void* p)
{
    Level& lv = levels[level];
    if (lv.savedPtrCount >= DBMS_PSEUDO_MAX_SAVED_PTRS) {
        std::free(p);
        return 1;
    }
    lv.savedPtrs[lv.savedPtrCount++] = p;
    return 0;
}

// Reads what a descriptor of another parameter names. Array values come back as
// the getter's vector with its count; everything else in *record.
int32_t dbmsPseudoFcnMgr::readParameter(int32_t attribute, uint32_t paramId, int32_t elem,
                                        dbmsInOutAllDataType* record, void** arrayOut,
                                        int32_t* countOut)
{
    const uint32_t type = typeOf(paramId);
    const dbmsPseudoAttr a = dbmsPseudoClassify(attribute, type);
    accessWord = readAccessWord();
    std::memset(record, 0, sizeof *record);
    if (a.field == dbmsPseudoField::allValues) {
        int32_t count = 0;
        int32_t status = 1;
        switch (type) {
#define DBMS_READ_ARRAY(T)                                                                       \
    {                                                                                            \
        T* v = nullptr;                                                                          \
        status = database->dbmsGetArrayCurrentValue(accessWord, paramId, &count, &v, a.area);    \
        *arrayOut = v;                                                                           \
        break;                                                                                   \
    }
        case evalShort: DBMS_READ_ARRAY(int16_t)
        case evalLong: case evalLongList: DBMS_READ_ARRAY(int32_t)
        case evalLongLong: DBMS_READ_ARRAY(int64_t)
        case evalFloat: case evalFloatList: DBMS_READ_ARRAY(float)
        case evalDouble: case evalDoubleList: DBMS_READ_ARRAY(double)
        case evalEnumList: DBMS_READ_ARRAY(uint32_t)
#undef DBMS_READ_ARRAY
        default:
            return 1;   // string, block and record arrays are not handed to pseudo functions
        }
        *countOut = count;
        if (status != 0) {
            std::free(*arrayOut);
            *arrayOut = nullptr;
        }
        return status;
    }
    if (a.field == dbmsPseudoField::allRecords || a.field == dbmsPseudoField::invalid)
        return 1;
    // Blocks are read into a buffer of the largest output.
    if (type == evalBlock) {
        auto* b = static_cast<dbmsBlock*>(allocCopy(nullptr, sizeof(dbmsBlock)));
        b->data = static_cast<uint8_t*>(allocCopy(nullptr, kBlockOutputBytes));
        record->blockData.value = b;
    }
    int32_t status;
    switch (a.area) {
    case dbmsWorkingArea: {
        bool valueOnly = attribute == 1;
        if (valueOnly)
            database->dbmsSetValueEnable(accessWord, 1);
        status = database->dbmsGetAll(accessWord, paramId, record, elem, 0);
        if (valueOnly)
            database->dbmsSetValueEnable(accessWord, 0xFFFFFFFFu);
        break;
    }
    case dbmsFactoryArea:
        status = database->dbmsGetAllFactory(accessWord, paramId, record, elem);
        break;
    default:
        status = database->dbmsGetAllCheckpoint(accessWord, paramId, record, elem);
        break;
    }
    if (status != 0)
        releaseNested(type, record);
    return status;
}

// The argument for field a of a record, private copies for strings and blocks (a
// block value's buffer: exactly its length, or room for the largest output).
static void* fieldArgument(dbmsPseudoField f, uint32_t type, const dbmsInOutAllDataType* r,
                           bool output, void** nested1, void** nested2)
{
    *nested1 = *nested2 = nullptr;
    auto copyBlock = [&](const dbmsBlock* from, void** nested) {
        auto* b = static_cast<dbmsBlock*>(allocCopy(nullptr, sizeof(dbmsBlock)));
        int32_t n = from->length < 0 ? 0 : from->length;
        if (output && static_cast<size_t>(n) > kBlockOutputBytes)
            n = static_cast<int32_t>(kBlockOutputBytes);
        b->length = n;
        b->data = static_cast<uint8_t*>(allocCopy(nullptr, output ? kBlockOutputBytes : static_cast<size_t>(n)));
        std::memcpy(b->data, from->data, static_cast<size_t>(n));
        *nested = b->data;
        return b;
    };
    if (type == evalNString && (f == dbmsPseudoField::value || f == dbmsPseudoField::whole)) {
        void* s = allocCopy(r->stringData.value, sizeof(dbmsNString));
        if (f == dbmsPseudoField::value)
            return s;
        auto* rec = static_cast<dbmsRWStringType*>(allocCopy(nullptr, sizeof(dbmsRWStringType)));
        rec->value = static_cast<dbmsNString*>(s);
        *nested1 = s;
        return rec;
    }
    if (type == evalBlock && (f == dbmsPseudoField::value || f == dbmsPseudoField::whole)) {
        if (f == dbmsPseudoField::value)
            return copyBlock(r->blockData.value, nested1);
        auto* rec = static_cast<dbmsRWBlockType*>(allocCopy(&r->blockData, sizeof(dbmsRWBlockType)));
        rec->value = copyBlock(r->blockData.value, nested2);
        *nested1 = rec->value;
        return rec;
    }
    void* buf = allocCopy(nullptr, dbmsPseudoFieldSize(f, type));
    dbmsPseudoFieldOut(f, type, r, buf);
    return buf;
}

int32_t dbmsPseudoFcnMgr::ownOutput(int32_t, int32_t* position)
{
    Level& lv = levels[level];
    dbmsInOutAllDataType* r = lv.callerRecord;
    const uint32_t type = typeOf(lv.paramId);
    if (type == evalNString) {
        if (lv.kind == dbmsGetFcn) {
            r->stringData.value = static_cast<dbmsNString*>(allocCopy(nullptr, sizeof(dbmsNString)));
            return addArgument(position, allocCopy(nullptr, sizeof(dbmsNString)), nullptr, -1);
        }
        return addArgument(position, allocCopy(r->stringData.value, sizeof(dbmsNString)), nullptr, -1);
    }
    if (type == evalBlock) {
        SYS_logMsg("Pseudo-Blocks not implemented yet\n");
        const dbmsBlock* caller = r->blockData.value;
        int32_t n = caller->length < 0 ? 0 : caller->length;
        auto* b = static_cast<dbmsBlock*>(allocCopy(nullptr, sizeof(dbmsBlock)));
        b->length = caller->length;
        b->data = static_cast<uint8_t*>(allocCopy(lv.kind == dbmsGetFcn ? nullptr : caller->data,
                                                  static_cast<size_t>(n)));
        if (savePointer(b->data) != 0) {
            std::free(b);
            return 1;
        }
        return addArgument(position, b, nullptr, -1);
    }
    return addArgument(position, allocCopy(r, sizeof *r), nullptr, -1);
}

int32_t dbmsPseudoFcnMgr::otherOutput(int32_t attribute, uint32_t paramId, int32_t elem,
                                      int32_t* position)
{
    const uint32_t type = typeOf(paramId);
    const dbmsPseudoAttr a = dbmsPseudoClassify(attribute, type);
    bool output = (a.area == dbmsWorkingArea && a.field != dbmsPseudoField::invalid &&
                   a.field != dbmsPseudoField::allRecords);
    if (!output)
        return 1;
    dbmsInOutAllDataType rec;
    void* array = nullptr;
    int32_t count = -1;
    int32_t status = readParameter(attribute, paramId, elem, &rec, &array, &count);
    if (status != 0)
        return status;
    if (a.field == dbmsPseudoField::allValues) {
        size_t bytes = dbmsPseudoArrayElemSize(type) * static_cast<size_t>(count);
        return addArgument(position, array, allocCopy(array, bytes), count);
    }
    void* n1;
    void* n2;
    void* m1;
    void* m2;
    void* arg = fieldArgument(a.field, type, &rec, true, &n1, &n2);
    void* saved = fieldArgument(a.field, type, &rec, true, &m1, &m2);
    releaseNested(type, &rec);
    int32_t refused = 0;
    for (void* p : {n1, n2, m1, m2})
        if (p != nullptr)
            refused |= savePointer(p);
    int32_t added = addArgument(position, arg, saved, -1);
    return refused | added;
}

int32_t dbmsPseudoFcnMgr::getSetsParameters(FunctionInfoType* info, int32_t* position)
{
    Level& lv = levels[level];
    for (int32_t i = 0; i < info->numSets; ++i) {
        FunctionInfoType::SetDescriptor& d = info->sets[i];
        if (lv.kind == dbmsGetFcn && (d.paramId & 3u) == 0) {
            int32_t status = database->dbmsHashLookup(d.paramId, &d.paramId);
            if (status != 0)
                return status;
        }
        int32_t status = isOwnParameter(d.paramId, d.elem, d.attribute)
                             ? ownOutput(d.attribute == 73 ? 1 : d.attribute, position)
                             : otherOutput(d.attribute, d.paramId, d.elem, position);
        if (status != 0)
            return status;
    }
    return 0;
}

int32_t dbmsPseudoFcnMgr::ownInput(int32_t attribute, int32_t* position)
{
    Level& lv = levels[level];
    const uint32_t type = typeOf(lv.paramId);
    if (lv.kind == dbmsGetFcn) {
        // The stored working value; the function is not asked again.
        const dbmsPseudoAttr a = dbmsPseudoClassify(attribute, type);
        if (a.field == dbmsPseudoField::invalid || a.field == dbmsPseudoField::allValues ||
            a.field == dbmsPseudoField::allRecords)
            return 1;
        dbmsInOutAllDataType rec;
        std::memset(&rec, 0, sizeof rec);
        if (type == evalBlock) {
            rec.blockData.value = static_cast<dbmsBlock*>(allocCopy(nullptr, sizeof(dbmsBlock)));
            rec.blockData.value->data = static_cast<uint8_t*>(allocCopy(nullptr, kBlockOutputBytes));
        }
        accessWord = readAccessWord();
        database->dbmsSetValueEnable(accessWord, 0xFFFFFFFFu);
        int32_t status = database->dbmsGetAll(accessWord, lv.paramId, &rec, lv.elem, 1);
        if (status != 0) {
            releaseNested(type, &rec);
            return status;
        }
        void* n1;
        void* n2;
        void* arg = fieldArgument(a.field, type, &rec, false, &n1, &n2);
        releaseNested(type, &rec);
        int32_t refused = 0;
        for (void* p : {n1, n2})
            if (p != nullptr)
                refused |= savePointer(p);
        return refused | addArgument(position, arg, nullptr, -1);
    }
    // Before-set and set: the record being set.
    dbmsInOutAllDataType* r = lv.callerRecord;
    if (type == evalNString)
        return addArgument(position, allocCopy(r->stringData.value, sizeof(dbmsNString)), nullptr, -1);
    if (type == evalBlock) {
        const dbmsBlock* caller = r->blockData.value;
        int32_t n = caller->length < 0 ? 0 : caller->length;
        auto* b = static_cast<dbmsBlock*>(allocCopy(nullptr, sizeof(dbmsBlock)));
        b->length = caller->length;
        b->data = static_cast<uint8_t*>(allocCopy(caller->data, static_cast<size_t>(n)));
        if (savePointer(b->data) != 0) {
            std::free(b);
            return 1;
        }
        return addArgument(position, b, nullptr, -1);
    }
    return addArgument(position, allocCopy(r, sizeof *r), nullptr, -1);
}

int32_t dbmsPseudoFcnMgr::otherInput(int32_t attribute, uint32_t paramId, int32_t elem,
                                     int32_t* position)
{
    const uint32_t type = typeOf(paramId);
    const dbmsPseudoAttr a = dbmsPseudoClassify(attribute, type);
    if (a.field == dbmsPseudoField::invalid)
        return 1;
    dbmsInOutAllDataType rec;
    void* array = nullptr;
    int32_t count = -1;
    int32_t status = readParameter(attribute, paramId, elem, &rec, &array, &count);
    if (status != 0)
        return status;
    if (a.field == dbmsPseudoField::allValues)
        return addArgument(position, array, nullptr, count);
    void* n1;
    void* n2;
    void* arg = fieldArgument(a.field, type, &rec, false, &n1, &n2);
    releaseNested(type, &rec);
    int32_t refused = 0;
    for (void* p : {n1, n2})
        if (p != nullptr)
            refused |= savePointer(p);
    return refused | addArgument(position, arg, nullptr, -1);
}

int32_t dbmsPseudoFcnMgr::getInputParameters(FunctionInfoType* info, int32_t* position)
{
    for (int32_t i = 0; i < info->numInputs; ++i) {
        FunctionInfoType::InputDescriptor& d = info->inputs[i];
        int32_t status;
        if (d.attribute == -1) {
            status = addArgument(position, allocCopy(d.constant, static_cast<size_t>(d.constantSize)),
                                 nullptr, -1);
        } else {
            if ((d.paramId & 3u) == 0) {
                status = database->dbmsHashLookup(d.paramId, &d.paramId);
                if (status != 0)
                    return status;
            }
            status = isOwnParameter(d.paramId, d.elem, d.attribute)
                         ? ownInput(d.attribute == 73 ? 1 : d.attribute, position)
                         : otherInput(d.attribute, d.paramId, d.elem, position);
        }
        if (status != 0)
            return status;
    }
    return 0;
}

int32_t dbmsPseudoFcnMgr::execFunction(FunctionInfoType* info)
{
    return callCFunction(info->functionIndex, info->numSets + info->numInputs);
}

int32_t dbmsPseudoFcnMgr::callCFunction(int32_t functionIndex, int32_t argCount)
{
    bool knownIndex = functionIndex > 0 && functionIndex < DBMS_NUM_CFUNCTIONS;
    if (PseudoTrace != 0 || DbFunctionTrace != 0) {
        const char* name = knownIndex ? DbCFunctionStrings[functionIndex] : nullptr;
        SYS_syncLogMsg("<------EXECUTING PSEUDO------>  %s\n",
                       reinterpret_cast<_Vx_usr_arg_t>(name != nullptr ? name : "?"));
    }
    bool tooFewCFcnInputArgs = argCount == 0;
    bool tooManyCFcnInputArgs = argCount > DBMS_PSEUDO_MAX_ARGS;
    if (tooFewCFcnInputArgs) {
        SYS_ASSERT(!tooFewCFcnInputArgs);
        return 1;
    }
    if (tooManyCFcnInputArgs) {
        SYS_ASSERT(!tooManyCFcnInputArgs);
        return 1;
    }
    // An empty entry is a definition that names a function not built: never a call
    // through null.
    bool cFunctionInTable = knownIndex && dbmsCFunctionJumpTable[functionIndex] != nullptr;
    if (!cFunctionInTable) {
        const char* name = knownIndex ? DbCFunctionStrings[functionIndex] : "?";
        SYS_logMsg("pseudo function %ld (%s) is not built\n", static_cast<_Vx_usr_arg_t>(functionIndex),
                   reinterpret_cast<_Vx_usr_arg_t>(name));
        SYS_ASSERT(cFunctionInTable);
        return 1;
    }
    return dbmsCFunctionJumpTable[functionIndex](argCount, levels[level].args);
}
