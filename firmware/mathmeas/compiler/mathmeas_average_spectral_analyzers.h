// Functions whose code keeps state between acquisitions or needs working
// storage: AVG, MIN and MAX keep their running result in a persistent
// temporary; the spectral functions write into an output waveform (the
// statement's target when they are its whole expression) with a work buffer
// and the sample interval and output length the program was compiled for.
// These extra parameters are analysed like operands and follow the function's
// own parameters on the evaluation stack.
#pragma once
#include <cstdint>

#include "mathmeas/compiler/mathmeas_operator_analyzers.h"

extern const char* const MATHMEAS_ERR_AVERAGE_NOT_LIVE;      // non-recoverable
extern const char* const MATHMEAS_ERR_SPECTRAL_NOT_LIVE;     // non-recoverable, code 66
extern const char* const MATHMEAS_ERR_SPECTRAL_NO_POINTS;    // non-recoverable, code 66
constexpr int32_t MATHMEAS_SPECTRAL_ERROR_CODE = 66;
constexpr uint32_t MATHMEAS_SPECTRAL_WORK_BUFFERS = 5;   // FFT lengths of floats

class MathMeasAverageFunctionSemanticAnalyzer : public MathMeasFunctionSemanticAnalyzer {
public:
    using MathMeasFunctionSemanticAnalyzer::MathMeasFunctionSemanticAnalyzer;
};

// A live source only; one persistent temporary holds the running result.
class MathMeasSemanticStrategyForAverageOperator : public MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators {
public:
    using MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::
        MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators;
    void mathmeasModifySemanticBehaviour(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                         MathMeas_Environment_Manager* manager,
                                         MathMeasTokenStackCharacteristics* characteristics,
                                         MathMeasStatus* status) override;
};

class MathMeasSpectralFunctionSemanticAnalyzer : public MathMeasFunctionSemanticAnalyzer {
public:
    using MathMeasFunctionSemanticAnalyzer::MathMeasFunctionSemanticAnalyzer;
};

class MathMeasSpectralSemanticAnalyzerForScopeData : public MathMeasOperatorSemanticAnalyzerForScopeData {
public:
    using MathMeasOperatorSemanticAnalyzerForScopeData::MathMeasOperatorSemanticAnalyzerForScopeData;
    // A vector source's spectrum spans the math's frequency span around its
    // centre in L points.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
};

// The output, the work buffer, the sample interval and the output length.
class MathMeasSemanticStrategyForSpectralOperator : public MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators {
public:
    using MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::
        MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators;
    void mathmeasModifySemanticBehaviour(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                         MathMeas_Environment_Manager* manager,
                                         MathMeasTokenStackCharacteristics* characteristics,
                                         MathMeasStatus* status) override;
};

// Magnitude, real and imaginary parts: L floats in dB-scale units.
class MathMeasSpectralSemanticAnalyzerForVlist : public MathMeasOperatorSemanticAnalyzerForVlist {
public:
    // With a null strategy: the spectral strategy over generator.
    MathMeasSpectralSemanticAnalyzerForVlist(const char* name, MathMeasTokenCodeGenerator* generator,
                                             MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
                                             MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next);
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
};

// The phase: L floats in degrees.
class MathMeasSpecPhaseSemanticAnalyzerForVlist : public MathMeasOperatorSemanticAnalyzerForVlist {
public:
    MathMeasSpecPhaseSemanticAnalyzerForVlist(const char* name, MathMeasTokenCodeGenerator* generator,
                                              MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
                                              MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next);
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
};
