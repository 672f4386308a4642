// Tokens recognised through their libraries, numbers and their texts, copies
// sharing the semantic state, insertion and removal, and the token stack:
// fetching, popping, replacing, moving stacks together, re-initialising after
// an analysis, target code blocks and the temporary code generators it owns.
#include "mathmeas/compiler/mathmeas_tokens.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas_test_vocabulary.h"
#include "run_in_task.h"

namespace tokens_test {

using vocab::WithVocabulary;

class Tokens : public WithVocabulary {};

// The constructor gets the whole statement and a position in it, not a word already cut out. From
// 7 it skips the blanks at 7 and 8, matches ch1 at 9 to 11 without regard to case, and leaves the
// position at 12, on the plus sign, where the next token is read.
TEST_F(Tokens, AnOperandCarriesTheLibrarysTerminalAndThePositionMovesPastIt)
{
    MathMeasStatus status;
    const char* text = "MATH1 =  ch1+ch2";
    uint16_t pos = 7;
    MathMeasTokenStackElem token(MATHMEAS_WFM_SOURCE_TOKEN, text, &pos, 0, &status);
    EXPECT_FALSE(status.MathMeasIsError());
    EXPECT_EQ(pos, 12) << "past the blanks and ch1";
    EXPECT_EQ(token.MathMeasFetchElement(), vocab::vocabulary().ch1);
    EXPECT_STREQ(token.MathMeasFetchTokenText(), "CH1");
    // Compares addresses, where the check above compares characters: the token points at the
    // element's own terminal instead of holding a copy, so this text lives as long as the library
    // element.
    EXPECT_EQ(token.MathMeasFetchTokenText(), vocab::vocabulary().ch1->mathmeasFetchTerminal())
        << "the library's text, not the typed one";
    EXPECT_EQ(token.MathMeasFetchValue(), 0.0);
    EXPECT_STREQ(token.MathMeasFetchValueText(), "");
    EXPECT_FALSE(token.MathMeasIsInserted());
    EXPECT_FALSE(token.MathMeasIsFinalResult());
}

// The address type depends on the token type and not on the text: MATH_TEMP3 appears twice and is
// NORMAL as a source but REFERENCE as a target. Target, temporary target and assignment tokens get
// REFERENCE, the other rows NORMAL. The operand count passed in, 2, has to come back unchanged for
// every type.
TEST_F(Tokens, WrittenTypesAreAddressedByReference)
{
    struct Case {
        MathMeasTokenType type;
        const char* text;
        MathMeasAddressType address;
    };
    const Case cases[] = {
        {MATHMEAS_SCALER_TOKEN, "2", NORMAL},
        {MATHMEAS_USER_CONSTANT_TOKEN, "VAR2", NORMAL},
        {MATHMEAS_WFM_SOURCE_TOKEN, "CH2", NORMAL},
        {MATHMEAS_TARGET_TOKEN, "MATH1", REFERENCE},
        {MATHMEAS_WFM_TEMP_SOURCE_TOKEN, "MATH_TEMP3", NORMAL},
        {MATHMEAS_WFM_TEMP_TARGET_TOKEN, "MATH_TEMP3", REFERENCE},
        {MATHMEAS_PERSISTENT_WFM_TEMP_TOKEN, "MATH_PERS_WFM_TEMP1", NORMAL},
        {MATHMEAS_OPERATOR_TOKEN, "+", NORMAL},
        {MATHMEAS_ASSIGNMENT_TOKEN, ".=", REFERENCE},
        {MATHMEAS_STATEMENT_END_TOKEN, "", NORMAL},
    };
    for (const Case& c : cases) {
        MathMeasStatus status;
        uint16_t pos = 0;
        MathMeasTokenStackElem token(c.type, c.text, &pos, 2, &status);
        ASSERT_FALSE(status.MathMeasIsError()) << c.text;
        MathMeasSemanticState* state = token.MathMeasFetchSemanticState();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->fetchAddressType(), c.address) << c.text;
        EXPECT_EQ(state->fetchCodeCapabilities(), UNKNOWN_CODE_CAPABILITIES);
        EXPECT_EQ(state->fetchRelativeCodeGenerator(), 0);
        EXPECT_EQ(state->getExpectedWaveform(false), nullptr);
        EXPECT_NE(state->MathMeasFetchCodeBlock(), nullptr);
        EXPECT_EQ(token.MathMeasFetchOperandCount(), 2);
        EXPECT_EQ(std::string(token.MathMeasFetchTokenText()), c.text);
    }
}

TEST_F(Tokens, NumbersCarryTheirPrintedValueAsText)
{
    MathMeasStatus status;
    uint16_t pos = 2;
    MathMeasTokenStackElem parsed(MATHMEAS_SCALER_TOKEN, "2* 1e-3", &pos, 0, &status);
    EXPECT_FALSE(status.MathMeasIsError());
    EXPECT_EQ(pos, 7);
    EXPECT_DOUBLE_EQ(parsed.MathMeasFetchValue(), 0.001);
    EXPECT_STREQ(parsed.MathMeasFetchTokenText(), "0.001");
    EXPECT_STREQ(parsed.MathMeasFetchValueText(), "0.001");

    // No text and no position are given, yet the element still comes from the scaler library, so
    // that library must be set up even for a computed number. The text is printed from the value,
    // 2.5e7 becoming 2.5e+07.
    MathMeasTokenStackElem fromValue(2.5e7, &status);
    EXPECT_FALSE(status.MathMeasIsError());
    EXPECT_EQ(fromValue.MathMeasFetchTokenType(), MATHMEAS_SCALER_TOKEN);
    EXPECT_EQ(fromValue.MathMeasFetchValue(), 2.5e7);
    EXPECT_STREQ(fromValue.MathMeasFetchTokenText(), "2.5e+07");
    EXPECT_EQ(fromValue.MathMeasFetchElement(), vocab::vocabulary().scaler);
}

TEST_F(Tokens, UnrecognisedTextLeavesAWholeTokenAndARecoverableError)
{
    // A statement longer than a recorded text: the position still counts in it.
    const std::string text = "MATH1=" + std::string(250, ' ') + "CH9";
    MathMeasStatus status;
    uint16_t pos = 6;
    // The text is 6 + 250 + 3 = 259 characters long, with CH9 at index 256. The status records
    // only the first 254 characters, so the error position lies beyond the recorded string, and
    // code that indexes the one with the other has to check the length first.
    MathMeasTokenStackElem token(MATHMEAS_WFM_SOURCE_TOKEN, text.c_str(), &pos, 0, &status);
    ASSERT_TRUE(status.MathMeasIsError());
    EXPECT_FALSE(status.MathMeasIsNonRecoverable());
    EXPECT_STREQ(status.MathMeasFetchErrorMessage(0), "Failed to recognize a token");
    EXPECT_EQ(std::string(status.MathMeasFetchSourceString(0)), text.substr(0, 254));
    EXPECT_EQ(status.MathMeasFetchErrorPosition(0), 256) << "after the blanks the elements skipped";
    EXPECT_EQ(token.MathMeasFetchElement(), nullptr);
    EXPECT_NE(token.MathMeasFetchSemanticState(), nullptr) << "still fully made";

    // A library that is not built yet recognises nothing either.
    MathMeasElement* saved = pfunelmMathMeasFunctionLibRoot;
    // The library root is a global: it is emptied for this one construction and put back before
    // the expectation, otherwise later tests would find no functions.
    pfunelmMathMeasFunctionLibRoot = nullptr;
    MathMeasStatus none;
    pos = 0;
    MathMeasTokenStackElem function(MATHMEAS_FUNCTION_TOKEN, "AVG(CH1)", &pos, 1, &none);
    pfunelmMathMeasFunctionLibRoot = saved;
    EXPECT_STREQ(none.MathMeasFetchErrorMessage(0), "Failed to recognize a token");
}

// Copying raises the reference count of the one semantic state from 1 to 2, and deleting the
// original brings it back to 1. The header was set through that shared state before the copy was
// made, so finding it afterwards shows that the state was not destroyed with the original.
TEST_F(Tokens, ACopySharesTheSemanticStateAndOutlivesTheOriginal)
{
    MathMeasStatus status;
    auto* original = new MathMeasTokenStackElem(3.5, &status);
    MathMeasSemanticState* state = original->MathMeasFetchSemanticState();
    state->setExpectedWaveform(new WfmFacade());
    original->MathMeasSetAddedOperandCount(1);
    MathMeasTokenStackElem copy(*original);
    EXPECT_EQ(copy.MathMeasFetchSemanticState(), state);
    EXPECT_EQ(state->fetchReferenceCount(), 2);
    EXPECT_EQ(copy.MathMeasFetchAddedOperandCount(), 1);
    EXPECT_EQ(copy.MathMeasFetchPrevious(), nullptr);
    // The addresses have to differ: the printed text of a number belongs to its token, and with a
    // shared buffer the delete below would leave the copy pointing at freed memory.
    EXPECT_NE(copy.MathMeasFetchTokenText(), original->MathMeasFetchTokenText()) << "its own value text";
    delete original;
    EXPECT_EQ(state->fetchReferenceCount(), 1);
    EXPECT_STREQ(copy.MathMeasFetchTokenText(), "3.5");
    EXPECT_NE(copy.MathMeasFetchSemanticState()->getExpectedWaveform(false), nullptr);
}

// The text keeps six significant digits, so reading it back would give 3.33333e-10 and not 1/3e9.
// The value is therefore stored beside the text, and code that needs the precision must take the
// value. The comparisons are exact, with no tolerance, to catch a value that went through the
// text.
TEST_F(Tokens, ANumberMadeFromAValueKeepsTheValueBehindItsText)
{
    const double interval = 1.0 / 3e9;   // a sample interval the text rounds
    MathMeasStatus status;
    MathMeasTokenStackElem number(interval, &status);
    ASSERT_FALSE(status.MathMeasIsError());
    EXPECT_EQ(number.MathMeasFetchTokenType(), MATHMEAS_SCALER_TOKEN);
    EXPECT_STREQ(number.MathMeasFetchTokenText(), "3.33333e-10");
    EXPECT_EQ(number.MathMeasFetchValue(), interval);
    EXPECT_EQ(number.MathMeasFetchToken().dValue, interval);
    EXPECT_EQ(MathMeasTokenStackElem(number).MathMeasFetchValue(), interval) << "a copy";
}

// Indexes count from the top: after CH1 CH2 + the plus is 0, CH1 at the head is 2, and 3 runs past
// the head and gives null. An empty stack answers null to both fetching and popping.
TEST_F(Tokens, FetchCountsFromTheTopAndPopTakesTheTail)
{
    MathMeasTokenStack stack;
    EXPECT_EQ(stack.MathMeasFetchTok(0), nullptr);
    EXPECT_EQ(stack.MathMeasPopTok(), nullptr);
    build(stack, {"CH1", "CH2", "+"});
    EXPECT_EQ(stack.MathMeasTokenStackDepth(), 3);
    EXPECT_STREQ(stack.MathMeasFetchTok(0)->MathMeasFetchTokenText(), "+");
    EXPECT_EQ(stack.MathMeasFetchTok(2), stack.MathMeasFetchHead());
    EXPECT_EQ(stack.MathMeasFetchTok(3), nullptr);

    // Popping hands the token over: it is unlinked and the stack no longer destroys it, so the
    // test deletes each one.
    MathMeasTokenStackElem* top = stack.MathMeasPopTok();
    EXPECT_STREQ(top->MathMeasFetchTokenText(), "+");
    EXPECT_EQ(top->MathMeasFetchPrevious(), nullptr);
    EXPECT_EQ(stack.MathMeasFetchTail()->MathMeasFetchNext(), nullptr);
    delete top;
    delete stack.MathMeasPopTok();
    delete stack.MathMeasPopTok();
    EXPECT_EQ(stack.MathMeasFetchHead(), nullptr);
    EXPECT_EQ(stack.MathMeasFetchTail(), nullptr);
}

// Each replacement carries as its text the index it takes, so the stack must end as 2 1 0 from
// head to tail. The order covers a token with two neighbours first, then the tail and the head,
// whose neighbour is by then a replacement itself.
TEST_F(Tokens, ReplacingTakesOverTheNeighboursAndTheEndRoles)
{
    MathMeasTokenStack stack;
    build(stack, {"CH1", "CH2", "+"});
    for (uint16_t n : {1, 0, 2}) {   // middle, tail, head
        MathMeasTokenStackElem* old = stack.MathMeasFetchTok(n);
        MathMeasTokenStackElem* replacement = tok(MATHMEAS_SCALER_TOKEN, std::to_string(n).c_str());
        stack.MathMeasReplaceToken(old, replacement);
        EXPECT_EQ(stack.MathMeasFetchTok(n), replacement);
        EXPECT_EQ(old->MathMeasFetchPrevious(), nullptr);
        EXPECT_EQ(old->MathMeasFetchNext(), nullptr);
        delete old;
    }
    EXPECT_EQ(texts(stack), "2 1 0");
    EXPECT_STREQ(stack.MathMeasFetchHead()->MathMeasFetchTokenText(), "2");
    EXPECT_STREQ(stack.MathMeasFetchTail()->MathMeasFetchTokenText(), "0");
    EXPECT_EQ(stack.MathMeasFetchTail()->MathMeasFetchPrevious()->MathMeasFetchPrevious(), stack.MathMeasFetchHead());
}

// All three operators change their left stack, even the plus, and drain the right one. Tokens and
// code blocks change owner, those of the left stack staying first. The source must end up empty,
// because both stacks are destroyed after each pass and anything listed twice would be destroyed
// twice.
TEST_F(Tokens, AppendingMovesTokensAndCodeBlocksAndEmptiesTheSource)
{
    struct Case {
        std::vector<std::string> into, from;
        uint16_t intoBlocks, fromBlocks;
        const char* result;
    };
    const Case cases[] = {
        {{"CH1", "CH2"}, {}, 1, 0, "CH1 CH2"},
        {{}, {"CH1", "CH2"}, 0, 2, "CH1 CH2"},
        {{"CH1"}, {"CH2", "+"}, 1, 1, "CH1 CH2 +"},
    };
    // Form 0 is +=, form 1 is + and form 2 is =. For = only the second row qualifies, as the
    // others start with tokens on the left, so the body runs seven times.
    for (int form = 0; form < 3; ++form) {
        for (const Case& c : cases) {
            if (form == 2 && !c.into.empty())
                continue;   // assignment is into an empty stack only
            MathMeasTokenStack into, from;
            build(into, c.into);
            build(from, c.from);
            MathMeasStatus status;
            // Holds the blocks in the order they must end up in: the left stack's from 0, the
            // right stack's from intoBlocks on.
            MathMeasCodeBlock* blocks[4] = {};
            for (uint16_t i = 0; i < c.intoBlocks; ++i)
                into.MathMeasAddTargetCodeBlock(blocks[i] = new MathMeasCodeBlock, &status);
            for (uint16_t i = 0; i < c.fromBlocks; ++i)
                from.MathMeasAddTargetCodeBlock(blocks[c.intoBlocks + i] = new MathMeasCodeBlock, &status);
            MathMeasTokenStack* result = form == 0 ? &(into += from) : form == 1 ? &(into + from) : &(into = from);
            EXPECT_EQ(result, &into);
            EXPECT_EQ(texts(into), c.result);
            EXPECT_EQ(into.MathMeasTokenStackDepth(), c.into.size() + c.from.size());
            EXPECT_EQ(into.MathMeasFetchTail()->MathMeasFetchNext(), nullptr);
            ASSERT_EQ(into.MathMeasFetchCodeBlockCount(), c.intoBlocks + c.fromBlocks);
            for (uint16_t i = 0; i < into.MathMeasFetchCodeBlockCount(); ++i)
                EXPECT_EQ(into.MathMeasFetchCodeBlock(i), blocks[i]) << "in order";
            EXPECT_EQ(from.MathMeasFetchHead(), nullptr);
            EXPECT_EQ(from.MathMeasFetchTail(), nullptr);
            EXPECT_EQ(from.MathMeasFetchCodeBlockCount(), 0);
        }
    }
    // A chain of additions collects everything in its first stack.
    MathMeasTokenStack a, b, c;
    build(a, {"CH1"});
    build(b, {"CH2"});
    build(c, {"+"});
    // Evaluated from the left: a + b answers a itself, so c is appended to a as well and the
    // result needs no variable.
    a + b + c;
    EXPECT_EQ(texts(a), "CH1 CH2 +");
    EXPECT_EQ(b.MathMeasTokenStackDepth() + c.MathMeasTokenStackDepth(), 0);
}

TEST_F(Tokens, InsertedTokensGoBeforeTheirTokenAndReInitialisationRemovesExactlyThem)
{
    auto* stack = new MathMeasTokenStack(new MathMeas_Environment_Manager);
    build(*stack, {"CH1", "CH2", "+", "MATH1", "=", ";"});
    MathMeasTokenStackElem* plus = stack->MathMeasFetchTok(3);
    plus->MathMeasInsertToken(tok(MATHMEAS_WFM_TEMP_SOURCE_TOKEN, "MATH_TEMP0"));
    // The count 2 walks back from the plus, over MATH_TEMP0 to CH2, and the token goes before CH2.
    // Without a count it goes directly before the plus. In the expected text the inserted tokens
    // show a slash and a number, the tokens built from the list do not.
    plus->MathMeasInsertToken(tok(MATHMEAS_WFM_TEMP_TARGET_TOKEN, "MATH_TEMP1"), 2);
    EXPECT_EQ(texts(*stack), "CH1 MATH_TEMP1/5 CH2 MATH_TEMP0/4 + MATH1 = ;");
    EXPECT_EQ(stack->MathMeasFetchHead()->MathMeasFetchNext()->MathMeasFetchPrevious(), stack->MathMeasFetchHead());

    // What an analysis leaves: states with headers and blocks, added operand
    // counts, target code blocks, temporary code generators.
    plus->MathMeasSetAddedOperandCount(1);
    // Read again through this same pointer after the re-initialisation, so the state has to be
    // emptied in place and must not be replaced by a new one.
    MathMeasSemanticState* plusState = plus->MathMeasFetchSemanticState();
    plusState->setExpectedWaveform(new WfmFacade());
    MathMeasStatus status;
    plusState->MathMeasFetchCodeBlock()->addThreadedCodeGenerator(vocab::vocabulary().threadedCode, &status, 0,
                                                                  NORMAL, THREADABLE);
    stack->MathMeasAddTargetCodeBlock(new MathMeasCodeBlock, &status);
    new MathMeasTokenCodeGenerator(true, stack);
    ASSERT_NE(stack->MathMeasFetchTemporaryCodeGenerators(), nullptr);

    // Unlike MathMeasTokenStackInit(false), this accepts attached target code blocks and clears
    // them. Afterwards the stack is as it was before the analysis: the six original tokens, their
    // states and the environment manager stay, so the same statement can be analysed again.
    stack->MathMeasTokenStackReInit();
    EXPECT_EQ(texts(*stack), "CH1 CH2 + MATH1 = ;");
    EXPECT_EQ(plus->MathMeasFetchAddedOperandCount(), 0);
    EXPECT_EQ(plusState->getExpectedWaveform(false), nullptr);
    ASSERT_NE(plusState->MathMeasFetchCodeBlock(), nullptr);
    EXPECT_EQ(plusState->MathMeasFetchCodeBlock()->fetchThreadedCodeGeneratorCount(), 0) << "a new, empty block";
    EXPECT_EQ(plusState->MathMeasFetchCodeBlock()->fetchBlockCapability(), UNKNOWN_CODE_CAPABILITIES);
    EXPECT_EQ(stack->MathMeasFetchCodeBlockCount(), 0);
    EXPECT_EQ(stack->MathMeasFetchTemporaryCodeGenerators(), nullptr);
    EXPECT_NE(stack->MathMeasFetchEnvironmentManager(), nullptr);
    // The current owner is reached through a static function and outlives the stack. If it were
    // not cleared here, the next generator made with a null stack would be recorded in a destroyed
    // one.
    delete stack;
    EXPECT_EQ(MathMeasTokenCodeGenerator::fetchOwner(), nullptr) << "a destroyed stack owns nothing more";

    // Removing unlinks a token from both neighbours.
    MathMeasTokenStack again;
    build(again, {"CH1", "CH2", "+"});
    MathMeasTokenStackElem* middle = again.MathMeasFetchTok(1);
    middle->MathMeasRemoveToken();
    EXPECT_EQ(texts(again), "CH1 +");
    delete middle;
}

TEST_F(Tokens, NineteenTargetCodeBlocksAreTakenAndTheTwentiethIsTooComplex)
{
    MathMeasTokenStack stack;
    MathMeasStatus status;
    for (int i = 0; i < 19; ++i)
        stack.MathMeasAddTargetCodeBlock(new MathMeasCodeBlock, &status);
    EXPECT_FALSE(status.MathMeasIsError());
    EXPECT_EQ(stack.MathMeasFetchCodeBlockCount(), 19);
    // A local object, because a refused block stays with the caller, while the stack destroys the
    // blocks it has taken.
    MathMeasCodeBlock twentieth;
    stack.MathMeasAddTargetCodeBlock(&twentieth, &status);
    EXPECT_EQ(stack.MathMeasFetchCodeBlockCount(), 19) << "not taken";
    EXPECT_TRUE(status.MathMeasIsNonRecoverable());
    EXPECT_STREQ(status.MathMeasFetchErrorMessage(0), "Expression is too complex, cannot generate code");
    EXPECT_STREQ(status.MathMeasFetchSourceString(0), "");
    EXPECT_EQ(status.MathMeasFetchErrorPosition(0), 0);
}

// The generators are linked through themselves. Passing a stack to the constructor records the
// generator there and makes that stack the current owner; passing null uses the current owner.
// With false as first argument the generator enters no list, and the stack never destroys it.
TEST_F(Tokens, TheStackOwnsTheTemporaryCodeGeneratorsRecordedWithIt)
{
    MathMeasTokenStack stack;
    auto* first = new MathMeasTokenCodeGenerator(true, &stack);
    EXPECT_EQ(MathMeasTokenCodeGenerator::fetchOwner(), &stack);
    auto* second = new MathMeasTokenCodeGenerator(true, nullptr);   // the current owner records it
    auto* kept = new MathMeasTokenCodeGenerator(false, nullptr);     // not deletable: never recorded
    EXPECT_EQ(stack.MathMeasFetchTemporaryCodeGenerators(), first);
    EXPECT_EQ(first->fetchNextTokenCodeGenerator(), second);
    EXPECT_EQ(second->fetchNextTokenCodeGenerator(), nullptr);
    // Recording a generator that is already listed has to change nothing: appended again, second
    // would be linked to itself and a walk along the list would not end.
    stack.recordTemporaryTokenCodeGenerators(second);
    EXPECT_EQ(second->fetchNextTokenCodeGenerator(), nullptr) << "listed once";

    // A chain recorded from another stack comes whole.
    MathMeasTokenStack other;
    auto* third = new MathMeasTokenCodeGenerator(true, &other);
    auto* fourth = new MathMeasTokenCodeGenerator(true, nullptr);
    EXPECT_EQ(third->fetchNextTokenCodeGenerator(), fourth);
    // Has to come before the chain is recorded with the first stack, otherwise both stacks would
    // list third and fourth and both would destroy them.
    other.recordTemporaryTokenCodeGenerators(nullptr);   // forgets without destroying
    EXPECT_EQ(other.MathMeasFetchTemporaryCodeGenerators(), nullptr);
    stack.recordTemporaryTokenCodeGenerators(third);
    EXPECT_EQ(second->fetchNextTokenCodeGenerator(), third);
    EXPECT_EQ(third->fetchNextTokenCodeGenerator(), fourth);

    stack.MathMeasTokenStackInit(false);   // destroys all four (the leak checker sees any left)
    EXPECT_EQ(stack.MathMeasFetchTemporaryCodeGenerators(), nullptr);
    // No stack destroys this generator, so a static pointer keeps it reachable until the program
    // ends and the leak checker does not report it.
    static MathMeasTokenCodeGenerator* keptForever = kept;
    (void)keptForever;
}

// Each fault runs in a task of its own, and runInTaskState answers 1 when that task was stopped.
// The log has to name the place, and the depth must still be 2, which shows that the fault was
// found before the stack was changed. The spare token was then never linked, so the test deletes
// it.
TEST_F(Tokens, InternalFaultsStopTheTask)
{
    struct Case {
        const char* name;
        const char* logged;
        std::function<void(MathMeasTokenStack&, MathMeasTokenStackElem*)> fault;
    };
    // Insertion needs a token in front of the place it goes to. In a stack of CH1 CH2 the head has
    // none, and two steps back from the tail already lead past the head.
    const Case cases[] = {
        {"a token type without a library", "Failed to find a Library!",
         [](MathMeasTokenStack&, MathMeasTokenStackElem*) {
             MathMeasStatus status;
             uint16_t pos = 0;
             // Differs from text that no library recognises: that leaves a recoverable error in
             // the status, while a type that has no library stops the task.
             MathMeasTokenStackElem token(MATHMEAS_APPLY_END_TOKEN, ")", &pos, 0, &status);
         }},
        {"inserting before the head", "file mathmeas/mathmeas_token_stack",
         [](MathMeasTokenStack& s, MathMeasTokenStackElem* t) { s.MathMeasFetchHead()->MathMeasInsertToken(t); }},
        {"stepping past the head", "file mathmeas/mathmeas_token_stack",
         [](MathMeasTokenStack& s, MathMeasTokenStackElem* t) { s.MathMeasFetchTail()->MathMeasInsertToken(t, 2); }},
        {"a shallow re-initialisation with code blocks attached", "file mathmeas/mathmeas_token_stack",
         [](MathMeasTokenStack& s, MathMeasTokenStackElem*) {
             MathMeasStatus status;
             s.MathMeasAddTargetCodeBlock(new MathMeasCodeBlock, &status);
             s.MathMeasTokenStackInit(false);
         }},
    };
    for (const Case& c : cases) {
        // Made by the test, so nothing is lost with the task.
        MathMeasTokenStack stack;
        build(stack, {"CH1", "CH2"});
        MathMeasTokenStackElem* spare = tok(MATHMEAS_SCALER_TOKEN, "1");
        fwtest::LogCapture log;
        EXPECT_EQ(1, fwtest::runInTaskState([&] { c.fault(stack, spare); })) << c.name;
        EXPECT_GE(log.count(c.logged), 1) << c.name;
        EXPECT_EQ(stack.MathMeasTokenStackDepth(), 2) << c.name;
        delete spare;
    }
}

}  // namespace tokens_test
