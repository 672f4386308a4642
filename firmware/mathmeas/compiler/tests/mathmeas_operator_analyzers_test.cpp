// Operator and measurement-function analyzers on hand-built postfix statements
// through the real semantic pass: operands whose headers the test sets (further
// operands keep the header they were given), the result's kind, header, sizes,
// storage, frames and base type, and the errors of the chain.
#include "mathmeas/compiler/mathmeas_operator_analyzers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "mathmeas/compiler/mathmeas_operand_analyzers.h"
#include "mathmeas/compiler/mathmeas_semantic_state.h"
#include "mathmeas/compiler/mathmeas_units_strategies.h"
#include "mathmeas_test_vocabulary.h"
#include "paramdb/isdb_facade.h"
#include "run_in_task.h"
#include "waveform/wfm_curve_state.h"
#include "waveform/wfm_set.h"

namespace operator_test {

using vocab::keep;

// Each generator gets a new body with the same five code flags and the same size of 4, so two
// generators differ only by their name.
MathMeasTokenCodeGenerator* generator(const char* name)
{
    return keep(new MathMeasTokenCodeVectorGen(
        name, new vocab::Body(UNIVERSAL_CODE | THREADED_REFERENCE_CODE | NONTHREADED_REFERENCE_CODE |
                              THREADED_CODE | NONTHREADED_CODE),
        4));
}

// `scaler` has no initializer and holds an indeterminate value until words() sets it, so a Words
// must come from words() and not be built on its own.
struct Words {
    MathMeasOperandElementFactory operands;
    MathMeasOperatorElementFactory operators;
    MathMeasScalerElement* scaler;
};

// Built once, on the first call, and then shared by all the tests. It is not deleted, so the
// library elements outlive each fixture that points the global roots at them. Tests must treat it
// as read-only, or one test would change the vocabulary of the next.
Words& words()
{
    // The inner `w` shadows the static one on purpose of scope: the lambda fills a local pointer,
    // and its return value initializes the static exactly once.
    static Words* w = [] {
        auto* w = new Words;
        // No test here looks at the code generated for an operand, so one generator serves all the
        // operand analyzers.
        MathMeasTokenCodeGenerator* src = generator("SRC");
        auto* scalar = keep(new MathMeasOperandSemanticAnalyzerForScalar(
            "SCALAR", keep(new MathMeasOperandSemanticAnalyzerForMeasurements("MEAS", src, nullptr, nullptr, nullptr)),
            keep(new MathMeasOperandSemanticAnalyzerForConstants("CONST", src, nullptr, nullptr, nullptr)), nullptr,
            nullptr));
        auto* vector = keep(new MathMeasOperandSemanticAnalyzerForVlist("VEC", src, nullptr, nullptr, nullptr));
        // Operands do have a pixmap analyzer while "+" has none. A pixmap operand therefore gets
        // through its own analysis and is refused only at the operator, which TheChainsErrors
        // relies on.
        auto* pixmap = keep(new MathMeasOperandSemanticAnalyzerForPixMap("PIX", src, nullptr, nullptr, nullptr));
        auto* operand = keep(new MathMeasOperandSemanticAnalyzer(
            "OPERAND", keep(new MathMeasOperandSemanticAnalyzerForScopeData("KIND", scalar, vector, pixmap, nullptr, nullptr)),
            nullptr, nullptr));
        // Literals share the analyzer chain of the named operands, so the token "2" is analyzed by
        // the same objects as A and B.
        w->scaler = new MathMeasScalerElement("LIB", operand, nullptr);
        // Both names lead to the same analyzer, so a difference between left and right in a result
        // comes from the headers or the order and not from the name.
        for (const char* name : {"A", "B"})
            w->operands.MathMeasAddElement(name, "LIB", operand, 0);

        // "+": vectors and scalars; no pixmap analyzer.
        auto* add = keep(new MathMeasBinaryOperatorSemanticAnalyzer(
            "ADD", 2,
            keep(new MathMeasBinaryOperatorSemanticAnalyzerForScopeData(
                "ADDKIND",
                keep(new MathMeasBinaryOperatorSemanticAnalyzerForScalar(
                    "ADDSCALAR",
                    keep(new MathMeasBinaryOperatorSemanticAnalyzerForMeasurements(
                        "ADDMEAS", generator("MM"), generator("CM"), generator("MC"), nullptr,
                        new MathMeasSimpleUnitsStrategy, nullptr)),
                    keep(new MathMeasOperatorSemanticAnalyzerForConstants("ADDCONST", generator("CC"), nullptr,
                                                                          new MathMeasSimpleUnitsStrategy, nullptr)),
                    nullptr, nullptr)),
                keep(new MathMeasBinaryOperatorSemanticAnalyzerForVlist("ADDVEC", generator("VV"), nullptr,
                                                                        new MathMeasSimpleUnitsStrategy, nullptr)),
                nullptr, new MathMeasSimpleUnitsStrategy, nullptr)),
            nullptr, nullptr));
        // The analyzer was built for two parameters and a "+" token has to carry the same count:
        // tok(..., "+", 2) goes on, tok(..., "+", 1) is refused.
        w->operators.MathMeasAddElement("+", "LIB", add, 10);

        // Measurement functions of one and two sources (their units are the
        // measurement's own).
        auto measScalar = [] {
            // A lambda and not one shared object, so that MEAN and DELAY each get their own scalar
            // chain and units strategy.
            return keep(new MathMeasOperatorSemanticAnalyzerForScalar(
                "FNSCALAR",
                keep(new MathMeasOperatorSemanticAnalyzerForMeasurements("FNMEAS", generator("FN"), nullptr,
                                                                         new MathMeas_DoNothing_UnitsStrategy, nullptr)),
                nullptr, nullptr, nullptr));
        };
        // Only the scalar slot is filled although the tests feed waveforms to the function: the
        // branch follows the kind of the result, a measurement, and not the kind of the source.
        auto* mean = keep(new MathMeasMeasurementFunctionSemanticAnalyzer(
            "MEAN", 1,
            keep(new MathMeasOperatorSemanticAnalyzerForScopeData("MEANKIND", measScalar(), nullptr, nullptr,
                                                                  new MathMeas_DoNothing_UnitsStrategy, nullptr)),
            nullptr, nullptr));
        // Two sources need their own analyzer class, because the result's static flag depends on
        // both of them, as AMeasurementIsStaticWhenItsSourcesAre checks.
        auto* delay = keep(new MathMeasTwoSrcMeasurementFunctionSemanticAnalyzer(
            "DELAY", 2,
            keep(new MathMeasOperatorSemanticAnalyzerForScopeData("DELAYKIND", measScalar(), nullptr, nullptr,
                                                                  new MathMeas_DoNothing_UnitsStrategy, nullptr)),
            nullptr, nullptr));
        // "NEG": a unary operator on vectors.
        auto* neg = keep(new MathMeasUnaryOperatorSemanticAnalyzer(
            "NEG", 1,
            keep(new MathMeasOperatorSemanticAnalyzerForScopeData(
                "NEGKIND", nullptr,
                keep(new MathMeasOperatorSemanticAnalyzerForVlist("NEGVEC", generator("NEG"), nullptr,
                                                                  new MathMeasSimpleUnitsStrategy, nullptr)),
                nullptr, new MathMeasSimpleUnitsStrategy, nullptr)),
            nullptr, nullptr));
        // Add new operators before this function returns: SetUp takes the factory's last element
        // as the library root, so the list has to be complete by then.
        w->operators.MathMeasAddElement("NEG", "LIB", neg, 30);
        w->operators.MathMeasAddElement("MEAN", "LIB", mean, 20);
        w->operators.MathMeasAddElement("DELAY", "LIB", delay, 20);
        return w;
    }();
    return *w;
}

// The working view's view size, the only value the result headers read.
class ViewSize : public IsdbFacade {
public:
    ViewSize() : IsdbFacade(nullptr, ISDB_DIRTY_ACCESS_WORD) {}
    // The key, the error behavior and the default are all ignored. Analyzer code that began to
    // read another double would silently get the view size here too.
    double getDouble(uint32_t, dbErrorBehavior, double) override { return divisions; }
    // Each test has a fresh fixture, so a test that changes this value leaves the next one at 10.
    double divisions = 10.0;
};

// An operand's header.
struct Shape {
    WfmDataType kind = WFMDATA_VECTOR;
    // Counts of points, not bytes. The byte offsets checked by the tests follow from these and the
    // format of the result.
    uint32_t pre = 0, points = 1000, post = 0;
    ExpStorageType storage = EXPLICIT_SAMPLE;
    ExpFormatType format = EXPLICIT_INT16;
    // Any value above 0 makes a segmented set, so 1 is a segmented set of one frame and not a
    // plain waveform.
    uint32_t frames = 0;   // 0: not segmented
    BaseType base = BASE_TIME;
    bool isStatic = false;
    double viewScale = 0.5;
    WfmSlotIdType source = 0;
};
Shape vec(uint32_t points) { Shape s; s.points = points; return s; }
// Constants are static from the start, unlike vectors and measurements, so a static result next to
// a constant has to be traced to the right operand.
Shape constant() { Shape s; s.kind = WFMDATA_SCALAR_CONST; s.isStatic = true; return s; }
Shape measurement(bool isStatic = false) { Shape s; s.kind = WFMDATA_SCALAR_MEAS; s.isStatic = isStatic; return s; }

// Only vectors receive sizes, format, storage, scales and base type. For a constant, a measurement
// or a pixmap just the kind, the static flag and the source slot of the Shape count, and setting
// its `points` has no effect.
WfmFacade* make(const Shape& s)
{
    WfmFacade* h = nullptr;
    if (s.kind != WFMDATA_VECTOR) {
        h = new WfmFacade(s.kind, 1);
    } else {
        // The frame count selects the constructor: the one-argument form makes a segmented set,
        // the other a single vector.
        h = s.frames > 0 ? new WfmFacade(s.frames) : new WfmFacade(WFMDATA_VECTOR, 1);
        h->setWaveformSizeAndOffsets(s.format, s.pre, s.points, s.post, 0, 0, 0, 0);
        h->setExplicitDimensionStorageType(s.storage, 0, 0);
        h->setExplicitDimensionUserViewScale(s.viewScale, 0, 0);
        h->setImplicitDimensionScale(1e-9, 0, 0);
        h->setBaseType(s.base, 0, 0);
    }
    // Set for each kind of header, since the static flag of scalars is checked as well as that of
    // waveforms.
    if (s.isStatic)
        h->makeWfmSetStatic();
    else
        h->makeWfmSetLive();
    h->setWaveformSourceSlot(s.source);
    return h;
}

// The semantic pass finds its words and the view size through globals. The fixture swaps in its
// own before each test and puts the former ones back afterwards, so other tests in the same
// program keep theirs.
class OperatorAnalyzers : public ::testing::Test {
protected:
    void SetUp() override
    {
        Words& w = words();
        // The old roots must be read before the assignments below, or TearDown would restore this
        // fixture's own values.
        saved_[0] = popnelmMathMeasScalerLibRoot;
        saved_[1] = popnelmMathMeasOperandLibRoot;
        saved_[2] = poprelmMathMeasOperatorLibRoot;
        popnelmMathMeasScalerLibRoot = w.scaler;
        popnelmMathMeasOperandLibRoot = w.operands.MathMeasFetchLastElement();
        poprelmMathMeasOperatorLibRoot = w.operators.MathMeasFetchLastElement();
        savedView_ = dbDirty;
        dbDirty = &view;
    }
    void TearDown() override
    {
        popnelmMathMeasScalerLibRoot = saved_[0];
        popnelmMathMeasOperandLibRoot = saved_[1];
        poprelmMathMeasOperatorLibRoot = saved_[2];
        // `view` is a member of the fixture, so the global has to let go of it here, before the
        // fixture is destroyed, or it would dangle.
        dbDirty = savedView_;
    }

    static MathMeasTokenStackElem* tok(MathMeasTokenType type, const char* text, uint16_t operands = 0)
    {
        MathMeasStatus status;
        uint16_t pos = 0;
        auto* token = new MathMeasTokenStackElem(type, text, &pos, operands, &status);
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. A
        // bad token is reported and still returned.
        EXPECT_FALSE(status.MathMeasIsError()) << text;
        return token;
    }
    // An operand token with a header of the test's.
    static MathMeasTokenStackElem* operand(const char* name, const Shape& s)
    {
        MathMeasTokenStackElem* t = tok(MATHMEAS_PERSISTENT_WFM_TEMP_TOKEN, name);
        // The header has to be in place before the semantic pass, where the operator's analyzer
        // reads it to derive the result.
        t->MathMeasFetchSemanticState()->setExpectedWaveform(make(s));
        return t;
    }
    // left op right (or op of one or two operands) through the semantic pass: the
    // result's header, null after an error.
    const WfmFacade* analyse(std::vector<MathMeasTokenStackElem*> tokens)
    {
        // The new stack replaces the one of the previous call. Use a returned header only until
        // the next analyse() or add(), since it was fetched from that stack.
        stack = std::make_unique<MathMeasTokenStack>();
        for (MathMeasTokenStackElem* t : tokens)
            stack->MathMeasPushTok(t);
        // Built from the stack, so it comes after the last push.
        MathMeasTokenStackCharacteristics characteristics(stack.get());
        // A fresh status for each run keeps errors of an earlier case out of error() and of the
        // check below.
        status = std::make_unique<MathMeasStatus>();
        stack->MathMeasSemanticAnalizer(nullptr, &characteristics, status.get(), 0);
        if (status->MathMeasIsError())
            return nullptr;
        // In postfix order the operator is pushed last, so the tail token's state carries the
        // result of the whole statement.
        return stack->MathMeasFetchTail()->MathMeasFetchSemanticState()->getExpectedWaveform(false);
    }
    const WfmFacade* add(const Shape& left, const Shape& right)
    {
        return analyse({operand("A", left), operand("B", right), tok(MATHMEAS_OPERATOR_TOKEN, "+", 2)});
    }
    // Gives an empty string before the first run or past the last error, so a missing message
    // shows up as a failed comparison and not as a read out of range.
    std::string error(uint16_t i = 0) const
    {
        return status && status->MathMeasFetchErrorCount() > i ? status->MathMeasFetchErrorMessage(i) : "";
    }

    ViewSize view;
    // Kept after analyse() so that a test can also read the result token's semantic state, such as
    // its target record length.
    std::unique_ptr<MathMeasTokenStack> stack;
    std::unique_ptr<MathMeasStatus> status;

private:
    MathMeasElement* saved_[3] = {};
    IsdbFacade* savedView_ = nullptr;
};

// Byte offsets of the borders inside one curve buffer. The difference of two neighbors is the size
// of a region: `data` minus `pre` is the pre-charge, `postStop` minus `postStart` the post-charge.
struct Offsets {
    uint32_t pre, data, postStart, postStop;
};
Offsets offsetsOf(const WfmFacade* h)
{
    return {h->getCurvePreChargeOffsetInBytes(0, 0), h->getCurveDataOffsetInBytes(0, 0),
            h->getPostChargeStartOffsetInBytes(0, 0), h->getPostChargeStopOffsetInBytes(0, 0)};
}

// The operand is INT16 and the result FP32, so the sizes must be worked out again and not copied:
// 16 points give 16 * 4 = 64 bytes, 1000 points give 4000.
TEST_F(OperatorAnalyzers, AWaveformPlusAConstantBecomesFloatsOverTheWaveformsPoints)
{
    Shape ch1 = vec(1000);
    ch1.pre = ch1.post = 16;
    ch1.storage = EXPLICIT_MIN_MAX;
    ch1.viewScale = 0.2;
    ch1.source = 1;
    // Both orders must give the same header, which shows that the waveform is chosen by its kind
    // and not by its position.
    for (bool waveformLeft : {true, false}) {
        SCOPED_TRACE(waveformLeft ? "CH1 + 2.0" : "2.0 + CH1");
        // No header is set on the literal; the operand analyzers supply it during the pass.
        MathMeasTokenStackElem* number = tok(MATHMEAS_SCALER_TOKEN, "2");
        MathMeasTokenStackElem* wave = operand("A", ch1);
        const WfmFacade* r = analyse({waveformLeft ? wave : number, waveformLeft ? number : wave,
                                      tok(MATHMEAS_OPERATOR_TOKEN, "+", 2)});
        ASSERT_NE(r, nullptr) << error();
        EXPECT_EQ(r->getWaveformDataType(0), WFMDATA_VECTOR);
        EXPECT_EQ(r->getExplicitDimensionFormat(0, 0), EXPLICIT_FP32);
        const Offsets o = offsetsOf(r);
        EXPECT_EQ(o.data - o.pre, 64u) << "16 floats of pre-charge";
        EXPECT_EQ(o.postStart - o.data, 4000u);
        EXPECT_EQ(o.postStop - o.postStart, 64u);
        EXPECT_EQ(r->getExplicitDimensionStorageType(0, 0), EXPLICIT_MIN_MAX);
        EXPECT_DOUBLE_EQ(r->getExplicitDimensionUserViewScale(0, 0), 0.2);
        EXPECT_EQ(r->getWaveformSourceSlot(), 1);
    }
}

// The result has the points of the shorter operand and also its pre-charge, so the sizes come from
// one operand as a whole and are not mixed.
TEST_F(OperatorAnalyzers, TwoWaveformsTakeTheShorterRecordAndTiesGoLeft)
{
    const struct {
        uint32_t left, right, points;
    } cases[] = {{1000, 500, 500}, {500, 1000, 500}, {1000, 1000, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + " + " + std::to_string(c.right));
        Shape l = vec(c.left), r = vec(c.right);
        // 4 points become 4 * 4 = 16 bytes of pre-charge when the left operand is chosen, and 0
        // when the right one is.
        l.pre = 4;   // tells the left operand's sizes from the right one's
        const WfmFacade* h = add(l, r);
        ASSERT_NE(h, nullptr) << error();
        EXPECT_EQ(h->getRecordLength(0, 0), c.points);
        // `<=` sends the tie of 1000 and 1000 to the left operand.
        const bool fromLeft = c.left <= c.right;
        EXPECT_EQ(h->getCurveDataOffsetInBytes(0, 0) - h->getCurvePreChargeOffsetInBytes(0, 0), fromLeft ? 16u : 0u);
        MathMeasSemanticState* s = stack->MathMeasFetchTail()->MathMeasFetchSemanticState();
        EXPECT_EQ(s->getTargetNumberOfDimensions(), 1);
        // The target length includes the pre-charge: 500 + 1000 gives 504, 1000 + 500 gives 500,
        // and the tie gives 1004.
        EXPECT_EQ(s->getTargetRecordLength(0), c.points + (fromLeft ? 4u : 0u)) << "the whole buffer";
    }
}

TEST_F(OperatorAnalyzers, ScalarOperationsTakeTheMeasurementsHeaderElseTheLeftOnes)
{
    Shape leftConst = constant(), rightConst = constant();
    // Slots 3 and 4 tell the constants apart, while a measurement keeps slot 0. A result with slot
    // 4 would mean that the right constant's header was taken, which no case expects.
    leftConst.source = 3;
    rightConst.source = 4;
    const struct {
        const char* name;
        Shape left, right;
        WfmDataType kind;
        WfmSlotIdType source;
        bool isStatic;
    } cases[] = {
        {"constant + measurement", leftConst, measurement(), WFMDATA_SCALAR_MEAS, 0, false},
        {"measurement + constant", measurement(true), rightConst, WFMDATA_SCALAR_MEAS, 0, true},
        {"constant + constant", leftConst, rightConst, WFMDATA_SCALAR_CONST, 3, true},
    };
    // The static flag comes with the chosen header: a static constant plus a live measurement is
    // live, and a static measurement plus a constant is static.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WfmFacade* h = add(c.left, c.right);
        ASSERT_NE(h, nullptr) << error();
        EXPECT_EQ(h->getWaveformDataType(0), c.kind);
        EXPECT_EQ(h->getWaveformSourceSlot(), c.source);
        EXPECT_EQ(h->isWfmSetStatic() != 0, c.isStatic);
        EXPECT_TRUE(stack->MathMeasFetchTail()->MathMeasFetchSemanticState()->isComposite());
    }
}

// Both waveforms have 100 points, a tie that goes to the left operand. "10 and 4 frames" must
// still give 4, so the frame count is the smaller of the two and not simply the left one's.
TEST_F(OperatorAnalyzers, SegmentedOperandsKeepTheWaveformsFramesOrTheFewer)
{
    Shape ten = vec(100), four = vec(100);
    ten.frames = 10;
    four.frames = 4;
    const struct {
        const char* name;
        Shape left, right;
        uint32_t frames;
    } cases[] = {
        {"segmented times a scalar", ten, constant(), 10},
        {"10 and 4 frames", ten, four, 4},
        {"4 and 10 frames", four, ten, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WfmFacade* h = add(c.left, c.right);
        ASSERT_NE(h, nullptr) << error();
        // Fatal, because the frame count read next has a meaning only for a segmented set.
        ASSERT_EQ(h->getWaveformSetType(), WFMSET_TREVANISH);
        EXPECT_EQ(h->getNumberOfTrevanishs(0), c.frames);
    }
}

// Operands that agree keep their storage and base type. Min-max mixed with sample falls back to
// sample in either order, and time on the left with a spectrum on the right gives time.
TEST_F(OperatorAnalyzers, StorageAndBaseTypeOfTwoWaveforms)
{
    Shape sample = vec(100), minMax = vec(100), spectrum = vec(100), ordered = vec(100);
    minMax.storage = EXPLICIT_MIN_MAX;
    spectrum.base = BASE_SPECTRAL_MAG;
    ordered.storage = EXPLICIT_ROW_ORDER;
    const struct {
        const char* name;
        Shape left, right;
        ExpStorageType storage;
        BaseType base;
    } cases[] = {
        {"min-max with sample", minMax, sample, EXPLICIT_SAMPLE, BASE_TIME},
        {"sample with min-max", sample, minMax, EXPLICIT_SAMPLE, BASE_TIME},
        {"two min-max", minMax, minMax, EXPLICIT_MIN_MAX, BASE_TIME},
        {"time with a spectrum", sample, spectrum, EXPLICIT_SAMPLE, BASE_TIME},
        {"two spectra", spectrum, spectrum, EXPLICIT_SAMPLE, BASE_SPECTRAL_MAG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WfmFacade* h = add(c.left, c.right);
        ASSERT_NE(h, nullptr) << error();
        EXPECT_EQ(h->getExplicitDimensionStorageType(0, 0), c.storage);
        EXPECT_EQ(h->getBaseType(0, 0), c.base);
    }
    // Row-ordered storage is refused on either side, so the check cannot stop at the operand whose
    // header is used.
    for (bool orderedLeft : {true, false}) {
        SCOPED_TRACE(orderedLeft ? "ordered left" : "ordered right");
        EXPECT_EQ(orderedLeft ? add(ordered, sample) : add(sample, ordered), nullptr);
        EXPECT_EQ(error(), "An Operand has an Invalid Explicit Dimension Storage Type");
        EXPECT_TRUE(status->MathMeasIsNonRecoverable());
    }
}

TEST_F(OperatorAnalyzers, AUnaryVectorResultByItsOperandsStorage)
{
    Shape minMax = vec(1000);
    minMax.pre = minMax.post = 16;
    minMax.storage = EXPLICIT_MIN_MAX;
    minMax.base = BASE_SPECTRAL_PHASE;
    minMax.viewScale = 0.25;
    const WfmFacade* h = analyse({operand("A", minMax), tok(MATHMEAS_OPERATOR_TOKEN, "NEG", 1)});
    ASSERT_NE(h, nullptr) << error();
    EXPECT_EQ(h->getExplicitDimensionFormat(0, 0), EXPLICIT_FP32);
    EXPECT_EQ(h->getRecordLength(0, 0), 1000u);
    EXPECT_EQ(h->getNumPreChargePoints(0, 0), 16u);
    EXPECT_EQ(h->getExplicitDimensionStorageType(0, 0), EXPLICIT_MIN_MAX);
    // NaN compares unequal to itself, so EXPECT_EQ could not check this value.
    EXPECT_TRUE(std::isnan(h->getNValueFP32(0, 0)));
    EXPECT_EQ(h->getOverRangeFP32(0, 0), std::numeric_limits<float>::infinity());
    EXPECT_EQ(h->getUnderRangeFP32(0, 0), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(h->getBaseType(0, 0), BASE_SPECTRAL_PHASE);
    // make() sets no sweep mode, so this value is not one the test put into the operand.
    EXPECT_EQ(h->getSweepMode(0, 0), SWEEP_ET);
    EXPECT_DOUBLE_EQ(h->getExplicitDimensionUserViewScale(0, 0), 0.25);
    // The mask limits the comparison to the state fields; other bits of the word may differ.
    EXPECT_EQ(h->getCurveState(0, 0).word & WfmCurveStateFlags::kFieldMask, WfmCurveStateFlags(2, 2, 2, 2).word);

    Shape histogram = vec(200);
    histogram.storage = EXPLICIT_VERT_HIST;
    histogram.format = EXPLICIT_UINT32;
    h = analyse({operand("A", histogram), tok(MATHMEAS_OPERATOR_TOKEN, "NEG", 1)});
    ASSERT_NE(h, nullptr) << error();
    EXPECT_EQ(h->getExplicitDimensionFormat(0, 0), EXPLICIT_UINT32) << "counts stay counts";
    // An integer format can hold neither NaN nor infinity, so the null value is 0 and both range
    // markers are -1.
    EXPECT_EQ(h->getNValueINT16(0, 0), 0);
    EXPECT_EQ(h->getOverRangeINT16(0, 0), -1);
    EXPECT_EQ(h->getUnderRangeINT16(0, 0), -1);

    // Column order here and row order in the two-waveform test: both are refused with the same
    // message.
    Shape ordered = vec(200);
    ordered.storage = EXPLICIT_COLUMN_ORDER;
    EXPECT_EQ(analyse({operand("A", ordered), tok(MATHMEAS_OPERATOR_TOKEN, "NEG", 1)}), nullptr);
    EXPECT_EQ(error(), "An Operand has an Invalid Explicit Dimension Storage Type");
}

// Two sources give a static result only if both are static. The mixed pair is tried in both
// orders, so taking the flag from just the first or just the last source would fail one case.
TEST_F(OperatorAnalyzers, AMeasurementIsStaticWhenItsSourcesAre)
{
    Shape staticRef = vec(100), live = vec(100);
    staticRef.isStatic = true;
    const struct {
        const char* name;
        std::vector<Shape> sources;
        bool isStatic;
    } cases[] = {
        {"one static source", {staticRef}, true},
        {"one live source", {live}, false},
        {"two static sources", {staticRef, staticRef}, true},
        {"a static and a live source", {staticRef, live}, false},
        {"a live and a static source", {live, staticRef}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MathMeasTokenStackElem*> tokens;
        const char* names[] = {"A", "B"};
        for (size_t i = 0; i < c.sources.size(); ++i)
            tokens.push_back(operand(names[i], c.sources[i]));
        const bool two = c.sources.size() == 2;
        // The operand count on the token has to match the sources pushed above: one for MEAN, two
        // for DELAY.
        tokens.push_back(tok(MATHMEAS_OPERATOR_TOKEN, two ? "DELAY" : "MEAN", two ? 2 : 1));
        const WfmFacade* h = analyse(tokens);
        ASSERT_NE(h, nullptr) << error();
        EXPECT_EQ(h->getWaveformDataType(0), WFMDATA_SCALAR_MEAS);
        EXPECT_EQ(h->isWfmSetStatic() != 0, c.isStatic);
    }
}

TEST_F(OperatorAnalyzers, TheChainsErrors)
{
    // The count on the token, 1, differs from the two parameters of "+", so the statement is
    // refused with a normal error and no assertion.
    EXPECT_EQ(analyse({operand("A", vec(100)), tok(MATHMEAS_OPERATOR_TOKEN, "+", 1)}), nullptr);
    EXPECT_EQ(error(), "Unexpected or Missing Parameters for this operator");
    EXPECT_TRUE(status->MathMeasIsNonRecoverable());

    // A pixmap: "+" has no analyzer for it, and no other analyzer takes the token.
    Shape pixmap;
    pixmap.kind = WFMDATA_PIXMAP;
    EXPECT_EQ(add(vec(100), pixmap), nullptr);
    // One statement leaves two messages, in the order of their recording: first the operator's own
    // refusal, then the one of the pass that found no analyzer for the token.
    EXPECT_EQ(error(0), "This Operator cannot handle this type of Waveform");
    EXPECT_EQ(error(1), "Whoa there lil stranger!!! The semantic analyzer was unable to figure out the semantics for "
                        "this token!!!\n");
    EXPECT_TRUE(status->MathMeasIsNonRecoverable());
}

TEST_F(OperatorAnalyzers, FewerOperandsThanParametersIsAnInternalFaultThatStopsTheCompilingTask)
{
    // "+" of two parameters over a stack of one: only a broken parser makes it,
    // and the status names the fault before the assertion suspends the task.
    stack = std::make_unique<MathMeasTokenStack>();
    // The stack is built by hand because analyse() would run the pass in the test's own task, and
    // the assertion would suspend the test itself.
    stack->MathMeasPushTok(operand("A", vec(100)));
    // The token's count of 2 agrees with the analyzer, so the parameter check passes and the
    // shortage comes to light only when the second operand is looked for.
    stack->MathMeasPushTok(tok(MATHMEAS_OPERATOR_TOKEN, "+", 2));
    MathMeasTokenStackCharacteristics characteristics(stack.get());
    status = std::make_unique<MathMeasStatus>();
    fwtest::LogCapture log;
    // The pass runs in a task of its own and writes to the fixture's status by reference, so the
    // error can still be read here after that task has stopped.
    EXPECT_EQ(fwtest::runInTaskState(
                  [&] { stack->MathMeasSemanticAnalizer(nullptr, &characteristics, status.get(), 0); }),
              1)
        << "the task is suspended";
    EXPECT_EQ(log.count("Assertion failed: !\"fewer operands than parameters\", file mathmeas/mathmeas_operator_analyzers"),
              1);
    EXPECT_EQ(error(), "COMPILER ERROR! Missing Parameters");
    EXPECT_TRUE(status->MathMeasIsNonRecoverable());
}

TEST_F(OperatorAnalyzers, ThePointDensityCountsAViewSizeOf0AsTenDivisions)
{
    // For 1000 points the density falls as the view grows, and their product stays the same: 10 *
    // 2 = 4 * 5 = 20. A size of 0 gives the density of 10 divisions, and a negative size gives 0
    // and not a huge unsigned number.
    const struct {
        double divisions;
        uint32_t density;
    } cases[] = {{0.0, 2}, {10.0, 2}, {4.0, 5}, {-4.0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.divisions);
        // Has to be set before add(), since the view size is read while the result's header is
        // being made.
        view.divisions = c.divisions;
        const WfmFacade* h = add(vec(1000), constant());
        ASSERT_NE(h, nullptr) << error();
        EXPECT_EQ(h->getImplicitDimensionUserViewPointDensity(0, 0), c.density);
    }
}

}  // namespace operator_test
