// The vertical system's receivers in the acquisition block (probes, signal-path
// calibration, channels) and their start-up actions. The
// channel, position, units and gain-policy consumers turn delivered settings into
// table-entry applications, volts per division, offsets, positions and path
// refreshes; the commit consumer, registered once for every vertical item, writes
// the deferred registers and the transforms once per delivery. The calibration and
// probe receivers keep what arrives until the calibration task and the probe
// monitor act on it; the status monitor (cal_watch.h) has its own.
#pragma once
#include <cstdint>

#include "mapper/acq_received.h"
#include "platform/spawnable.h"
#include "vertical/cal_watch.h"   // the status monitor's hookup, start-up and items
#include "vertical/hot_nerve.h"
#include "vertical/vert_channel_records.h"

// Bit 0: trace table-driven settings, commits and gain-policy changes.
extern int32_t VertSliverDebug;

// Registers the vertical items and their consumers (the records start at external
// attenuation 1.0, offset 0.0, 0.1 V/div) and the calibration log's decoder.
void rtlVertHookup();
void consumeVertSynchDataOfChannel(int32_t channel);
void consumePositionData();
void consumeVertUnitsData();
void rtlVertCommit();
// Applies the channel and position records that arrived while the compensation's
// steps owned the channels (they are held meanwhile), then commits.
void vertApplyHeldChannelData();
// A noisy-gain policy command; rebuilds every channel's tables in a task of its own.
void changeNoisiness();
uint32_t vertNoiseChangersStarted();

float getChannelAcqScale(int32_t channel);
float getChannelExternAtten(int32_t channel);

// What the channel's transforms are computed from.
struct VertTransformInputs {
    float acqVoltsPerDiv;
    float displayVoltsPerDiv;
    float offset;
    float acqPosition;       // divisions
    float displayPosition;
    char units[13];
};
VertTransformInputs vertTransformInputs(int32_t channel);

// Rebuilds all tables, then tells the database the command is done.
class NoiseChanger : public Spawnable {
public:
    NoiseChanger();
    void run() override;
};
void rtlSpcHookup();
void probeMonitorHookup();

// A word of the calibration and probe map as the block last received it.
using VertReceivedWord = AcqReceived<uint32_t>;
VertReceivedWord spcCommandReceived();          // 0x420000
// The calibration command's consumer keeps the delivered word through this.
VertReceivedWord keepSpcCommandWord();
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
