// The vertical channel map layer of the acquisition block: each channel's gain,
// attenuation, offset and path setting codes (delivered only while the channel has a
// look-up-table block), the positions, units, probe settings and noise policy; and
// the cache of each channel's look-up-table block, which a transaction that brings
// a new block accepts on commit and discards on refusal.
#pragma once
#include <cstdint>

#include "mapper/mapper_control.h"

class VertLutBlock;

namespace vertmap {
constexpr uint32_t calMgr_noisyGain = 0x01320070;
constexpr uint32_t optRefRcvr_wavelength = 0x01BE8070;
constexpr uint32_t signalPathMgr_acqGain = 0x00C6405C;
constexpr uint32_t signalPathMgr_acqPosition = 0x00C6805C;
constexpr uint32_t signalPathMgr_bandwidthSetting = 0x0051C054;
constexpr uint32_t signalPathMgr_couplingSetting = 0x00530054;
constexpr uint32_t signalPathMgr_externalAtten = 0x0067405C;
constexpr uint32_t signalPathMgr_gain = 0x0053405C;
constexpr uint32_t signalPathMgr_gainSetting = 0x00544054;
constexpr uint32_t signalPathMgr_offset = 0x0054C05C;
constexpr uint32_t signalPathMgr_position = 0x0055805C;
constexpr uint32_t signalPathMgr_probeSettings = 0x01DAC068;
constexpr uint32_t signalPathMgr_terminationSetting = 0x00570054;
constexpr uint32_t signalPathMgr_units = 0x0066C068;
}  // namespace vertmap

// Aggregates by channel: what vertMapGain and vertMapPosition read.
extern const uint32_t gainAggregateID[4];
extern const uint32_t posAggregateID[4];

// Hookup of the layer, after initAcqMapper and before the power-up transaction.
void vertMapHookup();

// The look-up-table cache. The channel's pending block becomes the block (or none);
// a pending block that was never accepted is freed.
void cacheNewLUTblockForChannel(VertLutBlock* block, int32_t channel);
// Release functions of the constraint memory-cleanup registry; the argument is the
// channel + 1 as a pointer-sized word.
void vertDBAcceptNewLut(void* channelPlusOne);
void vertDBRollbackLut(void* channelPlusOne);
// Whether the channel's settings are mapped (it has a pending block).
bool vertDownmapOK(int32_t channel);
// Frees every cached block: no channel is mapped until its next table.
void vertLutCacheClear();
// The channel's pending and accepted blocks (for checks).
const VertLutBlock* vertPendingLut(int32_t channel);
const VertLutBlock* vertAcceptedLut(int32_t channel);

// The common rule of the bandwidth (code index 1), coupling (2) and termination (3)
// settings.
void mapRTLVertSetting(MapperRtlDataList& list, CNotifyParamRecordType record, int32_t codeIndex);

void vertMapNoisePolicy(MapperRtlDataList& list, CNotifyParamRecordType record);
void vertMapProbeCmds(MapperRtlDataList& list, CNotifyParamRecordType record);
void vertMapBandwidth(MapperRtlDataList& list, CNotifyParamRecordType record);
void vertMapCoupling(MapperRtlDataList& list, CNotifyParamRecordType record);
void vertMapTermination(MapperRtlDataList& list, CNotifyParamRecordType record);
void vertMapOffset(MapperRtlDataList& list, CNotifyParamRecordType record);
void vertMapXAtten(MapperRtlDataList& list, CNotifyParamRecordType record);
void vertMapUnits(MapperRtlDataList& list, CNotifyParamRecordType record);
void vertMapPosition(MapperRtlDataList& list, CNotifyParamRecordType record);
void vertMapGain(MapperRtlDataList& list, CNotifyParamRecordType record);
