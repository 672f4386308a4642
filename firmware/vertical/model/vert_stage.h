// The stages of a channel's front end: one static stage list shared by the four
// channels, each stage holding per-channel rows. Every stage descriptor starts
// with the common node; the fields after it depend on the stage's type.
#pragma once
#include <cstdint>

#include "platform/hw/rax_types.h"

struct CCTAG;
struct DACHANDLE;

constexpr int CHANNELMAX = 4;

// The deferred-write list value 1: record the setting, write no hardware.
inline RaxDeferredList* noHardwareList() { return reinterpret_cast<RaxDeferredList*>(uintptr_t{1}); }
inline bool writesHardware(RaxDeferredList* list) { return list != noHardwareList(); }

struct VertStageBooleans {
    uint8_t hasGain : 1;
    uint8_t hasImbalance : 1;
    uint8_t isSelectable : 1;      // discrete settings
    uint8_t hasChannelRecord : 1;  // gain, imbalance, nominal from a per-channel record
    uint8_t imbalanceAtInput : 1;
    uint8_t isSensitivity : 1;     // volts per division: multiplies where a gain divides
    uint8_t isTrimmer : 1;         // the continuous gain trimmer
    uint8_t isGenerator : 1;       // offset or position value with a scaling
};

constexpr uint8_t STAGE_EXTERNAL = 0x80;   // external flags: not in the internal nominal gain

// Kind ids.
enum VertStageKind : uint8_t {
    STAGE_ATTEN_IMBALANCE = 0,
    STAGE_PROBE = 1,
    STAGE_TERMINATION = 2,
    STAGE_COUPLER = 3,
    STAGE_ATTENUATION = 4,
    STAGE_OFFSETTER = 5,
    STAGE_POSITIONER = 6,
    STAGE_BALANCER = 8,
    STAGE_STEPGAIN = 9,
    STAGE_VARIGAIN = 10,
    STAGE_BANDWIDTH = 11,
    STAGE_INVERT = 12,
};

struct VertStageNode {
    const char* name;
    VertStageBooleans booleans;
    uint8_t externalFlags;
    uint8_t kind;
    uint8_t position;           // index in the stage list
    uint32_t refreshMask;       // refresh subsets a change makes dirty
    const int32_t* indexMap;    // channel to row, 8 rows
};

struct VertCommonNode {
    VertStageNode node;
};

// Every stage descriptor is one of the types below, reached through its common node.
struct VertStage {
    VertCommonNode cNode;
};

extern const int32_t defaultIndexMap[8];

using VertPostSetHook = void (*)(int row, int setting, RaxDeferredList* deferList);

struct vertSelectableStage : VertStage {
    const CCTAG* gain;
    const CCTAG* imbalance;
    uint16_t* settings;          // one current setting per row
    const uint16_t* codes;       // register code per setting; null: code = setting
    uint16_t settingsQty;
    uint16_t defaultSetting;
    const RaxRegister* reg;      // written for the row's member; null: no register
    VertPostSetHook postSet;
};

// Gain, imbalance and nominal gain are the first three floats of every record.
struct VertChannelRecordStage : VertStage {
    float* (*record)(int row);   // the row's current record
    uint32_t recordSize;         // bytes
    const void* initialContents; // or null
};

struct VertVarigainRecord {
    float gain;
    float imbalance;
    float nominal;
};

struct VertVarigainStage : VertChannelRecordStage {
    const DACHANDLE* dac;
    float fullOnGain;
    const CCTAG* gainTable;
    const CCTAG* imbalTable;
    const CCTAG* slope;
    const CCTAG* intercept;
};

// Target kinds of generators and combiners.
enum VertGenTargetKind : uint32_t {
    GEN_TARGET_DAC = 0,        // a DACHANDLE
    GEN_TARGET_FUNCTION = 1,   // VertGenTargetFn
    GEN_TARGET_COMBINER = 2,   // a generator combiner
};
using VertGenTargetFn = float (*)(int channel, RaxDeferredList* deferList, float value);

struct VertGenEntry {
    float value;
    float scaling;
};

struct VertGeneratorStage : VertStage {
    const void* target;
    uint32_t targetKind;
    VertGenEntry* entries;       // one pair per row
    uint8_t invertScaling;
};

struct VertBalancerStage : VertStage {
    const DACHANDLE* dac;
    int16_t firstUpstream;       // position the forward carry starts at
    int16_t lastDownstream;      // position the backward carry starts at
};

// The stage list, positions 0 to 11, then a null.
extern VertStage* const CalvixPathList[13];

extern vertSelectableStage Termination;
extern vertSelectableStage Coupler;
extern vertSelectableStage Attenuation;
extern vertSelectableStage AttenuatorImbalance;
extern vertSelectableStage StepGain;
extern vertSelectableStage Bandwidth;
extern vertSelectableStage Invert;
extern VertChannelRecordStage Probe;
extern VertVarigainStage Varigain;
extern VertGeneratorStage Offsetter;
extern VertGeneratorStage Positioner;
extern VertBalancerStage Balancer;

// The generator entries of the input bias: the offsetter's four rows, then the
// positioner's four (the combiner reads them with a stride of 4).
extern VertGenEntry InvertBiasEntries[2 * CHANNELMAX];

extern VertVarigainRecord varigainRecords[CHANNELMAX];
extern const VertVarigainRecord InitVarigainValues;

// Settings of the selectable stages.
enum { TERM_1MOHM = 0, TERM_50OHM = 1 };
enum { COUPLING_GND = 0, COUPLING_AC = 1, COUPLING_DC = 2, COUPLING_CAL = 3 };
enum { ATTEN_100X = 0, ATTEN_10X = 1, ATTEN_1X = 2 };
enum { BW_20MHZ = 0, BW_250MHZ = 1, BW_FULL = 2 };
