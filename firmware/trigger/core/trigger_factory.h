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

class IEdgeImplementor;
class IPGImplementor;
class ISequencerImplementor;
class ITriggerType;
class CvxEdgeImplementor;
class CvxPGImplementor;
class CvxSequencerImplementor;

class CvxTriggerFactory : public TriggerFactory {
public:
    CvxTriggerFactory() = default;

    // The calibrator, then a new warehouse on the channels' records.
    void makeTriggerHelpers() override;
    // makeConstantData, then every trigger item's receiver in registration order;
    // the pulse class and the delayed edge source get their first values on the way.
    void makeDataReceivers() override;
    IQualifierImplementor* makeQualifierImplementor() override;
    // 0: the main selector tree; any other index: a delayed edge type.
    ITriggerType* makeTriggerTypeOn(int16_t index) override;
    // The main event (A) and the delayed event (B).
    int16_t numberOfEvents() override { return 2; }
    ITriggerCalibrator* makeCalibrator() override;
    // 0: a null sequencer; 1: the delay sequencer with its hardware implementor.
    AbstractTriggerSequencer* makeSequencerOn(int16_t index) override;
    // The events named as the trigger hardware names them: 45 main, 46 delayed.
    TriggerEvent* makeTriggerEventOn(int16_t index) override;

    // Builders a derived factory may replace; the others call them through the
    // object so that a replacement takes effect everywhere.
    virtual EdgeTypeModel* makeMainEdgeTriggerType();
    virtual NRZTypeModel* makeMainCommNrzTriggerType();
    virtual MLT3TypeModel* makeMainCommMLT3TriggerType();
    virtual CCTypeModel* makeMainCommCmiTriggerType();
    virtual EdgeTypeModel* makeCommBasicClockType();
    virtual EdgeTypeModel* makeCommRecoveredType();
    // The communication levels' rule: always the main-event comparator.
    virtual int32_t makeBestAllocationRule() { return TRIG_ALLOC_MAIN; }
    virtual ITriggerType* makeInit50Safe(ITriggerType* type, AnEnumInfo* source, TriggerEdgeInfo* edge);
    virtual IEdgeImplementor* makeBestEdgeImplementor();
    // Edge, pulse, logic, communication and video under the main selector.
    virtual void addMainTypesTo(TriggerTypeSelector* selector);

    // The constant records: the logic thresholds' channels and the DC rising edge.
    void makeConstantData();
    TriggerTypeSelector* makeMainTriggerType();
    TriggerTypeSelector* makeMainPulseTriggerTypes();
    TriggerTypeSelector* makeMainLogicTriggerTypes();
    TriggerTypeSelector* makeCommSourceTypes();
    TriggerTypeSelector* makeMainCommTriggerTypes();
    TriggerTypeSelector* makeAmiCommTriggerTypes();
    EdgeTypeModel* makeDelayTriggerType();
    PGTypeModel* makeMainPulseGlitchTriggerType();
    PRTypeModel* makeMainPulseRuntTriggerType();
    PWTypeModel* makeMainPulseWidthTriggerType();
    PTTypeModel* makeMainPulseTimeoutTriggerType();
    PNTypeModel* makeMainPulseTransitionTriggerType();
    LPTypeModel* makeMainLogicPatternTriggerType();
    LSTypeModel* makeMainLogicStateTriggerType();
    LSHTypeModel* makeMainLogicSetupHoldTriggerType();
    // Channel 0-3: that channel's threshold on its constant source, logic rule.
    TriggerLevelModel* makeMainLogicThreshold(int32_t channel);
    CATypeModel* makeMainCommAmiTriggerType();
    VideoModel* makeMainVideoTriggerType();
    // The models with their level model (level record, source record, rule) and
    // no implementor.
    EdgeTypeModel* makeEdgeTriggerType(AnEnumInfo* source, AFloatInfo* level, TriggerEdgeInfo* edge, int32_t rule);
    CCTypeModel* makeCmiTriggerType(AnEnumInfo* source, AFloatInfo* level, TriggerEdgeInfo* edge, int32_t rule);
    NRZTypeModel* makeNrzTriggerType(AnEnumInfo* source, AFloatInfo* level, TriggerEdgeInfo* edge, int32_t rule);
    MLT3TypeModel* makeMlt3TriggerType(AnEnumInfo* source, AFloatInfo* level, TriggerEdgeInfo* edge, int32_t rule);
    // Not used by the construction.
    IEdgeImplementor* makeEdgeImplementor(int16_t index);
    CvxPGImplementor* makePulseGlitchImplementor(int16_t index);
    // Index 1 only: the delayed event's sequencer implementor.
    ISequencerImplementor* makeSequencerImplementorOn(int16_t index);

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
