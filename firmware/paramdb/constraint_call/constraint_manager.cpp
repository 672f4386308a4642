// The constraint manager's queue run, set-list and recall modes.
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "paramdb/change_list.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_debug.h"
#include "paramdb/dbms_logger_names.h"
#include "paramdb/dbms_mem_cleanup.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

// While nonzero, queueConstraints takes only nodes of class 0; at 0 it takes class 1 as well. A
// recall run changes it between filling the queue and processing it, so its value matters at the
// moment a constraint is queued.
unsigned char RecallInProgress = 0;
// Starts at 1 and is cleared once a stored-queue run has processed a non-empty queue without
// failing. A failed run leaves it set.
unsigned char PowerupRecallInProgress = 1;
// Set before a node's outputs are written, so code running during those writes can already see
// that a function in this run has returned 0x1000 or 0x1001.
unsigned char RecallPassFollows = 0;
// Holds the index of the function that last returned 1, not a constraint id. A later success does
// not reset it.
int32_t CmgrLastFailedConstraint = -1;
uint32_t CmgrInitialTriggeringParam = 0xFFFFFFFFu;
int32_t CmgrInitialTriggeringElem = -1;

// The index in this table is the queue number, and the scan for work starts at index 0, so lower
// numbers run first. A node's priority must be listed here: 20 maps to queue 2, while 24 raises an
// assertion.
const int32_t constraintPriorities[CMGR_NUM_PRIORITIES] = {10, 15, 20, 21, 22, 23, 25, 30, 35,
                                                          40, 50, 62, 65, 67, 68, 70, 80, 90};

namespace {
// These constants are all false, so asserting one always fails, with its name as the condition.
const bool queueSpaceExhausted = false;
const bool invalidConstraintType = false;
const bool constraintQueueTooSmall = false;
const bool unknownRecallConstraintReturn = false;
const bool cantUpdateParameterChangeList = false;
const bool cantGetConstraintId = false;
const bool cantSetTheDb = false;
const bool cantDoDbmsSets = false;
const bool cantGetSetsParameters = false;
const bool cantGetInputParameters = false;
const bool illegalConstraintReturnVal = false;
const bool probWithForceSetsList = false;
const bool disableConstraintIdListIsFull = false;
const bool disableFunctionIdListIsFull = false;

// The id list ends at the first 0, so 0 can't be disabled and each caller must pass a closing 0.
// An id that is already listed is skipped, which keeps every id in at most one slot; enableIds
// relies on that when it stops at the first match.
void disableIds(uint32_t* ids, uint32_t first, va_list ap, bool constraintList)
{
    for (uint32_t id = first; id != 0; id = va_arg(ap, uint32_t)) {
        bool found = false;
        for (int i = 0; i < CMGR_MAX_DISABLED; ++i)
            found = found || ids[i] == id;
        if (found)
            continue;
        int slot = 0;
        while (slot < CMGR_MAX_DISABLED && ids[slot] != 0xFFFFFFFFu)
            ++slot;
        // With no free slot, the ids stored so far stay disabled, and this one and the rest of the
        // arguments are dropped.
        if (slot == CMGR_MAX_DISABLED) {
            if (constraintList)
                SYS_ASSERT(disableConstraintIdListIsFull);
            else
                SYS_ASSERT(disableFunctionIdListIsFull);
            return;
        }
        ids[slot] = id;
    }
}

// Takes the same 0-terminated list as disableIds. An id that is not in the table is ignored.
void enableIds(uint32_t* ids, uint32_t first, va_list ap)
{
    for (uint32_t id = first; id != 0; id = va_arg(ap, uint32_t)) {
        if (id == 0xFFFFFFFFu)
            continue;
        for (int i = 0; i < CMGR_MAX_DISABLED; ++i) {
            if (ids[i] != id)
                continue;
            // Closes the gap so that the used slots stay together in front of the free ones.
            // Enabling 7 in {5, 7, 9, free} gives {5, 9, free, free}. For the last slot the move
            // is zero bytes long, and only the mark is written.
            std::memmove(&ids[i], &ids[i + 1], (CMGR_MAX_DISABLED - 1 - i) * sizeof ids[0]);
            ids[CMGR_MAX_DISABLED - 1] = 0xFFFFFFFFu;
            break;
        }
    }
}

// Decides whether a changed attribute queues the parameter's own constraints. Code 15 does, as
// part of 13 to 16; codes 2 and 3 (factory and checkpoint value) only reach the change list.
// Aggregates, pseudo changes and force sets queue without asking this filter.
bool queuesOnAttribute(int32_t a)
{
    return a == 0 || a == 1 || a == 4 || a == 7 || a == 10 || (a >= 13 && a <= 16) ||
           (a >= 25 && a <= 28) || a == 37 || a == 38 || (a >= 43 && a <= 51) ||
           (a >= 60 && a <= 63) || a == 72 || a == 73 || a == 75 || (a >= 82 && a <= 85) ||
           (a >= 94 && a <= 97);
}
}  // namespace

void CmgrPrintForceSet(uint32_t paramId, int32_t elem, unsigned char notifyOnly)
{
    const char* name = dbmsLoggerParamName(paramId);
    // Declared outside the branch because name may point into it until the log call. The longest
    // text, 0xffffffff, needs 11 bytes with its terminator.
    char unknown[16];
    if (name == nullptr) {
        std::snprintf(unknown, sizeof unknown, "%#lx", static_cast<unsigned long>(paramId));
        name = unknown;
    }
    SYS_syncLogMsg(notifyOnly == 1 ? "DBMS SET: %32s[%2ld] FORCE NOTIFY\n"
                                   : "DBMS SET: %32s[%2ld] FORCE SET\n",
                   reinterpret_cast<_Vx_usr_arg_t>(name), static_cast<_Vx_usr_arg_t>(elem));
}

// Calloc makes every queue slot null, which the queue code reads as "no node here". The database
// and the change list are borrowed; the destructor leaves them alone.
TmgrConstraintMgr::TmgrConstraintMgr(uint32_t word, dbmsDbObject* database,
                                     TmgrParameterChangeList* list)
    : db(database), changeList(list), accessWord(word)
{
    for (int i = 0; i < CMGR_NUM_PRIORITIES; ++i) {
        priorityQueues[i] = static_cast<ConstraintQueueNode**>(
            std::calloc(CMGR_QUEUE_SLOTS, sizeof(ConstraintQueueNode*)));
        SYS_ASSERT(priorityQueues[i] != NULL);
        priorityQueueCounts[i] = 0;
    }
    std::memset(&triggerList, 0, sizeof triggerList);
    for (int i = 0; i < CFCN_MAX_CONSTRAINT_ARGS; ++i) {
        args[i] = savedArgs[i] = nullptr;
        argElementCounts[i] = -1;
    }
    std::memset(savedPointers, 0, sizeof savedPointers);
    // The list points into this object's own arrays, so it is valid only as long as the object
    // stays where it was built.
    argList = {args, savedArgs, argElementCounts, CFCN_MAX_CONSTRAINT_ARGS,
               savedPointers, CFCN_MAX_SAVED_POINTERS, 0, 0};
    for (int i = 0; i < CMGR_MAX_DISABLED; ++i)
        disabledConstraintIds[i] = disabledFunctionIds[i] = 0xFFFFFFFFu;
}

// The queued nodes must be deleted before the slot arrays that hold their pointers are freed.
TmgrConstraintMgr::~TmgrConstraintMgr()
{
    freeMemory();
    clearConstraintQueue();
    for (int i = 0; i < CMGR_NUM_PRIORITIES; ++i)
        std::free(priorityQueues[i]);
}

// Takes effect when constraints are queued: nodes already waiting still run. End the call with 0,
// as in disableConstraintId(12, 15, 0).
void TmgrConstraintMgr::disableConstraintId(uint32_t first, ...)
{
    va_list ap;
    va_start(ap, first);
    disableIds(disabledConstraintIds, first, ap, true);
    va_end(ap);
}

void TmgrConstraintMgr::enableConstraintId(uint32_t first, ...)
{
    va_list ap;
    va_start(ap, first);
    enableIds(disabledConstraintIds, first, ap);
    va_end(ap);
}

// The ids here are function table indexes, checked when a node is taken from its queue, so this
// also stops nodes that are already waiting.
void TmgrConstraintMgr::disableFunctionId(uint32_t first, ...)
{
    va_list ap;
    va_start(ap, first);
    disableIds(disabledFunctionIds, first, ap, false);
    va_end(ap);
}

void TmgrConstraintMgr::enableFunctionId(uint32_t first, ...)
{
    va_list ap;
    va_start(ap, first);
    enableIds(disabledFunctionIds, first, ap);
    va_end(ap);
}

int32_t TmgrConstraintMgr::isConstraintIdEnabled(uint32_t id) const
{
    for (uint32_t d : disabledConstraintIds)
        if (d == id)
            return 0;
    return 1;
}

int32_t TmgrConstraintMgr::isFunctionIdEnabled(uint32_t id) const
{
    for (uint32_t d : disabledFunctionIds)
        if (d == id)
            return 0;
    return 1;
}

// Counts used slots, not waiting nodes: while a priority is being drained, the slots already taken
// still count until the queue is empty.
int32_t TmgrConstraintMgr::queuedCount(int32_t priority) const
{
    return priorityQueueCounts[getPriorityQueueIndex(priority)];
}

// Mode 0 applies a set list and runs the constraints that it triggers; mode 1 replays the queue
// stored in the database. Both finish through commonEnd, which may call back here in mode 1 when a
// function asked for a recall pass.
int32_t TmgrConstraintMgr::evaluateConstraints(int32_t mode, int32_t, int32_t, int32_t count,
                                               ParamIdAndDataType* list)
{
    int32_t r;
    cmgrClearRequestedParams();
    if (mode == 0) {
        RecallInProgress = 0;
        if (processSetList(count, list) == 1)
            return 1;
        r = processConstraintQueue();
        return commonEnd(r);
    }
    if (mode != 1) {
        SYS_ASSERT(invalidConstraintType);
        return 1;
    }
    dbmsConstraintQueueType* stored = static_cast<dbmsConstraintQueueType*>(
        std::malloc(CMGR_STORED_QUEUE_MAX * sizeof(dbmsConstraintQueueType)));
    SYS_ASSERT(stored != NULL);
    int32_t n = 0;
    if (dbmsGetConstraintQueue(db, &n, stored, CMGR_STORED_QUEUE_MAX) != 0)
        SYS_ASSERT(constraintQueueTooSmall);
    // During the first recall the flag stays 0 while the queue is filled, so both node classes are
    // queued. Later recalls queue class 0 only.
    RecallInProgress = firstRecallPending == 1 ? 0 : 1;
    if (n == 0) {
        std::free(stored);
        return 0;
    }
    for (int32_t i = 0; i < n; ++i)
        updateChangeListAndConstraintQueue(stored[i].paramId, stored[i].elem, stored[i].attribute);
    std::free(stored);
    // From here on, constraints triggered by the outputs of running functions are limited to class
    // 0, even on the first recall.
    RecallInProgress = 1;
    r = processConstraintQueue();
    // After a failure firstRecallPending keeps its value, so a first recall that failed is treated
    // as the first one again on the next attempt.
    if (r != 0 && r != 0x100 && r != 0x1000) {
        RecallInProgress = 0;
        return r;
    }
    RecallInProgress = 0;
    firstRecallPending = 0;
    PowerupRecallInProgress = 0;
    return commonEnd(r);
}

// Reduces a run's result to 0, 0x100 or 1, except for 0x1000, which starts a recall pass and
// merges its outcome. If that pass fails with 1, the caller gets 0x1002; if it returns 0, the
// caller gets 0x1000.
int32_t TmgrConstraintMgr::commonEnd(int32_t r)
{
    if (r != 0x1000)
        return r == 0x100 ? 0x100 : (r == 0 ? 0 : 1);
    int32_t c = evaluateConstraints(1, 0, 0, 0, nullptr);
    // The clearing has to follow the recall pass, which adds entries of its own. They are replaced
    // by one entry for the parameter below, plus its aggregates.
    changeList->clearList();
    if (updateParameterChangeList(0x016F0070u, -1, 1) != 0)
        SYS_ASSERT(cantUpdateParameterChangeList);
    if (c == 0 || c == 0x1000)
        return 0x1000;
    if (c == 1 || c == 0x1002)
        return 0x1002;
    if (c == 0x100)
        return 0x100;
    SYS_ASSERT(unknownRecallConstraintReturn);
    return 1;
}

// Gives changes made by pseudo set functions the same follow-up as direct ones: constraints
// queued, change list extended. Entries added during the loop land in the emptied list and wait
// for the next call.
void TmgrConstraintMgr::processPseudoChangeList()
{
    // Take the list, then empty it: constraints queued here may add to it again.
    int32_t n = db->pseudoChangeListCount;
    if (n <= 0)
        return;
    dbmsPseudoChangeListType* entries =
        static_cast<dbmsPseudoChangeListType*>(std::malloc(n * sizeof(dbmsPseudoChangeListType)));
    SYS_ASSERT(entries != NULL);
    std::memcpy(entries, db->pseudoChangeList, n * sizeof(dbmsPseudoChangeListType));
    db->pseudoChangeListCount = 0;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t cid = 0;
        if (dbmsGetConstraintId(db, entries[i].paramId, &cid, entries[i].elem) != 0)
            SYS_ASSERT(cantGetConstraintId);
        if (cid != 0 && isConstraintIdEnabled(cid))
            queueConstraints(cid, entries[i].paramId, entries[i].elem, entries[i].attribute);
        if (updateParameterChangeList(entries[i].paramId, entries[i].elem, entries[i].attribute) != 0)
            SYS_ASSERT(cantUpdateParameterChangeList);
    }
    std::free(entries);
}

// Records the change and then each aggregate to be notified of it, queuing the aggregates'
// constraints too. The parameter's own constraints are left to the caller. Returns 1 when the
// aggregate lookup fails, with the parameter's own entry already added.
int32_t TmgrConstraintMgr::updateParameterChangeList(uint32_t paramId, int32_t elem,
                                                     int32_t attribute)
{
    dbmsParameterChangeListType entry = {paramId, elem};
    changeList->addEntry(&entry);
    int32_t count = 0;
    uint32_t* aggregates = nullptr;
    if (db->dbmsGetAggregatesToNotify(accessWord, paramId, &count, &aggregates, elem) != 0)
        return 1;
    for (int32_t i = 0; i < count; ++i) {
        dbmsParameterChangeListType agg = {aggregates[i], -1};
        changeList->addEntry(&agg);
        uint32_t cid = 0;
        if (dbmsGetConstraintId(db, aggregates[i], &cid, -1) != 0)
            SYS_ASSERT(cantGetConstraintId);
        // The trigger names the parameter that changed, not the aggregate, so the constraint
        // function can see which member caused the call.
        if (cid != 0 && isConstraintIdEnabled(cid))
            queueConstraints(cid, paramId, elem, attribute);
    }
    // The lookup allocates the array and this method must release it; the pointer is still null if
    // nothing was allocated.
    std::free(aggregates);
    return 0;
}

// The change list is updated for every attribute, but constraints are queued only for the codes
// that queuesOnAttribute accepts. A constraint id of 0 means that there is nothing to queue.
void TmgrConstraintMgr::updateChangeListAndConstraintQueue(uint32_t paramId, int32_t elem,
                                                           int32_t attribute)
{
    if (updateParameterChangeList(paramId, elem, attribute) != 0)
        SYS_ASSERT(cantUpdateParameterChangeList);
    uint32_t cid = 0;
    if (dbmsGetConstraintId(db, paramId, &cid, elem) != 0)
        SYS_ASSERT(cantGetConstraintId);
    if (queuesOnAttribute(attribute) && cid != 0 && isConstraintIdEnabled(cid))
        queueConstraints(cid, paramId, elem, attribute);
}

// Fetches the nodes of one constraint id in turn, with position keeping the place between calls.
// When class 0 runs out, the search restarts at position 0 for class 1, unless a recall is in
// progress. Each node starts with this one trigger and passes to the queue.
void TmgrConstraintMgr::queueConstraints(uint32_t constraintId, uint32_t paramId, int32_t elem,
                                         int32_t attribute)
{
    int32_t position = 0;
    int32_t nodeClass = 0;
    for (;;) {
        ConstraintQueueNode* node = nullptr;
        dbmsGetConstraintNode(db, constraintId, &position, &node, nodeClass);
        if (node) {
            node->numTriggers = 1;
            node->triggers[0] = {paramId, elem, attribute};
            node->firstTriggerAttribute = static_cast<uint32_t>(attribute);
            addConstraintNodeToQueue(node);
        } else if (nodeClass == 0 && RecallInProgress == 0) {
            position = 0;
            nodeClass = 1;
        } else {
            return;
        }
    }
}

int32_t TmgrConstraintMgr::getPriorityQueueIndex(int32_t priority) const
{
    for (int32_t i = 0; i < CMGR_NUM_PRIORITIES; ++i)
        if (constraintPriorities[i] == priority)
            return i;
    // An unlisted priority is an assertion; if execution goes on, queue 0 is used so that the
    // index stays in range.
    SYS_ASSERT(0);
    return 0;
}

// Takes ownership of the node: it is either stored or deleted here, so the caller must not use it
// afterwards. If a node with the same id is still waiting, only the trigger is added to it, and
// the function runs once for several changes.
void TmgrConstraintMgr::addConstraintNodeToQueue(ConstraintQueueNode* node)
{
    int32_t q = getPriorityQueueIndex(node->priority);
    int32_t n = priorityQueueCounts[q];
    if (n >= CMGR_QUEUE_SLOTS) {
        SYS_ASSERT(queueSpaceExhausted);
        deleteConstraintNode(&node);
        return;
    }
    ConstraintQueueNode** level = priorityQueues[q];
    for (int32_t i = 0; i < n; ++i) {
        ConstraintQueueNode* queued = level[i];
        // A null slot belongs to a node already taken out to run. Skipping it lets a running
        // constraint be queued again by its own outputs.
        if (queued == nullptr || queued->nodeId != node->nodeId)
            continue;
        // Triggers are compared by parameter and element only, so a second change of the same
        // element through another attribute adds nothing. The waiting node also keeps the
        // attribute of its first trigger.
        const ConstraintTriggerType& t = node->triggers[0];
        bool known = false;
        for (int32_t k = 0; k < queued->numTriggers && !known; ++k)
            known = queued->triggers[k].paramId == t.paramId && queued->triggers[k].elem == t.elem;
        // A full trigger list takes no more: the record gets a further node of
        // its own, so no trigger is lost and the task goes on.
        if (!known && queued->numTriggers >= CMGR_MAX_TRIGGERS)
            continue;
        if (!known)
            queued->triggers[queued->numTriggers++] = t;
        deleteConstraintNode(&node);
        return;
    }
    level[n] = node;
    priorityQueueCounts[q] = n + 1;
}

// Picks the first queue in table order that has used slots, or -1 when all are empty. This works
// because processConstraintQueue sets a drained queue's count back to 0.
void TmgrConstraintMgr::getNextPriority()
{
    currentPriority = -1;
    for (int32_t i = 0; i < CMGR_NUM_PRIORITIES; ++i) {
        if (priorityQueueCounts[i] != 0) {
            currentPriority = constraintPriorities[i];
            return;
        }
    }
}

// Hands over the oldest waiting node, which the caller must delete. The count stays as it is, so
// nodes added meanwhile go behind the others and are found by the next call.
void TmgrConstraintMgr::getNextConstraint(int32_t priority, ConstraintQueueNode** node)
{
    int32_t q = getPriorityQueueIndex(priority);
    *node = nullptr;
    for (int32_t i = 0; i < priorityQueueCounts[q]; ++i) {
        if (priorityQueues[q][i]) {
            *node = priorityQueues[q][i];
            priorityQueues[q][i] = nullptr;
            return;
        }
    }
}

void TmgrConstraintMgr::clearConstraintQueue()
{
    for (int32_t q = 0; q < CMGR_NUM_PRIORITIES; ++q) {
        for (int32_t i = priorityQueueCounts[q] - 1; i >= 0; --i)
            deleteConstraintNode(&priorityQueues[q][i]);
        priorityQueueCounts[q] = 0;
    }
}

// Accepts a null node and nulls the caller's pointer. Constants that buildArgList moved into the
// argument list are no longer held by the inputs, so only unused ones are freed here.
void TmgrConstraintMgr::deleteConstraintNode(ConstraintQueueNode** node)
{
    if (*node == nullptr)
        return;
    for (int32_t i = 0; i < (*node)->numInputs; ++i)
        std::free((*node)->inputs[i].constData);
    std::free((*node)->inputs);
    std::free((*node)->sets);
    std::free((*node)->forceSets);
    std::free(*node);
    *node = nullptr;
}

// Runs queued nodes until none is left. Returns 0, 0x100 or 0x1000, or 1 after a failure, in which
// case the rest of the queue is discarded.
int32_t TmgrConstraintMgr::processConstraintQueue(int32_t)
{
    int32_t m = 0;
    bool processed = false;
    RecallPassFollows = 0;
    for (;;) {
        getNextPriority();
        if (currentPriority == -1) {
            if (ConstraintTrace != 0 && processed)
                SYS_syncLogMsg("\n");
            executeOldAllocatedMemoryCleanup();
            return (m == 0x100 || m == 0x1000) ? m : 0;
        }
        processed = true;
        // One priority is drained completely before the next choice. A node queued at 10 while 20
        // is running waits until queue 20 is empty, and then goes ahead of 21.
        for (;;) {
            ConstraintQueueNode* node = nullptr;
            getNextConstraint(currentPriority, &node);
            if (node == nullptr) {
                priorityQueueCounts[getPriorityQueueIndex(currentPriority)] = 0;
                break;
            }
            uint32_t nodeType = DBMS_GET_ID_TYPE(node->nodeId);
            // Nodes of type 7 run for any attribute; type 6 runs only if its first trigger was the
            // whole record (0) or the value (1). Nodes that don't apply are deleted, not kept for
            // later.
            bool applies = nodeType == 7 || (nodeType == 6 && node->firstTriggerAttribute <= 1);
            if (!isFunctionIdEnabled(static_cast<uint32_t>(node->functionIndex)) || !applies) {
                deleteConstraintNode(&node);
                continue;
            }
            // Arguments are read just before the call, so each function sees what the earlier ones
            // wrote.
            buildArgList(node);
            int32_t r = evaluateConstraint(node);
            // A result of 1 skips the write-back, so none of this function's outputs reach the
            // store.
            if (r != 1) {
                // A result of 0 leaves m alone: after 0x1000 followed by 0, the run still ends
                // with 0x1000.
                if (r == 0x100 || r == 0x1000 || r == 0x1001)
                    m = r;
                else if (r != 0)
                    SYS_ASSERT(illegalConstraintReturnVal);
                RecallPassFollows = m == 0x1000 || m == 0x1001;
                int32_t w = doDbmsSets(node);
                if (w == 0) {
                    // Must come before freeMemory, because the force-set flags live in the
                    // argument buffers.
                    doForceSets(node);
                    freeMemory();
                    deleteConstraintNode(&node);
                    // 0x1001 ends the run once this node's own outputs are written. The caller
                    // sees it as 0x1000, and the remaining nodes stay queued.
                    if (m == 0x1001)
                        return 0x1000;
                    continue;
                }
                // 0x1003 is an expected refusal and fails the run without an assertion; other
                // write failures assert first.
                if (w != 0x1003)
                    SYS_ASSERT(cantDoDbmsSets);
            }
            executeNewAllocatedMemoryCleanup();
            freeMemory();
            deleteConstraintNode(&node);
            clearConstraintQueue();
            return 1;
        }
    }
}

// Follows up the flags that the function left in its force-set arguments. Flag 1 treats the
// element as changed, with constraints and aggregates; -9 only adds it to the change list; other
// values do nothing. No parameter value is written here.
int32_t TmgrConstraintMgr::doForceSets(ConstraintQueueNode* node)
{
    // Force-set arguments come last. With 1 set, 2 inputs and 2 force sets there are 7 arguments,
    // so the flags start at position 5.
    int32_t first = argList.argCount - node->numForceSets;
    for (int32_t k = 0; k < node->numForceSets; ++k) {
        const dbmsForceSetDescriptorType& d = node->forceSets[k];
        int32_t* flags = static_cast<int32_t*>(args[first + k]);
        if (flags == nullptr)
            SYS_ASSERT(probWithForceSetsList);
        int32_t count = 0;
        if (db->dbmsGetArrayNumElems(d.paramId, &count) != 0)
            SYS_ASSERT(false);
        // Element -1 of an array stands for all its elements, with one flag each: a count of 4
        // gives elements 0 to 3. For a parameter with count 0 there is one flag, and the element
        // stays -1.
        int32_t n = (d.elem == -1 && count > 0) ? count : 1;
        for (int32_t j = 0; j < n; ++j) {
            int32_t elem = n > 1 || (d.elem == -1 && count > 0) ? j : d.elem;
            if (flags[j] == 1) {
                if (DbmsLogger & 1)
                    CmgrPrintForceSet(d.paramId, elem, 0);
                if (updateParameterChangeList(d.paramId, elem, 0) != 0)
                    SYS_ASSERT(cantUpdateParameterChangeList);
                uint32_t cid = 0;
                if (dbmsGetConstraintId(db, d.paramId, &cid, elem) != 0)
                    SYS_ASSERT(cantGetConstraintId);
                if (cid != 0 && isConstraintIdEnabled(cid))
                    queueConstraints(cid, d.paramId, elem, 0);
            } else if (flags[j] == -9) {
                if (DbmsLogger & 1)
                    CmgrPrintForceSet(d.paramId, elem, 1);
                dbmsParameterChangeListType entry = {d.paramId, elem};
                changeList->addEntry(&entry);
            }
        }
    }
    return 0;
}

// Fixes the argument order: trigger list, change pairs, outputs, inputs, force sets. doDbmsSets
// and doForceSets find their arguments by position, so they must change together with this. The
// previous arguments must have been freed, since their slots are overwritten.
void TmgrConstraintMgr::buildArgList(ConstraintQueueNode* node)
{
    argList.argCount = 0;
    triggerList.count = node->numTriggers;
    std::memcpy(triggerList.triggers, node->triggers,
                static_cast<size_t>(node->numTriggers) * sizeof(ConstraintTriggerType));
    // Position 0 points to a member, not to a malloc'ed buffer, which is why freeMemory releases
    // from position 1 on.
    args[0] = savedArgs[0] = &triggerList;
    void* pairs = nullptr;
    void* pairsCopy = nullptr;
    if (node->numTriggers > 0) {
        size_t bytes = static_cast<size_t>(node->numTriggers) * sizeof(dbmsParameterChangeNoticeType);
        auto* p = static_cast<dbmsParameterChangeNoticeType*>(std::malloc(bytes));
        SYS_ASSERT(p != NULL);
        for (int32_t i = 0; i < node->numTriggers; ++i)
            p[i] = {node->triggers[i].paramId, node->triggers[i].elem};
        pairs = p;
        pairsCopy = std::malloc(bytes);
        SYS_ASSERT(pairsCopy != NULL);
        std::memcpy(pairsCopy, p, bytes);
    }
    // Position 0 was filled by hand, so the count is advanced by hand too; the builders append
    // after it.
    argList.argCount = 1;
    argElementCounts[0] = -1;
    cfcnAddArgument(&argList, pairs, pairsCopy, -1);
    for (int32_t i = 0; i < node->numSets; ++i)
        if (cfcnAddOutput(&argList, db, &accessWord, &node->sets[i], cfcnIllegalAsserts) != 0)
            SYS_ASSERT(cantGetSetsParameters);
    // Constant inputs move out of the node here, so a node can supply its arguments only once.
    for (int32_t i = 0; i < node->numInputs; ++i)
        if (cfcnAddInput(&argList, db, &accessWord, &node->inputs[i], cfcnIllegalAsserts) != 0)
            SYS_ASSERT(cantGetInputParameters);
    for (int32_t i = 0; i < node->numForceSets; ++i)
        cfcnAddForceSet(&argList, db, &node->forceSets[i]);
}

// The 2 stands for the trigger list and the change pairs, which every function receives ahead of
// its own arguments.
int32_t TmgrConstraintMgr::evaluateConstraint(ConstraintQueueNode* node)
{
    int32_t r = callCFunction(node->functionIndex, node->numSets + node->numInputs + node->numForceSets + 2);
    if (r == 1)
        CmgrLastFailedConstraint = node->functionIndex;
    return r;
}

int32_t TmgrConstraintMgr::callCFunction(int32_t functionIndex, int32_t argCount)
{
    // Logged before the call, so the name is already out if the function does not return.
    if (ConstraintTrace != 0 || DbFunctionTrace != 0)
        SYS_syncLogMsg("<----EXECUTING CONSTRAINT---->  %s\n",
                       reinterpret_cast<_Vx_usr_arg_t>(cfcnFunctionName(functionIndex)));
    return cfcnCallFunction(functionIndex, argCount, args, CFCN_MAX_CONSTRAINT_ARGS, "constraint");
}

// Called back by cfcnWriteOutput for each change. Whole-array values (73) are passed on as a value
// change and the rest as a record change; the filter accepts both, so even an output to attribute
// 2 queues constraints.
int32_t TmgrConstraintMgr::outputChanged(uint32_t paramId, int32_t elem, int32_t attribute)
{
    updateChangeListAndConstraintQueue(paramId, elem, attribute == cfcnAttrArrayValues ? 1 : 0);
    return 0;
}

// Outputs start at position 2, after the trigger list and the pairs. A refused enumerator (0x100)
// counts as success. Another failure stops the loop, leaving later outputs unwritten.
int32_t TmgrConstraintMgr::doDbmsSets(ConstraintQueueNode* node)
{
    for (int32_t i = 0; i < node->numSets; ++i) {
        int32_t written = 0;
        int32_t r = cfcnWriteOutput(&argList, db, accessWord, i + 2, &node->sets[i], this, &written);
        if (r != 0 && r != 0x100)
            return r;
    }
    return 0;
}

void TmgrConstraintMgr::freeMemory()
{
    cfcnFreeArgs(&argList, 1);
    // Position 0 isn't owned by the list, so it is cleared here instead of being freed.
    args[0] = savedArgs[0] = nullptr;
}
