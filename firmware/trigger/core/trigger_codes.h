// Enumerator identifiers of the parameter database that the trigger models and
// comparators compare with, and the identifiers of the values they send up.
#pragma once
#include <cstdint>

namespace trigenum {
constexpr uint32_t WFMch1 = 0x00448004u;
constexpr uint32_t WFMch2 = 0x0044C004u;
constexpr uint32_t WFMch3 = 0x00450004u;
constexpr uint32_t WFMch4 = 0x00454004u;
constexpr uint32_t AUXtrigSrc = 0x0001C004u;
constexpr uint32_t LINEtrigSrc = 0x001B8004u;
constexpr uint32_t TRIGdc = 0x002EC004u;
constexpr uint32_t TRIGac = 0x002D4004u;
constexpr uint32_t TRIGlfRej = 0x0033C004u;
constexpr uint32_t TRIGslopePositive = 0x003B0004u;
constexpr uint32_t TRIGslopeNegative = 0x003AC004u;
// Main trigger types.
constexpr uint32_t TRIGedge = 0x008C0004u;
constexpr uint32_t TRIGlogic = 0x008D0004u;
constexpr uint32_t TRIGpulse = 0x008EC004u;
constexpr uint32_t TRIGcomm = 0x00E3C004u;
constexpr uint32_t TRIGvideoType = 0x003DC004u;
// Init-50 requests: DONE is none; START and TRIGstep1 ask for one.
constexpr uint32_t DONE = 0x000B8004u;
constexpr uint32_t START = 0x002B4004u;
// Levels sent up after an init-50.
constexpr uint32_t trigMgr_mainTriggerLevel = 0x00DD405Cu;
constexpr uint32_t trigMgr_delayedTriggerLevel = 0x00D6005Cu;
}  // namespace trigenum
