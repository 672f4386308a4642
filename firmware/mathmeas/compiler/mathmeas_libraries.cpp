#include "mathmeas/compiler/mathmeas_libraries.h"

#include <cstdio>

#include "mathmeas/compiler/mathmeas_assignment_analyzers.h"
#include "mathmeas/compiler/mathmeas_average_spectral_analyzers.h"
#include "mathmeas/compiler/mathmeas_calculus_analyzers.h"
#include "mathmeas/compiler/mathmeas_code_blocks.h"
#include "mathmeas/compiler/mathmeas_elements.h"
#include "mathmeas/compiler/mathmeas_filter_analyzers.h"
#include "mathmeas/compiler/mathmeas_function_elements.h"
#include "mathmeas/compiler/mathmeas_histogram_analyzers.h"
#include "mathmeas/compiler/mathmeas_keyword_tables.h"
#include "mathmeas/compiler/mathmeas_operand_analyzers.h"
#include "mathmeas/compiler/mathmeas_operator_analyzers.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "mathmeas/compiler/mathmeas_units_strategies.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "shellSym.h"

#define LIBRARIES_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_libraries", expr)

MathMeasUnitsStrategy* pusSingleFunctionUnitsStrategy = nullptr;
MathMeasOperandElementFactory* popnelmfactMathMeasOperandFactory = nullptr;
MathMeasUserConstElementFactory* popnelmfactMathMeasUserConstFactory = nullptr;
MathMeasOperatorElementFactory* poprelmfactMathMeasOperatorFactory = nullptr;
MathMeasOperatorElementFactory* poprelmfactMathMeasUnaryOperatorFactory = nullptr;
MathMeasFunctionElementFactory* pfunelmfactMathMeasFunctionFactory = nullptr;
MathMeasApplyFunctionElementFactory* pfunelmfactMathMeasApplyFunctionFactory = nullptr;
MathMeasElement* pelmMathMeasApplyBegin = nullptr;
MathMeasElement* pelmMathMeasApplyEnd = nullptr;

namespace {

const char* const kLib = "LIB";

MathMeasTokenCodeGenerator* generatorOf(MathMeasTokenCodeBody* const* body)
{
    return body != nullptr ? new MathMeasTokenCodeGenerator(kLib, *body) : nullptr;
}

// EXP to ATAN share one unknown-vertical strategy; every other rule that is
// not the shared simple one is an object of the row's own.
MathMeasUnitsStrategy* unitsFor(MathMeasUnitsRule rule)
{
    static MathMeasUnitsStrategy* unknownVertical = nullptr;
    switch (rule) {
    case MathMeasUnitsRule::DIV: return new MathMeasDivUnitsStrategy;
    case MathMeasUnitsRule::MULT: return new MathMeasMultUnitsStrategy;
    case MathMeasUnitsRule::PLUS_MINUS: return new MathMeasPlusMinusUnitsStrategy;
    case MathMeasUnitsRule::ASSIGNMENT: return new MathMeasAssignmentUnitsStrategy;
    case MathMeasUnitsRule::DO_NOTHING: return new MathMeas_DoNothing_UnitsStrategy;
    case MathMeasUnitsRule::LOGICAL: return new MathMeasLogicalUnitsStrategy;
    case MathMeasUnitsRule::MIN_MAX: return new MathMeasMinMaxOperatorUnitsStrategy;
    case MathMeasUnitsRule::SINGLE: return pusSingleFunctionUnitsStrategy;
    case MathMeasUnitsRule::UNKNOWN_VERT:
        if (unknownVertical == nullptr)
            unknownVertical = new MathMeas_UnknownVert_UnitsStrategy;
        return unknownVertical;
    case MathMeasUnitsRule::INTG: return new MathMeas_Intg_UnitsStrategy;
    case MathMeasUnitsRule::DIFF: return new MathMeas_Diff_UnitsStrategy;
    case MathMeasUnitsRule::OWN_SIMPLE: return new MathMeasSimpleUnitsStrategy;
    case MathMeasUnitsRule::SPECTRAL_MAG: return new MathMeas_SpectralMag_UnitsStrategy;
    case MathMeasUnitsRule::SPECTRAL_HORZ: return new MathMeas_AllSpectralHorz_UnitsStrategy;
    case MathMeasUnitsRule::SPECTRAL_PHASE: return new MathMeas_SpectralPhase_UnitsStrategy;
    }
    LIBRARIES_ASSERT(!"a units rule without a strategy");
    return nullptr;
}

// ---- Operands, numbers and user constants

// The chain of numbers and user constants: constants only.
MathMeasOperandSemanticAnalyzer* constantChain(MathMeasTokenCodeGenerator* code)
{
    auto* constants = new MathMeasOperandSemanticAnalyzerForConstants(kLib, code, nullptr, nullptr, nullptr);
    auto* scalar = new MathMeasOperandSemanticAnalyzerForScalar(kLib, nullptr, constants, nullptr, nullptr);
    auto* kind = new MathMeasOperandSemanticAnalyzerForScopeData(kLib, scalar, nullptr, nullptr, nullptr, nullptr);
    return new MathMeasOperandSemanticAnalyzer(kLib, kind, nullptr, nullptr);
}

MathMeasSemanticAnalyzer* operandGroupChain(const MathMeasOperandGroup& group)
{
    auto* code = new MathMeasTokenCodeVectorGen(kLib, *group.body, MATHMEAS_OPERAND_VARIANTS);
    MathMeasSemanticAnalyzer* scalar = nullptr;
    MathMeasSemanticAnalyzer* vector = nullptr;
    MathMeasSemanticAnalyzer* pixmap = nullptr;
    if (group.leaves & MATHMEAS_LEAF_MEASUREMENT)
        scalar = new MathMeasOperandSemanticAnalyzerForScalar(
            kLib, new MathMeasOperandSemanticAnalyzerForMeasurements(kLib, code, nullptr, nullptr, nullptr), nullptr,
            nullptr, nullptr);
    if (group.leaves & MATHMEAS_LEAF_VECTOR)
        vector = new MathMeasOperandSemanticAnalyzerForVlist(kLib, code, nullptr, nullptr, nullptr);
    if (group.leaves & MATHMEAS_LEAF_PIXMAP)
        pixmap = new MathMeasOperandSemanticAnalyzerForPixMap(kLib, code, nullptr, nullptr, nullptr);
    if (group.histogram)
        return new MathMeasHistogramOperandSemanticAnalyzer(
            kLib, new MathMeasHistogramOperandSemanticAnalyzerForScopeData(kLib, scalar, vector, pixmap, nullptr, nullptr),
            nullptr, nullptr);
    return new MathMeasOperandSemanticAnalyzer(
        kLib, new MathMeasOperandSemanticAnalyzerForScopeData(kLib, scalar, vector, pixmap, nullptr, nullptr), nullptr,
        nullptr);
}

// ---- Operators

MathMeasSemanticAnalyzer* binaryChain(const MathMeasOperatorRow& row)
{
    MathMeasTokenCodeGenerator* scalarCode = generatorOf(row.scalar);
    MathMeasTokenCodeGenerator* vectorCode = generatorOf(row.vector);
    MathMeasUnitsStrategy* units = unitsFor(row.units);
    auto* constants = new MathMeasOperatorSemanticAnalyzerForConstants(kLib, scalarCode, nullptr, units, nullptr);
    auto* measurements = new MathMeasBinaryOperatorSemanticAnalyzerForMeasurements(kLib, scalarCode, scalarCode,
                                                                                  scalarCode, nullptr, units, nullptr);
    auto* scalar = new MathMeasBinaryOperatorSemanticAnalyzerForScalar(kLib, measurements, constants, units, nullptr);
    auto* vector = new MathMeasBinaryOperatorSemanticAnalyzerForVlist(kLib, vectorCode, nullptr, units, nullptr);
    auto* kind = new MathMeasBinaryOperatorSemanticAnalyzerForScopeData(kLib, scalar, vector, nullptr, units, nullptr);
    return new MathMeasBinaryOperatorSemanticAnalyzer(kLib, 2, kind, units, nullptr);
}

MathMeasSemanticAnalyzer* assignmentChain(const MathMeasOperatorRow& row)
{
    const bool dot = row.family == MathMeasOperatorFamily::DOT_ASSIGN;
    MathMeasTokenCodeGenerator* measCode = generatorOf(row.scalar);
    MathMeasTokenCodeGenerator* vectorCode = generatorOf(row.vector);
    MathMeasTokenCodeGenerator* minMaxCode = generatorOf(row.second);
    MathMeasTokenCodeGenerator* constCode = dot ? generatorOf(row.constant) : nullptr;
    MathMeasUnitsStrategy* units = unitsFor(row.units);
    auto dotStrategy = [&](MathMeasTokenCodeGenerator* code, MathMeasTokenCodeGenerator* minMax)
        -> MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* {
        return dot ? new MathMeasSemanticStrategyForDotAssignmentOperatorAnalyzersWithCodeGenerators(code, minMax)
                   : nullptr;
    };
    auto* measurements = new MathMeasAssignmentOperatorSemanticAnalyzerForMeasurements(
        kLib, measCode, dotStrategy(measCode, nullptr), units, nullptr);
    MathMeasSemanticAnalyzer* constants =
        dot ? new MathMeasAssignmentOperatorSemanticAnalyzerForConstants(kLib, constCode, dotStrategy(constCode, nullptr),
                                                                         units, nullptr)
            : nullptr;
    auto* scalar = new MathMeasOperatorSemanticAnalyzerForScalar(kLib, measurements, constants, units, nullptr);
    auto* vector = new MathMeasAssignmentOperatorSemanticAnalyzerForVlist(
        kLib, vectorCode, minMaxCode, dotStrategy(vectorCode, minMaxCode), units, nullptr);
    auto* pixmap = new MathMeasAssignmentOperatorSemanticAnalyzerForPixMap(kLib, vectorCode, nullptr, units, nullptr);
    auto* kind = new MathMeasAssignmentOperatorSemanticAnalyzerForScopeData(kLib, scalar, vector, pixmap, units, nullptr);
    return new MathMeasAssignmentSemanticAnalyzer(kLib, 2, kind, units, nullptr);
}

MathMeasSemanticAnalyzer* histogramAssignmentChain(const MathMeasOperatorRow& row)
{
    MathMeasUnitsStrategy* units = unitsFor(row.units);
    auto* vector = new MathMeasAssignmentOperatorSemanticAnalyzerForHistogram(kLib, generatorOf(row.vector),
                                                                            generatorOf(row.second), nullptr, units,
                                                                            nullptr);
    auto* kind = new MathMeasAssignmentOperatorSemanticAnalyzerForScopeData(kLib, nullptr, vector, nullptr, units, nullptr);
    const ExpStorageType storage =
        row.family == MathMeasOperatorFamily::VERTICAL_HISTOGRAM ? EXPLICIT_VERT_HIST : EXPLICIT_HOR_HIST;
    return new MathMeasHistogramAssignmentOperatorSemanticAnalyzer(kLib, 2, kind, storage, units, nullptr);
}

// ---- Functions

// The semantic strategy of a leaf of the function's family over its
// generator; null for the plain operator strategy.
MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* leafStrategy(MathMeasFunctionFamily family, bool vector,
                                                                     bool constant, MathMeasTokenCodeGenerator* code)
{
    switch (family) {
    case MathMeasFunctionFamily::AVERAGE:
        return constant ? nullptr : new MathMeasSemanticStrategyForAverageOperator(code);
    case MathMeasFunctionFamily::INTEGRATE: return new MathMeasSemanticStrategyForIntegrateOperator(code);
    case MathMeasFunctionFamily::DIFFERENTIATE:
        return vector ? new MathMeasSemanticStrategyForDifferentiateOperator(code) : nullptr;
    case MathMeasFunctionFamily::SPECTRAL:
    case MathMeasFunctionFamily::SPECTRAL_PHASE:
        return vector ? new MathMeasSemanticStrategyForSpectralOperator(code) : nullptr;
    case MathMeasFunctionFamily::FILTER:
        return vector ? new MathMeasSemanticStrategyForFilterOperator(code) : nullptr;
    case MathMeasFunctionFamily::PLAIN: return nullptr;
    }
    return nullptr;
}

MathMeasSemanticAnalyzer* functionChain(const MathMeasFunctionRow& row)
{
    const MathMeasFunctionFamily family = row.family;
    // INTG and DIFF keep the shared simple units for scalar results.
    const bool calculus = family == MathMeasFunctionFamily::INTEGRATE || family == MathMeasFunctionFamily::DIFFERENTIATE;
    MathMeasUnitsStrategy* units = unitsFor(row.units);
    MathMeasUnitsStrategy* scalarUnits = calculus ? pusSingleFunctionUnitsStrategy : units;

    MathMeasSemanticAnalyzer* scalar = nullptr;
    if (row.measurement != nullptr || row.constant != nullptr) {
        MathMeasTokenCodeGenerator* constCode = generatorOf(row.constant);
        MathMeasTokenCodeGenerator* measCode = generatorOf(row.measurement);
        auto* constants = new MathMeasOperatorSemanticAnalyzerForConstants(
            kLib, constCode, leafStrategy(family, false, true, constCode), scalarUnits, nullptr);
        auto* measurements = new MathMeasOperatorSemanticAnalyzerForMeasurements(
            kLib, measCode, leafStrategy(family, false, false, measCode), scalarUnits, nullptr);
        scalar = new MathMeasOperatorSemanticAnalyzerForScalar(kLib, measurements, constants, scalarUnits, nullptr);
    }
    MathMeasTokenCodeGenerator* vectorCode = generatorOf(row.vector);
    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy = leafStrategy(family, true, false, vectorCode);
    MathMeasSemanticAnalyzer* vector = nullptr;
    MathMeasOperatorSemanticAnalyzerForScopeData* kind = nullptr;
    switch (family) {
    case MathMeasFunctionFamily::SPECTRAL:
        vector = new MathMeasSpectralSemanticAnalyzerForVlist(kLib, vectorCode, strategy, units, nullptr);
        kind = new MathMeasSpectralSemanticAnalyzerForScopeData(kLib, scalar, vector, nullptr, units, nullptr);
        return new MathMeasSpectralFunctionSemanticAnalyzer(kLib, 1, kind, units, nullptr);
    case MathMeasFunctionFamily::SPECTRAL_PHASE:
        vector = new MathMeasSpecPhaseSemanticAnalyzerForVlist(kLib, vectorCode, strategy, units, nullptr);
        kind = new MathMeasSpectralSemanticAnalyzerForScopeData(kLib, scalar, vector, nullptr, units, nullptr);
        return new MathMeasSpectralFunctionSemanticAnalyzer(kLib, 1, kind, units, nullptr);
    default: break;
    }
    vector = new MathMeasOperatorSemanticAnalyzerForVlist(kLib, vectorCode, strategy, units, nullptr);
    kind = new MathMeasOperatorSemanticAnalyzerForScopeData(kLib, scalar, vector, nullptr, units, nullptr);
    switch (family) {
    case MathMeasFunctionFamily::AVERAGE: return new MathMeasAverageFunctionSemanticAnalyzer(kLib, 1, kind, units, nullptr);
    case MathMeasFunctionFamily::INTEGRATE:
        return new MathMeasIntegrateFunctionSemanticAnalyzer(kLib, 1, kind, units, nullptr);
    case MathMeasFunctionFamily::DIFFERENTIATE:
        return new MathMeasDifferentiateFunctionSemanticAnalyzer(kLib, 1, kind, units, nullptr);
    case MathMeasFunctionFamily::FILTER: return new MathMeasFilterFunctionSemanticAnalyzer(kLib, 1, kind, units, nullptr);
    default: return new MathMeasFunctionSemanticAnalyzer(kLib, 1, kind, units, nullptr);
    }
}

// ---- Measurements

MathMeasUnitsStrategy* measUnits[MATHMEAS_MEAS_UNITS_STRATEGIES];

void makeMeasurementUnits()
{
    MathMeasUnitsStrategy* made[] = {
        new MathMeas_UseHorz_Meas_UnitsStrategy,    new MathMeas_UseVert_Meas_UnitsStrategy,
        new MathMeas_Delay_Meas_UnitsStrategy,      new MathMeas_UseVertTimesHorz_Meas_UnitsStrategy,
        new MathMeas_UseHz_Meas_UnitsStrategy,      new MathMeas_UsePercent_Meas_UnitsStrategy,
        new MathMeas_UseHits_Meas_UnitsStrategy,    new MathMeas_UseWfms_Meas_UnitsStrategy,
        new MathMeas_UseEmpty_Meas_UnitsStrategy,   new MathMeas_UsedB_Meas_UnitsStrategy,
        new MathMeas_UsedBm_Meas_UnitsStrategy,     new MathMeas_UseJoule_Meas_UnitsStrategy,
        new MathMeas_UseWatts_Meas_UnitsStrategy,   new MathMeas_UseDegrees_Meas_UnitsStrategy,
    };
    static_assert(std::size(made) == MATHMEAS_MEAS_UNITS_STRATEGIES);
    for (int i = 0; i < MATHMEAS_MEAS_UNITS_STRATEGIES; ++i)
        measUnits[i] = made[i];
}

}  // namespace

// ---- The build's steps

MathMeasElement* MathMeasInitScalerLibrary()
{
    auto* code = new MathMeasTokenCodeVectorGen(kLib, ptcbMathMeasFloatScalarSrc, MATHMEAS_OPERAND_VARIANTS);
    return new MathMeasScalerElement(kLib, constantChain(code), nullptr);
}

MathMeasElement* MathMeasInitOperandLibrary()
{
    char keyword[32];
    for (const MathMeasOperandGroup& group : MATHMEAS_OPERAND_GROUPS) {
        MathMeasSemanticAnalyzer* chain = operandGroupChain(group);
        if (group.count == 0) {
            popnelmfactMathMeasOperandFactory->MathMeasAddElement(group.text, kLib, chain, group.firstSlot);
            continue;
        }
        for (uint16_t i = 0; i < group.count; ++i) {
            std::snprintf(keyword, sizeof keyword, "%s%ld", group.text, static_cast<long>(group.first + i));
            popnelmfactMathMeasOperandFactory->MathMeasAddElement(keyword, kLib, chain, group.firstSlot + i);
        }
    }
    return popnelmfactMathMeasOperandFactory->MathMeasFetchLastElement();
}

MathMeasElement* MathMeasInitTemporariesLibrary()
{
    char keyword[32];
    // Local temporaries: a generator of their own for each kind of leaf.
    auto* constCode = new MathMeasTokenCodeVectorGen(kLib, ptcbMathMeasLocalTemp, MATHMEAS_TEMPORARY_VARIANTS);
    auto* measCode = new MathMeasTokenCodeVectorGen(kLib, ptcbMathMeasLocalTemp, MATHMEAS_TEMPORARY_VARIANTS);
    auto* vectorCode = new MathMeasTokenCodeVectorGen(kLib, ptcbMathMeasLocalTemp, MATHMEAS_TEMPORARY_VARIANTS);
    auto* local = new MathMeasOperandSemanticAnalyzer(
        kLib,
        new MathMeasOperandSemanticAnalyzerForScopeData(
            kLib,
            new MathMeasOperandSemanticAnalyzerForScalar(
                kLib, new MathMeasOperandSemanticAnalyzerForMeasurements(kLib, measCode, nullptr, nullptr, nullptr),
                new MathMeasOperandSemanticAnalyzerForConstants(kLib, constCode, nullptr, nullptr, nullptr), nullptr,
                nullptr),
            new MathMeasOperandSemanticAnalyzerForVlist(kLib, vectorCode, nullptr, nullptr, nullptr), nullptr, nullptr,
            nullptr),
        nullptr, nullptr);
    for (uint16_t i = 0; i < MATHMEAS_TEMPORARIES_PER_KIND; ++i) {
        std::snprintf(keyword, sizeof keyword, "%s%d", MATHMEAS_LOCAL_TEMP_TEXT, i);
        popnelmfactMathMeasOperandFactory->MathMeasAddElement(keyword, kLib, local, 0);
    }
    auto* persistentCode =
        new MathMeasTokenCodeVectorGen(kLib, ptcbMathMeasPersistentTemp, MATHMEAS_TEMPORARY_VARIANTS);
    auto* persistent = new MathMeasOperandSemanticAnalyzer(
        kLib,
        new MathMeasOperandSemanticAnalyzerForScopeData(
            kLib,
            new MathMeasOperandSemanticAnalyzerForScalar(
                kLib, new MathMeasOperandSemanticAnalyzerForMeasurements(kLib, persistentCode, nullptr, nullptr, nullptr),
                nullptr, nullptr, nullptr),
            new MathMeasOperandSemanticAnalyzerForVlist(kLib, persistentCode, nullptr, nullptr, nullptr), nullptr,
            nullptr, nullptr),
        nullptr, nullptr);
    for (uint16_t i = 0; i < MATHMEAS_TEMPORARIES_PER_KIND; ++i) {
        std::snprintf(keyword, sizeof keyword, "%s%d", MATHMEAS_PERSISTENT_TEMP_TEXT, i);
        popnelmfactMathMeasOperandFactory->MathMeasAddElement(keyword, kLib, persistent, 0);
    }
    return popnelmfactMathMeasOperandFactory->MathMeasFetchLastElement();
}

MathMeasElement* MathMeasInitUserConstLibrary()
{
    auto* code = new MathMeasTokenCodeVectorGen(kLib, ptcbMathMeasFloatUserConstantSrc, MATHMEAS_OPERAND_VARIANTS);
    MathMeasOperandSemanticAnalyzer* chain = constantChain(code);
    char keyword[32];
    for (uint16_t i = 0; i < MATHMEAS_USER_CONSTANT_KEYWORDS; ++i) {
        std::snprintf(keyword, sizeof keyword, "%s%d", MATHMEAS_USER_CONSTANT_TEXT, i + 1);
        popnelmfactMathMeasUserConstFactory->MathMeasAddElement(keyword, kLib, chain, i);
    }
    return popnelmfactMathMeasUserConstFactory->MathMeasFetchLastElement();
}

MathMeasElement* MathMeasInitOperatorLibrary()
{
    for (const MathMeasOperatorRow& row : MATHMEAS_OPERATOR_ROWS) {
        MathMeasSemanticAnalyzer* chain = nullptr;
        switch (row.family) {
        case MathMeasOperatorFamily::BINARY: chain = binaryChain(row); break;
        case MathMeasOperatorFamily::ASSIGN:
        case MathMeasOperatorFamily::DOT_ASSIGN: chain = assignmentChain(row); break;
        case MathMeasOperatorFamily::VERTICAL_HISTOGRAM:
        case MathMeasOperatorFamily::HORIZONTAL_HISTOGRAM: chain = histogramAssignmentChain(row); break;
        }
        poprelmfactMathMeasOperatorFactory->MathMeasAddElement(row.keyword, kLib, chain, row.precedence);
    }
    return poprelmfactMathMeasOperatorFactory->MathMeasFetchLastElement();
}

MathMeasElement* MathMeasInitUnaryOperatorLibrary()
{
    MathMeasUnitsStrategy* units = pusSingleFunctionUnitsStrategy;
    for (const MathMeasUnaryOperatorRow& row : MATHMEAS_UNARY_OPERATOR_ROWS) {
        auto* measurements =
            new MathMeasOperatorSemanticAnalyzerForMeasurements(kLib, generatorOf(row.scalar), nullptr, units, nullptr);
        auto* scalar = new MathMeasOperatorSemanticAnalyzerForScalar(kLib, measurements, nullptr, units, nullptr);
        auto* vector = new MathMeasOperatorSemanticAnalyzerForVlist(kLib, generatorOf(row.vector), nullptr, units, nullptr);
        auto* kind = new MathMeasOperatorSemanticAnalyzerForScopeData(kLib, scalar, vector, nullptr, units, nullptr);
        poprelmfactMathMeasUnaryOperatorFactory->MathMeasAddElement(
            row.keyword, kLib, new MathMeasUnaryOperatorSemanticAnalyzer(kLib, 1, kind, units, nullptr), row.precedence);
    }
    return poprelmfactMathMeasUnaryOperatorFactory->MathMeasFetchLastElement();
}

void MathMeasNewMeasurement(MathMeas_MeasName measurement, const char* keyword, MathMeasTokenCodeBody* body,
                            MathMeasUnitsStrategy* units, uint32_t sources, const char* libraryName)
{
    LIBRARIES_ASSERT(sources == 1 || sources == 2);
    if (sources != 1 && sources != 2)
        return;
    const char* name = libraryName != nullptr ? libraryName : kLib;
    auto* code = measurement != MATHMEAS_NO_MEAS_NAME
                     ? new MathMeasTokenCodeGenerator(name, body, static_cast<uintptr_t>(static_cast<uint32_t>(measurement)))
                     : new MathMeasTokenCodeGenerator(name, body);
    auto* measurements = new MathMeasOperatorSemanticAnalyzerForMeasurements(name, code, nullptr, units, nullptr);
    auto* scalar = new MathMeasOperatorSemanticAnalyzerForScalar(name, measurements, nullptr, units, nullptr);
    auto* kind = new MathMeasOperatorSemanticAnalyzerForScopeData(name, scalar, nullptr, nullptr, units, nullptr);
    MathMeasSemanticAnalyzer* top =
        sources == 1 ? static_cast<MathMeasSemanticAnalyzer*>(
                           new MathMeasMeasurementFunctionSemanticAnalyzer(name, 1, kind, units, nullptr))
                     : new MathMeasTwoSrcMeasurementFunctionSemanticAnalyzer(name, 2, kind, units, nullptr);
    pfunelmfactMathMeasFunctionFactory->MathMeasAddElement(keyword, name, top);
}

MathMeasElement* MathMeasInitMeasFunctionLibrary()
{
    makeMeasurementUnits();
    for (const MathMeasMeasurementRow& row : MATHMEAS_MEASUREMENT_ROWS)
        MathMeasNewMeasurement(row.measurement, row.keyword, *row.body, measUnits[static_cast<int>(row.units)],
                               row.sources, nullptr);
    return pfunelmfactMathMeasFunctionFactory->MathMeasFetchLastElement();
}

MathMeasElement* MathMeasInitMathFunctionLibrary()
{
    for (const MathMeasFunctionRow& row : MATHMEAS_MATH_FUNCTION_ROWS)
        pfunelmfactMathMeasFunctionFactory->MathMeasAddElement(row.keyword, kLib, functionChain(row));
    return pfunelmfactMathMeasFunctionFactory->MathMeasFetchLastElement();
}

MathMeasElement* MathMeasInitApplyFunctionLibrary()
{
    pelmMathMeasApplyBegin = new MathMeasElement(
        "", kLib,
        new MathMeasApplyBeginSemanticAnalyzer(kLib, 0, new MathMeasTokenCodeGenerator(kLib, ptcbMathMeasApplyBegin),
                                               nullptr, nullptr),
        nullptr);
    pelmMathMeasApplyEnd = new MathMeasElement(
        "", kLib,
        new MathMeasApplyEndSemanticAnalyzer(kLib, 2, new MathMeasTokenCodeGenerator(kLib, ptcbMathMeasApplyEnd),
                                             nullptr, nullptr),
        nullptr);
    auto* shared = new MathMeasApplyFunctionSemanticAnalyzer(
        kLib, 1, new MathMeasTokenCodeGenerator(kLib, ptcbMathMeasApply), nullptr, nullptr);
    for (const MathMeasApplyFunctionRow& row : MATHMEAS_APPLY_FUNCTION_ROWS)
        pfunelmfactMathMeasApplyFunctionFactory->MathMeasAddElement(row.keyword, kLib, shared, row.code);
    return pfunelmfactMathMeasApplyFunctionFactory->MathMeasFetchLastElement();
}

MathMeasElement* MathMeasInitIteratorLibrary()
{
    MathMeasUnitsStrategy* units = pusSingleFunctionUnitsStrategy;
    auto* code = new MathMeasTokenCodeGenerator(kLib, ptcbMathMeasIteratorMain);
    auto* pixmap = new MathMeasIteratorOperatorSemanticAnalyzerForPixMap(kLib, code, nullptr, units, nullptr);
    auto* constants = new MathMeasIteratorOperatorSemanticAnalyzerForConstants(kLib, code, nullptr, units, nullptr);
    auto* measurements = new MathMeasIteratorOperatorSemanticAnalyzerForMeasurements(kLib, code, nullptr, units, nullptr);
    auto* vector = new MathMeasIteratorOperatorSemanticAnalyzerForVlist(kLib, code, nullptr, units, nullptr);
    auto* scalar = new MathMeasOperatorSemanticAnalyzerForScalar(kLib, measurements, constants, units, nullptr);
    auto* kind = new MathMeasOperatorSemanticAnalyzerForScopeData(kLib, scalar, vector, pixmap, units, nullptr);
    return new MathMeasIteratorElement("", kLib, new MathMeasIteratorSemanticAnalyzer(kLib, 1, kind, units, nullptr),
                                       nullptr);
}

// ---- The build

MathMeasElement* MathMeasCreateTheMathandMeasurementLibraries()
{
    MathMeasCreateTemplateCB();
    MathMeasCreateMathTemplateCB();
    MathMeasCreateMeasTemplateCB();
    MathMeasCreateAvgCB();
    MathMeasCreateIntgCB();
    MathMeasCreateDiffCB();
    MathMeasCreateFilterCB();
    MathMeasCreateSpectralCB();

    pusSingleFunctionUnitsStrategy = new MathMeasSimpleUnitsStrategy;

    popnelmfactMathMeasOperandFactory = new MathMeasOperandElementFactory;
    popnelmfactMathMeasUserConstFactory = new MathMeasUserConstElementFactory;
    poprelmfactMathMeasOperatorFactory = new MathMeasOperatorElementFactory;
    pfunelmfactMathMeasFunctionFactory = new MathMeasFunctionElementFactory;
    poprelmfactMathMeasUnaryOperatorFactory = new MathMeasOperatorElementFactory;
    pfunelmfactMathMeasApplyFunctionFactory = new MathMeasApplyFunctionElementFactory;

    popnelmMathMeasScalerLibRoot = MathMeasInitScalerLibrary();
    popnelmMathMeasOperandLibRoot = MathMeasInitOperandLibrary();
    popnelmMathMeasOperandLibRoot = MathMeasInitTemporariesLibrary();
    popnelmMathMeasUserConstLibRoot = MathMeasInitUserConstLibrary();
    poprelmMathMeasOperatorLibRoot = MathMeasInitOperatorLibrary();
    poprelmMathMeasUnaryOperatorLibRoot = MathMeasInitUnaryOperatorLibrary();
    pfunelmMathMeasFunctionLibRoot = MathMeasInitMeasFunctionLibrary();
    pfunelmMathMeasFunctionLibRoot = MathMeasInitMathFunctionLibrary();
    pfunelmMathMeasApplyFunctionLibRoot = MathMeasInitApplyFunctionLibrary();
    pitelmMathMeasIteratorLibRoot = MathMeasInitIteratorLibrary();
    return pitelmMathMeasIteratorLibRoot;
}

SHELL_FUNC(MathMeasCreateTheMathandMeasurementLibraries);
SHELL_VAR(popnelmMathMeasScalerLibRoot);
SHELL_VAR(popnelmMathMeasOperandLibRoot);
SHELL_VAR(popnelmMathMeasUserConstLibRoot);
SHELL_VAR(poprelmMathMeasOperatorLibRoot);
SHELL_VAR(poprelmMathMeasUnaryOperatorLibRoot);
SHELL_VAR(pfunelmMathMeasFunctionLibRoot);
SHELL_VAR(pfunelmMathMeasApplyFunctionLibRoot);
SHELL_VAR(pitelmMathMeasIteratorLibRoot);
SHELL_VAR(pelmMathMeasApplyBegin);
SHELL_VAR(pelmMathMeasApplyEnd);
