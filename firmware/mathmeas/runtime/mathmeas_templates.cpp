/*
 * Runs a compiled program's bodies over its waveforms. For each call executeCode empties the value
 * stack, wraps sources, target and temporaries in adaptors, and then walks the code blocks for the
 * requested pass. Bodies get the context as their only argument: they find operands through the
 * adaptor array, pass values to each other on the stack, and read the current dimension, frame and
 * sample from the context's fields. The bodies must have been generated before an ordinary run,
 * and adaptor positions must stay the same from one run to the next.
 */
#include "mathmeas/runtime/mathmeas_templates.h"

#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/runtime/bodies/mathmeas_template_bodies.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "mathmeas/runtime/mathmeas_code.h"
#include "mathmeas/runtime/mathmeas_rtl_code.h"
#include "waveform/wfm_facade.h"

#define TEMPLATES_ASSERT(expr) MATHMEAS_ASSERT("mathmeas_templates", expr)

// ---- Value stack ----

MathMeasStack::MathMeasStack(uint16_t capacity)
    : usSize(capacity), usTos(static_cast<uint16_t>(capacity - 1)),
      ppgraElements(new GenericResourceAdaptor*[capacity]()), pgsaTemporaries(new GenericStackAdaptor[capacity])
{
}

// Frees the slot array and the temporaries, but not adaptors pushed by pointer, which belong to
// someone else.
MathMeasStack::~MathMeasStack()
{
    delete[] ppgraElements;
    delete[] pgsaTemporaries;
}

// The stack grows downwards and the top names the next free slot. With 4 slots the pushes use 3,
// 2, 1 and 0; the top is then 0xFFFF, and a fifth push fails the check.
uint16_t MathMeasStack::pushSlot()
{
    // The top wraps to 0xFFFF below slot 0.
    TEMPLATES_ASSERT(usTos < usSize);
    return usTos--;
}

uint16_t MathMeasStack::popSlot()
{
    // On an empty stack the top is the last slot: with 4 slots, 3 + 1 is not below 4, so the check
    // fails.
    TEMPLATES_ASSERT(usTos + 1 < usSize);
    return ++usTos;
}

// The value goes into the temporary that belongs to the slot, so a push allocates nothing. It is
// overwritten when the slot is next pushed with a value.
void MathMeasStack::push(double value)
{
    const uint16_t slot = pushSlot();
    ppgraElements[slot] = pgsaTemporaries[slot].setValue(value);
}

void MathMeasStack::push(void* value)
{
    const uint16_t slot = pushSlot();
    ppgraElements[slot] = pgsaTemporaries[slot].setValue(value);
}

void MathMeasStack::push(WfmFacade* value)
{
    const uint16_t slot = pushSlot();
    ppgraElements[slot] = pgsaTemporaries[slot].setValue(value);
}

// Stores the pointer itself, so the adaptor has to live as long as it is on the stack.
void MathMeasStack::push(GenericResourceAdaptor* adaptor) { ppgraElements[pushSlot()] = adaptor; }

double MathMeasStack::dPop() { return ppgraElements[popSlot()]->getValue(); }
void* MathMeasStack::pvPop() { return ppgraElements[popSlot()]->pvAddressGet(); }
WfmFacade* MathMeasStack::pwfPop() { return ppgraElements[popSlot()]->pwfWfmFacadeGet(); }
GenericResourceAdaptor* MathMeasStack::pgraPop() { return ppgraElements[popSlot()]; }

// Drops n values without reading them. With 8 slots and the top at 4 there are 3 values: n = 3
// empties the stack, n = 4 fails the check.
void MathMeasStack::pop(int32_t n)
{
    TEMPLATES_ASSERT(n >= 0 && usTos + n < usSize);
    usTos = static_cast<uint16_t>(usTos + n);
}

void MathMeasStack::tosSet(uint16_t tos)
{
    TEMPLATES_ASSERT(tos < usSize);
    usTos = tos;
}

// ---- Sources ----

MathMeasSources::MathMeasSources() : ppwfSources(nullptr), pwsSlotIds(nullptr), usNumberOfSources(0), ppwfTemporaries{}
{
}

// Keeps the caller's arrays rather than copies, so they must outlive the run.
MathMeasSources::MathMeasSources(WfmFacade** sources, WfmSlotIdType* slots, uint16_t count)
    : ppwfSources(sources), pwsSlotIds(slots), usNumberOfSources(count), ppwfTemporaries{}
{
}

// ---- Context and executor ----

namespace {

// Keeps the positions of later entries as in earlier runs of the context.
void appendNull(SnipletContext& context)
{
    // Needs two free places, one for the entry and one for the null that closes the array after
    // it.
    TEMPLATES_ASSERT(context.usGenericAdaptorCount < MAX_NUM_GENERIC_ADAPTORS - 1);
    context.pgraGenericAdaptors[context.usGenericAdaptorCount++] = nullptr;
    context.pgraGenericAdaptors[context.usGenericAdaptorCount] = nullptr;
}

// Calls pass on every body of the block having any of bits, the top restored after.
template <typename Pass>
void callBodies(SnipletContext& context, MathMeasTokenCodeBody** bodies, uint32_t bits, Pass pass)
{
    MathMeasStack* stack = context.pExecutionStack;
    // The top is restored only after the last body, so bodies of one pass can hand values to each
    // other, while nothing is left for the next pass.
    const uint16_t tos = stack->tosGet();
    for (MathMeasTokenCodeBody** b = bodies; *b != nullptr; ++b)
        if (((*b)->ulCapabilityListGet() & bits) != 0)
            ((*b)->*pass)(context);
    stack->tosSet(tos);
}

// The bits that stand for the main work of a block, cleared from the working mask once that work
// is done.
constexpr uint32_t kExecutionBits = THREADED_CODE | THREADED_REFERENCE_CODE | NONTHREADED_CODE |
                                    NONTHREADED_REFERENCE_CODE;   // 0x1E0

}  // namespace

SnipletContext::SnipletContext(MathMeas_Environment_Manager* mgr, MathMeasCodeBlockSet* blocks,
                               MathMeasPersistentTemps* persistent)
    : ppgraLocalTemps(pgraGenericAdaptors), ppgraPersistentTemps(pgraGenericAdaptors), pEnvironmentManager(mgr),
      pcbsCodeBlockSet(blocks), pPersistentTemps(persistent),
      pmpEnvironmentPool(mgr != nullptr ? mgr->fetchEnvPoolPart_Id() : nullptr)
{
}

SnipletContext::~SnipletContext() { delete pExecutionStack; }

// Pass 0 is the ordinary run, framed by the work on the source and target headers; any other pass
// goes straight to the blocks.
void SnipletContext::executeCode(WfmFacade* target, MathMeasSources* sources, MathMeas_RTL_Data* program,
                                 uint32_t pass)
{
    TEMPLATES_ASSERT(pcbsCodeBlockSet != nullptr);
    pwfTarget = target;
    pSources = sources;
    pRtlData = program;
    pCurrentEnvironment = pEnvironmentManager != nullptr ? pEnvironmentManager->fetchCurrentEnvironment() : nullptr;
    // Made at the first run and kept for later ones; the destructor frees it.
    if (pExecutionStack == nullptr)
        pExecutionStack = new MathMeasStack(MATHMEAS_STACK_SLOTS);
    // A run abandoned by an interruption leaves its values behind; every call
    // starts from an empty stack.
    pExecutionStack->tosSet(static_cast<uint16_t>(pExecutionStack->usSize - 1));
    setupResourceAdaptors();
    if (pass != 0)
        executeCodeBlocks(pass);
    else {
        const uint32_t mask = characterizeSourceHeader(*this);
        // This one result skips the blocks altogether. The target's header is still characterized,
        // with the same mask.
        if (mask != 0x2000)
            executeCodeBlocks(0);
        characterizeTargetHeader(*this, mask);
    }
    if (pgraTarget != nullptr)
        delete pgraTarget;
}

// Fills the array in a fixed order: sources, target, persistent temporaries, run temporaries. With
// two sources, a separate target and one persistent temporary, the sources are at 0 and 1, the
// target at 2, the persistent one at 3, and run temporaries start at 4.
void SnipletContext::setupResourceAdaptors()
{
    usGenericAdaptorCount = 0;
    pgraGenericAdaptors[0] = nullptr;
    pgraTarget = nullptr;
    bool sourceIsTarget = false;
    const uint16_t sourceCount = pSources != nullptr ? pSources->usNumberOfSources : 0;
    for (uint16_t k = 0; k < sourceCount; ++k) {
        WfmFacade* header = pSources->ppwfSources[k];
        Mathmeas_Create_Adaptor(*this, header, 1);
        // A target that is also a source shares that source's adaptor and gets none of its own
        // below.
        if (header != nullptr && header == pwfTarget) {
            usTargetAdaptorIndex = static_cast<uint16_t>(usGenericAdaptorCount - 1);
            pgraTarget = pgraGenericAdaptors[usTargetAdaptorIndex];
            sourceIsTarget = true;
        }
    }
    // The field remembers the largest number of sources seen. If a separate target had 3 sources
    // before and has 1 now, two null entries follow the source and the target stays at position 3.
    if (usGenericAdaptorCount >= usNumberOfSourceAdaptors)
        usNumberOfSourceAdaptors = usGenericAdaptorCount;
    else
        while (usGenericAdaptorCount < usNumberOfSourceAdaptors) {
            if (usTargetAdaptorIndex == usGenericAdaptorCount - 1)
                Mathmeas_Create_Adaptor(*this, pwfTarget, 1);
            else
                appendNull(*this);
        }
    if (!sourceIsTarget) {
        usTargetAdaptorIndex = usGenericAdaptorCount;
        pgraTarget = Mathmeas_Create_Adaptor(*this, pwfTarget, 1);
    }
    // Taken before the adaptors are added, so it points at the first of them, or at the end of the
    // array if there are none.
    ppgraPersistentTemps = &pgraGenericAdaptors[usGenericAdaptorCount];
    // The list ends at its first null, so a temporary behind a gap gets no adaptor.
    if (pPersistentTemps != nullptr)
        for (uint16_t k = 0; k < MATHMEAS_PERSISTENT_TEMPS && pPersistentTemps->ppwfPersistentTemps[k] != nullptr; ++k)
            Mathmeas_Create_Adaptor(*this, pPersistentTemps->ppwfPersistentTemps[k], 1);
    ppgraLocalTemps = &pgraGenericAdaptors[usGenericAdaptorCount];
    if (pSources != nullptr)
        for (uint16_t k = 0; k < MATHMEAS_RUN_TEMPORARIES && pSources->ppwfTemporaries[k] != nullptr; ++k)
            Mathmeas_Create_Adaptor(*this, pSources->ppwfTemporaries[k], 1);
}

// Anything but a trevanish set runs as a single frame. For a set, the first source that is neither
// static nor the target and is itself a set decides: 10 target frames and 7 acquired source frames
// give 7, so that no frame is computed without source data.
uint32_t SnipletContext::frameCount()
{
    if (pwfTarget == nullptr || pwfTarget->getWaveformSetType() != WFMSET_TREVANISH)
        return 1;
    uint32_t frames = pwfTarget->getNumberOfTrevanishs(0);
    for (uint16_t k = 0; k < usNumberOfSourceAdaptors; ++k) {
        // Padding entries are null: they stand for no source.
        GenericResourceAdaptor* adaptor = pgraGenericAdaptors[k];
        WfmFacade* source = adaptor != nullptr ? adaptor->pwfWfmFacadeGet() : nullptr;
        if (source == nullptr || source->isWfmSetStatic() || source == pwfTarget ||
            source->getWaveformSetType() != WFMSET_TREVANISH)
            continue;
        if (source->getNumberOfAcquiredTrevanishs(0) < frames)
            frames = source->getNumberOfAcquiredTrevanishs(0);
        break;
    }
    return frames;
}

// Passes 5 and 8 call only the start-up or exit bodies of blocks that need them. All other passes
// take each block in turn through initialization, main work and termination.
void SnipletContext::executeCodeBlocks(uint32_t pass)
{
    MathMeasStack* stack = pExecutionStack;
    const uint16_t entryTos = stack->tosGet();
    if (pass == 5 || pass == 8) {
        const uint32_t bit = pass == 5 ? INITIALIZE_ON_STARTUP_CODE : TERMINATE_ON_EXIT_CODE;
        for (MathMeasCodeBlockSet* block = pcbsCodeBlockSet; block != nullptr; block = block->pcbsNext) {
            MathMeasTokenCodeBody** bodies = block->pptcbBlock;
            // Blocks without code are passed over here, whereas an ordinary run asserts that every
            // block has its code.
            if (bodies == nullptr || (block->ulRequirementsMask & bit) == 0)
                continue;
            callBodies(*this, bodies, bit | UNIVERSAL_CODE,
                       pass == 5 ? &MathMeasTokenCodeBody::scInitializeOnStartup
                                 : &MathMeasTokenCodeBody::scTerminateOnExit);
        }
        stack->tosSet(entryTos);
        return;
    }

    ulNumberOfFrames = frameCount();
    for (MathMeasCodeBlockSet* block = pcbsCodeBlockSet; block != nullptr; block = block->pcbsNext) {
        MathMeasTokenCodeBody** bodies = block->pptcbBlock;
        TEMPLATES_ASSERT(bodies != nullptr);
        if (bodies[0] == nullptr)
            continue;
        // Leaves out the start-up, exit and universal bits, so a block with universal bodies only
        // does nothing. m is a working copy from which finished work is struck; the block's own
        // mask stays whole for the next run.
        uint32_t m = block->ulRequirementsMask & 0x6DE0;
        if (m & INITIALIZE_CODE) {
            callBodies(*this, bodies, INITIALIZE_CODE | UNIVERSAL_CODE, &MathMeasTokenCodeBody::scInitialize);
            m &= ~INITIALIZE_CODE;
            if (m == 0)
                continue;
        }
        // True if there is threaded or non-threaded work, or work before or after an acquisition.
        if (m & 0x25E0) {
            const uint16_t modeTos = stack->tosGet();
            switch (block->executionMode) {
            case 1: {
                // The run list is built once per block run, in place, so the
                // per-sample loop allocates nothing.
                MathMeasTokenCodeBody* run[MATHMEAS_MAX_CODE_GENERATORS + 1];
                // Selects bodies with the universal, threaded or threaded reference bit. The bound
                // leaves the last place for the closing null.
                int32_t n = 0;
                for (MathMeasTokenCodeBody** b = bodies; *b != nullptr && n < MATHMEAS_MAX_CODE_GENERATORS; ++b)
                    if (((*b)->ulCapabilityListGet() & 0x70) != 0)
                        run[n++] = *b;
                run[n] = nullptr;
                // The loop variables are fields of the context, which is how a body knows where it
                // is. For 2 dimensions of 500 samples and 3 frames, each body in the run list is
                // called 3000 times.
                for (usDimension = 0; usDimension < pRtlData->MathMeas_FetchTargetNumberOfDimensions(); ++usDimension) {
                    ulRecordLength = pRtlData->MathMeas_FetchTargetRecordLength(usDimension);
                    for (ulFrame = 0; ulFrame < ulNumberOfFrames; ++ulFrame) {
                        if (m & INITIALIZE_PER_ACQ_CODE)
                            callBodies(*this, bodies, INITIALIZE_PER_ACQ_CODE | UNIVERSAL_CODE,
                                       &MathMeasTokenCodeBody::scInitializePerAcq);
                        // The stack is not reset between samples, so the run list must take off as
                        // much as it puts on within one sample; a single value left over each time
                        // would use up the slots.
                        for (ulSampleIndex = 0; ulSampleIndex < ulRecordLength; ++ulSampleIndex)
                            for (MathMeasTokenCodeBody** b = run; *b != nullptr; ++b)
                                (*b)->scThreaded(*this);
                        if (m & TERMINATE_PER_ACQ_CODE)
                            callBodies(*this, bodies, TERMINATE_PER_ACQ_CODE | UNIVERSAL_CODE,
                                       &MathMeasTokenCodeBody::scTerminatePerAcq);
                    }
                    // The loop ends with the frame at the frame count; the reset lets terminating
                    // bodies see frame 0.
                    ulFrame = 0;
                }
                break;
            }
            // An empty-mode block is treated as a non-threaded one, which lets it carry work
            // before and after an acquisition.
            case 0:
            case 2:
                if (m & INITIALIZE_PER_ACQ_CODE) {
                    callBodies(*this, bodies, INITIALIZE_PER_ACQ_CODE | UNIVERSAL_CODE,
                               &MathMeasTokenCodeBody::scInitializePerAcq);
                    m &= ~INITIALIZE_PER_ACQ_CODE;
                    if (m == 0) {
                        // The continue leaves the switch and goes on to the next block, past the
                        // common restore below, so the top is restored here.
                        stack->tosSet(modeTos);
                        continue;
                    }
                }
                // Calls bodies with the universal, non-threaded or non-threaded reference bit once
                // for the whole waveform; walking the samples is left to the body.
                for (MathMeasTokenCodeBody** b = bodies; *b != nullptr; ++b)
                    if (((*b)->ulCapabilityListGet() & 0x190) != 0)
                        (*b)->scNonThreaded(*this);
                if (m & TERMINATE_PER_ACQ_CODE)
                    callBodies(*this, bodies, TERMINATE_PER_ACQ_CODE | UNIVERSAL_CODE,
                               &MathMeasTokenCodeBody::scTerminatePerAcq);
                break;
            default:
                TEMPLATES_ASSERT(block->executionMode == 0 || block->executionMode == 1 || block->executionMode == 2);
            }
            // Bits for work around an acquisition may remain in m; they only prevent the early
            // exit and trigger nothing further down.
            m &= ~kExecutionBits;
            stack->tosSet(modeTos);
            if (m == 0)
                continue;
        }
        if (m & TERMINATE_CODE)
            callBodies(*this, bodies, TERMINATE_CODE | UNIVERSAL_CODE, &MathMeasTokenCodeBody::scTerminate);
    }
    // Leaves the stack as it was found, whatever the blocks left on it.
    stack->tosSet(entryTos);
}
