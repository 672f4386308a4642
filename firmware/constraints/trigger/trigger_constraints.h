// The trigger manager's constraint and pseudo functions: types and classes, the
// A->B sequence, holdoff, coupling, mode and status, video lines, the 50 % level
// operations and ordered limit pairs; the level pseudo parameters and trigger bars;
// the communication and serial trigger settings and the standard lists by line code.
#pragma once
#include <cstdint>

// Types, sequence, holdoff, mode and limits.
int32_t trigMgrUIMainType(int32_t argCount, void** args);
int32_t trigMgrUIMainAdvancedType(int32_t argCount, void** args);
int32_t trigMgrActualBy(int32_t argCount, void** args);
int32_t trigMgrUIBTriggerSet(int32_t argCount, void** args);
int32_t trigMgrUIBTriggerUpdate(int32_t argCount, void** args);
int32_t trigMgrDelayedState(int32_t argCount, void** args);
int32_t trigMgrHoldoffBy(int32_t argCount, void** args);
int32_t trigMgrDefaultHoldoffTime(int32_t argCount, void** args);
int32_t trigMgrCoupling(int32_t argCount, void** args);
int32_t trigMgrMode(int32_t argCount, void** args);
int32_t trigMgrUIstatus(int32_t argCount, void** args);
int32_t trigMgrTriggerVideoLine(int32_t argCount, void** args);
int32_t trigMgrInit50(int32_t argCount, void** args);
int32_t trigMgrDelayInit50(int32_t argCount, void** args);
int32_t trigMgrForceNotifyPseudos(int32_t argCount, void** args);
int32_t trigMgrPulseWidth(int32_t argCount, void** args);
int32_t trigMgrRuntThresholds(int32_t argCount, void** args);
int32_t trigMgrTransitionThresholds(int32_t argCount, void** args);
int32_t trigMgrAmiThresholds(int32_t argCount, void** args);
int32_t trigMgrSetupHoldTime(int32_t argCount, void** args);

// Level pseudo parameters, video line, mode and standard pseudos, trigger bars.
int32_t trigMgrUItrigLevGetPsd(int32_t argCount, void** args);
int32_t trigMgrUItrigLevCommGetPsd(int32_t argCount, void** args);
int32_t trigMgrUItrigLevEdgeGetPsd(int32_t argCount, void** args);
int32_t trigMgrUItrigLevLogicGetPsd(int32_t argCount, void** args);
int32_t trigMgrUIserialClockLevGetPsd(int32_t argCount, void** args);
int32_t trigMgrUItrigLevSetPseudo(int32_t argCount, void** args);
int32_t trigMgrUItrigLevCommSet(int32_t argCount, void** args);
int32_t trigMgrUIserialClockLevSetPsd(int32_t argCount, void** args);
int32_t trigMgrUITrigVidOnLineGetPsd(int32_t argCount, void** args);
int32_t trigMgrUITrigVidOnLineSetPsd(int32_t argCount, void** args);
int32_t trigMgrVidNTSCGetLine(int32_t argCount, void** args);
int32_t trigMgrUIModeGetPsd(int32_t argCount, void** args);
int32_t trigMgrUIModeSetPsd(int32_t argCount, void** args);
int32_t trigMgrUIcommStandardGetPsd(int32_t argCount, void** args);
int32_t trigMgrUIcommStandardSetPsd(int32_t argCount, void** args);
int32_t trigMgrForceNotifyVidNTSCLine(int32_t argCount, void** args);
int32_t trigMgrTriggerBar(int32_t argCount, void** args);

// Communication and serial trigger.
int32_t syncStandardParams(int32_t argCount, void** args);
int32_t trigMgrBitRate(int32_t argCount, void** args);
int32_t trigMgrCommSourceType(int32_t argCount, void** args);
int32_t trigMgrSerialClockActive(int32_t argCount, void** args);
int32_t trigMgrSyncSerialParams(int32_t argCount, void** args);
int32_t trigMgrUIcommPulseFormGet(int32_t argCount, void** args);
int32_t trigMgrUIcommPulseFormSet(int32_t argCount, void** args);
int32_t trigMgrSerialPatternGetPsd(int32_t argCount, void** args);
int32_t trigMgrSerialPatternSetPsd(int32_t argCount, void** args);
int32_t setStdMasksToMaskGroupCode(int32_t argCount, void** args);

// The cached standard menus of the NRZ and AMI line codes (first word all ones:
// not built yet).
struct dbmsEnumMaskType;
extern dbmsEnumMaskType maskTrigMenuBits_NRZ;
extern dbmsEnumMaskType maskTrigMenuBits_AMI;
