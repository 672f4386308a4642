// What the acquisition executors' procedures call for the work they do not do
// themselves: status reports to the parameter database (each one transaction on
// the immediate up-data queue), creation times, the copies of a channel's local
// header into the waveform that receives its acquisition, and small services.
//
// Everything runs in the executor's task (the net manager's task for the mapped
// acquire type, the kill-pending flag and the first creation time); the flags
// are single loads and stores, so the module takes no lock of its own.
#pragma once
#include <cstdint>

class WfmFacade;

// ---- Run state ----
// The acquire type as mapped (ACQrt until another is chosen).
uint32_t getMappedAcquireType();
// True when the mapped run/stop setting is ACQrun.
bool getMappedAcquireRunState();
// The timebase's run/stop state: 1 run, 0 stop.
int32_t getTimebaseRunStopState();
// The running flag: set by upMapAcqRunning(ForInit), cleared by issueAcqOPC.
int32_t getAcqRunState();
void setAcqExecutorKillPending(bool pending);
bool isAcqExecutorKillPending();
// The last status written to acqMgr_acqStatus by a running or stopped report.
uint32_t acqLastAcqStatus();

// ---- Services ----
// 0 once a single sequence is complete, else 1.
bool continueAcquisition();
// 1 while a waveform-database reset waits for the transaction manager's batches.
bool continueBlockingAcquisition();
// A one-tick yield on the first call and every 32nd after it.
void delayAcqProcess();
// Returns once the last announced hardware change has settled.
void acqSdtWaitForStability(int32_t arg = 0);
// Returns once the boot's power-up sequence no longer needs the acquisition
// hardware to itself (at once when the boot runs none).
void acqWaitForPowerupDiags();
// The executors' fatal path: logs and stops the calling task. The values are not printed.
[[noreturn]] void acqExecutorAssert(int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0);
void acqFastTimerHandler();
// The slow list's pass: the trigger status sent up, the time-stamp and interpolator
// upkeep. Only while an acquisition is armed is the status read from the trigger
// logic's latches, which the read clears; stopped (previewing included) it is the
// stopped status and the trigger logic is left to whoever drives it.
void acqSlowTimerHandler(bool armed);
// Before a run arms the hardware: the latches cleared, so that its first status is
// its own and not what was latched while stopped.
void acqTriggerStatusRunStart();

// ---- Creation time (a sequence tag of class 0) ----
uint64_t initTimeOfCreation();
uint64_t nextTimeOfCreation();
uint64_t currTimeOfCreation();

// ---- Header copies, guarded by the channel's header-change flag (1 -> 2 -> 0) ----
int32_t getHeaderChangeFlag(int32_t channel);
void setHeaderChangeFlag(int32_t channel, int32_t value);
int32_t getAnyHeaderChange();
void moveUserViewToSlot(int32_t channel, WfmFacade* waveform);
void moveScalingInfoToSlot(int32_t channel, WfmFacade* waveform);
void moveZvhUserViewToSlot(int32_t channel, WfmFacade* waveform);
void moveZvhScalingInfoToSlot(int32_t channel, WfmFacade* waveform);
// The pieces, each (local header, slot waveform) unless noted.
void moveHorizUserViewToSlot(const WfmFacade* local, WfmFacade* slot);
void moveVertUserViewToSlot(const WfmFacade* local, WfmFacade* slot);
void moveZvhVertUserViewToSlot(const WfmFacade* local, WfmFacade* slot);
void clearAccumAcqCount(WfmFacade* slot);
void moveHorizScalingInfoToSlot(const WfmFacade* local, WfmFacade* slot);
// bitResolution: the timebase's bits per sample (8 to 16).
void moveVertScalingInfoToSlot(const WfmFacade* local, WfmFacade* slot, int32_t bitResolution);
void moveZvhHorizScalingInfoToSlot(const WfmFacade* local, WfmFacade* slot);
void moveZvhVertScalingInfoToSlot(const WfmFacade* local, const WfmFacade* zvh, WfmFacade* slot);
void moveZvhXYHorizScalingInfoToSlot(const WfmFacade* local, WfmFacade* slot);

// ---- Status up-maps ----
void upMapAcqRunning();
void upMapAcqRunningForInit();
void upMapWhyStop(int32_t byUser);
void upMapAcqPreview(bool preview);
void upMapAcqCount();
void issueAcqOPC();
// The acquisition count set to 0 and sent up, completing a pending count request.
void resetToZeroAndUpmapAcqCount();
void acqUpmapWfmMgr_newTransactionCountToRTL();
