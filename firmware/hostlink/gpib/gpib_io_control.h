// The command-input tasks beside the GPIB port: the virtual GPIB channel over
// its link devices ("gpibIoTask", rebuilt for every PC), and the terminal and
// pipe channels over plain text devices ("gpibPipeTask"). Each runs a command
// processor of its own over the shared keyword tree and sends its sets through
// an input queue of its own (client 0x14000). Channels that restart take back
// the queue and the error receiver of their slot, so restarts never exhaust the
// transaction manager's queues or the error reporter's receivers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "hostlink/drivers/gpib_io_driver.h"

struct GpibTVarsType;
class CPSrun;
class GenericDriverSrun;

// Spawns "gpibIoTask" (copies of the device names; control defaults to I/O).
TASK_ID gpibIoInit(const char* ioDevice, const char* controlDevice);
// Never returns while the devices open; -1 (with a message) when they do not.
int gpibIoTask(const char* ioDevice, const char* controlDevice);
// The terminal: gpibPipeInit(device, device).
TASK_ID gpibTtyInit(const char* device);
// Spawns "gpibPipeTask"; -1 when no channel slot is free.
TASK_ID gpibPipeInit(const char* inputDevice, const char* outputDevice);
// Returns 0 when its input ends, -1 when a device cannot be opened.
int gpibTtyTask(const char* inputDevice, const char* outputDevice);

// The channel slots: slot 0 is the virtual GPIB channel's, the others the
// terminal's and pipes'.
constexpr int kGpibChannelSlots = 4;
// Makes the calling task's request state private, from its slot's (reused)
// queue. Returns the state.
GpibTVarsType* gpibConnectTmgr(int slot);
void gpibDisconnectTmgr();
void gpibEndOfTransactionInternal(void* context);
// Registers the slot's error receiver once; the receiver reports to whatever
// processor the slot holds at the time.
void gpibConnectErrSys(int slot);
void gpibIoErrorToReport(void* context, uint32_t errorId, int32_t remoteErrorCode, int32_t severity,
                         int32_t category);
// The processor and driver of a slot's channel (null: no channel, errors dropped).
void gpibSetChannel(int slot, CPSrun* processor, GenericDriverSrun* driver);
// Queues created for the channel slots (for the shell and tests).
int gpibChannelQueuesMade();
// Passes of the virtual channel's command loop so far.
extern int32_t gpibIoPasses;

// Command files: a file of remote commands run once, with only the mask recall
// commands known, by "gpibFilePseudoParserTask". The path is copied into one
// shared buffer, so a path has at most kGpibFilePathMax characters and one file
// runs at a time; a longer path (cut short it would name another file) or a
// second start while a file runs is refused with -1. 0 when the task started.
// When the file has run, errorParameter (0: none) gets 0 or the failure's event
// code (kGpibFileNotFound when the file cannot be opened) with the failure text
// in mask_recallErrorString, then statusParameter (0: none) gets statusValue.
constexpr size_t kGpibFilePathMax = 126;
constexpr int32_t kGpibFileNotFound = 256;
int32_t gpibFilePseudoParser(const char* path, uint32_t statusParameter, uint32_t statusValue,
                             uint32_t errorParameter);
// The task's body (path in the shared buffer); returns 0.
int gpibFilePseudoParserTask(const char* path, uint32_t statusParameter, uint32_t statusValue,
                             uint32_t errorParameter);
// Debugging switch (kernel shell): non-zero makes a failing command file an assertion.
extern int32_t GpibMaskRecallAssert;

// Kernel shell: the channel's received strings, newest first (n <= 0: all).
void gpibPrintVirtualHistory(int n);

extern GpibIoDriver* ioDriver;
extern DriverEvent* gpibIoShutDownEvent;
