// The stage list of the four channels' front ends as constant data; only the
// per-row settings, records and generator entries change.
#include "vertical/vert_stage.h"

#include <cstring>

#include "platform/hw/device_table_attenuator.h"
#include "platform/hw/device_table_preamp.h"
#include "vertical/cal_const_desc.h"
#include "vertical/cal_dac.h"
#include "vertical/generator.h"
#include "vertical/probe_desc.h"

// Identity map: channel 2 uses row 2. A negative entry would trip the row assertions for that
// channel.
const int32_t defaultIndexMap[8] = {0, 1, 2, 3, 4, 5, 6, 7};

namespace {

// Arguments follow the field order of VertStageBooleans; the stage tables below pass them as bare
// 0 and 1, so the order must match.
constexpr VertStageBooleans flags(bool hasGain, bool hasImbalance, bool isSelectable, bool hasChannelRecord,
                                  bool imbalanceAtInput, bool isSensitivity, bool isTrimmer, bool isGenerator)
{
    return VertStageBooleans{hasGain, hasImbalance, isSelectable, hasChannelRecord,
                             imbalanceAtInput, isSensitivity, isTrimmer, isGenerator};
}

// Current settings start at the board's power-on register values, so the model
// and the hardware agree before the first refresh.
uint16_t terminationSettings[CHANNELMAX] = {TERM_1MOHM, TERM_1MOHM, TERM_1MOHM, TERM_1MOHM};
uint16_t couplerSettings[CHANNELMAX] = {COUPLING_DC, COUPLING_DC, COUPLING_DC, COUPLING_DC};
uint16_t attenSettings[CHANNELMAX] = {ATTEN_10X, ATTEN_10X, ATTEN_10X, ATTEN_10X};
// Starts equal to attenSettings, since this stage shadows the attenuator.
uint16_t attenImbalSettings[CHANNELMAX] = {ATTEN_10X, ATTEN_10X, ATTEN_10X, ATTEN_10X};
// Setting 5 corresponds to register code 6 through stepGainCodes.
uint16_t stepSettings[CHANNELMAX] = {5, 5, 5, 5};
uint16_t bandwidthSettings[CHANNELMAX] = {BW_FULL, BW_FULL, BW_FULL, BW_FULL};
uint16_t invertSettings[CHANNELMAX] = {0, 0, 0, 0};

// The preamplifier's gain field has no code 5: 50 mV is code 6.
const uint16_t stepGainCodes[6] = {0, 1, 2, 3, 4, 6};

// Points at the gain, and callers index on from there, so imbalance and nominal gain must directly
// follow it in the record.
float* probeRecord(int row) { return &selectedProbeBehavior[row]->gain; }
float* varigainRecord(int row) { return &varigainRecords[row].gain; }

}  // namespace

// initPathForSPC copies this over a channel's record: gain 1, no imbalance, nominal 1.
const VertVarigainRecord InitVarigainValues = {1.0f, 0.0f, 1.0f};
VertVarigainRecord varigainRecords[CHANNELMAX] = {
    {1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}};
// Zero until set. Channel 2's offset is entry 2 and its position entry 6.
VertGenEntry InvertBiasEntries[2 * CHANNELMAX];

// Mask 0x22 marks gain and offset application. The null initial contents mean there is no default
// record to restore.
VertChannelRecordStage Probe = {
    {{{"Probe", flags(1, 1, 0, 1, 0, 0, 0, 0), STAGE_EXTERNAL, STAGE_PROBE, 0, 0x22, defaultIndexMap}}},
    probeRecord, sizeof(ProbeConfigBehavior), nullptr};

// Mask 0x0a marks gain and offset scaling, since the termination's gain enters both the path gain
// and the offset's scale.
vertSelectableStage Termination = {
    {{{"Termination", flags(1, 0, 1, 0, 0, 0, 0, 0), 0, STAGE_TERMINATION, 1, 0x0a, defaultIndexMap}}},
    &TerminationGain, nullptr, terminationSettings, nullptr, 2, TERM_1MOHM,
    &AttenuatorRegisters[ATTENUATOR_Termination], nullptr};

// Has neither gain nor imbalance, so it passes values unchanged. The default is the calibration
// input, unlike the DC setting at power-on.
vertSelectableStage Coupler = {
    {{{"Coupling", flags(0, 0, 1, 0, 0, 0, 0, 0), 0, STAGE_COUPLER, 2, 0x21, defaultIndexMap}}},
    nullptr, nullptr, couplerSettings, nullptr, 4, COUPLING_CAL,
    &AttenuatorRegisters[ATTENUATOR_Coupling], nullptr};

// Mask 0x8b marks coupling, gain, offset scaling and HF adjustment. The coupling bit matters:
// refreshCoupling copies the new setting to AttenuatorImbalance, which in turn marks the balance.
vertSelectableStage Attenuation = {
    {{{"Attenuation", flags(1, 0, 1, 0, 0, 0, 0, 0), 0, STAGE_ATTENUATION, 3, 0x8b, defaultIndexMap}}},
    &AttenGain, nullptr, attenSettings, nullptr, 3, ATTEN_10X,
    &AttenuatorRegisters[ATTENUATOR_Gain], nullptr};

// A shadow of the attenuator carrying its imbalance; set without a register write
// except at the compensation initial state.
vertSelectableStage AttenuatorImbalance = {
    {{{"Attenuator Imbalance", flags(0, 1, 1, 0, 0, 0, 0, 0), 0, STAGE_ATTEN_IMBALANCE, 4, 0x04,
       defaultIndexMap}}},
    nullptr, &AttenImbal, attenImbalSettings, nullptr, 3, ATTEN_10X,
    &AttenuatorRegisters[ATTENUATOR_Gain], nullptr};

VertGeneratorStage Offsetter = {
    {{{"Offsetter", flags(0, 0, 0, 0, 0, 0, 0, 1), 0, STAGE_OFFSETTER, 5, 0x40, defaultIndexMap}}},
    &InvertInputBiaser, GEN_TARGET_COMBINER, &InvertBiasEntries[0], 0};

// Shares its target with the offsetter but uses the upper four entries and sets invertScaling.
VertGeneratorStage Positioner = {
    {{{"Positioner", flags(0, 0, 0, 0, 0, 0, 0, 1), 0, STAGE_POSITIONER, 6, 0x40, defaultIndexMap}}},
    &InvertInputBiaser, GEN_TARGET_COMBINER, &InvertBiasEntries[CHANNELMAX], 1};

// The forward carry starts at position 4, the attenuator's imbalance, and the backward one at 11,
// the last stage. Both bounds are list positions and must follow any change to the list.
VertBalancerStage Balancer = {
    {{{"Balancer", flags(0, 0, 0, 0, 0, 0, 0, 0), 0, STAGE_BALANCER, 7, 0x04, defaultIndexMap}}},
    &BalanceDac, 4, 11};

// A sensitivity with its imbalance at the input: going forward the imbalance is added before
// dividing by the value. Mask 0x96 marks gain, balance, position scaling and HF adjustment.
vertSelectableStage StepGain = {
    {{{"Stepgain", flags(1, 1, 1, 0, 1, 1, 0, 0), 0, STAGE_STEPGAIN, 8, 0x96, defaultIndexMap}}},
    &Stepgain, &StepImbal, stepSettings, stepGainCodes, 6, 4,
    &PreampRegisters[PREAMP_Gain], nullptr};

// Its gain comes from the per-channel record rather than a discrete setting, so it has no settings
// array and setStage rejects it.
VertVarigainStage Varigain = {
    {{{{"Varigain", flags(1, 1, 0, 1, 0, 0, 1, 0), 0, STAGE_VARIGAIN, 9, 0x96, defaultIndexMap}}},
     varigainRecord, sizeof(VertVarigainRecord), &InitVarigainValues},
    &VarigainDac, 1.12f, &VarigainTable, &VarigainImbalTable, &VarigainSlope, &VarigainIntercept};

// Mask 0x06 marks gain and balance, as each bandwidth setting has its own gain and imbalance.
vertSelectableStage Bandwidth = {
    {{{"Bandwidth", flags(1, 1, 1, 0, 0, 0, 0, 0), 0, STAGE_BANDWIDTH, 10, 0x06, defaultIndexMap}}},
    &BandwidthGain, &BandwidthImbal, bandwidthSettings, nullptr, 3, BW_20MHZ,
    &PreampRegisters[PREAMP_Bandwidth], nullptr};

// Only position scaling is marked. The balance need not be: the backward carry enters this stage
// as 0 and, with no imbalance here, leaves it as 0.
vertSelectableStage Invert = {
    {{{"Invert", flags(1, 0, 1, 0, 0, 0, 0, 0), 0, STAGE_INVERT, 11, 0x10, defaultIndexMap}}},
    &InvertGain, nullptr, invertSettings, nullptr, 2, 0,
    &PreampRegisters[PREAMP_Invert], nullptr};

// Each stage's index must equal its node's position, because the balance look-up goes by position
// while other walks follow the list up to the null. Inserting a stage means renumbering those
// behind it and adjusting the balancer's bounds.
VertStage* const CalvixPathList[13] = {
    &Probe,     &Termination, &Coupler,  &Attenuation, &AttenuatorImbalance, &Offsetter, &Positioner,
    &Balancer,  &StepGain,    &Varigain, &Bandwidth,   &Invert,              nullptr};
