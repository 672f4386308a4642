// The run-time side of a compiled program: the value stack, the sources of one
// run, and the context whose executor drives the code blocks through a pass.
#pragma once
#include <cstdint>

#include "memPartLib.h"
#include "waveform/wfm_slot_id.h"

class GenericResourceAdaptor;
class GenericStackAdaptor;
class MathMeasCodeBlockSet;
class MathMeas_Environment_Manager;
class MathMeas_RTL_Data;
class WfmFacade;
struct MathMeas_Environment;
class MathMeasPersistentTemps;

constexpr uint16_t MAX_NUM_GENERIC_ADAPTORS = 91;
constexpr uint16_t MATHMEAS_STACK_SLOTS = 100;
constexpr uint16_t MATHMEAS_RUN_TEMPORARIES = 10;

// Values travel as adaptors: a consumer reads a pushed double and a source's
// sample the same way. The top is the next free slot and moves down on push.
class MathMeasStack {
public:
    explicit MathMeasStack(uint16_t capacity);
    virtual ~MathMeasStack();
    MathMeasStack(const MathMeasStack&) = delete;
    MathMeasStack& operator=(const MathMeasStack&) = delete;

    // A push onto a full stack or a pop past its base stops with an assertion
    // instead of writing outside the stack.
    void push(double value);
    void push(void* value);
    void push(WfmFacade* value);
    void push(GenericResourceAdaptor* adaptor);
    double dPop();
    void* pvPop();
    WfmFacade* pwfPop();
    GenericResourceAdaptor* pgraPop();
    void pop(int32_t n);
    uint16_t tosGet() const { return usTos; }
    void tosSet(uint16_t tos);
    virtual uint16_t MathMeasStackDepth() { return static_cast<uint16_t>(usSize - usTos - 1); }

    uint16_t usSize;
    uint16_t usTos;
    GenericResourceAdaptor** ppgraElements;
    GenericStackAdaptor* pgsaTemporaries;

private:
    uint16_t pushSlot();
    uint16_t popSlot();
};

class MathMeasSources {
public:
    MathMeasSources();
    MathMeasSources(WfmFacade** sources, WfmSlotIdType* slots, uint16_t count);
    virtual ~MathMeasSources() = default;

    WfmFacade** ppwfSources;
    WfmSlotIdType* pwsSlotIds;
    uint16_t usNumberOfSources;
    WfmFacade* ppwfTemporaries[MATHMEAS_RUN_TEMPORARIES];
};

class SnipletContext {
public:
    SnipletContext(MathMeas_Environment_Manager* mgr, MathMeasCodeBlockSet* blocks,
                   MathMeasPersistentTemps* persistent);
    virtual ~SnipletContext();
    SnipletContext(const SnipletContext&) = delete;
    SnipletContext& operator=(const SnipletContext&) = delete;

    void executeCode(WfmFacade* target, MathMeasSources* sources, MathMeas_RTL_Data* program, uint32_t pass);
    void setupResourceAdaptors();
    void executeCodeBlocks(uint32_t pass);

    uint32_t ulSampleIndex = 0;
    uint16_t usDimension = 0;
    uint32_t ulRecordLength = 0;
    uint32_t ulFrame = 0;
    uint32_t ulNumberOfFrames = 0;
    GenericResourceAdaptor* pgraTarget = nullptr;
    GenericResourceAdaptor* pgraGenericAdaptors[MAX_NUM_GENERIC_ADAPTORS] = {};
    uint16_t usNumberOfSourceAdaptors = 0;
    uint16_t usGenericAdaptorCount = 0;
    uint16_t usTargetAdaptorIndex = 0;
    GenericResourceAdaptor** ppgraLocalTemps;
    GenericResourceAdaptor** ppgraPersistentTemps;
    MathMeas_Environment_Manager* pEnvironmentManager;
    MathMeasCodeBlockSet* pcbsCodeBlockSet;
    MathMeasPersistentTemps* pPersistentTemps;
    MathMeasStack* pExecutionStack = nullptr;
    MathMeasSources* pSources = nullptr;
    WfmFacade* pwfTarget = nullptr;
    MathMeas_RTL_Data* pRtlData = nullptr;
    PART_ID pmpEnvironmentPool = nullptr;
    uint32_t ulStrategyOption = 0;
    MathMeas_Environment* pCurrentEnvironment = nullptr;

private:
    uint32_t frameCount();
};
