#include "mathmeas/compiler/mathmeas_semantic_state.h"

#include "mathmeas/compiler/mathmeas_code_generators.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "platform/log/sys_log.h"
#include "waveform/wfm_facade.h"

#define STATE_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_semantic_state", expr)

MathMeasSemanticState::MathMeasSemanticState(MathMeasAddressType addressType, uint16_t relative,
                                             MathMeasCodeCapabilities capabilities, WfmFacade* expected)
    : eAddressType(addressType), usRelativeCodeGenerator(relative), eCodeCapabilities(capabilities),
      usSourceReadMode(ASYNCHRONIOUS), usTargetConsumptionMode(0), pwfExpectedWaveform(expected), ucComposite(0),
      usTargetNumberOfDimensions(0), ulGeneratedRecordLengths{}, pcbCodeBlock(new MathMeasCodeBlock),
      pcgFirstLive(nullptr), pcgFirstStatic(nullptr), usReferenceCount(1)
{
}

MathMeasSemanticState::~MathMeasSemanticState() noexcept(false)
{
    STATE_ASSERT(usReferenceCount == 0);
    delete pwfExpectedWaveform;
    delete pcbCodeBlock;
}

void MathMeasSemanticState::MathMeasReInitSemanticState()
{
    STATE_ASSERT(usReferenceCount == 1);
    delete pwfExpectedWaveform;
    pwfExpectedWaveform = nullptr;
    pcgFirstLive = nullptr;
    pcgFirstStatic = nullptr;
    delete pcbCodeBlock;
    pcbCodeBlock = new MathMeasCodeBlock;
}

void MathMeasSemanticState::setExpectedWaveform(WfmFacade* header)
{
    if (header == pwfExpectedWaveform)
        return;
    delete pwfExpectedWaveform;
    pwfExpectedWaveform = header;
}

WfmFacade* MathMeasSemanticState::getExpectedWaveform(bool copy) const
{
    if (pwfExpectedWaveform == nullptr)
        return nullptr;
    return copy ? new WfmFacade(*pwfExpectedWaveform) : pwfExpectedWaveform;
}

void MathMeasSemanticState::removeCodeBlock()
{
    delete pcbCodeBlock;
    pcbCodeBlock = nullptr;
}

MathMeasCodeBlock* MathMeasSemanticState::MathMeasDetachCodeBlock()
{
    MathMeasCodeBlock* block = pcbCodeBlock;
    pcbCodeBlock = nullptr;
    return block;
}

void MathMeasSemanticState::setFirstLiveWfmCodeGenerator(MathMeasCodeGenerator* g)
{
    if (pcgFirstLive == nullptr)
        pcgFirstLive = g;
}

void MathMeasSemanticState::setFirstStaticWfmCodeGenerator(MathMeasCodeGenerator* g)
{
    if (pcgFirstStatic == nullptr)
        pcgFirstStatic = g;
}

void MathMeasSemanticState::addFirstSourceForLiveandStaticWfms(MathMeasTokenCodeGenerator* T)
{
    if (T == nullptr)
        return;
    MathMeasCodeGenerator* g = T->fetchNonThreadedCG(usRelativeCodeGenerator);
    if (g == nullptr)
        g = T->fetchUniversalCG(usRelativeCodeGenerator);
    if (pwfExpectedWaveform == nullptr)
        return;
    if (pwfExpectedWaveform->isWfmSetStatic() != 0)
        setFirstStaticWfmCodeGenerator(g);
    else
        setFirstLiveWfmCodeGenerator(g);
}

void MathMeasSemanticState::addFirstSourceForLiveandStaticWfms(MathMeasTokenStackElem* parameter)
{
    MathMeasSemanticState* state = parameter != nullptr ? parameter->MathMeasFetchSemanticState() : nullptr;
    if (state == nullptr)
        return;
    setFirstLiveWfmCodeGenerator(state->pcgFirstLive);
    setFirstStaticWfmCodeGenerator(state->pcgFirstStatic);
}

void MathMeasSemanticState::setTargetRecordLength(uint32_t length, uint16_t dim)
{
    STATE_ASSERT(dim < MAX_NUM_OF_DIMENSIONS);
    ulGeneratedRecordLengths[dim] = length;
}

uint32_t MathMeasSemanticState::getTargetRecordLength(uint16_t dim) const
{
    STATE_ASSERT(dim < MAX_NUM_OF_DIMENSIONS);
    return ulGeneratedRecordLengths[dim];
}

void MathMeasSemanticState::MathMeasSemanticStateDisplay()
{
    SYS_syncLogMsg("SEMANTIC STATE INFORMATION: \n");
    const char* addressing = nullptr;
    switch (eAddressType) {
    case NORMAL: addressing = "NORMAL Addressing Mode"; break;
    case REFERENCE: addressing = "REFERENCE Addressing Mode"; break;
    case UNKNOWN_ADDRESSING_MODE: addressing = "UNKNOWN_ADDRESSING_MODE Addressing Mode"; break;
    default: STATE_ASSERT(eAddressType <= UNKNOWN_ADDRESSING_MODE);
    }
    SYS_syncLogMsg("   %s ", reinterpret_cast<_Vx_usr_arg_t>(addressing));
    SYS_syncLogMsg("   Relative Code Generator is %d\n", static_cast<_Vx_usr_arg_t>(usRelativeCodeGenerator));
    switch (eCodeCapabilities) {
    case THREADABLE: SYS_syncLogMsg("THREADABLE Code Generation Mode"); break;
    case NONTHREADABLE: SYS_syncLogMsg("NONTHREADABLE Code Generation Mode"); break;
    case UNKNOWN_CODE_CAPABILITIES: SYS_syncLogMsg("UNKNOWN_CODE_CAPABILITIES Code Generation Mode"); break;
    default: STATE_ASSERT(eCodeCapabilities == THREADABLE || eCodeCapabilities == NONTHREADABLE);
    }
    switch (usSourceReadMode) {
    case UNKNOWNSYNC: SYS_syncLogMsg("    Source Read Mode = UNKNOWNSYNC\n"); break;
    case ASYNCHRONIOUS: SYS_syncLogMsg("    Source Read Mode = ASYNCHRONIOUS\n"); break;
    case SYNCHRONIOUS: SYS_syncLogMsg("    Source Read Mode = SYNCHRONIOUS\n"); break;
    default: STATE_ASSERT(usSourceReadMode <= SYNCHRONIOUS);
    }
    if (usTargetConsumptionMode == 0)
        SYS_syncLogMsg("    Target Consumption Mode = Don't wait until consumed\n");
    else
        SYS_syncLogMsg("    Target Consumption Mode = Wait until consumed\n");
    if (pcgFirstLive != nullptr)
        SYS_syncLogMsg("    First Live Wfm CodeGenerator is %d\n", static_cast<_Vx_usr_arg_t>(pcgFirstLive->MathMeasFetchId()));
    else
        SYS_syncLogMsg("    There are no Live Waveforms for this operator\n");
    if (pcgFirstStatic != nullptr)
        SYS_syncLogMsg("    First Static Wfm CodeGenerator is %d\n",
                       static_cast<_Vx_usr_arg_t>(pcgFirstStatic->MathMeasFetchId()));
    else
        SYS_syncLogMsg("    There are no Static Waveforms for this operator\n");
    if (ucComposite != 0)
        SYS_syncLogMsg("    This represents a composite expression\n");
    else
        SYS_syncLogMsg("    This represents a simple operand\n");
    if (pwfExpectedWaveform != nullptr)
        SYS_syncLogMsg("TARGET Expected Waveform Header %x\n", reinterpret_cast<_Vx_usr_arg_t>(pwfExpectedWaveform));
    else
        SYS_syncLogMsg("   Unknown Expected Waveform Header\n");
    SYS_syncLogMsg("   Target's number of generated dimensions = %d\n",
                   static_cast<_Vx_usr_arg_t>(usTargetNumberOfDimensions));
    for (uint16_t d = 0; d < usTargetNumberOfDimensions && d < MAX_NUM_OF_DIMENSIONS; ++d)
        SYS_syncLogMsg("      %d Generated record length = %d\n", static_cast<_Vx_usr_arg_t>(d),
                       static_cast<_Vx_usr_arg_t>(ulGeneratedRecordLengths[d]));
    if (pcbCodeBlock != nullptr)
        pcbCodeBlock->MathMeasCodeBlockDisplay();
    else
        SYS_syncLogMsg("   No Code Block Defined\n");
}
