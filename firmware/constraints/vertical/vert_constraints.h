// The vertical channels' constraint and pseudo functions: the look-up-table chain
// that picks each feature's entry from the channel's path (bandwidth, coupling,
// termination, gain, offset), the distribution of new tables, and the channel
// reports and user-interface pseudo parameters.
#pragma once
#include <cstdint>

// The look-up-table chain.
int32_t setBandwidth(int32_t argCount, void** args);
int32_t setCoupling(int32_t argCount, void** args);
int32_t setTermination(int32_t argCount, void** args);
int32_t setGainSetting(int32_t argCount, void** args);
int32_t setGainClick(int32_t argCount, void** args);
int32_t setGainMinMax(int32_t argCount, void** args);
int32_t setOffset(int32_t argCount, void** args);
int32_t setOffsetMinMax(int32_t argCount, void** args);
int32_t setFloatGain(int32_t argCount, void** args);
int32_t distributeNewLookUpTables(int32_t argCount, void** args);

// Channel reports and pseudo parameters.
int32_t vertChannelOverload(int32_t argCount, void** args);
int32_t vertProbeAttachProblem(int32_t argCount, void** args);
int32_t vertProbeCalDisposition(int32_t argCount, void** args);
int32_t vertProbeCalibrate(int32_t argCount, void** args);
int32_t vertProbeChange(int32_t argCount, void** args);
int32_t vertWarnIfAc50(int32_t argCount, void** args);
int32_t vertNotifyPseudos(int32_t argCount, void** args);
int32_t vertSetAcqPosition(int32_t argCount, void** args);
int32_t vertProbeSettings(int32_t argCount, void** args);
int32_t vertUIBandwidthChange(int32_t argCount, void** args);
int32_t vertUIbandwidthGetPseudo(int32_t argCount, void** args);
int32_t vertUIbandwidthSetPseudo(int32_t argCount, void** args);
int32_t vertExternalAttendBGetPseudo(int32_t argCount, void** args);
int32_t vertExternalAttendBSetPseudo(int32_t argCount, void** args);
int32_t vertOffsetReqGetPseudo(int32_t argCount, void** args);
int32_t vertOffsetReqSetPseudo(int32_t argCount, void** args);
int32_t vertPositionSetPsd(int32_t argCount, void** args);
int32_t vertUnits(int32_t argCount, void** args);
