// Assignments, iterators and APPLY scopes on hand-built postfix statements
// through the real semantic pass and program assembly: where the store goes
// by the expression's code, the min/max generator of a min-max target, the
// statement's record lengths, the limit of target blocks and the environment
// every part of an APPLY scope is analysed in.
#include "mathmeas/compiler/mathmeas_assignment_analyzers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas_analyzer_lexicon.h"

namespace assignment_test {

using lexicon::Analysis;
using lexicon::lexicon;
using lexicon::Shape;
using Generators = std::vector<MathMeasTokenCodeGenerator*>;

class Assignments : public Analysis {
protected:
    // A further operand token with a header of the test's.
    static MathMeasTokenStackElem* operand(const char* name, const Shape& s)
    {
        MathMeasTokenStackElem* t = tok(MATHMEAS_PERSISTENT_WFM_TEMP_TOKEN, name);
        t->MathMeasFetchSemanticState()->setExpectedWaveform(lexicon::make(s));
        return t;
    }
};

TEST_F(Assignments, TheStoreFollowsTheCodeOfTheExpression)
{
    lexicon::Lexicon& x = lexicon();
    const auto src = x.source;
    struct Block {
        bool threaded;
        Generators list;
    };
    const struct {
        const char* what;
        std::vector<std::string> words;
        std::vector<Block> blocks;
    } cases[] = {
        {"code that runs either way is stored threaded",
         {"CH1", "CH2", "+", "MATH1", "=", ";"},
         {{true, {src, src, x.plus, src, x.store, x.iterate}}}},
        {"threaded code", {"CH1", "@", "MATH1", "=", ";"}, {{true, {src, x.threaded, src, x.store, x.iterate}}}},
        {"non-threaded code", {"CH1", "#", "MATH1", "=", ";"}, {{false, {src, x.nonThreaded, src, x.store, x.iterate}}}},
        // A constant computed once reaches a threaded store through a temporary
        // of its own block, run first.
        {"a constant computed by non-threaded code, threaded first",
         {"2", "#", "MATH1", "=", ";"},
         {{false, {src, x.nonThreaded, src, x.dotStore, x.iterate}}, {true, {src, src, x.store, x.iterate}}}},
        {"the same without a reference-threaded store",
         {"2", "#", "MATH1", ":=", ";"},
         {{false, {src, x.nonThreaded, src, x.storeNonThreaded, x.iterate}}}},
        {"a temporary's value, threaded", {"CH1", "@", "MATH_TEMP0", ".=", ";"},
         {{true, {src, x.threaded, src, x.dotStore, x.iterate}}}},
        {"a temporary's value, non-threaded", {"CH1", "#", "MATH_TEMP0", ".=", ";"},
         {{false, {src, x.nonThreaded, src, x.dotStore, x.iterate}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        during([&](lexicon::SpectralView&) {
            MathMeasTokenStack stack;
            build(stack, c.words);
            MathMeasTokenStackCharacteristics characteristics(&stack);
            MathMeasStatus status;
            ASSERT_EQ(analyse(stack, status), "");
            ASSERT_EQ(stack.MathMeasFetchCodeBlockCount(), c.blocks.size());
            for (size_t b = 0; b < c.blocks.size(); ++b) {
                MathMeasCodeBlock* block = stack.MathMeasFetchCodeBlock(static_cast<uint16_t>(b));
                EXPECT_EQ(block->fetchBlockCapability(), c.blocks[b].threaded ? THREADABLE : NONTHREADABLE) << b;
                EXPECT_EQ(list(block, c.blocks[b].threaded), c.blocks[b].list) << b;
                EXPECT_TRUE(list(block, !c.blocks[b].threaded).empty()) << b;
            }
            // The assembled program runs the blocks in that order (a temporary's
            // value alone is no program).
            characteristics.MathMeasCharacterizeTokenStack(&status);
            if (characteristics.fetchTarget() == nullptr)
                return;
            MathMeas_RTL_Data program;
            stack.MathMeasBuildRTLData(&characteristics, &program, &status);
            ASSERT_FALSE(status.MathMeasIsError());
            ASSERT_EQ(program.MathMeas_FetchNumberOfCodeBlocks(), c.blocks.size());
            for (size_t b = 0; b < c.blocks.size(); ++b) {
                MathMeas_RTL_Data::CodeGenInfo* info = program.MathMeas_FetchCodeGenInfo(static_cast<uint16_t>(b));
                EXPECT_EQ(info->usExecutionMode, c.blocks[b].threaded ? 1 : 2) << b;
                EXPECT_EQ(info->usDepth, c.blocks[b].list.size()) << b;
            }
        });
    }
}

TEST_F(Assignments, AMinMaxTargetGetsTheMinMaxGeneratorInTheListOfTheStore)
{
    lexicon::Lexicon& x = lexicon();
    const auto src = x.source;
    Shape minMax;
    minMax.storage = EXPLICIT_MIN_MAX;
    const struct {
        const char* what;
        Shape shape;
        bool nonThreaded;
        bool threaded;
        Generators list;
    } cases[] = {
        {"threaded", minMax, false, true, {src, src, x.store, x.minMax, x.iterate}},
        {"non-threaded", minMax, true, false, {src, x.nonThreaded, src, x.store, x.minMax, x.iterate}},
        {"a sample target has none", Shape{}, false, true, {src, src, x.store, x.iterate}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        during([&](lexicon::SpectralView&) {
            MathMeasTokenStack stack;
            stack.MathMeasPushTok(operand("A", c.shape));
            if (c.nonThreaded)
                stack.MathMeasPushTok(tok(MATHMEAS_OPERATOR_TOKEN, "#", 1));
            build(stack, {"MATH1", "=", ";"});
            MathMeasStatus status;
            ASSERT_EQ(analyse(stack, status), "");
            ASSERT_EQ(stack.MathMeasFetchCodeBlockCount(), 1);
            EXPECT_EQ(list(stack.MathMeasFetchCodeBlock(0), c.threaded), c.list);
        });
    }
}

TEST_F(Assignments, TheResultIsTheTargetInItsSlotShapedByTheExpression)
{
    const struct {
        const char* what;
        uint32_t frames;
        bool isStatic;
    } cases[] = {{"a live record", 0, false}, {"a static segmented set", 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        during([&](lexicon::SpectralView&) {
            Shape s;
            s.frames = c.frames;
            s.isStatic = c.isStatic;
            s.source = 2;
            MathMeasTokenStackElem* expression = operand("A", s);
            WfmFacade* h = expression->MathMeasFetchSemanticState()->getExpectedWaveform(false);
            h->setTTOffset(2.5e-6, 0, 0);
            h->setImplicitDimensionUserViewOffset(-1e-6, 0, 0);
            MathMeasTokenStack stack;
            stack.MathMeasPushTok(expression);
            build(stack, {"MATH1", "=", ";"});
            MathMeasStatus status;
            ASSERT_EQ(analyse(stack, status), "");
            const WfmFacade* r = state(stack, "=")->getExpectedWaveform(false);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->getWfmSetSlotID(), 5) << "MATH1's slot";
            EXPECT_EQ(r->getWaveformSourceSlot(), 2) << "the expression's source";
            EXPECT_EQ(r->isWfmSetStatic() != 0, c.isStatic);
            EXPECT_EQ(r->getWaveformSetType(), c.frames > 0 ? WFMSET_TREVANISH : WFMSET_SINGLE);
            if (c.frames > 0) {
                EXPECT_EQ(r->getNumberOfTrevanishs(0), c.frames);
            }
            EXPECT_DOUBLE_EQ(r->getImplicitDimensionScale(0, 0), 1e-9) << "the expression's";
            EXPECT_DOUBLE_EQ(r->getImplicitDimensionUserViewOffset(0, 0), -1e-6);
            EXPECT_EQ(r->getExplicitDimensionFormat(0, 0), EXPLICIT_FP32);
        });
    }
}

TEST_F(Assignments, TheStatementsLengthsAreTheExpressionsOrForAScalarTheTargets)
{
    during([&](lexicon::SpectralView&) {
        Shape charged;
        charged.pre = charged.post = 16;
        MathMeasTokenStack vector;
        vector.MathMeasPushTok(operand("A", charged));
        build(vector, {"MATH1", "=", ";"});
        MathMeasStatus s1;
        ASSERT_EQ(analyse(vector, s1), "");
        for (const char* t : {"=", ""}) {
            SCOPED_TRACE(std::string("vector expression, token ") + t);
            EXPECT_EQ(state(vector, t)->getTargetNumberOfDimensions(), 1);
            EXPECT_EQ(state(vector, t)->getTargetRecordLength(0), 1032u) << "A's whole buffer";
        }

        MathMeasTokenStack scalar;
        build(scalar, {"2", "MATH1", "=", ";"});
        MathMeasStatus s2;
        ASSERT_EQ(analyse(scalar, s2), "");
        EXPECT_EQ(state(scalar, "2")->getTargetNumberOfDimensions(), 0) << "a constant has none";
        const uint32_t target = state(scalar, "MATH1")->getTargetRecordLength(0);
        EXPECT_GT(target, 0u);
        for (const char* t : {"=", ""}) {
            SCOPED_TRACE(std::string("scalar expression, token ") + t);
            EXPECT_EQ(state(scalar, t)->getTargetNumberOfDimensions(), 1);
            EXPECT_EQ(state(scalar, t)->getTargetRecordLength(0), target);
        }
    });
}

TEST_F(Assignments, TheTwentiethTargetBlockOfAStatementIsTooComplex)
{
    for (int statements : {19, 20}) {
        SCOPED_TRACE(statements);
        during([&](lexicon::SpectralView&) {
            MathMeasTokenStack stack;
            for (int i = 0; i < statements; ++i)
                build(stack, {"CH1", "MATH1", "=", ";"});
            MathMeasStatus status;
            const std::string error = analyse(stack, status);
            if (statements == 19) {
                EXPECT_EQ(error, "");
                EXPECT_EQ(stack.MathMeasFetchCodeBlockCount(), 19);
            } else {
                EXPECT_EQ(error, "Expression is too complex, cannot generate code");
                EXPECT_TRUE(status.MathMeasIsNonRecoverable());
            }
        });
    }
}

TEST_F(Assignments, EachApplyScopeIsAnalysedInItsOwnEnvironmentAndAnalysisEndsInTheBase)
{
    const struct {
        const char* what;
        int scopes;
        std::vector<std::string> words;
        std::vector<int> probed;   // the environment each PROBE saw, by creation order
    } cases[] = {
        {"one scope", 1, {"BEGIN", "PROBE", "@", "END", "MATH1", "=", ";"}, {1}},
        {"two after another",
         2,
         {"BEGIN", "PROBE", "@", "END", "BEGIN", "PROBE", "@", "END", "+", "MATH1", "=", ";"},
         {1, 2}},
        {"nested",
         2,
         {"BEGIN", "BEGIN", "PROBE", "@", "END", "PROBE", "+", "@", "END", "MATH1", "=", ";"},
         {2, 1}},
        {"an APPLY function opens a scope of its own",
         2,
         {"BEGIN", "GATE", "PROBE", "@", "END", "PROBE", "@", "END", "MATH1", "=", ";"},
         {2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        during([&](lexicon::SpectralView&) {
            // Parsing makes one environment per scope in order; analysis starts at the base.
            auto* manager = new MathMeas_Environment_Manager;
            std::vector<MathMeas_Environment*> created{manager->fetchCurrentEnvironment()};
            for (int s = 0; s < c.scopes; ++s)
                created.push_back(manager->createNewEnvironment());
            manager->resetToBaseEnvironment();
            MathMeasTokenStack stack(manager);
            build(stack, c.words);
            lexicon::probed.clear();
            MathMeasStatus status;
            ASSERT_EQ(analyse(stack, status, manager), "");
            std::vector<MathMeas_Environment*> expected;
            for (int i : c.probed)
                expected.push_back(created[static_cast<size_t>(i)]);
            EXPECT_EQ(lexicon::probed, expected);
            EXPECT_EQ(manager->fetchCurrentEnvironment(), created[0]);
            EXPECT_EQ(manager->currentLevel(), 1);
            // The end token's code: the begin token's, the bracketed value's, its own.
            MathMeasTokenStackElem* end = find(stack, "END");
            ASSERT_NE(end, nullptr);
            EXPECT_EQ(end->MathMeasFetchSemanticState()->fetchCodeCapabilities(), THREADABLE);
        });
    }
}

TEST_F(Assignments, AnEndTokenPlacesTheBeginTokensCodeThenTheValuesThenItsOwn)
{
    lexicon::Lexicon& x = lexicon();
    during([&](lexicon::SpectralView&) {
        auto* manager = new MathMeas_Environment_Manager;
        manager->createNewEnvironment();
        manager->resetToBaseEnvironment();
        MathMeasTokenStack stack(manager);
        build(stack, {"BEGIN", "PROBE", "@", "END", "MATH1", "=", ";"});
        MathMeasStatus status;
        ASSERT_EQ(analyse(stack, status, manager), "");
        ASSERT_EQ(stack.MathMeasFetchCodeBlockCount(), 1);
        EXPECT_EQ(list(stack.MathMeasFetchCodeBlock(0), true),
                  (Generators{x.applyBegin, x.source, x.threaded, x.applyEnd, x.source, x.store, x.iterate}));
    });
}

}  // namespace assignment_test
