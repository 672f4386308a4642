// The miscellaneous command group's state that the GPIB system reads.
#pragma once

constexpr int kDdtCmdSize = 256;
// The defined-device-trigger text (*DDT writes it, *RST clears it); zero-terminated
// unless it fills all 256 bytes.
extern char GpibMisc_ddtCmd[kDdtCmdSize];
