// Display planes and live frames: live traces are drawn into the update plane while
// the active plane is shown; before a frame the update plane is prepared by the
// persistence mode (cleared, decayed or kept, with the reference and template planes
// copied under the traces), and at the frame's end the planes swap at the next
// vertical interval. The display executor's task only, except dsyWPApplyNextRegs.
#pragma once
#include <cstdint>

// Frame state (32-bit unless stated; shell variables).
extern int32_t dsyWithinLiveFrame;
extern int32_t dsyRefRedrawInProcess;
extern int32_t DsyWfmFlipFlag;            // a drawn set waits to be shown (1)
extern int32_t DsyEnableTraceDrawOptimize;   // (1)
extern int32_t DsyMGratOptimized;         // only the zoom part of the plane was cleared
extern int32_t dsyForceWfmFlush;
extern int32_t dsyFrameInZVH;
extern int32_t dsyNeedTemplHitReset;
extern int16_t dsyVAInLive, dsyVAInStatic, dsyVAInTemplate;
extern float fAccumTime;                   // seconds of variable persistence carried
extern int32_t iDsySkipDecayThisCycle;
// Skid after an acquisition reset: 0 none, 4 just reset, 3 running.
extern volatile int32_t dsyAcqResetOccurred;
extern volatile int32_t dsySkidIsOver;     // 1 over, 2 just ended, 0 running (1)
extern volatile int32_t ldsyResetPendingCount;
extern int32_t iSkidCounter;
constexpr int32_t DSY_SKID_LIMIT = 30;
// The decay amount the last preparation programmed (-1: none yet).
extern int32_t dsyLastDecayAmount;
// Preparations that touched the update plane.
extern int32_t dsyPrepCount;

// The copy selection (DSCpySel) by the templates shown and the reference plane.
uint16_t dsySelectCopyPlanes();
// Prepares the update plane for a live frame; redrawFlags[0] is redraw-all.
void dsyPrepWfmPlane(const int16_t* redrawFlags);
void dsyLiveFrameBeginHook();
void dsyLiveFrameEndHook();
void dsyApplyNextPlane();
int32_t dsyAnyNonZVHRefsON();
// Clears the reference plane before a set of static waveforms.
void dsyPrepRefPlane();

// Window-plane registers.
void dsyWPApplyNextPlane();
void dsyWPSetSelectedPlane(uint32_t plane);   // 0 WFM0, 1 WFM1, 2 ACTIVE, 3 UPDATE
void dsyWPSetUpdatePlane();
void dsyWPSetChanPriority(uint16_t pixelId);
void dsyWPSetPosition(uint16_t row, uint16_t column);
void dsyFlipVisible();
void dsyTemplHitEnable();
// Whether a hard copy is in progress (the global modes' hard-copy state not DONE).
bool dsyHardcopyInProgress();
