// The operator and function bodies on the value stack, each case through the
// scalar class and its vector twin, against values the C library computes;
// and vector bodies run by the executor over samples.
#include "mathmeas/runtime/bodies/mathmeas_math_bodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "mathmeas/compiler/mathmeas_code_generators.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/mathmeas_rtl_code.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "waveform/wfm_facade.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

class Prototypes : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (ptcbMathMeasVectorDiv == nullptr)
            MathMeasCreateMathTemplateCB();
    }
};

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Runs one pass of a clone of prototype on operands pushed left first; gives
// what it leaves on top and the depth change.
struct Outcome {
    double top;
    int depthChange;
};
Outcome runOn(MathMeasTokenCodeBody* prototype, std::vector<double> operands, bool nonThreaded)
{
    SnipletContext context(nullptr, nullptr, nullptr);
    MathMeasStack stack(100);
    context.pExecutionStack = &stack;
    for (double v : operands)
        stack.push(v);
    const int before = stack.MathMeasStackDepth();
    std::unique_ptr<MathMeasTokenCodeBody> body(prototype->clone());
    if (nonThreaded)
        body->scNonThreaded(context);
    else
        body->scThreaded(context);
    Outcome out{0.0, stack.MathMeasStackDepth() - before};
    if (stack.MathMeasStackDepth() > 0)
        out.top = stack.dPop();
    context.pExecutionStack = nullptr;
    return out;
}

TEST_F(Prototypes, OperatorsAndFunctionsPushTheLibrarysResultForTheCasesThatMatter)
{
    struct Case {
        const char* what;
        MathMeasTokenCodeBody* scalar;
        MathMeasTokenCodeBody* vector;
        std::vector<double> operands;
        double expected;
    };
    const Case cases[] = {
        {"5 - 3", ptcbMathMeasScalarMinus, ptcbMathMeasVectorMinus, {5, 3}, 2.0},
        {"5 / 3", ptcbMathMeasScalarDiv, ptcbMathMeasVectorDiv, {5, 3}, 5.0 / 3.0},
        {"1 / 0", ptcbMathMeasScalarDiv, ptcbMathMeasVectorDiv, {1, 0}, kInf},
        {"-1 / 0", ptcbMathMeasScalarDiv, ptcbMathMeasVectorDiv, {-1, 0}, -kInf},
        {"0 / 0", ptcbMathMeasScalarDiv, ptcbMathMeasVectorDiv, {0, 0}, kNaN},
        {"2 * 4", ptcbMathMeasScalarMult, ptcbMathMeasVectorMult, {2, 4}, 8.0},
        {"2 + 4", ptcbMathMeasScalarPlus, ptcbMathMeasVectorPlus, {2, 4}, 6.0},
        {"-0.0 >? 0.0: the left one", ptcbMathMeasScalarMaxOp, ptcbMathMeasVectorMaxOp, {-0.0, 0.0}, -0.0},
        {"NaN >? 1: the left NaN", ptcbMathMeasScalarMaxOp, ptcbMathMeasVectorMaxOp, {kNaN, 1}, kNaN},
        {"1 >? NaN: the left 1", ptcbMathMeasScalarMaxOp, ptcbMathMeasVectorMaxOp, {1, kNaN}, 1.0},
        {"1 >? 2", ptcbMathMeasScalarMaxOp, ptcbMathMeasVectorMaxOp, {1, 2}, 2.0},
        {"3 <? 2", ptcbMathMeasScalarMinOp, ptcbMathMeasVectorMinOp, {3, 2}, 2.0},
        {"1 <? NaN", ptcbMathMeasScalarMinOp, ptcbMathMeasVectorMinOp, {1, kNaN}, 1.0},
        {"NaN == NaN", ptcbMathMeasScalarEquivalent, ptcbMathMeasVectorEquivalent, {kNaN, kNaN}, 0.0},
        {"2 == 2", ptcbMathMeasScalarEquivalent, ptcbMathMeasVectorEquivalent, {2, 2}, 1.0},
        {"NaN != 1", ptcbMathMeasScalarNotEquivalent, ptcbMathMeasVectorNotEquivalent, {kNaN, 1}, 1.0},
        {"2 != 2", ptcbMathMeasScalarNotEquivalent, ptcbMathMeasVectorNotEquivalent, {2, 2}, 0.0},
        {"NaN < 1", ptcbMathMeasScalarLessThan, ptcbMathMeasVectorLessThan, {kNaN, 1}, 0.0},
        {"1 <= NaN", ptcbMathMeasScalarLessThanEq, ptcbMathMeasVectorLessThanEq, {1, kNaN}, 0.0},
        {"NaN > 1", ptcbMathMeasScalarGreaterThan, ptcbMathMeasVectorGreaterThan, {kNaN, 1}, 0.0},
        {"1 >= NaN", ptcbMathMeasScalarGreaterThanEq, ptcbMathMeasVectorGreaterThanEq, {1, kNaN}, 0.0},
        {"1 < 2", ptcbMathMeasScalarLessThan, ptcbMathMeasVectorLessThan, {1, 2}, 1.0},
        {"2 <= 2", ptcbMathMeasScalarLessThanEq, ptcbMathMeasVectorLessThanEq, {2, 2}, 1.0},
        {"3 > 2", ptcbMathMeasScalarGreaterThan, ptcbMathMeasVectorGreaterThan, {3, 2}, 1.0},
        {"2 >= 3", ptcbMathMeasScalarGreaterThanEq, ptcbMathMeasVectorGreaterThanEq, {2, 3}, 0.0},
        {"SQRT(-1)", ptcbMathMeasScalarSqrt, ptcbMathMeasVectorSqrt, {-1}, std::sqrt(-1.0)},
        {"LN(-1)", ptcbMathMeasScalarLn, ptcbMathMeasVectorLn, {-1}, std::log(-1.0)},
        {"LOG(-1)", ptcbMathMeasScalarLog, ptcbMathMeasVectorLog, {-1}, std::log10(-1.0)},
        {"ASIN(2)", ptcbMathMeasScalarASin, ptcbMathMeasVectorASin, {2}, std::asin(2.0)},
        {"ACOS(2)", ptcbMathMeasScalarACos, ptcbMathMeasVectorACos, {2}, std::acos(2.0)},
        {"LN(0)", ptcbMathMeasScalarLn, ptcbMathMeasVectorLn, {0}, -kInf},
        {"LOG(0)", ptcbMathMeasScalarLog, ptcbMathMeasVectorLog, {0}, -kInf},
        {"LOG(1000)", ptcbMathMeasScalarLog, ptcbMathMeasVectorLog, {1000}, 3.0},
        {"EXP(1)", ptcbMathMeasScalarExp, ptcbMathMeasVectorExp, {1}, std::exp(1.0)},
        {"CEIL(-0.5): +0", ptcbMathMeasScalarCeil, ptcbMathMeasVectorCeil, {-0.5}, 0.0},
        {"FLOOR(-0): +0", ptcbMathMeasScalarFloor, ptcbMathMeasVectorFloor, {-0.0}, 0.0},
        {"FLOOR(-0.5)", ptcbMathMeasScalarFloor, ptcbMathMeasVectorFloor, {-0.5}, -1.0},
        {"FABS(-2)", ptcbMathMeasScalarFabs, ptcbMathMeasVectorFabs, {-2}, 2.0},
        {"SIN(1)", ptcbMathMeasScalarSin, ptcbMathMeasVectorSin, {1}, std::sin(1.0)},
        {"COS(1)", ptcbMathMeasScalarCos, ptcbMathMeasVectorCos, {1}, std::cos(1.0)},
        {"TAN(1)", ptcbMathMeasScalarTan, ptcbMathMeasVectorTan, {1}, std::tan(1.0)},
        {"ATAN(1)", ptcbMathMeasScalarATan, ptcbMathMeasVectorATan, {1}, std::atan(1.0)},
        {"SINH(1)", ptcbMathMeasScalarSinh, ptcbMathMeasVectorSinh, {1}, std::sinh(1.0)},
        {"COSH(1)", ptcbMathMeasScalarCosh, ptcbMathMeasVectorCosh, {1}, std::cosh(1.0)},
        {"TANH(1)", ptcbMathMeasScalarTanh, ptcbMathMeasVectorTanh, {1}, std::tanh(1.0)},
        {"-(0): -0", ptcbMathMeasScalarUnaryMinus, ptcbMathMeasVectorUnaryMinus, {0.0}, -0.0},
        {"-(2)", ptcbMathMeasScalarUnaryMinus, ptcbMathMeasVectorUnaryMinus, {2.0}, -2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcomes[] = {runOn(c.scalar, c.operands, false), runOn(c.scalar, c.operands, true),
                                    runOn(c.vector, c.operands, false)};
        for (const Outcome& o : outcomes) {
            EXPECT_EQ(o.depthChange, 1 - static_cast<int>(c.operands.size()));
            if (std::isnan(c.expected))
                EXPECT_TRUE(std::isnan(o.top)) << o.top;
            else
                EXPECT_TRUE(sameBits(o.top, c.expected)) << o.top << " for " << c.expected;
        }
    }
    // Unary plus keeps the very NaN it was given; the null operation leaves the stack.
    const double payload = std::nan("0x5a5");
    EXPECT_TRUE(sameBits(runOn(ptcbMathMeasScalarUnaryPlus, {payload}, false).top, payload));
    EXPECT_TRUE(sameBits(runOn(ptcbMathMeasVectorUnaryPlus, {payload}, true).top, payload));
    const Outcome untouched = runOn(ptcbMathMeasNullOp, {7.5}, false);
    EXPECT_EQ(untouched.depthChange, 0);
    EXPECT_EQ(untouched.top, 7.5);
}

TEST_F(Prototypes, ScalarsRunInEitherBlockVectorsInThreadedBlocksOnly)
{
    const MathMeasTokenCodeBody* scalars[] = {ptcbMathMeasScalarDiv, ptcbMathMeasScalarTanh,
                                              ptcbMathMeasScalarNotEquivalent, ptcbMathMeasScalarUnaryMinus,
                                              ptcbMathMeasVectorUnaryMinus, ptcbMathMeasScalarUnaryPlus,
                                              ptcbMathMeasVectorUnaryPlus, ptcbMathMeasNullOp};
    for (const MathMeasTokenCodeBody* p : scalars)
        EXPECT_EQ(p->ulCapabilityListGet(), 0xA0u);
    const MathMeasTokenCodeBody* vectors[] = {ptcbMathMeasVectorDiv, ptcbMathMeasVectorTanh,
                                              ptcbMathMeasVectorMinOp, ptcbMathMeasVectorGreaterThanEq};
    for (const MathMeasTokenCodeBody* p : vectors)
        EXPECT_EQ(p->ulCapabilityListGet(), 0x20u);
    EXPECT_NE(ptcbMathMeasScalarUnaryMinus, ptcbMathMeasVectorUnaryMinus) << "one body per role";
    std::unique_ptr<MathMeasTokenCodeBody> copy(ptcbMathMeasVectorDiv->clone());
    EXPECT_NE(copy.get(), ptcbMathMeasVectorDiv);
    EXPECT_EQ(copy->ulCapabilityListGet(), 0x20u);
    EXPECT_EQ(copy->howbig(), sizeof(MathMeasVectorDiv));
}

// A 16-bit source as its conversion will read it: the null code -32768 as NaN,
// other codes times the units per sample (here 0.5 V).
class Int16Source : public GenericResourceAdaptor {
public:
    Int16Source(const SnipletContext* context, const int16_t* samples) : context_(context), samples_(samples) {}
    double getValue() override
    {
        const int16_t code = samples_[context_->ulSampleIndex];
        return code == -32768 ? kNaN : code * 0.5;
    }

private:
    const SnipletContext* context_;
    const int16_t* samples_;
};

// Pushes the run's source 0, the constant 10 and, after the operator, stores
// the top into the result array at the sample index.
class PushSource : public MathMeasTokenCodeBody {
public:
    PushSource() : MathMeasTokenCodeBody(THREADED_CODE) {}
    MathMeasTokenCodeBody* clone() override { return new PushSource(); }
    size_t howbig() override { return sizeof(PushSource); }
    SnipletContext& scThreaded(SnipletContext& c) override
    {
        c.pExecutionStack->push(source);
        c.pExecutionStack->push(10.0);
        return c;
    }
    static GenericResourceAdaptor* source;
};
GenericResourceAdaptor* PushSource::source = nullptr;

class Store : public MathMeasTokenCodeBody {
public:
    Store() : MathMeasTokenCodeBody(THREADED_CODE) {}
    MathMeasTokenCodeBody* clone() override { return new Store(); }
    size_t howbig() override { return sizeof(Store); }
    SnipletContext& scThreaded(SnipletContext& c) override
    {
        result[c.ulSampleIndex] = c.pExecutionStack->dPop();
        ++stores;
        return c;
    }
    static std::vector<double> result;
    static int stores;
};
std::vector<double> Store::result;
int Store::stores = 0;

class ScalarHeader : public WfmFacade {
public:
    WfmDataType getWaveformDataType(uint32_t) const override { return WFMDATA_SCALAR_CONST; }
    double getManifestConstantValue() const override { return 0.0; }
};

TEST_F(Prototypes, AVectorPlusOverAThousandSamplesReadsEachIndexOnceAndANullSampleStaysNaN)
{
    std::vector<int16_t> samples(1000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(i * 7 - 3000);
    samples[500] = -32768;
    Store::result.assign(1000, -1.0);
    Store::stores = 0;

    // Generators own their bodies and live on, as the libraries' do.
    auto generator = [](MathMeasTokenCodeBody* body) {
        return static_cast<uint16_t>(
            (new MathMeasCodeBodyGenerator("test", body, static_cast<uint16_t>(1)))->MathMeasFetchId());
    };
    const uint16_t ids[] = {generator(new PushSource), generator(ptcbMathMeasVectorPlus->clone()), generator(new Store)};
    const uint16_t sizes[] = {3};
    MathMeasCodeBlockSet* block = MathMeasCodeBlockMgr::generateASetOfCodeBlocks(nullptr, sizes, 1);
    block->generateCode(ids, 3, 1, ~0u);
    auto program = std::make_unique<MathMeas_RTL_Data>();
    program->MathMeas_SetTargetNumberOfDimensions(1);
    program->MathMeas_SetTargetRecordLength(1000, 0);
    MathMeas_Environment_Manager manager;
    ScalarHeader target;
    MathMeasSources none;
    // The context exists after the first call; its sample index drives the source.
    manager.executeCode(&target, &none, nullptr, program.get(), block, 5);
    Int16Source adaptor(manager.snipletContext(), samples.data());
    PushSource::source = &adaptor;
    // The run computes, whatever its sources say.
    mathmeasSetCharacterizers([](SnipletContext&) { return 0u; }, [](SnipletContext&, uint32_t) {});
    manager.executeCode(&target, &none, nullptr, program.get(), block, 0);
    mathmeasSetCharacterizers(nullptr, nullptr);

    EXPECT_EQ(Store::stores, 1000);
    for (size_t i = 0; i < samples.size(); ++i) {
        if (i == 500)
            EXPECT_TRUE(std::isnan(Store::result[i]));
        else
            ASSERT_EQ(Store::result[i], samples[i] * 0.5 + 10.0) << i;
    }
    EXPECT_EQ(manager.snipletContext()->pExecutionStack->MathMeasStackDepth(), 0);
    block->throwawayCode();
    MathMeasCodeBlockMgr::deleteASetOfCodeBlocks(block);
}

}  // namespace
