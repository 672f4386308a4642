// The constraint manager: runs the constraint functions of the parameters a
// transaction changed, by priority, writes back what they changed and lets those
// changes trigger further constraints. Runs only in the "tmgr" task, inside an
// open transaction.
#pragma once
#include <cstdint>

#include "paramdb/cfcn_call.h"
#include "paramdb/tmgr_request_message.h"

class dbmsDbObject;
class TmgrParameterChangeList;

#define CMGR_NUM_PRIORITIES 18
#define CMGR_QUEUE_SLOTS 1024
#define CMGR_MAX_TRIGGERS 256
#define CMGR_MAX_DISABLED 256
#define CMGR_STORED_QUEUE_MAX 1024

struct ConstraintTriggerType {
    uint32_t paramId;
    int32_t elem;
    int32_t attribute;
};

struct ConstraintQueueNode {
    int32_t numTriggers;
    ConstraintTriggerType triggers[CMGR_MAX_TRIGGERS];
    uint32_t nodeId;
    uint32_t firstTriggerAttribute;
    int32_t nodeClass;
    int32_t priority;
    int32_t functionIndex;
    int32_t numSets;
    dbmsSetDescriptorType* sets;
    int32_t numInputs;
    dbmsInputDescriptorType* inputs;
    int32_t numForceSets;
    dbmsForceSetDescriptorType* forceSets;
};

// Entry of the stored constraint queue (table 80).
struct dbmsConstraintQueueType {
    uint32_t word0;
    uint32_t paramId;
    int32_t elem;
    int32_t attribute;
    uint32_t word4;
};

// Argument 0 of every constraint function.
struct ConstraintTriggerList {
    int32_t count;
    ConstraintTriggerType triggers[CMGR_MAX_TRIGGERS];
};

extern unsigned char RecallInProgress;
extern unsigned char PowerupRecallInProgress;
// Set once a constraint of the running pass has asked for another re-evaluation
// pass (a recall that loads its set-up in this one): the next pass re-evaluates
// what this one leaves.
extern unsigned char RecallPassFollows;
extern int32_t CmgrLastFailedConstraint;
extern uint32_t CmgrInitialTriggeringParam;
extern int32_t CmgrInitialTriggeringElem;
// True when an entry of the running transaction's set list changed a value of the
// parameter: a client's own request, wherever it stands in a batch (the initial
// triggering parameter names only the last such entry).
bool CmgrSetByRequest(uint32_t paramId);
void cmgrClearRequestedParams();   // at the start of every transaction
extern int32_t ConstraintTrace;

// The constraint tables of the definition (factory area).
int32_t dbmsGetConstraintId(dbmsDbObject* db, uint32_t paramId, uint32_t* constraintId, int32_t elem);
void dbmsGetConstraintNode(dbmsDbObject* db, uint32_t constraintId, int32_t* position,
                           ConstraintQueueNode** node, int32_t nodeClass);
int32_t dbmsGetConstraintQueue(dbmsDbObject* db, int32_t* count, dbmsConstraintQueueType* out,
                               int32_t capacity);

void CmgrPrintForceSet(uint32_t paramId, int32_t elem, unsigned char notifyOnly);

class TmgrConstraintMgr : private CfcnWriteBackSink {
public:
    TmgrConstraintMgr(uint32_t accessWord, dbmsDbObject* db, TmgrParameterChangeList* changeList);
    ~TmgrConstraintMgr();
    TmgrConstraintMgr(const TmgrConstraintMgr&) = delete;
    TmgrConstraintMgr& operator=(const TmgrConstraintMgr&) = delete;

    // Mode 0 set list, 1 recall. Results 0, 0x100, 0x1000, 1, 0x1002.
    int32_t evaluateConstraints(int32_t mode, int32_t, int32_t, int32_t count, ParamIdAndDataType* list);

    void disableConstraintId(uint32_t first, ...);
    void enableConstraintId(uint32_t first, ...);
    void disableFunctionId(uint32_t first, ...);
    void enableFunctionId(uint32_t first, ...);
    int32_t isConstraintIdEnabled(uint32_t id) const;
    int32_t isFunctionIdEnabled(uint32_t id) const;

    int32_t processSetList(int32_t count, ParamIdAndDataType* list);
    void processPseudoChangeList();
    int32_t processConstraintQueue(int32_t = 0);
    void queueConstraints(uint32_t constraintId, uint32_t paramId, int32_t elem, int32_t attribute);
    void addConstraintNodeToQueue(ConstraintQueueNode* node);
    void getNextPriority();
    void getNextConstraint(int32_t priority, ConstraintQueueNode** node);
    int32_t getPriorityQueueIndex(int32_t priority) const;
    void clearConstraintQueue();
    static void deleteConstraintNode(ConstraintQueueNode** node);
    int32_t doForceSets(ConstraintQueueNode* node);
    void updateChangeListAndConstraintQueue(uint32_t paramId, int32_t elem, int32_t attribute);
    int32_t updateParameterChangeList(uint32_t paramId, int32_t elem, int32_t attribute);

    // Calling a node's function.
    void buildArgList(ConstraintQueueNode* node);
    int32_t evaluateConstraint(ConstraintQueueNode* node);
    int32_t callCFunction(int32_t functionIndex, int32_t argCount);
    int32_t doDbmsSets(ConstraintQueueNode* node);
    void freeMemory();

    int32_t getArgCount() const { return argList.argCount; }
    int32_t queuedCount(int32_t priority) const;
    int32_t currentPriority = -1;

private:
    int32_t outputChanged(uint32_t paramId, int32_t elem, int32_t attribute) override;
    void pseudoWrote() override { processPseudoChangeList(); }
    int32_t commonEnd(int32_t r);

    unsigned char firstRecallPending = 1;
    dbmsDbObject* db;
    TmgrParameterChangeList* changeList;
    uint32_t accessWord;
    ConstraintQueueNode** priorityQueues[CMGR_NUM_PRIORITIES];
    int32_t priorityQueueCounts[CMGR_NUM_PRIORITIES];
    ConstraintTriggerList triggerList;
    void* args[CFCN_MAX_CONSTRAINT_ARGS];
    void* savedArgs[CFCN_MAX_CONSTRAINT_ARGS];
    int32_t argElementCounts[CFCN_MAX_CONSTRAINT_ARGS];
    void* savedPointers[CFCN_MAX_SAVED_POINTERS];
    CfcnArgList argList;
    uint32_t disabledConstraintIds[CMGR_MAX_DISABLED];
    uint32_t disabledFunctionIds[CMGR_MAX_DISABLED];
};

extern const int32_t constraintPriorities[CMGR_NUM_PRIORITIES];
