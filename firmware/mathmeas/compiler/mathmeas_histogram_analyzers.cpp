/*
 * Analyses the histogram waveform as an operand and the assignments that accumulate into it. The
 * target operand gets a template header marked with the expression's source slot and its static or
 * live state. The assignment analyzer copies that header, reshapes it into a vertical or
 * horizontal histogram, and refuses other targets and unsuitable sources. The strategy then picks
 * the vector or pixmap generator from the expression's data type and lines up the non-threaded
 * code. When the assignment is analysed, operand 0 is the target and operand 1 the expression.
 */
#include "mathmeas/compiler/mathmeas_histogram_analyzers.h"

#include "mathmeas/compiler/mathmeas_code_blocks.h"
#include "mathmeas/compiler/mathmeas_db_headers.h"
#include "mathmeas/compiler/mathmeas_elements.h"
#include "mathmeas/compiler/mathmeas_semantic_state.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "mathmeas/runtime/mathmeas_code.h"
#include "waveform/wfm_curve_state.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_slot_id.h"

#define HISTOGRAM_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_histogram_analyzers", expr)

const char* const MATHMEAS_ERR_INVALID_HISTOGRAM_ASSIGNMENT = "Invalid assignment to a Histogram waveform";

namespace {

MathMeasSemanticState* histoStateOf(MathMeasTokenStackElem* token) { return token->MathMeasFetchSemanticState(); }

// Null both when the stack has no operand n and when that operand has no expected waveform, so
// callers need a single check for the two cases.
WfmFacade* histoHeaderOf(MathMeasTokenStack* operands, uint16_t n)
{
    MathMeasTokenStackElem* t = operands->MathMeasFetchTok(n);
    return t != nullptr ? histoStateOf(t)->getExpectedWaveform(false) : nullptr;
}

WfmSlotIdType histoSlotOf(MathMeasTokenStackElem* token)
{
    // An accumulation written onto an expression has no slot: 0, refused by the caller.
    auto* element = dynamic_cast<MathMeasOperandElement*>(token->MathMeasFetchElement());
    return element != nullptr ? element->MathMeasFetchSlotIdType() : 0;
}

// These three kinds must match the ones mathmeasModifySemanticBehaviour has a generator for. A
// kind added here alone would pass the header step and then find no generator.
bool isHistogramSource(WfmDataType k) { return k == WFMDATA_VECTOR || k == WFMDATA_PIXMAP || k == WFMDATA_ZIZIR; }

// The second histogram slot is the last slot id; both take histogram assignments.
constexpr WfmSlotIdType kLastHistogramSlot = 23;

}  // namespace

WfmFacade* histoCreateWfmHdrTemplate()
{
    auto* tempHistoHdrPtr = new WfmFacade(WFMDATA_VECTOR, 1);
    HISTOGRAM_ASSERT(NULL != tempHistoHdrPtr);
    tempHistoHdrPtr->setWaveformSizeAndOffsets(EXPLICIT_UINT32, 0, MATHMEAS_HISTOGRAM_TEMPLATE_POINTS, 0, 0, 0, 0, 0);
    tempHistoHdrPtr->setCurveState(WfmCurveStateFlags(2, 2, 2, 2), 0, 0);
    tempHistoHdrPtr->setExplicitDimensionStorageType(EXPLICIT_SAMPLE, 0, 0);
    tempHistoHdrPtr->setExplicitDimensionScale(1.0, 0, 0);
    tempHistoHdrPtr->setExplicitDimensionResolution(1.0, 0, 0);
    tempHistoHdrPtr->setExplicitDimensionOffset(0.0, 0, 0);
    tempHistoHdrPtr->setExplicitDimensionUserViewScale(1.0, 0, 0);
    tempHistoHdrPtr->setExplicitDimensionUserViewOffset(0.0, 0, 0);
    tempHistoHdrPtr->setBaseType(BASE_TIME, 0, 0);
    // Gives the template the first histogram slot. The assignment later copies this slot id into
    // its own header.
    tempHistoHdrPtr->setWfmSetSlotID(WFM_SLOT_HISTO1);
    return tempHistoHdrPtr;
}

// Sets only the fields that describe bins and axes; whatever else header already holds stays as it
// was. The assignment relies on this, since it passes a copy of the target's header and wants to
// keep its source slot.
void histoCreateVertOrHorzWfmHdr(WfmFacade* header, ExpStorageType storage, const WfmFacade* source)
{
    HISTOGRAM_ASSERT(header != nullptr && source != nullptr);
    if (header == nullptr || source == nullptr)
        return;
    // Any storage type other than EXPLICIT_HOR_HIST takes the vertical branch.
    const bool horizontal = storage == EXPLICIT_HOR_HIST;
    header->setExplicitDimensionStorageType(storage, 0, 0);
    header->setExplicitDimensionFormat(EXPLICIT_UINT64, 0, 0);
    // The point count is the number of bins, 500 for a horizontal histogram and 200 for a vertical
    // one. It replaces the template's 500 points of 32 bits.
    header->setWaveformSizeAndOffsets(
        EXPLICIT_UINT64, 0, horizontal ? MATHMEAS_HORIZONTAL_HISTOGRAM_BINS : MATHMEAS_VERTICAL_HISTOGRAM_BINS, 0, 0, 0,
        0, 0);
    // Zero-filled with room for the terminator, so both buffers hold a valid empty text even
    // before the source's units are read.
    char units[MAX_UNITS_LENGTH + 1] = {};
    char viewUnits[MAX_UNITS_LENGTH + 1] = {};
    if (horizontal) {
        // The bins of a horizontal histogram lie along the source's implicit axis, so its units
        // are taken from there. With a scale of 5e-10 per bin, the 500 bins span 2.5e-7 in those
        // units, starting at the offset 1.6e-8.
        header->setTTOffset(1.6e-8, 0, 0);
        header->setImplicitDimensionOffset(1.6e-8, 0, 0);
        header->setImplicitDimensionScale(5e-10, 0, 0);
        header->setImplicitDimensionUserViewScale(5e-10, 0, 0);
        header->setImplicitDimensionUserViewOffset(0.0, 0, 0);
        source->getImplicitDimensionUnits(units, 0, 0);
        source->getImplicitDimensionUserViewUnits(viewUnits, 0, 0);
    } else {
        // The bins of a vertical histogram lie along the source's explicit axis, so the explicit
        // units become the histogram's implicit ones. 200 bins of 0.1 span 20 units, starting at
        // 0. The trigger-to-first-point field TTOffset is left as the header had it.
        header->setImplicitDimensionScale(0.1, 0, 0);
        header->setImplicitDimensionUserViewScale(0.1, 0, 0);
        header->setImplicitDimensionOffset(0.0, 0, 0);
        header->setImplicitDimensionUserViewOffset(0.0, 0, 0);
        source->getExplicitDimensionUnits(units, 0, 0);
        source->getExplicitDimensionUserViewUnits(viewUnits, 0, 0);
    }
    header->setImplicitDimensionUnits(units, 0, 0);
    header->setImplicitDimensionUserViewUnits(viewUnits, 0, 0);
}

// ---- The histogram operand

void MathMeasHistogramOperandSemanticAnalyzer::MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token,
                                                                              MathMeasTokenStack* operands,
                                                                              MathMeasTokenStackCharacteristics*,
                                                                              MathMeasStatus* status)
{
    // As a source the histogram is an ordinary waveform read by address type NORMAL; as the target
    // it is a REFERENCE with a fresh header. The token type alone decides between the two.
    MathMeasSemanticState* state = histoStateOf(token);
    switch (token->MathMeasFetchTokenType()) {
    case MATHMEAS_WFM_SOURCE_TOKEN: {
        state->setAddressType(NORMAL);
        const WfmSlotIdType slot = histoSlotOf(token);
        WfmFacade* h = createHeaderFromDB(slot);
        if (h == nullptr) {
            status->MathMeasSetError(MATHMEAS_ERR_NO_SOURCE_HEADER, "", 0, NONRECOVERABLE);
            return;
        }
        // Records the slot the header was read for, so later steps can trace the waveform back to
        // it.
        h->setWaveformSourceSlot(slot);
        state->setExpectedWaveform(h);
        break;
    }
    case MATHMEAS_TARGET_TOKEN: {
        state->setAddressType(REFERENCE);
        // While the target is being analysed it is not on the stack yet, so operand 0 is the
        // finished expression. Once the target has been pushed, the assignment finds the same
        // expression as operand 1.
        WfmFacade* expression = histoHeaderOf(operands, 0);
        HISTOGRAM_ASSERT(expression != nullptr);
        WfmFacade* h = histoCreateWfmHdrTemplate();
        if (expression != nullptr) {
            // The target takes over the static or live state of what is assigned to it, not a
            // state of its own.
            if (expression->isWfmSetStatic())
                h->makeWfmSetStatic();
            else
                h->makeWfmSetLive();
            h->setWaveformSourceSlot(expression->getWaveformSourceSlot());
        }
        state->setExpectedWaveform(h);
        break;
    }
    // The negated text is always false, so this assertion fires for every other token type.
    default: HISTOGRAM_ASSERT(!"the histogram as a source or the target"); break;
    }
}

// ---- The histogram assignment

MathMeasHistogramAssignmentOperatorSemanticAnalyzer::MathMeasHistogramAssignmentOperatorSemanticAnalyzer(
    const char* name, uint16_t parameters, MathMeasOperatorSemanticAnalyzerForScopeData* dispatcher,
    ExpStorageType histogram, MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next)
    : MathMeasAssignmentSemanticAnalyzer(name, parameters, dispatcher, units, next), histogram(histogram)
{
}

void MathMeasHistogramAssignmentOperatorSemanticAnalyzer::MathMeasGenerateExpectedHeader(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeasTokenStackCharacteristics*,
    MathMeasStatus* status)
{
    MathMeasTokenStackElem* target = operands->MathMeasFetchTok(0);
    WfmFacade* targetHeader = histoHeaderOf(operands, 0);
    WfmFacade* expression = histoHeaderOf(operands, 1);
    // Too few operands: the parameter check that follows reports it.
    if (targetHeader == nullptr || expression == nullptr) {
        // An empty header keeps the token's state filled for the steps that come after this one.
        histoStateOf(token)->setExpectedWaveform(new WfmFacade());
        return;
    }
    const WfmSlotIdType slot = histoSlotOf(target);
    // Only the histogram accumulates ("*=" and "/=" may be written anywhere).
    if ((slot != WFM_SLOT_HISTO1 && slot != kLastHistogramSlot) ||
        !isHistogramSource(expression->getWaveformDataType(0))) {
        status->MathMeasSetError(MATHMEAS_ERR_INVALID_HISTOGRAM_ASSIGNMENT, "", 0, NONRECOVERABLE);
        return;
    }
    // Works on a copy because the target keeps its own template of 500 points, while the
    // assignment's header gets 64-bit bins.
    auto* h = new WfmFacade(*targetHeader);
    histoCreateVertOrHorzWfmHdr(h, histogram, expression);
    if (expression->isWfmSetStatic())
        h->makeWfmSetStatic();
    else
        h->makeWfmSetLive();
    h->setWfmSetSlotID(targetHeader->getWfmSetSlotID());
    histoStateOf(token)->setExpectedWaveform(h);
}

MathMeasSemanticStrategyForAssignmentOperatorForHistogramAnalyzers::
    MathMeasSemanticStrategyForAssignmentOperatorForHistogramAnalyzers(MathMeasTokenCodeGenerator* vector,
                                                                      MathMeasTokenCodeGenerator* pixmap)
    : MathMeasSemanticStrategyForAssignmentOperatorAnalyzersWithCodeGenerators(vector, nullptr), vector(vector),
      pixmap(pixmap)
{
}

void MathMeasSemanticStrategyForAssignmentOperatorForHistogramAnalyzers::MathMeasGenerateRecordLengths(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands)
{
    // Operand 0 is the target, so the lengths describe the histogram and not the waveform being
    // accumulated.
    mathmeasCopyRecordLengths(token, operands->MathMeasFetchTok(0));
}

void MathMeasSemanticStrategyForAssignmentOperatorForHistogramAnalyzers::mathmeasModifySemanticBehaviour(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeas_Environment_Manager*,
    MathMeasTokenStackCharacteristics*, MathMeasStatus* status)
{
    MathMeasTokenStackElem* target = operands->MathMeasFetchTok(0);
    MathMeasTokenStackElem* expression = operands->MathMeasFetchTok(1);
    HISTOGRAM_ASSERT(target != nullptr && expression != nullptr);
    token->MathMeasSetAddedOperandCount(1);
    const WfmFacade* source = histoStateOf(expression)->getExpectedWaveform(false);
    // A missing header becomes WFMDATA_INVALID, which matches neither branch below and leaves
    // generator null.
    const WfmDataType kind = source != nullptr ? source->getWaveformDataType(0) : WFMDATA_INVALID;
    MathMeasTokenCodeGenerator* generator = nullptr;
    if (kind == WFMDATA_VECTOR)
        generator = vector;
    else if (kind == WFMDATA_PIXMAP || kind == WFMDATA_ZIZIR)
        generator = pixmap;
    HISTOGRAM_ASSERT(generator != nullptr && (generator->fetchCapabilityFlags() & NONTHREADED_REFERENCE_CODE) != 0);
    if (generator == nullptr)
        return;

    MathMeasSemanticState* state = histoStateOf(token);
    state->setCodeCapabilities(NONTHREADABLE);
    MathMeasCodeBlock* block = state->MathMeasFetchCodeBlock();
    // The order of these three additions is the order of the code: the target's, the expression's,
    // then the accumulation that uses both. Each addition is checked before the next, so a failure
    // leaves no later code in the block.
    block->addNonThreadedCodeGenerators(histoStateOf(target)->MathMeasFetchCodeBlock(), status);
    if (status->MathMeasTestAndSetNonRecoverable())
        return;
    block->addNonThreadedCodeGenerators(histoStateOf(expression)->MathMeasFetchCodeBlock(), status);
    if (status->MathMeasTestAndSetNonRecoverable())
        return;
    // The accumulation itself is registered as NONTHREADABLE, in line with the capability set on
    // the state above.
    block->addNonThreadedCodeGenerator(generator, status, state->fetchRelativeCodeGenerator(), state->fetchAddressType(),
                                       NONTHREADABLE);
    if (status->MathMeasTestAndSetNonRecoverable())
        return;
    // Reached only when all three additions succeeded.
    state->setSourceReadMode(SYNCHRONIOUS);
}

void MathMeasSemanticStrategyForAssignmentOperatorForHistogramAnalyzers::MathMeasSetParentElement(
    MathMeasElement* element)
{
    // The base covers the generator it was given; the one held only here follows, and may be null.
    MathMeasSemanticStrategyForAssignmentOperatorAnalyzersWithCodeGenerators::MathMeasSetParentElement(element);
    if (pixmap != nullptr)
        pixmap->MathMeasSetParentElement(element);
}

// pixmap matters only when strategy is null, because the Vlist base gets null in the place of its
// second generator. A caller that passes its own strategy must already have given it the pixmap
// generator.
MathMeasAssignmentOperatorSemanticAnalyzerForHistogram::MathMeasAssignmentOperatorSemanticAnalyzerForHistogram(
    const char* name, MathMeasTokenCodeGenerator* vector, MathMeasTokenCodeGenerator* pixmap,
    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy, MathMeasUnitsStrategy* units,
    MathMeasSemanticAnalyzer* next)
    : MathMeasAssignmentOperatorSemanticAnalyzerForVlist(
          name, vector, nullptr,
          strategy != nullptr ? strategy
                              : new MathMeasSemanticStrategyForAssignmentOperatorForHistogramAnalyzers(vector, pixmap),
          units, next)
{
}
