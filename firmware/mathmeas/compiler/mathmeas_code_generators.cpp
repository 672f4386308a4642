/*
 * Gives code bodies process-wide numbers and finds a generator again from its number. A root goes
 * to the head of one static chain, and further variants of its body go into the root's depth
 * chain. Lookup by identifier walks the first chain and then the second. Both that walk and the
 * relative depth rest on identifiers being handed out in construction order, so the variants of a
 * body must be constructed in one run, with no other generator taking a number in between.
 */
#include "mathmeas/compiler/mathmeas_code_generators.h"

#include <cstring>

#include "mathmeas/compiler/mathmeas_elements.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "mathmeas/runtime/mathmeas_code.h"
#include "platform/log/sys_log.h"
#include "shellSym.h"

#define CODEGEN_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_codegen", expr)

uint16_t MathMeasCodeGenerator::sCodeGeneratorIdCounter = 0;
MathMeasCodeGenerator* MathMeasCodeGenerator::pcgBaseCodeGeneratorOfTheIdChain = nullptr;

namespace {
char* copyName(const char* name)
{
    // A null name becomes an empty one, so pcName can be printed and deleted without a test.
    const char* text = name != nullptr ? name : "";
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}
}  // namespace

// Holds no identifier and joins no chain. The sId of -1 is what lets the destructor's assertion
// pass.
MathMeasCodeGenerator::MathMeasCodeGenerator()
    : pcName(copyName("")), sId(-1), pcgNextInIdChain(nullptr), pcgNextAtDepth(nullptr), pcgRoot(nullptr),
      pelmParentElement(nullptr)
{
}

MathMeasCodeGenerator::MathMeasCodeGenerator(const char* name, MathMeasCodeGenerator* previous)
    : pcName(copyName(name)), sId(static_cast<int16_t>(sCodeGeneratorIdCounter++)),
      pcgNextInIdChain(pcgBaseCodeGeneratorOfTheIdChain), pcgNextAtDepth(nullptr), pcgRoot(this),
      pelmParentElement(nullptr)
{
    if (previous == nullptr) {
        pcgBaseCodeGeneratorOfTheIdChain = this;
        return;
    }
    // A variant is spliced in directly after previous. The caller has to pass the last generator
    // of the chain, or identifiers would no longer rise with depth.
    pcgRoot = previous->pcgRoot;
    pelmParentElement = previous->pelmParentElement;
    pcgNextAtDepth = previous->pcgNextAtDepth;
    previous->pcgNextAtDepth = this;
}

MathMeasCodeGenerator::~MathMeasCodeGenerator() noexcept(false)
{
    // A compiled program may still name the identifier.
    CODEGEN_ASSERT(sId < 0);
    delete[] pcName;
}

void MathMeasCodeGenerator::MathMeasSetParentElement(MathMeasElement* element)
{
    for (MathMeasCodeGenerator* pcg = this; pcg != nullptr; pcg = pcg->pcgNextAtDepth)
        pcg->pelmParentElement = element;
}

MathMeasCodeGenerator* MathMeasCodeGenerator::MathMeasFindCodeGeneratorWithId(int16_t id)
{
    // The chain runs from high to low identifiers, so the first loop stops at the newest root not
    // above id. With roots 0 (variants 1 and 2) and 3, a search for 2 passes 3, stops at 0 and
    // follows the depth chain to 2.
    MathMeasCodeGenerator* pcg = pcgBaseCodeGeneratorOfTheIdChain;
    while (pcg != nullptr && pcg->sId > id)
        pcg = pcg->pcgNextInIdChain;
    while (pcg != nullptr && pcg->sId != id)
        pcg = pcg->pcgNextAtDepth;
    CODEGEN_ASSERT(pcg != (MathMeasCodeGenerator *)NULL);
    return pcg;
}

MathMeasCodeGenerator* MathMeasCodeGenerator::MathMeasFindCodeGeneratorAtRelativeDepth(uint16_t depth)
{
    MathMeasCodeGenerator* pcg = pcgRoot;
    for (uint16_t i = 0; pcg != nullptr && i < depth; ++i)
        pcg = pcg->pcgNextAtDepth;
    CODEGEN_ASSERT(pcg != (MathMeasCodeGenerator *)NULL);
    return pcg;
}

int16_t MathMeasCodeGenerator::MathMeasFindRelativeDepth() const
{
    // Identifiers within a chain are consecutive, so the difference is the depth: root 7 and its
    // generator 9 give 2.
    return pcgRoot != nullptr ? static_cast<int16_t>(sId - pcgRoot->sId) : 0;
}

MathMeasCodeBodyGenerator::MathMeasCodeBodyGenerator(const char* name, MathMeasTokenCodeBody* body,
                                                     uint16_t variants)
    : MathMeasCodeGenerator(name, nullptr), ptcbCodeBody(body)
{
    // Without a prototype there is nothing to call create() on, so the root stays alone and
    // reports capability 0 and size 0.
    if (body == nullptr)
        return;
    // The prototype itself serves as variant 0. With variants = 3 the loop adds create(1) and
    // create(2), each chained after the one before.
    MathMeasCodeGenerator* previous = this;
    for (uint16_t i = 1; i < variants; ++i)
        previous = new MathMeasCodeBodyGenerator(name, body->create(i), previous);
}

MathMeasCodeBodyGenerator::MathMeasCodeBodyGenerator(const char* name, MathMeasTokenCodeBody* body,
                                                     MathMeasCodeGenerator* previous)
    : MathMeasCodeGenerator(name, previous), ptcbCodeBody(body)
{
}

MathMeasCodeBodyGenerator::~MathMeasCodeBodyGenerator() noexcept(false) { delete ptcbCodeBody; }

uint32_t MathMeasCodeBodyGenerator::ulCapabilityListGet()
{
    return ptcbCodeBody != nullptr ? ptcbCodeBody->ulCapabilityListGet() : 0;
}

size_t MathMeasCodeBodyGenerator::MathMeasFetchCodeSize()
{
    return ptcbCodeBody != nullptr ? ptcbCodeBody->howbig() : 0;
}

MathMeasTokenCodeBody* MathMeasCodeBodyGenerator::mathmeasCopyCode()
{
    return ptcbCodeBody != nullptr ? ptcbCodeBody->clone() : nullptr;
}

MathMeasIteratorCodeGenerator::MathMeasIteratorCodeGenerator(const char* name, MathMeasTokenCodeBody* body)
    : MathMeasCodeBodyGenerator(name, body, static_cast<uint16_t>(1))
{
}

MathMeasTokenCodeBody* MathMeasIteratorCodeGenerator::MathMeasGenerateCode()
{
    return ptcbCodeBody != nullptr ? ptcbCodeBody->clone() : nullptr;
}

void MathMeasDisplayCodeGenerator(int16_t id)
{
    // An identifier nobody holds fails the assertion in the lookup. The message below is for a
    // generator that was never given an element.
    MathMeasCodeGenerator* pcg = MathMeasCodeGenerator::MathMeasFindCodeGeneratorWithId(id);
    if (MathMeasElement* element = pcg->MathMeasFetchParentElement())
        element->MathMeasElementDisplay();
    else
        SYS_syncLogMsg("Unknown Element\n");
}

SHELL_FUNC(MathMeasDisplayCodeGenerator);
