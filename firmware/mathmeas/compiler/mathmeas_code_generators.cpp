#include "mathmeas/compiler/mathmeas_code_generators.h"

#include "mathmeas/runtime/mathmeas_assert.h"
#include "mathmeas/runtime/mathmeas_code.h"

MathMeasCodeGenerator* MathMeasCodeGenerator::pcgBaseCodeGeneratorOfTheIdChain = nullptr;

namespace {
uint16_t nextId = 1;
}  // namespace

void MathMeasCodeGenerator::joinIdChain()
{
    usId = nextId++;
    MathMeasCodeGenerator** link = &pcgBaseCodeGeneratorOfTheIdChain;
    while (*link != nullptr)
        link = &(*link)->pcgNextById;
    *link = this;
}

MathMeasCodeGenerator::~MathMeasCodeGenerator()
{
    for (MathMeasCodeGenerator** link = &pcgBaseCodeGeneratorOfTheIdChain; *link != nullptr;
         link = &(*link)->pcgNextById)
        if (*link == this) {
            *link = pcgNextById;
            break;
        }
}

MathMeasCodeGenerator* MathMeasCodeGenerators::MathMeasFindCodeGeneratorWithId(uint16_t id)
{
    MathMeasCodeGenerator* pcg = MathMeasCodeGenerator::pcgBaseCodeGeneratorOfTheIdChain;
    while (pcg != nullptr && pcg->usCodeGeneratorIdGet() < id)
        pcg = pcg->pcgNextByIdGet();
    if (pcg != nullptr && pcg->usCodeGeneratorIdGet() != id)
        pcg = nullptr;
    MATHMEAS_ASSERT("mathmeas/mathmeas_codegen", pcg != (MathMeasCodeGenerator *)NULL);
    return pcg;
}

MathMeasCodeBodyGenerator::MathMeasCodeBodyGenerator(MathMeasTokenCodeBody* prototype) : ptcbPrototype(prototype)
{
    joinIdChain();
}

size_t MathMeasCodeBodyGenerator::MathMeasFetchCodeSize()
{
    return ptcbPrototype != nullptr ? ptcbPrototype->howbig() : 0;
}

uint32_t MathMeasCodeBodyGenerator::ulCapabilityListGet()
{
    return ptcbPrototype != nullptr ? ptcbPrototype->ulCapabilityListGet() : 0;
}

MathMeasTokenCodeBody* MathMeasCodeBodyGenerator::mathmeasCopyCode()
{
    return ptcbPrototype != nullptr ? ptcbPrototype->clone() : nullptr;
}
