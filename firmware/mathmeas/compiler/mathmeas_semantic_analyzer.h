// The semantic analyzers a keyword element points to, and their strategies. An
// element's analyzers form a chain of responsibility: one refuses a token by
// raising an error, and the next gets the token with the status as it was
// before. Analyzers live until power-off.
#pragma once
#include <cstdint>

class MathMeasElement;
class MathMeasStatus;
class MathMeasTokenCodeGenerator;
class MathMeasTokenStack;
class MathMeasTokenStackCharacteristics;
class MathMeasTokenStackElem;
class MathMeasUnitsStrategy;
class MathMeas_Environment_Manager;

class MathMeasSemanticAnalyzer {
public:
    // Keeps a copy of name; owns the units strategy.
    MathMeasSemanticAnalyzer(const char* name, MathMeasSemanticAnalyzer* next, MathMeasUnitsStrategy* units);
    // Releases what it owns and then stops: nothing may destroy an analyzer.
    virtual ~MathMeasSemanticAnalyzer() noexcept(false);
    MathMeasSemanticAnalyzer(const MathMeasSemanticAnalyzer&) = delete;
    MathMeasSemanticAnalyzer& operator=(const MathMeasSemanticAnalyzer&) = delete;

    // Expected header, then the analysis; on an error the next analyzer tries
    // with the status restored, and a token no analyzer takes ends the compile.
    virtual void MathMeasSemanticAnalysis(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                          MathMeas_Environment_Manager* manager,
                                          MathMeasTokenStackCharacteristics* characteristics, MathMeasStatus* status);
    virtual void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                                MathMeasTokenStackCharacteristics* characteristics,
                                                MathMeasStatus* status) = 0;
    // Every code generator of the chain learns the element it belongs to.
    virtual void MathMeasSetParentElement(MathMeasElement* element);
    // Null when done (or failed); else a more specific analyzer for the token.
    virtual MathMeasSemanticAnalyzer* mathmeasSemanticAnalysis(MathMeasTokenStackElem* token,
                                                               MathMeasTokenStack* operands,
                                                               MathMeas_Environment_Manager* manager,
                                                               MathMeasTokenStackCharacteristics* characteristics,
                                                               MathMeasStatus* status) = 0;
    virtual MathMeasSemanticAnalyzer* mathmeasFetchNextSemAnalyzer() { return psaNext; }

    const char* MathMeasFetchName() const { return pcName; }
    MathMeasUnitsStrategy* MathMeasFetchUnitsStrategy() const { return pusUnitsStrategy; }

private:
    char* pcName;
    MathMeasSemanticAnalyzer* psaNext;
    MathMeasUnitsStrategy* pusUnitsStrategy;   // owned
};

class MathMeasSemanticStrategyForAnalyzersWithCodeGenerators {
public:
    explicit MathMeasSemanticStrategyForAnalyzersWithCodeGenerators(MathMeasTokenCodeGenerator* generator)
        : ptcgTokenCodeGenerator(generator)
    {
    }
    virtual ~MathMeasSemanticStrategyForAnalyzersWithCodeGenerators() noexcept(false);
    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators(const MathMeasSemanticStrategyForAnalyzersWithCodeGenerators&) =
        delete;
    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators& operator=(
        const MathMeasSemanticStrategyForAnalyzersWithCodeGenerators&) = delete;

    virtual void MathMeasGenerateRecordLengths(MathMeasTokenStackElem* token, MathMeasTokenStack* operands) = 0;
    virtual void mathmeasModifySemanticBehaviour(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                                 MathMeas_Environment_Manager* manager,
                                                 MathMeasTokenStackCharacteristics* characteristics,
                                                 MathMeasStatus* status) = 0;
    virtual void MathMeasSetParentElement(MathMeasElement* element);

    MathMeasTokenCodeGenerator* MathMeasFetchTokenCodeGenerator() const { return ptcgTokenCodeGenerator; }

private:
    MathMeasTokenCodeGenerator* ptcgTokenCodeGenerator;
};

// Places an operator's code by the capabilities of its generator: non-threaded
// only, threaded only, or either way (joining its operands' blocks). A threaded
// operator over non-threaded code (or the reverse) reads its operand through a
// waveform temporary whose dot assignment gets a code block of its own.
class MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators
    : public MathMeasSemanticStrategyForAnalyzersWithCodeGenerators {
public:
    using MathMeasSemanticStrategyForAnalyzersWithCodeGenerators::MathMeasSemanticStrategyForAnalyzersWithCodeGenerators;

    // A scalar or invalid result has no dimensions; a waveform every implicit
    // dimension the whole buffer of curve 0, charges included.
    void MathMeasGenerateRecordLengths(MathMeasTokenStackElem* token, MathMeasTokenStack* operands) override;
    void mathmeasModifySemanticBehaviour(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                         MathMeas_Environment_Manager* manager,
                                         MathMeasTokenStackCharacteristics* characteristics,
                                         MathMeasStatus* status) override;
    void addCodeGeneratorsForParametersOfANonThreadedOperator(MathMeasTokenStackElem* token,
                                                              MathMeasTokenStack* operands,
                                                              MathMeas_Environment_Manager* manager,
                                                              MathMeasTokenStackCharacteristics* characteristics,
                                                              MathMeasStatus* status);
    void addCodeGeneratorsForParametersOfAThreadedOperator(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                                           MathMeas_Environment_Manager* manager,
                                                           MathMeasTokenStackCharacteristics* characteristics,
                                                           MathMeasStatus* status);

private:
    void addParameters(bool threaded, MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                       MathMeas_Environment_Manager* manager, MathMeasTokenStackCharacteristics* characteristics,
                       MathMeasStatus* status);
    // Replaces parameter index of operands by a temporary computed by a dot
    // assignment of its own.
    void bridgeThroughTemporary(bool threaded, uint16_t index, MathMeasTokenStackElem* token,
                                MathMeasTokenStack* operands, MathMeas_Environment_Manager* manager,
                                MathMeasTokenStackCharacteristics* characteristics, MathMeasStatus* status);
};

class MathMeasSemanticAnalyzerWithCodeGenerators : public MathMeasSemanticAnalyzer {
public:
    // Owns the strategy.
    MathMeasSemanticAnalyzerWithCodeGenerators(const char* name,
                                               MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
                                               MathMeasSemanticAnalyzer* next, MathMeasUnitsStrategy* units);
    ~MathMeasSemanticAnalyzerWithCodeGenerators() noexcept(false) override;

    // Header, placement, then the strategy's record lengths.
    void MathMeasSemanticAnalysis(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                  MathMeas_Environment_Manager* manager,
                                  MathMeasTokenStackCharacteristics* characteristics, MathMeasStatus* status) override;
    void MathMeasSetParentElement(MathMeasElement* element) override;
    // The strategy's placement; always null.
    MathMeasSemanticAnalyzer* mathmeasSemanticAnalysis(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                                       MathMeas_Environment_Manager* manager,
                                                       MathMeasTokenStackCharacteristics* characteristics,
                                                       MathMeasStatus* status) override;

    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* MathMeasFetchStrategy() const { return pssStrategy; }

private:
    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* pssStrategy;   // owned
};

// Inserts a copy of extra before token in the statement, analyses extra with its
// own chain and pushes it as the token's next operand. After an error extra is
// destroyed and the answer is false; noSemantics is the error when extra's element
// has no chain.
bool MathMeasPushAnalysedOperand(MathMeasTokenStackElem* token, MathMeasTokenStackElem* extra,
                                 MathMeasTokenStack* operands, MathMeas_Environment_Manager* manager,
                                 MathMeasTokenStackCharacteristics* characteristics, MathMeasStatus* status,
                                 const char* noSemantics);
