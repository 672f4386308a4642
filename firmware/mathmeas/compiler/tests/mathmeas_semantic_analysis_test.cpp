// The semantic phase: the chain of analyzers, the order of an analyzer with
// code generators, the placement of an operator's code by its capabilities,
// the temporary that bridges threaded and non-threaded code, and the semantic
// state of a token.
#include "mathmeas/compiler/mathmeas_semantic_analyzer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mathmeas_test_vocabulary.h"
#include "run_in_task.h"

namespace analysis_test {

using vocab::keep;
using vocab::WithVocabulary;

const char* const kWhoa =
    "Whoa there lil stranger!!! The semantic analyzer was unable to figure out the semantics for this token!!!\n";

using Trace = std::vector<std::string>;

// Refusals come at two stages: Header sets its error while the expected header is built, the last
// two set theirs during the analysis and differ only in whether it is recoverable.
enum class Refuse { No, Header, Recoverably, Fatally };

// Writes what it is asked into a trace and refuses as told.
class StepAnalyzer : public MathMeasSemanticAnalyzer {
public:
    // specific is what the analysis returns to name a more specific analyzer, null for none. The
    // trace is held by reference, so an analyzer may run only while the trace it was built on is
    // alive.
    StepAnalyzer(const char* name, MathMeasSemanticAnalyzer* next, Trace& trace, Refuse refuse,
                 MathMeasSemanticAnalyzer* specific = nullptr)
        : MathMeasSemanticAnalyzer(name, next, nullptr), trace_(trace), refuse_(refuse), specific_(specific)
    {
    }
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem*, MathMeasTokenStack*,
                                        MathMeasTokenStackCharacteristics*, MathMeasStatus* status) override
    {
        trace_.push_back(std::string(MathMeasFetchName()) + ":header");
        if (refuse_ == Refuse::Header)
            status->MathMeasSetError("no header", "", 0, RECOVERABLE);
    }
    MathMeasSemanticAnalyzer* mathmeasSemanticAnalysis(MathMeasTokenStackElem*, MathMeasTokenStack*,
                                                       MathMeas_Environment_Manager*,
                                                       MathMeasTokenStackCharacteristics*,
                                                       MathMeasStatus* status) override
    {
        // The longer entry would show an analyzer being asked with an earlier refusal still in the
        // status. No expected list contains it, so the chain has to clear the error before it goes
        // on to the next analyzer.
        trace_.push_back(std::string(MathMeasFetchName()) + (status->MathMeasIsError() ? ":analysis after an error"
                                                                                      : ":analysis"));
        if (refuse_ == Refuse::Recoverably)
            status->MathMeasSetError("not mine", "", 0, RECOVERABLE);
        if (refuse_ == Refuse::Fatally)
            status->MathMeasSetError("not mine at all", "", 0, NONRECOVERABLE);
        // Returned even after a refusal, so it is the chain that must see the error first and not
        // follow this pointer.
        return specific_;
    }

private:
    Trace& trace_;
    Refuse refuse_;
    MathMeasSemanticAnalyzer* specific_;
};

TEST(MathMeasSemanticChains, ATokenGoesDownTheChainUntilAnAnalyzerTakesIt)
{
    struct Case {
        const char* name;
        std::function<MathMeasSemanticAnalyzer*(Trace&)> chain;
        Trace steps;
        const char* lastError;   // null: none left
        bool fatal;
    };
    // The next analyzer is built before the one that points to it, so the chains below read from
    // the outside in: A is asked first, and B only once A has refused.
    auto step = [](const char* name, MathMeasSemanticAnalyzer* next, Trace& t, Refuse r,
                   MathMeasSemanticAnalyzer* specific = nullptr) {
        return keep(new StepAnalyzer(name, next, t, r, specific));
    };
    // The stage of a refusal decides what follows. If A refuses in its analysis, B is asked; if A
    // refuses while building the header, the walk stops with that error and B is not asked. When
    // B, the last in the chain, refuses too, two recoverable errors end in one that is not
    // recoverable.
    const Case cases[] = {
        {"a specialised analyzer refuses, the next takes it",
         [&](Trace& t) { return step("A", step("B", nullptr, t, Refuse::No), t, Refuse::Recoverably); },
         {"A:header", "A:analysis", "B:header", "B:analysis"}, nullptr, false},
        {"even a fatal refusal is forgotten when the next takes it",
         [&](Trace& t) { return step("A", step("B", nullptr, t, Refuse::No), t, Refuse::Fatally); },
         {"A:header", "A:analysis", "B:header", "B:analysis"}, nullptr, false},
        {"every analyzer refuses",
         [&](Trace& t) { return step("A", step("B", nullptr, t, Refuse::Recoverably), t, Refuse::Recoverably); },
         {"A:header", "A:analysis", "B:header", "B:analysis"}, kWhoa, true},
        {"a more specific analyzer takes over",
         [&](Trace& t) { return step("A", nullptr, t, Refuse::No, step("S", nullptr, t, Refuse::No)); },
         {"A:header", "A:analysis", "S:header", "S:analysis"}, nullptr, false},
        {"a more specific analyzer is not asked after an error; its error stays",
         [&](Trace& t) { return step("A", nullptr, t, Refuse::Recoverably, step("S", nullptr, t, Refuse::No)); },
         {"A:header", "A:analysis"}, "not mine", false},
        {"no header, no analysis",
         [&](Trace& t) { return step("A", step("B", nullptr, t, Refuse::No), t, Refuse::Header); },
         {"A:header"}, "no header", false},
    };
    for (const Case& c : cases) {
        Trace trace;
        MathMeasSemanticAnalyzer* chain = c.chain(trace);
        MathMeasStatus made;   // no number library here: the token is whole all the same
        MathMeasTokenStackElem token(1.0, &made);
        MathMeasStatus status;
        MathMeasTokenStack operands;
        chain->MathMeasSemanticAnalysis(&token, &operands, nullptr, nullptr, &status);
        EXPECT_EQ(trace, c.steps) << c.name;
        // Success must leave nothing behind: the error count is back at 0 as well as the flag,
        // even where A refused fatally before B took the token.
        if (c.lastError == nullptr) {
            EXPECT_FALSE(status.MathMeasIsError()) << c.name;
            EXPECT_EQ(status.MathMeasFetchErrorCount(), 0) << c.name;
            continue;
        }
        ASSERT_TRUE(status.MathMeasIsError()) << c.name;
        // The newest error sits at count minus one. Only that one is compared, so a case does not
        // depend on whether earlier refusals are still stored in front of it.
        EXPECT_STREQ(status.MathMeasFetchErrorMessage(status.MathMeasFetchErrorCount() - 1), c.lastError) << c.name;
        EXPECT_EQ(status.MathMeasIsNonRecoverable(), c.fatal) << c.name;
    }
}

class RecordingStrategy : public MathMeasSemanticStrategyForAnalyzersWithCodeGenerators {
public:
    RecordingStrategy(Trace& trace, bool refuse)
        : MathMeasSemanticStrategyForAnalyzersWithCodeGenerators(nullptr), trace_(trace), refuse_(refuse)
    {
    }
    void MathMeasGenerateRecordLengths(MathMeasTokenStackElem*, MathMeasTokenStack*) override
    {
        trace_.push_back("record lengths");
    }
    void mathmeasModifySemanticBehaviour(MathMeasTokenStackElem*, MathMeasTokenStack*, MathMeas_Environment_Manager*,
                                         MathMeasTokenStackCharacteristics*, MathMeasStatus* status) override
    {
        trace_.push_back("placement");
        // The error is set as recoverable, yet the test ends with a non-recoverable status, so it
        // is the analyzer that raises a failed placement to the end of the compile.
        if (refuse_)
            status->MathMeasSetError("cannot place", "", 0, RECOVERABLE);
    }

private:
    Trace& trace_;
    bool refuse_;
};

class HeaderAnalyzer : public MathMeasSemanticAnalyzerWithCodeGenerators {
public:
    // The base class drives the steps. The header step is overridden here, while placement and
    // record lengths go to the strategy; both write to one trace, which makes their order visible.
    HeaderAnalyzer(Trace& trace, bool refuse)
        : MathMeasSemanticAnalyzerWithCodeGenerators("H", new RecordingStrategy(trace, refuse), nullptr, nullptr),
          trace_(trace)
    {
    }
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem*, MathMeasTokenStack*,
                                        MathMeasTokenStackCharacteristics*, MathMeasStatus*) override
    {
        trace_.push_back("header");
    }

private:
    Trace& trace_;
};

TEST(MathMeasSemanticChains, AnAnalyzerWithGeneratorsBuildsTheHeaderThenPlacesThenSetsRecordLengths)
{
    for (bool refuse : {false, true}) {
        Trace trace;
        HeaderAnalyzer* analyzer = keep(new HeaderAnalyzer(trace, refuse));
        MathMeasStatus made;   // no number library here: the token is whole all the same
        MathMeasTokenStackElem token(1.0, &made);
        MathMeasStatus status;
        MathMeasTokenStack operands;
        analyzer->MathMeasSemanticAnalysis(&token, &operands, nullptr, nullptr, &status);
        if (!refuse) {
            EXPECT_EQ(trace, (Trace{"header", "placement", "record lengths"}));
            EXPECT_FALSE(status.MathMeasIsError());
        } else {
            EXPECT_EQ(trace, (Trace{"header", "placement"})) << "no record lengths for a token not placed";
            EXPECT_TRUE(status.MathMeasIsNonRecoverable());
        }
    }
}

// build(), tok() and texts() come from WithVocabulary. In the generator lists below, the word #
// contributes NT, @ and @2 contribute TH, and + contributes PLUS.
class Placement : public WithVocabulary {};

// The generator handles of one list, as generator names with their depth.
std::string listOf(MathMeasCodeBlock* block, bool threaded)
{
    // An entry is the generator's name, its depth and an ampersand when it is addressed by
    // reference. So "OPERAND0 TH0 OPERAND1&" is an operand at depth 0, TH at depth 0 and an
    // operand at depth 1 taken by reference. A list without handles gives an empty string.
    std::string out;
    const uint16_t n = threaded ? block->fetchThreadedCodeGeneratorCount() : block->fetchNonThreadedCodeGeneratorCount();
    for (uint16_t i = 0; i < n; ++i) {
        const CodeGeneratorHandle* h = threaded ? block->fetchThreadedHandle(i) : block->fetchNonThreadedHandle(i);
        if (!out.empty())
            out += ' ';
        out += h->ptcgTokenCodeGenerator->pcgCodeGenGet()->MathMeasFetchName();
        out += std::to_string(h->usRelativeCodeGenerator);
        if (h->eAddressType == REFERENCE)
            out += "&";
    }
    return out;
}

MathMeasCodeBlock* blockOf(MathMeasTokenStack& stack, uint16_t n)
{
    return stack.MathMeasFetchTok(n)->MathMeasFetchSemanticState()->MathMeasFetchCodeBlock();
}

TEST_F(Placement, AnOperatorsCodeGoesWhereItsCapabilitiesAllow)
{
    struct Case {
        std::vector<std::string> words;
        // The operator's own capability and that of its block can differ. In the last case + stays
        // at UNKNOWN_CODE_CAPABILITIES while its block is NONTHREADABLE, because the operand
        // produced by # is.
        MathMeasCodeCapabilities tokenCapability;
        MathMeasCodeCapabilities blockCapability;
        const char* threaded;       // the operator's lists
        const char* nonThreaded;
        // Handles move from operand to operator and do not stay in both. The + takes both lists
        // and leaves CH1 with nothing; @ takes the threaded list, so OPERAND0 remains in the
        // other.
        const char* ch1Threaded;    // what is left with the first operand
        const char* ch1NonThreaded;
    };
    // In the last case CH1 offers OPERAND0 in both lists, and # takes the non-threaded one and
    // adds NT0. CH2 is universal and joins that list one level deeper as OPERAND1, then PLUS0
    // follows. Nothing threaded came from #, so the operator's threaded list ends empty.
    const Case cases[] = {
        // Universal operands stand in both lists; either-way code joins both.
        {{"CH1", "CH2", "+"}, UNKNOWN_CODE_CAPABILITIES, UNKNOWN_CODE_CAPABILITIES, "OPERAND0 OPERAND1 PLUS0",
         "OPERAND0 OPERAND1 PLUS0", "", ""},
        // An operator takes the list it needs; the other stays with the operand.
        {{"CH1", "@"}, THREADABLE, THREADABLE, "OPERAND0 TH0", "", "", "OPERAND0"},
        {{"CH1", "#"}, NONTHREADABLE, NONTHREADABLE, "", "OPERAND0 NT0", "OPERAND0", ""},
        {{"CH1", "#", "CH2", "+"}, UNKNOWN_CODE_CAPABILITIES, NONTHREADABLE, "", "OPERAND0 NT0 OPERAND1 PLUS0",
         "OPERAND0", ""},
    };
    for (const Case& c : cases) {
        MathMeasTokenStack stack;
        build(stack, c.words);
        MathMeasTokenStackElem* first = stack.MathMeasFetchHead();
        MathMeasTokenStackCharacteristics characteristics(&stack);
        MathMeasStatus status;
        stack.MathMeasSemanticAnalizer(nullptr, &characteristics, &status, 0);
        ASSERT_FALSE(status.MathMeasIsError()) << texts(stack);
        MathMeasSemanticState* op = stack.MathMeasFetchTail()->MathMeasFetchSemanticState();
        EXPECT_EQ(op->fetchCodeCapabilities(), c.tokenCapability) << texts(stack);
        EXPECT_EQ(op->MathMeasFetchCodeBlock()->fetchBlockCapability(), c.blockCapability) << texts(stack);
        EXPECT_EQ(listOf(op->MathMeasFetchCodeBlock(), true), c.threaded) << texts(stack);
        EXPECT_EQ(listOf(op->MathMeasFetchCodeBlock(), false), c.nonThreaded) << texts(stack);
        MathMeasCodeBlock* ch1 = first->MathMeasFetchSemanticState()->MathMeasFetchCodeBlock();
        EXPECT_EQ(listOf(ch1, true), c.ch1Threaded) << texts(stack);
        EXPECT_EQ(listOf(ch1, false), c.ch1NonThreaded) << texts(stack);
        EXPECT_EQ(stack.MathMeasFetchCodeBlockCount(), 0) << "no statement end, no target block";
    }
}

TEST_F(Placement, AGeneratorThatFitsNeitherListEndsTheCompile)
{
    // Reference code only, offered for a normally addressed token.
    MathMeasTokenCodeGenerator* referenceOnly = keep(new MathMeasTokenCodeVectorGen(
        "REFONLY", new vocab::Body(THREADED_REFERENCE_CODE | NONTHREADED_REFERENCE_CODE), 1));
    MathMeasTokenStackElem* token = tok(MATHMEAS_WFM_SOURCE_TOKEN, "CH1");
    MathMeasStatus status;
    // The token is addressed normally and the body offers only the two reference kinds, so neither
    // list can take it. A refusal by one list is no error for the token; only when both refuse
    // does the compile end, with one message in place of theirs.
    token->MathMeasAddTokenCodeGenerator(referenceOnly, &status);
    EXPECT_TRUE(status.MathMeasIsNonRecoverable());
    EXPECT_STREQ(status.MathMeasFetchErrorMessage(status.MathMeasFetchErrorCount() - 1),
                 "Semantic analysis failure, unable to generate code for this expression");
    EXPECT_EQ(status.MathMeasFetchErrorCount(), 1) << "the lists' own refusals were cleared";

    // Threaded code alone is fine: one list takes it.
    MathMeasStatus fine;
    // The same token is used again with a new status. Its threaded list then reads TH0 alone, so
    // the refused generator left no entry behind, and the non-threaded list's refusal did not
    // reach the status.
    token->MathMeasAddTokenCodeGenerator(vocab::vocabulary().threadedCode, &fine);
    EXPECT_FALSE(fine.MathMeasIsError());
    EXPECT_EQ(listOf(token->MathMeasFetchSemanticState()->MathMeasFetchCodeBlock(), true), "TH0");
    delete token;
}

TEST_F(Placement, ThreadedAndNonThreadedCodeMeetThroughOneTemporary)
{
    struct Case {
        std::vector<std::string> words;
        // The temporary stands here twice: first as the target of the inserted .= in a statement
        // with its own end, then as the operand that the consumer reads in place of the bridged
        // result.
        const char* tokens;   // after the pass
        MathMeasCodeCapabilities bridge, main;
        const char* bridgeList;
        const char* mainList;
    };
    // In the first case # leaves non-threaded code that the threaded @ cannot take directly. The
    // pass ends CH1 # with an assignment to MATH_TEMP0, which becomes the non-threaded bridge
    // block, and @ then reads MATH_TEMP0 in a threaded block. The second case is the same with the
    // two kinds exchanged.
    const Case cases[] = {
        {{"CH1", "#", "@", "MATH1", "=", ";"},
         "CH1 # MATH_TEMP0/5 .=/8 ;/14 MATH_TEMP0/4 @ MATH1 = ;",
         NONTHREADABLE, THREADABLE, "OPERAND0 NT0 OPERAND0& ASSIGN0& ITER0", "OPERAND0 TH0 OPERAND1& ASSIGN0& ITER0"},
        {{"CH1", "@", "#", "MATH1", "=", ";"},
         "CH1 @ MATH_TEMP0/5 .=/8 ;/14 MATH_TEMP0/4 # MATH1 = ;",
         THREADABLE, NONTHREADABLE, "OPERAND0 TH0 OPERAND0& ASSIGN0& ITER0", "OPERAND0 NT0 OPERAND1& ASSIGN0& ITER0"},
        // The bridged operand is the first of two: the temporary goes in front
        // of the token before the operator.
        {{"CH1", "#", "CH2", "@2", "MATH1", "=", ";"},
         "CH1 # MATH_TEMP0/5 .=/8 ;/14 MATH_TEMP0/4 CH2 @ MATH1 = ;",
         NONTHREADABLE, THREADABLE, "OPERAND0 NT0 OPERAND0& ASSIGN0& ITER0",
         "OPERAND0 OPERAND1 TH0 OPERAND2& ASSIGN0& ITER0"},
        // An either-way operator over universal and non-threaded operands
        // becomes non-threaded, though it still lists the universal operand's
        // threaded entry: a threaded consumer reads it through a temporary.
        {{"CH1", "CH2", "#", "+", "@", "MATH1", "=", ";"},
         "CH1 CH2 # + MATH_TEMP0/5 .=/8 ;/14 MATH_TEMP0/4 @ MATH1 = ;",
         NONTHREADABLE, THREADABLE, "OPERAND0 OPERAND1 NT0 PLUS0 OPERAND0& ASSIGN0& ITER0",
         "OPERAND0 TH0 OPERAND2& ASSIGN0& ITER0"},
    };
    for (const Case& c : cases) {
        MathMeasTokenStack stack;
        build(stack, c.words);
        const std::string parsed = texts(stack);
        // A statement can be analysed again and again.
        for (int round = 0; round < 2; ++round) {
            // Re-initialising takes the inserted temporary, assignment and statement end out
            // again, as the comparison in round two shows. Without it the second pass would
            // analyse tokens that the first one had added.
            stack.MathMeasTokenStackReInit();
            EXPECT_EQ(texts(stack), parsed);
            MathMeasTokenStackCharacteristics characteristics(&stack);
            MathMeasStatus status;
            stack.MathMeasSemanticAnalizer(nullptr, &characteristics, &status, 0);
            ASSERT_FALSE(status.MathMeasIsError()) << parsed << ": " << status.MathMeasFetchErrorMessage(0);
            EXPECT_EQ(texts(stack), c.tokens);
            // There is one block for each statement, in the order they have to run: block 0 fills
            // the temporary that block 1 reads.
            ASSERT_EQ(stack.MathMeasFetchCodeBlockCount(), 2) << parsed;
            MathMeasCodeBlock* bridge = stack.MathMeasFetchCodeBlock(0);
            MathMeasCodeBlock* main = stack.MathMeasFetchCodeBlock(1);
            EXPECT_EQ(bridge->fetchBlockCapability(), c.bridge) << parsed;
            EXPECT_EQ(main->fetchBlockCapability(), c.main) << parsed;
            EXPECT_EQ(listOf(bridge, c.bridge == THREADABLE), c.bridgeList) << parsed;
            EXPECT_EQ(listOf(main, c.main == THREADABLE), c.mainList) << parsed;
            // The characteristics were made before the pass inserted its tokens, so the stack is
            // characterised again. MATH_TEMP0 stands in the text twice and still counts as one
            // temporary.
            characteristics.MathMeasCharacterizeTokenStack(&status);
            EXPECT_EQ(characteristics.fetchNumberOfWfmTemporaries(), 1);
            EXPECT_EQ(characteristics.fetchNumberOfDotAssignOperators(), 1);
            EXPECT_EQ(stack.MathMeasFetchTail()->MathMeasFetchSemanticState()->MathMeasFetchCodeBlock(), nullptr)
                << "the statement end handed its block over";
        }
    }
}

TEST_F(Placement, ASecondBridgeIsTooComplex)
{
    MathMeasTokenStack stack;
    // The kind of code changes twice, from the non-threaded # to the threaded @ and back, so two
    // temporaries would be needed. One bridge is allowed; the need for a second ends the compile.
    build(stack, {"CH1", "#", "@", "#", "MATH1", "=", ";"});
    MathMeasTokenStackCharacteristics characteristics(&stack);
    MathMeasStatus status;
    stack.MathMeasSemanticAnalizer(nullptr, &characteristics, &status, 0);
    ASSERT_TRUE(status.MathMeasIsError());
    EXPECT_TRUE(status.MathMeasIsNonRecoverable());
    EXPECT_STREQ(status.MathMeasFetchErrorMessage(0), "Expression is too complex, cannot generate code");
    EXPECT_EQ(stack.MathMeasFetchCodeBlockCount(), 0) << "nothing is handed on";
    // The stack is still whole and can be analysed again after the parser's fix.
    stack.MathMeasTokenStackReInit();
    EXPECT_EQ(texts(stack), "CH1 # @ # MATH1 = ;");
}

TEST_F(Placement, TheFirstLiveAndStaticSourcesAreRecordedOnce)
{
    MathMeasTokenCodeGenerator* code = vocab::vocabulary().operandCode;
    MathMeasSemanticState live(NORMAL, 2, UNKNOWN_CODE_CAPABILITIES, new WfmFacade());
    // With false the state hands out its own header, so marking it live here is what the next call
    // sees. With true it would hand out a copy, and the state would stay as it was.
    live.getExpectedWaveform(false)->makeWfmSetLive();
    live.addFirstSourceForLiveandStaticWfms(code);
    EXPECT_EQ(live.fetchFirstLiveWfmCodeGenerator(), code->fetchUniversalCG(2)) << "universal at the state's depth";
    EXPECT_EQ(live.fetchFirstStaticWfmCodeGenerator(), nullptr);
    // OTHER has both non-threaded and universal code. On live it changes nothing, because a live
    // source is already recorded; on the new state second it is accepted, and its non-threaded
    // handle is preferred to the universal one.
    MathMeasTokenCodeGenerator* other =
        keep(new MathMeasTokenCodeVectorGen("OTHER", new vocab::Body(NONTHREADED_CODE | UNIVERSAL_CODE), 3));
    live.addFirstSourceForLiveandStaticWfms(other);
    EXPECT_EQ(live.fetchFirstLiveWfmCodeGenerator(), code->fetchUniversalCG(2)) << "only the first";
    MathMeasSemanticState second(NORMAL, 2, UNKNOWN_CODE_CAPABILITIES, new WfmFacade());
    second.getExpectedWaveform(false)->makeWfmSetLive();
    second.addFirstSourceForLiveandStaticWfms(other);
    EXPECT_EQ(second.fetchFirstLiveWfmCodeGenerator(), other->fetchNonThreadedCG(2)) << "non-threaded code first";

    MathMeasSemanticState fixed(NORMAL, 0, UNKNOWN_CODE_CAPABILITIES, new WfmFacade());
    fixed.getExpectedWaveform(false)->makeWfmSetStatic();
    fixed.addFirstSourceForLiveandStaticWfms(vocab::vocabulary().nonThreadedCode);
    EXPECT_EQ(fixed.fetchFirstStaticWfmCodeGenerator(), vocab::vocabulary().nonThreadedCode->fetchNonThreadedCG(0));

    // Without a header there is nothing to tell live from static, so the call records neither and
    // both handles stay null.
    MathMeasSemanticState none(NORMAL, 0, UNKNOWN_CODE_CAPABILITIES, nullptr);
    none.addFirstSourceForLiveandStaticWfms(code);
    EXPECT_EQ(none.fetchFirstLiveWfmCodeGenerator(), nullptr) << "no header, no source";
    EXPECT_EQ(none.fetchFirstStaticWfmCodeGenerator(), nullptr);

    // An operator passes on what its operands found.
    MathMeasTokenStack stack;
    build(stack, {"CH1", "#"});
    MathMeasTokenStackCharacteristics characteristics(&stack);
    MathMeasStatus status;
    stack.MathMeasSemanticAnalizer(nullptr, &characteristics, &status, 0);
    ASSERT_FALSE(status.MathMeasIsError());
    MathMeasSemanticState* ch1 = stack.MathMeasFetchHead()->MathMeasFetchSemanticState();
    MathMeasSemanticState* op = stack.MathMeasFetchTail()->MathMeasFetchSemanticState();
    // CH1's header comes from the vocabulary and may be live or static, so the matching handle is
    // read. Requiring it to exist keeps the two comparisons below from being met by nulls alone.
    MathMeasCodeGenerator* found = ch1->getExpectedWaveform(false)->isWfmSetStatic() != 0
                                       ? ch1->fetchFirstStaticWfmCodeGenerator()
                                       : ch1->fetchFirstLiveWfmCodeGenerator();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(op->fetchFirstLiveWfmCodeGenerator(), ch1->fetchFirstLiveWfmCodeGenerator());
    EXPECT_EQ(op->fetchFirstStaticWfmCodeGenerator(), ch1->fetchFirstStaticWfmCodeGenerator());
    for (MathMeasSemanticState* s : {&live, &second, &fixed, &none})
        s->dropReference();   // the states' only holders are going
}

TEST_F(Placement, AStateIsReInitialisedOnlyWhenOneTokenHoldsIt)
{
    MathMeasTokenStackElem* token = tok(MATHMEAS_WFM_SOURCE_TOKEN, "CH2");
    MathMeasSemanticState* state = token->MathMeasFetchSemanticState();
    state->setExpectedWaveform(new WfmFacade());
    // The copy is the caller's to delete. It has to survive both the re-initialisation that drops
    // the state's own header and the end of the token.
    WfmFacade* outlives = state->getExpectedWaveform(true);
    // A copied token shares the semantic state with the original, so the state now has two
    // holders. Re-initialising it through one of them would also change what the other sees, and
    // is refused.
    auto* copy = new MathMeasTokenStackElem(*token);
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState([&] { token->MathMeasReInitTokenStackElem(); }));
    EXPECT_EQ(log.count("file mathmeas/mathmeas_semantic_state"), 1);
    // Dimension indexes run from 0 to 3, so 4 is the first value to be refused.
    EXPECT_EQ(1, fwtest::runInTaskState([&] { state->setTargetRecordLength(1, 4); })) << "four dimensions";
    delete copy;
    // With the copy gone the token is the only holder, so the call that was refused above now goes
    // through and drops the state's header.
    token->MathMeasReInitTokenStackElem();
    EXPECT_EQ(state->getExpectedWaveform(false), nullptr);
    delete token;
    EXPECT_NE(outlives, nullptr) << "a copied header belongs to the caller";
    delete outlives;
}

}  // namespace analysis_test
