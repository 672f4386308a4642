// The bodies that bring operands onto the value stack (sources, local and
// persistent temporaries, literal and user constants, a measurement's target),
// the marker bodies of iterators and apply, the persistent waveform temporaries
// of a program, and the publication of an immediate measurement's result.
#pragma once
#include <cstdint>

#include "mathmeas/runtime/mathmeas_code.h"

class GenericResourceAdaptor;
class MathMeas_RTL_Data;
class WfmFacade;
struct MathMeas_Environment;

constexpr uint32_t MATHMEAS_OPERAND_CAPABILITIES = 0xDF0;
constexpr uint32_t MATHMEAS_SCALAR_SRC_CAPABILITIES = 0x8B0;
constexpr uint32_t MATHMEAS_USER_CONSTANT_CAPABILITIES = 0x4B0;
constexpr uint32_t MATHMEAS_IMMEDIATE_CAPABILITIES = 0x1300;
constexpr uint32_t MATHMEAS_SNAPSLOT_CAPABILITIES = 0x100;
constexpr uint32_t MATHMEAS_ITERATOR_MAIN_CAPABILITIES = 0x52A0;
constexpr uint32_t MATHMEAS_ITERATOR_ANON_CAPABILITIES = 0xA0;
constexpr uint32_t MATHMEAS_APPLY_CAPABILITIES = 0x80A0;

// An operand from one of the context's adaptor tables, found anew in every
// run's initialise step and pointed at each frame.
class MathMeasOperandAccessor : public MathMeasTokenCodeBody {
public:
    MathMeasOperandAccessor(uint32_t capabilities, uint32_t index)
        : MathMeasTokenCodeBody(capabilities), ulOperandIndex(index)
    {
    }
    SnipletContext& scInitialize(SnipletContext& context) override;
    SnipletContext& scInitializeOnStartup(SnipletContext& context) override { return scInitialize(context); }
    SnipletContext& scInitializePerAcq(SnipletContext& context) override;
    SnipletContext& scUniversal(SnipletContext& context) override;
    SnipletContext& scThreaded(SnipletContext& context) override { return scUniversal(context); }

    uint32_t ulOperandIndex;
    GenericResourceAdaptor* pgraOperand = nullptr;

protected:
    virtual GenericResourceAdaptor* findOperand(SnipletContext& context) = 0;
};

#define MATHMEAS_OPERAND_CLASS(Name)                                                                \
    class Name : public MathMeasOperandAccessor {                                                   \
    public:                                                                                         \
        Name(uint32_t capabilities, uint32_t index) : MathMeasOperandAccessor(capabilities, index) {} \
        MathMeasTokenCodeBody* clone() override;                                                    \
        MathMeasTokenCodeBody* create(uintptr_t n) override;                                        \
        size_t howbig() override { return sizeof(Name); }                                           \
                                                                                                    \
    protected:                                                                                      \
        GenericResourceAdaptor* findOperand(SnipletContext& context) override;                      \
    }

MATHMEAS_OPERAND_CLASS(MathMeasGenericSource);
MATHMEAS_OPERAND_CLASS(MathMeasLocalTemp);
MATHMEAS_OPERAND_CLASS(MathMeasPersistentTemp);

// The program's literal constant at the index, re-read in every run's initialise step.
class MathMeasFloatScalarSrc : public MathMeasTokenCodeBody {
public:
    MathMeasFloatScalarSrc(uint32_t capabilities, uint32_t index) : MathMeasTokenCodeBody(capabilities), ulConstantIndex(index) {}
    MathMeasTokenCodeBody* clone() override;
    MathMeasTokenCodeBody* create(uintptr_t n) override;
    size_t howbig() override { return sizeof(MathMeasFloatScalarSrc); }
    SnipletContext& scInitialize(SnipletContext& context) override;
    SnipletContext& scInitializeOnStartup(SnipletContext& context) override { return scInitialize(context); }
    SnipletContext& scUniversal(SnipletContext& context) override;
    SnipletContext& scThreaded(SnipletContext& context) override { return scUniversal(context); }

    uint32_t ulConstantIndex;
    double dValue = 0.0;
};

// The environment's user constant that the program names at the index, re-read
// before every frame.
class MathMeasFloatUserConstantSrc : public MathMeasTokenCodeBody {
public:
    MathMeasFloatUserConstantSrc(uint32_t capabilities, uint32_t index)
        : MathMeasTokenCodeBody(capabilities), ulConstantIndex(index)
    {
    }
    MathMeasTokenCodeBody* clone() override;
    MathMeasTokenCodeBody* create(uintptr_t n) override;
    size_t howbig() override { return sizeof(MathMeasFloatUserConstantSrc); }
    SnipletContext& scInitialize(SnipletContext& context) override;
    SnipletContext& scInitializePerAcq(SnipletContext& context) override { return scInitialize(context); }
    SnipletContext& scUniversal(SnipletContext& context) override;
    SnipletContext& scThreaded(SnipletContext& context) override { return scUniversal(context); }

    uint32_t ulConstantIndex;
    double dValue = 0.0;
};

// The target of an immediate measurement: registers the environment's success
// and time-out routines at start-up and publishes the result at exit.
class MathMeasImmediateMeasurement : public MathMeasTokenCodeBody {
public:
    explicit MathMeasImmediateMeasurement(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}
    MathMeasTokenCodeBody* clone() override { return new MathMeasImmediateMeasurement(ulCapabilityList); }
    MathMeasTokenCodeBody* create(uintptr_t n) override;
    size_t howbig() override { return sizeof(MathMeasImmediateMeasurement); }
    SnipletContext& scInitializeOnStartup(SnipletContext& context) override;
    SnipletContext& scNonThreaded(SnipletContext& context) override;
    SnipletContext& scTerminateOnExit(SnipletContext& context) override;
};

class MathMeasSnapSlotMeasurement : public MathMeasTokenCodeBody {
public:
    explicit MathMeasSnapSlotMeasurement(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}
    MathMeasTokenCodeBody* clone() override { return new MathMeasSnapSlotMeasurement(ulCapabilityList); }
    MathMeasTokenCodeBody* create(uintptr_t n) override;
    size_t howbig() override { return sizeof(MathMeasSnapSlotMeasurement); }
    SnipletContext& scNonThreaded(SnipletContext& context) override;
};

// Markers: their capability bits make the block take part in the passes; they
// do nothing themselves.
class MathMeasIteratorMain : public MathMeasTokenCodeBody {
public:
    explicit MathMeasIteratorMain(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}
    MathMeasTokenCodeBody* clone() override { return new MathMeasIteratorMain(ulCapabilityList); }
    size_t howbig() override { return sizeof(MathMeasIteratorMain); }
    SnipletContext& scUniversal(SnipletContext& context) override { return context; }
    SnipletContext& scInitializeOnStartup(SnipletContext& context) override { return context; }
    SnipletContext& scTerminate(SnipletContext& context) override { return context; }
    SnipletContext& scTerminateOnExit(SnipletContext& context) override { return context; }
    SnipletContext& scThreaded(SnipletContext& context) override { return context; }
    SnipletContext& scNonThreaded(SnipletContext& context) override { return context; }
};

class MathMeasIteratorAnon : public MathMeasTokenCodeBody {
public:
    explicit MathMeasIteratorAnon(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}
    MathMeasTokenCodeBody* clone() override { return new MathMeasIteratorAnon(ulCapabilityList); }
    size_t howbig() override { return sizeof(MathMeasIteratorAnon); }
    SnipletContext& scThreaded(SnipletContext& context) override { return context; }
    SnipletContext& scNonThreaded(SnipletContext& context) override { return context; }
};

// Never placed in a block: every pass is the base's internal fault.
class MathMeasApply : public MathMeasTokenCodeBody {
public:
    explicit MathMeasApply(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}
    MathMeasTokenCodeBody* clone() override { return new MathMeasApply(ulCapabilityList); }
    size_t howbig() override { return sizeof(MathMeasApply); }
};

extern MathMeasTokenCodeBody* ptcbMathMeasGenericSource;
extern MathMeasTokenCodeBody* ptcbMathMeasLocalTemp;
extern MathMeasTokenCodeBody* ptcbMathMeasPersistentTemp;
extern MathMeasTokenCodeBody* ptcbMathMeasFloatScalarSrc;
extern MathMeasTokenCodeBody* ptcbMathMeasFloatUserConstantSrc;
extern MathMeasTokenCodeBody* ptcbMathMeasImmediateMeasurement;
extern MathMeasTokenCodeBody* ptcbMathMeasSnapSlotMeasurement;
extern MathMeasTokenCodeBody* ptcbMathMeasApply;
extern MathMeasTokenCodeBody* ptcbMathMeasApplyBegin;
extern MathMeasTokenCodeBody* ptcbMathMeasApplyEnd;
extern MathMeasTokenCodeBody* ptcbMathMeasIteratorAnon;
extern MathMeasTokenCodeBody* ptcbMathMeasIteratorMain;

MathMeasTokenCodeBody* MathMeasCreateBaseGenericSource();
MathMeasTokenCodeBody* MathMeasCreateBaseLocalTemp();
MathMeasTokenCodeBody* MathMeasCreateBasePersistentTemp();
MathMeasTokenCodeBody* MathMeasCreateBaseFloatScalarSrc();
MathMeasTokenCodeBody* MathMeasCreateBaseFloatUserConstantSrc();
MathMeasTokenCodeBody* MathMeasCreateBaseImmediateMeasurement();
MathMeasTokenCodeBody* MathMeasCreateBaseSnapSlotMeasurement();
// The three apply prototypes (apply, begin, end); returns the first.
MathMeasTokenCodeBody* MathMeasCreateBaseApply();
MathMeasTokenCodeBody* MathMeasCreateBaseIteratorAnon();
MathMeasTokenCodeBody* MathMeasCreateBaseIteratorMain();
// Every template prototype, in that order.
void MathMeasCreateTemplateCB();

// ---- Persistent waveform temporaries of one program ----

constexpr uint16_t MATHMEAS_PERSISTENT_TEMPS = 10;

// Takes the program's persistent headers over with waveform memory for their
// curves, kept from run to run until the set is deleted. A program with more
// than ten is refused (an internal fault) before anything is taken.
class MathMeasPersistentTemps {
public:
    explicit MathMeasPersistentTemps(MathMeas_RTL_Data* program);
    virtual ~MathMeasPersistentTemps();
    MathMeasPersistentTemps(const MathMeasPersistentTemps&) = delete;
    MathMeasPersistentTemps& operator=(const MathMeasPersistentTemps&) = delete;

    // False when a temporary got no waveform memory within the wait: its header
    // has no curves, and the program's runs give a null result.
    bool storageComplete() const { return !bStorageMissing; }

    WfmFacade* ppwfPersistentTemps[MATHMEAS_PERSISTENT_TEMPS] = {};

private:
    bool bStorageMissing = false;
};

// How long a persistent temporary waits for waveform memory, in seconds of the
// kernel clock, retrying every 3 ticks.
constexpr int32_t MATHMEAS_PERSISTENT_WAIT_SECONDS = 120;
constexpr int32_t MATHMEAS_PERSISTENT_RETRY_TICKS = 3;

// ---- Immediate results ----

// One immediate result on the immediate up-data queue as one transaction: the
// value (9.9e37 unless it is a valid number), the error state, the indicators
// when they belong to measurement 0, and measMgr_doImmedMeas DONE. The queue's
// lock is held with the executor-interrupt signal blocked.
void upmapImmedResults(double value, int32_t errorState);
// The run target's measurement value and validity.
void successOfImmed(SnipletContext& context);
// 9.9e37 with error state 39.
void timeoutOfImmed();
// The time-out routine registered in env; none registered does nothing.
void timeoutOfImmedOrSnap(MathMeas_Environment* env);
