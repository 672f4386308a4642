// The mask test engine: while a test runs, every record of the mask source the
// display applies to the mask is one acquisition of the test. The engine counts
// waveforms (or a pixel map's samples), decides when the test fails and when it
// is complete, optionally repeats it, and reports counters and status up. The
// start runs in a task of its own (MaskTestStarter); everything else in the
// display executor's task.
#pragma once
#include <atomic>
#include <cstdint>

#include "masks/mask_notifications.h"
#include "platform/tasks/spawnable.h"

class WfmFacade;
struct MaskTestModeRecord;

constexpr int32_t kMaskTestDirBytes = 128;

// The mask test settings as the display executor keeps them (ExecMaskTestMode).
struct MaskTestMode {
    uint32_t testState;
    uint32_t wfmsPerTest;
    uint32_t failureThreshold;
    float pretestDelay;
    uint32_t bellOnFailure;
    uint32_t auxOnFailure;
    uint32_t srqOnFailure;
    uint32_t logDateTimeOnFailure;
    uint32_t saveWfmOnFailure;
    uint32_t stopOnFailure;
    uint32_t stopOnViolation;
    uint32_t hardcopyOnFailure;
    uint32_t repeatOnCompletion;
    uint32_t bellOnCompletion;
    uint32_t srqOnCompletion;
    uint32_t auxOnCompletion;
    uint32_t auxPolarity;
    uint32_t polarityOption;
    uint32_t invertAllowed;
    uint32_t acqRunStop;
    uint32_t hitCountingState;
    uint64_t countResetStamp;
    char saveDirectory[kMaskTestDirBytes];
    uint32_t samplesPerTest;
    uint32_t currentSampleTarget;       // the engine's own
    uint32_t sampleFailureThreshold;
    uint32_t currentSampleThreshold;    // the engine's own
};

struct MaskTestData {
    uint64_t cleanAcquisitions;
    uint64_t failures;     // vector: failing acquisitions; pixel map: the counter's total hits
    uint64_t tested;       // vector: waveforms; pixel map: samples
    uint64_t testsCompleted;
    uint32_t testsFailed;
    uint8_t violation;     // this acquisition added hits (set by the display side)
    uint8_t testFailed;
    // Shared with the starter task: set last by the start, read first by each
    // acquisition.
    std::atomic<uint8_t> running;
    uint8_t resumeAfterHardCopy;
};

extern MaskTestMode ExecMaskTestMode;
extern MaskTestData theMaskTestData;
extern uint32_t tDelay;
extern uint32_t savedHitsInPixmap;

// The kernel services the engine uses, replaceable by a test's clock.
struct MaskTestKernel {
    uint32_t (*ticks)();
    int32_t (*clockRate)();
    void (*sleep)(int32_t ticks);
    uint32_t (*committedStatus)();   // maskCount_testStatus in the check-point view
};
extern MaskTestKernel maskTestKernel;
void maskTestKernelDefaults();

class MaskTestStarter : public Spawnable {
public:
    MaskTestStarter();
    ~MaskTestStarter() override;
    void run() override;
};
// Starters made since power-up (shell; a count reset makes none).
extern volatile int32_t maskTestStartersMade;

void maskTest_startTest();
void maskTest_delayTestSetup(float seconds);
void maskTest_setupTheTest();
void maskTest_processMaskTest(WfmFacade* wfm);
bool maskTest_incrementNumTestsFailed(WfmFacade* wfm);
void maskTest_actOnTestCompletion(WfmFacade* wfm);
void maskTest_resetForTestRepetition(short mode, WfmFacade* wfm);
uint64_t countHitsInPixmap(WfmFacade* wfm);
void maskTest_upMapTestStatus();
void maskTest_upMapTestDataReset();
void maskTest_upMapInvertMask(int32_t polarity);
void maskTest_printWfmAcqCnt(WfmFacade* wfm);
void maskTest_printWfmTransId(WfmFacade* wfm);
bool maskTest_running();


// The time tag of the last mask or waveform move (autofit, polarity); 0 before the
// first. Written by the display task and by a deferred reference move's task.
extern std::atomic<uint64_t> maskLastMoveTime;

// The display executor's sync of a new mask test record (dsySyncMaskTestMode's body).
void maskTestSyncRecord(const MaskTestModeRecord& in);
