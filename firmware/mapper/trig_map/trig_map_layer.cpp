// Hookup of the trigger map layer; the channel trigger information, edge, delay,
// level, time-per-division, acquisition-mode, trigger-type, status and 50 % items.
#include "mapper/trig_map_layer.h"

#include "mapper/downmap_helper.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "trigger/trigger_records.h"

using namespace trigmap;

namespace {

// One static record backs each item that this unit hands to the downmap helper, and the helper is
// given its address rather than a copy made here. The hookup functions pass a record to send and
// then subscribe a mapping function. When that function runs, it passes the same address to
// publishDataChange and refills the fields from dbCheckPoint. A record therefore has to keep its
// address for as long as the helper may use it, which is why these are namespace-scope objects and
// not locals.
TrigEdgeRecord mainEdge;
TrigQualifierRecord triggerQualifier;
TrigDelaySequencerRecord delaySequencer;
TrigTimePerDivRecord mainTimePerDiv;
TrigEnumRecord horizAcqMode;
TrigEnumRecord acqMgrAcqType;
// Indexed by zero-based channel, so channel 3 uses chTriggerInfo[2]. The hookup and the channel's
// mapping function must name the same element; otherwise the record that is refilled is not the
// one sent for that item.
ChannelTriggerInfo chTriggerInfo[4];
TrigLevelRecord mainTriggerLevel;
TrigLevelRecord pulseRuntHighThreshold;
TrigLevelRecord pulseRuntLowThreshold;
TrigLevelRecord pulseTransitionHighThreshold;
TrigLevelRecord pulseTransitionLowThreshold;
TrigEnumRecord mainEdgeSource;
TrigEnumRecord mainTriggerForced;
TrigEnumRecord delayedTriggerForced;
TrigEnumRecord mainTriggerType;
TrigEdgeRecord delayEdge;
TrigEnumRecord delayEdgeSource;
TrigLevelRecord delayTriggerLevel;
TrigEnumRecord delayedState;
TrigEnumRecord statusStart;
TrigEnumRecord mainTriggerInit50;
TrigEnumRecord delayedTriggerInit50;
TrigEnumRecord internalInit50;
TrigEnumRecord internalInit50Change;

// Access to the global helper goes through here so that a null pointer is caught by the assertion
// before it is dereferenced. The check is repeated on each call, because the pointer is not
// cached.
DownmapHelper& helper()
{
    SYS_ASSERT(downmapHelper != nullptr);
    return *downmapHelper;
}

// The byte count comes from the deduced record type, so adding a field to a record changes the
// size passed here without an edit. Pass the record object itself: with a pointer argument, sizeof
// would give the size of the pointer.
template <typename Record>
void send(int32_t item, Record& record)
{
    helper().sendDataThrough(static_cast<uint32_t>(item), &record, sizeof record);
}

// Shared body of the single-enumerator mappings. The record's address goes to the helper first and
// the value is stored after that call returns, the same order the multi-field mappings use. The
// enumerator is stored as read, with no translation.
void publishEnum(TrigEnumRecord& record, uint32_t paramId)
{
    helper().publishDataChange(&record);
    record.value = dbCheckPoint->getEnum(paramId, dbErrorAssert, 0);
}

// Floating-point counterpart of publishEnum: it fills the level field through getFloat, so paramId
// must name a parameter held as a float.
void publishLevel(TrigLevelRecord& record, uint32_t paramId)
{
    helper().publishDataChange(&record);
    record.level = dbCheckPoint->getFloat(paramId, dbErrorAssert, 0);
}

}  // namespace

// The two unnamed arguments are required by the mapping function signature but ignored. What
// changed does not matter, since both fields are read again on each call.
void mapMainEdgeInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    helper().publishDataChange(&mainEdge);
    mainEdge.coupling = dbCheckPoint->getEnum(trigMgr_mainActualCoupling, dbErrorAssert, 0);
    mainEdge.slope = dbCheckPoint->getEnum(trigMgr_mainSlope, dbErrorAssert, 0);
}

// Runs for a change of either trigMgr_triggerQualifierAgg or trigMgr_holdoffByActual. It rereads
// all four values instead of looking at which one changed, so a second run for the same change
// just writes the same values again.
void mapTriggerQualifierInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    helper().publishDataChange(&triggerQualifier);
    triggerQualifier.holdoffBy = dbCheckPoint->getEnum(trigMgr_holdoffByActual, dbErrorAssert, 0);
    // The database holds both holdoff times as double and the record takes float, so about seven
    // significant digits survive: 1.23456789 goes down as roughly 1.2345679. The explicit cast
    // marks the narrowing as intended.
    triggerQualifier.actualHoldoff =
        static_cast<float>(dbCheckPoint->getDouble(trigMgr_holdoffActualTime, dbErrorAssert, 0));
    triggerQualifier.requestedHoldoff =
        static_cast<float>(dbCheckPoint->getDouble(trigMgr_holdoffRequestedTime, dbErrorAssert, 0));
    triggerQualifier.mode = dbCheckPoint->getEnum(trigMgr_modeActual, dbErrorAssert, 0);
}

void mapDelaySequencerInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    helper().publishDataChange(&delaySequencer);
    delaySequencer.delayBy = dbCheckPoint->getEnum(trigMgr_actualBy, dbErrorAssert, 0);
    // Set on each run, so that the field has a defined content whatever the record held before.
    delaySequencer.reserved = 0;
    delaySequencer.eventCount = dbCheckPoint->getLong(trigMgr_delayEventsCount, dbErrorAssert, 0);
    delaySequencer.delayTime = dbCheckPoint->getFloat(trigMgr_delayTime, dbErrorAssert, 0);
}

// Read as double and stored without a cast, unlike the holdoff times in mapTriggerQualifierInfo.
void mapMainTimePerDiv(MapperRtlDataList&, CNotifyParamRecordType)
{
    helper().publishDataChange(&mainTimePerDiv);
    mainTimePerDiv.timePerDiv = dbCheckPoint->getDouble(horzCmdr_mainTDiv, dbErrorAssert, 0);
}

void mapAcqMode(MapperRtlDataList&, CNotifyParamRecordType) { publishEnum(horizAcqMode, horzCmdr_acqMode); }
void mapAcqType(MapperRtlDataList&, CNotifyParamRecordType) { publishEnum(acqMgrAcqType, acqMgr_acqType); }

// Common body for the four channels. The channel argument is the zero-based index into the
// per-channel parameters, and info must be the record of that same channel. All six fields are
// reread on each call, so a single changed setting refreshes the whole record.
void mapChannelTriggerInfo(ChannelTriggerInfo& info, uint32_t channel)
{
    helper().publishDataChange(&info);
    info.acqPosition = dbCheckPoint->getFloatAt(signalPathMgr_acqPosition, channel, dbErrorAssert, 0);
    info.acqGain = dbCheckPoint->getFloatAt(signalPathMgr_acqGain, channel, dbErrorAssert, 0);
    info.offset = dbCheckPoint->getFloatAt(signalPathMgr_offset, channel, dbErrorAssert, 0);
    // The value comes from signalPathMgr_UIbandwidth, while hookupChannelTriggerInfo subscribes to
    // signalPathMgr_bandwidthSetting. The second parameter decides when this runs, the first what
    // is stored.
    info.bandwidth = dbCheckPoint->getEnumAt(signalPathMgr_UIbandwidth, channel, dbErrorAssert, 0);
    info.probeGain = dbCheckPoint->getFloatAt(signalPathMgr_probeGain, channel, dbErrorAssert, 0);
    info.externalAtten = dbCheckPoint->getFloatAt(signalPathMgr_externalAtten, channel, dbErrorAssert, 0);
}

// A mapping function receives no channel number, so each channel needs its own wrapper to bind a
// record to an index. Array element and index must stay equal: channel 1 is element 0 with index
// 0, channel 4 element 3 with index 3.
void mapChannel1TriggerInfo(MapperRtlDataList&, CNotifyParamRecordType) { mapChannelTriggerInfo(chTriggerInfo[0], 0); }
void mapChannel2TriggerInfo(MapperRtlDataList&, CNotifyParamRecordType) { mapChannelTriggerInfo(chTriggerInfo[1], 1); }
void mapChannel3TriggerInfo(MapperRtlDataList&, CNotifyParamRecordType) { mapChannelTriggerInfo(chTriggerInfo[2], 2); }
void mapChannel4TriggerInfo(MapperRtlDataList&, CNotifyParamRecordType) { mapChannelTriggerInfo(chTriggerInfo[3], 3); }

// Sends one channel's record, then attaches the same mapping function to six parameters at that
// channel's index. The function passed in has to be the wrapper for this info and channel, as
// nothing here checks that they agree.
void hookupChannelTriggerInfo(int32_t item, ChannelTriggerInfo& info, int32_t channel, MapperMappingFunction function)
{
    send(item, info);
    // A parameter added to mapChannelTriggerInfo needs an entry in this list as well, or a change
    // of it alone would not refresh the record.
    for (uint32_t paramId : {signalPathMgr_acqPosition, signalPathMgr_acqGain, signalPathMgr_offset,
                             signalPathMgr_bandwidthSetting, signalPathMgr_probeGain, signalPathMgr_externalAtten})
        helper().subscribeToChangeAt(paramId, channel, function);
}

// This and the four threshold mappings below differ just in record and parameter. The parameter
// read is also the one subscribed to in trigMapHookup, so the two places must be changed together.
void mapMainTriggerLevel(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishLevel(mainTriggerLevel, trigMgr_UImainTriggerLevel);
}
void mapPulseRuntHighThreshold(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishLevel(pulseRuntHighThreshold, trigMgr_UIruntHighThreshold);
}
void mapPulseRuntLowThreshold(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishLevel(pulseRuntLowThreshold, trigMgr_UIruntLowThreshold);
}
void mapPulseTransitionHighThreshold(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishLevel(pulseTransitionHighThreshold, trigMgr_UItransitionHighThreshold);
}
void mapPulseTransitionLowThreshold(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishLevel(pulseTransitionLowThreshold, trigMgr_UItransitionLowThreshold);
}
void mapMainEdgeSource(MapperRtlDataList&, CNotifyParamRecordType) { publishEnum(mainEdgeSource, trigMgr_mainEdgeSource); }
void mapMainTriggerForced(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishEnum(mainTriggerForced, trigMgr_mainTriggerForced);
}
void mapDelayedTriggerForced(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishEnum(delayedTriggerForced, trigMgr_delayedTriggerForced);
}
void mapMainTriggerType(MapperRtlDataList&, CNotifyParamRecordType) { publishEnum(mainTriggerType, trigMgr_mainTriggerType); }

// The delayed trigger may use the main trigger's coupling; it is also subscribed to
// the main edge, so a main coupling change re-delivers it.
void mapDelayEdgeInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    // Coupling is worked out in a local variable, so the record never holds the intermediate
    // TRIGmainTrigger choice. If the delayed coupling reads 0x00B54004 (TRIGmainTrigger) and the
    // main one 0x002EC004 (TRIGdc), the record gets 0x002EC004. If the delayed coupling is itself
    // TRIGdc, the main coupling is not read. The main value comes from the database and not from
    // mainEdge, so it makes no difference whether mapMainEdgeInfo has run yet.
    helper().publishDataChange(&delayEdge);
    uint32_t coupling = dbCheckPoint->getEnum(trigMgr_delayActualCoupling, dbErrorAssert, 0);
    if (coupling == TRIGmainTrigger)
        coupling = dbCheckPoint->getEnum(trigMgr_mainActualCoupling, dbErrorAssert, 0);
    delayEdge.coupling = coupling;
    // Slope has no follow-the-main case; it is taken from the delayed trigger even when the
    // coupling was borrowed.
    delayEdge.slope = dbCheckPoint->getEnum(trigMgr_delaySlope, dbErrorAssert, 0);
}

void mapDelayEdgeSource(MapperRtlDataList&, CNotifyParamRecordType) { publishEnum(delayEdgeSource, trigMgr_delayEdgeSource); }
void mapDelayedTriggerLevel(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishLevel(delayTriggerLevel, trigMgr_UIdelayedTriggerLevel);
}
void mapDelayedState(MapperRtlDataList&, CNotifyParamRecordType) { publishEnum(delayedState, trigMgr_delayedState); }
void mapStatusStartInfo(MapperRtlDataList&, CNotifyParamRecordType) { publishEnum(statusStart, trigMgr_statusStart); }
void mapMainTriggerInit50Info(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishEnum(mainTriggerInit50, trigMgr_mainTriggerInit50);
}
void mapDelayedTriggerInit50Info(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishEnum(delayedTriggerInit50, trigMgr_delayedTriggerInit50);
}
void mapInternalInit50Info(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishEnum(internalInit50, trigMgr_internalInit50);
}
void mapInternalInit50ChangeInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    publishEnum(internalInit50Change, trigMgr_internalInit50Change);
}

// Shows the pattern the other hookups repeat: send the record under its item number, then
// subscribe the function that refills that same record.
void mapMainTriggerTypeHookup()
{
    send(trigitem::mainTriggerType, mainTriggerType);
    helper().subscribeToChange(trigMgr_mainTriggerType, &mapMainTriggerType);
}

void mapDelayEdgeHookup()
{
    send(trigitem::delayEdge, delayEdge);
    helper().subscribeToChange(trigMgr_delayEdgeAgg, &mapDelayEdgeInfo);
    // Second source for the same function. Without it, a delayed coupling that follows the main
    // trigger would keep the old value after the main coupling changed.
    helper().subscribeToChange(trigMgr_mainEdgeAgg, &mapDelayEdgeInfo);
    send(trigitem::delayEdgeSource, delayEdgeSource);
    helper().subscribeToChange(trigMgr_delayEdgeSource, &mapDelayEdgeSource);
    send(trigitem::delayTriggerLevel, delayTriggerLevel);
    helper().subscribeToChange(trigMgr_UIdelayedTriggerLevel, &mapDelayedTriggerLevel);
    send(trigitem::delayedState, delayedState);
    helper().subscribeToChange(trigMgr_delayedState, &mapDelayedState);
}

void mapStatusStartHookup()
{
    send(trigitem::statusStart, statusStart);
    helper().subscribeToChange(trigMgr_statusStart, &mapStatusStartInfo);
}

// Covers four items, not just the main trigger's: main, delayed, internal and internal change each
// have their own record and subscription.
void mapMainTriggerInit50Hookup()
{
    send(trigitem::mainTriggerInit50, mainTriggerInit50);
    helper().subscribeToChange(trigMgr_mainTriggerInit50, &mapMainTriggerInit50Info);
    send(trigitem::delayedTriggerInit50, delayedTriggerInit50);
    helper().subscribeToChange(trigMgr_delayedTriggerInit50, &mapDelayedTriggerInit50Info);
    send(trigitem::internalInit50, internalInit50);
    helper().subscribeToChange(trigMgr_internalInit50, &mapInternalInit50Info);
    send(trigitem::internalInit50Change, internalInit50Change);
    helper().subscribeToChange(trigMgr_internalInit50Change, &mapInternalInit50ChangeInfo);
}

// Empty, yet registered with SHELL_FUNC below like the hookup entry; removing the body means
// removing that registration and the header declaration too.
void trigMapInit() {}
void trigMapStartup() {}

// downmapHelper must be set before this is called, because the first sub-hookup already goes
// through helper() and would assert. The sub-hookups run first, then the items whose records are
// sent directly here.
void trigMapHookup()
{
    mapMainTriggerTypeHookup();
    mapMainPulseGlitchHookup();
    mapMainPulseRuntHookup();
    mapMainPulseWidthHookup();
    mapMainPulseTriggerClassHookup();
    mapMainPulseSourceHookup();
    mapMainPulseTimeoutHookup();
    mapMainPulseTransitionHookup();
    mapMainLogicHookup();
    mapStatusStartHookup();
    mapMainTriggerInit50Hookup();
    mapDelayEdgeHookup();
    mapMainCommHookup();
    mapMainSerialHookup();
    mapCommDataSourceHookup();
    mapMainVideoHookup();

    DownmapHelper& h = helper();
    send(trigitem::mainEdge, mainEdge);
    // trigMgr_mainEdgeAgg already carries mapDelayEdgeInfo, subscribed by mapDelayEdgeHookup
    // above, so one main edge change serves two records.
    h.subscribeToChange(trigMgr_mainEdgeAgg, &mapMainEdgeInfo);
    send(trigitem::triggerQualifier, triggerQualifier);
    h.subscribeToChange(trigMgr_triggerQualifierAgg, &mapTriggerQualifierInfo);
    // The holdoff selection is watched on its own in addition to trigMgr_triggerQualifierAgg; both
    // lead to the same mapping function.
    h.subscribeToChange(trigMgr_holdoffByActual, &mapTriggerQualifierInfo);
    send(trigitem::delaySequencer, delaySequencer);
    h.subscribeToChange(trigMgr_delaySequencerAgg, &mapDelaySequencerInfo);
    send(trigitem::mainTimePerDiv, mainTimePerDiv);
    h.subscribeToChange(horzCmdr_mainTDiv, &mapMainTimePerDiv);
    send(trigitem::horizAcqMode, horizAcqMode);
    h.subscribeToChange(horzCmdr_acqMode, &mapAcqMode);
    send(trigitem::acqMgrAcqType, acqMgrAcqType);
    h.subscribeToChange(acqMgr_acqType, &mapAcqType);

    hookupChannelTriggerInfo(trigitem::ch1TriggerInfo, chTriggerInfo[0], 0, &mapChannel1TriggerInfo);
    // Extra triggers for channel 1 alone. Neither the wavelength nor the probe type is stored in
    // the record; a change of either makes the six channel values be read again.
    h.subscribeToChange(optRefRcvr_wavelength, &mapChannel1TriggerInfo);
    h.subscribeToChangeAt(signalPathMgr_probeType, 0, &mapChannel1TriggerInfo);
    // Items for channels 2 to 4 are found by adding 1 to 3 to ch1TriggerInfo, so the four item
    // numbers must stay consecutive. Channel 3, for example, combines offset 2, element 2, index 2
    // and mapChannel3TriggerInfo.
    hookupChannelTriggerInfo(trigitem::ch1TriggerInfo + 1, chTriggerInfo[1], 1, &mapChannel2TriggerInfo);
    hookupChannelTriggerInfo(trigitem::ch1TriggerInfo + 2, chTriggerInfo[2], 2, &mapChannel3TriggerInfo);
    hookupChannelTriggerInfo(trigitem::ch1TriggerInfo + 3, chTriggerInfo[3], 3, &mapChannel4TriggerInfo);

    // From here on each item has one record, one parameter and one mapping function. When adding
    // one, keep the three matched: a wrong pairing still compiles, since the records share types
    // and the functions share a signature.
    send(trigitem::mainTriggerLevel, mainTriggerLevel);
    h.subscribeToChange(trigMgr_UImainTriggerLevel, &mapMainTriggerLevel);
    send(trigitem::pulseRuntHighThreshold, pulseRuntHighThreshold);
    h.subscribeToChange(trigMgr_UIruntHighThreshold, &mapPulseRuntHighThreshold);
    send(trigitem::pulseRuntLowThreshold, pulseRuntLowThreshold);
    h.subscribeToChange(trigMgr_UIruntLowThreshold, &mapPulseRuntLowThreshold);
    send(trigitem::pulseTransitionHighThreshold, pulseTransitionHighThreshold);
    h.subscribeToChange(trigMgr_UItransitionHighThreshold, &mapPulseTransitionHighThreshold);
    send(trigitem::pulseTransitionLowThreshold, pulseTransitionLowThreshold);
    h.subscribeToChange(trigMgr_UItransitionLowThreshold, &mapPulseTransitionLowThreshold);
    send(trigitem::mainEdgeSource, mainEdgeSource);
    h.subscribeToChange(trigMgr_mainEdgeSource, &mapMainEdgeSource);
    send(trigitem::mainTriggerForced, mainTriggerForced);
    h.subscribeToChange(trigMgr_mainTriggerForced, &mapMainTriggerForced);
    send(trigitem::delayedTriggerForced, delayedTriggerForced);
    h.subscribeToChange(trigMgr_delayedTriggerForced, &mapDelayedTriggerForced);
}

SHELL_FUNC(trigMapInit);
SHELL_FUNC(trigMapHookup);
SHELL_FUNC(trigMapStartup);
