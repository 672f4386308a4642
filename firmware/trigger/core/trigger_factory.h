// The trigger system's wiring: the trigger setting records as data items, every
// type model with its level models and hardware implementor, the selector trees of
// the main event (edge, pulse, logic, communication, video), the delayed edge
// model, the two events and the comparator warehouse. Built at the acquisition
// block's hookup; lives until power-off.
#pragma once
#include <cstdint>

#include "trigger/trigger_level.h"

class EdgeTypeModel;
class TriggerTypeSelector;
class PGTypeModel;
class PRTypeModel;
class PWTypeModel;
class PTTypeModel;
class PNTypeModel;
class LPTypeModel;
class LSTypeModel;
class LSHTypeModel;
class VideoModel;
class CATypeModel;
class CCTypeModel;
class NRZTypeModel;
class MLT3TypeModel;
class TriggerEvent;
class TriggerQualifier;
class TriggerSequencer;
class TriggerSystem;

class CvxTriggerFactory {
public:
    CvxTriggerFactory();
    // Records as data items, then the events' trees and the warehouse hooked up.
    void hookup();
    // Switches the trigger system on: the qualifier and both events (their first
    // programming runs in the next pass).
    void startup();
    // Whether an item is received into one of the factory's records.
    static bool ownsItem(int32_t identifier);
    // The record an item of the factory is received into, else null.
    void* recordOf(int32_t identifier);

    TriggerSystem* system = nullptr;
    TriggerQualifier* qualifier = nullptr;
    TriggerSequencer* delaySequencer = nullptr;
    TriggerEvent* mainEvent = nullptr;
    TriggerEvent* delayedEvent = nullptr;
    TriggerTypeSelector* mainSelector = nullptr;
    TriggerTypeSelector* pulseSelector = nullptr;
    TriggerTypeSelector* logicSelector = nullptr;
    TriggerTypeSelector* commSourceSelector = nullptr;
    TriggerTypeSelector* commCodeSelector = nullptr;
    TriggerTypeSelector* amiSelector = nullptr;
    EdgeTypeModel* mainEdgeModel = nullptr;
    EdgeTypeModel* delayEdgeModel = nullptr;
    PGTypeModel* glitchModel = nullptr;
    PRTypeModel* runtModel = nullptr;
    PWTypeModel* widthModel = nullptr;
    PTTypeModel* timeoutModel = nullptr;
    PNTypeModel* transitionModel = nullptr;
    LPTypeModel* patternModel = nullptr;
    LSTypeModel* stateModel = nullptr;
    LSHTypeModel* setHoldModel = nullptr;
    VideoModel* videoModel = nullptr;
    EdgeTypeModel* commClockModel = nullptr;
    EdgeTypeModel* commRecoveredModel = nullptr;
    CATypeModel* amiPlusModel = nullptr;
    CATypeModel* amiMinusModel = nullptr;
    MLT3TypeModel* amiEyeModel = nullptr;
    CCTypeModel* cmiModel = nullptr;
    NRZTypeModel* nrzModel = nullptr;
    MLT3TypeModel* mlt3Model = nullptr;

    // The records (never owned by the models).
    AnEnumInfo delayedTriggerType{};   // received, read by no model
    AnEnumInfo mainTriggerType{};
    TriggerEdgeInfo mainEdge{};
    AnEnumInfo mainEdgeSource{};
    AFloatInfo mainTriggerLevel{};
    TriggerEdgeInfo delayEdge{};
    AnEnumInfo delayEdgeSource{};
    AFloatInfo delayTriggerLevel{};
    AnEnumInfo mainTriggerInit50{};
    AnEnumInfo delayedTriggerInit50{};
    AnEnumInfo internalInit50{};
    AnEnumInfo internalInit50Change{};
    AnEnumInfo mainTriggerForced{};
    AnEnumInfo delayedTriggerForced{};
    AnEnumInfo statusStart{};
    AnEnumInfo delayedState{};
    TrigQualifierRecord triggerQualifier{};
    TrigTimePerDivRecord mainTimePerDiv{};
    AnEnumInfo horizAcqMode{};
    AnEnumInfo acqMgrAcqType{};
    TrigDelaySequencerRecord delaySequencerInfo{};
    ChannelTriggerInfo channelInfo[4]{};
    // Pulse.
    AnEnumInfo mainPulseTriggerClass{};
    AnEnumInfo mainPulseSource{};
    TrigGlitchRecord mainPulseGlitch{};
    TrigRuntRecord mainPulseRunt{};
    TrigWidthRecord mainPulseWidth{};
    TrigTimeoutRecord mainPulseTimeout{};
    TrigTransitionRecord mainPulseTransition{};
    AFloatInfo pulseRuntHighThreshold{};
    AFloatInfo pulseRuntLowThreshold{};
    AFloatInfo pulseTransitionHighThreshold{};
    AFloatInfo pulseTransitionLowThreshold{};
    // Logic.
    AnEnumInfo mainLogicTriggerClass{};
    TrigLogicCommonRecord mainLogicCommon{};
    TrigPatternRecord mainLogicPattern{};
    TrigStateRecord mainLogicState{};
    TrigSetHoldRecord mainLogicSetHold{};
    AFloatInfo mainLogicThreshold[4]{};
    AnEnumInfo constChannelSource[4]{};   // constants: each logic threshold's channel
    AFloatInfo setHoldClockLevel{};
    AFloatInfo setHoldDataLevel{};
    AnEnumInfo setHoldClockSource{};
    AnEnumInfo setHoldDataSource{};
    // Video.
    TrigVideoRecord videoTrigInfo{};
    AnEnumInfo mainVideoSource{};
    // Communication.
    AnEnumInfo commSource{};
    AnEnumInfo commSourceType{};
    AnEnumInfo mainCommTriggerClass{};
    AnEnumInfo commAMIpulseform{};
    TrigCmiRecord mainCommCMI{};
    TrigCommCommonRecord mainCommCommon{};
    AFloatInfo commAMIHighThreshold{};
    AFloatInfo commAMILowThreshold{};
    TrigCommBitsRecord commBitInfo{};
    TriggerEdgeInfo commClockPolarity{};
    TriggerEdgeInfo dcRise{};   // a constant: DC coupled, rising

private:
    void buildPulse();
    void buildLogic();
    void buildVideo();
    void buildComm();
    void buildSystem();
};

// The factory of the running firmware (made by the trigger facade's hookup); null before.
extern CvxTriggerFactory* trigFactory;

// The trigger hardware's power-on programming. Until it has run, the implementors
// and comparators program nothing (a block started without the trigger hardware).
void initializeTriggerHW();
extern bool trigHardwareReady;
