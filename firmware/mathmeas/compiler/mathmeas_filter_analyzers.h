// FILTER(waveform): the function gets two extra operands, a persistent scratch
// waveform and its output (the statement's target when FILTER is the whole
// expression, another persistent temporary otherwise), both 32-bit float
// records shaped like the source. They follow the source on the stack.
#pragma once
#include "mathmeas/compiler/mathmeas_operator_analyzers.h"

class MathMeasFilterFunctionSemanticAnalyzer : public MathMeasFunctionSemanticAnalyzer {
public:
    using MathMeasFunctionSemanticAnalyzer::MathMeasFunctionSemanticAnalyzer;
    ~MathMeasFilterFunctionSemanticAnalyzer() override = default;
};

class MathMeasSemanticStrategyForFilterOperator : public MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators {
public:
    using MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::
        MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators;
    ~MathMeasSemanticStrategyForFilterOperator() override = default;
    void mathmeasModifySemanticBehaviour(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                         MathMeas_Environment_Manager* manager,
                                         MathMeasTokenStackCharacteristics* characteristics,
                                         MathMeasStatus* status) override;
};
