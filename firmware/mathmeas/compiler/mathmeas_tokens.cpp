/*
 * Builds tokens by running the text through the keyword library of their type, and links them into
 * doubly linked stacks that own them. Each token refers to a semantic state which its copies
 * share, and the last reference deletes it. A stack also owns its code blocks, its environment
 * manager and a chain of temporary code generators. Work stacks hand tokens on by push, pop or
 * append, all of which relink the same objects without copying. A stack can be prepared for
 * another analysis, which removes the tokens inserted by the previous one and resets the others.
 */
#include "mathmeas/compiler/mathmeas_tokens.h"

#include <cstdio>

#include "mathmeas/compiler/mathmeas_code_blocks.h"
#include "mathmeas/compiler/mathmeas_elements.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "platform/log/sys_log.h"

#define TOKEN_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_token_stack", expr)

MathMeasElement* popnelmMathMeasScalerLibRoot = nullptr;
MathMeasElement* popnelmMathMeasOperandLibRoot = nullptr;
MathMeasElement* popnelmMathMeasUserConstLibRoot = nullptr;
MathMeasElement* poprelmMathMeasOperatorLibRoot = nullptr;
MathMeasElement* poprelmMathMeasUnaryOperatorLibRoot = nullptr;
MathMeasElement* pfunelmMathMeasFunctionLibRoot = nullptr;
MathMeasElement* pfunelmMathMeasApplyFunctionLibRoot = nullptr;
MathMeasElement* pitelmMathMeasIteratorLibRoot = nullptr;

// ---- Tokens ----

MathMeasTokenStackElem::MathMeasTokenStackElem(MathMeasTokenType type, const char* text, uint16_t* pos,
                                               uint16_t operands, MathMeasStatus* status)
    : eType(type), pssSemanticState(nullptr), dValue(0.0), szValueText{}, usOperandCount(0), usAddedOperandCount(0),
      bInserted(false), bFinalResult(false), ptsePrevious(nullptr), ptseNext(nullptr)
{
    // The initializer list has to null pssSemanticState beforehand, because this call drops
    // whatever state the token holds before it creates a new one.
    MathMeasInitTokenStackElem(type, text, pos, operands, status);
}

MathMeasTokenStackElem::MathMeasTokenStackElem(double value, MathMeasStatus* status)
    : eType(MATHMEAS_SCALER_TOKEN), pssSemanticState(nullptr), dValue(0.0), szValueText{}, usOperandCount(0),
      usAddedOperandCount(0), bInserted(false), bFinalResult(false), ptsePrevious(nullptr), ptseNext(nullptr)
{
    char text[MATHMEAS_VALUE_TEXT_LENGTH];
    // The longest %g result, such as -1.23457e-308, takes 13 characters and fits the 20-byte
    // buffer.
    std::snprintf(text, sizeof text, "%g", value);
    uint16_t pos = 0;
    MathMeasInitTokenStackElem(MATHMEAS_SCALER_TOKEN, text, &pos, 0, status);
    // The text has six digits; the compiled constant (a sample interval) is the value itself.
    if (token.pelmElement != nullptr) {
        // For 1.0/3 the library reads 0.333333, and these lines put the full double back in both
        // places. The value text keeps its six digits, so use MathMeasFetchValue for arithmetic.
        dValue = value;
        token.dValue = value;
    }
}

MathMeasTokenStackElem::MathMeasTokenStackElem(const MathMeasTokenStackElem& from)
    : eType(from.eType), token(from.token), pssSemanticState(from.pssSemanticState), dValue(from.dValue),
      szValueText{}, usOperandCount(from.usOperandCount), usAddedOperandCount(from.usAddedOperandCount),
      bInserted(from.bInserted), bFinalResult(from.bFinalResult), ptsePrevious(nullptr), ptseNext(nullptr)
{
    std::snprintf(szValueText, sizeof szValueText, "%s", from.szValueText);
    // A number token's terminal points into its own szValueText. The copied pointer would still
    // lead into the source token and dangle once that is destroyed, so it is moved to this token's
    // buffer. Other terminals are left as copied.
    if (from.token.pcTerminal == from.szValueText)
        token.pcTerminal = szValueText;
    if (pssSemanticState != nullptr)
        pssSemanticState->addReference();
}

MathMeasTokenStackElem::~MathMeasTokenStackElem() noexcept(false) { dropSemanticState(); }

void MathMeasTokenStackElem::dropSemanticState()
{
    // The pointer is cleared before the state can be deleted, so the token never holds a dead
    // state. Copies keep the state alive until the last of them lets go.
    MathMeasSemanticState* state = pssSemanticState;
    pssSemanticState = nullptr;
    if (state != nullptr && state->dropReference() == 0)
        delete state;
}

// Sources, targets and temporaries all share the operand library, so the element found does not
// tell them apart; eType does. The apply begin and apply end types have no case here and end in
// the assertion, so no token can be built from them.
MathMeasElement* MathMeasTokenStackElem::MathMeasSelectLibrary(MathMeasTokenType type)
{
    switch (type) {
    case MATHMEAS_SCALER_TOKEN: return popnelmMathMeasScalerLibRoot;
    case MATHMEAS_USER_CONSTANT_TOKEN: return popnelmMathMeasUserConstLibRoot;
    case MATHMEAS_WFM_SOURCE_TOKEN:
    case MATHMEAS_TARGET_TOKEN:
    case MATHMEAS_WFM_TEMP_SOURCE_TOKEN:
    case MATHMEAS_WFM_TEMP_TARGET_TOKEN:
    case MATHMEAS_PERSISTENT_WFM_TEMP_TOKEN: return popnelmMathMeasOperandLibRoot;
    case MATHMEAS_OPERATOR_TOKEN:
    case MATHMEAS_ASSIGNMENT_TOKEN: return poprelmMathMeasOperatorLibRoot;
    case MATHMEAS_UNARY_OPERATOR_TOKEN: return poprelmMathMeasUnaryOperatorLibRoot;
    case MATHMEAS_FUNCTION_TOKEN: return pfunelmMathMeasFunctionLibRoot;
    case MATHMEAS_APPLY_FUNCTION_TOKEN: return pfunelmMathMeasApplyFunctionLibRoot;
    case MATHMEAS_STATEMENT_END_TOKEN: return pitelmMathMeasIteratorLibRoot;
    default: break;
    }
    SYS_syncLogMsg("Operand Library or TokenStack Construction Failure!\n");
    SYS_syncLogMsg("Failed to find a Library!\n");
    TOKEN_ASSERT(!"a token type with a library");
    return nullptr;
}

void MathMeasTokenStackElem::MathMeasInitTokenStackElem(MathMeasTokenType type, const char* text, uint16_t* pos,
                                                        uint16_t operands, MathMeasStatus* status)
{
    eType = type;
    ptsePrevious = nullptr;
    ptseNext = nullptr;
    token = MathMeasToken{};
    MathMeasElement* root = MathMeasSelectLibrary(type);
    // A library not built yet has no element that could match.
    if (root == nullptr || root->MathMeasSyntaxParser(text, pos, &token) == nullptr)
        status->MathMeasSetError("Failed to recognize a token", text, *pos, RECOVERABLE);
    usOperandCount = operands;
    usAddedOperandCount = 0;
    if (type == MATHMEAS_SCALER_TOKEN) {
        // The number is formatted again from the parsed value, so an input such as 1.50 has the
        // text 1.5. The terminal then points at storage that lives as long as the token, not at
        // the caller's text.
        dValue = token.dValue;
        std::snprintf(szValueText, sizeof szValueText, "%g", dValue);
        token.pcTerminal = szValueText;
    } else {
        dValue = 0.0;
        szValueText[0] = '\0';
        token.dValue = 0.0;
    }
    bInserted = false;
    bFinalResult = false;
    dropSemanticState();
    // Tokens that stand for a place to write are addressed by reference. The persistent temporary
    // is not among them and starts as NORMAL, like the sources.
    const bool written =
        type == MATHMEAS_TARGET_TOKEN || type == MATHMEAS_WFM_TEMP_TARGET_TOKEN || type == MATHMEAS_ASSIGNMENT_TOKEN;
    pssSemanticState = new MathMeasSemanticState(written ? REFERENCE : NORMAL, 0, UNKNOWN_CODE_CAPABILITIES, nullptr);
}

void MathMeasTokenStackElem::MathMeasReInitTokenStackElem()
{
    TOKEN_ASSERT(pssSemanticState != nullptr);
    pssSemanticState->MathMeasReInitSemanticState();
    // Only the added operands are forgotten. usOperandCount comes from parsing, which is not
    // repeated, so it has to survive.
    usAddedOperandCount = 0;
}

void MathMeasTokenStackElem::MathMeasInsertToken(MathMeasTokenStackElem* inserted)
{
    // The first token of a stack is refused because ptseHead is out of reach here and would go on
    // naming the old first token.
    TOKEN_ASSERT(ptsePrevious != nullptr);
    inserted->ptsePrevious = ptsePrevious;
    inserted->ptseNext = this;
    ptsePrevious->ptseNext = inserted;
    ptsePrevious = inserted;
    inserted->bInserted = true;
}

void MathMeasTokenStackElem::MathMeasInsertToken(MathMeasTokenStackElem* inserted, uint16_t steps)
{
    // Given A B C, calling this on C with steps 1 yields A X B C. Steps 0 inserts directly before
    // C, while steps 2 reaches A, which has no previous token, and stops at the assertion in the
    // other overload.
    MathMeasTokenStackElem* before = this;
    for (uint16_t i = 0; i < steps; ++i) {
        before = before->ptsePrevious;
        TOKEN_ASSERT(before != nullptr);
    }
    before->MathMeasInsertToken(inserted);
}

void MathMeasTokenStackElem::MathMeasRemoveToken()
{
    // Only the neighbours are relinked. A stack whose head or tail is this token must move those
    // pointers itself beforehand, as MathMeasTokenStackReInit does. The token is not destroyed.
    if (ptsePrevious != nullptr)
        ptsePrevious->ptseNext = ptseNext;
    if (ptseNext != nullptr)
        ptseNext->ptsePrevious = ptsePrevious;
    ptsePrevious = nullptr;
    ptseNext = nullptr;
}

void MathMeasTokenStackElem::MathMeasAddTokenCodeGenerator(MathMeasTokenCodeGenerator* generator,
                                                           MathMeasStatus* status)
{
    TOKEN_ASSERT(pssSemanticState != nullptr);
    MathMeasCodeBlock* block = pssSemanticState->MathMeasFetchCodeBlock();
    TOKEN_ASSERT(block != nullptr);
    const uint16_t relative = pssSemanticState->fetchRelativeCodeGenerator();
    const MathMeasAddressType address = pssSemanticState->fetchAddressType();

    block->addThreadedCodeGenerator(generator, status, relative, address, UNKNOWN_CODE_CAPABILITIES);
    // Success is read from the status, so the caller must pass one with no error pending. A
    // recoverable refusal by the threaded list is cleared so that the second list gets its turn; a
    // non-recoverable one ends the attempt with the error left in place.
    const bool threaded = !status->MathMeasIsError();
    if (!threaded && !status->MathMeasIsRecoverableAndClearError())
        return;
    block->addNonThreadedCodeGenerator(generator, status, relative, address, UNKNOWN_CODE_CAPABILITIES);
    const bool nonThreaded = !status->MathMeasIsError();
    if (!nonThreaded && !status->MathMeasIsRecoverableAndClearError())
        return;
    // One acceptance is enough. If the threaded list refuses recoverably and the other accepts,
    // the status ends without an error; only two refusals make the failure final.
    if (!threaded && !nonThreaded)
        status->MathMeasSetError(pszCodeGenerationErrorMessage, "", 0, NONRECOVERABLE);
}

// ---- Token stacks ----

MathMeasTokenStack::MathMeasTokenStack(MathMeas_Environment_Manager* manager)
    : ptseHead(nullptr), ptseTail(nullptr), usCodeBlockCount(0), pcbCodeBlocks{}, pemEnvironmentManager(manager),
      ptcgTemporaries(nullptr)
{
}

// The stack takes the token over and will delete it unless it is popped or moved out first. The
// old links are cut without telling the former neighbours.
MathMeasTokenStack::MathMeasTokenStack(MathMeasTokenStackElem* token) : MathMeasTokenStack()
{
    token->ptsePrevious = nullptr;
    token->ptseNext = nullptr;
    ptseHead = token;
    ptseTail = token;
}

MathMeasTokenStack::~MathMeasTokenStack() noexcept(false)
{
    MathMeasTokenStackInit(true);
    // Later temporaries must not record themselves with a stack that is gone.
    if (MathMeasTokenCodeGenerator::fetchOwner() == this)
        MathMeasTokenCodeGenerator::setOwner(nullptr);
}

void MathMeasTokenStack::destroyTemporaries()
{
    while (ptcgTemporaries != nullptr) {
        // The successor is read first because the link lives in the object being deleted.
        MathMeasTokenCodeGenerator* next = ptcgTemporaries->fetchNextTokenCodeGenerator();
        delete ptcgTemporaries;
        ptcgTemporaries = next;
    }
}

void MathMeasTokenStack::destroyCodeBlocks()
{
    for (uint16_t i = 0; i < usCodeBlockCount; ++i) {
        delete pcbCodeBlocks[i];
        pcbCodeBlocks[i] = nullptr;
    }
    usCodeBlockCount = 0;
}

void MathMeasTokenStack::MathMeasTokenStackInit(bool deep)
{
    if (deep) {
        while (ptseHead != nullptr) {
            MathMeasTokenStackElem* next = ptseHead->ptseNext;
            delete ptseHead;
            ptseHead = next;
        }
        delete pemEnvironmentManager;
        pemEnvironmentManager = nullptr;
        destroyCodeBlocks();
    } else {
        // Tokens may be forgotten, since another stack can own them by now, but code blocks still
        // listed here would be lost without an owner. The environment manager stays with the stack
        // in this mode.
        TOKEN_ASSERT(usCodeBlockCount == 0);
    }
    ptseHead = nullptr;
    ptseTail = nullptr;
    destroyTemporaries();
}

void MathMeasTokenStack::MathMeasTokenStackReInit()
{
    MathMeasTokenStackElem* token = ptseHead;
    while (token != nullptr) {
        // Taken before the token is unlinked or deleted, as both would lose the way on.
        MathMeasTokenStackElem* next = token->ptseNext;
        if (token->bInserted) {
            // Head and tail are moved while the token's links are still intact, because
            // MathMeasRemoveToken nulls them.
            if (token == ptseHead)
                ptseHead = next;
            if (token == ptseTail)
                ptseTail = token->ptsePrevious;
            token->MathMeasRemoveToken();
            delete token;
        } else {
            token->MathMeasReInitTokenStackElem();
        }
        token = next;
    }
    // The manager itself is kept for the next analysis, unlike in a deep MathMeasTokenStackInit.
    if (pemEnvironmentManager != nullptr)
        pemEnvironmentManager->resetToBaseEnvironment();
    destroyCodeBlocks();
    destroyTemporaries();
}

void MathMeasTokenStack::MathMeasReplaceToken(MathMeasTokenStackElem* old, MathMeasTokenStackElem* replacement)
{
    // The replacement takes over both links and, where needed, the head or tail role. The old
    // token comes out unlinked but alive, and from here on the stack no longer deletes it.
    replacement->ptsePrevious = old->ptsePrevious;
    replacement->ptseNext = old->ptseNext;
    if (old->ptsePrevious != nullptr)
        old->ptsePrevious->ptseNext = replacement;
    if (old->ptseNext != nullptr)
        old->ptseNext->ptsePrevious = replacement;
    if (ptseHead == old)
        ptseHead = replacement;
    if (ptseTail == old)
        ptseTail = replacement;
    old->ptsePrevious = nullptr;
    old->ptseNext = nullptr;
}

void MathMeasTokenStack::recordTemporaryTokenCodeGenerators(MathMeasTokenCodeGenerator* generator)
{
    // For a caller that has moved the chain elsewhere; deleting here would destroy generators that
    // now belong to another list.
    if (generator == nullptr) {
        ptcgTemporaries = nullptr;
        return;
    }
    MathMeasTokenCodeGenerator* last = nullptr;
    for (MathMeasTokenCodeGenerator* g = ptcgTemporaries; g != nullptr; g = g->fetchNextTokenCodeGenerator()) {
        // Listing a generator twice would close the chain into a loop or delete it twice. The walk
        // also finds the last element, to which the new one is attached.
        if (g == generator)
            return;
        last = g;
    }
    if (last != nullptr)
        last->setNextTokenCodeGenerator(generator);
    else
        ptcgTemporaries = generator;
}

uint16_t MathMeasTokenStack::MathMeasTokenStackDepth() const
{
    uint16_t depth = 0;
    for (MathMeasTokenStackElem* t = ptseHead; t != nullptr; t = t->ptseNext)
        ++depth;
    return depth;
}

MathMeasTokenStackElem* MathMeasTokenStack::MathMeasFetchTok(uint16_t n) const
{
    MathMeasTokenStackElem* token = ptseTail;
    // Walks back from the tail, so 0 is the top: for A B C, n = 2 gives A and n = 3 runs off the
    // head to null.
    for (; token != nullptr && n > 0; --n)
        token = token->ptsePrevious;
    return token;
}

MathMeasTokenStackElem* MathMeasTokenStack::MathMeasPopTok()
{
    if (ptseTail == nullptr)
        return nullptr;
    TOKEN_ASSERT(ptseHead != nullptr);
    MathMeasTokenStackElem* token = ptseTail;
    ptseTail = token->ptsePrevious;
    if (ptseTail != nullptr)
        ptseTail->ptseNext = nullptr;
    else
        ptseHead = nullptr;
    // The popped token leaves with no links and belongs to the caller, who must push it somewhere
    // or delete it.
    token->ptsePrevious = nullptr;
    token->ptseNext = nullptr;
    return token;
}

void MathMeasTokenStack::MathMeasPushTok(MathMeasTokenStackElem* token)
{
    // Overwrites the token's links without looking at them, so it must not still be part of
    // another stack. This stack owns it afterwards.
    token->ptsePrevious = ptseTail;
    token->ptseNext = nullptr;
    if (ptseTail != nullptr)
        ptseTail->ptseNext = token;
    else
        ptseHead = token;
    ptseTail = token;
}

void MathMeasTokenStack::append(MathMeasTokenStack& source)
{
    // Appending a stack to itself would link its tail to its own head and make every walk endless.
    if (&source == this)
        return;
    if (source.ptseHead != nullptr) {
        if (ptseTail != nullptr) {
            ptseTail->ptseNext = source.ptseHead;
            source.ptseHead->ptsePrevious = ptseTail;
        } else {
            ptseHead = source.ptseHead;
        }
        ptseTail = source.ptseTail;
    }
    // The array has 20 slots, one more than MathMeasAddTargetCodeBlock will fill. A merge of 12
    // and 8 blocks passes, 12 and 9 stops here.
    TOKEN_ASSERT(usCodeBlockCount + source.usCodeBlockCount <= MATHMEAS_MAX_TARGET_CODE_BLOCKS + 1);
    for (uint16_t i = 0; i < source.usCodeBlockCount; ++i) {
        pcbCodeBlocks[usCodeBlockCount++] = source.pcbCodeBlocks[i];
        source.pcbCodeBlocks[i] = nullptr;
    }
    // Must be zero before the shallow initialisation, which asserts it. That call then makes
    // source forget the tokens now linked here and destroys its temporary generators; its
    // environment manager stays with it.
    source.usCodeBlockCount = 0;
    source.MathMeasTokenStackInit(false);
}

MathMeasTokenStack& MathMeasTokenStack::operator=(MathMeasTokenStack& source)
{
    // Assignment appends too: tokens and code blocks already in this stack stay, ahead of the ones
    // moved in.
    append(source);
    return *this;
}

MathMeasTokenStack& MathMeasTokenStack::operator+=(MathMeasTokenStack& source)
{
    append(source);
    return *this;
}

MathMeasTokenStack& MathMeasTokenStack::operator+(MathMeasTokenStack& source)
{
    // Unlike a usual plus, this changes the left operand and empties the right one, and the result
    // is the left stack itself.
    append(source);
    return *this;
}

void MathMeasTokenStack::MathMeasAddTargetCodeBlock(MathMeasCodeBlock* block, MathMeasStatus* status)
{
    // A refused block is not stored, so this stack will not delete it.
    if (usCodeBlockCount >= MATHMEAS_MAX_TARGET_CODE_BLOCKS) {
        status->MathMeasSetError(pszTooComplexErrorMessage, "", 0, NONRECOVERABLE);
        return;
    }
    pcbCodeBlocks[usCodeBlockCount++] = block;
}

MathMeasCodeBlock* MathMeasTokenStack::MathMeasFetchCodeBlock(uint16_t i) const
{
    return i < usCodeBlockCount ? pcbCodeBlocks[i] : nullptr;
}
