// What the horizontal library's units share: the definition's enumerators and
// parameters they compare and read, and assertions whose texts logs know by heart.
#pragma once
#include <cstdint>

#include "platform/sys_assert.h"

#define HORZ_ASSERT(expr, text, place)                                                   \
    ((expr) ? static_cast<void>(0) : __assert("Assertion failed: " text ", file " place "\n"))

namespace horzlib {

constexpr uint32_t kOn = 0x00268004u;
constexpr uint32_t kOff = 0x00264004u;
constexpr uint32_t kAcqRt = 0x006C0004u;
constexpr uint32_t kAcqTrevanish = 0x006B4004u;
constexpr uint32_t kTrevanishLive = 0x00A34004u;
constexpr uint32_t kDigHiRes = 0x000A4004u;
constexpr uint32_t kDigPkDetect = 0x000A8004u;
constexpr uint32_t kTrigSerial = 0x00E54004u;
constexpr uint32_t kCodeAMI = 0x00E64004u;
constexpr uint32_t kCodeB3ZS = 0x00E68004u;
constexpr uint32_t kCodeB8ZS = 0x00E6C004u;
constexpr uint32_t kCodeCMI = 0x00E70004u;
constexpr uint32_t kCodeMLT3 = 0x00E78004u;
constexpr uint32_t kCodeManch = 0x00E7C004u;
constexpr uint32_t kCodeNRZ = 0x00E80004u;
constexpr uint32_t kCodeB6ZS = 0x010E0004u;

constexpr uint32_t kAcqModeParam = 0x00194170u;   // horzCmdr_acqMode
constexpr uint32_t kRepetParam = 0x0000C270u;     // acqMgr_repet

}  // namespace horzlib
