// The vertical system's receivers in the acquisition block (calibration status,
// probes, signal-path calibration, channels) and their start-up actions. The
// calibration and probe receivers keep what arrives until the calibration task,
// the probe monitor and the status monitor act on it.
#pragma once
#include <cstdint>

#include "mapper/acq_received.h"
#include "vertical/vert_channel_records.h"

void rtlVertHookup();
void rtlSpcHookup();
void calStatusMonitorHookup();
void probeMonitorHookup();
// After the dispatcher is optimised.
void calStatusMonitorStartup();
void rtlVertOverdriveStartup();

// A word of the calibration and probe map as the block last received it.
using VertReceivedWord = AcqReceived<uint32_t>;
VertReceivedWord spcCommandReceived();          // 0x420000
VertReceivedWord calStatusReceived();           // 0x420001
VertReceivedWord coldstartReceived();           // 0x420003
VertReceivedWord probeWelcomeReceived();        // 0x400200
// Shell: prints the four.
void showVertCalWords();

// A vertical item as the block last received it; change words as received, and
// every change bit received since the hookup.
template <typename Record>
struct VertReceived {
    Record record;
    uint32_t deliveries;
    uint32_t seenChanges;
};
VertReceived<VertChannelRecord> vertChannelReceived(int32_t channel);   // 0x400000 + channel
VertReceived<VertPositionsRecord> vertPositionsReceived();              // 0x400100
VertReceived<VertUnitsRecord> vertUnitsReceived();                      // 0x400280
VertReceived<VertProbeSettingsRecord> vertProbeSettingsReceived();      // 0x400180
VertReceived<uint32_t> vertNoisePolicyReceived();                       // 0x420002
// Shell: the four channel records.
void showVertChannels();
