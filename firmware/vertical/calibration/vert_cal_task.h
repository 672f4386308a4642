// Calibration tasks of the vertical system. A task measures its channel, drives the
// calibration voltage reference, sets DACs and stages, searches DAC values, stores
// results in calibration-constant descriptors and reports each error with its step
// and a stack of context texts. The hardware is reached only through the virtual
// operations, so one procedure runs alone (VertSingleThread) or as one of several
// threads of the thread server (VertMultiThread).
#pragma once
#include <cstdint>

#include "platform/hw/rax_types.h"
#include "platform/tasks/spawnable.h"
#include "semLib.h"

struct CCTAG;
struct DACHANDLE;
struct VertStage;
class ThreadServer;
class CharBuf;

constexpr int MAX_CALCONTEXT_FRAGMENTS = 10;
constexpr float CAL_ONSCREEN_DIVS = 4.8f;
constexpr float CAL_MEASURE_DIVS = 6.0f;

// Debug switches, by index (switch ID - 1).
enum VertSPCswitchIndex : uint32_t {
    SPC_SW_BREAK_ON_ERROR = 0,
    SPC_SW_LOG_CALCONSTANTS = 1,
    SPC_SW_LOG_MEASUREMENTS = 2,
    SPC_SW_LOG_CVR = 3,
    SPC_SW_LOG_HARDWARE = 4,
    SPC_SW_LOG_TRACKHOLD = 5,
    SPC_SW_LOG_PEAKDETECT = 6,
    SPC_SW_BREAKPOINT = 7,
};
constexpr int SPC_SWITCH_QTY = 8;

struct VertSPCswitch {
    uint32_t indexMask;
    uint32_t phaseMask;
};
extern VertSPCswitch vertSPCswitches[SPC_SWITCH_QTY];
extern uint32_t vertCalBreakpoint;   // measurements at or past this step may break

class VertCalTask : public Spawnable {
public:
    VertCalTask(const char* name, uint32_t index, unsigned char deleteWhenDone);
    ~VertCalTask() override;

    // ---- Operations that reach the shared hardware ----
    virtual float measureDivs() = 0;
    virtual float applyCVRVoltage(float volts) = 0;   // returns the volts delivered
    virtual void calBreak() = 0;
    virtual void setPlumbing(uint32_t mode) = 0;
    virtual void dbgMeasure() = 0;
    virtual float applyGainMeasuringCVR(float volts);
    float setCVR(float volts) { return applyCVRVoltage(volts); }

    // ---- Hardware on the shared deferral list ----
    void flushRegisters();
    // Repeats the calibration acquisition until it succeeds or the retries run out
    // (then a calibration error): 0, or -1 when no acquisition completed.
    int32_t calAcquire();
    float measureWithin(float limit);
    float measureOnscreen() { return measureWithin(CAL_ONSCREEN_DIVS); }
    float measure() { return measureWithin(CAL_MEASURE_DIVS); }
    float measureVoltsPerDiv(float voltsPerDiv);

    void setDacInteger(const RaxRegister* reg, int32_t code);
    void setDacInteger(const DACHANDLE* handle, int32_t code);
    int32_t getDacInteger(const RaxRegister* reg);
    int32_t getDacInteger(const DACHANDLE* handle);
    float setDac(const RaxRegister* reg, float fraction);
    float setDac(const DACHANDLE* handle, float fraction);
    float getDac(const RaxRegister* reg);
    float getDac(const DACHANDLE* handle);
    float dacScaling(const DACHANDLE* handle);
    float dacOutput(const DACHANDLE* handle);
    float dacAchieveValue(const DACHANDLE* handle, float value, int useNominal);

    void balancePath(int force);
    void refreshPath();
    void setStage(VertStage* stage, int setting);
    void sprintStageSetting(const VertStage* stage, int setting, char* buffer, int length);

    // ---- Calibration constants (row = the task's channel) ----
    float getNominal(const CCTAG* tag, int slot);
    float getActual(const CCTAG* tag, int slot);
    void characterizeAs(const CCTAG* tag, float value, int slot);
    void characterizeAs(float* address, float value);
    void rescaleCC(const CCTAG* tag, float factor);

    // ---- Searches ----
    float onscreenDacValue(const RaxRegister* reg, float gainSign, int complain);
    float onscreenDacValue(const DACHANDLE* handle, float gainSign, int complain);
    float dacValueToAchieve(const RaxRegister* reg, float slope, float start, float target);
    float dacValueToAchieve(const DACHANDLE* handle, float slope, float start, float target);
    void measureDacScaling(const DACHANDLE* handle, float inputVolts, float cvrRatio, float voltsPerDiv);

    // ---- Context, steps, errors ----
    void appendLogstring(const char* text);
    void removeLogstring();
    void catContext(CharBuf& buffer) const;
    void incrementStep(uint32_t n);
    void noteCalError(const char* text);
    void dbgMessage(const char* text);
    bool testSPCswitch(uint32_t switchIndex) const;
    void debugSuspend();

    // ---- Accessors ----
    int32_t getInt() const { return scratch_.i; }
    float getFloat() const { return scratch_.f; }
    void setInt(int32_t v) { scratch_.i = v; }
    void setFloat(float v) { scratch_.f = v; }
    RaxDeferredList* deferlist() { return &deferList; }
    uint32_t channelFailures() const { return channelFailures_; }
    uint32_t step() const { return step_; }
    uint32_t index() const { return index_; }
    uint32_t channelBit() const { return channelBit_; }
    int32_t errorFlag() const { return errorFlag_; }
    uint32_t errorStep() const { return errorStep_; }
    int contextDepth() const { return nextContextSlot_; }

    static RaxDeferredList deferList;   // shared by every calibration task
    static SEM_ID breakpointSem;
    static ThreadServer* threadServer;

protected:
    // The register and name a DAC operation works on (a handle stands for its register).
    float setDacNamed(const RaxRegister* reg, const DACHANDLE* handle, const char* name, float fraction);
    float onscreenDacNamed(const RaxRegister* reg, const DACHANDLE* handle, const char* name, float gainSign,
                           int complain);
    float dacValueToAchieveNamed(const RaxRegister* reg, const DACHANDLE* handle, const char* name, float slope,
                                 float start, float target);

    int32_t errorFlag_ = 0;
    uint32_t index_;
    uint32_t channelBit_;
    uint32_t step_ = 0;
    uint32_t channelFailures_ = 0;
    union {
        int32_t i;
        float f;
    } scratch_{0};
    const char* context_[MAX_CALCONTEXT_FRAGMENTS] = {};
    int nextContextSlot_ = 0;
    uint32_t errorStep_ = 0;
};

// A calibration that runs alone in a task of its own and deletes itself at the end.
class VertSingleThread : public VertCalTask {
public:
    VertSingleThread(const char* name, uint32_t index);
    ~VertSingleThread() override;

    float measureDivs() override;
    float applyCVRVoltage(float volts) override;
    void calBreak() override;
    void setPlumbing(uint32_t mode) override;
    void dbgMeasure() override;
};

// Switch tests: true while a calibration step is active and both its phase bit and
// the thread mask meet the switch's masks.
bool SPC_testSwitchForMask(uint32_t switchIndex, uint32_t threadMask);
bool SPC_testSwitchForIndex(uint32_t switchIndex, uint32_t index);

// Phrase codes expanded into plain text (at most size bytes with the NUL).
void calExpandPhrases(const char* text, char* out, int size);

// Attempts of one calibration acquisition before it counts as a calibration error
// (a developer switch; each failed attempt waits out its time limit).
constexpr int32_t VERT_CAL_ACQUIRE_TRIES = 10;
extern int32_t vertCalAcquireTries;
