// The trigger system's receiving records: one layout per item of the trigger map
// layer, shared by the layer that fills them and the receivers that take them in.
// Every field is 32 bits wide but the time per division; enumerations travel as
// enumerator identifiers.
#pragma once
#include <cstdint>

struct TrigEnumRecord {   // an item of one enumerator
    uint32_t value;
};
struct TrigLevelRecord {   // a level or threshold in volts
    float level;
};
struct TrigEdgeRecord {   // mainEdge, delayEdge
    uint32_t coupling;
    uint32_t slope;
};
struct TrigQualifierRecord {
    uint32_t holdoffBy;
    float actualHoldoff;
    float requestedHoldoff;
    uint32_t mode;
};
struct TrigDelaySequencerRecord {
    uint32_t delayBy;
    uint32_t reserved;   // always 0
    int32_t eventCount;
    float delayTime;
};
struct TrigTimePerDivRecord {
    double timePerDiv;
};
struct ChannelTriggerInfo {
    float acqPosition;
    float acqGain;
    float offset;
    uint32_t bandwidth;
    float probeGain;
    float externalAtten;
};
struct TrigGlitchRecord {
    uint32_t filter;
    uint32_t polarity;
    float width;
};
struct TrigRuntRecord {
    uint32_t polarity;
    uint32_t when;
    float width;
};
struct TrigWidthRecord {
    float highLimit;
    float lowLimit;
    uint32_t polarity;
    uint32_t when;
};
struct TrigTimeoutRecord {
    uint32_t polarity;
    float width;
};
struct TrigTransitionRecord {
    float time;
    uint32_t polarity;
    uint32_t when;
};
struct TrigLogicCommonRecord {
    uint32_t function;
    uint32_t inputCh1;
    uint32_t inputCh2;
    uint32_t inputCh3;
};
struct TrigPatternRecord {
    uint32_t ch4Input;
    uint32_t when;
    float lessLimit;
    float moreLimit;
};
struct TrigStateRecord {
    uint32_t ch4Input;
    uint32_t when;
};
struct TrigSetHoldRecord {
    uint32_t clockEdge;
    float holdTime;
    float setupTime;
};
struct TrigCmiRecord {
    uint32_t pulseForm;
    uint32_t reserved;   // always 0
};
struct TrigCommCommonRecord {
    uint32_t standard;
    uint32_t code;
    float bitRate;
};
struct TrigCommClockRecord {
    uint32_t coupling;
    uint32_t slope;
};
struct TrigCommBitsRecord {
    int32_t leadingBits;
    int32_t totalBits;
};
struct TrigVideoRecord {
    uint32_t format;
    uint32_t holdoff;
    uint32_t scanRate;
    uint32_t scanType;
    uint32_t triggerOn;
    int32_t line;
    uint32_t field;
};

// Items of the trigger system (0x300001-0x30004B) and the auxiliary output word.
namespace trigitem {
constexpr int32_t delayedTriggerForced = 0x300001;
constexpr int32_t mainTriggerForced = 0x300002;
constexpr int32_t mainTriggerInit50 = 0x300003;
constexpr int32_t delayedTriggerInit50 = 0x300004;
constexpr int32_t mainTriggerType = 0x300006;
constexpr int32_t mainPulseTriggerClass = 0x300007;
constexpr int32_t mainLogicTriggerClass = 0x300008;
constexpr int32_t mainCommTriggerClass = 0x300009;
constexpr int32_t mainTriggerLevel = 0x30000a;
constexpr int32_t delayTriggerLevel = 0x30000b;
constexpr int32_t mainLogicCh1Threshold = 0x30000c;   // to 0x30000f for channel 4
constexpr int32_t setHoldClockLevel = 0x300010;
constexpr int32_t setHoldDataLevel = 0x300011;
constexpr int32_t pulseRuntHighThreshold = 0x300012;
constexpr int32_t pulseRuntLowThreshold = 0x300013;
constexpr int32_t pulseTransitionHighThreshold = 0x300014;
constexpr int32_t pulseTransitionLowThreshold = 0x300015;
constexpr int32_t delaySequencer = 0x300016;
constexpr int32_t mainEdge = 0x300018;
constexpr int32_t mainEdgeSource = 0x300019;
constexpr int32_t delayEdge = 0x30001a;
constexpr int32_t delayEdgeSource = 0x30001b;
constexpr int32_t mainLogicCommon = 0x30001c;
constexpr int32_t mainLogicPattern = 0x30001d;
constexpr int32_t mainLogicState = 0x30001e;
constexpr int32_t mainLogicSetHold = 0x30001f;
constexpr int32_t mainPulseSource = 0x300020;
constexpr int32_t mainPulseGlitch = 0x300021;
constexpr int32_t mainPulseRunt = 0x300022;
constexpr int32_t mainPulseTransition = 0x300023;
constexpr int32_t mainPulseTimeout = 0x300024;
constexpr int32_t mainPulseWidth = 0x300025;
constexpr int32_t ch1TriggerInfo = 0x300026;   // to 0x300029 for channel 4
constexpr int32_t triggerQualifier = 0x30002c;
constexpr int32_t statusStart = 0x30002e;
constexpr int32_t delayedState = 0x30002f;
constexpr int32_t setHoldClockSource = 0x300030;
constexpr int32_t setHoldDataSource = 0x300031;
constexpr int32_t commAMIpulseform = 0x300032;
constexpr int32_t mainCommCMI = 0x300033;
constexpr int32_t mainCommCommon = 0x300034;
constexpr int32_t commAMIHighThreshold = 0x300037;
constexpr int32_t commAMILowThreshold = 0x300038;
constexpr int32_t mainTimePerDiv = 0x300039;
constexpr int32_t internalInit50 = 0x30003c;
constexpr int32_t internalInit50Change = 0x30003d;
constexpr int32_t commSource = 0x30003e;
constexpr int32_t commSourceType = 0x30003f;
constexpr int32_t commBitInfo = 0x300040;
constexpr int32_t videoTrigInfo = 0x300047;
constexpr int32_t commClockPolarity = 0x300048;
constexpr int32_t mainVideoSource = 0x300049;
constexpr int32_t horizAcqMode = 0x30004a;
constexpr int32_t acqMgrAcqType = 0x30004b;

constexpr int32_t auxTrigOutput = 0x380000;
}  // namespace trigitem

// Each trigger item with the size of its record, ascending by identifier.
struct TrigItemSize {
    int32_t id;
    int32_t size;
};
inline constexpr TrigItemSize triggerItemSizes[] = {
    {trigitem::delayedTriggerForced, sizeof(TrigEnumRecord)},
    {trigitem::mainTriggerForced, sizeof(TrigEnumRecord)},
    {trigitem::mainTriggerInit50, sizeof(TrigEnumRecord)},
    {trigitem::delayedTriggerInit50, sizeof(TrigEnumRecord)},
    {trigitem::mainTriggerType, sizeof(TrigEnumRecord)},
    {trigitem::mainPulseTriggerClass, sizeof(TrigEnumRecord)},
    {trigitem::mainLogicTriggerClass, sizeof(TrigEnumRecord)},
    {trigitem::mainCommTriggerClass, sizeof(TrigEnumRecord)},
    {trigitem::mainTriggerLevel, sizeof(TrigLevelRecord)},
    {trigitem::delayTriggerLevel, sizeof(TrigLevelRecord)},
    {trigitem::mainLogicCh1Threshold, sizeof(TrigLevelRecord)},
    {trigitem::mainLogicCh1Threshold + 1, sizeof(TrigLevelRecord)},
    {trigitem::mainLogicCh1Threshold + 2, sizeof(TrigLevelRecord)},
    {trigitem::mainLogicCh1Threshold + 3, sizeof(TrigLevelRecord)},
    {trigitem::setHoldClockLevel, sizeof(TrigLevelRecord)},
    {trigitem::setHoldDataLevel, sizeof(TrigLevelRecord)},
    {trigitem::pulseRuntHighThreshold, sizeof(TrigLevelRecord)},
    {trigitem::pulseRuntLowThreshold, sizeof(TrigLevelRecord)},
    {trigitem::pulseTransitionHighThreshold, sizeof(TrigLevelRecord)},
    {trigitem::pulseTransitionLowThreshold, sizeof(TrigLevelRecord)},
    {trigitem::delaySequencer, sizeof(TrigDelaySequencerRecord)},
    {trigitem::mainEdge, sizeof(TrigEdgeRecord)},
    {trigitem::mainEdgeSource, sizeof(TrigEnumRecord)},
    {trigitem::delayEdge, sizeof(TrigEdgeRecord)},
    {trigitem::delayEdgeSource, sizeof(TrigEnumRecord)},
    {trigitem::mainLogicCommon, sizeof(TrigLogicCommonRecord)},
    {trigitem::mainLogicPattern, sizeof(TrigPatternRecord)},
    {trigitem::mainLogicState, sizeof(TrigStateRecord)},
    {trigitem::mainLogicSetHold, sizeof(TrigSetHoldRecord)},
    {trigitem::mainPulseSource, sizeof(TrigEnumRecord)},
    {trigitem::mainPulseGlitch, sizeof(TrigGlitchRecord)},
    {trigitem::mainPulseRunt, sizeof(TrigRuntRecord)},
    {trigitem::mainPulseTransition, sizeof(TrigTransitionRecord)},
    {trigitem::mainPulseTimeout, sizeof(TrigTimeoutRecord)},
    {trigitem::mainPulseWidth, sizeof(TrigWidthRecord)},
    {trigitem::ch1TriggerInfo, sizeof(ChannelTriggerInfo)},
    {trigitem::ch1TriggerInfo + 1, sizeof(ChannelTriggerInfo)},
    {trigitem::ch1TriggerInfo + 2, sizeof(ChannelTriggerInfo)},
    {trigitem::ch1TriggerInfo + 3, sizeof(ChannelTriggerInfo)},
    {trigitem::triggerQualifier, sizeof(TrigQualifierRecord)},
    {trigitem::statusStart, sizeof(TrigEnumRecord)},
    {trigitem::delayedState, sizeof(TrigEnumRecord)},
    {trigitem::setHoldClockSource, sizeof(TrigEnumRecord)},
    {trigitem::setHoldDataSource, sizeof(TrigEnumRecord)},
    {trigitem::commAMIpulseform, sizeof(TrigEnumRecord)},
    {trigitem::mainCommCMI, sizeof(TrigCmiRecord)},
    {trigitem::mainCommCommon, sizeof(TrigCommCommonRecord)},
    {trigitem::commAMIHighThreshold, sizeof(TrigLevelRecord)},
    {trigitem::commAMILowThreshold, sizeof(TrigLevelRecord)},
    {trigitem::mainTimePerDiv, sizeof(TrigTimePerDivRecord)},
    {trigitem::internalInit50, sizeof(TrigEnumRecord)},
    {trigitem::internalInit50Change, sizeof(TrigEnumRecord)},
    {trigitem::commSource, sizeof(TrigEnumRecord)},
    {trigitem::commSourceType, sizeof(TrigEnumRecord)},
    {trigitem::commBitInfo, sizeof(TrigCommBitsRecord)},
    {trigitem::videoTrigInfo, sizeof(TrigVideoRecord)},
    {trigitem::commClockPolarity, sizeof(TrigCommClockRecord)},
    {trigitem::mainVideoSource, sizeof(TrigEnumRecord)},
    {trigitem::horizAcqMode, sizeof(TrigEnumRecord)},
    {trigitem::acqMgrAcqType, sizeof(TrigEnumRecord)},
};
