// The analyzers of the tokens that close or frame a statement's code: the
// assignments "=" and ".=", which store the expression into the target as
// threaded or non-threaded code; the APPLY begin, function and end tokens,
// which analyse what they bracket under the environment of their scope; and
// the iterator, whose code block becomes one of the statement's target blocks.
// In an assignment p0 (evaluation-stack token 0) is the target and p1 the
// expression; the APPLY end's p1 is its begin token, p0 the bracketed value.
#pragma once
#include <cstdint>

#include "mathmeas/compiler/mathmeas_operator_analyzers.h"

// ---- Assignments

class MathMeasAssignmentSemanticAnalyzer : public MathMeasOperatorSemanticAnalyzer {
public:
    using MathMeasOperatorSemanticAnalyzer::MathMeasOperatorSemanticAnalyzer;
    // A waveform target's header in its own slot, static with a static
    // expression; a temporary's a copy of the expression's. Segmented with a
    // segmented expression; the source slot is the expression's.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
};

class MathMeasAssignmentOperatorSemanticAnalyzerForScopeData : public MathMeasOperatorSemanticAnalyzerForScopeData {
public:
    using MathMeasOperatorSemanticAnalyzerForScopeData::MathMeasOperatorSemanticAnalyzerForScopeData;
    // A vector result takes its horizontal values from the expression, or from
    // the target when the expression is a scalar; then the implicit units.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
};

// "=": the store goes where the expression's code runs; a constant computed
// once goes where the store's reference bits allow, threaded first. A min-max
// target also gets the min/max generator in the same list.
class MathMeasSemanticStrategyForAssignmentOperatorAnalyzersWithCodeGenerators
    : public MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators {
public:
    MathMeasSemanticStrategyForAssignmentOperatorAnalyzersWithCodeGenerators(MathMeasTokenCodeGenerator* store,
                                                                            MathMeasTokenCodeGenerator* minMax)
        : MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators(store), minMax(minMax)
    {
    }
    // The expression's dimensions and lengths, the target's for a scalar.
    void MathMeasGenerateRecordLengths(MathMeasTokenStackElem* token, MathMeasTokenStack* operands) override;
    void mathmeasModifySemanticBehaviour(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                         MathMeas_Environment_Manager* manager,
                                         MathMeasTokenStackCharacteristics* characteristics,
                                         MathMeasStatus* status) override;
    void MathMeasSetParentElement(MathMeasElement* element) override;
    MathMeasTokenCodeGenerator* MathMeasFetchMinMaxTokenCodeGenerator() const { return minMax; }

private:
    MathMeasTokenCodeGenerator* minMax;   // may be null
};

// ".=": a waveform temporary takes its value's list of the value's kind, then
// its own, then the store.
class MathMeasSemanticStrategyForDotAssignmentOperatorAnalyzersWithCodeGenerators
    : public MathMeasSemanticStrategyForAssignmentOperatorAnalyzersWithCodeGenerators {
public:
    using MathMeasSemanticStrategyForAssignmentOperatorAnalyzersWithCodeGenerators::
        MathMeasSemanticStrategyForAssignmentOperatorAnalyzersWithCodeGenerators;
    void mathmeasModifySemanticBehaviour(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                         MathMeas_Environment_Manager* manager,
                                         MathMeasTokenStackCharacteristics* characteristics,
                                         MathMeasStatus* status) override;
};

class MathMeasAssignmentOperatorSemanticAnalyzerForVlist : public MathMeasBinaryOperatorSemanticAnalyzerForVlist {
public:
    // With a null strategy: the assignment strategy over store and minMax.
    MathMeasAssignmentOperatorSemanticAnalyzerForVlist(const char* name, MathMeasTokenCodeGenerator* store,
                                                       MathMeasTokenCodeGenerator* minMax,
                                                       MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
                                                       MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next);
};

// With a null strategy each takes the assignment strategy without a min/max generator.
class MathMeasAssignmentOperatorSemanticAnalyzerForMeasurements : public MathMeasOperatorSemanticAnalyzerForMeasurements {
public:
    MathMeasAssignmentOperatorSemanticAnalyzerForMeasurements(
        const char* name, MathMeasTokenCodeGenerator* store,
        MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy, MathMeasUnitsStrategy* units,
        MathMeasSemanticAnalyzer* next);
};
class MathMeasAssignmentOperatorSemanticAnalyzerForConstants : public MathMeasOperatorSemanticAnalyzerForConstants {
public:
    MathMeasAssignmentOperatorSemanticAnalyzerForConstants(const char* name, MathMeasTokenCodeGenerator* store,
                                                           MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
                                                           MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next);
};
class MathMeasAssignmentOperatorSemanticAnalyzerForPixMap : public MathMeasOperatorSemanticAnalyzerForPixMap {
public:
    MathMeasAssignmentOperatorSemanticAnalyzerForPixMap(const char* name, MathMeasTokenCodeGenerator* store,
                                                        MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
                                                        MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next);
};

// ---- APPLY

// The begin and function tokens enter the next environment of the manager
// once their code is placed, so that what they bracket is analysed under the
// settings of the scope; the end token leaves it after its code.
class MathMeasSemanticStrategyForApplyBeginAnalyzersWithCodeGenerators
    : public MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators {
public:
    using MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::
        MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators;
    // A begin token with nothing below it has an empty header: no dimensions.
    void MathMeasGenerateRecordLengths(MathMeasTokenStackElem* token, MathMeasTokenStack* operands) override;
    void mathmeasModifySemanticBehaviour(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                         MathMeas_Environment_Manager* manager,
                                         MathMeasTokenStackCharacteristics* characteristics,
                                         MathMeasStatus* status) override;
};
class MathMeasSemanticStrategyForApplyFunctionAnalyzersWithCodeGenerators
    : public MathMeasSemanticStrategyForApplyBeginAnalyzersWithCodeGenerators {
public:
    using MathMeasSemanticStrategyForApplyBeginAnalyzersWithCodeGenerators::
        MathMeasSemanticStrategyForApplyBeginAnalyzersWithCodeGenerators;
};
class MathMeasSemanticStrategyForApplyEndAnalyzersWithCodeGenerators
    : public MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators {
public:
    using MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::
        MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators;
    void mathmeasModifySemanticBehaviour(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                         MathMeas_Environment_Manager* manager,
                                         MathMeasTokenStackCharacteristics* characteristics,
                                         MathMeasStatus* status) override;
};

// The code analyzers of the three APPLY tokens: they have no units, so their
// header step leaves the header as the APPLY analyzer made it.
class MathMeasApplyBeginSemanticAnalyzerCodeGenerator : public MathMeasOperatorSemanticAnalyzerWithCodeGenerators {
public:
    // With a null strategy: the APPLY begin strategy over generator.
    MathMeasApplyBeginSemanticAnalyzerCodeGenerator(const char* name, MathMeasTokenCodeGenerator* generator,
                                                    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
                                                    MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next);
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem*, MathMeasTokenStack*,
                                        MathMeasTokenStackCharacteristics*, MathMeasStatus*) override
    {
    }
};
class MathMeasApplyFunctionSemanticAnalyzerCodeGenerator : public MathMeasOperatorSemanticAnalyzerWithCodeGenerators {
public:
    MathMeasApplyFunctionSemanticAnalyzerCodeGenerator(const char* name, MathMeasTokenCodeGenerator* generator,
                                                       MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
                                                       MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next);
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem*, MathMeasTokenStack*,
                                        MathMeasTokenStackCharacteristics*, MathMeasStatus*) override
    {
    }
};
class MathMeasApplyEndSemanticAnalyzerCodeGenerator : public MathMeasOperatorSemanticAnalyzerWithCodeGenerators {
public:
    MathMeasApplyEndSemanticAnalyzerCodeGenerator(const char* name, MathMeasTokenCodeGenerator* generator,
                                                  MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
                                                  MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next);
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem*, MathMeasTokenStack*,
                                        MathMeasTokenStackCharacteristics*, MathMeasStatus*) override
    {
    }
};

// The parameter check, the header, then the token's code analyzer.
class MathMeasApplyBeginSemanticAnalyzer : public MathMeasOperatorSemanticAnalyzer {
public:
    MathMeasApplyBeginSemanticAnalyzer(const char* name, uint16_t parameters, MathMeasTokenCodeGenerator* generator,
                                       MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next);
    // Empty, or a copy of the value on top of the evaluation stack.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
    MathMeasSemanticAnalyzer* mathmeasSemanticAnalysis(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                                       MathMeas_Environment_Manager* manager,
                                                       MathMeasTokenStackCharacteristics* characteristics,
                                                       MathMeasStatus* status) override;
    void MathMeasSetParentElement(MathMeasElement* element) override;

protected:
    MathMeasApplyBeginSemanticAnalyzer(const char* name, uint16_t parameters, MathMeasSemanticAnalyzer* code,
                                       MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next);

private:
    MathMeasSemanticAnalyzer* code;
};

class MathMeasApplyFunctionSemanticAnalyzer : public MathMeasApplyBeginSemanticAnalyzer {
public:
    MathMeasApplyFunctionSemanticAnalyzer(const char* name, uint16_t parameters, MathMeasTokenCodeGenerator* generator,
                                          MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next);
};

class MathMeasApplyEndSemanticAnalyzer : public MathMeasApplyBeginSemanticAnalyzer {
public:
    MathMeasApplyEndSemanticAnalyzer(const char* name, uint16_t parameters, MathMeasTokenCodeGenerator* generator,
                                     MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next);
    // Always a copy of p0's header.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
};

// ---- Iterators

// p0's list of its kind, then the iterator's generator; the block goes to the
// evaluation stack as a target code block and the token keeps none.
class MathMeasSemanticStrategyForIteratorAnalyzersWithCodeGenerators
    : public MathMeasSemanticStrategyForAnalyzersWithCodeGenerators {
public:
    using MathMeasSemanticStrategyForAnalyzersWithCodeGenerators::MathMeasSemanticStrategyForAnalyzersWithCodeGenerators;
    // p0's dimensions and lengths.
    void MathMeasGenerateRecordLengths(MathMeasTokenStackElem* token, MathMeasTokenStack* operands) override;
    void mathmeasModifySemanticBehaviour(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                         MathMeas_Environment_Manager* manager,
                                         MathMeasTokenStackCharacteristics* characteristics,
                                         MathMeasStatus* status) override;
};

class MathMeasIteratorSemanticAnalyzer : public MathMeasOperatorSemanticAnalyzer {
public:
    using MathMeasOperatorSemanticAnalyzer::MathMeasOperatorSemanticAnalyzer;
    // A copy of p0's header.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
};

// With a null strategy each takes the iterator strategy over generator.
class MathMeasIteratorOperatorSemanticAnalyzerForVlist : public MathMeasOperatorSemanticAnalyzerForVlist {
public:
    MathMeasIteratorOperatorSemanticAnalyzerForVlist(const char* name, MathMeasTokenCodeGenerator* generator,
                                                     MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
                                                     MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next);
};
class MathMeasIteratorOperatorSemanticAnalyzerForMeasurements : public MathMeasOperatorSemanticAnalyzerForMeasurements {
public:
    MathMeasIteratorOperatorSemanticAnalyzerForMeasurements(
        const char* name, MathMeasTokenCodeGenerator* generator,
        MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy, MathMeasUnitsStrategy* units,
        MathMeasSemanticAnalyzer* next);
};
class MathMeasIteratorOperatorSemanticAnalyzerForConstants : public MathMeasOperatorSemanticAnalyzerForConstants {
public:
    MathMeasIteratorOperatorSemanticAnalyzerForConstants(const char* name, MathMeasTokenCodeGenerator* generator,
                                                         MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
                                                         MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next);
};
class MathMeasIteratorOperatorSemanticAnalyzerForPixMap : public MathMeasOperatorSemanticAnalyzerForPixMap {
public:
    MathMeasIteratorOperatorSemanticAnalyzerForPixMap(const char* name, MathMeasTokenCodeGenerator* generator,
                                                      MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
                                                      MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next);
};

// Copies the dimensions and record lengths of from's state to token's.
void mathmeasCopyRecordLengths(MathMeasTokenStackElem* token, MathMeasTokenStackElem* from);
