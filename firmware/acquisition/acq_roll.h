// Roll mode as the roll executor drives it: set-up, the copy task "copyBregsData"
// that fills the software FIFO from the B-register banks, counting the new samples,
// the moves into the channel slots, pause and shut-down, and the demultiplexers
// given back on leaving roll. The records behind it are acq_roll_records.h.
#pragma once
#include <atomic>
#include <cstdint>

class WfmFacade;

// 1 while the copy task is to keep running; 1 while the copy task exists.
extern std::atomic<int32_t> copyBregsDataFlag;
extern std::atomic<int32_t> copyBregsTaskRunning;

// Installs ptAvailIntrHdlr in the point-available hook, then sets the roll records,
// the demultiplexers and the path up from the timebase's set-up.
void loadRollInfoStruct();
// enableFifo on fast acquisitions, else 0; the FIFO path is a result of 1.
int32_t isUsingFifo();
// Starts the copy task, or lets the running one go on; a start always leaves a
// running copy task, also one that falls on the old task's decision to end.
void copyBregsDataStart();
void turnOffCopyBregsDataFlag();
void turnOffCopyBregsTaskRunning();
// Counts the new samples of every channel; 0: nothing to move. The result is the
// fourth channel's count (-1 when that channel is not acquired).
int32_t updateRollInfoForAllChannels();
void moveAcqToSlotRoll(int32_t channel, WfmFacade* waveform);
// After the moves of a cycle: the FIFO bucket is free again, or the point-available
// interrupts are enabled again.
void setCopiedToSlot();
void sendAcqPauseIfSingleSeq();
void rollHandleAcqPauseRequest();
// 1 while the record is not full (nothing done); else the hardware stops, acqHwShutDown
// is posted and 0 returned.
int32_t rollAcqShutDownIfWfmFilled();
void rollAcqShutDownNow();
void rollShutDownAcqHw();
// GTL ACQINIT := HI and the copy task told to end.
void stopAcqNow();
// Leaving roll: the demultiplexers' run-ignore and go strobe back to normal
// acquisitions, then their B-register roll disabled.
void recallHWSettingsThenExitRoll();
// For demultiplexers 1-4 in turn: PTAVAIL_INT := 1, ACQDONE_INT := 1 (clearing any
// pending request), then both enables 0.
void disableAcqIntrsFromAllDemuxs();
