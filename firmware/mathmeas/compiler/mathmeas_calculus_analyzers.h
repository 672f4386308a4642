// INTG and DIFF: the plain function analyzer and operator strategy under names
// of their own, so that the libraries can tell their tokens apart.
#pragma once
#include "mathmeas/compiler/mathmeas_operator_analyzers.h"
#include "mathmeas/compiler/mathmeas_semantic_analyzer.h"

class MathMeasIntegrateFunctionSemanticAnalyzer : public MathMeasFunctionSemanticAnalyzer {
public:
    using MathMeasFunctionSemanticAnalyzer::MathMeasFunctionSemanticAnalyzer;
};

class MathMeasDifferentiateFunctionSemanticAnalyzer : public MathMeasFunctionSemanticAnalyzer {
public:
    using MathMeasFunctionSemanticAnalyzer::MathMeasFunctionSemanticAnalyzer;
};

class MathMeasSemanticStrategyForIntegrateOperator : public MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators {
public:
    using MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::
        MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators;
    ~MathMeasSemanticStrategyForIntegrateOperator() noexcept(false) override = default;
};

class MathMeasSemanticStrategyForDifferentiateOperator
    : public MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators {
public:
    using MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::
        MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators;
    ~MathMeasSemanticStrategyForDifferentiateOperator() noexcept(false) override = default;
};
