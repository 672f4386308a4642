// The analyzers of operators, math functions and measurement functions: the
// parameter count, the kind and header of the result from the parameters'
// headers, and the operator's code placed by the generic operator strategy.
// "p0" is the last parameter (evaluation-stack token 0: a unary operator's
// only one, a binary operator's right operand), "p1" the one before it.
#pragma once
#include <cstdint>

#include "mathmeas/compiler/mathmeas_semantic_analyzer.h"

class MathMeasOperatorSemanticAnalyzerForScopeData;

extern const char* const MATHMEAS_ERR_OPERATOR_PARAMETERS;   // non-recoverable
extern const char* const MATHMEAS_ERR_MISSING_PARAMETERS;    // non-recoverable, an internal fault
extern const char* const MATHMEAS_ERR_OPERATOR_KIND;         // recoverable: the chain goes on
extern const char* const MATHMEAS_ERR_STORAGE_TYPE;          // non-recoverable

class MathMeasOperatorSemanticAnalyzer : public MathMeasSemanticAnalyzer {
public:
    MathMeasOperatorSemanticAnalyzer(const char* name, uint16_t parameters,
                                     MathMeasOperatorSemanticAnalyzerForScopeData* dispatcher,
                                     MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next);
    // A new empty header.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
    MathMeasSemanticAnalyzer* mathmeasSemanticAnalysis(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                                       MathMeas_Environment_Manager* manager,
                                                       MathMeasTokenStackCharacteristics* characteristics,
                                                       MathMeasStatus* status) override;
    void MathMeasSetParentElement(MathMeasElement* element) override;

protected:
    uint16_t parameters;

private:
    MathMeasOperatorSemanticAnalyzerForScopeData* dispatcher;
};

class MathMeasUnaryOperatorSemanticAnalyzer : public MathMeasOperatorSemanticAnalyzer {
public:
    using MathMeasOperatorSemanticAnalyzer::MathMeasOperatorSemanticAnalyzer;
    // A copy of p0's header.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
};

class MathMeasBinaryOperatorSemanticAnalyzer : public MathMeasOperatorSemanticAnalyzer {
public:
    using MathMeasOperatorSemanticAnalyzer::MathMeasOperatorSemanticAnalyzer;
};

class MathMeasFunctionSemanticAnalyzer : public MathMeasOperatorSemanticAnalyzer {
public:
    using MathMeasOperatorSemanticAnalyzer::MathMeasOperatorSemanticAnalyzer;
    // Empty without parameters, else a copy of p0's header.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
};

class MathMeasMeasurementFunctionSemanticAnalyzer : public MathMeasOperatorSemanticAnalyzer {
public:
    using MathMeasOperatorSemanticAnalyzer::MathMeasOperatorSemanticAnalyzer;
    // A measurement value, static when its source is.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
};

class MathMeasTwoSrcMeasurementFunctionSemanticAnalyzer : public MathMeasOperatorSemanticAnalyzer {
public:
    using MathMeasOperatorSemanticAnalyzer::MathMeasOperatorSemanticAnalyzer;
    // A measurement value, static only when both sources are.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
};

// ---- Dispatchers

class MathMeasOperatorSemanticAnalyzerForScopeData : public MathMeasSemanticAnalyzer {
public:
    MathMeasOperatorSemanticAnalyzerForScopeData(const char* name, MathMeasSemanticAnalyzer* scalar,
                                                 MathMeasSemanticAnalyzer* vector, MathMeasSemanticAnalyzer* pixmap,
                                                 MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next);
    // A unary result: a vector takes p0's horizontal scales; the implicit units.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
    MathMeasSemanticAnalyzer* mathmeasSemanticAnalysis(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                                       MathMeas_Environment_Manager* manager,
                                                       MathMeasTokenStackCharacteristics* characteristics,
                                                       MathMeasStatus* status) override;
    void MathMeasSetParentElement(MathMeasElement* element) override;

protected:
    // The implicit and user-view implicit units; false after an error.
    bool implicitUnits(MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeasStatus* status);

private:
    MathMeasSemanticAnalyzer* scalar;
    MathMeasSemanticAnalyzer* vector;
    MathMeasSemanticAnalyzer* pixmap;
};

class MathMeasBinaryOperatorSemanticAnalyzerForScopeData : public MathMeasOperatorSemanticAnalyzerForScopeData {
public:
    using MathMeasOperatorSemanticAnalyzerForScopeData::MathMeasOperatorSemanticAnalyzerForScopeData;
    // The operand of the more general kind, ties to the left.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
};

class MathMeasOperatorSemanticAnalyzerForScalar : public MathMeasSemanticAnalyzer {
public:
    MathMeasOperatorSemanticAnalyzerForScalar(const char* name, MathMeasSemanticAnalyzer* measurement,
                                              MathMeasSemanticAnalyzer* constant, MathMeasUnitsStrategy* units,
                                              MathMeasSemanticAnalyzer* next);
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem*, MathMeasTokenStack*,
                                        MathMeasTokenStackCharacteristics*, MathMeasStatus*) override
    {
    }
    MathMeasSemanticAnalyzer* mathmeasSemanticAnalysis(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                                       MathMeas_Environment_Manager* manager,
                                                       MathMeasTokenStackCharacteristics* characteristics,
                                                       MathMeasStatus* status) override;
    void MathMeasSetParentElement(MathMeasElement* element) override;

private:
    MathMeasSemanticAnalyzer* measurement;
    MathMeasSemanticAnalyzer* constant;
};

class MathMeasBinaryOperatorSemanticAnalyzerForScalar : public MathMeasOperatorSemanticAnalyzerForScalar {
public:
    using MathMeasOperatorSemanticAnalyzerForScalar::MathMeasOperatorSemanticAnalyzerForScalar;
    // The left operand's header, a measurement's when the left one is a constant.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
};

// ---- Analyzers with code generators

class MathMeasOperatorSemanticAnalyzerWithCodeGenerators : public MathMeasSemanticAnalyzerWithCodeGenerators {
public:
    // With a null strategy: the generic operator strategy over generator.
    MathMeasOperatorSemanticAnalyzerWithCodeGenerators(const char* name, MathMeasTokenCodeGenerator* generator,
                                                       MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
                                                       MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next);
    // The explicit and user-view explicit units.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
};

class MathMeasOperatorSemanticAnalyzerForVlist : public MathMeasOperatorSemanticAnalyzerWithCodeGenerators {
public:
    using MathMeasOperatorSemanticAnalyzerWithCodeGenerators::MathMeasOperatorSemanticAnalyzerWithCodeGenerators;
    // A unary vector result in single-precision floats over p0's points.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
};

class MathMeasBinaryOperatorSemanticAnalyzerForVlist : public MathMeasOperatorSemanticAnalyzerForVlist {
public:
    using MathMeasOperatorSemanticAnalyzerForVlist::MathMeasOperatorSemanticAnalyzerForVlist;
    // A binary vector result: storage, base type and sizes from its operands.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
};

class MathMeasOperatorSemanticAnalyzerForMeasurements : public MathMeasOperatorSemanticAnalyzerWithCodeGenerators {
public:
    using MathMeasOperatorSemanticAnalyzerWithCodeGenerators::MathMeasOperatorSemanticAnalyzerWithCodeGenerators;
};
class MathMeasOperatorSemanticAnalyzerForConstants : public MathMeasOperatorSemanticAnalyzerWithCodeGenerators {
public:
    using MathMeasOperatorSemanticAnalyzerWithCodeGenerators::MathMeasOperatorSemanticAnalyzerWithCodeGenerators;
};
class MathMeasOperatorSemanticAnalyzerForPixMap : public MathMeasOperatorSemanticAnalyzerWithCodeGenerators {
public:
    using MathMeasOperatorSemanticAnalyzerWithCodeGenerators::MathMeasOperatorSemanticAnalyzerWithCodeGenerators;
};

// Binary operations on measurement values: one generator per pair of kinds,
// measurement with measurement, constant with measurement, measurement with
// constant (left with right).
class MathMeasSemanticStrategyForBinaryOperatorSemanticAnalyzerForMeasurements
    : public MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators {
public:
    MathMeasSemanticStrategyForBinaryOperatorSemanticAnalyzerForMeasurements(MathMeasTokenCodeGenerator* measMeas,
                                                                            MathMeasTokenCodeGenerator* constMeas,
                                                                            MathMeasTokenCodeGenerator* measConst);
    void mathmeasModifySemanticBehaviour(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                         MathMeas_Environment_Manager* manager,
                                         MathMeasTokenStackCharacteristics* characteristics,
                                         MathMeasStatus* status) override;
    void MathMeasSetParentElement(MathMeasElement* element) override;

private:
    MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators constMeas;
    MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators measConst;
};

class MathMeasBinaryOperatorSemanticAnalyzerForMeasurements : public MathMeasOperatorSemanticAnalyzerForMeasurements {
public:
    // With a null strategy: the binary measurement strategy over the three generators.
    MathMeasBinaryOperatorSemanticAnalyzerForMeasurements(const char* name, MathMeasTokenCodeGenerator* measMeas,
                                                          MathMeasTokenCodeGenerator* constMeas,
                                                          MathMeasTokenCodeGenerator* measConst,
                                                          MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
                                                          MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next);
};
