// Code generators by identifier: every generator with a prototype body joins one
// chain ordered by identifier, where code generation finds it again. The least
// form: identifiers are handed out in construction order from 1.
#pragma once
#include <cstddef>
#include <cstdint>

class MathMeasTokenCodeBody;

class MathMeasCodeGenerator {
public:
    MathMeasCodeGenerator() = default;
    virtual ~MathMeasCodeGenerator();
    MathMeasCodeGenerator(const MathMeasCodeGenerator&) = delete;
    MathMeasCodeGenerator& operator=(const MathMeasCodeGenerator&) = delete;

    virtual MathMeasTokenCodeBody* MathMeasGenerateCode() { return nullptr; }
    virtual size_t MathMeasFetchCodeSize() { return 0; }
    virtual uint32_t ulCapabilityListGet() { return 0; }
    uint16_t usCodeGeneratorIdGet() const { return usId; }
    MathMeasCodeGenerator* pcgNextByIdGet() const { return pcgNextById; }

    static MathMeasCodeGenerator* pcgBaseCodeGeneratorOfTheIdChain;

protected:
    // Gives this generator the next identifier and appends it to the chain.
    void joinIdChain();

private:
    uint16_t usId = 0;   // 0: not in the chain
    MathMeasCodeGenerator* pcgNextById = nullptr;
};

class MathMeasCodeGenerators {
public:
    // The generator registered under id; an unknown id is an internal fault.
    MathMeasCodeGenerator* MathMeasFindCodeGeneratorWithId(uint16_t id);
};

class MathMeasCodeBodyGenerator : public MathMeasCodeGenerator, public MathMeasCodeGenerators {
public:
    // A scratch generator for look-ups: no prototype, not in the chain.
    MathMeasCodeBodyGenerator() = default;
    // Keeps the prototype (not owned: prototypes live until power-off).
    explicit MathMeasCodeBodyGenerator(MathMeasTokenCodeBody* prototype);

    MathMeasTokenCodeBody* MathMeasGenerateCode() override { return mathmeasCopyCode(); }
    size_t MathMeasFetchCodeSize() override;
    uint32_t ulCapabilityListGet() override;
    MathMeasTokenCodeBody* mathmeasCopyCode();

private:
    MathMeasTokenCodeBody* ptcbPrototype = nullptr;
};
