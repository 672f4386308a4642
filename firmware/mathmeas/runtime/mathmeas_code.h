// The interface of every code body (sniplet) of a compiled program and the
// capability bits by which a body announces the passes it takes part in.
#pragma once
#include <cstddef>
#include <cstdint>

class SnipletContext;

// A body with this bit is called in every pass its block runs, besides the bodies that have the
// bit of the pass. The bit alone does not make a block run.
constexpr uint32_t UNIVERSAL_CODE = 0x10;
constexpr uint32_t THREADED_CODE = 0x20;
constexpr uint32_t THREADED_REFERENCE_CODE = 0x40;
constexpr uint32_t NONTHREADED_CODE = 0x80;
constexpr uint32_t NONTHREADED_REFERENCE_CODE = 0x100;
constexpr uint32_t INITIALIZE_ON_STARTUP_CODE = 0x200;
constexpr uint32_t INITIALIZE_PER_ACQ_CODE = 0x400;
constexpr uint32_t INITIALIZE_CODE = 0x800;
constexpr uint32_t TERMINATE_ON_EXIT_CODE = 0x1000;
constexpr uint32_t TERMINATE_PER_ACQ_CODE = 0x2000;
constexpr uint32_t TERMINATE_CODE = 0x4000;
constexpr uint32_t APPLY_CODE = 0x8000;

// Each pass has a method of its own, and all of them fall back on scUniversal. A body either
// overrides the passes it announces or overrides scUniversal once for all; otherwise the first
// call ends in the assertion there.
class MathMeasTokenCodeBody {
public:
    MathMeasTokenCodeBody() = default;
    explicit MathMeasTokenCodeBody(uint32_t capabilities) : ulCapabilityList(capabilities) {}
    // Has to be virtual, because throwawayCode deletes bodies through pointers to this class.
    virtual ~MathMeasTokenCodeBody() = default;

    virtual MathMeasTokenCodeBody* clone() = 0;
    virtual MathMeasTokenCodeBody* create(uintptr_t parameter);
    virtual size_t howbig() = 0;
    virtual SnipletContext& scUniversal(SnipletContext& context);
    virtual SnipletContext& scInitializeOnStartup(SnipletContext& context) { return scUniversal(context); }
    virtual SnipletContext& scInitialize(SnipletContext& context) { return scUniversal(context); }
    virtual SnipletContext& scInitializePerAcq(SnipletContext& context) { return scUniversal(context); }
    virtual SnipletContext& scTerminatePerAcq(SnipletContext& context) { return scUniversal(context); }
    virtual SnipletContext& scTerminate(SnipletContext& context) { return scUniversal(context); }
    virtual SnipletContext& scTerminateOnExit(SnipletContext& context) { return scUniversal(context); }
    virtual SnipletContext& scThreaded(SnipletContext& context) { return scUniversal(context); }
    virtual SnipletContext& scNonThreaded(SnipletContext& context) { return scUniversal(context); }

    uint32_t ulCapabilityListGet() const { return ulCapabilityList; }
    // Must be settled before the block's requirements mask is computed, since that mask is a
    // snapshot of these bits.
    void ulCapabilityListSet(uint32_t capabilities) { ulCapabilityList = capabilities; }

protected:
    // With 0 the body matches no pass and is not called at all.
    uint32_t ulCapabilityList = 0;
};
