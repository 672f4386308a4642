// Runs the functions that compute or apply the attributes of pseudo parameters.
// Evaluations nest (a function may read another pseudo parameter), up to ten deep;
// each level keeps its own argument list.
#pragma once
#include <cstdint>

#include "paramdb/cfcn_call.h"
#include "paramdb/dbms_records.h"
#include "semLib.h"

class dbmsDbObject;

#define DBMS_PSEUDO_MAX_DEPTH 10
#define DBMS_PSEUDO_MAX_ARGS 50
#define DBMS_PSEUDO_MAX_SAVED_PTRS 150

// A function's result or a failed write-back, as the callers see it.
#define DBMS_PSEUDO_FCN_FAILED 0x1003

// Function kinds.
enum paramFcnType {
    dbmsBeforeSetFcn = 0,
    dbmsGetFcn = 1,
    dbmsSetFcn = 2,
};

// One parameter element that a pseudo set function changed in this transaction.
struct dbmsPseudoChangeListType {
    uint32_t paramId;
    int32_t elem;
    int32_t attribute;
};

#define DBMS_PSEUDO_CHANGE_LIST_MAX 1024

// One function record of the definition with its descriptors, built per evaluation.
struct FunctionInfoType {
    struct SetDescriptor {
        int32_t attribute;
        uint32_t paramId;
        int32_t elem;
    };
    // attribute -1: a constant whose bytes the descriptor owns.
    struct InputDescriptor {
        int32_t attribute;
        uint32_t paramId;
        int32_t elem;
        int32_t constantSize;
        void* constant;
    };

    int32_t kind;
    int32_t attribute;
    int32_t functionIndex;
    int32_t numSets;
    SetDescriptor* sets;
    int32_t numInputs;
    InputDescriptor* inputs;
};

// Releases a FunctionInfoType with its descriptors and constants.
void dbmsFreeFunctionInfo(FunctionInfoType* info);

// Module switches: either one traces every pseudo function call.
extern int32_t PseudoTrace;
extern int32_t DbFunctionTrace;

class dbmsPseudoFcnMgr {
public:
    dbmsPseudoFcnMgr(uint32_t accessWord, dbmsDbObject* db);
    ~dbmsPseudoFcnMgr();

    // Runs the function of the parameter element for the kind and attribute. 0 (also
    // when there is none: exitStatus 180), 0x1003 when the function or its write-back
    // failed, or the failing look-up's result. functionId 0: from the header.
    int32_t evaluateFunction(uint32_t paramId, int32_t elem, paramFcnType kind, int32_t attribute,
                             dbmsInOutAllDataType* record, uint32_t functionId);

    // For the functions: which parameter element and attribute they compute.
    uint32_t getThisPseudoParamsId();
    int32_t getThisPseudoParamsElem();
    int32_t getThisPseudoParamsAttrib();

    int32_t getSetsParameters(FunctionInfoType* info, int32_t* argPosition);
    int32_t getInputParameters(FunctionInfoType* info, int32_t* argPosition);
    int32_t execFunction(FunctionInfoType* info);
    int32_t callCFunction(int32_t functionIndex, int32_t argCount);
    int32_t doDbmsSets(FunctionInfoType* info);

    // Releases the running level's arguments and saved pointers (malloc buffers).
    void freeMemory();

    // The delegated relative step; pseudo set functions read them.
    int32_t pendingSetType;
    int32_t pendingClicks;

private:
    struct Level {
        uint32_t paramId;   // native form
        int32_t elem;
        int32_t attribute;
        int32_t kind;
        dbmsInOutAllDataType* callerRecord;
        CfcnArgList list;   // over the arrays below
        void* savedCopies[DBMS_PSEUDO_MAX_ARGS];
        void* args[DBMS_PSEUDO_MAX_ARGS];
        void* savedPtrs[DBMS_PSEUDO_MAX_SAVED_PTRS];
        int32_t elemCounts[DBMS_PSEUDO_MAX_ARGS];   // -1: not a whole array
    };

    int32_t runEvaluation(uint32_t paramId, int32_t elem, paramFcnType kind, int32_t attribute,
                          dbmsInOutAllDataType* record, uint32_t functionId);
    bool isOwnParameter(uint32_t paramId, int32_t elem, int32_t attribute) const;
    uint32_t readAccessWord() const;
    int32_t addArgument(int32_t* position, void* arg);
    int32_t savePointer(void* p);
    int32_t callerArgument(const dbmsInOutAllDataType* record, bool empty, int32_t* position);
    int32_t ownOutput(int32_t attribute, int32_t* position);
    int32_t otherOutput(int32_t attribute, uint32_t paramId, int32_t elem, int32_t* position);
    int32_t ownInput(int32_t attribute, int32_t* position);
    int32_t otherInput(int32_t attribute, uint32_t paramId, int32_t elem, int32_t* position);
    int32_t writeOwn(int32_t attribute, const void* value);
    int32_t writeOther(const FunctionInfoType::SetDescriptor& d, int32_t position, bool* changed);

    dbmsDbObject* database;
    int32_t depth;
    int32_t level;
    uint32_t accessWord;
    Level* levels;   // DBMS_PSEUDO_MAX_DEPTH, allocated once with the manager
    // Evaluations of different tasks would share the levels: one task at a time
    // (nested evaluations of that task take it again).
    SEM_ID evaluationLock;
};
