// What the acquisition executors use around the acquisition engine
// (acq_engine_core.h; the frame checks are in frame_checks.h, the movers in
// move_acq.h): the
// run state, the mapped acquire type, the channel header templates and the data the
// acquisition executors share (one instance each, indexed by channel 0 to 3).
//
// The executors' task is the only writer of the shared arrays (the consumer
// functions of the acquisition block run in it too), so no lock guards them.
#pragma once
#include <cstdint>

#include "acquisition/acq_engine_core.h"

class WfmFacade;

constexpr int ACQ_CHANNELS = 4;

// Keys of the acquire types (enumerators of acqMgr_acqType).
constexpr uint32_t ACQ_TYPE_RT = 0x006C0004;          // ACQrt
constexpr uint32_t ACQ_TYPE_ET = 0x006B0004;          // ACQet
constexpr uint32_t ACQ_TYPE_ROLL = 0x006B8004;        // ACQroll
constexpr uint32_t ACQ_TYPE_ZVH = 0x004E4004;         // ACQzvh
constexpr uint32_t ACQ_TYPE_TREVANISH = 0x006B4004;   // ACQtrevanish

// Channel states.
constexpr uint32_t ACQ_CHANNEL_ON = 0x00268004;    // ON
constexpr uint32_t ACQ_CHANNEL_OFF = 0x00264004;   // OFF

// Header-change flags of a channel's template.
constexpr int32_t ACQ_HEADER_UNCHANGED = 0;
constexpr int32_t ACQ_HEADER_CHANGED = 1;
constexpr int32_t ACQ_HEADER_VIEW_WRITTEN = 2;   // user view written, scaling not yet

// Samples of a channel record of the least engine (one period of the test signal).
constexpr int32_t ACQ_RECORD_POINTS = 500;

struct AcqLocalWfmHeader {
    int32_t headerChangeFlag;
    WfmFacade* header;   // the channel's template: every channel slot is made from it
};

extern uint32_t activeChannelList[ACQ_CHANNELS];
extern int32_t chanAttributeList[ACQ_CHANNELS];
extern int32_t acqChanToSlotIdConverter[ACQ_CHANNELS];
extern AcqLocalWfmHeader acqLocalWfmHeader[ACQ_CHANNELS];
extern WfmFacade* currentChanWfmHdrPtr[ACQ_CHANNELS];
extern bool rollAcqHwOff;

// The blocking state of the acquisition set-up: 2 while a blocking acquisition goes on.
extern int32_t acqBlockingState;

// ---- Acquire type and run state ----
// The acquire type the horizontal system now uses, as mapped (ACQrt until another
// is chosen).
uint32_t getMappedAcquireType();
// True when the mapped run/stop setting is ACQrun.
bool getMappedAcquireRunState();
// The time base's run/stop state as the consumer functions applied it: 1 run, 0 stop.
int32_t getTimebaseRunStopState();
// The running flag: set by upMapAcqRunning(ForInit), cleared by issueAcqOPC.
int32_t getAcqRunState();
void setAcqExecutorKillPending(bool pending);
bool isAcqExecutorKillPending();

// ---- Around the engine ----
bool continueAcquisition();
bool continueBlockingAcquisition();
void delayAcqProcess();
void acqSdtWaitForStability();
void dmuxTimeSync();
[[noreturn]] void acqExecutorAssert();
void acqFastTimerHandler();
void acqSlowTimerHandler();

// ---- Creation time (a sequence tag of slot 0) ----
void initTimeOfCreation();
uint64_t nextTimeOfCreation();
uint64_t currTimeOfCreation();

// ---- Header templates ----
// Once (engine/acq_local_headers.cpp): slot ids 1 to 4 and a default template per
// channel; a second call asserts.
void acqCreateDefaultWfmHeaderTemplates();
bool acqWfmHeaderTemplatesExist();
int32_t getHeaderChangeFlag(int32_t channel);
void setHeaderChangeFlag(int32_t channel, int32_t value);
int32_t getAnyHeaderChange();
void moveUserViewToSlot(int32_t channel, WfmFacade* waveform);
void moveScalingInfoToSlot(int32_t channel, WfmFacade* waveform);

// ---- Status up-maps, each one transaction on the immediate up-data queue ----
void upMapAcqRunning();
void upMapAcqRunningForInit();
void upMapWhyStop(int32_t buttonStop);
void upMapAcqPreview(bool on);
void issueAcqOPC();
// The acquisition count set to 0 and sent up, completing a pending count request.
void resetToZeroAndUpmapAcqCount();
void acqUpmapWfmMgr_newTransactionCountToRTL();
