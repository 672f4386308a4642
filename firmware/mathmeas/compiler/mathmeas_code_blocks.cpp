#include "mathmeas/compiler/mathmeas_code_blocks.h"

#include "mathmeas/compiler/mathmeas_code_generators.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "mathmeas/runtime/mathmeas_code.h"
#include "platform/log/sys_log.h"

#define CODEBLOCK_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_code_block", expr)

MathMeasTokenStack* MathMeasTokenCodeGenerator::ptsOwner = nullptr;

MathMeasTokenCodeGenerator::MathMeasTokenCodeGenerator(bool deletable, MathMeasTokenStack* owner)
    : ulFlags(0), ucDeletable(deletable ? 1 : 0), pcgCodeGenerator(nullptr), ptcgNext(nullptr)
{
    recordWithOwner(owner);
}

MathMeasTokenCodeGenerator::MathMeasTokenCodeGenerator(MathMeasCodeGenerator* codeGenerator, bool deletable,
                                                       MathMeasTokenStack* owner)
    : ulFlags(codeGenerator != nullptr ? codeGenerator->ulCapabilityListGet() & MATHMEAS_CODE_CAPABILITY_MASK : 0),
      ucDeletable(deletable ? 1 : 0), pcgCodeGenerator(codeGenerator), ptcgNext(nullptr)
{
    recordWithOwner(owner);
}

MathMeasTokenCodeGenerator::MathMeasTokenCodeGenerator(const char* name, MathMeasTokenCodeBody* body)
    : MathMeasTokenCodeGenerator(new MathMeasCodeBodyGenerator(name, body, static_cast<uint16_t>(1)), false, nullptr)
{
}

MathMeasTokenCodeGenerator::MathMeasTokenCodeGenerator(const char* name, MathMeasTokenCodeBody* body,
                                                       uintptr_t variant)
    : MathMeasTokenCodeGenerator(
          new MathMeasCodeBodyGenerator(name, body != nullptr ? body->create(variant) : nullptr, static_cast<uint16_t>(1)),
          false, nullptr)
{
}

void MathMeasTokenCodeGenerator::recordWithOwner(MathMeasTokenStack* owner)
{
    if (owner != nullptr)
        ptsOwner = owner;
    if (ucDeletable != 0 && ptsOwner != nullptr)
        ptsOwner->recordTemporaryTokenCodeGenerators(this);
}

MathMeasTokenCodeGenerator::~MathMeasTokenCodeGenerator() noexcept(false)
{
    CODEBLOCK_ASSERT(ucDeletable != 0);
}

void MathMeasTokenCodeGenerator::MathMeasSetParentElement(MathMeasElement* element)
{
    if (pcgCodeGenerator != nullptr)
        pcgCodeGenerator->MathMeasSetParentElement(element);
}

void MathMeasTokenCodeGenerator::setCodeGen(MathMeasCodeGenerator* codeGenerator, uint32_t mask)
{
    CODEBLOCK_ASSERT(pcgCodeGenerator == nullptr || pcgCodeGenerator == codeGenerator);
    if (codeGenerator != nullptr || pcgCodeGenerator != nullptr)
        ulFlags |= mask;
    pcgCodeGenerator = codeGenerator;
}

MathMeasCodeGenerator* MathMeasTokenCodeGenerator::fetchCodeGenerator(uint16_t relative, uint32_t codeType)
{
    const uint32_t bit = codeType <= 10 ? 1u << (codeType + 4) : codeType;
    if (pcgCodeGenerator == nullptr || (ulFlags & bit) == 0)
        return nullptr;
    return pcgCodeGenerator->MathMeasFindCodeGeneratorAtRelativeDepth(relative);
}

MathMeasTokenCodeVectorGen::MathMeasTokenCodeVectorGen(const char* name, MathMeasTokenCodeBody* body,
                                                       uint16_t variants)
    : MathMeasTokenCodeGenerator(new MathMeasCodeBodyGenerator(name, body, variants), false, nullptr)
{
}

MathMeasTokenCodeVectorGen::~MathMeasTokenCodeVectorGen() noexcept(false) {}

// ---- Code blocks ----

namespace {

struct ListBits {
    uint32_t normal;                          // the list's own bit
    uint32_t reference;
    MathMeasCodeCapabilities refused;         // the block capability that refuses the list
    MathMeasCodeCapabilities own;             // the capability of the list's entries
};

constexpr ListBits threadedList{0x20, 0x40, NONTHREADABLE, THREADABLE};
constexpr ListBits nonThreadedList{0x80, 0x100, THREADABLE, NONTHREADABLE};

void refuseCodeGenerator(MathMeasStatus* status, ErrorRecoverability recoverability)
{
    status->MathMeasSetError(pszCodeGenerationErrorMessage, "", 0, recoverability);
}

// One list of a block as the algorithms see it.
struct MathMeasCodeBlockList {
    MathMeasCodeCapabilities& blockCapability;
    uint16_t& count;
    CodeGeneratorHandle* handles;
    const ListBits& bits;

    void add(MathMeasTokenCodeGenerator* T, MathMeasStatus* status, uint16_t r, MathMeasAddressType a,
             MathMeasCodeCapabilities c)
    {
        if (blockCapability == bits.refused) {
            refuseCodeGenerator(status, RECOVERABLE);
            return;
        }
        CODEBLOCK_ASSERT(c != bits.refused);
        CODEBLOCK_ASSERT(T != nullptr);
        bool fits = false;
        if (a == NORMAL)
            fits = T->fetchCodeGenerator(r, bits.normal) != nullptr || T->fetchUniversalCG(r) != nullptr;
        else if (a == REFERENCE)
            fits = T->fetchCodeGenerator(r, bits.reference) != nullptr;
        else
            CODEBLOCK_ASSERT(a == NORMAL || a == REFERENCE);
        if (!fits) {
            refuseCodeGenerator(status, RECOVERABLE);
            return;
        }
        if (blockCapability == UNKNOWN_CODE_CAPABILITIES || blockCapability == UNIVERSAL)
            blockCapability = c;
        if (count >= MATHMEAS_MAX_CODE_GENERATORS_PER_LIST) {
            refuseCodeGenerator(status, NONRECOVERABLE);
            return;
        }
        CodeGeneratorHandle& h = handles[count];
        h.usRelativeCodeGenerator = r;
        h.eAddressType = a;
        h.ptcgTokenCodeGenerator = T;
        if (a == REFERENCE || (T->fetchCapabilityFlags() & bits.normal) != 0)
            h.eCodeCapability = bits.own;
        else
            h.eCodeCapability = UNIVERSAL;
        ++count;
    }

    void clear()
    {
        for (uint16_t i = 0; i < count; ++i)
            handles[i] = CodeGeneratorHandle{};
        count = 0;
    }

    // The identifier of handle i's normal (or universal) or reference generator.
    uint16_t id(uint16_t i)
    {
        CODEBLOCK_ASSERT(i < count);
        const CodeGeneratorHandle& h = handles[i];
        MathMeasTokenCodeGenerator* T = h.ptcgTokenCodeGenerator;
        CODEBLOCK_ASSERT(T != nullptr);
        MathMeasCodeGenerator* g = nullptr;
        if (h.eAddressType == NORMAL) {
            CODEBLOCK_ASSERT((T->fetchCapabilityFlags() & (bits.normal | 0x10)) != 0);
            g = (T->fetchCapabilityFlags() & bits.normal) != 0 ? T->fetchCodeGenerator(h.usRelativeCodeGenerator, bits.normal)
                                                              : T->fetchUniversalCG(h.usRelativeCodeGenerator);
        } else if (h.eAddressType == REFERENCE) {
            g = T->fetchCodeGenerator(h.usRelativeCodeGenerator, bits.reference);
        } else {
            CODEBLOCK_ASSERT(h.eAddressType == NORMAL || h.eAddressType == REFERENCE);
        }
        CODEBLOCK_ASSERT(g != nullptr);
        return static_cast<uint16_t>(g->MathMeasFetchId());
    }

    size_t size(uint32_t normalType, uint32_t referenceType)
    {
        size_t total = 0;
        for (uint16_t i = 0; i < count; ++i) {
            const CodeGeneratorHandle& h = handles[i];
            if (h.ptcgTokenCodeGenerator == nullptr)
                continue;
            MathMeasCodeGenerator* g = h.ptcgTokenCodeGenerator->fetchCodeGenerator(
                h.usRelativeCodeGenerator, h.eAddressType == REFERENCE ? referenceType : normalType);
            if (g != nullptr)
                total += g->MathMeasFetchCodeSize();
        }
        return total;
    }

    void display(const char* kind)
    {
        for (uint16_t i = 0; i < count; ++i) {
            const CodeGeneratorHandle& h = handles[i];
            SYS_syncLogMsg("        Relative Mapping = %d\n", static_cast<_Vx_usr_arg_t>(i));
            if (h.eAddressType == NORMAL)
                SYS_syncLogMsg("        Address Mode is NORMAL\n");
            else if (h.eAddressType == REFERENCE)
                SYS_syncLogMsg("        Address Mode is REFERENCE\n");
            else
                SYS_syncLogMsg("        Address Mode is UNKNOWN\n");
            if (MathMeasTokenCodeGenerator* T = h.ptcgTokenCodeGenerator) {
                MathMeasCodeGenerator* g = T->fetchCodeGenerator(h.usRelativeCodeGenerator, bits.normal);
                if (g == nullptr)
                    g = T->fetchUniversalCG(h.usRelativeCodeGenerator);
                if (g != nullptr)
                    SYS_syncLogMsg("        %s ID = %d\n", reinterpret_cast<_Vx_usr_arg_t>(kind),
                                   static_cast<_Vx_usr_arg_t>(g->MathMeasFetchId()));
                if (MathMeasCodeGenerator* ref = T->fetchCodeGenerator(h.usRelativeCodeGenerator, bits.reference))
                    SYS_syncLogMsg("        Ref %s ID = %d\n", reinterpret_cast<_Vx_usr_arg_t>(kind),
                                   static_cast<_Vx_usr_arg_t>(ref->MathMeasFetchId()));
            }
            SYS_syncLogMsg("-------------------------------------\n");
        }
    }
};

}  // namespace

#define THREADED_LIST \
    MathMeasCodeBlockList { eBlockCapability, ThreadedCodeGeneratorCount, ThreadedCodeGenerator, threadedList }
#define NONTHREADED_LIST                                                                            \
    MathMeasCodeBlockList                                                                           \
    {                                                                                               \
        eBlockCapability, NonThreadedCodeGeneratorCount, NonThreadedCodeGenerator, nonThreadedList \
    }

void MathMeasCodeBlock::addThreadedCodeGenerator(MathMeasTokenCodeGenerator* T, MathMeasStatus* status, uint16_t r,
                                                 MathMeasAddressType a, MathMeasCodeCapabilities c)
{
    THREADED_LIST.add(T, status, r, a, c);
}

void MathMeasCodeBlock::addNonThreadedCodeGenerator(MathMeasTokenCodeGenerator* T, MathMeasStatus* status, uint16_t r,
                                                    MathMeasAddressType a, MathMeasCodeCapabilities c)
{
    NONTHREADED_LIST.add(T, status, r, a, c);
}

void MathMeasCodeBlock::addThreadedCodeGenerator(const CodeGeneratorHandle* handle, MathMeasCodeCapabilities c,
                                                 MathMeasStatus* status)
{
    CODEBLOCK_ASSERT(handle->ptcgTokenCodeGenerator != nullptr);
    addThreadedCodeGenerator(handle->ptcgTokenCodeGenerator, status, handle->usRelativeCodeGenerator,
                             handle->eAddressType, c);
}

void MathMeasCodeBlock::addNonThreadedCodeGenerator(const CodeGeneratorHandle* handle, MathMeasCodeCapabilities c,
                                                    MathMeasStatus* status)
{
    CODEBLOCK_ASSERT(handle->ptcgTokenCodeGenerator != nullptr);
    addNonThreadedCodeGenerator(handle->ptcgTokenCodeGenerator, status, handle->usRelativeCodeGenerator,
                                handle->eAddressType, c);
}

void MathMeasCodeBlock::addThreadedCodeGenerators(MathMeasCodeBlock* other, MathMeasStatus* status)
{
    // A block that became non-threaded may still list the threaded code its
    // operands offered before; its result is computed by the other list, so
    // this list is refused like an empty one (and bridged by the caller).
    if (other->ThreadedCodeGeneratorCount == 0 || other->eBlockCapability == NONTHREADABLE) {
        refuseCodeGenerator(status, RECOVERABLE);
        return;
    }
    for (uint16_t i = 0; i < other->ThreadedCodeGeneratorCount; ++i) {
        addThreadedCodeGenerator(&other->ThreadedCodeGenerator[i], other->eBlockCapability, status);
        // A partly moved list stays whole in other.
        if (status->MathMeasIsError())
            return;
    }
    other->clearThreadedCodeGenerators();
}

void MathMeasCodeBlock::addNonThreadedCodeGenerators(MathMeasCodeBlock* other, MathMeasStatus* status)
{
    if (other->NonThreadedCodeGeneratorCount == 0 || other->eBlockCapability == THREADABLE) {
        refuseCodeGenerator(status, RECOVERABLE);
        return;
    }
    for (uint16_t i = 0; i < other->NonThreadedCodeGeneratorCount; ++i) {
        addNonThreadedCodeGenerator(&other->NonThreadedCodeGenerator[i], other->eBlockCapability, status);
        if (status->MathMeasIsError())
            return;
    }
    other->clearNonThreadedCodeGenerators();
}

void MathMeasCodeBlock::addCodeGenerators(MathMeasCodeBlock* other, MathMeasStatus* status)
{
    addThreadedCodeGenerators(other, status);
    if (status->MathMeasIsError() && !status->MathMeasIsRecoverableAndClearError()) {
        refuseCodeGenerator(status, NONRECOVERABLE);
        return;
    }
    addNonThreadedCodeGenerators(other, status);
    if (status->MathMeasIsError() && !status->MathMeasIsRecoverableAndClearError())
        refuseCodeGenerator(status, NONRECOVERABLE);
}

uint16_t MathMeasCodeBlock::getThreadedCodeGeneratorId(uint16_t i) { return THREADED_LIST.id(i); }

uint16_t MathMeasCodeBlock::getNonThreadedCodeGeneratorId(uint16_t i) { return NONTHREADED_LIST.id(i); }

void MathMeasCodeBlock::clearThreadedCodeGenerators() { THREADED_LIST.clear(); }

void MathMeasCodeBlock::clearNonThreadedCodeGenerators() { NONTHREADED_LIST.clear(); }

size_t MathMeasCodeBlock::MathMeasFetchCodeBlockSize()
{
    return THREADED_LIST.size(MATHMEAS_THREADED_CODE_TYPE, MATHMEAS_REF_THREADED_CODE_TYPE) +
           NONTHREADED_LIST.size(MATHMEAS_NONTHREADED_CODE_TYPE, MATHMEAS_REF_NONTHREADED_CODE_TYPE);
}

const CodeGeneratorHandle* MathMeasCodeBlock::fetchThreadedHandle(uint16_t i) const
{
    return i < ThreadedCodeGeneratorCount ? &ThreadedCodeGenerator[i] : nullptr;
}

const CodeGeneratorHandle* MathMeasCodeBlock::fetchNonThreadedHandle(uint16_t i) const
{
    return i < NonThreadedCodeGeneratorCount ? &NonThreadedCodeGenerator[i] : nullptr;
}

void MathMeasCodeBlock::MathMeasCodeBlockDisplay()
{
    SYS_syncLogMsg("CODE BLOCK SUMMARY:\n");
    switch (eBlockCapability) {
    case UNIVERSAL: SYS_syncLogMsg("    Code Generators have UNIVERSAL CODE CAPABILITIES\n"); break;
    case THREADABLE: SYS_syncLogMsg("    Code Generators have THREADABLE CODE_CAPABILITIES\n"); break;
    case NONTHREADABLE: SYS_syncLogMsg("    Code Generators have NONTHREADABLE CODE CAPABILITIES\n"); break;
    case UNKNOWN_CODE_CAPABILITIES: SYS_syncLogMsg("    Code Generators have UNKNOWN CODE CAPABILITIES\n"); break;
    default: CODEBLOCK_ASSERT(eBlockCapability <= UNKNOWN_CODE_CAPABILITIES);
    }
    SYS_syncLogMsg("    ThreadedCodeGeneratorCount = %d\n", static_cast<_Vx_usr_arg_t>(ThreadedCodeGeneratorCount));
    THREADED_LIST.display("Threaded");
    SYS_syncLogMsg("    NonThreadedCodeGeneratorCount = %d\n",
                   static_cast<_Vx_usr_arg_t>(NonThreadedCodeGeneratorCount));
    NONTHREADED_LIST.display("NonThreaded");
}
