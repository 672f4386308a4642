// Units strategies over expected headers built for the operands: the text rules
// of every operator, function and measurement kind, the cuts of composed texts,
// the spectral rules on the working values of the math being compiled (also on
// the instrument's own definition) and the faults that stop the compiling task.
#include "mathmeas/compiler/mathmeas_units_strategies.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "definition_store_fixture.h"
#include "mathmeas/compiler/code_gen_order.h"
#include "mathmeas/compiler/mathmeas_elements.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "paramdb/isdb_facade.h"
#include "run_in_task.h"
#include "waveform/wfm_facade.h"

namespace units_test {

constexpr uint32_t kMagType = 0x010A0070, kPhaseType = 0x010A8070;
// Values of the magnitude setting. The last one is used as a setting that neither spectral rule
// has a case for.
constexpr uint32_t kDb = 0x009C8004, kLinear = 0x009E0004, kDbm = 0x00B58004, kDbv = 0x00B5C004;
constexpr uint32_t kDegree = 0x009CC004, kRadian = 0x009E8004, kGroupDelay = 0x00AE0004;

// The kind decides where a header keeps its units: a scalar has one text, a vector keeps its
// vertical units in explicit dimension 0, a pixel map in implicit dimension 1. The functions build
// and field must agree on this, or a result would be read from a place the strategy did not write.
enum class K { Scalar, Vector, Pixmap };

// One operand's or the result's header: plain and user-view units.
struct Shape {
    K kind;
    std::string vert, horz, viewVert, viewHorz;
    WfmSlotIdType slot = 0;
};
Shape sca(const std::string& units) { return {K::Scalar, units, units, units, units}; }
Shape vec(const std::string& vert, const std::string& horz) { return {K::Vector, vert, horz, vert, horz}; }
// Gives the user view texts of its own, so that a result tells which of the two a rule has read.
// With vec both are equal and the choice cannot be seen.
Shape vecView(const std::string& vert, const std::string& horz, const std::string& viewVert, const std::string& viewHorz)
{
    return {K::Vector, vert, horz, viewVert, viewHorz};
}
Shape pix(const std::string& vert, const std::string& horz) { return {K::Pixmap, vert, horz, vert, horz}; }

// The caller gets a new header and hands it to a semantic state. For a scalar only the vertical
// text counts: the function returns early, and the user-view texts and the slot are not used.
WfmFacade* build(const Shape& s)
{
    if (s.kind == K::Scalar) {
        auto* h = new WfmFacade(WFMDATA_SCALAR_MEAS, 1);
        h->setScalarUnits(s.vert.c_str());
        return h;
    }
    auto* h = new WfmFacade(s.kind == K::Vector ? WFMDATA_VECTOR : WFMDATA_PIXMAP, 1);
    h->setImplicitDimensionUnits(s.horz.c_str(), 0, 0);
    h->setImplicitDimensionUserViewUnits(s.viewHorz.c_str(), 0, 0);
    if (s.kind == K::Vector) {
        h->setExplicitDimensionUnits(s.vert.c_str(), 0, 0);
        h->setExplicitDimensionUserViewUnits(s.viewVert.c_str(), 0, 0);
    } else {
        h->setImplicitDimensionUnits(s.vert.c_str(), 1, 0);
        h->setImplicitDimensionUserViewUnits(s.viewVert.c_str(), 1, 0);
    }
    h->setWfmSetSlotID(s.slot);
    return h;
}

// Implicit means horizontal and Explicit means vertical here, even for a pixel map, whose vertical
// units are really those of its second implicit dimension.
enum class Op { Implicit, Explicit, ViewImplicit, ViewExplicit };

// The field of a header that an operation writes.
std::string field(const WfmFacade* h, Op op)
{
    char out[MAX_UNITS_LENGTH] = {};
    const bool view = op == Op::ViewImplicit || op == Op::ViewExplicit;
    const bool horizontal = op == Op::Implicit || op == Op::ViewImplicit;
    // The header's type is asked before the operation: a scalar answers its one text for all four
    // operations. Whatever operation a measurement test runs, it therefore sees whether anything
    // was written.
    const WfmDataType type = h->getWaveformDataType(0);
    if (type == WFMDATA_SCALAR_MEAS || type == WFMDATA_SCALAR_CONST)
        h->getScalarUnits(out);
    else if (!horizontal && type == WFMDATA_VECTOR)
        view ? h->getExplicitDimensionUserViewUnits(out, 0, 0) : h->getExplicitDimensionUnits(out, 0, 0);
    else
        view ? h->getImplicitDimensionUserViewUnits(out, horizontal ? 0 : 1, 0)
             : h->getImplicitDimensionUnits(out, horizontal ? 0 : 1, 0);
    return std::string(out);
}

// A token that only carries an expected header: a number, recognised by a
// number element of the test's own.
MathMeasTokenStackElem* headerToken()
{
    // Static because a token keeps a pointer to the element that recognised it, so the element has
    // to outlive every token made here.
    static MathMeasScalerElement numbers("LIB", nullptr, nullptr);
    MathMeasElement* saved = popnelmMathMeasScalerLibRoot;
    // The constructor for a number finds its element through this global root. The root points to
    // the local element just for that one call and is put back before the expectation, so these
    // tests need no full vocabulary and leave another library as they found it.
    popnelmMathMeasScalerLibRoot = &numbers;
    MathMeasStatus status;
    auto* token = new MathMeasTokenStackElem(0.0, &status);
    popnelmMathMeasScalerLibRoot = saved;
    EXPECT_FALSE(status.MathMeasIsError());
    return token;
}

// Runs one operation with operands given first to last (the last is operand 0)
// and answers what it wrote into a result whose units start as "unset".
// With refused given, the status is the caller's to look at.
std::string apply(MathMeasUnitsStrategy& strategy, Op op, K result, std::vector<Shape> operands,
                  MathMeasStatus* refused = nullptr)
{
    // Operands are pushed first to last and counted from the top: for V and A, A is operand 0 and
    // V operand 1. The result token is kept out of the stack, since pushed it would become operand
    // 0 itself, and so it needs an owner of its own.
    MathMeasTokenStack stack;
    for (const Shape& s : operands) {
        MathMeasTokenStackElem* token = headerToken();
        token->MathMeasFetchSemanticState()->setExpectedWaveform(build(s));
        stack.MathMeasPushTok(token);
    }
    std::unique_ptr<MathMeasTokenStackElem> owned(headerToken());
    MathMeasTokenStackElem& token = *owned;
    // The marker text shows whether an operation wrote at all: a field that it leaves alone still
    // reads unset afterwards.
    Shape r = result == K::Scalar ? sca("unset") : Shape{result, "unset", "unset", "unset", "unset"};
    token.MathMeasFetchSemanticState()->setExpectedWaveform(build(r));
    MathMeasStatus own;
    MathMeasStatus& status = refused != nullptr ? *refused : own;
    switch (op) {
    case Op::Implicit: strategy.MathMeasGenerateImplicitDimensionUnits(&token, &stack, &status); break;
    case Op::Explicit: strategy.MathMeasGenerateExplicitDimensionUnits(&token, &stack, &status); break;
    case Op::ViewImplicit: strategy.MathMeasGenerateUserViewImplicitDimensionUnits(&token, &stack, &status); break;
    case Op::ViewExplicit: strategy.MathMeasGenerateUserViewExplicitDimensionUnits(&token, &stack, &status); break;
    }
    // Without a status from the caller an error already fails the test here. The refusal tests
    // pass their own status and examine it themselves.
    if (refused == nullptr) {
        EXPECT_FALSE(status.MathMeasIsError()) << "the valid combinations write no error";
    }
    return field(token.MathMeasFetchSemanticState()->getExpectedWaveform(false), op);
}

// A working view answering the spectral settings a test sets, per element.
class SpectralView : public IsdbFacade {
public:
    SpectralView() : IsdbFacade(nullptr, ISDB_DIRTY_ACCESS_WORD) {}
    // Values are kept per parameter and element, so each math can have its own settings. A pair
    // that was not set gives the caller's default, whatever error behaviour was asked for.
    uint32_t getEnumAt(uint32_t paramId, uint32_t elem, dbErrorBehavior, uint32_t dflt) override
    {
        auto it = values.find({paramId, elem});
        return it == values.end() ? dflt : it->second;
    }
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> values;
};

class UnitsStrategies : public ::testing::Test {
protected:
    // The spectral strategies read their settings through the global dbDirty, for the math whose
    // index is in mathmeas_idx_of_math_being_compiled, so both globals are set before each test.
    // TearDown has to put the earlier facade back, because this view is destroyed with the
    // fixture.
    void SetUp() override
    {
        saved_ = dbDirty;
        dbDirty = &view;
        mathmeas_idx_of_math_being_compiled = 0;
    }
    void TearDown() override
    {
        dbDirty = saved_;
        mathmeas_idx_of_math_being_compiled = 0;
    }
    void spectral(uint32_t mag, uint32_t phase, uint32_t elem = 0)
    {
        view.values[{kMagType, elem}] = mag;
        view.values[{kPhaseType, elem}] = phase;
    }
    SpectralView view;

private:
    IsdbFacade* saved_ = nullptr;
};

// These instances are shared by several tests and not reset between calls, so the expected texts
// hold only if a call leaves nothing behind in its strategy.
MathMeasSimpleUnitsStrategy simple;
MathMeas_UnknownVert_UnitsStrategy unknownVert;
MathMeas_Intg_UnitsStrategy intg;
MathMeas_Diff_UnitsStrategy diff;
MathMeas_AllSpectralHorz_UnitsStrategy spectralHorz;
MathMeas_SpectralMag_UnitsStrategy spectralMag;
MathMeas_SpectralPhase_UnitsStrategy spectralPhase;
MathMeasPlusMinusUnitsStrategy plus;
MathMeasLogicalUnitsStrategy logical;
MathMeasMinMaxOperatorUnitsStrategy minMax;
MathMeasMultUnitsStrategy mult;
MathMeasDivUnitsStrategy divide;
MathMeasAssignmentUnitsStrategy assignment;
MathMeas_DoNothing_UnitsStrategy nothing;

struct Case {
    const char* what;
    MathMeasUnitsStrategy* strategy;
    Op op;
    K result;
    std::vector<Shape> operands;   // first to last: {left, right}
    std::string expected;
};

// Units are combined as text. V times A is W in either order, but V times V is VV, and V times s
// is Vs while s times V is sV. A ? makes the product, quotient or sum ? as well. The left operand
// of a quotient comes first, V/A, although the right one is operand 0. Sums keep units that both
// sides share, and V plus A gives ?. The horizontal units come from the waveform if the other side
// is a scalar; two waveforms must agree, and s against Hz gives ?.
TEST_F(UnitsStrategies, OperatorsAndFunctionsComposeTheirOperandsUnits)
{
    // Composed units are cut to 19 characters. The product of 12 and 12 keeps the first text whole
    // and MNOPQRS of the second; the quotient spends one place on the slash and keeps MNOPQR. The
    // reciprocal puts 1/ in front, which leaves 17 of the operand's 19 characters.
    const std::string twelve = "ABCDEFGHIJKL", other = "MNOPQRSTUVWX";
    // INTG multiplies by the horizontal units and DIFF divides by them, cancelling where the text
    // allows it: over s, INTG turns V/s into V and DIFF turns Vs into V. V/Hz over s does not
    // cancel and becomes V/Hzs, and DIFF of a plain s gives s/s. A spectrum turns s into Hz and
    // other units into their reciprocal, Hz into 1/Hz. In an assignment the second operand is the
    // target, and its old units do not count: the expression's replace them.
    const std::vector<Case> cases = {
        {"CH1 (V) * CH2 (A)", &mult, Op::Explicit, K::Vector, {vec("V", "s"), vec("A", "s")}, "W"},
        {"CH2 (A) * CH1 (V)", &mult, Op::Explicit, K::Vector, {vec("A", "s"), vec("V", "s")}, "W"},
        {"V * V", &mult, Op::Explicit, K::Vector, {vec("V", "s"), vec("V", "s")}, "VV"},
        {"V * s, V on the left", &mult, Op::Explicit, K::Vector, {vec("V", "s"), sca("s")}, "Vs"},
        {"s * V, V on the right", &mult, Op::Explicit, K::Vector, {sca("s"), vec("V", "s")}, "sV"},
        {"V * ?", &mult, Op::Explicit, K::Vector, {vec("V", "s"), vec("?", "s")}, "?"},
        {"scalars multiply their units", &mult, Op::Implicit, K::Scalar, {sca("V"), sca("A")}, "W"},
        {"two waveforms keep common horizontal units", &mult, Op::Implicit, K::Vector, {vec("V", "s"), vec("A", "s")},
         "s"},
        {"two waveforms of other horizontal units", &mult, Op::ViewImplicit, K::Vector,
         {vec("V", "s"), vec("A", "Hz")}, "?"},
        {"composed texts are cut to 19", &mult, Op::Explicit, K::Vector, {vec(twelve, "s"), vec(other, "s")},
         (twelve + other).substr(0, 19)},
        {"V / V", &divide, Op::Explicit, K::Vector, {vec("V", "s"), vec("V", "s")}, ""},
        {"V / A", &divide, Op::Explicit, K::Vector, {vec("V", "s"), vec("A", "s")}, "V/A"},
        {"V / ?", &divide, Op::Explicit, K::Vector, {vec("V", "s"), sca("?")}, "?"},
        {"? / V", &divide, Op::Explicit, K::Vector, {vec("?", "s"), vec("V", "s")}, "?"},
        {"scalars divide their units", &divide, Op::ViewImplicit, K::Scalar, {sca("V"), sca("s")}, "V/s"},
        {"V / unitless", &divide, Op::ViewExplicit, K::Vector, {vec("V", "s"), sca("")}, "V"},
        {"a long quotient is cut", &divide, Op::Explicit, K::Vector, {vec(twelve, "s"), vec(other, "s")},
         (twelve + "/" + other).substr(0, 19)},
        {"V + V", &plus, Op::Explicit, K::Vector, {vec("V", "s"), vec("V", "s")}, "V"},
        {"V + A", &plus, Op::Explicit, K::Vector, {vec("V", "s"), vec("A", "s")}, "?"},
        {"V + ?", &plus, Op::Explicit, K::Vector, {vec("V", "s"), vec("?", "s")}, "?"},
        {"scalar + waveform: the waveform's horizontal", &plus, Op::Implicit, K::Vector, {sca("V"), vec("V", "s")},
         "s"},
        {"waveform + scalar: the waveform's horizontal", &plus, Op::ViewImplicit, K::Vector,
         {vecView("V", "s", "V", "ms"), sca("V")}, "ms"},
        {"scalar + waveform, user view vertical", &plus, Op::ViewExplicit, K::Vector,
         {sca("mV"), vecView("V", "s", "mV", "s")}, "mV"},
        {"scalar + scalar", &plus, Op::Implicit, K::Scalar, {sca("V"), sca("A")}, "?"},
        {"comparisons follow the sum", &logical, Op::Explicit, K::Vector, {vec("V", "s"), vec("A", "s")}, "?"},
        {">? follows the sum", &minMax, Op::Explicit, K::Vector, {vec("V", "s"), vec("V", "s")}, "V"},
        {"INTG of V over s", &intg, Op::Explicit, K::Vector, {vec("V", "s")}, "Vs"},
        {"INTG of V/s over s", &intg, Op::ViewExplicit, K::Vector, {vec("V/s", "s")}, "V"},
        {"INTG of V/Hz over s", &intg, Op::Explicit, K::Vector, {vec("V/Hz", "s")}, "V/Hzs"},
        {"INTG of ? over s", &intg, Op::Explicit, K::Vector, {vec("?", "s")}, "?"},
        {"INTG keeps the horizontal units", &intg, Op::Implicit, K::Vector, {vec("V", "s")}, "s"},
        {"INTG of a scalar keeps its units", &intg, Op::Explicit, K::Scalar, {sca("V")}, "V"},
        {"DIFF of V over s", &diff, Op::Explicit, K::Vector, {vec("V", "s")}, "V/s"},
        {"DIFF of Vs over s", &diff, Op::Explicit, K::Vector, {vec("Vs", "s")}, "V"},
        {"DIFF of s over s", &diff, Op::Explicit, K::Vector, {vec("s", "s")}, "s/s"},
        {"DIFF over no horizontal units", &diff, Op::Explicit, K::Vector, {vec("V", "")}, "V"},
        {"DIFF of V over ?", &diff, Op::ViewExplicit, K::Vector, {vec("V", "?")}, "?"},
        {"a long derivative is cut", &diff, Op::Explicit, K::Vector, {vec(twelve, other)},
         (twelve + "/" + other).substr(0, 19)},
        {"the spectrum's horizontal of s", &spectralHorz, Op::Implicit, K::Vector, {vec("V", "s")}, "Hz"},
        {"a spectrum of a spectrum", &spectralHorz, Op::ViewImplicit, K::Vector, {vec("dB", "Hz")}, "1/Hz"},
        {"a spectrum keeps the vertical units", &spectralHorz, Op::Explicit, K::Vector, {vec("V", "s")}, "V"},
        {"the spectral horizontal rule is cut", &spectralHorz, Op::Implicit, K::Vector, {vec("V", (twelve + other).substr(0, 19))},
         ("1/" + twelve + other).substr(0, 19)},
        {"a simple function copies the horizontal", &simple, Op::Implicit, K::Vector, {vec("V", "s")}, "s"},
        {"a simple function copies the vertical", &simple, Op::ViewExplicit, K::Vector,
         {vecView("V", "s", "mV", "ms")}, "mV"},
        {"a pixel map's vertical is its second dimension", &simple, Op::Explicit, K::Pixmap, {pix("V", "s")}, "V"},
        {"a copied text of 19 characters stays whole", &simple, Op::Explicit, K::Vector,
         {vec((twelve + other).substr(0, 19), "s")}, (twelve + other).substr(0, 19)},
        {"a scalar function copies the scalar", &simple, Op::ViewImplicit, K::Scalar, {sca("V")}, "V"},
        {"unknown vertical", &unknownVert, Op::Explicit, K::Vector, {vec("V", "s")}, "?"},
        {"unknown vertical keeps the horizontal", &unknownVert, Op::ViewImplicit, K::Vector, {vec("V", "s")}, "s"},
        {"the target takes the expression's vertical", &assignment, Op::Explicit, K::Vector,
         {vec("V", "s"), vec("A", "ms")}, "V"},
        {"the target takes the expression's horizontal", &assignment, Op::ViewImplicit, K::Vector,
         {vec("V", "s"), vec("A", "ms")}, "s"},
        {"a scalar expression into a waveform", &assignment, Op::Explicit, K::Vector, {sca("V"), vec("A", "ms")},
         "V"},
        {"a pixel map into a waveform", &assignment, Op::Explicit, K::Vector, {pix("hits", "s"), vec("A", "ms")},
         "hits"},
        {"a scalar into a scalar", &assignment, Op::Implicit, K::Scalar, {sca("V"), sca("A")}, "V"},
        {"nothing", &nothing, Op::Explicit, K::Vector, {vec("V", "s")}, "unset"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(apply(*c.strategy, c.op, c.result, c.operands), c.expected) << c.what;
}

// For the magnitude, dB and dBm are fixed texts, while the linear setting keeps the operand's
// vertical units, here V. For the phase, degree and radian are fixed, while group delay takes the
// operand's horizontal units, s or ms. The horizontal units of both become Hz, whatever the
// settings.
TEST_F(UnitsStrategies, TheSpectralRulesFollowTheSettingsOfTheMathBeingCompiled)
{
    struct Spectral {
        uint32_t mag, phase;
        MathMeasUnitsStrategy* strategy;
        Op op;
        std::string expected;
    };
    const Spectral cases[] = {
        {kDb, kDegree, &spectralMag, Op::Implicit, "Hz"},
        {kDb, kDegree, &spectralMag, Op::Explicit, "dB"},
        {kLinear, kDegree, &spectralMag, Op::ViewExplicit, "V"},
        {kDbm, kDegree, &spectralMag, Op::Explicit, "dBm"},
        {kDb, kGroupDelay, &spectralPhase, Op::Explicit, "s"},
        {kDb, kDegree, &spectralPhase, Op::ViewExplicit, "\xB0"},
        {kDb, kRadian, &spectralPhase, Op::Explicit, "r"},
        {kDb, kRadian, &spectralPhase, Op::ViewImplicit, "Hz"},
    };
    for (const Spectral& c : cases) {
        spectral(c.mag, c.phase);
        EXPECT_EQ(apply(*c.strategy, c.op, K::Vector, {vec("V", "s")}), c.expected) << std::hex << c.mag << " " << c.phase;
    }
    EXPECT_EQ(apply(spectralPhase, Op::Explicit, K::Vector, {vec("V", "s")}).size(), 1u) << "the degree sign is one byte";

    // Each math has its own settings.
    spectral(kDb, kDegree, 0);
    // Elements 0 and 2 get different settings, so reading the wrong element changes the text:
    // index 2 must give dBm and ms, index 0 must give dB.
    spectral(kDbm, kGroupDelay, 2);
    mathmeas_idx_of_math_being_compiled = 2;
    EXPECT_EQ(apply(spectralMag, Op::Explicit, K::Vector, {vec("V", "s")}), "dBm");
    EXPECT_EQ(apply(spectralPhase, Op::Explicit, K::Vector, {vec("V", "ms")}), "ms");
    mathmeas_idx_of_math_being_compiled = 0;
    EXPECT_EQ(apply(spectralMag, Op::Explicit, K::Vector, {vec("V", "s")}), "dB");
    EXPECT_EQ(apply(spectralMag, Op::Explicit, K::Scalar, {sca("V")}), "dB") << "a scalar spectrum";
}

// A setting without a rule must still produce a text: the magnitude answers dBm and the phase s,
// and each logs the value once in hexadecimal. The task returns 0 and no assertion is logged, so a
// stray setting does not end the compilation.
TEST_F(UnitsStrategies, AStraySpectralSettingIsLoggedAndTheCompilingTaskGoesOn)
{
    spectral(kDbv, kDbv);
    std::string mag, phase;
    fwtest::LogCapture log;
    // Compiling runs in the transaction manager's task.
    EXPECT_EQ(fwtest::runInTaskState(
                  [&] {
                      mag = apply(spectralMag, Op::Explicit, K::Vector, {vec("V", "s")});
                      phase = apply(spectralPhase, Op::Explicit, K::Vector, {vec("V", "s")});
                  },
                  5000, 64 * 1024, "tmgr"),
              0);
    EXPECT_EQ(mag, "dBm");
    EXPECT_EQ(phase, "s");
    EXPECT_EQ(log.count("Spectral magnitude type 0xb5c004"), 1);
    EXPECT_EQ(log.count("Spectral phase type 0xb5c004"), 1);
    EXPECT_EQ(log.count("Assertion failed"), 0);
}

TEST_F(UnitsStrategies, MeasurementsTakeFixedOrTheSourcesUserViewUnits)
{
    MathMeas_UseHorz_Meas_UnitsStrategy horz;
    MathMeas_UseVert_Meas_UnitsStrategy vert;
    MathMeas_UseVertTimesHorz_Meas_UnitsStrategy area;
    MathMeas_Delay_Meas_UnitsStrategy delay;
    // The vertical rule makes an exception for slot 22. The vertical axis of this header counts
    // hits and the measured quantity lies along the horizontal one, so a mean has to answer mV;
    // without the slot it would answer hits.
    Shape histogram = vecView("hits", "s", "hits", "mV");
    histogram.slot = 22;
    // AREA joins the user-view vertical and horizontal units and keeps 8 characters: mV and us
    // give mVus, abcdefghij and us give abcdefgh, abcdef and ghijkl keep 6 + 2. DELAY compares the
    // user-view horizontal units of its two operands: s against ms gives ?, ms twice gives ms. A
    // measurement is written by the user-view implicit operation; the rows with another operation
    // must find the result unset.
    const std::vector<Case> cases = {
        {"PERIOD: user-view horizontal", &horz, Op::ViewImplicit, K::Scalar, {vecView("V", "s", "mV", "us")}, "us"},
        {"MEAN: user-view vertical", &vert, Op::ViewImplicit, K::Scalar, {vecView("V", "s", "mV", "us")}, "mV"},
        {"MEAN of the histogram: its horizontal", &vert, Op::ViewImplicit, K::Scalar, {histogram}, "mV"},
        {"MEAN of a pixel map", &vert, Op::ViewImplicit, K::Scalar, {pix("V", "s")}, "V"},
        {"AREA of mV over us", &area, Op::ViewImplicit, K::Scalar, {vecView("V", "s", "mV", "us")}, "mVus"},
        {"AREA keeps 8 characters", &area, Op::ViewImplicit, K::Scalar, {vecView("V", "s", "abcdefghij", "us")},
         "abcdefgh"},
        {"AREA of a long vertical and short horizontal", &area, Op::ViewImplicit, K::Scalar,
         {vecView("V", "s", "abcdef", "ghijkl")}, "abcdefgh"},
        {"DELAY between other units", &delay, Op::ViewImplicit, K::Scalar,
         {vecView("V", "s", "V", "s"), vecView("V", "s", "V", "ms")}, "?"},
        {"DELAY between the same units", &delay, Op::ViewImplicit, K::Scalar,
         {vecView("V", "s", "V", "ms"), vecView("V", "s", "V", "ms")}, "ms"},
        {"the plain operations leave the result", &vert, Op::Implicit, K::Scalar, {vec("V", "s")}, "unset"},
        {"the plain operations leave the result", &area, Op::Explicit, K::Scalar, {vec("V", "s")}, "unset"},
        {"the user-view vertical leaves it too", &horz, Op::ViewExplicit, K::Scalar, {vec("V", "s")}, "unset"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(apply(*c.strategy, c.op, c.result, c.operands), c.expected) << c.what;

    MathMeas_UseHz_Meas_UnitsStrategy hz;
    MathMeas_UsePercent_Meas_UnitsStrategy percent;
    MathMeas_UseHits_Meas_UnitsStrategy hits;
    MathMeas_UseWfms_Meas_UnitsStrategy wfms;
    MathMeas_UseEmpty_Meas_UnitsStrategy empty;
    MathMeas_UsedB_Meas_UnitsStrategy db;
    MathMeas_UsedBm_Meas_UnitsStrategy dbm;
    MathMeas_UseJoule_Meas_UnitsStrategy joule;
    MathMeas_UseWatts_Meas_UnitsStrategy watts;
    MathMeas_UseDegrees_Meas_UnitsStrategy degrees;
    // These texts do not depend on the operand's units, so V over s serves for all of them. The
    // loop also runs the plain explicit operation, which must leave the result as it was.
    const std::pair<MathMeasUnitsStrategy*, std::string> fixed[] = {
        {&hz, "Hz"}, {&percent, "%"}, {&hits, "hits"}, {&wfms, "wfms"}, {&empty, ""},
        {&db, "dB"}, {&dbm, "dBm"}, {&joule, "J"}, {&watts, "W"}, {&degrees, "\xB0"},
    };
    for (const auto& [strategy, units] : fixed) {
        EXPECT_EQ(apply(*strategy, Op::ViewImplicit, K::Scalar, {vec("V", "s")}), units);
        EXPECT_EQ(apply(*strategy, Op::Explicit, K::Scalar, {vec("V", "s")}), "unset");
    }
}

// These combinations count as internal faults, so the strategy stops its task instead of filling
// in the status: runInTaskState answers 1. The last two put the pixel map on the left and on the
// right, because both operands have to be checked.
TEST_F(UnitsStrategies, CombinationsTheAnalyzersNeverAdmitStopTheTask)
{
    MathMeas_UseVert_Meas_UnitsStrategy vert;
    const std::function<void()> faults[] = {
        // A measurement into a waveform.
        [&] { apply(vert, Op::ViewImplicit, K::Vector, {vec("V", "s")}); },
        // Binary operators have no pixel-map operand.
        [&] { apply(plus, Op::Explicit, K::Vector, {pix("V", "s"), vec("V", "s")}); },
        [&] { apply(mult, Op::Explicit, K::Vector, {vec("V", "s"), pix("V", "s")}); },
    };
    for (const auto& fault : faults) {
        // A new capture for each fault, so that the count of 1 belongs to this fault and not to
        // the sum of them.
        fwtest::LogCapture log;
        EXPECT_EQ(fwtest::runInTaskState(fault), 1);
        EXPECT_EQ(log.count("file mathmeas/mathmeas_units"), 1);
    }
}

// Statements the analyzers admit (a measurement of a number, a waveform
// stored into a measurement) are refused, and the task goes on.
TEST_F(UnitsStrategies, KindsAStatementCanPassAreRefused)
{
    MathMeas_UseVert_Meas_UnitsStrategy vert;
    MathMeas_UseHz_Meas_UnitsStrategy hertz;
    MathMeas_Delay_Meas_UnitsStrategy delay;
    // The Hz rule refuses a number too, although its text would not depend on it. DELAY refuses as
    // soon as one of its two operands is a scalar. In the assignments operand 0 is the target, so
    // a waveform is stored into a scalar here, which both the plain and the user-view operation
    // have to refuse.
    const std::function<void(MathMeasStatus*)> refusals[] = {
        [&](MathMeasStatus* s) { apply(vert, Op::ViewImplicit, K::Scalar, {sca("V")}, s); },
        [&](MathMeasStatus* s) { apply(hertz, Op::ViewImplicit, K::Scalar, {sca("V")}, s); },
        [&](MathMeasStatus* s) { apply(delay, Op::ViewImplicit, K::Scalar, {vec("V", "s"), sca("V")}, s); },
        [&](MathMeasStatus* s) { apply(assignment, Op::Explicit, K::Scalar, {vec("V", "s"), sca("V")}, s); },
        [&](MathMeasStatus* s) { apply(assignment, Op::ViewImplicit, K::Scalar, {vec("V", "s"), sca("V")}, s); },
    };
    for (const auto& refusal : refusals) {
        // Lives outside the task so that it can be read once the task has ended. A new one for
        // each refusal makes message 0 the message of that refusal.
        MathMeasStatus status;
        EXPECT_EQ(fwtest::runInTaskState([&] { refusal(&status); }), 0);
        EXPECT_TRUE(status.MathMeasIsNonRecoverable()) << &refusal - refusals;
        EXPECT_STREQ(status.MathMeasFetchErrorMessage(0), "This Operator cannot handle this type of Waveform")
            << &refusal - refusals;
    }
    // The texts are compared character by character, with regard to case: V and v are different
    // units and give ?.
    EXPECT_STREQ(MathMeasUnitsStrategy::sameStringOrUnknown("V", "V"), "V");
    EXPECT_STREQ(MathMeasUnitsStrategy::sameStringOrUnknown("V", "v"), "?");
}

// ---- On the instrument's own definition and store

class SpectralUnitsOnTheDefinition : public deftest::DefinitionStoreTest {
protected:
    void SetUp() override { openDefinition(); }
    // The index is a global and would carry over into the next test, so it is set back to 0 here.
    void TearDown() override
    {
        mathmeas_idx_of_math_being_compiled = 0;
        closeDefinition();
    }
};

// Here the strategies read the instrument's own parameter store instead of a map filled by the
// test. The compilation runs inside a transaction, so a rule has to see the new setting before it
// is committed, and only for the math that it belongs to.
TEST_F(SpectralUnitsOnTheDefinition, TheMagnitudeRuleReadsTheWorkingValueOfTheMathBeingCompiled)
{
    std::string during1, during0;
    uint32_t committed1 = 0;
    // Has to be set before transaction is called, which runs it when the new value is written but
    // not yet committed.
    beforeCommit = [&] {
        mathmeas_idx_of_math_being_compiled = 1;
        during1 = apply(spectralMag, Op::Explicit, K::Vector, {vec("V", "s")});
        mathmeas_idx_of_math_being_compiled = 0;
        during0 = apply(spectralMag, Op::Explicit, K::Vector, {vec("V", "s")});
        // Reads the same parameter and element at the same moment through the committed side. That
        // it still gives kDb while the strategy answers dBm shows which of the two the strategy
        // reads.
        committed1 = dbCheckPoint->getEnumAt(kMagType, 1, dbErrorAssert, 0);
    };
    // Changes element 1 alone, so math 0 must still answer dB during the same transaction.
    transaction(kMagType, kDbm, 1);
    EXPECT_EQ(during1, "dBm");
    EXPECT_EQ(during0, "dB");
    EXPECT_EQ(committed1, kDb) << "read before the commit: the working value, not the committed one";
}

}  // namespace units_test
