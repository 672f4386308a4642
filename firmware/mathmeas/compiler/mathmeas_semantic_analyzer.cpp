#include "mathmeas/compiler/mathmeas_semantic_analyzer.h"

#include <cstring>

#include "mathmeas/compiler/mathmeas_characteristics.h"
#include "mathmeas/compiler/mathmeas_code_blocks.h"
#include "mathmeas/compiler/mathmeas_elements.h"
#include "mathmeas/compiler/mathmeas_semantic_state.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "mathmeas/compiler/mathmeas_units_strategies.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_record_types.h"

#define ANALYZER_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_semantic_analyzer", expr)

namespace {

const char* const pszUnknownSemanticsMessage =
    "Whoa there lil stranger!!! The semantic analyzer was unable to figure out the semantics for this token!!!\n";

char* analyzerCopyName(const char* name)
{
    const char* text = name != nullptr ? name : "";
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}

MathMeasCodeBlock* blockOf(MathMeasTokenStackElem* token)
{
    ANALYZER_ASSERT(token != nullptr);
    MathMeasCodeBlock* block = token->MathMeasFetchSemanticState()->MathMeasFetchCodeBlock();
    ANALYZER_ASSERT(block != nullptr);
    return block;
}

}  // namespace

// ---- Analyzers ----

MathMeasSemanticAnalyzer::MathMeasSemanticAnalyzer(const char* name, MathMeasSemanticAnalyzer* next,
                                                   MathMeasUnitsStrategy* units)
    : pcName(analyzerCopyName(name)), psaNext(next), pusUnitsStrategy(units)
{
}

MathMeasSemanticAnalyzer::~MathMeasSemanticAnalyzer() noexcept(false)
{
    delete[] pcName;
    delete pusUnitsStrategy;
    ANALYZER_ASSERT(!"an analyzer lives until power-off");
}

void MathMeasSemanticAnalyzer::MathMeasSemanticAnalysis(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                                        MathMeas_Environment_Manager* manager,
                                                        MathMeasTokenStackCharacteristics* characteristics,
                                                        MathMeasStatus* status)
{
    MathMeasStatus atEntry;
    atEntry = *status;
    MathMeasGenerateExpectedHeader(token, operands, characteristics, status);
    if (status->MathMeasIsError())
        return;
    MathMeasSemanticAnalyzer* specific = mathmeasSemanticAnalysis(token, operands, manager, characteristics, status);
    if (!status->MathMeasIsError()) {
        if (specific != nullptr)
            specific->MathMeasSemanticAnalysis(token, operands, manager, characteristics, status);
        return;
    }
    if (psaNext != nullptr) {
        *status = atEntry;
        psaNext->MathMeasSemanticAnalysis(token, operands, manager, characteristics, status);
    } else if (specific == nullptr) {
        status->MathMeasSetError(pszUnknownSemanticsMessage, "", 0, NONRECOVERABLE);
    }
}

void MathMeasSemanticAnalyzer::MathMeasSetParentElement(MathMeasElement* element)
{
    if (psaNext != nullptr)
        psaNext->MathMeasSetParentElement(element);
}

MathMeasSemanticAnalyzerWithCodeGenerators::MathMeasSemanticAnalyzerWithCodeGenerators(
    const char* name, MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
    MathMeasSemanticAnalyzer* next, MathMeasUnitsStrategy* units)
    : MathMeasSemanticAnalyzer(name, next, units), pssStrategy(strategy)
{
}

MathMeasSemanticAnalyzerWithCodeGenerators::~MathMeasSemanticAnalyzerWithCodeGenerators() noexcept(false)
{
    delete pssStrategy;
}

void MathMeasSemanticAnalyzerWithCodeGenerators::MathMeasSemanticAnalysis(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeas_Environment_Manager* manager,
    MathMeasTokenStackCharacteristics* characteristics, MathMeasStatus* status)
{
    MathMeasSemanticAnalyzer::MathMeasSemanticAnalysis(token, operands, manager, characteristics, status);
    if (!status->MathMeasIsError() && pssStrategy != nullptr)
        pssStrategy->MathMeasGenerateRecordLengths(token, operands);
}

void MathMeasSemanticAnalyzerWithCodeGenerators::MathMeasSetParentElement(MathMeasElement* element)
{
    if (pssStrategy != nullptr)
        pssStrategy->MathMeasSetParentElement(element);
    MathMeasSemanticAnalyzer::MathMeasSetParentElement(element);
}

MathMeasSemanticAnalyzer* MathMeasSemanticAnalyzerWithCodeGenerators::mathmeasSemanticAnalysis(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeas_Environment_Manager* manager,
    MathMeasTokenStackCharacteristics* characteristics, MathMeasStatus* status)
{
    if (pssStrategy != nullptr)
        pssStrategy->mathmeasModifySemanticBehaviour(token, operands, manager, characteristics, status);
    return nullptr;
}

// ---- Strategies ----

MathMeasSemanticStrategyForAnalyzersWithCodeGenerators::~MathMeasSemanticStrategyForAnalyzersWithCodeGenerators() noexcept(
    false)
{
    ANALYZER_ASSERT(!"a strategy lives until power-off");
}

void MathMeasSemanticStrategyForAnalyzersWithCodeGenerators::MathMeasSetParentElement(MathMeasElement* element)
{
    if (ptcgTokenCodeGenerator != nullptr)
        ptcgTokenCodeGenerator->MathMeasSetParentElement(element);
}

void MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::MathMeasGenerateRecordLengths(
    MathMeasTokenStackElem* token, MathMeasTokenStack*)
{
    MathMeasSemanticState* state = token->MathMeasFetchSemanticState();
    const WfmFacade* h = state->getExpectedWaveform(false);
    const WfmDataType kind = h != nullptr ? h->getWaveformDataType(0) : WFMDATA_INVALID;
    if (kind == WFMDATA_SCALAR_MEAS || kind == WFMDATA_SCALAR_CONST || kind == WFMDATA_INVALID) {
        state->setTargetNumberOfDimensions(0);
        return;
    }
    uint32_t bytes = 0;
    for (unsigned short d = 0; d < h->getExplicitDimensionCount(0); ++d)
        bytes += WfmFacade::bytesPerSample(h->getExplicitDimensionFormat(d, 0));
    const uint32_t length =
        (h->getPostChargeStopOffsetInBytes(0, 0) - h->getCurvePreChargeOffsetInBytes(0, 0)) / (bytes == 0 ? 1 : bytes);
    const uint16_t dims = h->getImplicitDimensionCnt(0);
    state->setTargetNumberOfDimensions(dims);
    for (uint16_t d = 0; d < dims && d < MAX_NUM_OF_DIMENSIONS; ++d)
        state->setTargetRecordLength(length, d);
}

void MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::mathmeasModifySemanticBehaviour(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeas_Environment_Manager* manager,
    MathMeasTokenStackCharacteristics* characteristics, MathMeasStatus* status)
{
    MathMeasTokenCodeGenerator* generator = MathMeasFetchTokenCodeGenerator();
    ANALYZER_ASSERT(generator != nullptr);
    const uint32_t F = generator->fetchCapabilityFlags();
    MathMeasSemanticState* state = token->MathMeasFetchSemanticState();
    const uint16_t relative = state->fetchRelativeCodeGenerator();
    const MathMeasAddressType address = state->fetchAddressType();
    const bool nonThreaded = (F & 0x80) != 0;
    const bool threaded = (F & 0x20) != 0;
    const bool universal = (F & 0x10) != 0;

    if (nonThreaded && !threaded && !universal) {
        state->setCodeCapabilities(NONTHREADABLE);
        addCodeGeneratorsForParametersOfANonThreadedOperator(token, operands, manager, characteristics, status);
        if (status->MathMeasTestAndSetNonRecoverable())
            return;
        blockOf(token)->addNonThreadedCodeGenerator(generator, status, relative, address, NONTHREADABLE);
        status->MathMeasTestAndSetNonRecoverable();
    } else if (threaded && !nonThreaded && !universal) {
        state->setCodeCapabilities(THREADABLE);
        addCodeGeneratorsForParametersOfAThreadedOperator(token, operands, manager, characteristics, status);
        if (status->MathMeasTestAndSetNonRecoverable())
            return;
        // A refusal here stays recoverable: the chain's next analyzer may place it.
        blockOf(token)->addThreadedCodeGenerator(generator, status, relative, address, THREADABLE);
    } else if ((threaded && nonThreaded) || universal) {
        const uint16_t n = static_cast<uint16_t>(token->MathMeasFetchOperandCount() +
                                                 token->MathMeasFetchAddedOperandCount());
        for (uint16_t i = n; i-- > 0;) {
            blockOf(token)->addCodeGenerators(blockOf(operands->MathMeasFetchTok(i)), status);
            if (status->MathMeasTestAndSetNonRecoverable())
                return;
        }
        token->MathMeasAddTokenCodeGenerator(generator, status);
        status->MathMeasTestAndSetNonRecoverable();
    } else {
        ANALYZER_ASSERT(!"an operator generator with a threaded, non-threaded or universal body");
    }
}

void MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::
    addCodeGeneratorsForParametersOfANonThreadedOperator(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                                         MathMeas_Environment_Manager* manager,
                                                         MathMeasTokenStackCharacteristics* characteristics,
                                                         MathMeasStatus* status)
{
    addParameters(false, token, operands, manager, characteristics, status);
}

void MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::addCodeGeneratorsForParametersOfAThreadedOperator(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeas_Environment_Manager* manager,
    MathMeasTokenStackCharacteristics* characteristics, MathMeasStatus* status)
{
    addParameters(true, token, operands, manager, characteristics, status);
}

void MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::addParameters(
    bool threaded, MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeas_Environment_Manager* manager,
    MathMeasTokenStackCharacteristics* characteristics, MathMeasStatus* status)
{
    MathMeasCodeBlock* block = blockOf(token);
    const uint16_t n =
        static_cast<uint16_t>(token->MathMeasFetchOperandCount() + token->MathMeasFetchAddedOperandCount());
    for (uint16_t i = n; i-- > 0;) {
        MathMeasTokenStackElem* p = operands->MathMeasFetchTok(i);
        MathMeasCodeBlock* pBlock = blockOf(p);
        token->MathMeasFetchSemanticState()->addFirstSourceForLiveandStaticWfms(p);
        if (threaded)
            block->addThreadedCodeGenerators(pBlock, status);
        else
            block->addNonThreadedCodeGenerators(pBlock, status);
        if (!status->MathMeasIsError())
            continue;
        if (!status->MathMeasIsRecoverableAndClearError())
            return;
        // Code of the other kind reaches the operator only as a waveform.
        const uint16_t other = threaded ? pBlock->fetchNonThreadedCodeGeneratorCount()
                                        : pBlock->fetchThreadedCodeGeneratorCount();
        if (other == 0)
            continue;
        bridgeThroughTemporary(threaded, i, token, operands, manager, characteristics, status);
        if (status->MathMeasTestAndSetNonRecoverable())
            return;
    }
}

void MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::bridgeThroughTemporary(
    bool threaded, uint16_t index, MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
    MathMeas_Environment_Manager* manager, MathMeasTokenStackCharacteristics* characteristics, MathMeasStatus* status)
{
    char name[40];
    characteristics->MathMeasCreateNextWaveformTemp(name, status);
    if (status->MathMeasTestAndSetNonRecoverable())
        return;

    MathMeasTokenStackElem* p = operands->MathMeasFetchTok(index);
    uint16_t pos = 0;
    auto* tempSource = new MathMeasTokenStackElem(MATHMEAS_WFM_TEMP_SOURCE_TOKEN, name, &pos, 0, status);
    if (status->MathMeasTestAndSetNonRecoverable()) {
        delete tempSource;
        return;
    }
    operands->MathMeasReplaceToken(p, tempSource);

    // p's value assigned to the temporary under the anonymous iterator.
    auto* assignment = new MathMeasTokenStack(p);
    pos = 0;
    assignment->MathMeasPushTok(new MathMeasTokenStackElem(MATHMEAS_WFM_TEMP_TARGET_TOKEN, name, &pos, 0, status));
    pos = 0;
    assignment->MathMeasPushTok(new MathMeasTokenStackElem(MATHMEAS_ASSIGNMENT_TOKEN, ".=", &pos, 2, status));
    pos = 0;
    assignment->MathMeasPushTok(new MathMeasTokenStackElem(MATHMEAS_STATEMENT_END_TOKEN, "", &pos, 1, status));
    if (status->MathMeasTestAndSetNonRecoverable()) {
        delete assignment;
        return;
    }
    // The temporary becomes part of the compiled statement.
    for (MathMeasTokenStackElem* t = assignment->MathMeasFetchHead()->MathMeasFetchNext(); t != nullptr;
         t = t->MathMeasFetchNext())
        token->MathMeasInsertToken(new MathMeasTokenStackElem(*t), index);
    token->MathMeasInsertToken(new MathMeasTokenStackElem(*tempSource), index);

    characteristics->MathMeasCharacterizeTokenStack(status);
    if (!status->MathMeasTestAndSetNonRecoverable())
        assignment->MathMeasSemanticAnalizer(manager, characteristics, status, 1);
    if (!status->MathMeasTestAndSetNonRecoverable()) {
        tempSource->MathMeasFetchSemanticState()->setExpectedWaveform(
            assignment->MathMeasFetchHead()->MathMeasFetchSemanticState()->getExpectedWaveform(true));
        MathMeasElement* element = tempSource->MathMeasFetchElement();
        MathMeasSemanticAnalyzer* analyzer = element != nullptr ? element->MathMeasFetchSemanticAnalyzerList() : nullptr;
        if (analyzer != nullptr)
            analyzer->MathMeasSemanticAnalysis(tempSource, operands, manager, characteristics, status);
        else
            status->MathMeasSetError(pszUnknownSemanticsMessage, "", 0, NONRECOVERABLE);
    }
    if (!status->MathMeasTestAndSetNonRecoverable()) {
        if (threaded)
            blockOf(token)->addThreadedCodeGenerators(blockOf(tempSource), status);
        else
            blockOf(token)->addNonThreadedCodeGenerators(blockOf(tempSource), status);
    }
    if (!status->MathMeasTestAndSetNonRecoverable())
        operands->MathMeasTransferInternalInformation(assignment, status);
    status->MathMeasTestAndSetNonRecoverable();
    delete assignment;
}

bool MathMeasPushAnalysedOperand(MathMeasTokenStackElem* token, MathMeasTokenStackElem* extra,
                                 MathMeasTokenStack* operands, MathMeas_Environment_Manager* manager,
                                 MathMeasTokenStackCharacteristics* characteristics, MathMeasStatus* status,
                                 const char* noSemantics)
{
    token->MathMeasInsertToken(new MathMeasTokenStackElem(*extra));
    characteristics->MathMeasCharacterizeTokenStack(status);
    if (!status->MathMeasTestAndSetNonRecoverable()) {
        MathMeasElement* element = extra->MathMeasFetchElement();
        MathMeasSemanticAnalyzer* analyzer = element != nullptr ? element->MathMeasFetchSemanticAnalyzerList() : nullptr;
        if (analyzer != nullptr)
            analyzer->MathMeasSemanticAnalysis(extra, operands, manager, characteristics, status);
        else
            status->MathMeasSetError(noSemantics, "", 0, NONRECOVERABLE);
    }
    if (status->MathMeasTestAndSetNonRecoverable()) {
        delete extra;
        return false;
    }
    operands->MathMeasPushTok(extra);
    return true;
}
