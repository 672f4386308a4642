// The probe, signal-path calibration and database-handshake map layer of the
// acquisition block: calibration and probe requests become one-shot command words
// for the vertical system, calibration states a packed status word, and
// calMgr_handshake comes back down to the handshake receiver.
#pragma once
#include <cstdint>

#include "mapper/mapper_control.h"

// Items of the layer (each a 32-bit word).
constexpr int32_t SPC_PROBE_WELCOME_ITEM = 0x400200;   // two bits per channel, cleared on delivery
constexpr int32_t SPC_COMMAND_ITEM = 0x420000;         // command word, cleared on delivery
constexpr int32_t SPC_STATUS_ITEM = 0x420001;
constexpr int32_t SPC_COLDSTART_ITEM = 0x420003;

// Calibration command words.
constexpr uint32_t SPC_CMD_RUN_SPC = 0x200;
constexpr uint32_t SPC_CMD_PROBE_CAL = 0x300;   // + channel
constexpr uint32_t SPC_CMD_ADJUST_SKEW = 0x400;
constexpr uint32_t SPC_CMD_ADJUST_SKEW_GPIB = 0x401;

// Parameters the layer maps, and the enumerators it compares.
namespace spcmap {
constexpr uint32_t calMgr_calibrate = 0x00068070;
constexpr uint32_t calMgr_cvrCalStatus = 0x0006C070;
constexpr uint32_t calMgr_freqCalStatus = 0x00070070;
constexpr uint32_t calMgr_triggerPulseCalStatus = 0x00084070;
constexpr uint32_t calMgr_adjustSkew = 0x01D04070;
constexpr uint32_t signalPathMgr_probeCalCmd = 0x013D4070;
constexpr uint32_t signalPathMgr_probeCalDisposition = 0x013D8070;
constexpr uint32_t utilityMgr_coldStart = 0x005F4070;

constexpr uint32_t CALfail = 0x0002C004;
constexpr uint32_t CALinitialized = 0x00030004;
constexpr uint32_t CALpass = 0x00034004;
constexpr uint32_t CALrunning = 0x00038004;
constexpr uint32_t CALrun = 0x00C8C004;
constexpr uint32_t CALrunGPIB = 0x0155C004;
constexpr uint32_t PROBEerase = 0x00B00004;
constexpr uint32_t PROBEinstall = 0x00B08004;
constexpr uint32_t START = 0x002B4004;
}  // namespace spcmap

// Hookup of the layer, after initAcqMapper and before the power-up transaction.
void spcMapHookup();

// Status code of a calibration state: 1 initialised, 2 pass, 3 fail, 4 running,
// 0 for any other.
uint32_t statusEnumToBitfield(uint32_t status);

void mapDBhandshake(MapperRtlDataList& list, CNotifyParamRecordType record);
void mapColdstartCmd(MapperRtlDataList& list, CNotifyParamRecordType record);
void mapProbeWelcome(MapperRtlDataList& list, CNotifyParamRecordType record);
void mapProbeCalCmd(MapperRtlDataList& list, CNotifyParamRecordType record);
void mapCVRstatus(MapperRtlDataList& list, CNotifyParamRecordType record);
void mapFreqStatus(MapperRtlDataList& list, CNotifyParamRecordType record);
void mapPulseStatus(MapperRtlDataList& list, CNotifyParamRecordType record);
void mapSPCoperation(MapperRtlDataList& list, CNotifyParamRecordType record);
void mapAdjustSkew(MapperRtlDataList& list, CNotifyParamRecordType record);
