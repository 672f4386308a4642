/*
 * Adds the two operands that FILTER needs beyond its written one, then lets the base strategy
 * finish the analysis. The source is read from the top of the operand stack, and pushFloatOperand
 * turns first a scratch name and then an output name into analysed tokens pushed behind it. The
 * order is fixed: source, scratch, output. After a failed step the method returns at once, so the
 * base strategy never sees an incomplete operand list.
 */
#include "mathmeas/compiler/mathmeas_filter_analyzers.h"

#include <cstdio>

#include "mathmeas/compiler/mathmeas_characteristics.h"
#include "mathmeas/compiler/mathmeas_elements.h"
#include "mathmeas/compiler/mathmeas_semantic_state.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_record_types.h"

#define FILTER_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_filter_analyzers", expr)

namespace {

const char* const kNoSemantics = "The semantic analyzer was unable to figure out the semantics for this token\n";

// A token of type named text whose expected waveform is the source's shape in
// 32-bit floats; inserted before the function, analysed with its own chain and
// pushed as the function's next operand. False after an error.
bool pushFloatOperand(MathMeasTokenType type, const char* text, MathMeasTokenStackElem* token,
                      MathMeasTokenStackElem* source, MathMeasTokenStack* operands,
                      MathMeas_Environment_Manager* manager, MathMeasTokenStackCharacteristics* characteristics,
                      MathMeasStatus* status)
{
    uint16_t pos = 0;
    auto* extra = new MathMeasTokenStackElem(type, text, &pos, 0, status);
    if (status->MathMeasTestAndSetNonRecoverable()) {
        delete extra;
        return false;
    }
    WfmFacade* header = source->MathMeasFetchSemanticState()->getExpectedWaveform(true);
    FILTER_ASSERT(header != nullptr);
    if (header == nullptr) {
        delete extra;
        return false;
    }
    header->setExplicitDimensionFormat(EXPLICIT_FP32, 0, 0);
    extra->MathMeasFetchSemanticState()->setExpectedWaveform(header);
    extra->MathMeasFetchSemanticState()->setAddressType(NORMAL);
    return MathMeasPushAnalysedOperand(token, extra, operands, manager, characteristics, status, kNoSemantics);
}

}  // namespace

void MathMeasSemanticStrategyForFilterOperator::mathmeasModifySemanticBehaviour(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeas_Environment_Manager* manager,
    MathMeasTokenStackCharacteristics* characteristics, MathMeasStatus* status)
{
    // Counts the scratch and the output, the two operands pushed below that the expression text
    // does not contain.
    token->MathMeasSetAddedOperandCount(2);
    // Fetched before anything is pushed: the source is operand 0 only now. Both later pushes reuse
    // this pointer, because a second fetch of operand 0 would no longer mean the source.
    MathMeasTokenStackElem* source = operands->MathMeasFetchTok(0);
    FILTER_ASSERT(source != nullptr);
    if (source == nullptr)
        return;
    token->MathMeasFetchSemanticState()->addFirstSourceForLiveandStaticWfms(source);

    char name[40];
    characteristics->MathMeasCreateNextPersistentWaveformTemp(name, status);
    if (status->MathMeasIsError() ||
        !pushFloatOperand(MATHMEAS_PERSISTENT_WFM_TEMP_TOKEN, name, token, source, operands, manager,
                          characteristics, status))
        return;

    // The output: the target itself when FILTER is the whole expression.
    MathMeasTokenType outputType = MATHMEAS_PERSISTENT_WFM_TEMP_TOKEN;
    if (token->MathMeasIsFinalResult()) {
        MathMeasElement* target = characteristics->fetchTarget();
        FILTER_ASSERT(target != nullptr);
        // A target keyword longer than 39 characters would be cut to fit name, which by now no
        // longer needs to hold the scratch name.
        std::snprintf(name, sizeof name, "%s", target != nullptr ? target->mathmeasFetchTerminal() : "");
        outputType = MATHMEAS_TARGET_TOKEN;
    } else
        characteristics->MathMeasCreateNextPersistentWaveformTemp(name, status);
    if (status->MathMeasTestAndSetNonRecoverable() ||
        !pushFloatOperand(outputType, name, token, source, operands, manager, characteristics, status))
        return;

    // Runs last because the base works on the completed operand list, with scratch and output
    // already in place.
    MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::mathmeasModifySemanticBehaviour(
        token, operands, manager, characteristics, status);
    status->MathMeasTestAndSetNonRecoverable();
}
