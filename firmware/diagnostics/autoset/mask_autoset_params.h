// Parameters and enumerators the mask autoset reads and requests.
#pragma once
#include <cstdint>

namespace maskAutosetIds {

constexpr uint32_t tposMgr_mainDelayHRef = 0x00D0C160;
constexpr uint32_t tposMgr_mainDelayMode = 0x00D10070;
constexpr uint32_t tposMgr_mainHRef = 0x00D141E0;
constexpr uint32_t maskPre_horzPosition = 0x018CC0DC;
constexpr uint32_t maskPre_vertScale = 0x018E805C;
constexpr uint32_t maskAutoset_trigger = 0x017BC070;
constexpr uint32_t maskAutoset_vertScale = 0x017C4070;
constexpr uint32_t maskAutoset_oneAutofit = 0x01808070;
constexpr uint32_t trigMgr_mainTriggerType = 0x00DD82F0;
constexpr uint32_t trigMgr_mainEdgeSource = 0x00D80070;
constexpr uint32_t trigMgr_mainPulseSource = 0x00EBC070;
constexpr uint32_t trigMgr_commSource = 0x01B64070;
constexpr uint32_t trigMgr_serialDataSource = 0x01994070;
constexpr uint32_t trigMgr_videoSource = 0x0010C0F0;
constexpr uint32_t trigMgr_mainTriggerLevel = 0x00DD405C;
constexpr uint32_t trigMgr_commCode = 0x019EC1F0;
constexpr uint32_t trigMgr_UIcommPulseForm = 0x019480F0;
constexpr uint32_t trigMgr_commAmiLowThreshold = 0x01A3405C;
constexpr uint32_t trigMgr_commAmiHighThreshold = 0x01A3005C;
constexpr uint32_t trigMgr_internalInit50 = 0x01AF8070;
constexpr uint32_t signalPathMgr_gainReq = 0x0066405C;
constexpr uint32_t signalPathMgr_position = 0x0055805C;
constexpr uint32_t signalPathMgr_offsetReq = 0x0055405C;
constexpr uint32_t acqMgr_lockAcquisitions = 0x009B0070;
constexpr uint32_t autosetMgr_autosetInProgress = 0x009001F0;
constexpr uint32_t meta_inProgress = 0x00494070;

constexpr uint32_t ON = 0x00268004, OFF = 0x00264004, START = 0x002B4004;
constexpr uint32_t DBMStrue = 0x008B4004, DBMSfalse = 0x008B0004;
constexpr uint32_t AUTOSETrtlDone = 0x00BA4004;
constexpr uint32_t TRIGedge = 0x008C0004, TRIGlogic = 0x008D0004, TRIGpulse = 0x008EC004;
constexpr uint32_t TRIGcomm = 0x00E3C004, TRIGserial = 0x00E54004, TRIGvideoType = 0x003DC004;
constexpr uint32_t TRIGeyeDiagram = 0x00E40084, TRIGrecovered = 0x012D8004;
constexpr uint32_t MASKcodeAMI = 0x00E64004, MASKcodeB3ZS = 0x00E68004, MASKcodeHDB3 = 0x00E74004;
constexpr uint32_t MASKcodeB8ZS = 0x00E6C004, MASKcodeB6ZS = 0x010E0004, MASKcodeCMI = 0x00E70004;
constexpr uint32_t MASKcodeNRZ = 0x00E80004, MASKcodeMLT3 = 0x00E78004;
constexpr uint32_t kChannelSources[4] = {0x00448004, 0x0044C004, 0x00450004, 0x00454004};

}  // namespace maskAutosetIds

// Horizontal reference (percent) a correction of `correction` seconds and a wrap
// period of `period` seconds give from `now` at H seconds per division.
double maskAutosetWrapReference(double now, double correction, double period, double H);
// The trigger settings of a preset: the main level, or the communication trigger's
// thresholds, or nothing; false for a line code without a preset level (Manchester).
struct PresetTrigger {
    bool setsLevel;
    float level;
    bool setsThresholds;
    float low, high;
};
bool maskPresetTrigger(int32_t mask, uint32_t trigType, uint32_t commCode, uint32_t pulseForm, PresetTrigger* out);
constexpr uint32_t MASKcodeManch = 0x00E7C004;
void init50_for_mask_autoset(uint32_t mode, float* lowest, float* highest);
void centerVerticallyWfmForMasks(int32_t channel, uint32_t T, bool offsettable, const float* lowestOffsets,
                                 const float* highestOffsets);

// What the last mask autoset analysed and answered (shell: maskAutosetShow).
struct MaskAutosetRun {
    int32_t mask;
    double H, V, E;
    int16_t minimum, maximum;   // record codes, or the hit array's lowest and highest levels
    uint32_t hits;              // in the hit array
    int32_t acquired, refused, timedOut;   // acquisitions moved, frames refused, trigger waits given up
    int32_t passes;
    int32_t result;             // of the last analysis pass; 1 also when none ran
    double results[5];
    float top, base;            // volts, as the last pass found them
};
extern MaskAutosetRun lastRun;
int maskAutosetShow();
