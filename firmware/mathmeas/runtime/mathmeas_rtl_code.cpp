/*
 * Builds, fills and frees the linked blocks that hold a program's executable bodies. A block
 * starts with a size only, generateCode fills it, and throwawayCode must empty it before it is
 * deleted. The mask computed while filling tells the executor which passes a block needs, so that
 * it can skip the others.
 */
#include "mathmeas/runtime/mathmeas_rtl_code.h"

#include "mathmeas/compiler/mathmeas_code_generators.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "mathmeas/runtime/mathmeas_code.h"

#define RTLCODE_ASSERT(expr) MATHMEAS_ASSERT("mathmeas_RTLCode", expr)

MathMeasCodeBlockSet::MathMeasCodeBlockSet(int32_t size, ExecutionMode mode, MathMeasCodeBlockSet* next)
    : pptcbBlock(nullptr), blockSize(size), executionMode(mode), pcbsNext(next), ulRequirementsMask(0)
{
}

// Declared noexcept(false) so that an exception raised by the assertion can leave the destructor
// instead of ending the program.
MathMeasCodeBlockSet::~MathMeasCodeBlockSet() noexcept(false) { RTLCODE_ASSERT(pptcbBlock == nullptr); }

MathMeasCodeBlockSet* MathMeasCodeBlockSet::nth(unsigned int n)
{
    MathMeasCodeBlockSet* block = this;
    for (; block != nullptr && n > 0; --n)
        block = block->pcbsNext;
    return block;
}

void MathMeasCodeBlockSet::generateCode(const uint16_t* ids, uint16_t usDepth, uint16_t mode, uint32_t mask)
{
    RTLCODE_ASSERT(pptcbBlock == nullptr);
    RTLCODE_ASSERT(usDepth == blockSize);
    // One place more than the depth, for the null that ends every walk over the bodies. The
    // parentheses zero the array, so it is terminated even while it is being filled.
    pptcbBlock = new MathMeasTokenCodeBody*[blockSize + 1]();
    for (uint16_t i = 0; i < usDepth; ++i)
        pptcbBlock[i] = MathMeasCodeGenerator::MathMeasFindCodeGeneratorWithId(static_cast<int16_t>(ids[i]))
                            ->MathMeasGenerateCode();
    pptcbBlock[usDepth] = nullptr;
    setExecutionMode(static_cast<ExecutionMode>(mode), 0);
    // Has to come after the bodies are in place, because it reads their capabilities.
    setRequirementsMask(0, mask);
}

void MathMeasCodeBlockSet::throwawayCode()
{
    RTLCODE_ASSERT(pptcbBlock != nullptr);
    for (MathMeasTokenCodeBody** body = pptcbBlock; *body != nullptr; ++body)
        delete *body;
    delete[] pptcbBlock;
    // The null marks the block as empty: the destructor and the next generateCode both insist on
    // it.
    pptcbBlock = nullptr;
}

MathMeasTokenCodeBody** MathMeasCodeBlockSet::fetchCodeBlockAddress(unsigned int n)
{
    MathMeasCodeBlockSet* block = nth(n);
    return block != nullptr ? block->pptcbBlock : nullptr;
}

ExecutionMode MathMeasCodeBlockSet::fetchExecutionMode(unsigned int n)
{
    MathMeasCodeBlockSet* block = nth(n);
    return block != nullptr ? block->executionMode : EMPTY_BLOCK;
}

void MathMeasCodeBlockSet::setExecutionMode(ExecutionMode mode, unsigned int n)
{
    if (MathMeasCodeBlockSet* block = nth(n))
        block->executionMode = mode;
}

void MathMeasCodeBlockSet::setRequirementsMask(unsigned int n, uint32_t mask)
{
    MathMeasCodeBlockSet* block = nth(n);
    if (block == nullptr)
        return;
    RTLCODE_ASSERT(block->pptcbBlock != nullptr);
    uint32_t all = 0;
    for (MathMeasTokenCodeBody** body = block->pptcbBlock; *body != nullptr; ++body)
        all |= (*body)->ulCapabilityListGet();
    // Keeps only capabilities that some body has and the caller allows: bodies with 0x20 and 0x800
    // under a mask of 0x20 give 0x20.
    block->ulRequirementsMask = all & mask;
}

ExecutionMode MathMeas_FetchExecutionMode(MathMeasCodeBlockSet* set, unsigned int n)
{
    return set->fetchExecutionMode(n);
}

MathMeasCodeBlockSet* MathMeasCodeBlockMgr::generateASetOfCodeBlocks(uint16_t**, const uint16_t* sizes,
                                                                     uint16_t count)
{
    MathMeasCodeBlockSet* first = nullptr;
    // Goes backwards so that each new block can point to its successor. The signed index lets the
    // loop end below 0, and a count of 0 gives null.
    for (int32_t i = count - 1; i >= 0; --i)
        first = new MathMeasCodeBlockSet(sizes[i], EMPTY_BLOCK, first);
    return first;
}

void MathMeasCodeBlockMgr::deleteASetOfCodeBlocks(MathMeasCodeBlockSet* first)
{
    while (first != nullptr) {
        // The link must be read before the block that holds it is deleted.
        MathMeasCodeBlockSet* next = first->pcbsNext;
        delete first;
        first = next;
    }
}
