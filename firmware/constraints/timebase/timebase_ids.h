// Identifiers the time-base constraints compare notices and values against.
#pragma once
#include <cstdint>

namespace timebase {

// Enumerators.
constexpr uint32_t kOn = 0x00268004u;
constexpr uint32_t kOff = 0x00264004u;
constexpr uint32_t kAcqRt = 0x006C0004u;
constexpr uint32_t kAcqEt = 0x006B0004u;
constexpr uint32_t kDigEnvelope = 0x000A0004u;
constexpr uint32_t kDigHiRes = 0x000A4004u;
constexpr uint32_t kDigPkDetect = 0x000A8004u;
constexpr uint32_t kDigWfmDB = 0x010F0004u;
constexpr uint32_t kDsyXyFormat = 0x000DC004u;
constexpr uint32_t kDsyXyzFormat = 0x0058C004u;
constexpr uint32_t kTrue = 0x008B4004u;    // DBMStrue
constexpr uint32_t kFalse = 0x008B0004u;   // DBMSfalse

// Parameters.
constexpr uint32_t kActivationState = 0x00C14050u;   // wfmMgr_activationState
constexpr uint32_t kWfmState = 0x003C8070u;          // wfmMgr_state
constexpr uint32_t kTrevanishMode = 0x00078070u;     // acqMgr_trevanishMode
constexpr uint32_t kRepet = 0x0000C270u;             // acqMgr_repet
constexpr uint32_t kMainTDiv = 0x009E4260u;          // horzCmdr_mainTDiv
constexpr uint32_t kMainTriggerType = 0x00DD82F0u;   // trigMgr_mainTriggerType
constexpr uint32_t kChannelDeskew = 0x00D08160u;     // tposMgr_channelDeskew
constexpr uint32_t kSerialCode = 0x01990170u;        // trigMgr_serialCode
constexpr uint32_t kSerialBitRate = 0x01C2C160u;     // trigMgr_serialBitRate
constexpr uint32_t kPostCharge = 0x001A00D0u;        // horzCmdr_postCharge
constexpr uint32_t kAcqMode = 0x00194170u;           // horzCmdr_acqMode
constexpr uint32_t kMainRLen = 0x009D8054u;          // horzCmdr_mainRLen
constexpr uint32_t kPreCharge = 0x001A40D0u;         // horzCmdr_preCharge
constexpr uint32_t kMainTBnode = 0x009E0058u;        // horzCmdr_mainTBnode
constexpr uint32_t kMaxPossibleRecordLength = 0x00AA8054u;
constexpr uint32_t kRecordBurden = 0x0148C050u;      // acqMgr_recordBurden
constexpr uint32_t kZvhState = 0x01118070u;          // acqMgr_zvhState
constexpr uint32_t kAvailableAcqLen = 0x01494054u;   // acqMgr_availableAcqLen
constexpr uint32_t kSizeOfAcqTrigSpec = 0x01490050u; // acqMgr_sizeOfAcqTrigSpec
constexpr uint32_t kAdditionalQueDuration = 0x01C980E0u;
constexpr uint32_t kMaskRecall = 0x01790070u;        // mask_recall
constexpr uint32_t kSpectralUIgateWidth = 0x01768060u;
constexpr uint32_t kSpectralGateWidth = 0x01098060u;

// Errors.
constexpr uint32_t kErrXyActivation = 34;
constexpr uint32_t kErrXyzActivation = 35;
constexpr uint32_t kErrOpticalFiltering = 59;

}  // namespace timebase
