// The net manager's view of the block's mapper data and the code-block lists.
#include "mathmeas/compiler/mathmeas_environment_records.h"
#include "mathmeas/runtime/math_cpp_net_mgr.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/math_runtime.h"
#include "mathmeas/runtime/math_runtime_lists.h"
#include "mathmeas/runtime/math_rtl_access.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"

// Read afresh by every fetchKillWithTimeOut call, so a changed value counts from the next call on.
int16_t MathMeas_KillWithTimeout = 1;

// Hands its argument back so that a check can stand inside an expression. A failure names the
// module mathmeas_NetExec and the text sValue whichever caller failed, so callers that must be
// told apart log first.
int32_t mathmeas_Assert(int32_t sValue)
{
    MATHMEAS_ASSERT("mathmeas_NetExec", sValue);
    return sValue;
}

int16_t fetchKillWithTimeOut() { return MathMeas_KillWithTimeout; }

uint64_t getMathTransactionId() { return TheMathRtlDataList.getTransactionId(); }

int16_t fetchExecutorState(int32_t id)
{
    // An id without a target leaves before the cast below, because only program items have the
    // layout of MathMeas_RTL_Data_Pointer.
    if (mathMeasTargetOfItem(id) < 0)
        return 0;
    const auto* item = static_cast<const MathMeas_RTL_Data_Pointer*>(mathReceivedRecord(id));
    return item != nullptr && item->activationFlag == 1 ? 1 : 0;
}

// The item's own record carries only a handle, so the program is taken from the net manager by
// target index.
MathMeas_RTL_Data* fetchTopologicalExprChangeMapperData(int32_t id)
{
    const int32_t target = mathMeasTargetOfItem(id);
    mathmeas_Assert(target >= 0);
    return TheMathCppNetMgr.deliveredProgram(target);
}

void* fetchNonTopologicalExprChangeMapperData(int32_t id)
{
    // Accepts 800 to 803, 900 to 903 and 1000 to 1008: 1008 passes, 904 does not. Program, kill
    // and up-map items have fetchers of their own and are refused here.
    const bool known = (id >= MATHMEAS_ENVIRONMENT_ITEM && id <= MATHMEAS_HISTO_ENVIRONMENT_ITEM) ||
                       (id >= MATHMEAS_MATH_SPECIFIC_ITEM && id < MATHMEAS_MATH_SPECIFIC_ITEM + 4) ||
                       (id >= MATHMEAS_MEAS_SPECIFIC_ITEM && id < MATHMEAS_MEAS_SPECIFIC_ITEM + MATHMEAS_MEAS_SLOTS);
    if (!known) {
        SYS_logMsg("Unknown environment id = %d, am asserting!\n", id);
        mathmeas_Assert(0);
    }
    return mathReceivedRecord(id);
}

MathMeas_RTL_KillRequests* fetchKillRequestChangeMapperData()
{
    return static_cast<MathMeas_RTL_KillRequests*>(mathReceivedRecord(MATHMEAS_KILL_ITEM));
}

int32_t fetchKillRequestCount(const MathMeas_RTL_KillRequests* record)
{
    // The record has 19 cells whatever its count says: a count of 25 gives 19, which keeps a loop
    // over the result inside the array.
    return record->count > MATHMEAS_MAX_KILLS ? MATHMEAS_MAX_KILLS : record->count;
}

uint32_t fetchKillRequest(const MathMeas_RTL_KillRequests* record, int32_t i) { return record->slot[i]; }

// Does not assert, unlike fetchTargetIndexForSlotId, so the caller must expect a negative index
// for a slot that is no math target.
int32_t fetchKillRequestIndex(const MathMeas_RTL_KillRequests* record, int32_t i)
{
    return mathMeasTargetOfSlot(record->slot[i]);
}

MathMeas_RTL_UpMapRequests* fetchUpMapRequestChangeMapperData()
{
    return static_cast<MathMeas_RTL_UpMapRequests*>(mathReceivedRecord(MATHMEAS_UPMAP_ITEM));
}

// Type 1 is the fast list and type 2 the slow one; the count is cut to the nine cells each list
// has.
int32_t fetchUpMapRequestCount(const MathMeas_RTL_UpMapRequests* record, int32_t type)
{
    mathmeas_Assert(type == 1 || type == 2);
    const uint16_t count = type == 1 ? record->fastCount : record->slowCount;
    return count > MATHMEAS_MEAS_SLOTS ? MATHMEAS_MEAS_SLOTS : count;
}

uint32_t fetchUpMapRequest(const MathMeas_RTL_UpMapRequests* record, int32_t type, int32_t i)
{
    mathmeas_Assert(type == 1 || type == 2);
    return type == 1 ? record->fast[i] : record->slow[i];
}

int32_t fetchTargetIndexForSlotId(uint32_t slotId)
{
    const int32_t index = mathMeasTargetOfSlot(slotId);
    if (index < 0) {
        SYS_logMsg("fetchTargetIndexForSlotId: slot %d is no math target\n", static_cast<int>(slotId));
        mathmeas_Assert(0);
    }
    return index;
}

int32_t fetchTargetIndex(const MathMeas_RTL_Data* program)
{
    return fetchTargetIndexForSlotId(static_cast<uint32_t>(rtl(program)->MathMeas_FetchTarget()));
}

int32_t fetchCodeBlockCount(const MathMeas_RTL_Data* program) { return rtl(program)->MathMeas_FetchNumberOfCodeBlocks(); }

int16_t fetchExecutorMode(const MathMeas_RTL_Data* program) { return rtl(program)->MathMeas_isImmediateMode() ? 1 : 0; }

// Sources 9 and 11 give 1; sources 9 and 3 give 0 at the second one. A program without sources
// gives 1, because the loop never runs.
int16_t fetchStaticExecutorMode(const MathMeas_RTL_Data* program)
{
    mathmeas_Assert(program != nullptr);
    // Reference slots (9-12) never bring a new acquisition.
    MathMeas_RTL_Data* p = rtl(program);
    for (uint16_t k = 0; k < p->MathMeas_FetchNumberOfSources(); ++k)
        if (p->MathMeas_FetchSources(k) < 9 || p->MathMeas_FetchSources(k) > 12)
            return 0;
    return 1;
}

// Gives up the executor's hold taken in mathProgramGivenToExecutor and frees nothing itself, so
// the caller must not count on the program afterwards.
void deleteRTLData(MathMeas_RTL_Data* program)
{
    mathmeas_Assert(program != nullptr);
    TheMathCppNetMgr.dropExecutorHold(program);
}

void mathProgramGivenToExecutor(MathMeas_RTL_Data* program) { TheMathCppNetMgr.addExecutorHold(program); }

MathMeasCodeBlockPool* setupFreeCodeBlockList() { return new MathMeasCodeBlockPool(); }

// Programs get no separate start or end lists. deleteCodeBlockList takes the null without touching
// the pool's count, so callers can treat all lists alike.
MathMeasCodeBlockList* fetchInitCodeBlockList(const MathMeas_RTL_Data*, MathMeasCodeBlockPool*) { return nullptr; }

MathMeasCodeBlockList* fetchTermCodeBlockList(const MathMeas_RTL_Data*, MathMeasCodeBlockPool*) { return nullptr; }

// Builds the blocks with their sizes but without code. generateCode later insists on the same
// depth, so both must come from the same program.
MathMeasCodeBlockList* fetchCodeBlockList(const MathMeas_RTL_Data* program, MathMeasCodeBlockPool* pool)
{
    auto* list = new MathMeasCodeBlockList();
    uint16_t sizes[MATHMEAS_MAX_CODE_BLOCKS] = {};
    list->count = fetchCodeBlockCount(program);
    // Must precede the loop, which writes into an array of exactly this many sizes.
    mathmeas_Assert(list->count <= MATHMEAS_MAX_CODE_BLOCKS);
    for (int32_t k = 0; k < list->count; ++k)
        sizes[k] = rtl(program)->MathMeas_FetchCodeGenInfo(static_cast<uint16_t>(k))->usDepth;
    list->first = MathMeasCodeBlockMgr::generateASetOfCodeBlocks(nullptr, sizes, static_cast<uint16_t>(list->count));
    // Raised here and lowered in deleteCodeBlockList; mathCodeBlockListsOut is back at 0 once
    // every list has been returned.
    ++pool->out;
    return list;
}

void deleteCodeBlockList(MathMeasCodeBlockPool* pool, MathMeasCodeBlockList* list)
{
    if (list == nullptr)
        return;
    // An executor that was killed never threw its code away.
    for (MathMeasCodeBlockSet* block = list->first; block != nullptr; block = block->pcbsNext)
        if (block->pptcbBlock != nullptr)
            block->throwawayCode();
    // The destructor of a block asserts that its code is gone, so this has to follow the loop
    // above.
    MathMeasCodeBlockMgr::deleteASetOfCodeBlocks(list->first);
    delete list;
    --pool->out;
}

int32_t mathCodeBlockListsOut(const MathMeasCodeBlockPool* pool) { return pool->out; }

int32_t mathCodeBlockSetCount(const MathMeasCodeBlockList* list) { return list->count; }

// Index 0 gives the first block, and an index past the end gives null.
const MathMeasCodeBlockSet* mathCodeBlockSet(const MathMeasCodeBlockList* list, int32_t i)
{
    MathMeasCodeBlockSet* block = list->first;
    for (; block != nullptr && i > 0; --i)
        block = block->pcbsNext;
    return block;
}

namespace {
// Each thread sees its own pointer. Setting it neither frees nor returns the list that was there
// before.
thread_local MathMeasCodeBlockList* taskCodeBlocks = nullptr;
}  // namespace

MathMeasCodeBlockList* mathTaskCodeBlocks() { return taskCodeBlocks; }
void mathSetTaskCodeBlocks(MathMeasCodeBlockList* list) { taskCodeBlocks = list; }

SHELL_VAR(MathMeas_KillWithTimeout);
