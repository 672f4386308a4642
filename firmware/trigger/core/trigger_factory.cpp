/*
 * Builds the trigger system's object graph and ties it to setting records that live inside the
 * factory. makeDataReceivers registers each record under its item identifier, and the builders
 * pass pointers to those same records to type models, level models and selectors, so the address
 * of a record is the link between a setting and the objects using it. The main event becomes a
 * tree of selectors whose leaves are type models, while the delayed event has a single edge model
 * plus a sequencer. Level models carry an allocation rule that decides which comparator set they
 * lease from. Hardware power-on is a separate step, reported through a global flag.
 */
#include "trigger/trigger_factory.h"

#include "mapper/mapper_assert.h"
#include "shellSym.h"
#include "acquisition/acq_trig_aborter.h"
#include "trigger/comm_types.h"
#include "trigger/cvx_edge_implementor.h"
#include "trigger/cvx_logic_implementors.h"
#include "trigger/cvx_pulse_implementors.h"
#include "trigger/edge_type.h"
#include "trigger/cvx_trigger_calibrator.h"
#include "trigger/logic_types.h"
#include "trigger/pulse_types.h"
#include "trigger/cvx_sequencer_implementors.h"
#include "trigger/trigger_sequencers.h"
#include "trigger/trigger_system.h"
#include "trigger/video_impl.h"
#include "trigger/video_type.h"
#include "trigger/trig_supervisor.h"
#include "trigger/trigger_codes.h"

CvxTriggerFactory* trigFactory = nullptr;

namespace {

// Keys of the pulse and logic subtypes. Each must equal the value that arrives in the class record
// its selector is attached to; TRIGglitch also serves as the starting pulse class in
// makeDataReceivers.
constexpr uint32_t TRIGglitch = 0x008C8004u;
constexpr uint32_t TRIGrunt = 0x008F0004u;
constexpr uint32_t TRIGwidth = 0x00910004u;
constexpr uint32_t TRIGtimeout = 0x0093C004u;
constexpr uint32_t TRIGtransition = 0x00B60004u;
constexpr uint32_t TRIGpattern = 0x008E8004u;
constexpr uint32_t TRIGstate = 0x00900004u;
constexpr uint32_t TRIGsetupHold = 0x008BC004u;
// A main type of the settings that no trigger model serves.
constexpr uint32_t TRIGserial = 0x00E54004u;

// Binds one threshold to its channel. Callers pass the same source record here as to the type
// model, so that the level and the type refer to the same channel; the rule is fixed at
// construction and has no setter call here.
TriggerLevelModel* makeLevel(AnEnumInfo* source, AFloatInfo* level, int32_t rule)
{
    auto* levelModel = new TriggerLevelModel(rule);
    levelModel->attachToSource(source);
    levelModel->attachToLevel(level);
    return levelModel;
}

}  // namespace

// Only creates the factory and publishes it; no model, receiver or helper exists yet when this
// returns. Another call would build a second factory and repoint trigFactory to it.
CvxTriggerFactory* makeTriggerFactory()
{
    auto* factory = new CvxTriggerFactory();
    MAPPER_ASSERT_AS(factory != nullptr, "0", "../src/CvxTriggerFactory, line 60");
    trigFactory = factory;
    return factory;
}

void CvxTriggerFactory::makeTriggerHelpers()
{
    TriggerFactory::makeTriggerHelpers();
    // A fresh warehouse replaces any earlier one; the delayed aux look-up reads
    // this factory's main edge records.
    trigComparatorWarehouse = new CvxComparatorWarehouse(channelInfo);
    // These point at the value fields inside the factory's records, not at copies, so a reader
    // sees the current source and type without being told of a change. The factory must therefore
    // outlive every user of the two pointers.
    trigMainEdgeSourceRecord = &mainEdgeSource.value;
    trigMainTriggerTypeRecord = &mainTriggerType.value;
}

IQualifierImplementor* CvxTriggerFactory::makeQualifierImplementor() { return new CvxQualifierImplementor(); }

ITriggerCalibrator* CvxTriggerFactory::makeCalibrator() { return new CvxTriggerCalibrator(); }

// Each call builds new objects and overwrites the stored model pointers, so after a repeated call
// the members refer to the latest graph only.
ITriggerType* CvxTriggerFactory::makeTriggerTypeOn(int16_t index)
{
    if (index == 0)
        return makeMainTriggerType();
    return makeDelayTriggerType();
}

AbstractTriggerSequencer* CvxTriggerFactory::makeSequencerOn(int16_t index)
{
    if (index == 0)
        return new NullTriggerSequencer();
    // The assertion reports a wrong index, and the test after it still returns null if execution
    // continues past the assertion.
    MAPPER_ASSERT_AS(index == 1, "0", "../src/CvxTriggerFactory, line 196");
    if (index != 1)
        return nullptr;
    // The delayed event's type is the delayed edge model, on while the delayed
    // trigger is.
    delaySequencer = new TriggerSequencer();
    delaySequencer->attachToInfo(&delaySequencerInfo);
    // Called on the class, not on an object, so the delay record is shared by the edge
    // implementors as a whole, including those of the main event and the communication types.
    CvxEdgeImplementor::useDelayBy(&delaySequencerInfo.delayBy);
    delaySequencer->attachToState(&delayedState);
    // The implementor gets the same source record as the delayed edge model, which keeps the
    // sequencer and that model on one channel.
    delaySequencer->attachToImplementor(new CvxSequencerImplementor(&delayEdgeSource));
    return delaySequencer;
}

// Returns a separate implementor and leaves delaySequencer untouched; makeSequencerOn creates its
// own instead of calling this.
ISequencerImplementor* CvxTriggerFactory::makeSequencerImplementorOn(int16_t index)
{
    MAPPER_ASSERT_AS(index == 1, "0", "../src/CvxTriggerFactory, line 214");
    if (index != 1)
        return nullptr;
    return new CvxSequencerImplementor(&delayEdgeSource);
}

IEdgeImplementor* CvxTriggerFactory::makeEdgeImplementor(int16_t) { return new CvxEdgeImplementor(); }

CvxPGImplementor* CvxTriggerFactory::makePulseGlitchImplementor(int16_t) { return new CvxPGImplementor(); }

// The base class creates the event; this override adds the sequence identifier and remembers the
// pointer. The conditional on the left of the assignment selects the member to write, so index 0
// fills mainEvent and index 1 fills delayedEvent.
TriggerEvent* CvxTriggerFactory::makeTriggerEventOn(int16_t index)
{
    MAPPER_ASSERT_AS(numberOfEvents() > index, "numberOfEvents() > index", "../src/CvxTriggerFactory, line 173");
    TriggerEvent* event = TriggerFactory::makeTriggerEventOn(index);
    event->setSequenceId(index == 0 ? TRIG_SEQ_MAIN : TRIG_SEQ_DELAYED);
    (index == 0 ? mainEvent : delayedEvent) = event;
    return event;
}

// The main event's graph.

TriggerTypeSelector* CvxTriggerFactory::makeMainTriggerType()
{
    // The constructor argument equals the number of addSubtype calls that follow, here the five in
    // addMainTypesTo; the other selectors in the factory keep the same match. The unbuilt serial
    // code is not counted. Adding a subtype means raising this number too.
    mainSelector = new TriggerTypeSelector(5);
    mainSelector->attachToInfo(&mainTriggerType);
    addMainTypesTo(mainSelector);
    // The settings offer the serial type, which has no model here: selecting it
    // selects nothing instead of stopping the executor.
    mainSelector->addUnbuiltCode(TRIGserial);
    return mainSelector;
}

// Building the arguments constructs the whole tree below each main type. For example, a
// mainTriggerType of 0x008EC004 leads to the pulse selector, where a mainPulseTriggerClass of
// 0x008C8004 leads to the glitch model.
void CvxTriggerFactory::addMainTypesTo(TriggerTypeSelector* selector)
{
    selector->addSubtype(trigenum::TRIGedge, makeMainEdgeTriggerType());
    selector->addSubtype(trigenum::TRIGpulse, makeMainPulseTriggerTypes());
    selector->addSubtype(trigenum::TRIGlogic, makeMainLogicTriggerTypes());
    selector->addSubtype(trigenum::TRIGcomm, makeCommSourceTypes());
    selector->addSubtype(trigenum::TRIGvideoType, makeMainVideoTriggerType());
}

// Shared by the main, delayed and communication clock edges. The caller still has to set an edge
// implementor, since the choice differs between them.
EdgeTypeModel* CvxTriggerFactory::makeEdgeTriggerType(AnEnumInfo* source, AFloatInfo* level, TriggerEdgeInfo* edge,
                                                      int32_t rule)
{
    auto* model = new EdgeTypeModel();
    model->attachToSource(source);
    model->attachToInfo(edge);
    model->setLevelModel(makeLevel(source, level, rule));
    return model;
}

EdgeTypeModel* CvxTriggerFactory::makeMainEdgeTriggerType()
{
    // The main edge uses the main rule and the delayed edge the delayed rule, so the two events,
    // which can be in use together, do not ask for the same comparator set.
    mainEdgeModel = makeEdgeTriggerType(&mainEdgeSource, &mainTriggerLevel, &mainEdge, TRIG_ALLOC_MAIN);
    mainEdgeModel->setEdgeImplementor(new CvxEdgeImplementor());
    return mainEdgeModel;
}

EdgeTypeModel* CvxTriggerFactory::makeDelayTriggerType()
{
    delayEdgeModel = makeEdgeTriggerType(&delayEdgeSource, &delayTriggerLevel, &delayEdge, TRIG_ALLOC_DELAYED);
    delayEdgeModel->setEdgeImplementor(new CvxEdgeImplementor());
    return delayEdgeModel;
}

// Pulse.

PGTypeModel* CvxTriggerFactory::makeMainPulseGlitchTriggerType()
{
    auto* model = new PGTypeModel();
    model->attachToSource(&mainPulseSource);
    model->attachToInfo(&mainPulseGlitch);
    model->setLevelModel(makeLevel(&mainPulseSource, &mainTriggerLevel, TRIG_ALLOC_MAIN));
    model->setPulseImplementor(new CvxPGImplementor());
    return model;
}

PRTypeModel* CvxTriggerFactory::makeMainPulseRuntTriggerType()
{
    auto* model = new PRTypeModel();
    model->attachToSource(&mainPulseSource);
    model->attachToInfo(&mainPulseRunt);
    // Two thresholds are needed on one source at the same time, so they get different rules: the
    // high one takes the delayed set and the low one the main set. The high model is the first
    // argument; keep the order and the rules together when changing this.
    model->setThresholdModel(makeLevel(&mainPulseSource, &pulseRuntHighThreshold, TRIG_ALLOC_DELAYED),
                             makeLevel(&mainPulseSource, &pulseRuntLowThreshold, TRIG_ALLOC_MAIN));
    model->setPulseImplementor(new CvxPRImplementor());
    return model;
}

PWTypeModel* CvxTriggerFactory::makeMainPulseWidthTriggerType()
{
    auto* model = new PWTypeModel();
    model->attachToSource(&mainPulseSource);
    model->attachToInfo(&mainPulseWidth);
    model->setLevelModel(makeLevel(&mainPulseSource, &mainTriggerLevel, TRIG_ALLOC_MAIN));
    model->setPulseImplementor(new CvxPWImplementor());
    return model;
}

PTTypeModel* CvxTriggerFactory::makeMainPulseTimeoutTriggerType()
{
    auto* model = new PTTypeModel();
    model->attachToSource(&mainPulseSource);
    model->attachToInfo(&mainPulseTimeout);
    model->setLevelModel(makeLevel(&mainPulseSource, &mainTriggerLevel, TRIG_ALLOC_MAIN));
    model->setPulseImplementor(new CvxPTImplementor());
    return model;
}

PNTypeModel* CvxTriggerFactory::makeMainPulseTransitionTriggerType()
{
    auto* model = new PNTypeModel();
    model->attachToSource(&mainPulseSource);
    model->attachToInfo(&mainPulseTransition);
    // Same split as for the runt type, high on the delayed set and low on the main set, but with
    // the transition type's own pair of threshold records.
    model->setThresholdModel(makeLevel(&mainPulseSource, &pulseTransitionHighThreshold, TRIG_ALLOC_DELAYED),
                             makeLevel(&mainPulseSource, &pulseTransitionLowThreshold, TRIG_ALLOC_MAIN));
    model->setPulseImplementor(new CvxPNImplementor());
    return model;
}

TriggerTypeSelector* CvxTriggerFactory::makeMainPulseTriggerTypes()
{
    // The five models are made before the selector and kept in members, so the shell and tests can
    // reach a leaf directly without going through the selector.
    glitchModel = makeMainPulseGlitchTriggerType();
    runtModel = makeMainPulseRuntTriggerType();
    widthModel = makeMainPulseWidthTriggerType();
    timeoutModel = makeMainPulseTimeoutTriggerType();
    transitionModel = makeMainPulseTransitionTriggerType();
    pulseSelector = new TriggerTypeSelector(5);
    pulseSelector->attachToInfo(&mainPulseTriggerClass);
    pulseSelector->addSubtype(TRIGglitch, glitchModel);
    pulseSelector->addSubtype(TRIGrunt, runtModel);
    pulseSelector->addSubtype(TRIGwidth, widthModel);
    pulseSelector->addSubtype(TRIGtimeout, timeoutModel);
    pulseSelector->addSubtype(TRIGtransition, transitionModel);
    return pulseSelector;
}

// Logic.

TriggerLevelModel* CvxTriggerFactory::makeMainLogicThreshold(int32_t channel)
{
    // Level and source are picked by the same index: channel 2 pairs mainLogicThreshold[2] with
    // constChannelSource[2], which makeConstantData sets to WFMch3. Until that has run the source
    // value is zero, which is no channel code.
    MAPPER_ASSERT_AS(channel >= 0 && channel <= 3, "0", "../src/CvxTriggerFactory, line 420");
    if (channel < 0 || channel > 3)
        return nullptr;
    return makeLevel(&constChannelSource[channel], &mainLogicThreshold[channel], TRIG_ALLOC_LOGIC);
}

LPTypeModel* CvxTriggerFactory::makeMainLogicPatternTriggerType()
{
    auto* model = new LPTypeModel();
    // Takes two records: its own pattern settings and the common logic settings that the state
    // type also uses.
    model->attachToInfo(&mainLogicPattern);
    model->attachToInfo(&mainLogicCommon);
    for (int32_t i = 0; i < 4; ++i)
        model->setLevelModel(makeMainLogicThreshold(i), i);
    model->setLogicImplementor(new CvxLPImplementor());
    return model;
}

LSTypeModel* CvxTriggerFactory::makeMainLogicStateTriggerType()
{
    auto* model = new LSTypeModel();
    model->attachToInfo(&mainLogicState);
    model->attachToInfo(&mainLogicCommon);
    // Makes four more level models instead of reusing the pattern type's, though both sets are
    // attached to the same four threshold records. A changed channel threshold thus concerns both
    // types.
    for (int32_t i = 0; i < 4; ++i)
        model->setLevelModel(makeMainLogicThreshold(i), i);
    model->setLogicImplementor(new CvxLSImplementor());
    return model;
}

LSHTypeModel* CvxTriggerFactory::makeMainLogicSetupHoldTriggerType()
{
    auto* model = new LSHTypeModel();
    model->attachToInfo(&mainLogicSetHold);
    model->setLogicImplementor(new CvxLSHImplementor());
    // Clock and data may be on different channels, so each level has its own source record and its
    // own rule. Clock comes first in both setLevelModel and attachToSources; swapping the order in
    // one call only would pair a level with the wrong input.
    model->setLevelModel(makeLevel(&setHoldClockSource, &setHoldClockLevel, TRIG_ALLOC_MAIN),
                         makeLevel(&setHoldDataSource, &setHoldDataLevel, TRIG_ALLOC_DELAYED));
    model->attachToSources(&setHoldClockSource, &setHoldDataSource);
    return model;
}

TriggerTypeSelector* CvxTriggerFactory::makeMainLogicTriggerTypes()
{
    patternModel = makeMainLogicPatternTriggerType();
    stateModel = makeMainLogicStateTriggerType();
    setHoldModel = makeMainLogicSetupHoldTriggerType();
    logicSelector = new TriggerTypeSelector(3);
    logicSelector->attachToInfo(&mainLogicTriggerClass);
    logicSelector->addSubtype(TRIGpattern, patternModel);
    logicSelector->addSubtype(TRIGstate, stateModel);
    logicSelector->addSubtype(TRIGsetupHold, setHoldModel);
    return logicSelector;
}

// Video.

VideoModel* CvxTriggerFactory::makeMainVideoTriggerType()
{
    // Has a source record of its own but shares mainTriggerLevel with the edge and pulse types.
    videoModel = new VideoModel();
    videoModel->attachToInfo(&videoTrigInfo);
    videoModel->attachToSource(&mainVideoSource);
    // Leases from the delayed set although the video trigger is the main event's.
    videoModel->setLevelModel(makeLevel(&mainVideoSource, &mainTriggerLevel, TRIG_ALLOC_DELAYED));
    videoModel->setVideoImplementor(new VideoImpl());
    return videoModel;
}

// Communication.

namespace {

// Works for any model that can be default-constructed and offers these attach methods, which here
// means NRZ and MLT3. The edge implementor is left to the caller.
template <class Model>
Model* makeCommEdge(AnEnumInfo* source, AFloatInfo* level, TriggerEdgeInfo* edge, int32_t rule,
                    CommCommonInfo* common)
{
    auto* model = new Model();
    model->attachToSource(source);
    model->attachToInfo(edge);
    model->attachToCommon(common);
    model->setLevelModel(makeLevel(source, level, rule));
    return model;
}

}  // namespace

CCTypeModel* CvxTriggerFactory::makeCmiTriggerType(AnEnumInfo* source, AFloatInfo* level, TriggerEdgeInfo* edge,
                                                   int32_t rule)
{
    // Repeats the steps of makeCommEdge because this model's constructor needs the channel
    // records, which the template cannot pass.
    auto* model = new CCTypeModel(channelInfo);
    model->attachToSource(source);
    model->attachToInfo(edge);
    model->attachToCommon(&mainCommCommon);
    model->setLevelModel(makeLevel(source, level, rule));
    return model;
}

NRZTypeModel* CvxTriggerFactory::makeNrzTriggerType(AnEnumInfo* source, AFloatInfo* level, TriggerEdgeInfo* edge,
                                                    int32_t rule)
{
    return makeCommEdge<NRZTypeModel>(source, level, edge, rule, &mainCommCommon);
}

MLT3TypeModel* CvxTriggerFactory::makeMlt3TriggerType(AnEnumInfo* source, AFloatInfo* level, TriggerEdgeInfo* edge,
                                                      int32_t rule)
{
    return makeCommEdge<MLT3TypeModel>(source, level, edge, rule, &mainCommCommon);
}

// Called once for the plus-one and once for the minus-one pulse form, so each has its own aborter,
// level pair and implementor while sharing all records. The model is attached to commAMIpulseform,
// the same record that amiSelector uses to choose between them.
CATypeModel* CvxTriggerFactory::makeMainCommAmiTriggerType()
{
    auto* model = new CATypeModel(channelInfo);
    model->attachToSource(&commSource);
    model->attachToInfo(&commAMIpulseform);
    model->attachToCommon(&mainCommCommon);
    model->attachToBits(&commBitInfo);
    model->setAborter(new AcqTrigAborter());
    model->setThresholdModel(makeLevel(&commSource, &commAMIHighThreshold, TRIG_ALLOC_DELAYED),
                             makeLevel(&commSource, &commAMILowThreshold, TRIG_ALLOC_MAIN));
    // The implementor class is the one the pulse transition type uses, which likewise works with a
    // high and a low threshold.
    model->setCommImplementor(new CvxPNImplementor());
    return model;
}

CCTypeModel* CvxTriggerFactory::makeMainCommCmiTriggerType()
{
    // The edge is the constant dcRise, not a received setting. Rule and implementor come from
    // virtual calls, so a derived factory can change both without replacing this builder.
    CCTypeModel* model = makeCmiTriggerType(&commSource, &mainTriggerLevel, &dcRise, makeBestAllocationRule());
    model->attachToCmiInfo(&mainCommCMI);
    model->setAborter(new AcqTrigAborter());
    model->setEdgeImplementor(makeBestEdgeImplementor());
    return model;
}

NRZTypeModel* CvxTriggerFactory::makeMainCommNrzTriggerType()
{
    NRZTypeModel* model = makeNrzTriggerType(&commSource, &mainTriggerLevel, &dcRise, makeBestAllocationRule());
    model->setEdgeImplementor(makeBestEdgeImplementor());
    return model;
}

MLT3TypeModel* CvxTriggerFactory::makeMainCommMLT3TriggerType()
{
    // Rule and implementor are fixed here, so overriding makeBestAllocationRule or
    // makeBestEdgeImplementor leaves MLT3 and the AMI eye diagram as they are; replace this
    // builder to change them.
    MLT3TypeModel* model = makeMlt3TriggerType(&commSource, &mainTriggerLevel, &dcRise, TRIG_ALLOC_MAIN);
    model->setEdgeImplementor(new CvxEdgeImplementor());
    return model;
}

EdgeTypeModel* CvxTriggerFactory::makeCommBasicClockType()
{
    // Unlike the data types, the clock takes its edge from the received commClockPolarity. The
    // constant dcRise is only handed to makeInit50Safe as the edge a wrapper may use.
    EdgeTypeModel* model =
        makeEdgeTriggerType(&commSource, &mainTriggerLevel, &commClockPolarity, makeBestAllocationRule());
    model->setEdgeImplementor(makeBestEdgeImplementor());
    // A replacement may wrap the type; the selector takes whatever comes back.
    return dynamic_cast<EdgeTypeModel*>(makeInit50Safe(model, &commSource, &dcRise));
}

// Yields a second, independent model. As the call is virtual, replacing makeCommBasicClockType
// changes the recovered clock as well, unless this method is replaced too.
EdgeTypeModel* CvxTriggerFactory::makeCommRecoveredType() { return makeCommBasicClockType(); }

// A hook that passes the type through unchanged. An override has to return an object that is an
// EdgeTypeModel, because the caller's dynamic_cast turns anything else into null.
ITriggerType* CvxTriggerFactory::makeInit50Safe(ITriggerType* type, AnEnumInfo*, TriggerEdgeInfo*) { return type; }

// Used by the CMI, NRZ and communication clock builders; the main edge, delayed edge and MLT3
// builders create their implementor directly.
IEdgeImplementor* CvxTriggerFactory::makeBestEdgeImplementor() { return new CvxEdgeImplementor(); }

TriggerTypeSelector* CvxTriggerFactory::makeAmiCommTriggerTypes()
{
    amiPlusModel = makeMainCommAmiTriggerType();
    amiMinusModel = makeMainCommAmiTriggerType();
    // The eye diagram is served by an MLT3 model, so it follows mainTriggerLevel, whereas the
    // plus-one and minus-one models follow the two AMI thresholds.
    amiEyeModel = makeMainCommMLT3TriggerType();
    amiSelector = new TriggerTypeSelector(3);
    amiSelector->attachToInfo(&commAMIpulseform);
    amiSelector->addSubtype(commcode::TRIGplusOne, amiPlusModel);
    amiSelector->addSubtype(commcode::TRIGminusOne, amiMinusModel);
    amiSelector->addSubtype(commcode::TRIGeyeDiagram, amiEyeModel);
    return amiSelector;
}

TriggerTypeSelector* CvxTriggerFactory::makeMainCommTriggerTypes()
{
    TriggerTypeSelector* ami = makeAmiCommTriggerTypes();
    cmiModel = makeMainCommCmiTriggerType();
    nrzModel = makeMainCommNrzTriggerType();
    // A separate object from amiEyeModel, although the same builder makes both.
    mlt3Model = makeMainCommMLT3TriggerType();
    commCodeSelector = new TriggerTypeSelector(4);
    commCodeSelector->attachToInfo(&mainCommTriggerClass);
    commCodeSelector->addSubtype(commcode::MASKcodeAMI, ami);
    commCodeSelector->addSubtype(commcode::MASKcodeCMI, cmiModel);
    commCodeSelector->addSubtype(commcode::MASKcodeNRZ, nrzModel);
    commCodeSelector->addSubtype(commcode::MASKcodeMLT3, mlt3Model);
    return commCodeSelector;
}

// The top of the communication branch. An AMI plus-one trigger is reached through four records in
// turn: mainTriggerType TRIGcomm, commSourceType TRIGdata, mainCommTriggerClass MASKcodeAMI and
// commAMIpulseform TRIGplusOne. Clock and recovered end at this level, so the code class and pulse
// form do not matter for them.
TriggerTypeSelector* CvxTriggerFactory::makeCommSourceTypes()
{
    TriggerTypeSelector* data = makeMainCommTriggerTypes();
    commClockModel = makeCommBasicClockType();
    commRecoveredModel = makeCommRecoveredType();
    commSourceSelector = new TriggerTypeSelector(3);
    commSourceSelector->attachToInfo(&commSourceType);
    commSourceSelector->addSubtype(commcode::TRIGdata, data);
    commSourceSelector->addSubtype(commcode::TRIGclock, commClockModel);
    commSourceSelector->addSubtype(commcode::TRIGrecovered, commRecoveredModel);
    return commSourceSelector;
}

// Answers from the receiver table, not from recordOf. A new item needs an entry in both, or it
// counts as owned while recordOf returns null for it.
bool CvxTriggerFactory::ownsItem(int32_t identifier)
{
    return triggerReceiverOf(identifier) != nullptr;
}

// The result is untyped, and the size used for receiving comes from the receiver table, so that
// size has to agree with the record returned here. Records not declared in this class, such as
// statusStart, are inherited.
void* CvxTriggerFactory::recordOf(int32_t identifier)
{
    // The channel items and the logic thresholds each rely on four consecutive identifiers:
    // mainLogicCh1Threshold + 2 gives mainLogicThreshold[2], and + 4 falls outside the range and
    // goes on to the switch.
    if (identifier >= trigitem::ch1TriggerInfo && identifier < trigitem::ch1TriggerInfo + 4)
        return &channelInfo[identifier - trigitem::ch1TriggerInfo];
    if (identifier >= trigitem::mainLogicCh1Threshold && identifier < trigitem::mainLogicCh1Threshold + 4)
        return &mainLogicThreshold[identifier - trigitem::mainLogicCh1Threshold];
    switch (identifier) {
    case trigitem::delayedTriggerType: return &delayedTriggerType;
    case trigitem::mainTriggerType: return &mainTriggerType;
    case trigitem::mainPulseTriggerClass: return &mainPulseTriggerClass;
    case trigitem::mainLogicTriggerClass: return &mainLogicTriggerClass;
    case trigitem::mainCommTriggerClass: return &mainCommTriggerClass;
    case trigitem::mainEdge: return &mainEdge;
    case trigitem::mainEdgeSource: return &mainEdgeSource;
    case trigitem::mainTriggerLevel: return &mainTriggerLevel;
    case trigitem::delayEdge: return &delayEdge;
    case trigitem::delayEdgeSource: return &delayEdgeSource;
    case trigitem::delayTriggerLevel: return &delayTriggerLevel;
    case trigitem::mainTriggerInit50: return &mainTriggerInit50;
    case trigitem::delayedTriggerInit50: return &delayedTriggerInit50;
    case trigitem::mainPulseSource: return &mainPulseSource;
    case trigitem::mainPulseGlitch: return &mainPulseGlitch;
    case trigitem::mainPulseRunt: return &mainPulseRunt;
    case trigitem::mainPulseWidth: return &mainPulseWidth;
    case trigitem::mainPulseTimeout: return &mainPulseTimeout;
    case trigitem::mainPulseTransition: return &mainPulseTransition;
    case trigitem::pulseRuntHighThreshold: return &pulseRuntHighThreshold;
    case trigitem::pulseRuntLowThreshold: return &pulseRuntLowThreshold;
    case trigitem::pulseTransitionHighThreshold: return &pulseTransitionHighThreshold;
    case trigitem::pulseTransitionLowThreshold: return &pulseTransitionLowThreshold;
    case trigitem::mainLogicCommon: return &mainLogicCommon;
    case trigitem::mainLogicPattern: return &mainLogicPattern;
    case trigitem::mainLogicState: return &mainLogicState;
    case trigitem::mainLogicSetHold: return &mainLogicSetHold;
    case trigitem::setHoldClockLevel: return &setHoldClockLevel;
    case trigitem::setHoldDataLevel: return &setHoldDataLevel;
    case trigitem::setHoldClockSource: return &setHoldClockSource;
    case trigitem::setHoldDataSource: return &setHoldDataSource;
    case trigitem::videoTrigInfo: return &videoTrigInfo;
    case trigitem::mainVideoSource: return &mainVideoSource;
    case trigitem::commSource: return &commSource;
    case trigitem::commSourceType: return &commSourceType;
    case trigitem::commAMIpulseform: return &commAMIpulseform;
    case trigitem::mainCommCMI: return &mainCommCMI;
    case trigitem::mainCommCommon: return &mainCommCommon;
    case trigitem::commAMIHighThreshold: return &commAMIHighThreshold;
    case trigitem::commAMILowThreshold: return &commAMILowThreshold;
    case trigitem::commBitInfo: return &commBitInfo;
    case trigitem::commClockPolarity: return &commClockPolarity;
    case trigitem::internalInit50: return &internalInit50;
    case trigitem::internalInit50Change: return &internalInit50Change;
    case trigitem::mainTriggerForced: return &mainTriggerForced;
    case trigitem::delayedTriggerForced: return &delayedTriggerForced;
    case trigitem::statusStart: return &statusStart;
    case trigitem::delayedState: return &delayedState;
    case trigitem::triggerQualifier: return &triggerQualifier;
    case trigitem::mainTimePerDiv: return &mainTimePerDiv;
    case trigitem::horizAcqMode: return &horizAcqMode;
    case trigitem::acqMgrAcqType: return &acqMgrAcqType;
    // The names differ on purpose of use: the member delaySequencer is the sequencer object, while
    // the item's data belongs in delaySequencerInfo.
    case trigitem::delaySequencer: return &delaySequencerInfo;
    default: return nullptr;
    }
}

// These records have no case in recordOf, so no delivery overwrites them and their values hold
// once set.
void CvxTriggerFactory::makeConstantData()
{
    const uint32_t channelCodes[4] = {trigenum::WFMch1, trigenum::WFMch2, trigenum::WFMch3, trigenum::WFMch4};
    for (int32_t ch = 0; ch < 4; ++ch)
        constChannelSource[ch].value = channelCodes[ch];
    // Coupling comes first, then slope.
    dcRise = {trigenum::TRIGdc, trigenum::TRIGslopePositive};
}

void CvxTriggerFactory::makeDataReceivers()
{
    makeConstantData();
    for (const TriggerReceiver& item : triggerReceivers) {
        // A nonzero reset field registers the item with RTL_RESET_ACQ, zero with RTL_RESET_ASYNC.
        receiveDataInto(static_cast<uint32_t>(item.id), recordOf(item.id), static_cast<uint32_t>(item.size),
                        item.reset != 0 ? RTL_RESET_ACQ : RTL_RESET_ASYNC);
        // What the models see before the first delivery: the pulse class selects
        // the glitch type, the delayed edge is on channel 1.
        if (item.id == trigitem::mainPulseTriggerClass)
            mainPulseTriggerClass.value = TRIGglitch;
        else if (item.id == trigitem::delayEdgeSource)
            delayEdgeSource.value = trigenum::WFMch1;
    }
}

bool trigHardwareReady = false;

void initializeTriggerHW()
{
    // The flag goes up only after the supervisor setup has returned, because the implementors and
    // comparators start programming hardware once it is true. Nothing here lowers it again.
    setupTrigSupervisor();
    trigHardwareReady = true;
}

SHELL_FUNC(initializeTriggerHW);
