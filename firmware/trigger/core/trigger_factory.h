// The trigger system's wiring on this hardware: the trigger setting records as
// data items, every type model with its level models and hardware implementor,
// the selector trees of the main event (edge, pulse, logic, communication, video),
// the delayed edge model, the sequencers and the comparator warehouse. The
// abstract factory drives the construction and the start-up phases; everything
// lives until power-off.
#pragma once
#include <cstdint>

#include "trigger/abstract_trigger_factory.h"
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
class TriggerSequencer;
class TriggerSystem;

class CvxTriggerFactory : public TriggerFactory {
public:
    CvxTriggerFactory() = default;

    // The calibrator, then a new warehouse on the channels' records.
    void makeTriggerHelpers() override;
    // The constant records, the records' values before the first delivery, then
    // every trigger item's receiver.
    void makeDataReceivers() override;
    IQualifierImplementor* makeQualifierImplementor() override;
    // 0: the main selector tree; any other index: the delayed edge type.
    ITriggerType* makeTriggerTypeOn(int16_t index) override;
    // The main event (A) and the delayed event (B).
    int16_t numberOfEvents() override { return 2; }
    ITriggerCalibrator* makeCalibrator() override;
    // 0: a null sequencer; 1: the delay sequencer with its hardware implementor.
    AbstractTriggerSequencer* makeSequencerOn(int16_t index) override;
    // The events named as the trigger hardware names them: 45 main, 46 delayed.
    TriggerEvent* makeTriggerEventOn(int16_t index) override;

    // Whether an item is received into one of the factory's records.
    static bool ownsItem(int32_t identifier);
    // The record an item of the factory is received into, else null.
    void* recordOf(int32_t identifier);

    // What the construction made, for the shell and the tests.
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

    // The records (never owned by the models); the system's, the qualifier's and
    // the events' are the abstract factory's.
    AnEnumInfo delayedTriggerType{};   // received, read by no model
    AnEnumInfo mainTriggerType{};
    TriggerEdgeInfo mainEdge{};
    AnEnumInfo mainEdgeSource{};
    AFloatInfo mainTriggerLevel{};
    TriggerEdgeInfo delayEdge{};
    AnEnumInfo delayEdgeSource{};
    AFloatInfo delayTriggerLevel{};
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
    void buildMainTree();
    void buildPulse();
    void buildLogic();
    void buildVideo();
    void buildComm();
};

// A new hardware factory, also kept as trigFactory.
CvxTriggerFactory* makeTriggerFactory();
// The factory of the running firmware as the hardware factory (the same object as
// triggerFactory); null before.
extern CvxTriggerFactory* trigFactory;

// The trigger hardware's power-on programming. Until it has run, the implementors
// and comparators program nothing (a block started without the trigger hardware).
void initializeTriggerHW();
extern bool trigHardwareReady;
