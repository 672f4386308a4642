// A vocabulary of the compiler's own analyzer classes, with code generators of
// the tests' that tell the placements apart: operands CH1, CH2, MATH1, MATH2,
// REF1, MEAS1, HISTO (slot 22), A and B (further operands whose header a test
// gives), PROBE (records the environment it is analysed in), the temporaries;
// "+", "#" (non-threaded only), "@" (threaded only), "=", ":=" (a store with
// only the reference non-threaded bit), ".=", "*=", "/="; AVG, MIN, MAX,
// SPECTRALMAG, SPECTRALPHASE; the APPLY words BEGIN, GATE and END; the
// iterator. Built once; everything lives until the process ends.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "definition_store_fixture.h"
#include "mathmeas/compiler/mathmeas_assignment_analyzers.h"
#include "mathmeas/compiler/mathmeas_average_spectral_analyzers.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_function_elements.h"
#include "mathmeas/compiler/mathmeas_histogram_analyzers.h"
#include "mathmeas/compiler/mathmeas_operand_analyzers.h"
#include "mathmeas/compiler/mathmeas_semantic_state.h"
#include "mathmeas/compiler/mathmeas_units_strategies.h"
#include "mathmeas_test_vocabulary.h"
#include "waveform/wfm_set.h"

namespace lexicon {

using vocab::keep;

// bits are the placements the generator's code allows, and they are what tells the lexicon's
// generators apart in a code block. Every call makes a new object, and list() returns generators
// by address, so a test should compare with the fields of lexicon() and not call this again.
inline MathMeasTokenCodeGenerator* generator(const char* name, uint32_t bits)
{
    return keep(new MathMeasTokenCodeVectorGen(name, new vocab::Body(bits), 12));
}

constexpr uint32_t kEither = THREADED_CODE | NONTHREADED_CODE;
// The counterparts of kEither for references. A generator without these bits, such as PLUS, offers
// no reference placement, while SRC and the stores do.
constexpr uint32_t kReferences = THREADED_REFERENCE_CODE | NONTHREADED_REFERENCE_CODE;

// The environments PROBE tokens were analysed in, in order.
inline std::vector<MathMeas_Environment*> probed;

// Notes the environment and then runs the inherited strategy with the same arguments, so a PROBE
// token is analysed as any other operand over the same generator would be.
class ProbeStrategy : public MathMeasSemanticStrategyForOperandAnalyzersWithCodeGenerators {
public:
    using MathMeasSemanticStrategyForOperandAnalyzersWithCodeGenerators::
        MathMeasSemanticStrategyForOperandAnalyzersWithCodeGenerators;
    void mathmeasModifySemanticBehaviour(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                         MathMeas_Environment_Manager* manager,
                                         MathMeasTokenStackCharacteristics* characteristics,
                                         MathMeasStatus* status) override
    {
        // A missing manager is recorded as null instead of being skipped, so the entries stay in
        // step with the PROBE tokens analysed.
        probed.push_back(manager != nullptr ? manager->fetchCurrentEnvironment() : nullptr);
        MathMeasSemanticStrategyForOperandAnalyzersWithCodeGenerators::mathmeasModifySemanticBehaviour(
            token, operands, manager, characteristics, status);
    }
};

// The member initialisers make the generators, so they exist before lexicon() builds the analyzer
// chains that point at them. The four factories collect named elements; the scaler and the
// iterator are single elements and stay null until lexicon() sets them.
struct Lexicon {
    MathMeasOperandElementFactory operands;
    MathMeasOperatorElementFactory operators;
    MathMeasFunctionElementFactory functions;
    MathMeasApplyFunctionElementFactory applies;
    MathMeasScalerElement* scaler = nullptr;
    MathMeasIteratorElement* iterator = nullptr;

    // Operands allow every placement here, so a limit seen in a test comes from the operators and
    // stores around them.
    MathMeasTokenCodeGenerator* source = generator("SRC", UNIVERSAL_CODE | kReferences);
    MathMeasTokenCodeGenerator* plus = generator("PLUS", kEither);
    MathMeasTokenCodeGenerator* nonThreaded = generator("NT", NONTHREADED_CODE);
    MathMeasTokenCodeGenerator* threaded = generator("TH", THREADED_CODE);
    MathMeasTokenCodeGenerator* store = generator("STORE", kEither | kReferences);
    // Has neither threaded bit, so ":=" can only be placed in non-threaded code, for references as
    // well.
    MathMeasTokenCodeGenerator* storeNonThreaded = generator("STORENT", NONTHREADED_CODE | NONTHREADED_REFERENCE_CODE);
    MathMeasTokenCodeGenerator* measStore = generator("MEASSTORE", kEither | kReferences);
    MathMeasTokenCodeGenerator* minMax = generator("MINMAX", kEither | kReferences);
    MathMeasTokenCodeGenerator* dotStore = generator("DOTSTORE", kEither | kReferences);
    MathMeasTokenCodeGenerator* histoVector = generator("HISTOVEC", NONTHREADED_CODE | NONTHREADED_REFERENCE_CODE);
    MathMeasTokenCodeGenerator* histoPixmap = generator("HISTOPIX", NONTHREADED_CODE | NONTHREADED_REFERENCE_CODE);
    MathMeasTokenCodeGenerator* iterate = generator("ITER", UNIVERSAL_CODE);
    // AVG, and SPECTRAL below it, have the non-threaded bit alone, with no reference bit.
    MathMeasTokenCodeGenerator* average = generator("AVG", NONTHREADED_CODE);
    MathMeasTokenCodeGenerator* spectral = generator("SPECTRAL", NONTHREADED_CODE);
    MathMeasTokenCodeGenerator* applyBegin = generator("APPLYBEGIN", kEither);
    MathMeasTokenCodeGenerator* applyFunction = generator("APPLYFN", kEither);
    MathMeasTokenCodeGenerator* applyEnd = generator("APPLYEND", kEither);
};

// Built from the leaves up, because each analyzer takes its children in the constructor: OPERAND
// passes to KIND, which picks the scalar, vector or pixmap branch, and the scalar branch picks
// measurement or constant. reference swaps the vector leaf only. probe reaches the two scalar
// leaves and the plain vector leaf; it has no effect on the pixmap leaf or on a reference's vector
// leaf.
inline MathMeasOperandSemanticAnalyzer* operandChain(MathMeasTokenCodeGenerator* code, bool reference,
                                                     bool probe = false)
{
    // A function and not one shared pointer, so that each leaf gets a ProbeStrategy object of its
    // own.
    auto strategy = [&]() -> MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* {
        return probe ? new ProbeStrategy(code) : nullptr;
    };
    auto* scalar = keep(new MathMeasOperandSemanticAnalyzerForScalar(
        "SCALAR", keep(new MathMeasOperandSemanticAnalyzerForMeasurements("MEAS", code, strategy(), nullptr, nullptr)),
        keep(new MathMeasOperandSemanticAnalyzerForConstants("CONST", code, strategy(), nullptr, nullptr)), nullptr,
        nullptr));
    // The two branches yield pointers to different classes, so the first is cast to the common
    // base to give the conditional one type.
    MathMeasSemanticAnalyzer* vector =
        reference ? static_cast<MathMeasSemanticAnalyzer*>(
                        keep(new MathMeasREFOperandSemanticAnalyzerForVlist("REFVEC", code, code, nullptr, nullptr, nullptr)))
                  : keep(new MathMeasOperandSemanticAnalyzerForVlist("VEC", code, strategy(), nullptr, nullptr));
    auto* pixmap = keep(new MathMeasOperandSemanticAnalyzerForPixMap("PIX", code, nullptr, nullptr, nullptr));
    auto* dispatch =
        keep(new MathMeasOperandSemanticAnalyzerForScopeData("KIND", scalar, vector, pixmap, nullptr, nullptr));
    return keep(new MathMeasOperandSemanticAnalyzer("OPERAND", dispatch, nullptr, nullptr));
}

// A unary operator on constants, measurements and vectors over one generator.
inline MathMeasSemanticAnalyzer* unary(const char* name, MathMeasTokenCodeGenerator* code)
{
    // The same name serves all levels, so it tells the operator but not the leaf. The pixmap
    // branch is null: "#" and "@" have no analyzer for pixmaps. The operand count of 1 matches the
    // one build() puts on these tokens.
    return keep(new MathMeasUnaryOperatorSemanticAnalyzer(
        name, 1,
        keep(new MathMeasOperatorSemanticAnalyzerForScopeData(
            name,
            keep(new MathMeasOperatorSemanticAnalyzerForScalar(
                name,
                keep(new MathMeasOperatorSemanticAnalyzerForMeasurements(name, code, nullptr,
                                                                         new MathMeasSimpleUnitsStrategy, nullptr)),
                keep(new MathMeasOperatorSemanticAnalyzerForConstants(name, code, nullptr, new MathMeasSimpleUnitsStrategy,
                                                                      nullptr)),
                nullptr, nullptr)),
            keep(new MathMeasOperatorSemanticAnalyzerForVlist(name, code, nullptr, new MathMeasSimpleUnitsStrategy,
                                                              nullptr)),
            nullptr, new MathMeasSimpleUnitsStrategy, nullptr)),
        nullptr, nullptr));
}

// "=" (and ":=" over another store): the library's leaf layout.
inline MathMeasSemanticAnalyzer* assignment(Lexicon& x, MathMeasTokenCodeGenerator* store)
{
    // Measurements go to measStore whichever store is passed in, so "=" and ":=" differ only in
    // their vector and pixmap leaves.
    auto* meas = keep(new MathMeasAssignmentOperatorSemanticAnalyzerForMeasurements(
        "ASSIGNMEAS", x.measStore, nullptr, new MathMeasAssignmentUnitsStrategy, nullptr));
    // The constant branch is null here; dotAssignment() fills it.
    auto* scalar = keep(new MathMeasOperatorSemanticAnalyzerForScalar("ASSIGNSCALAR", meas, nullptr,
                                                                      new MathMeasAssignmentUnitsStrategy, nullptr));
    // The vector leaf has a second generator, minMax, beside the store, so a vector assignment can
    // place code that a pixmap assignment cannot.
    auto* vector = keep(new MathMeasAssignmentOperatorSemanticAnalyzerForVlist(
        "ASSIGNVEC", store, x.minMax, nullptr, new MathMeasAssignmentUnitsStrategy, nullptr));
    auto* pixmap = keep(new MathMeasAssignmentOperatorSemanticAnalyzerForPixMap("ASSIGNPIX", store, nullptr,
                                                                               new MathMeasAssignmentUnitsStrategy, nullptr));
    auto* kind = keep(new MathMeasAssignmentOperatorSemanticAnalyzerForScopeData(
        "ASSIGNKIND", scalar, vector, pixmap, new MathMeasAssignmentUnitsStrategy, nullptr));
    return keep(new MathMeasAssignmentSemanticAnalyzer("ASSIGN", 2, kind, new MathMeasAssignmentUnitsStrategy, nullptr));
}

inline MathMeasSemanticAnalyzer* dotAssignment(Lexicon& x)
{
    // Each strategy has to be given the same generators as the analyzer it is passed to. Only the
    // vector leaf has a minMax; the measurement and constant leaves pass null.
    auto dot = [&](MathMeasTokenCodeGenerator* g, MathMeasTokenCodeGenerator* minMax) {
        return new MathMeasSemanticStrategyForDotAssignmentOperatorAnalyzersWithCodeGenerators(g, minMax);
    };
    auto* meas = keep(new MathMeasAssignmentOperatorSemanticAnalyzerForMeasurements(
        "DOTMEAS", x.measStore, dot(x.measStore, nullptr), new MathMeasAssignmentUnitsStrategy, nullptr));
    // This leaf is what ".=" has over "=": a constant can be stored, through dotStore.
    auto* constant = keep(new MathMeasAssignmentOperatorSemanticAnalyzerForConstants(
        "DOTCONST", x.dotStore, dot(x.dotStore, nullptr), new MathMeasAssignmentUnitsStrategy, nullptr));
    auto* scalar = keep(new MathMeasOperatorSemanticAnalyzerForScalar("DOTSCALAR", meas, constant,
                                                                      new MathMeasAssignmentUnitsStrategy, nullptr));
    auto* vector = keep(new MathMeasAssignmentOperatorSemanticAnalyzerForVlist(
        "DOTVEC", x.dotStore, x.minMax, dot(x.dotStore, x.minMax), new MathMeasAssignmentUnitsStrategy, nullptr));
    // The pixmap leaf takes no dot strategy, unlike the other three leaves.
    auto* pixmap = keep(new MathMeasAssignmentOperatorSemanticAnalyzerForPixMap(
        "DOTPIX", x.dotStore, nullptr, new MathMeasAssignmentUnitsStrategy, nullptr));
    auto* kind = keep(new MathMeasAssignmentOperatorSemanticAnalyzerForScopeData(
        "DOTKIND", scalar, vector, pixmap, new MathMeasAssignmentUnitsStrategy, nullptr));
    return keep(new MathMeasAssignmentSemanticAnalyzer("DOT", 2, kind, new MathMeasAssignmentUnitsStrategy, nullptr));
}

inline MathMeasSemanticAnalyzer* histogramAssignment(Lexicon& x, ExpStorageType storage)
{
    // Both histogram operators share these two generators, so the code placed does not tell "*="
    // from "/="; only storage, vertical for the first and horizontal for the second, does.
    auto* vector = keep(new MathMeasAssignmentOperatorSemanticAnalyzerForHistogram(
        "HISTOVEC", x.histoVector, x.histoPixmap, nullptr, new MathMeas_DoNothing_UnitsStrategy, nullptr));
    // Only the vector branch is filled: neither a scalar nor a pixmap has an analyzer under a
    // histogram assignment.
    auto* kind = keep(new MathMeasAssignmentOperatorSemanticAnalyzerForScopeData(
        "HISTOKIND", nullptr, vector, nullptr, new MathMeas_DoNothing_UnitsStrategy, nullptr));
    return keep(new MathMeasHistogramAssignmentOperatorSemanticAnalyzer("HISTO", 2, kind, storage,
                                                                        new MathMeas_DoNothing_UnitsStrategy, nullptr));
}

inline MathMeasSemanticAnalyzer* averaging(Lexicon& x, const char* name)
{
    // AVG, MIN and MAX all come through here with the one average generator, so a block's
    // generator list cannot show which of them was used.
    auto* meas = keep(new MathMeasOperatorSemanticAnalyzerForMeasurements(
        name, x.average, new MathMeasSemanticStrategyForAverageOperator(x.average), new MathMeasSimpleUnitsStrategy,
        nullptr));
    // Constants get no averaging strategy, unlike the measurement and vector leaves.
    auto* constant = keep(
        new MathMeasOperatorSemanticAnalyzerForConstants(name, x.average, nullptr, new MathMeasSimpleUnitsStrategy, nullptr));
    auto* scalar = keep(new MathMeasOperatorSemanticAnalyzerForScalar(name, meas, constant, nullptr, nullptr));
    auto* vector = keep(new MathMeasOperatorSemanticAnalyzerForVlist(
        name, x.average, new MathMeasSemanticStrategyForAverageOperator(x.average), new MathMeasSimpleUnitsStrategy,
        nullptr));
    auto* kind = keep(new MathMeasOperatorSemanticAnalyzerForScopeData(name, scalar, vector, nullptr,
                                                                       new MathMeasSimpleUnitsStrategy, nullptr));
    return keep(new MathMeasAverageFunctionSemanticAnalyzer(name, 1, kind, nullptr, nullptr));
}

inline MathMeasSemanticAnalyzer* spectral(Lexicon& x, bool phase)
{
    // phase chooses the leaf class and nothing else; both leaves use the same generator, and the
    // levels above carry the same names. The cast gives the two branches one type.
    MathMeasSemanticAnalyzer* vector =
        phase ? static_cast<MathMeasSemanticAnalyzer*>(keep(new MathMeasSpecPhaseSemanticAnalyzerForVlist(
                    "PHASE", x.spectral, nullptr, new MathMeas_DoNothing_UnitsStrategy, nullptr)))
              : keep(new MathMeasSpectralSemanticAnalyzerForVlist("MAG", x.spectral, nullptr,
                                                                  new MathMeas_DoNothing_UnitsStrategy, nullptr));
    // A spectrum is taken of vectors only, so the scalar and pixmap branches are null.
    auto* kind = keep(new MathMeasSpectralSemanticAnalyzerForScopeData("SPECKIND", nullptr, vector, nullptr,
                                                                       new MathMeas_DoNothing_UnitsStrategy, nullptr));
    return keep(new MathMeasSpectralFunctionSemanticAnalyzer("SPECTRAL", 1, kind, nullptr, nullptr));
}

inline MathMeasSemanticAnalyzer* iteratorChain(Lexicon& x)
{
    // Makes a new units strategy at each call, so no two analyzers of the chain share one object.
    auto units = [] { return new MathMeas_DoNothing_UnitsStrategy; };
    auto* pixmap = keep(new MathMeasIteratorOperatorSemanticAnalyzerForPixMap("ITERPIX", x.iterate, nullptr, units(), nullptr));
    auto* constant =
        keep(new MathMeasIteratorOperatorSemanticAnalyzerForConstants("ITERCONST", x.iterate, nullptr, units(), nullptr));
    auto* meas =
        keep(new MathMeasIteratorOperatorSemanticAnalyzerForMeasurements("ITERMEAS", x.iterate, nullptr, units(), nullptr));
    auto* vector = keep(new MathMeasIteratorOperatorSemanticAnalyzerForVlist("ITERVEC", x.iterate, nullptr, units(), nullptr));
    auto* scalar = keep(new MathMeasOperatorSemanticAnalyzerForScalar("ITERSCALAR", meas, constant, units(), nullptr));
    // All three branches are filled, and the scalar one has both its leaves, since ";" can follow
    // a value of any of these kinds.
    auto* kind = keep(new MathMeasOperatorSemanticAnalyzerForScopeData("ITERKIND", scalar, vector, pixmap, units(), nullptr));
    return keep(new MathMeasIteratorSemanticAnalyzer("ITER", 1, kind, units(), nullptr));
}

// Built at the first call and shared by all tests of the process. A test must treat it as read
// only, because a changed element or generator would carry over into the next test.
inline Lexicon& lexicon()
{
    // A pointer that is never deleted, so no destructor runs at exit while something still refers
    // to the elements. The language runs the initialiser once, even when tasks race for the first
    // call.
    static Lexicon* x = [] {
        // Hides the outer x on purpose: that one is not set until this function has returned, so
        // everything below has to use the inner pointer.
        auto* x = new Lexicon;
        // One chain serves the scaler, the plain operands and all temporaries. REF1, PROBE and
        // HISTO need analyzers of their own.
        MathMeasOperandSemanticAnalyzer* plain = operandChain(x->source, false);
        x->scaler = new MathMeasScalerElement("LIB", plain, nullptr);
        // A and B carry slot 0 because they stand for no fixed waveform: the test supplies their
        // header, and Shape::source can name a slot there.
        const struct {
            const char* name;
            WfmSlotIdType slot;
        } slots[] = {{"CH1", 1}, {"CH2", 2}, {"MATH1", 5}, {"MATH2", 6}, {"MEAS1", 14}, {"A", 0}, {"B", 0}};
        for (const auto& s : slots)
            x->operands.MathMeasAddElement(s.name, "LIB", plain, s.slot);
        x->operands.MathMeasAddElement("REF1", "LIB", operandChain(x->source, true), 9);
        x->operands.MathMeasAddElement("PROBE", "LIB", operandChain(x->source, false, true), 0);
        // The histogram operand has its own classes at the two upper levels and the ordinary
        // vector leaf below them; the other kinds have no branch.
        auto* histogram = keep(new MathMeasHistogramOperandSemanticAnalyzer(
            "HISTOGRAM",
            keep(new MathMeasHistogramOperandSemanticAnalyzerForScopeData(
                "HISTOKIND", nullptr, keep(new MathMeasOperandSemanticAnalyzerForVlist("HISTOVEC", x->source, nullptr, nullptr, nullptr)),
                nullptr, nullptr, nullptr)),
            nullptr, nullptr));
        x->operands.MathMeasAddElement("HISTO", "LIB", histogram, 22);
        char name[32];
        // Ten names, MATH_TEMP0 to MATH_TEMP9. build() recognises both families of temporaries by
        // prefix, so a higher number would still become a token but find no element here.
        for (int i = 0; i < 10; ++i) {
            std::snprintf(name, sizeof name, "MATH_TEMP%d", i);
            x->operands.MathMeasAddElement(name, "LIB", plain, 0);
        }
        for (int i = 0; i < 10; ++i) {
            std::snprintf(name, sizeof name, "MATH_PERS_WFM_TEMP%d", i);
            x->operands.MathMeasAddElement(name, "LIB", plain, 0);
        }

        // The measurement leaf takes three generators, and all three are plus, so whichever it
        // chooses "+" appears as the same generator in a block.
        auto* add = keep(new MathMeasBinaryOperatorSemanticAnalyzer(
            "ADD", 2,
            keep(new MathMeasBinaryOperatorSemanticAnalyzerForScopeData(
                "ADDKIND",
                keep(new MathMeasBinaryOperatorSemanticAnalyzerForScalar(
                    "ADDSCALAR",
                    keep(new MathMeasBinaryOperatorSemanticAnalyzerForMeasurements(
                        "ADDMEAS", x->plus, x->plus, x->plus, nullptr, new MathMeasSimpleUnitsStrategy, nullptr)),
                    keep(new MathMeasOperatorSemanticAnalyzerForConstants("ADDCONST", x->plus, nullptr,
                                                                          new MathMeasSimpleUnitsStrategy, nullptr)),
                    nullptr, nullptr)),
                keep(new MathMeasBinaryOperatorSemanticAnalyzerForVlist("ADDVEC", x->plus, nullptr,
                                                                        new MathMeasSimpleUnitsStrategy, nullptr)),
                nullptr, new MathMeasSimpleUnitsStrategy, nullptr)),
            nullptr, nullptr));
        x->operators.MathMeasAddElement("+", "LIB", add, 10);
        x->operators.MathMeasAddElement("#", "LIB", unary("NT", x->nonThreaded), 30);
        x->operators.MathMeasAddElement("@", "LIB", unary("TH", x->threaded), 30);
        x->operators.MathMeasAddElement("=", "LIB", assignment(*x, x->store), 0);
        x->operators.MathMeasAddElement(":=", "LIB", assignment(*x, x->storeNonThreaded), 0);
        // This and the two histogram assignments below need names that are also in the list in
        // build(); otherwise the word would become an operand token, and the operand before it
        // would not be marked as a target.
        x->operators.MathMeasAddElement(".=", "LIB", dotAssignment(*x), 0);
        x->operators.MathMeasAddElement("*=", "LIB", histogramAssignment(*x, EXPLICIT_VERT_HIST), 0);
        x->operators.MathMeasAddElement("/=", "LIB", histogramAssignment(*x, EXPLICIT_HOR_HIST), 0);

        for (const char* f : {"MAX", "MIN", "AVG"})
            x->functions.MathMeasAddElement(f, "LIB", averaging(*x, f));
        x->functions.MathMeasAddElement("SPECTRALMAG", "LIB", spectral(*x, false));
        x->functions.MathMeasAddElement("SPECTRALPHASE", "LIB", spectral(*x, true));

        // The operand counts 0, 1 and 2 of BEGIN, GATE and END are repeated where build() makes
        // their tokens, so both places have to change together.
        x->applies.MathMeasAddElement(
            "BEGIN", "LIB", keep(new MathMeasApplyBeginSemanticAnalyzer("BEGIN", 0, x->applyBegin, nullptr, nullptr)),
            MathMeasApplyFunctionEnum{0});
        x->applies.MathMeasAddElement(
            "GATE", "LIB", keep(new MathMeasApplyFunctionSemanticAnalyzer("GATE", 1, x->applyFunction, nullptr, nullptr)),
            MathMeasApplyFunctionEnum{5});
        x->applies.MathMeasAddElement(
            "END", "LIB", keep(new MathMeasApplyEndSemanticAnalyzer("END", 2, x->applyEnd, nullptr, nullptr)),
            MathMeasApplyFunctionEnum{0});
        // The iterator is made last, and only now is the lexicon handed out, so no caller sees it
        // half filled.
        x->iterator = new MathMeasIteratorElement("", "LIB", iteratorChain(*x), nullptr);
        return x;
    }();
    return *x;
}

// An operand's header of the tests'.
struct Shape {
    // The defaults describe a live, unsegmented 16-bit vector of 1000 points without charges,
    // which is also what PROBE gets. For any other kind only isStatic and source are used; sizes,
    // format, frames and interval are ignored.
    WfmDataType kind = WFMDATA_VECTOR;
    uint32_t pre = 0, points = 1000, post = 0;
    ExpStorageType storage = EXPLICIT_SAMPLE;
    ExpFormatType format = EXPLICIT_INT16;
    uint32_t frames = 0;   // 0: not segmented
    bool isStatic = false;
    double interval = 1e-9;
    WfmSlotIdType source = 0;
};

// Returns a new header that nothing here deletes; build() passes one straight on to a token's
// semantic state.
inline WfmFacade* make(const Shape& s)
{
    WfmFacade* h = nullptr;
    if (s.kind != WFMDATA_VECTOR) {
        h = new WfmFacade(s.kind, 1);
    } else {
        // Any count above 0 takes the segmented constructor, so frames = 1 gives a segmented
        // waveform of one frame and not a plain one.
        h = s.frames > 0 ? new WfmFacade(s.frames) : new WfmFacade(WFMDATA_VECTOR, 1);
        h->setWaveformSizeAndOffsets(s.format, s.pre, s.points, s.post, 0, 0, 0, 0);
        h->setExplicitDimensionStorageType(s.storage, 0, 0);
        h->setImplicitDimensionScale(s.interval, 0, 0);
        h->setExplicitDimensionUnits("V", 0, 0);
        h->setImplicitDimensionUnits("s", 0, 0);
    }
    // One of the two is always called, so a header never leaves here without being marked static
    // or live.
    if (s.isStatic)
        h->makeWfmSetStatic();
    else
        h->makeWfmSetLive();
    h->setWaveformSourceSlot(s.source);
    return h;
}

// The working view with the spectral settings and charges of the tests'.
class SpectralView : public IsdbFacade {
public:
    // Reads with the dirty access word, so a setting that no map overrides comes from the
    // transaction's working values.
    explicit SpectralView(dbmsDbObject* db) : IsdbFacade(db, ISDB_DIRTY_ACCESS_WORD) {}
    // An entry in the map wins even where the store has a value, and then b and dflt are not used.
    // Without an entry the call goes on unchanged, so a test lists only the settings it wants to
    // fix.
    int32_t getLongAt(uint32_t id, uint32_t elem, dbErrorBehavior b, int32_t dflt) override
    {
        auto it = longs.find({id, elem});
        return it != longs.end() ? it->second : IsdbFacade::getLongAt(id, elem, b, dflt);
    }
    double getDoubleAt(uint32_t id, uint32_t elem, dbErrorBehavior b, double dflt) override
    {
        auto it = doubles.find({id, elem});
        return it != doubles.end() ? it->second : IsdbFacade::getDoubleAt(id, elem, b, dflt);
    }
    // A setting that is not an array is looked up under element 0xFFFFFFFF, which keeps it apart
    // from element 0 of the same id. A test has to use that key, as a value put under {id, 0}
    // would not be found here.
    double getDouble(uint32_t id, dbErrorBehavior b, double dflt) override
    {
        auto it = doubles.find({id, 0xFFFFFFFFu});
        return it != doubles.end() ? it->second : IsdbFacade::getDouble(id, b, dflt);
    }
    int16_t getShort(uint32_t id, dbErrorBehavior b, int16_t dflt) override
    {
        auto it = shorts.find(id);
        return it != shorts.end() ? it->second : IsdbFacade::getShort(id, b, dflt);
    }
    std::map<std::pair<uint32_t, uint32_t>, int32_t> longs;
    std::map<std::pair<uint32_t, uint32_t>, double> doubles;   // element ~0: not an array
    std::map<uint32_t, int16_t> shorts;
};

// SetUp puts the lexicon in place of the global libraries. A test then builds a statement with
// build(), sets operand headers through state(), runs analyse(), inside during() when it needs
// working values, and compares texts() and list() with what it expects. TearDown puts the former
// libraries back.
class Analysis : public deftest::DefinitionStoreTest {
protected:
    void SetUp() override
    {
        openDefinition();
        Lexicon& x = lexicon();
        // All six roots are saved before the first is replaced. The index given to each here is
        // the one TearDown reads back, so a new library needs the same index in both.
        saved_[0] = popnelmMathMeasScalerLibRoot;
        saved_[1] = popnelmMathMeasOperandLibRoot;
        saved_[2] = poprelmMathMeasOperatorLibRoot;
        saved_[3] = pfunelmMathMeasFunctionLibRoot;
        saved_[4] = pfunelmMathMeasApplyFunctionLibRoot;
        saved_[5] = pitelmMathMeasIteratorLibRoot;
        popnelmMathMeasScalerLibRoot = x.scaler;
        // A factory's last element serves as the library's root, so every element has to be added
        // before this; lexicon() returns only when that is done.
        popnelmMathMeasOperandLibRoot = x.operands.MathMeasFetchLastElement();
        poprelmMathMeasOperatorLibRoot = x.operators.MathMeasFetchLastElement();
        pfunelmMathMeasFunctionLibRoot = x.functions.MathMeasFetchLastElement();
        pfunelmMathMeasApplyFunctionLibRoot = x.applies.MathMeasFetchLastElement();
        pitelmMathMeasIteratorLibRoot = x.iterator;
        // probed outlives the fixture, so entries from an earlier test would shift the indexes
        // this one checks.
        probed.clear();
    }
    void TearDown() override
    {
        // The roots are globals of the process: left as they are, tests of other fixtures would
        // look names up in the lexicon.
        popnelmMathMeasScalerLibRoot = saved_[0];
        popnelmMathMeasOperandLibRoot = saved_[1];
        poprelmMathMeasOperatorLibRoot = saved_[2];
        pfunelmMathMeasFunctionLibRoot = saved_[3];
        pfunelmMathMeasApplyFunctionLibRoot = saved_[4];
        pitelmMathMeasIteratorLibRoot = saved_[5];
        // Points dbDirty at the fixture's own facade before the store closes, so that it cannot
        // still refer to a SpectralView, which lives only as long as the call in during().
        dbDirty = dirty.get();
        closeDefinition();
    }

    // An error while the token is made fails the test but does not stop it, and the token is
    // returned all the same.
    static MathMeasTokenStackElem* tok(MathMeasTokenType type, const char* text, uint16_t operands = 0)
    {
        MathMeasStatus status;
        uint16_t pos = 0;
        auto* token = new MathMeasTokenStackElem(type, text, &pos, operands, &status);
        EXPECT_FALSE(status.MathMeasIsError()) << text;
        return token;
    }

    // Postfix words: numbers, operands (the one before an assignment is the
    // target), "+" (two operands), "#" and "@" (one), the assignments, the
    // functions (one operand), the APPLY words and ";" for the iterator. A
    // word ending in "!" is the outermost token of the expression.
    static void build(MathMeasTokenStack& stack, const std::vector<std::string>& words)
    {
        static const char* const assignments[] = {"=", ":=", ".=", "*=", "/="};
        auto isAssignment = [](const std::string& w) {
            for (const char* a : assignments)
                if (w == a)
                    return true;
            return false;
        };
        for (size_t i = 0; i < words.size(); ++i) {
            std::string w = words[i];
            // The size check keeps a lone "!" as it is. Otherwise the mark is cut off before the
            // word is classified, so "+!" still becomes the operator "+".
            const bool final = !w.empty() && w.back() == '!' && w.size() > 1;
            if (final)
                w.pop_back();
            // Looks one word ahead: in {"CH1", "MATH1", "="} MATH1 becomes the target and CH1
            // stays a source.
            const bool targetNext = i + 1 < words.size() && isAssignment(words[i + 1]);
            // The branches go from exact words to prefixes, and the last one takes whatever is
            // left. A misspelt function such as "AVGG" therefore becomes a waveform operand and
            // fails only later, at its lookup.
            MathMeasTokenStackElem* t = nullptr;
            if (w == ";")
                t = tok(MATHMEAS_STATEMENT_END_TOKEN, "", 1);
            else if (isAssignment(w))
                t = tok(MATHMEAS_ASSIGNMENT_TOKEN, w.c_str(), 2);
            else if (w == "+")
                t = tok(MATHMEAS_OPERATOR_TOKEN, "+", 2);
            else if (w == "#" || w == "@")
                t = tok(MATHMEAS_OPERATOR_TOKEN, w.c_str(), 1);
            else if (w == "BEGIN")
                t = tok(MATHMEAS_APPLY_FUNCTION_TOKEN, "BEGIN", 0);
            else if (w == "GATE")
                t = tok(MATHMEAS_APPLY_FUNCTION_TOKEN, "GATE", 1);
            else if (w == "END")
                t = tok(MATHMEAS_APPLY_FUNCTION_TOKEN, "END", 2);
            else if (w == "AVG" || w == "MIN" || w == "MAX" || w.rfind("SPECTRAL", 0) == 0)
                t = tok(MATHMEAS_FUNCTION_TOKEN, w.c_str(), 1);
            else if ((w[0] >= '0' && w[0] <= '9') || w[0] == '-')
                t = tok(MATHMEAS_SCALER_TOKEN, w.c_str());
            else if (w.rfind("MATH_TEMP", 0) == 0)
                t = tok(targetNext ? MATHMEAS_WFM_TEMP_TARGET_TOKEN : MATHMEAS_WFM_TEMP_SOURCE_TOKEN, w.c_str());
            else if (w == "A" || w == "B" || w.rfind("MATH_PERS", 0) == 0)
                t = tok(MATHMEAS_PERSISTENT_WFM_TEMP_TOKEN, w.c_str());
            else if (w == "PROBE") {   // a live vector of the default shape
                // PROBE gets its header here, so it can be used at once; A and B leave here
                // without one, and the test has to set it through state() before the analysis.
                t = tok(MATHMEAS_PERSISTENT_WFM_TEMP_TOKEN, "PROBE");
                t->MathMeasFetchSemanticState()->setExpectedWaveform(make(Shape{}));
            }
            else
                t = tok(targetNext ? MATHMEAS_TARGET_TOKEN : MATHMEAS_WFM_SOURCE_TOKEN, w.c_str());
            t->MathMeasSetFinalResult(final);
            stack.MathMeasPushTok(t);
        }
    }

    // The first token with text (after skip others), or null.
    static MathMeasTokenStackElem* find(MathMeasTokenStack& stack, const char* text, int skip = 0)
    {
        // skip is lowered only when the text matches, because && stops at the first false operand.
        // With skip = 1 the first match takes it to 0 and the second is returned. A token with
        // null text is compared as an empty one.
        for (MathMeasTokenStackElem* t = stack.MathMeasFetchHead(); t != nullptr; t = t->MathMeasFetchNext())
            if (std::string(t->MathMeasFetchTokenText() != nullptr ? t->MathMeasFetchTokenText() : "") == text &&
                skip-- == 0)
                return t;
        return nullptr;
    }
    static MathMeasSemanticState* state(MathMeasTokenStack& stack, const char* text, int skip = 0)
    {
        MathMeasTokenStackElem* t = find(stack, text, skip);
        // A missing token fails the test without ending it, and null is returned, so a caller that
        // uses the result directly would dereference null.
        EXPECT_NE(t, nullptr) << text;
        return t != nullptr ? t->MathMeasFetchSemanticState() : nullptr;
    }

    // The semantic pass over the statement in a task of its own, as "tmgr" runs
    // it; the first error message ("" for none). The task must end.
    std::string analyse(MathMeasTokenStack& stack, MathMeasStatus& status, MathMeas_Environment_Manager* manager = nullptr)
    {
        MathMeasTokenStackCharacteristics characteristics(&stack);
        // The lambda borrows the stack, characteristics and status by reference, so they must stay
        // alive until the task is done; characteristics is a local of this function.
        int ended = storetest::runInTask(
            [&] { stack.MathMeasSemanticAnalizer(manager, &characteristics, &status, 0); });
        EXPECT_EQ(ended, 0) << "the compiling task stopped";
        // Only the message at index 0 is returned; a test that expects several has to read the
        // others from status itself.
        return status.MathMeasIsError() ? status.MathMeasFetchErrorMessage(0) : "";
    }

    // fn on the working values, with the spectral settings and charges of view.
    void during(const std::function<void(SpectralView&)>& fn)
    {
        // run() with no changes is used only for its hook: fn has to run while the transaction is
        // open, since the working values the view reads exist only then.
        beforeCommit = [&] {
            SpectralView view(store.get());
            IsdbFacade* saved = dbDirty;
            dbDirty = &view;
            // fn gets the same view that dbDirty points at, so entries it adds to the maps take
            // effect for the code it calls next.
            fn(view);
            // Has to come before the end of the hook, where view is destroyed.
            dbDirty = saved;
        };
        EXPECT_NE(run(0, {}), -1);
        // The hook refers to fn, which belongs to the caller; left in place, it would use a
        // dangling reference at the next run().
        beforeCommit = nullptr;
    }

    // The texts of the tokens from head to tail (";" for the iterator), with
    // the types of inserted ones.
    static std::string texts(const MathMeasTokenStack& stack)
    {
        std::string out;
        for (MathMeasTokenStackElem* t = stack.MathMeasFetchHead(); t != nullptr; t = t->MathMeasFetchNext()) {
            if (!out.empty())
                out += ' ';
            const char* text = t->MathMeasFetchTokenText();
            out += text != nullptr && *text != '\0' ? text : ";";
            // The type is printed as its number, so a change in the order of the token types
            // changes the strings tests compare with. Tokens that build() pushed get no suffix,
            // which is how inserted ones stand out.
            if (t->MathMeasIsInserted())
                out += "/" + std::to_string(t->MathMeasFetchTokenType());
        }
        return out;
    }

    // The generators of a list of a block, by name of the tests' lexicon.
    static std::vector<MathMeasTokenCodeGenerator*> list(const MathMeasCodeBlock* block, bool threaded)
    {
        // Keeps the block's order and any repeats, so a test can check the sequence and not just
        // which generators occur. The count and the handles both follow threaded, so an index
        // never runs past the list it is used on.
        std::vector<MathMeasTokenCodeGenerator*> out;
        const uint16_t n =
            threaded ? block->fetchThreadedCodeGeneratorCount() : block->fetchNonThreadedCodeGeneratorCount();
        for (uint16_t i = 0; i < n; ++i)
            out.push_back((threaded ? block->fetchThreadedHandle(i) : block->fetchNonThreadedHandle(i))
                              ->ptcgTokenCodeGenerator);
        return out;
    }

private:
    // One entry for each library root SetUp replaces, in the order used there.
    MathMeasElement* saved_[6] = {};
};

}  // namespace lexicon
