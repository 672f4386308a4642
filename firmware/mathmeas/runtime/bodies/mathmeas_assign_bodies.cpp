/*
 * Carries out the assignment that ends a math statement: a value or a record comes off the value
 * stack in the SnipletContext and goes into a target adaptor. Threaded passes store one double
 * through assignValue, the non-threaded ".=" exchanges the storage of two waveforms, and the
 * histogram bodies call the conversion of the source adaptor. For histograms, scInitializePerAcq
 * hands the body's ScreenAdaptor to the conversion first, and scNonThreaded passes the same one on
 * again. The create functions build the bodies and leave each in a global pointer.
 */
#include "mathmeas/runtime/bodies/mathmeas_assign_bodies.h"

#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/conversions/mathmeas_vector_surrogate.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "shellSym.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

namespace {
// The target on top, the value under it; the adaptor converts and stores.
SnipletContext& assignValue(SnipletContext& context)
{
    MathMeasStack* stack = context.pExecutionStack;
    // The adaptor has to come off before dPop can reach the number. Nothing is pushed back, so the
    // stack ends two entries lower.
    GenericResourceAdaptor* target = stack->pgraPop();
    const double value = stack->dPop();
    target->setValue(value);
    return context;
}

// The bytes of a waveform's curves: a segmented set holds them once a frame.
uint32_t storageSize(WfmFacade* w)
{
    // With 3 frames and an end offset of 4000, a WFMSET_TREVANISH set gives 12000 bytes; other set
    // types give 4000.
    const uint32_t end = w->getEndOfCurveBufferOffsetInBytes(0, 0);
    return w->getWaveformSetType() == WFMSET_TREVANISH ? end * w->getNumberOfTrevanishs(0) : end;
}
}  // namespace

SnipletContext& MathMeasVectorAssign::scThreaded(SnipletContext& context) { return assignValue(context); }

SnipletContext& MathMeasVectorAssign::scNonThreaded(SnipletContext& context)
{
    // Stores nothing, but drops both entries so that the stack ends as deep as after scThreaded.
    context.pExecutionStack->pop(2);
    return context;
}

SnipletContext& MathMeasVectorDotAssign::scThreaded(SnipletContext& context) { return assignValue(context); }

SnipletContext& MathMeasVectorDotAssign::scNonThreaded(SnipletContext& context)
{
    MathMeasStack* stack = context.pExecutionStack;
    // Both entries are adaptors here, not an adaptor over a number as in assignValue.
    GenericResourceAdaptor* target = stack->pgraPop();
    GenericResourceAdaptor* source = stack->pgraPop();
    WfmFacade* targetWfm = target->pwfWfmFacadeGet();
    WfmFacade* sourceWfm = source->pwfWfmFacadeGet();
    // Both read before either changes.
    void* targetStart = targetWfm->getBegOfCurveStorage(0, 0);
    void* sourceStart = sourceWfm->getBegOfCurveStorage(0, 0);
    // The sizes come from the facades' present offsets and frame counts, so they are taken before
    // the calls below change either waveform.
    const uint32_t targetSize = storageSize(targetWfm);
    const uint32_t sourceSize = storageSize(sourceWfm);
    // Each size travels with its own storage: the source gets the target's block and size, the
    // target gets the source's. No sample is copied, so the source no longer refers to its old
    // samples afterwards.
    wfmSetAllCurveBufferPtrs(sourceWfm, targetStart, targetSize);
    targetWfm->setNumberOfAcquiredTrevanishs(context.ulNumberOfFrames, 0);
    wfmSetAllCurveBufferPtrs(targetWfm, sourceStart, sourceSize);
    // Counts down, so 3 frames are visited as 2, 1, 0 and both adaptors end on frame 0; with no
    // frames the loop is skipped.
    for (uint32_t frame = context.ulNumberOfFrames; frame-- > 0;) {
        source->setRecordAccessInfo(1, frame);
        target->setRecordAccessInfo(1, frame);
    }
    return context;
}

SnipletContext& MathMeasConstDotAssign::scRefGenericFn(SnipletContext& context) { return assignValue(context); }

SnipletContext& MathMeasMinMaxAssign::scTerminatePerAcq(SnipletContext& context)
{
    // Takes just the target off the stack; no value is popped with it.
    GenericResourceAdaptor* target = context.pExecutionStack->pgraPop();
    mathEnvReorder(target->pwfWfmFacadeGet(), context.ulNumberOfFrames);
    return context;
}

// The pop order is the reverse of assignValue: source first, then target. Swapped, the histogram
// would be asked for its conversion instead of the source.
SnipletContext& MathMeasAssignHisto::scInitializePerAcq(SnipletContext& context)
{
    MathMeasStack* stack = context.pExecutionStack;
    GenericResourceAdaptor* source = stack->pgraPop();
    GenericResourceAdaptor* target = stack->pgraPop();
    MathMeas_Environment* env = context.pEnvironmentManager->fetchCurrentEnvironment();
    // sa is a member, so what is prepared in it reaches scNonThreaded only on the same body.
    source->pconvConversionGet()->prepForHistogram(target, env, &sa, 0);
    return context;
}

SnipletContext& MathMeasAssignYTHisto::scNonThreaded(SnipletContext& context)
{
    MathMeasStack* stack = context.pExecutionStack;
    GenericResourceAdaptor* source = stack->pgraPop();
    GenericResourceAdaptor* target = stack->pgraPop();
    MathMeas_Environment* env = context.pEnvironmentManager->fetchCurrentEnvironment();
    // Adds to the histogram, where the pixmap body calls makeHistogram; stack order and sa match
    // scInitializePerAcq.
    source->pconvConversionGet()->addToHistogram(target, env, &sa);
    return context;
}

SnipletContext& MathMeasAssignPixmapHisto::scNonThreaded(SnipletContext& context)
{
    MathMeasStack* stack = context.pExecutionStack;
    GenericResourceAdaptor* source = stack->pgraPop();
    GenericResourceAdaptor* target = stack->pgraPop();
    MathMeas_Environment* env = context.pEnvironmentManager->fetchCurrentEnvironment();
    source->pconvConversionGet()->makeHistogram(target, env, &sa);
    return context;
}

// These stay null until the matching create function has run.
MathMeasTokenCodeBody* ptcbMathMeasVectorAssign = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorDotAssign = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarAssign = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasConstDotAssign = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasMinMaxAssign = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasAssignYTHisto = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasAssignPixmapHisto = nullptr;

// Each create function sets its global and returns the same pointer; a further call allocates
// another body and repoints the global.
MathMeasTokenCodeBody* MathMeasCreateVectorAssignCB()
{
    return ptcbMathMeasVectorAssign = new MathMeasVectorAssign(MATHMEAS_ASSIGN_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorDotAssignCB()
{
    return ptcbMathMeasVectorDotAssign = new MathMeasVectorDotAssign(MATHMEAS_ASSIGN_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateScalarAssignCB()
{
    return ptcbMathMeasScalarAssign = new MathMeasScalarAssign(MATHMEAS_ASSIGN_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateConstDotAssignCB()
{
    return ptcbMathMeasConstDotAssign = new MathMeasConstDotAssign(MATHMEAS_ASSIGN_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateMinMaxAssignCB()
{
    // The wider capability list is needed because the work of this body is all in
    // scTerminatePerAcq.
    return ptcbMathMeasMinMaxAssign = new MathMeasMinMaxAssign(MATHMEAS_MINMAX_ASSIGN_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateAssignYTHistoCB()
{
    return ptcbMathMeasAssignYTHisto = new MathMeasAssignYTHisto(MATHMEAS_HISTO_ASSIGN_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateAssignPixmapHistoCB()
{
    return ptcbMathMeasAssignPixmapHisto = new MathMeasAssignPixmapHisto(MATHMEAS_HISTO_ASSIGN_CAPABILITIES);
}

// One entry for each of the seven pointers defined above, in the same order.
SHELL_VAR(ptcbMathMeasVectorAssign);
SHELL_VAR(ptcbMathMeasVectorDotAssign);
SHELL_VAR(ptcbMathMeasScalarAssign);
SHELL_VAR(ptcbMathMeasConstDotAssign);
SHELL_VAR(ptcbMathMeasMinMaxAssign);
SHELL_VAR(ptcbMathMeasAssignYTHisto);
SHELL_VAR(ptcbMathMeasAssignPixmapHisto);
