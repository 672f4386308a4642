// Identifiers the segmented-acquisition constraints compare notices and values against.
#pragma once
#include <cstdint>

namespace trevcons {

// Enumerators.
constexpr uint32_t kOn = 0x00268004u;
constexpr uint32_t kOff = 0x00264004u;
constexpr uint32_t kTrue = 0x008B4004u;    // DBMStrue
constexpr uint32_t kFalse = 0x008B0004u;   // DBMSfalse
constexpr uint32_t kAcqTrevanish = 0x006B4004u;
constexpr uint32_t kDigSample = 0x000AC004u;
constexpr uint32_t kDigAverage = 0x0009C004u;
constexpr uint32_t kDigEnvelope = 0x000A0004u;
constexpr uint32_t kDigWfmDB = 0x010F0004u;
constexpr uint32_t kTrackLive = 0x00A34004u;   // TREVANISHlive
constexpr uint32_t kTrackAll = 0x00A30004u;    // TREVANISHall
constexpr uint32_t kTsAll = 0x00B64004u;       // TREVANISHTSall

// Parameters.
constexpr uint32_t kTrevanishMode = 0x00078070u;     // acqMgr_trevanishMode
constexpr uint32_t kAcqType = 0x009AC070u;           // acqMgr_acqType
constexpr uint32_t kAcqMode = 0x00194170u;           // horzCmdr_acqMode
constexpr uint32_t kActivationState = 0x00C14050u;   // wfmMgr_activationState
constexpr uint32_t kWfmState = 0x003C8070u;          // wfmMgr_state
constexpr uint32_t kMainRLen = 0x009D8054u;          // horzCmdr_mainRLen
constexpr uint32_t kMainRecLength = 0x009DC0F4u;     // horzCmdr_mainRecLength
constexpr uint32_t kZvhState = 0x01118070u;          // acqMgr_zvhState
constexpr uint32_t kCount = 0x00B180D4u;             // trevanish_count
constexpr uint32_t kSelWfm = 0x01834070u;            // trevanish_selWfm
// The stored (0-based) frame numbers and the stored copies of the user's choices.
constexpr uint32_t kRefFrameR = 0x00B44054u;
constexpr uint32_t kRefWfmR = 0x00B4C070u;
constexpr uint32_t kTrackR = 0x011C0070u;
constexpr uint32_t kSelFrameLiveR = 0x011A4054u;
constexpr uint32_t kSelFrameRefR = 0x011A8054u;
constexpr uint32_t kNumFramesLiveR = 0x01DD4054u;
constexpr uint32_t kNumFramesRefR = 0x01DD8054u;
constexpr uint32_t kStartFrameLiveR = 0x01DE0054u;
constexpr uint32_t kStartFrameRefR = 0x01DE4054u;
// The pseudo parameters the user reads and writes (frame numbers from 1).
constexpr uint32_t kSelFrame = 0x011A0054u;
constexpr uint32_t kNumFrames = 0x01DD0054u;
constexpr uint32_t kStartFrame = 0x01DDC054u;
constexpr uint32_t kRefFrame = 0x00B40054u;
constexpr uint32_t kRefWfm = 0x00B48070u;
constexpr uint32_t kTrack = 0x011BC070u;

// Errors.
constexpr uint32_t kErrAvgEnvRefused = 38;
constexpr uint32_t kErrAvgEnvToSample = 39;
constexpr uint32_t kErrHistogramWins = 40;
constexpr uint32_t kErrRefWfmNotDisplayed = 41;
constexpr uint32_t kErrSelWfmNotDisplayed = 42;
constexpr uint32_t kErrHistogramOff = 52;

// Elements 0-7 of a frame-number array are the live group, 8-11 the references.
constexpr int32_t kFirstRefElement = 8;
constexpr int32_t kWaveforms = 12;
constexpr int32_t kMaxFrames = 100000;

template <typename T>
T& arg(void** args, int i)
{
    return *static_cast<T*>(args[i]);
}

}  // namespace trevcons
