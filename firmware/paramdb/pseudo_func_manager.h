// Runs the functions that compute or apply the attributes of pseudo parameters.
// Evaluations nest (a function may read another pseudo parameter), up to ten deep;
// each level keeps its own argument list.
#pragma once
#include <cstdint>

#include "paramdb/dbms_records.h"

class dbmsDbObject;

#define DBMS_PSEUDO_MAX_DEPTH 10
#define DBMS_PSEUDO_MAX_ARGS 50
#define DBMS_PSEUDO_MAX_SAVED_PTRS 150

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

// Module switches: either one traces every pseudo function call.
extern int32_t PseudoTrace;
extern int32_t DbFunctionTrace;

class dbmsPseudoFcnMgr {
public:
    dbmsPseudoFcnMgr(uint32_t accessWord, dbmsDbObject* db);
    ~dbmsPseudoFcnMgr();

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
        int32_t argCount;
        int32_t savedPtrCount;
        void* savedCopies[DBMS_PSEUDO_MAX_ARGS];
        void* args[DBMS_PSEUDO_MAX_ARGS];
        void* savedPtrs[DBMS_PSEUDO_MAX_SAVED_PTRS];
        int32_t elemCounts[DBMS_PSEUDO_MAX_ARGS];   // -1: not a whole array
    };

    dbmsDbObject* database;
    int32_t depth;
    int32_t level;
    uint32_t accessWord;
    Level* levels;   // DBMS_PSEUDO_MAX_DEPTH, allocated once with the manager
};
