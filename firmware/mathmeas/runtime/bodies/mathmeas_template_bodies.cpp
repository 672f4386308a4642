#include "mathmeas/runtime/bodies/mathmeas_template_bodies.h"

#include <cmath>

#include "display/meas_indicators.h"
#include "mapper/up_data_sender.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "platform/sys_log.h"
#include "platform/sys_task.h"
#include "platform/wfm_mem/wfm_mem.h"
#include "shellSym.h"
#include "tickLib.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

#define TEMPLATES_ASSERT(expr) MATHMEAS_ASSERT("mathmeas_templates", expr)

// ---- Operand accessors ----

SnipletContext& MathMeasOperandAccessor::scInitialize(SnipletContext& context)
{
    pgraOperand = findOperand(context);
    context.pExecutionStack->push(pgraOperand);
    return context;
}

SnipletContext& MathMeasOperandAccessor::scInitializePerAcq(SnipletContext& context)
{
    // Padding entries of the table stand for no source.
    if (pgraOperand != nullptr)
        pgraOperand->setRecordAccessInfo(1, context.ulFrame);
    context.pExecutionStack->push(pgraOperand);
    return context;
}

SnipletContext& MathMeasOperandAccessor::scUniversal(SnipletContext& context)
{
    context.pExecutionStack->push(pgraOperand);
    return context;
}

namespace {

// Entry index of a table that begins at first within the context's adaptors.
GenericResourceAdaptor* tableEntry(SnipletContext& context, GenericResourceAdaptor** first, uint32_t index)
{
    const ptrdiff_t at = first - context.pgraGenericAdaptors;
    TEMPLATES_ASSERT(at >= 0 && at + index < MAX_NUM_GENERIC_ADAPTORS);
    return first[index];
}

}  // namespace

#define MATHMEAS_OPERAND_MEMBERS(Name, table)                                                          \
    MathMeasTokenCodeBody* Name::clone()                                                               \
    {                                                                                                  \
        auto* copy = new Name(ulCapabilityList, ulOperandIndex);                                       \
        copy->pgraOperand = pgraOperand;                                                               \
        return copy;                                                                                   \
    }                                                                                                  \
    MathMeasTokenCodeBody* Name::create(uintptr_t n)                                                   \
    {                                                                                                  \
        return new Name(MATHMEAS_OPERAND_CAPABILITIES, static_cast<uint32_t>(n));                      \
    }                                                                                                  \
    GenericResourceAdaptor* Name::findOperand(SnipletContext& context)                                 \
    {                                                                                                  \
        return tableEntry(context, table, ulOperandIndex);                                             \
    }

MATHMEAS_OPERAND_MEMBERS(MathMeasGenericSource, context.pgraGenericAdaptors)
MATHMEAS_OPERAND_MEMBERS(MathMeasLocalTemp, context.ppgraLocalTemps)
MATHMEAS_OPERAND_MEMBERS(MathMeasPersistentTemp, context.ppgraPersistentTemps)

// ---- Constant sources ----

MathMeasTokenCodeBody* MathMeasFloatScalarSrc::clone()
{
    auto* copy = new MathMeasFloatScalarSrc(ulCapabilityList, ulConstantIndex);
    copy->dValue = dValue;
    return copy;
}

MathMeasTokenCodeBody* MathMeasFloatScalarSrc::create(uintptr_t n)
{
    return new MathMeasFloatScalarSrc(MATHMEAS_SCALAR_SRC_CAPABILITIES, static_cast<uint32_t>(n));
}

SnipletContext& MathMeasFloatScalarSrc::scInitialize(SnipletContext& context)
{
    TEMPLATES_ASSERT(context.pRtlData != nullptr);
    dValue = context.pRtlData->MathMeas_FetchScalerConstants(static_cast<uint16_t>(ulConstantIndex & 0xFFFFu));
    context.pExecutionStack->push(dValue);
    return context;
}

SnipletContext& MathMeasFloatScalarSrc::scUniversal(SnipletContext& context)
{
    context.pExecutionStack->push(dValue);
    return context;
}

MathMeasTokenCodeBody* MathMeasFloatUserConstantSrc::clone()
{
    auto* copy = new MathMeasFloatUserConstantSrc(ulCapabilityList, ulConstantIndex);
    copy->dValue = dValue;
    return copy;
}

MathMeasTokenCodeBody* MathMeasFloatUserConstantSrc::create(uintptr_t n)
{
    return new MathMeasFloatUserConstantSrc(MATHMEAS_USER_CONSTANT_CAPABILITIES, static_cast<uint32_t>(n));
}

SnipletContext& MathMeasFloatUserConstantSrc::scInitialize(SnipletContext& context)
{
    TEMPLATES_ASSERT(context.pRtlData != nullptr && context.pCurrentEnvironment != nullptr);
    const uint16_t n =
        context.pRtlData->MathMeas_FetchUserConstantSources(static_cast<uint16_t>(ulConstantIndex & 0xFFFFu));
    dValue = context.pCurrentEnvironment->getUserConstant(n);
    context.pExecutionStack->push(dValue);
    return context;
}

SnipletContext& MathMeasFloatUserConstantSrc::scUniversal(SnipletContext& context)
{
    context.pExecutionStack->push(dValue);
    return context;
}

// ---- Measurement targets ----

MathMeasTokenCodeBody* MathMeasImmediateMeasurement::create(uintptr_t)
{
    return new MathMeasImmediateMeasurement(MATHMEAS_IMMEDIATE_CAPABILITIES);
}

SnipletContext& MathMeasImmediateMeasurement::scInitializeOnStartup(SnipletContext& context)
{
    TEMPLATES_ASSERT(context.pCurrentEnvironment != nullptr);
    context.pCurrentEnvironment->setImmedOrSnapSuccess(successOfImmed);
    context.pCurrentEnvironment->setImmedOrSnapTimeout(timeoutOfImmed);
    context.pExecutionStack->push(context.pgraTarget);
    return context;
}

SnipletContext& MathMeasImmediateMeasurement::scNonThreaded(SnipletContext& context)
{
    context.pExecutionStack->push(context.pgraTarget);
    return context;
}

SnipletContext& MathMeasImmediateMeasurement::scTerminateOnExit(SnipletContext& context)
{
    TEMPLATES_ASSERT(context.pCurrentEnvironment != nullptr);
    if (MathMeas_Environment::SuccessRoutine success = context.pCurrentEnvironment->getImmedOrSnapSuccess())
        success(context);
    context.pExecutionStack->push(context.pgraTarget);
    return context;
}

MathMeasTokenCodeBody* MathMeasSnapSlotMeasurement::create(uintptr_t)
{
    return new MathMeasSnapSlotMeasurement(MATHMEAS_SNAPSLOT_CAPABILITIES);
}

SnipletContext& MathMeasSnapSlotMeasurement::scNonThreaded(SnipletContext& context)
{
    context.pExecutionStack->push(context.pgraTarget);
    return context;
}

// ---- Prototypes and their factories ----

MathMeasTokenCodeBody* ptcbMathMeasGenericSource = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasLocalTemp = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasPersistentTemp = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasFloatScalarSrc = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasFloatUserConstantSrc = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasImmediateMeasurement = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasSnapSlotMeasurement = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasApply = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasApplyBegin = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasApplyEnd = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasIteratorAnon = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasIteratorMain = nullptr;

MathMeasTokenCodeBody* MathMeasCreateBaseGenericSource()
{
    return ptcbMathMeasGenericSource = new MathMeasGenericSource(MATHMEAS_OPERAND_CAPABILITIES, 0);
}
MathMeasTokenCodeBody* MathMeasCreateBaseLocalTemp()
{
    return ptcbMathMeasLocalTemp = new MathMeasLocalTemp(MATHMEAS_OPERAND_CAPABILITIES, 0);
}
MathMeasTokenCodeBody* MathMeasCreateBasePersistentTemp()
{
    return ptcbMathMeasPersistentTemp = new MathMeasPersistentTemp(MATHMEAS_OPERAND_CAPABILITIES, 0);
}
MathMeasTokenCodeBody* MathMeasCreateBaseFloatScalarSrc()
{
    return ptcbMathMeasFloatScalarSrc = new MathMeasFloatScalarSrc(MATHMEAS_SCALAR_SRC_CAPABILITIES, 0);
}
MathMeasTokenCodeBody* MathMeasCreateBaseFloatUserConstantSrc()
{
    return ptcbMathMeasFloatUserConstantSrc =
               new MathMeasFloatUserConstantSrc(MATHMEAS_USER_CONSTANT_CAPABILITIES, 0);
}
MathMeasTokenCodeBody* MathMeasCreateBaseImmediateMeasurement()
{
    return ptcbMathMeasImmediateMeasurement = new MathMeasImmediateMeasurement(MATHMEAS_IMMEDIATE_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateBaseSnapSlotMeasurement()
{
    return ptcbMathMeasSnapSlotMeasurement = new MathMeasSnapSlotMeasurement(MATHMEAS_SNAPSLOT_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateBaseApply()
{
    ptcbMathMeasApply = new MathMeasApply(MATHMEAS_APPLY_CAPABILITIES);
    ptcbMathMeasApplyBegin = new MathMeasApply(MATHMEAS_APPLY_CAPABILITIES);
    ptcbMathMeasApplyEnd = new MathMeasApply(MATHMEAS_APPLY_CAPABILITIES);
    return ptcbMathMeasApply;
}
MathMeasTokenCodeBody* MathMeasCreateBaseIteratorAnon()
{
    return ptcbMathMeasIteratorAnon = new MathMeasIteratorAnon(MATHMEAS_ITERATOR_ANON_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateBaseIteratorMain()
{
    return ptcbMathMeasIteratorMain = new MathMeasIteratorMain(MATHMEAS_ITERATOR_MAIN_CAPABILITIES);
}

void MathMeasCreateTemplateCB()
{
    MathMeasCreateBaseGenericSource();
    MathMeasCreateBaseLocalTemp();
    MathMeasCreateBasePersistentTemp();
    MathMeasCreateBaseFloatScalarSrc();
    MathMeasCreateBaseFloatUserConstantSrc();
    MathMeasCreateBaseImmediateMeasurement();
    MathMeasCreateBaseSnapSlotMeasurement();
    MathMeasCreateBaseApply();
    MathMeasCreateBaseIteratorAnon();
    MathMeasCreateBaseIteratorMain();
}

SHELL_VAR(ptcbMathMeasGenericSource);
SHELL_VAR(ptcbMathMeasLocalTemp);
SHELL_VAR(ptcbMathMeasPersistentTemp);
SHELL_VAR(ptcbMathMeasFloatScalarSrc);
SHELL_VAR(ptcbMathMeasFloatUserConstantSrc);
SHELL_VAR(ptcbMathMeasImmediateMeasurement);
SHELL_VAR(ptcbMathMeasSnapSlotMeasurement);
SHELL_VAR(ptcbMathMeasApply);
SHELL_VAR(ptcbMathMeasApplyBegin);
SHELL_VAR(ptcbMathMeasApplyEnd);
SHELL_VAR(ptcbMathMeasIteratorAnon);
SHELL_VAR(ptcbMathMeasIteratorMain);

// ---- Persistent temporaries ----

namespace {

// The waveform memory of one temporary, waiting for it while none is free. The
// bound is measured on the kernel clock, whose ticks the waits themselves take.
void* storageFor(uint32_t bytes)
{
    void* block = nullptr;
    if (wfmMemAlloc(bytes, &block) == 0 && block != nullptr)
        return block;
    const ULONG start = tickGet();
    const ULONG bound = static_cast<ULONG>(MATHMEAS_PERSISTENT_WAIT_SECONDS) * static_cast<ULONG>(sysClkRateGet());
    for (;;) {
        SYS_taskDelay(MATHMEAS_PERSISTENT_RETRY_TICKS);
        block = nullptr;
        if (wfmMemAlloc(bytes, &block) == 0 && block != nullptr)
            return block;
        if (tickGet() - start >= bound)
            return nullptr;
    }
}

}  // namespace

MathMeasPersistentTemps::MathMeasPersistentTemps(MathMeas_RTL_Data* program)
{
    const uint16_t count = program->MathMeas_FetchNumberOfPersistentWfmTemporaries();
    // An eleventh would be written past the set.
    TEMPLATES_ASSERT(count <= MATHMEAS_PERSISTENT_TEMPS);
    for (uint16_t i = 0; i < count; ++i) {
        WfmFacade* header = program->MathMeas_FetchWfmPersistentTemporaries(i);
        program->MathMeas_SetWfmPersistentTemporaries(nullptr, i);
        TEMPLATES_ASSERT(header != nullptr);
        uint32_t bytes;
        if (header->getWaveformSetType() == WFMSET_TREVANISH) {
            WfmFacade* copy = wfmHdrDuplicate(header);
            delete header;
            header = copy;
            bytes = wfmGetCurveBufferSizeInBytes(header) * header->getNumberOfTrevanishs(0);
        } else
            bytes = wfmGetSizeOfCurveBufferToAllocateInBytes(header);
        ppwfPersistentTemps[i] = header;
        void* block = storageFor(bytes);
        if (block == nullptr) {
            SYS_logMsg("MathMeasPersistentTemps: no waveform memory for temporary %d (%d bytes) within %d s; "
                       "the program's results are null\n",
                       i, static_cast<_Vx_usr_arg_t>(bytes), MATHMEAS_PERSISTENT_WAIT_SECONDS);
            bStorageMissing = true;
            continue;
        }
        wfmSetAllCurveBufferPtrs(header, block, bytes);
    }
    program->MathMeas_SetNumberOfPersistentWfmTemporaries(0);
}

MathMeasPersistentTemps::~MathMeasPersistentTemps()
{
    for (WfmFacade*& header : ppwfPersistentTemps) {
        if (header == nullptr)
            continue;
        switch (header->getWaveformDataType(0)) {
        case WFMDATA_SCALAR_MEAS:
        case WFMDATA_SCALAR_CONST: break;
        case WFMDATA_VECTOR:
        case WFMDATA_PIXMAP:
        case WFMDATA_ZIZIR:
            // A waveform-database pixmap is freed like a pixmap, as the program frees it.
            if (void* storage = header->getBegOfCurveStorage(0, 0)) {
                const int freed = wfmMemFree(storage);
                TEMPLATES_ASSERT(freed == 0);
            }
            break;
        default: TEMPLATES_ASSERT(!"a persistent temporary of another data type");
        }
        delete header;
        header = nullptr;
    }
}

// ---- Immediate results ----

namespace {
constexpr uint32_t kMeasValueId = 0x007A8060;           // measMgr_value, double, elements 0-8
constexpr uint32_t kMeasErrorStateId = 0x00730054;      // measMgr_errorState, long, elements 0-8
constexpr uint32_t kIndicatorValYId = 0x01E4C05C;       // measMgr_indicatorValY, float, 6 elements
constexpr uint32_t kIndicatorNumYId = 0x01E44050;       // measMgr_indicatorNumY, short
constexpr uint32_t kIndicatorValXId = 0x01E4805C;       // measMgr_indicatorValX, float, 6 elements
constexpr uint32_t kIndicatorNumXId = 0x01E40050;       // measMgr_indicatorNumX, short
constexpr uint32_t kDoImmedMeasId = 0x00E54070;         // measMgr_doImmedMeas, enumeration
constexpr int32_t kDone = 0x000B8004;                   // DONE
constexpr double kNoValue = 9.9e37;
constexpr int32_t kTimedOut = QUAL_NULL_WAVEFORM;
constexpr int kIndicatorOfMeasurement = 20;

// Indicators first..first+5 as the elements of one parameter; the count of those present.
void queueIndicators(uint32_t valuesId, uint32_t countId, int first)
{
    int16_t present = 0;
    for (int i = 0; i < 6; ++i) {
        const float v = fMeasIndVals[first + i];
        if (!std::isnan(v))
            ++present;
        upQueueFloatAt(UPQ_IMMEDIATE, valuesId, i, std::isnan(v) ? static_cast<float>(kNoValue) : v);
    }
    upQueueShort(UPQ_IMMEDIATE, countId, present);
}

}  // namespace

void upmapImmedResults(double value, int32_t errorState)
{
    if (Conversions_Strategy::unitsToCode(value) != SC_VALID)
        value = kNoValue;
    // An interruption of the executor must not leave half a transaction queued.
    upQueueLockSigUsr1Block(UPQ_IMMEDIATE);
    upQueueDoubleAt(UPQ_IMMEDIATE, kMeasValueId, 0, value);
    upQueueLongAt(UPQ_IMMEDIATE, kMeasErrorStateId, 0, errorState);
    if (fMeasIndVals[kIndicatorOfMeasurement] == 0.0f) {
        queueIndicators(kIndicatorValYId, kIndicatorNumYId, 0);
        queueIndicators(kIndicatorValXId, kIndicatorNumXId, 6);
    }
    upQueueLong(UPQ_IMMEDIATE, kDoImmedMeasId, kDone);
    eotImmediate();
    upQueueUnlockSigUsr1Unblock(UPQ_IMMEDIATE);
}

void successOfImmed(SnipletContext& context)
{
    TEMPLATES_ASSERT(context.pwfTarget != nullptr);
    upmapImmedResults(context.pwfTarget->getMeasurementValue(), context.pwfTarget->getMeasurementValidity());
}

void timeoutOfImmed() { upmapImmedResults(kNoValue, kTimedOut); }

void timeoutOfImmedOrSnap(MathMeas_Environment* env)
{
    TEMPLATES_ASSERT(env != nullptr);
    if (MathMeas_Environment::TimeoutRoutine timeout = env->getImmedOrSnapTimeout())
        timeout();
}
