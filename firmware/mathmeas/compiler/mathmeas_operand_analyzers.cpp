/*
 * Checks operand tokens of an expression, gives them an expected waveform header and picks the
 * code generator that will load or store them. The operand analyzer builds the header from the
 * token type, and its check then returns a dispatcher that reads the data kind from that header
 * and returns the analyzer for a scalar, vector or pixmap. The strategies behind those analyzers
 * attach the generator to the token and set its dimensions and record lengths. The semantic state
 * on the token carries the header between these steps, so it has to be filled before dispatching.
 * A target copies or checks the header of its expression, which therefore has to be analyzed
 * first.
 */
#include "mathmeas/compiler/mathmeas_operand_analyzers.h"

#include "mathmeas/compiler/mathmeas_code_blocks.h"
#include "mathmeas/compiler/mathmeas_db_headers.h"
#include "mathmeas/compiler/mathmeas_elements.h"
#include "mathmeas/compiler/mathmeas_semantic_state.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_record_types.h"

#define OPERAND_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_operand_analyzers", expr)

const char* const MATHMEAS_ERR_OPERAND_PARAMETERS = "Unexpected or Missing Parameters for this operand";
const char* const MATHMEAS_ERR_INVALID_REFERENCE_WFM = "Invalid reference waveform of expression";
const char* const MATHMEAS_ERR_INVALID_MATH_ASSIGNMENT = "Invalid assignment to a Math waveform";
const char* const MATHMEAS_ERR_INVALID_MEAS_ASSIGNMENT = "Invalid assignment to a Meas waveform";
const char* const MATHMEAS_ERR_REF_WFM = "Unable to analyze REF waveform";
const char* const MATHMEAS_ERR_NO_SOURCE_HEADER = "No waveform record for this source";
const char* const MATHMEAS_ERR_TARGET_SLOT = "This waveform cannot be the target of an expression";

namespace {

// These two values go only into the header of a target in slot 13; the other measurement slots
// keep what the expression's header supplies.
constexpr double kMeasurementPreset = 9.9e37;
constexpr Qual kMeasurementPresetValidity = 39;
constexpr WfmSlotIdType kImmediateMeasurementSlot = 13;

// Only records the error and comes back, so the caller has to leave its own path afterwards.
void fail(MathMeasStatus* status, const char* message) { status->MathMeasSetError(message, "", 0, NONRECOVERABLE); }

// Returns 0 when the element is not an operand element, which targetHeader refuses because its
// slots start at 1.
WfmSlotIdType slotOf(MathMeasTokenStackElem* token)
{
    auto* element = dynamic_cast<MathMeasOperandElement*>(token->MathMeasFetchElement());
    OPERAND_ASSERT(element != nullptr);
    return element != nullptr ? element->MathMeasFetchSlotIdType() : 0;
}

// The expression assigned to a target is operand 0. A missing token gives null instead of a
// dereference, and the callers assert on that.
WfmFacade* expressionHeader(MathMeasTokenStack* operands)
{
    MathMeasTokenStackElem* expression = operands->MathMeasFetchTok(0);
    return expression != nullptr ? expression->MathMeasFetchSemanticState()->getExpectedWaveform(false) : nullptr;
}

// A format outside the table asserts and then counts as 4 bytes, so the result is never zero.
uint32_t bytesPerSample(ExpFormatType format)
{
    switch (format) {
    case EXPLICIT_INT16: return 2;
    case EXPLICIT_UINT64:
    case EXPLICIT_FP64: return 8;
    case EXPLICIT_INT32:
    case EXPLICIT_UINT32:
    case EXPLICIT_FP32: return 4;
    default: OPERAND_ASSERT(!"explicit format outside the table"); return 4;
    }
}

// Adds up the sample sizes of the explicit dimensions stored for one point: one INT16 and one FP32
// dimension give 2 + 4 = 6 bytes.
uint32_t bytesPerPoint(const WfmFacade* h)
{
    uint32_t bytes = 0;
    for (unsigned short d = 0; d < h->getExplicitDimensionCount(0); ++d)
        bytes += bytesPerSample(h->getExplicitDimensionFormat(d, 0));
    // A header without explicit dimensions counts as one byte per point, because the record length
    // code divides by this result.
    return bytes == 0 ? 1 : bytes;
}

// The target's header by the expression it is given; null after an error.
WfmFacade* targetHeader(WfmSlotIdType slot, MathMeasTokenStack* operands, MathMeasStatus* status)
{
    // Slots 1 to 21 are known here, and of these only 5 to 8 and 13 to 21 can be assigned. Slot 0
    // or 22 fails at this test, while slot 10 passes it and is refused by the next one with a
    // different message.
    if (slot < 1 || slot > 21) {
        fail(status, MATHMEAS_ERR_TARGET_SLOT);
        return nullptr;
    }
    if (slot <= 4 || (slot >= 9 && slot <= 12)) {
        fail(status, MATHMEAS_ERR_INVALID_REFERENCE_WFM);
        return nullptr;
    }
    WfmFacade* expression = expressionHeader(operands);
    OPERAND_ASSERT(expression != nullptr);
    if (expression == nullptr)
        return nullptr;
    // The kind of the expression, not the target, decides which header is built, so the same slot
    // can get a different one for each assignment.
    const WfmDataType kind = expression->getWaveformDataType(0);
    WfmFacade* h = nullptr;
    // Slots 5 to 8 take a scalar or a vector. A pixmap expression ends in the assignment error.
    if (slot <= 8) {
        if (kind == WFMDATA_SCALAR_MEAS || kind == WFMDATA_SCALAR_CONST) {
            // A scalar expression does not provide the header here; it is fetched for the target
            // slot itself. A constant assigned to slot 6 takes this path.
            h = getMathReferenceWfm(slot);
        } else if (kind == WFMDATA_VECTOR) {
            h = new WfmFacade(*expression);
        } else {
            fail(status, MATHMEAS_ERR_INVALID_MATH_ASSIGNMENT);
            return nullptr;
        }
    } else {
        // Slots 13 to 21 are stricter than the math slots: a plain constant is accepted for slot 6
        // but refused for slot 14, because only a measurement scalar passes.
        if (kind != WFMDATA_SCALAR_MEAS) {
            fail(status, MATHMEAS_ERR_INVALID_MEAS_ASSIGNMENT);
            return nullptr;
        }
        h = new WfmFacade(*expression);
        if (slot == kImmediateMeasurementSlot) {
            h->setMeasurementValue(kMeasurementPreset);
            h->setMeasurementValidity(kMeasurementPresetValidity);
        }
    }
    // The header is marked with the slot its data came from, not with the slot being written. If
    // the expression's header says slot 2 and the target is slot 6, the target's header also says
    // 2.
    h->setWaveformSourceSlot(expression->getWaveformSourceSlot());
    return h;
}

}  // namespace

// ---- The operand check and its headers

MathMeasOperandSemanticAnalyzer::MathMeasOperandSemanticAnalyzer(const char* name,
                                                                 MathMeasOperandSemanticAnalyzerForScopeData* dispatcher,
                                                                 MathMeasSemanticAnalyzer* next,
                                                                 MathMeasUnitsStrategy* units)
    : MathMeasSemanticAnalyzer(name, next, units), dispatcher(dispatcher)
{
}

// Chooses the header by token type and sets the address type along with it: sources and constants
// are NORMAL, targets are REFERENCE. Target cases read the header of operand 0, so the expression
// must already have its own. When a header cannot be made, the state's expected waveform is left
// as it was.
void MathMeasOperandSemanticAnalyzer::MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token,
                                                                     MathMeasTokenStack* operands,
                                                                     MathMeasTokenStackCharacteristics*,
                                                                     MathMeasStatus* status)
{
    MathMeasSemanticState* state = token->MathMeasFetchSemanticState();
    switch (token->MathMeasFetchTokenType()) {
    case MATHMEAS_SCALER_TOKEN:
    case MATHMEAS_USER_CONSTANT_TOKEN: {
        // A literal or user constant has no record to look up, so its header is built here and
        // made static. Its kind later leads the dispatchers to the constant analyzer.
        auto* h = new WfmFacade(WFMDATA_SCALAR_CONST, 1);
        h->makeWfmSetStatic();
        state->setExpectedWaveform(h);
        state->setAddressType(NORMAL);
        break;
    }
    case MATHMEAS_WFM_SOURCE_TOKEN: {
        state->setAddressType(NORMAL);
        const WfmSlotIdType slot = slotOf(token);
        // A temporary typed by the user (slot 0) or a math without a record has
        // no header: the user's expression is refused, the task goes on.
        WfmFacade* h = createHeaderFromDB(slot);
        if (h == nullptr) {
            fail(status, MATHMEAS_ERR_NO_SOURCE_HEADER);
            return;
        }
        // The source is stamped with its own slot; a target or temporary that is assigned from it
        // picks this number up again from the expression's header.
        h->setWaveformSourceSlot(slot);
        state->setExpectedWaveform(h);
        break;
    }
    case MATHMEAS_TARGET_TOKEN: {
        state->setAddressType(REFERENCE);
        // The slot rules and the match between target and expression are settled in targetHeader.
        // A null result means there is nothing to store.
        WfmFacade* h = targetHeader(slotOf(token), operands, status);
        if (h != nullptr)
            state->setExpectedWaveform(h);
        break;
    }
    // A temporary target follows its expression whatever the kind, so unlike a user's target it
    // has no slot or assignment check.
    case MATHMEAS_WFM_TEMP_TARGET_TOKEN: {
        state->setAddressType(REFERENCE);
        WfmFacade* expression = expressionHeader(operands);
        OPERAND_ASSERT(expression != nullptr);
        if (expression != nullptr) {
            auto* h = new WfmFacade(*expression);
            h->setWaveformSourceSlot(expression->getWaveformSourceSlot());
            state->setExpectedWaveform(h);
        }
        break;
    }
    // No header is made for a temporary that is read. The dispatcher asserts that one exists, so
    // it must be in the state by the time dispatching starts.
    case MATHMEAS_WFM_TEMP_SOURCE_TOKEN:
    case MATHMEAS_PERSISTENT_WFM_TEMP_TOKEN: state->setAddressType(NORMAL); break;
    default: OPERAND_ASSERT(!"operand of another token type"); break;
    }
}

// Returns the analyzer that continues the work, or null once an error has been recorded. The
// header is not looked at here; that is left to the dispatcher.
MathMeasSemanticAnalyzer* MathMeasOperandSemanticAnalyzer::mathmeasSemanticAnalysis(
    MathMeasTokenStackElem* token, MathMeasTokenStack*, MathMeas_Environment_Manager*,
    MathMeasTokenStackCharacteristics*, MathMeasStatus* status)
{
    // An operand takes no arguments, whether written by the user or added during compilation, so a
    // nonzero count of either kind is refused before any state changes.
    if (token->MathMeasFetchOperandCount() != 0 || token->MathMeasFetchAddedOperandCount() != 0) {
        fail(status, MATHMEAS_ERR_OPERAND_PARAMETERS);
        return nullptr;
    }
    MathMeasSemanticState* state = token->MathMeasFetchSemanticState();
    if (token->MathMeasFetchTokenType() == MATHMEAS_TARGET_TOKEN) {
        const WfmSlotIdType slot = slotOf(token);
        if (slot >= 5 && slot <= 8) {
            // A math result is read in step with its sources and waits until consumed.
            state->setSourceReadMode(SYNCHRONIOUS);
            state->setTargetConsumptionMode(1);
        } else {
            // Other targets, such as measurement slots, are not held for a consumer, and their
            // source read mode stays as it was.
            state->setTargetConsumptionMode(0);
        }
    }
    return dispatcher;
}

// The dispatcher is not reached through the base class call, so it gets the element here and
// passes it on to its own analyzers. A null dispatcher is accepted.
void MathMeasOperandSemanticAnalyzer::MathMeasSetParentElement(MathMeasElement* element)
{
    if (dispatcher != nullptr)
        dispatcher->MathMeasSetParentElement(element);
    MathMeasSemanticAnalyzer::MathMeasSetParentElement(element);
}

// ---- Dispatchers

MathMeasOperandSemanticAnalyzerForScopeData::MathMeasOperandSemanticAnalyzerForScopeData(
    const char* name, MathMeasSemanticAnalyzer* scalar, MathMeasSemanticAnalyzer* vector,
    MathMeasSemanticAnalyzer* pixmap, MathMeasSemanticAnalyzer* next, MathMeasUnitsStrategy* units)
    : MathMeasSemanticAnalyzer(name, next, units), scalar(scalar), vector(vector), pixmap(pixmap)
{
}

// Picks the next analyzer from the data kind in the expected header. A branch that was constructed
// as null is returned as null, just like a missing header.
MathMeasSemanticAnalyzer* MathMeasOperandSemanticAnalyzerForScopeData::mathmeasSemanticAnalysis(
    MathMeasTokenStackElem* token, MathMeasTokenStack*, MathMeas_Environment_Manager*,
    MathMeasTokenStackCharacteristics*, MathMeasStatus*)
{
    WfmFacade* h = token->MathMeasFetchSemanticState()->getExpectedWaveform(false);
    OPERAND_ASSERT(h != nullptr);
    if (h == nullptr)
        return nullptr;
    switch (h->getWaveformDataType(0)) {
    // Both scalar kinds leave through one branch; the scalar dispatcher separates them in a second
    // step.
    case WFMDATA_SCALAR_MEAS:
    case WFMDATA_SCALAR_CONST: return scalar;
    case WFMDATA_VECTOR: return vector;
    // The two image kinds share one analyzer, so its strategy has to suit both.
    case WFMDATA_PIXMAP:
    case WFMDATA_ZIZIR: return pixmap;
    default: OPERAND_ASSERT(!"operand of an invalid kind"); return nullptr;
    }
}

void MathMeasOperandSemanticAnalyzerForScopeData::MathMeasSetParentElement(MathMeasElement* element)
{
    // The kind is known only per token, so all three branches get the parent element in advance.
    // Branches may be null.
    for (MathMeasSemanticAnalyzer* a : {scalar, vector, pixmap})
        if (a != nullptr)
            a->MathMeasSetParentElement(element);
    MathMeasSemanticAnalyzer::MathMeasSetParentElement(element);
}

MathMeasOperandSemanticAnalyzerForScalar::MathMeasOperandSemanticAnalyzerForScalar(
    const char* name, MathMeasSemanticAnalyzer* measurement, MathMeasSemanticAnalyzer* constant,
    MathMeasSemanticAnalyzer* next, MathMeasUnitsStrategy* units)
    : MathMeasSemanticAnalyzer(name, next, units), measurement(measurement), constant(constant)
{
}

// Second step for scalars: a literal's header has kind WFMDATA_SCALAR_CONST, so the scope
// dispatcher returns the scalar branch and this method then returns the constant analyzer.
MathMeasSemanticAnalyzer* MathMeasOperandSemanticAnalyzerForScalar::mathmeasSemanticAnalysis(
    MathMeasTokenStackElem* token, MathMeasTokenStack*, MathMeas_Environment_Manager*,
    MathMeasTokenStackCharacteristics*, MathMeasStatus*)
{
    WfmFacade* h = token->MathMeasFetchSemanticState()->getExpectedWaveform(false);
    OPERAND_ASSERT(h != nullptr);
    if (h == nullptr)
        return nullptr;
    switch (h->getWaveformDataType(0)) {
    case WFMDATA_SCALAR_MEAS: return measurement;
    case WFMDATA_SCALAR_CONST: return constant;
    // The scope dispatcher sends only the two kinds above to its scalar branch, so another kind
    // here means the header changed in between or the analyzer was wired in elsewhere.
    default: OPERAND_ASSERT(!"scalar operand of another kind"); return nullptr;
    }
}

void MathMeasOperandSemanticAnalyzerForScalar::MathMeasSetParentElement(MathMeasElement* element)
{
    // Either analyzer can be chosen later, so both need the parent element now.
    for (MathMeasSemanticAnalyzer* a : {measurement, constant})
        if (a != nullptr)
            a->MathMeasSetParentElement(element);
    MathMeasSemanticAnalyzer::MathMeasSetParentElement(element);
}

// ---- Strategies

void MathMeasSemanticStrategyForOperandAnalyzersWithCodeGenerators::place(MathMeasTokenCodeGenerator* generator,
                                                                          MathMeasTokenStackElem* token,
                                                                          MathMeasStatus* status)
{
    // The strategies that choose between generators also end here, which keeps the state and the
    // token's generator list in step: a generator is never added to one without the other.
    OPERAND_ASSERT(generator != nullptr);
    token->MathMeasFetchSemanticState()->addFirstSourceForLiveandStaticWfms(generator);
    token->MathMeasAddTokenCodeGenerator(generator, status);
}

// The plain case has one generator for each token, whatever its header says. The REF strategy
// overrides this to choose by sample format.
void MathMeasSemanticStrategyForOperandAnalyzersWithCodeGenerators::mathmeasModifySemanticBehaviour(
    MathMeasTokenStackElem* token, MathMeasTokenStack*, MathMeas_Environment_Manager*,
    MathMeasTokenStackCharacteristics*, MathMeasStatus* status)
{
    place(MathMeasFetchTokenCodeGenerator(), token, status);
}

// A scalar has no points, so it reports zero dimensions and a zero length in dimension 0.
void MathMeasSemanticStrategyForOperandAnalyzersWithCodeGenerators::MathMeasGenerateRecordLengths(
    MathMeasTokenStackElem* token, MathMeasTokenStack*)
{
    MathMeasSemanticState* state = token->MathMeasFetchSemanticState();
    state->setTargetNumberOfDimensions(0);
    state->setTargetRecordLength(0, 0);
}

void MathMeasSemanticStrategyForVlistOperandAnalyzersWithCodeGenerators::MathMeasGenerateRecordLengths(
    MathMeasTokenStackElem* token, MathMeasTokenStack*)
{
    MathMeasSemanticState* state = token->MathMeasFetchSemanticState();
    // A temporary target gets zero dimensions and no length, and its header is not consulted. A
    // user's target does not stop here and takes its length from its header.
    if (token->MathMeasFetchTokenType() == MATHMEAS_WFM_TEMP_TARGET_TOKEN) {
        state->setTargetNumberOfDimensions(0);
        return;
    }
    const WfmFacade* h = state->getExpectedWaveform(false);
    OPERAND_ASSERT(h != nullptr);
    const uint16_t dims = h->getImplicitDimensionCnt(0);
    // The vector length runs from the start of the pre-charge to the end of the post-charge, so
    // both margins count as points. With INT16 samples, a pre-charge offset of 0 and a post-charge
    // stop of 2128, it is 2128 / 2 = 1064.
    const uint32_t length =
        (h->getPostChargeStopOffsetInBytes(0, 0) - h->getCurvePreChargeOffsetInBytes(0, 0)) / bytesPerPoint(h);
    state->setTargetNumberOfDimensions(dims);
    // The offsets are read once, for dimension 0, and the same length is written to each
    // dimension. The second bound keeps the index below MAX_NUM_OF_DIMENSIONS.
    for (uint16_t d = 0; d < dims && d < MAX_NUM_OF_DIMENSIONS; ++d)
        state->setTargetRecordLength(length, d);
}

// Replaces the single generator of the base strategy with a choice by stored sample format, since
// a reference may hold integers or floating point values.
void MathMeasSemanticStrategyForREFVlistOperandAnalyzersWithCodeGenerators::mathmeasModifySemanticBehaviour(
    MathMeasTokenStackElem* token, MathMeasTokenStack*, MathMeas_Environment_Manager*,
    MathMeasTokenStackCharacteristics*, MathMeasStatus* status)
{
    const WfmFacade* h = token->MathMeasFetchSemanticState()->getExpectedWaveform(false);
    OPERAND_ASSERT(h != nullptr);
    // Only a record with one implicit and one explicit dimension can be loaded. Two explicit
    // dimensions, for example, are refused and no generator is attached to the token.
    if (h->getImplicitDimensionCnt(0) != 1 || h->getExplicitDimensionCount(0) != 1) {
        fail(status, MATHMEAS_ERR_REF_WFM);
        return;
    }
    // Integer samples of 16, 32 or 64 bits use the regular generator and both floating point
    // widths use the other one, so an FP32 reference gets floatGenerator.
    switch (h->getExplicitDimensionFormat(0, 0)) {
    case EXPLICIT_INT16:
    case EXPLICIT_INT32:
    case EXPLICIT_UINT32:
    case EXPLICIT_UINT64: place(MathMeasFetchTokenCodeGenerator(), token, status); break;
    case EXPLICIT_FP32:
    case EXPLICIT_FP64: place(floatGenerator, token, status); break;
    default: OPERAND_ASSERT(!"reference of another sample format"); break;
    }
}

void MathMeasSemanticStrategyForREFVlistOperandAnalyzersWithCodeGenerators::MathMeasSetParentElement(
    MathMeasElement* element)
{
    // Either generator may end up on a token, so the floating point one needs the parent element
    // as well as what the base class forwards to. It may be null.
    MathMeasSemanticStrategyForVlistOperandAnalyzersWithCodeGenerators::MathMeasSetParentElement(element);
    if (floatGenerator != nullptr)
        floatGenerator->MathMeasSetParentElement(element);
}

void MathMeasSemanticStrategyForPixMapOperandAnalyzersWithCodeGenerators::MathMeasGenerateRecordLengths(
    MathMeasTokenStackElem* token, MathMeasTokenStack*)
{
    MathMeasSemanticState* state = token->MathMeasFetchSemanticState();
    const MathMeasTokenType type = token->MathMeasFetchTokenType();
    // Both target types stop with zero dimensions, whereas the vector strategy still computes a
    // length for a user's target.
    if (type == MATHMEAS_TARGET_TOKEN || type == MATHMEAS_WFM_TEMP_TARGET_TOKEN) {
        state->setTargetNumberOfDimensions(0);
        return;
    }
    const WfmFacade* h = state->getExpectedWaveform(false);
    OPERAND_ASSERT(h != nullptr);
    const uint16_t dims = h->getImplicitDimensionCnt(0);
    // Unlike the vector length, this one leaves out the pre-charge and post-charge. With two bytes
    // per point, data starting at 64 and the post-charge at 2064, it is 2000 / 2 = 1000.
    const uint32_t length =
        (h->getPostChargeStartOffsetInBytes(0, 0) - h->getCurveDataOffsetInBytes(0, 0)) / bytesPerPoint(h);
    state->setTargetNumberOfDimensions(dims);
    for (uint16_t d = 0; d < dims && d < MAX_NUM_OF_DIMENSIONS; ++d)
        state->setTargetRecordLength(length, d);
}

// ---- Analyzers with code generators

MathMeasOperandSemanticAnalyzerForMeasurements::MathMeasOperandSemanticAnalyzerForMeasurements(
    const char* name, MathMeasTokenCodeGenerator* generator,
    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy, MathMeasSemanticAnalyzer* next,
    MathMeasUnitsStrategy* units)
    : MathMeasOperandSemanticAnalyzerWithCodeGenerators(
          name, strategy != nullptr ? strategy : new MathMeasSemanticStrategyForOperandAnalyzersWithCodeGenerators(generator),
          next, units)
{
}

// The generator is used only to build the default strategy. When a strategy is passed in, this
// constructor ignores the generator, so that strategy must bring its own.
MathMeasOperandSemanticAnalyzerForConstants::MathMeasOperandSemanticAnalyzerForConstants(
    const char* name, MathMeasTokenCodeGenerator* generator,
    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy, MathMeasSemanticAnalyzer* next,
    MathMeasUnitsStrategy* units)
    : MathMeasOperandSemanticAnalyzerWithCodeGenerators(
          name, strategy != nullptr ? strategy : new MathMeasSemanticStrategyForOperandAnalyzersWithCodeGenerators(generator),
          next, units)
{
}

// The default strategy here is the vector one, which takes record lengths from the header; the
// scalar default would report every vector as having no dimensions.
MathMeasOperandSemanticAnalyzerForVlist::MathMeasOperandSemanticAnalyzerForVlist(
    const char* name, MathMeasTokenCodeGenerator* generator,
    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy, MathMeasSemanticAnalyzer* next,
    MathMeasUnitsStrategy* units)
    : MathMeasOperandSemanticAnalyzerWithCodeGenerators(
          name,
          strategy != nullptr ? strategy : new MathMeasSemanticStrategyForVlistOperandAnalyzersWithCodeGenerators(generator),
          next, units)
{
}

// Adjusts a header that must already be in the state, so it has to follow the operand analyzer's
// header step, which creates it.
void MathMeasOperandSemanticAnalyzerForVlist::MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token,
                                                                             MathMeasTokenStack*,
                                                                             MathMeasTokenStackCharacteristics*,
                                                                             MathMeasStatus*)
{
    const MathMeasTokenType type = token->MathMeasFetchTokenType();
    // These are the three waveform token types for which the operand analyzer makes a header.
    // Temporaries that are read keep the scaling they came with.
    if (type != MATHMEAS_WFM_SOURCE_TOKEN && type != MATHMEAS_TARGET_TOKEN && type != MATHMEAS_WFM_TEMP_TARGET_TOKEN)
        return;
    WfmFacade* h = token->MathMeasFetchSemanticState()->getExpectedWaveform(false);
    OPERAND_ASSERT(h != nullptr);
    if (h == nullptr)
        return;
    // Sets explicit dimension 0 to unit scale and zero offset, so that a linear conversion leaves
    // a value unchanged: 2.5 * 1.0 + 0.0 is still 2.5. Other explicit dimensions are not touched.
    h->setExplicitDimensionScale(1.0, 0, 0);
    h->setExplicitDimensionResolution(1.0, 0, 0);
    h->setExplicitDimensionUserViewOffset(0.0, 0, 0);
    h->setExplicitDimensionOffset(0.0, 0, 0);
}

// The vector base always receives a strategy from here, so its own default is never built. Both
// generators go into the REF default and are ignored when the caller supplies a strategy.
MathMeasREFOperandSemanticAnalyzerForVlist::MathMeasREFOperandSemanticAnalyzerForVlist(
    const char* name, MathMeasTokenCodeGenerator* generator, MathMeasTokenCodeGenerator* floatGenerator,
    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy, MathMeasSemanticAnalyzer* next,
    MathMeasUnitsStrategy* units)
    : MathMeasOperandSemanticAnalyzerForVlist(
          name, generator,
          strategy != nullptr
              ? strategy
              : new MathMeasSemanticStrategyForREFVlistOperandAnalyzersWithCodeGenerators(generator, floatGenerator),
          next, units)
{
}

// Without a strategy from the caller, pixmaps get the one that measures curve data only and gives
// targets no dimensions.
MathMeasOperandSemanticAnalyzerForPixMap::MathMeasOperandSemanticAnalyzerForPixMap(
    const char* name, MathMeasTokenCodeGenerator* generator,
    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy, MathMeasSemanticAnalyzer* next,
    MathMeasUnitsStrategy* units)
    : MathMeasOperandSemanticAnalyzerWithCodeGenerators(
          name,
          strategy != nullptr ? strategy
                              : new MathMeasSemanticStrategyForPixMapOperandAnalyzersWithCodeGenerators(generator),
          next, units)
{
}
