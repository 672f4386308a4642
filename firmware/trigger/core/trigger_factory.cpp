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

TriggerLevelModel* makeLevel(AnEnumInfo* source, AFloatInfo* level, int32_t rule)
{
    auto* levelModel = new TriggerLevelModel(rule);
    levelModel->attachToSource(source);
    levelModel->attachToLevel(level);
    return levelModel;
}

EdgeTypeModel* makeEdgeModel(AnEnumInfo* source, TriggerEdgeInfo* edge, AFloatInfo* level, int32_t rule)
{
    auto* model = new EdgeTypeModel();
    model->attachToSource(source);
    model->attachToInfo(edge);
    model->setLevelModel(makeLevel(source, level, rule));
    model->setEdgeImplementor(new CvxEdgeImplementor());
    return model;
}

}  // namespace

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
    trigMainEdgeSourceRecord = &mainEdgeSource.value;
    trigMainTriggerTypeRecord = &mainTriggerType.value;
}

IQualifierImplementor* CvxTriggerFactory::makeQualifierImplementor() { return new CvxQualifierImplementor(); }

ITriggerCalibrator* CvxTriggerFactory::makeCalibrator() { return new CvxTriggerCalibrator(); }

ITriggerType* CvxTriggerFactory::makeTriggerTypeOn(int16_t index)
{
    if (index == 0) {
        buildMainTree();
        return mainSelector;
    }
    delayEdgeModel = makeEdgeModel(&delayEdgeSource, &delayEdge, &delayTriggerLevel, TRIG_ALLOC_DELAYED);
    return delayEdgeModel;
}

AbstractTriggerSequencer* CvxTriggerFactory::makeSequencerOn(int16_t index)
{
    if (index == 0)
        return new NullTriggerSequencer();
    MAPPER_ASSERT_AS(index == 1, "0", "../src/CvxTriggerFactory, line 196");
    if (index != 1)
        return nullptr;
    // The delayed event's type is the delayed edge model, on while the delayed
    // trigger is.
    delaySequencer = new TriggerSequencer();
    delaySequencer->attachToInfo(&delaySequencerInfo);
    CvxEdgeImplementor::useDelayBy(&delaySequencerInfo.delayBy);
    delaySequencer->attachToState(&delayedState);
    delaySequencer->attachToImplementor(new CvxSequencerImplementor(&delayEdgeSource));
    return delaySequencer;
}

TriggerEvent* CvxTriggerFactory::makeTriggerEventOn(int16_t index)
{
    MAPPER_ASSERT_AS(numberOfEvents() > index, "numberOfEvents() > index", "../src/CvxTriggerFactory, line 173");
    TriggerEvent* event = TriggerFactory::makeTriggerEventOn(index);
    event->setSequenceId(index == 0 ? TRIG_SEQ_MAIN : TRIG_SEQ_DELAYED);
    (index == 0 ? mainEvent : delayedEvent) = event;
    return event;
}

void CvxTriggerFactory::buildMainTree()
{
    mainEdgeModel = makeEdgeModel(&mainEdgeSource, &mainEdge, &mainTriggerLevel, TRIG_ALLOC_MAIN);
    buildPulse();
    buildLogic();
    buildVideo();
    buildComm();

    mainSelector = new TriggerTypeSelector(5);
    mainSelector->attachToInfo(&mainTriggerType);
    mainSelector->addSubtype(trigenum::TRIGedge, mainEdgeModel);
    mainSelector->addSubtype(trigenum::TRIGpulse, pulseSelector);
    mainSelector->addSubtype(trigenum::TRIGlogic, logicSelector);
    mainSelector->addSubtype(trigenum::TRIGcomm, commSourceSelector);
    mainSelector->addSubtype(trigenum::TRIGvideoType, videoModel);
    mainSelector->addUnbuiltCode(TRIGserial);
}

void CvxTriggerFactory::buildPulse()
{
    glitchModel = new PGTypeModel();
    glitchModel->attachToSource(&mainPulseSource);
    glitchModel->attachToInfo(&mainPulseGlitch);
    glitchModel->setLevelModel(makeLevel(&mainPulseSource, &mainTriggerLevel, TRIG_ALLOC_MAIN));
    glitchModel->setPulseImplementor(new CvxPGImplementor());

    runtModel = new PRTypeModel();
    runtModel->attachToSource(&mainPulseSource);
    runtModel->attachToInfo(&mainPulseRunt);
    runtModel->setThresholdModel(makeLevel(&mainPulseSource, &pulseRuntHighThreshold, TRIG_ALLOC_DELAYED),
                                 makeLevel(&mainPulseSource, &pulseRuntLowThreshold, TRIG_ALLOC_MAIN));
    runtModel->setPulseImplementor(new CvxPRImplementor());

    widthModel = new PWTypeModel();
    widthModel->attachToSource(&mainPulseSource);
    widthModel->attachToInfo(&mainPulseWidth);
    widthModel->setLevelModel(makeLevel(&mainPulseSource, &mainTriggerLevel, TRIG_ALLOC_MAIN));
    widthModel->setPulseImplementor(new CvxPWImplementor());

    timeoutModel = new PTTypeModel();
    timeoutModel->attachToSource(&mainPulseSource);
    timeoutModel->attachToInfo(&mainPulseTimeout);
    timeoutModel->setLevelModel(makeLevel(&mainPulseSource, &mainTriggerLevel, TRIG_ALLOC_MAIN));
    timeoutModel->setPulseImplementor(new CvxPTImplementor());

    transitionModel = new PNTypeModel();
    transitionModel->attachToSource(&mainPulseSource);
    transitionModel->attachToInfo(&mainPulseTransition);
    transitionModel->setThresholdModel(
        makeLevel(&mainPulseSource, &pulseTransitionHighThreshold, TRIG_ALLOC_DELAYED),
        makeLevel(&mainPulseSource, &pulseTransitionLowThreshold, TRIG_ALLOC_MAIN));
    transitionModel->setPulseImplementor(new CvxPNImplementor());

    pulseSelector = new TriggerTypeSelector(5);
    pulseSelector->attachToInfo(&mainPulseTriggerClass);
    pulseSelector->addSubtype(TRIGglitch, glitchModel);
    pulseSelector->addSubtype(TRIGrunt, runtModel);
    pulseSelector->addSubtype(TRIGwidth, widthModel);
    pulseSelector->addSubtype(TRIGtimeout, timeoutModel);
    pulseSelector->addSubtype(TRIGtransition, transitionModel);
}

void CvxTriggerFactory::buildLogic()
{
    patternModel = new LPTypeModel();
    patternModel->attachToInfo(&mainLogicPattern);
    patternModel->attachToInfo(&mainLogicCommon);
    for (int32_t i = 0; i < 4; ++i)
        patternModel->setLevelModel(makeLevel(&constChannelSource[i], &mainLogicThreshold[i], TRIG_ALLOC_LOGIC), i);
    patternModel->setLogicImplementor(new CvxLPImplementor());

    stateModel = new LSTypeModel();
    stateModel->attachToInfo(&mainLogicState);
    stateModel->attachToInfo(&mainLogicCommon);
    for (int32_t i = 0; i < 4; ++i)
        stateModel->setLevelModel(makeLevel(&constChannelSource[i], &mainLogicThreshold[i], TRIG_ALLOC_LOGIC), i);
    stateModel->setLogicImplementor(new CvxLSImplementor());

    setHoldModel = new LSHTypeModel();
    setHoldModel->attachToInfo(&mainLogicSetHold);
    setHoldModel->setLogicImplementor(new CvxLSHImplementor());
    setHoldModel->setLevelModel(makeLevel(&setHoldClockSource, &setHoldClockLevel, TRIG_ALLOC_MAIN),
                                makeLevel(&setHoldDataSource, &setHoldDataLevel, TRIG_ALLOC_DELAYED));
    setHoldModel->attachToSources(&setHoldClockSource, &setHoldDataSource);

    logicSelector = new TriggerTypeSelector(3);
    logicSelector->attachToInfo(&mainLogicTriggerClass);
    logicSelector->addSubtype(TRIGpattern, patternModel);
    logicSelector->addSubtype(TRIGstate, stateModel);
    logicSelector->addSubtype(TRIGsetupHold, setHoldModel);
}

void CvxTriggerFactory::buildVideo()
{
    videoModel = new VideoModel();
    videoModel->attachToInfo(&videoTrigInfo);
    videoModel->attachToSource(&mainVideoSource);
    // Leases from the delayed set although the video trigger is the main event's.
    videoModel->setLevelModel(makeLevel(&mainVideoSource, &mainTriggerLevel, TRIG_ALLOC_DELAYED));
    videoModel->setVideoImplementor(new VideoImpl());
}

namespace {

CATypeModel* makeAmi(CvxTriggerFactory* f)
{
    auto* model = new CATypeModel(f->channelInfo);
    model->attachToSource(&f->commSource);
    model->attachToInfo(&f->commAMIpulseform);
    model->attachToCommon(&f->mainCommCommon);
    model->attachToBits(&f->commBitInfo);
    model->setAborter(new AcqTrigAborter());
    model->setThresholdModel(makeLevel(&f->commSource, &f->commAMIHighThreshold, TRIG_ALLOC_DELAYED),
                             makeLevel(&f->commSource, &f->commAMILowThreshold, TRIG_ALLOC_MAIN));
    model->setCommImplementor(new CvxPNImplementor());
    return model;
}

// NRZ and MLT3: the edge trigger on the communication source.
template <class Model>
Model* makeCommEdge(CvxTriggerFactory* f)
{
    auto* model = new Model();
    model->attachToSource(&f->commSource);
    model->attachToInfo(&f->dcRise);
    model->attachToCommon(&f->mainCommCommon);
    model->setLevelModel(makeLevel(&f->commSource, &f->mainTriggerLevel, TRIG_ALLOC_MAIN));
    model->setEdgeImplementor(new CvxEdgeImplementor());
    return model;
}

}  // namespace

void CvxTriggerFactory::buildComm()
{
    amiPlusModel = makeAmi(this);
    amiMinusModel = makeAmi(this);
    amiEyeModel = makeCommEdge<MLT3TypeModel>(this);
    amiSelector = new TriggerTypeSelector(3);
    amiSelector->attachToInfo(&commAMIpulseform);
    amiSelector->addSubtype(commcode::TRIGplusOne, amiPlusModel);
    amiSelector->addSubtype(commcode::TRIGminusOne, amiMinusModel);
    amiSelector->addSubtype(commcode::TRIGeyeDiagram, amiEyeModel);

    cmiModel = new CCTypeModel(channelInfo);
    cmiModel->attachToSource(&commSource);
    cmiModel->attachToInfo(&dcRise);
    cmiModel->attachToCmiInfo(&mainCommCMI);
    cmiModel->attachToCommon(&mainCommCommon);
    cmiModel->setAborter(new AcqTrigAborter());
    cmiModel->setLevelModel(makeLevel(&commSource, &mainTriggerLevel, TRIG_ALLOC_MAIN));
    cmiModel->setEdgeImplementor(new CvxEdgeImplementor());
    nrzModel = makeCommEdge<NRZTypeModel>(this);
    mlt3Model = makeCommEdge<MLT3TypeModel>(this);

    commCodeSelector = new TriggerTypeSelector(4);
    commCodeSelector->attachToInfo(&mainCommTriggerClass);
    commCodeSelector->addSubtype(commcode::MASKcodeAMI, amiSelector);
    commCodeSelector->addSubtype(commcode::MASKcodeCMI, cmiModel);
    commCodeSelector->addSubtype(commcode::MASKcodeNRZ, nrzModel);
    commCodeSelector->addSubtype(commcode::MASKcodeMLT3, mlt3Model);

    // The clock source types are plain edge models on the communication source.
    commClockModel = makeEdgeModel(&commSource, &commClockPolarity, &mainTriggerLevel, TRIG_ALLOC_MAIN);
    commRecoveredModel = makeEdgeModel(&commSource, &commClockPolarity, &mainTriggerLevel, TRIG_ALLOC_MAIN);
    commSourceSelector = new TriggerTypeSelector(3);
    commSourceSelector->attachToInfo(&commSourceType);
    commSourceSelector->addSubtype(commcode::TRIGdata, commCodeSelector);
    commSourceSelector->addSubtype(commcode::TRIGclock, commClockModel);
    commSourceSelector->addSubtype(commcode::TRIGrecovered, commRecoveredModel);
}

bool CvxTriggerFactory::ownsItem(int32_t identifier)
{
    return triggerReceiverOf(identifier) != nullptr;
}

void* CvxTriggerFactory::recordOf(int32_t identifier)
{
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
    case trigitem::delaySequencer: return &delaySequencerInfo;
    default: return nullptr;
    }
}

void CvxTriggerFactory::makeDataReceivers()
{
    // Constants, and the values the models see before the first delivery: the
    // pulse class selects the glitch type, the delayed edge is on channel 1.
    const uint32_t channelCodes[4] = {trigenum::WFMch1, trigenum::WFMch2, trigenum::WFMch3, trigenum::WFMch4};
    for (int32_t ch = 0; ch < 4; ++ch)
        constChannelSource[ch].value = channelCodes[ch];
    dcRise = {trigenum::TRIGdc, trigenum::TRIGslopePositive};
    mainPulseTriggerClass.value = TRIGglitch;
    delayEdgeSource.value = trigenum::WFMch1;
    for (const TriggerReceiver& item : triggerReceivers)
        receiveDataInto(static_cast<uint32_t>(item.id), recordOf(item.id), static_cast<uint32_t>(item.size),
                        item.reset != 0 ? RTL_RESET_ACQ : RTL_RESET_ASYNC);
}

bool trigHardwareReady = false;

void initializeTriggerHW()
{
    setupTrigSupervisor();
    trigHardwareReady = true;
}

SHELL_FUNC(initializeTriggerHW);
