// Environment managers, program copies, temporaries and the execution of a
// program in an executor's task: the passes run through the manager's context.
#include <algorithm>
#include <atomic>
#include <cstdint>

#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/runtime/bodies/mathmeas_template_bodies.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/math_runtime.h"
#include "mathmeas/runtime/math_runtime_lists.h"
#include "mathmeas/runtime/math_rtl_access.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "platform/sys_task.h"
#include "platform/wfm_mem/wfm_mem.h"
#include "tickLib.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_slot_interface.h"
#include "platform/sys_log.h"
#include "sdt.h"
#include "shellSym.h"
#include "waveform/wfm_facade.h"

struct MathMeasEnvMgr {
    MathMeas_Environment_Manager manager;
    MathMeas_Environment* base() { return manager.entry(0).environment; }
    const MathMeas_Environment* base() const { return manager.entry(0).environment; }
};


namespace {
// Entries of a slot manager's source list.
constexpr int32_t MATHMEAS_LISTED_SOURCES = 32;
std::atomic<int32_t> executions{0};
std::atomic<int32_t> timeouts{0};
std::atomic<int32_t> nullDisplays{0};
// Per math target (slots 5-8), the acquisition counter its last execution left.
std::atomic<int32_t> mathTargetCounters[4] = {-1, -1, -1, -1};
std::atomic<MathMeasEnvMgr*> newestEnvMgr{nullptr};
}  // namespace

// ---- Environment managers ----

MathMeasEnvMgr* createEnvMgr()
{
    auto* envMgr = new MathMeasEnvMgr();
    newestEnvMgr.store(envMgr);
    return envMgr;
}

void deleteEnvMgr(MathMeasEnvMgr* envMgr)
{
    MathMeasEnvMgr* expected = envMgr;
    newestEnvMgr.compare_exchange_strong(expected, nullptr);
    delete envMgr;
}

MathMeasEnvMgr* mathNewestEnvMgr() { return newestEnvMgr.load(); }

void setPauseTheExecutor(MathMeasEnvMgr* envMgr, int32_t pause) { envMgr->base()->setPauseTheExecutor(pause); }

void setSDLProcessId(MathMeasEnvMgr* envMgr, uint32_t* pidAddress) { envMgr->manager.setSDLProcessId(pidAddress); }

uint32_t* mathEnvMgrProcessId(const MathMeasEnvMgr* envMgr)
{
    return static_cast<uint32_t*>(envMgr->base()->getSDLProcessId());
}

MathMeas_Environment_Manager& mathEnvMgrManager(MathMeasEnvMgr* envMgr) { return envMgr->manager; }

const MathMeas_Environment& mathEnvMgrEnvironment(const MathMeasEnvMgr* envMgr) { return *envMgr->base(); }

void setupEnvironments(MathMeasEnvMgr* envMgr, int32_t id, const void* environment)
{
    MathMeas_Environment_Manager& m = envMgr->manager;
    if (id == MATHMEAS_ENVIRONMENT_ITEM)
        m.setGlobalEnvironmentInfo(static_cast<const MathMeas_RTL_Environment*>(environment));
    else if (id == MATHMEAS_MATH_ENVIRONMENT_ITEM)
        m.setGlobalMathEnvironmentInfo(static_cast<const MathMeas_RTL_MathEnvironment*>(environment));
    else if (id == MATHMEAS_MEAS_ENVIRONMENT_ITEM)
        m.setGlobalMeasEnvironmentInfo(static_cast<const MathMeas_RTL_MeasEnvironment*>(environment));
    else if (id == MATHMEAS_HISTO_ENVIRONMENT_ITEM)
        m.setGlobalHistEnvironmentInfo(static_cast<const MathMeas_RTL_HistogramEnvironment*>(environment));
    else if (id >= MATHMEAS_MATH_SPECIFIC_ITEM && id < MATHMEAS_MATH_SPECIFIC_ITEM + 4)
        m.setSpecificMathEnvironmentInfo(static_cast<const MathMeas_RTL_MathSpecificEnvironment*>(environment));
    else if (id >= MATHMEAS_MEAS_SPECIFIC_ITEM && id < MATHMEAS_MEAS_SPECIFIC_ITEM + MATHMEAS_MEAS_SLOTS)
        m.setSpecificMeasEnvironmentInfo(static_cast<const MathMeas_RTL_MeasSpecificEnvironment*>(environment));
    else {
        SYS_logMsg("Invalid environment mapper id passed to executor - %d\n", id);
        mathmeas_Assert(0);
    }
}

void setEnvironmentTransactionId(MathMeasEnvMgr* envMgr, uint64_t transactionId)
{
    envMgr->manager.setTransactionStamp(transactionId);
}

int16_t allowedToRun(const MathMeasEnvMgr* envMgr) { return envMgr->base()->getPauseTheExecutor() == 0 ? 1 : 0; }

int16_t produceNullWaveforms(const MathMeasEnvMgr* envMgr)
{
    return envMgr->base()->getProduceNullWaveforms() != 0 ? 1 : 0;
}

int16_t isTimerControlled(const void*, const MathMeasEnvMgr* envMgr)
{
    return envMgr->base()->getExecutionInterval() != 0.0;
}

int16_t mathmeasTimerInterval(const MathMeasEnvMgr* envMgr)
{
    const double x = envMgr->base()->getExecutionInterval();
    if (x >= 0.3)
        return 2;
    if (x >= 0.1)
        return 1;
    return x < 0 ? 3 : 0;
}

void mathmeas_TimeoutOfImmedOrSnap(MathMeasEnvMgr* envMgr)
{
    mathmeas_Assert(envMgr != nullptr);
    // The abandoned read may have left an APPLY scope current and objects in the
    // pool: the routine publishes from the base environment.
    timeoutOfImmedOrSnap(envMgr->manager.resetToBaseEnvironment());
    ++timeouts;
}

int32_t mathTimeoutCount() { return timeouts.load(); }

// ---- Programs in an executor ----

void* mathmeas_Execution_Init(const MathMeas_RTL_Data* rtlData, MathMeasCodeBlockList*,
                              MathMeasCodeBlockList* codeBlocks, MathMeasCodeBlockList*)
{
    const int32_t count = fetchCodeBlockCount(rtlData);
    mathmeas_Assert(codeBlocks != nullptr && codeBlocks->count >= count);
    MathMeasCodeBlockSet* block = codeBlocks->first;
    for (uint16_t k = 0; k < count && block != nullptr; ++k, block = block->pcbsNext) {
        MathMeas_RTL_Data::CodeGenInfo* info = rtl(rtlData)->MathMeas_FetchCodeGenInfo(k);
        if (block->pptcbBlock == nullptr)
            block->generateCode(info->usCodeGeneratorIds, info->usDepth, info->usExecutionMode, 0xFFFFFFFFu);
    }
    mathSetTaskCodeBlocks(codeBlocks);
    return nullptr;
}

MathMeas_RTL_Data* mathmeas_Cache_MapperData(const MathMeas_RTL_Data* rtlData) { return new MathMeas_RTL_Data(*rtl(rtlData)); }

void deleteCache_MapperData(MathMeas_RTL_Data* copy) { delete copy; }

uint32_t fetchTarget(const MathMeas_RTL_Data* rtlData) { return static_cast<uint32_t>(rtl(rtlData)->MathMeas_FetchTarget()); }

uint16_t fetchNumberOfSources(const MathMeas_RTL_Data* rtlData) { return rtl(rtlData)->MathMeas_FetchNumberOfSources(); }

uint32_t fetchSource(const MathMeas_RTL_Data* rtlData, int32_t i)
{
    return static_cast<uint32_t>(rtl(rtlData)->MathMeas_FetchSources(static_cast<uint16_t>(i)));
}

uint16_t fetchReadMode(const MathMeas_RTL_Data* rtlData) { return rtl(rtlData)->MathMeas_FetchSourceReadMode(); }

uint16_t fetchBufferConsumptionMode(const MathMeas_RTL_Data* rtlData)
{
    mathmeas_Assert(rtlData != nullptr);
    return rtl(rtlData)->MathMeas_FetchBufferConsumptionMode();
}

MathMeasPersistentTemps* createPersistentTemps(const MathMeas_RTL_Data* rtlData)
{
    return new MathMeasPersistentTemps(rtl(rtlData));
}

void deletePersistentTemps(MathMeasPersistentTemps* temps) { delete temps; }

WfmFacade* createTargetHeader(const MathMeas_RTL_Data* rtlData)
{
    if (WfmFacade* target = rtl(rtlData)->MathMeas_FetchWfmTarget())
        return new WfmFacade(*target);
    // A program without a target header (built by hand, not compiled): a
    // measurement record for a measurement slot (its up-mapping reads the
    // header's result), otherwise one 16-bit record of its record length.
    const auto slot = static_cast<WfmSlotIdType>(rtl(rtlData)->MathMeas_FetchTarget());
    WfmSlotType kind = WFM_SLOT_NONE;
    int32_t number = 0;
    slotIdToIdAndNumber(slot, &kind, &number);
    if (kind == WFM_SLOT_MEAS) {
        auto* measurement = new WfmFacade(WFMDATA_SCALAR_MEAS, 1);
        measurement->setSlotId(static_cast<int32_t>(slot));
        return measurement;
    }
    auto* header = new WfmFacade();
    const uint32_t samples = std::max<uint32_t>(1, rtl(rtlData)->MathMeas_FetchTargetRecordLength(0));
    header->addWaveform(2, 2 * samples);
    header->setSlotId(static_cast<int32_t>(rtl(rtlData)->MathMeas_FetchTarget()));
    return header;
}

void deleteTargetHeader(WfmFacade* header) { delete header; }

namespace {

// A slot manager's list (a count word, then the entries) as the sources of one
// run; a read grant carries its waveforms as handles.
struct RunSources {
    RunSources(int32_t count, const int32_t* slotIds, const uint32_t* wfms)
    {
        mathmeas_Assert(count >= 0 && count <= MATHMEAS_LISTED_SOURCES);
        for (int32_t k = 0; k < count; ++k) {
            slots[k] = slotIds != nullptr ? slotIds[k + 1] : 0;
            sets[k] = wfms != nullptr ? static_cast<WfmFacade*>(xWordToPointer(wfms[k + 1])) : nullptr;
        }
        sources = MathMeasSources(sets, slots, static_cast<uint16_t>(count));
    }
    WfmFacade* sets[MATHMEAS_LISTED_SOURCES] = {};
    WfmSlotIdType slots[MATHMEAS_LISTED_SOURCES] = {};
    MathMeasSources sources;
};

MathMeasCodeBlockSet* blocksOf(MathMeasCodeBlockList* list)
{
    MathMeasCodeBlockList* blocks = list != nullptr ? list : mathTaskCodeBlocks();
    mathmeas_Assert(blocks != nullptr && blocks->first != nullptr);
    return blocks->first;
}

bool holdsCurves(const WfmFacade* header)
{
    const WfmDataType type = header->getWaveformDataType(0);
    return type == WFMDATA_VECTOR || type == WFMDATA_PIXMAP || type == WFMDATA_ZIZIR;
}

// Waveform memory for the program's temporaries, on the first run: a segmented
// temporary first becomes a duplicate of its header. False when memory stayed
// short; the temporaries that got theirs keep it for the next attempt.
bool allocateTemporaries(MathMeas_RTL_Data* program)
{
    const uint16_t count = program->MathMeas_FetchNumberOfWfmTemporaries();
    for (uint16_t i = 0; i < count; ++i) {
        WfmFacade* temporary = program->MathMeas_FetchWfmTemporaries(i);
        mathmeas_Assert(temporary != nullptr);
        if (!holdsCurves(temporary) || temporary->getBegOfCurveStorage(0, 0) != nullptr)
            continue;
        if (temporary->getWaveformSetType() == WFMSET_TREVANISH) {
            WfmFacade* duplicate = wfmHdrDuplicate(temporary);
            delete temporary;
            temporary = duplicate;
            program->MathMeas_SetWfmTemporaries(temporary, i);
        }
        const uint32_t bytes = wfmGetSizeOfCurveBufferToAllocateInBytes(temporary);
        void* buffer = nullptr;
        wfmMemAlloc_Retry(0, bytes, &buffer);
        if (buffer == nullptr) {
            SYS_logMsg("mathmeas_Execution: no waveform memory for temporary %d (%d bytes) within %d s; "
                       "the result is null\n",
                       i, static_cast<_Vx_usr_arg_t>(bytes), MATHMEAS_PERSISTENT_WAIT_SECONDS);
            return false;
        }
        wfmSetAllCurveBufferPtrs(temporary, buffer, bytes);
    }
    return true;
}

}  // namespace

int32_t mathmeas_Acq_Init_Execution(int32_t count, uint32_t, const int32_t* sourceSlotIds, const uint32_t* sourceWfms,
                                    WfmFacade* header, MathMeasEnvMgr* envMgr, void*,
                                    MathMeasCodeBlockList* initCodeBlocks, const MathMeas_RTL_Data* rtlData,
                                    MathMeasPersistentTemps* temps)
{
    mathmeas_Assert(envMgr != nullptr && rtlData != nullptr);
    RunSources run(count, sourceSlotIds, sourceWfms);
    envMgr->manager.executeCode(header, &run.sources, temps, rtl(rtlData), blocksOf(initCodeBlocks), 5);
    return 0;
}

int32_t mathmeas_Execution(int32_t count, uint32_t targetSlot, const int32_t* sourceSlotIds, const uint32_t* sourceWfms,
                           WfmFacade* targetWfm, MathMeasEnvMgr* envMgr, void*, MathMeasCodeBlockList* codeBlocks,
                           const MathMeas_RTL_Data* rtlData, MathMeasPersistentTemps* temps,
                           int16_t* tempBuffersAllocated)
{
    mathmeas_Assert(envMgr != nullptr && rtlData != nullptr);
    MathMeasCodeBlockSet* blocks = blocksOf(codeBlocks);
    MathMeas_RTL_Data* program = rtl(rtlData);
    // A temporary without waveform memory: the program has no result to give.
    if ((temps != nullptr && !temps->storageComplete()) ||
        (*tempBuffersAllocated == 0 && !allocateTemporaries(program))) {
        if (targetWfm != nullptr)
            setNullWfm(targetWfm);
        return 0;
    }
    *tempBuffersAllocated = 1;
    RunSources run(count, sourceSlotIds, sourceWfms);
    const uint16_t temporaries = program->MathMeas_FetchNumberOfWfmTemporaries();
    mathmeas_Assert(temporaries <= MATHMEAS_RUN_TEMPORARIES);
    for (uint16_t i = 0; i < temporaries; ++i)
        run.sources.ppwfTemporaries[i] = program->MathMeas_FetchWfmTemporaries(i);
    envMgr->manager.executeCode(targetWfm, &run.sources, temps, program, blocks, 0);
    ++executions;
    const int32_t target = static_cast<int32_t>(targetSlot) - 5;
    if (target >= 0 && target < 4 && targetWfm != nullptr)
        mathTargetCounters[target] = static_cast<int32_t>(targetWfm->getAcquisitionCounter() & 0x7FFFFFFF);
    return 0;
}

void mathmeas_Acq_Term_Execution(WfmFacade* header, MathMeasEnvMgr* envMgr, void*,
                                 MathMeasCodeBlockList* termCodeBlocks, const MathMeas_RTL_Data* rtlData,
                                 MathMeasPersistentTemps* temps)
{
    mathmeas_Assert(envMgr != nullptr && rtlData != nullptr);
    MathMeasCodeBlockList* list = termCodeBlocks != nullptr ? termCodeBlocks : mathTaskCodeBlocks();
    mathmeas_Assert(list != nullptr);
    MathMeasSources none;
    envMgr->manager.executeCode(header, &none, temps, rtl(rtlData), blocksOf(list), 8);
    for (MathMeasCodeBlockSet* block = list->first; block != nullptr; block = block->pcbsNext)
        if (block->pptcbBlock != nullptr)
            block->throwawayCode();
    // The executor uses no code any more, whichever list it named.
    mathSetTaskCodeBlocks(nullptr);
    mathmeas_Assert(mathTaskCodeBlocks() == nullptr);
}

int32_t wfmMemAlloc_Retry(int32_t, uint32_t size, void** out)
{
    *out = nullptr;
    if (wfmMemAlloc(size, out) == 0 && *out != nullptr)
        return 0;
    // Measured on the kernel clock, whose ticks the waits themselves take.
    const ULONG start = tickGet();
    const ULONG bound = static_cast<ULONG>(MATHMEAS_PERSISTENT_WAIT_SECONDS) * static_cast<ULONG>(sysClkRateGet());
    for (;;) {
        SYS_taskDelay(MATHMEAS_PERSISTENT_RETRY_TICKS);
        *out = nullptr;
        if (wfmMemAlloc(size, out) == 0 && *out != nullptr)
            return 0;
        if (tickGet() - start >= bound) {
            *out = nullptr;
            return -1;
        }
    }
}

void mathmeas_Display_Waveform(int32_t, uint32_t, const int32_t*, int32_t, WfmFacade*, MathMeasEnvMgr*,
                               const MathMeas_RTL_Data*)
{
    ++nullDisplays;
}

int32_t mathNullDisplayCount() { return nullDisplays.load(); }

void setNullWfm(WfmFacade* targetWfm) { targetWfm->markAllCurvesEmpty(); }


void deleteExecutionStack(void* executionStack)
{
    const MathMeasStack* pExecutionStack = static_cast<const MathMeasStack*>(executionStack);
    MATHMEAS_ASSERT("mathmeas_NetExec", pExecutionStack == (MathMeasStack *)NULL);
}

int32_t mathExecutionCount() { return executions.load(); }

int32_t mathAcqCounter(int32_t math) { return math >= 0 && math < 4 ? mathTargetCounters[math].load() : -1; }

SHELL_FUNC(mathExecutionCount);
SHELL_FUNC(mathAcqCounter);
SHELL_FUNC(mathNullDisplayCount);
