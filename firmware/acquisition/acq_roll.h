// Roll mode of the acquisition engine in its least form: the board's roll hardware is
// a simulated point source. While roll mode runs, the copy task "copyBregsData"
// takes a portion of new points from the demultiplexers into the FIFO every few
// ticks and posts PtAvail through the signal bridge whenever the last portion has
// been copied into the slots. The roll executor takes the points into the
// per-channel roll records (updateRollInfoForAllChannels), moves them into its
// slots (moveAcqToSlotRoll) and re-arms the FIFO (setCopiedToSlot). The record
// fills from its start; once full, a single sequence ends.
#pragma once
#include <cstdint>

class WfmFacade;

// The simulated source: points per portion and ticks between portions; with
// rollSimAutoPortions 0 the copy task delivers nothing and tests deliver through
// rollSimDeliver.
extern int32_t rollSimPortionPoints;
extern int32_t rollSimPortionTicks;
extern int32_t rollSimAutoPortions;

void loadRollInfoStruct();
bool isUsingFifo();
void copyBregsDataStart();
void turnOffCopyBregsDataFlag();
void turnOffCopyBregsTaskRunning();
void updateRollInfoForAllChannels();
void moveAcqToSlotRoll(int32_t channel, WfmFacade* waveform);
void setCopiedToSlot();
void stopAcqNow();
// Leaving roll: the demultiplexers' run-ignore and go strobes back to normal
// acquisitions and their roll registers disabled.
void recallHWSettingsThenExitRoll();
void rollShutDownAcqHw();
void rollAcqShutDownNow();
int32_t rollAcqShutDownIfWfmFilled();
void rollHandleAcqPauseRequest();
void sendAcqPauseIfSingleSeq();
// For demultiplexers 1-4 in turn: PTAVAIL_INT := 1, ACQDONE_INT := 1 (clearing any
// pending request), then both enables 0.
void disableAcqIntrsFromAllDemuxs();

// Points of the roll record not yet filled, and the points the last update took
// (per channel they are the same: the demultiplexers deliver in step).
int32_t rollUnfilledPoints();
int32_t rollNewPoints();
// True while the roll hardware acquires (loaded and not stopped).
bool rollHwRunning();
// True while the copy task runs (its running mark).
bool rollCopyTaskRunning();
// The demultiplexers deliver `points` new points (kept in the FIFO until taken),
// then PtAvail is posted as the point-available interrupt would.
void rollSimDeliver(int32_t points);
// Points delivered and not yet taken into the roll records.
int32_t rollFifoPoints();
