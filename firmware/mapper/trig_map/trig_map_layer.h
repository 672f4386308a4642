// The trigger map layer of the acquisition block: every trigger setting goes down
// unchanged to the trigger system's receiving records (trigger/trigger_records.h),
// but the delayed coupling that follows the main trigger and the communication
// clock polarity. The serial trigger settings are registered and mapped to nothing.
// The auxiliary trigger output is a layer of its own: one word, item 0x380000.
#pragma once
#include <cstdint>

#include "mapper/mapper_control.h"

// Parameters the layer reads or registers, and the enumerators it compares or prints.
namespace trigmap {
// These constants are constexpr at namespace scope and so have internal linkage, which lets
// several source files include this header without duplicate definitions. The layer's source opens
// the namespace with a using directive, so a global name equal to one of these would become
// ambiguous there.
constexpr uint32_t trigMgr_mainActualCoupling = 0x00D74070;
constexpr uint32_t trigMgr_mainSlope = 0x00DC8070;
// Subscribed to by both mapMainEdgeInfo and mapDelayEdgeInfo, but not read: the mapping functions
// fetch coupling and slope through their own identifiers.
constexpr uint32_t trigMgr_mainEdgeAgg = 0x0206C064;
// Both read and subscribed to, beside trigMgr_triggerQualifierAgg, which is just subscribed to.
constexpr uint32_t trigMgr_holdoffByActual = 0x01CD4070;
// This and the requested time are read with getDouble and narrowed to float for the record. The
// getter has to fit the parameter, so check the existing reads before using an identifier
// somewhere new.
constexpr uint32_t trigMgr_holdoffActualTime = 0x012800E0;
constexpr uint32_t trigMgr_holdoffRequestedTime = 0x0128C07C;
constexpr uint32_t trigMgr_modeActual = 0x01D60070;
constexpr uint32_t trigMgr_triggerQualifierAgg = 0x02094064;
constexpr uint32_t trigMgr_actualBy = 0x00D3C0F0;
constexpr uint32_t trigMgr_delayEventsCount = 0x00D48054;
constexpr uint32_t trigMgr_delayTime = 0x00D5405C;
// Serves as the one subscription for the delay selection, event count and delay time, which
// mapDelaySequencerInfo reads separately.
constexpr uint32_t trigMgr_delaySequencerAgg = 0x020A4064;
constexpr uint32_t horzCmdr_mainTDiv = 0x009E4260;
constexpr uint32_t horzCmdr_acqMode = 0x00194170;
constexpr uint32_t acqMgr_acqType = 0x009AC070;
// The signalPathMgr parameters are held per channel. They are read with the At getters and watched
// with subscribeToChangeAt, using indexes 0 to 3; a call without an index would not say which
// channel is meant.
constexpr uint32_t signalPathMgr_acqPosition = 0x00C6805C;
constexpr uint32_t signalPathMgr_acqGain = 0x00C6405C;
constexpr uint32_t signalPathMgr_offset = 0x0054C05C;
// Two bandwidth identifiers work as a pair: this one supplies the value in the channel record, and
// signalPathMgr_bandwidthSetting below is the one whose change causes the read.
constexpr uint32_t signalPathMgr_UIbandwidth = 0x00D1C1F0;
constexpr uint32_t signalPathMgr_bandwidthSetting = 0x0051C054;
constexpr uint32_t signalPathMgr_probeGain = 0x013F005C;
constexpr uint32_t signalPathMgr_externalAtten = 0x0067405C;
// This and signalPathMgr_probeType are used purely as change sources for channel 1. The wavelength
// is subscribed to without an index, the probe type at index 0.
constexpr uint32_t optRefRcvr_wavelength = 0x01BE8070;
constexpr uint32_t signalPathMgr_probeType = 0x013E8068;
// Each of these five levels is both the parameter watched and the parameter read, as a float, by
// its own mapping function.
constexpr uint32_t trigMgr_UImainTriggerLevel = 0x017100DC;
constexpr uint32_t trigMgr_UIruntHighThreshold = 0x017300DC;
constexpr uint32_t trigMgr_UIruntLowThreshold = 0x017340DC;
constexpr uint32_t trigMgr_UItransitionHighThreshold = 0x017400DC;
constexpr uint32_t trigMgr_UItransitionLowThreshold = 0x017440DC;
constexpr uint32_t trigMgr_mainEdgeSource = 0x00D80070;
constexpr uint32_t trigMgr_mainTriggerForced = 0x00DCC070;
constexpr uint32_t trigMgr_delayedTriggerForced = 0x00D58070;
constexpr uint32_t trigMgr_mainTriggerType = 0x00DD82F0;
// May hold TRIGmainTrigger, which stands for whatever trigMgr_mainActualCoupling holds. Code that
// needs the real coupling must resolve it as mapDelayEdgeInfo does.
constexpr uint32_t trigMgr_delayActualCoupling = 0x00D400F0;
constexpr uint32_t trigMgr_delaySlope = 0x00D50070;
constexpr uint32_t trigMgr_delayEdgeAgg = 0x02064064;
constexpr uint32_t trigMgr_delayEdgeSource = 0x00EB8070;
constexpr uint32_t trigMgr_UIdelayedTriggerLevel = 0x010500DC;
constexpr uint32_t trigMgr_delayedState = 0x01370070;
constexpr uint32_t trigMgr_statusStart = 0x01374070;
// The four Init50 parameters are separate items with separate records, all hooked up by
// mapMainTriggerInit50Hookup.
constexpr uint32_t trigMgr_mainTriggerInit50 = 0x00DD00F0;
constexpr uint32_t trigMgr_delayedTriggerInit50 = 0x00D5C0F0;
constexpr uint32_t trigMgr_internalInit50 = 0x01AF8070;
constexpr uint32_t trigMgr_internalInit50Change = 0x01AFC070;
constexpr uint32_t trigMgr_glitchFilter = 0x00D68070;
constexpr uint32_t trigMgr_glitchPolarity = 0x00D6C070;
constexpr uint32_t trigMgr_glitchWidth = 0x00D7005C;
constexpr uint32_t trigMgr_mainPulseGlitchAgg = 0x02080064;
constexpr uint32_t trigMgr_runtPolarity = 0x00DF4070;
constexpr uint32_t trigMgr_runtWhen = 0x00DF8070;
constexpr uint32_t trigMgr_runtWidth = 0x00DFC05C;
constexpr uint32_t trigMgr_mainPulseRuntAgg = 0x02084064;
constexpr uint32_t trigMgr_widthHighLimit = 0x00E440DC;
constexpr uint32_t trigMgr_widthLowLimit = 0x00E480DC;
constexpr uint32_t trigMgr_widthPolarity = 0x00E4C070;
constexpr uint32_t trigMgr_widthWhen = 0x00E50070;
constexpr uint32_t trigMgr_mainPulseWidthAgg = 0x0208C064;
constexpr uint32_t trigMgr_mainPulseTriggerClass = 0x00DC0070;
constexpr uint32_t trigMgr_mainPulseSource = 0x00EBC070;
constexpr uint32_t trigMgr_timeoutPolarity = 0x00E38070;
constexpr uint32_t trigMgr_timeoutWidth = 0x00E3C05C;
constexpr uint32_t trigMgr_mainPulseTimeoutAgg = 0x02088064;
constexpr uint32_t trigMgr_transitionTime = 0x012A00DC;
constexpr uint32_t trigMgr_transitionPolarity = 0x0129C070;
constexpr uint32_t trigMgr_transitionWhen = 0x012A4070;
constexpr uint32_t trigMgr_mainPulseTransitionAgg = 0x02090064;
constexpr uint32_t trigMgr_mainLogicTriggerClass = 0x00DA8070;
constexpr uint32_t trigMgr_commonFunction = 0x00D2C070;
constexpr uint32_t trigMgr_commonInputCh1 = 0x00D30070;
constexpr uint32_t trigMgr_commonInputCh2 = 0x00D34070;
constexpr uint32_t trigMgr_commonInputCh3 = 0x00D38070;
constexpr uint32_t trigMgr_mainLogicCommonAgg = 0x02070064;
constexpr uint32_t trigMgr_patternCh4Input = 0x00DDC070;
constexpr uint32_t trigMgr_patternWhen = 0x00DE8070;
constexpr uint32_t trigMgr_patternLessLimit = 0x00DE005C;
constexpr uint32_t trigMgr_patternMoreLimit = 0x00DE405C;
constexpr uint32_t trigMgr_mainLogicPatternAgg = 0x02074064;
constexpr uint32_t trigMgr_stateInputCh4 = 0x00E30070;
constexpr uint32_t trigMgr_stateWhen = 0x00E34070;
constexpr uint32_t trigMgr_mainLogicStateAgg = 0x0207C064;
constexpr uint32_t trigMgr_setHoldClockEdge = 0x00E00070;
constexpr uint32_t trigMgr_setHoldHoldTime = 0x00E1405C;
constexpr uint32_t trigMgr_setHoldSetupTime = 0x00E1805C;
constexpr uint32_t trigMgr_mainLogicSetHoldAgg = 0x02078064;
constexpr uint32_t trigMgr_UImainLogicCh1Threshold = 0x017200DC;
constexpr uint32_t trigMgr_UImainLogicCh2Threshold = 0x017240DC;
constexpr uint32_t trigMgr_UImainLogicCh3Threshold = 0x017280DC;
constexpr uint32_t trigMgr_UImainLogicCh4Threshold = 0x0172C0DC;
constexpr uint32_t trigMgr_UIsetHoldClockLevel = 0x017380DC;
constexpr uint32_t trigMgr_UIsetHoldDataLevel = 0x0173C0DC;
constexpr uint32_t trigMgr_setHoldClockSource = 0x00E08070;
constexpr uint32_t trigMgr_setHoldDataSource = 0x00E10070;
constexpr uint32_t trigMgr_commAmiPulseForm = 0x0194C170;
constexpr uint32_t trigMgr_commCmiPulseForm = 0x01958170;
constexpr uint32_t trigMgr_mainCommTriggerClass = 0x01A840F0;
constexpr uint32_t trigMgr_commStandard = 0x01A582F0;
constexpr uint32_t trigMgr_commCode = 0x019EC1F0;
constexpr uint32_t trigMgr_commBitRate = 0x01A40160;
constexpr uint32_t trigMgr_commClockPolarity = 0x01A48070;
constexpr uint32_t trigMgr_commAmiHighThreshold = 0x01A3005C;
constexpr uint32_t trigMgr_commAmiLowThreshold = 0x01A3405C;
constexpr uint32_t maskPre_presampleAMIbits = 0x018D4050;
constexpr uint32_t maskPre_totalAMIbits = 0x018DC050;
constexpr uint32_t trigMgr_commSource = 0x01B64070;
constexpr uint32_t trigMgr_commSourceType = 0x01B68070;
constexpr uint32_t trigMgr_videoSource = 0x0010C0F0;
constexpr uint32_t trigMgr_videoFormat = 0x000D0170;
constexpr uint32_t trigMgr_videoHoldoff = 0x000D40F0;
constexpr uint32_t trigMgr_videoScanRate = 0x000E00F0;
constexpr uint32_t trigMgr_videoScanType = 0x000E40F0;
constexpr uint32_t trigMgr_videoTriggerOn = 0x000E80F0;
constexpr uint32_t trigMgr_triggerVideoOnLine = 0x000EC0D4;
constexpr uint32_t trigMgr_triggerVideoOnField = 0x000F40F0;
// The serial identifiers run through trigMgr_serialClockActive. As they are registered without a
// mapping, changing one of them sends nothing to the trigger system's records.
constexpr uint32_t trigMgr_serialBitRate = 0x01C2C160;
constexpr uint32_t trigMgr_serialCode = 0x01990170;
constexpr uint32_t trigMgr_serialPattern = 0x019A4168;
constexpr uint32_t trigMgr_serialDataSource = 0x01994070;
constexpr uint32_t trigMgr_serialClockSource = 0x01984070;
constexpr uint32_t trigMgr_serialClockPolarity = 0x01A6C070;
constexpr uint32_t trigMgr_UIserialClockLevel = 0x01C0805C;
constexpr uint32_t trigMgr_serialClockActive = 0x01C0C070;
constexpr uint32_t auxOutMgr_auxPolarity = 0x01318070;
constexpr uint32_t auxOutMgr_auxSrc = 0x0131C170;

// A coupling choice, not a coupling in itself: mapDelayEdgeInfo compares against it and replaces
// it with the main trigger's value before filling the record.
constexpr uint32_t TRIGmainTrigger = 0x00B54004;
constexpr uint32_t TRIGdc = 0x002EC004;
constexpr uint32_t TRIGsyncPositive = 0x003BC004;
constexpr uint32_t TRIGslopePositive = 0x003B0004;
constexpr uint32_t TRIGslopeNegative = 0x003AC004;
// By the layout given with auxTrigOutputWord, AUXmain yields source code 0, AUXdelayed 1 and any
// other source 2. AUXdelayed with AUXpositive thus makes the word 1, and with another polarity 1 +
// 4 = 5.
constexpr uint32_t AUXmain = 0x00500004;
constexpr uint32_t AUXdelayed = 0x004FC004;
constexpr uint32_t AUXpositive = 0x00508004;
// The video formats are not listed in numeric order, and other enumerators have values close by.
// Match them one by one; a range test or an index computed from the value would not follow this
// list.
constexpr uint32_t TRIGvideoFormatNTSC = 0x00EFC004;
constexpr uint32_t TRIGvideoFormatPAL = 0x00F00004;
constexpr uint32_t TRIGvideoFormatSECAM = 0x00F04004;
constexpr uint32_t TRIGvideoFormat1080i60 = 0x00EE4004;
constexpr uint32_t TRIGvideoFormat1080p24 = 0x00EE8004;
constexpr uint32_t TRIGvideoFormat720p = 0x00EF4004;
constexpr uint32_t TRIGvideoFormat480p = 0x00EF0004;
constexpr uint32_t TRIGvideoFormat1080i50 = 0x00EE0004;
constexpr uint32_t TRIGvideoFormat1080p25 = 0x00EEC004;
constexpr uint32_t TRIGvideoFormat1080sf24 = 0x00EDC004;
constexpr uint32_t TRIGvideoFormatCustom = 0x00EF8004;
constexpr uint32_t TRIGvideoHoldoffTime = 0x00F0C004;
constexpr uint32_t TRIGvideoHoldoffField = 0x00F08004;
// The suffix cannot be turned into a value by stepping: the first four lie 0x4000 apart, but the
// fifth is 0x00F60004 where the step would give 0x00F44004.
constexpr uint32_t TRIGvideoScanRate1 = 0x00F34004;
constexpr uint32_t TRIGvideoScanRate2 = 0x00F38004;
constexpr uint32_t TRIGvideoScanRate3 = 0x00F3C004;
constexpr uint32_t TRIGvideoScanRate4 = 0x00F40004;
constexpr uint32_t TRIGvideoScanRate5 = 0x00F60004;
constexpr uint32_t TRIGvideoScanInterlaced = 0x00F2C004;
constexpr uint32_t TRIGvideoScanProg = 0x00F30004;
// Easy to confuse with TRIGvideoOnFieldAll, Odd and Even below. This one selects triggering on a
// field as opposed to a line, while those say which field, and the values differ.
constexpr uint32_t TRIGvideoOnField = 0x00F78004;
constexpr uint32_t TRIGvideoOnLineAll = 0x00F20004;
constexpr uint32_t TRIGvideoOnLine = 0x00F1C004;
// The waveform channels are 0x4000 apart, starting from channel 1. They are identifiers and not
// the zero-based indexes that the per-channel parameters take.
constexpr uint32_t WFMch1 = 0x00448004;
constexpr uint32_t WFMch2 = 0x0044C004;
constexpr uint32_t WFMch3 = 0x00450004;
constexpr uint32_t WFMch4 = 0x00454004;
constexpr uint32_t TRIGvideoOnFieldAll = 0x00F10004;
// Odd has the higher value of the two, so comparing the numbers does not give the field order.
constexpr uint32_t TRIGvideoOnFieldOdd = 0x00F18004;
constexpr uint32_t TRIGvideoOnFieldEven = 0x00F14004;
}  // namespace trigmap

// Entries called by the start-up script (init and startup do nothing).
void trigMapInit();
// Needs downmapHelper to be set beforehand, since it asserts on a null pointer. It makes the
// sub-hookup calls listed below and then registers the edge, qualifier, delay, channel, level and
// forced-trigger items itself.
void trigMapHookup();
void trigMapStartup();
// Not called from trigMapHookup, so the auxiliary output needs this entry to be called in its own
// right.
void auxTrigMapHookup();

// Sub-hookups, in the order trigMapHookup calls them.
void mapMainTriggerTypeHookup();
// A new sub-hookup has to be added both to this list and to trigMapHookup; a declaration alone
// registers nothing.
void mapMainPulseGlitchHookup();
void mapMainPulseRuntHookup();
void mapMainPulseWidthHookup();
void mapMainPulseTriggerClassHookup();
void mapMainPulseSourceHookup();
void mapMainPulseTimeoutHookup();
void mapMainPulseTransitionHookup();
void mapMainLogicHookup();
void mapStatusStartHookup();
// Wider than its name: it also registers the delayed and the two internal Init50 items.
void mapMainTriggerInit50Hookup();
// Also subscribes to the main edge, and does so before trigMapHookup attaches mapMainEdgeInfo to
// the same parameter. The order has no effect on the values, because each mapping function reads
// the database for itself.
void mapDelayEdgeHookup();
void mapMainCommHookup();
void mapMainSerialHookup();
void mapCommDataSourceHookup();
void mapMainVideoHookup();

// The auxiliary output word: bits 0-1 the source (0 main, 1 delayed, 2 any other),
// bit 2 the polarity (0 positive, 1 any other).
uint32_t auxTrigOutputWord();

// Shell diagnostics: the name of a video trigger enumerator, or its undefined
// message with the identifier; then a newline.
void printVideoFormat(int32_t id);
// These functions take int32_t although the enumerators are uint32_t. The video values stay far
// below 0x80000000, the largest being 0x00F78004, so the conversion leaves them unchanged and
// positive.
void printVideoHoldoff(int32_t id);
void printVideoScanRate(int32_t id);
void printVideoScanType(int32_t id);
void printVideoTriggerOn(int32_t id);
void printVideoSource(int32_t id);
void printVideoOnField(int32_t id);
