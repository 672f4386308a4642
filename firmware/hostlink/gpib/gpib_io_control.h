// The virtual GPIB channel's task: it opens the channel's link devices, builds
// the driver over them, waits until the driver shuts down (the PC closed its end)
// and builds the channel again for the next PC. The command processor that will
// consume the channel's input is not here yet; a status handler stands for its
// status model.
#pragma once
#include "hostlink/drivers/gpib_io_driver.h"

// Spawns "gpibIoTask" (copies of the device names; control defaults to I/O).
TASK_ID gpibIoInit(const char* ioDevice, const char* controlDevice);
int gpibIoTask(const char* ioDevice, const char* controlDevice);
// Kernel shell: the channel's received strings, newest first (n <= 0: all).
void gpibPrintVirtualHistory(int n);

extern GpibIoDriver* ioDriver;
extern DriverEvent* gpibIoShutDownEvent;
