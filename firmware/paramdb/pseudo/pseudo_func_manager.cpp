#include "paramdb/pseudo_func_manager.h"

#include <cstdlib>
#include <cstring>

#include "paramdb/cfcn_attributes.h"
#include "paramdb/dbms_db_object.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

int32_t PseudoTrace = 0;
int32_t DbFunctionTrace = 0;

namespace {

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
        lv.list = {lv.args, lv.savedCopies, lv.elemCounts, DBMS_PSEUDO_MAX_ARGS,
                   lv.savedPtrs, DBMS_PSEUDO_MAX_SAVED_PTRS, 0, 0};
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
    cfcnFreeArgs(&levels[level < 0 ? 0 : level].list, 0);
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
    lv.list.argCount = 0;
    lv.list.savedPointerCount = 0;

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

int32_t dbmsPseudoFcnMgr::addArgument(int32_t* position, void* arg)
{
    CfcnArgList& list = levels[level].list;
    int32_t refused = cfcnAddArgument(&list, arg, nullptr, -1);
    *position = list.argCount;
    return refused;
}

// Nested buffers beyond the level's room are refused (and released) rather than
// written past the array.
int32_t dbmsPseudoFcnMgr::savePointer(void* p)
{
    if (cfcnSavePointer(&levels[level].list, p) == 0)
        return 0;
    std::free(p);
    return 1;
}

// The caller's string or block record as an argument of its own: a copy with its
// own buffer (a get function's output starts empty).
static void* callerCopy(uint32_t type, const dbmsInOutAllDataType* r, bool empty, void** nested)
{
    *nested = nullptr;
    if (type == evalNString)
        return allocCopy(empty ? nullptr : r->stringData.value, sizeof(dbmsNString));
    const dbmsBlock* caller = r->blockData.value;
    int32_t n = caller->length < 0 ? 0 : caller->length;
    auto* b = static_cast<dbmsBlock*>(allocCopy(nullptr, sizeof(dbmsBlock)));
    b->length = caller->length;
    b->data = static_cast<uint8_t*>(allocCopy(empty ? nullptr : caller->data, static_cast<size_t>(n)));
    *nested = b->data;
    return b;
}

int32_t dbmsPseudoFcnMgr::ownOutput(int32_t, int32_t* position)
{
    Level& lv = levels[level];
    dbmsInOutAllDataType* r = lv.callerRecord;
    const uint32_t type = typeOf(lv.paramId);
    if (type == evalNString && lv.kind == dbmsGetFcn)
        r->stringData.value = static_cast<dbmsNString*>(allocCopy(nullptr, sizeof(dbmsNString)));
    return callerArgument(r, lv.kind == dbmsGetFcn, position);
}

// The caller's record, or for strings and blocks its value, as an argument.
int32_t dbmsPseudoFcnMgr::callerArgument(const dbmsInOutAllDataType* r, bool empty,
                                         int32_t* position)
{
    const uint32_t type = typeOf(levels[level].paramId);
    if (type != evalNString && type != evalBlock)
        return addArgument(position, allocCopy(r, sizeof *r));
    void* nested;
    void* arg = callerCopy(type, r, empty, &nested);
    if (nested != nullptr && savePointer(nested) != 0) {
        std::free(arg);
        return 1;
    }
    return addArgument(position, arg);
}

// What the shared layer would read but pseudo functions are not handed: string,
// block and record arrays.
static bool handedToPseudo(int32_t attribute, uint32_t type)
{
    CfcnFieldKind field = cfcnAttrInfo(attribute).field;
    if (field == cfcnFieldArrayRecords)
        return false;
    return field != cfcnFieldArrayValues || (type != evalNString && type != evalBlock);
}

int32_t dbmsPseudoFcnMgr::otherOutput(int32_t attribute, uint32_t paramId, int32_t elem,
                                      int32_t* position)
{
    const uint32_t type = typeOf(paramId);
    if (type < evalShort || type > evalDoubleList || !handedToPseudo(attribute, type))
        return 1;
    CfcnArgList& list = levels[level].list;
    const dbmsSetDescriptorType output = {attribute, paramId, elem};
    int32_t status = cfcnAddOutput(&list, database, &accessWord, &output, cfcnIllegalFails);
    *position = list.argCount;
    return status;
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
    if (lv.kind != dbmsGetFcn)
        return callerArgument(lv.callerRecord, false, position);   // the record being set
    // A get function: the stored working value; the function is not asked again.
    const uint32_t type = typeOf(lv.paramId);
    if (cfcnFieldSize(type, attribute) < 0)
        return 1;
    dbmsInOutAllDataType rec;
    std::memset(&rec, 0, sizeof rec);
    accessWord = readAccessWord();
    database->dbmsSetValueEnable(accessWord, 0xFFFFFFFFu);
    int32_t status = database->dbmsGetAll(accessWord, lv.paramId, &rec, lv.elem, 1);
    if (status != 0) {
        releaseNested(type, &rec);
        return status;
    }
    status = cfcnAddFieldInput(&lv.list, type, attribute, &rec);
    *position = lv.list.argCount;
    return status;
}

int32_t dbmsPseudoFcnMgr::otherInput(int32_t attribute, uint32_t paramId, int32_t elem,
                                     int32_t* position)
{
    if (!handedToPseudo(attribute, typeOf(paramId)))
        return 1;
    CfcnArgList& list = levels[level].list;
    dbmsInputDescriptorType input = {attribute, paramId, elem, 0, nullptr};
    int32_t status = cfcnAddInput(&list, database, &accessWord, &input, cfcnIllegalFails);
    *position = list.argCount;
    return status;
}

int32_t dbmsPseudoFcnMgr::getInputParameters(FunctionInfoType* info, int32_t* position)
{
    for (int32_t i = 0; i < info->numInputs; ++i) {
        FunctionInfoType::InputDescriptor& d = info->inputs[i];
        int32_t status;
        if (d.attribute == CFCN_CONSTANT_INPUT) {
            // The descriptor keeps its constant: the argument is a copy.
            status = addArgument(position, allocCopy(d.constant, static_cast<size_t>(d.constantSize)));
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
    if (PseudoTrace != 0 || DbFunctionTrace != 0)
        SYS_syncLogMsg("<------EXECUTING PSEUDO------>  %s\n",
                       reinterpret_cast<_Vx_usr_arg_t>(cfcnFunctionName(functionIndex)));
    return cfcnCallFunction(functionIndex, argCount, levels[level].args, DBMS_PSEUDO_MAX_ARGS,
                            "pseudo");
}
