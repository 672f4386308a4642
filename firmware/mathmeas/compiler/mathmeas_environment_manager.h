// The environment manager of compiled math and measurement programs: it copies
// the records the math area of the mapper sends into the environment the
// programs read, and turns a record's clear tag into a clear request when the
// tag names the transaction being processed.
#pragma once
#include <cstdint>

#include "mathmeas/compiler/mathmeas_environment_records.h"
#include "memPartLib.h"

class MathMeasCodeBlockSet;
class MathMeasSources;
class MathMeas_RTL_Data;
class SnipletContext;
class WfmFacade;
class MathMeasPersistentTemps;

// The pool of one run holds 90 adaptors of this host's size (the board's 14416
// bytes held its 32-bit objects), each with a conversion strategy and a cursor:
// each block is the object, the partition word ahead of it and the partition's
// block header, rounded to 16 bytes.
extern const unsigned MATHMEAS_ENV_POOL_BYTES;

// What the programs of one target (or of all, for the global environment) read.
struct MathMeas_Environment {
    bool nullWaveforms = false;   // the math block produces null waveforms
    bool pauseExecutor = false;   // the executors wait until it is cleared
    bool changed = false;         // set by a clear request; the reader resets it
    uint64_t clearTag = 0;        // the transaction whose clear request was taken last

    // Global.
    double userConst[MATHMEAS_USER_CONSTANTS] = {};
    uint32_t statisticMode = 0;
    int32_t statisticWeighting = 0;
    int32_t selFrameLive = 0;
    int32_t selFrameRef = 0;
    int32_t measIdxToIndicate = 0;
    int32_t immedMeasIndicate = 0;
    double boxTop = 0, boxBottom = 0, boxLeft = 0, boxRight = 0;

    // Of the current run: what changed in the sources, rewritten by histogram
    // and pixmap accumulation; and the transaction the run's results belong to.
    uint32_t statusChangeInfo = 0;
    uint64_t transactionStamp = 0;

    // A math waveform's.
    int32_t numAvgs = 0;
    int32_t averagesDone = 0;   // the running average counter
    int32_t calculateVertScaleOffset = 0;
    double vertPosition = 0, vertScale = 0, horizScale = 0;
    double filterRisetime = 0;
    uint32_t filterMode = 0;
    MathMeas_RTL_SpectralParams spectral = {};

    // A measurement's: the record's top-level fields and source 1, and source 2 whole.
    uint32_t gating = 0;
    int16_t preChargeSize = 0;
    int32_t jitterLocation = 0, noiseLocation = 0;
    float eyeWindow = 0, eyeOffset = 0;
    float highRefRelative = 0, lowRefRelative = 0, highRefAbsolute = 0, lowRefAbsolute = 0;
    double executionInterval = 0;
    MathMeas_RTL_ParamsPerSource source = {};
    MathMeas_RTL_ParamsPerSource secondSource = {};

    // An immediate or snapshot measurement's routines: one slot each, the last
    // registration wins; the environment only keeps the pointers.
    typedef void (*SuccessRoutine)(SnipletContext& context);
    typedef void (*TimeoutRoutine)();
    SuccessRoutine immedOrSnapSuccess = nullptr;
    TimeoutRoutine immedOrSnapTimeout = nullptr;

    uint32_t getStatusChangeInfo() const { return statusChangeInfo; }
    void setStatusChangeInfo(uint32_t bits) { statusChangeInfo = bits; }
    uint64_t getTransactionStamp() const { return transactionStamp; }
    void setTransactionStamp(uint64_t stamp) { transactionStamp = stamp; }
    double getBoxTop() const { return boxTop; }
    double getBoxBottom() const { return boxBottom; }
    double getBoxLeft() const { return boxLeft; }
    double getBoxRight() const { return boxRight; }
    double getUserConstant(uint16_t n) const { return n < MATHMEAS_USER_CONSTANTS ? userConst[n] : 0.0; }
    void setImmedOrSnapSuccess(SuccessRoutine routine) { immedOrSnapSuccess = routine; }
    SuccessRoutine getImmedOrSnapSuccess() const { return immedOrSnapSuccess; }
    void setImmedOrSnapTimeout(TimeoutRoutine routine) { immedOrSnapTimeout = routine; }
    TimeoutRoutine getImmedOrSnapTimeout() const { return immedOrSnapTimeout; }
};

class MathMeas_Environment_Manager {
public:
    explicit MathMeas_Environment_Manager(MathMeas_Environment& environment) : env(environment) {}
    // A manager of one executor, whose transaction stamp is its own.
    MathMeas_Environment_Manager(MathMeas_Environment& environment, const uint64_t* ownStamp)
        : env(environment), stamp(ownStamp)
    {
    }
    virtual ~MathMeas_Environment_Manager();
    MathMeas_Environment_Manager(const MathMeas_Environment_Manager&) = delete;
    MathMeas_Environment_Manager& operator=(const MathMeas_Environment_Manager&) = delete;

    // Makes the base environment current and re-initialises the pool, so that
    // everything the previous run allocated from it is gone at once.
    MathMeas_Environment* resetToBaseEnvironment();
    MathMeas_Environment* fetchCurrentEnvironment() { return &env; }
    // Made on first use.
    PART_ID fetchEnvPoolPart_Id();
    // One run or pass; the manager's one context is made on the first call, with
    // that call's code-block set and persistent temporaries.
    void executeCode(WfmFacade* target, MathMeasSources* sources, MathMeasPersistentTemps* persistent,
                     MathMeas_RTL_Data* program, MathMeasCodeBlockSet* codeBlocks, uint32_t pass);
    SnipletContext* snipletContext() { return context; }

    // The transaction whose changes the math block is processing (the identifier
    // that came with the delivery); shared by every manager.
    static void setCurrentTransactionStamp(uint64_t stamp) { currentStamp = stamp; }
    static uint64_t currentTransactionStamp() { return currentStamp; }

    void setGlobalEnvironmentInfo(const MathMeas_RTL_Environment* record);
    void setGlobalHistEnvironmentInfo(const MathMeas_RTL_HistogramEnvironment* record);
    void setGlobalMathEnvironmentInfo(const MathMeas_RTL_MathEnvironment* record);
    void setGlobalMeasEnvironmentInfo(const MathMeas_RTL_MeasEnvironment* record);
    void setSpecificMathEnvironmentInfo(const MathMeas_RTL_MathSpecificEnvironment* record);
    void setSpecificMeasEnvironmentInfo(const MathMeas_RTL_MeasSpecificEnvironment* record);

    MathMeas_Environment& environment() { return env; }

private:
    void applyClearTag(uint64_t tag);

    static inline uint64_t currentStamp = 0;
    MathMeas_Environment& env;
    const uint64_t* stamp = nullptr;   // null: the shared stamp
    char* poolMemory = nullptr;
    PART_ID pool = nullptr;
    SnipletContext* context = nullptr;
};
