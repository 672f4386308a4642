// The trigger system's receiving records: one layout per item of the trigger map
// layer, shared by the layer that fills them and the receivers that take them in.
// Words of 32 bits in the processor's order; the time per division is the one
// 64-bit value. Enumerations travel as enumerator identifiers.
#pragma once
#include <cstdint>

// Fixes the record layout of each trigger item, names the item identifiers, and lists in two
// tables what the map layer sends and what the trigger system receives. An identifier leads to its
// sent size in triggerItemSizes and to its received size and reset level in triggerReceivers.
// Static assertions tie these together at compile time: layouts to byte counts, the receiver table
// to its length, and each sent item to a receiver of equal size. After a layout change
// triggerItemSizes follows by sizeof, but the assertions and the literal sizes in triggerReceivers
// have to be edited by hand.
struct AnEnumInfo {   // an item of one enumerator
    uint32_t value;
};
struct AFloatInfo {   // a level or threshold in volts
    float level;
};
struct ADoubleInfo {   // the main time per division, seconds
    double timePerDiv;
};
struct TriggerEdgeInfo {   // mainEdge, delayEdge, commClockPolarity
    uint32_t coupling;
    uint32_t slope;
};
struct TriggerQualifierInfo {
    uint32_t holdoffBy;
    float actualHoldoff;      // seconds
    float requestedHoldoff;   // seconds
    uint32_t mode;            // TRIGauto or TRIGnormal
};
struct CalvixSequencerInfo {
    uint32_t delayBy;   // TRIGdelayByTime or TRIGdelayByEvents
    // Holds eventCount at byte 8 and delayTime at byte 12; without this word both would move down
    // by 4 and the record would shrink to 12 bytes.
    uint32_t reserved;  // no setting fills it
    int32_t eventCount;
    float delayTime;    // seconds
};
struct ChannelTriggerInfo {
    float acqPosition;
    float acqGain;
    float offset;
    uint32_t bandwidth;
    float probeGain;
    float externalAtten;
};
struct PulseGlitchInfo {
    uint32_t filter;
    uint32_t polarity;
    float width;
};
struct PulseRuntInfo {
    uint32_t polarity;
    uint32_t when;
    float width;
};
struct PulseWidthInfo {
    float highLimit;
    float lowLimit;
    uint32_t polarity;
    uint32_t when;
};
struct PulseTimeoutInfo {
    uint32_t polarity;
    float width;
};
// Twelve bytes like the glitch and runt records, but the time comes first here, so reading one as
// another passes a size check and mixes up the fields.
struct PulseTransitionInfo {
    float time;
    uint32_t polarity;
    uint32_t when;
};
// Inputs of channels 1 to 3 only. Channel 4 comes with LogicPatternInfo or LogicStateInfo, because
// in a state trigger it is the clock edge; a complete pattern or state setting therefore needs two
// records.
struct LogicCommonInfo {
    uint32_t function;
    uint32_t inputCh1;
    uint32_t inputCh2;
    uint32_t inputCh3;
};
struct LogicPatternInfo {
    uint32_t ch4Input;
    uint32_t when;
    float lessLimit;
    float moreLimit;
};
struct LogicStateInfo {
    uint32_t ch4Input;   // the clock edge on channel 4
    uint32_t when;
};
struct LogicSetupAndHoldInfo {
    uint32_t clockEdge;
    // Hold comes before setup, and both are floats, so swapping them would not be caught by a size
    // check.
    float holdTime;
    float setupTime;
};
struct CommCommonInfo {
    uint32_t standard;
    uint32_t code;
    float bitRate;
};
struct CommCMIInfo {
    uint32_t pulseForm;
    uint32_t reserved;   // no setting fills it
};
struct CommBitInfo {
    int32_t leadingBits;   // presample bits
    int32_t totalBits;
};
// Seven words, 28 bytes, the largest record; KeptItem in the facade has room for 32.
struct TrigVideoInfo {
    uint32_t format;
    uint32_t holdoff;
    uint32_t scanRate;
    uint32_t scanType;
    uint32_t triggerOn;
    int32_t line;
    uint32_t field;
};

// The map layer writes these words raw: any padding or change of width would move
// a field.
static_assert(sizeof(AnEnumInfo) == 4 && sizeof(AFloatInfo) == 4 && sizeof(ADoubleInfo) == 8);
// Size checks catch padding and changed widths only. Exchanging coupling and slope would still
// give 8 bytes and compile, yet each would receive the other's value.
static_assert(sizeof(TriggerEdgeInfo) == 8);
static_assert(sizeof(TriggerQualifierInfo) == 16);
static_assert(sizeof(CalvixSequencerInfo) == 16);
static_assert(sizeof(ChannelTriggerInfo) == 24);
static_assert(sizeof(PulseGlitchInfo) == 12);
static_assert(sizeof(PulseRuntInfo) == 12);
static_assert(sizeof(PulseWidthInfo) == 16);
static_assert(sizeof(PulseTimeoutInfo) == 8);
static_assert(sizeof(PulseTransitionInfo) == 12);
static_assert(sizeof(LogicCommonInfo) == 16);
static_assert(sizeof(LogicPatternInfo) == 16);
static_assert(sizeof(LogicStateInfo) == 8);
static_assert(sizeof(LogicSetupAndHoldInfo) == 12);
static_assert(sizeof(CommCommonInfo) == 12);
static_assert(sizeof(CommCMIInfo) == 8);
static_assert(sizeof(CommBitInfo) == 8);
static_assert(sizeof(TrigVideoInfo) == 28);

// Earlier names of the layouts, kept for the code that uses them.
using TrigEnumRecord = AnEnumInfo;
using TrigLevelRecord = AFloatInfo;
using TrigEdgeRecord = TriggerEdgeInfo;
using TrigQualifierRecord = TriggerQualifierInfo;
using TrigDelaySequencerRecord = CalvixSequencerInfo;
using TrigTimePerDivRecord = ADoubleInfo;
using TrigGlitchRecord = PulseGlitchInfo;
using TrigRuntRecord = PulseRuntInfo;
using TrigWidthRecord = PulseWidthInfo;
using TrigTimeoutRecord = PulseTimeoutInfo;
using TrigTransitionRecord = PulseTransitionInfo;
using TrigLogicCommonRecord = LogicCommonInfo;
using TrigPatternRecord = LogicPatternInfo;
using TrigStateRecord = LogicStateInfo;
using TrigSetHoldRecord = LogicSetupAndHoldInfo;
using TrigCmiRecord = CommCMIInfo;
using TrigCommCommonRecord = CommCommonInfo;
using TrigCommClockRecord = TriggerEdgeInfo;
using TrigCommBitsRecord = CommBitInfo;
using TrigVideoRecord = TrigVideoInfo;

// Items of the trigger system (0x300001-0x30004B) and the auxiliary output word.
namespace trigitem {
// Has an entry in triggerReceivers but none in triggerItemSizes, so the facade makes no copy of it
// and triggerItemReceived returns -1.
constexpr int32_t delayedTriggerType = 0x300005;
constexpr int32_t delayedTriggerForced = 0x300001;
constexpr int32_t mainTriggerForced = 0x300002;
// Main comes before delayed here, the reverse of the forced pair at 0x300001 and 0x300002, so the
// one pair cannot be reached from the other by a fixed offset.
constexpr int32_t mainTriggerInit50 = 0x300003;
constexpr int32_t delayedTriggerInit50 = 0x300004;
constexpr int32_t mainTriggerType = 0x300006;
constexpr int32_t mainPulseTriggerClass = 0x300007;
constexpr int32_t mainLogicTriggerClass = 0x300008;
constexpr int32_t mainCommTriggerClass = 0x300009;
constexpr int32_t mainTriggerLevel = 0x30000a;
constexpr int32_t delayTriggerLevel = 0x30000b;
// Channel n is at this value plus n - 1: channel 3 is 0x30000c + 2 = 0x30000e.
constexpr int32_t mainLogicCh1Threshold = 0x30000c;   // to 0x30000f for channel 4
constexpr int32_t setHoldClockLevel = 0x300010;
constexpr int32_t setHoldDataLevel = 0x300011;
constexpr int32_t pulseRuntHighThreshold = 0x300012;
constexpr int32_t pulseRuntLowThreshold = 0x300013;
constexpr int32_t pulseTransitionHighThreshold = 0x300014;
constexpr int32_t pulseTransitionLowThreshold = 0x300015;
constexpr int32_t delaySequencer = 0x300016;
// There is no constant for 0x300017, so the identifiers have gaps and cannot be turned into table
// indexes by subtracting the first one.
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
// Channel 4 is 0x300026 + 3 = 0x300029; the four values must stay consecutive because both tables
// add 1 to 3 to this one.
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
// Uses the whole TriggerEdgeInfo, so a coupling word precedes the slope and the size is 8, not 4
// as for a lone enumerator.
constexpr int32_t commClockPolarity = 0x300048;
constexpr int32_t mainVideoSource = 0x300049;
constexpr int32_t horizAcqMode = 0x30004a;
constexpr int32_t acqMgrAcqType = 0x30004b;

// Outside the range of the trigger items and in neither table; the facade keeps its copy in a
// separate KeptItem, set up through trigObserveAuxOutput.
constexpr int32_t auxTrigOutput = 0x380000;
}  // namespace trigitem

// Each trigger item with the size of its record, ascending by identifier.
struct TrigItemSize {
    int32_t id;
    int32_t size;
};
// The facade makes one KeptItem for each entry, in the same order. An item added here also needs
// an entry of equal size in triggerReceivers, or the check near the end of the header fails to
// compile.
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

// The trigger system's receivers in the order the factory registers them: every
// item it takes in, with its record's size and its reset level (1: a change
// restarts the acquisition, 0: applied while acquiring). The delayed trigger type
// is received but read by no model.
struct TriggerReceiver {
    int32_t id;
    // Written as a number, not with sizeof, and compared with the sent size by
    // receivedWithItsSize. The delayed trigger type is not in the sent table, so its 4 has to be
    // kept right by hand.
    int32_t size;
    // Related items can differ: the setup-and-hold clock level and clock source have 1, the data
    // level and data source 0.
    int32_t reset;
};
// Registration order, not ascending: internalInit50 (0x30003c) stands before statusStart
// (0x30002e). A lookup has to scan the table instead of halving it.
inline constexpr TriggerReceiver triggerReceivers[] = {
    {trigitem::delayedTriggerForced, 4, 0},
    {trigitem::mainTriggerForced, 4, 0},
    {trigitem::mainTriggerInit50, 4, 1},
    {trigitem::delayedTriggerInit50, 4, 1},
    {trigitem::internalInit50, 4, 1},
    {trigitem::internalInit50Change, 4, 1},
    {trigitem::statusStart, 4, 0},
    {trigitem::delayedTriggerType, 4, 1},
    {trigitem::mainTriggerType, 4, 1},
    {trigitem::mainPulseTriggerClass, 4, 1},
    {trigitem::mainLogicTriggerClass, 4, 1},
    {trigitem::mainTriggerLevel, 4, 0},
    {trigitem::delayTriggerLevel, 4, 0},
    {trigitem::mainLogicCh1Threshold, 4, 0},
    {trigitem::mainLogicCh1Threshold + 1, 4, 0},
    {trigitem::mainLogicCh1Threshold + 2, 4, 0},
    {trigitem::mainLogicCh1Threshold + 3, 4, 0},
    {trigitem::setHoldClockLevel, 4, 1},
    {trigitem::setHoldDataLevel, 4, 0},
    {trigitem::setHoldClockSource, 4, 1},
    {trigitem::setHoldDataSource, 4, 0},
    {trigitem::pulseRuntHighThreshold, 4, 0},
    {trigitem::pulseRuntLowThreshold, 4, 0},
    {trigitem::pulseTransitionHighThreshold, 4, 0},
    {trigitem::pulseTransitionLowThreshold, 4, 0},
    {trigitem::delaySequencer, 16, 1},
    {trigitem::triggerQualifier, 16, 1},
    {trigitem::mainEdge, 8, 1},
    {trigitem::mainEdgeSource, 4, 1},
    {trigitem::delayedState, 4, 1},
    {trigitem::delayEdge, 8, 1},
    {trigitem::delayEdgeSource, 4, 1},
    {trigitem::mainLogicCommon, 16, 1},
    {trigitem::mainLogicPattern, 16, 1},
    {trigitem::mainLogicState, 8, 1},
    {trigitem::mainLogicSetHold, 12, 1},
    {trigitem::mainPulseSource, 4, 1},
    {trigitem::mainPulseGlitch, 12, 1},
    {trigitem::mainPulseRunt, 12, 1},
    {trigitem::mainPulseTransition, 12, 1},
    {trigitem::mainPulseTimeout, 8, 1},
    {trigitem::mainPulseWidth, 16, 1},
    {trigitem::commSource, 4, 1},
    {trigitem::commSourceType, 4, 1},
    {trigitem::mainCommTriggerClass, 4, 1},
    {trigitem::commClockPolarity, 8, 1},
    {trigitem::commAMIpulseform, 4, 1},
    {trigitem::mainCommCMI, 8, 1},
    {trigitem::mainCommCommon, 12, 1},
    {trigitem::commAMIHighThreshold, 4, 0},
    {trigitem::commAMILowThreshold, 4, 0},
    {trigitem::ch1TriggerInfo, 24, 0},
    {trigitem::ch1TriggerInfo + 1, 24, 0},
    {trigitem::ch1TriggerInfo + 2, 24, 0},
    {trigitem::ch1TriggerInfo + 3, 24, 0},
    {trigitem::mainTimePerDiv, 8, 1},
    {trigitem::horizAcqMode, 4, 1},
    {trigitem::acqMgrAcqType, 4, 1},
    {trigitem::commBitInfo, 8, 1},
    {trigitem::videoTrigInfo, 28, 1},
    {trigitem::mainVideoSource, 4, 1},
};
inline constexpr int32_t TRIGGER_RECEIVER_COUNT = sizeof triggerReceivers / sizeof triggerReceivers[0];
// The 60 sent items plus the delayed trigger type. This catches an entry added or dropped where
// the size check cannot, such as the loss of the one type that is received but not sent.
static_assert(TRIGGER_RECEIVER_COUNT == 61);

namespace trigrecords_detail {
// Every item the map layer delivers is received with the size it is sent with.
constexpr bool receivedWithItsSize()
{
    // Checks one direction only: each sent item needs a receiver, while a receiver without a sent
    // item passes. For videoTrigInfo the sent size is sizeof(TrigVideoInfo) = 28 and the receiver
    // says 28, so found becomes true.
    for (const TrigItemSize& sent : triggerItemSizes) {
        bool found = false;
        // Once true, found stays true, so one entry of the right size is enough even if an
        // identifier were listed twice, while triggerReceiverOf takes the first match. Identifiers
        // therefore have to stay unique in the table.
        for (const TriggerReceiver& r : triggerReceivers)
            if (r.id == sent.id)
                found = found || r.size == sent.size;
        if (!found)
            return false;
    }
    return true;
}
// Runs while compiling, so a mismatch stops the build of each source that includes the header, and
// costs nothing at run time.
static_assert(receivedWithItsSize());
}  // namespace trigrecords_detail

// The receiver of an item, else null.
constexpr const TriggerReceiver* triggerReceiverOf(int32_t id)
{
    // A plain scan over at most 61 entries. The pointer leads into the constant table, so it stays
    // valid and the caller must not free it.
    for (const TriggerReceiver& r : triggerReceivers)
        if (r.id == id)
            return &r;
    // Reached for an identifier outside the table, such as auxTrigOutput, so the result needs a
    // null check before its size or reset is used.
    return nullptr;
}
