#include "mathmeas/compiler/mathmeas_assignment_analyzers.h"

#include "mathmeas/compiler/mathmeas_code_blocks.h"
#include "mathmeas/compiler/mathmeas_elements.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_semantic_state.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "mathmeas/runtime/mathmeas_code.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_record_types.h"
#include "waveform/wfm_set.h"

#define ASSIGNMENT_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_assignment_analyzers", expr)

namespace {

MathMeasSemanticState* assignStateOf(MathMeasTokenStackElem* token) { return token->MathMeasFetchSemanticState(); }

MathMeasCodeBlock* assignBlockOf(MathMeasTokenStackElem* token)
{
    ASSIGNMENT_ASSERT(token != nullptr);
    MathMeasCodeBlock* block = token != nullptr ? assignStateOf(token)->MathMeasFetchCodeBlock() : nullptr;
    ASSIGNMENT_ASSERT(block != nullptr);
    return block;
}

// Null when the stack holds fewer tokens or the token has no header.
WfmFacade* assignHeaderOf(MathMeasTokenStack* operands, uint16_t n)
{
    MathMeasTokenStackElem* t = operands->MathMeasFetchTok(n);
    return t != nullptr ? assignStateOf(t)->getExpectedWaveform(false) : nullptr;
}

WfmDataType kindOf(const WfmFacade* h) { return h != nullptr ? h->getWaveformDataType(0) : WFMDATA_INVALID; }
bool isScalarKind(WfmDataType k) { return k == WFMDATA_SCALAR_MEAS || k == WFMDATA_SCALAR_CONST; }
bool isWaveformKind(WfmDataType k) { return k == WFMDATA_VECTOR || k == WFMDATA_PIXMAP || k == WFMDATA_ZIZIR; }
bool isValidKind(WfmDataType k) { return isScalarKind(k) || isWaveformKind(k); }

uint32_t assignFramesOf(const WfmFacade* h)
{
    const uint32_t n = h->getNumberOfTrevanishs(0);
    return n < 1 ? 1 : n;
}

// Places the store with the parameters' lists of one kind (threaded or not).
void placeStore(MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators* strategy, bool threaded,
                MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeas_Environment_Manager* manager,
                MathMeasTokenStackCharacteristics* characteristics, MathMeasStatus* status)
{
    MathMeasSemanticState* state = assignStateOf(token);
    const MathMeasCodeCapabilities capability = threaded ? THREADABLE : NONTHREADABLE;
    state->setCodeCapabilities(capability);
    if (threaded)
        strategy->addCodeGeneratorsForParametersOfAThreadedOperator(token, operands, manager, characteristics, status);
    else
        strategy->addCodeGeneratorsForParametersOfANonThreadedOperator(token, operands, manager, characteristics,
                                                                      status);
    if (status->MathMeasTestAndSetNonRecoverable())
        return;
    MathMeasCodeBlock* block = assignBlockOf(token);
    if (threaded)
        block->addThreadedCodeGenerator(strategy->MathMeasFetchTokenCodeGenerator(), status,
                                        state->fetchRelativeCodeGenerator(), state->fetchAddressType(), capability);
    else
        block->addNonThreadedCodeGenerator(strategy->MathMeasFetchTokenCodeGenerator(), status,
                                           state->fetchRelativeCodeGenerator(), state->fetchAddressType(), capability);
}

// Moves from's list of the kind into token's block; false after an error.
bool moveList(bool threaded, MathMeasTokenStackElem* token, MathMeasTokenStackElem* from, MathMeasStatus* status)
{
    if (threaded)
        assignBlockOf(token)->addThreadedCodeGenerators(assignBlockOf(from), status);
    else
        assignBlockOf(token)->addNonThreadedCodeGenerators(assignBlockOf(from), status);
    return !status->MathMeasTestAndSetNonRecoverable();
}

// Adds the token's own generator to its block's list of the kind; false after an error.
bool addOwn(bool threaded, MathMeasTokenCodeGenerator* generator, MathMeasTokenStackElem* token,
            MathMeasStatus* status)
{
    MathMeasSemanticState* state = assignStateOf(token);
    if (threaded)
        assignBlockOf(token)->addThreadedCodeGenerator(generator, status, state->fetchRelativeCodeGenerator(),
                                                       state->fetchAddressType(), THREADABLE);
    else
        assignBlockOf(token)->addNonThreadedCodeGenerator(generator, status, state->fetchRelativeCodeGenerator(),
                                                          state->fetchAddressType(), NONTHREADABLE);
    return !status->MathMeasTestAndSetNonRecoverable();
}

}  // namespace

void mathmeasCopyRecordLengths(MathMeasTokenStackElem* token, MathMeasTokenStackElem* from)
{
    ASSIGNMENT_ASSERT(from != nullptr);
    if (from == nullptr)
        return;
    MathMeasSemanticState* source = assignStateOf(from);
    MathMeasSemanticState* to = assignStateOf(token);
    const uint16_t dims = source->getTargetNumberOfDimensions();
    to->setTargetNumberOfDimensions(dims);
    for (uint16_t d = 0; d < dims && d < MAX_NUM_OF_DIMENSIONS; ++d)
        to->setTargetRecordLength(source->getTargetRecordLength(d), d);
}

// ---- Assignment headers

void MathMeasAssignmentSemanticAnalyzer::MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token,
                                                                        MathMeasTokenStack* operands,
                                                                        MathMeasTokenStackCharacteristics*,
                                                                        MathMeasStatus*)
{
    MathMeasTokenStackElem* target = operands->MathMeasFetchTok(0);
    WfmFacade* targetHeader = assignHeaderOf(operands, 0);
    WfmFacade* expression = assignHeaderOf(operands, 1);
    // Too few operands: the parameter check that follows reports it.
    if (targetHeader == nullptr || expression == nullptr) {
        assignStateOf(token)->setExpectedWaveform(new WfmFacade());
        return;
    }
    auto* element = dynamic_cast<MathMeasOperandElement*>(target->MathMeasFetchElement());
    const WfmSlotIdType slot = element != nullptr ? element->MathMeasFetchSlotIdType() : 0;
    WfmFacade* h = nullptr;
    if (slot != 0) {
        h = new WfmFacade(*targetHeader);
        h->setWfmSetSlotID(slot);
        if (expression->isWfmSetStatic())
            h->makeWfmSetStatic();
        else
            h->makeWfmSetLive();
    } else {
        h = new WfmFacade(*expression);
    }
    if (expression->getWaveformSetType() == WFMSET_TREVANISH) {
        if (h->getWaveformSetType() == WFMSET_TREVANISH)
            h->setNumberOfTrevanishs(assignFramesOf(expression), 0);
        else
            h->makeWaveformSetTypeTrevanish(assignFramesOf(expression));
    }
    h->setWaveformSourceSlot(expression->getWaveformSourceSlot());
    assignStateOf(token)->setExpectedWaveform(h);
}

void MathMeasAssignmentOperatorSemanticAnalyzerForScopeData::MathMeasGenerateExpectedHeader(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeasTokenStackCharacteristics*,
    MathMeasStatus* status)
{
    WfmFacade* h = assignStateOf(token)->getExpectedWaveform(false);
    WfmFacade* target = assignHeaderOf(operands, 0);
    WfmFacade* expression = assignHeaderOf(operands, 1);
    ASSIGNMENT_ASSERT(h != nullptr && target != nullptr && expression != nullptr);
    if (h == nullptr || target == nullptr || expression == nullptr)
        return;
    ASSIGNMENT_ASSERT(isValidKind(kindOf(expression)) && isValidKind(kindOf(h)));
    if (kindOf(h) == WFMDATA_VECTOR) {
        const WfmFacade* from = isScalarKind(kindOf(expression)) ? target : expression;
        h->setImplicitDimensionScale(from->getImplicitDimensionScale(0, 0), 0, 0);
        h->setImplicitDimensionUserViewScale(from->getImplicitDimensionUserViewScale(0, 0), 0, 0);
        if (h->getWaveformSetType() != WFMSET_TREVANISH)
            h->setTTOffset(from->getTTOffset(0, 0), 0, 0);
        h->setImplicitDimensionOffset(from->getImplicitDimensionOffset(0, 0), 0, 0);
        h->setImplicitDimensionUserViewOffset(from->getImplicitDimensionUserViewOffset(0, 0), 0, 0);
        h->setImpDimUserViewPointDensity(from->getImplicitDimensionUserViewPointDensity(0, 0), 0, 0);
    }
    implicitUnits(token, operands, status);
}

// ---- Assignment code

void MathMeasSemanticStrategyForAssignmentOperatorAnalyzersWithCodeGenerators::MathMeasGenerateRecordLengths(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands)
{
    const bool scalar = isScalarKind(kindOf(assignHeaderOf(operands, 1)));
    mathmeasCopyRecordLengths(token, operands->MathMeasFetchTok(scalar ? 0 : 1));
}

void MathMeasSemanticStrategyForAssignmentOperatorAnalyzersWithCodeGenerators::mathmeasModifySemanticBehaviour(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeas_Environment_Manager* manager,
    MathMeasTokenStackCharacteristics* characteristics, MathMeasStatus* status)
{
    MathMeasTokenCodeGenerator* store = MathMeasFetchTokenCodeGenerator();
    ASSIGNMENT_ASSERT(store != nullptr);
    MathMeasTokenStackElem* expression = operands->MathMeasFetchTok(1);
    const WfmDataType e = kindOf(assignHeaderOf(operands, 1));
    const WfmDataType t = kindOf(assignHeaderOf(operands, 0));
    const MathMeasCodeCapabilities a = assignBlockOf(expression)->fetchBlockCapability();
    const uint32_t F = store->fetchCapabilityFlags();

    if (a == THREADABLE) {
        placeStore(this, true, token, operands, manager, characteristics, status);
    } else if (a == NONTHREADABLE && e != WFMDATA_SCALAR_CONST) {
        ASSIGNMENT_ASSERT(isValidKind(e));
        placeStore(this, false, token, operands, manager, characteristics, status);
    } else {
        // A constant, or code that runs either way: the store's reference bits decide.
        ASSIGNMENT_ASSERT(isValidKind(e) && isValidKind(t));
        if ((F & THREADED_REFERENCE_CODE) != 0)
            placeStore(this, true, token, operands, manager, characteristics, status);
        else if ((F & NONTHREADED_REFERENCE_CODE) != 0)
            placeStore(this, false, token, operands, manager, characteristics, status);
        else
            ASSIGNMENT_ASSERT(!"a store with reference code");
    }
    if (status->MathMeasTestAndSetNonRecoverable())
        return;

    const WfmFacade* targetHeader = assignHeaderOf(operands, 0);
    if (minMax == nullptr || !isWaveformKind(t) || !isWaveformKind(e) ||
        targetHeader->getExplicitDimensionStorageType(0, 0) != EXPLICIT_MIN_MAX)
        return;
    const MathMeasCodeCapabilities placed = assignBlockOf(token)->fetchBlockCapability();
    if (placed == THREADABLE || placed == NONTHREADABLE)
        addOwn(placed == THREADABLE, minMax, token, status);
    else
        ASSIGNMENT_ASSERT(!"a store placed threaded or non-threaded");
    status->MathMeasTestAndSetNonRecoverable();
}

void MathMeasSemanticStrategyForAssignmentOperatorAnalyzersWithCodeGenerators::MathMeasSetParentElement(
    MathMeasElement* element)
{
    MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::MathMeasSetParentElement(element);
    if (minMax != nullptr)
        minMax->MathMeasSetParentElement(element);
}

void MathMeasSemanticStrategyForDotAssignmentOperatorAnalyzersWithCodeGenerators::mathmeasModifySemanticBehaviour(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeas_Environment_Manager*,
    MathMeasTokenStackCharacteristics*, MathMeasStatus* status)
{
    MathMeasTokenStackElem* temporary = operands->MathMeasFetchTok(0);
    MathMeasTokenStackElem* value = operands->MathMeasFetchTok(1);
    ASSIGNMENT_ASSERT(temporary != nullptr && value != nullptr);
    MathMeasSemanticState* state = assignStateOf(token);
    state->addFirstSourceForLiveandStaticWfms(value);
    const MathMeasCodeCapabilities a = assignBlockOf(value)->fetchBlockCapability();
    bool threaded = true;
    if (a == THREADABLE) {
        state->setCodeCapabilities(THREADABLE);
    } else if (a == NONTHREADABLE) {
        const WfmDataType k = kindOf(assignStateOf(value)->getExpectedWaveform(false));
        ASSIGNMENT_ASSERT(isValidKind(k));
        state->setCodeCapabilities(NONTHREADABLE);
        threaded = false;
    } else {
        // A value without code of its own (a constant written as the statement's
        // whole expression) cannot be stored into a temporary: refused.
        status->MathMeasSetError(pszCodeGenerationErrorMessage, "", 0, NONRECOVERABLE);
        return;
    }
    if (moveList(threaded, token, value, status) && moveList(threaded, token, temporary, status))
        addOwn(threaded, MathMeasFetchTokenCodeGenerator(), token, status);
}

MathMeasAssignmentOperatorSemanticAnalyzerForVlist::MathMeasAssignmentOperatorSemanticAnalyzerForVlist(
    const char* name, MathMeasTokenCodeGenerator* store, MathMeasTokenCodeGenerator* minMax,
    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy, MathMeasUnitsStrategy* units,
    MathMeasSemanticAnalyzer* next)
    : MathMeasBinaryOperatorSemanticAnalyzerForVlist(
          name, store,
          strategy != nullptr ? strategy
                              : new MathMeasSemanticStrategyForAssignmentOperatorAnalyzersWithCodeGenerators(store, minMax),
          units, next)
{
}

MathMeasAssignmentOperatorSemanticAnalyzerForMeasurements::MathMeasAssignmentOperatorSemanticAnalyzerForMeasurements(
    const char* name, MathMeasTokenCodeGenerator* store, MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
    MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next)
    : MathMeasOperatorSemanticAnalyzerForMeasurements(
          name, store,
          strategy != nullptr ? strategy
                              : new MathMeasSemanticStrategyForAssignmentOperatorAnalyzersWithCodeGenerators(store, nullptr),
          units, next)
{
}

MathMeasAssignmentOperatorSemanticAnalyzerForConstants::MathMeasAssignmentOperatorSemanticAnalyzerForConstants(
    const char* name, MathMeasTokenCodeGenerator* store, MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
    MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next)
    : MathMeasOperatorSemanticAnalyzerForConstants(
          name, store,
          strategy != nullptr ? strategy
                              : new MathMeasSemanticStrategyForAssignmentOperatorAnalyzersWithCodeGenerators(store, nullptr),
          units, next)
{
}

MathMeasAssignmentOperatorSemanticAnalyzerForPixMap::MathMeasAssignmentOperatorSemanticAnalyzerForPixMap(
    const char* name, MathMeasTokenCodeGenerator* store, MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
    MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next)
    : MathMeasOperatorSemanticAnalyzerForPixMap(
          name, store,
          strategy != nullptr ? strategy
                              : new MathMeasSemanticStrategyForAssignmentOperatorAnalyzersWithCodeGenerators(store, nullptr),
          units, next)
{
}

// ---- APPLY

void MathMeasSemanticStrategyForApplyBeginAnalyzersWithCodeGenerators::MathMeasGenerateRecordLengths(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands)
{
    const WfmFacade* h = assignStateOf(token)->getExpectedWaveform(false);
    if (h == nullptr || h->getNumberOfWaveformsInSet() == 0) {
        assignStateOf(token)->setTargetNumberOfDimensions(0);
        return;
    }
    MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::MathMeasGenerateRecordLengths(token, operands);
}

void MathMeasSemanticStrategyForApplyBeginAnalyzersWithCodeGenerators::mathmeasModifySemanticBehaviour(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeas_Environment_Manager* manager,
    MathMeasTokenStackCharacteristics* characteristics, MathMeasStatus* status)
{
    MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::mathmeasModifySemanticBehaviour(
        token, operands, manager, characteristics, status);
    if (status->MathMeasIsError())
        return;
    ASSIGNMENT_ASSERT(manager != nullptr);
    if (manager != nullptr)
        manager->pushNextEnvironment();
}

void MathMeasSemanticStrategyForApplyEndAnalyzersWithCodeGenerators::mathmeasModifySemanticBehaviour(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeas_Environment_Manager* manager,
    MathMeasTokenStackCharacteristics*, MathMeasStatus* status)
{
    MathMeasTokenStackElem* value = operands->MathMeasFetchTok(0);
    MathMeasTokenStackElem* begin = operands->MathMeasFetchTok(1);
    ASSIGNMENT_ASSERT(value != nullptr && begin != nullptr);
    const MathMeasCodeCapabilities a = assignBlockOf(value)->fetchBlockCapability();
    if (a != THREADABLE && a != NONTHREADABLE) {
        ASSIGNMENT_ASSERT(!"an APPLY value placed threaded or non-threaded");
        return;
    }
    const bool threaded = a == THREADABLE;
    assignStateOf(token)->setCodeCapabilities(a);
    if (!moveList(threaded, token, begin, status) || !moveList(threaded, token, value, status) ||
        !addOwn(threaded, MathMeasFetchTokenCodeGenerator(), token, status))
        return;
    ASSIGNMENT_ASSERT(manager != nullptr);
    if (manager != nullptr)
        manager->popNextEnvironment();
}

MathMeasApplyBeginSemanticAnalyzerCodeGenerator::MathMeasApplyBeginSemanticAnalyzerCodeGenerator(
    const char* name, MathMeasTokenCodeGenerator* generator,
    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy, MathMeasUnitsStrategy* units,
    MathMeasSemanticAnalyzer* next)
    : MathMeasOperatorSemanticAnalyzerWithCodeGenerators(
          name, generator,
          strategy != nullptr ? strategy : new MathMeasSemanticStrategyForApplyBeginAnalyzersWithCodeGenerators(generator),
          units, next)
{
}

MathMeasApplyFunctionSemanticAnalyzerCodeGenerator::MathMeasApplyFunctionSemanticAnalyzerCodeGenerator(
    const char* name, MathMeasTokenCodeGenerator* generator,
    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy, MathMeasUnitsStrategy* units,
    MathMeasSemanticAnalyzer* next)
    : MathMeasOperatorSemanticAnalyzerWithCodeGenerators(
          name, generator,
          strategy != nullptr ? strategy
                              : new MathMeasSemanticStrategyForApplyFunctionAnalyzersWithCodeGenerators(generator),
          units, next)
{
}

MathMeasApplyEndSemanticAnalyzerCodeGenerator::MathMeasApplyEndSemanticAnalyzerCodeGenerator(
    const char* name, MathMeasTokenCodeGenerator* generator,
    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy, MathMeasUnitsStrategy* units,
    MathMeasSemanticAnalyzer* next)
    : MathMeasOperatorSemanticAnalyzerWithCodeGenerators(
          name, generator,
          strategy != nullptr ? strategy : new MathMeasSemanticStrategyForApplyEndAnalyzersWithCodeGenerators(generator),
          units, next)
{
}

MathMeasApplyBeginSemanticAnalyzer::MathMeasApplyBeginSemanticAnalyzer(const char* name, uint16_t parameters,
                                                                       MathMeasSemanticAnalyzer* code,
                                                                       MathMeasUnitsStrategy* units,
                                                                       MathMeasSemanticAnalyzer* next)
    : MathMeasOperatorSemanticAnalyzer(name, parameters, nullptr, units, next), code(code)
{
}

MathMeasApplyBeginSemanticAnalyzer::MathMeasApplyBeginSemanticAnalyzer(const char* name, uint16_t parameters,
                                                                       MathMeasTokenCodeGenerator* generator,
                                                                       MathMeasUnitsStrategy* units,
                                                                       MathMeasSemanticAnalyzer* next)
    : MathMeasApplyBeginSemanticAnalyzer(
          name, parameters,
          static_cast<MathMeasSemanticAnalyzer*>(
              new MathMeasApplyBeginSemanticAnalyzerCodeGenerator(name, generator, nullptr, nullptr, nullptr)),
          units, next)
{
}

void MathMeasApplyBeginSemanticAnalyzer::MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token,
                                                                        MathMeasTokenStack* operands,
                                                                        MathMeasTokenStackCharacteristics*,
                                                                        MathMeasStatus*)
{
    WfmFacade* top = assignHeaderOf(operands, 0);
    assignStateOf(token)->setExpectedWaveform(top != nullptr ? new WfmFacade(*top) : new WfmFacade());
}

MathMeasSemanticAnalyzer* MathMeasApplyBeginSemanticAnalyzer::mathmeasSemanticAnalysis(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeas_Environment_Manager* manager,
    MathMeasTokenStackCharacteristics* characteristics, MathMeasStatus* status)
{
    MathMeasOperatorSemanticAnalyzer::mathmeasSemanticAnalysis(token, operands, manager, characteristics, status);
    return status->MathMeasIsError() ? nullptr : code;
}

void MathMeasApplyBeginSemanticAnalyzer::MathMeasSetParentElement(MathMeasElement* element)
{
    if (code != nullptr)
        code->MathMeasSetParentElement(element);
    MathMeasOperatorSemanticAnalyzer::MathMeasSetParentElement(element);
}

MathMeasApplyFunctionSemanticAnalyzer::MathMeasApplyFunctionSemanticAnalyzer(const char* name, uint16_t parameters,
                                                                             MathMeasTokenCodeGenerator* generator,
                                                                             MathMeasUnitsStrategy* units,
                                                                             MathMeasSemanticAnalyzer* next)
    : MathMeasApplyBeginSemanticAnalyzer(
          name, parameters,
          static_cast<MathMeasSemanticAnalyzer*>(
              new MathMeasApplyFunctionSemanticAnalyzerCodeGenerator(name, generator, nullptr, nullptr, nullptr)),
          units, next)
{
}

MathMeasApplyEndSemanticAnalyzer::MathMeasApplyEndSemanticAnalyzer(const char* name, uint16_t parameters,
                                                                   MathMeasTokenCodeGenerator* generator,
                                                                   MathMeasUnitsStrategy* units,
                                                                   MathMeasSemanticAnalyzer* next)
    : MathMeasApplyBeginSemanticAnalyzer(
          name, parameters,
          static_cast<MathMeasSemanticAnalyzer*>(
              new MathMeasApplyEndSemanticAnalyzerCodeGenerator(name, generator, nullptr, nullptr, nullptr)),
          units, next)
{
}

void MathMeasApplyEndSemanticAnalyzer::MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token,
                                                                      MathMeasTokenStack* operands,
                                                                      MathMeasTokenStackCharacteristics*,
                                                                      MathMeasStatus*)
{
    WfmFacade* p0 = assignHeaderOf(operands, 0);
    // Without a p0 the parameter check that follows reports the missing operand.
    assignStateOf(token)->setExpectedWaveform(p0 != nullptr ? new WfmFacade(*p0) : new WfmFacade());
}

// ---- Iterators

void MathMeasSemanticStrategyForIteratorAnalyzersWithCodeGenerators::MathMeasGenerateRecordLengths(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands)
{
    mathmeasCopyRecordLengths(token, operands->MathMeasFetchTok(0));
}

void MathMeasSemanticStrategyForIteratorAnalyzersWithCodeGenerators::mathmeasModifySemanticBehaviour(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeas_Environment_Manager*,
    MathMeasTokenStackCharacteristics*, MathMeasStatus* status)
{
    MathMeasTokenStackElem* p0 = operands->MathMeasFetchTok(0);
    ASSIGNMENT_ASSERT(p0 != nullptr);
    MathMeasSemanticState* state = assignStateOf(token);
    state->addFirstSourceForLiveandStaticWfms(p0);
    const MathMeasCodeCapabilities a = assignBlockOf(p0)->fetchBlockCapability();
    if (a != THREADABLE && a != NONTHREADABLE) {
        ASSIGNMENT_ASSERT(!"a statement placed threaded or non-threaded");
        return;
    }
    const bool threaded = a == THREADABLE;
    state->setCodeCapabilities(a);
    if (!moveList(threaded, token, p0, status) || !addOwn(threaded, MathMeasFetchTokenCodeGenerator(), token, status))
        return;
    MathMeasCodeBlock* block = state->MathMeasDetachCodeBlock();
    operands->MathMeasAddTargetCodeBlock(block, status);
    // A refused block stays the caller's.
    if (status->MathMeasIsError())
        delete block;
}

void MathMeasIteratorSemanticAnalyzer::MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token,
                                                                     MathMeasTokenStack* operands,
                                                                     MathMeasTokenStackCharacteristics*,
                                                                     MathMeasStatus*)
{
    WfmFacade* p0 = assignHeaderOf(operands, 0);
    assignStateOf(token)->setExpectedWaveform(p0 != nullptr ? new WfmFacade(*p0) : new WfmFacade());
}

MathMeasIteratorOperatorSemanticAnalyzerForVlist::MathMeasIteratorOperatorSemanticAnalyzerForVlist(
    const char* name, MathMeasTokenCodeGenerator* generator,
    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy, MathMeasUnitsStrategy* units,
    MathMeasSemanticAnalyzer* next)
    : MathMeasOperatorSemanticAnalyzerForVlist(
          name, generator,
          strategy != nullptr ? strategy : new MathMeasSemanticStrategyForIteratorAnalyzersWithCodeGenerators(generator),
          units, next)
{
}

MathMeasIteratorOperatorSemanticAnalyzerForMeasurements::MathMeasIteratorOperatorSemanticAnalyzerForMeasurements(
    const char* name, MathMeasTokenCodeGenerator* generator,
    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy, MathMeasUnitsStrategy* units,
    MathMeasSemanticAnalyzer* next)
    : MathMeasOperatorSemanticAnalyzerForMeasurements(
          name, generator,
          strategy != nullptr ? strategy : new MathMeasSemanticStrategyForIteratorAnalyzersWithCodeGenerators(generator),
          units, next)
{
}

MathMeasIteratorOperatorSemanticAnalyzerForConstants::MathMeasIteratorOperatorSemanticAnalyzerForConstants(
    const char* name, MathMeasTokenCodeGenerator* generator,
    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy, MathMeasUnitsStrategy* units,
    MathMeasSemanticAnalyzer* next)
    : MathMeasOperatorSemanticAnalyzerForConstants(
          name, generator,
          strategy != nullptr ? strategy : new MathMeasSemanticStrategyForIteratorAnalyzersWithCodeGenerators(generator),
          units, next)
{
}

MathMeasIteratorOperatorSemanticAnalyzerForPixMap::MathMeasIteratorOperatorSemanticAnalyzerForPixMap(
    const char* name, MathMeasTokenCodeGenerator* generator,
    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy, MathMeasUnitsStrategy* units,
    MathMeasSemanticAnalyzer* next)
    : MathMeasOperatorSemanticAnalyzerForPixMap(
          name, generator,
          strategy != nullptr ? strategy : new MathMeasSemanticStrategyForIteratorAnalyzersWithCodeGenerators(generator),
          units, next)
{
}
