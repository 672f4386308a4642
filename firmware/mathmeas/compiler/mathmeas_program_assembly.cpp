// The semantic pass over a token stack, the hand-over of its code blocks and
// temporaries, and the assembly of the compiled program.
#include "mathmeas/compiler/mathmeas_characteristics.h"
#include "mathmeas/compiler/mathmeas_code_blocks.h"
#include "mathmeas/compiler/mathmeas_elements.h"
#include "mathmeas/compiler/mathmeas_semantic_analyzer.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "shellSym.h"

#define ASSEMBLY_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_program_assembly", expr)

// Nonzero makes MathMeasBuildRTLData print the last token's semantic state and every code block; a
// statement refused for too many blocks returns before the dump.
int mathmeasCodeDump = 0;
SHELL_VAR(mathmeasCodeDump);

namespace {

// The measurement slot whose program runs immediately.
constexpr WfmSlotIdType MATHMEAS_IMMEDIATE_MEAS_SLOT = 13;

// An element of another kind turns into null in the cast and trips the assertion here, before a
// caller reads a slot from it.
MathMeasOperandElement* operandOf(MathMeasElement* element)
{
    auto* operand = dynamic_cast<MathMeasOperandElement*>(element);
    ASSEMBLY_ASSERT(operand != nullptr);
    return operand;
}

MathMeasUserConstElement* userConstOf(MathMeasElement* element)
{
    auto* constant = dynamic_cast<MathMeasUserConstElement*>(element);
    ASSEMBLY_ASSERT(constant != nullptr);
    return constant;
}

}  // namespace

// Replays the postfix list as a stack machine: each token is analysed against the operands below
// it, those it consumes are popped, and a copy of the token goes on the stack to stand for its
// result. For CH1+CH2*2 the list is CH1 CH2 2 * +: the * replaces CH2 and 2, then the + replaces
// CH1 and that product, leaving one entry.
void MathMeasTokenStack::MathMeasSemanticAnalizer(MathMeas_Environment_Manager* manager,
                                                  MathMeasTokenStackCharacteristics* characteristics,
                                                  MathMeasStatus* status, uint16_t preAnalysed)
{
    ASSEMBLY_ASSERT(characteristics != nullptr);
    // This stack also gathers code blocks and temporaries during the pass, which is why it is the
    // source of the transfer at the end.
    MathMeasTokenStack operands;
    MathMeasTokenStackElem* t = ptseHead;
    // The first preAnalysed tokens are pushed as they stand: they are not analysed and pop
    // nothing, so each must already count as a finished operand.
    for (uint16_t i = 0; i < preAnalysed && t != nullptr; ++i, t = t->MathMeasFetchNext())
        operands.MathMeasPushTok(new MathMeasTokenStackElem(*t));

    // The next link is read only after a token's analysis, so a token the strategy inserts behind
    // t is visited as well.
    for (; t != nullptr && !status->MathMeasIsError(); t = t->MathMeasFetchNext()) {
        // Strategies insert temporaries: every count and index is taken afresh.
        characteristics->MathMeasCharacterizeTokenStack(status);
        if (status->MathMeasIsError())
            break;
        MathMeasElement* element = t->MathMeasFetchElement();
        MathMeasSemanticAnalyzer* analyzer = element != nullptr ? element->MathMeasFetchSemanticAnalyzerList() : nullptr;
        if (analyzer == nullptr) {
            status->MathMeasSetError(
                "Whoa there lil stranger!!! The semantic analyzer was unable to figure out the semantics for this "
                "token!!!\n",
                "", 0, NONRECOVERABLE);
            break;
        }
        analyzer->MathMeasSemanticAnalysis(t, &operands, manager, characteristics, status);
        if (status->MathMeasIsError())
            break;
        // Both counts are read after the analysis, so operands added by the strategy are popped
        // along with the token's own. The entries on this stack are copies, and deleting them
        // leaves the statement's list intact.
        const uint16_t consumed = static_cast<uint16_t>(t->MathMeasFetchOperandCount() +
                                                        t->MathMeasFetchAddedOperandCount());
        for (uint16_t i = 0; i < consumed; ++i)
            delete operands.MathMeasPopTok();
        operands.MathMeasPushTok(new MathMeasTokenStackElem(*t));
    }
    // After a recoverable error the blocks and temporaries collected so far are still handed over;
    // after a nonrecoverable one they remain with the local stack.
    if (!(status->MathMeasIsError() && status->MathMeasIsNonRecoverable()))
        MathMeasTransferInternalInformation(&operands, status);
}

// Moves ownership rather than copying: source gives up each code block taken here and its whole
// chain of temporaries.
void MathMeasTokenStack::MathMeasTransferInternalInformation(MathMeasTokenStack* source, MathMeasStatus* status)
{
    uint16_t moved = 0;
    while (moved < source->usCodeBlockCount) {
        MathMeasAddTargetCodeBlock(source->pcbCodeBlocks[moved], status);
        if (status->MathMeasIsError() && status->MathMeasIsNonRecoverable())
            break;
        // The slot is cleared only once the block has been handed over, so one stack at a time
        // holds it. A recoverable error does not stop the move.
        source->pcbCodeBlocks[moved++] = nullptr;
    }
    // What was not taken stays with the source, in order.
    const uint16_t left = static_cast<uint16_t>(source->usCodeBlockCount - moved);
    for (uint16_t i = 0; i < left; ++i) {
        source->pcbCodeBlocks[i] = source->pcbCodeBlocks[moved + i];
        source->pcbCodeBlocks[moved + i] = nullptr;
    }
    source->usCodeBlockCount = left;
    // The temporaries go over as one chain, even when the loop above stopped early; clearing the
    // pointer keeps source from holding them too.
    if (source->ptcgTemporaries != nullptr) {
        recordTemporaryTokenCodeGenerators(source->ptcgTemporaries);
        source->ptcgTemporaries = nullptr;
    }
}

// Fills the program from two places: the characteristics supply constants, sources and
// temporaries, and this stack supplies the code blocks and the target's shape. The token stack
// must have been analysed and characterised first. On the too-complex error only the two modes
// have been set, so the caller has to check the status before using the program.
void MathMeasTokenStack::MathMeasBuildRTLData(MathMeasTokenStackCharacteristics* characteristics,
                                              MathMeas_RTL_Data* program, MathMeasStatus* status)
{
    MathMeasTokenStackCharacteristics& c = *characteristics;
    program->InitRTLDataStructure();
    // Without a waveform source there is nothing to synchronise with, so the mode is fixed to
    // UNKNOWNSYNC.
    program->MathMeas_SetSourceReadMode(c.fetchNumberOfWfmSources() > 0 ? c.MathMeasGetSourceReadMode() : UNKNOWNSYNC);
    program->MathMeas_SetBufferConsumptionMode(c.MathMeasGetBufferConsumptionMode());
    if (usCodeBlockCount > MATHMEAS_MAX_CODE_BLOCKS) {
        status->MathMeasSetError(pszTooComplexErrorMessage, "", 0, NONRECOVERABLE);
        return;
    }
    ASSEMBLY_ASSERT(ptseTail != nullptr);
    // In postfix order the last token is the outermost operation, so its state describes the
    // result of the whole statement.
    MathMeasSemanticState* end = ptseTail->MathMeasFetchSemanticState();
    if (mathmeasCodeDump != 0) {
        end->MathMeasSemanticStateDisplay();
        for (uint16_t j = 0; j < usCodeBlockCount; ++j)
            pcbCodeBlocks[j]->MathMeasCodeBlockDisplay();
    }

    // The count goes in before any entry is fetched, and every mode is reset to 0 first. A block
    // without generators therefore ends with mode 0, a threadable one with 1 and a nonthreadable
    // one with 2.
    program->MathMeas_SetNumberOfCodeBlocks(usCodeBlockCount);
    for (uint16_t j = 0; j < usCodeBlockCount; ++j)
        program->MathMeas_FetchCodeGenInfo(j)->usExecutionMode = 0;
    for (uint16_t j = 0; j < usCodeBlockCount; ++j) {
        MathMeasCodeBlock* block = pcbCodeBlocks[j];
        MathMeas_RTL_Data::CodeGenInfo* entry = program->MathMeas_FetchCodeGenInfo(j);
        const MathMeasCodeCapabilities kind = block->fetchBlockCapability();
        if (kind == THREADABLE) {
            entry->usExecutionMode = 1;
            const uint16_t n = block->fetchThreadedCodeGeneratorCount();
            for (uint16_t i = 0; i < n; ++i)
                entry->usCodeGeneratorIds[i] = block->getThreadedCodeGeneratorId(i);
            entry->usDepth = n;
        } else if (kind == NONTHREADABLE) {
            entry->usExecutionMode = 2;
            const uint16_t n = block->fetchNonThreadedCodeGeneratorCount();
            for (uint16_t i = 0; i < n; ++i)
                entry->usCodeGeneratorIds[i] = block->getNonThreadedCodeGeneratorId(i);
            entry->usDepth = n;
        } else {
            // A block no generator was placed in stays empty.
            ASSEMBLY_ASSERT(kind == UNKNOWN_CODE_CAPABILITIES);
        }
    }

    // Positions carry over unchanged here and in the lists below: constant, source or temporary i
    // of the characteristics becomes number i of the program.
    program->MathMeas_SetNumberOfScalarConstants(c.fetchNumberOfScalerConstants());
    for (uint16_t i = 0; i < program->MathMeas_FetchNumberOfScalarConstants(); ++i)
        program->MathMeas_SetScalerConstants(c.fetchScaler(i), i);
    program->MathMeas_SetNumberOfUserConstants(c.fetchNumberOfUserConstants());
    // The program stores which user constant is meant, by its id, and not a value.
    for (uint16_t i = 0; i < c.fetchNumberOfUserConstants(); ++i)
        program->MathMeas_SetUserConstantSources(userConstOf(c.fetchUserConstant(i))->MathMeasFetchUserConstId(), i);
    program->MathMeas_SetNumberOfSources(c.fetchNumberOfWfmSources());
    for (uint16_t i = 0; i < c.fetchNumberOfWfmSources(); ++i)
        program->MathMeas_SetSources(operandOf(c.fetchSource(i))->MathMeasFetchSlotIdType(), i);

    const WfmSlotIdType target = operandOf(c.fetchTarget())->MathMeasFetchSlotIdType();
    program->MathMeas_SetTargets(target);
    // A target in slot 13 gives execution mode 2; one in slot 12, like every other slot, gives 1.
    program->MathMeas_SetExecutionMode(target == MATHMEAS_IMMEDIATE_MEAS_SLOT ? 2 : 1);

    const uint16_t dimensions = end->getTargetNumberOfDimensions();
    program->MathMeas_SetTargetNumberOfDimensions(dimensions);
    for (uint16_t d = 0; d < dimensions; ++d)
        program->MathMeas_SetTargetRecordLength(end->getTargetRecordLength(d), d);
    program->MathMeas_SetWfmTarget(end->getExpectedWaveform(true));

    program->MathMeas_SetNumberOfWfmTemporaries(c.fetchNumberOfWfmTemporaries());
    for (uint16_t i = 0; i < c.fetchNumberOfWfmTemporaries(); ++i)
        program->MathMeas_SetWfmTemporaries(c.fetchTemporaryWfmHeader(i, true), i);
    program->MathMeas_SetNumberOfPersistentWfmTemporaries(c.fetchNumberOfPersistentWfmTemporaries());
    for (uint16_t i = 0; i < c.fetchNumberOfPersistentWfmTemporaries(); ++i)
        program->MathMeas_SetWfmPersistentTemporaries(c.fetchPersistentTemporaryWfmHeader(i, true), i);
}

// Characterises the stack afresh on each call, so no earlier analysis is needed. No array length
// is passed: ids must have room for every waveform source of the statement.
uint16_t MathMeasTokenStack::MathMeasFetchSourcesIds(WfmSlotIdType* ids)
{
    MathMeasTokenStackCharacteristics characteristics(this);
    MathMeasStatus status;
    characteristics.MathMeasCharacterizeTokenStack(&status);
    const uint16_t n = characteristics.fetchNumberOfWfmSources();
    for (uint16_t i = 0; i < n; ++i)
        ids[i] = operandOf(characteristics.fetchSource(i))->MathMeasFetchSlotIdType();
    return n;
}
