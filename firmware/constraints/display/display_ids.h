// Parameters and enumerators the display constraints compare by identifier.
#pragma once
#include <cstdint>

namespace dsyid {
// dsyFormatChange uses these three as case labels for the notices it receives, so their values
// must stay distinct.
constexpr uint32_t dsyMgr_format = 0x00124070, dsyMgr_style = 0x0013C070, dsyMgr_styleET = 0x01DB4070;
constexpr uint32_t dsyMgr_trigTState = 0x0048C070;
constexpr uint32_t acqMgr_zvhState = 0x01118070, acqMgr_repet = 0x0000C270;
constexpr uint32_t zvh_zvhOnlyFeature = 0x014A0070, zvh_zvhIncompatibleFeatureRequest = 0x014AC070;

constexpr uint32_t ON = 0x00268004, OFF = 0x00264004, START = 0x002B4004, DONE = 0x000B8004;
constexpr uint32_t INHIBITED = 0x00BF0004;
// formatChanged handles exactly these three formats and asserts on any other, so a new format
// needs a case there too.
constexpr uint32_t DSYytFormat = 0x000E0004, DSYxyFormat = 0x000DC004, DSYxyzFormat = 0x0058C004;
constexpr uint32_t DSYdotStyle = 0x000C0004;
constexpr uint32_t GRATntsc = 0x00144084, GRATpal = 0x00148104;
constexpr uint32_t MEASgatingOff = 0x00C5C004;
// selectedStyle maps these four to dsyMgr_style, while ACQet picks dsyMgr_styleET. ACQzvh also
// steers dsyMgrSetPaletteAndIntensity to element 1.
constexpr uint32_t ACQzvh = 0x004E4004, ACQtrevanish = 0x006B4004, ACQroll = 0x006B8004, ACQrt = 0x006C0004;
constexpr uint32_t ACQet = 0x006B0004, ACQit = 0x016DC004;
constexpr uint32_t DIGsample = 0x000AC004, DIGhiRes = 0x000A4004, DIGenvelope = 0x000A0004;
// DIGwfmDB is replaced by DIGsample when the format becomes XY or XYZ.
constexpr uint32_t DIGaverage = 0x0009C004, DIGwfmDB = 0x010F0004;
constexpr uint32_t ACQbuttonStop = 0x00004004, ACQsingleSeq = 0x00014004;
constexpr uint32_t TRIGcomm = 0x00E3C004, TRIGedge = 0x008C0004;
constexpr uint32_t MASKcodeNRZ = 0x00E80004, MASKcodeMLT3 = 0x00E78004;
constexpr uint32_t WFMdefined = 0x00670004, WFMexplicitInt16 = 0x00754004;
}  // namespace dsyid
