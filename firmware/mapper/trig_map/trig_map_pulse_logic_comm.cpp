// The pulse, logic and communication items of the trigger map layer.
#include "mapper/downmap_helper.h"
#include "mapper/trig_map_layer.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "trigger/trigger_records.h"

using namespace trigmap;

namespace {

TrigGlitchRecord mainPulseGlitch;
TrigRuntRecord mainPulseRunt;
TrigWidthRecord mainPulseWidth;
TrigEnumRecord mainPulseTriggerClass;
TrigEnumRecord mainPulseSource;
TrigTimeoutRecord mainPulseTimeout;
TrigTransitionRecord mainPulseTransition;

TrigEnumRecord mainLogicTriggerClass;
TrigLogicCommonRecord mainLogicCommon;
TrigPatternRecord mainLogicPattern;
TrigStateRecord mainLogicState;
TrigSetHoldRecord mainLogicSetHold;
TrigLevelRecord mainLogicThreshold[4];
TrigLevelRecord setHoldClockLevel;
TrigLevelRecord setHoldDataLevel;
TrigEnumRecord setHoldClockSource;
TrigEnumRecord setHoldDataSource;

TrigEnumRecord commAMIpulseform;
TrigCmiRecord mainCommCMI;
TrigEnumRecord mainCommTriggerClass;
TrigCommCommonRecord mainCommCommon;
TrigCommClockRecord commClockPolarity;
TrigLevelRecord commAMIHighThreshold;
TrigLevelRecord commAMILowThreshold;
TrigCommBitsRecord commBitInfo;
TrigEnumRecord commSource;
TrigEnumRecord commSourceType;

DownmapHelper& helper()
{
    SYS_ASSERT(downmapHelper != nullptr);
    return *downmapHelper;
}

template <typename Record>
void send(int32_t item, Record& record)
{
    helper().sendDataThrough(static_cast<uint32_t>(item), &record, sizeof record);
}

uint32_t enumOf(uint32_t paramId) { return dbCheckPoint->getEnum(paramId, dbErrorAssert, 0); }
float floatOf(uint32_t paramId) { return dbCheckPoint->getFloat(paramId, dbErrorAssert, 0); }

void publishEnum(TrigEnumRecord& record, uint32_t paramId)
{
    helper().publishDataChange(&record);
    record.value = enumOf(paramId);
}

void publishLevel(TrigLevelRecord& record, uint32_t paramId)
{
    helper().publishDataChange(&record);
    record.level = floatOf(paramId);
}

}  // namespace

// ---- pulse ----

void mapMainPulseGlitchInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    helper().publishDataChange(&mainPulseGlitch);
    mainPulseGlitch.filter = enumOf(trigMgr_glitchFilter);
    mainPulseGlitch.polarity = enumOf(trigMgr_glitchPolarity);
    mainPulseGlitch.width = floatOf(trigMgr_glitchWidth);
}

void mapMainPulseRuntInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    helper().publishDataChange(&mainPulseRunt);
    mainPulseRunt.polarity = enumOf(trigMgr_runtPolarity);
    mainPulseRunt.when = enumOf(trigMgr_runtWhen);
    mainPulseRunt.width = floatOf(trigMgr_runtWidth);
}

void mapMainPulseWidthInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    helper().publishDataChange(&mainPulseWidth);
    mainPulseWidth.highLimit = floatOf(trigMgr_widthHighLimit);
    mainPulseWidth.lowLimit = floatOf(trigMgr_widthLowLimit);
    mainPulseWidth.polarity = enumOf(trigMgr_widthPolarity);
    mainPulseWidth.when = enumOf(trigMgr_widthWhen);
}

void mapMainPulseTriggerClassInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishEnum(mainPulseTriggerClass, trigMgr_mainPulseTriggerClass);
}

void mapMainPulseSource(MapperRtlDataList&, CNotifyParamRecordType) { publishEnum(mainPulseSource, trigMgr_mainPulseSource); }

void mapMainPulseTimeoutInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    helper().publishDataChange(&mainPulseTimeout);
    mainPulseTimeout.polarity = enumOf(trigMgr_timeoutPolarity);
    mainPulseTimeout.width = floatOf(trigMgr_timeoutWidth);
}

void mapMainPulseTransitionInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    helper().publishDataChange(&mainPulseTransition);
    mainPulseTransition.time = floatOf(trigMgr_transitionTime);
    mainPulseTransition.polarity = enumOf(trigMgr_transitionPolarity);
    mainPulseTransition.when = enumOf(trigMgr_transitionWhen);
}

void mapMainPulseGlitchHookup()
{
    send(trigitem::mainPulseGlitch, mainPulseGlitch);
    helper().subscribeToChange(trigMgr_mainPulseGlitchAgg, &mapMainPulseGlitchInfo);
}

void mapMainPulseRuntHookup()
{
    send(trigitem::mainPulseRunt, mainPulseRunt);
    helper().subscribeToChange(trigMgr_mainPulseRuntAgg, &mapMainPulseRuntInfo);
}

void mapMainPulseWidthHookup()
{
    send(trigitem::mainPulseWidth, mainPulseWidth);
    helper().subscribeToChange(trigMgr_mainPulseWidthAgg, &mapMainPulseWidthInfo);
}

void mapMainPulseTriggerClassHookup()
{
    send(trigitem::mainPulseTriggerClass, mainPulseTriggerClass);
    helper().subscribeToChange(trigMgr_mainPulseTriggerClass, &mapMainPulseTriggerClassInfo);
}

void mapMainPulseSourceHookup()
{
    send(trigitem::mainPulseSource, mainPulseSource);
    helper().subscribeToChange(trigMgr_mainPulseSource, &mapMainPulseSource);
}

void mapMainPulseTimeoutHookup()
{
    send(trigitem::mainPulseTimeout, mainPulseTimeout);
    helper().subscribeToChange(trigMgr_mainPulseTimeoutAgg, &mapMainPulseTimeoutInfo);
}

void mapMainPulseTransitionHookup()
{
    send(trigitem::mainPulseTransition, mainPulseTransition);
    helper().subscribeToChange(trigMgr_mainPulseTransitionAgg, &mapMainPulseTransitionInfo);
}

// ---- logic ----

void mapMainLogicTriggerClassInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishEnum(mainLogicTriggerClass, trigMgr_mainLogicTriggerClass);
}

void mapMainLogicCommonInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    helper().publishDataChange(&mainLogicCommon);
    mainLogicCommon.function = enumOf(trigMgr_commonFunction);
    mainLogicCommon.inputCh1 = enumOf(trigMgr_commonInputCh1);
    mainLogicCommon.inputCh2 = enumOf(trigMgr_commonInputCh2);
    mainLogicCommon.inputCh3 = enumOf(trigMgr_commonInputCh3);
}

void mapMainPatternInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    helper().publishDataChange(&mainLogicPattern);
    mainLogicPattern.ch4Input = enumOf(trigMgr_patternCh4Input);
    mainLogicPattern.when = enumOf(trigMgr_patternWhen);
    mainLogicPattern.lessLimit = floatOf(trigMgr_patternLessLimit);
    mainLogicPattern.moreLimit = floatOf(trigMgr_patternMoreLimit);
}

void mapMainStateInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    helper().publishDataChange(&mainLogicState);
    mainLogicState.ch4Input = enumOf(trigMgr_stateInputCh4);
    mainLogicState.when = enumOf(trigMgr_stateWhen);
}

void mapMainSetHoldInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    helper().publishDataChange(&mainLogicSetHold);
    mainLogicSetHold.clockEdge = enumOf(trigMgr_setHoldClockEdge);
    mainLogicSetHold.holdTime = floatOf(trigMgr_setHoldHoldTime);
    mainLogicSetHold.setupTime = floatOf(trigMgr_setHoldSetupTime);
}

void mapMainLogicCh1Threshold(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishLevel(mainLogicThreshold[0], trigMgr_UImainLogicCh1Threshold);
}
void mapMainLogicCh2Threshold(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishLevel(mainLogicThreshold[1], trigMgr_UImainLogicCh2Threshold);
}
void mapMainLogicCh3Threshold(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishLevel(mainLogicThreshold[2], trigMgr_UImainLogicCh3Threshold);
}
void mapMainLogicCh4Threshold(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishLevel(mainLogicThreshold[3], trigMgr_UImainLogicCh4Threshold);
}
void mapSetHoldClockLevel(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishLevel(setHoldClockLevel, trigMgr_UIsetHoldClockLevel);
}
void mapSetHoldDataLevel(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishLevel(setHoldDataLevel, trigMgr_UIsetHoldDataLevel);
}
void mapSetHoldClockSource(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishEnum(setHoldClockSource, trigMgr_setHoldClockSource);
}
void mapSetHoldDataSource(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishEnum(setHoldDataSource, trigMgr_setHoldDataSource);
}

void mapMainLogicHookup()
{
    DownmapHelper& h = helper();
    send(trigitem::mainLogicTriggerClass, mainLogicTriggerClass);
    h.subscribeToChange(trigMgr_mainLogicTriggerClass, &mapMainLogicTriggerClassInfo);
    send(trigitem::mainLogicCommon, mainLogicCommon);
    h.subscribeToChange(trigMgr_mainLogicCommonAgg, &mapMainLogicCommonInfo);
    send(trigitem::mainLogicPattern, mainLogicPattern);
    h.subscribeToChange(trigMgr_mainLogicPatternAgg, &mapMainPatternInfo);
    send(trigitem::mainLogicState, mainLogicState);
    h.subscribeToChange(trigMgr_mainLogicStateAgg, &mapMainStateInfo);
    send(trigitem::mainLogicSetHold, mainLogicSetHold);
    h.subscribeToChange(trigMgr_mainLogicSetHoldAgg, &mapMainSetHoldInfo);

    const uint32_t thresholds[4] = {trigMgr_UImainLogicCh1Threshold, trigMgr_UImainLogicCh2Threshold,
                                    trigMgr_UImainLogicCh3Threshold, trigMgr_UImainLogicCh4Threshold};
    const MapperMappingFunction thresholdFunctions[4] = {&mapMainLogicCh1Threshold, &mapMainLogicCh2Threshold,
                                                         &mapMainLogicCh3Threshold, &mapMainLogicCh4Threshold};
    for (int32_t ch = 0; ch < 4; ++ch) {
        send(trigitem::mainLogicCh1Threshold + ch, mainLogicThreshold[ch]);
        h.subscribeToChange(thresholds[ch], thresholdFunctions[ch]);
    }
    send(trigitem::setHoldClockLevel, setHoldClockLevel);
    h.subscribeToChange(trigMgr_UIsetHoldClockLevel, &mapSetHoldClockLevel);
    send(trigitem::setHoldDataLevel, setHoldDataLevel);
    h.subscribeToChange(trigMgr_UIsetHoldDataLevel, &mapSetHoldDataLevel);
    send(trigitem::setHoldClockSource, setHoldClockSource);
    h.subscribeToChange(trigMgr_setHoldClockSource, &mapSetHoldClockSource);
    send(trigitem::setHoldDataSource, setHoldDataSource);
    h.subscribeToChange(trigMgr_setHoldDataSource, &mapSetHoldDataSource);
}

// ---- communication ----

void mapMainCommAMIInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishEnum(commAMIpulseform, trigMgr_commAmiPulseForm);
}

void mapMainCommCMIInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    helper().publishDataChange(&mainCommCMI);
    mainCommCMI.pulseForm = enumOf(trigMgr_commCmiPulseForm);
    mainCommCMI.reserved = 0;
}

void mapMainCommTriggerClass(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishEnum(mainCommTriggerClass, trigMgr_mainCommTriggerClass);
}

void mapMainCommCommonInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    helper().publishDataChange(&mainCommCommon);
    mainCommCommon.standard = enumOf(trigMgr_commStandard);
    mainCommCommon.code = enumOf(trigMgr_commCode);
    mainCommCommon.bitRate = static_cast<float>(dbCheckPoint->getDouble(trigMgr_commBitRate, dbErrorAssert, 0));
}

// The clock is always DC coupled; any polarity but positive sync means a falling edge.
void mapMainCommClockInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    helper().publishDataChange(&commClockPolarity);
    commClockPolarity.coupling = TRIGdc;
    commClockPolarity.slope =
        enumOf(trigMgr_commClockPolarity) == TRIGsyncPositive ? TRIGslopePositive : TRIGslopeNegative;
}

void mapCommAMIHighThreshold(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishLevel(commAMIHighThreshold, trigMgr_commAmiHighThreshold);
}
void mapCommAMILowThreshold(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishLevel(commAMILowThreshold, trigMgr_commAmiLowThreshold);
}

void mapLeadingTrailingCommBits(MapperRtlDataList&, CNotifyParamRecordType)
{
    helper().publishDataChange(&commBitInfo);
    commBitInfo.leadingBits = dbCheckPoint->getShort(maskPre_presampleAMIbits, dbErrorAssert, 0);
    commBitInfo.totalBits = dbCheckPoint->getShort(maskPre_totalAMIbits, dbErrorAssert, 0);
}

void mapCommSource(MapperRtlDataList&, CNotifyParamRecordType) { publishEnum(commSource, trigMgr_commSource); }
void mapCommSourceType(MapperRtlDataList&, CNotifyParamRecordType) { publishEnum(commSourceType, trigMgr_commSourceType); }

void mapMainCommHookup()
{
    DownmapHelper& h = helper();
    send(trigitem::commAMIpulseform, commAMIpulseform);
    h.subscribeToChange(trigMgr_commAmiPulseForm, &mapMainCommAMIInfo);
    send(trigitem::mainCommCMI, mainCommCMI);
    h.subscribeToChange(trigMgr_commCmiPulseForm, &mapMainCommCMIInfo);
    send(trigitem::mainCommTriggerClass, mainCommTriggerClass);
    h.subscribeToChange(trigMgr_mainCommTriggerClass, &mapMainCommTriggerClass);
    send(trigitem::mainCommCommon, mainCommCommon);
    h.subscribeToChange(trigMgr_commStandard, &mapMainCommCommonInfo);
    h.subscribeToChange(trigMgr_commBitRate, &mapMainCommCommonInfo);
    h.subscribeToChange(trigMgr_commCode, &mapMainCommCommonInfo);
    send(trigitem::commClockPolarity, commClockPolarity);
    h.subscribeToChange(trigMgr_commClockPolarity, &mapMainCommClockInfo);
    send(trigitem::commAMIHighThreshold, commAMIHighThreshold);
    h.subscribeToChange(trigMgr_commAmiHighThreshold, &mapCommAMIHighThreshold);
    send(trigitem::commAMILowThreshold, commAMILowThreshold);
    h.subscribeToChange(trigMgr_commAmiLowThreshold, &mapCommAMILowThreshold);
    send(trigitem::commBitInfo, commBitInfo);
    h.subscribeToChange(maskPre_presampleAMIbits, &mapLeadingTrailingCommBits);
    h.subscribeToChange(maskPre_totalAMIbits, &mapLeadingTrailingCommBits);
}

void mapCommDataSourceHookup()
{
    send(trigitem::commSource, commSource);
    helper().subscribeToChange(trigMgr_commSource, &mapCommSource);
    send(trigitem::commSourceType, commSourceType);
    helper().subscribeToChange(trigMgr_commSourceType, &mapCommSourceType);
}
