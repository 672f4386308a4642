// Parameters and enumerators the vertical constraints compare by identifier.
#pragma once
#include <cstdint>

namespace vertid {
// setBandwidth looks for this id in the notices: a match means a new table, so the channel's menu
// is rebuilt; otherwise only the entry is picked again.
constexpr uint32_t signalPathMgr_bandwidthLUT = 0x00514058;
constexpr uint32_t signalPathMgr_couplingLUT = 0x00528058;
constexpr uint32_t signalPathMgr_terminationLUT = 0x00568058;
constexpr uint32_t signalPathMgr_offsetLUT = 0x00668058;
constexpr uint32_t signalPathMgr_externalAtten = 0x0067405C;
constexpr uint32_t signalPathMgr_externalAttendB = 0x013CC05C;
constexpr uint32_t optRefRcvr_wavelength = 0x01BE8070;
constexpr uint32_t dsyMgr_gratType = 0x001601F0;

constexpr uint32_t ON = 0x00268004, OFF = 0x00264004;
constexpr uint32_t START = 0x002B4004, DONE = 0x000B8004;
constexpr uint32_t DBMStrue = 0x008B4004, DBMSfalse = 0x008B0004;
constexpr uint32_t VERTbwFull = 0x00424004;
constexpr uint32_t GRATntsc = 0x00144084, GRATpal = 0x00148104;
constexpr uint32_t CALpass = 0x00034004;
constexpr uint32_t SETUPspc = 0x00A38004;
constexpr uint32_t PROBEask = 0x00AFC004;
// vertProbeAttachProblem reports these and resets them to OFF; a value other than these or OFF
// reaches its assertion, so a new state needs its own case.
constexpr uint32_t PROBEromReadError = 0x00C44004, PROBEunsupportable = 0x00C48004, PROBEbadCascade = 0x01554004;
constexpr uint32_t AC50on = 0x00CAC004, AC50off = 0x00CA4004;
}  // namespace vertid

// Also the distance between limit arguments: setFloatGain reads channel 2's minimum from args[5]
// and its maximum from args[9].
constexpr int32_t VERT_NUM_CHANNELS = 4;
