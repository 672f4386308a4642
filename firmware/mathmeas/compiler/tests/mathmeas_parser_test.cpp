// The statement parser and the compiler's entry points over the real keyword
// libraries and the instrument's own definition: the postfix order of the
// tokens, the refusals with their messages, positions and recoverability, the
// program and its published header, re-analysis of a kept token stack, the
// depth of the recursion in the compiling task's stack, and a bounded fuzz of
// generated and mutated statements.
#include "mathmeas/compiler/mathmeas_parser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "definition_store_fixture.h"
#include "mathmeas/compiler/mathmeas_code_generators.h"
#include "mathmeas/compiler/mathmeas_db_headers.h"
#include "mathmeas/compiler/mathmeas_elements.h"
#include "mathmeas/compiler/mathmeas_libraries.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "run_in_task.h"

namespace parser_test {

// The environment's SetUp runs once before the first test, so the keyword libraries exist before
// anything is parsed. It is registered while statics are initialised, ahead of the test run, and
// the framework takes ownership of the object, which is why nothing here deletes it.
class BuiltLibraries : public ::testing::Environment {
public:
    void SetUp() override { MathMeasCreateTheMathandMeasurementLibraries(); }
};
::testing::Environment* const built = ::testing::AddGlobalTestEnvironment(new BuiltLibraries);

// "tmgr"'s own stack size, the task that compiles definitions.
constexpr size_t kTmgrStackBytes = 120000;

// The tokens head to tail as "text/type", a function's operand count after
// "#", the final result marked with "!".
std::vector<std::string> tokensOf(const MathMeasTokenStack& stack)
{
    // A function AVG of type 10 with two operands that ends the expression reads "AVG/10#2!". A
    // division reads "//7", because its own text is the slash in front of the separator. A token
    // without text shows as "?", since appending a null pointer to a string is undefined.
    std::vector<std::string> out;
    for (MathMeasTokenStackElem* t = stack.MathMeasFetchHead(); t != nullptr; t = t->MathMeasFetchNext()) {
        std::string word = t->MathMeasFetchTokenText() != nullptr ? t->MathMeasFetchTokenText() : "?";
        word += "/" + std::to_string(t->MathMeasFetchTokenType());
        if (t->MathMeasFetchTokenType() == MATHMEAS_FUNCTION_TOKEN)
            word += "#" + std::to_string(t->MathMeasFetchOperandCount());
        if (t->MathMeasIsFinalResult())
            word += "!";
        out.push_back(word);
    }
    return out;
}

std::string joined(const std::vector<std::string>& words)
{
    std::string out;
    // The blank goes in front of every word but the first, so the result has none at either end
    // and can be compared directly with the expected strings.
    for (const std::string& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// Every record starts on its own line and its message stands in quotes. The quotes matter to the
// refusal test, which searches this text for a complete message and must not match part of a
// longer one.
std::string errorsOf(const MathMeasStatus& status)
{
    std::string out;
    for (uint16_t i = 0; i < status.MathMeasFetchErrorCount(); ++i)
        out += std::string("\n  \"") + status.MathMeasFetchErrorMessage(i) + "\" at " +
               std::to_string(status.MathMeasFetchErrorPosition(i));
    return out;
}

class Parser : public deftest::DefinitionStoreTest {
protected:
    void SetUp() override { openDefinition(); }
    void TearDown() override
    {
        dbDirty = dirty.get();
        closeDefinition();
    }

    // fn in a task of "tmgr"'s name and stack, inside a settings transaction as
    // the definitions compile; false when the task did not end (an assertion
    // suspended it, or it hung).
    bool inTmgr(const std::function<void()>& fn, int timeoutMs = 60000)
    {
        // Starting at -1 makes a run that never reaches the hook count as not ended, because only
        // a state of 0 is returned as true.
        int state = -1;
        // The statement runs from the beforeCommit hook, so the transaction is still open while fn
        // works. An ASSERT inside fn leaves only fn: the task then ends normally and this method
        // still returns true, with the failure recorded by the framework.
        beforeCommit = [&] { state = fwtest::runInTaskState(fn, timeoutMs, kTmgrStackBytes, "tmgr"); };
        EXPECT_NE(run(0, {}), -1);
        // The hook holds references to this call's locals, so it has to be removed before they go
        // out of scope, or a later run would call into a dead frame.
        beforeCommit = nullptr;
        return state == 0;
    }

    // The tokens of a statement ("" and the errors when it does not parse).
    std::string tokenize(const char* text, std::string* errors = nullptr)
    {
        // The result is built inside the task while the token stack still exists, and only strings
        // leave it. A refused statement gives "", which matches none of the expected token lists,
        // and errors then tells the reason. For a statement that parses, errors is set to "".
        std::string out;
        EXPECT_TRUE(inTmgr([&] {
            MathMeasStatus status;
            std::unique_ptr<MathMeasTokenStack> stack(MathMeas_Expression_Tokenizer(text, &status));
            if (stack != nullptr) {
                EXPECT_FALSE(status.MathMeasIsError()) << text << errorsOf(status);
                out = joined(tokensOf(*stack));
            }
            if (errors != nullptr)
                *errors = errorsOf(status);
        })) << text;
        return out;
    }
};

// ---- Postfix order and the accepted forms

TEST_F(Parser, TokensComeInPostfixOrderByPrecedenceEqualOnesFromTheLeft)
{
    // In "CH1+CH2*2" the product is emitted before the sum, so "+" is the last token of the
    // expression and carries "!". The target, the assignment and a closing token of type 14
    // follow. That last token has an empty text, hence the bare "/14". Operands of a function come
    // in reverse: DELAY(ch1,ch2) gives CH2, then CH1, then DELAY with a count of 2.
    const struct {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"MATH1=CH1+CH2*2", "CH1/2 CH2/2 2/0 */7 +/7! MATH1/3 =/8 /14"},
        {"MATH1=(CH1+CH2)*2", "CH1/2 CH2/2 +/7 2/0 */7! MATH1/3 =/8 /14"},
        {"MATH1=CH1-CH2-CH3", "CH1/2 CH2/2 -/7 CH3/2 -/7! MATH1/3 =/8 /14"},
        {"MATH1=CH1-CH2*CH3", "CH1/2 CH2/2 CH3/2 */7 -/7! MATH1/3 =/8 /14"},
        {"MATH1=CH1*CH2+CH3", "CH1/2 CH2/2 */7 CH3/2 +/7! MATH1/3 =/8 /14"},
        {"MATH1=CH1/CH2*CH3", "CH1/2 CH2/2 //7 CH3/2 */7! MATH1/3 =/8 /14"},
        {"MATH1=CH1+1<CH2>?CH3", "CH1/2 1/0 +/7 CH2/2 CH3/2 >?/7 </7! MATH1/3 =/8 /14"},
        {"meas1=DELAY(ch1,ch2)", "CH2/2 CH1/2 DELAY/10#2! MEAS1/3 =/8 /14"},
        // Regular parameters after ";": the later ones first, as the normalizable ones.
        {"MATH1=AVG(CH1;2,3)", "3/0 2/0 CH1/2 AVG/10#3! MATH1/3 =/8 /14"},
        {"MATH1=AVG(CH1+CH2;VAR1*2)", "VAR1/1 2/0 */7 CH1/2 CH2/2 +/7 AVG/10#2! MATH1/3 =/8 /14"},
        // Case and blanks do not matter; the tokens carry the libraries' names.
        {"math1 = ch1 * 2", "CH1/2 2/0 */7! MATH1/3 =/8 /14"},
        {"MATH1=CH1 ", "CH1/2! MATH1/3 =/8 /14"},
        {"\tMATH1\n=\r(\x01" "CH1 )", "CH1/2! MATH1/3 =/8 /14"},
        {"MATH1=-CH1", "CH1/2 -/9! MATH1/3 =/8 /14"},
        {"MATH1=-(-CH1)", "CH1/2 -/9 -/9! MATH1/3 =/8 /14"},
        // A sign in front of a number belongs to the number.
        {"MATH1=CH1*-2", "CH1/2 -2/0 */7! MATH1/3 =/8 /14"},
        {"MATH1=CH1<=CH2", "CH1/2 CH2/2 <=/7! MATH1/3 =/8 /14"},
        {"MATH1=CH1==CH2", "CH1/2 CH2/2 ==/7! MATH1/3 =/8 /14"},
        {"MATH1=SPECTRALMAG(CH1)", "CH1/2 SPECTRALMAG/10#1! MATH1/3 =/8 /14"},
        {"MATH1=spectralphase(math2)", "MATH2/2 SPECTRALPHASE/10#1! MATH1/3 =/8 /14"},
        {"MATH2=2.5e-3", "0.0025/0! MATH2/3 =/8 /14"},
        {"HISTO1*=CH1", "CH1/2! HISTO1/3 *=/8 /14"},
    };
    for (const auto& c : cases) {
        // The errors are collected only for the failure message, so that an unexpected refusal
        // shows its cause next to the empty token list.
        std::string errors;
        EXPECT_EQ(tokenize(c.text, &errors), c.tokens) << c.text << errors;
    }
}

// ---- Refusals

TEST_F(Parser, RefusalsRecordTheInnermostErrorFirstWithTheWholeStatement)
{
    const char* const tokenMissing = "Failed to recognize a token";
    const char* const terminalMissing = "Failed to find an expected token";
    const char* const noExpression = "Missing or invalid expression";
    // Positions are offsets from 0 into the statement. "MATH1=CH1+" has 10 characters, so its
    // error at 10 is at the end of the text. In "MATH1=CH12" the error at 9 is the "2" left over
    // after CH1, and in "MATH1 CH1" the blank at 5 is skipped and the error is at 6.
    const struct {
        const char* text;
        const char* first;
        uint16_t firstPos;
        const char* also;   // recorded somewhere after the first
        const char* last;
        bool nonRecoverable;
        // In these cases the code is 67 for a spectral function with a wrong argument and 0 for
        // the plain syntax errors. The spectral refusals lie just past the closing parenthesis: 6
        // + 11 + 1 + 4 + 1 = 23 for SPECTRALMAG(REF1).
        int32_t code;
    } cases[] = {
        {"MATH1=CH1+", tokenMissing, 10, "Expression Expected following Binary Operator", noExpression, true, 0},
        {"MATH1=CH12", "Unexpected data found at end of expression string", 9, nullptr,
         "Unexpected data found at end of expression string", true, 0},
        {"MATH1=CH1 CH2", "Unexpected data found at end of expression string", 10, nullptr,
         "Unexpected data found at end of expression string", true, 0},
        {"MATH1=--CH1", "Expected a Waveform, UserConst, Scaler, APPLY, Function or (Expression)", 7,
         "Expression Expected following Unary Operator", noExpression, true, 0},
        {"MATH1=SPECTRALMAG(REF1)", "SPECTRAL: single argument expected (Ch or Math)", 23, nullptr, noExpression,
         true, 67},
        {"MATH1=SPECTRALMAG(CH1+CH2)", "SPECTRAL: single argument expected (Ch or Math)", 26, nullptr, noExpression,
         true, 67},
        {"MATH1=SPECTRALPHASE(CH1,CH2)", "SPECTRAL: single argument expected (Ch or Math)", 28, nullptr,
         noExpression, true, 67},
        {"MATH1=APPLY(CH1)", "No Support for Apply function", 12,
         "At least one Apply operation must be declared in an APPLY, ", noExpression, true, 0},
        {"MATH1=APPLY CH1", terminalMissing, 12, "Missing Left Parenthesis following APPLY declaration",
         noExpression, true, 0},
        // Without a target nothing was committed: the record stays recoverable.
        {"=CH1", tokenMissing, 0, nullptr, "Invalid or Missing Target", false, 0},
        {"", tokenMissing, 0, nullptr, "Invalid or Missing Target", false, 0},
        {"MATH1 CH1", tokenMissing, 6, nullptr, "Missing assignment operator", true, 0},
        {"MATH1=", tokenMissing, 6, "Expression or Unary Operator Expected", noExpression, true, 0},
        {"MATH1=(CH1", terminalMissing, 10, "Missing Right Parenthesis", noExpression, true, 0},
        {"MATH1=()", tokenMissing, 7, "Expression Expected following (", noExpression, true, 0},
        {"MATH1=CH1+*CH2", tokenMissing, 10, "Expression Expected following Binary Operator", noExpression, true, 0},
        {"MATH1=AVG CH1", terminalMissing, 10, "Left Parenthesis Expected following Function Name", noExpression,
         true, 0},
        {"MATH1=AVG()", tokenMissing, 10, "Parameter Expression Expected", noExpression, true, 0},
        {"MATH1=AVG(CH1,)", tokenMissing, 14, "Invalid parameters encountered", noExpression, true, 0},
        {"MATH1=AVG(CH1;)", tokenMissing, 14, "Parameter or Expression expected", noExpression, true, 0},
        {"MATH1=AVG(CH1;2,)", tokenMissing, 16, "Parameter error encountered", noExpression, true, 0},
        {"MATH1=AVG(CH1", terminalMissing, 13, "Right Parenthesis Expected", noExpression, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(inTmgr([&] {
            MathMeasStatus status;
            EXPECT_EQ(MathMeas_Expression_Tokenizer(c.text, &status), nullptr);
            const uint16_t n = status.MathMeasFetchErrorCount();
            // The check for the last message reads entry n - 1, which would wrap to 65535 in 16
            // bits if nothing had been recorded, so an empty record has to stop here.
            ASSERT_GT(n, 0);
            const std::string all = errorsOf(status);
            EXPECT_STREQ(status.MathMeasFetchErrorMessage(0), c.first) << all;
            EXPECT_EQ(status.MathMeasFetchErrorPosition(0), c.firstPos) << all;
            EXPECT_STREQ(status.MathMeasFetchErrorMessage(static_cast<uint16_t>(n - 1)), c.last) << all;
            if (c.also != nullptr) {
                // The message in the middle may be at any index, so it is looked up in the joined
                // text with its quotes.
                EXPECT_NE(all.find(std::string("\"") + c.also + "\""), std::string::npos) << all;
            }
            EXPECT_EQ(status.MathMeasIsNonRecoverable(), c.nonRecoverable) << all;
            EXPECT_EQ(status.MathMeasFetchErrorCode(), c.code) << all;
            // The outer errors recorded while the parser backs out must carry the full statement
            // too, not the rest that was still to be read. A position equal to the length is
            // valid, as it means the end of the text.
            for (uint16_t i = 0; i < n; ++i) {
                EXPECT_STREQ(status.MathMeasFetchSourceString(i), c.text) << i;
                EXPECT_LE(status.MathMeasFetchErrorPosition(i), std::strlen(c.text)) << i;
            }
        }));
    }
}

TEST_F(Parser, ANullStatementGivesNothingAndRecordsNothing)
{
    // Both entry points answer a null text with a null pointer and an untouched status. A caller
    // therefore has to test the pointer, since the status alone does not show that there is no
    // result.
    ASSERT_TRUE(inTmgr([&] {
        MathMeasStatus status;
        EXPECT_EQ(MathMeas_Expression_Tokenizer(nullptr, &status), nullptr);
        EXPECT_FALSE(status.MathMeasIsError());
        EXPECT_EQ(MathMeas_Expression_Compiler(nullptr, &status, nullptr), nullptr);
        EXPECT_FALSE(status.MathMeasIsError());
    }));
}

TEST(ParserSupport, CaseBlindComparisonNeedsEqualLengths)
{
    // The result is only equal (0) or different (1) and gives no order: "CH1" against "CH" and
    // "CH" against "CH1" both give 1. "[" and "{" differ by the same single bit as an upper and a
    // lower case letter, so folding that bit for every character would wrongly make them equal.
    const struct {
        const char* a;
        const char* b;
        int result;
    } cases[] = {{"ch1", "CH1", 0}, {"Math4", "MATH4", 0}, {"", "", 0},   {"CH1", "CH", 1},
                 {"CH", "CH1", 1},  {"CH1", "CH2", 1},     {"[", "{", 1}, {"a_b", "A_B", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(mathmeas_strcasecmp(c.a, c.b), c.result) << c.a << " / " << c.b;
}

// ---- The compiler entry

TEST_F(Parser, AStatementCompilesToItsProgramAndPublishesTheTargetHeader)
{
    ASSERT_TRUE(inTmgr([&] {
        // The -1 in every entry shows which ones the compiler wrote: after compiling for MATH1,
        // entry 0 has to be positive and entry 1 still -1.
        int32_t recordLength[4] = {-1, -1, -1, -1};
        WfmSlotIdType sourceSlot[4] = {99, 99, 99, 99};
        MathMeasDBptrs outputs{};
        outputs.kind = 2;
        outputs.recordLength = recordLength;
        outputs.sourceSlot = sourceSlot;
        MathMeasStatus status;
        // The caller owns the returned program. In it CH1 and CH2 appear as sources 1 and 2, the
        // literal 2 as the one scalar constant, and MATH1 as target 5.
        std::unique_ptr<MathMeas_RTL_Data> program(MathMeas_Expression_Compiler("MATH1=CH1+CH2*2", &status, &outputs));
        ASSERT_NE(program, nullptr) << errorsOf(status);
        EXPECT_FALSE(status.MathMeasIsError());
        ASSERT_EQ(program->MathMeas_FetchNumberOfSources(), 2);
        EXPECT_EQ(program->MathMeas_FetchSources(0), 1u);
        EXPECT_EQ(program->MathMeas_FetchSources(1), 2u);
        ASSERT_EQ(program->MathMeas_FetchNumberOfScalarConstants(), 1);
        EXPECT_EQ(program->MathMeas_FetchScalerConstants(0), 2.0);
        EXPECT_EQ(program->MathMeas_FetchTarget(), 5u);
        ASSERT_GE(program->MathMeas_FetchNumberOfCodeBlocks(), 1);
        // Every identifier names a generator; the operators' belong to their keywords.
        std::vector<std::string> elements;
        // The identifiers are followed block by block in stored order, so the position of a name
        // in elements is the order of its generator in the program. A generator without a parent
        // element or terminal adds "-" and keeps its place.
        for (uint16_t b = 0; b < program->MathMeas_FetchNumberOfCodeBlocks(); ++b) {
            MathMeas_RTL_Data::CodeGenInfo* info = program->MathMeas_FetchCodeGenInfo(b);
            EXPECT_NE(info->usExecutionMode, 0) << b;
            ASSERT_GT(info->usDepth, 0) << b;
            for (uint16_t i = 0; i < info->usDepth; ++i) {
                MathMeasCodeGenerator* g =
                    MathMeasCodeGenerator::MathMeasFindCodeGeneratorWithId(static_cast<int16_t>(info->usCodeGeneratorIds[i]));
                ASSERT_NE(g, nullptr);
                MathMeasElement* e = g->MathMeasFetchParentElement();
                elements.push_back(e != nullptr && e->mathmeasFetchTerminal() != nullptr ? e->mathmeasFetchTerminal()
                                                                                         : "-");
            }
        }
        // (Operands share their generators, which name the last operand made.)
        const std::string names = " " + joined(elements) + " ";
        // The product must come before the sum and the sum before the store. A missing sum needs
        // no check of its own: npos is the largest size_t, so the comparison of plus with store
        // would fail.
        const size_t times = names.find(" * "), plus = names.find(" + "), store = names.find(" = ");
        EXPECT_NE(times, std::string::npos) << names;
        EXPECT_NE(store, std::string::npos) << names;
        EXPECT_LT(times, plus) << "the product is computed before the sum: " << names;
        EXPECT_LT(plus, store) << names;
        // The published record length is the compiled target's.
        ASSERT_NE(program->MathMeas_FetchWfmTarget(), nullptr);
        // The length is compared with the one the program itself holds and not with a fixed
        // number, so the test does not depend on the record length set in the definition.
        EXPECT_EQ(recordLength[0], static_cast<int32_t>(program->MathMeas_FetchTargetRecordLength(0)));
        EXPECT_GT(recordLength[0], 0);
        EXPECT_EQ(recordLength[1], -1) << "only MATH1's entry";
    }));
}

TEST_F(Parser, AFailedTokenizeLeavesNoStackAndAFailedAnalysisKeepsIt)
{
    ASSERT_TRUE(inTmgr([&] {
        MathMeasStatus refused;
        EXPECT_EQ(MathMeas_Expression_Compiler("MATH1=CH1+", &refused, nullptr), nullptr);
        EXPECT_STREQ(refused.MathMeasFetchErrorMessage(0), "Failed to recognize a token");

        // A measurement stored into a math waveform parses but does not analyse.
        const char* text = "MATH1=RISE(CH1)*=CH2";
        MathMeasStatus status;
        std::unique_ptr<MathMeasTokenStack> stack(MathMeas_Expression_Tokenizer(text, &status));
        ASSERT_NE(stack, nullptr) << errorsOf(status);
        // The tokens are copied before the analysis, because the analysis works on this same stack
        // and can change its contents.
        const std::vector<std::string> parsed = tokensOf(*stack);
        MathMeasDBptrs outputs{};
        // The analysis takes the stack as a plain pointer and does not release it on failure: the
        // caller still owns it and may pass it in again.
        EXPECT_EQ(MathMeas_Expression_Analyzier(stack.get(), &outputs, &status), nullptr);
        EXPECT_TRUE(status.MathMeasIsError());
        // The stack is still whole: a second analysis starts from the parsed statement.
        MathMeasStatus again;
        EXPECT_EQ(MathMeas_Expression_Analyzier(stack.get(), &outputs, &again), nullptr);
        EXPECT_STREQ(again.MathMeasFetchErrorMessage(0), status.MathMeasFetchErrorMessage(0));
        // The reset has to bring the stack back to exactly what the tokenizer produced, even after
        // two analyses that stopped partway.
        stack->MathMeasTokenStackReInit();
        EXPECT_EQ(tokensOf(*stack), parsed);
    }));
}

TEST_F(Parser, AKeptStackAnalysedAgainStartsFromTheParsedStatement)
{
    for (const char* text : {"MATH1=AVG(CH1)", "MATH1=CH1+CH2*2", "meas1=DELAY(ch1,ch2)"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(inTmgr([&] {
            MathMeasStatus status;
            std::unique_ptr<MathMeasTokenStack> stack(MathMeas_Expression_Tokenizer(text, &status));
            ASSERT_NE(stack, nullptr) << errorsOf(status);
            MathMeasDBptrs outputs{};
            std::unique_ptr<MathMeas_RTL_Data> first(MathMeas_Expression_Analyzier(stack.get(), &outputs, &status));
            ASSERT_NE(first, nullptr) << errorsOf(status);
            // The owner is static and so shared by all token stacks. After an analysis it has to
            // name the stack just analysed.
            EXPECT_EQ(MathMeasTokenCodeGenerator::fetchOwner(), stack.get());
            // This is the state after an analysis, which can hold temporaries in addition to the
            // parsed tokens. The second analysis is compared with it and not with the freshly
            // parsed list.
            const std::vector<std::string> analysed = tokensOf(*stack);
            const uint16_t blocks = stack->MathMeasFetchCodeBlockCount();

            // There is no reset in between, so the analysis itself has to drop what the first one
            // left. If it did not, temporaries and code blocks would add up and the counts below
            // would differ. The first program stays alive for the comparison.
            std::unique_ptr<MathMeas_RTL_Data> second(MathMeas_Expression_Analyzier(stack.get(), &outputs, &status));
            ASSERT_NE(second, nullptr) << errorsOf(status);
            // Neither the first analysis' temporaries nor its blocks are still there.
            EXPECT_EQ(tokensOf(*stack), analysed);
            EXPECT_EQ(stack->MathMeasFetchCodeBlockCount(), blocks);
            ASSERT_EQ(second->MathMeas_FetchNumberOfCodeBlocks(), first->MathMeas_FetchNumberOfCodeBlocks());
            // Equal counts are not enough: the mode, the depth and each generator identifier must
            // agree. The depths are asserted equal before the inner loop, which indexes both lists
            // with the depth of the first.
            for (uint16_t b = 0; b < first->MathMeas_FetchNumberOfCodeBlocks(); ++b) {
                MathMeas_RTL_Data::CodeGenInfo* a = first->MathMeas_FetchCodeGenInfo(b);
                MathMeas_RTL_Data::CodeGenInfo* c = second->MathMeas_FetchCodeGenInfo(b);
                EXPECT_EQ(a->usExecutionMode, c->usExecutionMode) << b;
                ASSERT_EQ(a->usDepth, c->usDepth) << b;
                for (uint16_t i = 0; i < a->usDepth; ++i)
                    EXPECT_EQ(a->usCodeGeneratorIds[i], c->usCodeGeneratorIds[i]) << b << "/" << i;
            }
            EXPECT_EQ(second->MathMeas_FetchNumberOfSources(), first->MathMeas_FetchNumberOfSources());
            EXPECT_EQ(second->MathMeas_FetchNumberOfPersistentWfmTemporaries(),
                      first->MathMeas_FetchNumberOfPersistentWfmTemporaries());
            EXPECT_EQ(second->MathMeas_FetchTarget(), first->MathMeas_FetchTarget());
        }));
    }
}

// ---- Depth of the recursion

std::string padded(std::string text, size_t length)
{
    // The resize also cuts a text that is longer than length, so callers pass one that is at most
    // that long.
    text.resize(length, ' ');
    return text;
}

TEST_F(Parser, TheLongestStatementsFitTheCompilingTasksStack)
{
    std::string nested = "MATH1=";
    // From 274 characters, 6 go to "MATH1=" and 3 to "CH1", which leaves 265 and so 132 pairs of
    // parentheses. The statement is 273 long and gets one blank.
    const int levels = (274 - 6 - 3) / 2;
    nested += std::string(levels, '(') + "CH1" + std::string(levels, ')');
    std::string alternating = "MATH1=1";
    // From 7 characters the text grows by 2 up to 273, which makes 133 additions in a row without
    // any parentheses.
    while (alternating.size() + 2 <= 274)
        alternating += "+1";
    std::string mixed = "MATH1=";
    // Each step of 6 characters adds a sign, an open parenthesis and a product. It fits 44 times,
    // to 270 characters, and four blanks fill the rest.
    while (mixed.size() + 6 <= 274)
        mixed += "-(CH1*";
    const struct {
        std::string text;
        bool compiles;
    } cases[] = {
        {padded(nested, 274), true},
        // More operators than a code block holds: refused by the analysis.
        {padded(alternating, 274), false},
        // Every "(" waits for its ")": refused, but from the same depth.
        {padded(mixed, 274), false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.text.size(), 274u);
        SCOPED_TRACE(c.text);
        bool compiled = false;
        std::string errors;
        // The result and the errors are copied out because the status lives on the task's own
        // stack. That the task ends at all is the main check here: the recursion has to fit
        // kTmgrStackBytes for the refused texts as well.
        EXPECT_TRUE(inTmgr([&] {
            MathMeasStatus status;
            std::unique_ptr<MathMeas_RTL_Data> program(MathMeas_Expression_Compiler(c.text.c_str(), &status, nullptr));
            compiled = program != nullptr;
            errors = errorsOf(status);
        })) << "the task did not end";
        EXPECT_EQ(compiled, c.compiles) << errors;
    }
}

TEST_F(Parser, ANestingDeeperThanAnyAdmittedStatementIsRefusedAsTooComplex)
{
    // Both texts stay below the 16-bit limit on the length, 10009 characters here and 15009 for
    // the chain, so it is not their length that gets them refused.
    const std::string deep = "MATH1=" + std::string(5000, '(') + "CH1" + std::string(5000, ')');
    // The chain has no parentheses: a signed operand follows each of 3000 additions, which must
    // also be refused before the task's stack runs out.
    const std::string chain = [] {
        std::string s = "MATH1=CH1";
        for (int i = 0; i < 3000; ++i)
            s += "+-CH2";
        return s;
    }();
    for (const std::string& text : {deep, chain}) {
        std::string first;
        ASSERT_TRUE(inTmgr([&] {
            MathMeasStatus status;
            EXPECT_EQ(MathMeas_Expression_Compiler(text.c_str(), &status, nullptr), nullptr);
            ASSERT_TRUE(status.MathMeasIsError());
            first = status.MathMeasFetchErrorMessage(0);
            EXPECT_TRUE(status.MathMeasIsNonRecoverable());
        })) << "the task did not end";
        EXPECT_EQ(first, "Expression is too complex, cannot generate code");
    }
    // Positions are 16-bit: a longer text is refused before it is read.
    std::string huge = "MATH1=CH1" + std::string(70000, ' ');
    ASSERT_TRUE(inTmgr([&] {
        MathMeasStatus status;
        EXPECT_EQ(MathMeas_Expression_Tokenizer(huge.c_str(), &status), nullptr);
        EXPECT_STREQ(status.MathMeasFetchErrorMessage(0), "Expression is too complex, cannot generate code");
    }));
}

// ---- Fuzz

// Every keyword of the libraries, the number forms, the parser's terminals.
std::vector<std::string> vocabulary()
{
    // The words are read from the live library lists, so the libraries have to be built before
    // this is called. Elements without a terminal are skipped, because a string cannot be made
    // from a null pointer.
    std::vector<std::string> words;
    for (MathMeasElement* root : {popnelmMathMeasOperandLibRoot, popnelmMathMeasUserConstLibRoot,
                                  poprelmMathMeasOperatorLibRoot, poprelmMathMeasUnaryOperatorLibRoot,
                                  pfunelmMathMeasFunctionLibRoot, pfunelmMathMeasApplyFunctionLibRoot})
        for (MathMeasElement* e = root; e != nullptr; e = e->mathmeasFetchNext())
            if (e->mathmeasFetchTerminal() != nullptr)
                words.push_back(e->mathmeasFetchTerminal());
    // Complete and broken number forms are mixed on purpose, such as "1e" without its exponent, as
    // are single parentheses and separators that upset the nesting.
    for (const char* w : {"2", "-2", "+3", "1.5", ".5", "5.", "1e3", "2.5E-3", "-0", "1e", "(", ")", ",", ";",
                          "APPLY", "APPLY(", " "})
        words.push_back(w);
    return words;
}

// One random engine drives every choice, so a seed repeats a run of statements. This holds for the
// same build only: the distributions, and the order in which the parts of a "+" chain are
// evaluated, depend on the compiler and its library.
class Generator {
public:
    explicit Generator(uint32_t seed) : rng_(seed), words_(vocabulary()) {}

    std::string statement()
    {
        static const char* const targets[] = {"MATH1", "MATH2", "MATH3", "MATH4", "MEAS1", "meas2", "MEAS8",
                                              "HISTO1", "MEAS0", "SnapSlot", "CH1", "REF1"};
        // "=" is listed three times among six entries, so half of the statements use the plain
        // assignment.
        static const char* const assignments[] = {"=", "=", "=", ".=", "*=", "/="};
        std::string s = pick(targets) + pick(assignments) + expression(0);
        return mutate(s);
    }

private:
    template <size_t N>
    std::string pick(const char* const (&list)[N])
    {
        return list[std::uniform_int_distribution<size_t>(0, N - 1)(rng_)];
    }
    // The draw is from 0 to 99, so exactly percent of the 100 values are below the limit:
    // chance(15) is true for 0 to 14.
    bool chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(rng_) < percent; }
    const std::string& word() { return words_[std::uniform_int_distribution<size_t>(0, words_.size() - 1)(rng_)]; }

    std::string operand()
    {
        static const char* const operands[] = {"CH1", "CH2", "CH3", "CH4", "MATH1", "MATH2", "REF1",
                                               "MEAS1", "VAR1", "2", "-1.5", "1e3", "ch1", "math3"};
        // In 15 of 100 cases any word of the vocabulary takes the operand's place, including an
        // operator, a function name without arguments or a lone parenthesis.
        return chance(15) ? word() : pick(operands);
    }

    std::string expression(int depth)
    {
        std::string s;
        // Beyond depth 4 only the plain operand is left, which limits the nesting of parentheses
        // and functions. The binary tail below can still recurse at any depth, but with 35 in 100
        // each time it dies out quickly.
        const int kind = std::uniform_int_distribution<int>(0, depth > 4 ? 1 : 5)(rng_);
        static const char* const unary[] = {"-", "+"};
        static const char* const binary[] = {"+", "-", "*", "/", "<", "<=", ">", ">=", "==", "!=", ">?", "<?"};
        static const char* const functions[] = {"AVG", "MIN", "MAX", "SPECTRALMAG", "SPECTRALPHASE", "SIN",
                                                "EXP", "INTG", "DIFF", "RISE", "DELAY", "FREQUENCY", "INV", "FILTER"};
        switch (kind) {
        case 0:
        case 1: s = operand(); break;
        case 2: s = "(" + expression(depth + 1) + ")"; break;
        case 3: s = pick(unary) + operand(); break;
        case 4: {
            s = pick(functions) + "(" + expression(depth + 1);
            // Each further parameter has a chance of one in five, so most calls have a single one.
            // The count is not matched to the function, which gives both valid calls and calls
            // with too many or too few arguments.
            while (chance(20))
                s += "," + expression(depth + 1);
            if (chance(15))
                s += ";" + expression(depth + 1);
            s += ")";
            break;
        }
        default: s = chance(5) ? "APPLY(" + expression(depth + 1) + ")" : operand(); break;
        }
        if (chance(35))
            s += (chance(20) ? " " : "") + pick(binary) + expression(depth + 1);
        return s;
    }

    std::string mutate(std::string s)
    {
        // The rounds run from 0 to 3, so about a quarter of the statements go through as
        // generated.
        const int rounds = std::uniform_int_distribution<int>(0, 3)(rng_);
        for (int r = 0; r < rounds; ++r) {
            // An earlier cut at position 0 can leave the text empty. The size minus one would then
            // wrap to a huge range, so 0 is used, which is a valid place for the resize, the
            // substr and the inserts.
            const size_t at = s.empty() ? 0 : std::uniform_int_distribution<size_t>(0, s.size() - 1)(rng_);
            switch (std::uniform_int_distribution<int>(0, 7)(rng_)) {
            case 0: s.resize(at); break;                                              // cut
            case 1: s += s.substr(at); break;                                         // repeated
            // One of the eight bits is inverted, which can produce a byte 0: a blank, 0x20, with
            // bit 5 flipped becomes 0.
            case 2: if (!s.empty()) s[at] = static_cast<char>(s[at] ^ (1 << (rng_() % 8))); break;  // flipped
            case 3: s.insert(at, " "); break;                                         // blank
            case 4: s.insert(at, 1, static_cast<char>(1 + rng_() % 31)); break;       // control
            case 5: s.insert(at, 1, static_cast<char>(0x80 + rng_() % 0x80)); break;  // 8-bit
            case 6: s.insert(at, word()); break;
            default:                                                                  // long
                // The limit is drawn again on every pass, between 260 and 299, so the text ends up
                // at least 260 long and the loop stops at 299 at the latest.
                while (s.size() < 260 + rng_() % 40)
                    s += chance(50) ? "+" + operand() : "*(" + operand() + ")";
                break;
            }
        }
        // A byte 0 would end the text early: take it as the end.
        const size_t nul = s.find('\0');
        // The compiler reads a C string and would stop there anyway. Shortening the text keeps its
        // size equal to what was compiled, which the check of error positions relies on.
        if (nul != std::string::npos)
            s.resize(nul);
        return s;
    }

    std::mt19937 rng_;
    std::vector<std::string> words_;
};

// What one compile gave, to compare two compiles of one text.
struct Outcome {
    bool compiled = false;
    std::string what;   // blocks and identifiers, or the first error
};

// The string behind fault is written only when a rule is broken, and a refusal is not a fault.
// Callers pass it in empty and stop as soon as it holds something.
Outcome compileOnce(const std::string& text, std::string* fault)
{
    Outcome o;
    MathMeasStatus status;
    MathMeasDBptrs outputs{};
    std::unique_ptr<MathMeas_RTL_Data> program(MathMeas_Expression_Compiler(text.c_str(), &status, &outputs));
    o.compiled = program != nullptr;
    if (program != nullptr) {
        if (status.MathMeasIsError())
            *fault = "a program with errors:" + errorsOf(status);
        // The program is flattened into one string for comparison. One block of mode 1 with
        // generators 12 and 7, two sources and target 5 would read "[1 12 7] sources 2 target 5".
        for (uint16_t b = 0; b < program->MathMeas_FetchNumberOfCodeBlocks(); ++b) {
            MathMeas_RTL_Data::CodeGenInfo* info = program->MathMeas_FetchCodeGenInfo(b);
            o.what += "[" + std::to_string(info->usExecutionMode);
            for (uint16_t i = 0; i < info->usDepth; ++i)
                o.what += " " + std::to_string(info->usCodeGeneratorIds[i]);
            o.what += "]";
        }
        o.what += " sources " + std::to_string(program->MathMeas_FetchNumberOfSources()) + " target " +
                  std::to_string(program->MathMeas_FetchTarget());
        return o;
    }
    // A refusal has to give a reason, and its first position may be at most the length of the
    // text. Otherwise all recorded messages and positions go into the outcome, so a second compile
    // has to refuse in the same way throughout.
    if (status.MathMeasFetchErrorCount() == 0)
        *fault = "refused without an error";
    else if (status.MathMeasFetchErrorPosition(0) > text.size())
        *fault = "first error past the end:" + errorsOf(status);
    else
        o.what = errorsOf(status);
    return o;
}

// Texts that once reached an internal fault; they stay as fixed cases.
const char* const kFixedCases[] = {
    "MATH1=RISE(CH1)*=CH2",                                    // an accumulation outside the histogram
    "REF1/=CH2<=+2/=CH2<=+2",                                  // ... onto an expression
    "MEAS8=RISE(-2>=MEAS1)>=CH3",                              // a measurement of a number
    "HISTO1.=2",                                               // a constant into a temporary
    "MEAS0.=FILTER(MAX( SPECTRALMAG(CH1))!=MEAS1)==(+CH4)",    // a spectrum outside a math waveform
    "MATH4=MIN(ch1,EXP(MATH1,VAR1);DELAY(CH1))",               // a two-source measurement of one
    "MEAS8=AVG(HISTO1)",                                       // the histogram's own format
};

TEST_F(Parser, GeneratedAndMutatedStatementsCompileOrAreRefusedNeverStopped)
{
    // Channels in sample mode with real-time acquisition, as the factory sets
    // them: most valid statements compile.
    EXPECT_EQ(value<uint32_t>(0x009AC070u), 0x006C0004u) << "acqMgr_acqType is ACQrt";
    const char* env = std::getenv("MVL_PARSER_FUZZ_SECONDS");
    // The default is 3 seconds. A value that is not a number gives 0, and then only the fixed
    // cases run.
    const double seconds = env != nullptr ? std::atof(env) : 3.0;
    const uint32_t seed = static_cast<uint32_t>(std::random_device{}());
    // The seed is new in each run, so it is attached to every failure to let the same statements
    // be generated again.
    SCOPED_TRACE("seed " + std::to_string(seed));
    Generator generate(seed);
    // This lives outside the task, so the text can still be reported when the task was suspended
    // in the middle of a compile.
    std::string current;   // the text being compiled, for the report of a stopped task
    std::string fault;
    int compiled = 0, refused = 0;
    // The time limit is two minutes above the fuzzing time, 123000 ms by default. A hang inside a
    // single compile is caught only by this limit, as the loop looks at the clock between
    // statements.
    const bool ended = inTmgr(
        [&] {
            // Every text is compiled twice in a row. Anything the first compile leaves behind in
            // shared state shows up as a different program or different errors in the second. The
            // first fault ends the run, so current still names the text that caused it.
            auto check = [&](const std::string& text) {
                current = text;
                const Outcome a = compileOnce(text, &fault);
                if (!fault.empty())
                    return false;
                const Outcome b = compileOnce(text, &fault);
                if (fault.empty() && (a.compiled != b.compiled || a.what != b.what))
                    fault = "a second compile differs:\n" + a.what + "\n" + b.what;
                (a.compiled ? compiled : refused)++;
                return fault.empty();
            };
            // The fixed cases come before the clock starts, so they run whatever the fuzzing time
            // is.
            for (const char* text : kFixedCases)
                if (!check(text))
                    return;
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            while (std::chrono::steady_clock::now() < until)
                if (!check(generate.statement()))
                    return;
        },
        static_cast<int>(seconds * 1000) + 120000);
    ASSERT_TRUE(ended) << "stopped or hung compiling: \"" << current << "\"";
    EXPECT_EQ(fault, "") << "\"" << current << "\"";
    // Both outcomes have to occur, or the generator would be exercising only the accepting or only
    // the refusing half of the compiler.
    EXPECT_GT(compiled, 0) << "no generated statement compiled";
    EXPECT_GT(refused, 0);
}

}  // namespace parser_test
