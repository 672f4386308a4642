// Identifiers of the diagnostics parameters (mvlscope.dbdef), for the map layer
// and the repair console that read and set them.
#pragma once
#include <cstdint>

namespace diagparams {

constexpr uint32_t diag_calChannel = 0x00C88070;
constexpr uint32_t diag_calDiagRequest = 0x00C8C0F0;
constexpr uint32_t diag_calSubsystem = 0x00C90070;
constexpr uint32_t diag_controlDebug = 0x00C94070;
constexpr uint32_t diag_controlGuardBand = 0x00C98070;
constexpr uint32_t diag_controlHalt = 0x00C9C070;
constexpr uint32_t diag_controlLoop = 0x00CA0070;
constexpr uint32_t diag_controlRSI = 0x00CA4070;
constexpr uint32_t diag_failuresClear = 0x00CA80F0;
constexpr uint32_t diag_level = 0x00CAC070;
constexpr uint32_t diag_mode = 0x00CB00F0;
constexpr uint32_t diag_selectArea = 0x00CB4054;
constexpr uint32_t diag_selectLast = 0x00CB8054;
constexpr uint32_t diag_selectSubsystem = 0x00CBC054;
constexpr uint32_t diag_selectTest = 0x00CC0054;
constexpr uint32_t diag_testKey = 0x00CC4068;
constexpr uint32_t diag_puMode = 0x0123C170;
constexpr uint32_t diag_puCount = 0x01664054;

}  // namespace diagparams
