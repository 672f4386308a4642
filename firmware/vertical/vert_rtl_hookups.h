// The vertical system's receivers in the acquisition block (calibration status,
// probes, signal-path calibration, channels) and their start-up actions. Empty
// until the vertical map layers deliver items.
#pragma once

void rtlVertHookup();
void rtlSpcHookup();
void calStatusMonitorHookup();
void probeMonitorHookup();
// After the dispatcher is optimised.
void calStatusMonitorStartup();
void rtlVertOverdriveStartup();
