// Compile-time code blocks and the token code generators they list. A block has
// two ordered lists of code-generator handles, threaded (run once per sample)
// and non-threaded (run once); what a list accepts follows the capability bits
// of the generators' bodies and the capability the block has taken on.
#pragma once
#include <cstddef>
#include <cstdint>

class MathMeasCodeGenerator;
class MathMeasElement;
class MathMeasStatus;
class MathMeasTokenCodeBody;
class MathMeasTokenStack;

enum MathMeasAddressType : int32_t { NORMAL = 0, REFERENCE = 1, UNKNOWN_ADDRESSING_MODE = 2 };

enum MathMeasCodeCapabilities : int32_t {
    UNIVERSAL = 0,
    THREADABLE = 1,
    NONTHREADABLE = 2,
    UNKNOWN_CODE_CAPABILITIES = 3
};

// Code-type indices: index i stands for the capability bit 1 << (i + 4).
enum MathMeasCodeType : int32_t {
    MATHMEAS_UNIVERSAL_CODE_TYPE = 0,
    MATHMEAS_THREADED_CODE_TYPE = 1,
    MATHMEAS_REF_THREADED_CODE_TYPE = 2,
    MATHMEAS_NONTHREADED_CODE_TYPE = 3,
    MATHMEAS_REF_NONTHREADED_CODE_TYPE = 4
};

// Source read modes.
constexpr uint16_t UNKNOWNSYNC = 0;
constexpr uint16_t ASYNCHRONIOUS = 1;
constexpr uint16_t SYNCHRONIOUS = 2;

// What a token code generator keeps of its body's capability word.
constexpr uint32_t MATHMEAS_CODE_CAPABILITY_MASK = 0x1F0;
constexpr uint16_t MATHMEAS_MAX_CODE_GENERATORS_PER_LIST = 80;

// The code generators one keyword contributes: the root of a chain of code
// generators by relative depth, with the capability bits its body offers.
class MathMeasTokenCodeGenerator {
public:
    // A non-null owner becomes the owner of temporary generators; a deletable
    // generator records itself with that owner, which destroys it.
    MathMeasTokenCodeGenerator(bool deletable, MathMeasTokenStack* owner);
    MathMeasTokenCodeGenerator(MathMeasCodeGenerator* codeGenerator, bool deletable, MathMeasTokenStack* owner);
    // One variant of body.
    MathMeasTokenCodeGenerator(const char* name, MathMeasTokenCodeBody* body);
    // The body the prototype's create(variant) makes.
    MathMeasTokenCodeGenerator(const char* name, MathMeasTokenCodeBody* body, uintptr_t variant);
    // Only temporaries may be destroyed; the libraries' generators live until
    // power-off. The code generator is never destroyed: programs name it.
    virtual ~MathMeasTokenCodeGenerator() noexcept(false);
    MathMeasTokenCodeGenerator(const MathMeasTokenCodeGenerator&) = delete;
    MathMeasTokenCodeGenerator& operator=(const MathMeasTokenCodeGenerator&) = delete;

    // Marks every generator of the chain with the keyword element.
    virtual void MathMeasSetParentElement(MathMeasElement* element);

    // Set once; mask is or-ed into the flags when there is a generator.
    void setCodeGen(MathMeasCodeGenerator* codeGenerator, uint32_t mask);
    // The generator at relative depth for a code-type index (0 to 10) or, above
    // 10, a bit mask; null when there is none of that kind.
    MathMeasCodeGenerator* fetchCodeGenerator(uint16_t relative, uint32_t codeType);
    MathMeasCodeGenerator* fetchUniversalCG(uint16_t relative) { return fetchCodeGenerator(relative, 0); }
    MathMeasCodeGenerator* fetchThreadedCG(uint16_t relative) { return fetchCodeGenerator(relative, 1); }
    MathMeasCodeGenerator* fetchRefThreadedCG(uint16_t relative) { return fetchCodeGenerator(relative, 2); }
    MathMeasCodeGenerator* fetchNonThreadedCG(uint16_t relative) { return fetchCodeGenerator(relative, 3); }
    MathMeasCodeGenerator* fetchRefNonThreadedCG(uint16_t relative) { return fetchCodeGenerator(relative, 4); }
    bool hasUniversalCodeGenerators() const { return (ulFlags & 0x10) != 0; }
    bool hasThreadedCodeGenerators() const { return (ulFlags & 0x20) != 0; }
    bool hasRefThreadedCodeGenerators() const { return (ulFlags & 0x40) != 0; }
    bool hasNonThreadedCodeGenerators() const { return (ulFlags & 0x80) != 0; }
    bool hasRefNonThreadedCodeGenerators() const { return (ulFlags & 0x100) != 0; }
    uint32_t fetchCapabilityFlags() const { return ulFlags; }

    void setDeletable(bool deletable) { ucDeletable = deletable ? 1 : 0; }
    bool isDeletable() const { return ucDeletable != 0; }
    static void setOwner(MathMeasTokenStack* owner) { ptsOwner = owner; }
    static MathMeasTokenStack* fetchOwner() { return ptsOwner; }
    MathMeasCodeGenerator* pcgCodeGenGet() const { return pcgCodeGenerator; }
    void setNextTokenCodeGenerator(MathMeasTokenCodeGenerator* next) { ptcgNext = next; }
    MathMeasTokenCodeGenerator* fetchNextTokenCodeGenerator() const { return ptcgNext; }

private:
    void recordWithOwner(MathMeasTokenStack* owner);

    uint32_t ulFlags;
    uint8_t ucDeletable;
    MathMeasCodeGenerator* pcgCodeGenerator;
    MathMeasTokenCodeGenerator* ptcgNext;
    // The token stack that records temporaries; one compile runs at a time.
    static MathMeasTokenStack* ptsOwner;
};

// A token code generator with one variant of its body per relative depth.
class MathMeasTokenCodeVectorGen : public MathMeasTokenCodeGenerator {
public:
    MathMeasTokenCodeVectorGen(const char* name, MathMeasTokenCodeBody* body, uint16_t variants);
    ~MathMeasTokenCodeVectorGen() noexcept(false) override;
};

struct CodeGeneratorHandle {
    uint16_t usRelativeCodeGenerator = 0;
    MathMeasAddressType eAddressType = UNKNOWN_ADDRESSING_MODE;
    MathMeasCodeCapabilities eCodeCapability = UNKNOWN_CODE_CAPABILITIES;
    MathMeasTokenCodeGenerator* ptcgTokenCodeGenerator = nullptr;   // not owned
};

class MathMeasCodeBlock {
public:
    MathMeasCodeBlock() = default;

    // Appends T at relative depth r with address type a; c is the capability
    // the block takes when it has none yet. Refusals are recoverable, a full
    // list is not.
    void addThreadedCodeGenerator(MathMeasTokenCodeGenerator* T, MathMeasStatus* status, uint16_t r,
                                  MathMeasAddressType a, MathMeasCodeCapabilities c);
    void addNonThreadedCodeGenerator(MathMeasTokenCodeGenerator* T, MathMeasStatus* status, uint16_t r,
                                     MathMeasAddressType a, MathMeasCodeCapabilities c);
    void addThreadedCodeGenerator(const CodeGeneratorHandle* handle, MathMeasCodeCapabilities c, MathMeasStatus* status);
    void addNonThreadedCodeGenerator(const CodeGeneratorHandle* handle, MathMeasCodeCapabilities c,
                                     MathMeasStatus* status);
    // Moves other's list (all of it, or none is cleared from other).
    void addThreadedCodeGenerators(MathMeasCodeBlock* other, MathMeasStatus* status);
    void addNonThreadedCodeGenerators(MathMeasCodeBlock* other, MathMeasStatus* status);
    // Both lists; a refusal of one is cleared, a non-recoverable error ends it.
    void addCodeGenerators(MathMeasCodeBlock* other, MathMeasStatus* status);

    // The identifier of the code generator handle i names.
    uint16_t getThreadedCodeGeneratorId(uint16_t i);
    uint16_t getNonThreadedCodeGeneratorId(uint16_t i);
    void clearThreadedCodeGenerators();
    void clearNonThreadedCodeGenerators();
    size_t MathMeasFetchCodeBlockSize();
    void MathMeasCodeBlockDisplay();

    MathMeasCodeCapabilities fetchBlockCapability() const { return eBlockCapability; }
    uint16_t fetchThreadedCodeGeneratorCount() const { return ThreadedCodeGeneratorCount; }
    uint16_t fetchNonThreadedCodeGeneratorCount() const { return NonThreadedCodeGeneratorCount; }
    const CodeGeneratorHandle* fetchThreadedHandle(uint16_t i) const;
    const CodeGeneratorHandle* fetchNonThreadedHandle(uint16_t i) const;

private:
    MathMeasCodeCapabilities eBlockCapability = UNKNOWN_CODE_CAPABILITIES;
    uint16_t ThreadedCodeGeneratorCount = 0;
    CodeGeneratorHandle ThreadedCodeGenerator[MATHMEAS_MAX_CODE_GENERATORS_PER_LIST];
    uint16_t NonThreadedCodeGeneratorCount = 0;
    CodeGeneratorHandle NonThreadedCodeGenerator[MATHMEAS_MAX_CODE_GENERATORS_PER_LIST];
};
