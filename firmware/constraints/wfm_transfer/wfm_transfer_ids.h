// Identifiers the waveform transfer constraints read beside their arguments
// (mvlscope.dbdef).
#pragma once
#include <cstdint>

namespace wfmxfer {

// wfmTransferCurveClass reads the acquisition modes and types through dbDirty with these
// identifiers. Five of the values are repeated as the k...Param constants of wfm_transfer_set.cpp,
// which notices are compared against, so a changed value has to change in both places.
constexpr uint32_t horzCmdr_acqMode = 0x00194170;
constexpr uint32_t acqMgr_acqType = 0x009AC070;
constexpr uint32_t refMgr_acqType = 0x00AE0070;
constexpr uint32_t refMgr_acqMode = 0x01C00070;
constexpr uint32_t refMgr_trevanishCount = 0x00E5C0D4;
constexpr uint32_t refMgr_horzPosition = 0x00B00060;
constexpr uint32_t mathMgr_trevanishCount = 0x00E58054;
constexpr uint32_t mathMgr_baseType = 0x01398070;
constexpr uint32_t mathMgr_vertStorageType = 0x00B78070;
constexpr uint32_t refMgr_vertStorageType = 0x00B90070;
constexpr uint32_t trevanish_acqFrames = 0x014F0054;
constexpr uint32_t saveRecallWfm_source = 0x00E6C0F0;
constexpr uint32_t saveRecallWfm_preOutBinFmt = 0x010C0070;
constexpr uint32_t saveRecallWfm_preOutByteNr = 0x010C80F4;

constexpr uint32_t DIGwfmDB = 0x010F0004;
constexpr uint32_t DIGpkDetect = 0x000A8004;
constexpr uint32_t DIGenvelope = 0x000A0004;
constexpr uint32_t ACQzvh = 0x004E4004;
constexpr uint32_t WFMfile = 0x0091C004;
constexpr uint32_t WFMexplicitInt16 = 0x00754004;
constexpr uint32_t WFMexplicitInt32 = 0x00758004;
constexpr uint32_t WFMexplicitUInt32 = 0x00768004;
constexpr uint32_t WFMexplicitUInt64 = 0x0076C004;
constexpr uint32_t WFMexplicitFP32 = 0x00748004;
constexpr uint32_t WFMexplicitFP64 = 0x0074C004;
// Selects envelope points in saveRecallWfmSetOutPrePtFmt but has no case in wfmTransferCurveClass:
// a reference stored this way that is not a pixmap gets -1 there, and the constraint that asked
// returns 1.
constexpr uint32_t WFMexplicitMinMax = 0x0075C004;
constexpr uint32_t WFMDATAptFmtY = 0x00A04004;
constexpr uint32_t WFMDATAptFmtEnv = 0x00A00004;
constexpr uint32_t WFMlinear = 0x0047C004;
constexpr uint32_t WFMexplicitColOrder = 0x00744004;
constexpr uint32_t WFMdataInit = 0x00BE8004;
constexpr uint32_t WFMdataSnap = 0x00BEC004;
// Replaces the command once saveRecallWfmDataInitSnap has served WFMdataInit or WFMdataSnap; with
// another command it returns before this write.
constexpr uint32_t DONE = 0x000B8004;
constexpr uint32_t BASEspectralMag = 0x00AF4004;
constexpr uint32_t ON = 0x00268004;

}  // namespace wfmxfer
