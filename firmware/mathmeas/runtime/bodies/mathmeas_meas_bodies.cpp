#include "mathmeas/runtime/bodies/mathmeas_meas_bodies.h"

#include <cmath>

#include "mapper/up_data/up_data_sender.h"
#include "mathmeas/compiler/definition_bridge.h"
#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "measurements/meas_library.h"
#include "shellSym.h"

#define MEAS_BODIES_ASSERT(expr) MATHMEAS_ASSERT("mathmeas_meas_bodies", expr)

MathMeasTokenCodeBody* ptcbMathMeasGenericMeasurement = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasDualTraceMeasurement = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasMeasAssign = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasSnapshotMeasurement = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasCommSnapshotMeasurement = nullptr;

MathMeasTokenCodeBody* MathMeasCreateGenericMeasurementCB()
{
    return ptcbMathMeasGenericMeasurement = new MathMeasGenericMeasurement(MATHMEAS_MEASUREMENT_CAPABILITIES, MEAS_NONE);
}

MathMeasTokenCodeBody* MathMeasCreateDualTraceMeasurementCB()
{
    return ptcbMathMeasDualTraceMeasurement =
               new MathMeasDualTraceMeasurement(MATHMEAS_MEASUREMENT_CAPABILITIES, MEAS_NONE);
}

MathMeasTokenCodeBody* MathMeasCreateMeasAssign()
{
    return ptcbMathMeasMeasAssign = new MathMeasMeasAssign(MATHMEAS_MEAS_ASSIGN_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateMathMeasSnapshotMeasurementCB()
{
    ptcbMathMeasSnapshotMeasurement = new MathMeasSnapshotMeasurement(MATHMEAS_SNAPSHOT_CAPABILITIES);
    return ptcbMathMeasCommSnapshotMeasurement = new MathMeasCommSnapshotMeasurement(MATHMEAS_SNAPSHOT_CAPABILITIES);
}

// ---- Single- and two-source measurements ----

SnipletContext& MathMeasGenericMeasurement::scNonThreaded(SnipletContext& context)
{
    GenericResourceAdaptor* operand = context.pExecutionStack->pgraPop();
    context.pExecutionStack->push(operand->doMeasurement(eMeasName, nullptr));
    return context;
}

SnipletContext& MathMeasDualTraceMeasurement::scNonThreaded(SnipletContext& context)
{
    GenericResourceAdaptor* measured = context.pExecutionStack->pgraPop();
    GenericResourceAdaptor* reference = context.pExecutionStack->pgraPop();
    context.pExecutionStack->push(measured->doMeasurement(eMeasName, reference));
    return context;
}

SnipletContext& MathMeasMeasAssign::scNonThreaded(SnipletContext& context)
{
    GenericResourceAdaptor* target = context.pExecutionStack->pgraPop();
    // Only a measurement leaves a measurement result adaptor on the stack.
    auto* result = static_cast<MeasurementSourceAdaptor*>(context.pExecutionStack->pgraPop());
    result->setWfmHeaderMeasurement(target->pwfWfmFacadeGet());
    return context;
}

// ---- Snapshots ----

namespace {
constexpr uint32_t kSnapResultsParam = 0x012E8060;   // measMgr_snapResults, double, 23 elements
constexpr uint32_t kSnapshotParam = 0x0046C0F0;      // measMgr_snapshot, enumeration
constexpr int32_t kSnapshotDone = 0x000B8004;             // DONE
constexpr double kSnapNoValue = 9.9e37;

GenericResourceAdaptor* doSnapshot(GenericResourceAdaptor* source, const MeasSnapshotEntry* table, int32_t rows)
{
    // The first result's measurement object serves every further row.
    GenericResourceAdaptor* result = source->doMeasurement(table[0].measurement, nullptr);
    for (int32_t row = rows - 1; row >= 1; --row)
        result->doMeasurement(table[row].measurement, nullptr);
    return result;
}

// values null: no value for any row.
void publishSnapshot(const MeasSnapshotEntry* table, int32_t rows, const MathMeas_QualMeasList* values)
{
    // An interruption of the executor must not leave the immediate queue locked
    // or half a transaction queued.
    upQueueLockSigUsr1Block(UPQ_IMMEDIATE);
    for (int32_t row = rows - 1; row >= 0; --row) {
        double v = values != nullptr ? values->value(table[row].measurement) : kSnapNoValue;
        if (!std::isfinite(v))
            v = kSnapNoValue;
        upQueueDoubleAt(UPQ_IMMEDIATE, kSnapResultsParam, row, v);
    }
    upQueueLong(UPQ_IMMEDIATE, kSnapshotParam, kSnapshotDone);
    eotImmediate();
    upQueueUnlockSigUsr1Unblock(UPQ_IMMEDIATE);
}

void publishSnapshot(SnipletContext& context, const MeasSnapshotEntry* table, int32_t rows)
{
    MEAS_BODIES_ASSERT(context.pCurrentEnvironment != nullptr);
    publishSnapshot(table, rows, &context.pCurrentEnvironment->qmlSrcGet(0));
}
}  // namespace

void successOfSnap(SnipletContext& context) { publishSnapshot(context, SnapshotControl, number_of_snapshot_meas); }
void successOfCommSnap(SnipletContext& context)
{
    publishSnapshot(context, CommSnapshotControl, number_of_comm_snapshot_meas);
}
void timeoutOfSnap() { publishSnapshot(SnapshotControl, number_of_snapshot_meas, nullptr); }
void timeoutOfCommSnap() { publishSnapshot(CommSnapshotControl, number_of_comm_snapshot_meas, nullptr); }

#define MATHMEAS_SNAPSHOT_PASSES(Name, table, rows, success, timeout)                        \
    SnipletContext& Name::scInitializeOnStartup(SnipletContext& context)                     \
    {                                                                                        \
        MEAS_BODIES_ASSERT(context.pCurrentEnvironment != nullptr);                          \
        context.pCurrentEnvironment->setImmedOrSnapSuccess(success);                         \
        context.pCurrentEnvironment->setImmedOrSnapTimeout(timeout);                         \
        return context;                                                                      \
    }                                                                                        \
    SnipletContext& Name::scNonThreaded(SnipletContext& context)                             \
    {                                                                                        \
        GenericResourceAdaptor* source = context.pExecutionStack->pgraPop();                 \
        context.pExecutionStack->push(doSnapshot(source, table, rows));                      \
        return context;                                                                      \
    }                                                                                        \
    SnipletContext& Name::scTerminateOnExit(SnipletContext& context)                         \
    {                                                                                        \
        MEAS_BODIES_ASSERT(context.pCurrentEnvironment != nullptr);                          \
        if (MathMeas_Environment::SuccessRoutine routine = context.pCurrentEnvironment->getImmedOrSnapSuccess()) \
            routine(context);                                                                \
        return context;                                                                      \
    }

MATHMEAS_SNAPSHOT_PASSES(MathMeasSnapshotMeasurement, SnapshotControl, number_of_snapshot_meas, successOfSnap,
                         timeoutOfSnap)
MATHMEAS_SNAPSHOT_PASSES(MathMeasCommSnapshotMeasurement, CommSnapshotControl, number_of_comm_snapshot_meas,
                         successOfCommSnap, timeoutOfCommSnap)
#undef MATHMEAS_SNAPSHOT_PASSES

void MathMeasCreateMeasTemplateCB()
{
    MathMeasCreateGenericMeasurementCB();
    MathMeasCreateDualTraceMeasurementCB();
    MathMeasCreateMeasAssign();
    MathMeasCreateMathMeasSnapshotMeasurementCB();
}

SHELL_VAR(ptcbMathMeasGenericMeasurement);
SHELL_VAR(ptcbMathMeasDualTraceMeasurement);
SHELL_VAR(ptcbMathMeasMeasAssign);
SHELL_VAR(ptcbMathMeasSnapshotMeasurement);
SHELL_VAR(ptcbMathMeasCommSnapshotMeasurement);
