// Resource characteristics (tables, indices, modes, the names of temporaries
// and the limits that make a statement too complex) and the assembly of the
// compiled program from an analysed token stack, with its dump.
#include "mathmeas/compiler/mathmeas_characteristics.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas_test_vocabulary.h"
#include "run_in_task.h"

namespace assembly_test {

using vocab::WithVocabulary;

const char* const kTooComplex = "Expression is too complex, cannot generate code";

// Fixture for the tests that read resource tables straight from MathMeasTokenStackCharacteristics.
// They build a stack of words in postfix order, let the object characterize it or fill its tables
// by hand, and then compare counts, indices or names.
class Characteristics : public WithVocabulary {
protected:
    // Each token's index in its table, head to tail ("-" for tokens without one).
    static std::string indices(const MathMeasTokenStack& stack)
    {
        std::string out;
        for (MathMeasTokenStackElem* t = stack.MathMeasFetchHead(); t != nullptr; t = t->MathMeasFetchNext()) {
            const MathMeasTokenType type = t->MathMeasFetchTokenType();
            // Relies on the order of the token type enumeration: types up to and including the
            // persistent temporary are the ones with a table, so a new type placed before that
            // value would be printed with an index here. Indices are written without separators,
            // which reads unambiguously only while they stay below 10, as in the cases below.
            const bool indexed = type <= MATHMEAS_PERSISTENT_WFM_TEMP_TOKEN;
            out += indexed ? std::to_string(t->MathMeasFetchSemanticState()->fetchRelativeCodeGenerator()) : "-";
        }
        return out;
    }

    static void expectTooComplex(const MathMeasStatus& status, const std::string& what)
    {
        // An ASSERT in a helper leaves the helper, not the calling test. Its use here is to skip
        // the message checks when there is no error to describe; the caller carries on with its
        // own checks.
        ASSERT_TRUE(status.MathMeasIsError()) << what;
        EXPECT_TRUE(status.MathMeasIsNonRecoverable()) << what;
        EXPECT_STREQ(status.MathMeasFetchErrorMessage(0), kTooComplex) << what;
        EXPECT_STREQ(status.MathMeasFetchSourceString(0), "") << what;
        EXPECT_EQ(status.MathMeasFetchErrorPosition(0), 0) << what;
    }
};

TEST_F(Characteristics, ResourcesAreCountedOnceAndIndexedInOrderOfAppearance)
{
    // One statement in postfix order, the index string expected from indices(), and the number of
    // distinct entries in the scaler, user constant and source tables.
    struct Case {
        std::vector<std::string> words;
        const char* indices;
        uint16_t scalers, userConstants, sources;
    };
    // The tables count separately, each from 0. In the fourth case the three 2s share scaler 0, 3
    // becomes scaler 1 and MATH1 gets 0 because there are no sources, giving 00-0-1-0--. A target
    // that is not a source takes the index just after the last source but is not counted as one:
    // the first case has one source, at 0, and its target at 1.
    const Case cases[] = {
        {{"CH1", "CH1", "+", "MATH1", "=", ";"}, "00-1--", 0, 0, 1},
        // A target that is also a source shares the source's index.
        {{"CH1", "MATH1", "+", "MATH1", "=", ";"}, "01-1--", 0, 0, 2},
        {{"MATH1", "CH1", "+", "MATH1", "=", ";"}, "01-0--", 0, 0, 2},
        {{"2", "2", "+", "2", "+", "3", "+", "MATH1", "=", ";"}, "00-0-1-0--", 2, 0, 0},
        {{"VAR2", "VAR1", "+", "VAR2", "+", "CH2", "+", "MATH1", "=", ";"}, "01-0-0-1--", 0, 2, 1},
    };
    for (const Case& c : cases) {
        MathMeasTokenStack stack;
        build(stack, c.words);
        // A new object per statement, so the counts compared below come from this stack alone.
        MathMeasTokenStackCharacteristics characteristics(&stack);
        MathMeasStatus status;
        characteristics.MathMeasCharacterizeTokenStack(&status);
        EXPECT_FALSE(status.MathMeasIsError()) << texts(stack);
        EXPECT_EQ(indices(stack), c.indices) << texts(stack);
        EXPECT_EQ(characteristics.fetchNumberOfScalerConstants(), c.scalers) << texts(stack);
        EXPECT_EQ(characteristics.fetchNumberOfUserConstants(), c.userConstants) << texts(stack);
        EXPECT_EQ(characteristics.fetchNumberOfWfmSources(), c.sources) << texts(stack);
        EXPECT_EQ(characteristics.fetchTarget(), vocab::vocabulary().math1) << texts(stack);
        // No token of these statements asks for synchronous reads or for waiting on the consumer,
        // so the defaults show. The statement made of constants alone reports asynchronous here
        // too, although an assembled program without sources carries UNKNOWNSYNC.
        EXPECT_EQ(characteristics.MathMeasGetSourceReadMode(), ASYNCHRONIOUS);
        EXPECT_EQ(characteristics.MathMeasGetBufferConsumptionMode(), 0);
    }
    MathMeasTokenStack constants;
    // Four scaler tokens but two distinct values, so the table ends after index 1. The values have
    // to be found under the same indices the tokens were given: 2.0 at 0 and 3.0 at 1.
    build(constants, {"2", "2", "+", "2", "+", "3", "+", "MATH1", "=", ";"});
    MathMeasTokenStackCharacteristics characteristics(&constants);
    MathMeasStatus status;
    characteristics.MathMeasCharacterizeTokenStack(&status);
    EXPECT_EQ(characteristics.fetchScaler(0), 2.0);
    EXPECT_EQ(characteristics.fetchScaler(1), 3.0);
    fwtest::LogCapture log;
    // Index 2 equals the count and is therefore the first invalid one. The fetch stops the task
    // that makes it, so it runs in a task of its own and the result 1 reports that stop.
    EXPECT_EQ(1, fwtest::runInTaskState([&] { characteristics.fetchScaler(2); })) << "past the table's count";
}

TEST_F(Characteristics, TheEightyFirstEntryOfAnyTableIsTooComplex)
{
    // The stack stays empty and is never characterized: the tables are filled directly through the
    // enter methods, which is the quickest way to reach a limit without a statement of 81
    // operands.
    MathMeasTokenStack stack;
    MathMeasElement* element = vocab::vocabulary().ch1;
    // Wrappers that give the five enter methods one signature, so a single loop can test them.
    // Four of them enter the same element again and again, and the count still rises to 80:
    // entering does not merge duplicates. Counting a resource once is therefore up to the caller,
    // which must look for an existing entry first.
    const std::function<bool(MathMeasTokenStackCharacteristics&, int, MathMeasStatus*)> enters[] = {
        [](MathMeasTokenStackCharacteristics& c, int i, MathMeasStatus* s) { return c.enterScalerConstant(i, s); },
        [&](MathMeasTokenStackCharacteristics& c, int, MathMeasStatus* s) { return c.enterUserConstant(element, s); },
        [&](MathMeasTokenStackCharacteristics& c, int, MathMeasStatus* s) { return c.enterSource(element, s); },
        [&](MathMeasTokenStackCharacteristics& c, int, MathMeasStatus* s) {
            // A temporary without a header still takes up an entry, so the limit applies to
            // entries and not to stored headers.
            return c.enterWfmTemporary(element, nullptr, s);
        },
        [&](MathMeasTokenStackCharacteristics& c, int, MathMeasStatus* s) {
            return c.enterPersistentWfmTemporary(element, nullptr, s);
        },
    };
    // Index into counts below. The order of the lambdas in enters must match the order of the
    // getters there, or a full table would be compared with the count of another one.
    int table = 0;
    for (const auto& enter : enters) {
        MathMeasTokenStackCharacteristics characteristics(&stack);
        MathMeasStatus status;
        // Entries 0 to 79 fill the table. One status serves all 80 calls, so the check after the
        // loop shows that none of them left an error behind.
        for (int i = 0; i < 80; ++i)
            ASSERT_TRUE(enter(characteristics, i, &status)) << "table " << table << " entry " << i;
        ASSERT_FALSE(status.MathMeasIsError());
        EXPECT_FALSE(enter(characteristics, 80, &status)) << "table " << table;
        expectTooComplex(status, "table " + std::to_string(table));
        const uint16_t counts[] = {characteristics.fetchNumberOfScalerConstants(),
                                   characteristics.fetchNumberOfUserConstants(),
                                   characteristics.fetchNumberOfWfmSources(),
                                   characteristics.fetchNumberOfWfmTemporaries(),
                                   characteristics.fetchNumberOfPersistentWfmTemporaries()};
        // The refused entry must not be counted: a count of 81 would let later loops over the
        // table run past its end.
        EXPECT_EQ(counts[table], 80) << "table " << table;
        ++table;
    }
    MathMeasTokenStackCharacteristics characteristics(&stack);
    MathMeasStatus status;
    // The argument is the number of entries already present, not the index wanted after adding: 79
    // leaves room for one more, 80 does not.
    EXPECT_TRUE(characteristics.checkResources(79, &status));
    EXPECT_FALSE(characteristics.checkResources(80, &status));
}

TEST_F(Characteristics, OneDotAssignmentPerStatement)
{
    // The same statement with one and then two dot assignments. Successive build calls append to
    // the stack, so the second pass reads CH1 MATH_TEMP0 .= CH2 MATH_TEMP1 .= MATH_TEMP0 MATH1 = ;
    // as one statement.
    for (int dots = 1; dots <= 2; ++dots) {
        MathMeasTokenStack stack;
        build(stack, {"CH1", "MATH_TEMP0", ".="});
        if (dots == 2)
            build(stack, {"CH2", "MATH_TEMP1", ".="});
        build(stack, {"MATH_TEMP0", "MATH1", "=", ";"});
        MathMeasTokenStackCharacteristics characteristics(&stack);
        MathMeasStatus status;
        characteristics.MathMeasCharacterizeTokenStack(&status);
        // The count is right even when the statement is refused: the second operator is counted
        // and also raises the error.
        EXPECT_EQ(characteristics.fetchNumberOfDotAssignOperators(), dots);
        if (dots == 1)
            EXPECT_FALSE(status.MathMeasIsError());
        else
            expectTooComplex(status, "two dot assignments");
        // Naming a temporary characterizes the stack again. With one dot assignment the stack
        // names MATH_TEMP0 twice, which counts as one temporary, so the next is MATH_TEMP1. With
        // two the recount fails, and the caller's buffer must keep its old content; the preset
        // text makes a stray write visible.
        char name[32] = "untouched";
        MathMeasStatus naming;
        characteristics.MathMeasCreateNextWaveformTemp(name, &naming);
        EXPECT_STREQ(name, dots == 1 ? "MATH_TEMP1" : "untouched") << "a failed recount names nothing";
    }
}

TEST_F(Characteristics, TemporariesAreNamedAfterTheOnesPresentUpToTenOfAKind)
{
    // A stack and the name expected next for each kind of temporary.
    struct Case {
        std::vector<std::string> words;
        const char* nextTemp;   // null: too complex
        const char* nextPersistent;
    };
    // Ten names of each kind, 0 to 9. They are put on the stack without any operator, since naming
    // depends on which temporaries are present and not on a complete statement.
    std::vector<std::string> tenTemps, tenPersistent;
    for (int i = 0; i < 10; ++i) {
        tenTemps.push_back("MATH_TEMP" + std::to_string(i));
        tenPersistent.push_back("MATH_PERS_WFM_TEMP" + std::to_string(i));
    }
    // The next number is the count of distinct temporaries of that kind: MATH_TEMP0 used twice
    // leads to MATH_TEMP1, and two persistent ones lead to MATH_PERS_WFM_TEMP2 while the other
    // kind still starts at 0. The limit of ten comes from the single digit in the name and is
    // reached long before the table's 80 entries.
    const Case cases[] = {
        {{"CH1", "MATH1", "=", ";"}, "MATH_TEMP0", "MATH_PERS_WFM_TEMP0"},
        {{"MATH_TEMP0", "MATH_TEMP0", "+", "MATH1", "=", ";"}, "MATH_TEMP1", "MATH_PERS_WFM_TEMP0"},
        {{"MATH_PERS_WFM_TEMP0", "MATH_PERS_WFM_TEMP1", "+", "MATH1", "=", ";"}, "MATH_TEMP0", "MATH_PERS_WFM_TEMP2"},
        // An eleventh would be MATH_TEMP10, which the operand list reads as MATH_TEMP1.
        {tenTemps, nullptr, "MATH_PERS_WFM_TEMP0"},
        {tenPersistent, "MATH_TEMP0", nullptr},
    };
    for (const Case& c : cases) {
        MathMeasTokenStack stack;
        build(stack, c.words);
        MathMeasTokenStackCharacteristics characteristics(&stack);
        // Both kinds are asked of the same object, the ordinary one first. In the fourth case this
        // also shows that a refused ordinary name does not keep the persistent one from being
        // created.
        const std::pair<const char*, bool> kinds[] = {{c.nextTemp, false}, {c.nextPersistent, true}};
        for (const auto& [expected, persistent] : kinds) {
            char name[32] = "untouched";
            MathMeasStatus status;
            if (persistent)
                characteristics.MathMeasCreateNextPersistentWaveformTemp(name, &status);
            else
                characteristics.MathMeasCreateNextWaveformTemp(name, &status);
            if (expected != nullptr) {
                EXPECT_FALSE(status.MathMeasIsError()) << texts(stack);
                EXPECT_STREQ(name, expected) << texts(stack);
            } else {
                expectTooComplex(status, texts(stack));
                // On failure the buffer is left as it was, so a caller has to look at the status
                // before using the name.
                EXPECT_STREQ(name, "untouched");
            }
        }
    }
}

TEST_F(Characteristics, TemporaryHeadersComeStoredOrCopied)
{
    MathMeasTokenStack stack;
    build(stack, {"MATH_TEMP0", "MATH_PERS_WFM_TEMP0", "+", "MATH1", "=", ";"});
    // Two distinct headers, so that a mix-up between the ordinary and the persistent table shows
    // in the pointer comparisons. They are handed to the tokens' states and not deleted here.
    WfmFacade* temp = new WfmFacade();
    WfmFacade* persistent = new WfmFacade();
    stack.MathMeasFetchHead()->MathMeasFetchSemanticState()->setExpectedWaveform(temp);
    // MathMeasFetchTok counts back from the tail, starting at 0: the semicolon is 0, = is 1, MATH1
    // is 2, + is 3 and MATH_PERS_WFM_TEMP0 is 4.
    stack.MathMeasFetchTok(4)->MathMeasFetchSemanticState()->setExpectedWaveform(persistent);
    MathMeasTokenStackCharacteristics characteristics(&stack);
    MathMeasStatus status;
    // Has to come after the headers are set, because this pass enters them into the tables
    // together with the temporaries.
    characteristics.MathMeasCharacterizeTokenStack(&status);
    EXPECT_EQ(characteristics.fetchTemporaryWfmHeader(0, false), temp) << "the state's own header";
    EXPECT_EQ(characteristics.fetchPersistentTemporaryWfmHeader(0, false), persistent);
    // With true the caller receives a new header and must delete it, hence the unique_ptr. With
    // false, as above, it gets the stored pointer and must not.
    std::unique_ptr<WfmFacade> copy(characteristics.fetchTemporaryWfmHeader(0, true));
    EXPECT_NE(copy.get(), temp);
    EXPECT_NE(copy.get(), nullptr);
    // The plural getters write the stored pointers to the array and return how many there are.
    // Each starts at element 0, so the second call overwrites what the first one wrote.
    WfmFacade* out[2] = {};
    EXPECT_EQ(characteristics.fetchTemporaryWfmHeaders(out), 1);
    EXPECT_EQ(out[0], temp);
    EXPECT_EQ(characteristics.fetchPersistentTemporaryWfmHeaders(out), 1);
    EXPECT_EQ(out[0], persistent);
}

// Fixture for the tests that go on from the analysed stack to a MathMeas_RTL_Data, the form of the
// statement that the runtime works from.
class Assembly : public WithVocabulary {
protected:
    // Analyses the statement and assembles its program; the status must stay clean.
    static std::unique_ptr<MathMeas_RTL_Data> compile(MathMeasTokenStack& stack,
                                                      const std::function<void(MathMeasTokenStack&)>& before = {})
    {
        // The hook runs before the analysis, so that modes it sets on a token's state are already
        // there when the analysis and the assembly gather them.
        if (before)
            before(stack);
        MathMeasTokenStackCharacteristics characteristics(&stack);
        MathMeasStatus status;
        // The analysis has to precede the assembly: it fills the characteristics and creates the
        // code blocks that MathMeasBuildRTLData then turns into the program. The characteristics
        // end with this function, while the program lives on with the caller.
        stack.MathMeasSemanticAnalizer(nullptr, &characteristics, &status, 0);
        EXPECT_FALSE(status.MathMeasIsError()) << texts(stack);
        auto program = std::make_unique<MathMeas_RTL_Data>();
        stack.MathMeasBuildRTLData(&characteristics, program.get(), &status);
        EXPECT_FALSE(status.MathMeasIsError()) << texts(stack);
        return program;
    }

    static MathMeasSemanticState* stateOf(MathMeasTokenStack& stack, const char* text)
    {
        // Gives the first match from the head when a text occurs more than once. After the
        // analysis it also finds tokens that were not in the words, such as MATH_TEMP0. Callers
        // use the result at once, so the text must be on the stack.
        for (MathMeasTokenStackElem* t = stack.MathMeasFetchHead(); t != nullptr; t = t->MathMeasFetchNext())
            if (std::string(t->MathMeasFetchTokenText()) == text)
                return t->MathMeasFetchSemanticState();
        ADD_FAILURE() << text;
        return nullptr;
    }
};

TEST_F(Assembly, TheModesComeFromTheTokensAndTheTarget)
{
    // The words of a statement, the tokens whose state is changed before the analysis, and the
    // modes and target slot expected in the program. Slot 5 is MATH1 and slot 13 is MEAS0.
    struct Case {
        std::vector<std::string> words;
        const char* synchronous;   // the token asking for synchronous reads, or null
        const char* consuming;     // the token asking to wait until consumed, or null
        uint16_t readMode, consumptionMode, executionMode;
        WfmSlotIdType target;
    };
    // A single token's request decides for the whole program, except that a statement without
    // sources ends up with UNKNOWNSYNC even when its constant asked for synchronous reads. The
    // execution mode depends on the target: 1 for MATH1 and 2 for MEAS0.
    const Case cases[] = {
        {{"CH1", "MATH1", "=", ";"}, nullptr, nullptr, ASYNCHRONIOUS, 0, 1, 5},
        {{"CH1", "MATH1", "=", ";"}, "CH1", nullptr, SYNCHRONIOUS, 0, 1, 5},
        // Without sources there is nothing to read.
        {{"2", "MATH1", "=", ";"}, "2", nullptr, UNKNOWNSYNC, 0, 1, 5},
        {{"CH2", "MATH1", "=", ";"}, nullptr, "MATH1", ASYNCHRONIOUS, 1, 1, 5},
        // The immediate measurement runs at once.
        {{"CH1", "MEAS0", "=", ";"}, nullptr, nullptr, ASYNCHRONIOUS, 0, 2, 13},
    };
    for (const Case& c : cases) {
        MathMeasTokenStack stack;
        build(stack, c.words);
        auto program = compile(stack, [&](MathMeasTokenStack& s) {
            if (c.synchronous != nullptr)
                stateOf(s, c.synchronous)->setSourceReadMode(SYNCHRONIOUS);
            if (c.consuming != nullptr)
                stateOf(s, c.consuming)->setTargetConsumptionMode(1);
        });
        EXPECT_EQ(program->MathMeas_FetchSourceReadMode(), c.readMode) << texts(stack);
        EXPECT_EQ(program->MathMeas_FetchBufferConsumptionMode(), c.consumptionMode) << texts(stack);
        EXPECT_EQ(program->MathMeas_FetchExecutionMode(), c.executionMode) << texts(stack);
        EXPECT_EQ(program->MathMeas_FetchTarget(), c.target) << texts(stack);
    }
}

TEST_F(Assembly, TheProgramHoldsTheBlocksConstantsSourcesTargetAndTemporaries)
{
    MathMeasTokenStack stack;
    // The marks # and @ split the statement into two code blocks that are linked by a temporary,
    // MATH_TEMP0, which the analysis adds. The operands are chosen to put something in the scaler,
    // user constant and source tables as well.
    build(stack, {"CH2", "#", "2", "+", "VAR2", "+", "@", "CH1", "+", "MATH1", "=", ";"});
    auto program = compile(stack);
    ASSERT_EQ(program->MathMeas_FetchNumberOfCodeBlocks(), 2);
    for (uint16_t j = 0; j < 2; ++j) {
        MathMeasCodeBlock* block = stack.MathMeasFetchCodeBlock(j);
        // The block's capability selects which of its two handle lists goes into the program, and
        // with it the mode stored in the entry: 1 for threaded, 2 for non-threaded.
        const bool threaded = block->fetchBlockCapability() == THREADABLE;
        MathMeas_RTL_Data::CodeGenInfo* entry = program->MathMeas_FetchCodeGenInfo(j);
        EXPECT_EQ(entry->usExecutionMode, threaded ? 1 : 2) << j;
        const uint16_t n =
            threaded ? block->fetchThreadedCodeGeneratorCount() : block->fetchNonThreadedCodeGeneratorCount();
        ASSERT_EQ(entry->usDepth, n) << j;
        // Keeps the loop below from passing on a nearly empty block.
        ASSERT_GT(n, 3) << j;
        for (uint16_t i = 0; i < n; ++i) {
            // Each identifier leads back to the generator the handle placed.
            const CodeGeneratorHandle* h = threaded ? block->fetchThreadedHandle(i) : block->fetchNonThreadedHandle(i);
            MathMeasTokenCodeGenerator* T = h->ptcgTokenCodeGenerator;
            const uint16_t r = h->usRelativeCodeGenerator;
            // The address type is looked at first: a reference handle takes a reference generator
            // whatever its capability. Otherwise a universal generator serves both kinds of block,
            // and the rest are chosen by the block's kind.
            MathMeasCodeGenerator* placed =
                h->eAddressType == REFERENCE ? (threaded ? T->fetchRefThreadedCG(r) : T->fetchRefNonThreadedCG(r))
                : h->eCodeCapability == UNIVERSAL ? T->fetchUniversalCG(r)
                : threaded ? T->fetchThreadedCG(r)
                           : T->fetchNonThreadedCG(r);
            // The program stores numbers instead of pointers, so what must hold is that looking a
            // number up gives the very object the handle refers to. The stored identifiers are
            // unsigned and the lookup takes a signed 16-bit value, hence the cast.
            EXPECT_EQ(MathMeasCodeGenerator::MathMeasFindCodeGeneratorWithId(
                          static_cast<int16_t>(entry->usCodeGeneratorIds[i])),
                      placed)
                << "block " << j << " entry " << i;
        }
        EXPECT_EQ(entry->usCodeGeneratorIds[n], 0) << "nothing past the count";
    }
    EXPECT_EQ(program->MathMeas_FetchCodeGenInfo(0)->usExecutionMode, 2) << "the bridge runs first";

    EXPECT_EQ(program->MathMeas_FetchNumberOfScalarConstants(), 1);
    EXPECT_EQ(program->MathMeas_FetchScalerConstants(0), 2.0);
    EXPECT_EQ(program->MathMeas_FetchNumberOfUserConstants(), 1);
    EXPECT_EQ(program->MathMeas_FetchUserConstantSources(0), 1) << "VAR2";
    ASSERT_EQ(program->MathMeas_FetchNumberOfSources(), 2);
    // Sources keep their order of appearance and not of channel number: CH2 was written first and
    // has slot 2, then comes CH1 with slot 1.
    EXPECT_EQ(program->MathMeas_FetchSources(0), 2u);
    EXPECT_EQ(program->MathMeas_FetchSources(1), 1u);
    EXPECT_EQ(program->MathMeas_FetchTarget(), 5u);
    EXPECT_EQ(program->MathMeas_FetchTargetNumberOfDimensions(), 1);
    EXPECT_EQ(program->MathMeas_FetchTargetRecordLength(0), vocab::kRecordLength);

    // The program owns copies of the headers.
    MathMeasSemanticState* end = stack.MathMeasFetchTail()->MathMeasFetchSemanticState();
    // The statement end's state holds the target's expected header. Different addresses show that
    // the program has copies; this must be compared before the stack is cleared further down,
    // while the originals still exist.
    ASSERT_NE(program->MathMeas_FetchWfmTarget(), nullptr);
    EXPECT_NE(program->MathMeas_FetchWfmTarget(), end->getExpectedWaveform(false));
    ASSERT_EQ(program->MathMeas_FetchNumberOfWfmTemporaries(), 1);
    ASSERT_NE(program->MathMeas_FetchWfmTemporaries(0), nullptr);
    EXPECT_NE(program->MathMeas_FetchWfmTemporaries(0), stateOf(stack, "MATH_TEMP0")->getExpectedWaveform(false));
    EXPECT_EQ(program->MathMeas_FetchNumberOfPersistentWfmTemporaries(), 0);
    stack.MathMeasTokenStackInit(true);   // the program does not depend on the stack
    EXPECT_EQ(program->MathMeas_FetchTargetRecordLength(0), vocab::kRecordLength);
}

TEST_F(Assembly, ABlockWithoutGeneratorsStaysEmpty)
{
    MathMeasTokenStack stack;
    build(stack, {"CH1", "MATH1", "=", ";"});
    // Does the steps of compile by hand, because this test needs an extra block between analysis
    // and assembly and a program that is already filled.
    MathMeasTokenStackCharacteristics characteristics(&stack);
    MathMeasStatus status;
    stack.MathMeasSemanticAnalizer(nullptr, &characteristics, &status, 0);
    // Added after the block made by the analysis, so it becomes block 1 of two. It has no
    // generators.
    stack.MathMeasAddTargetCodeBlock(new MathMeasCodeBlock, &status);
    MathMeas_RTL_Data program;
    // Leftovers to be overwritten: three blocks, and in entry 1 a mode and a depth. Assembly must
    // reset the entry of an empty block too; skipping it would leave depth 4, and a run would take
    // it for four generators.
    program.MathMeas_SetNumberOfCodeBlocks(3);
    program.MathMeas_FetchCodeGenInfo(1)->usExecutionMode = 1;   // an earlier program's
    program.MathMeas_FetchCodeGenInfo(1)->usDepth = 4;
    stack.MathMeasBuildRTLData(&characteristics, &program, &status);
    ASSERT_FALSE(status.MathMeasIsError());
    ASSERT_EQ(program.MathMeas_FetchNumberOfCodeBlocks(), 2);
    EXPECT_EQ(program.MathMeas_FetchCodeGenInfo(0)->usExecutionMode, 1);
    EXPECT_EQ(program.MathMeas_FetchCodeGenInfo(1)->usExecutionMode, 0);
    EXPECT_EQ(program.MathMeas_FetchCodeGenInfo(1)->usDepth, 0);
}

TEST_F(Assembly, TheSourceIdentifiersOfAStatement)
{
    MathMeasTokenStack stack;
    build(stack, {"CH2", "CH1", "CH2", "+", "+", "MATH1", "=", ";"});
    // Zeroed so that the element after the last identifier can be checked. CH2 occurs twice but is
    // listed once, and the target MATH1, slot 5, is not listed, which leaves 2, 1 and then 0. No
    // analysis is needed for this.
    WfmSlotIdType ids[23] = {};
    EXPECT_EQ(stack.MathMeasFetchSourcesIds(ids), 2);
    EXPECT_EQ(ids[0], 2u);
    EXPECT_EQ(ids[1], 1u);
    EXPECT_EQ(ids[2], 0u);
}

TEST_F(Assembly, TheCodeDumpIsSwitchedFromTheShellVariable)
{
    for (int dump : {0, 1}) {
        MathMeasTokenStack stack;
        build(stack, {"CH1", "#", "@", "MATH1", "=", ";"});
        // The switch is a global shared with other tests, so its value is restored right after
        // compile. The helper uses EXPECT and not ASSERT, so a failed check there still returns to
        // the line that restores it.
        const int saved = mathmeasCodeDump;
        mathmeasCodeDump = dump;
        // The capture starts before compile because the dump is written during analysis and
        // assembly.
        fwtest::LogCapture log;
        auto program = compile(stack);
        mathmeasCodeDump = saved;
        if (dump == 0) {
            EXPECT_EQ(log.count("CODE BLOCK SUMMARY:"), 0);
            EXPECT_EQ(log.count("SEMANTIC STATE INFORMATION:"), 0);
            continue;
        }
        EXPECT_EQ(log.count("SEMANTIC STATE INFORMATION:"), 1) << "the statement end's";
        EXPECT_EQ(log.count("   No Code Block Defined"), 1) << "the statement end handed its block over";
        EXPECT_EQ(log.count("CODE BLOCK SUMMARY:"), 2) << "one per target block";
        // One block is threaded and the other is not, with five generators each; together they
        // account for the ten separator lines counted below.
        EXPECT_EQ(log.count("    ThreadedCodeGeneratorCount = 5"), 1);
        EXPECT_EQ(log.count("    NonThreadedCodeGeneratorCount = 5"), 1);
        EXPECT_EQ(log.count("        Relative Mapping = 4"), 2);
        EXPECT_EQ(log.count("-------------------------------------"), 10);
        // The bridge's second entry is the non-threaded operator's.
        const std::string operatorId =
            "        NonThreaded ID = " + std::to_string(program->MathMeas_FetchCodeGenInfo(0)->usCodeGeneratorIds[1]);
        // Ties the dump to the program: the identifier printed for the operator must be the one
        // stored as entry 1 of block 0.
        EXPECT_EQ(log.count(operatorId), 1);
    }
}

}  // namespace assembly_test
