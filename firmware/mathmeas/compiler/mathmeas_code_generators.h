// Code generators: every code body a keyword can produce gets a process-wide
// identifier, the only name by which a compiled program refers to its code.
// Roots (the first variant of a body) form the identifier chain, newest first;
// the variants of one body follow their root in its depth chain.
#pragma once
#include <cstddef>
#include <cstdint>

class MathMeasElement;
class MathMeasTokenCodeBody;

class MathMeasCodeGenerator {
public:
    MathMeasCodeGenerator();
    // Takes the next identifier. Without a previous generator this one is a root
    // and heads the identifier chain; with one it follows it at the next depth.
    MathMeasCodeGenerator(const char* name, MathMeasCodeGenerator* previous);
    // Generators live until power-off: destroying one that holds an identifier
    // is an internal fault.
    // (noexcept(false): the stopped task is unwound through it.)
    virtual ~MathMeasCodeGenerator() noexcept(false);
    MathMeasCodeGenerator(const MathMeasCodeGenerator&) = delete;
    MathMeasCodeGenerator& operator=(const MathMeasCodeGenerator&) = delete;

    virtual uint32_t ulCapabilityListGet() { return 0; }
    // A new code body the caller owns.
    virtual MathMeasTokenCodeBody* MathMeasGenerateCode() { return mathmeasCopyCode(); }
    virtual size_t MathMeasFetchCodeSize() = 0;
    // Marks this generator and every later one of its depth chain.
    virtual void MathMeasSetParentElement(MathMeasElement* element);
    virtual MathMeasTokenCodeBody* mathmeasCopyCode() = 0;

    // An identifier nobody holds is an internal fault.
    static MathMeasCodeGenerator* MathMeasFindCodeGeneratorWithId(int16_t id);
    // depth steps from the root; past the end of the chain is an internal fault.
    MathMeasCodeGenerator* MathMeasFindCodeGeneratorAtRelativeDepth(uint16_t depth);
    int16_t MathMeasFindRelativeDepth() const;
    int16_t MathMeasFetchId() const { return sId; }
    MathMeasElement* MathMeasFetchParentElement() const { return pelmParentElement; }
    const char* MathMeasFetchName() const { return pcName; }

    static uint16_t sCodeGeneratorIdCounter;
    static MathMeasCodeGenerator* pcgBaseCodeGeneratorOfTheIdChain;

private:
    char* pcName;
    int16_t sId;
    MathMeasCodeGenerator* pcgNextInIdChain;
    MathMeasCodeGenerator* pcgNextAtDepth;
    MathMeasCodeGenerator* pcgRoot;
    MathMeasElement* pelmParentElement;
};

class MathMeasCodeBodyGenerator : public MathMeasCodeGenerator {
public:
    // A root for the body; with more than one variant, variants 1 to n-1 follow
    // it, each with the body the prototype's create(i) makes.
    MathMeasCodeBodyGenerator(const char* name, MathMeasTokenCodeBody* body, uint16_t variants);
    // One generator chained after previous.
    MathMeasCodeBodyGenerator(const char* name, MathMeasTokenCodeBody* body, MathMeasCodeGenerator* previous);
    ~MathMeasCodeBodyGenerator() noexcept(false) override;

    uint32_t ulCapabilityListGet() override;
    size_t MathMeasFetchCodeSize() override;
    MathMeasTokenCodeBody* mathmeasCopyCode() override;

protected:
    MathMeasTokenCodeBody* ptcbCodeBody;   // owned
};

// The iterator's code: one variant only.
class MathMeasIteratorCodeGenerator : public MathMeasCodeBodyGenerator {
public:
    MathMeasIteratorCodeGenerator(const char* name, MathMeasTokenCodeBody* body);
    MathMeasTokenCodeBody* MathMeasGenerateCode() override;
};

// Shell diagnostic: the element the generator with this identifier belongs to.
void MathMeasDisplayCodeGenerator(int16_t id);
