// The analyzers of the operand keywords: sources, the statement's target,
// temporaries, numbers and user constants. The first analyzer checks the token
// and gives it its expected header; a dispatcher then picks the analyzer for the
// header's kind, whose strategy places the operand's code and sets its lengths.
#pragma once
#include <cstdint>

#include "mathmeas/compiler/mathmeas_semantic_analyzer.h"

// Declared ahead because the first analyzer below takes and holds a pointer to its dispatcher,
// whose class is defined after it. A pointer needs no complete type here.
class MathMeasOperandSemanticAnalyzerForScopeData;

// Texts of the errors these analyzers set (all non-recoverable).
extern const char* const MATHMEAS_ERR_OPERAND_PARAMETERS;
// The extern matters: a const pointer at namespace scope has internal linkage in C++, so without
// it each including source would need a definition of its own.
extern const char* const MATHMEAS_ERR_INVALID_REFERENCE_WFM;
extern const char* const MATHMEAS_ERR_INVALID_MATH_ASSIGNMENT;
extern const char* const MATHMEAS_ERR_INVALID_MEAS_ASSIGNMENT;
extern const char* const MATHMEAS_ERR_REF_WFM;
extern const char* const MATHMEAS_ERR_NO_SOURCE_HEADER;
extern const char* const MATHMEAS_ERR_TARGET_SLOT;

// Head of the operand chain. It overrides both steps of the analysis: the header is generated
// first, and the analysis then hands over to the dispatcher, which can choose only once a header
// is there.
class MathMeasOperandSemanticAnalyzer : public MathMeasSemanticAnalyzer {
public:
    // Order of arguments: next comes before units here, while the operator analyzers take units
    // before next. Mixing them up fails to compile with typed pointers but passes unnoticed when
    // both are nullptr.
    MathMeasOperandSemanticAnalyzer(const char* name, MathMeasOperandSemanticAnalyzerForScopeData* dispatcher,
                                    MathMeasSemanticAnalyzer* next, MathMeasUnitsStrategy* units);
    // Leaves the expected header in the token's semantic state. The later analyzers of the chain
    // work on that header instead of building one, so it has to be set before the dispatcher runs.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
    // The return value is the analyzer to run next. Errors travel in status, not in the return
    // value.
    MathMeasSemanticAnalyzer* mathmeasSemanticAnalysis(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                                       MathMeas_Environment_Manager* manager,
                                                       MathMeasTokenStackCharacteristics* characteristics,
                                                       MathMeasStatus* status) override;
    // Overridden because the dispatcher is a member of this class and unknown to the base, so the
    // base alone could not pass the element on to it.
    void MathMeasSetParentElement(MathMeasElement* element) override;

private:
    MathMeasOperandSemanticAnalyzerForScopeData* dispatcher;
};

// Picks the analyzer for the kind of the token's expected header; an absent
// one means the kind gets no code from this chain.
class MathMeasOperandSemanticAnalyzerForScopeData : public MathMeasSemanticAnalyzer {
public:
    // The three kinds and next share one pointer type, so the compiler does not notice two of them
    // swapped; keep the order scalar, vector, pixmap, next.
    MathMeasOperandSemanticAnalyzerForScopeData(const char* name, MathMeasSemanticAnalyzer* scalar,
                                                MathMeasSemanticAnalyzer* vector, MathMeasSemanticAnalyzer* pixmap,
                                                MathMeasSemanticAnalyzer* next, MathMeasUnitsStrategy* units);
    // Empty because the token already has its header when the dispatcher is reached. The operator
    // dispatchers differ: they still complete the header from the operands at this point.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem*, MathMeasTokenStack*,
                                        MathMeasTokenStackCharacteristics*, MathMeasStatus*) override
    {
    }
    MathMeasSemanticAnalyzer* mathmeasSemanticAnalysis(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                                       MathMeas_Environment_Manager* manager,
                                                       MathMeasTokenStackCharacteristics* characteristics,
                                                       MathMeasStatus* status) override;
    // Has to reach the analyzers of all three kinds, because which of them a token will use is
    // known only during the analysis. Absent ones have to be skipped.
    void MathMeasSetParentElement(MathMeasElement* element) override;

private:
    MathMeasSemanticAnalyzer* scalar;
    MathMeasSemanticAnalyzer* vector;
    MathMeasSemanticAnalyzer* pixmap;
};

// A second split, needed for scalars only: a vector or a pixmap has a single analyzer, but a
// measured value and a constant are both scalars and are handled by different ones.
class MathMeasOperandSemanticAnalyzerForScalar : public MathMeasSemanticAnalyzer {
public:
    // As in the dispatcher, measurement, constant and next have the same type, so only their order
    // tells them apart.
    MathMeasOperandSemanticAnalyzerForScalar(const char* name, MathMeasSemanticAnalyzer* measurement,
                                             MathMeasSemanticAnalyzer* constant, MathMeasSemanticAnalyzer* next,
                                             MathMeasUnitsStrategy* units);
    // Empty for the same reason as in the dispatcher: choosing between measurement and constant
    // reads the header and does not change it.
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

// ---- Strategies

// The operand's generator: a possible first live or static source, offered to
// both lists of its block; no dimensions.
class MathMeasSemanticStrategyForOperandAnalyzersWithCodeGenerators
    : public MathMeasSemanticStrategyForAnalyzersWithCodeGenerators {
public:
    using MathMeasSemanticStrategyForAnalyzersWithCodeGenerators::MathMeasSemanticStrategyForAnalyzersWithCodeGenerators;
    // The version for operands without dimensions. The vector and pixmap strategies below replace
    // it and inherit the placing of the code unchanged.
    void MathMeasGenerateRecordLengths(MathMeasTokenStackElem* token, MathMeasTokenStack* operands) override;
    void mathmeasModifySemanticBehaviour(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                         MathMeas_Environment_Manager* manager,
                                         MathMeasTokenStackCharacteristics* characteristics,
                                         MathMeasStatus* status) override;

protected:
    // Static and given its generator as an argument, so that a derived strategy owning a second
    // generator can place either one by the same rules.
    static void place(MathMeasTokenCodeGenerator* generator, MathMeasTokenStackElem* token, MathMeasStatus* status);
};

// Vectors: every implicit dimension the whole buffer, charges included.
class MathMeasSemanticStrategyForVlistOperandAnalyzersWithCodeGenerators
    : public MathMeasSemanticStrategyForOperandAnalyzersWithCodeGenerators {
public:
    using MathMeasSemanticStrategyForOperandAnalyzersWithCodeGenerators::
        MathMeasSemanticStrategyForOperandAnalyzersWithCodeGenerators;
    // The only step in which plain vectors differ from scalars; the reference strategy below
    // inherits it, so both its generators work with the same lengths.
    void MathMeasGenerateRecordLengths(MathMeasTokenStackElem* token, MathMeasTokenStack* operands) override;
};

// Reference vectors: integer samples take the main generator, float samples
// the floating-point one.
class MathMeasSemanticStrategyForREFVlistOperandAnalyzersWithCodeGenerators
    : public MathMeasSemanticStrategyForVlistOperandAnalyzersWithCodeGenerators {
public:
    // The main generator goes to the base class and only the second one is kept here. In the
    // initialiser floatGenerator(floatGenerator) the outer name is the member and the inner one
    // the parameter.
    MathMeasSemanticStrategyForREFVlistOperandAnalyzersWithCodeGenerators(MathMeasTokenCodeGenerator* generator,
                                                                          MathMeasTokenCodeGenerator* floatGenerator)
        : MathMeasSemanticStrategyForVlistOperandAnalyzersWithCodeGenerators(generator), floatGenerator(floatGenerator)
    {
    }
    // The choice of generator waits until here because it depends on the sample format of the
    // token at hand, which is not known when the strategy is built.
    void mathmeasModifySemanticBehaviour(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                         MathMeas_Environment_Manager* manager,
                                         MathMeasTokenStackCharacteristics* characteristics,
                                         MathMeasStatus* status) override;
    // The base class knows only the main generator, so the second one has to be given the element
    // here; otherwise it would be without a parent when a float reference selects it.
    void MathMeasSetParentElement(MathMeasElement* element) override;
    MathMeasTokenCodeGenerator* MathMeasFetchFloatTokenCodeGenerator() const { return floatGenerator; }

private:
    // Held as a raw pointer and used at every later analysis of a float reference, so it must live
    // as long as the strategy.
    MathMeasTokenCodeGenerator* floatGenerator;
};

// Pixmaps: the data part only; a target has no dimensions.
class MathMeasSemanticStrategyForPixMapOperandAnalyzersWithCodeGenerators
    : public MathMeasSemanticStrategyForOperandAnalyzersWithCodeGenerators {
public:
    using MathMeasSemanticStrategyForOperandAnalyzersWithCodeGenerators::
        MathMeasSemanticStrategyForOperandAnalyzersWithCodeGenerators;
    // This strategy derives from the operand strategy and not from the vector one, so the rule of
    // counting the charges is not inherited and the lengths are set afresh.
    void MathMeasGenerateRecordLengths(MathMeasTokenStackElem* token, MathMeasTokenStack* operands) override;
};

// ---- Analyzers with code generators

class MathMeasOperandSemanticAnalyzerWithCodeGenerators : public MathMeasSemanticAnalyzerWithCodeGenerators {
public:
    using MathMeasSemanticAnalyzerWithCodeGenerators::MathMeasSemanticAnalyzerWithCodeGenerators;
    // Leaves the header as the first analyzer made it. Measurements, constants and pixmaps keep
    // this empty version; the vector analyzer overrides it.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem*, MathMeasTokenStack*,
                                        MathMeasTokenStackCharacteristics*, MathMeasStatus*) override
    {
    }
};

// Adds only a constructor. A strategy passed in replaces the default one entirely, and generator
// then matters only if that strategy was built over it.
class MathMeasOperandSemanticAnalyzerForMeasurements : public MathMeasOperandSemanticAnalyzerWithCodeGenerators {
public:
    // With a null strategy: the operand strategy over generator.
    MathMeasOperandSemanticAnalyzerForMeasurements(const char* name, MathMeasTokenCodeGenerator* generator,
                                                   MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
                                                   MathMeasSemanticAnalyzer* next, MathMeasUnitsStrategy* units);
};

// A type of its own for the constant branch of the scalar analyzer; apart from its constructor it
// behaves as its base class does.
class MathMeasOperandSemanticAnalyzerForConstants : public MathMeasOperandSemanticAnalyzerWithCodeGenerators {
public:
    MathMeasOperandSemanticAnalyzerForConstants(const char* name, MathMeasTokenCodeGenerator* generator,
                                                MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
                                                MathMeasSemanticAnalyzer* next, MathMeasUnitsStrategy* units);
};

// Vectors reach the compiled code in physical units: the header's explicit
// dimension is normalised for sources and targets.
class MathMeasOperandSemanticAnalyzerForVlist : public MathMeasOperandSemanticAnalyzerWithCodeGenerators {
public:
    // The reference analyzer below goes through this constructor too, so what is set up here holds
    // for both sorts of vector.
    MathMeasOperandSemanticAnalyzerForVlist(const char* name, MathMeasTokenCodeGenerator* generator,
                                            MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
                                            MathMeasSemanticAnalyzer* next, MathMeasUnitsStrategy* units);
    // With scale 1 and offset 0 a sample is its own value: a raw 100 at scale 0.01 and offset 0
    // becomes 1.0. The operator analyzers give their vector results the same scale and offset, so
    // operands and results agree.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
};

// Inherits the normalising of the header; what differs is the strategy, which needs two generators
// because a stored reference can hold integer or float samples.
class MathMeasREFOperandSemanticAnalyzerForVlist : public MathMeasOperandSemanticAnalyzerForVlist {
public:
    // With a null strategy: the reference vector strategy over both generators.
    MathMeasREFOperandSemanticAnalyzerForVlist(const char* name, MathMeasTokenCodeGenerator* generator,
                                               MathMeasTokenCodeGenerator* floatGenerator,
                                               MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
                                               MathMeasSemanticAnalyzer* next, MathMeasUnitsStrategy* units);
};

// Does not override the header step, so unlike a vector a pixmap keeps the explicit dimension that
// the first analyzer gave it.
class MathMeasOperandSemanticAnalyzerForPixMap : public MathMeasOperandSemanticAnalyzerWithCodeGenerators {
public:
    MathMeasOperandSemanticAnalyzerForPixMap(const char* name, MathMeasTokenCodeGenerator* generator,
                                             MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
                                             MathMeasSemanticAnalyzer* next, MathMeasUnitsStrategy* units);
};
