// The vertical system's receivers in the acquisition block (calibration status,
// probes, signal-path calibration, channels) and their start-up actions. The
// calibration and probe receivers keep what arrives until the calibration task,
// the probe monitor and the status monitor act on it.
#pragma once
#include <cstdint>

void rtlVertHookup();
void rtlSpcHookup();
void calStatusMonitorHookup();
void probeMonitorHookup();
// After the dispatcher is optimised.
void calStatusMonitorStartup();
void rtlVertOverdriveStartup();

// A word of the calibration and probe map as the block last received it.
struct VertReceivedWord {
    uint32_t value;
    uint32_t deliveries;   // passes that brought it
};
VertReceivedWord spcCommandReceived();          // 0x420000
VertReceivedWord calStatusReceived();           // 0x420001
VertReceivedWord coldstartReceived();           // 0x420003
VertReceivedWord probeWelcomeReceived();        // 0x400200
// Shell: prints the four.
void showVertCalWords();
