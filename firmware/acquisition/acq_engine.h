// What the acquisition executors use around the acquisition engine
// (acq_engine_core.h; the frame checks are in frame_checks.h, the movers in
// move_acq.h): the channel header templates and the data the acquisition executors
// share (one instance each, indexed by channel 0 to 3). The run state, the status
// up-maps and the header copies are in acq_sdt_lib.h.
//
// The executors' task is the only writer of the shared arrays (the consumer
// functions of the acquisition block run in it too), so no lock guards them.
#pragma once
#include <cstdint>

#include "acquisition/acq_engine_core.h"
#include "acquisition/acq_sdt_lib.h"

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

// ---- Header templates ----
// Once (engine/acq_local_headers.cpp): slot ids 1 to 4 and a default template per
// channel; a second call asserts.
void acqCreateDefaultWfmHeaderTemplates();
bool acqWfmHeaderTemplatesExist();
