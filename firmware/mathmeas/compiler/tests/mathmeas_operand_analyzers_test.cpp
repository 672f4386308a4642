// Operand analyzers on hand-built postfix statements through the real semantic
// pass, with headers from the instrument's own definition: the target's modes
// and header by the expression, the measurement preset, the reference vectors'
// generators and the operands refused with a compile error instead of a stop.
#include "mathmeas/compiler/mathmeas_operand_analyzers.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "definition_store_fixture.h"
#include "mathmeas/compiler/mathmeas_semantic_state.h"
#include "mathmeas_test_vocabulary.h"

namespace operand_test {

using vocab::keep;

// Ids and values the tests feed to the database. The k-prefixed ids are written with set() inside
// a transaction, except kMathRecordLength, which is replaced through OverridingView; the other
// constants are the values written to them.
constexpr uint32_t kRefExpDimCnt = 0x00B84054, kRefFormat = 0x00B8C070, kRefAcqType = 0x00AE0070,
                   kMathRecordLength = 0x00BF8054;
constexpr uint32_t WFMexplicitFP32 = 0x00748004, WFMexplicitInt16 = 0x00754004, ACQrt = 0x006C0004;
constexpr uint32_t kHorzAcqMode = 0x00194170, DIGwfmDB = 0x010F0004;

// One vocabulary shared by the tests. It keeps the two factories whose last elements become
// library roots, the scaler element, and the two source generators that a reference vector chooses
// between.
struct Words {
    MathMeasOperandElementFactory operands;
    MathMeasOperatorElementFactory operators;
    MathMeasScalerElement* scaler;
    MathMeasTokenCodeGenerator* code;
    MathMeasTokenCodeGenerator* floatCode;
};

// Builds an analyzer chain from the leaves up, because each constructor takes the analyzers it
// hands over to. Only the vector branch differs: with reference set it receives both generators
// and can choose by sample format, otherwise floatCode plays no part.
MathMeasOperandSemanticAnalyzer* chain(MathMeasTokenCodeGenerator* code, MathMeasTokenCodeGenerator* floatCode,
                                       bool reference)
{
    auto* scalar = keep(new MathMeasOperandSemanticAnalyzerForScalar(
        "SCALAR", keep(new MathMeasOperandSemanticAnalyzerForMeasurements("MEAS", code, nullptr, nullptr, nullptr)),
        keep(new MathMeasOperandSemanticAnalyzerForConstants("CONST", code, nullptr, nullptr, nullptr)), nullptr,
        nullptr));
    // The cast gives one arm the base pointer type, so the conditional has a common type to which
    // the other arm converts.
    MathMeasSemanticAnalyzer* vector =
        reference ? static_cast<MathMeasSemanticAnalyzer*>(keep(
                        new MathMeasREFOperandSemanticAnalyzerForVlist("REFVEC", code, floatCode, nullptr, nullptr, nullptr)))
                  : keep(new MathMeasOperandSemanticAnalyzerForVlist("VEC", code, nullptr, nullptr, nullptr));
    auto* pixmap = keep(new MathMeasOperandSemanticAnalyzerForPixMap("PIX", code, nullptr, nullptr, nullptr));
    auto* dispatch =
        keep(new MathMeasOperandSemanticAnalyzerForScopeData("KIND", scalar, vector, pixmap, nullptr, nullptr));
    return keep(new MathMeasOperandSemanticAnalyzer("OPERAND", dispatch, nullptr, nullptr));
}

Words& words()
{
    // Built once, on the first call, and never deleted, so the elements outlive each fixture that
    // points the global roots at them. State left in these elements would carry over from one test
    // to the next.
    static Words* w = [] {
        auto* w = new Words;
        // The names SRC and FLOAT are what placed() reads back, so they must stay distinct for a
        // test to tell which generator was chosen.
        w->code = new MathMeasTokenCodeVectorGen(
            "SRC", new vocab::Body(UNIVERSAL_CODE | THREADED_REFERENCE_CODE | NONTHREADED_REFERENCE_CODE), 12);
        w->floatCode = new MathMeasTokenCodeVectorGen(
            "FLOAT", new vocab::Body(UNIVERSAL_CODE | THREADED_REFERENCE_CODE | NONTHREADED_REFERENCE_CODE), 12);
        MathMeasOperandSemanticAnalyzer* plain = chain(w->code, w->floatCode, false);
        MathMeasOperandSemanticAnalyzer* reference = chain(w->code, w->floatCode, true);
        w->scaler = new MathMeasScalerElement("LIB", plain, nullptr);
        // The slot numbers are part of the expectations: MATH1 must report 5, and a statement
        // reading MEAS1 must report source slot 14. TEMP has slot 0 and serves as the operand for
        // which no source header is found.
        const struct {
            const char* name;
            WfmSlotIdType slot;
        } slots[] = {{"CH1", 1}, {"CH2", 2}, {"MATH1", 5}, {"MEAS0", 13}, {"MEAS1", 14}, {"HISTO", 22}, {"TEMP", 0}};
        for (const auto& s : slots)
            w->operands.MathMeasAddElement(s.name, "LIB", plain, s.slot);
        // The references go into the same operand library as the other names but through the
        // reference chain, so only they can end up with the FLOAT generator.
        w->operands.MathMeasAddElement("REF1", "LIB", reference, 9);
        w->operands.MathMeasAddElement("REF2", "LIB", reference, 10);
        auto* plus = new MathMeasTokenCodeVectorGen("PLUS", new vocab::Body(THREADED_CODE | NONTHREADED_CODE), 1);
        auto* assign = new MathMeasTokenCodeVectorGen(
            "ASSIGN",
            new vocab::Body(THREADED_CODE | NONTHREADED_CODE | THREADED_REFERENCE_CODE | NONTHREADED_REFERENCE_CODE), 1);
        w->operators.MathMeasAddElement("+", "LIB", new vocab::Analyzer("PLUS", new vocab::OperatorStrategy(plus), false),
                                        10);
        w->operators.MathMeasAddElement("=", "LIB",
                                        new vocab::Analyzer("ASSIGN", new vocab::OperatorStrategy(assign), false), 1);
        return w;
    }();
    return *w;
}

// The working view with some values replaced where the definition's ranges do
// not reach.
class OverridingView : public IsdbFacade {
public:
    explicit OverridingView(dbmsDbObject* db) : IsdbFacade(db, ISDB_DIRTY_ACCESS_WORD) {}
    // The lookup goes by id alone: one entry replaces the value for every element of that id, and
    // the error behaviour and default are not consulted. Ids without an entry fall through to the
    // database.
    int32_t getLongAt(uint32_t id, uint32_t elem, dbErrorBehavior b, int32_t dflt) override
    {
        auto it = longs.find(id);
        return it != longs.end() ? it->second : IsdbFacade::getLongAt(id, elem, b, dflt);
    }
    std::map<uint32_t, int32_t> longs;
};

// Runs each test with the three global library roots pointing at the shared vocabulary, then puts
// the former roots back so that other tests in the process are not affected.
class OperandAnalyzers : public deftest::DefinitionStoreTest {
protected:
    void SetUp() override
    {
        openDefinition();
        Words& w = words();
        // The roots must be saved before they are overwritten below, in the same index order that
        // TearDown uses: scaler, operand, operator.
        saved_[0] = popnelmMathMeasScalerLibRoot;
        saved_[1] = popnelmMathMeasOperandLibRoot;
        saved_[2] = poprelmMathMeasOperatorLibRoot;
        popnelmMathMeasScalerLibRoot = w.scaler;
        popnelmMathMeasOperandLibRoot = w.operands.MathMeasFetchLastElement();
        poprelmMathMeasOperatorLibRoot = w.operators.MathMeasFetchLastElement();
    }
    void TearDown() override
    {
        popnelmMathMeasScalerLibRoot = saved_[0];
        popnelmMathMeasOperandLibRoot = saved_[1];
        poprelmMathMeasOperatorLibRoot = saved_[2];
        // A test may point dbDirty at a view on its own stack. Resetting it here keeps a dangling
        // pointer from reaching closeDefinition() if the test left early.
        dbDirty = dirty.get();
        closeDefinition();
    }

    static MathMeasTokenStackElem* tok(MathMeasTokenType type, const char* text, uint16_t operands = 0)
    {
        MathMeasStatus status;
        uint16_t pos = 0;
        auto* token = new MathMeasTokenStackElem(type, text, &pos, operands, &status);
        // This has to be EXPECT, since a fatal gtest assertion cannot be used in a function that
        // returns a value.
        EXPECT_FALSE(status.MathMeasIsError()) << text;
        return token;
    }
    // Postfix words; the operand right before "=" is the target.
    static void build(MathMeasTokenStack& stack, const std::vector<std::string>& list)
    {
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string& s = list[i];
            // In CH1 CH2 + MATH1 = the word at index 3 is followed by "=", so MATH1 becomes the
            // target and both channels stay sources. The size test comes first so that the last
            // word does not read past the list.
            const bool target = i + 1 < list.size() && list[i + 1] == "=";
            // Both operators are pushed with an operand count of 2. The digit test comes before
            // the target test, so a number stays a scaler token even directly before "=".
            if (s == "=" || s == "+")
                stack.MathMeasPushTok(tok(s == "=" ? MATHMEAS_ASSIGNMENT_TOKEN : MATHMEAS_OPERATOR_TOKEN, s.c_str(), 2));
            else if (s[0] >= '0' && s[0] <= '9')
                stack.MathMeasPushTok(tok(MATHMEAS_SCALER_TOKEN, s.c_str()));
            else
                stack.MathMeasPushTok(tok(target ? MATHMEAS_TARGET_TOKEN : MATHMEAS_WFM_SOURCE_TOKEN, s.c_str()));
        }
    }
    // The semantic pass over a statement in a task of its own, as "tmgr" runs it;
    // the first error message ("" for none). The task must end.
    std::string analyse(MathMeasTokenStack& stack, MathMeasStatus& status)
    {
        MathMeasTokenStackCharacteristics characteristics(&stack);
        // The lambda captures by reference, so the stack, characteristics and status must stay
        // alive until the task has ended. Its end code is checked apart from the status: a refused
        // statement must report an error and still let the task end with 0.
        int ended = storetest::runInTask([&] { stack.MathMeasSemanticAnalizer(nullptr, &characteristics, &status, 0); });
        EXPECT_EQ(ended, 0) << "the compiling task stopped";
        return status.MathMeasIsError() ? status.MathMeasFetchErrorMessage(0) : "";
    }
    // The token n places from the head.
    static MathMeasSemanticState* state(MathMeasTokenStack& stack, int n)
    {
        // Counts from 0 in postfix order, operators included: in CH1 CH2 + MATH1 = index 3 is
        // MATH1. The walk does not test for the end, so n must lie within the statement.
        MathMeasTokenStackElem* t = stack.MathMeasFetchHead();
        while (n-- > 0)
            t = t->MathMeasFetchNext();
        return t->MathMeasFetchSemanticState();
    }
    // The semantic pass on the working values of a transaction of sets.
    template <typename F>
    void during(std::vector<Set> sets, F fn)
    {
        // fn runs through the beforeCommit hook while run() carries out the transaction, so it
        // sees the new values before they are committed. A fatal assertion inside fn returns from
        // fn only, not from the test.
        beforeCommit = fn;
        EXPECT_NE(run(0, std::move(sets)), -1);
        // Cleared so that a later transaction does not call a closure whose captured locals are
        // gone.
        beforeCommit = nullptr;
    }

private:
    MathMeasElement* saved_[3] = {};
};

TEST_F(OperandAnalyzers, AMathTargetIsReadInStepAndWaitsUntilConsumedAMeasurementTargetDoesNot)
{
    during({}, [&] {
        MathMeasTokenStack math;
        build(math, {"CH1", "CH2", "+", "MATH1", "="});
        MathMeasStatus status;
        ASSERT_EQ(analyse(math, status), "");
        // Index 3 is the target MATH1, index 0 the source CH1. The consumption mode of 1 here
        // contrasts with the 0 expected of MEAS1 below.
        EXPECT_EQ(state(math, 3)->fetchSourceReadMode(), SYNCHRONIOUS);
        EXPECT_EQ(state(math, 3)->fetchTargetConsumptionMode(), 1);
        EXPECT_EQ(state(math, 3)->fetchAddressType(), REFERENCE);
        EXPECT_EQ(state(math, 0)->fetchAddressType(), NORMAL);
        EXPECT_EQ(state(math, 0)->getExpectedWaveform(false)->getWaveformSourceSlot(), 1);

        MathMeasTokenStack meas;
        build(meas, {"MEAS0", "MEAS1", "="});
        MathMeasStatus measStatus;
        ASSERT_EQ(analyse(meas, measStatus), "");
        EXPECT_EQ(state(meas, 1)->fetchSourceReadMode(), ASYNCHRONIOUS);
        EXPECT_EQ(state(meas, 1)->fetchTargetConsumptionMode(), 0);
    });
}

TEST_F(OperandAnalyzers, TheTargetsHeaderFollowsTheExpression)
{
    during({}, [&] {
        // Each statement has the valid source CH2, so the refusal comes from the target alone. The
        // target is words[1], which also labels the trace.
        const struct {
            std::vector<std::string> words;
            const char* error;
        } refused[] = {
            {{"CH2", "CH1", "="}, "Invalid reference waveform of expression"},
            {{"CH2", "REF2", "="}, "Invalid reference waveform of expression"},
            {{"CH2", "MEAS1", "="}, "Invalid assignment to a Meas waveform"},
            {{"CH2", "HISTO", "="}, MATHMEAS_ERR_TARGET_SLOT},
        };
        for (const auto& c : refused) {
            SCOPED_TRACE(c.words[1]);
            MathMeasTokenStack stack;
            build(stack, c.words);
            MathMeasStatus status;
            EXPECT_EQ(analyse(stack, status), c.error);
            EXPECT_TRUE(status.MathMeasIsNonRecoverable());
        }

        // A number brings no waveform header, so the target gets the math reference: an FP32
        // vector, marked static, that carries MATH1's own slot 5.
        MathMeasTokenStack scalar;
        build(scalar, {"2", "MATH1", "="});
        MathMeasStatus s1;
        ASSERT_EQ(analyse(scalar, s1), "");
        const WfmFacade* reference = state(scalar, 1)->getExpectedWaveform(false);
        EXPECT_EQ(reference->getWaveformDataType(0), WFMDATA_VECTOR);
        EXPECT_EQ(reference->getExplicitDimensionFormat(0, 0), EXPLICIT_FP32) << "the math reference waveform";
        EXPECT_NE(reference->isWfmSetStatic(), 0u);
        EXPECT_EQ(reference->getWfmSetSlotID(), 5);

        MathMeasTokenStack vector;
        build(vector, {"CH2", "MATH1", "="});
        MathMeasStatus s2;
        ASSERT_EQ(analyse(vector, s2), "");
        const WfmFacade* source = state(vector, 0)->getExpectedWaveform(false);
        const WfmFacade* copy = state(vector, 1)->getExpectedWaveform(false);
        // The target must own a separate header. Its scale becomes 1.0, and sharing the object
        // would change the source as well.
        EXPECT_NE(copy, source);
        EXPECT_EQ(copy->getExplicitDimensionFormat(0, 0), EXPLICIT_INT16) << "a copy of channel 2's header";
        // The copied header keeps the slot of CH2, so 2 is expected here and not MATH1's 5.
        EXPECT_EQ(copy->getWfmSetSlotID(), 2);
        EXPECT_EQ(copy->getWaveformSourceSlot(), 2);
        EXPECT_EQ(copy->getExplicitDimensionScale(0, 0), 1.0) << "in physical units";
    });
}

// A channel acquired into the waveform database is a hit map, which no math
// target takes.
TEST_F(OperandAnalyzers, AMathTargetRefusesAWaveformDatabaseChannel)
{
    during({set(kHorzAcqMode, DIGwfmDB)}, [&] {
        // CH1 is first analysed alone to establish that it is accepted as a source and has the hit
        // map type. The error further down can then only come from the assignment.
        MathMeasTokenStack source(tok(MATHMEAS_WFM_SOURCE_TOKEN, "CH1"));
        MathMeasStatus s0;
        ASSERT_EQ(analyse(source, s0), "");
        ASSERT_EQ(state(source, 0)->getExpectedWaveform(false)->getWaveformDataType(0), WFMDATA_ZIZIR);

        MathMeasTokenStack stack;
        build(stack, {"CH1", "MATH1", "="});
        MathMeasStatus status;
        EXPECT_EQ(analyse(stack, status), MATHMEAS_ERR_INVALID_MATH_ASSIGNMENT);
        EXPECT_TRUE(status.MathMeasIsNonRecoverable());
    });
}

TEST_F(OperandAnalyzers, TheImmediateMeasurementSlotIsPreset)
{
    during({}, [&] {
        MathMeasTokenStack stack;
        build(stack, {"MEAS1", "MEAS0", "="});
        MathMeasStatus status;
        ASSERT_EQ(analyse(stack, status), "");
        // The target MEAS0 is at index 1. It holds the preset value and validity before any
        // measurement has run, yet already names MEAS1, slot 14, as its source.
        WfmFacade* target = state(stack, 1)->getExpectedWaveform(false);
        EXPECT_DOUBLE_EQ(target->getMeasurementValue(), 9.9e37);
        EXPECT_EQ(target->getMeasurementValidity(), 39);
        EXPECT_EQ(target->getWaveformSourceSlot(), 14);
        EXPECT_NE(state(stack, 0)->getExpectedWaveform(false)->getMeasurementValidity(), 39) << "the source is not";
    });
}

TEST_F(OperandAnalyzers, AnOperandWithParametersIsRefused)
{
    during({}, [&] {
        // The same operand with a count of 0 passes in other tests, so the count of 1 is what is
        // refused.
        MathMeasTokenStack stack(tok(MATHMEAS_WFM_SOURCE_TOKEN, "CH1", 1));
        MathMeasStatus status;
        EXPECT_EQ(analyse(stack, status), "Unexpected or Missing Parameters for this operand");
        EXPECT_TRUE(status.MathMeasIsNonRecoverable());
    });
}

// The generator names of both lists of the first token's block.
std::string placed(MathMeasSemanticState* s)
{
    MathMeasCodeBlock* block = s->MathMeasFetchCodeBlock();
    std::string out;
    // The threaded list is read first, then the non-threaded one, with a space after each name and
    // no mark between the lists. "SRC SRC " therefore shows two entries but not how they are
    // split.
    for (bool threaded : {true, false}) {
        const uint16_t n =
            threaded ? block->fetchThreadedCodeGeneratorCount() : block->fetchNonThreadedCodeGeneratorCount();
        for (uint16_t i = 0; i < n; ++i) {
            const CodeGeneratorHandle* h = threaded ? block->fetchThreadedHandle(i) : block->fetchNonThreadedHandle(i);
            out += h->ptcgTokenCodeGenerator->pcgCodeGenGet()->MathMeasFetchName();
            out += ' ';
        }
    }
    return out;
}

TEST_F(OperandAnalyzers, AReferenceVectorsCodeFollowsItsSampleFormat)
{
    // The first two rows differ only in sample format, and so in generator. The third has two
    // explicit dimensions and is refused, so its placed and length fields are never compared.
    const struct {
        uint32_t format;
        int32_t explicitDims;
        const char* error;
        const char* placed;
        uint32_t length;
    } cases[] = {
        {WFMexplicitInt16, 1, "", "SRC SRC ", 5032},
        {WFMexplicitFP32, 1, "", "FLOAT FLOAT ", 5032},
        {WFMexplicitInt16, 2, "Unable to analyze REF waveform", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placed);
        during({set(kRefAcqType, ACQrt, 0), set(kRefFormat, c.format, 0), set(kRefExpDimCnt, c.explicitDims, 0)}, [&] {
            MathMeasTokenStack stack(tok(MATHMEAS_WFM_SOURCE_TOKEN, "REF1"));
            MathMeasStatus status;
            EXPECT_EQ(analyse(stack, status), c.error);
            // Leaves only the lambda: the transaction still finishes and the loop goes on. After
            // an error the code block and record length are not examined.
            if (*c.error != '\0')
                return;
            EXPECT_EQ(placed(state(stack, 0)), c.placed);
            EXPECT_EQ(state(stack, 0)->getTargetNumberOfDimensions(), 1);
            // 5000 + 2 * 16 = 5032.
            EXPECT_EQ(state(stack, 0)->getTargetRecordLength(0), c.length) << "the definition's 5000 points and 16 guard points each side";
        });
    }
}

TEST_F(OperandAnalyzers, SourcesWithoutARecordAreACompileErrorNotAStop)
{
    // Declared outside the lambda so that it outlives the time dbDirty points at it.
    OverridingView view(store.get());
    view.longs[kMathRecordLength] = 0;   // a math published as a pixmap
    during({}, [&] {
        MathMeasTokenStack temporary(tok(MATHMEAS_WFM_SOURCE_TOKEN, "TEMP"));
        MathMeasStatus s1;
        EXPECT_EQ(analyse(temporary, s1), MATHMEAS_ERR_NO_SOURCE_HEADER);
        EXPECT_TRUE(s1.MathMeasIsNonRecoverable());

        // Swapped in only for the MATH1 statement, so the TEMP case above is refused on unmodified
        // values. Both must give the same error, although one lacks a slot and the other a record
        // length.
        dbDirty = &view;
        MathMeasTokenStack math(tok(MATHMEAS_WFM_SOURCE_TOKEN, "MATH1"));
        MathMeasStatus s2;
        EXPECT_EQ(analyse(math, s2), MATHMEAS_ERR_NO_SOURCE_HEADER);
        EXPECT_TRUE(s2.MathMeasIsNonRecoverable());
        // Put back before the lambda returns, so that the rest of the transaction works on the
        // regular view and not on the forced length of 0.
        dbDirty = dirty.get();
    });
}

}  // namespace operand_test
