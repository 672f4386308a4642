/*
 * Defines the shared per-channel arrays in their starting state: every channel off, with no header
 * template yet.
 */
#include "acquisition/acq_engine.h"

uint32_t activeChannelList[ACQ_CHANNELS] = {ACQ_CHANNEL_OFF, ACQ_CHANNEL_OFF, ACQ_CHANNEL_OFF, ACQ_CHANNEL_OFF};
int32_t chanAttributeList[ACQ_CHANNELS] = {};
int32_t acqChanToSlotIdConverter[ACQ_CHANNELS] = {};
AcqLocalWfmHeader acqLocalWfmHeader[ACQ_CHANNELS] = {};
WfmFacade* currentChanWfmHdrPtr[ACQ_CHANNELS] = {};
bool rollAcqHwOff = false;

